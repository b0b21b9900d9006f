// Arbitrary bytes as the relief work file behind the relief caption: a
// header of any content (name lengths up to 255, any counts and steps, NaN)
// must give a caption without a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/title_line.hpp"
#include "platform/backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1000\n"));
    return fuzz_files::PrivateFolder("title_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  fuzz_files::WriteFile(folder + "RELAR0.TMR", data, size);
  core::WorkMode = 1;
  core::MainWindowTitleText(7036);
  return 0;
}
