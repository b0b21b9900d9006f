/*
 * Converts between Windows-1252 bytes, Unicode code points and UTF-8, and implements the escape
 * scheme that lets program text hold what Windows-1252 cannot. Utf8ToCp1252Escaped writes escapes.
 * NextTextCodePoint reads one character, escape or plain byte, and Cp1252ToUtf8,
 * TextCharacterCount and PreviousTextCharacter all build on it, so they agree on where characters
 * begin. An escape is recognised only when its hex digits are complete and in range; otherwise its
 * lead byte stands for itself.
 */
#include "platform/codepage.hpp"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

uint32_t Cp1252ToUnicode(uint8_t c) {
  // Only 0x80..0x9F differ from Latin-1 and come from the table.
  if (c >= 0x80 && c <= 0x9F) return kHighControls[c - 0x80];
  return c;
}

int UnicodeToCp1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  // A linear search over the 32 entries; a code point in 0x80..0x9F maps back only if the table
  // holds it.
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == cp) return int(0x80 + i);
  return -1;
}

uint32_t NextUtf8CodePoint(std::string_view s, size_t& i) {
  const auto b0 = uint8_t(s[i]);
  int extra = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // Truncated: the last continuation byte would lie at or past the end.
  if (i + size_t(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = uint8_t(s[i + size_t(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // E.g. C3 A9 starts with cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9, and i advances by 2.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms decode to their value here; Utf8ToCp1252Escaped catches them by re-encoding and
  // comparing.
  i += size_t(extra) + 1;
  return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {

constexpr uint8_t kEscapeBasic = 0x8D, kEscapeBeyond = 0x8F, kEscapeByte = 0x90;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of the n hex digits at s[at], or -1.
int64_t HexValue(std::string_view s, size_t at, size_t n) {
  // Running past the end and meeting a non-hex digit both give -1, so a short escape is not read
  // as an escape.
  if (at + n > s.size()) return -1;
  int64_t v = 0;
  for (size_t k = 0; k < n; ++k) {
    const int d = HexDigit(s[at + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void AppendEscape(std::string& out, uint8_t escape, uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += char(escape);
  for (int k = digits - 1; k >= 0; --k) out += kHex[(value >> (4 * k)) & 15];
}

}  // namespace

uint32_t NextTextCodePoint(std::string_view s, size_t& i, int* rawByte) {
  if (rawByte != nullptr) *rawByte = -1;
  const auto b = uint8_t(s[i]);
  const size_t digits = b == kEscapeBasic ? 4 : b == kEscapeBeyond ? 6 : b == kEscapeByte ? 2 : 0;
  if (digits > 0) {
    const int64_t v = HexValue(s, i + 1, digits);
    // A six-digit value beyond 0x10FFFF is not a code point, so its lead byte falls back to being
    // a plain byte.
    if (v >= 0 && (b != kEscapeBeyond || v <= 0x10FFFF)) {
      i += 1 + digits;
      // For a byte escape, the caller sees U+FFFD and learns the byte only through rawByte.
      if (b != kEscapeByte) return uint32_t(v);
      if (rawByte != nullptr) *rawByte = int(v);
      return 0xFFFD;
    }
  }
  // Not an escape: one byte, mapped through the code page.
  ++i;
  return Cp1252ToUnicode(b);
}

size_t TextCharacterCount(std::string_view s, size_t end) {
  end = std::min(end, s.size());
  size_t n = 0;
  // Escapes are counted as units; e.g. 'a', then 0x8D with "0142", then 'b' counts 3 for end = 7.
  for (size_t i = 0; i < end; ++n) NextTextCodePoint(s, i);
  return n;
}

size_t PreviousTextCharacter(std::string_view s, size_t i) {
  i = std::min(i, s.size());
  size_t start = 0;
  // Escapes are read from their start only: walk from the front.
  for (size_t at = 0; at < i;) {
    // start ends up as the beginning of the last character that begins before i.
    start = at;
    NextTextCodePoint(s, at);
  }
  return start;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (size_t i = 0; i < cp1252.size();) {
    int raw = -1;
    const uint32_t cp = NextTextCodePoint(cp1252, i, &raw);
    // A byte escape goes back as the raw byte, so a name that is not valid UTF-8 round-trips byte
    // for byte.
    if (raw >= 0) out += char(raw);
    else AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToCp1252Escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    const uint32_t cp = NextUtf8CodePoint(utf8, i);
    // A byte that is no UTF-8 comes back as U+FFFD, one byte consumed (the
    // character U+FFFD itself takes three); an overlong form would come back
    // shorter: such bytes are kept one by one.
    std::string again;
    AppendUtf8(again, cp);
    // E.g. C0 AF decodes to 0x2F, which re-encodes as the single byte 2F; the two differ, so each
    // byte is escaped as 0x90 "C0" and 0x90 "AF".
    if (utf8.substr(at, i - at) != again) {
      for (size_t k = at; k < i; ++k) AppendEscape(out, kEscapeByte, uint8_t(utf8[k]), 2);
      continue;
    }
    const int c = UnicodeToCp1252(cp);
    // A character whose byte would be an escape lead is escaped itself, so reading never mistakes
    // it for the start of an escape.
    if (c >= 0 && c != kEscapeBasic && c != kEscapeBeyond && c != kEscapeByte) out += char(c);
    else if (cp <= 0xFFFF) AppendEscape(out, kEscapeBasic, cp, 4);
    else AppendEscape(out, kEscapeBeyond, cp, 6);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const int c = UnicodeToCp1252(NextUtf8CodePoint(utf8, i));
    if (c >= 0) out += char(c);
  }
  return out;
}

}  // namespace platform
