#include "ui/calculator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

const std::string kSep = std::string(" ") + char(186) + " ";
std::string gSeenDisplay;  // the display when F9 called the help hook

class Calculator : public ::testing::Test {
 protected:
  void SetUp() override { Start("wait 100000\n"); }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(
          platform::Host().Screen(),
          std::string("calculator_failed_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    core::ResetMainWindowState();
    ui::ResetOwnWindowsState();
    ui::ResetCalculatorState();
    ui::CommandPending = 0;
  }

  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ViewWindow = {1, 0, 51, core::ScreenMaxX, core::ScreenMaxY};
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::CursorMode = 2;
    ui::CommandPending = 1;  // F9 reaches the help hook, which looks at the open calculator
    gSeenDisplay.clear();
    core::HelpHook = [] { gSeenDisplay = ui::CalculatorState().display; };
    ui::ResetCalculatorState();
    ui::ResetCalculator();
  }

  // Keys as the loop hands them over: the key step, then the button it names.
  static void Type(const std::string& keys) {
    for (char c : keys) {
      const int16_t b = ui::CalcKeyStep(uint8_t(c));
      if (b != 0) ui::CalcButtonAction(b);
    }
  }
  static void Key(uint8_t code) { Type(std::string(1, char(code))); }

  static const ui::TCalcState& S() { return ui::CalculatorState(); }
  static bool EndsWith(const std::string& d, const std::string& tail) {
    return d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0;
  }
  static std::string Run(const std::string& script) {
    Start(script);
    std::string result = "unset";
    ui::RunCalculator(result);
    return result;
  }
};

#define EXPECT_TAPE_ENDS(tail)                                             \
  do {                                                                     \
    EXPECT_TRUE(EndsWith(S().display, tail)) << "[" << S().display << "]"; \
    EXPECT_EQ(S().display.size(), 46u);                                    \
  } while (0)

TEST_F(Calculator, NumberTextFormats) {
  const std::pair<float, const char*> cases[] = {{0.0f, "0.00000000"},         {5.0f, "5.000000"},
                                                 {123.456f, "123.4560"},       {1234567.0f, " 1234567"},
                                                 {-5.0f, "-5.000000"},         {12345678.9f, " 1.2345679E+0007"},
                                                 {-1e10f, "-1.0000000E+0010"}, {0.0005f, "0.00050000"},
                                                 {0.5f, "0.5000000"},          {15.0f, "15.00000"}};
  for (auto [x, text] : cases) EXPECT_EQ(ui::CalcNumberText(x), text) << x;
}

TEST_F(Calculator, ReadsTheNumberAtTheRightEnd) {
  const std::pair<std::string, float> cases[] = {{"7 + 8 = 15.00000", 15.0f},
                                                 {"7 + -5.000000", -5.0f},
                                                 {"1/0.00000010= 1.0000000E+0007", 1e7f},
                                                 {"sin(30.00000)=0.5000000", 0.5f}};
  for (const auto& [tape, v] : cases) {
    ui::CalculatorState().display = std::string(46 - tape.size(), ' ') + tape;
    float value = -1;
    uint8_t start = 0;
    ui::ReadDisplayNumber(value, start);
    EXPECT_FLOAT_EQ(value, v) << tape;
    EXPECT_LT(start, ui::kCalcNoNumber) << tape;
  }
  for (const std::string tape : {"7 + ", "5 : 0 = Error", " RCL"}) {
    ui::CalculatorState().display = std::string(46 - tape.size(), ' ') + tape;
    float value = -1;
    uint8_t start = 0;
    ui::ReadDisplayNumber(value, start);
    EXPECT_EQ(start, ui::kCalcNoNumber) << tape;
    EXPECT_EQ(value, 0.0f);
  }
}

TEST_F(Calculator, ChainsWithoutPrecedence) {
  Type("7+8=");
  EXPECT_TAPE_ENDS("7 + 8 = 15.00000");
  Type("=");
  EXPECT_TAPE_ENDS("7 + 8 = 15.00000 = 30.00000");
  Type("5");  // a digit after a result starts a new chain
  EXPECT_TAPE_ENDS("= 30.00000" + kSep + "5");
  EXPECT_EQ(S().accumulator, 0.0f);
  EXPECT_EQ(S().pending, 0);
  Type("2+3*4=");
  EXPECT_TAPE_ENDS(kSep + "52 + 3 * 4 = 220.0000");
  ui::ResetCalculator();
  Type("2+3*4=");
  EXPECT_TAPE_ENDS("2 + 3 * 4 = 20.00000");
}

TEST_F(Calculator, TypingEdits) {
  Type("1,2.5");  // "," is the point; the second point is ignored
  EXPECT_TAPE_ENDS(std::string(41, ' ') + "1.25");
  Type("+");
  const std::string afterPlus = S().display;
  Key(8);  // Backspace after " + " does nothing
  EXPECT_EQ(S().display, afterPlus);
  Type("0");
  Type("0");  // a lone 0 stays one 0
  EXPECT_TAPE_ENDS("1.25 + 0");
  Type("6");  // and a digit replaces it
  EXPECT_TAPE_ENDS("1.25 + 6");
  Type("=");
  Key(8);  // after a result Backspace takes its last digit
  EXPECT_TAPE_ENDS("= 7.25000");
  EXPECT_EQ(S().resultShown, 0);
  Type("5+");  // and the result may be edited further
  EXPECT_EQ(S().accumulator, 7.250005f);
}

TEST_F(Calculator, FunctionsInDegreeMode) {
  struct Case {
    const char* number;
    int16_t button;
    const char* tail;
    float accumulator;
  };
  const Case cases[] = {
      {"30", 21, "sin(30.00000)=0.5000000", 0.5f},
      {"45", 23, "tan(0.7853982)=1.000000", 1.0f},
      {"1", 26, "acos(1.000000)=0.00000573", 5.7295778e-06f},
      {"2.5", 25, "asin(0.5000000)=30.00000", 30.0f},
      {"0", 19, "1/0.00000010= 1.0000000E+0007", 1e7f},
      {"9", 18,
       "\xFB"
       "9.000000=3.000000",
       3.0f},
      {"3", 17, "3.000000\xFD=9.000000", 9.0f},
  };
  for (const Case& c : cases) {
    ui::ResetCalculator();
    Type(c.number);
    ui::CalcButtonAction(c.button);
    EXPECT_TAPE_ENDS(c.tail);
    EXPECT_NEAR(S().accumulator, c.accumulator, std::abs(c.accumulator) * 1e-5) << c.tail;
    EXPECT_EQ(S().pending, c.button);
    EXPECT_EQ(S().resultShown, 1);
  }
  // The function's result is what "=" shows; an exponent form reads back whole.
  Type("=");
  EXPECT_TAPE_ENDS("= 9.000000");
  ui::ResetCalculator();
  Type("0");
  Key(177);  // Alt+1: 1/X
  ui::CalcButtonAction(36);
  EXPECT_EQ(S().result, " 1.0000000E+0007");
}

TEST_F(Calculator, PlusMinusNegatesOnlyTheLastNumber) {
  Type("7+5");
  Key(214);  // Alt+V
  EXPECT_TAPE_ENDS("7 + -5.000000");
  EXPECT_EQ(S().pending, 13);
  EXPECT_EQ(S().accumulator, 7.0f);
  Type("=");
  EXPECT_TAPE_ENDS("= 2.000000");
}

TEST_F(Calculator, MemoryAndClear) {
  Type("5M");  // STO
  EXPECT_EQ(S().memory, 5.0f);
  Type("+R");  // RCL
  EXPECT_TAPE_ENDS("5 +  RCL5.000000");
  Type("=");
  EXPECT_TAPE_ENDS("= 10.00000");
  Key(25);  // Ctrl+Y: Clr
  EXPECT_EQ(S().memory, 0.0f);
  EXPECT_EQ(S().display, " Quorvel" + std::string(37, ' ') + "0");
  Type("R");
  EXPECT_TAPE_ENDS(" RCL0.00000000");
}

TEST_F(Calculator, DivisionByZeroAndOverflowReportAnError) {
  const char* const faults[] = {"5:0=", "5:0:", "99999999999999999999*99999999999999999999="};
  for (const char* keys : faults) {
    ui::ResetCalculator();
    Type(keys);
    EXPECT_TAPE_ENDS(" = Error");
    EXPECT_EQ(S().accumulator, 0.0f) << keys;
    EXPECT_EQ(S().pending, 0);
    EXPECT_EQ(S().newEntry, 1);
    EXPECT_EQ(S().resultShown, 1);
  }
  ui::ResetCalculator();
  Type("99999999999999999999");
  Key(209);  // Alt+Q: the square leaves the float range
  EXPECT_TAPE_ENDS("99999999999999999999 = Error");
  ui::CalcButtonAction(36);
  EXPECT_EQ(S().result, "");
  Type("6*2=");  // still usable
  EXPECT_TAPE_ENDS("Error" + kSep + "6 * 2 = 12.00000");
}

TEST_F(Calculator, LoopByKeysAndClicks) {
  struct Case {
    const char* script;
    const char* result;
    std::string display;  // its tail
  };
  const std::string blanks45(45, ' ');
  const std::string greeting = " Quorvel" + std::string(37, ' ');
  // A typed key still waiting would meet the click in one pass, so text
  // before a click waits until it is read; a click that follows another
  // moves there first, as a hand does.
  const Case cases[] = {
      {"text 7+8=\nkey F1\n", "15.00000", "7 + 8 = 15.00000"},
      {"text 7+8=\nkey Alt+R\n", "15.00000", "= 15.00000"},
      {"text 7+\nwait 50\nclick 384 141\n", "", "7 + "},
      {"text 7\nkey Esc\n", "", blanks45 + "7"},
      {"text 7\nwait 50\nclick 500 300 right\n", "", blanks45 + "7"},
      {"text 12\nkey N\n", "", "12"},
      // A first click on a button other than 32 leaves the greeting standing.
      {"click 100 54\ntext 5\nkey F1\n", "5.000000", "rvel" + std::string(37, ' ') + "0 + 5"},
      {"click 384 112\n", "", greeting + "0"},
      {"click 324 141\ntext 5\nkey F1\n", "5.000000", blanks45 + "5"},
      // The same operator typed leaves fresh set: the digit blanks the tape.
      {"text +5\nkey F1\n", "5.000000", blanks45 + "5"},
      {"click 16 54\nmove 44 141\nclick 44 141\nmove 16 141\nclick 16 141\nkey F1\n", "1.000000",
       blanks45.substr(2) + "1.0"},
      {"click 420 170\ntext 3\nkey F1\n", "3.000000", blanks45 + "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), c.result) << c.script;
    EXPECT_TAPE_ENDS(c.display);
  }
}

TEST_F(Calculator, ShowsTheGreetingAndRestoresTheScreen) {
  Start("key F9\nkey Esc\n");
  platform::Surface& s = platform::Host().Screen();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      s.px[size_t(y) * size_t(s.width) + size_t(x)] = uint32_t(x * 977 + y * 131) & 0xFFFFFF;
  const platform::Surface before = s;
  std::string result = "unset";
  ui::RunCalculator(result);
  EXPECT_EQ(gSeenDisplay, " Quorvel" + std::string(37, ' ') + "0");
  EXPECT_EQ(result, "");
  int differing = 0;
  for (size_t i = 0; i < s.px.size(); ++i) differing += s.px[i] != before.px[i];
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(core::CursorMode, 2);
}

// The pi key shows the pi sign: a bar over two legs. Its caption code (227
// in the DOS code page) would show as a pilcrow through the code page of the
// drawing layer, which has no pi.
TEST_F(Calculator, PiKeyShowsThePiSign) {
  Start("key F9\nkey Esc\n");
  static platform::Surface seen;
  core::HelpHook = [] { seen = platform::Host().Screen(); };
  std::string result;
  ui::RunCalculator(result);
  ASSERT_GT(seen.width, 0);
  const core::TScreenRect& key = S().buttons[27];  // button 28, in the panel at the screen's corner
  const uint32_t ink = core::ColorOfNumber(274);
  const int cx = (key.left + key.right) / 2, cy = (key.top + key.bottom) / 2;
  auto inked = [&](int x, int y) { return seen.At(x, y) == ink; };
  for (int x = cx - 5; x <= cx + 5; ++x) EXPECT_TRUE(inked(x, cy - 4) && inked(x, cy - 3)) << "bar at " << x;
  for (int y = cy - 2; y <= cy + 4; ++y) {
    EXPECT_TRUE(inked(cx - 3, y) && inked(cx + 2, y)) << "legs at " << y;
    EXPECT_FALSE(inked(cx, y) || inked(cx - 6, y) || inked(cx + 7, y)) << "between and beside the legs at " << y;
  }
}

}  // namespace
