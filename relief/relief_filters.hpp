#pragma once
// The height filters of a relief: weighted smoothing with a 5 x 5 or 7 x 7
// kernel, doubling of the resolution, removal of single spikes, a median
// filter, a curvature limit that rounds peaks and valleys to a minimum
// radius, and the renewed scan of a file's raw range.
//
// Each file filter reads one relief file and writes another; the target is
// written whole or not at all (true when it was). Failures leave a code in
// FileErrorState: 1 cancelled, kReliefTooSmall for a relief too small for
// the filter (nothing written), kReliefTooLarge for a doubling beyond the
// program's largest relief, the loaders' codes otherwise. A relief with
// float rows runs through the float variant where there is one, and is
// converted to int16 cells (LoadFloatReliefAsInt16Grid) otherwise.
#include <cstdint>
#include <string>

#include "relief/relief_grids.hpp"

namespace relief {

// ---- Smoothing ---------------------------------------------------------------------------
// Kernel size 7: the 7 x 7 kernel (divisor 12.96); any other: 5 x 5 (7.188).
// The outer k rows and columns (k = 2 or 3) keep their heights; every other
// cell becomes the weighted mean of its neighbourhood, holes taking part
// like any value (int16: rounded, halves to even). RawMin/RawMax (float:
// ZMin/ZMax) become the range of the result, ZMin/ZMax = raw range x ZScale.
// A grid smaller than the kernel stays as it is. A confirmed Esc (asked
// after every row) leaves the grid as it was, FileErrorState 1.
void SmoothReliefGrid(TReliefGrid& grid, uint8_t kernelSize);
void SmoothFloatReliefGrid(TReliefGrid& grid, uint8_t kernelSize);
bool SmoothReliefFile(const std::string& source, const std::string& target, uint8_t kernelSize);
bool SmoothFloatReliefFile(const std::string& source, const std::string& target, uint8_t kernelSize);
// The work relief smoothed in place (the float variant for a float relief)
// through the safe replacement of the work file, then the view redrawn in
// display mode 7. keepBackup: a chain that made its backup at its start.
bool SmoothReliefWorkFile(uint8_t kernelSize, bool keepBackup = false);

// ---- Resolution doubling ----------------------------------------------------------------
// Twice the rows and columns, half the steps: a source cell i becomes cell
// 2i + 1, cell 2i the mean of cells i - 1 and i, and a row of means stands
// before each source row (the first one a copy of it); a mean with a hole
// is a hole, except that the in-between rows try the two diagonal pairs.
// Int16 means truncate toward zero.
bool DoubleReliefResolution(const std::string& source, const std::string& target);
bool DoubleFloatReliefResolution(const std::string& source, const std::string& target);
// Doubling into "SRELAR1.BAK", then smoothing into the target (float or int16
// by the source's rows); the scratch file is deleted.
bool DoubleAndSmoothRelief(const std::string& source, const std::string& target, uint8_t kernelSize);

// ---- Spikes, median, curvature -------------------------------------------------------------
// Cells that differ by more than round(|threshold / ZScale|) from each of the
// four means of opposite neighbours become the rounded mean of their eight
// neighbours (the row above and the left neighbour already filtered); count
// = cells replaced. Needs 5 rows or more.
bool RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold);
// Medians of three along the rows and columns (see the module); count =
// cells changed. A grid of fewer than 5 rows stays unchanged.
void MedianFilterReliefGrid(TReliefGrid& grid, int32_t& count, bool showProgress);
bool MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count);
// Peaks and valleys sharper than a circle of radius value x value mm are cut
// back to the circle's arc through their neighbours, in three passes a row
// (down, right, left). Needs 3 rows or more.
bool LimitReliefCurvature(const std::string& source, const std::string& target, float value);

// RawMin/RawMax of an int16 relief file from every cell (holes included);
// ZMin/ZMax stay.
void RefreshReliefMinMax(const std::string& name);

}  // namespace relief
