/*
 * Checks the one-line input helpers: number-list parsing, window placement by a position code, and
 * three input windows driven on a headless screen by scripts of typed text, keys, clicks and
 * answers. Start must run before each window call, because it starts the screen with its script
 * and then sets the view window that the placement cases depend on. TearDown resets the main
 * window, language texts and own windows, so no state passes to the next test.
 */
#include "ui/line_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"

namespace {

class LineInput : public ::testing::Test {
 protected:
  void TearDown() override {
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    ui::ResetOwnWindowsState();
  }

  static void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ViewWindow = {1, 40, 56, core::ScreenMaxX, core::ScreenMaxY};
  }

  // Collects the indices whose flag is non-zero, in rising order, so a case can compare against a
  // plain sorted list; flags set at 3, 4 and 5 give {3, 4, 5}.
  static std::vector<int> Chosen(const ui::TNumberFlags& flags) {
    std::vector<int> out;
    for (int k = 0; k < ui::kNumberListSize; ++k)
      if (flags[size_t(k)] != 0) out.push_back(k);
    return out;
  }
};

TEST_F(LineInput, ParsesNumberLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> chosen;
  };
  // Spaces and commas both separate, and a dash joins its neighbours even across spaces, so
  // "1-3-5" covers 1 to 5, "-5" sets 5 alone and "5-" sets nothing. 199 is accepted and 200 is
  // not, and a falling range such as "5-2" fails.
  const Case cases[] = {
      {"1,3,7-11 15", true, {1, 3, 7, 8, 9, 10, 11, 15}},
      {"3 - 5", true, {3, 4, 5}},
      {"3- 5", true, {3, 4, 5}},
      {"3 -5", true, {3, 4, 5}},
      {"3 5", true, {3, 5}},
      {"1-3-5", true, {1, 2, 3, 4, 5}},
      {"5-", true, {}},
      {"-5", true, {5}},
      {"3-,5", true, {3, 4, 5}},
      {"  0,199", true, {0, 199}},
      {"", true, {}},
      {"200", false, {}},
      {"65540", false, {}},
      {"5-2", false, {}},
      {"4 5-2", false, {4}},  // flags set before the error stay set
      {"99999999999999", false, {}},
  };
  for (const Case& c : cases) {
    ui::TNumberFlags flags{};
    EXPECT_EQ(ui::ParseNumberList(c.text, flags), c.ok) << c.text;
    EXPECT_EQ(Chosen(flags), c.chosen) << c.text;
  }
}

TEST_F(LineInput, PlacesWindowsByCode) {
  Start("wait 1\n");
  // 640 x 480: centre cell (312, 224); view window from (40, 56).
  struct Case {
    int16_t code, left, top;
  };
  // Codes 1 to 9 form a three by three grid with lefts 40, 248 and 520 and tops 48, 176 and 400;
  // code 0 lands where code 5 does.
  const Case cases[] = {{1, 40, 48}, {2, 248, 48}, {3, 520, 48}, {4, 40, 176}, {5, 248, 176},
                        {6, 520, 176}, {7, 40, 400}, {8, 248, 400}, {9, 520, 400}, {0, 248, 176}};
  for (const Case& c : cases) {
    int16_t left = -1, top = -1;
    ui::PlaceWindowByCode(c.code, 115, 70, left, top);
    EXPECT_EQ(left, +c.left) << c.code;
    EXPECT_EQ(top, +c.top) << c.code;
  }
}

// A list that cannot be read is said in the language of the program's texts.
TEST_F(LineInput, NumberListWindowRunsUntilOkOrCancel) {
  struct Case {
    const char* script;
    uint8_t exitCode;
    std::vector<int> chosen;
    const char* texts;
    const char* warning;  // "" none
  };
  const Case cases[] = {
      {"text 1,3,7-11 15\nkey F1\n", 2, {1, 3, 7, 8, 9, 10, 11, 15}, "TRUV_DE.TX0", ""},
      // Enter keeps the window open; a new pass replaces the text
      {"text 5\nkey Enter\ntext 6\nkey F1\n", 2, {6}, "TRUV_DE.TX0", ""},
      {"key F1\n", 2, {}, "TRUV_DE.TX0", ""},
      {"text 5\nkey Esc\n", 3, {}, "TRUV_DE.TX0", ""},
      {"text 200\nkey F1\nanswer ok\n", 3, {}, "TRUV_DE.TX0", "Fehler in der Zahleneingabe!"},
      {"text 5-2\nkey F1\nanswer ok\n", 3, {}, "TRUV_EN.TX0", "Error in the number entry!"},
  };
  for (const Case& c : cases) {
    Start(c.script);
    // Each case reopens its own text file, so the warning comes in that file's language, and the
    // last box text is cleared so an earlier warning cannot pass.
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + c.texts));
    core::LastMessageBoxText.clear();
    ui::TNumberFlags flags;
    // All flags start at 1, so a case can show that Esc or a failed parse leaves every flag
    // cleared and an accepted list keeps only its own numbers.
    flags.fill(1);
    uint8_t exitCode = 0;
    ui::InputNumberList("Nummern", "z.B. 1,3,7-11", flags, 5, 30, exitCode);
    EXPECT_EQ(exitCode, c.exitCode) << c.script;
    EXPECT_EQ(Chosen(flags), c.chosen) << c.script;
    EXPECT_EQ(core::LastMessageBoxText, c.warning) << c.script;
  }
}

TEST_F(LineInput, OkPictureClickEndsAndFilterRejects) {
  // A click on the "OK" picture: the window is centred at (184, 176), 256 wide.
  Start("text 12\nwait 100\nclick 402 190\n");
  std::string text;
  uint8_t exitCode = 0;
  ui::RunLineInputWindow("Titel", "Wert", text, 0, 5, 30, exitCode);
  // Exit code 8 marks a click on the OK picture; F1 gives 2, and Esc or a rejected list gives 3.
  EXPECT_EQ(exitCode, 8);
  EXPECT_EQ(text, "12");

  // A character outside the set reopens the window with the same text.
  Start("text abx\nkey F1\nkey Backspace\nkey F1\n");
  text.clear();
  // With the set "abc", the x is refused and the window comes back holding "abx"; Backspace drops
  // the x, and the second F1 is taken.
  ui::RunFilteredLineInput("Titel", "Wert", text, 20, 0, "abc", 5, 30, exitCode);
  EXPECT_EQ(exitCode, 2);
  EXPECT_EQ(text, "ab");

  Start("text abc\nkey Esc\n");
  text = "alt";
  ui::RunFilteredLineInput("Titel", "Wert", text, 2, 0, "", 5, 30, exitCode);
  EXPECT_EQ(exitCode, 3);
  // A limit of 2 cuts the starting text to "al", and Esc keeps that text while dropping the typed
  // "abc".
  EXPECT_EQ(text, "al");
}

}  // namespace
