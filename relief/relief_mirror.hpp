#pragma once
// A relief mirrored in height: every cell with data h becomes
// RawMax + RawMin - h (-h for a range of 32768 raw units or more), the range
// taken from the cells with data; holes stay holes.
#include <cstdint>
#include <string>

#include "relief/relief_grids.hpp"

namespace relief {

// An int16 relief (a float relief converted first) mirrored into the
// target, written whole or not at all. Only the height mirror (mode 3) is
// offered; another mode writes nothing. False when nothing was written.
bool MirrorReliefFile(const std::string& source, const std::string& target, uint8_t mode);
void MirrorReliefGrid(TReliefGrid& grid, uint8_t mode);

}  // namespace relief
