#include "nc/nc_numbers.hpp"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "ui/work_report.hpp"

namespace nc {

namespace {

constexpr int16_t kMsgCancelWork = 29;
constexpr uint8_t kKeyEsc = 27;
constexpr int kDefaultDecimals = 3;
constexpr size_t kDefaultField = 9;  // the default syntax's field width
constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};

// The whole number nearest to v, halves to even (the processor's rounding
// mode, which nothing in the program changes). |v| must fit 64 bits.
int64_t NearestInteger(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si64(_mm_set_sd(v));
#else
  return int64_t(std::nearbyint(v));
#endif
}

// x times 10^decimals as the nearest whole number (halves to even); false
// for a number no program can carry.
bool ScaledInteger(TPostProcessorContext& c, float x, int decimals, int64_t& m) {
  if (!(std::fabs(x) < kLargestNcNumber)) {
    c.InvalidNumber = true;
    m = 0;
    return false;
  }
  m = NearestInteger(double(x) * double(kPowersOfTen[decimals]));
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

// The word of an axis that the rotary axis replaces: " A", " B" or " C" and
// the angle; nothing when the options name no letter.
void AppendRotaryWord(TPostProcessorContext& c, TNcText& out, float v) {
  static constexpr std::string_view kLetters[] = {"", " A", " B", " C"};
  if (c.RotaryAxisLetter < 1 || c.RotaryAxisLetter > 3) return;
  out += kLetters[c.RotaryAxisLetter];
  AppendNcNumber(c, out, float(v * c.RotaryFactor));
}

void AppendXWord(TPostProcessorContext& c, TNcText& out, float x) {
  if (c.RotaryOutput && c.ReplacedAxis == 1) return AppendRotaryWord(c, out, x);
  out += ' ';
  out += 'X';
  AppendNcNumber(c, out, x);
}

void AppendYWord(TPostProcessorContext& c, TNcText& out, float y) {
  if (c.RotaryOutput && c.ReplacedAxis == 2) return AppendRotaryWord(c, out, y);
  out += ' ';
  out += 'Y';
  AppendNcNumber(c, out, y);
}

void AppendZWord(TPostProcessorContext& c, TNcText& out, float z) {
  out += ' ';
  out += 'Z';
  AppendNcNumber(c, out, -z);
}

}  // namespace

namespace {

// The texts of 0..999: whole parts, and fractions after the point with
// their trailing zeros (and the point itself for 0) dropped.
struct TDigitText {
  char text[7];
  uint8_t length;
};
static_assert(sizeof(TDigitText) == 8);
struct TDigitTables {
  TDigitText whole[1000], fraction[1000];
};

constexpr TDigitTables MakeDigitTables() {
  TDigitTables t{};
  for (int n = 0; n < 1000; ++n) {
    TDigitText& w = t.whole[n];
    const int digits = n >= 100 ? 3 : n >= 10 ? 2 : 1;
    for (int i = digits - 1, v = n; i >= 0; --i, v /= 10) w.text[i] = char('0' + v % 10);
    w.length = uint8_t(digits);
    TDigitText& f = t.fraction[n];
    int decimals = 3, v = n;
    while (decimals > 0 && v % 10 == 0) v /= 10, --decimals;
    if (decimals == 0) continue;
    f.text[0] = '.';
    for (int i = decimals; i > 0; --i, v /= 10) f.text[i] = char('0' + v % 10);
    f.length = uint8_t(decimals + 1);
  }
  return t;
}

constexpr TDigitTables kDigits = MakeDigitTables();

}  // namespace

void AppendDefaultNumber(TPostProcessorContext& c, TNcText& out, float x) {
  int64_t m;
  if (!ScaledInteger(c, x, kDefaultDecimals, m)) {
    out += '0';
    return;
  }
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  if (m < 0) out += '-';
  // Every number of a program passes here; below 1000 (nearly all of them)
  // the whole part and the fraction come from tables.
  if (a < 1000000) {
    const TDigitText& w = kDigits.whole[a / 1000];
    const TDigitText& f = kDigits.fraction[a % 1000];
    out.AppendFromEight(w.text, w.length);
    out.AppendFromEight(f.text, f.length);
    return;
  }
  char text[24];
  char* const end = text + sizeof text;
  char* p = end;
  uint64_t whole = a / 1000;
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  out.Append(std::string_view(p, size_t(end - p)));
  // Decimals that would carry the text past the nine characters of the
  // field are dropped; inside the field this is the syntax's cutting of
  // trailing zeros.
  const size_t wholeChars = size_t(end - p) + (m < 0 ? 1 : 0);
  int decimals = wholeChars + 1 >= kDefaultField
                     ? 0
                     : int(std::min<size_t>(kDefaultDecimals, kDefaultField - wholeChars - 1));
  uint32_t fraction = uint32_t(a % 1000) / uint32_t(kPowersOfTen[kDefaultDecimals - decimals]);
  while (decimals > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  if (decimals == 0) return;
  char tail[4] = {'.'};
  for (int i = decimals; i > 0; --i) {
    tail[i] = char('0' + fraction % 10);
    fraction /= 10;
  }
  out.Append(std::string_view(tail, size_t(decimals) + 1));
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
  const double scaled = double(x) * f;
  // Beyond 2^53 a double holds whole numbers only; NaN stays NaN.
  if (!(std::fabs(scaled) < 9.0e15)) return x;
  return float(double(NearestInteger(scaled)) / f);
}

TNcText NcXWord(TPostProcessorContext& c, float x) {
  TNcText t;
  AppendXWord(c, t, x);
  return t;
}

TNcText NcYWord(TPostProcessorContext& c, float y) {
  TNcText t;
  AppendYWord(c, t, y);
  return t;
}

TNcText NcZWord(TPostProcessorContext& c, float z) {
  TNcText t;
  AppendZWord(c, t, z);
  return t;
}

TNcText NcAxisWords(TPostProcessorContext& c, core::TPathRecord& point) {
  TNcText t;
  core::TPathRecord& last = c.LastOutputPosition;
  const float x = RoundToControllerResolution(c, point.x);
  point.x = x;
  if (x != last.x) {
    last.x = x;
    AppendXWord(c, t, x);
  }
  const float y = RoundToControllerResolution(c, point.y);
  point.y = y;
  if (y != last.y) {
    last.y = y;
    AppendYWord(c, t, y);
  }
  const float z = RoundToControllerResolution(c, point.z);
  point.z = z;
  if (z != last.z) {
    last.z = z;
    AppendZWord(c, t, z);
  }
  return t;
}

TNcText NcRotaryAngleWords(TPostProcessorContext&, const core::TPathRecord&) {
  // Only the five-axis dialects write angle words; none of them is built.
  return {};
}

std::string_view ToolChangeMWord(const TPostProcessorContext& c) {
  const uint8_t choice = RunControllerOptions(c).ToolChangeWord;
  const std::string_view chosen = choice >= 1 && choice <= 4 ? c.Dialect->toolChangeWords[choice] : "";
  // No word chosen (the factory's choice for some controllers): a path that
  // changes tools still needs the word that makes the controller change.
  if (chosen.empty() && c.ToolsChange) return c.Dialect->toolChangeWordWhenToolsChange;
  return chosen;
}

TNcText DRegisterWord(int32_t n) {
  TNcText t(" D+");
  if (n >= 0 && n < 10) t += '0';
  AppendDecimal(t, n);
  return t;
}

bool CheckNcCancel() {
  if (!core::KeyCodeAvailableDuringWork()) return false;
  if (core::ReadKeyCode() != kKeyEsc) return false;
  const bool stop = core::AskYesNoByNumber(kMsgCancelWork);
  core::SetDrawMode(13, 13);
  if (stop) ui::NoteWorkCancelled();
  return stop;
}

}  // namespace nc
