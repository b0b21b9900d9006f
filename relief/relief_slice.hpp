#pragma once
// A relief sliced at a height into the scan bitmap, and the bitmap grown by
// a pixel in every direction: the photo-cut method's way from the relief to
// the outlines it traces.
#include <cstdint>
#include <string>

namespace relief {

// Pixel k + 1 of bitmap row r + 1 is set when relief cell (r, k) lies at
// or above the level cell: with the depth flag at the height -z
// (nearest((-ZOffset - z) / ZScale)), else z below the highest cell
// (RawMax - nearest(z / ZScale)); the level is held in RawMin + 2 ..
// RawMax. Holes are never set. The bitmap has a blank frame of one pixel
// and is ceil((columns + 2) / 8) bytes wide; ScanBitmapWidth and
// ScanBitmapHeight are set and stored. 1 when written (in place of the old
// bitmap), -1 for a relief head that cannot be read, 0 when cancelled
// (IoErrorCode 1) or a write failed; the old bitmap then stays.
int16_t SliceReliefToBitmap(const std::string& reliefName, const std::string& bitmapName, bool depthFlag, float z);

// "Scan0.TMP" replaced by its set pixels grown by one pixel in all eight
// directions, the outer frame (first and last row and column) cleared; the
// size stays. False (bitmap unchanged) when it could not be read or written.
bool GrowScanBitmap();

}  // namespace relief
