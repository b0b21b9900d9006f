// Arbitrary bytes as the job of a projected engraving on a machine that
// does not probe: indexing, the grid and profile geometry and the writing
// of "VekAR10.TMP". Objects and probe lines without their end, codes that
// are NaN or huge, far-off points and broken probe lines must all end with
// a known error code or a projection, never a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "fuzz_work_folder.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "machine/machine_driver.hpp"
#include "machine/probing.hpp"
#include "machine/surface_projection.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const std::string f = fuzz_files::PrivateFolder("surface_projection_fuzz");
    std::string texts;
    for (int n = 0; n < 6000; ++n) {
      std::string line = "Text " + std::to_string(n);
      line.resize(40, ' ');
      texts += line + "\r\n";
    }
    fuzz_files::WriteFile(f + "TRUV.TX0", reinterpret_cast<const uint8_t*>(texts.data()), texts.size());
    return f;
  }();
  // A few dozen records reach every path; more only take longer.
  size = std::min<size_t>(size, 13 * 64);
  fuzz_work::EnterWorkFolder(folder);
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(20, "ok"));
  core::CloseLanguageTextFile();
  core::OpenLanguageTextFile(folder + "TRUV.TX0");
  core::WorkAreaBox = {{1, -200, -200}, {5, 200, 200}};
  machine::TProbeSettings settings{};
  settings.resolutionX = settings.resolutionY = 1;
  settings.maxTravel = 10;
  core::WriteParamBlock(machine::kProbeBlock, &settings, int(sizeof settings));
  core::TMachineRecord rec{};
  rec.MachineType = 3;
  rec.CurrentFixture = 1;
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  std::string job = folder + "JOB.TMP";
  fuzz_files::WriteFile(job, data, size);
  float highest = 1;
  machine::MachineErrorCode = 0;
  machine::ProjectEngravingOntoSurface(job, rec, highest);
  if (highest > 0) std::abort();
  machine::MachineErrorCode = 0;
  return 0;
}
