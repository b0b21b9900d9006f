/*
 * Short-string helpers, strict integer and float parsing, a calculator for number fields, a
 * zero-terminated message buffer and clipboard text converted between the DOS code page and UTF-8.
 * ParseFloat first scans the text into FloatParts, which finds the first character that does not
 * fit. Only after that does it convert the parts, so a syntax error and a range error get
 * different positions. EvaluateNumberText splits the text into numbers and operators, converts
 * each number with ParseFloat and folds it into a running total from left to right, without
 * precedence. Error positions are 1-based; 0 means the text converted.
 */
#include "core/string_helpers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "core/base_drawing.hpp"
#include "core/dos_charset.hpp"
#include "core/param_store.hpp"
#include "platform/backend.hpp"
#include "platform/codepage.hpp"

namespace core {
namespace {

// The evaluator's error position when it ended no number at all, e.g. for empty text or "abc".
constexpr int16_t kNothingConverted = 255;
// The rotary-axis diameter: a float at bytes 8-11 of the NC settings block.
constexpr int kNcSettingsBlock = 14;
constexpr size_t kRotaryDiameterAt = 8;

// Negative lengths give 0, lengths beyond kShortStringMax are capped.
size_t ClampLength(int n) { return size_t(std::clamp(n, 0, int(kShortStringMax))); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A 1-based position as the 16-bit error position.
int16_t PositionOf(size_t zeroBased) { return int16_t(std::min<size_t>(zeroBased + 1, 32767)); }

size_t SkipBlanks(const std::string& text, size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

size_t SkipDigits(const std::string& text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The syntax of a decimal number, taken apart for the conversion.
struct FloatParts {
  bool negative = false;
  std::string intDigits, fracDigits;
  bool exponentNegative = false;
  std::string expDigits;
};

// Scans the text; returns the 0-based index of the first character that does
// not fit (text.size() when there is none) or npos when all of it fits.
size_t ScanFloat(const std::string& text, FloatParts& p) {
  // Examples: "  -1.5e3" gives npos; "1.5x" gives 3; "1e" gives 2, the text's size, since the
  // exponent has no digits.
  size_t i = SkipBlanks(text, 0);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) p.negative = text[i++] == '-';
  const size_t mantissaStart = i;
  size_t j = SkipDigits(text, i);
  p.intDigits = text.substr(i, j - i);
  i = j;
  if (i < text.size() && text[i] == '.') {
    j = SkipDigits(text, ++i);
    p.fracDigits = text.substr(i, j - i);
    i = j;
  }
  // Empty text or a sign without digits fails at the mantissa's start: "-x" gives 1.
  if (p.intDigits.empty() && p.fracDigits.empty()) return mantissaStart;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) p.exponentNegative = text[i++] == '-';
    j = SkipDigits(text, i);
    if (j == i) return i;
    p.expDigits = text.substr(i, j - i);
    i = j;
  }
  // Trailing blanks do not fit: "1 " gives 1, error position 2.
  return i < text.size() ? i : std::string::npos;
}

// Decimal magnitude of the number's first significant digit, roughly; only
// its sign matters, to tell an underflow from an overflow.
long Magnitude(const FloatParts& p) {
  long exponent = 0;
  // The cap keeps a long exponent from overflowing long.
  for (char c : p.expDigits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
  if (p.exponentNegative) exponent = -exponent;
  const size_t intStart = p.intDigits.find_first_not_of('0');
  // "0012.5e-3" gives 2 - 3 = -1; "0.001e-400" gives -400 - 2 = -402 below.
  if (intStart != std::string::npos) return exponent + long(p.intDigits.size() - intStart);
  const size_t fracStart = p.fracDigits.find_first_not_of('0');
  return exponent - long(fracStart == std::string::npos ? 0 : fracStart);
}

// The value of scanned parts; false when it does not fit a float.
bool FloatValue(const FloatParts& p, float& out) {
  // The parts are rebuilt as digits.digits[e-exp] with at least one digit on each side; the sign
  // is applied at the end.
  std::string s = (p.intDigits.empty() ? "0" : p.intDigits) + "." + (p.fracDigits.empty() ? "0" : p.fracDigits);
  if (!p.expDigits.empty()) s += std::string(p.exponentNegative ? "e-" : "e") + p.expDigits;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports out of range both for too large and for too small values; Magnitude tells
  // them apart, and an underflow becomes 0.
  if (r.ec == std::errc::result_out_of_range) {
    if (Magnitude(p) > 0) return false;
    v = 0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // The value may fit a double yet not a float: "1e39" fails here.
  if (v > double(std::numeric_limits<float>::max())) return false;
  out = float(p.negative ? -v : v);
  return true;
}

// ---- The number evaluator ------------------------------------------------------

double DegreeFactor() {
  // Only the block's first 12 bytes are read.
  uint8_t block[kRotaryDiameterAt + sizeof(float)];
  ReadParamBlock(kNcSettingsBlock, block, int(sizeof block));
  float diameter = 0;
  std::memcpy(&diameter, block + kRotaryDiameterAt, sizeof diameter);
  // A factor of 0 is reported by SwitchToDegrees at the "W".
  if (!std::isfinite(diameter)) return 0;
  // The arc length in mm of one degree on the diameter: for 100 mm, 100 * pi / 360 = 0.8727.
  return std::fabs(double(diameter)) * std::numbers::pi / 360.0;
}

class NumberEvaluator {
 public:
  float Run(const std::string& input, int16_t& errorPos) {
    // Characters beyond kShortStringMax are ignored.
    const std::string text = input.substr(0, kShortStringMax);
    for (size_t i = 0; i < text.size(); ++i) Step(text[i], i);
    EndNumber();
    // A sticky error outranks everything and the result is 0. Otherwise errorPos is the ParseFloat
    // position of the last number ended, or 255 when none was.
    if (stickyError_ != 0) {
      errorPos = stickyError_;
      return 0;
    }
    errorPos = errorPos_;
    return float(total_);
  }

 private:
  void Step(char c, size_t i) {
    if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') {
      if (number_.empty()) numberAt_ = i;
      number_ += c;
    } else if (c == ',') {
      if (number_.empty()) numberAt_ = i;
      number_ += '.';
    } else if (c == '+' || c == '-' || c == '*' || c == 'x' || c == '/' || c == ':') {
      EndNumber();
      // A later operator replaces an earlier one: "2+-3" subtracts 3.
      op_ = c == 'x' ? '*' : c == ':' ? '/' : c;
    } else if (c == 'W' || c == 'w') {
      // Degree mode first, so that a number right before the "W" is an angle.
      SwitchToDegrees(i);
      EndNumber();
    } else {
      // Blanks and other letters discard the digits gathered so far, so "1 2" takes only 2.
      number_.clear();  // not part of a number: start again after it
    }
  }

  void SwitchToDegrees(size_t i) {
    // The diameter is read once per run, at the first "W".
    if (!degrees_) factor_ = DegreeFactor();
    degrees_ = true;
    if (factor_ == 0 && stickyError_ == 0) stickyError_ = PositionOf(i);
  }

  void EndNumber() {
    if (number_.empty()) return;
    int16_t pos = 0;
    // A number that fails to parse leaves the total as it is.
    double v = ParseFloat(number_, pos);
    errorPos_ = pos;
    // Once a "W" was seen, every number is scaled, later ones too: "90W" with a 100 mm diameter
    // gives 78.54.
    if (pos == 0) Take(degrees_ ? v * factor_ : v);
    number_.clear();
  }

  // Left to right, so "2+3*4" gives 20. The first number replaces the total for "*" and "/", so
  // "*5" gives 5.
  void Take(double v) {
    double t = total_;
    if (op_ == '+') t += v;
    else if (op_ == '-') t -= v;
    else if (!taken_) t = v;
    else if (op_ == '*') t *= v;
    else if (v != 0) t /= v;
    else t = std::numeric_limits<double>::infinity();
    taken_ = true;
    // A division by zero or a total beyond the float range has no value a
    // number field could take.
    if (std::fabs(t) > double(std::numeric_limits<float>::max()) || !std::isfinite(t)) {
      // The error points at the offending number's start; the total keeps its last value, but Run
      // returns 0.
      if (stickyError_ == 0) stickyError_ = PositionOf(numberAt_);
      return;
    }
    total_ = t;
  }

  double total_ = 0;
  double factor_ = 0;
  char op_ = '+';
  bool taken_ = false;
  bool degrees_ = false;
  std::string number_;
  size_t numberAt_ = 0;
  int16_t errorPos_ = kNothingConverted;
  int16_t stickyError_ = 0;
};

// DOS bytes become Windows-1252 bytes and then UTF-8.
std::string DosToUtf8Text(std::string_view dos) {
  std::string win(dos);
  for (char& c : win) c = char(DosToWinChar(uint8_t(c)));
  return platform::Cp1252ToUtf8(win);
}

}  // namespace

// ---- Short strings ----------------------------------------------------------------

std::string BlankString(int n) { return std::string(ClampLength(n), ' '); }

// Lengthens with blanks or cuts to the clamped length.
void SetTextLength(std::string& text, int n) { text.resize(ClampLength(n), ' '); }

std::string CopySubstring(const std::string& text, int start, int count) {
  // start is 1-based and values below 1 count as 1; CopySubstring("abcdef", 2, 3) gives "bcd", and
  // substr stops at the text's end.
  const size_t from = size_t(std::max(start, 1) - 1);
  if (count <= 0 || from >= text.size()) return {};
  return text.substr(from, size_t(count));
}

std::string StripLeadingBlanks(const std::string& text) { return text.substr(SkipBlanks(text, 0)); }

std::string PadTextRight(const std::string& text, int length) {
  const size_t want = ClampLength(length);
  return text.size() >= want ? text : text + std::string(want - text.size(), ' ');
}

std::string PadTextLeft(const std::string& text, int length) {
  const size_t want = ClampLength(length);
  return text.size() >= want ? text : std::string(want - text.size(), ' ') + text;
}

std::string CutTextToPixelWidth(const std::string& text, int width) {
  std::string t = text;
  while (!t.empty() && LabelTextWidth(t) > width) t.pop_back();
  return t;
}

void CutAndTrimText(std::string& text, int /*capacity*/, int limit) {
  if (limit <= 1) {
    text.clear();
    return;
  }
  // At most limit - 1 characters stay, then trailing blanks go: limit 4 turns "ab cdef" into "ab".
  if (text.size() > size_t(limit - 1)) text.resize(size_t(limit - 1));
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

void UpperCaseGerman(std::string& text) {
  for (char& ch : text) {
    const uint8_t c = uint8_t(ch);
    // ASCII lower-case letters become upper case by subtracting 32.
    if (c >= 'a' && c <= 'z') ch = char(c - 32);
    else if (c == 228 || c == 246 || c == 252) ch = char(c - 32);  // ä ö ü -> Ä Ö Ü
  }
}

// ---- Numbers --------------------------------------------------------------------------

int32_t ParseInteger(const std::string& text, int16_t& errorPos) {
  // Only leading blanks are skipped; any character after the digits is an error.
  size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // "", "-" or "x" fail at that place: "-" gives position 2.
  if (i >= text.size() || !IsDigit(text[i])) {
    errorPos = PositionOf(i);
    return 0;
  }
  // Negatives may reach 2147483648, so "-2147483648" parses.
  const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) break;
    value = value * 10 + (text[i] - '0');
    // The digit that passes the limit is the error: "2147483648" gives position 10.
    if (value > limit) break;
  }
  if (i < text.size()) {
    errorPos = PositionOf(i);
    return 0;
  }
  errorPos = 0;
  return int32_t(negative ? -value : value);
}

float ParseFloat(const std::string& text, int16_t& errorPos) {
  FloatParts parts;
  const size_t bad = ScanFloat(text, parts);
  float v = 0;
  if (bad != std::string::npos) {
    errorPos = PositionOf(bad);
    return 0;
  }
  if (!FloatValue(parts, v)) {
    // A range error points one past the text: "1e40" gives position 5.
    errorPos = PositionOf(text.size());
    return 0;
  }
  errorPos = 0;
  return v;
}

float ParseFloatValue(const std::string& text, int16_t& errorPos) { return ParseFloat(text, errorPos); }

float EvaluateNumberText(const std::string& text, int16_t& errorPos) {
  NumberEvaluator e;
  return e.Run(text, errorPos);
}

// ---- Message buffer ---------------------------------------------------------------------

void AppendMessageText(TMessageBuffer& buffer, int32_t& position, const std::string& text) {
  constexpr int32_t kHeld = kMessageBufferSize - 1;
  // The last byte is kept for the terminator; the position is clamped into the buffer and the text
  // cut to the room left.
  position = std::clamp(position, 0, kHeld);
  const size_t n = std::min(text.size(), size_t(kHeld - position));
  std::memcpy(buffer.data() + position, text.data(), n);
  position += int32_t(n);
  buffer[size_t(position)] = '\0';
}

std::string MessageBufferText(const TMessageBuffer& buffer) {
  const void* zero = std::memchr(buffer.data(), 0, buffer.size());
  // Without a zero byte, all but the last byte count as text.
  const size_t n = zero ? size_t(static_cast<const char*>(zero) - buffer.data()) : buffer.size() - 1;
  return std::string(buffer.data(), n);
}

// ---- Clipboard ------------------------------------------------------------------------------

void CopyTextToClipboard(const std::string& text) {
  // The text ends at its first zero byte.
  const std::string_view held(text.c_str());  // zero-terminated on the clipboard
  platform::Host().SetClipboard(DosToUtf8Text(held));
}

std::string PasteTextFromClipboard() {
  const std::string utf8 = platform::Host().Clipboard();
  // The clipboard text is cut at its first zero byte, then converted from UTF-8 to Windows-1252
  // and on to DOS bytes.
  std::string text = platform::Utf8ToCp1252(std::string_view(utf8.c_str()));
  if (text.size() > kShortStringMax) text.resize(kShortStringMax);
  for (char& c : text) c = char(WinToDosChar(uint8_t(c)));
  return text;
}

}  // namespace core
