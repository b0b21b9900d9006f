#pragma once
// The height filters of a relief that the filter menu offers: weighted
// smoothing, doubling of the resolution with smoothing, removal of single
// spikes, a median filter and a curvature limit, and the renewed scan of a
// file's raw range.
//
// Each file filter reads one relief file and writes another, the target
// whole or not at all (true when it was written); a failure leaves its code
// in FileErrorState.
#include <cstdint>
#include <string>

namespace relief {

// FileErrorState of a filter that this build does not hold.
inline constexpr int16_t kReliefFilterMissing = 1109;

// The work relief smoothed in place with a 5 x 5 or 7 x 7 kernel, then the
// view redrawn. keepBackup: a chain that made its backup at its start.
bool SmoothReliefWorkFile(uint8_t kernelSize, bool keepBackup = false);
// Doubled resolution, then smoothed into the target.
bool DoubleAndSmoothRelief(const std::string& source, const std::string& target, uint8_t kernelSize);
// Cells that stand out by more than threshold mm from their neighbours are
// replaced; count = cells replaced.
bool RemoveReliefSpikes(const std::string& source, const std::string& target, int32_t& count, float threshold);
// Medians of three along the rows and columns; count = cells changed.
bool MedianFilterRelief(const std::string& source, const std::string& target, int32_t& count);
// Peaks and valleys sharper than a circle of radius value x value mm are cut
// back to the circle.
bool LimitReliefCurvature(const std::string& source, const std::string& target, float value);

// RawMin/RawMax of an int16 relief file from every cell (holes included);
// ZMin/ZMax stay.
void RefreshReliefMinMax(const std::string& name);

}  // namespace relief
