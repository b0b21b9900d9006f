// Arbitrary bytes as a tool library (".WZB"): only a file of exactly 28204
// bytes may become the table; whatever it holds is then upgraded and
// described without a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/tool_record.hpp"
#include "drawing/tool_library.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1000\n"));
    return fuzz_files::PrivateFolder("wzb_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  // Short inputs are also stretched to a library's size, so that the table
  // itself gets fuzzed and not only the size check.
  const std::string plain = folder + "in.wzb", whole = folder + "whole.wzb";
  fuzz_files::WriteFile(plain, data, size);
  std::string stretched(size_t(drawing::kToolLibraryBytes), '\0');
  for (size_t i = 0; size > 0 && i < stretched.size(); ++i) stretched[i] = char(data[i % size]);
  fuzz_files::WriteFile(whole, reinterpret_cast<const uint8_t*>(stretched.data()), stretched.size());

  for (const std::string& name : {plain, whole}) {
    core::TToolTable table{};
    std::memset(table.data(), 0x5A, sizeof table);
    const core::TToolTable before = table;
    const drawing::TToolLibraryRead result = drawing::ReadToolLibrary(name, table);
    if (result != drawing::TToolLibraryRead::kRead) {
      if (std::memcmp(&before, &table, sizeof table) != 0) std::abort();  // a refused file changed the table
      continue;
    }
    for (core::TToolRecord& tool : table) {
      if (tool.Version < core::kToolRecordVersion) std::abort();
      volatile size_t sink = core::ToolDescriptionText(tool).size();
      (void)sink;
    }
  }
  return 0;
}
