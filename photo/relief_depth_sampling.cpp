#include "photo/relief_depth_sampling.hpp"

namespace photo {

uint8_t LineCutZOriginMode = 0;

TReliefDepthField MakeReliefDepthField(const relief::TReliefGrid& grid, uint8_t) {
  TReliefDepthField f;
  f.grid = &grid;
  return f;
}
float ReliefDepthAt(const TReliefDepthField&, float, float, bool& counted) {
  counted = false;
  return 0;
}
bool ThinSampledPoint(float&, float&, float&, float) { return false; }
void StartThinningRun(float, float, float) {}
void ClearThinningRun() {}
bool SampleReliefAlongPath(const std::string&, const std::string&, const std::string&, float, float& largestDepth,
                           float, float, const core::TReliefHeader&) {
  largestDepth = 0;
  return false;
}
bool SampleFloatReliefAlongPath(const std::string&, const std::string&, const std::string&, float,
                                float& largestDepth, float, float) {
  largestDepth = 0;
  return false;
}
bool SampleInt16ReliefAlongPath(const std::string&, const std::string&, const std::string&, float,
                                float& largestDepth, float, float) {
  largestDepth = 0;
  return false;
}
void SamplePathRecords(const core::TPathRecord*, size_t, const TReliefDepthField&, float, float, float, float&,
                       std::vector<core::TPathRecord>&) {}
int32_t DepthPassCount(float, float) { return 0; }
bool WriteDepthPasses(const std::string&, const std::string&, const core::TBox3D&, int32_t, uint8_t, float) {
  return false;
}
bool WriteDepthPass(const std::string&, const std::string&, const core::TBox3D&, float, float) { return false; }
void DepthPassRecords(const core::TPathRecord*, size_t, float, float, float, std::vector<core::TPathRecord>&) {}
void DepthPassBand(float, float, int32_t, int32_t, uint8_t, float, float& lower, float& upper) {
  lower = upper = 0;
}
void ResetReliefDepthSamplingState() {}

}  // namespace photo
