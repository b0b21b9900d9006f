/*
 * Reads heights of the relief work file under the mouse. ReliefCellAt maps a world point to the
 * nearest cell. ReadReliefPoint reads that cell and its four clamped neighbours to fill a
 * TPointReading with position, height, two slopes and a palette index. RunReliefPointMeasure polls
 * the mouse, shows each newly reached cell's reading until a button goes down, and marks the point
 * on a left click. RunReliefHeightLine draws the visible part of the row under the mouse as a
 * profile in a strip above the view, and after the middle button and a menu choice can append the
 * whole row as path records through AppendReliefHeightLine. Every entry rejects float rows and
 * files whose size does not fit the header.
 */
#include "relief/relief_measure.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/height_palette.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextNoData = 42, kTextHeightLine = 1059, kTextToDrawing = 2714;
constexpr int16_t kWhite = 261, kBlack = 274, kLineColour = 12, kMarkColour = 12;
constexpr uint8_t kModeReliefView = 7;
constexpr int32_t kPageRecords = 5000;
constexpr const char* kGatheredFile = core::kGatheredWorkFile;

// Values at or below lo, and NaN, give lo; values at or above hi give hi. Example: 3.6 within 0 ..
// 9 gives 4.
int32_t Nearest(double v, int32_t lo, int32_t hi) {
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return int32_t(std::nearbyint(v));
}

// A zero run gives 0 rather than dividing by zero; a rise of 1 over a run of 1 gives 45.
double Degrees(double rise, double run) { return run == 0 ? 0 : std::atan(rise / run) * 180 / std::numbers::pi; }

bool InView(int16_t x, int16_t y) {
  const core::TScreenRect& v = core::ViewWindow;
  return x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
}

// The cell under the mouse, or false when the mouse is outside the view.
bool CellUnderMouse(const core::TReliefHeader& h, int32_t& row, int32_t& column) {
  if (!InView(core::MouseX, core::MouseY)) return false;
  // Uses the world point kept by the view input, not the screen coordinates just tested.
  ReliefCellAt(h, ui::MouseWorldPoint.x, ui::MouseWorldPoint.y, row, column);
  return true;
}

// One cell is read; when the read fails the value stays 0.
int32_t CellValue(TReliefChannel& file, const core::TReliefHeader& h, int32_t row, int32_t column) {
  int16_t v = 0;
  file.ReadCells(row, h.Columns, column, 1, &v);
  return v;
}

void ShowReading(const TPointReading& p) {
  const int32_t count = core::PaletteColorCount;
  // Text colour by the same midpoint rule as the level dialog's labels, so the text stays readable
  // on the ramp colour.
  const int16_t text = int16_t(p.paletteIndex > 32 + (count - 32) / 2 ? 32 : count);
  const std::string line = "X=" + ui::FloatText(8, 3, p.x) + "mm  Y=" + ui::FloatText(8, 3, p.y) + "mm  Z=" +
                           ui::FloatText(8, 4, p.height) + "mm  A=" + ui::FloatText(8, 2, p.slopeA) + "\xF8  B=" +
                           ui::FloatText(8, 2, p.slopeB) + "\xF8";
  ui::GridText(1, 2, line, int16_t(p.paletteIndex), text, false);
  const auto n = [](int32_t v) { return ui::LongIntText(v, 6); };
  ui::GridText(1, 1,
               "px=" + n(p.column) + " py=" + n(p.row) + " pzl=" + n(p.left) + " pz=" + n(p.raw) + " pzr=" +
                   n(p.right) + " pzo=" + n(p.above) + " pzu=" + n(p.below),
               kWhite, kBlack, false);
  core::SetCopyMode();
}

// The left click's mark: a cross at the mouse and the height beside it.
void MarkPoint(const TPointReading& p) {
  core::SetDrawMode(13, kMarkColour);
  const float x = ui::MouseWorldPoint.x, y = ui::MouseWorldPoint.y;
  ui::DrawWorldMarker(6, x, y);
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(x, y, sx, sy);
  core::SetDrawColor(kMarkColour);
  core::DrawTextXY(int16_t(sx + 6), int16_t(sy - 4), ui::FloatText(0, 3, p.height));
  core::SetCopyMode();
}

// The strip above the view where the height line is drawn.
struct THeightStrip {
  ui::TScreenWindow window;
  // x0 and width are the raster's left pixel and pixel width; baseY is the pixel row where RawMin
  // lies.
  int32_t x0 = 0, width = 0, baseY = 0;
  double scale = 0;  // pixels per raw unit
};

void DrawHeightLine(const THeightStrip& s, const core::TReliefHeader& h, const TReliefColumnTable& table,
                    const std::vector<int16_t>& cells) {
  const ui::TScreenWindow& w = s.window;
  core::FillBar(w.left, w.top, w.right, w.bottom, core::ColorOfNumber(ui::WorkAreaColor));
  ui::DrawSunkenFrame(w.left, w.top, w.right, w.bottom);
  core::SetDrawMode(13, kLineColour);
  // RawMin sits on baseY and higher values rise by scale pixels per raw unit.
  const auto y = [&](int16_t v) { return int16_t(s.baseY - std::lround((double(v) - h.RawMin) * s.scale)); };
  // table maps each pixel offset to an index in cells; the line starts at x0 with the first entry
  // and adds one segment per pixel.
  core::ScreenMoveTo(int16_t(s.x0), y(cells[size_t(table[0])]));
  for (int32_t i = 0; i < s.width; ++i) core::ScreenLineTo(int16_t(s.x0 + i + 1), y(cells[size_t(table[size_t(i)])]));
  core::SetCopyMode();
}

// The choice that appends the row to the drawing.
bool OfferHeightLineToDrawing() {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextHeightLine, -39);
  menu.entries[0] = core::LanguageText(kTextToDrawing, -39);
  menu.pictureKeys[0] = "RelHoehenLin";
  // Preset to the one entry; true when the selection is still 1 after the menu has run.
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  return menu.selection == 1;
}

}  // namespace


void ReliefCellAt(const core::TReliefHeader& h, float x, float y, int32_t& row, int32_t& column) {
  // Rounded to the nearest column and clamped to 0 .. Columns − 1; an empty raster clamps to 0.
  column = Nearest((double(x) - h.OriginX) / h.StepX, 0, std::max(0, h.Columns - 1));
  // Flipped, because rows count from the top. Example: Rows 100, OriginY 0, StepY 0.5, y 10 gives
  // 100 − 20 − 1 = 79.
  row = Nearest(double(h.Rows) - (double(y) - h.OriginY) / h.StepY - 1, 0, std::max(0, h.Rows - 1));
}

bool ReadReliefPoint(const std::string& name, int32_t row, int32_t column, bool zOffsetMode, TPointReading& p) {
  TReliefChannel file;
  core::TReliefHeader h{};
  if (!file.Open(name, core::kAccessRead) || !file.ReadHeader(h)) return false;
  CheckReliefHeader(h);
  // Only int16 rows whose file size matches the header are read.
  if (core::HasFloatRows(h) || !core::ReliefSizeFits(h, file.ByteSize())) return false;
  if (row < 0 || row >= h.Rows || column < 0 || column >= h.Columns) return false;
  // Neighbours are clamped at the raster edge, so an edge cell uses itself on one side and the
  // slope distance shrinks from 2 steps to 1.
  const int32_t cl = std::max(0, column - 1), cr = std::min<int32_t>(h.Columns - 1, column + 1);
  const int32_t ra = std::max(0, row - 1), rb = std::min<int32_t>(h.Rows - 1, row + 1);
  p.row = row, p.column = column;
  p.raw = CellValue(file, h, row, column);
  p.left = CellValue(file, h, row, cl), p.right = CellValue(file, h, row, cr);
  p.above = CellValue(file, h, ra, column), p.below = CellValue(file, h, rb, column);
  p.x = float(column) * h.StepX + h.OriginX;
  p.y = float(h.Rows - 1 - row) * h.StepY + h.OriginY;
  // In offset mode the height is absolute; otherwise it is relative to RawMin. Example: raw 500,
  // RawMin 200, ZScale 0.01 gives 3 mm.
  p.height = zOffsetMode ? float(p.raw) * h.ZScale + h.ZOffset : float(p.raw - h.RawMin) * h.ZScale;
  // Example: left 510, right 490, ZScale 0.01 and StepX 0.5 give a rise of 0.2 over a run of 1 mm,
  // about 11.31°.
  p.slopeA = float(Degrees(double(p.left - p.right) * h.ZScale, double(cr - cl) * h.StepX));
  p.slopeB = float(Degrees(double(p.below - p.above) * h.ZScale, double(rb - ra) * h.StepY));
  p.paletteIndex = HeightPaletteIndex(p.raw, h.RawMin, core::PaletteStepFactor(h.RawMax, h.RawMin));
  return true;
}

bool RunReliefPointMeasure(int32_t& raw, int32_t& paletteIndex, uint8_t zOffsetMode) {
  // These preset values stay when nothing was measured.
  raw = paletteIndex = core::ImageRampBase;
  ui::WriteInfoLine(0, "", kWhite, kBlack);
  const std::string name = ReliefWorkFileName();
  core::TReliefHeader h{};
  {
    // The file is opened here only to check the header and is closed at the block's end; each
    // reading reopens it.
    TReliefChannel file;
    if (!file.Open(name, core::kAccessRead) || !file.ReadHeader(h)) return false;
    CheckReliefHeader(h);
    if (core::HasFloatRows(h) || !core::ReliefSizeFits(h, file.ByteSize())) return false;
  }
  TPointReading reading;
  int32_t lastRow = -1, lastColumn = -1;
  bool measured = false;
  do {
    ui::PollViewInputWithWheelZoom();
    int32_t row = -1, column = -1;
    // The file is read only when the mouse reaches a new cell inside the view.
    if (!CellUnderMouse(h, row, column) || (row == lastRow && column == lastColumn)) continue;
    if (!ReadReliefPoint(name, row, column, zOffsetMode != 0, reading)) continue;
    lastRow = row, lastColumn = column, measured = true;
    ShowReading(reading);
  } while (core::MouseButtonState == 0);
  // True only with the left button (state 2) and at least one reading; only then is the point
  // marked.
  const bool left = core::MouseButtonState == 2;
  if (left && measured) {
    MarkPoint(reading);
    raw = reading.raw, paletteIndex = reading.paletteIndex;
  }
  return left && measured;
}

bool AppendReliefHeightLine(const std::string& pathFile, int32_t row) {
  TReliefChannel file;
  core::TReliefHeader h{};
  if (!file.Open(ReliefWorkFileName(), core::kAccessRead) || !file.ReadHeader(h)) return false;
  CheckReliefHeader(h);
  // Rows outside 0 .. Rows − 1 are refused.
  if (core::HasFloatRows(h) || !core::ReliefSizeFits(h, file.ByteSize()) || row < 0 || row >= h.Rows) return false;
  std::vector<int16_t> cells(h.Columns);
  if (!file.ReadCells(row, h.Columns, 0, h.Columns, cells.data())) return false;
  file.Close();
  // The records gathered a page at a time in a file of their own, then
  // appended whole (a failed append leaves the path file as it was).
  const std::string target = core::FolderJoin(core::WorkFolder, pathFile), scratch = target + ".ADD";
  core::TFile out;
  core::FileAssign(out, scratch);
  // Record-sized blocks, matching the page writes below.
  core::RewriteChecked(out, int32_t(sizeof(core::TPathRecord)));
  bool ok = out.stream.IsOpen();
  std::vector<core::TPathRecord> page;
  for (int32_t k = 0; k < h.Columns && ok; ++k) {
    core::TPathRecord r{};
    r.kind = k == 0 ? 11 : 10;
    // x from the column and y the height with ZOffset always added; z is 0.
    r.x = float(k) * h.StepX + h.OriginX, r.y = float(cells[size_t(k)]) * h.ZScale + h.ZOffset, r.z = 0;
    page.push_back(r);
    // The page is written every 5000 records and at the last column; 12000 columns give pages of
    // 5000, 5000 and 2000. A short write stops the loop.
    if (page.size() == size_t(kPageRecords) || k + 1 == h.Columns) {
      int32_t written = 0;
      core::BlockWriteChecked(out, page.data(), int32_t(page.size()), written);
      ok = written == int32_t(page.size());
      page.clear();
    }
  }
  if (out.stream.IsOpen()) core::CloseChecked(out);
  // The earlier code is cleared for the append and restored only on success, so a failed append
  // leaves its own code.
  const int32_t io = core::IoErrorCode;
  core::IoErrorCode = 0;
  ok = ok && core::AppendWholeFile(scratch, target);
  if (ok) core::IoErrorCode = io;
  // The scratch file is deleted whether or not the append worked.
  core::DeleteFileIfPresent(scratch);
  return ok;
}

void RunReliefHeightLine() {
  if (!WorkReliefHasData()) {
    core::ShowErrorText(kTextNoData);
    return;
  }
  TReliefChannel file;
  core::TReliefHeader h{};
  if (!file.Open(ReliefWorkFileName(), core::kAccessRead) || !file.ReadHeader(h)) return;
  CheckReliefHeader(h);
  if (core::HasFloatRows(h) || !core::ReliefSizeFits(h, file.ByteSize())) return;
  const TReliefRaster r = ReliefScreenRaster(h);
  // One visible cell is enough: a relief of one column has a profile too.
  if (r.width <= 0 || h.RawMax <= h.RawMin || r.visibleColumns < 1) return;
  TReliefColumnTable table;
  // Builds the pixel-to-cell table for the raster's pixel width from the visible columns and
  // StepX.
  ColumnTableByScale(r.width, r.visibleColumns, table, h.StepX);
  THeightStrip s;
  const int16_t viewTop = core::ViewWindow.top;
  s.x0 = r.x0, s.width = r.width, s.baseY = viewTop - 1;
  // RawMax lands on pixel row 2. Example: view top 100, RawMin 0, RawMax 1000 gives a scale of
  // 0.097 and y = 99 − 97 = 2.
  s.scale = double(viewTop - 3) / (int32_t(h.RawMax) - h.RawMin);
  ui::TScreenWindow& w = s.window;
  // The strip's right edge is clamped to the screen.
  w.left = int16_t(r.x0), w.right = int16_t(std::min<int32_t>(r.x0 + r.width, core::ScreenMaxX));
  w.top = 0, w.bottom = int16_t(std::max<int16_t>(0, int16_t(viewTop - 1)));
  w.lines = int16_t(viewTop / 16 + 1);
  ui::OpenWindow(w);
  ui::WaitMouseRelease();
  std::vector<int16_t> cells(static_cast<size_t>(r.visibleColumns));
  int32_t lastRow = -1;
  do {
    ui::PollViewInputWithWheelZoom();
    int32_t row = -1, column = -1;
    // Only a change of row redraws; moving along the same row does nothing.
    if (!CellUnderMouse(h, row, column) || row == lastRow) continue;
    if (!file.ReadCells(row, h.Columns, r.firstColumn, r.visibleColumns, cells.data())) continue;
    lastRow = row;
    DrawHeightLine(s, h, table, cells);
  } while (core::MouseButtonState == 0);
  // Only the middle button (state 1) leads to the offer; any other button just closes the strip.
  const bool middle = core::MouseButtonState == 1;
  file.Close();
  ui::CloseWindow(w);
  // At least one row must have been drawn.
  if (!middle || lastRow < 0) return;
  ui::WaitMouseRelease();
  if (!OfferHeightLineToDrawing()) return;
  // The append's result is not checked; the current view is redrawn afterwards.
  AppendReliefHeightLine(kGatheredFile, lastRow);
  core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView);
}

}  // namespace relief
