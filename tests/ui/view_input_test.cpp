/*
 * Tests how the view turns keys, mouse messages, wheel turns and waits into pointer positions,
 * command codes, view changes, sounds and a journal mark. Each test gets a fresh 480 x 300
 * headless host whose script only waits, and resets the modules it touches. It fixes the view
 * rectangle, the side column and its menu, and installs hooks that count help requests and view
 * redraws. Input is posted into the host's message queue or pushed into the key buffer, then one
 * of the poll or wait functions is called, and the resulting globals and screen pixels are
 * checked.
 */
#include "ui/view_input.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/view_transform.hpp"
#include "work_folder.hpp"

namespace {

// Counts calls to HelpHook; SetUp sets it back to zero after installing the hook.
int gHelpCalls = 0;
// Counts calls to ViewRedrawHook, so a test can check that each scroll or zoom pass redraws
// exactly once.
int gRedraws = 0;

// A 480 x 300 screen; the view (40, 40)-(440, 240); the side column from
// x 303 with its menu from y 60.
class ViewInput : public test_support::WorkFolderTest {
 protected:
  // The base class supplies the `folder` the journal test writes into.
  ViewInput() : WorkFolderTest("vinput") {}

  void SetUp() override {
    platform::SetHost(platform::CreateHeadlessBackend(480, 300, "wait 100000\n"));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetInputState();
    core::ResetDisplayOptionsState();
    core::ResetAppShellState();
    core::ResetWorkAreaState();
    core::ResetProgramEntryState();
    core::ResetCheckedFilesState();
    ui::ResetViewTransformState();
    ui::ResetViewInputState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    core::ViewWindow = {1, 40, 40, 440, 240};
    // ScreenMaxX is 479 on this screen, so the column starts at 479 - 176 = 303.
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::SideMenuRect = {1, core::SideColumnLeft, 60, core::ScreenMaxX, 200};
    // The hooks are capture-free lambdas, so they can only reach these file-level counters.
    core::HelpHook = [] { ++gHelpCalls; };
    core::ViewRedrawHook = [] { ++gRedraws; };
    gHelpCalls = gRedraws = 0;
  }
  void TearDown() override {
    // On failure the screen is saved as a PNG named after the test, to show what was drawn.
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("view_input_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ResetMainWindowState();
  }

  // The flags travel as the message's wParam and x, y are packed into lParam, as a real mouse
  // message carries them.
  static void Post(uint32_t id, int x, int y, uint32_t flags) {
    platform::Host().PostMessage({id, flags, platform::MakeMouseLParam(x, y), {}});
  }
  // A character message with the code as wParam and lParam 1.
  static void PostChar(uint8_t c) { platform::Host().PostMessage({platform::kMsgChar, c, 1, {}}); }
  static uint32_t Px(int x, int y) { return platform::Host().Screen().At(x, y); }

  // Scale is in pixels per mm, and the origin is the world point at the view's lower left. With
  // scale 10 the 400 x 200 view spans 40 x 20 mm.
  static void SetView(float scale, float originX, float originY) {
    const core::TScreenRect& w = core::ViewWindow;
    ui::ViewScaleX = ui::ViewScaleY = scale;
    ui::ViewOriginX = originX;
    ui::ViewOriginY = originY;
    ui::ViewEndX = originX + float(w.right - w.left) / scale;
    ui::ViewEndY = originY + float(w.bottom - w.top) / scale;
  }
};

// A leading 0 marks an extended key, whose second byte gives LastKeyCode with LastKeyExtended 1.
// Esc and 'n' give button state 4 and IoErrorCode 1. 'y', Enter and 'o' give button state 2, and
// 'a' gives none. Extended 65 comes back as 255.
TEST_F(ViewInput, HandlePollKeyMapsKeysToCodesAndButtons) {
  struct Case {
    std::vector<uint8_t> codes;
    uint8_t key, extended, buttons;
    int32_t io;
  };
  const Case cases[] = {
      {{27}, 27, 0, 4, 1},        {{'n'}, 'N', 0, 4, 1},      {{'y'}, 'Y', 0, 2, 0},
      {{13}, 13, 0, 2, 0},        {{'o'}, 'O', 0, 2, 0},      {{'a'}, 'A', 0, 0, 0},
      {{0, 16}, 209, 1, 0, 0},    {{0, 44}, 218, 1, 0, 0},    {{0, 129}, 176, 1, 0, 0},
      {{0, 120}, 177, 1, 0, 0},   {{0, 128}, 185, 1, 0, 0},   {{0, 60}, 60, 1, 1, 0},
      {{0, 63}, 63, 1, 8, 0},     {{0, 68}, 68, 1, 0, 0},     {{0, 67}, 67, 1, 0, 0},
      {{0, 72}, 72, 1, 0, 0},     {{0, 83}, 83, 1, 0, 0},     {{0, 65}, 255, 1, 0, 0},
  };
  for (const Case& c : cases) {
    core::ClearKeyBuffer();
    for (uint8_t code : c.codes) core::PushKeyCode(code);
    core::MouseButtonState = 0;
    core::IoErrorCode = 0;
    int16_t x = 100, y = 100;
    ui::HandlePollKey(x, y);
    // Extended cases are labelled by their second byte, since their first is 0.
    const int first = c.codes[0] ? c.codes[0] : c.codes[1];
    EXPECT_EQ(ui::LastKeyCode, c.key) << first;
    EXPECT_EQ(ui::LastKeyExtended, c.extended) << first;
    EXPECT_EQ(core::MouseButtonState, c.buttons) << first;
    EXPECT_EQ(core::IoErrorCode, c.io) << first;
    // The buffer must be empty in every case, so both bytes of an extended pair are consumed by
    // one call.
    EXPECT_EQ(core::KeyBufferCount, 0) << first;
  }
  EXPECT_EQ(gHelpCalls, 0);
  // F9 while a command is pending shows its help and leaves no key.
  ui::CommandPending = 1;
  core::PushKeyCode(0);
  core::PushKeyCode(67);
  int16_t x = 100, y = 100;
  ui::HandlePollKey(x, y);
  EXPECT_EQ(ui::LastKeyCode, 255);
  EXPECT_EQ(gHelpCalls, 1);
}

TEST_F(ViewInput, HandlePollKeyKeepsThePointerNearTheScreen) {
  struct Case {
    int16_t x, y, limitedX, limitedY;
  };
  // These cases show x held to -5..479 and y to -5..245. A y already at 245 stays put.
  const Case cases[] = {{-20, 100, -5, 100}, {600, 100, 479, 100}, {100, -9, 100, -5},
                        {100, 260, 100, 245}, {100, 245, 100, 245}};
  for (const Case& c : cases) {
    // 'a' sets no buttons, so only the clamping of x, y is under test.
    core::PushKeyCode('a');
    int16_t x = c.x, y = c.y;
    ui::HandlePollKey(x, y);
    EXPECT_EQ(x, c.limitedX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.limitedY) << c.x << "," << c.y;
  }
}

TEST_F(ViewInput, CtrlBMarksTheJournal) {
  const std::filesystem::path dir = folder;
  // An empty journal is made first, so the marker line must be the first thing in it.
  std::ofstream(dir / core::kJournalName).close();
  core::WorkFolder = dir.string();
  core::PushKeyCode(2);
  int16_t x = 100, y = 100;
  ui::HandlePollKey(x, y);
  std::ifstream in(dir / core::kJournalName, std::ios::binary);
  const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind with start 0 only matches at position 0, so this checks that the journal begins with the
  // marker.
  EXPECT_EQ(journal.rfind("#0000 : ***MARKE*** ", 0), 0u) << journal;
  EXPECT_EQ(journal.substr(journal.size() - 2), "\r\n");
  EXPECT_EQ(ui::LastKeyCode, 2);
  // The folder is cleared so later tests do not write into this test's folder.
  core::WorkFolder.clear();
}

TEST_F(ViewInput, PointerSnapsToTheGridExceptWithTheArrow) {
  SetView(10, 0, 0);
  core::SnapGridStepX = core::SnapGridStepY = 5;
  core::SnapGridShown = 1;
  struct Case {
    uint8_t cursorMode;
    float wx, wy;
    int16_t px, py;
  };
  // Pixel (164, 164) is world (12.4, 7.6).
  const Case cases[] = {{0, 10, 10, 140, 140}, {4, 12.4f, 7.6f, 164, 164}, {1, 10, 10, 140, 140}};
  for (const Case& c : cases) {
    core::CursorMode = c.cursorMode;
    Post(platform::kMsgMouseMove, 164, 164, 0);
    ui::PollViewInput();
    EXPECT_NEAR(+ui::MouseWorldPoint.x, c.wx, 1e-4) << int(c.cursorMode);
    EXPECT_NEAR(+ui::MouseWorldPoint.y, c.wy, 1e-4) << int(c.cursorMode);
    EXPECT_EQ(core::MouseX, c.px) << int(c.cursorMode);
    EXPECT_EQ(core::MouseY, c.py) << int(c.cursorMode);
  }
  // A grid of 0.1 mm at 30 pixels per mm would be 3 pixels apart: it is not
  // drawn, and the polls stop snapping.
  SetView(30, 0, 0);
  core::SnapGridStepX = core::SnapGridStepY = 0.1f;
  const std::vector<uint32_t> before = platform::Host().Screen().px;
  ui::DrawSnapGrid();
  EXPECT_EQ(core::SnapGridShown, 0);
  EXPECT_EQ(platform::Host().Screen().px, before);
}

TEST_F(ViewInput, WheelZoomsAroundTheMouseDownToAMinimum) {
  // The pointer is at world ((240 - 40) / 4, (240 - 140) / 4) = (50, 25).
  SetView(4, 0, 0);  // 100 x 50 mm
  core::DisplayMode = 0;
  Post(platform::kMsgMouseMove, 240, 140, 0);  // world (50, 25)
  ui::PollViewInput();
  ASSERT_NEAR(+ui::MouseWorldPoint.x, 50, 1e-4);
  // A dialog's poll leaves the rotation to the dialog: the view stays.
  const core::TBox2D before = ui::CurrentViewBox;
  // The wheel amount, 120, sits in the high word of wParam.
  platform::Host().PostMessage({platform::kMsgMouseWheel, 120u << 16, platform::MakeMouseLParam(240, 140), {}});
  ui::PollViewInput();
  EXPECT_EQ(+ui::CurrentViewBox.min.x, +before.min.x);  // copies: the box is packed
  EXPECT_EQ(+ui::CurrentViewBox.max.y, +before.max.y);
  EXPECT_EQ(gRedraws, 0);
  // The plain poll only stores the amount in WheelDelta for its caller. The test clears it by hand
  // before the next step.
  EXPECT_EQ(core::WheelDelta, 120);
  core::WheelDelta = 0;
  // The view's own loop zooms.
  platform::Host().PostMessage({platform::kMsgMouseWheel, 120u << 16, platform::MakeMouseLParam(240, 140), {}});
  ui::PollViewInputWithWheelZoom();
  // One notch divides each extent by 1.5 around the pointer: 100 mm becomes 66.7 mm, from 50 -
  // 33.3 to 50 + 33.3.
  EXPECT_NEAR(+ui::CurrentViewBox.min.x, 50 - 100 / 3.0, 1e-3);
  EXPECT_NEAR(+ui::CurrentViewBox.max.x, 50 + 100 / 3.0, 1e-3);
  EXPECT_NEAR(+ui::CurrentViewBox.min.y, 25 - 50 / 3.0, 1e-3);
  EXPECT_NEAR(+ui::CurrentViewBox.max.y, 25 + 50 / 3.0, 1e-3);
  // The fit leaves its margin: the view is 100/1.5 mm wide and a little more.
  const float width = ui::ViewEndX - ui::ViewOriginX;
  EXPECT_GE(width, 100 / 1.5 - 1e-3);
  EXPECT_LE(width, 100 / 1.5 * 200 / 192 + 1e-3);
  EXPECT_EQ(gRedraws, 1);
  EXPECT_EQ(core::RepaintFlag, 2);
  EXPECT_EQ(core::WheelDelta, 0);

  // Sixty notches would shrink 50 mm far below the floor. The shorter y axis stops at 0.002 mm,
  // and one more notch leaves x unchanged too.
  for (int i = 0; i < 60; ++i) {
    core::WheelDelta = 120;
    ui::ApplyWheelDelta();
  }
  // The shorter axis stops at half extents of 0.001 mm, and with it the view.
  EXPECT_NEAR(ui::CurrentViewBox.max.y - ui::CurrentViewBox.min.y, 0.002, 2e-5);
  const float smallest = ui::CurrentViewBox.max.x - ui::CurrentViewBox.min.x;
  core::WheelDelta = 120;
  ui::ApplyWheelDelta();
  EXPECT_NEAR(ui::CurrentViewBox.max.x - ui::CurrentViewBox.min.x, smallest, 2e-5);

  // Zoom is off when switched off, in the 3D view and in work modes 2, 4, 99.
  const float kept = ui::ViewOriginX;
  const auto tryZoomOut = [] {
    core::WheelDelta = -120;
    ui::ApplyWheelDelta();
  };
  ui::WheelZoomEnabled = 0;
  tryZoomOut();
  ui::WheelZoomEnabled = 1;
  core::DisplayMode = 6;
  tryZoomOut();
  core::DisplayMode = 0;
  for (uint16_t mode : {2, 4, 99}) {
    core::WorkMode = mode;
    tryZoomOut();
  }
  EXPECT_EQ(ui::ViewOriginX, kept);
  core::WorkMode = 0;
  tryZoomOut();
  EXPECT_LT(ui::ViewOriginX, kept);
}

TEST_F(ViewInput, ShiftAtTheLeftEdgeScrollsUntilTheWorkAreaLiesRightOfTheView) {
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 50}};
  ui::FitViewToRect(core::WorkAreaBox);
  const float start = ui::ViewOriginX;
  // x 40 is the view's left edge.
  Post(platform::kMsgMouseMove, 40, 140, 0);
  ui::PollViewInput();
  EXPECT_EQ(ui::ViewOriginX, start) << "no scrolling without Shift";

  // A single message with Shift held is posted. Each later poll keeps scrolling without a new
  // message.
  Post(platform::kMsgMouseMove, 40, 140, platform::kMkShift);
  int passes = 0;
  float last = start;
  // The loop runs until the work area lies entirely right of the view, with 100 passes as a bound.
  for (; passes < 100 && core::WorkAreaBox.min.x < ui::ViewEndX; ++passes) {
    ui::PollViewInput();
    EXPECT_LT(ui::ViewOriginX, last) << "pass " << passes;
    last = ui::ViewOriginX;
  }
  EXPECT_GT(passes, 1);
  EXPECT_GE(float(core::WorkAreaBox.min.x), ui::ViewEndX);
  // Each scrolling pass redraws exactly once.
  EXPECT_EQ(gRedraws, passes);
  ui::PollViewInput();
  ui::PollViewInput();
  EXPECT_EQ(ui::ViewOriginX, last) << "scrolling stops once the work area is passed";
}

TEST_F(ViewInput, ReadoutShowsThePointerInMillimetres) {
  SetView(10, 0, 0);
  const int16_t l = core::SideColumnLeft, t = core::SideMenuRect.top;
  Post(platform::kMsgMouseMove, 164, 164, 0);  // world (12.4, 7.6)
  ui::PollViewInput();
  // Spot checks: the box fill, a white left edge and black on the bottom row.
  EXPECT_EQ(Px(l + 60, t + 2), 0xDCDCFFu);
  EXPECT_EQ(Px(l + 1, t + 8), 0xFFFFFFu);
  EXPECT_EQ(Px(l + 100, t + 17), 0u);
  std::vector<uint32_t> shown;
  for (int y = t; y <= t + 17; ++y)
    for (int x = l; x <= core::ScreenMaxX; ++x) shown.push_back(Px(x, y));
  // The same box drawn by hand on the black screen, with the numbers the
  // read-out should show.
  core::DrawDC->FillRect({l, t, core::ScreenMaxX + 1, t + 18}, 0);
  ui::DrawCoordinateBox(true);
  core::SetDrawColor(274);
  core::DrawReadoutText(int16_t(l + 16), int16_t(t + 4), ui::FormatReadoutNumber(12.4f));
  core::DrawReadoutText(int16_t(l + 88), int16_t(t + 4), ui::FormatReadoutNumber(7.6f));
  std::vector<uint32_t> expected;
  for (int y = t; y <= t + 17; ++y)
    for (int x = l; x <= core::ScreenMaxX; ++x) expected.push_back(Px(x, y));
  EXPECT_EQ(shown, expected);

  // With the system arrow there is no read-out.
  core::DrawDC->FillRect({l, t, core::ScreenMaxX + 1, t + 18}, 0x123456);
  ui::EnterArrowCursorMode();
  Post(platform::kMsgMouseMove, 200, 100, 0);
  ui::PollViewInput();
  EXPECT_EQ(Px(l + 60, t + 2), 0x123456u);
}

TEST(ReadoutNumbers, EightCharactersWithFewerDecimalsForLargerValues) {
  const std::pair<float, const char*> cases[] = {
      {1234.567f, " 1234.57"}, {3.14159f, " 3.14159"}, {-2.5f, "-2.50000"},
      {123.4567f, " 123.457"}, {12.5f, " 12.5000"},  {123456789.0f, "123456792."}};
  for (auto [value, text] : cases) EXPECT_EQ(ui::FormatReadoutNumber(value), text) << value;
}

TEST_F(ViewInput, WaitMsOrInputOnTheVirtualClock) {
  const auto elapsed = [](int32_t ms) {
    // Time is read from the host's virtual clock, so the bounds below are exact counts of
    // milliseconds, not wall time.
    const uint32_t t0 = core::TickCountMs();
    ui::WaitMsOrInput(ms);
    return core::TickCountMs() - t0;
  };
  // One pass pumps messages once; looking for a key to drop pumps again.
  EXPECT_LE(elapsed(0), 2u) << "one pass";
  const uint32_t full = elapsed(500);
  EXPECT_GE(full, 500u);
  EXPECT_LE(full, 520u);
  core::RepaintFlag = 1;
  // RepaintFlag 1 ends the wait before any time passes.
  EXPECT_LE(elapsed(10000), 2u) << "a view change request ends it at once";
  core::RepaintFlag = 0;
  core::PushKeyCode('a');
  EXPECT_LE(elapsed(10000), 3u) << "a key ends it";
  EXPECT_EQ(core::KeyBufferCount, 0) << "and is dropped";
  Post(platform::kMsgLButtonDown, 10, 10, platform::kMkLButton);
  EXPECT_LE(elapsed(10000), 2u) << "a button ends it";
}

TEST_F(ViewInput, AskKeyYesNoTakesKeysAndButtons) {
  struct Case {
    uint32_t message;  // a character, or a button-down message
    bool yes;
  };
  // 'y', 'j', 'o', Enter and the left button answer yes. 'x', Esc and the right button answer no.
  const Case cases[] = {{'y', true},  {'j', true}, {'o', true}, {13, true}, {'x', false}, {27, false},
                        {platform::kMsgLButtonDown, true}, {platform::kMsgRButtonDown, false}};
  for (const Case& c : cases) {
    // Values below 256 are characters, and the rest are message ids.
    if (c.message < 256) {
      PostChar(uint8_t(c.message));
    } else {
      Post(c.message, 10, 10, c.message == platform::kMsgLButtonDown ? platform::kMkLButton : platform::kMkRButton);
    }
    EXPECT_EQ(ui::AskKeyYesNo(), c.yes) << c.message;
    // Releasing the buttons before WaitMouseRelease lets the next case start with no button held.
    Post(platform::kMsgMouseMove, 10, 10, 0);  // buttons up again, once the press has been seen a while
    ui::WaitMouseRelease();
  }
}

TEST_F(ViewInput, BeepsFollowTheSoundSetting) {
  struct Case {
    uint8_t setting;
    std::vector<int> beeps;  // of BeepBySetting, then AlertBeep
  };
  // Setting 1 beeps -1 twice, setting 2 beeps 4 twice, and settings 3 and 0 stay silent.
  const Case cases[] = {{1, {-1, -1}}, {2, {4, 4}}, {3, {}}, {0, {}}};
  for (const Case& c : cases) {
    core::SoundSetting = c.setting;
    // Beeps() accumulates over the whole test, so only the beeps made after this mark are
    // compared.
    const size_t before = platform::Host().Beeps().size();
    ui::BeepBySetting(100);
    ui::AlertBeep();
    const std::vector<int>& all = platform::Host().Beeps();
    EXPECT_EQ(std::vector<int>(all.begin() + std::ptrdiff_t(before), all.end()), c.beeps) << int(c.setting);
  }
}

TEST_F(ViewInput, MenuAreasByHoverMode) {
  // The tab menu lies below the side menu, so y 100 hits only the side menu and y 250 only the tab
  // menu.
  core::TabMenuRect = {1, core::SideColumnLeft, 210, core::ScreenMaxX, 290};
  struct Case {
    int16_t x, y;
    uint8_t mode;
    bool over;
  };
  const int16_t l = core::SideColumnLeft;
  // Mode 1 answers for the side menu and mode 2 for the tab menu. Mode 3 also takes the tab menu
  // but not x = left + 5, and mode 0 answers for neither.
  const Case cases[] = {{int16_t(l + 20), 100, 1, true},  {int16_t(l + 20), 100, 2, false},
                        {int16_t(l + 20), 250, 2, true},  {int16_t(l + 20), 250, 3, true},
                        {int16_t(l + 5), 250, 3, false},  {int16_t(l + 20), 100, 0, false}};
  for (const Case& c : cases) {
    core::MouseX = c.x, core::MouseY = c.y;
    core::HoverAreaMode = c.mode;
    EXPECT_EQ(ui::MouseOverMenuArea(), c.over) << c.x << "," << c.y << " mode " << int(c.mode);
    int16_t state = 0;
    // MarkMenuHover sets the state to 2 when the pointer is over a menu area and leaves it at 0
    // otherwise.
    ui::MarkMenuHover(state);
    EXPECT_EQ(state, c.over ? 2 : 0);
  }
}

}  // namespace
