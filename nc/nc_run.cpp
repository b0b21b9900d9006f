#include "nc/nc_run.hpp"

#include <climits>
#include <cmath>
#include <memory>
#include <set>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "nc/controller_dialog.hpp"
#include "nc/controller_option_pages.hpp"
#include "nc/nc_body.hpp"
#include "nc/nc_controllers.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_prescan.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_rotary.hpp"
#include "nc/nc_words.hpp"
#include "ui/info_lines.hpp"
#include "ui/work_report.hpp"

namespace nc {

namespace {

constexpr uint16_t kMsgNoData = 42;
constexpr uint16_t kMsgWriteError = 8;
constexpr uint16_t kMsgPathCut = 4722;
// The start words the factory gave before programs said their units; a
// settings file holding exactly them gets the factory's words of today.
constexpr const char* kOldFactoryStartWords = "G90 G40 G17";
constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgAutomaticOutput = 1675;
constexpr int16_t kMsgReplaceFile = 6600;
constexpr uint16_t kMsgInvalidNumber = 4250;
constexpr uint16_t kMsgPathUnreadable = 4251;
constexpr uint16_t kMsgNoDialect = 4252;
constexpr uint16_t kMsgAxisCNotZero = 5415;
constexpr int16_t kMsgGoOn = 15;
constexpr int16_t kMsgCompensation1 = 1247, kMsgCompensation2 = 1248;
constexpr int16_t kMsgCobalmOption = 2432;
constexpr uint16_t kMsgNoToolChange = 6005;
constexpr uint8_t kFormEsc = 3;
constexpr uint8_t kMazakSuffixBits = 0x30;
constexpr uint16_t kMsgNoRotaryDiameter = 6006;
constexpr double kSmallestDiameter = 0.001;
constexpr int16_t kMsgNoSpeed = 6000, kMsgNoFeed = 6001, kMsgAboveSurface = 6002, kMsgSafeBelowSurface = 6003;
constexpr int16_t kMsgNoRetract = 6047;
// The NC file's name is used whole, however deep its folder: only the
// settings field that remembers it has a limit, and it warns and keeps its
// old value. The longest name the system can open is the one bound.
constexpr size_t kMaxFileName = PATH_MAX - 1;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int32_t kToolLifeInfoMs = 2000;

void ShowRunError(uint16_t textNumber) {
  if (ShowNcError != nullptr) ShowNcError(textNumber);
  else core::ShowErrorText(textNumber);
}

// A run that stops on an error: its message, and the work noted as failed,
// so that the message line does not call it done.
TNcRunStatus RunFailed(uint16_t textNumber) {
  ShowRunError(textNumber);
  ui::NoteWorkFailed();
  return TNcRunStatus::Failed;
}

void ShowRunWarning(uint16_t textNumber) {
  if (ShowNcWarning != nullptr) ShowNcWarning(textNumber);
  else core::ShowWarning(core::LanguageText(int16_t(textNumber), -39));
}

bool AskRun(const std::string& question) {
  return AskNcQuestion != nullptr ? AskNcQuestion(question) : core::AskYesNo(question);
}

std::string RunText(int16_t n) { return core::LanguageText(n, -39); }

// The values of the path's tools and of the settings that no machinist
// would run: a spindle started without a speed, a move without a feed, a
// cut above the surface, rapids between cuts at the surface (a retract
// height of 0), a safe height in the work. Each is named, and the
// program is written only when the user goes on past every one.
bool GoOnDespiteDoubts(const TPostProcessorContext& c) {
  const TNcDialect& d = *c.Dialect;
  const struct {
    bool holds;
    int16_t text;
    const std::string& tool;
  } doubts[] = {
      {!c.ToolWithoutSpeed.empty() && WritesSpindleSpeed(d), kMsgNoSpeed, c.ToolWithoutSpeed},
      {!c.ToolWithoutFeed.empty() && WritesFeed(d), kMsgNoFeed, c.ToolWithoutFeed},
      {!c.ToolAboveSurface.empty(), kMsgAboveSurface, c.ToolAboveSurface},
      {!c.ToolWithoutRetract.empty(), kMsgNoRetract, c.ToolWithoutRetract},
      {c.Settings.SafeZ < 0.0f, kMsgSafeBelowSurface, std::string()},
  };
  for (const auto& doubt : doubts) {
    if (!doubt.holds) continue;
    const std::string line1 = RunText(doubt.text) + (doubt.tool.empty() ? "" : " " + doubt.tool);
    if (!AskRun(line1 + "\r\n" + RunText(kMsgGoOn))) return false;
  }
  return true;
}

core::TNcSettings ReadNcSettings() {
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  return s;
}

// The run's settings: the stored ones, with the old factory start words
// replaced by today's.
core::TNcSettings RunNcSettings() {
  core::TNcSettings s = ReadNcSettings();
  if (s.StartWords.Get() == kOldFactoryStartWords) s.StartWords.Set(core::kFactoryStartWords);
  return s;
}

// Degrees per millimetre of circumference: 360 / (pi D). A diameter of
// 0.001 mm or less means no rotary axis.
void SetRotaryStep(TPostProcessorContext& c) {
  const double d = c.Settings.RotaryDiameter;
  if (!(std::fabs(d) > kSmallestDiameter)) {
    c.RotaryFactor = 1.0f;
    c.RotaryOutput = c.RotaryAxisUsed = false;
    return;
  }
  c.RotaryFactor = float(kDegreesPerRadian / d * 2.0);
  c.RotaryOutput = c.RotaryAxisUsed = true;
  switch (c.Dialect->rotaryStep) {
    case TRotaryStep::Plain: break;
    // isel's rotary axis turns by the option's scale (1000 steps shown as 1.0).
    case TRotaryStep::IselScaled:
      c.RotaryFactor = float(kDegreesPerRadian / d * 2.0 * c.Settings.IselRotaryScale);
      break;
    // TRACYL takes the lengths around the part, and a diameter, never a
    // negative one.
    case TRotaryStep::ControlTurns:
      c.RotaryOutput = false;
      c.Settings.RotaryDiameter = float(std::fabs(d));
      break;
    // A C word counts the tool's turn about the part (ISO's sense), which
    // runs against the drawing's y as the tool sees it: the same sense as
    // TRACYL's Y of the 840D version of this lathe, which writes -y.
    case TRotaryStep::CylinderC:
      c.RotaryFactor = float(-kDegreesPerRadian / d * 2.0);
      c.RotaryOutput = c.RotaryAxisUsed = false;
      c.Settings.RotaryDiameter = float(std::fabs(d));
      break;
    // G112 takes C as a length on the face.
    case TRotaryStep::FaceC:
      c.RotaryFactor = 1.0f;
      c.RotaryOutput = c.RotaryAxisUsed = false;
      c.Settings.RotaryDiameter = float(std::fabs(d));
      break;
  }
}

void SetStartValues(TPostProcessorContext& c) {
  const core::TNcControllerOptions options = RunControllerOptions(c);
  c.CompensationSide = options.CutterCompensation;
  c.Settings.BlockNumberMode = RunBlockNumberMode(*c.Dialect, c.Settings.BlockNumberMode);
  c.BlockNumberLimit = c.Dialect->blockNumberLimit;
  c.NextBlockNumber = c.Dialect->firstBlockNumber;
  c.AFactor = 1.0f;
  c.BFactor = options.BAxisSign;
  c.CFactor = options.CAxisSign;
  c.RotaryAxisLetter = options.RotaryLetter;
  c.ReplacedAxis = options.RotaryReplacesAxis;
  c.MazakRotary = c.RotaryOutput && c.Dialect->mazakRotary;
  if (c.Dialect->depthOffset) c.DepthOffset = c.Settings.KuhlmannDepthOffset;
}

// The dialect's own questions of the run, asked once the path is known to
// be one the dialect writes: a path it refuses (empty, or a change of tool
// it cannot make) is refused before anything is asked.
void AskRunQuestions(TPostProcessorContext& c) {
  c.MazakTurretMode = uint8_t(c.Settings.MazakTurretSetting);
  // The turret is asked in an interactive run only; its answer is kept.
  if (!c.AutomaticRun && c.Dialect->mazakRotary && AskNcMazakTurret != nullptr &&
      AskNcMazakTurret(c.Settings) != kFormEsc)
    c.MazakTurretMode = uint8_t(c.Settings.MazakTurretSetting);
  // The suffix bits of the tool call follow the run: ".1" turning the part,
  // ".0" else; the "Revolver" mode has none.
  if ((c.MazakTurretMode & kMazakSuffixBits) != 0)
    c.MazakTurretMode = uint8_t((c.MazakTurretMode & ~kMazakSuffixBits) | (c.MazakRotary ? 32 : 16));
  if (c.Dialect->asksCompensation)
    c.CompensationWanted = AskRun(RunText(kMsgCompensation1) + "\r\n" + RunText(kMsgCompensation2));
  if (c.Dialect->asksCobalmOption) c.CobalmOption = AskRun(RunText(kMsgCobalmOption));
}

void EmptyScratchFiles() {
  core::CreateEmptyFile(core::FolderJoin(core::WorkFolder, kArcFitFileName));
  core::CreateEmptyFile(core::FolderJoin(core::WorkFolder, kScratchPathName));
  const std::string marked = core::FolderJoin(core::WorkFolder, kMarkedPathName);
  if (core::FileExistsPlain(marked)) core::CreateEmptyFile(marked);  // only the runs that marked a path made it
}

// Writes header, body and end; the message number of a failure, 0 when the
// program is complete or cancelled.
uint16_t WriteProgramText(TPostProcessorContext& c) {
  AskRunQuestions(c);
  if (c.Settings.SafeZ < c.FirstToolRetract) c.Settings.SafeZ = c.FirstToolRetract;
  WriteNcHeader(c);
  c.CutDepth = c.EntryZ + c.FirstToolRetract;
  c.SurfaceZ = c.FirstToolRetract;
  if (!WriteNcBody(c)) return kMsgPathUnreadable;
  if (c.InvalidNumber) return kMsgInvalidNumber;
  if (c.OutputFailed) return kMsgWriteError;
  WriteNcEnd(c);
  FlushNcBuffer(c);
  if (c.InvalidNumber) return kMsgInvalidNumber;
  return c.OutputFailed ? kMsgWriteError : 0;
}

TNcRunStatus RunProgram(TPostProcessorContext& c) {
  if (c.Dialect->needsRotaryDiameter && !(std::fabs(c.Settings.RotaryDiameter) > kSmallestDiameter))
    return RunFailed(kMsgNoRotaryDiameter);
  if (!TransformPathForDialect(c) || !SurveyToolPath(c)) return RunFailed(kMsgPathUnreadable);
  // A program of header and end alone would pass for a whole job.
  if (c.PathRecordCount == 0) return RunFailed(kMsgNoData);
  // The second tool's work would be cut with the first without a word.
  if (c.ToolsChange && c.Dialect->refusesToolChanges) return RunFailed(kMsgNoToolChange);
  if (!GoOnDespiteDoubts(c)) return TNcRunStatus::NotRun;
  const std::unique_ptr<TNcSink> sink = NcSinkFactory();
  if (!sink->Begin(c.NcFileName)) return RunFailed(kMsgWriteError);
  c.Sink = sink.get();
  uint16_t failure = WriteProgramText(c);
  if (failure == 0 && !sink->Finish(true)) failure = kMsgWriteError;
  if (failure != 0) {
    sink->Finish(false);
    return RunFailed(failure);
  }
  if (c.PathCut) ShowRunWarning(kMsgPathCut);
  ui::NoteFileWritten(c.NcFileName);
  if (c.AxisCWarning) ShowRunWarning(kMsgAxisCNotZero);  // the five-axis path turns C, which the machine holds
  return c.Cancelled ? TNcRunStatus::Cancelled : TNcRunStatus::Complete;
}

// The export on the message line, as one text on a line of its own: the
// format, and the controller once it is known ("Export DIN/ISO: Heidenhain
// TNC 426"). The menu's label of the command stood there before it and is
// cleared, not written over.
void ShowExportInfo(const std::string& controller = {}) {
  std::string text = core::LanguageText(kMsgExport, -8) + " DIN/ISO";
  const size_t end = controller.find_last_not_of(' ');  // the stored names are padded
  if (end != std::string::npos) text += ": " + controller.substr(0, end + 1);
  ui::WriteInfoLine(-1, text, 261, 12);
}

// The files the automatic output wrote in this run of the program. Its
// target is the file chosen last, which may be a program the user saved
// from another job: only a file the automatic output wrote itself is
// replaced without a question.
std::set<std::string> gAutomaticFiles;

void RememberAutomaticFile(const std::string& ncFile) {
  if (core::FileExistsPlain(ncFile)) gAutomaticFiles.insert(ncFile);
}

bool MayReplaceAutomatically(const std::string& ncFile) {
  if (gAutomaticFiles.count(ncFile) != 0 || !core::FileExistsPlain(ncFile)) return true;
  return core::AskYesNo(ncFile + "\r\n" + core::LanguageText(kMsgReplaceFile, -39));
}

// The output file asked for, then the program written there. automatic: the
// automatic output asked for its first file; the file it wrote is then one
// of its own, replaced by the next automatic run without a question.
TNcRunStatus AskFileAndWrite(const std::string& pathFile, int controller, bool automatic = false) {
  std::string ncFile;
  AskNcOutputFile(ncFile, kMaxFileName, uint8_t(controller));
  if (ncFile.empty()) return TNcRunStatus::NotRun;
  const TNcRunStatus status = WriteNcProgram(pathFile, ncFile, ProgramNameOfFile(ncFile), false, uint8_t(controller));
  if (automatic) RememberAutomaticFile(ncFile);
  return status;
}

}  // namespace

void (*ShowNcError)(uint16_t textNumber) = nullptr;
const TNcDialect* (*NcRunDialectOf)(int controller) = DialectOf;
void (*ShowNcWarning)(uint16_t textNumber) = nullptr;
bool (*AskNcQuestion)(const std::string& question) = nullptr;
uint8_t (*AskNcMazakTurret)(core::TNcSettings& settings) = AskMazakTurret;

TNcRunStatus WriteNcProgram(const std::string& pathFile, const std::string& ncFile, const std::string& programName,
                            bool automatic, uint8_t controllerType) {
  const TNcDialect* dialect = NcRunDialectOf(controllerType);
  if (dialect == nullptr || !DialectWritesPrograms(*dialect)) return RunFailed(kMsgNoDialect);
  const auto c = std::make_unique<TPostProcessorContext>();
  c->ControllerType = controllerType;
  c->AutomaticRun = automatic;
  c->PathFileName = c->SourcePathFile = pathFile;
  c->NcFileName = ncFile;
  c->ProgramName = programName;
  c->Dialect = dialect;
  c->Settings = RunNcSettings();
  SetRotaryStep(*c);
  core::HideCrosshair();
  SetStartValues(*c);
  const TNcRunStatus status = RunProgram(*c);
  if (c->ToolLifeExpired) core::SleepMs(kToolLifeInfoMs);  // time to read the tool-life line
  EmptyScratchFiles();
  return status;
}

std::string ProgramNameOfFile(const std::string& ncFile) { return ProgramNamePart(ncFile); }

TNcRunStatus ExportDinIsoMenu(const std::string& pathFile) {
  const int32_t records = core::RecordCountOfFile(pathFile);
  if (records <= 0) {
    // A missing file was reported by its opening; an empty one says so here.
    if (records == 0 && core::FileExistsPlain(pathFile)) ShowRunError(kMsgNoData);
    return TNcRunStatus::NotRun;
  }
  ShowExportInfo();
  const int controller = ControllerSelectionDialog();
  if (controller < 0 || controller >= core::kControllerCount) return TNcRunStatus::NotRun;
  return AskFileAndWrite(pathFile, controller);
}

TNcRunStatus ExportDinIsoLastController(const std::string& pathFile) {
  const core::TNcSettings s = ReadNcSettings();
  const int controller = s.CurrentController;
  if (controller < 0 || controller >= core::kControllerCount) return ExportDinIsoMenu(pathFile);
  ShowExportInfo(s.ControllerNames[controller].Get());
  return AskFileAndWrite(pathFile, controller);
}

namespace {

// The automatic output file lies in this program's own folders: the
// factory's "Default.TAP", not a place the user chose.
bool InProgramFolders(const std::string& file) {
  const std::string folder = core::PathComponent(file, 'D');
  return folder.empty() || folder == core::FolderJoin(core::ProgramFolder, "") ||
         folder == core::FolderJoin(core::WorkFolder, "");
}

}  // namespace

TNcRunStatus ExportDinIsoAutomaticCommand(const std::string& pathFile) {
  const core::TNcSettings s = ReadNcSettings();
  const int controller = s.CurrentController;
  if (controller >= 0 && controller < core::kControllerCount && s.NcOutputFile.Get().empty() &&
      InProgramFolders(s.AutoNcOutputFile.Get())) {
    ShowExportInfo(s.ControllerNames[controller].Get());
    const TNcRunStatus status = AskFileAndWrite(pathFile, controller, true);
    if (status == TNcRunStatus::NotRun) ui::NoteNoFileChosen();
    return status;
  }
  return ExportDinIsoAutomatic(pathFile);
}

TNcRunStatus ExportDinIsoAutomatic(const std::string& pathFile) {
  const core::TNcSettings s = ReadNcSettings();
  const int controller = s.CurrentController;
  std::string ncFile;
  if (controller >= 0 && controller < core::kControllerCount) {
    ncFile = s.NcOutputFile.Get();
    if (ncFile.empty()) ncFile = s.AutoNcOutputFile.Get();  // no file chosen yet
  }
  const std::string label = core::LanguageText(kMsgAutomaticOutput, -39);
  if (ncFile.empty()) {
    core::ShowWarning(label);
    return TNcRunStatus::NotRun;
  }
  if (!MayReplaceAutomatically(ncFile)) {
    ui::NoteNothingWritten();  // the old program stays: the work did not end in a file
    return TNcRunStatus::NotRun;
  }
  ui::ClearInfoArea();
  ui::WriteInfoLine(1, label + " " + ncFile, 261, 274);
  const TNcRunStatus status = WriteNcProgram(pathFile, ncFile, ProgramNameOfFile(ncFile), true, uint8_t(controller));
  RememberAutomaticFile(ncFile);
  return status;
}

void ForgetAutomaticOutputFiles() { gAutomaticFiles.clear(); }

}  // namespace nc
