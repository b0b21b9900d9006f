#include "nc/nc_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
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
bool ScaledInteger(TPostProcessorContext& c, double x, int decimals, int64_t& m) {
  if (!(std::fabs(x) < kLargestNcNumber)) {
    c.InvalidNumber = true;
    m = 0;
    return false;
  }
  m = NearestInteger(x * double(kPowersOfTen[decimals]));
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

// Axis letters are one to three characters: appended one by one, which is
// cheaper than a copy of unknown length for every word of a program.
inline void AppendLetters(TNcText& out, std::string_view letters) {
  for (const char ch : letters) out += ch;
}

inline void AppendAxisForm(TPostProcessorContext& c, TNcText& out, const TNcAxisForm& form, float v) {
  AppendLetters(out, form.letter);
  if (form.timesRotaryFactor) v = float(v * c.RotaryFactor);
  if (form.factor != 1.0f) v = float(v * form.factor);
  AppendNcNumber(c, out, v);
}

inline void AppendXWord(TPostProcessorContext& c, TNcText& out, float x) {
  if (c.RotaryOutput && c.ReplacedAxis == 1) return AppendRotaryWord(c, out, x);
  AppendAxisForm(c, out, c.Dialect->xAxis, x);
}

inline void AppendYWord(TPostProcessorContext& c, TNcText& out, float y) {
  if (c.RotaryOutput && c.ReplacedAxis == 2) return AppendRotaryWord(c, out, y);
  AppendAxisForm(c, out, c.Dialect->yAxis, y);
}

// The word of a depth z (positive into the material).
inline void AppendZWord(TPostProcessorContext& c, TNcText& out, float z) {
  const TNcDialect& d = *c.Dialect;
  switch (d.depthWord) {
    case TNcDepthWord::Axis:
      // On the lathe the rotary run turns the part: the depth goes across it.
      AppendLetters(out, c.MazakRotary ? std::string_view(" X") : d.zAxis.letter);
      AppendNcNumber(c, out, d.zAxis.factor == -1.0f ? -z : float(z * d.zAxis.factor));
      break;
    case TNcDepthWord::None: break;
    case TNcDepthWord::FromDiameter: {
      const float diameter = c.Settings.RotaryDiameter;
      AppendLetters(out, d.zAxis.letter);
      AppendNcNumber(c, out, float(diameter - z));
      break;
    }
    case TNcDepthWord::Spindle: out += DepthSpindleWord(c, z); break;
  }
  if (d.toolRegisterAfterZ) out += DRegisterWord(c.ActiveToolNumber);
}

// One word of a move into its text. A comma-separated list drops the blank
// in front of its first word and puts "," before the others. The writer is
// a template argument so that it is inlined into the common case.
template <void (*Write)(TPostProcessorContext&, TNcText&, float)>
void AddMoveWord(TPostProcessorContext& c, TNcText& out, float v) {
  if (!c.Dialect->commaSeparatedAxes) return Write(c, out, v);
  TNcText word;
  Write(c, word, v);
  if (word.Empty()) return;
  if (out.Empty()) {
    out += word.View().substr(word[0] == ' ' ? 1 : 0);
    return;
  }
  out += ',';
  out += word;
}

// The Mazak lathe turns the part by increments: the move's Y becomes the
// rotation " H" from the last Y written.
void AppendMazakRotation(TPostProcessorContext& c, TNcText& out, float y) {
  const float lastY = c.LastOutputPosition.y;
  const float step = RoundToControllerResolution(c, float(y - lastY));
  if (step == 0.0f) return;
  c.LastOutputPosition.y = float(lastY + step);
  out += " H";
  AppendNcNumber(c, out, float(-c.RotaryFactor * step));
}

void AppendMazakX(TPostProcessorContext& c, TNcText& out, float x) {
  out += " Z";
  AppendNcNumber(c, out, x);
}

// The Y step of a move: y is rounded in place and written when it changed
// (or always).
void MoveY(TPostProcessorContext& c, core::TPathRecord& point, TNcText& t, bool always) {
  const float y = RoundToControllerResolution(c, point.y);
  point.y = y;
  const float lastY = c.LastOutputPosition.y;
  if (y == lastY && !always) return;
  if (c.MazakRotary) return AddMoveWord<AppendMazakRotation>(c, t, y);
  c.LastOutputPosition.y = y;
  AddMoveWord<AppendYWord>(c, t, y);
}

void MoveZ(TPostProcessorContext& c, core::TPathRecord& point, TNcText& t, bool always) {
  const float z = RoundToControllerResolution(c, point.z);
  point.z = z;
  const float lastZ = c.LastOutputPosition.z;
  if (z == lastZ && !always) return;
  c.LastOutputPosition.z = z;
  AddMoveWord<AppendZWord>(c, t, z);
}

// The controllers that write every axis on every move take a point within
// a micrometre of the last one as no move at all.
constexpr double kSamePointDistance = 0.001;

bool AtLastOutput(const TPostProcessorContext& c, const core::TPathRecord& point) {
  const core::TPathRecord last = c.LastOutputPosition;
  return std::fabs(double(point.x) - double(last.x)) <= kSamePointDistance &&
         std::fabs(double(point.y) - double(last.y)) <= kSamePointDistance &&
         std::fabs(double(point.z) - double(last.z)) <= kSamePointDistance;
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

namespace {

// The text of a number below 1000 (nearly every number of a program) from
// the tables, behind `lead` (up to two characters, the word's blank and
// letter), written in place behind the text and taken in at once: each
// append of its own would wait for the length the one before stored, and a
// text put together elsewhere and copied would wait for its stores.
inline bool AppendSmallNumber(TPostProcessorContext& c, TNcText& out, std::string_view lead, float x) {
  int64_t m;
  if (!ScaledInteger(c, x, kDefaultDecimals, m)) return false;
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  if (a >= 1000000) return false;
  const TDigitText& w = kDigits.whole[a / 1000];
  const TDigitText& f = kDigits.fraction[a % 1000];
  char* const text = out.Tail();  // at most 14 characters: 2 + sign + 3 + 8
  size_t n = lead.size();
  if (n > 0) text[0] = lead[0];
  if (n > 1) text[1] = lead[1];
  text[n] = '-';
  n += m < 0 ? 1 : 0;
  std::memcpy(text + n, w.text, 8);
  n += w.length;
  std::memcpy(text + n, f.text, 8);
  n += f.length;
  out.Grow(n);
  return true;
}

}  // namespace

void AppendDefaultNumber(TPostProcessorContext& c, TNcText& out, float x) {
  if (AppendSmallNumber(c, out, {}, x)) return;
  int64_t m;
  if (!ScaledInteger(c, x, kDefaultDecimals, m)) {
    out += '0';
    return;
  }
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  if (m < 0) out += '-';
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

namespace {

// Sign, whole part and, with decimals, the point and all of them, of the
// scaled whole number m, written backwards from `end`; the first character.
// The count of decimals is a constant of each form: a division by a
// constant is a multiplication, by a variable the slowest instruction.
template <int decimals>
char* FixedText(int64_t m, char* end) {
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  constexpr uint64_t kUnit = uint64_t(kPowersOfTen[decimals]);
  char* p = end;
  uint64_t digits = a % kUnit;
  for (int i = 0; i < decimals; ++i, digits /= 10) *--p = char('0' + digits % 10);
  if (decimals > 0) *--p = '.';
  digits = a / kUnit;
  do {
    *--p = char('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (m < 0) *--p = '-';
  return p;
}

char* FixedText(int64_t m, int decimals, char* end) {
  switch (decimals) {
    case 0: return FixedText<0>(m, end);
    case 1: return FixedText<1>(m, end);
    case 2: return FixedText<2>(m, end);
    case 3: return FixedText<3>(m, end);
    default: return FixedText<4>(m, end);
  }
}

}  // namespace

void AppendFixedDecimals(TPostProcessorContext& c, TNcText& out, float x, int decimals) {
  int64_t m;
  if (!ScaledInteger(c, x, decimals, m)) {
    out += '0';
    return;
  }
  char text[24];
  const char* const p = FixedText(m, decimals, std::end(text));
  out.Append(std::string_view(p, size_t(std::end(text) - p)));
}

void AppendTrimmedDecimals(TPostProcessorContext& c, TNcText& out, float x, int decimals) {
  int64_t m;
  if (!ScaledInteger(c, x, decimals, m)) return;
  char text[24];
  const char* const p = FixedText(m, decimals, std::end(text));
  const char* e = std::end(text);
  if (decimals > 0) {
    while (e[-1] == '0') --e;  // the point stops it
    if (e[-1] == '.') --e;
  }
  out.Append(std::string_view(p, size_t(e - p)));
}

void AppendRoundedInteger(TPostProcessorContext& c, TNcText& out, float x) {
  int64_t m;
  ScaledInteger(c, x, 0, m);
  AppendDecimal(out, m);
}

void AppendRuleNumber(TPostProcessorContext& c, float x, TNcText& out) {
  const TNcNumberRule& r = c.Dialect->numberRule;
  const int decimals = r.decimals;
  int64_t m;
  // A number no program carries is judged in millimetres, before the units.
  const double v = std::fabs(x) < kLargestNcNumber ? double(x) / r.millimetresPerUnit : double(x);
  if (!ScaledInteger(c, v, decimals, m)) {
    out += '0';
    return;
  }
  const uint64_t a = uint64_t(m < 0 ? -m : m);
  const uint64_t unit = uint64_t(kPowersOfTen[decimals]);
  const uint64_t whole = a / unit;
  int wholeChars = m < 0 ? 2 : 1;
  for (uint64_t w = whole; w >= 10; w /= 10) ++wholeChars;
  // The field cuts trailing zeros of the decimals; decimals for which the
  // field has no room behind a long whole part are dropped.
  const int minDecimals = r.minDecimals;
  int keep = std::clamp(int(r.field) - wholeChars - 1, minDecimals, decimals);
  uint64_t fraction = (a % unit) / uint64_t(kPowersOfTen[decimals - keep]);
  while (keep > minDecimals && fraction % 10 == 0) {
    fraction /= 10;
    --keep;
  }
  while (r.limit != 0 && keep > minDecimals && wholeChars + 1 + keep > int(r.limit)) {
    fraction /= 10;
    --keep;
  }
  if (m < 0) out += '-';
  AppendDigits(out, whole, 1);
  if (keep > 0 || r.keepPoint) out += '.';
  if (keep > 0) AppendDigits(out, fraction, keep);
}

void AppendDefaultNumberWithSuffix(TPostProcessorContext& c, float x, TNcText& out) {
  const size_t from = out.Size();
  AppendDefaultNumber(c, out, x);
  if (out.View().substr(from).find('.') == std::string_view::npos) out += c.Dialect->numberPointSuffix;
}

void AppendMicrometres(TPostProcessorContext& c, float x, TNcText& out) {
  int64_t m;
  if (!ScaledInteger(c, double(float(x * 1000.0f)), 0, m)) {
    out += '0';
    return;
  }
  AppendDecimal(out, m);
}

void AppendSignedMicrometres(TPostProcessorContext& c, float x, TNcText& out) {
  int64_t m;
  if (!ScaledInteger(c, double(x) * 1000.0, 0, m)) {
    out += '0';
    return;
  }
  if (m >= 0) out += '+';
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

void AppendNcXWord(TPostProcessorContext& c, TNcText& out, float x) { AppendXWord(c, out, x); }

void AppendNcYWord(TPostProcessorContext& c, TNcText& out, float y) { AppendYWord(c, out, y); }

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

namespace {

// The words of most dialects: " X", " Y" and " Z" with the depth negated,
// the axes that changed, the rotary axis in place of its axis. Every move
// of a program passes here, so this common form has its own straight path.
inline void AppendPlainWord(TPostProcessorContext& c, TNcText& out, char letter, float v) {
  const char lead[2] = {' ', letter};
  if (c.Dialect->NumberText == nullptr && AppendSmallNumber(c, out, std::string_view(lead, 2), v)) return;
  out += ' ';
  out += letter;
  AppendNcNumber(c, out, v);
}

// RoundToControllerResolution, kept for the value asked last of this axis
// (each rounding ends in a division).
float RoundAxis(TPostProcessorContext& c, size_t axis, float v) {
  TPostProcessorContext::TRoundedValue& kept = c.LastRounded[axis];
  const double resolution = c.Dialect->resolution;
  if (!(kept.from == v && kept.resolution == resolution)) kept = {v, RoundToControllerResolution(c, v), resolution};
  return kept.to;
}

TNcText PlainAxisWords(TPostProcessorContext& c, core::TPathRecord& point) {
  TNcText t;
  core::TPathRecord& last = c.LastOutputPosition;
  const float x = RoundAxis(c, 0, point.x);
  point.x = x;
  if (x != last.x) {
    last.x = x;
    if (c.RotaryOutput && c.ReplacedAxis == 1) AppendRotaryWord(c, t, x);
    else AppendPlainWord(c, t, 'X', x);
  }
  const float y = RoundAxis(c, 1, point.y);
  point.y = y;
  if (y != last.y) {
    last.y = y;
    if (c.RotaryOutput && c.ReplacedAxis == 2) AppendRotaryWord(c, t, y);
    else AppendPlainWord(c, t, 'Y', y);
  }
  const float z = RoundAxis(c, 2, point.z);
  point.z = z;
  if (z != last.z) {
    last.z = z;
    AppendPlainWord(c, t, 'Z', -z);
  }
  return t;
}

}  // namespace

TNcText NcAxisWords(TPostProcessorContext& c, core::TPathRecord& point) {
  const TNcDialect& d = *c.Dialect;
  if (d.plainAxisWords && !(c.RotaryOutput && d.yEveryMoveWithRotary)) return PlainAxisWords(c, point);
  TNcText t;
  if (d.modalAxes == TNcModalAxes::AllUnlessSamePoint && AtLastOutput(c, point)) return t;
  const bool all = d.modalAxes != TNcModalAxes::Changed;
  const float x = RoundToControllerResolution(c, point.x);
  point.x = x;
  const float lastX = c.LastOutputPosition.x;
  if (x != lastX || all) {
    c.LastOutputPosition.x = x;
    if (c.MazakRotary) AddMoveWord<AppendMazakX>(c, t, x);
    else AddMoveWord<AppendXWord>(c, t, x);
  }
  if (c.RotaryOutput && d.zBeforeYWithRotary) {
    MoveZ(c, point, t, all);
    MoveY(c, point, t, all);
    return t;
  }
  MoveY(c, point, t, all || (c.RotaryOutput && d.yEveryMoveWithRotary));
  MoveZ(c, point, t, all);
  return t;
}

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

void AppendAngleWord(TPostProcessorContext& c, TNcText& out, std::string_view letter, float angle, float& last,
                     float factor) {
  if (angle == last) return;
  last = angle;
  out += letter;
  AppendNcNumber(c, out, float(double(factor) * double(angle) / kRadiansPerDegree));
}

}  // namespace

TNcText NcRotaryAngleWords(TPostProcessorContext& c, const core::TPathRecord& angles) {
  TNcText t;
  if (!c.Dialect->angleWords) return t;
  float last[3] = {c.LastRotaryOutput.x, c.LastRotaryOutput.y, c.LastRotaryOutput.z};
  AppendAngleWord(c, t, " A", angles.x, last[0], c.AFactor);
  AppendAngleWord(c, t, " B", angles.y, last[1], c.BFactor);
  AppendAngleWord(c, t, " C", angles.z, last[2], c.CFactor);
  c.LastRotaryOutput.x = last[0];
  c.LastRotaryOutput.y = last[1];
  c.LastRotaryOutput.z = last[2];
  return t;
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

namespace nc {

namespace {

void SetRule(TNcDialect& d, const TNcNumberRule& rule) {
  d.numberRule = rule;
  d.NumberText = AppendRuleNumber;
}

}  // namespace

void FillNumberProfiles(TNcDialect* profiles, int count) {
  const auto each = [&](std::initializer_list<int> controllers, auto set) {
    for (int n : controllers)
      if (n >= 0 && n < count) set(profiles[n]);
  };
  // Number syntax.
  each({9, 106}, [](TNcDialect& d) { d.NumberText = AppendMicrometres; });
  each({87}, [](TNcDialect& d) { d.NumberText = AppendSignedMicrometres; });
  each({23}, [](TNcDialect& d) { SetRule(d, {.field = 9, .decimals = 3, .minDecimals = 1}); });
  each({25, 45, 81}, [](TNcDialect& d) { SetRule(d, {.field = 11, .decimals = 4, .keepPoint = true}); });
  each({26}, [](TNcDialect& d) { SetRule(d, {.field = 11, .decimals = 4, .minDecimals = 1}); });
  each({31}, [](TNcDialect& d) { SetRule(d, {.field = 9, .decimals = 2, .minDecimals = 2}); });
  each({48}, [](TNcDialect& d) { SetRule(d, {.field = 9, .decimals = 3, .limit = 8}); });
  each({80}, [](TNcDialect& d) { SetRule(d, {.field = 11, .decimals = 4, .millimetresPerUnit = 25.4}); });
  each({4, 27, 28, 30, 32, 33, 38, 43, 60, 61, 84, 89, 90, 104}, [](TNcDialect& d) {
    d.NumberText = AppendDefaultNumberWithSuffix;
    d.numberPointSuffix = ".";
  });
  each({42}, [](TNcDialect& d) {
    d.NumberText = AppendDefaultNumberWithSuffix;
    d.numberPointSuffix = ".0";
  });
  // Resolution: tenths of micrometres, hundredths of millimetres.
  each({25, 26, 45, 80, 81}, [](TNcDialect& d) { d.resolution = 10000.0f; });
  each({48}, [](TNcDialect& d) { d.resolution = 100.0f; });
  // Axis words.
  each({9, 12, 106}, [](TNcDialect& d) { d.modalAxes = TNcModalAxes::AllUnlessSamePoint; });
  each({31}, [](TNcDialect& d) { d.modalAxes = TNcModalAxes::All; });
  each({25, 31, 45, 81}, [](TNcDialect& d) { d.zAxis.factor = 1.0f; });  // depths written positive
  each({38, 93}, [](TNcDialect& d) { d.depthWord = TNcDepthWord::None; });
  each({107, 111}, [](TNcDialect& d) { d.depthWord = TNcDepthWord::Spindle; });
  each({87}, [](TNcDialect& d) { d.toolRegisterAfterZ = true; });
  each({1}, [](TNcDialect& d) { d.yEveryMoveWithRotary = true; });
  each({18}, [](TNcDialect& d) { d.zBeforeYWithRotary = true; });
  each({32}, [](TNcDialect& d) { d.mazakRotary = true; });
  each({39, 108}, [](TNcDialect& d) { d.angleWords = true; });
  each({11}, [](TNcDialect& d) {  // the spindle lies horizontal: Y up, Z towards the part
    d.xAxis = {" X", -1.0f};
    d.yAxis = {" Z"};
    d.zAxis = {" Y", -1.0f};
  });
  each({44}, [](TNcDialect& d) {
    d.xAxis = {" X "};
    d.yAxis = {" Y "};
    d.zAxis = {" Z ", -1.0f};
    d.commaSeparatedAxes = true;
  });
  // The lathes cut around the part: the length along it is Z, the depth X.
  each({74}, [](TNcDialect& d) {
    d.xAxis = {" Z"};
    d.yAxis = {" Y", -1.0f};
    d.zAxis = {" X", -1.0f};
  });
  each({100}, [](TNcDialect& d) { d.yAxis = {" Z"}; });
  each({102}, [](TNcDialect& d) {
    d.xAxis = {" Z"};
    d.yAxis = {" C", 1.0f, true};
    d.zAxis = {" X"};
    d.depthWord = TNcDepthWord::FromDiameter;
  });
  each({103}, [](TNcDialect& d) {  // facing: X is a diameter
    d.xAxis = {" X", 2.0f};
    d.yAxis = {" C"};
  });
  // Tool-change M words by the options' choice 1..4.
  each({1, 22, 42, 47, 54, 69, 70, 71, 90, 105}, [](TNcDialect& d) { d.toolChangeWords[1] = " M06"; });
  // The Heidenhain dialog line "TOOL CALL" ends in its M word.
  each({22, 47, 54, 69, 70, 71, 105}, [](TNcDialect& d) { d.toolChangeWords[3] = " M"; });
  each({48, 93}, [](TNcDialect& d) {  // these change tools by their tool call alone
    for (std::string_view& w : d.toolChangeWords) w = "";
  });
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    const TNcDialect plain;
    d.plainAxisWords = d.xAxis.letter == plain.xAxis.letter && d.xAxis.factor == 1.0f && !d.xAxis.timesRotaryFactor &&
                       d.yAxis.letter == plain.yAxis.letter && d.yAxis.factor == 1.0f && !d.yAxis.timesRotaryFactor &&
                       d.zAxis.letter == plain.zAxis.letter && d.zAxis.factor == -1.0f &&
                       d.depthWord == TNcDepthWord::Axis && d.modalAxes == TNcModalAxes::Changed &&
                       !d.commaSeparatedAxes && !d.zBeforeYWithRotary && !d.toolRegisterAfterZ && !d.mazakRotary;
  }
}

}  // namespace nc
