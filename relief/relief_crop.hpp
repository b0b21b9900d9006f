#pragma once
// Relief files rewritten whole, streamed a row at a time: cropped to a box
// of cells, given a border of cells, and cut to a band of heights.
//
// Each writes its target whole or not at all (true when it did) and leaves
// its code in FileErrorState: 2 for an empty box or one without cells with
// data, 4 for a border wider than the program's largest relief, 1 cancelled.
// A float relief is converted to int16 cells first.
#include <cstdint>
#include <string>

#include "relief/relief_grids.hpp"

namespace relief {

// Fill modes of the crop: holes become -1 (mode 1) or 0, below the cells
// with data, which count from 0.
inline constexpr int32_t kCropFillBelow = 1;

// The cells of columns firstColumn .. lastColumn - 1 of rows firstRow ..
// lastRow - 1 (the box's ends excluded, clamped to the relief), rebased:
// the lowest cell with data becomes 0 (ZOffset takes its height, so every
// height stays), holes the fill value. A range of more than 32767 raw units
// is halved (ZScale doubled). moveOrigin: the origin moves to the box.
bool CropReliefToBox(const std::string& source, const std::string& target, const TCellRect& box, int32_t fillMode,
                     uint8_t moveOrigin);

// A border of nearest(width / step) cells (at least one) on each side:
// mode 'J' repeats the edge cells, any other fills it with the level cell
// nearest(level / ZScale), held in RawMin..RawMax. The origin moves out.
bool AddReliefBorderInt16(const std::string& source, const std::string& target, char mode, float width, float level);

// The cells cut to lower..upper and rebased to 0..upper - lower (halved,
// ZScale doubled, when that exceeds 32767); with the below flag cells at or
// below the lower limit become -1 and RawMin is -1. Esc between rows cancels.
bool LimitReliefBand(const std::string& source, const std::string& target, int32_t lower, int32_t upper,
                     uint8_t belowFlag);

}  // namespace relief
