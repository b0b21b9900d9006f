/*
 * Tests for windows drawn over a headless 1024 x 768 screen. Opening a window saves the pixels
 * under it and closing it puts them back, with the window clamped to the screen. Up to sixteen
 * windows can register a repaint procedure, which is called for updates that overlap the window.
 * Windows can be dragged by their caption strip, and the tests check the exact pixels of frames
 * and panels. Each test starts from a known pattern (`first_`), and almost every check compares
 * against it or against a snapshot taken earlier.
 */
#include "ui/own_windows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace {

using platform::Rgb;

// Each test gets a fresh host and fresh module state, so saved areas and repaint slots never carry
// over from one test to the next.
class OwnWindows : public ::testing::Test {
 protected:
  void SetUp() override { Start("wait 100000\n"); }
  // On failure the screen is written to a PNG named after the test before the state is reset. The
  // reset keeps one test's registered windows out of the next.
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("own_windows_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
  }

  // A 1024 x 768 screen with a pattern in which every misplaced pixel shows.
  void Start(const std::string& script) {
    // The host is installed before the resets, and the screen DC is acquired after them. Tests
    // that need a different input script call `Start` again, which rebuilds everything.
    platform::SetHost(platform::CreateHeadlessBackend(1024, 768, script));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCrosshairState();
    core::ResetInputState();
    ui::ResetViewTransformState();
    ui::ResetViewInputState();
    ui::ResetOwnWindowsState();
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    // The pattern assigns x * 977 + y * 131 to each pixel, masked to 24 bits, so (1, 0) gets 977
    // and (0, 1) gets 131. A window that saves or restores one pixel too far in either direction
    // changes the comparison.
    core::CursorMode = 2;  // no XOR pointer in the pictures compared
    core::IoErrorCode = 0;
    platform::Surface& s = Screen();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.px[size_t(y) * size_t(s.width) + size_t(x)] = uint32_t(x * 977 + y * 131) & 0xFFFFFF;
    // This is the screen before any window is opened, and most tests end by expecting exactly this
    // again.
    first_ = s.px;
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static uint32_t Px(int x, int y) { return Screen().At(x, y); }
  // The stride of 1024 matches the width given in `Start`.
  uint32_t First(int x, int y) const { return first_[size_t(y) * 1024 + size_t(x)]; }
  // Only the bounds and the saved-line count are set; every other field keeps its default,
  // including `savedArea`.
  static ui::TScreenWindow Window(int16_t left, int16_t right, int16_t top, int16_t bottom, int16_t lines) {
    ui::TScreenWindow w;
    w.left = left, w.right = right, w.top = top, w.bottom = bottom, w.lines = lines;
    return w;
  }

  std::vector<uint32_t> first_;
};

// The windows overlap, so each close must restore the snapshot taken just before that window
// opened. This holds only when they are closed in reverse order of opening.
TEST_F(OwnWindows, NestedWindowsClosedInReverseOrderRestoreEveryLayer) {
  ui::TScreenWindow a = Window(100, 400, 100, 300, 13), b = Window(250, 600, 200, 450, 16),
                    c = Window(50, 300, 250, 500, 16);
  ui::OpenWindow(a);
  ui::DrawPanel(a.left, a.top, a.right, a.bottom, "Alpha", 1);
  const std::vector<uint32_t> withA = Screen().px;
  ui::OpenWindow(b);
  ui::DrawPanel(b.left, b.top, b.right, b.bottom, "Beta", 2);
  const std::vector<uint32_t> withB = Screen().px;
  ui::OpenWindow(c);
  ui::DrawPanel(c.left, c.top, c.right, c.bottom, "|Gamma", 7);
  ASSERT_NE(Screen().px, withB);
  ui::CloseWindow(c);
  EXPECT_EQ(Screen().px, withB);
  ui::CloseWindow(b);
  EXPECT_EQ(Screen().px, withA);
  ui::CloseWindow(a);
  EXPECT_EQ(Screen().px, first_);
  // Closing again finds no saved area and changes nothing.
  core::FillBar(120, 120, 140, 140, Rgb(1, 2, 3));
  const std::vector<uint32_t> painted = Screen().px;
  // `a` has already been restored, so its saved area is gone and the square painted at 120..140
  // must survive.
  ui::CloseWindow(a);
  EXPECT_EQ(Screen().px, painted);
}

TEST_F(OwnWindows, CloseWindowIfOpenClosesOnceAndMarksTheWindowClosed) {
  ui::TScreenWindow w = Window(50, 200, 100, 300, 13);
  ui::OpenWindow(w);
  core::FillBar(50, 100, 200, 300, Rgb(0, 0, 0));
  ui::CloseWindowIfOpen(w);
  EXPECT_EQ(Screen().px, first_);
  // `CloseWindowIfOpen` resets `lines` to 0, and that is what makes the second call below a no-op.
  EXPECT_EQ(+w.lines, 0);
  // Closed, or never opened: nothing is put back over later drawing.
  core::FillBar(60, 110, 90, 140, Rgb(1, 2, 3));
  const std::vector<uint32_t> painted = Screen().px;
  ui::CloseWindowIfOpen(w);
  ui::TScreenWindow never = Window(10, 20, 10, 20, 0);
  ui::CloseWindowIfOpen(never);
  EXPECT_EQ(Screen().px, painted);
}

TEST_F(OwnWindows, OnlyTheSavedLinesAreRestored) {
  ui::TScreenWindow w = Window(50, 200, 100, 300, 2);
  ui::OpenWindow(w);
  ASSERT_TRUE(w.savedArea);
  // The saved area starts one pixel left of and above the window. Its width is right - left + 2
  // and its height is 16 * lines + 1, so 2 lines give 33 rows.
  EXPECT_EQ(w.savedArea->width, 152);  // x 49..200
  EXPECT_EQ(w.savedArea->height, 33);  // y 99..131
  core::FillBar(50, 100, 200, 300, Rgb(0, 0, 0));
  ui::CloseWindow(w);
  EXPECT_FALSE(w.savedArea);
  for (int y = 95; y <= 305; ++y)
    for (int x = 45; x <= 205; ++x) {
      // Rows 132..300 lie outside the 33 saved rows, so the black fill there stays after the
      // close.
      const bool painted = x >= 50 && x <= 200 && y >= 132 && y <= 300;
      ASSERT_EQ(Px(x, y), painted ? Rgb(0, 0, 0) : First(x, y)) << x << "," << y;
    }
}

TEST_F(OwnWindows, OpenWindowKeepsTheWindowOnTheScreen) {
  struct Case {
    int16_t left, right, top, bottom, lines;
    int16_t wantLeft, wantRight, wantTop, wantBottom;
    int savedX, savedY, savedW, savedH;
  };
  // In the first case the left edge is clamped from -10 to 0 and the right from 5000 to 1023. The
  // saved area spans the full 1024 width, with 3 * 16 + 1 = 49 rows from y 9. In the second case
  // the top is clamped to 0, so the area starts at y 0 rather than -1 and keeps 16 + 1 = 17 rows.
  const Case cases[] = {
      {-10, 5000, 10, 100, 3, 0, 1023, 10, 100, 0, 9, 1024, 49},
      {20, 60, -5, 900, 1, 20, 60, 0, 767, 19, 0, 42, 17},
  };
  for (const Case& c : cases) {
    ui::TScreenWindow w = Window(c.left, c.right, c.top, c.bottom, c.lines);
    ui::OpenWindow(w);
    EXPECT_EQ(+w.left, +c.wantLeft);
    EXPECT_EQ(+w.right, +c.wantRight);
    EXPECT_EQ(+w.top, +c.wantTop);
    EXPECT_EQ(+w.bottom, +c.wantBottom);
    // The text origin follows the clamped corner, not the requested one.
    EXPECT_EQ(+w.textX, c.wantLeft + 8);
    EXPECT_EQ(+w.textY, c.wantTop + 38);
    EXPECT_EQ(+w.repaintSlot, ui::kNoRepaintSlot);
    ASSERT_TRUE(w.savedArea);
    EXPECT_EQ(w.savedArea->width, c.savedW);
    EXPECT_EQ(w.savedArea->height, c.savedH);
    EXPECT_EQ(w.savedArea->At(0, 0), First(c.savedX, c.savedY));
    EXPECT_EQ(w.savedArea->At(c.savedW - 1, c.savedH - 1), First(c.savedX + c.savedW - 1, c.savedY + c.savedH - 1));
    ui::CloseWindow(w);
    EXPECT_EQ(Screen().px, first_);
  }
}

// Seventeen windows are opened against a table of sixteen slots. The last one still saves its area
// but gets no slot, and it sets `IoErrorCode` to 1.
TEST_F(OwnWindows, TheRepaintTableHoldsSixteenWindows) {
  std::array<ui::TScreenWindow, 17> windows;
  for (size_t i = 0; i < windows.size(); ++i) {
    windows[i] = Window(int16_t(10 * i), int16_t(10 * i + 50), 20, 80, 4);
    ui::OpenRepaintWindow([] {}, windows[i]);
    EXPECT_TRUE(windows[i].savedArea) << i;
    if (i < 16) {
      EXPECT_EQ(+windows[i].repaintSlot, i);
      EXPECT_EQ(core::IoErrorCode, 0) << i;
    }
  }
  EXPECT_EQ(+windows[16].repaintSlot, ui::kNoRepaintSlot);
  EXPECT_EQ(core::IoErrorCode, 1);
  // A slot records the window's x range, its top and its line count; the bottom is not kept.
  const ui::TRepaintSlot& s3 = ui::RepaintSlot(3);
  EXPECT_EQ(+s3.x1, 30);
  EXPECT_EQ(+s3.x2, 80);
  EXPECT_EQ(+s3.y1, 20);
  EXPECT_EQ(+s3.lines, 4);

  // An empty procedure takes no slot either.
  core::IoErrorCode = 0;
  ui::TScreenWindow empty = Window(0, 10, 0, 10, 1);
  // A null procedure is refused the same way as a full table, with error 1 and no slot.
  ui::OpenRepaintWindow(nullptr, empty);
  EXPECT_EQ(+empty.repaintSlot, ui::kNoRepaintSlot);
  EXPECT_EQ(core::IoErrorCode, 1);
  ui::CloseRepaintWindow(empty);

  // Closing frees the slot (once), and the next window gets it.
  ui::CloseRepaintWindow(windows[16]);
  ui::CloseRepaintWindow(windows[5]);
  EXPECT_EQ(+windows[5].repaintSlot, ui::kNoRepaintSlot);
  EXPECT_FALSE(ui::RepaintSlot(5).proc);
  ui::CloseRepaintWindow(windows[5]);
  core::IoErrorCode = 0;
  ui::TScreenWindow next = Window(0, 10, 0, 10, 1);
  // The slot freed at index 5 is the lowest free one, so the next registration takes it.
  ui::OpenRepaintWindow([] {}, next);
  EXPECT_EQ(+next.repaintSlot, 5);
  EXPECT_EQ(core::IoErrorCode, 0);
  ui::CloseRepaintWindow(next);
  for (int i = 15; i >= 0; --i)
    if (i != 5) ui::CloseRepaintWindow(windows[size_t(i)]);
  EXPECT_EQ(Screen().px, first_);
  for (int i = 0; i < ui::kRepaintSlotCount; ++i) EXPECT_FALSE(ui::RepaintSlot(i).proc) << i;
}

// A procedure is called when the update rectangle meets its window's saved area: x1..x2 across,
// and y1 down through 16 * lines rows. The calls go in slot order.
TEST_F(OwnWindows, RepaintCallsOnlyTheWindowsThePaintMeets) {
  std::vector<int> calls;
  // Areas: x 100..200 by y 100..132, x 300..400 by y 100..164, x 100..400 by y 400..416.
  ui::TScreenWindow w0 = Window(100, 200, 100, 300, 2), w1 = Window(300, 400, 100, 300, 4),
                    w2 = Window(100, 400, 400, 500, 1);
  ui::OpenRepaintWindow([&calls] { calls.push_back(0); }, w0);
  ui::OpenRepaintWindow([&calls] { calls.push_back(1); }, w1);
  ui::OpenRepaintWindow([&calls] { calls.push_back(2); }, w2);
  struct Case {
    platform::Rect update;  // right and bottom exclusive
    std::vector<int> called;
  };
  // In the third case, y 200..389 lies below w0's area (ending at 132) and w1's (ending at 164),
  // and above w2's (starting at 400).
  const Case cases[] = {
      {{0, 0, 90, 90}, {}},                  // above and left of all
      {{210, 100, 290, 300}, {}},            // between the first two
      {{100, 200, 400, 390}, {}},            // below the saved lines of the first two, above the third
      {{150, 120, 160, 130}, {0}},           //
      {{350, 150, 360, 160}, {1}},           //
      {{0, 0, 1024, 768}, {0, 1, 2}},        // the whole screen, in slot order
      {{390, 410, 1024, 768}, {2}},          //
  };
  for (const Case& c : cases) {
    calls.clear();
    core::UpdateRect = c.update;
    ui::RepaintRegisteredWindows();
    EXPECT_EQ(calls, c.called) << c.update.left << "," << c.update.top << "," << c.update.right << ","
                               << c.update.bottom;
  }
  // A procedure may close its own window while the table is walked.
  calls.clear();
  ui::CloseRepaintWindow(w1);
  // The reopened `w1` takes the lowest free slot, 1 again, so it is still called between 0 and 2.
  ui::OpenRepaintWindow(
      [&] {
        calls.push_back(9);
        ui::CloseRepaintWindow(w1);
      },
      w1);
  core::UpdateRect = {0, 0, 1024, 768};
  ui::RepaintRegisteredWindows();
  ui::RepaintRegisteredWindows();
  // On the first walk, slot 2 is still called after slot 1 has cleared itself. On the second walk
  // slot 1 is empty.
  EXPECT_EQ(calls, (std::vector<int>{0, 9, 2, 0, 2}));
}

// With `align` set, the cases move the window in steps of 8 pixels across and 16 down. For
// example, the press at (100, 55) falls in the cell at (96, 48) and the release at (203, 170) in
// the cell at (200, 160), giving 104 and 112.
TEST_F(OwnWindows, DragMovesInWholeCellsAndStaysOnTheScreen) {
  struct Case {
    const char* script;
    int dx, dy;
  };
  // The window (80, 48)-(279, 200) saves 10 lines, so it counts down to y 208;
  // the aligned screen ends at x 1016, y 752.
  const Case cases[] = {
      {"drag 100 55 203 170\n", 104, 112},   // (96, 48) to (200, 160) in cells
      {"drag 100 55 1020 760\n", 736, 544},  // right stops at 1015, bottom at 752
      {"drag 100 55 3 2\n", -80, -48},       // left and top stop at 0
      {"drag 100 55 100 55\n", 0, 0},       // pressed and let go without moving
      {"drag 100 55 103 62\n", 0, 0},       // moved within the same cell
  };
  for (const Case& c : cases) {
    Start(c.script);
    ui::TScreenWindow w = Window(80, 279, 48, 200, 10);
    w.align = 1;
    ui::OpenRepaintWindow([] {}, w);
    ui::DrawPanel(w.left, w.top, w.right, w.bottom, "Drag", 1);
    const std::vector<uint32_t> panel = Screen().px;
    // The button goes down in the caption strip (the drag's move comes a
    // poll before its press).
    for (int i = 0; i < 20 && core::MouseButtonState != 2; ++i) ui::PollScreenInput();
    ASSERT_EQ(core::MouseButtonState, 2) << c.script;
    ui::DragWindow(w);
    EXPECT_EQ(core::MouseButtonState, 0) << c.script;
    EXPECT_EQ(+w.left, 80 + c.dx) << c.script;
    EXPECT_EQ(+w.right, 279 + c.dx) << c.script;
    EXPECT_EQ(+w.top, 48 + c.dy) << c.script;
    EXPECT_EQ(+w.bottom, 200 + c.dy) << c.script;
    EXPECT_EQ(+w.textX, w.left + 8);
    EXPECT_EQ(+w.textY, w.top + 38);
    // The drag must move the repaint slot with the window, or later repaints would test the old
    // place.
    const ui::TRepaintSlot& slot = ui::RepaintSlot(w.repaintSlot);
    EXPECT_EQ(+slot.x1, +w.left);
    EXPECT_EQ(+slot.x2, +w.right);
    EXPECT_EQ(+slot.y1, +w.top);
    if (c.dx == 0 && c.dy == 0) {
      EXPECT_EQ(Screen().px, panel) << "a click without moving redraws nothing";
      continue;
    }
    // The panel's picture at its new place; elsewhere the screen it had covered.
    const auto panelAt = [&](int x, int y) { return panel[size_t(y) * 1024 + size_t(x)]; };
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const bool inWindow = x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
        // Outside the moved window the screen must equal the original pattern. This means the old
        // place was restored from the saved area and the new place saved before the panel was
        // copied there.
        const uint32_t want = inWindow ? panelAt(x - c.dx, y - c.dy) : First(x, y);
        ASSERT_EQ(Px(x, y), want) << c.script << " at " << x << "," << y;
      }
    ui::CloseRepaintWindow(w);
    EXPECT_EQ(Screen().px, first_) << c.script;
  }
}

TEST_F(OwnWindows, DragStartsOnlyInTheCaptionStrip) {
  Start("drag 100 90 100 90\n");
  ui::TScreenWindow w = Window(80, 279, 48, 200, 10);
  ui::OpenWindow(w);
  // The drag's move comes a poll before its press.
  for (int i = 0; i < 20 && core::MouseButtonState != 2; ++i) ui::PollScreenInput();
  ASSERT_EQ(core::MouseButtonState, 2);
  // Returning with the button still down leaves the press for other handlers.
  ui::DragWindow(w);  // 90 lies below the strip (48..70): returns at once, the button still down
  EXPECT_EQ(core::MouseButtonState, 2);
  EXPECT_EQ(+w.left, 80);
  EXPECT_EQ(+w.top, 48);
}

// The three frames are drawn on separate stretches of the pattern, and the points checked just
// outside them must still show `First`.
TEST_F(OwnWindows, FramesAndPanelsDrawTheirPixels) {
  struct Px_ {
    int x, y;
    uint32_t rgb;
  };
  const uint32_t dark = Rgb(107, 61, 4), light = Rgb(230, 230, 210), black = 0, white = Rgb(255, 255, 255);
  ui::DrawSunkenFrame(10, 10, 50, 30);
  ui::DrawRaisedFrame(110, 10, 150, 30);
  ui::DrawEtchedFrame(210, 10, 250, 30);
  ui::DrawPanel(10, 100, 100, 180, "", 0);
  ui::DrawPanel(110, 100, 200, 180, "", 2);
  ui::DrawPanel(210, 100, 300, 180, "", 3);
  ui::DrawPanel(310, 100, 400, 180, "", 9);
  ui::DrawPanel(410, 100, 500, 180, "", 13);
  ui::DrawPanel(510, 100, 600, 180, "Cap", 6);
  // Panel styles differ in background colour. Style 13 leaves the interior untouched and draws its
  // black edge at (500, 180). The captioned style 6 panel fills white below a gradient bar.
  const Px_ want[] = {
      // Sunken: dark outline to (49, 29), black inner top and left, light bottom and right.
      {10, 10, dark}, {49, 29, dark}, {11, 11, black}, {11, 28, black}, {50, 30, light}, {50, 11, light},
      {50, 10, First(50, 10)},
      // Raised: black bottom and right, dark inside them, white inner top and left; row y1 stays.
      {150, 30, black}, {110, 30, black}, {149, 29, dark}, {111, 11, white}, {130, 10, First(130, 10)},
      // Etched.
      {250, 10, dark}, {210, 29, dark}, {249, 13, dark}, {249, 12, First(249, 12)}, {210, 30, light}, {250, 11, light}, {211, 27, light},
      {211, 28, First(211, 28)},
      // Panel backgrounds.
      {50, 150, Rgb(210, 210, 255)}, {110, 150, Rgb(60, 110, 255)}, {212, 150, Rgb(251, 252, 255)},
      {310, 150, Rgb(84, 156, 255)}, {450, 150, First(450, 150)}, {500, 180, black}, {550, 150, white},
      // The caption bar: blue gradient from (514, 104) to (596, 125).
      {514, 104, Rgb(10, 36, 106)}, {596, 125, Rgb(169, 178, 203)}, {596, 126, white},
  };
  for (const Px_& p : want) EXPECT_EQ(Px(p.x, p.y), +p.rgb) << p.x << "," << p.y;
}

// A style-13 panel whose caption begins with '|' draws the same pixels as a raised frame plus a
// style-2 caption bar with the '|' dropped.
TEST_F(OwnWindows, GreyCaptionLosesItsBar) {
  ui::DrawPanel(10, 10, 200, 100, "|Grey", 13);
  const std::vector<uint32_t> panel = Screen().px;
  Screen().px = first_;
  ui::DrawRaisedFrame(10, 10, 200, 100);
  // The bar's bottom is y 35, so (196, 35) is grey and (196, 36) keeps the pattern.
  ui::DrawCaptionBar(10, 10, 200, 35, 2, "Grey");
  EXPECT_EQ(panel, Screen().px);
  EXPECT_EQ(Px(196, 35), Rgb(192, 192, 200));
  EXPECT_EQ(Px(196, 36), First(196, 36));
}

}  // namespace
