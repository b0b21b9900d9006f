// Arbitrary bytes as a path file written as plain HP-GL, as an isel ADI file
// and as a laser job of either type: odd kinds, NaN and huge numbers, arc
// centres without an end, pens far out of range, points off the bed. The
// first byte chooses the plotter unit, separator, fixture offset and laser
// type. No fault, no hang; every line ends in CR LF and no number passes
// the format's limits (seven digits, eight for the laser's arc centres).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "exchange/hpgl_export.hpp"
#include "exchange/isel_adi_export.hpp"
#include "exchange/laser_output.hpp"
#include "fuzz_exchange_import.hpp"

namespace {

void CheckLines(const std::string& text, size_t largestDigits = 7) {
  size_t digits = 0, line = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    line = c == '\n' ? 0 : line + 1;
    if (digits > largestDigits || line > 40) std::abort();
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) std::abort();
  }
  if (!text.empty() && text.back() != '\n') std::abort();
}

void ChooseSettings(uint8_t choice) {
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  const float units[] = {0.025f, 0.0f, 1e-30f, -0.01f};
  p.PlotterUnit = units[choice & 3];
  p.CoordSeparator = uint8_t((choice & 4) != 0 ? ',' : 0);
  p.PlotOffsetX = int16_t((choice & 8) != 0 ? 32767 : 0);
  p.LaserFixtureX = (choice & 16) != 0 ? -15.0f : 0.0f;
  p.OutputTarget = 'J';
  p.LaserPens[0].SpeedVL = (choice & 32) != 0 ? 1e30f : 1.0f;
  core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("plot_export_fuzz");
  const std::string in = fuzz_exchange::StartImport(folder, data, size);
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  const uint8_t choice = size > 0 ? data[0] : 0;
  ChooseSettings(choice);
  std::string text;
  if (exchange::BuildHpglText(in, exchange::ReadHpglSettings(), text)) CheckLines(text);
  if (exchange::BuildIselAdiText(in, text)) CheckLines(text);
  exchange::WriteLaserJob(in, folder + "job.plt", (choice & 64) != 0 ? 2 : 1);
  if (std::filesystem::exists(folder + "job.plt")) {
    std::ifstream job(folder + "job.plt", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(job), std::istreambuf_iterator<char>());
    CheckLines(text, 8);  // arc centres may lie beside the bed
  }
  return 0;
}
