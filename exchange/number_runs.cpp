/*
 * Finds and reads numbers in the text lines of the importers. NumberRunLength measures a run of
 * digits, signs and dots, plus one optional exponent. ParseNumberRun converts the run with strtod
 * and maps overflow to the largest double. NextNumber and TakeFrontNumber skip to the run and
 * consume it from a view or a line, and ReadFrontNumber narrows the value to float. NotFiniteWord
 * and HoldsNotFiniteWord spot the words used for values that are not finite.
 */
#include "exchange/number_runs.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace exchange {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsNumberRunChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

size_t NumberRunLength(std::string_view text, bool exponent) {
  size_t n = 0;
  bool digit = false;
  while (n < text.size()) {
    const char c = text[n];
    if (IsNumberRunChar(c)) {
      // An exponent letter is accepted only once a digit has come before it.
      digit = digit || IsDigit(c);
      ++n;
      continue;
    }
    if (!exponent || !digit || (c != 'E' && c != 'e')) break;
    size_t d = n + 1;
    if (d < text.size() && (text[d] == '+' || text[d] == '-')) ++d;
    if (d >= text.size() || !IsDigit(text[d])) break;
    // The run continues past the exponent's digit. Example: "2e-3x" gives the run "2e-3"; "2ex"
    // ends before the 'e'.
    n = d;
    exponent = false;  // one exponent to a number
  }
  return n;
}

TNumberRun ParseNumberRun(std::string_view run, double& value) {
  value = 0;
  if (run.empty()) return TNumberRun::None;
  const std::string text(run);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod must use the whole run. "1-2" stops at the '-', and "." reads nothing, so both are
  // Unusable.
  if (end != text.c_str() + text.size()) return TNumberRun::Unusable;
  // Only an overflow gives infinity here: the run holds no letters.
  value = std::isfinite(v) ? v : std::copysign(std::numeric_limits<double>::max(), v);
  return TNumberRun::Read;
}

TNumberRun NextNumber(std::string_view& text, double& value, bool exponent) {
  size_t p = 0;
  while (p < text.size() && !IsNumberRunChar(text[p])) ++p;
  text.remove_prefix(p);
  const size_t n = NumberRunLength(text, exponent);
  const std::string_view run = text.substr(0, n);
  text.remove_prefix(n);
  return ParseNumberRun(run, value);
}

TNumberRun TakeFrontNumber(std::string& line, double& value, bool exponent) {
  size_t pos = 0;
  while (pos + 1 < line.size() && !IsNumberRunChar(line[pos])) ++pos;
  const size_t length = NumberRunLength(std::string_view(line).substr(pos), exponent);
  const TNumberRun read = ParseNumberRun(std::string_view(line).substr(pos, length), value);
  // Erases the run and the one separator after it, or the whole line when the run reaches its end.
  line.erase(0, std::min(line.size(), pos + length + 1));
  return read;
}

bool ReadFrontNumber(std::string& line, float& value, bool exponent, bool* unusable) {
  value = 0;
  if (unusable) *unusable = false;
  double v = 0;
  const TNumberRun read = TakeFrontNumber(line, v, exponent);
  if (read == TNumberRun::None) return false;
  // A finite double beyond float range, such as 1E300, counts as unusable, like a malformed run.
  if (read == TNumberRun::Unusable || std::fabs(v) > double(std::numeric_limits<float>::max())) {
    if (unusable) *unusable = true;
    return false;
  }
  value = float(v);
  return true;
}

bool NotFiniteWord(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::string word;
  // At most eight characters after the sign are read, and only while they are letters, so "inf1"
  // matches but "infinite" does not.
  for (char c : text.substr(0, 8)) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    word += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return word == "nan" || word == "inf" || word == "infinity";
}

bool HoldsNotFiniteWord(std::string_view line) {
  constexpr std::string_view kSeparators = " \t,;/";
  for (size_t pos = 0; pos < line.size(); ++pos) {
    const bool wordStart = pos == 0 || kSeparators.find(line[pos - 1]) != std::string_view::npos;
    if (wordStart && NotFiniteWord(line.substr(pos))) return true;
  }
  return false;
}

}  // namespace exchange
