// The settings file as the start-up check meets it: any 63,913 bytes are
// taken as they stand, so every value reaches ApplyLoadedSettings and the
// readers of the records. Inputs are cut to the image size, and a short input
// is repeated to fill it, so that small inputs reach every block (other sizes
// only lead to the factory defaults, which the tests cover).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"

namespace {

void ReadToolTable() {
  core::TToolTable table;
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(sizeof table));
  for (const core::TToolRecord& tool : table) {
    core::TToolRecord back = tool;
    volatile size_t sink = core::ToolDescriptionText(back).size();
    (void)sink;
    for (const core::TPathRecord& r : core::ToolToPathRecords(tool)) core::DecodeToolAttribute(r, back);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string answers;
    for (int i = 0; i < 1000; ++i) answers += "answer ok\n";
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, answers));
    return fuzz_files::PrivateFolder("par_fuzz");
  }();
  std::vector<uint8_t> file(size_t(core::kParamImageSize), 0);
  for (size_t i = 0; size > 0 && i < file.size(); ++i) file[i] = data[i % size];
  fuzz_files::WriteFile(folder + core::kParamFileName, file.data(), file.size());
  core::WorkFolder = folder;
  core::ResetParamStoreState();
  core::CheckParamFile();  // applies the settings as well
  ReadToolTable();
  core::ResetParamStoreState();
  return 0;
}
