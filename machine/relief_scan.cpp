/*
 * Runs the relief-scan dialog, the grid scan and the conversion of its result into a relief. The
 * menu edits limits and teaches corners in a TProbeSettings copy of block 16. ScanProbeGrid then
 * probes row by row, appending one depth per point through TScanFile and rewriting the head at the
 * end. ConvertScanToRelief reads that file back, checks the head and writes relief rows top first.
 * Every user interaction goes through ReliefScanIo so tests can replace it.
 */
#include "machine/relief_scan.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "machine/machine_driver.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_transform.hpp"

namespace machine {

namespace {

constexpr int16_t kTextTooManyPoints = 5416, kTextScanFileUnusable = 5417, kTextWriteError = 8;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr int16_t kScanColour = 12, kPointMarker = 6;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kModeReliefView = 7;
constexpr const char* kReliefName = "RelTast";

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// Strips the leading blanks of the fixed-width text, e.g. "      12.500" becomes "12.500"; an
// all-blank text comes back unchanged.
std::string Number(float v, uint8_t width = 12) {
  const std::string s = ui::FloatText(width, 3, v);
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? s : s.substr(first);
}

bool Finite(float v) { return std::isfinite(v); }

// Nearest whole number, halves to the even one (the processor's mode).
double RoundEven(double v) { return std::nearbyint(v); }

// The real dialog functions; ResetReliefScanState puts them back after a test has replaced some.
TReliefScanIo DefaultIo() {
  TReliefScanIo io;
  io.menu = ui::RunChoiceMenu;
  io.form = ui::RunInputForm;
  io.teach = TeachProbePosition;
  io.escape = ui::CheckEscCancel;
  return io;
}

// ---- The scan -------------------------------------------------------------------------

// The scan file on its way: created with the head, one depth appended per
// probe, the head written again at the end.
class TScanFile {
 public:
  // The file is opened with 4-byte records, so record positions count floats. open_ is set before
  // the head is written, so a failed head write still leaves the file to be closed.
  bool Create(const TProbeSettings& s) {
    core::IoErrorCode = 0;
    core::FileAssign(file_, ScanFilePath());
    core::FileRewrite(file_, 4);
    open_ = core::IoErrorCode == 0;
    return open_ && WriteHead(s);
  }
  bool Append(float depth) {
    int16_t written = 0;
    // A short count as well as an error code fails the append, e.g. on a full disk.
    core::FileBlockWrite(file_, &depth, 1, written);
    return core::IoErrorCode == 0 && written == 1;
  }
  bool Finish(const TProbeSettings& s) {
    // Rewrites the head from record 0 so that the counts and the widened z0/z1 gathered during the
    // scan end up in the file. The file is closed even when the rewrite fails.
    core::FileSeek(file_, 0);
    const bool ok = core::IoErrorCode == 0 && WriteHead(s);
    Close();
    return ok;
  }
  void Close() {
    if (open_) core::FileClose(file_);
    open_ = false;
  }
  // Closes the file on each early return of the scan.
  ~TScanFile() { Close(); }

 private:
  bool WriteHead(const TProbeSettings& s) {
    int16_t written = 0;
    core::FileBlockWrite(file_, &s, kScanHeadRecords, written);
    return core::IoErrorCode == 0 && written == kScanHeadRecords;
  }
  core::TFile file_;
  bool open_ = false;
};

void ShowScanArea(const TProbeSettings& s, const TScanGrid& g) {
  // Copies are read out of the packed struct before use; the view is fitted to the sorted grid
  // limits.
  const float x0 = s.x0, y0 = s.y0, x1 = s.x1, y1 = s.y1;
  ui::WriteInfoLine(0,
                    "Me\xDF" "bereich x0=" + Number(x0) + "  y0=" + Number(y0) + "  x1=" + Number(x1) +
                        "  y1=" + Number(y1),
                    kInfoBackground, kInfoText);
  const core::TBox2D box{{1, g.left, g.bottom}, {5, g.right, g.top}};
  ui::FitViewToRect(box);
  core::SetDrawColor(kScanColour);
  ui::DrawWorldRect(box);
}

void ShowProbedPoint(float x, float y, float depth) {
  core::SetDrawColor(kScanColour);
  ui::DrawWorldMarker(kPointMarker, x, y);
  ui::WriteGridText(1, 2,
                    "Me\xDFpunkt px=" + ui::FloatText(8, 3, x) + "  py=" + ui::FloatText(8, 3, y) +
                        "  pz=" + ui::FloatText(8, 3, depth),
                    kInfoBackground, kInfoText);
}

// ---- The conversion ------------------------------------------------------------------

// The head of a scan file that can become a relief: a grid within the
// program's size, usable spacings, finite limits and depths. The limits
// and the depth range come back sorted.
bool UsableScanHead(TProbeSettings& s, int32_t& columns, int32_t& rows) {
  const float c = s.columns, r = s.rows, rx = s.resolutionX, ry = s.resolutionY;
  // Each test is written as a negation so that a NaN fails it. Counts are stored as floats and
  // turned back into whole numbers by rounding, e.g. 3.0 gives 3.
  if (!(c >= 0.5f && c < float(core::kMaxReliefColumns) + 0.5f)) return false;
  if (!(r >= 0.5f && r < float(core::kMaxReliefRows) + 0.5f)) return false;
  if (!(Finite(rx) && rx > 0 && Finite(ry) && ry > 0)) return false;
  const float x0 = s.x0, y0 = s.y0, z0 = s.z0, x1 = s.x1, y1 = s.y1, z1 = s.z1;
  if (!(Finite(x0) && Finite(y0) && Finite(x1) && Finite(y1) && Finite(z0) && Finite(z1))) return false;
  // Both limits can be finite while their difference is not: z0 = -3e38 and z1 = 3e38 overflow to
  // infinity.
  if (!Finite(z1 - z0)) return false;
  columns = int32_t(RoundEven(c)), rows = int32_t(RoundEven(r));
  s.x0 = std::min(x0, x1), s.x1 = std::max(x0, x1);
  s.y0 = std::min(y0, y1), s.y1 = std::max(y0, y1);
  s.z0 = std::min(z0, z1), s.z1 = std::max(z0, z1);
  return true;
}

// A raw cell of a depth: its distance below z0 in steps of the z scale,
// held within the int16 heights; a depth that is no number lies at z0.
int16_t CellOf(float depth, float z0, float scale) {
  // Computed in double, then clamped into the raw range, so even an infinite depth lands at an
  // end. Example: z0 = -2, scale 0.01, depth -1.5 gives (0.5)/0.01 = 50.
  const double v = RoundEven((double(depth) - z0) / scale);
  // Only NaN is unequal to itself; such a depth becomes cell 0.
  if (!(v == v)) return 0;
  return int16_t(std::clamp(v, double(core::kReliefRawLow), double(core::kReliefRawHigh)));
}

// Writes the relief rows from the scan file: relief row 0 is the top row
// (the largest Y), so scan row rows - 1 comes first; odd scan rows were
// probed from right to left and are turned back.
bool WriteScanRows(core::TFile& scan, relief::TNewReliefFile& out, const TProbeSettings& s, int32_t columns,
                   int32_t rows, float scale) {
  std::vector<float> depth(size_t(columns), 0.0f);
  std::vector<int16_t> cells(size_t(columns), 0);
  const float z0 = s.z0;
  relief::TRowProgress progress(rows);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t scanRow = rows - 1 - r;
    // Positions are in 4-byte records past the 15-record head. Example with 4 columns and 3 rows:
    // relief row 0 reads scan row 2 from record 15 + 8 = 23.
    core::FileSeek(scan, int32_t(kScanHeadRecords + int64_t(scanRow) * columns));
    int32_t read = 0;
    core::FileBlockReadLong(scan, depth.data(), columns, read);
    if (core::IoErrorCode != 0 || read != columns) return false;
    if (scanRow % 2 == 1) std::reverse(depth.begin(), depth.end());
    for (int32_t i = 0; i < columns; ++i) cells[size_t(i)] = CellOf(depth[size_t(i)], z0, scale);
    // Each int16 cell is 2 bytes, hence columns * 2.
    if (!out.Write(cells.data(), int64_t(columns) * 2)) return false;
    // A false from the progress stops the writing before Commit is reached.
    if (!progress.Next(r + 1)) return false;
  }
  return true;
}

}  // namespace

TReliefScanIo ReliefScanIo = DefaultIo();

void ResetReliefScanState() { ReliefScanIo = DefaultIo(); }

std::string ScanFilePath() { return core::FolderJoin(core::WorkFolder, kScanFileName); }

// Example: span 4.3 at spacing 1 rounds to 4, which is below 4.3, so 5 points. Span 4.6 rounds to
// 5, and span 4.0 stays 4. A spacing of zero or less gives 0.
int64_t ScanAxisPointCount(float a, float b, float r) {
  const float lo = std::min(a, b), hi = std::max(a, b);
  const float q = (hi - lo) / r;
  if (!(Finite(q) && r > 0)) return 0;
  if (q >= float(kScanAxisCountCap)) return kScanAxisCountCap;
  const double n = RoundEven(q);
  return int64_t(n < q ? n + 1 : n);
}

TScanGrid ScanGridOf(const TProbeSettings& s) {
  const float x0 = s.x0, y0 = s.y0, x1 = s.x1, y1 = s.y1;
  TScanGrid g;
  g.columns = ScanAxisPointCount(x0, x1, s.resolutionX);
  g.rows = ScanAxisPointCount(y0, y1, s.resolutionY);
  g.left = std::min(x0, x1), g.right = std::max(x0, x1);
  g.bottom = std::min(y0, y1), g.top = std::max(y0, y1);
  return g;
}

bool ScanGridFitsRelief(const TScanGrid& g) {
  return g.columns >= 1 && g.rows >= 1 && g.columns <= core::kMaxReliefColumns && g.rows <= core::kMaxReliefRows;
}

// The form reports its exit in its last record; a decimals value of kExitCancelled leaves the
// settings untouched. Limits are held within ±10000 mm, spacings within 0.01..99.999, and travels
// within 0.1..99.999. Example: min 2 and max 2 make max 2.01.
bool EditScanLimits(TProbeSettings& settings) {
  static constexpr float kLimit = 10000, kFinest = 0.01f, kCoarsest = 99.999f, kShortest = 0.1f;
  static const char* const kLabels[8] = {
      "Feld links  (X) [mm]:", "Feld unten  (Y) [mm]:", "Feld rechts (X) [mm]:", "Feld oben   (Y) [mm]:",
      "Tastaufl\xF6sung X [mm]", "Tastaufl\xF6sung Y [mm]", "min Abtastweg Z [mm]", "max Abtastweg Z [mm]"};
  const float values[8] = {settings.x0,          settings.y0,          settings.x1,        settings.y1,
                           settings.resolutionX, settings.resolutionY, settings.minTravel, settings.maxTravel};
  const float lows[8] = {-kLimit, -kLimit, -kLimit, -kLimit, kFinest, kFinest, kShortest, kShortest};
  const float highs[8] = {kLimit, kLimit, kLimit, kLimit, kCoarsest, kCoarsest, kCoarsest, kCoarsest};
  ui::TFormFields f;
  for (int i = 0; i < 8; ++i) ui::SetNumberField(f[size_t(i)], kLabels[i], values[i], 3, lows[i], highs[i]);
  ReliefScanIo.form("Tast-Grenzen", f, 8);
  const ui::TFormField& result = f[ui::kFormRecords - 1];
  if (result.decimals == kExitCancelled || result.width != 1) return false;
  settings.x0 = f[0].value, settings.y0 = f[1].value, settings.x1 = f[2].value, settings.y1 = f[3].value;
  settings.resolutionX = f[4].value, settings.resolutionY = f[5].value;
  settings.minTravel = f[6].value, settings.maxTravel = f[7].value;
  // The travel window needs room: a probe between the two ends moves nothing.
  if (!(f[7].value > f[6].value + 0.01f)) settings.maxTravel = f[6].value + 0.01f;
  return true;
}

bool ScanProbeGrid(core::TMachineRecord& machine, TProbeSettings& s) {
  ui::ClearInfoArea();
  const TScanGrid g = ScanGridOf(s);
  // An unusable span or spacing yields 0 points and returns without a warning; only an oversized
  // grid is reported.
  if (g.columns <= 0 || g.rows <= 0) return false;
  if (!ScanGridFitsRelief(g)) {
    core::ShowWarning(Text(kTextTooManyPoints));
    return false;
  }
  ShowScanArea(s, g);
  // The counts are set before Create so that even a scan cut short leaves a head matching its
  // grid.
  s.columns = float(g.columns), s.rows = float(g.rows);
  TStartHeight h;
  // Starts at the higher of the two taught corner Zs, the smaller value, since Z counts downwards.
  h.start = h.first = std::min(+s.z0, +s.z1);
  TScanFile file;
  if (!file.Create(s)) {
    core::ShowErrorText(kTextWriteError);
    return false;
  }
  const float rx = s.resolutionX, ry = s.resolutionY;
  ProbeRapidTo(machine, g.left, g.bottom, 0);
  // A failed rapid move stops the scan before any probe, but the head rewrite and the retract
  // below still run.
  bool stopped = MachineErrorCode != 0;
  float x = g.left, y = g.bottom;
  for (int64_t row = 0; row < g.rows && !stopped; ++row) {
    y = g.bottom + float(row) * ry;
    for (int64_t k = 0; k < g.columns && !stopped; ++k) {
      // Example with 3 columns: row 0 visits columns 0, 1, 2 and row 1 visits 2, 1, 0, so the
      // probe never crosses back empty.
      const int64_t column = row % 2 == 0 ? k : g.columns - 1 - k;  // odd rows run back
      x = g.left + float(column) * rx;
      const float travel = ProbeAtPoint(machine, x, y, h.start);
      // ProbeAtPoint returns -1 after a serial error.
      if (MachineErrorCode != 0 || travel < 0) {
        stopped = true;
        break;
      }
      const float depth = TrackStartHeight(h, travel, s);
      ShowProbedPoint(x, y, depth);
      if (!file.Append(depth)) {
        core::ShowErrorText(kTextWriteError);
        stopped = true;
        break;
      }
      stopped = ReliefScanIo.escape();
    }
  }
  // A failing head rewrite is reported only when the scan had not already stopped, so a stop never
  // shows a second message.
  if (!file.Finish(s) && !stopped) {
    core::ShowErrorText(kTextWriteError);
    stopped = true;
  }
  // The retract clears a pending error to get the probe up; the error
  // itself stays for the report at the close.
  const uint16_t error = MachineErrorCode;
  // Retracts from the last probed point.
  ProbeRetractToPark(machine, x, y);
  if (MachineErrorCode == 0) MachineErrorCode = error;
  return !stopped && MachineErrorCode == 0;
}

bool ConvertScanToRelief() {
  core::IoErrorCode = 0;
  core::TFile scan;
  core::FileAssign(scan, ScanFilePath());
  core::FileReset(scan, 4, core::kAccessRead);
  if (core::IoErrorCode != 0) {
    core::IoErrorCode = 0;
    core::ShowWarning(Text(kTextScanFileUnusable));
    return false;
  }
  // Zeroed, so the fields of a short read stay 0 and fail the head checks.
  TProbeSettings s{};
  int16_t read = 0;
  core::FileBlockRead(scan, &s, kScanHeadRecords, read);
  int32_t columns = 0, rows = 0;
  // A scan file short of its grid is damaged: the program converts only
  // scans that ran to their end, and zero rows in place of the missing ones
  // would let a few bytes promise a relief of gigabytes.
  if (core::IoErrorCode != 0 || read != kScanHeadRecords || !UsableScanHead(s, columns, rows) ||
      core::FileRecordCount(scan) - kScanHeadRecords < int64_t(columns) * rows) {
    core::FileClose(scan);
    core::IoErrorCode = 0;
    core::ShowWarning(Text(kTextScanFileUnusable));
    return false;
  }
  const float scale = relief::ReliefZScaleForRange(s.z1 - s.z0);
  // The highest cell, that of z1, goes into the header together with the scale derived from the
  // depth range.
  const int16_t top = CellOf(s.z1, s.z0, scale);
  core::TReliefHeader head{};
  relief::InitReliefHeader(head, rows, columns, 0, top, s.resolutionX, s.resolutionY, scale, s.x0, s.y0, s.z0,
                           kReliefName);
  bool done = false;
  {
    relief::TUndoPointOnChange undoPoint;  // the relief the scan replaces can be undone
    relief::TNewReliefFile out(relief::ReliefWorkFileName());
    done = out.IsOpen() && out.WriteHeader(head) && WriteScanRows(scan, out, s, columns, rows, scale) &&
           out.Commit();
  }
  core::FileClose(scan);
  if (!done) {
    // A code of 1 counts as cancelled and gets no warning.
    const bool cancelled = core::IoErrorCode == 1;
    core::IoErrorCode = 0;
    if (!cancelled) core::ShowWarning(core::LanguageText(4401, -39));
  }
  return done;
}

void RunReliefScanMenu(core::TMachineRecord& machine) {
  TProbeSettings s{};
  // The settings come from block 16, and the early return below stores nothing back.
  core::ReadParamBlock(kProbeBlock, &s, int(sizeof s));
  MachineErrorCode = 0;
  OpenProbeMachine(machine);
  if (MachineErrorCode != 0) {
    CloseProbeMachine(machine);  // says why the machine did not answer
    return;
  }
  const bool turnX = machine.AxisLetters[0] == 'x', turnY = machine.AxisLetters[1] == 'y';
  for (;;) {
    ui::TChoiceMenu menu;
    menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
    menu.title = "Punkte im Rechteck";
    menu.entries[0] = "Daten - Eingabe", menu.entries[1] = "MCG-Pos links-unten";
    menu.entries[2] = "MCG-Pos rechts-oben", menu.entries[3] = "Start";
    ReliefScanIo.menu(menu);
    const int16_t choice = menu.selection;
    // Choices 1 to 4 act and 0 leaves; any other value shows the menu again.
    if (choice == 1) {
      EditScanLimits(s);
    } else if (choice == 2 || choice == 3) {
      // A lower-case axis letter turns the axis round: the corner that is
      // lower-left on the table is the upper-right one in machine values.
      const bool lowerLeft = choice == 2;
      // Example: lower-left with a turned X axis gives atX0 false, so the taught X goes into x1.
      const bool atX0 = lowerLeft != turnX, atY0 = lowerLeft != turnY;
      float x = atX0 ? +s.x0 : +s.x1, y = atY0 ? +s.y0 : +s.y1, z = 0;
      ReliefScanIo.teach(machine, x, y, z);
      if (atX0) s.x0 = x;
      else s.x1 = x;
      if (atY0) s.y0 = y;
      else s.y1 = y;
      // Z goes to z0 for the lower-left choice and to z1 for the upper-right one, whatever the
      // axis turning.
      if (lowerLeft) s.z0 = z;
      else s.z1 = z;
    } else if (choice == 4) {
      // The view is redrawn only when both the scan and the conversion succeed; the menu closes
      // after Start either way.
      if (ScanProbeGrid(machine, s) && ConvertScanToRelief())
        core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
      break;
    } else if (choice == 0) {
      break;
    }
  }
  CloseProbeMachine(machine);
  // Written even after a failed or stopped scan, with the counts and the z0/z1 the scan left in
  // the settings.
  core::WriteParamBlock(kProbeBlock, &s, int(sizeof s));
}

void ScanReliefByProbe(core::TMachineRecord& rec, TMachineJob&) {
  // The machine type is set on a copy, so the caller's record is unchanged.
  core::TMachineRecord machine = rec;
  machine.MachineType = kLangMcg;
  RunReliefScanMenu(machine);
}

}  // namespace machine
