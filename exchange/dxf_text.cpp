/*
 * Turns DXF text values into the code page 437 bytes of the text lines. DxfTextCoding reads the
 * file's code page name into a TDxfTextCoding. DxfTextToDos walks a text and decodes, in order,
 * "\U+XXXX" escapes, percent codes, ASCII, UTF-8 (only when coding.utf8 is set), double-byte pairs
 * and single upper-half bytes, counting each character that becomes '-' in unmapped. MTextLines
 * splits MTEXT values into lines and drops formatting codes, keeping "\U" escapes in place so that
 * DxfTextToDos can decode them.
 */
#include "exchange/dxf_text.hpp"

#include <algorithm>
#include <charconv>

#include "exchange/dxf_code_pages.hpp"

namespace exchange {
namespace {

// The byte tables below give this same '-' for characters with no place, and CodePageByte's
// callers test for it.
constexpr char kNoPlace = '-';

// The characters of code page 437's and of Windows 1252's upper halves.
constexpr uint16_t kUnicodeOf437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// Entry i is the character of byte 0x80 + i.
constexpr uint16_t kUnicodeOf1252[32] = {  // 0x80..0x9F; 0xA0..0xFF are Latin-1 itself
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
// The diameter sign: 437's phi, which the DOS fonts draw as it.
constexpr char kDiameter = char(0xED);

// Declared ahead because CodePageByte and UnicodeToDos call each other.
char UnicodeToDos(uint32_t u, int32_t& unmapped);

// A code-page byte into 437 through the import's own tables.
char CodePageByte(uint8_t b, const TDxfTextCoding& coding) {
  // ASCII, and every byte of a 437 file, is kept as it is.
  if (b < 0x80 || coding.cp437) return char(b);
  if (coding.upper != nullptr) {
    int32_t ignored = 0;  // the caller counts what has no place
    // Its own count is dropped because the result is '-' when there is no place, and DxfTextToDos
    // counts that.
    return UnicodeToDos(coding.upper[b - 0x80], ignored);
  }
  // With neither a 437 file nor a Unicode table for the page, the byte goes through the 850 or the
  // Windows 1252 table.
  std::string one(1, char(b));
  if (coding.cp850) Cp850ToDosText(one);
  else AnsiToDosText(one);
  return one[0];
}

// Tries ASCII first, then the two diameter code points, then the Windows 1252 byte through a
// default-constructed coding, and only then searches for the character in kUnicodeOf437. A match
// at index i gives byte 0x80 + i. Anything else gives a counted '-'.
char UnicodeToDos(uint32_t u, int32_t& unmapped) {
  if (u < 0x80) return char(u);
  if (u == 0x2300 || u == 0x2205) return kDiameter;
  // Windows 1252's character first, so that its choices (the pilcrow, ...) hold.
  uint32_t b = 0;
  // U+00A0..U+00FF are the same bytes in Windows 1252.
  if (u >= 0xA0 && u <= 0xFF) b = u;
  for (uint32_t i = 0; i < 32 && b == 0; ++i)
    if (kUnicodeOf1252[i] == u) b = 0x80 + i;
  if (b != 0) {
    const char c = CodePageByte(uint8_t(b), {});
    // A 1252 byte with no place still falls through to the 437 search.
    if (c != kNoPlace) return c;
  }
  for (uint32_t i = 0; i < 128; ++i)
    if (kUnicodeOf437[i] == u) return char(0x80 + i);
  ++unmapped;
  return kNoPlace;
}

// One UTF-8 sequence at text[i]; false (nothing read) when it is none.
bool Utf8At(std::string_view text, size_t& i, uint32_t& u) {
  const uint8_t b = uint8_t(text[i]);
  const int length = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (length == 0 || i + size_t(length) > text.size()) return false;
  u = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const uint8_t c = uint8_t(text[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return false;
    u = (u << 6) | (c & 0x3F);
  }
  i += size_t(length);
  return true;
}

// Needs exactly four hex digits, all consumed: "\U+00E9" reads 0xE9.
bool HexAt(std::string_view text, size_t at, uint32_t& u) {
  if (at + 4 > text.size()) return false;
  const auto r = std::from_chars(text.data() + at, text.data() + at + 4, u, 16);
  return r.ec == std::errc() && r.ptr == text.data() + at + 4;
}

// "%%c", "%%d", "%%p", "%%%", "%%nnn"; "%%u"/"%%o" (under- and overline) draw nothing.
bool PercentCode(std::string_view text, size_t& i, const TDxfTextCoding& coding, std::string& out) {
  // Needs a character after "%%". OR-ing in 0x20 folds letters to lower case and leaves '%' and
  // digits as they are. Example: "%%065" gives 'A' and moves i by 5. "%%200" goes through the
  // file's code page, and codes from 256 up become '-'. An unknown code returns false, so its '%'
  // is copied as plain ASCII.
  if (text.substr(i, 2) != "%%" || i + 2 >= text.size()) return false;
  const char c = char(text[i + 2] | 0x20);
  if (c == 'c') out += kDiameter;
  else if (c == 'd') out += char(0xF8);
  else if (c == 'p') out += char(0xF1);
  else if (text[i + 2] == '%') out += '%';
  else if (c == 'u' || c == 'o') (void)0;
  else if (i + 5 <= text.size() && std::all_of(text.begin() + std::ptrdiff_t(i) + 2, text.begin() + std::ptrdiff_t(i) + 5,
                                                 [](char d) { return d >= '0' && d <= '9'; })) {
    const int code = (text[i + 2] - '0') * 100 + (text[i + 3] - '0') * 10 + (text[i + 4] - '0');
    out += code < 128 ? char(code) : code < 256 ? CodePageByte(uint8_t(code), coding) : kNoPlace;
    i += 5;
    return true;
  } else {
    return false;
  }
  // Letter codes and "%%%" take three characters.
  i += 3;
  return true;
}

// Code page 850 and Windows 1252 (upper halves) into the text lines' code
// page 437; characters 437 has no glyph for become '-'.
constexpr uint8_t kCp850To437[128] = {
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 45, 156, 45, 45, 159,
    160, 161, 162, 163, 164, 165, 166, 167, 168, 45, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 45, 45, 45, 45, 185, 186, 187, 188, 155, 157, 191,
    192, 193, 194, 195, 196, 197, 45, 45, 200, 201, 202, 203, 204, 205, 206, 45,
    45, 45, 45, 45, 45, 45, 45, 45, 45, 217, 218, 219, 220, 45, 45, 223,
    45, 225, 45, 45, 45, 45, 230, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    45, 241, 45, 45, 45, 45, 246, 45, 248, 45, 250, 45, 45, 253, 254, 255,
};
// The pilcrow goes to 227, where the engraving fonts keep it.
constexpr uint8_t kAnsiTo437[128] = {
    45, 45, 45, 159, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    255, 173, 155, 156, 45, 157, 45, 45, 45, 45, 166, 174, 170, 45, 45, 45,
    248, 241, 253, 45, 45, 230, 227, 250, 45, 45, 167, 175, 172, 171, 45, 168,
    45, 45, 45, 45, 142, 143, 146, 128, 45, 144, 45, 45, 45, 45, 45, 45,
    45, 165, 45, 45, 45, 45, 153, 45, 45, 45, 45, 45, 154, 45, 45, 225,
    133, 160, 131, 45, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,
    45, 164, 149, 162, 147, 45, 148, 246, 45, 151, 163, 150, 129, 45, 45, 152,
};

// Replaces upper-half bytes in place, so the length never changes.
void MapUpperHalf(std::string& text, const uint8_t (&table)[128]) {
  for (char& c : text) {
    const uint8_t b = uint8_t(c);
    if (b >= 128) c = char(table[b - 128]);
  }
}

}  // namespace

// Upper-cases the name and reads its trailing digits as the number: "ansi_1252" gives 1252. With
// no digits the number stays 0. "UNDEFINED" or 437 reads as 437, and 850 as 850. Other numbers may
// set doubleByte and may take the Unicode table of a matching page. A number with neither leaves
// the Windows 1252 table to CodePageByte.
TDxfTextCoding DxfTextCoding(std::string_view codePage) {
  std::string u(codePage);
  for (char& c : u) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  size_t digits = u.size();
  while (digits > 0 && u[digits - 1] >= '0' && u[digits - 1] <= '9') --digits;
  uint32_t number = 0;
  std::from_chars(u.data() + digits, u.data() + u.size(), number);
  TDxfTextCoding coding;
  if (u == "UNDEFINED" || number == 437) {
    coding.cp437 = true;
  } else if (number == 850) {
    coding.cp850 = true;
  } else {
    for (const uint16_t n : kDxfDoubleByteCodePages) coding.doubleByte = coding.doubleByte || n == number;
    for (const TDxfCodePage& page : kDxfCodePages)
      if (page.number == number) coding.upper = page.unicode;
  }
  return coding;
}

std::string DxfTextToDos(std::string_view text, const TDxfTextCoding& coding, int32_t& unmapped) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint32_t u = 0;
    // The escape is seven characters long, and must come before the plain ASCII branch, which
    // would otherwise copy the backslash.
    if (text.substr(i, 3) == "\\U+" && HexAt(text, i + 3, u)) {
      out += UnicodeToDos(u, unmapped);
      i += 7;
    } else if (PercentCode(text, i, coding, out)) {
    } else if (uint8_t(text[i]) < 0x80) {
      out += text[i++];
    } else if (coding.utf8 && Utf8At(text, i, u)) {
      out += UnicodeToDos(u, unmapped);
    } else if (coding.doubleByte && uint8_t(text[i]) >= 0x81) {
      // A lead byte and its second byte: one character 437 has no place for.
      ++unmapped;
      out += kNoPlace;
      // A lead byte at the very end takes only itself.
      i += std::min<size_t>(2, text.size() - i);
    } else {
      const char c = CodePageByte(uint8_t(text[i++]), coding);
      if (c == kNoPlace) ++unmapped;
      out += c;
    }
  }
  return out;
}

// The result always has at least one line. A '^' or '\' as the last character is copied as it is.
std::vector<std::string> MTextLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') continue;
    if (c == '^' && i + 1 < text.size()) {
      // Caret codes: ^J a new line, ^I a tab; "^ " is the caret itself.
      const char n = text[++i];
      if (n == 'J') lines.emplace_back();
      else lines.back() += n == 'I' ? ' ' : n == ' ' ? '^' : ' ';
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      lines.back() += c;
      continue;
    }
    const char code = text[++i];
    switch (code) {
      // \P, \N and \X each start a new line.
      case 'P': case 'N': case 'X': lines.emplace_back(); break;
      case '~': lines.back() += ' '; break;
      case '\\': case '{': case '}': lines.back() += code; break;
      // Only the "\U" is copied here. Its "+XXXX" follows as plain characters, so the escape stays
      // whole.
      case 'U': lines.back() += "\\U"; break;  // an escape: decoded later
      // Underline, overline and strike-through switches draw nothing.
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      case 'S': {
        // Stacked text "a^b", "a/b", "a#b" reads "a/b".
        const size_t end = std::min(text.find(';', i), text.size());
        std::string stacked(text.substr(i + 1, end - i - 1));
        std::replace_if(stacked.begin(), stacked.end(), [](char s) { return s == '^' || s == '#'; }, '/');
        lines.back() += stacked;
        i = end;
        break;
      }
      default: {
        // \f, \F, \H, \W, \Q, \T, \A, \C, \c, \p ...: a setting up to ';'.
        const size_t end = text.find(';', i);
        // Without a ';' the rest of the text is dropped.
        i = end == std::string_view::npos ? text.size() : end;
        break;
      }
    }
  }
  return lines;
}

void AnsiToDosText(std::string& text) { MapUpperHalf(text, kAnsiTo437); }
void Cp850ToDosText(std::string& text) { MapUpperHalf(text, kCp850To437); }

}  // namespace exchange
