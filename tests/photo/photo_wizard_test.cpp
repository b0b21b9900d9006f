#include "photo/photo_wizard.hpp"

#include <gtest/gtest.h>

#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "photo/photo_fixture.hpp"
#include "platform/backend.hpp"
#include "ui/choice_menu.hpp"
#include "ui/picture_archive.hpp"
#include "ui/view_input.hpp"

namespace {

using photo::TWizardAction;
using photo::WizardTransition;

// The wizard's rule as a table: entry chosen, step, what the step finds
// (a relief; tool-path records, seen after the method ran) -> action, step
// afterwards, beep, end.
TEST(PhotoWizard, StateTable) {
  struct Case {
    const char* what;
    int16_t chosen;
    int8_t step;
    bool relief, layers;
    TWizardAction action;
    int8_t next;
    bool beep, ends;
  };
  using A = TWizardAction;
  const Case cases[] = {
      {"import at 0, a relief came", 1, 0, true, false, A::Import, 1, false, false},
      {"import cancelled or empty", 1, 0, false, false, A::Import, 0, false, false},
      {"import out of turn", 1, 2, true, false, A::None, 2, false, false},
      {"filter at 1", 2, 1, true, false, A::Filter, 2, false, false},
      {"filter without relief: back to import", 2, 1, false, false, A::None, 0, false, false},
      {"mirror at 2", 3, 2, true, false, A::Mirror, 3, false, false},
      {"mirror without relief", 3, 2, false, true, A::None, 0, false, false},
      {"mirror out of turn", 3, 1, true, false, A::None, 1, false, false},
      {"method made tool paths", 4, 3, true, true, A::Method, 4, false, false},
      {"method made none: stays", 4, 3, true, false, A::Method, 3, false, false},
      {"method without relief", 4, 3, false, false, A::None, 0, false, false},
      {"export finished", 5, 4, true, true, A::Export, 0, false, false},
      {"export without tool paths", 5, 4, true, false, A::None, 3, false, false},
      {"export without relief", 5, 4, false, true, A::None, 3, false, false},
      {"export out of turn", 5, 3, true, true, A::None, 3, false, false},
      {"next", 6, 2, false, false, A::None, 3, false, false},
      {"next at 4 beeps", 6, 4, true, true, A::None, 4, true, false},
      {"back", 7, 3, false, false, A::None, 2, false, false},
      {"back at 0 beeps", 7, 0, false, false, A::None, 0, true, false},
      {"help keeps the step", 8, 2, true, false, A::Help, 2, false, false},
      {"end gives 0", 9, 3, true, true, A::End, 0, false, true},
      {"right button or close keeps the step", 0, 2, true, false, A::None, 2, false, true},
      {"a repaint result does nothing", -2, 2, true, false, A::None, 2, false, false},
  };
  for (const Case& c : cases) {
    const photo::TWizardOutcome o = WizardTransition(c.chosen, c.step, c.relief, c.layers);
    EXPECT_EQ(o.action, c.action) << c.what;
    EXPECT_EQ(o.step, c.next) << c.what;
    EXPECT_EQ(o.beep, c.beep) << c.what;
    EXPECT_EQ(o.ends, c.ends) << c.what;
  }
}

// The menu as a pass builds it: the current step highlighted (style 1),
// the other steps style 3, the navigation style 2, the keys of the store.
class PhotoWizardMenu : public photo_test::PhotoFixture {};

TEST_F(PhotoWizardMenu, HighlightsTheCurrentStep) {
  photo::WizardStep = 3;
  ui::TChoiceMenu menu;
  photo::BuildWizardMenu(menu, false);
  const uint8_t styles[] = {3, 3, 3, 1, 3, 2, 2, 2, 2};
  const char* keys[] = {"IMPORT", "RelFiltern", "Spiegeln", "RasterCut", "ExportFr",
                        "weiterv", "zurueckv", "HILFE_W", "EndNavig"};
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(menu.attributes[i], styles[i]) << i;
    EXPECT_EQ(menu.pictureKeys[i], keys[i]) << i;
  }
  EXPECT_TRUE(menu.entries[9].empty());
  photo::BuildWizardMenu(menu, true);
  EXPECT_EQ(menu.pictureKeys[3], "_KREUZSCHRAFFUR");
}

// The menu as drawn: its picture's step numbers "1 2 3 4 5" (5 pixels
// wide at x 20, 30, .., 60, rows 98-105 of the picture), the current one
// framed in red and no other.
TEST_F(PhotoWizardMenu, FramesTheCurrentStepNumberInThePicture) {
  static platform::Surface snapshot;
  const std::string picture = core::FolderJoin(core::WorkFolder, "_BildDat.gif");
  ASSERT_TRUE(ui::ExtractArchiveMember(std::string(HOLVANE_PROGRAM_DIR) + "/" + ui::kPictureArchiveName,
                                       "RasterCut0.gif", picture));
  for (int8_t step = 0; step <= 4; ++step) {
    Start("wait 100\nkey F9\nwait 100\nkey Esc\nwait 100000000\n");
    core::ViewWindow = {1, 0, 40, 459, 479};
    core::HelpHook = [] { snapshot = platform::Host().Screen(); };
    ui::CommandPending = 1;  // F9 asks for help, which takes the picture here
    photo::WizardStep = step;
    ui::TChoiceMenu menu;
    photo::BuildWizardMenu(menu, false);
    ui::TChoiceMenu placed = menu;
    const core::TScreenRect at = ui::LayoutChoiceMenu(placed, 21, 2, 0).picture;
    ASSERT_EQ(at.shown, 1);
    snapshot = {};
    ui::RunChoiceMenu(menu);
    core::HelpHook = nullptr;
    ui::CommandPending = 0;
    ASSERT_GT(snapshot.width, 0);
    for (int n = 0; n <= 4; ++n) {
      // The frame's left side, two pixels left of the number.
      const uint32_t left = snapshot.At(at.left + 18 + 10 * n, at.top + 101);
      EXPECT_EQ(left == platform::Rgb(208, 16, 16), n == step) << int(step) << " " << n;
    }
  }
}

}  // namespace

// The wizard run headless on a 640 x 480 screen, its menus at the right
// edge of the view, entry i at y 172 + 21 (i - 1) .. + 21: the method step's
// point raster (chooser entry 2, the dialog's OK) gives the result kind 1 of
// command 1753; a later wizard in which no method ran keeps it.
class PhotoWizardRun : public photo_test::PhotoFixture {
 protected:
  static std::string Click(int entry, const char* button = "") {
    return "click 510 " + std::to_string(172 + 21 * (entry - 1) + 10) + button + "\nwait 300\n";
  }
  void Run(const std::string& clicks) {
    Start("wait 300\n" + clicks + "wait 100000000\n");
    core::ViewWindow = {1, 0, 40, 459, 479};
  }
};

TEST_F(PhotoWizardRun, MethodStepGivesTheResultOfTheCommand) {
  photo_test::THead h;
  h.columns = 40, h.rows = 30, h.rawMax = 255, h.stepX = h.stepY = 0.1f;
  WriteWorkRelief(photo_test::Int16Relief(h, [](int r, int k) { return int16_t((r * 40 + k) % 256); }));
  photo::WizardStep = 3;
  Run(Click(4) + Click(2) + "click 510 385\nwait 300\n" + Click(9));  // the raster dialog's OK lies lower
  photo::ExecuteProductCommand(1753);
  EXPECT_EQ(photo::CommandLoopState.LastResultKind, 1);
  EXPECT_GT(Layer0().size(), 12u);
  EXPECT_EQ(photo::WizardStep, 0);

  Run(Click(1, " right"));
  photo::ExecuteProductCommand(1753);
  EXPECT_EQ(photo::CommandLoopState.LastResultKind, 1);
  EXPECT_EQ(Boxes(), 0u);
}
