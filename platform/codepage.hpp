#pragma once
// Windows-1252 <-> Unicode at the platform edge. The program holds text as
// Windows-1252 bytes at the drawing layer; FreeType, window titles, the
// clipboard and script input speak UTF-8 / code points.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code point of a Windows-1252 byte; the five undefined bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves as C1 controls.
uint32_t Cp1252ToUnicode(uint8_t c);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(uint32_t cp);

// Decodes the escapes below back into the bytes they stand for.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Names from the file system hold characters Windows-1252 lacks (Polish,
// Czech, Cyrillic, CJK) and now and then bytes that are no UTF-8 at all. In
// the program's text they travel as escapes that typed text never holds,
// made of bytes the DOS conversion leaves as they are: 0x8D and four hex
// digits for a character of the basic plane, 0x8F and six for one beyond
// it, 0x90 and two for a byte that is no UTF-8. Cp1252ToUtf8 turns them back
// into the same bytes, so every such name leads back to its file, and the
// drawing shows the character where the screen font has it.
std::string Utf8ToCp1252Escaped(std::string_view utf8);

// One character of the program's text at s[i], advancing i: a byte's code
// point, or an escape's. `rawByte` (if given) is set to the byte an escape
// of a non-UTF-8 byte stands for (its code point is then U+FFFD), else -1.
uint32_t NextTextCodePoint(std::string_view s, size_t& i, int* rawByte = nullptr);

// The characters of the program's text before byte `end` (an escape is one).
size_t TextCharacterCount(std::string_view s, size_t end);

// Where the character before byte i of the program's text starts: i - 1, or
// the start of the escape that ends at i. 0 at the start.
size_t PreviousTextCharacter(std::string_view s, size_t i);

// Characters outside Windows-1252 (and malformed UTF-8) are dropped.
std::string Utf8ToCp1252(std::string_view utf8);

// Decodes one UTF-8 sequence at s[i], advancing i; returns 0xFFFD for a
// malformed sequence (one byte is consumed).
uint32_t NextUtf8CodePoint(std::string_view s, size_t& i);

void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace platform
