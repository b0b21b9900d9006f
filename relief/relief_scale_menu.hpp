#pragma once
// The relief scale menu: the size dialog by percent or millimetres, fewer
// cells by a factor or to a coarser step, fewer height levels, twice the
// resolution. Every entry takes an undo point of the relief once its
// dialog is confirmed.
#include <cstdint>
#include <string>

#include "relief/relief_grids.hpp"

namespace relief {

// Without relief data: error text 42.
void ReliefScaleMenu(bool option);

void ReduceByPercentCommand();
void ReduceToStepCommand();
// Factor 0 < f < 1 of the rows and columns; false when nothing changed.
bool ReduceReliefWorkFile(float factor);
bool ReduceReliefFile(const std::string& source, const std::string& target, float factor);
// round(Rows f) rows (at least 1) picked from the source rows, round(f
// Columns) columns (at least 1), each the highest of the source cells it
// covers (holes lose); steps widened so the relief keeps its size.
void ReduceReliefGrid(TReliefGrid& grid, float factor);

void HeightLevelsCommand();
// The raw cells mapped onto n levels RawMin .. RawMin + n - 1 (n limited to
// the span + 1 and to what int16 holds; holes stay); ZScale stays. Refused
// (false, message) for a relief of one height.
bool SetReliefHeightLevels(int32_t levels);
bool HeightLevelsFile(const std::string& source, const std::string& target, int32_t levels);

// Twice the rows and columns (the float variant for float rows); the work
// file is redrawn. False when nothing changed.
bool DoubleWorkReliefResolution(const std::string& name);

// The value dialog of the reductions: three lines of text and one number
// field; exit code 2 OK (the value taken), 3 cancelled (the value as it was).
void RunReliefValueDialog(const std::string& caption, const std::string& line1, const std::string& line2,
                          const std::string& line3, float& value, float minimum, float maximum, uint8_t& exitCode);
// Where the value dialog lies on the current screen (centred), corners included.
struct TValueDialogPlace {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
TValueDialogPlace ValueDialogPlace();

}  // namespace relief
