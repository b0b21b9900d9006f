#include "nc/nc_numbers.hpp"

#include <cmath>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"

namespace nc {

namespace {

constexpr int16_t kMsgCancelWork = 29;
constexpr uint8_t kKeyEsc = 27;
constexpr int kDefaultDecimals = 3;
constexpr size_t kDefaultField = 9;  // the default syntax's field width
constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};

// x times 10^decimals as the nearest whole number (halves to even); false
// for a number no program can carry.
bool ScaledInteger(TPostProcessorContext& c, float x, int decimals, int64_t& m) {
  if (!(std::fabs(x) < kLargestNcNumber)) {
    c.InvalidNumber = true;
    m = 0;
    return false;
  }
  m = int64_t(std::nearbyint(double(x) * double(kPowersOfTen[decimals])));
  return true;
}

void AppendDigits(TNcText& out, uint64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += buf[--n];
}

TNcText LetterWord(const char* letter, TPostProcessorContext& c, float v) {
  TNcText t(letter);
  AppendNcNumber(c, t, v);
  return t;
}

// The word of an axis that the rotary axis replaces: " A", " B" or " C" and
// the angle; an empty word when the options name no letter.
TNcText RotaryWord(TPostProcessorContext& c, float v) {
  static constexpr const char* kLetters[] = {"", " A", " B", " C"};
  if (c.RotaryAxisLetter < 1 || c.RotaryAxisLetter > 3) return {};
  return LetterWord(kLetters[c.RotaryAxisLetter], c, float(v * c.RotaryFactor));
}

}  // namespace

void AppendDefaultNumber(TPostProcessorContext& c, TNcText& out, float x) {
  int64_t m;
  if (!ScaledInteger(c, x, kDefaultDecimals, m)) {
    out += '0';
    return;
  }
  const size_t start = out.Size();
  if (m < 0) out += '-';
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  AppendDigits(out, a / 1000, 1);
  // Decimals that would carry the text past the field are dropped; inside
  // the field this is the syntax's cutting of trailing zeros.
  const size_t whole = out.Size() - start;
  int decimals = whole + 1 >= kDefaultField ? 0 : int(std::min<size_t>(kDefaultDecimals, kDefaultField - whole - 1));
  uint64_t fraction = (a % 1000) / uint64_t(kPowersOfTen[kDefaultDecimals - decimals]);
  while (decimals > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  if (decimals > 0) {
    out += '.';
    AppendDigits(out, fraction, decimals);
  }
}

void AppendFixedDecimals(TPostProcessorContext& c, TNcText& out, float x, int decimals) {
  int64_t m;
  if (!ScaledInteger(c, x, decimals, m)) {
    out += '0';
    return;
  }
  if (m < 0) out += '-';
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  const uint64_t unit = uint64_t(kPowersOfTen[decimals]);
  AppendDigits(out, a / unit, 1);
  if (decimals > 0) {
    out += '.';
    AppendDigits(out, a % unit, decimals);
  }
}

void AppendRoundedInteger(TPostProcessorContext& c, TNcText& out, float x) {
  int64_t m;
  ScaledInteger(c, x, 0, m);
  AppendDecimal(out, m);
}

void AppendNcNumber(TPostProcessorContext& c, TNcText& out, float x) {
  if (c.Dialect->NumberText != nullptr) c.Dialect->NumberText(c, x, out);
  else AppendDefaultNumber(c, out, x);
}

TNcText NcNumberText(TPostProcessorContext& c, float x) {
  TNcText t;
  AppendNcNumber(c, t, x);
  return t;
}

float RoundToControllerResolution(const TPostProcessorContext& c, float x) {
  const double f = c.Dialect->resolution;
  return float(std::nearbyint(double(x) * f) / f);
}

TNcText NcXWord(TPostProcessorContext& c, float x) {
  if (c.RotaryOutput && c.ReplacedAxis == 1) return RotaryWord(c, x);
  return LetterWord(" X", c, x);
}

TNcText NcYWord(TPostProcessorContext& c, float y) {
  if (c.RotaryOutput && c.ReplacedAxis == 2) return RotaryWord(c, y);
  return LetterWord(" Y", c, y);
}

TNcText NcZWord(TPostProcessorContext& c, float z) { return LetterWord(" Z", c, -z); }

TNcText NcAxisWords(TPostProcessorContext& c, core::TPathRecord& point) {
  TNcText t;
  core::TPathRecord& last = c.LastOutputPosition;
  const float x = RoundToControllerResolution(c, point.x);
  point.x = x;
  if (x != last.x) {
    last.x = x;
    t += NcXWord(c, x);
  }
  const float y = RoundToControllerResolution(c, point.y);
  point.y = y;
  if (y != last.y) {
    last.y = y;
    t += NcYWord(c, y);
  }
  const float z = RoundToControllerResolution(c, point.z);
  point.z = z;
  if (z != last.z) {
    last.z = z;
    t += NcZWord(c, z);
  }
  return t;
}

TNcText NcRotaryAngleWords(TPostProcessorContext&, const core::TPathRecord&) {
  // Only the five-axis dialects write angle words; none of them is built.
  return {};
}

std::string_view ToolChangeMWord(const TPostProcessorContext& c) {
  const uint8_t choice = RunControllerOptions(c).ToolChangeWord;
  return choice >= 1 && choice <= 4 ? c.Dialect->toolChangeWords[choice] : "";
}

TNcText DRegisterWord(int32_t n) {
  TNcText t(" D+");
  if (n >= 0 && n < 10) t += '0';
  AppendDecimal(t, n);
  return t;
}

bool CheckNcCancel() {
  if (!core::KeyCodeAvailable()) return false;
  if (core::ReadKeyCode() != kKeyEsc) return false;
  const bool stop = core::AskYesNoByNumber(kMsgCancelWork);
  core::SetDrawMode(13, 13);
  return stop;
}

}  // namespace nc
