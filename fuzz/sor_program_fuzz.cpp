// Arbitrary bytes as a SOR program: the line scanner, the subprogram table,
// numbers, arcs, corner rounding and nested calls. Conversions are bounded
// by a small command budget so a looping program ends quickly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/sor_program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/holvane_sor_fuzz_XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/";
  }();
  exchange::SorStepLimit = 20000;
  const std::string program = folder + "in.sor";
  if (FILE* f = std::fopen(program.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string info;
  int16_t error = 0;
  exchange::ImportSorProgram(program, folder + "out.tmp", info, error, 255, folder);
  if (info.size() > 255 || error < 0 || error > exchange::kSorTooLong) std::abort();
  return 0;
}
