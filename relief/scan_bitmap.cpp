/*
 * Keeps the size, dpi and trace options of a one-bit scan bitmap stored in the work folder, and
 * draws that bitmap into the view window. The options are mirrored between globals and settings
 * block 8; they are loaded once on first use and written back by StoreScanBitmapInfo.
 * DrawScanBitmap reads the whole file and picks a whole-number enlargement or reduction that fits
 * the box to the view. It sets the view transform to match, then draws screen line by screen line
 * from one indexed-image buffer. The last box is kept, so RedrawScanBitmap can repeat the drawing,
 * and ResetScanBitmapState restores the defaults and forces a reload.
 */
#include "relief/scan_bitmap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "ui/view_background.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace relief {

// Defaults until block 8 is loaded.
int32_t ScanBitmapWidth = 1, ScanBitmapHeight = 1, ScanBitmapDpi = 300;
uint8_t ScanTraceTolerance = 1, ScanTraceMode = 0;

namespace {

// Only bytes 0..13 are used; the rest of the block is read before writing, so it is kept.
constexpr int kInfoBytes = 31;
constexpr int16_t kSetColour = 18, kClearColour = 25;
constexpr uint8_t kImageIndexOfColour = 10;  // colour n is index n + 10 of an indexed image
// The zoom never falls below this, which keeps 1/z finite when the view or box is degenerate.
constexpr float kLeastZoom = 0.0071425f;
constexpr int32_t kMostEnlargement = 8;

// Set by loading or storing; EnsureScanBitmapInfo loads only while it is false.
bool infoLoaded = false;
core::TBox2D lastBox{};

// Settings block 8 as bytes: i32 width, height, dpi, u8 tolerance, u8 mode, ...
struct TScanInfo {
  uint8_t bytes[kInfoBytes] = {};
  template <typename T>
  T Get(int at) const {
    // memcpy reads and writes a value at any byte offset without alignment or aliasing concerns.
    T v;
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
  }
  template <typename T>
  void Set(int at, T v) {
    std::memcpy(bytes + at, &v, sizeof v);
  }
};

// The pixels of one bitmap row as indexed-image colours, n screen pixels a
// bitmap pixel (enlarge) or every n-th bitmap pixel (reduce).
void FillLine(const uint8_t* row, int32_t firstPixel, int32_t pixels, int32_t n, bool enlarge, uint8_t* out,
              int32_t width) {
  // Both colours are shifted into the indexed image's numbering.
  const uint8_t set = kSetColour + kImageIndexOfColour, clear = kClearColour + kImageIndexOfColour;
  for (int32_t i = 0; i < width; ++i) {
    const int32_t p = firstPixel + (enlarge ? i / n : i * n);
    // Bits run most significant first; pixel 10 is in byte 1 under mask 0x20. Pixels past the
    // width are drawn clear.
    out[i] = p < pixels && (row[p >> 3] & (0x80 >> (p & 7))) != 0 ? set : clear;
  }
}

void ShowZoom(int32_t n, bool enlarge) {
  ui::DrawCoordinateBox(false);
  // Shows "4" for an enlargement by 4 and "1/3" for a reduction.
  const std::string text = (enlarge ? "" : "1/") + std::to_string(n);
  core::SetCopyMode();
  core::DrawReadoutText(int16_t(core::SideColumnLeft + 8), int16_t(core::SideMenuRect.top + 4), text);
}

}  // namespace

void LoadScanBitmapInfo() {
  TScanInfo info;
  core::ReadParamBlock(kScanInfoBlock, info.bytes, kInfoBytes);
  ScanBitmapWidth = info.Get<int32_t>(0), ScanBitmapHeight = info.Get<int32_t>(4);
  ScanBitmapDpi = info.Get<int32_t>(8);
  ScanTraceTolerance = info.bytes[12], ScanTraceMode = info.bytes[13];
  infoLoaded = true;
  // A stored width of 0 removes any leftover bitmap file.
  if (ScanBitmapWidth == 0) core::DeleteFileIfPresent(ScanBitmapPath());
}

void EnsureScanBitmapInfo() {
  if (!infoLoaded) LoadScanBitmapInfo();
}

void StoreScanBitmapInfo() {
  TScanInfo info;
  core::ReadParamBlock(kScanInfoBlock, info.bytes, kInfoBytes);
  info.Set<int32_t>(0, ScanBitmapWidth), info.Set<int32_t>(4, ScanBitmapHeight), info.Set<int32_t>(8, ScanBitmapDpi);
  info.bytes[12] = ScanTraceTolerance, info.bytes[13] = ScanTraceMode;
  core::WriteParamBlock(kScanInfoBlock, info.bytes, kInfoBytes);
  infoLoaded = true;
}

std::string ScanBitmapPath() { return core::FolderJoin(core::WorkFolder, kScanBitmapName); }

bool ScanBitmapPresent() {
  EnsureScanBitmapInfo();
  // A file of more than 3 bytes and both sides above 4 pixels count as present.
  return core::FileByteSize(ScanBitmapPath()) > 3 && ScanBitmapWidth > 4 && ScanBitmapHeight > 4;
}

float ScanPixelSize() {
  EnsureScanBitmapInfo();
  const double dpi = ScanBitmapDpi > 0 ? ScanBitmapDpi : 300;
  // Millimetres per pixel, rounded to 1/16384; 300 dpi gives 25.4/300 x 16384 = 1387.18, so
  // 1387/16384.
  return float(std::nearbyint(25.4 / dpi * 16384.0) / 16384.0);
}

bool ReadScanBitmap(std::vector<uint8_t>& bits) {
  bits.clear();
  EnsureScanBitmapInfo();
  if (ScanBitmapWidth < 8 || ScanBitmapHeight < 1) return false;
  // Each row takes width/8 bytes, so trailing bits of a width that is not a multiple of 8 are not
  // read.
  const int64_t bytes = int64_t(ScanBitmapWidth / 8) * ScanBitmapHeight;
  // The file must hold at least this many bytes.
  if (bytes > INT32_MAX || core::FileByteSize(ScanBitmapPath()) < bytes) return false;
  core::TFile f;
  core::FileAssign(f, ScanBitmapPath());
  core::ResetChecked(f, 1, core::kAccessRead);
  if (!f.stream.IsOpen()) return false;
  bits.resize(size_t(bytes));
  int32_t read = 0;
  core::BlockReadChecked(f, bits.data(), int32_t(bytes), read);
  core::CloseChecked(f);
  // A short read leaves bits empty, so the result is false.
  if (read != bytes) bits.clear();
  return !bits.empty();
}

void DrawScanBitmap(const core::TBox2D& viewBox) {
  // The box is kept even when nothing can be drawn.
  lastBox = viewBox;
  std::vector<uint8_t> bits;
  if (!ScanBitmapPresent() || !ReadScanBitmap(bits)) return;
  const double p = ScanPixelSize();
  const int32_t width = ScanBitmapWidth, height = ScanBitmapHeight, rowBytes = width / 8;
  // The box in bitmap pixels, limited to the bitmap.
  double left = viewBox.min.x / p, bottom = viewBox.min.y / p;
  const double w = std::max(1.0, double(viewBox.max.x - viewBox.min.x) / p);
  const double h = std::max(1.0, double(viewBox.max.y - viewBox.min.y) / p);
  if (!(left + w >= 0) || !(bottom + h >= 0)) return;  // wholly below 0 (or not a number)
  // The start is limited to at most 10 pixels before the bitmap's far edge.
  left = std::clamp(left, 0.0, double(std::max(0, width - 10)));
  bottom = std::clamp(bottom, 0.0, double(std::max(0, height - 10)));
  const core::TScreenRect& v = core::ViewWindow;
  const double viewWidth = v.right - v.left, viewHeight = v.bottom - v.top;
  // The smaller ratio makes the whole box fit the view.
  const double z = std::max<double>(kLeastZoom, std::min(viewHeight / h, viewWidth / w));
  const bool enlarge = z >= 1;
  // An enlargement is rounded and capped at 8. A reduction takes every n-th pixel with n =
  // int(1/z)+1, so z=0.3 gives n=4. An enlargement of 7 is drawn as 6.
  int32_t n = enlarge ? std::min<int32_t>(kMostEnlargement, int32_t(std::nearbyint(z))) : int32_t(1 / z) + 1;
  if (enlarge && n == 7) n = 6;
  const double scale = enlarge ? n / p : 1 / (n * p);
  // The first pixel is rounded to a byte boundary; left 13 gives 1.625 bytes, rounded to 2, so
  // pixel 16.
  const int32_t firstPixel = int32_t(std::nearbyint(left / 8)) * 8;
  const int32_t bottomPixel = int32_t(std::nearbyint(bottom));
  ui::ViewScaleX = ui::ViewScaleY = float(scale);
  // The view transform matches the drawn pixels, so view coordinates line up with the picture.
  ui::ViewOriginX = float(firstPixel * p), ui::ViewOriginY = float(bottomPixel * p);
  ui::ViewEndX = float(ui::ViewOriginX + viewWidth / scale), ui::ViewEndY = float(ui::ViewOriginY + viewHeight / scale);
  ui::ClearView();
  ShowZoom(n, enlarge);
  // Screen line y shows the bitmap row under it (row 0 at the top).
  const int32_t lineWidth = int32_t(viewWidth) + 1;
  // A 4-byte header followed by the line's colours, padded to a multiple of 4; the width is stored
  // low byte first.
  std::vector<uint8_t> image(4 + ((size_t(lineWidth) + 3) & ~size_t(3)), 0);
  image[0] = uint8_t(lineWidth), image[1] = uint8_t(lineWidth >> 8), image[2] = 1;
  int32_t shown = -1;
  for (int32_t y = v.top; y <= v.bottom; ++y) {
    const int32_t fromBottom = v.bottom - y;
    // For height 1000, bottomPixel 0 and the bottom screen line, row is 999, the bitmap's last
    // row.
    const int32_t row = height - 1 - (bottomPixel + (enlarge ? fromBottom / n : fromBottom * n));
    // Lines above the bitmap's top are left clear; below its last row the drawing ends.
    if (row < 0) continue;
    if (row >= height) break;
    // An enlargement repeats a row over several screen lines; the buffer is refilled only when the
    // row changes.
    if (row != shown) {
      FillLine(bits.data() + size_t(row) * size_t(rowBytes), firstPixel, width, n, enlarge, image.data() + 4,
               lineWidth);
      shown = row;
    }
    core::DrawIndexedImage(v.left, int16_t(y), image.data(), image.size());
  }
}

void RedrawScanBitmap() { DrawScanBitmap(lastBox); }

bool ScanBitmapExtent(core::TBox2D& box) {
  if (!ScanBitmapPresent()) return false;
  const float p = ScanPixelSize();
  box.min = {10, 0, 0};
  // The extent runs from 0 to width x p by height x p millimetres.
  box.max = {10, float(ScanBitmapWidth) * p, float(ScanBitmapHeight) * p};
  return true;
}

// Clearing infoLoaded makes the next use read block 8 again.
void ResetScanBitmapState() {
  ScanBitmapWidth = ScanBitmapHeight = 1, ScanBitmapDpi = 300;
  ScanTraceTolerance = 1, ScanTraceMode = 0;
  infoLoaded = false;
  lastBox = {};
}

}  // namespace relief
