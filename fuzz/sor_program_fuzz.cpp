// Arbitrary bytes as a SOR program: the line scanner, the subprogram table,
// numbers, arcs, corner rounding and nested calls. Conversions are bounded
// by a small command budget so a looping program ends quickly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "exchange/sor_program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("sor_fuzz");
  exchange::SorStepLimit = 20000;
  const std::string program = folder + "in.sor";
  fuzz_files::WriteFile(program, data, size);
  std::string info;
  int16_t error = 0;
  exchange::ImportSorProgram(program, folder + "out.tmp", info, error, 255, folder);
  if (info.size() > 255 || error < 0 || error > exchange::kSorCutShort) std::abort();
  return 0;
}
