// Arbitrary bytes as the scan file "VekAR2.TMP" of relief scanning, through
// its conversion into the relief work file. The head may promise any grid
// and any numbers; either the work file is replaced by a whole relief of the
// grid the file holds, or it stays byte for byte as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/relief_header.hpp"
#include "fuzz/fuzz_screen.hpp"
#include "fuzz_files.hpp"
#include "machine/relief_scan.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string ReadAll(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

// A relief of one cell: what the work file holds before each input.
const uint8_t kOldRelief[130] = {2, 0, 1, 0, 1, 0, 0, 0, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("scan_file_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
  core::IoErrorCode = 0;
  const std::string work = folder + "RELAR0.TMR";
  fuzz_files::WriteFile(work, kOldRelief, sizeof kOldRelief);
  fuzz_files::WriteFile(machine::ScanFilePath(), data, size);
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(4));
  const std::string before = ReadAll(work);
  if (!machine::ConvertScanToRelief()) {
    Check(ReadAll(work) == before);
    return 0;
  }
  // A whole relief of the grid: its head, then every row.
  const std::string relief = ReadAll(work);
  Check(relief.size() >= sizeof(core::TReliefHeader));
  core::TReliefHeader h{};
  std::memcpy(&h, relief.data(), sizeof h);
  const int64_t cells = int64_t(h.Rows) * h.Columns;
  Check(cells >= 1 && h.Columns <= core::kMaxReliefColumns);
  Check(int64_t(relief.size()) == core::ReliefFileBytes(h));
  Check(cells * 4 + 60 <= int64_t(size));
  return 0;
}
