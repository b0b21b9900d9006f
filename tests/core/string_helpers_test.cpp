/*
 * Checks the number and short-string helpers. EvaluateNumberText reads simple arithmetic and arc
 * lengths from an angle, using the rotary-axis diameter in the settings image. The integer and
 * float parsers report one-based error positions. The rest covers padding, cutting and copying of
 * short texts, the message buffer, and clipboard conversion through a headless host.
 */
#include "core/string_helpers.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/param_store.hpp"
#include "platform/backend.hpp"

using namespace core;

namespace {

// The rotary-axis diameter as the settings hold it: block 14, bytes 8-11.
void SetRotaryDiameter(float d) {
  // The settings image is created if none exists; the block is read first so only bytes 8-11
  // change.
  if (!ParamImage) ParamImage = std::make_unique<TParamImage>();
  uint8_t block[12] = {};
  ReadParamBlock(14, block, int(sizeof block));
  std::memcpy(block + 8, &d, sizeof d);
  WriteParamBlock(14, block, int(sizeof block));
}

class NumberText : public ::testing::Test {
 protected:
  // Resetting the settings store removes the image, so each test starts without one.
  void TearDown() override { ResetParamStoreState(); }
};

TEST_F(NumberText, EvaluatesLeftToRightWithDegreeMode) {
  constexpr int kAnyError = -1;  // a non-zero error position, wherever it points
  struct Case {
    const char* text;
    float diameter;
    float value;
    int errorPos;
  };
  // Operators apply left to right: "2+3*4" gives (2+3)*4 = 20. An arc of W90 on diameter 20 is
  // 20·π·90/360 ≈ 15.708. An error position of 255 marks text with no number at all.
  const Case cases[] = {
      {"2+3*4", 20, 20, 0},       // no precedence
      {"12,5", 20, 12.5f, 0},     // comma for point
      {"10/4", 20, 2.5f, 0},      {"9:3", 20, 3, 0},
      {"2x3", 20, 6, 0},          {"*3", 20, 3, 0},  // the first value becomes the total
      {"-5", 20, -5, 0},          {"1e2", 20, 100, 0},
      {"abc", 20, 0, 255},        {"", 20, 0, 255},
      {"1.2.3", 20, 0, kAnyError},
      {"12a34", 20, 34, 0},       // other characters discard what was gathered
      {"W90", 20, 15.708f, 0},    // arc of 90 degrees on a circle of diameter 20
      {"90W", 20, 15.708f, 0},    // the number right before the W is an angle too
      {"W90+90", 20, 31.416f, 0}, // each value converted once
      {"w90", -20, 15.708f, 0},   // the diameter's size counts
      {"90+10", 20, 100, 0},      // no W, no conversion
      {"W90", 0, 0, kAnyError},   // no diameter: no arc length
      {"90W+5", 0, 0, kAnyError}, // ... and a later number does not clear it
      {"10/0", 20, 0, kAnyError}, {"10/0+5", 20, 0, kAnyError},
  };
  for (const Case& c : cases) {
    SetRotaryDiameter(c.diameter);
    // -7 is no result any case expects, so a call that never writes the position fails.
    int16_t errorPos = -7;
    const float v = EvaluateNumberText(c.text, errorPos);
    EXPECT_NEAR(v, c.value, 1e-3) << c.text << " D=" << c.diameter;
    if (c.errorPos == kAnyError) {
      EXPECT_NE(errorPos, 0) << c.text;
    } else {
      EXPECT_EQ(errorPos, c.errorPos) << c.text << " D=" << c.diameter;
    }
  }
}

TEST_F(NumberText, WithoutSettingsImageADegreeIsAnError) {
  int16_t errorPos = 0;
  // With no settings image there is no diameter, so W90 yields 0 and points at position 1.
  EXPECT_EQ(EvaluateNumberText("W90", errorPos), 0);
  EXPECT_EQ(errorPos, 1);
}

TEST(ParseNumbers, ConvertsAsTheStandardConversionAndPointsAtTheFault) {
  struct IntCase {
    const char* text;
    int32_t value;
    int16_t errorPos;
  };
  // Positions count from 1: "12a" points at the a (3), an empty text at 1, the trailing blank in
  // "1 " at 2, and the overflowing 2147483648 at its tenth digit.
  const IntCase ints[] = {{"12", 12, 0},          {"  -7", -7, 0},          {"+3", 3, 0},
                          {"12a", 0, 3},          {"", 0, 1},               {"-", 0, 2},
                          {"1 ", 0, 2},           {"- 5", 0, 2},            {"2147483647", 2147483647, 0},
                          {"2147483648", 0, 10},  {"-2147483648", INT32_MIN, 0}};
  for (const IntCase& c : ints) {
    int16_t errorPos = -1;
    EXPECT_EQ(ParseInteger(c.text, errorPos), c.value) << c.text;
    EXPECT_EQ(errorPos, c.errorPos) << c.text;
  }
  struct FloatCase {
    const char* text;
    float value;
    int16_t errorPos;
  };
  // "1e-50" underflows to 0 without error, while "1e39" overflows and points one past its last
  // character. A comma is no decimal point here.
  const FloatCase floats[] = {{"1.5e3", 1500, 0}, {" -.5", -0.5f, 0}, {"5.", 5, 0},      {"2E-1", 0.2f, 0},
                              {"1e-50", 0, 0},    {"1.2.3", 0, 4},    {"1e", 0, 3},      {"1e+", 0, 4},
                              {".", 0, 1},        {"1e39", 0, 5},     {"inf", 0, 1},     {"12,5", 0, 3}};
  for (const FloatCase& c : floats) {
    int16_t errorPos = -1;
    EXPECT_FLOAT_EQ(ParseFloat(c.text, errorPos), c.value) << c.text;
    EXPECT_EQ(errorPos, c.errorPos) << c.text;
    // ParseFloatValue must return the same values; its error position is not checked.
    EXPECT_FLOAT_EQ(ParseFloatValue(c.text, errorPos), c.value) << c.text;
  }
}

TEST(ShortStrings, PadCutTrimAndCopy) {
  EXPECT_EQ(PadTextLeft("12", 5), "   12");
  // Padding never shortens a text longer than the width.
  EXPECT_EQ(PadTextRight("1234567", 5), "1234567");
  EXPECT_EQ(PadTextRight("ab", 4), "ab  ");
  EXPECT_EQ(PadTextLeft("1234567", 5), "1234567");
  EXPECT_EQ(BlankString(3), "   ");
  // Blank strings are capped at 255 characters.
  EXPECT_EQ(BlankString(300).size(), 255u);
  EXPECT_EQ(StripLeadingBlanks("  a b "), "a b ");

  std::string layer = "Layer 1" + std::string(33, ' ');
  // The 40-character name is cut to 19 characters and trailing blanks are then removed. The second
  // name, cut to 16, keeps "Werkzeugtabelle " and loses its blank.
  CutAndTrimText(layer, 40, 19);
  EXPECT_EQ(layer, "Layer 1");
  std::string longName = "Werkzeugtabelle und mehr";
  CutAndTrimText(longName, 40, 16);
  EXPECT_EQ(longName, "Werkzeugtabelle");

  // Start positions count from 1 and a start of 0 acts as 1. A start past the end or a negative
  // count gives an empty text.
  EXPECT_EQ(CopySubstring("Hallo", 2, 3), "all");
  EXPECT_EQ(CopySubstring("Hallo", 4, 10), "lo");
  EXPECT_EQ(CopySubstring("Hallo", 0, 2), "Ha");
  EXPECT_EQ(CopySubstring("Hallo", 6, 1), "");
  EXPECT_EQ(CopySubstring("Hallo", 2, -1), "");

  std::string t = "abc";
  SetTextLength(t, 5);
  EXPECT_EQ(t.size(), 5u);
  SetTextLength(t, 1);
  EXPECT_EQ(t, "a");
}

TEST(ShortStrings, UpperCaseGermanKeepsSharpS) {
  std::string t = "f\xFCr \xE4\xF6 \xDF z";  // Windows-1252: für äö ß z
  UpperCaseGerman(t);
  EXPECT_EQ(t, "F\xDCR \xC4\xD6 \xDF Z");
}

TEST(ShortStrings, CutToPixelWidthLeavesTheLongestFittingStart) {
  const std::string text = "Engraving depth in millimetres";
  for (int width : {0, 40, 100, 1000}) {
    const std::string cut = CutTextToPixelWidth(text, width);
    // Each cut must be a prefix of the text that fits the width, and one more character must not
    // fit.
    EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
    EXPECT_LE(LabelTextWidth(cut), width);
    if (cut.size() < text.size()) {
      EXPECT_GT(LabelTextWidth(text.substr(0, cut.size() + 1)), width) << width;
    }
  }
}

TEST(MessageBuffer, AppendCutsAtTheBuffersEnd) {
  TMessageBuffer buffer{};
  int32_t position = 0;
  AppendMessageText(buffer, position, "Hallo ");
  AppendMessageText(buffer, position, "Welt");
  // The position is the text's length after both appends: 6 + 4 = 10.
  EXPECT_EQ(position, 10);
  EXPECT_EQ(MessageBufferText(buffer), "Hallo Welt");

  position = 10;
  AppendMessageText(buffer, position, std::string(990, 'y'));
  EXPECT_EQ(position, 1000);
  // Only 23 of the 100 characters fit, so the position stops at 1023 and the last byte stays the
  // terminating zero.
  AppendMessageText(buffer, position, std::string(100, 'x'));
  EXPECT_EQ(position, 1023);
  EXPECT_EQ(buffer[1022], 'x');
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(MessageBufferText(buffer).size(), 1023u);

  AppendMessageText(buffer, position, "more");  // full: nothing more
  EXPECT_EQ(position, 1023);
  EXPECT_EQ(buffer[1023], '\0');
}

TEST(Clipboard, ConvertsDosToUtf8AndBack) {
  platform::SetHost(platform::CreateHeadlessBackend(64, 64, ""));
  // Conversion stops at the embedded zero, so "rest" never reaches the clipboard.
  CopyTextToClipboard(std::string("f\x81r 5\xF8") + '\0' + "rest");  // DOS: für 5°, cut at the zero
  EXPECT_EQ(platform::Host().Clipboard(), "f\xC3\xBCr 5\xC2\xB0");

  platform::Host().SetClipboard("Gr\xC3\xB6\xC3\x9F" "e \xE2\x98\x83 \xE2\x82\xAC");  // Größe ☃ €
  // A character with no DOS form is dropped, leaving the two blanks around it next to each other.
  EXPECT_EQ(PasteTextFromClipboard(), "Gr\x94\xE1" "e  \x80");  // DOS ö ß; no snowman

  platform::Host().SetClipboard(std::string(300, 'a'));
  // Pasted text is cut to 255 characters.
  EXPECT_EQ(PasteTextFromClipboard(), std::string(255, 'a'));
  platform::Host().SetClipboard("");
  EXPECT_EQ(PasteTextFromClipboard(), "");
}

}  // namespace
