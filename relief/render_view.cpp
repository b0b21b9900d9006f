/*
 * Renders the work relief as a lit surface and runs the menu that controls it. Settings live in
 * parameter block 5, each field range-checked on reading. One render loads the grid, which may be
 * a reduced copy. If an angle is set, it projects the grid into a tilted and turned picture by
 * filling triangles. It then smooths, shades by a point light and saves the result as the work
 * file. The view and the light dialog save the display style byte of block 58, the overlay flags
 * and the cursor mode, and restore them on leaving; failures travel through core::IoErrorCode and
 * core::FileErrorState, which each render clears first and TellRenderFailure reads afterwards.
 */
#include "relief/render_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/relief_header.hpp"
#include "relief/preview_relief.hpp"
#include "relief/relief_bmp.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/progress_bar.hpp"
#include "ui/rotation_panel.hpp"
#include "ui/view_input.hpp"

namespace relief {

// Set after shading succeeds but before the save, so a render whose file then cannot be written is
// still counted.
TRenderRecord LastRender;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiplies degrees into radians; the stored angles are degrees, while TRenderOptions and
// ProjectReliefGrid take radians.
constexpr double kDegree = kPi / 180.0;
constexpr int16_t kTextView = 1037, kTextAngles = 1028, kTextLight = 1039, kTextResolution = 298;
constexpr int16_t kTextSmoothing = 1040, kTextContrast = 1041, kTextZoom = 738, kTextExport = 2233;
constexpr int16_t kTextNormal = 270, kTextFine = 1043, kTextOff = 1044, kTextMedium = 1052, kTextMaximum = 1045;
constexpr int16_t kTextLow = 1046, kTextStrong = 1047, kTextVeryStrong = 1048, kTextDistance = 1038;
constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextRenderTooLarge = 4760, kTextRenderCancelled = 4761, kTextRenderFailed = 4762;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
// Byte 6 of block 58 holds the display style that DisplayStyle and SetDisplayStyle read and
// change.
constexpr int kDisplayBlock = 58, kDisplayStyleByte = 6;
constexpr uint8_t kStyleHeightImage = 1;
constexpr int16_t kModeAngled = 145, kModeTopView = 135;
constexpr uint8_t kModeReliefView = 7;
// Projected grids hold raw values 0..32000: the vertex values are scaled onto this span and every
// filled cell is clamped to it.
constexpr float kRawSpan = 32000.0f;
// The least extent, in cells, of each axis of a projected picture; it applies to rows as well as
// columns.
constexpr int32_t kLeastColumns = 500;
constexpr double kMostProjectedCells = 64.0e6;  // a picture larger than this is not made
constexpr int16_t kBlack = 274;
constexpr uint8_t kDegreeSign = 0xF8;  // in the DOS code page

// ---- Settings ----------------------------------------------------------------------------

using TBlock5 = std::array<uint8_t, core::kParamBlockSizes[kRenderSettingsBlock]>;

// A stored angle or distance that is not a number would spoil every render.
float Sane(float v, float lo, float hi, float otherwise) { return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise; }

// Any byte outside lo..hi becomes the fallback; for example a stored smoothing byte of 0 reads as
// 3.
uint8_t InRange(uint8_t v, uint8_t lo, uint8_t hi, uint8_t otherwise) { return v >= lo && v <= hi ? v : otherwise; }

// Reads the whole block, because only whole blocks are read, and returns the one style byte.
uint8_t DisplayStyle() {
  std::array<uint8_t, core::kParamBlockSizes[kDisplayBlock]> b{};
  core::ReadParamBlock(kDisplayBlock, b.data(), int(b.size()));
  return b[kDisplayStyleByte];
}

// Read, change, write: the other bytes of block 58 are written back as they were read.
void SetDisplayStyle(uint8_t style) {
  std::array<uint8_t, core::kParamBlockSizes[kDisplayBlock]> b{};
  core::ReadParamBlock(kDisplayBlock, b.data(), int(b.size()));
  b[kDisplayStyleByte] = style;
  core::WriteParamBlock(kDisplayBlock, b.data(), int(b.size()));
}

// ---- Projection ----------------------------------------------------------------------------

struct TVertex {
  // Column and row are in cells of the output grid (fractions allowed); value is already on the
  // 0..32000 raw scale.
  double column, row, value;
};

// One triangle into the grid, row by row: each row's span between the
// crossings of its edges, widened by 0.45 of a cell on each side, the value
// running linearly along the span. Rows through a corner are taken 0.001
// above or below it.
void FillTriangle(TReliefGrid& grid, const TVertex (&v)[3]) {
  const double top = std::min({v[0].row, v[1].row, v[2].row}), bottom = std::max({v[0].row, v[1].row, v[2].row});
  const int32_t rows = grid.Rows(), columns = grid.Columns();
  // Only whole rows from the first at or below the top vertex to the last at or above the bottom
  // are visited, clipped to the grid.
  const int32_t first = int32_t(std::max(0.0, std::ceil(top))), last = int32_t(std::min(double(rows - 1), std::floor(bottom)));
  for (int32_t r = first; r <= last; ++r) {
    double xs[3], vs[3];
    int n = 0;
    // The crossing test is half open, so a row through the lowest vertex finds no crossing; the
    // nudged rows r+0.001 and r-0.001 are tried until two crossings are found.
    for (const double y : {double(r), r + 0.001, r - 0.001}) {
      n = 0;
      for (int e = 0; e < 3; ++e) {
        const TVertex &a = v[e], &b = v[(e + 1) % 3];
        // An edge lying along the row never passes this test, which keeps the division below away
        // from zero.
        if ((a.row <= y && y < b.row) || (b.row <= y && y < a.row)) {
          const double t = (y - a.row) / (b.row - a.row);
          xs[n] = a.column + t * (b.column - a.column), vs[n] = a.value + t * (b.value - a.value), ++n;
        }
      }
      if (n >= 2) break;
    }
    if (n < 2) continue;
    // Puts the crossings left to right so that from <= to.
    if (xs[0] > xs[1]) std::swap(xs[0], xs[1]), std::swap(vs[0], vs[1]);
    // The 0.45 widening closes gaps between neighbouring triangles; for crossings at 3.2 and 5.6
    // the span is nearbyint(2.75)=3 to nearbyint(6.05)=6.
    const int32_t from = int32_t(std::max(0.0, std::nearbyint(xs[0] - 0.45)));
    const int32_t to = int32_t(std::min(double(columns - 1), std::nearbyint(xs[1] + 0.45)));
    int16_t* cells = grid.RawRow(r);
    const double span = xs[1] - xs[0];
    for (int32_t c = from; c <= to; ++c) {
      // Cells in the widened margin take the end values through the clamp; a zero-width span takes
      // the left value.
      const double t = span > 0 ? std::clamp((c - xs[0]) / span, 0.0, 1.0) : 0.0;
      // A cell is simply overwritten, so where triangles overlap, the one filled last shows.
      cells[c] = int16_t(std::nearbyint(std::clamp(vs[0] + t * (vs[1] - vs[0]), 0.0, double(kRawSpan))));
    }
  }
}

// The factor (at most 1) that brings a picture of columns x rows cells
// within a relief's columns and rows and the cells a render may take, with
// a cell to spare against rounding.
double ProjectionFit(double columns, double rows) {
  // The +2 and +1 allow for the extra column and the rounding in ProjectReliefGrid; for 10000 x
  // 8000 cells, (10002)(8001) is about 80.0e6, so f becomes sqrt(64e6/80.0e6)*0.999, about 0.893,
  // if no other limit is smaller.
  double f = 1;
  if (columns + 2 > core::kMaxReliefColumns) f = std::min(f, (core::kMaxReliefColumns - 2) / columns);
  if (rows + 1 > core::kMaxReliefRows) f = std::min(f, (core::kMaxReliefRows - 1) / rows);
  const double cells = (columns + 2) * (rows + 1);
  if (cells > kMostProjectedCells) f = std::min(f, std::sqrt(kMostProjectedCells / cells) * 0.999);
  return f;
}

// ---- The view's menu ------------------------------------------------------------------------

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// Why a render was not made, told the user: an info line for a cancel, a
// message otherwise.
void TellRenderFailure() {
  if (core::IoErrorCode == 1) {
    ui::WriteInfoLine(1, Text(kTextRenderCancelled), kInfoBackground, kInfoText);
    return;
  }
  // The no-memory code in either state gives the too-large text; any other code gives the general
  // failure text.
  const bool tooLarge = core::IoErrorCode == kGridNoMemory || core::FileErrorState == kGridNoMemory;
  core::ShowWarning(Text(tooLarge ? kTextRenderTooLarge : kTextRenderFailed));
}

// A function-local static, so the menu keeps its state between openings of the view until
// ResetRenderViewState replaces it.
ui::TChoiceMenu& RenderMenu() {
  static ui::TChoiceMenu menu;
  return menu;
}

// ---- The light dialog ---------------------------------------------------------------------

// Pad steps of WX and WY (degrees) in reading order; the centre edits A.
constexpr std::array<std::array<int8_t, 2>, 9> kLightSteps = {
    {{10, -10}, {0, -10}, {-10, -10}, {10, 0}, {0, 0}, {-10, 0}, {10, 10}, {0, 10}, {-10, 10}}};
// Indexed like the buttons; entry 4 is empty because button 4 is drawn as the text button "A".
constexpr std::array<const char*, 9> kLightPictures = {"MarkSuch",   "MarkHoch", "MarkHochR", "MarkLinks", "",
                                                       "MarkRechts", "MarkAbLi", "MarkAb",    "MarkAbRe"};

void DrawLightLabels(const TRenderLightLayout& l, float wx, float wy, float a) {
  core::HideCrosshair();
  const int16_t x = int16_t(l.left + 172), y = int16_t(l.top + 32);
  core::FillBar(x, y, int16_t(core::ScreenMaxX - 4), int16_t(y + 47), 0xE0E0E8);
  core::SetCopyMode();
  core::SetDrawColor(kBlack);
  const std::string degree(1, char(kDegreeSign));
  const std::pair<const char*, std::string> rows[] = {{"A =", ui::FloatText(8, 0, a) + " mm"},
                                                      {"WX =", ui::FloatText(8, 0, wx) + degree},
                                                      {"WY =", ui::FloatText(8, 0, -wy) + degree}};
  for (int i = 0; i < 3; ++i) {
    core::DrawLabelText(x, int16_t(y + 16 * i), rows[i].first);
    core::DrawLabelText(int16_t(x + 45), int16_t(y + 16 * i), rows[i].second);
  }
}

// Buttons 0..8 are the pad, with 4 as the text button "A"; 9 is OK and 10 is Esc.
void DrawLightButton(const TRenderLightLayout& l, int i, bool pressed) {
  const core::TScreenRect& b = l.buttons[i];
  if (i == 4) ui::DrawTextButton("A", b, ui::kButtonFace, kBlack, pressed);
  else if (i < 9) ui::DrawIconButton(kLightPictures[size_t(i)], b, ui::kButtonFace, kBlack, pressed);
  else if (i == 9) ui::DrawButton("OK", "OK", b, ui::kButtonFace, kBlack, pressed);
  else ui::DrawButton("Esc", "Abbruch", b, ui::kButtonFace, kBlack, pressed);
}

// Returns the first of the 11 buttons that holds the mouse, or -1 for none.
int LightButtonUnderMouse(const TRenderLightLayout& l) {
  for (int i = 0; i < 11; ++i)
    if (ui::MouseInButton(l.buttons[i])) return i;
  return -1;
}

// Whole degrees within -90..90.
float LightAngle(float v) { return std::clamp(std::nearbyint(v), -90.0f, 90.0f); }

}  // namespace

// ---- Settings --------------------------------------------------------------------------------

TRenderSettings ReadRenderSettings() {
  TBlock5 b{};
  core::ReadParamBlock(kRenderSettingsBlock, b.data(), int(b.size()));
  TRenderSettings s;
  // Floats sit at byte offsets 87, 91, 95, 99 and 103. A non-finite value takes the fallback; a
  // finite one is clamped, so tilt stays short of 90 degrees, where cos(tilt) would flatten the
  // plane to a line.
  s.tilt = Sane(core::BlockValue<float>(b, 87), 0.0f, 89.99f, 0.0f);
  s.rotation = Sane(core::BlockValue<float>(b, 91), -89.99f, 89.99f, 0.0f);
  s.lightX = Sane(core::BlockValue<float>(b, 95), -90.0f, 90.0f, 30.0f);
  s.lightY = Sane(core::BlockValue<float>(b, 99), -90.0f, 90.0f, -30.0f);
  s.lightDistance = Sane(core::BlockValue<float>(b, 103), 100.0f, 10000.0f, 10000.0f);
  s.sizeOption = InRange(b[117], 1, 2, 1);
  s.smoothing = InRange(b[118], 1, 3, 3);
  s.heightCode = InRange(b[119], 1, 4, 2);
  return s;
}

// Read before writing, so the bytes of block 5 that are not render fields keep their values.
void WriteRenderSettings(const TRenderSettings& s) {
  TBlock5 b{};
  core::ReadParamBlock(kRenderSettingsBlock, b.data(), int(b.size()));
  core::PutBlockValue(b, 87, s.tilt);
  core::PutBlockValue(b, 91, s.rotation);
  core::PutBlockValue(b, 95, s.lightX);
  core::PutBlockValue(b, 99, s.lightY);
  core::PutBlockValue(b, 103, s.lightDistance);
  b[117] = s.sizeOption, b[118] = s.smoothing, b[119] = s.heightCode;
  core::WriteParamBlock(kRenderSettingsBlock, b.data(), int(b.size()));
}

// For WX 30, WY -30 and A 10000, the light lies at (-5000, 5000, 10000).
core::TPathRecord RenderLight(float lightX, float lightY, float distance, uint8_t kind) {
  return core::TPathRecord{kind, float(-std::sin(lightX * kDegree) * distance),
                           float(-std::sin(lightY * kDegree) * distance), distance};
}

// Code 2 and every unknown code give the factor 1.
float RenderHeightFactor(uint8_t code) {
  switch (code) {
    case 1: return 0.5f;
    case 3: return 2.0f;
    case 4: return 4.0f;
    default: return 1.0f;
  }
}

// For example 1499 gives class 1, 1500 and 2100 give class 2, and 2801 gives class 4.
int ReliefSizeClass(int32_t largest) {
  if (largest < 1500) return 1;
  if (largest <= 2100) return 2;
  if (largest <= 2800) return 3;
  return 4;
}

// ---- Projection ----------------------------------------------------------------------------

void ProjectReliefGrid(TReliefGrid& grid, float tilt, float rotation, float heightFactor, uint8_t sizeOption) {
  const core::TReliefHeader& h = grid.header;
  const int32_t rows = h.Rows, columns = h.Columns;
  // Float grids and grids whose raw cells do not match rows x columns are refused with code 1, and
  // the grid is left as it was.
  if (rows < 1 || columns < 1 || grid.raw.size() != size_t(rows) * size_t(columns) || grid.IsFloat()) {
    core::IoErrorCode = 1;
    return;
  }
  const double sx = h.StepX, sy = h.StepY, rawMin = h.RawMin;
  // A flat relief (RawMax <= RawMin) counts as range 1, which keeps scale finite.
  const double range = double(h.RawMax) - rawMin > 0 ? double(h.RawMax) - rawMin : 1.0;
  // Maps raw above the lowest onto 0..32000; with RawMin 100 and RawMax 4100 the range is 4000,
  // the scale is 8, and raw 2100 becomes 16000.
  const double scale = kRawSpan / range;
  const double hScale = double(h.ZScale) * heightFactor;  // mm per raw step above the lowest
  // The plane centre, about which the rotation turns.
  const double cx = (columns - 1) * sx / 2, cy = (rows - 1) * sy / 2;
  const double ct = std::cos(tilt), st = std::sin(tilt), cr = std::cos(rotation), sr = std::sin(rotation);
  // Plane point of cell (k, i): x = k sx, y = (R - 1 - i) sy, row 0 on top.
  const auto project = [&](double x, double y, double height, double& X, double& Y) {
    const double dx = x - cx, dy = y - cy;
    // Turns the plane point about the centre, then shortens its depth by cos(tilt) and lifts it by
    // height x sin(tilt); at tilt 0 the heights have no effect.
    X = cx + dx * cr - dy * sr;
    Y = (cy + dx * sr + dy * cr) * ct + height * st;
  };
  // The map is linear, so the eight corners of the plane at the lowest and highest height bound
  // the whole picture.
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const double x : {0.0, (columns - 1) * sx})
    for (const double y : {0.0, (rows - 1) * sy})
      for (const double height : {0.0, range * hScale}) {
        double X = 0, Y = 0;
        project(x, y, height, X, Y);
        x0 = std::min(x0, X), x1 = std::max(x1, X), y0 = std::min(y0, Y), y1 = std::max(y1, Y);
      }
  // A margin of two cells left and right and one cell above and below.
  x0 -= 2 * sx, x1 += 2 * sx, y0 -= sy, y1 += sy;
  const double width = x1 - x0, height = y1 - y0, option = std::max<uint8_t>(sizeOption, 1);
  // sizeOption cells of the picture per source cell; a zero option counts as 1.
  double fx = option / sx, fy = option / sy;
  // A narrow picture is stretched to 500 x option cells; for example 200 mm with step 1 gives fx
  // 2.5 at option 1.
  if (width * fx < kLeastColumns) fx = kLeastColumns * option / width;
  if (height * fy < kLeastColumns) fy = kLeastColumns * option / height;
  // A picture too large for a relief is made at the finest step that fits.
  const double fit = ProjectionFit(width * fx, height * fy);
  fx *= fit, fy *= fit;
  const double newColumns = std::nearbyint(width * fx) + 1, newRows = std::nearbyint(height * fy);
  TReliefGrid out;
  // Millimetres per raw step of the new grid; for range 4000, ZScale 0.01 and factor 1, that is 40
  // mm / 32000 = 0.00125.
  const float zScale = float(std::fabs(range * h.ZScale / kRawSpan * heightFactor));
  // The limits are checked again after rounding. Any refusal here is reported as no memory in both
  // codes, and the source grid stays unchanged.
  if (!(newColumns <= core::kMaxReliefColumns && newRows <= core::kMaxReliefRows && newRows >= 1 &&
        newColumns * newRows <= kMostProjectedCells) ||
      !InitReliefHeader(out.header, int32_t(newRows), int32_t(newColumns), 0, int16_t(kRawSpan), float(1 / fx),
                        float(1 / fy), zScale > 0 ? zScale : 1.0f, float(x0 + h.OriginX), float(y0 + h.OriginY), 0.0f,
                        "ProjAnsicht") ||
      !AllocInt16ReliefGrid(out)) {
    core::FileErrorState = kGridNoMemory;
    core::IoErrorCode = kGridNoMemory;
    return;
  }
  // Cells that no triangle reaches keep 0.
  FillInt16ReliefGrid(out, 0);
  const auto vertex = [&](int32_t k, int32_t i, int16_t raw) {
    double X = 0, Y = 0;
    project(k * sx, (rows - 1 - i) * sy, (raw - rawMin) * hScale, X, Y);
    // Rows count down from the top edge y1, so higher projected points land in earlier rows; the
    // value does not depend on the angles.
    return TVertex{(X - x0) * fx, (y1 - Y) * fy, (raw - rawMin) * scale};
  };
  ui::ProgressStart(rows);
  // Each pair of neighbouring source rows forms one band of quads.
  for (int32_t s = 1; s < rows; ++s) {
    const int16_t *above = grid.RawRow(s - 1), *row = grid.RawRow(s);
    for (int32_t k = 0; k + 1 < columns;) {
      // A run of columns flat in both rows is one quad.
      int32_t m = k + 1;
      // For above 5 5 5 7 and row 5 5 5 5 from k=0, m grows to 2 and stops at the 7, so columns
      // 0..2 become two triangles instead of four; m is at least k+1, so the loop always advances.
      while (m + 1 < columns && above[m + 1] == above[k] && row[m + 1] == row[k] && above[m] == above[k] &&
             row[m] == row[k])
        ++m;
      const TVertex a = vertex(k, s - 1, above[k]), b = vertex(m, s - 1, above[m]), c = vertex(m, s, row[m]),
                    d = vertex(k, s, row[k]);
      // The quad is split along its diagonal a-c.
      FillTriangle(out, {a, b, c});
      FillTriangle(out, {a, c, d});
      k = m;
    }
    ui::ProgressStep(s);
    // On Esc the partial picture is discarded and the source grid is left unchanged.
    if (ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      return;
    }
  }
  // The source grid is replaced only after every band has been filled.
  grid = std::move(out);
}

// ---- One render ------------------------------------------------------------------------------

namespace {

// The grid a top view renders: with size option 1 a relief beyond 1500
// cells in either direction is read from a copy reduced by half, a third or
// a quarter (when the reduction is at hand).
void LoadRenderSource(const std::string& source, const std::string& scratch, uint8_t sizeOption, TReliefGrid& grid) {
  // The full grid is loaded first, because its size decides whether a reduced copy is needed.
  LoadInt16ReliefGrid(source, grid);
  if (sizeOption != 1 || !grid.HasCells() || ReliefOperations.ReduceReliefFile == nullptr) return;
  // Indexed by size class: class 2 halves, 3 takes a third and 4 a quarter; entries 0 and 1 are
  // never used for a reduction.
  static constexpr float kFactors[] = {1.0f, 1.0f, 0.5f, 1.0f / 3.0f, 0.25f};
  const int sizeClass = ReliefSizeClass(std::max(grid.Rows(), grid.Columns()));
  if (sizeClass < 2) return;
  // The full grid is freed before the reduction. If the reduction fails, the caller gets an empty
  // grid together with an error code.
  FreeReliefGrid(grid);
  if (!ReliefOperations.ReduceReliefFile(source, scratch, kFactors[sizeClass])) {
    if (core::IoErrorCode == 0) core::IoErrorCode = 1011;
    return;
  }
  LoadInt16ReliefGrid(scratch, grid);
}

}  // namespace

// Each check reads the codes, so the first failing step ends the render and its code stays for
// TellRenderFailure.
bool RenderReliefPreview(const std::string& source, const std::string& target, const std::string& scratch,
                         const TRenderOptions& options, int16_t displayMode) {
  core::IoErrorCode = 0;
  core::FileErrorState = 0;
  TReliefGrid grid;
  // An angled view always starts from the full grid; ProjectReliefGrid then applies sizeOption as
  // its own cells-per-source-cell factor.
  const bool angled = options.tilt != 0.0f || options.rotation != 0.0f;
  if (angled) LoadInt16ReliefGrid(source, grid);
  else LoadRenderSource(source, scratch, options.sizeOption, grid);
  if (core::IoErrorCode != 0) return false;
  // An empty grid without an error code gets code 1102.
  if (!grid.HasCells()) {
    core::IoErrorCode = 1102;
    return false;
  }
  if (angled) {
    ProjectReliefGrid(grid, options.tilt, options.rotation, RenderHeightFactor(options.heightCode),
                      options.sizeOption);
    if (core::IoErrorCode != 0) return false;
  }
  // Smoothing 1 passes 7 and 2 passes 5; 3, or no smoothing operation at hand, skips the step.
  if ((options.smoothing == 1 || options.smoothing == 2) && ReliefOperations.SmoothReliefGrid != nullptr) {
    ReliefOperations.SmoothReliefGrid(grid, options.smoothing == 1 ? 7 : 5);
    if (core::FileErrorState != 0 && core::IoErrorCode == 0) core::IoErrorCode = 1;  // the smoothing was cancelled
    if (core::IoErrorCode != 0) return false;
  }
  ShadeReliefGrid(grid, options.light, true);
  if (core::IoErrorCode != 0) return false;
  LastRender = {LastRender.renders + 1, options.tilt, options.rotation, grid.Rows(), grid.Columns()};
  if (!SaveInt16ReliefGrid(grid, target, false)) {
    core::IoErrorCode = 1011;
    return false;
  }
  FreeReliefGrid(grid);
  // A negative display mode leaves the view where it is.
  if (displayMode >= 0) core::CallHook(core::Hooks.ZoomToExtents, std::string(), uint8_t(displayMode));
  return true;
}

bool ShowReliefRender(const TRenderOptions& options, int16_t displayMode) {
  // The style is switched for the render and switched back whatever the result.
  const uint8_t style = DisplayStyle();
  SetDisplayStyle(kStyleHeightImage);
  bool done = false;
  {
    TPreviewRelief preview;
    if (preview.Ready()) {
      done = RenderReliefPreview(preview.UserRelief(), ReliefWorkFileName(), preview.File("RELAR1.BAK"), options,
                                 displayMode);
      // When the preview is not ready, false is returned without telling the user.
      if (!done) TellRenderFailure();
    }
  }
  SetDisplayStyle(style);
  return done;
}

// ---- The view --------------------------------------------------------------------------------

void RunReliefRenderView() {
  if (!WorkReliefHasData()) {
    core::ShowErrorText(kTextNoData);
    return;
  }
  TRenderSettings s = ReadRenderSettings();
  const uint8_t style = DisplayStyle();
  SetDisplayStyle(kStyleHeightImage);
  // The overlay flags are cleared while the view is open and restored on leaving.
  const uint8_t overlay1 = ReliefOverlayFlag1, overlay2 = ReliefOverlayFlag2;
  ReliefOverlayFlag1 = ReliefOverlayFlag2 = 0;
  {
    TPreviewRelief preview;
    if (preview.Ready()) {
      float tilt = s.tilt, rotation = s.rotation;  // the angles of the next render
      core::TPathRecord light = RenderLight(s.lightX, s.lightY, s.lightDistance, 12);
      // Starts true, so the first zoom or export renders before it shows anything.
      bool pending = true;
      ui::TChoiceMenu& menu = RenderMenu();
      // The menu opens at the mouse, 32 px higher.
      menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
      // A render that cannot be made says why and leaves the menu open for
      // other options.
      const auto render = [&] {
        const bool angled = tilt != 0.0f || rotation != 0.0f;
        const TRenderOptions o{s.heightCode, s.sizeOption, s.smoothing, float(tilt * kDegree),
                               float(rotation * kDegree), light};
        const bool done = RenderReliefPreview(preview.UserRelief(), ReliefWorkFileName(),
                                              preview.File("RELAR1.BAK"), o, angled ? kModeAngled : kModeTopView);
        pending = !done;
        if (!done) TellRenderFailure();
        return done;
      };
      for (bool open = true; open;) {
        // Refilled on every pass, so the labels show the current options.
        FillRenderMenu(menu, s, tilt != 0.0f || rotation != 0.0f);
        ui::RunChoiceMenu(menu);
        switch (menu.selection) {
          case 1: {
            // The panel edits copies of the stored angles. Result 2 stores them and uses them; any
            // other result renders a top view and leaves block 5 unchanged.
            float r = s.rotation, t = s.tilt;
            int16_t kind = 0;
            uint8_t position = 0, result = 0;
            ui::RunProjectionPanel(r, t, kind, position, result);
            if (result == 2) {
              s.rotation = rotation = r, s.tilt = tilt = t;
              WriteRenderSettings(s);
            } else {
              rotation = tilt = 0.0f;  // a top view; the stored angles stay
            }
            pending = true;
            break;
          }
          case 2:
            if (RunRenderLightDialog(light)) {
              // On OK the dialog has stored the light in block 5; the values are copied from
              // there.
              const TRenderSettings stored = ReadRenderSettings();
              s.lightX = stored.lightX, s.lightY = stored.lightY, s.lightDistance = stored.lightDistance;
              pending = true;
            }
            break;
          // Toggles 1 and 2.
          case 3: s.sizeOption = s.sizeOption == 1 ? 2 : 1, pending = true; break;
          // Cycles 1, 2, 3, 1 and so on; case 5 cycles 1..4 the same way.
          case 4: s.smoothing = uint8_t(s.smoothing % 3 + 1), pending = true; break;
          case 5: s.heightCode = uint8_t(s.heightCode % 4 + 1), pending = true; break;
          case 6:
            // A changed option renders; an unchanged picture goes to the navigator hook instead.
            if (pending) render();
            else
              core::CallHook(core::Hooks.ViewNavigatorPad, std::string(),
                             uint8_t(tilt != 0.0f || rotation != 0.0f ? kModeAngled : kModeTopView));
            break;
          case 7:
            // Exports the picture on screen, rendering first when an option has changed; a failed
            // render exports nothing.
            if (!pending || render()) ExportReliefAsBmp();
            break;
          // Any other selection closes the menu.
          default: open = false; break;
        }
      }
    }
  }
  ReliefOverlayFlag1 = overlay1, ReliefOverlayFlag2 = overlay2;
  // Block 5 is read again, so the angles and light keep what the panel and dialog stored; only the
  // three option bytes come from s.
  TRenderSettings stored = ReadRenderSettings();
  stored.sizeOption = s.sizeOption, stored.smoothing = s.smoothing, stored.heightCode = s.heightCode;
  WriteRenderSettings(stored);
  SetDisplayStyle(style);
  core::CallHook(core::Hooks.ZoomToExtents, std::string(), kModeReliefView);
}

// ---- The light dialog ------------------------------------------------------------------------

TRenderLightLayout RenderLightDialogLayout() {
  // A panel 296 px wide at the right screen edge and 244 px high, starting 32 px below the view
  // window's top.
  TRenderLightLayout l;
  l.left = int16_t(core::ScreenMaxX - 296), l.right = core::ScreenMaxX;
  l.top = int16_t(core::ViewWindow.top + 32), l.bottom = int16_t(l.top + 244);
  const int16_t padX = int16_t(l.left + 172), padY = int16_t(l.top + 80);
  for (int i = 0; i < 9; ++i) {
    // A 3 x 3 pad of 40 px buttons in reading order; for example i=5 lies at padX+80, padY+40.
    const int16_t x = int16_t(padX + 40 * (i % 3)), y = int16_t(padY + 40 * (i / 3));
    l.buttons[i] = {1, x, y, int16_t(x + 40), int16_t(y + 40)};
  }
  // OK and Esc sit below the pad's 120 px with a 2 px gap, each 60 x 36.
  const int16_t y = int16_t(padY + 122);
  l.buttons[9] = {1, padX, y, int16_t(padX + 60), int16_t(y + 36)};
  l.buttons[10] = {1, int16_t(padX + 60), y, int16_t(padX + 120), int16_t(y + 36)};
  return l;
}

bool RunRenderLightDialog(core::TPathRecord& light) {
  // The dialog starts from the values stored in block 5, not from the light passed in.
  TRenderSettings s = ReadRenderSettings();
  float wx = s.lightX, wy = s.lightY, a = s.lightDistance;
  core::HideCrosshair();
  const uint8_t cursor = core::CursorMode;
  core::CursorMode = 4;
  const TRenderLightLayout l = RenderLightDialogLayout();
  ui::TScreenWindow window;
  window.left = l.left, window.top = l.top, window.right = l.right, window.bottom = l.bottom;
  // One window line for every 16 px of height, plus one.
  window.lines = int16_t((l.bottom - l.top) / 16 + 1);
  ui::OpenWindow(window);
  ui::DrawStandardPanel(l.left, l.top, l.right, l.bottom, Text(kTextView));
  core::DrawBitmapResource(int16_t(l.left + 4), int16_t(l.top + 32), 160, 200, "RenderBild", platform::kSrcCopy);
  DrawLightLabels(l, wx, wy, a);
  for (int i = 0; i < 11; ++i) DrawLightButton(l, i, false);
  // Waits for the button to be released, so the click that opened the dialog does not count as a
  // press.
  ui::WaitMouseRelease();
  int result = -1;  // 12 accepted, 0 cancelled
  while (result < 0) {
    ui::PollScreenInput();
    // Button state 4 ends the dialog as a cancel at once.
    if (core::MouseButtonState == 4) {
      result = 0;
      break;
    }
    const int hit = core::MouseButtonState == 2 ? LightButtonUnderMouse(l) : -1;
    if (hit < 0) continue;
    DrawLightButton(l, hit, true);
    if (hit == 9) result = 12;
    else if (hit == 10) result = 0;
    else if (hit == 4) {
      uint8_t exitCode = 0;
      // A is stepped between 100 and 10000 mm in steps of 1.
      ui::RunStepValueDialog(Text(kTextDistance), 2, a, 100.0f, 10000.0f, 1.0f, exitCode);
      DrawLightLabels(l, wx, wy, a);
    } else {
      // A held button repeats, first after 200 ms, then every 100 ms.
      for (uint32_t pause = 200; core::MouseButtons() == 2 && ui::MouseInButton(l.buttons[hit]); pause = 100) {
        // Each step is rounded and clamped; at a limit nothing changes and nothing is redrawn, so
        // WX 90 plus 10 stays 90.
        const float nx = LightAngle(wx + kLightSteps[size_t(hit)][0]), ny = LightAngle(wy + kLightSteps[size_t(hit)][1]);
        if (nx != wx || ny != wy) {
          wx = nx, wy = ny;
          DrawLightLabels(l, wx, wy, a);
        }
        core::SleepMs(pause);
        ui::PollScreenInput();
      }
    }
    // The pressed button is drawn up again only after release.
    ui::WaitMouseRelease();
    DrawLightButton(l, hit, false);
  }
  ui::CloseWindow(window);
  core::CursorMode = cursor;
  // A cancel leaves block 5 untouched and marks the light with kind 0.
  if (result != 12) {
    light.kind = 0;
    return false;
  }
  light = RenderLight(wx, wy, a, 12);
  // Read again before writing, so the rest of block 5 stays as stored.
  s = ReadRenderSettings();
  s.lightX = wx, s.lightY = wy, s.lightDistance = a;
  WriteRenderSettings(s);
  return true;
}

void FillRenderMenu(ui::TChoiceMenu& m, const TRenderSettings& s, bool angleSet) {
  // Indexed by option - 1; InRange keeps each index inside its table even for a bad byte.
  static constexpr int16_t kSizeTexts[] = {kTextNormal, kTextFine};
  // Option 1 smooths most, 3 not at all: the labels say so.
  static constexpr int16_t kSmoothingTexts[] = {kTextMaximum, kTextMedium, kTextOff};
  static constexpr int16_t kHeightTexts[] = {kTextLow, kTextNormal, kTextStrong, kTextVeryStrong};
  m.title = Text(kTextView);
  m.entries[0] = Text(kTextAngles);
  m.entries[1] = Text(kTextLight);
  m.entries[2] = Text(kTextResolution) + " " + Text(kSizeTexts[InRange(s.sizeOption, 1, 2, 1) - 1]);
  m.entries[3] = Text(kTextSmoothing) + " " + Text(kSmoothingTexts[InRange(s.smoothing, 1, 3, 3) - 1]);
  m.entries[4] = Text(kTextContrast) + " " + Text(kHeightTexts[InRange(s.heightCode, 1, 4, 2) - 1]);
  m.entries[5] = Text(kTextZoom);
  m.entries[6] = Text(kTextExport);
  const char* const pictures[] = {"ProjNormZoom", "RenderLicht", "RasterCut", "Zeichnung", "Kontrast", "GrafikZoomP",
                                  "EXPGRAFI"};
  for (size_t i = 0; i < 7; ++i) m.pictureKeys[i] = pictures[i];
  // The height factor only shows in a tilted or turned view.
  m.attributes[4] = angleSet ? 17 : 19;
}

// Clears the render count and replaces the menu, with its position and selection, by a default
// one.
void ResetRenderViewState() {
  LastRender = {};
  RenderMenu() = ui::TChoiceMenu{};
}

}  // namespace relief
