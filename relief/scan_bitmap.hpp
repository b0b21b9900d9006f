#pragma once
// The scan bitmap "Scan0.TMP" in the work folder: a headerless 1-bit
// picture, ScanBitmapHeight rows top first, each ScanBitmapWidth / 8 bytes,
// the most significant bit the leftmost pixel, a set bit a marked pixel.
// The photo-cut method slices the relief into it, grows it and traces its
// outlines; the view shows it in display mode 12.
//
// The globals mirror settings block 8 (i32 width, i32 height, i32 dpi, u8
// tolerance, u8 trace mode, ...); they are read from it when first needed.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/work_file_names.hpp"

namespace relief {

inline constexpr const char* kScanBitmapName = core::kScanBitmapWorkFile;
inline constexpr const char* kScanScratchName = core::kScanScratchWorkFile;
inline constexpr int kScanInfoBlock = 8;

extern int32_t ScanBitmapWidth, ScanBitmapHeight;  // pixels
extern int32_t ScanBitmapDpi;
extern uint8_t ScanTraceTolerance, ScanTraceMode;

// Settings block 8 into the globals (once, unless forced); a width of 0
// deletes "Scan0.TMP".
void LoadScanBitmapInfo();
void EnsureScanBitmapInfo();
// The globals into settings block 8 (the rest of the block kept).
void StoreScanBitmapInfo();
// More than 3 bytes, width and height above 4.
bool ScanBitmapPresent();
// 25.4 / dpi mm, rounded to a multiple of 1/16384 (300 dpi for a dpi of 0 or less).
float ScanPixelSize();
std::string ScanBitmapPath();
// The whole file; false (bits empty) when it cannot be read or holds fewer
// rows than the globals promise.
bool ReadScanBitmap(std::vector<uint8_t>& bits);

// The bitmap in the view window: the box (mm) limited to the bitmap, a zoom
// of n screen pixels a bitmap pixel (1 .. 8, 7 taken as 6) or 1 / n, the
// view transform set to it, set pixels in colour 18 and clear ones in 25.
void DrawScanBitmap(const core::TBox2D& viewBox);
void RedrawScanBitmap();  // with the box of the last drawing
// (0, 0) .. (width x pixel size, height x pixel size); false without a bitmap.
bool ScanBitmapExtent(core::TBox2D& box);

void ResetScanBitmapState();

}  // namespace relief
