// Arbitrary bytes as the relief the line hatch samples ("SRELAR1.TMR"): the
// head may promise any size, steps, origin and range, cells may be holes or
// no numbers. A fixed pattern of lines, a spiral and a fan laid over the
// head's box is sampled and cut into passes; the run must end, never read
// past the grid, and write only depths that are numbers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_defaults.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "fuzz/fuzz_screen.hpp"
#include "fuzz_files.hpp"
#include "photo/hatch_patterns.hpp"
#include "photo/relief_depth_sampling.hpp"

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) && std::fabs(v) < 1e6f ? v : fallback; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("line_hatch_fuzz");
  }();
  core::WorkFolder = folder;
  const std::string relief = folder + "SRELAR1.TMR";
  const std::string pattern = folder + "VekAR1.TMP";
  const std::string sampled = folder + "VekAR2.TMP";
  const std::string output = folder + "WLayer0.TMP";
  fuzz_files::WriteFile(relief, data, size);
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(4));
  core::FileErrorState = 0;

  core::TReliefHeader head{};
  if (size >= sizeof head) std::memcpy(&head, data, sizeof head);
  const float ox = Finite(head.OriginX, 0), oy = Finite(head.OriginY, 0);
  const float w = Finite(head.StepX * float(head.Columns), 10), h = Finite(head.StepY * float(head.Rows), 10);
  const photo::THatchArea area{ox - 1, oy - 1, ox + std::max(w, 1.0f), oy + std::max(h, 1.0f)};
  const float spacing = std::max(area.x1 - area.x0, area.y1 - area.y0) / 20;
  const uint8_t choice = size > 0 ? data[size - 1] % 3 : 0;
  if (choice == 0) photo::ConcentricRectangles(pattern, area, spacing);
  else if (choice == 1) photo::EllipticSpiral(pattern, area, spacing, 0.2f);
  else photo::RadialFan(pattern, area, spacing);

  photo::LineCutZOriginMode = size > 1 ? data[size - 2] & 1 : 0;
  float largest = 0;
  core::FileErrorState = 0;
  photo::SampleReliefAlongPath(pattern, sampled, relief, 0.001f, largest, 0.1f, 0.0f, head);
  fuzz_files::WriteFile(output, nullptr, 0);
  core::TBox3D box{};
  box.min = core::TPathRecord{1, 0, 0, 0};
  box.max = core::TPathRecord{5, 0, 0, std::isfinite(largest) ? largest : 0};
  photo::WriteDepthPasses(sampled, output, box, 3, 1, 0.001f);
  photo::ResetReliefDepthSamplingState();
  return 0;
}
