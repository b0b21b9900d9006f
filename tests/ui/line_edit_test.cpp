/*
 * Tests EditField, the one-line text editor, and the coordinate parsing and point and rectangle
 * picking built on it. EditField takes a grid place, a width, a mode, the text with a caret
 * counted from 1, and two further codes, and returns an exit code naming the key or click that
 * ended it. Scripts feed keys, text, clicks and answers; where a script cannot express a key, a
 * case pushes raw codes through PushScan or sets flags in its before step. gHelpCalls and
 * gHelpCommand from the fixture count the help requests and record their topic.
 */
#include "ui/line_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/input_polling.hpp"
#include "core/program_entry.hpp"
#include "platform/keys.hpp"
#include "ui/edit_fixture.hpp"
#include "ui/screen_text.hpp"

namespace {

using edit_test::gHelpCalls;
using edit_test::gHelpCommand;

class LineEdit : public edit_test::EditFixture {};

// A zero then the scan code is how an extended key sits in the key buffer; F10 is pushed this way
// as scan 68.
void PushScan(uint8_t scan) {
  core::PushKeyCode(0);
  core::PushKeyCode(scan);
}

TEST_F(LineEdit, ExitCodesNameTheKeyOrClick) {
  struct Case {
    const char* script;
    uint8_t mode;
    std::function<void()> before;
    int exit;
    int helpCalls;
  };
  // Holds Control in the key flags and pushes a scan code, so the editor sees a Control chord the
  // script cannot type; scans 77 and 75 give exits 121 and 122.
  const auto ctrlHeld = [](uint8_t scan) {
    return [scan] {
      core::MouseKeyFlags = platform::kMkControl;
      PushScan(scan);
    };
  };
  // A repaint request (RepaintFlag 2) ends with 3 without any key; F9 calls help once and the
  // editing goes on until Enter; Ctrl+B returns 155 plus the caret, 3 after "ab"; Ctrl+Y ends the
  // edit with 18 only in mode 0.
  const std::vector<Case> cases = {
      {"key Enter", 0, nullptr, 2, 0},
      {"key Tab", 0, nullptr, 2, 0},
      {"wait 100\nclick 300 300", 0, nullptr, 2, 0},
      {"key Esc", 0, nullptr, 3, 0},
      {"wait 100\nclick 300 300 right", 0, nullptr, 3, 0},
      {"", 0, [] { core::RepaintFlag = 2; }, 3, 0},
      {"key Up", 0, nullptr, 4, 0},
      {"key Down", 0, nullptr, 5, 0},
      {"key PgDn", 0, nullptr, 6, 0},
      {"key PgUp", 0, nullptr, 7, 0},
      {"key F1", 0, nullptr, 8, 0},
      {"key F2", 2, nullptr, 9, 0},
      {"key F8", 0, nullptr, 15, 0},
      {"wait 100\nclick 300 300 middle", 0, nullptr, 9, 0},
      // The window sees F10 as a system key; the editor takes its code.
      {"", 0, [] { PushScan(68); }, 17, 0},
      {"key F9\nkey Enter", 0, nullptr, 2, 1},
      {"key Ctrl+y", 0, nullptr, 18, 0},
      {"key Ctrl+k\nkey c", 0, nullptr, 21, 0},
      {"key Ctrl+k\nkey Ctrl+z", 0, nullptr, 44, 0},
      {"key Ctrl+l", 0, nullptr, 125, 0},
      {"key Ctrl+e", 0, nullptr, 126, 0},
      {"key Ctrl+s", 0, nullptr, 127, 0},
      {"key Ctrl+b", 0, nullptr, 155 + 3, 0},  // caret after "ab"
      {"key Ctrl+y\nkey Enter", 2, nullptr, 2, 0},  // only mode 0 leaves on Ctrl+Y
      {"key Alt+e", 2, nullptr, 44, 0},
      {"key Left", 3, nullptr, 45, 0},
      {"key Right", 3, nullptr, 46, 0},
      {"key Del", 3, nullptr, 47, 0},
      {"key Del", 4, nullptr, 47, 0},
      {"key Left\nkey Del\nkey Enter", 0, nullptr, 2, 0},
      {"", 0, ctrlHeld(77), 121, 0},
      {"", 2, ctrlHeld(75), 122, 0},
      {"key Ctrl+Home", 0, nullptr, 123, 0},
      {"key Ctrl+End", 0, nullptr, 124, 0},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "\nwait 100000\n");
    if (c.before) c.before();
    std::string text = "ab";
    int16_t caret = 9;  // clamped to 3
    uint8_t exitCode = 0;
    ui::EditField(2, 5, 10, c.mode, text, caret, 261, 274, exitCode);
    EXPECT_EQ(exitCode, c.exit) << c.script << " mode " << int(c.mode);
    EXPECT_EQ(gHelpCalls, c.helpCalls) << c.script;
    // One case sets RepaintFlag to 2, which would end every later edit at once if it stayed.
    core::RepaintFlag = 0;
  }
}

TEST_F(LineEdit, EditsTheTextByMode) {
  struct Case {
    const char* text;
    int16_t width;
    uint8_t mode;
    const char* script;
    const char* expected;
    int16_t caret;
  };
  // Expected edits: in mode 2 a first digit or minus replaces the old text, while a letter first
  // appends; mode 0 always appends; modes 2 and 3 turn a comma into a point; modes 1 and 6
  // upper-case; a full field only beeps; Ctrl+A empties it.
  const Case cases[] = {
      {"7", 1, 0, "text b", "b", 2},
      {"7", 1, 2, "text x", "x", 2},
      {"12.5", 8, 2, "text 3", "3", 2},
      {"12.5", 8, 2, "text -4", "-4", 3},
      {"12.5", 8, 2, "text a3", "12.5a3", 7},        // a letter first ends the replacing
      {"12.5", 8, 0, "text 3", "12.53", 6},          // free text never replaces
      {"", 8, 1, "text a\xC3\xBC\xC3\xA4\xC3\xB6z", "A\x9A\x8E\x99Z", 6},
      {"", 8, 6, "text ab", "AB", 3},
      {"", 8, 2, "text 1,5", "1.5", 4},
      {"", 8, 3, "text 2,5", "2.5", 4},
      {"", 8, 0, "text 1,5", "1,5", 4},
      {"abcd", 4, 0, "text e", "abcd", 5},           // full: only a beep
      {"abcd", 8, 0, "key Home\nkey Right\nkey Backspace\nkey Del", "cd", 1},
      {"abcd", 8, 2, "key Ctrl+y\ntext 9", "9", 2},
      {"abcd", 8, 0, "key Ctrl+a", "", 1},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "\nkey Enter\nwait 100000\n");
    std::string text = c.text;
    // The caret counts from 1, so size + 1 stands behind the last character, e.g. 3 for "ab".
    int16_t caret = int16_t(text.size() + 1);
    uint8_t exitCode = 0;
    ui::EditField(2, 5, c.width, c.mode, text, caret, 261, 274, exitCode);
    EXPECT_EQ(exitCode, 2) << c.script;
    EXPECT_EQ(text, c.expected) << c.script;
    EXPECT_EQ(caret, c.caret) << c.script;
  }
}

platform::Surface gSnapshot;

TEST_F(LineEdit, PasteIntoAFullFieldKeepsTheWidth) {
  // F9 runs HelpHook while the editor is still open, so gSnapshot catches the field with its caret
  // drawn.
  Start("key Ctrl+v\nkey F9\nkey Enter\nwait 100000\n");
  core::HelpHook = [] { gSnapshot = platform::Host().Screen(); };
  platform::Host().SetClipboard("xyz");
  std::string text = "abcd";
  int16_t caret = 1;
  uint8_t exitCode = 0;
  ui::EditField(2, 5, 5, 0, text, caret, 274, 261, exitCode);  // white text on black
  // The field is 5 wide, so only "x" of the pasted "xyz" fits behind "abcd", and the caret ends
  // behind it at 6.
  EXPECT_EQ(text, "abcdx");
  EXPECT_EQ(caret, 6);
  // The caret after the fifth character stands at x 54-55, inside the box
  // (which ends at x 55), not at 56-57 behind it.
  ASSERT_GT(gSnapshot.width, 0);
  const auto px = [](int x, int y) { return gSnapshot.px[size_t(y * gSnapshot.width + x)] & 0xFFFFFF; };
  // The field starts at x 16 (column 2 of 8 pixels) and its five cells end at x 55; row 5 spans y
  // 80 to 95.
  EXPECT_EQ(px(54, 94), 0xFFFFFFu);
  EXPECT_EQ(px(55, 94), 0xFFFFFFu);
  EXPECT_EQ(px(56, 94), platform::Host().Screen().px[size_t(94 * gSnapshot.width + 56)] & 0xFFFFFF);
  EXPECT_NE(px(56, 94), 0xFFFFFFu);
  // Ctrl+A hands the text to the clipboard.
  Start("key Ctrl+a\nkey Enter\nwait 100000\n");
  ui::EditField(2, 5, 5, 0, text, caret, 261, 274, exitCode);
  EXPECT_EQ(platform::Host().Clipboard(), "abcdx");
}

TEST_F(LineEdit, HiddenEntryShowsStars) {
  Start("text abc\nkey Enter\nwait 100000\n");
  std::string text;
  int16_t caret = 1;
  uint8_t exitCode = 0;
  ui::EditField(2, 5, 6, 6, text, caret, 261, 274, exitCode);
  EXPECT_EQ(text, "ABC");
  const platform::Surface shown = platform::Host().Screen();
  // Draws "***" where the field stands; the rows below compared before and after must match pixel
  // for pixel, so the field showed stars, not the letters.
  ui::GridText(2, 5, "***", 261, 274, false);
  const platform::Surface& stars = platform::Host().Screen();
  for (int y = 16 * 5 + 4; y < 16 * 6; ++y)
    for (int x = 16; x < 16 + 6 * 8; ++x)
      ASSERT_EQ(shown.px[size_t(y * shown.width + x)], stars.px[size_t(y * stars.width + x)]) << x << "," << y;
}

TEST_F(LineEdit, HundredthsElapseModuloASecond) {
  uint16_t last = 0;
  uint16_t h, m, s, hs;
  core::GetClockTime(h, m, s, hs);
  last = hs;
  // Hundredths run 0 to 99, so an interval of 100 can never have passed, while 0 always has.
  EXPECT_FALSE(ui::HundredthsElapsed(last, 100));  // never elapses
  EXPECT_TRUE(ui::HundredthsElapsed(last, 0));
}

// ---- Coordinates ----------------------------------------------------------------------------

TEST_F(LineEdit, ParsesTypedCoordinates) {
  struct Case {
    const char* text;
    uint8_t count;
    float values[6];
  };
  // Expected: count is the number of values read, also stored in p[0].kind; a comma is a decimal
  // point, semicolons and stray letters separate, a lone minus counts as 0 between numbers, past
  // six values the rest are dropped, and "1 2 -" gives count 0 although 1 and 2 are stored.
  const Case cases[] = {
      {"10 20", 2, {10, 20}},
      {"1,5 2", 2, {1.5f, 2}},
      {"3 - 5", 3, {3, 0, 5}},
      {"  7;8 a 9", 3, {7, 8, 9}},
      {"1 2 3 4 5 6 7", 6, {1, 2, 3, 4, 5, 6}},
      {"1 2 -", 0, {1, 2, 0}},
      {"", 0, {}},
  };
  for (const Case& c : cases) {
    core::TPathRecord2D p[3];
    // Preset so the test can check that parsing clears the kind of the record after the last one
    // used.
    p[1].kind = 77;
    uint8_t count = 99;
    ui::ParseCoordinateInput(c.text, p, 0, count);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(+p[0].kind, c.count) << c.text;
    EXPECT_EQ(+p[1].kind, 0) << c.text;
    const float got[6] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(got[i], c.values[i]) << c.text << " place " << i;
  }
}

TEST_F(LineEdit, DegreeNumbersNeedARotaryDiameter) {
  SetRotaryDiameter(20);
  core::TPathRecord2D p[3];
  uint8_t count = 0;
  // W90 is 90 degrees of arc on a diameter of 20, 20 times pi divided by 4, about 15.708; the
  // plain 10 stays 10.
  ui::ParseCoordinateInput("W90 10", p, 2, count);
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(+p[0].x, 15.708f, 1e-3);
  EXPECT_FLOAT_EQ(+p[0].y, 10.0f);
}

TEST_F(LineEdit, AWrongCountOffersTheHelpTopic) {
  Start("answer yes\nanswer no\nwait 100000\n");
  core::CommandCode = 41;
  core::TPathRecord2D p[3];
  uint8_t count = 0;
  // Three values where two are wanted raise a question; the "yes" answer opens help topic 7802 and
  // leaves CommandCode at 41 afterwards.
  ui::ParseCoordinateInput("3 - 5", p, 2, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(gHelpCalls, 1);
  EXPECT_EQ(gHelpCommand, 7802);
  EXPECT_EQ(core::CommandCode, 41);
  ui::ParseCoordinateInput("3 - 5", p, 2, count);  // "no": no help
  EXPECT_EQ(gHelpCalls, 1);
  ui::ParseCoordinateInput("3 5", p, 2, count);  // right count: no question
  ui::ParseCoordinateInput("", p, 2, count);     // nothing typed: no question
  EXPECT_EQ(gHelpCalls, 1);
}

TEST_F(LineEdit, InfoLineAcceptsOnYesLettersAndCancelsOnN) {
  struct Case {
    const char* script;
    uint8_t kind;
    float x, y;  // NAN: the mouse position
  };
  // j, o and y accept the mouse's world point with kind 10, as does a click; n and Esc cancel with
  // kind 0; typed coordinates are taken as typed, and Esc after typing asks a question whose "no"
  // cancels.
  const Case cases[] = {
      {"key j", 10, NAN, NAN},  {"key o", 10, NAN, NAN},     {"key y", 10, NAN, NAN},
      {"key n", 0, NAN, NAN},   {"key Esc", 0, NAN, NAN},    {"text 10 20\nkey Enter", 10, 10, 20},
      {"text 1,5 2,5\nkey Enter", 10, 1.5f, 2.5f},           {"text 7\nkey Esc\nanswer no", 0, NAN, NAN},
      {"text 4x 5\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntext 8 9\nkey Enter", 10, 8, 9},
      {"click 200 200", 10, NAN, NAN},
  };
  for (const Case& c : cases) {
    Start("wait 100\n" + std::string(c.script) + "\nwait 100000\n");
    core::TPathRecord2D point{3, -1, -1};
    ui::InputPointInInfoLine("Punkt", point);
    EXPECT_EQ(+point.kind, +c.kind) << c.script;
    const float ex = std::isnan(c.x) ? float(ui::MouseWorldPoint.x) : c.x;
    const float ey = std::isnan(c.y) ? float(ui::MouseWorldPoint.y) : c.y;
    EXPECT_FLOAT_EQ(+point.x, ex) << c.script;
    EXPECT_FLOAT_EQ(+point.y, ey) << c.script;
    // Every case leaves bit 0 of the info area state set, whatever way the input ended.
    EXPECT_EQ(ui::InfoAreaState & 1, 1) << c.script;
  }
}

TEST_F(LineEdit, PickedRectanglesAreOrderedAndNeverThin) {
  struct Case {
    const char* script;
    bool ok;
    float x1, y1, x2, y2;
  };
  // Corners come back ordered, so 10,10 then 5,4 give min 5,4 and max 10,10. A rectangle only
  // 0.0005 wide fails but still stores its corners; Esc at either point fails too. Success marks
  // min.kind 255, failure 0.
  const Case cases[] = {
      {"text 10 10\nkey Enter\nwait 100\ntext 30 20\nkey Enter", true, 10, 10, 30, 20},
      {"text 10 10\nkey Enter\nwait 100\ntext 5 4\nkey Enter", true, 5, 4, 10, 10},
      {"text 10 10\nkey Enter\nwait 100\ntext 10,0005 20\nkey Enter", false, 10, 10, 10.0005f, 20},
      {"text 10 10\nkey Enter\nwait 100\ntext 5 5\nkey Esc", false, NAN, NAN, NAN, NAN},
      {"key Esc", false, NAN, NAN, NAN, NAN},
  };
  for (const Case& c : cases) {
    Start("wait 100\n" + std::string(c.script) + "\nwait 100000\n");
    core::TBox2D r{};
    r.min.kind = 7;
    bool ok = true;
    ui::PickRectangle(r, ok);
    EXPECT_EQ(ok, c.ok) << c.script;
    EXPECT_EQ(+r.min.kind, c.ok ? 255 : 0) << c.script;
    if (std::isnan(c.x1)) continue;
    EXPECT_FLOAT_EQ(+r.min.x, c.x1) << c.script;
    EXPECT_FLOAT_EQ(+r.min.y, c.y1) << c.script;
    EXPECT_FLOAT_EQ(+r.max.x, c.x2) << c.script;
    EXPECT_FLOAT_EQ(+r.max.y, c.y2) << c.script;
  }
}

}  // namespace
