// The hook tables as the program entry fills them: a slot left empty is a
// command or a preview that silently does nothing, so every slot is looked at.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/program_hooks.hpp"
#include "core/app_shell.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "drawing/hooks.hpp"
#include "drawing/sld_documents.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hand_over.hpp"
#include "exchange/hooks.hpp"
#include "machine/hooks.hpp"
#include "machine/machine_screen.hpp"
#include "nc/hooks.hpp"
#include "photo/command_loop.hpp"
#include "photo/export_hooks.hpp"
#include "photo/hooks.hpp"
#include "photo/product_services.hpp"
#include "relief/hooks.hpp"
#include "relief/preview_relief.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/hooks.hpp"
#include "ui/menu_table.hpp"
#include "ui/options_dialog.hpp"
#include "ui/relief_previews.hpp"
#include "ui/screen_loop.hpp"
#include "ui/text_editor.hpp"

namespace {

// The tables hold function pointers only, so each is a row of pointer-sized
// words; a member of another kind would change the size and fail the check.
template <class T>
std::vector<const void*> Slots(const T& table) {
  static_assert(sizeof(T) % sizeof(void*) == 0, "a hook table holds function pointers only");
  std::vector<const void*> words(sizeof(T) / sizeof(void*));
  std::memcpy(words.data(), &table, sizeof(T));
  return words;
}

template <class T>
std::string EmptySlots(const T& table, const std::vector<size_t>& leftEmpty = {}) {
  std::string empty;
  const std::vector<const void*> words = Slots(table);
  for (size_t i = 0; i < words.size(); ++i) {
    bool allowed = false;
    for (size_t offset : leftEmpty) allowed |= offset == i * sizeof(void*);
    if (words[i] == nullptr && !allowed) empty += " " + std::to_string(i);
  }
  return empty;
}

void InstallAsTheProgramDoes() { app::InstallProgramHooks(); }

TEST(HookWiring, EverySlotOfEveryTableIsFilledAsTheProgramStarts) {
  photo::ResetProductServices();
  const std::vector<const void*> standIns = Slots(photo::ProductServices);
  exchange::ResetFormatEntries();
  InstallAsTheProgramDoes();

  // The journal's rename is a test's seam: empty means the platform rename.
  EXPECT_EQ(EmptySlots(core::ShellHooks, {offsetof(core::AppShellHooks, RenameJournal)}), "");
  EXPECT_EQ(EmptySlots(core::Hooks), "");
  EXPECT_EQ(EmptySlots(core::PathHooks), "");
  EXPECT_EQ(EmptySlots(core::UndoHooks), "");
  EXPECT_EQ(EmptySlots(core::ParamHooks), "");
  EXPECT_EQ(EmptySlots(ui::ScreenLoopHooks), "");
  EXPECT_EQ(EmptySlots(ui::OptionsHooks), "");
  EXPECT_EQ(EmptySlots(ui::PreviewHooks), "");
  EXPECT_EQ(EmptySlots(ui::ReliefPreviewHooks), "");
  EXPECT_EQ(EmptySlots(ui::TextEditorPrinting), "");
  EXPECT_EQ(EmptySlots(drawing::DocumentPeers), "");
  // The document's questions are a test's seam: empty means the program's own dialogs.
  EXPECT_EQ(EmptySlots(drawing::DocumentDialogs, {offsetof(drawing::TDocumentDialogs, PickFont),
                                                   offsetof(drawing::TDocumentDialogs, AskStop)}),
            "");
  EXPECT_EQ(EmptySlots(relief::ReliefOperations), "");
  EXPECT_EQ(EmptySlots(photo::ExportHooks), "");
  EXPECT_EQ(EmptySlots(machine::MachineScreenEntries), "");
  EXPECT_EQ(EmptySlots(exchange::HandOverServices), "");

  // The product's services start as stand-ins that say "not yet": each is replaced.
  const std::vector<const void*> services = Slots(photo::ProductServices);
  for (size_t i = 0; i < services.size(); ++i) EXPECT_NE(services[i], standIns[i]) << "product service " << i;

  for (size_t e = 0; e < exchange::kFormatEntryCount; ++e)
    EXPECT_TRUE(exchange::FormatEntryBuilt(exchange::TFormatEntry(e))) << "format entry " << e;
}

// Every line of every block the screens show (the main side menu, the
// blocks the top line's titles open, and so the tab menu's blocks 45, 43
// and 10) carries a code that the product's loop runs itself or hands to
// the dispatcher, whose reader or writer is there: no line does nothing.
// The machine screen's block 27 runs in a loop of its own.
TEST(HookWiring, EveryLineOfTheShownMenusRunsSomething) {
  exchange::ResetFormatEntries();
  InstallAsTheProgramDoes();
  for (const char* name : {"TRUVMDE.TXT", "TRUVMEN.TXT"}) {
    std::ifstream in(std::string(HOLVANE_PROGRAM_DIR) + "/" + name, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(file.size(), 46u * ui::kMenuBlockBytes) << name;
    const auto line = [&](int b, int i) {
      return file.substr(size_t(b) * ui::kMenuBlockBytes + size_t(i) * ui::kMenuLineBytes, 40);
    };
    std::set<int> blocks = {2};
    for (int title = 0; title < 24; ++title)
      for (int top : {0, 44})
        if (const int code = ui::MenuLineCode(line(top, title)); code > 9900 && code < 9946) blocks.insert(code - 9900);
    EXPECT_EQ(blocks, (std::set<int>{2, 10, 12, 23, 43, 45})) << name;
    int lines = 0;
    for (int b : blocks)
      for (int i = 0; i < 26; ++i) {
        const uint16_t code = uint16_t(ui::MenuLineCode(line(b, i)));
        if (code == 0) continue;
        ++lines;
        const bool runs = photo::ProductTableHas(code) || photo::EndsCommandLoop(code) ||
                          (photo::HandsToDispatcher(code) &&
                           (exchange::ImportCodeWorks(code) || exchange::ExportCodeWorks(code) ||
                            code == exchange::kCmdHandOverSettings));
        EXPECT_TRUE(runs) << name << " block " << b << " line " << i << " code " << code;
      }
    EXPECT_GT(lines, 90) << name;
  }
}

}  // namespace
