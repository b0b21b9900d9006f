/*
 * Turns a stored tool path into plotter command text for one dialect and sends it to a file, to a
 * spool file handed to a printer queue, or straight to the serial port. RunPlotterOutput reads the
 * port settings and runs the dialect's set-up, which may show an option form, fit arcs or mirror
 * the path into scratch copies. It then rebuilds the state from the settings as the forms left
 * them, picks the output and writes the header. PlotPathRecords feeds each record through
 * PlotRecord, which tracks pen, feeds, pending arc and tool in TPlotterState, and FinishPlotOutput
 * writes, spools or closes. The menus and option forms share that state only through the port
 * block, via ReadPort and WritePort.
 */
#include "exchange/plotter_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/vector_arrays.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/plotter_dialects.hpp"
#include "exchange/raw_print_spooling.hpp"
#include "machine/port_settings_dialogs.hpp"
#include "machine/serial_port.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;

// Values of a path record's kind byte; kinds 150 to 157 carry tool attributes and go to
// TakeToolRecord.
constexpr uint8_t kDraw = 10, kMove = 11, kDraw3D = 12, kArcCentre = 19, kToolPoint = 27, kMarker = 128;
constexpr uint8_t kFirstToolKind = 150, kLastToolKind = 157;
// Dialect numbers as passed to RunPlotterOutput and listed in kMenuDialects.
constexpr int16_t kDialectPortatec = 4, kDialectTeetz3D = 5, kDialectZuendMLine = 6, kDialectRoland3D = 8,
                  kDialectMultiCam = 9, kDialectVhf = 10, kDialectTeetzMimaki = 11, kDialectGravograph2D = 12,
                  kDialectGravograph3D = 13, kDialectVision = 14, kDialectZuend2D = 15, kDialectRoland2D = 16,
                  kDialectModal = 17;
// PlotterExportQuick reuses the stored dialect only from kFirstPlotDialect up to this value;
// anything else opens the menu.
constexpr int16_t kQuickHighest = 100;

// The arc tolerance is a float at byte 27 of the 31-byte general block.
constexpr int kGeneralBlock = 0, kArcToleranceOffset = 27, kGeneralBytes = 31;
// In block 75 the plot file name is a length byte at 1024 followed by its characters, and the
// blank number is an int16 at 1310, ending exactly at byte 1312.
constexpr int kPlotFileBlock = 75, kBlankNameOffset = 1024, kBlankNumberOffset = 1310, kPlotFileBytes = 1312;
// Dialect 4 accepts a unit within 0.0005 of 0.0025: 0.0028 passes, 0.001 is replaced.
constexpr float kPortatecUnit = 0.0025f, kPortatecUnitSlack = 0.0005f;
// The stored lift is raised to at least this value: 0.2 becomes 0.5.
constexpr float kLeastLift = 0.5f;
// A full turn in radians and the largest radius, both passed to the arc fit.
constexpr float kFullTurn = 6.2831855f, kLargestArcRadius = 10000.0f;
constexpr int32_t kArcFitFlags = 2;
// Milliseconds waited after opening the port, and again once it reports ready.
constexpr int32_t kOpenSettleMs = 80, kReadySettleMs = 200;
// Longer lines of an include file are cut to this many characters.
constexpr size_t kIncludeLineChars = 255;

constexpr int16_t kTextExport = 193, kTextPlotter = 1107, kTextPlotterSettings = 1935, kTextInterface = 150,
                  kTextHelp = 1154, kTextFirstNote = 2210, kTextMismatch1 = 3641, kTextMismatch2 = 3642,
                  kTextPortatecUnit = 1611, kTextTransferError = 1612, kTextOptions = 931, kTextOptionA = 921,
                  kTextOptionB = 922, kTextToolChoice = 2016, kTextNone = 2017, kTextFirstToolList = 2018,
                  kTextManual = 2019, kTextDepthMode = 2020, kTextAbsolute = 2021, kTextRelative = 2022,
                  kTextToolChanger = 945, kTextPauseAtChange = 925, kTextZuendOption = 3437,
                  kTextSdValue = 3438, kTextAsValue = 3439, kTextChoosePrinter = 3883, kTextParameters = 1456,
                  kTextParkX = 220, kTextParkY = 221, kTextLift = 227, kTextUnit = 144;
constexpr int16_t kInfoBackground = 261, kInfoText = 12, kPlotColour = 13, kCopyPen = 13, kMarkerHalf = 2;
constexpr uint16_t kHelpPlotter = 3109, kHelpRoland = 3119;
constexpr int kMenuEntryChars = 39, kNoteChars = 20, kFormLabelChars = 29;
// The exit code a form leaves in its last record's decimals when it was cancelled.
constexpr uint8_t kExitCancelled = 3;

// ---- Settings ----------------------------------------------------------------------------

core::TPortSettings ReadPort() {
  // Zero-initialised, then filled from the port block over the struct's full size.
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  return p;
}

// Every form's changes reach later runs only through this write.
void WritePort(const core::TPortSettings& p) { core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p)); }

// The float sits at an unaligned offset, so it is copied out byte-wise instead of read through a
// cast.
float ArcFitTolerance() {
  uint8_t general[kGeneralBytes];
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance;
  std::memcpy(&tolerance, general + kArcToleranceOffset, sizeof tolerance);
  return tolerance;
}

// Dialect 17's header: the blank's number and the bare name of the plot file.
void ReadBlankTexts(TPlotterState& s) {
  // The whole block is read so both fields can be taken from known offsets.
  std::vector<uint8_t> block(kPlotFileBytes);
  core::ReadParamBlock(kPlotFileBlock, block.data(), kPlotFileBytes);
  int16_t number;
  std::memcpy(&number, block.data() + kBlankNumberOffset, sizeof number);
  // A stored number 42 gives "Blank# 42".
  s.blankNumber = "Blank# " + std::to_string(number);
  const uint8_t length = block[kBlankNameOffset];
  const char* name = reinterpret_cast<const char*>(block.data() + kBlankNameOffset + 1);
  // The length byte is capped at 285 (1310 - 1024 - 1), so a bad length never reads into the
  // number.
  const std::string file(name, std::min<size_t>(length, kBlankNumberOffset - kBlankNameOffset - 1));
  s.blankName = core::PathComponent(file, 'N');
}

// ---- Preparing the path ---------------------------------------------------------------------

// The dialect-17 machine works mirrored in x and y. The mirror goes into a
// scratch copy: the user's path must read the same after any number of
// exports.
bool MirrorPlotPathXY(const std::string& pathFile, const std::string& scratch) {
  // The whole path is loaded; only kinds 10, 11, 12 and 27 are negated, every other record is
  // saved unchanged.
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(pathFile, records)) return false;
  for (TPathRecord& r : records) {
    if (r.kind != kDraw && r.kind != kMove && r.kind != kDraw3D && r.kind != kToolPoint) continue;
    r.x = -r.x;
    r.y = -r.y;
  }
  // A failed load or save makes SetUpDialect report a cancel, so nothing is written.
  return drawing::SavePathRecords(scratch, records);
}

// The arcs the dialects 4, 9 and 14 can send are fitted on a scratch copy
// (the fit snaps its source to a grid first). The path read is returned.
std::string FitArcsForPlotter(const std::string& source) {
  const float tolerance = ArcFitTolerance();
  // A zero, negative or NaN tolerance skips fitting and the unfitted path is sent.
  if (!(tolerance > 0.0f)) return source;
  const std::string scratch = core::FolderJoin(core::WorkFolder, kPlotScratchName);
  const std::string fitted = core::FolderJoin(core::WorkFolder, kPlotArcFitName);
  // When the source already is the scratch file it is not copied onto itself; a failed copy or fit
  // falls back to the unfitted source.
  if (source != scratch && !core::CopyWholeFile(source, scratch)) return source;
  if (!drawing::FinishToolPathFile(scratch, fitted, kArcFitFlags, kFullTurn, tolerance, kLargestArcRadius))
    return source;
  return fitted;
}

// The set-up of the dialect before any output; false when a form was
// cancelled (nothing is written then). source: the path to read.
bool SetUpDialect(TPlotterState& s, const std::string& pathFile, std::string& source) {
  // Dialects without a set-up read the user's path directly.
  source = pathFile;
  switch (s.dialect) {
    case kDialectPortatec: {
      const float unit = s.port.PlotterUnit;
      // Written as a negated <= so a NaN unit also fails the test; the corrected unit is stored so
      // the re-read in RunPlotterOutput sees it.
      if (!(std::abs(unit - kPortatecUnit) <= kPortatecUnitSlack)) {
        core::ShowWarning(core::LanguageText(kTextPortatecUnit, -core::kTextColumns));
        s.port.PlotterUnit = kPortatecUnit;
        WritePort(s.port);
      }
      if (!PortatecOptionsDialog()) return false;
      source = FitArcsForPlotter(source);
      // lastKind is the one value RunPlotterOutput carries across its state reset.
      s.lastKind = 0;
      return true;
    }
    case kDialectMultiCam:
      if (!MultiCamOptionsDialog()) return false;
      source = FitArcsForPlotter(source);
      return true;
    // Dialect 14 has no form; only its arcs are fitted.
    case kDialectVision: source = FitArcsForPlotter(source); return true;
    case kDialectZuendMLine: return ZuendMLineOptionsDialog();
    case kDialectVhf: return VhfOptionsDialog();
    case kDialectZuend2D: return Zuend2DOptionsDialog();
    // Dialect 17 always reads the mirrored scratch copy.
    case kDialectModal: {
      const std::string scratch = core::FolderJoin(core::WorkFolder, kPlotScratchName);
      if (!MirrorPlotPathXY(pathFile, scratch)) return false;
      source = scratch;
      return true;
    }
    // Any other dialect needs no preparation.
    default: return true;
  }
}

// ---- Records ----------------------------------------------------------------------------------

void InsertPlotIncludeFile(TPlotterState& s, const std::string& name) {
  std::string bytes;
  // The include file is looked up in the program folder; when it cannot be read, nothing is
  // inserted.
  if (platform::ReadWholeFile(core::FolderJoin(core::ProgramFolder, name), bytes) != 0) return;
  size_t at = 0;
  // Lines may end in CR, LF or CRLF: "A\r\nB" gives the lines "A" and "B", while two LFs in a row
  // give an empty line.
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    WritePlotLine(s, bytes.substr(at, std::min(end - at, kIncludeLineChars)));
    at = end;
    if (at < bytes.size() && bytes[at] == '\r') ++at;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
}

// Markers (0, 1) and (0, 2) insert the start and end include files; any other x selects a tool
// number.
void HandlePlotIncludeMarker(TPlotterState& s, const TPathRecord& r) {
  const float x = r.x, y = r.y;
  if (x == 0 && y == 1) return InsertPlotIncludeFile(s, kPlotIncludeStart);
  if (x == 0 && y == 2) return InsertPlotIncludeFile(s, kPlotIncludeEnd);
  // Rounded, clamped to 0..32766 and then incremented, so the result always fits an int16: x = 2.6
  // gives 4.
  s.pathTool = int16_t(std::clamp(std::nearbyint(x), 0.0f, 32766.0f) + 1);
}

void TakeToolRecord(TPlotterState& s, const TPathRecord& r) {
  // Every tool kind updates s.tool first; only kinds 155 to 157 also set feeds or tool numbers.
  core::DecodeToolAttribute(r, s.tool);
  const float x = r.x, y = r.y, z = r.z;
  if (r.kind == 155) s.feedZ = z;
  // With depth y = -2 and retract z = 5, depthRetract is 3.
  if (r.kind == 156) s.feedXY = x, s.depth = y, s.retract = z, s.depthRetract = y + z;
  if (r.kind == 157) s.spindle = x, s.pathTool = s.tool.ToolNumber;
}

// Closes a pending arc: the arc is written, the polyline flushed, and a marker drawn at its end;
// the closing move sets the screen pen there so the next line starts at the arc's end.
void ShowArcEnd(TPlotterState& s, float x, float y) {
  WritePlotArc(s);
  ui::FlushPathPolyline();
  ui::DrawWorldSquare(kMarkerHalf, x, y);
  ui::DrawVectorRecord({kMove, x, y, 0});
}

void PlotRecord(TPlotterState& s, const TPathRecord& r) {
  // Depth dialects plunge to depth and lift to -retract; the others plunge to depth + retract and
  // lift to 0. For depth -2 and retract 5 that is -2 and -5, or 3 and 0.
  const bool depthMode = PlotDialectUsesDepth(s.dialect);
  const float rx = r.x, ry = r.y, rz = r.z;
  const float plungeZ = depthMode ? s.depth : s.depthRetract;
  const float liftZ = depthMode ? -s.retract : 0.0f;
  switch (r.kind) {
    case kDraw:
      // The first draw after a move lowers the tool at the current position at the Z feed; dialect
      // 12 writes no plunge. WritePlotMove takes y before x.
      if (s.penUp) {
        s.penUp = false;
        if (s.dialect != kDialectGravograph2D) {
          WritePlotSpeed(s, s.feedZ);
          WritePlotMove(s, kDraw, plungeZ, s.y, s.x);
        }
      }
      WritePlotSpeed(s, s.feedXY);
      // A pending arc is finished before the straight line is drawn and written.
      if (s.pendingArc.kind != 0) ShowArcEnd(s, rx, ry);
      ui::DrawVectorRecord({kDraw, rx, ry, 0});
      WritePlotMove(s, kDraw, plungeZ, ry, rx);
      break;
    case kMove:
      // A move first lifts at the old position unless the pen is already up; dialect 14 never
      // lifts here.
      if (!s.penUp && s.dialect != kDialectVision) WritePlotMove(s, kMove, liftZ, s.y, s.x);
      ui::DrawVectorRecord({kMove, rx, ry, 0});
      WritePlotToolChange(s, s.pathTool);
      // Only the run's first move goes to -lift above its target; dialect 9 has afterToolChange
      // cleared for just that move.
      if (s.firstMove) {
        if (s.dialect == kDialectMultiCam) s.afterToolChange = false;
        WritePlotMove(s, kMove, -s.lift, ry, rx);
        if (s.dialect == kDialectMultiCam) s.afterToolChange = true;
        s.firstMove = false;
      }
      WritePlotMove(s, kMove, liftZ, ry, rx);
      // For the negative dialect -1 the pen counts as down, so its next draw writes no plunge.
      s.penUp = s.dialect >= 0;
      break;
    case kDraw3D: {
      // Dialects without depth mode offset the record's z by the retract.
      const float z = depthMode ? rz : rz + s.retract;
      if (s.pendingArc.kind != 0) {
        if (s.penUp) {
          WritePlotSpeed(s, s.feedZ);
          WritePlotMove(s, kDraw3D, z, s.y, s.x);
        }
        WritePlotSpeed(s, s.feedXY);
        ShowArcEnd(s, rx, ry);
      }
      s.penUp = false;
      ui::DrawVectorRecord({kDraw, rx, ry, 0});
      // The current position is compared with the target to choose the Z feed for a steep descent
      // and the XY feed otherwise.
      const TPathRecord here{kDraw, float(s.x), float(s.y), float(s.z)};
      WritePlotSpeed(s, drawing::IsSteepDescent(here, {kDraw, rx, ry, z}) ? s.feedZ : s.feedXY);
      WritePlotMove(s, kDraw, z, ry, rx);
      break;
    }
    // An arc centre is only stored; the arc is written by ShowArcEnd at the next draw.
    case kArcCentre: s.pendingArc = r; break;
    case kToolPoint:
      ui::DrawVectorRecord({kMove, rx, ry, 0});
      WritePlotToolChange(s, s.pathTool);
      WritePlotMove(s, kToolPoint, rz, ry, rx);
      break;
    case kMarker:
      // A negative x passes the marker's y to WritePlotGaValue.
      if (rx >= 0) HandlePlotIncludeMarker(s, r);
      else WritePlotGaValue(s, ry);
      break;
    default:
      // Kinds outside these cases and outside 150..157 are skipped.
      if (r.kind >= kFirstToolKind && r.kind <= kLastToolKind) TakeToolRecord(s, r);
      break;
  }
}

// The body: every record of the path, page by page, until Esc or a serial
// error; then the closing lines unless the run was aborted.
void PlotPathRecords(TPlotterState& s, const std::string& source) {
  drawing::TChannel in;
  // When the path cannot be opened the run counts as aborted and FinishPlotOutput reports false.
  if (!in.Open(source, core::kChannelPath)) {
    s.aborted = true;
    return;
  }
  ui::ProgressStart(in.RecordCount());
  core::SetDrawMode(kCopyPen, kPlotColour);
  std::vector<TPathRecord> page(core::kPageRecords);
  int32_t done = 0;
  for (bool more = true; more && !s.aborted;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) {
      s.aborted = true;
      break;
    }
    // A short page is the last one; when the count is an exact multiple of the page size, one more
    // read returns zero records.
    more = n == page.size();
    for (uint16_t i = 0; i < n; ++i) {
      PlotRecord(s, page[i]);
      // Checked after every record, so Esc or a serial error stops in the middle of a page.
      if (ui::CheckEscCancel() || machine::SerialStatus > 0) {
        s.aborted = true;
        break;
      }
    }
    done += n;
    // Progress advances by whole pages.
    ui::ProgressStep(done);
  }
  ui::FlushPathPolyline();
  WritePlotTrailer(s);
}

// ---- Routes -------------------------------------------------------------------------------------

TPlotTarget TargetOf(char letter) {
  // The stored target letter: 'D' is the printer queue, 'N' the serial port, any other letter a
  // file.
  if (letter == 'D') return TPlotTarget::PrinterQueue;
  if (letter == 'N') return TPlotTarget::Serial;
  return TPlotTarget::File;
}

std::string ChoosePlotOutput(const TPlotterState& s, const std::string& given) {
  // A given name is used as it is; the serial route needs no name.
  if (!given.empty() || s.target == TPlotTarget::Serial) return given;
  if (s.target == TPlotTarget::PrinterQueue) return core::FolderJoin(core::ProgramFolder, kPlotSpoolName);
  // Appended: GCC 12 warns wrongly about "literal" + string.
  std::string extension = ".";
  extension.append(s.port.PlotExtension.Get());
  return ChooseExchangeFile(extension, 0, true);
}

void OpenPlotOutput(TPlotterState& s) {
  // Only the serial route opens anything here; file and printer text collects in s.text.
  if (s.target != TPlotTarget::Serial) return;
  const core::TPortSettings& p = s.port;
  machine::OpenComPort(p.ComPort, p.BaudRate, p.Parity, p.StopBits, p.DataBits, p.Handshake, p.ByteDelay);
  core::SleepMs(kOpenSettleMs);
  // If the port reports an error or is not ready to send, the run is aborted before the body.
  if (machine::SerialStatus == machine::kSerialOk && machine::ComPortReadyToSend()) core::SleepMs(kReadySettleMs);
  else s.aborted = true;
}

// File and printer targets: the text goes out only when the run was whole,
// so Esc keeps the old file and never spools half a job.
bool FinishPlotOutput(TPlotterState& s, const std::string& name) {
  bool whole = !s.aborted;
  // The transfer's status is kept across restoring and closing the port, so the warning in
  // RunPlotterOutput still sees it; dialects 5 and 11 also restore the port state.
  if (s.target == TPlotTarget::Serial) {
    whole = whole && machine::SerialStatus == machine::kSerialOk;
    const int16_t status = machine::SerialStatus;
    if (s.dialect == kDialectTeetz3D || s.dialect == kDialectTeetzMimaki) machine::RestoreComState();
    machine::CloseComPort();
    machine::SerialStatus = status;
    return whole;
  }
  if (s.target == TPlotTarget::PrinterQueue) {
    // The spool file is written, spooled and then deleted whether or not the run was whole.
    if (whole && core::WriteWholeFile(name, s.text)) whole = SpoolFileToPrinter(name);
    else whole = false;
    core::DeleteFileIfPresent(name);
  } else if (whole) {
    whole = core::WriteWholeFile(name, s.text);
  }
  drawing::ShowPathError();
  return whole;
}

bool RunPlotterOutput(const std::string& pathFile, const std::string& outputFile, int16_t dialect, bool toFile) {
  // Both error codes are cleared so an earlier run's error cannot abort this one.
  machine::SerialStatus = machine::kSerialOk;
  core::IoErrorCode = 0;
  TPlotterState s;
  s.dialect = dialect;
  s.port = ReadPort();
  // The dialect is stored before the set-up, so the quick export remembers it even when a form is
  // cancelled.
  if (s.port.LastPlotterDialect != dialect) {
    s.port.LastPlotterDialect = dialect;
    WritePort(s.port);
  }
  std::string source;
  if (!SetUpDialect(s, pathFile, source)) return false;
  const uint8_t lastKind = s.lastKind;
  // The state is rebuilt because the forms may have changed the port settings; only lastKind
  // survives.
  s = TPlotterState{};
  s.dialect = dialect;
  s.lastKind = lastKind;
  s.port = ReadPort();  // as the forms left it
  s.unit = s.port.PlotterUnit;
  s.separator = char(s.port.CoordSeparator);
  const float lift = s.port.PlotLiftHeight;
  s.lift = std::max(lift, kLeastLift);
  // toFile forces the file route whatever target is stored.
  s.target = toFile ? TPlotTarget::File : TargetOf(s.port.OutputTarget);
  if (dialect == kDialectModal) ReadBlankTexts(s);

  const std::string name = ChoosePlotOutput(s, outputFile);
  // With no name for a file or printer output, nothing is opened or written.
  if (name.empty() && s.target != TPlotTarget::Serial) return false;
  OpenPlotOutput(s);
  WritePlotHeader(s);
  // The body runs only when the port opened and the path holds more than one record.
  if (!s.aborted && drawing::PathFileRecords(source) > 1) PlotPathRecords(s, source);
  const bool whole = FinishPlotOutput(s, name);
  if (machine::SerialStatus > 0) core::ShowWarning(core::LanguageText(kTextTransferError, -core::kTextColumns));
  return whole;
}

// ---- Forms ------------------------------------------------------------------------------------

std::string Label(int16_t n) { return core::LanguageText(n, -kFormLabelChars); }

// 'J' maps to 1 and any other letter to 0.
void YesNo(ui::TFormField& f, int16_t label, char letter) {
  f.label = Label(label);
  f.type = 'B';
  f.width = 5;
  f.value = letter == 'J' ? 1.0f : 0.0f;
}

void Whole(ui::TFormField& f, int16_t label, float value, float minimum, float maximum) {
  f.label = Label(label);
  f.type = 'I';
  f.width = 4;
  f.value = value;
  f.minimum = minimum;
  f.maximum = maximum;
}

// Values are 1-based; entries beyond kDropDownEntries are dropped, and a stored 0 or out-of-range
// value is shown as 1.
void Choice(ui::TFormField& f, int16_t label, float value, const std::vector<std::string>& entries) {
  f.label = Label(label);
  f.type = 'A';
  f.width = 8;
  f.minimum = 1;
  f.maximum = float(entries.size());
  f.list = ui::NewDropDownList();
  for (size_t i = 0; i < entries.size() && i < size_t(ui::kDropDownEntries); ++i) f.list->entries[i].Set(entries[i]);
  f.value = value >= 1 && value <= f.maximum ? value : 1.0f;
}

// Any value above 0.5 counts as yes.
char Letter(const ui::TFormField& f) { return f.value > 0.5f ? 'J' : 'N'; }

// A form reports through its last record: decimals 3 when cancelled, width 1 when a value changed.
bool Cancelled(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1].decimals == kExitCancelled; }
bool Changed(const ui::TFormFields& fields) { return fields[ui::kFormRecords - 1].width == 1; }

bool RunOptionsForm(ui::TFormFields& fields, uint8_t count) {
  ui::RunInputForm(core::LanguageText(kTextOptions, -kFormLabelChars), fields, count);
  return !Cancelled(fields);
}

std::string ListText(int16_t n) { return core::LanguageText(n, -20); }

// The line suits only with the given baud and parity, 8 data bits and handshake 1.
bool PortSettingsDiffer(const core::TPortSettings& p, int32_t baud, char parity) {
  const int32_t b = p.BaudRate;
  return b != baud || p.Parity != parity || p.DataBits != 8 || p.Handshake != 1;
}

void ShowMismatch() {
  core::ShowWarning(core::LanguageText(kTextMismatch1, -core::kTextColumns) + "\r\n" +
                    core::LanguageText(kTextMismatch2, -core::kTextColumns));
}

// Menu entry n (1..18) runs kMenuDialects[n - 1]; dialects sharing a maker share its picture key.
struct TMenuDialect {
  int16_t dialect;
  const char* picture;
};
// The menu's order: 2D HP-GL first, then the makers.
constexpr std::array<TMenuDialect, 18> kMenuDialects = {{
    {-1, "FILTERHP"},       {2, "ExportFr"},      {0, "ExportFr"},       {1, "FilterSEI"},
    {3, "FilterSEI"},       {4, "FILTERPORTATEC"}, {11, "FilterTeetz"},   {5, "FilterTeetz"},
    {15, "FilterZuend"},    {6, "FilterZuend"},   {7, "FilterMimaki"},   {9, "MULTICAM"},
    {12, "GravographIco"},  {13, "GravographIco"}, {14, "_VISION"},      {10, "LOGO_VHF"},
    {16, "_ROLANDDG"},      {8, "_ROLANDDG"},
}};
// The settings, interface and help entries follow the 18 dialect entries.
constexpr int16_t kEntryPlotterForm = 19, kEntrySerialForm = 20, kEntryPlotterHelp = 21;
constexpr int16_t kEntryChoosePrinter = 1, kEntryRolandParameters = 2, kEntryRolandOutput = 3, kEntryRolandHelp = 4;

std::string MenuText(int16_t n) { return core::LanguageText(n, -kMenuEntryChars); }

// The note lines below the menu's picture (texts 2210-2213).
const ui::TChoiceNoteLines& PlotterMenuNotes() {
  // Static, so the pointer kept by the menu stays valid; it is refilled from the texts on each
  // call.
  static ui::TChoiceNoteLines notes;
  for (int i = 0; i < 4; ++i) notes[size_t(i)] = core::LanguageText(int16_t(kTextFirstNote + i), -kNoteChars);
  return notes;
}

void WritePlotInfo(const std::string& suffix) {
  ui::WriteInfoLine(1, core::LanguageText(kTextExport, -8) + suffix, kInfoBackground, kInfoText);
}

}  // namespace

bool OutputPlotterDialect(const std::string& pathFile, const std::string& outputFile, int16_t dialect) {
  return RunPlotterOutput(pathFile, outputFile, dialect, false);
}

bool OutputPlotterDialectToFile(const std::string& pathFile, const std::string& outputFile, int16_t dialect) {
  // An empty name returns false before anything runs, so no file dialog opens.
  return !outputFile.empty() && RunPlotterOutput(pathFile, outputFile, dialect, true);
}

int16_t LastPlotDialect() { return ReadPort().LastPlotterDialect; }

// A separator or unit mismatch shows the warning and the plotter form, then re-reads the settings;
// the result reflects the settings as found, not as the forms left them.
bool CheckPlotterPortSettings(int16_t dialect) {
  core::TPortSettings p = ReadPort();
  const char separator = char(p.CoordSeparator);
  const float unit = p.PlotterUnit;
  bool suits = true;
  if (dialect == kDialectRoland3D || dialect == kDialectRoland2D) suits = separator == ',';
  // The unit must round to 0.001: 0.0012 gives 1.2 and passes, 0.0016 gives 2 and fails.
  if (dialect == kDialectVhf) suits = separator == ',' && std::nearbyint(unit * 1000.0f) == 1.0f;
  if (dialect == kDialectGravograph2D || dialect == kDialectGravograph3D) suits = separator == ' ';
  if (!suits) {
    ShowMismatch();
    machine::PlotterPortSettingsDialog();
    p = ReadPort();
  }
  // With target letter 'J' only the separator and unit check counts.
  if (p.OutputTarget == 'J') return suits;
  bool lineSuits = true;
  if (dialect == kDialectRoland3D || dialect == kDialectTeetzMimaki || dialect == kDialectRoland2D)
    lineSuits = !PortSettingsDiffer(p, 9600, 'N');
  if (dialect == kDialectGravograph2D || dialect == kDialectGravograph3D) lineSuits = !PortSettingsDiffer(p, 19200, 'O');
  if (!lineSuits) {
    ShowMismatch();
    machine::SerialPortSettingsDialog();
  }
  return suits && lineSuits;
}

void RunPlotterDialect(const std::string& pathFile, int16_t dialect) {
  // The output runs whether or not the settings suited.
  CheckPlotterPortSettings(dialect);
  OutputPlotterDialect(pathFile, "", dialect);
}

ui::TChoiceMenu PlotterExportMenuRecord() {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  // The menu opens 32 pixels above the mouse.
  menu.y = int16_t(core::MouseY - 32);
  menu.pictureName = "MASCHINEHPGL";
  menu.pictureWidth = 170;
  menu.pictureHeight = 100;
  menu.noteLines = &PlotterMenuNotes();
  menu.title = core::LanguageText(kTextPlotter, -kMenuEntryChars) + " 3D";
  for (size_t i = 0; i < kMenuDialects.size(); ++i) {
    menu.entries[i] = PlotterDialectName(kMenuDialects[i].dialect);
    menu.pictureKeys[i] = kMenuDialects[i].picture;
  }
  menu.entries[kEntryPlotterForm - 1] = MenuText(kTextPlotterSettings);
  menu.pictureKeys[kEntryPlotterForm - 1] = "Parameter";
  menu.entries[kEntrySerialForm - 1] = MenuText(kTextInterface);
  menu.pictureKeys[kEntrySerialForm - 1] = "Schnittstelle";
  menu.entries[kEntryPlotterHelp - 1] = MenuText(kTextHelp);
  menu.pictureKeys[kEntryPlotterHelp - 1] = "HILFE_W";
  return menu;
}

void PlotterExportMenu(const std::string& pathFile) {
  machine::NormalisePortSettingsFlag();
  WritePlotInfo(" HPGL");
  ui::TChoiceMenu menu = PlotterExportMenuRecord();
  // The settings forms and help return to the menu; a dialect entry runs its output and leaves,
  // and any other selection leaves.
  for (;;) {
    ui::RunChoiceMenu(menu);
    const int16_t chosen = menu.selection;
    if (chosen == kEntryPlotterForm) machine::PlotterPortSettingsDialog();
    else if (chosen == kEntrySerialForm) machine::SerialPortSettingsDialog();
    else if (chosen == kEntryPlotterHelp) ui::ShowHelpPage(kHelpPlotter);
    else if (chosen >= 1 && chosen <= int16_t(kMenuDialects.size()))
      return RunPlotterDialect(pathFile, kMenuDialects[size_t(chosen - 1)].dialect);
    else return;
  }
}

void PlotterExportQuick(const std::string& pathFile) {
  machine::NormalisePortSettingsFlag();
  const int16_t last = LastPlotDialect();
  // The stored value -999 (none) and any other out-of-range value open the menu instead; a stored
  // dialect is output without the port check.
  if (last < kFirstPlotDialect || last > kQuickHighest) return PlotterExportMenu(pathFile);
  WritePlotInfo(" HPGL " + PlotterDialectName(last));
  OutputPlotterDialect(pathFile, "", last);
}

ui::TChoiceMenu RolandPrinterMenuRecord() {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  menu.title = ReadPort().PrinterName.Get();
  menu.entries[kEntryChoosePrinter - 1] = MenuText(kTextChoosePrinter);
  menu.pictureKeys[kEntryChoosePrinter - 1] = "Printer16";
  menu.entries[kEntryRolandParameters - 1] = MenuText(kTextParameters);
  menu.pictureKeys[kEntryRolandParameters - 1] = "Parameter";
  menu.entries[kEntryRolandOutput - 1] = core::StripLeadingBlanks(MenuText(kTextExport));
  menu.pictureKeys[kEntryRolandOutput - 1] = "_ROLANDDG";
  menu.entries[kEntryRolandHelp - 1] = MenuText(kTextHelp);
  menu.pictureKeys[kEntryRolandHelp - 1] = "HILFE_W";
  return menu;
}

void RolandPrinterExport(const std::string& pathFile) {
  ui::TChoiceMenu menu = RolandPrinterMenuRecord();
  for (;;) {
    // Refreshed on every pass, since choosing a printer can change the name.
    menu.title = ReadPort().PrinterName.Get();
    ui::RunChoiceMenu(menu);
    const int16_t chosen = menu.selection;
    if (chosen == kEntryChoosePrinter) {
      ChooseRolandPrinter();
    } else if (chosen == kEntryRolandParameters) {
      RolandExportParameters();
    } else if (chosen == kEntryRolandHelp) {
      ui::ShowHelpPage(kHelpRoland);
    } else if (chosen == kEntryRolandOutput) {
      // Output forces the ',' separator and the printer queue target, then runs dialect 8.
      core::TPortSettings p = ReadPort();
      p.CoordSeparator = ',';
      p.OutputTarget = 'D';
      WritePort(p);
      OutputPlotterDialect(pathFile, "", kDialectRoland3D);
      return;
    } else {
      return;
    }
  }
}

bool PortatecOptionsDialog() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  YesNo(fields[0], kTextOptionA, p.DialectOption1);
  YesNo(fields[1], kTextOptionB, p.DialectOption2);
  std::vector<std::string> tools = {ListText(kTextNone), ListText(kTextFirstToolList)};
  for (int i = 1; i <= 8; ++i) tools.push_back("      #" + std::to_string(i));
  tools.push_back(ListText(kTextManual));
  // Unary plus promotes the stored field to int before the float conversion.
  Choice(fields[2], kTextToolChoice, float(+p.PortatecNsChoice), tools);
  Choice(fields[3], kTextDepthMode, float(+p.PortatecBtForm), {ListText(kTextAbsolute), ListText(kTextRelative)});
  // A cancel aborts the dialect's set-up; an unchanged form keeps the stored values without a
  // write.
  if (!RunOptionsForm(fields, 4)) return false;
  if (!Changed(fields)) return true;
  p.DialectOption1 = Letter(fields[0]);
  p.DialectOption2 = Letter(fields[1]);
  p.PortatecNsChoice = int16_t(std::lround(fields[2].value));
  p.PortatecBtForm = uint8_t(std::lround(fields[3].value));
  WritePort(p);
  return true;
}

bool MultiCamOptionsDialog() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  YesNo(fields[0], kTextToolChanger, p.MultiCamToolByNumber);
  // Unlike the form for dialect 4, this one stores its value whenever it was not cancelled.
  if (!RunOptionsForm(fields, 1)) return false;
  p.MultiCamToolByNumber = Letter(fields[0]);
  WritePort(p);
  return true;
}

bool ZuendMLineOptionsDialog() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  YesNo(fields[0], kTextPauseAtChange, p.ZundToolChangeSequence);
  if (!RunOptionsForm(fields, 1)) return false;
  p.ZundToolChangeSequence = Letter(fields[0]);
  WritePort(p);
  return true;
}

bool VhfOptionsDialog() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  YesNo(fields[0], kTextOptionA, p.DialectOption1);
  YesNo(fields[1], kTextOptionB, p.DialectOption2);
  if (!RunOptionsForm(fields, 2)) return false;
  p.DialectOption1 = Letter(fields[0]);
  p.DialectOption2 = Letter(fields[1]);
  WritePort(p);
  return true;
}

bool Zuend2DOptionsDialog() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  YesNo(fields[0], kTextZuendOption, p.DialectOption3);
  YesNo(fields[1], kTextOptionA, p.DialectOption1);
  Whole(fields[2], kTextSdValue, float(+p.ZundSdValue), 0, 1000);
  Whole(fields[3], kTextAsValue, float(+p.ZundAsValue), 11, 44);
  if (!RunOptionsForm(fields, 4)) return false;
  p.DialectOption3 = Letter(fields[0]);
  p.DialectOption1 = Letter(fields[1]);
  // The values are clamped to their field ranges before rounding: 1200 is stored as 1000.
  p.ZundSdValue = int16_t(std::lround(std::clamp(fields[2].value, 0.0f, 1000.0f)));
  p.ZundAsValue = int16_t(std::lround(std::clamp(fields[3].value, 11.0f, 44.0f)));
  WritePort(p);
  return true;
}

void RolandExportParameters() {
  core::TPortSettings p = ReadPort();
  ui::TFormFields fields;
  const auto number = [](ui::TFormField& f, int16_t label, float value, uint8_t decimals, float least, float most) {
    f.label = Label(label);
    f.type = 'S';
    f.width = 8;
    f.value = value;
    f.decimals = decimals;
    f.minimum = least;
    f.maximum = most;
  };
  number(fields[0], kTextParkX, p.PlotParkX, 3, -10000, 10000);
  number(fields[1], kTextParkY, p.PlotParkY, 3, -10000, 10000);
  number(fields[2], kTextLift, p.PlotLiftHeight, 3, -10000, 10000);
  number(fields[3], kTextUnit, p.PlotterUnit, 5, 0.0001f, 0.1f);
  ui::RunInputForm("Roland Export - Parameter", fields, 4);
  // A cancelled or unchanged form leaves the block alone; saving also forces the ',' separator.
  if (Cancelled(fields) || !Changed(fields)) return;
  p.PlotParkX = fields[0].value;
  p.PlotParkY = fields[1].value;
  p.PlotLiftHeight = fields[2].value;
  p.PlotterUnit = fields[3].value;
  p.CoordSeparator = ',';
  WritePort(p);
}

}  // namespace exchange
