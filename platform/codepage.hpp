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

std::string Cp1252ToUtf8(std::string_view cp1252);

// Characters outside Windows-1252 (and malformed UTF-8) are dropped.
std::string Utf8ToCp1252(std::string_view utf8);

// Decodes one UTF-8 sequence at s[i], advancing i; returns 0xFFFD for a
// malformed sequence (one byte is consumed).
uint32_t NextUtf8CodePoint(std::string_view s, size_t& i);

void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace platform
