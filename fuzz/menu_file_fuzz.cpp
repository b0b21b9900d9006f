// The menu text file as the menus meet it: any bytes, short lines, lines
// without CR LF, code fields holding anything. The tab menu is composed
// from blocks 45, 43 and 10, the side-menu and popup readers read every
// block, and the label searches walk the whole file. Entries must keep to
// their field sizes and nothing may read outside the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "core/checked_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "ui/command_icons.hpp"
#include "ui/menu_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1\n"));
    return fuzz_files::PrivateFolder("menu_fuzz");
  }();
  core::WorkFolder = folder;
  core::MenuTextFileName = folder + "TRUV.TXT";
  fuzz_files::WriteFile(core::MenuTextFileName, data, size);
  ui::ResetMenuTableState();
  core::ScreenControlFlags = 4;
  core::CommandCode = 0;
  ui::EnsureMenuTables();
  for (const ui::TMenuEntry& e : *ui::MenuTable) {
    if (e.label.size() > 21 || e.icon.size() > 16) std::abort();
  }
  ui::TMenuBlockLines lines;
  for (int16_t b = 0; b < 46; ++b) {
    ui::ReadMenuBlock(b, lines);
    for (const std::string& line : lines) {
      if (line.size() != 40) std::abort();
    }
  }
  std::string label;
  for (int16_t code : {0, 20, 1753, 9999, -1}) {
    ui::CommandMenuLabel(code, label);
    if (label.size() > 19) std::abort();
  }
  core::CommandCode = 1753;
  ui::JournalCommand();
  std::remove((folder + core::kJournalName).c_str());
  ui::ResetMenuTableState();
  return 0;
}
