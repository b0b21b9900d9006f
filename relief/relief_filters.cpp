#include "relief/relief_filters.hpp"

#include "core/checked_files.hpp"
#include "relief/relief_files.hpp"

// The filters themselves are not part of this build: each refuses and
// writes nothing, so the work relief stays as it was.
namespace relief {

namespace {

bool Refuse() {
  core::FileErrorState = kReliefFilterMissing;
  return false;
}

}  // namespace

bool SmoothReliefWorkFile(uint8_t, bool) { return Refuse(); }
bool DoubleAndSmoothRelief(const std::string&, const std::string&, uint8_t) { return Refuse(); }
bool RemoveReliefSpikes(const std::string&, const std::string&, int32_t& count, float) {
  count = 0;
  return Refuse();
}
bool MedianFilterRelief(const std::string&, const std::string&, int32_t& count) {
  count = 0;
  return Refuse();
}
bool LimitReliefCurvature(const std::string&, const std::string&, float) { return Refuse(); }

void RefreshReliefMinMax(const std::string& name) { RecomputeReliefMinMax(name); }

}  // namespace relief
