/*
 * Tests the layer chooser dialog: the two-column grid of layer buttons, clicking the active layer
 * in each mode, switching a layer off in panel mode, picking a target layer, and moving tool-path
 * layers into a layer by appending, replacing or cancelling, with undo. Each test scripts clicks
 * and keys through Start before it runs the dialog. The text of every message box shown lands in
 * gShown, so a test can count the messages and compare them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language_texts.hpp"
#include "core/system_helpers.hpp"
#include "core/work_backup.hpp"
#include "drawing/layer_chooser.hpp"
#include "drawing/layers.hpp"
#include "drawing_fixture.hpp"
#include "ui/info_dialogs.hpp"

namespace {

using drawing_test::DrawingFixture;
using drawing_test::Records;

// Filled by Observe and cleared in SetUp, so it holds only the messages shown during the current
// test.
std::vector<std::string> gShown;
void Observe(const std::string&, const std::string& text) { gShown.push_back(text); }

// Builds a script line that clicks the middle of the rectangle; integer division rounds down, e.g.
// left 10 and right 21 click at 15.
std::string Centre(const core::TScreenRect& r) {
  return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
}

class LayerChooser : public DrawingFixture {
 protected:
  // Every test starts with 15 layers, all visible, and message boxes routed to Observe, so the
  // button positions and the visibility flags are known.
  void SetUp() override {
    DrawingFixture::SetUp();
    gShown.clear();
    core::MessageBoxObserver = Observe;
    drawing::LayerCount = 15;
    drawing::LayerVisible.fill(1);
  }
  // Also clears the undo store and hooks that the transfer test sets up, so they do not carry into
  // the next test.
  void TearDown() override {
    drawing::ResetLayerChooserState();
    core::FreeUndoStore();
    core::UndoHooks = core::TUndoHooks{};
    DrawingFixture::TearDown();
  }

  // The click line for one layer's button, laid out for the mode, the current LayerCount and the
  // screen width, exactly as the dialog lays it out.
  static std::string LayerButton(uint8_t mode, int16_t layer) {
    return Centre(drawing::LayerButtonRect(drawing::LayoutLayerChooser(mode, drawing::LayerCount, core::ScreenMaxX), layer));
  }

  // A tool-path layer: a 12-record tool block and a short contour.
  void WriteToolPathLayer(int n) {
    // Twelve records of kind 150 stand for the tool block, followed by one move and two lines; the
    // flag tells the transfer that such a layer exists.
    Records r(12, core::TPathRecord{150, 0, 0, 0});
    r.push_back({11, 1, 1, 0});
    r.push_back({10, 5, 1, 0});
    r.push_back({10, 5, 4, 0});
    drawing_test::WritePath(drawing::ToolPathLayerFileName(int16_t(n)), r);
    drawing::ToolPathLayersPresent = 1;
  }
};

TEST_F(LayerChooser, GridOfTwoColumns) {
  // With 14 or 15 layers the grid has 8 rows, so its height is 8 * 20 + 63 = 223.
  for (uint8_t count : {14, 15}) {
    const auto l = drawing::LayoutLayerChooser(drawing::kPickTargetLayer, count, 639);
    EXPECT_EQ(+l.rows, 8) << int(count);
    EXPECT_EQ(l.bottom - l.top, 8 * 20 + 63);
    // Layer 7 closes the first column, 8 opens the second.
    EXPECT_EQ(+drawing::LayerButtonRect(l, 7).left, +drawing::LayerButtonRect(l, 0).left);
    EXPECT_EQ(+drawing::LayerButtonRect(l, 8).left, drawing::LayerButtonRect(l, 0).left + 280);
    EXPECT_EQ(+drawing::LayerButtonRect(l, 8).top, +drawing::LayerButtonRect(l, 0).top);
  }
  // In switch mode at screen width 639 the chooser starts at x = -9.
  EXPECT_EQ(drawing::LayoutLayerChooser(drawing::kChooseAndSwitchLayers, 15, 639).left, 639 - 648);
}

TEST_F(LayerChooser, TheActiveLayerClicked) {
  struct Case {
    uint8_t mode;
    bool picked;
  };
  // Clicking the layer that is already active returns false when choosing it and true when picking
  // a target; in both modes ActiveLayer stays 5.
  for (const Case c : {Case{drawing::kChooseActiveLayer, false}, Case{drawing::kPickTargetLayer, true}}) {
    drawing::ActiveLayer = 5;
    Start(LayerButton(c.mode, 5));
    EXPECT_EQ(drawing::RunLayerChooser(c.mode, drawing::LayerVisible), +c.picked) << int(c.mode);
    EXPECT_EQ(drawing::ActiveLayer, 5);
    EXPECT_FALSE(drawing::LayerChooserRunning());
  }
  Start(LayerButton(drawing::kChooseActiveLayer, 9));
  EXPECT_TRUE(drawing::RunLayerChooser(drawing::kChooseActiveLayer, drawing::LayerVisible));
  EXPECT_EQ(drawing::ActiveLayer, 9);
}

TEST_F(LayerChooser, SwitchingLayersInPanelMode) {
  drawing::ActiveLayer = 0;
  const auto l = drawing::LayoutLayerChooser(drawing::kChooseAndSwitchLayers, 15, core::ScreenMaxX);
  // One click on layer 3's switch, then Esc: only layer 3 is hidden, and the panel asks for a
  // redraw.
  Start(Centre(drawing::LayerSwitchRect(l, 3)) + "key Esc\n");
  bool redraw = false;
  drawing::RunLayerPanel(1, redraw);
  EXPECT_TRUE(redraw);
  EXPECT_EQ(drawing::LayerVisible[3], 0);
  EXPECT_EQ(drawing::LayerVisible[4], 1);
}

TEST_F(LayerChooser, PickLayerWithEscKeepsThePreset) {
  drawing::ActiveLayer = 6;
  Start("key Esc\n");
  // Esc returns false and keeps the preset 3; a click returns the picked layer without making it
  // active.
  int16_t layer = 3;
  EXPECT_FALSE(drawing::PickLayer(layer));
  EXPECT_EQ(layer, 3);
  EXPECT_EQ(drawing::ActiveLayer, 6);

  Start(LayerButton(drawing::kPickTargetLayer, 11));
  EXPECT_TRUE(drawing::PickLayer(layer));
  EXPECT_EQ(layer, 11);
  EXPECT_EQ(drawing::ActiveLayer, 6);
}

TEST_F(LayerChooser, TransferWithoutToolPathsSaysSo) {
  // The message is confirmed by the script; with no tool-path layer written it is the single
  // message, error text 42.
  Start("answer ok\n");
  drawing::TransferToolPathLayers(1);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], core::ErrorTextOf(42));
}

TEST_F(LayerChooser, TransferAppendsOrReplacesWithTheLayersUndo) {
  // These hooks let the undo store find the layer files, so RestoreUndoPoint can put back the
  // target later.
  core::UndoHooks.LayerCount = [] { return drawing::LayerCount; };
  core::UndoHooks.LayerFileName = drawing::LayerFileName;
  core::AllocUndoStore();
  WriteToolPathLayer(0);
  const Records mine{{11, 0, 0, 0}, {10, 9, 9, 0}};
  const std::string target = drawing::LayerFileName(2);
  std::string textMessage = core::LanguageTextFixed(2081);
  textMessage.append("\r\n").append(core::LanguageTextFixed(2082));
  const std::string append = core::LanguageTextFixed(2083), replace = core::LanguageTextFixed(2084),
                    cancel = core::LanguageTextFixed(609);  // the views below must not outlive them
  const std::string_view captions[3] = {append, replace, cancel};
  const std::string_view icons[3] = {"OK", "LOESCHEN", "Abbruch"};
  struct Case {
    const char* what;
    int button;  // 2 replace, 3 cancel; 0: a layer counted empty is appended to without a question
    bool keepsMine, changed;
  };
  const Case cases[] = {{"append", 0, true, true}, {"replace", 2, false, true}, {"cancel", 3, true, false}};
  for (const Case& c : cases) {
    drawing_test::WritePath(target, mine);
    // A count of 0 makes the transfer append without asking; any other count brings up the
    // question, and the script clicks the button for this case.
    drawing::LayerRecordCounts[2] = c.button == 0 ? 0 : 2;
    const std::string before = test_support::ReadFile(target);
    Start("wait 1\n");
    // Laid out with the same title, text, captions and icons the transfer shows, so the button
    // rectangle found here matches the one on screen.
    const auto box = ui::LayoutButtonMessageBox(core::LanguageTextFixed(2080), textMessage, captions, icons);
    Start(LayerButton(drawing::kPickTargetLayer, 2) + (c.button == 0 ? "" : "idle\n" + Centre(box.buttons[c.button])));
    drawing::TransferToolPathLayers(1);
    const Records after = drawing_test::ReadPath(target);
    EXPECT_EQ(test_support::ReadFile(target) != before, +c.changed) << c.what;
    EXPECT_EQ(drawing::LayerRecordCounts[2], int32_t(after.size())) << c.what;
    const bool keeps = after.size() >= 2 && drawing_test::SameRecord(after[0], mine[0]) &&
                       drawing_test::SameRecord(after[1], mine[1]);
    EXPECT_EQ(keeps, +c.keepsMine) << c.what;
    if (!c.changed) continue;
    EXPECT_GT(after.size(), c.keepsMine ? 2u : 0u) << c.what;
    // Each change made by the transfer must be undone to the exact earlier bytes.
    EXPECT_TRUE(core::RestoreUndoPoint()) << c.what;
    EXPECT_EQ(test_support::ReadFile(target), before) << c.what;
  }
}

}  // namespace
