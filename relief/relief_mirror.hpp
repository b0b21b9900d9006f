#pragma once
// Mirroring a relief left to right (mode 1), top to bottom (2), in height
// (3) or in x and height (4), and turning it by a quarter turn (direction
// 1: +90 degrees, counter-clockwise in the view; 0: -90 degrees).
//
// Height inversion maps h to RawMax + RawMin - h (to -h for a range of
// 32768 raw units or more), the range taken from the cells with data;
// holes stay holes. Float reliefs invert their heights in mm the same way.
#include <cstdint>
#include <string>

#include "relief/relief_grids.hpp"

namespace relief {

// The menu of the mirrors and turns; each entry takes an undo point of the
// relief first (the help entry none). Without relief data: error text 42.
void ReliefMirrorRotateMenu();

// A relief file mirrored under its own name; its previous content becomes
// its backup ("RELAR0.BAK" for the work file, else the name with ".BAK").
// The work file is redrawn (display mode 7). False when nothing changed.
bool MirrorReliefInPlace(const std::string& name, uint8_t mode);
// An int16 relief streamed row by row (a float relief converted first).
bool MirrorReliefFile(const std::string& source, const std::string& target, uint8_t mode);
// Any relief mirrored in memory.
bool MirrorReliefGridFile(const std::string& source, const std::string& target, uint8_t mode);
void MirrorReliefGrid(TReliefGrid& grid, uint8_t mode);

// Rows and columns exchanged, so are the steps; origin and heights stay. A
// relief of more than 32768 rows cannot turn (FileErrorState kReliefTooLarge).
bool RotateReliefGrid(TReliefGrid& grid, uint8_t direction);
bool RotateReliefFile(const std::string& source, const std::string& target, uint8_t direction);
bool RotateReliefWorkFile(uint8_t direction);

}  // namespace relief
