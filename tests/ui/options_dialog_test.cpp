// The options pages: the number of layers and what a smaller number costs,
// cancelling, and the tabbed dialog driven end to end.
#include "ui/options_dialog.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/work_backup.hpp"
#include "platform/backend.hpp"
#include "ui/headless_screen.hpp"
#include "ui/input_forms.hpp"
#include "ui/tab_panel.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct TDrawing {
  uint8_t highest = 19;
  uint8_t active = 0;
  std::vector<int16_t> raised;
};
TDrawing gDrawing;
std::string gFolder;

std::string LayerPath(int16_t n) { return gFolder + "Layer" + std::to_string(n) + ".TMP"; }

// Standard output of a command run through the shell.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

class OptionsDialog : public test_support::WorkFolderTest {
 protected:
  OptionsDialog() : WorkFolderTest("options") {}

  void SetUp() override {
    gFolder = folder;
    core::WorkFolder = gFolder;
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    core::ResetParamStoreState();
    WriteLanguageFile();
    core::ResetParamsToDefaults();
    gDrawing = TDrawing{};
    core::UndoHooks = {};
    core::UndoHooks.LayerCount = [] { return gDrawing.highest; };
    core::UndoHooks.ActiveLayer = [] { return gDrawing.active; };
    core::UndoHooks.LayerFileName = LayerPath;
    core::ParamHooks.SetLayerCount = [](uint8_t n) { gDrawing.highest = n; };
    ui::OptionsHooks.RaiseLayerCount = [](int16_t n) { gDrawing.raised.push_back(n); };
    SetLayers(20);
    for (int16_t n = 0; n < 20; ++n) std::ofstream(LayerPath(n), std::ios::binary);
  }
  void TearDown() override {
    core::UndoHooks = {};
    core::ParamHooks = {};
    core::ShellHooks = {};
    core::Hooks = {};
    ui::ResetOptionsDialogState();
    ui::ResetTabPanelState();
    ui::ResetInputFormsState();
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::WorkFolder.clear();
  }

  // Texts 100 and 101 answer the yes/no fields; every other number has a
  // filler, so that every label reads.
  static void WriteLanguageFile() {
    std::string file;
    for (int n = 0; n < 4000; ++n) {
      std::string line = n == 100 ? "Ja" : n == 101 ? "Nein" : std::to_string(n);
      line.resize(40, ' ');
      file += line + "\r\n";
    }
    std::ofstream(gFolder + "TRUV.TX0", std::ios::binary) << file;
    ASSERT_TRUE(core::OpenLanguageTextFile(gFolder + "TRUV.TX0"));
  }
  // The screen set-up resets the shell's hooks: the drawing's go in after it.
  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ShellHooks.ClearActiveLayer = [] { gDrawing.active = 0; };
  }
  static core::TWorkAreaParams Block3() {
    core::TWorkAreaParams w{};
    core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
    return w;
  }
  static void SetLayers(int16_t layers) {
    core::TWorkAreaParams w = Block3();
    w.LayerCount = layers;
    core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  }
  static void PutRecord(int16_t layer) {
    std::ofstream(LayerPath(layer), std::ios::binary) << std::string(sizeof(core::TPathRecord), '\0');
  }
  static size_t MessageBoxes() { return test_support::MessageBoxesShown(); }
};

TEST_F(OptionsDialog, ProgramPageChangesTheNumberOfLayers) {
  struct Case {
    const char* name;
    const char* script;
    int16_t recordIn;  // a layer given one record; -1 none
    uint8_t active;
    bool rebuild;
    int16_t layers;        // block 3 +60 afterwards
    uint8_t highest;       // LayerCount afterwards
    uint8_t activeAfter;
    int firstMissing;      // layer files from here to 19 are gone; 20: none
    size_t boxes;
  };
  const Case cases[] = {
      {"20 -> 16 with 16-19 empty", "wait 100\ntext 16\nkey F1\n", -1, 15, true, 16, 15, 15, 16, 0},
      {"an active layer above the new count is given up", "wait 100\ntext 16\nkey F1\n", -1, 17, true, 16, 15, 0,
       16, 0},
      {"layer 17 holding a record refuses", "wait 100\ntext 16\nkey F1\nanswer ok\n", 17, 15, false, 20, 19, 15,
       20, 1},
      {"Esc takes nothing over", "wait 100\ntext 16\nkey Esc\n", -1, 17, false, 20, 19, 17, 20, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Start(c.script);
    if (c.recordIn >= 0) PutRecord(c.recordIn);
    gDrawing.active = c.active;
    EXPECT_EQ(ui::ProgramSettingsPage(), c.rebuild) << c.name;
    EXPECT_EQ(+Block3().LayerCount, c.layers) << c.name;
    EXPECT_EQ(gDrawing.highest, c.highest) << c.name;
    EXPECT_EQ(gDrawing.active, c.activeAfter) << c.name;
    for (int16_t n = 0; n < 20; ++n) EXPECT_EQ(fs::exists(LayerPath(n)), n < c.firstMissing) << c.name << " " << n;
    EXPECT_EQ(MessageBoxes(), c.boxes) << c.name;
    EXPECT_TRUE(gDrawing.raised.empty()) << c.name;
  }
}

TEST_F(OptionsDialog, MoreLayersAreRaisedAndNothingIsDeleted) {
  EXPECT_TRUE(ui::ApplyLayerCount(24));
  EXPECT_EQ(gDrawing.raised, std::vector<int16_t>{24});
  PutRecord(19);
  EXPECT_FALSE(ui::ApplyLayerCount(19));
  EXPECT_TRUE(fs::exists(LayerPath(19)));
  EXPECT_TRUE(ui::ApplyLayerCount(20));  // the same number: nothing to drop
  for (int16_t n = 0; n < 20; ++n) EXPECT_TRUE(fs::exists(LayerPath(n))) << n;
}

TEST_F(OptionsDialog, TabbedDialogRunsTheChosenPage) {
  // 640 x 480: the panel's tabs are 93 pixels wide from x 41, at y 31..63;
  // the program tab (2) has its centre at (273, 47). The click on it ends
  // the screen page (a click outside the form) and selects the tab.
  Start("wait 100\nclick 273 47\nwait 100\ntext 16\nkey F1\nwait 100\nkey Esc\n");
  ui::InstallOptionsHooks();
  core::CommandCode = 1092;
  core::Hooks.OptionsDialog();
  EXPECT_FALSE(ui::TabPanelOpen());
  EXPECT_EQ(+Block3().LayerCount, 16);
  EXPECT_FALSE(fs::exists(LayerPath(16)));
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(core::RepaintFlag, 2);  // redrawn at the end
}

TEST_F(OptionsDialog, CancelledDialogWritesNothing) {
  Start("wait 100\ntext 9\nkey Esc\nwait 100\nkey Esc\n");
  const core::TWorkAreaParams before = Block3();
  ui::OptionsDialog();
  const core::TWorkAreaParams after = Block3();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_FALSE(ui::TabPanelOpen());
}

TEST_F(OptionsDialog, QuickOptionsRedrawOnlyForTheRulers) {
  struct Case {
    const char* script;
    uint8_t rulers;
    int16_t value;        // block 3 +100
    uint8_t repaintFlag;  // 2: the screen was laid out and redrawn
  };
  const Case cases[] = {
      {"text j\nkey F1\n", 1, 10, 2},
      {"key Down\ntext 55\nkey F1\n", 0, 55, 0},
      {"text j\nkey Esc\n", 0, 10, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Start(c.script);
    core::TWorkAreaParams w = Block3();
    w.RulersShown = 0;
    w.WholeNumberOption = 10;
    core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
    core::RepaintFlag = 0;
    ui::QuickOptionsDialog();
    EXPECT_EQ(Block3().RulersShown, c.rulers) << c.script;
    EXPECT_EQ(+Block3().WholeNumberOption, c.value) << c.script;
    EXPECT_EQ(core::RepaintFlag, c.repaintFlag) << c.script;
  }
}

// Every value a settings page can show fits its field, in both languages:
// no value runs out of its box (every entry of a list, both yes/no words,
// a number at its value and at the ends of its range), no label into it,
// and list entries are whole.
TEST_F(OptionsDialog, EveryValueFitsItsFieldInBothLanguages) {
  const struct {
    const char* set;
    const char* sound;   // the input sound's second entry, whole
    const char* scheme;  // the sixth colour scheme, whole
  } languages[] = {{"TRUV_DE.TX0", "Warnton", "Wei\xE1 ganz+Raster"}, {"TRUV_EN.TX0", "Warning beep", "All white, grid"}};
  const ui::TOptionsPage pages[] = {ui::kScreenPage, ui::kDrawingPage, ui::kProgramPage, ui::kTextPage,
                                    ui::kQuickOptions};
  for (const auto& l : languages) {
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + l.set));
    for (const ui::TOptionsPage page : pages) {
      ui::TFormFields fields;
      std::string title;
      const uint8_t count = ui::OptionsPageFields(page, fields, title);
      ASSERT_GT(count, 0) << page;
      const std::vector<ui::TFormValueRoom> rooms = ui::FormLayoutView(fields, count, title).fields;
      ASSERT_EQ(rooms.size(), count);
      for (const ui::TFormValueRoom& r : rooms) {
        const std::string where = std::string(l.set) + " page " + std::to_string(page) + " \"" + r.label + "\"";
        EXPECT_LT(r.labelRight, r.boxLeft) << where;
        ASSERT_FALSE(r.texts.empty()) << where;
        for (const std::string& t : r.texts) {
          EXPECT_GE(r.textLeft, r.boxLeft) << where << ": " << t;
          EXPECT_LE(r.textLeft + 8 * int(t.size()) - 1, r.boxInnerRight) << where << ": \"" << t << "\"";
        }
      }
      if (page != ui::kScreenPage) continue;
      auto has = [](const std::vector<std::string>& texts, const std::string& whole) {
        return std::find(texts.begin(), texts.end(), whole) != texts.end();
      };
      EXPECT_TRUE(has(rooms[10].texts, l.sound)) << l.set;
      EXPECT_TRUE(has(rooms[2].texts, l.scheme)) << l.set;
    }
  }
}

// The cancel button of a page's form takes back its edits and shows the
// page again: the tabbed window's body is never left empty. (Esc then
// closes the dialog.)
TEST_F(OptionsDialog, CancellingThePageKeepsTheBodyDrawn) {
  Start("");  // the screen the form is laid out on
  ui::TFormFields fields;
  std::string title;
  const uint8_t count = ui::OptionsPageFields(ui::kScreenPage, fields, title);
  const ui::TFormLayoutView form = ui::FormLayoutView(fields, count, title);
  const ui::TButtonRect& cancel = form.cancel;
  const std::string shot = gFolder + "after_cancel.png";
  Start("wait 100\ntext 9\nclick " + std::to_string((cancel.left + cancel.right) / 2) + " " +
        std::to_string((cancel.top + cancel.bottom) / 2) + "\nwait 300\nshot " + shot + "\nkey Esc\n");
  const core::TWorkAreaParams before = Block3();
  ui::OptionsDialog();
  EXPECT_FALSE(ui::TabPanelOpen());
  const core::TWorkAreaParams after = Block3();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // The page's form stands in the body again: the second field's box is
  // white where its right-aligned number leaves room, its label black on the form ("202" of the test texts).
  const std::string rgb = CommandOutput("convert '" + shot + "' -depth 8 rgb:-");
  const int width = platform::Host().Screen().width;
  ASSERT_EQ(rgb.size(), size_t(width) * size_t(platform::Host().Screen().height) * 3);
  auto at = [&](int x, int y) {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  };
  const ui::TFormValueRoom& field = form.fields[1];
  EXPECT_EQ(at(field.textLeft + 2, field.boxTop + 8), 0xFFFFFFu);
  int dark = 0;
  for (int x = form.left + 8; x < field.labelRight; ++x)
    for (int y = field.boxTop; y < field.boxTop + 14; ++y) dark += at(x, y) == 0;
  EXPECT_GT(dark, 8);
}

}  // namespace
