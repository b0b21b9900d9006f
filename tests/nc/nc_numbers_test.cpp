// The number syntaxes, resolutions and axis words of the controllers'
// profiles, formed on a run context without a program around it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"

namespace {

using core::TPathRecord;

struct TRun {
  explicit TRun(int controller) {
    c->ControllerType = uint8_t(controller);
    c->Dialect = nc::DialectOf(controller);
    c->Settings = core::DefaultNcSettings();
  }
  // The rotary axis on Y, letter A, around a part of 50 mm, as the driver
  // sets it from the default options.
  void Rotary() {
    c->Settings.RotaryDiameter = 50.0f;
    c->RotaryFactor = float(57.29577951308232 / 50.0 * 2.0);
    c->RotaryOutput = true;
    c->ReplacedAxis = 2;
    c->RotaryAxisLetter = 1;
    c->MazakRotary = c->Dialect->mazakRotary;
  }
  std::string Number(float x) { return nc::NcNumberText(*c, x).Str(); }
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
};

TEST(NcDialectProfiles, EveryControllerHasOneAndWritesPrograms) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    ASSERT_NE(nc::DialectOf(n), nullptr) << n;
    EXPECT_TRUE(nc::DialectWritesPrograms(*nc::DialectOf(n))) << n;
  }
  EXPECT_EQ(nc::DialectOf(-1), nullptr);
  EXPECT_EQ(nc::DialectOf(core::kControllerCount), nullptr);
}

// Each rule over the same values. 123456.007 is longer than most fields:
// it keeps its whole part and the rule's own form, never a cut "123456.".
TEST(NcNumbers, EveryRuleOverOneTableOfValues) {
  static constexpr float values[] = {12.0f, 12.5f, 12.345f, 0.0f,     -0.05f,   -0.3f,
                                     0.0125f, 12.7f, 25.4f, 50.8f, -0.0004f, 123456.007f};
  const struct {
    std::vector<int> controllers;
    const char* want[std::size(values)];
  } rules[] = {
      {{0, 5, 12, 44},
       {"12", "12.5", "12.345", "0", "-0.05", "-0.3", "0.013", "12.7", "25.4", "50.8", "0", "123456"}},
      {{33, 4, 104},
       {"12.", "12.5", "12.345", "0.", "-0.05", "-0.3", "0.013", "12.7", "25.4", "50.8", "0.", "123456."}},
      {{42},
       {"12.0", "12.5", "12.345", "0.0", "-0.05", "-0.3", "0.013", "12.7", "25.4", "50.8", "0.0", "123456.0"}},
      {{23},
       {"12.0", "12.5", "12.345", "0.0", "-0.05", "-0.3", "0.013", "12.7", "25.4", "50.8", "0.0", "123456.0"}},
      {{25, 45, 81},
       {"12.", "12.5", "12.345", "0.", "-0.05", "-0.3", "0.0125", "12.7", "25.4", "50.8", "-0.0004", "123456.0078"}},
      {{26},
       {"12.0", "12.5", "12.345", "0.0", "-0.05", "-0.3", "0.0125", "12.7", "25.4", "50.8", "-0.0004",
        "123456.0078"}},
      {{31},
       {"12.00", "12.50", "12.35", "0.00", "-0.05", "-0.30", "0.01", "12.70", "25.40", "50.80", "0.00", "123456.01"}},
      {{48}, {"12", "12.5", "12.345", "0", "-0.05", "-0.3", "0.013", "12.7", "25.4", "50.8", "0", "123456"}},
      {{80},
       {"0.4724", "0.4921", "0.486", "0", "-0.002", "-0.0118", "0.0005", "0.5", "1", "2", "0", "4860.4727"}},
      {{87},
       {"+12000", "+12500", "+12345", "+0", "-50", "-300", "+13", "+12700", "+25400", "+50800", "+0",
        "+123456008"}},
      // The product is a 32-bit float before it is rounded: 12.5 stays a half.
      {{9, 106},
       {"12000", "12500", "12345", "0", "-50", "-300", "12", "12700", "25400", "50800", "0", "123456008"}},
  };
  for (const auto& rule : rules)
    for (int controller : rule.controllers) {
      TRun run(controller);
      for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(run.Number(values[i]), rule.want[i]) << "controller " << controller << ", " << values[i];
      EXPECT_FALSE(run.c->InvalidNumber);
    }
}

// Long numbers lose their decimals from the back, never digits of the
// whole part; the rule's form stays.
TEST(NcNumbers, NumbersLongerThanTheirFieldKeepTheWholePart) {
  const struct {
    int controller;
    float x;
    const char* want;
  } cases[] = {
      {48, -1234.567f, "-1234.56"},  // 48 never writes more than 8 characters
      {48, 99999.99f, "99999.99"},   {48, 1234567.5f, "1234567"},   {23, 1234567.5f, "1234567.5"},
      {23, 12345678.0f, "12345678.0"}, {26, 12345678.0f, "12345678.0"}, {25, 12345678.0f, "12345678."},
      {80, 12345678.0f, "486050.315"},
      {25, -0.00004f, "0."},  {26, -0.00004f, "0.0"},  // rounded to zero: never "-0." {31, 12345678.0f, "12345678.00"}, {0, -12345.678f, "-12345.67"},
  };
  for (const auto& tc : cases) {
    TRun run(tc.controller);
    EXPECT_EQ(run.Number(tc.x), tc.want) << "controller " << tc.controller << ", " << tc.x;
  }
  for (float x : {-1234.567f, 99999.99f, 123456.7f, -0.123f, 12.345f}) EXPECT_LE(TRun(48).Number(x).size(), 8u) << x;
}

// Every controller's text read back gives the value within the last digit
// its rule writes, and a value that rounds to zero carries no minus sign.
TEST(NcNumbers, EveryControllersTextReadsBackAsItsValue) {
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);  // -1..1
  };
  for (int controller = 0; controller < core::kControllerCount; ++controller) {
    TRun run(controller);
    const nc::TNcDialect& d = *run.c->Dialect;
    const bool micrometres = d.NumberText == nc::AppendMicrometres || d.NumberText == nc::AppendSignedMicrometres;
    const bool rule = d.NumberText == nc::AppendRuleNumber;
    const double unit = micrometres ? 0.001 : rule ? d.numberRule.millimetresPerUnit : 1.0;
    const double step = micrometres ? 0.001 : rule ? std::pow(10.0, -d.numberRule.decimals) * unit : 0.001;
    const double cut = rule && d.numberRule.limit != 0 ? 0.01 : 0.0;  // decimals beyond the limit are cut
    for (int i = 0; i < 2000; ++i) {
      const float x = next() * (i % 4 == 0 ? 0.01f : i % 4 == 1 ? 10.0f : 9999.0f);
      const std::string text = run.Number(x);
      const double back = std::strtod(text.c_str(), nullptr) * unit;
      // 9 and 106 round the product as a 32-bit float: one more step of its precision.
      const double product = std::fabs(double(x)) * 1.2e-7;
      EXPECT_LE(std::fabs(back - double(x)), step / 2 + cut + product + 1e-9) << controller << ": " << x << " " << text;
      if (back == 0.0) {
        EXPECT_NE(text[0], '-') << controller << ": " << x << " " << text;
      }
    }
    EXPECT_FALSE(run.c->InvalidNumber) << controller;
  }
}

// Numbers no program can carry give "0" in every syntax and end the run;
// moves to them write no endless or broken words.
TEST(NcNumbers, NumbersNoProgramCarriesInEverySyntax) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1e30f, -3e9f};
  for (int controller = 0; controller < core::kControllerCount; ++controller) {
    for (float x : bad) {
      TRun run(controller);
      const std::string text = run.Number(x);
      EXPECT_TRUE(text == "0" || text == "0." || text == "0.0") << controller << ": " << x << " " << text;
      EXPECT_TRUE(run.c->InvalidNumber) << controller << ": " << x;
      TRun move(controller);
      TPathRecord point{10, x, x, x};
      EXPECT_LE(nc::NcAxisWords(*move.c, point).Size(), 60u) << controller;
      EXPECT_TRUE(move.c->InvalidNumber) << controller << ": " << x;
    }
  }
}

// The fixed forms of arc centres against the same forms written digit by
// digit, over values of every size, halves, zeros and numbers no program
// carries: the trimmed form is the fixed one without trailing zeros.
TEST(NcNumbers, FixedAndTrimmedDecimalsAsWrittenDigitByDigit) {
  const auto byDigits = [](float x, int decimals, bool& valid) {
    const double scaled = double(x) * std::pow(10.0, decimals);
    valid = std::fabs(double(x)) < nc::kLargestNcNumber;
    if (!valid) return std::string("0");
    const int64_t m = int64_t(std::nearbyint(scaled));
    const uint64_t a = uint64_t(m < 0 ? -m : m), unit = uint64_t(std::llround(std::pow(10.0, decimals)));
    std::string fraction = std::to_string(a % unit);
    fraction.insert(0, size_t(decimals) - fraction.size(), '0');
    return (m < 0 ? "-" : "") + std::to_string(a / unit) + (decimals > 0 ? "." + fraction : "");
  };
  uint32_t seed = 777;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
  };
  std::vector<float> values = {0.0f, -0.0f, 0.00005f, -0.00005f, 0.00015f, 0.0005f, -0.0005f, 0.9999f, -0.99995f,
                               999999999.0f, 1e9f, 1e30f, std::nanf(""), -std::numeric_limits<float>::infinity()};
  for (int i = 0; i < 20000; ++i) values.push_back(next() * std::pow(10.0f, float(i % 11 - 4)));
  TRun fixed(0), trimmed(0);
  for (float x : values) {
    for (int decimals : {3, 4}) {
      fixed.c->InvalidNumber = trimmed.c->InvalidNumber = false;
      bool valid = false;
      const std::string want = byDigits(x, decimals, valid);
      nc::TNcText f, t;
      nc::AppendFixedDecimals(*fixed.c, f, x, decimals);
      nc::AppendTrimmedDecimals(*trimmed.c, t, x, decimals);
      EXPECT_EQ(f.Str(), want) << x << " " << decimals;
      std::string cut = valid ? want : "";
      while (!cut.empty() && cut.back() == '0' && cut.find('.') != std::string::npos) cut.pop_back();
      if (!cut.empty() && cut.back() == '.') cut.pop_back();
      EXPECT_EQ(t.Str(), cut) << x << " " << decimals;
      EXPECT_EQ(fixed.c->InvalidNumber, !valid) << x;
      EXPECT_EQ(trimmed.c->InvalidNumber, !valid) << x;
    }
  }
}

TEST(NcNumbers, ResolutionRoundsHalvesToEven) {
  const struct {
    int controller;
    float x, want;
  } cases[] = {
      {0, 0.0625f, 0.062f},      {0, 0.1875f, 0.188f},      {0, -0.0625f, -0.062f},    {0, 12.3456f, 12.346f},
      {12, 0.0625f, 0.062f},     {25, 0.03125f, 0.0312f},   {25, 0.09375f, 0.0938f},   {26, 0.03125f, 0.0312f},
      {45, 12.34567f, 12.3457f}, {80, 0.09375f, 0.0938f},   {81, -0.03125f, -0.0312f}, {48, 0.125f, 0.12f},
      {48, 0.375f, 0.38f},       {48, 1.234f, 1.23f},
  };
  for (const auto& tc : cases) {
    TRun run(tc.controller);
    EXPECT_EQ(nc::RoundToControllerResolution(*run.c, tc.x), tc.want) << "controller " << tc.controller << ", " << tc.x;
  }
}

constexpr float kNone = nc::kNotWritten;

// One move each: (controller, rotary axis, last position, point) -> words
// and the last position afterwards. Points carry depths (positive down).
TEST(NcAxisWords, ModalWordsOfEveryKindOfController) {
  const struct {
    int controller;
    bool rotary;
    TPathRecord last, point;
    const char* want;
    TPathRecord wantLast;
  } cases[] = {
      // The first move of a run writes X and Y, Z only when it is not 0.
      {0, false, {0, kNone, kNone, 0}, {10, 1, 2, 0}, " X1 Y2", {0, 1, 2, 0}},
      {0, false, {0, kNone, kNone, 0}, {10, 1, 2, 0.5f}, " X1 Y2 Z-0.5", {0, 1, 2, 0.5f}},
      {0, false, {0, 1, 2, 0.5f}, {10, 1, 2, 0.5f}, "", {0, 1, 2, 0.5f}},
      {0, false, {0, 1, 2, 0.5f}, {10, 1, 2.0004f, 0.7f}, " Z-0.7", {0, 1, 2, 0.7f}},
      // All three axes, unless the point is within a micrometre of the last.
      {9, false, {0, 1, 2, 0.5f}, {10, 1.0009f, 1.9991f, 0.5f}, "", {0, 1, 2, 0.5f}},
      {9, false, {0, 1, 2, 0.5f}, {10, 1.5f, 2, 0.5f}, " X1500 Y2000 Z-500", {0, 1.5f, 2, 0.5f}},
      {106, false, {0, 1, 2, 0.5f}, {10, 1, 2, 0.502f}, " X1000 Y2000 Z-502", {0, 1, 2, 0.502f}},
      {12, false, {0, 1, 2, 0.5f}, {10, 1, 2, 0.5f}, "", {0, 1, 2, 0.5f}},
      {12, false, {0, 1, 2, 0.5f}, {10, 1, 2.5f, 0.5f}, " X1 Y2.5 Z-0.5", {0, 1, 2.5f, 0.5f}},
      {31, false, {0, 1, 2, 0.5f}, {10, 1, 2, 0.5f}, " X1.00 Y2.00 Z0.50", {0, 1, 2, 0.5f}},
      // The robot's position list.
      {44, false, {0, 0, 0, 0}, {10, 1.5f, 2, 0.5f}, "X 1.5, Y 2, Z -0.5", {0, 1.5f, 2, 0.5f}},
      {44, false, {0, 1.5f, 2, 0}, {10, 1.5f, 2, 0.5f}, "Z -0.5", {0, 1.5f, 2, 0.5f}},
      {44, false, {0, 1.5f, 0, 0}, {10, 1.5f, 2, 0.5f}, "Y 2, Z -0.5", {0, 1.5f, 2, 0.5f}},
      // The rotary axis replaces Y: 10 mm around 50 mm are 22.918 degrees.
      {0, true, {0, kNone, kNone, 0}, {10, 1, 10, 0}, " X1 A22.918", {0, 1, 10, 0}},
      {18, true, {0, 0, 0, 0}, {10, 1, 10, 0.5f}, " X1 Z-0.5 A22.918", {0, 1, 10, 0.5f}},
      {18, false, {0, 0, 0, 0}, {10, 1, 10, 0.5f}, " X1 Y10 Z-0.5", {0, 1, 10, 0.5f}},
      {1, true, {0, 1, 10, 0}, {10, 2, 10, 0}, " X2 A22.918", {0, 2, 10, 0}},
      {1, false, {0, 1, 10, 0}, {10, 2, 10, 0}, " X2", {0, 2, 10, 0}},
      // The Mazak lathe: along the part is Z, the depth X, the turn " H" by increments.
      {32, true, {0, 0, 0, 0}, {10, 1, 10, 0.5f}, " Z1. H-22.918 X-0.5", {0, 1, 10, 0.5f}},
      {32, true, {0, 1, 10, 0.5f}, {10, 1, 10.0004f, 0.5f}, "", {0, 1, 10, 0.5f}},
      {32, false, {0, 0, 0, 0}, {10, 1, 10, 0.5f}, " X1. Y10. Z-0.5", {0, 1, 10, 0.5f}},
      // Letters, signs and order of the machines with other axes.
      {11, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X-1 Z2 Y-0.5", {0, 1, 2, 0.5f}},
      {74, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " Z1 Y-2 X-0.5", {0, 1, 2, 0.5f}},
      {100, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1 Z2 Z-0.5", {0, 1, 2, 0.5f}},
      {102, false, {0, 0, 0, 0}, {10, 1, 10, 0.5f}, " Z1 C22.918 X49.5", {0, 1, 10, 0.5f}},
      {103, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X2 C2 Z-0.5", {0, 1, 2, 0.5f}},
      // Depths written positive; no Z at all, but remembered.
      {25, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1. Y2. Z0.5", {0, 1, 2, 0.5f}},
      {45, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1. Y2. Z0.5", {0, 1, 2, 0.5f}},
      {81, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1. Y2. Z0.5", {0, 1, 2, 0.5f}},
      {38, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1. Y2.", {0, 1, 2, 0.5f}},
      {38, false, {0, 1, 2, 0.5f}, {10, 1, 2, 0.7f}, "", {0, 1, 2, 0.7f}},
      {93, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1 Y2", {0, 1, 2, 0.5f}},
      // The D word of the tool (7) behind the Z word.
      {87, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X+1000 Y+2000 Z-500 D+07", {0, 1, 2, 0.5f}},
      // The depth as power: 15000 per millimetre, clamped to 0..1 mm.
      {107, false, {0, 0, 0, 0}, {10, 1, 2, 0.5f}, " X1 Y2 S7500", {0, 1, 2, 0.5f}},
      {111, false, {0, 1, 2, 0.5f}, {10, 1, 2, 1.2f}, " S15000", {0, 1, 2, 1.2f}},
      {111, false, {0, 1, 2, 0.5f}, {10, 1, 2, -0.1f}, " S0", {0, 1, 2, -0.1f}},
      // Resolutions: hundredths for 48, inches of four decimals for 80.
      {48, false, {0, 0, 0, 0}, {10, 1.234f, 2.004f, 0}, " X1.23 Y2", {0, 1.23f, 2, 0}},
      {80, false, {0, 0, 0, 0}, {10, 12.7f, 25.4f, 0.25f}, " X0.5 Y1 Z-0.0098", {0, 12.7f, 25.4f, 0.25f}},
  };
  // The common words have a road of their own: the general one must agree.
  for (bool general : {false, true})
    for (const auto& tc : cases) {
      TRun run(tc.controller);
      nc::TNcDialect profile = *run.c->Dialect;
      if (general) {
        profile.plainAxisWords = false;
        run.c->Dialect = &profile;
      }
      if (tc.rotary) run.Rotary();
      run.c->Settings.RotaryDiameter = 50.0f;
      run.c->RotaryFactor = float(57.29577951308232 / 50.0 * 2.0);  // 102 turns its C without the rotary run
      run.c->ActiveToolNumber = 7;
      run.c->LastOutputPosition = tc.last;
      TPathRecord point = tc.point;
      const std::string words = nc::NcAxisWords(*run.c, point).Str();
      const TPathRecord last = run.c->LastOutputPosition, want = tc.wantLast;
      const std::string where = "controller " + std::to_string(tc.controller) + (tc.rotary ? " rotary " : " ") +
                                (general ? "general " : "") + words;
      EXPECT_EQ(words, tc.want) << where;
      EXPECT_EQ(+last.x, +want.x) << where;
      EXPECT_EQ(+last.y, +want.y) << where;
      EXPECT_EQ(+last.z, +want.z) << where;
    }
  for (int n : {9, 11, 18, 25, 31, 32, 38, 44, 74, 87, 93, 100, 102, 103, 107, 111})
    EXPECT_FALSE(nc::DialectOf(n)->plainAxisWords) << n;
  for (int n : {0, 1, 5, 23, 33, 48, 80}) EXPECT_TRUE(nc::DialectOf(n)->plainAxisWords) << n;
}

TEST(NcAxisWords, ARotaryAxisWithoutLetterWritesNoWordForItsAxis) {
  TRun run(0);
  run.Rotary();
  run.c->RotaryAxisLetter = 4;
  TPathRecord point{10, 1, 10, 0};
  EXPECT_EQ(nc::NcAxisWords(*run.c, point).Str(), " X1");
}

TEST(NcAxisWords, FiveAxisControllersWriteAngleWordsWithTheirSigns) {
  for (int controller : {39, 108}) {
    TRun run(controller);
    run.c->BFactor = -1.0f;
    run.c->CFactor = 1.0f;
    const TPathRecord angles{10, 1.5707964f, 0.7853982f, 0.0f};
    EXPECT_EQ(nc::NcRotaryAngleWords(*run.c, angles).Str(), " A90 B-45") << controller;
    EXPECT_EQ(nc::NcRotaryAngleWords(*run.c, angles).Str(), "") << controller;
    const TPathRecord turned{10, 1.5707964f, 0.7853982f, -0.5235988f};
    EXPECT_EQ(nc::NcRotaryAngleWords(*run.c, turned).Str(), " C-30") << controller;
    const float c = run.c->LastRotaryOutput.z;
    EXPECT_EQ(c, -0.5235988f);
  }
  TRun other(0);
  EXPECT_EQ(nc::NcRotaryAngleWords(*other.c, TPathRecord{10, 1, 1, 1}).Str(), "");
}

TEST(NcWords, ToolChangeWordsByOptionAndController) {
  const struct {
    int controller;
    uint8_t choice;
    const char* want;
  } cases[] = {
      {0, 1, " M6"},  {5, 1, " M6"},   {1, 1, " M06"},  {42, 1, " M06"}, {90, 1, " M06"}, {105, 1, " M06"},
      {48, 1, ""},    {93, 1, ""},     {5, 2, " M66"},  {48, 2, ""},     {93, 2, ""},     {5, 3, ""},
      {22, 3, " M"},  {71, 3, " M"},   {1, 3, ""},      {5, 4, " M00"},  {48, 4, ""},     {93, 4, ""},
      {5, 0, ""},     {5, 5, ""},      {22, 200, ""},
  };
  for (const auto& tc : cases) {
    TRun run(tc.controller);
    run.c->Settings.ControllerOptions[tc.controller].ToolChangeWord = tc.choice;
    EXPECT_EQ(nc::ToolChangeMWord(*run.c), tc.want) << "controller " << tc.controller << ", " << int(tc.choice);
  }
}

TEST(NcWords, DRegisterWordHasAtLeastTwoDigits) {
  EXPECT_EQ(nc::DRegisterWord(7).Str(), " D+07");
  EXPECT_EQ(nc::DRegisterWord(12).Str(), " D+12");
  EXPECT_EQ(nc::DRegisterWord(123).Str(), " D+123");
}

}  // namespace
