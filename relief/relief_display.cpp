#include "relief/relief_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/height_palette.hpp"
#include "core/param_store.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "platform/files.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace relief {

uint8_t ReliefOverlayFlag1 = 1;
uint8_t ReliefOverlayFlag2 = 1;
uint32_t ReliefRowsRead = 0;

namespace {

constexpr int kDisplayBlock = 58;
constexpr int kDisplayStyleByte = 6, kSlopeFactorByte = 7;
constexpr uint8_t kStyleSlope = 2, kStyleShaded = 3;
constexpr uint8_t kReliefViewFlag = 2;  // DisplayModeFlags: the relief view is on
constexpr const char* kOverlayFile = core::kGatheredWorkFile;
constexpr const char* kBackgroundHeightFile = "Hintergr.TMH";
constexpr uint32_t kShadowRgb = 0x505096;  // RGB (80, 80, 150)
constexpr double kShadeScale = 16000.0;
constexpr int kLevelEscLines = 8;

// Colour-table index of each raw value v at [v + 32768].
using TDisplayTable = std::array<uint8_t, 65536>;

uint8_t DisplayByte(int offset) {
  uint8_t block[99] = {};
  core::ReadParamBlock(kDisplayBlock, block, int(sizeof block));
  return block[offset];
}

// round() into lo..hi; NaN gives lo.
int32_t RoundInto(double v, int32_t lo, int32_t hi) {
  if (v >= hi) return hi;
  if (!(v > lo)) return lo;
  return std::clamp(int32_t(std::nearbyint(v)), lo, hi);
}

// The height table of the head's range seen from every raw value: values
// below the range take its first entry, holes their own colour. What it
// reads is part of the key of the kept pictures (TDrawnHeightImage).
void BuildDisplayTable(const core::TReliefHeader& h, float factor, TDisplayTable& display) {
  auto heights = std::make_unique<core::THeightTable>();
  core::BuildScaledHeightPaletteTable(h.RawMax, h.RawMin, *heights, factor);
  for (int32_t v = -32768; v <= 32767; ++v)
    display[size_t(v + 32768)] = (*heights)[size_t(std::clamp<int32_t>(v - h.RawMin, 0, 65535))];
  display[size_t(core::kReliefHoleRaw + 32768)] = kReliefHoleColourIndex;
}

// One image line of `width` 8-bit pixels, drawn at any height.
class TImageLine {
 public:
  explicit TImageLine(int32_t width) : image_(4 + ((size_t(width) + 3) & ~size_t(3)), 0) {
    image_[0] = uint8_t(width), image_[1] = uint8_t(width >> 8), image_[2] = 1;
  }
  uint8_t* Pixels() { return image_.data() + 4; }
  void Draw(int32_t x, int32_t y) const { core::DrawIndexedImage(int16_t(x), int16_t(y), image_.data(), image_.size()); }

 private:
  std::vector<uint8_t> image_;
};

// The screen lines of the view from its top + 1 down: each line shows the
// relief row under it. `fill(row, pixels)` makes a line's pixels; it runs
// once per row (false ends the drawing), and the lines on the same row repeat
// them. escEvery > 0 asks for Esc after that many drawn lines.
template <typename Fill>
void DrawRasterLines(const core::TReliefHeader& h, const TReliefRaster& r, int escEvery, Fill fill) {
  TImageLine line(r.width);
  int32_t last = -1, drawn = 0;
  for (int32_t y = core::ViewWindow.top + 1; y <= core::ViewWindow.bottom; ++y) {
    const int32_t row = ReliefRowOfScreenLine(h, y);
    if (row < 0) continue;
    if (row >= h.Rows) break;
    if (row != last) {
      if (!fill(row, line.Pixels())) return;
      last = row;
    }
    line.Draw(r.x0, y);
    if (escEvery > 0 && ++drawn % escEvery == 0 && ui::CheckEscCancel()) return;
  }
}

// An int16 relief file open for drawing: its checked head and the cells of
// the rows read, from a first cell on.
struct TReliefRows {
  TReliefChannel file;
  core::TReliefHeader header{};
  std::vector<int16_t> cells;

  // False for a missing file, a float relief, a head the file does not hold,
  // or fewer than minimumBytes.
  bool Open(const std::string& name, int64_t minimumBytes) {
    if (!file.Open(name, core::kAccessRead) || file.ByteSize() < minimumBytes || !file.ReadHeader(header))
      return false;
    CheckReliefHeader(header);
    return !core::HasFloatRows(header) && core::ReliefSizeFits(header, file.ByteSize());
  }
  bool Read(int32_t row, int32_t first, int32_t count, int16_t* into) {
    ++ReliefRowsRead;
    return file.ReadCells(row, header.Columns, first, count, into);
  }
};

// The relief rows in the order DrawRasterLines fills them.
void FilledRows(const core::TReliefHeader& h, std::vector<int32_t>& rows) {
  rows.clear();
  int32_t last = -1;
  for (int32_t y = core::ViewWindow.top + 1; y <= core::ViewWindow.bottom; ++y) {
    const int32_t row = ReliefRowOfScreenLine(h, y);
    if (row < 0) continue;
    if (row >= h.Rows) break;
    if (row != last) rows.push_back(row), last = row;
  }
}

// The height images drawn last: the view is redrawn again and again with the
// same picture (after a dialog, a menu, a tool path), sometimes with another
// relief's picture in between (a result preview), and the picture's lines
// come from the whole file. The lines are kept with everything they follow
// from and used only when all of it is the same: the file (device, inode,
// size, modification time and this process's count of writes to it: a
// rewrite, a rename onto it, a new file in its place are all seen), its head
// as read, the cells read from a row, the pixel -> cell table, the inputs of
// the display table (the head's raw range, the contrast factor, the palette's
// colour count and ramp base: all that BuildDisplayTable reads), the line
// width and the rows the screen lines ask for (the view, its window). A
// drawing that did not fill every line keeps nothing.
struct TDrawnHeightImage {
  bool valid = false;
  platform::FileIdentity file;
  std::string path;
  core::TReliefHeader header{};
  float factor = 0;
  int32_t colourCount = 0, rampBase = 0;
  int32_t first = 0, count = 0, width = 0;
  TReliefColumnTable columns{};
  std::vector<int32_t> rows;
  std::unique_ptr<uint8_t[]> pixels;  // rows.size() lines of width pixels
  size_t room = 0;                    // bytes pixels holds

  bool Same(const TDrawnHeightImage& o) const {
    return valid && o.file == file && o.path == path && std::memcmp(&o.header, &header, sizeof header) == 0 &&
           o.factor == factor && o.colourCount == colourCount && o.rampBase == rampBase && o.first == first &&
           o.count == count && o.width == width && o.columns == columns && o.rows == rows;
  }
};

// Two pictures: the work relief's and one other (a preview's) drawn in turn.
constexpr size_t kDrawnKept = 2;
std::array<TDrawnHeightImage, kDrawnKept>& DrawnHeightImages() {
  static std::array<TDrawnHeightImage, kDrawnKept> drawn;
  return drawn;
}

// The height image of a file: whole rows through the row column table, or
// (contrast) the visible columns, ramp stretched, Esc after every line.
void DrawHeightImage(const std::string& name, bool contrast) {
  TDrawnHeightImage want;
  want.path = ReliefFilePath(name);
  // The identity before the file is read: a change after it is seen next time.
  if (!platform::ReadFileIdentity(want.path, want.file)) return;
  TReliefRows rows;
  if (!rows.Open(name, contrast ? 2 * core::kReliefHeaderBytes + 1 : core::kReliefHeaderBytes + 1)) return;
  const core::TReliefHeader& h = rows.header;
  const TReliefRaster r = ReliefScreenRaster(h);
  if (!r.Drawable()) return;
  want.factor = contrast && core::ReliefContrast != 0 ? std::abs(core::ReliefContrast) / 10.0f : 1.0f;
  want.colourCount = core::PaletteColorCount, want.rampBase = core::ImageRampBase;
  TReliefColumnTable& columns = want.columns;
  want.first = contrast ? r.firstColumn : 0;
  want.count = contrast ? r.visibleColumns : h.Columns;
  if (contrast) {
    ColumnTableByScale(r.width, r.visibleColumns, columns, h.StepX);
  } else {
    ColumnTableForRow(r.width, h.Columns, r.x0, columns, h.StepX, h.OriginX);
  }
  want.header = h;
  want.width = r.width;
  FilledRows(h, want.rows);
  auto& kept = DrawnHeightImages();
  const size_t width = size_t(r.width);
  size_t line = 0;
  for (size_t k = 0; k < kDrawnKept; ++k) {
    if (!kept[k].Same(want)) continue;
    std::rotate(kept.begin(), kept.begin() + ptrdiff_t(k), kept.begin() + ptrdiff_t(k) + 1);  // the newest first
    rows.file.Close();
    const TDrawnHeightImage& drawn = kept[0];
    DrawRasterLines(h, r, contrast ? 1 : 0, [&](int32_t, uint8_t* px) {
      if (line >= drawn.rows.size()) return false;
      std::memcpy(px, drawn.pixels.get() + line++ * width, width);
      return true;
    });
    return;
  }
  // The oldest picture's room is used again (fresh memory costs its page
  // faults) and taken uninitialised: every line is written before it counts.
  std::rotate(kept.begin(), kept.end() - 1, kept.end());
  TDrawnHeightImage& drawn = kept[0];
  std::unique_ptr<uint8_t[]> pixels = std::move(drawn.pixels);
  const size_t room = drawn.room, need = want.rows.size() * width;
  drawn = TDrawnHeightImage{};
  want.room = room;
  if (room < need) {
    pixels.reset();
    pixels.reset(new uint8_t[need]);
    want.room = need;
  }
  auto display = std::make_unique<TDisplayTable>();
  BuildDisplayTable(h, want.factor, *display);
  rows.cells.resize(size_t(want.count));
  // A relief of more rows than the view has lines is read row by row: the
  // blocks read ahead would bring the rows between as well.
  rows.file.ReadAheadWhenShort(want.rows.size() * 2 > size_t(h.Rows));
  const uint8_t* t = display->data() + 32768;
  DrawRasterLines(h, r, contrast ? 1 : 0, [&](int32_t row, uint8_t* px) {
    if (!rows.Read(row, want.first, want.count, rows.cells.data())) return false;
    const int16_t* cells = rows.cells.data();
    for (int32_t p = 0; p < r.width; ++p) px[p] = t[cells[columns[size_t(p)]]];
    if (line < want.rows.size()) std::memcpy(pixels.get() + line * width, px, width);
    ++line;
    return true;
  });
  want.pixels = std::move(pixels);
  want.valid = line == want.rows.size();
  drawn = std::move(want);
}

void FillTableTail(int32_t width, TReliefColumnTable& table) {
  const int32_t filled = std::clamp(width + 2, 1, kReliefColumnTableSize);
  std::fill(table.begin() + filled, table.end(), table[size_t(filled - 1)]);
}

}  // namespace

// ---- The screen raster ------------------------------------------------------------------------

int32_t ClampedCellIndex(int32_t count, float viewEnd, float viewOrigin, float step, float origin, float world) {
  const double w = std::max<double>(viewOrigin, std::min<double>(world, viewEnd));  // no order assumed
  const double cell = std::clamp((w - origin) / step, 0.0, double(count));
  return RoundInto(cell, 0, count);
}

TReliefRaster ReliefScreenRaster(const core::TReliefHeader& h) {
  using namespace ui;
  TReliefRaster r;
  const auto columnAt = [&](float x) {
    return ClampedCellIndex(h.Columns, ViewEndX, ViewOriginX, h.StepX, h.OriginX, x);
  };
  const auto rowAt = [&](float y) { return ClampedCellIndex(h.Rows, ViewEndY, ViewOriginY, h.StepY, h.OriginY, y); };
  r.firstColumn = columnAt(h.OriginX);
  r.lastColumn = columnAt(h.OriginX + float(h.Columns - 1) * h.StepX);
  r.firstRow = rowAt(h.OriginY);
  r.lastRow = rowAt(h.OriginY + float(h.Rows - 1) * h.StepY);
  // Never more columns than the rows hold from the first visible one.
  r.visibleColumns = std::min(r.lastColumn, h.Columns - 1) - r.firstColumn + 1;
  const double left = std::clamp((double(h.OriginX) - h.StepX / 2.0 - ViewOriginX) * ViewScaleX, 0.0, 10000.0);
  r.x0 = core::ViewWindow.left + RoundInto(left, 0, 10000);
  const double span = ((h.Columns - 0.5) * h.StepX + h.OriginX - ViewOriginX) * ViewScaleX - left;
  r.width = std::min({core::ViewWindow.right - r.x0, RoundInto(span, -1, kReliefMaxLinePixels), kReliefMaxLinePixels});
  return r;
}

int32_t ReliefRowOfScreenLine(const core::TReliefHeader& h, int32_t y) {
  const double fromBottom =
      ((core::ViewWindow.bottom - y) / double(ui::ViewScaleY) + ui::ViewOriginY - h.OriginY) / h.StepY;
  return h.Rows - 1 - RoundInto(fromBottom, -1, 70000);
}

void ColumnTableForRow(int32_t width, int32_t columns, int32_t x0, TReliefColumnTable& table, float stepX,
                       float originX) {
  const int32_t last = std::min(width + 1, kReliefColumnTableSize - 1);
  for (int32_t p = 0; p <= last; ++p) {
    const double x = (x0 + p - core::ViewWindow.left) / double(ui::ViewScaleX) + ui::ViewOriginX;
    table[size_t(p)] = RoundInto((x - originX) / stepX, 0, std::max(0, columns - 1));
  }
  FillTableTail(width, table);
}

void ColumnTableByScale(int32_t width, int32_t visibleColumns, TReliefColumnTable& table, float stepX) {
  const int32_t last = std::min(width + 1, kReliefColumnTableSize - 1);
  const double perPixel = 1.0 / ui::ViewScaleX / stepX;
  for (int32_t p = 0; p <= last; ++p) table[size_t(p)] = RoundInto(p * perPixel, 0, std::max(0, visibleColumns - 1));
  FillTableTail(width, table);
}

void ColumnTableByRatio(int32_t width, int32_t visibleColumns, TReliefColumnTable& table, float ratio) {
  const int32_t last = std::min(width + 1, kReliefColumnTableSize - 1);
  for (int32_t p = 0; p <= last; ++p) table[size_t(p)] = RoundInto(p / double(ratio), 0, std::max(0, visibleColumns - 1));
  FillTableTail(width, table);
}

int32_t HeightPaletteIndex(int32_t a, int32_t b, float factor) {
  return RoundInto((double(a) - b) * factor + 32, 32, std::max<int32_t>(32, core::PaletteColorCount));
}

// ---- Drawing --------------------------------------------------------------------------------

void RedrawRelief() {
  switch (DisplayByte(kDisplayStyleByte)) {
    case 0:
    case 1: DrawReliefGreyImage(); break;
    case kStyleSlope: DrawReliefSlopeImage(); break;
    case kStyleShaded: DrawShadedReliefFile(ReliefWorkFileName()); break;
    default: break;
  }
  DrawReliefOverlays();
}

void DrawReliefGreyImage() { DrawHeightImage(ReliefWorkFileName(), false); }

void DrawHeightFileImage(const std::string& name) {
  if (DisplayByte(kDisplayStyleByte) == kStyleShaded && (core::DisplayModeFlags & kReliefViewFlag) != 0) {
    DrawShadedReliefFile(name);
  } else {
    DrawContrastHeightImage(name);
  }
}

void DrawContrastHeightImage(const std::string& name) { DrawHeightImage(name, true); }

void DrawShadedReliefFile(const std::string& name) {
  TReliefGrid grid;
  LoadInt16ReliefGrid(name, grid);
  if (grid.raw.empty()) return;
  core::TPathRecord light{0, -5000.0f, 5000.0f, 10000.0f};
  ShadeReliefGrid(grid, light);
  DrawShadedGrid(grid);
}

void ShadeReliefGrid(TReliefGrid& grid, const core::TPathRecord& light, bool progress) {
  const core::TReliefHeader& h = grid.header;
  if (grid.IsFloat() || grid.raw.empty()) return;
  const int32_t rows = h.Rows, columns = h.Columns;
  const double sx = h.StepX, sy = h.StepY, zs = h.ZScale;
  const double H = rows * sy + h.OriginY - light.y, Dx = double(light.x) - h.OriginX, Dz = double(light.z) - h.ZOffset;
  const double nz = sx + sy;
  // Row i needs the heights of rows i and i + 1 only: each row is shaded
  // into a buffer and written back, top down, in place.
  std::vector<int16_t> out(static_cast<size_t>(columns));
  int32_t computed = -1;
  if (progress) ui::ProgressStart(rows);
  for (int32_t i = 0; i + 1 < rows && columns >= 2; ++i) {
    const int16_t* top = grid.RawRow(i);
    const int16_t* below = grid.RawRow(i + 1);
    const double ly = H - i * sy, ly2 = ly * ly;
    for (int32_t j = 0; j + 1 < columns; ++j) {
      const double hz = top[j] * zs;
      const double nx = hz - top[j + 1] * zs, ny = hz - below[j] * zs;
      const double n2 = std::max(nx * nx + ny * ny + nz * nz, 0.0001);
      const double lx = Dx - j * sx, lz = Dz - hz;
      const double l2 = ly2 + lx * lx + lz * lz;
      const double k = std::sqrt(l2 / n2);
      const double ex = nx * k - lx, ey = ny * k - ly, ez = nz * k - lz;
      const double g = std::sqrt((ex * ex + ey * ey + ez * ez) / l2);
      const double s = std::max(std::sqrt(2.0) - g, 0.0) * kShadeScale;
      out[size_t(j)] = int16_t(s < 32767 ? std::nearbyint(s) : 0);  // a light on the cell (l = 0) gives NaN: 0
    }
    out[size_t(columns - 1)] = out[size_t(columns - 2)];
    std::copy(out.begin(), out.end(), grid.RawRow(i));
    computed = i;
    if (progress) ui::ProgressStep(i + 1);
    if (ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      break;
    }
  }
  // The last computed row repeats once; rows not reached (cancelled, or too
  // small a grid) shade as 0.
  int32_t done = computed + 1;
  if (computed >= 0) std::copy_n(grid.RawRow(computed), columns, grid.RawRow(done++));
  std::fill(grid.raw.begin() + ptrdiff_t(done) * columns, grid.raw.end(), int16_t(0));
  const auto [lo, hi] = std::minmax_element(grid.raw.begin(), grid.raw.end());
  grid.header.RawMin = std::min<int16_t>(0, *lo);
  grid.header.RawMax = *hi;
}

void DrawShadedGrid(const TReliefGrid& grid) {
  const core::TReliefHeader& h = grid.header;
  if (grid.IsFloat() || grid.raw.size() != size_t(h.Rows) * h.Columns || grid.raw.empty()) return;
  const TReliefRaster r = ReliefScreenRaster(h);
  if (!r.Drawable()) return;
  auto display = std::make_unique<TDisplayTable>();
  BuildDisplayTable(h, 1.0f, *display);
  TReliefColumnTable columns;
  ColumnTableByScale(r.width, r.visibleColumns, columns, h.StepX);
  const uint8_t* t = display->data() + 32768;
  DrawRasterLines(h, r, 0, [&](int32_t row, uint8_t* px) {
    const int16_t* cells = grid.RawRow(row) + r.firstColumn;
    for (int32_t p = 0; p < r.width; ++p) px[p] = t[cells[columns[size_t(p)]]];
    return true;
  });
}

void DrawReliefLevelImage(float level) {
  TReliefRows rows;
  if (!rows.Open(ReliefWorkFileName(), core::kReliefHeaderBytes + 1)) return;
  const core::TReliefHeader& h = rows.header;
  const TReliefRaster r = ReliefScreenRaster(h);
  if (r.Drawable()) {
    const double z = core::ReliefZOffsetMode != 0 ? h.ZOffset : 0.0;
    const int32_t threshold = RoundInto((double(level) - z) / h.ZScale, h.RawMin, h.RawMax);
    const int n = core::PaletteColorCount, offset = core::ImageRampBase;
    const uint8_t below = uint8_t(std::clamp(n + offset - (n > 32 ? 32 : 0), 0, 255));
    const uint8_t above = uint8_t(offset);
    TReliefColumnTable columns;
    ColumnTableByScale(r.width, r.visibleColumns, columns, h.StepX);
    rows.cells.resize(size_t(r.visibleColumns));
    DrawRasterLines(h, r, kLevelEscLines, [&](int32_t row, uint8_t* px) {
      if (!rows.Read(row, r.firstColumn, r.visibleColumns, rows.cells.data())) return false;
      for (int32_t p = 0; p < r.width; ++p) px[p] = rows.cells[size_t(columns[size_t(p)])] < threshold ? below : above;
      return true;
    });
  }
  rows.file.Close();
  DrawReliefOverlays();
}

void DrawReliefLevelPreview(uint8_t side, float level) {
  TReliefRows rows;
  if (!rows.Open(ReliefWorkFileName(), core::kReliefHeaderBytes + 1)) return;
  const core::TReliefHeader& h = rows.header;
  const TReliefRaster r = ReliefScreenRaster(h);
  if (!r.Drawable()) return;
  const double z = core::ReliefZOffsetMode != 0 ? h.ZOffset : 0.0;
  const int16_t cut = int16_t(RoundInto((double(level) - z) / h.ZScale, h.RawMin, h.RawMax));
  auto display = std::make_unique<TDisplayTable>();
  BuildDisplayTable(h, 1.0f, *display);
  TReliefColumnTable columns;
  ColumnTableByScale(r.width, r.visibleColumns, columns, h.StepX);
  rows.cells.resize(size_t(r.visibleColumns));
  const uint8_t* t = display->data() + 32768;
  DrawRasterLines(h, r, 0, [&](int32_t row, uint8_t* px) {
    if (!rows.Read(row, r.firstColumn, r.visibleColumns, rows.cells.data())) return false;
    for (int32_t p = 0; p < r.width; ++p) {
      int16_t v = rows.cells[size_t(columns[size_t(p)])];
      if (side == 1 && v >= cut) v = h.RawMax;
      else if (side == 0 && v <= cut && v != core::kReliefHoleRaw) v = h.RawMin;
      px[p] = t[v];
    }
    return true;
  });
}

void DrawReliefSlopeImage() {
  TReliefRows rows;
  if (!rows.Open(ReliefWorkFileName(), 2 * core::kReliefHeaderBytes + 1)) return;
  const core::TReliefHeader& h = rows.header;
  if (h.RawMin >= h.RawMax) return;
  const TReliefRaster r = ReliefScreenRaster(h);
  if (!r.Drawable()) return;
  int factor = 4;
  switch (DisplayByte(kSlopeFactorByte)) {
    case 2: factor = 8; break;
    case 3: factor = 16; break;
    case 4: factor = 32; break;
    case 5: factor = 64; break;
    default: break;
  }
  const double u = factor * 512.0 / (int32_t(h.RawMax) - h.RawMin);
  const int32_t visible = r.visibleColumns;
  // Each row is read with the cell right of the last visible one, when there is one.
  const int32_t count = std::min(visible + 1, h.Columns - r.firstColumn);
  const int n = core::PaletteColorCount, offset = core::ImageRampBase;
  TReliefColumnTable columns;
  for (int32_t p = 0; p <= std::min(r.width + 1, kReliefColumnTableSize - 1); ++p)
    columns[size_t(p)] = RoundInto(double(p) * (visible - 1) / r.width, 0, visible - 1);
  FillTableTail(r.width, columns);
  std::vector<int16_t> previous(static_cast<size_t>(count), static_cast<int16_t>(offset));
  std::vector<int16_t> current = previous;
  std::vector<uint8_t> colour(static_cast<size_t>(visible));
  int32_t last = -1;
  DrawRasterLines(h, r, 1, [&](int32_t row, uint8_t* px) {
    if (last >= 0 && row - last - 1 > 1) {
      if (!rows.Read(row - 1, r.firstColumn, count, previous.data())) return false;
    } else {
      previous.swap(current);
    }
    if (!rows.Read(row, r.firstColumn, count, current.data())) return false;
    if (last < 0) previous = current;
    last = row;
    for (int32_t j = 0; j < visible; ++j) {
      // At the relief's right edge the step to the left stands in for the missing one.
      const int32_t beside = j + 1 < count ? j + 1 : std::max(0, j - 1);
      const double a = std::abs(previous[size_t(j)] - previous[size_t(beside)]);
      const double b = std::abs(current[size_t(j)] - previous[size_t(j)]);
      const double s = std::nearbyint(std::sqrt(a * a + b * b));
      colour[size_t(j)] = uint8_t(RoundInto(n - u * s, offset, std::clamp(n, offset, 255)));
    }
    for (int32_t p = 0; p < r.width; ++p) px[p] = colour[size_t(columns[size_t(p)])];
    return true;
  });
}

void DrawReliefShadowEdges() {
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  if (h.Rows < 2 || h.Columns < 2) return;
  core::TBox3D box;
  ScaledReliefHeaderExtents(h, box, true);
  int16_t x1, y1, x2, y2;
  ui::WorldToScreen(box.min.x, box.min.y, x1, y1);
  ui::WorldToScreen(box.max.x, box.max.y, x2, y2);
  const core::TScreenRect& v = core::ViewWindow;
  const auto bar = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    a = std::max<int32_t>(a, v.left), b = std::max<int32_t>(b, v.top);
    c = std::min<int32_t>(c, v.right), d = std::min<int32_t>(d, v.bottom);
    if (a <= c && b <= d) core::FillBar(int16_t(a), int16_t(b), int16_t(c), int16_t(d), kShadowRgb);
  };
  bar(x2 - 1, y2 + 3, x2 + 3, y1 + 4);
  bar(x1 + 3, y1 - 1, x2, y1 + 4);
}

void DrawReliefOverlays() {
  const std::string overlay = ReliefFilePath(kOverlayFile);
  if (!core::FileNameExists(overlay) || core::FileByteSize(overlay) <= int64_t(sizeof(core::TPathRecord))) return;
  if (ReliefOverlayFlag1 != 0) ui::DrawVectorFile(overlay, 13, 13, 0);
  if (ReliefOverlayFlag2 != 0) ui::DrawVectorFile(overlay, 13, 11, 0);
}

bool DrawReliefMode(uint8_t mode) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  switch (mode & 0x7F) {
    case 5: DrawHeightFileImage(ReliefWorkFileName()); break;
    case 8: DrawReliefSlopeImage(); break;
    case 9:
    case 18: RedrawRelief(); break;
    case 14: DrawHeightFileImage(kBackgroundHeightFile); break;
    case 7:
    case 15:
    case 16:
    case 25:
      DrawReliefShadowEdges();
      RedrawRelief();
      break;
    case 17:
      DrawReliefShadowEdges();
      RedrawRelief();
      DrawReliefShadowEdges();
      break;
    default: break;
  }
  const bool cancelled = core::IoErrorCode != 0;
  if (!cancelled) core::IoErrorCode = before;
  return !cancelled;
}

bool ReliefWorkExtents2D(core::TBox2D& box) {
  if (!WorkReliefHasData()) return false;
  core::TBox3D extents;
  ReliefWorkFileExtents(extents, false);
  box.min = {1, extents.min.x, extents.min.y};
  box.max = {5, extents.max.x, extents.max.y};
  return true;
}

void ResetReliefDisplayState() {
  ReliefOverlayFlag1 = ReliefOverlayFlag2 = 1;
  ReliefRowsRead = 0;
  for (TDrawnHeightImage& drawn : DrawnHeightImages()) drawn = TDrawnHeightImage{};
}

}  // namespace relief
