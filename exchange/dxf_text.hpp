#pragma once
// Texts of DXF files into the text lines' code page 437: the bytes as the
// file's release and code page give them (UTF-8 from R2007 on), the
// "\U+XXXX" escapes, the "%%" control codes, and MTEXT's paragraphs with
// its formatting codes taken out. Characters 437 has no place for become
// '-' and are counted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct TDxfTextCoding {
  bool utf8 = false;   // AC1021 (R2007) and later
  bool cp850 = false;  // "$DWGCODEPAGE" dos850
  bool cp437 = false;  // dos437 (and "UNDEFINED"): the bytes are 437's already
  bool doubleByte = false;          // ANSI_932, 936, 949, 950
  const uint16_t* upper = nullptr;  // another single-byte page: the characters of 0x80..0xFF
  // Otherwise Windows 1252, as for a file without "$DWGCODEPAGE".
};

// The coding of a "$DWGCODEPAGE" value, by the number it ends in.
TDxfTextCoding DxfTextCoding(std::string_view codePage);

std::string DxfTextToDos(std::string_view text, const TDxfTextCoding& coding, int32_t& unmapped);
// The lines of an MTEXT value, formatting codes taken out ("\P" and "^J"
// end a line); escapes and "%%" codes are left for DxfTextToDos.
std::vector<std::string> MTextLines(std::string_view text);

// The upper halves of Windows 1252 and code page 850 into 437, in place.
void AnsiToDosText(std::string& text);
void Cp850ToDosText(std::string& text);

}  // namespace exchange
