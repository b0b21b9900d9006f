// Arbitrary bytes as the NC settings (block 14) and the export settings
// (block 21) through the hand-over, once in the mode the bytes name and once
// in mode 0 through the dispatcher, with the job writers, the plot output
// and every format entry faked. The run must end without a fault or an
// endless recursion, and nothing may be started unless the program named is
// an existing executable file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/export_menu.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hand_over.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"

namespace {

uint8_t gWriteOutcome = 0;

nc::TNcRunStatus FakeWriter(const std::string&, const std::string&, const std::string&, bool, uint8_t) {
  return nc::TNcRunStatus(gWriteOutcome % 4);
}

bool FakeLauncher(const std::vector<std::string>& argv, const std::string&) {
  if (argv.empty() || !platform::IsExecutableFile(argv[0])) std::abort();
  return true;
}

bool FakePlotOutput(const std::string&, const std::string&, int16_t) { return gWriteOutcome % 2 == 0; }

void FakeEntry(const std::string&, int16_t) {}

std::string SetUp() {
  const std::string folder = fuzz_files::PrivateFolder("handover_settings_fuzz");
  core::WorkFolder = core::ProgramFolder = folder;
  std::string texts;
  for (int n = 0; n < 4700; ++n) {
    std::string line = "Text " + std::to_string(n);
    line.resize(40, ' ');
    texts += line + "\r\n";
  }
  fuzz_files::WriteFile(folder + "TRUV.TX0", reinterpret_cast<const uint8_t*>(texts.data()), texts.size());
  core::OpenLanguageTextFile(folder + "TRUV.TX0");
  // A program the seeds name ("prog.sh" in the work folder), and one that
  // is no executable.
  const std::string script = "#!/bin/sh\n";
  fuzz_files::WriteFile(folder + "prog.sh", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  fuzz_files::WriteFile(folder + "plain.sh", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  std::filesystem::permissions(folder + "prog.sh", std::filesystem::perms::owner_all);
  exchange::HandOverServices = {FakeWriter, FakeLauncher};
  for (size_t i = 0; i < exchange::kFormatEntryCount; ++i)
    exchange::RegisterFormatEntry(exchange::TFormatEntry(i), FakeEntry);
  exchange::PlotterDialectOutput = FakePlotOutput;
  return folder;
}

// The bytes over the factory block, as far as they reach.
void Overlay(int block, size_t blockSize, const uint8_t*& data, size_t& size) {
  std::vector<uint8_t> b(blockSize);
  core::ReadParamBlock(block, b.data(), int(blockSize));
  const size_t n = std::min(size, blockSize);
  if (n > 0) std::memcpy(b.data(), data, n);
  core::WriteParamBlock(block, b.data(), int(blockSize));
  data += n;
  size -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  // Relative program names are looked for in the work folder; the fuzzer
  // reads its corpus from the folder it was started in.
  const std::string started = platform::CurrentFolder();
  platform::SetCurrentFolder(folder);
  std::string answers;
  for (int i = 0; i < 16; ++i) answers += "answer ok\n";
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, answers + "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ResetCheckedFilesState();
  core::ResetParamsToDefaults();
  gWriteOutcome = size > 0 ? data[size - 1] : 0;
  Overlay(core::kNcSettingsBlock, sizeof(core::TNcSettings), data, size);
  Overlay(exchange::kExportSettingsBlock, exchange::kExportSettingsBytes, data, size);
  exchange::MachineSoftwareHandOver(folder + "VekAR1.TMP");
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  s.HandOverMode = 0;
  core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  core::CommandCode = exchange::kCmdHandOver;
  exchange::ImportExportDispatch(folder + "VekAR1.TMP", false);
  core::IoErrorCode = 0;
  platform::SetCurrentFolder(started);
  return 0;
}
