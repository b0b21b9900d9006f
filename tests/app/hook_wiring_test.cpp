// The hook tables as the program entry fills them: a slot left empty is a
// command or a preview that silently does nothing, so every slot is looked at.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "drawing/hooks.hpp"
#include "drawing/sld_documents.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hand_over.hpp"
#include "exchange/hooks.hpp"
#include "machine/hooks.hpp"
#include "machine/machine_screen.hpp"
#include "nc/hooks.hpp"
#include "photo/export_hooks.hpp"
#include "photo/hooks.hpp"
#include "photo/product_services.hpp"
#include "relief/hooks.hpp"
#include "relief/preview_relief.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/hooks.hpp"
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

void InstallAsTheProgramDoes() {
  ui::InstallHooks();
  drawing::InstallHooks();
  relief::InstallHooks();
  photo::InstallHooks();
  nc::InstallHooks();
  machine::InstallHooks();
  exchange::InstallHooks();
}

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

}  // namespace
