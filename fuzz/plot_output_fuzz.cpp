// Arbitrary bytes as a damaged tool path (from the fourth byte on, in
// 13-byte records) and as the two include files of the plotter output, in a
// dialect without an options form and with a plotter unit the first two
// bytes choose. No fault, no hang, no number that cannot be written.
#include <cstdint>
#include <iterator>
#include <string>

#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "exchange/plotter_output.hpp"
#include "fuzz_exchange_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_exchange::MakeFolder("plot_output_fuzz");
  fuzz_exchange::StartImport(folder, data, size);
  // The dialects that ask for their options in a form (PORTATEC, Zuend
  // M-Line, MultiCam, vhf, Zuend 2D) are left out: a script cannot know when
  // a damaged path brings up a box before or after the form. Their writers
  // have tests of their own. The answers are queued for the boxes of the rest.
  static constexpr int16_t kPlain[] = {-1, 0, 1, 2, 3, 5, 7, 8, 11, 12, 13, 14, 16, 17};
  const int16_t dialect = kPlain[size > 0 ? data[0] % std::size(kPlain) : 0];
  const std::string script = fuzz_screen::Answers(8);
  fuzz_screen::StartScreen(320, 240, script);
  core::ProgramFolder = folder;
  fuzz_files::WriteFile(folder + exchange::kPlotIncludeStart, data, size);
  fuzz_files::WriteFile(folder + exchange::kPlotIncludeEnd, data, size);
  if (size > 3) fuzz_files::WriteFile(folder + "path.TMP", data + 3, size - 3);
  else fuzz_files::WriteFile(folder + "path.TMP", data, 0);
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  static const float kUnits[] = {0.025f, 0.001f, 0.0f, 1e-30f, -0.5f, 1e30f};
  p.PlotterUnit = kUnits[size > 1 ? data[1] % 6 : 0];
  p.CoordSeparator = size > 2 ? data[2] : ' ';
  p.OutputTarget = 'J';
  core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
  exchange::OutputPlotterDialect(folder + "path.TMP", folder + "out.plt", dialect);
  return 0;
}
