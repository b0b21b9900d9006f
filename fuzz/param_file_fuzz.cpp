// The settings file as the start-up check meets it. Inputs are cut or padded
// to the image size, so that the file is read as it stands (other sizes only
// lead to the factory defaults, which the tests cover).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "core/program_folders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/holvane_par_fuzz_XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/";
  }();
  std::vector<uint8_t> file(data, data + std::min(size, size_t(core::kParamImageSize)));
  file.resize(size_t(core::kParamImageSize));
  if (FILE* f = std::fopen((folder + core::kParamFileName).c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  core::WorkFolder = folder;
  core::ResetParamStoreState();
  core::CheckParamFile();
  std::vector<uint8_t> buf(28000);
  for (int block = -1; block <= core::kParamBlockCount; ++block) {
    core::ReadParamBlock(block, buf.data(), int(buf.size()));
    core::WriteParamBlock(block, buf.data(), int(buf.size()));
  }
  core::ResetParamStoreState();
  return 0;
}
