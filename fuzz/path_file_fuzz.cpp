// Arbitrary bytes as a 13-byte and as a 9-byte path file, measured and
// copied into both record forms (with and without the filters, created and
// appended). Trailing bytes of a partial record, NaN coordinates and boxes of
// any shape must all be taken without a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "platform/backend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    // No message box is expected: one without an answer ends the run loudly.
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1000\n"));
    return fuzz_files::PrivateFolder("path_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  const std::string path13 = folder + "in.tmp", path9 = folder + "in.v2r";
  fuzz_files::WriteFile(path13, data, size);
  fuzz_files::WriteFile(path9, data, size);

  core::TBox3D box;
  core::RecordFileExtents(path13, box);
  core::RecordFileExtents(path9, box);

  // Appending copies into emptied targets; one copy replaces its target
  // through a temporary file (each such copy waits for the disk).
  const uint8_t filters = size > 0 ? (data[0] & (core::kCopyNoObjects | core::kCopyNoPens)) : 0;
  fuzz_files::WriteFile(folder + "out.v2r", data, 0);
  fuzz_files::WriteFile(folder + "out.tmp", data, 0);
  core::CopyVectorFile(path13, folder + "out.v2r", filters, 12);
  core::CopyVectorFile(path9, folder + "out.tmp", filters, 12);
  core::CopyVectorFile(path9, folder + "out.v2r", 0, 12);
  core::CopyVectorFile(path13, folder + "out.tmp", core::kCopyCreate | filters, 12);
  core::RecordFileExtents(folder + "out.tmp", box);
  core::RecordFileExtents(folder + "out.v2r", box);

  for (int i = 1; i <= core::kChannelCount; ++i)
    if (core::ChannelKinds[i] != 0) std::abort();  // a channel left open
  core::ResetRecordChannelsState();
  return 0;
}
