#include "exchange/hand_over.hpp"

#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/export_menu.hpp"
#include "exchange/format_entries.hpp"
#include "platform/files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"

namespace exchange {

THandOverServices HandOverServices = {nc::WriteNcProgram, core::RunProgram};

namespace {

constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgProgramOrFileMissing = 3117;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr int32_t kLatestExportPauseMs = 600;
constexpr int16_t kPlotDialectOfWinPcNc = -1;
constexpr float kStartUnset = -9999.999f;
constexpr const char* kToolPathFile = core::kSelectionWorkFile;
constexpr const char* kEdiTascDataFile = "isel.ncp";
constexpr const char* kTempSuffix = ".~tmp";

// The controllers of the outside programs' NC programs.
constexpr uint8_t kIselIntermediate = 9, kCharlyRobot = 50, kWinPcNc = 58, kBeamicon = 76, kMach3 = 86;

bool HandingOver = false;  // a hand-over is running: none starts inside it

void RefuseHandOver() { core::ShowWarning(core::LanguageText(kMsgProgramOrFileMissing, -39)); }

core::TNcSettings ReadNcSettings() {
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  return s;
}

void StoreNcSettings(const core::TNcSettings& s) { core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s)); }

// The program as the argument vector names it. Only a full path is taken:
// a relative name would depend on the folder this program runs in, a bare
// one on the search path. It is resolved once to the file the system
// reaches through every link, and that one name is both checked and
// started, so that no link or ".." can make them differ. Empty when it is
// not an existing executable file.
std::string ExecutableProgram(const std::string& name) {
  if (name.empty() || name[0] != '/') return {};
  const std::string real = platform::RealPath(name);
  return !real.empty() && platform::IsExecutableFile(real) ? real : std::string();
}

// A data file whose name starts with "-" would reach the program as an
// option.
std::string FileArgument(const std::string& file) { return !file.empty() && file[0] == '-' ? "./" + file : file; }

void SetStart(core::TNcSettings& s, float value) { s.StartX = s.StartY = value; }

std::string NameWithoutFolder(const std::string& file) {
  const size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Mode 0: the export used last, with its last choices, then a pause in
// which the outside program can take the file. The hand-over itself, the
// export helper and the machine screen are refused: each would loop back
// here or wait for the user.
void HandOverLatestExport() {
  const uint16_t code = LatestExportCommand();
  if (code < kFirstExportCode || code > kLastExportCode || code == kCmdHandOver || code == kCmdExportHelper ||
      code == kCmdMachineScreen) {
    RefuseHandOver();
    return;
  }
  core::CommandCode = code;
  ImportExportDispatch(drawing::WorkFilePath(kToolPathFile), true);
  core::SleepMs(kLatestExportPauseMs);
}

// Modes 1, 2, 3, 6 and 7: the NC program for the mode's controller, and
// only when it was written whole, the program started on it.
void HandOverNcProgram(const std::string& pathFile, core::TNcSettings s) {
  const int16_t mode = s.HandOverMode;
  std::string dataFile = s.NcOutputFile.Get();
  std::string program;
  if (mode != 7) {
    const core::PathString<255>& name =
        mode == 1 ? s.HandOverProgram1 : mode == 2 ? s.HandOverProgram2 : mode == 3 ? s.HandOverProgram3
                                                                        : s.HandOverProgram6;
    program = ExecutableProgram(name.Get());
    if (program.empty()) return RefuseHandOver();
  }
  if (mode == 1 && dataFile.empty()) {
    dataFile = core::FolderJoin(core::WorkFolder, kEdiTascDataFile);
    // A work folder too deep for the field keeps the field empty (with a
    // warning); this hand-over still writes to the whole name.
    core::SetPathField(s.NcOutputFile, dataFile, "TRUV.PAR, Block 14: NcOutputFile");
  }
  if (dataFile.empty() || (mode == 7 && s.AutoNcOutputFile.Get().empty())) return RefuseHandOver();
  const uint8_t controller = mode == 1 || mode == 3 ? kIselIntermediate
                             : mode == 2           ? kCharlyRobot
                             : mode == 6           ? kBeamicon
                                                   : kMach3;
  s.CurrentController = controller;
  if (mode == 1 || mode == 3) SetStart(s, 0.0f);
  if (mode == 2) SetStart(s, kStartUnset);
  StoreNcSettings(s);
  const nc::TNcRunStatus status =
      HandOverServices.WriteNcProgram(pathFile, dataFile, nc::ProgramNameOfFile(dataFile), true, controller);
  if (status == nc::TNcRunStatus::Complete && mode != 7) {
    std::vector<std::string> argv = {program};
    // The bare name is the data file only in the data file's own folder.
    std::string folder;
    if (mode == 1) {
      argv.push_back(FileArgument(NameWithoutFolder(dataFile)));
      folder = core::PathComponent(dataFile, 'D');
    }
    if (mode == 2 || mode == 3) argv.push_back(FileArgument(dataFile));
    if (mode == 3) argv.push_back("/RESTORE");
    if (mode == 6) argv.insert(argv.end(), {"-q", "-u" + dataFile});
    HandOverServices.RunProgram(argv, folder);
  }
  core::RedrawMainWindow();
  if (mode == 6) core::RedrawMainWindow();
}

// The plot file of mode 5 under a temporary name, renamed over the data
// file once complete: WinPC-NC may already be running and reading it.
void WritePlotFile(const std::string& pathFile, const std::string& dataFile) {
  const std::string temp = dataFile + kTempSuffix;
  if (PlotterDialectOutput(pathFile, temp, kPlotDialectOfWinPcNc) && platform::RenameFile(temp, dataFile) == 0) return;
  platform::DeleteFile(temp);
}

// Modes 4 and 5: WinPC-NC is started first (unless it runs already), then
// the job is written; the NC writer replaces the data file only when the
// program is complete, so WinPC-NC sees the old file or the new one.
void HandOverWinPcNc(const std::string& pathFile, core::TNcSettings s) {
  const int16_t mode = s.HandOverMode;
  const std::string program = ExecutableProgram(s.WinPcNcProgram.Get());
  const std::string dataFile = s.NcOutputFile.Get();
  if (program.empty() || dataFile.empty()) return RefuseHandOver();
  if (mode == 5 && PlotterDialectOutput == nullptr) return ShowFormatMissing(FormatEntryName(TFormatEntry::PlotterExportMenu));
  if (mode == 4) {
    s.CurrentController = kWinPcNc;
    SetStart(s, 0.0f);
    StoreNcSettings(s);
  }
  if (!platform::FileExists(core::PathComponent(program, 'D') + kWinPcNcRunningFile))
    HandOverServices.RunProgram({program}, std::string());
  if (mode == 4) HandOverServices.WriteNcProgram(pathFile, dataFile, core::PathComponent(dataFile, 'N'), true, kWinPcNc);
  else WritePlotFile(pathFile, dataFile);
  core::RedrawMainWindow();
}

// ---- The settings menu ------------------------------------------------------------------

constexpr int16_t kTextSettingsTitle = 6403, kTextMode = 6404, kTextFirstFileLabel = 6405;
constexpr int16_t kTextFirstModeName = 6420, kModeCount = 8;
constexpr uint8_t kEveryFileKind = 10, kOpenMode = 0, kSaveMode = 1;  // kind 10 without an extension: "*.*"
constexpr size_t kEntryChars = 49;  // what an entry of the menu shows

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// The files of the menu in its order after the mode, with the dialog's mode
// each is chosen in: the data files are written, the programs are read.
struct TSettingsFile {
  core::PathString<255> core::TNcSettings::*field;
  uint8_t dialogMode;
};
constexpr TSettingsFile kSettingsFiles[] = {
    {&core::TNcSettings::NcOutputFile, kSaveMode},     {&core::TNcSettings::HandOverProgram1, kOpenMode},
    {&core::TNcSettings::HandOverProgram2, kOpenMode}, {&core::TNcSettings::HandOverProgram3, kOpenMode},
    {&core::TNcSettings::WinPcNcProgram, kOpenMode},   {&core::TNcSettings::HandOverProgram6, kOpenMode},
    {&core::TNcSettings::AutoNcOutputFile, kSaveMode},
};

// "label: path" in an entry's room; a long path keeps its end, where the
// file's name is.
std::string FileEntry(const std::string& label, const std::string& path) {
  const std::string head = label + ": ";
  if (path.empty()) return head + "-";
  const size_t room = kEntryChars > head.size() + 3 ? kEntryChars - head.size() : 3;
  return head + (path.size() <= room ? path : "..." + path.substr(path.size() - (room - 3)));
}

std::string ModeName(int16_t mode) {
  return mode >= 0 && mode < kModeCount ? Text(int16_t(kTextFirstModeName + mode)) : std::to_string(mode);
}

void ChooseHandOverMode(core::TNcSettings& s) {
  ui::TChoiceMenu menu;
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = Text(kTextMode);
  for (int16_t m = 0; m < kModeCount; ++m) menu.entries[size_t(m)] = ModeName(m);
  menu.selection = int16_t(s.HandOverMode >= 0 && s.HandOverMode < kModeCount ? s.HandOverMode + 1 : 1);
  ui::RunChoiceMenu(menu);
  if (menu.selection >= 1 && menu.selection <= kModeCount) s.HandOverMode = int16_t(menu.selection - 1);
}

// Each file's dialog starts as the dialogs of the user's files do: at the
// file chosen last, while its folder is one of the user's, else in the home
// folder (never in this program's own folder, where the factory settings
// point).
std::string SettingsFileStart(const std::string& current) {
  const std::string folder = core::PathComponent(current, 'D');
  const std::string start = ui::UserFilesStartFolder(folder);
  return !folder.empty() && start == folder ? current : start;
}

// A name the dialog gives is whole and absolute; a field that cannot hold
// it warns and keeps its old value.
void ChooseSettingsFile(core::TNcSettings& s, const TSettingsFile& f, int16_t label) {
  core::PathString<255>& field = s.*(f.field);
  std::string name;
  ui::RunFileDialog(SettingsFileStart(field.Get()), std::string(), kEveryFileKind, f.dialogMode, name);
  if (!name.empty()) core::SetPathField(field, name, "TRUV.PAR, Block 14: " + Text(label));
}

}  // namespace

void HandOverSettingsMenu() {
  ui::TChoiceMenu menu;
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  for (;;) {
    core::TNcSettings s = ReadNcSettings();
    menu.title = Text(kTextSettingsTitle);
    menu.entries[0] = Text(kTextMode) + ": " + ModeName(s.HandOverMode);
    for (size_t k = 0; k < std::size(kSettingsFiles); ++k)
      menu.entries[k + 1] = FileEntry(Text(int16_t(kTextFirstFileLabel + k)), (s.*(kSettingsFiles[k].field)).Get());
    menu.selection = -1;
    ui::RunChoiceMenu(menu);
    const int16_t chosen = menu.selection;
    if (chosen < 1 || chosen > int16_t(std::size(kSettingsFiles)) + 1) return;
    if (chosen == 1) ChooseHandOverMode(s);
    else ChooseSettingsFile(s, kSettingsFiles[size_t(chosen - 2)], int16_t(kTextFirstFileLabel + chosen - 2));
    StoreNcSettings(s);
  }
}

void MachineSoftwareHandOver(const std::string& pathFile) {
  ui::WriteInfoLine(1, core::LanguageText(kMsgExport, -8), kInfoBackground, kInfoText);
  if (HandingOver) return RefuseHandOver();
  HandingOver = true;
  const core::TNcSettings s = ReadNcSettings();
  switch (s.HandOverMode) {
    case 0: HandOverLatestExport(); break;
    case 1:
    case 2:
    case 3:
    case 6:
    case 7: HandOverNcProgram(pathFile, s); break;
    case 4:
    case 5: HandOverWinPcNc(pathFile, s); break;
    default: break;  // another value only names the export
  }
  HandingOver = false;
}

void ResetHandOverState() {
  HandOverServices = {nc::WriteNcProgram, core::RunProgram};
  HandingOver = false;
}

}  // namespace exchange
