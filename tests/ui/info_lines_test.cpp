/*
 * Tests the info-line helpers: number and bit formatting, the confirmed Esc check, the float,
 * integer and letter-choice field editors, the OK/cancel hit test and the info area drawing. The
 * fixture comes from EditFixture; its Start takes a script of keys, text, clicks, waits and yes/no
 * answers like the other tests here, and Journal returns what was logged. The editor tests each
 * run one scripted field edit and compare the stored value, the exit code and, where it matters,
 * the number of beeps added.
 */
#include "ui/info_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/program_entry.hpp"
#include "ui/edit_fixture.hpp"

namespace {

class InfoLines : public edit_test::EditFixture {};

TEST_F(InfoLines, FormatsNumbersAndBits) {
  struct FloatCase {
    uint8_t width, decimals;
    float x;
    const char* text;
  };
  // Expected results: with width 0 and 3 decimals trailing zeros go ("12.5", "12"), with 2
  // decimals they stay ("7.00"); width 8 pads on the left, and 123456.5 is kept at its real
  // decimals rather than cut.
  const FloatCase floats[] = {
      {0, 3, 12.5f, "12.5"},      {0, 3, 12.0f, "12"},        {3, 3, 12.5f, "12.500"},
      {8, 3, 12.5f, "  12.500"},  {0, 2, 7.0f, "7.00"},       {0, 3, 12.25f, "12.25"},
      {8, 3, 123456.5f, "123456.5"},  // longer than 8: cut
      {0, 3, 1000000.0f, "1000000"},  // trimmed by the real decimals also past 10 characters
      {0, 3, -250000.5f, "-250000.5"},
      {1, 3, 0.0f, "0"},
  };
  for (const auto& c : floats)
    EXPECT_EQ(ui::FloatText(c.width, c.decimals, c.x), c.text) << c.x << " (" << int(c.width) << ", "
                                                               << int(c.decimals) << ")";
  // 2147483647 padded to 12 characters gives two spaces and ten digits, of which only the first
  // ten characters, "  21474836", are kept.
  EXPECT_EQ(ui::LongIntText(2147483647, 12), "  21474836");
  EXPECT_EQ(ui::LongIntText(-5, 0), "-5");
  EXPECT_EQ(ui::SmallIntText(-5, 0), "-5");
  EXPECT_EQ(ui::SmallIntText(7, 3), "  7");
  // Seconds become hours, minutes and seconds: 307 is 5 minutes 7 seconds, and 360000 is 100
  // hours, so the hour part grows to three digits.
  EXPECT_EQ(ui::DurationText(307), "00:05:07");
  EXPECT_EQ(ui::DurationText(360000), "100:00:00");
  // Bits are written highest first; the nibble text shows only the low four bits, so 16 gives
  // "0000".
  EXPECT_EQ(ui::ByteBitsText(5), "(00000101)B");
  EXPECT_EQ(ui::ByteBitsText(0x80), "(10000000)B");
  EXPECT_EQ(ui::NibbleBitsText(16), "0000");
  EXPECT_EQ(ui::NibbleBitsText(9), "1001");
  EXPECT_EQ(ui::YesNoText('O'), "   Text ");
  EXPECT_EQ(ui::YesLetterValue('Y'), 1.0f);
  EXPECT_EQ(ui::YesLetterValue('N'), 0.0f);
}

TEST_F(InfoLines, EscCancelsOnlyWhenConfirmed) {
  // A key other than Esc is taken out of the buffer and gives false, and with nothing waiting the
  // check is false as well.
  core::PushKeyCode('a');
  EXPECT_FALSE(ui::CheckEscCancel());
  EXPECT_EQ(core::KeyBufferCount, 0);
  EXPECT_FALSE(ui::CheckEscCancel());  // nothing waiting

  Start("answer no\nanswer yes\nwait 100000\n");
  core::CommandCode = 317;
  core::IoErrorCode = 0;
  core::PushKeyCode(27);
  // The first answer is "no": nothing is cancelled, IoErrorCode stays 0 and nothing is journaled.
  EXPECT_FALSE(ui::CheckEscCancel());
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_EQ(Journal(), "");
  core::PushKeyCode(27);
  // After "yes" the check reports a cancel, sets IoErrorCode to 1 and journals a line that starts
  // with the command code as "#0317 : ", then the time and the cancel text.
  EXPECT_TRUE(ui::CheckEscCancel());
  EXPECT_EQ(core::IoErrorCode, 1);
  const std::string journal = Journal();
  EXPECT_EQ(journal.rfind("#0317 : ", 0), 0u) << journal;
  EXPECT_NE(journal.find(" h  Abbruch mit Esc-Taste\r\n"), std::string::npos) << journal;
  EXPECT_EQ(journal[10], ':');  // the time of day: "#0317 : hh:mm:ss"
}

TEST_F(InfoLines, NumberFieldsInsistOnAReadableValueInRange) {
  struct Case {
    const char* script;
    float diameter;
    float expected;
    uint8_t exit;
    size_t beeps;
  };
  // Field limits are -20 to 20. Text that is no number is edited again without a beep, also after
  // Esc; a number out of range beeps once and is edited again after Enter but is clamped after
  // Esc; "2+3" is worked out to 5. Ctrl+Y first empties the field.
  const Case cases[] = {
      {"text 7\nkey Enter", 0, 7, 2, 0},
      {"key Ctrl+y\ntext q\nkey Enter\ntext 8\nkey Tab", 0, 8, 2, 0},      // not a number: again
      {"key Ctrl+y\ntext q\nkey Esc\ntext 6\nkey Enter", 0, 6, 2, 0},      // also after Esc
      {"text 50\nkey Enter\ntext 9\nkey Enter", 0, 9, 2, 1},               // out of range: again
      {"text -50\nkey Esc", 0, -20, 3, 0},                                  // Esc: clamped, no beep
      {"text 50\nkey Esc", 0, 20, 3, 0},
      {"key Ctrl+y\ntext W90\nkey Enter", 20, 15.708f, 2, 0},
      {"key Ctrl+y\ntext 90W\nkey Enter", 20, 15.708f, 2, 0},
      {"key Ctrl+y\ntext W90\nkey Enter\ntext 3\nkey Enter", 0, 3, 2, 0},  // no rotary axis
      {"text 2+3\nkey Up", 0, 5, 4, 0},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "\nwait 100000\n");
    SetRotaryDiameter(c.diameter);
    float value = 5;
    uint8_t exitCode = 0;
    const size_t beepsBefore = platform::Host().Beeps().size();
    ui::EditFloatField(value, 3, 6, 20, -20, 3, exitCode);
    EXPECT_NEAR(value, c.expected, 1e-3) << c.script;
    EXPECT_EQ(exitCode, c.exit) << c.script;
    EXPECT_EQ(platform::Host().Beeps().size() - beepsBefore, c.beeps) << c.script;
  }
}

TEST_F(InfoLines, IntegerFieldsKeepTheirRange) {
  // The field allows 0 to 100; 65537 would wrap in 16 bits to 1, inside the range, so the value
  // must be judged before it is narrowed.
  Start("text 70000\nkey Enter\ntext 65537\nkey Enter\ntext 12\nkey Enter\nwait 100000\n");
  int16_t small = 7;
  uint8_t exitCode = 0;
  ui::EditSmallIntField(small, 100, 0, 6, 2, 4, exitCode);  // 70000 and 65537 must not wrap
  EXPECT_EQ(small, 12);
  EXPECT_EQ(exitCode, 2);

  // "1x" is not a number, so the long field is edited again and takes the following 99.
  Start("text 1x\nkey Enter\ntext 99\nkey Enter\nwait 100000\n");
  int32_t big = 5;
  ui::EditLongIntField(big, 1000, -1000, 2, 4, exitCode);
  EXPECT_EQ(big, 99);

  Start("text 50\nkey Enter\nwait 100000\n");
  float clamped = 1;
  // The clamped editor stores 50 as the maximum 10 instead of asking again.
  ui::EditFloatFieldClamped(clamped, 2, 4, 10, 0, 2, exitCode);
  EXPECT_FLOAT_EQ(clamped, 10);
}

TEST_F(InfoLines, LetterChoiceFieldTakesOptionKeys) {
  const std::array<ui::TLetterOption, 6> options = {
      {{'J', "Ja"}, {'N', "Nein"}, {'A', "Auto"}, {0, ""}, {0, ""}, {0, ""}}};
  struct Case {
    const char* script;
    char start, choice;
    uint8_t exit;
  };
  // Expected: a letter among the options selects it, as "a" picks 'A'; "o" picks 'J'; a key
  // matching no option is ignored; Enter ends with 2, Tab and Down with 5, Esc with 3 and F3 with
  // 10, which also sets the choice to 0.
  const Case cases[] = {
      {"key a\nkey Enter", 'J', 'A', 2}, {"key o\nkey Tab", 'N', 'J', 5}, {"key z\nkey Esc", 'N', 'N', 3},
      {"key F3", 'Q', 0, 10},            {"key Down", 'J', 'J', 5},
  };
  for (const Case& c : cases) {
    Start(std::string(c.script) + "\nwait 100000\n");
    char choice = c.start;
    uint8_t exitCode = 0;
    ui::EditLetterChoiceField(choice, options, 2, 4, exitCode);
    EXPECT_EQ(choice, c.choice) << c.script;
    EXPECT_EQ(exitCode, c.exit) << c.script;
  }
}

TEST_F(InfoLines, OkCancelHitExcludesBorders) {
  Start("wait 100\nclick 122 12\nwait 100\nclick 123 13\nwait 100\nclick 60 70\nwait 100000\n");
  // The two buttons share x 122; both run from y 10 to 32.
  ui::TButtonRect ok{1, 100, 10, 122, 32}, cancel{1, 122, 10, 144, 32};
  int32_t line = -1;
  uint8_t code = 0;
  // Repeats the hit test until a line or a code is reported, then waits for the button to come up
  // so the same click is never counted twice.
  const auto waitClick = [&] {
    do {
      line = -1, code = 0;
      ui::HitOkCancelWindow(0, 0, 200, 200, 3, 9, ok, cancel, line, code);
    } while (line < 0 && code == 0);
    ui::WaitMouseRelease();
  };
  waitClick();  // on the common border: a click in the window
  EXPECT_EQ(code, 0);
  EXPECT_EQ(line, 3);
  waitClick();
  EXPECT_EQ(code, 3);
  // A click in the window reports the first line plus its y divided by 16: 3 + 70 / 16 gives 7.
  waitClick();
  EXPECT_EQ(line, 7);  // 3 + 70 div 16
}

TEST_F(InfoLines, InfoLinesClearAndWrite) {
  ui::WriteInfoLine(-2, "Hallo", 261, 274);
  // Writing a line leaves the info area state at 3; the reset sets it back to 0 and paints the
  // area, whose pixel at x 5, y 20 must then be 0xDCDCFF.
  EXPECT_EQ(ui::InfoAreaState, 3);
  ui::ResetInfoArea();
  EXPECT_EQ(ui::InfoAreaState, 0);
  const platform::Surface& s = platform::Host().Screen();
  EXPECT_EQ(s.px[size_t(20 * s.width + 5)] & 0xFFFFFF, 0xDCDCFFu);
  ui::WriteInfoLine(1, "Eingabe", 274, 261);  // dark background: cell text at row 2
  EXPECT_EQ(ui::InfoAreaState, 3);
  core::RepaintFlag = 0;
  // Entering the mark search mode is expected to set CommandCode to 41.
  ui::EnterMarkSearchMode();
  EXPECT_EQ(core::CommandCode, 41);
}

}  // namespace
