#pragma once
// The short-string helpers that the screen toolkit and the readers share:
// blanks, trimming, padding, upper case with German umlauts, number parsing,
// the evaluator of numbers typed into input fields, the message buffer of
// long warnings and the text exchange with the system clipboard.
//
// Texts are bytes in the code page their data uses; positions are 1-based,
// as the program's short strings count them, and results hold at most 255
// characters where a short string would.
#include <array>
#include <cstdint>
#include <string>

namespace core {

inline constexpr size_t kShortStringMax = 255;

// n blanks (n cut to 0..255).
std::string BlankString(int n);
// Sets the length to n (0..255); characters added at the end are blanks.
void SetTextLength(std::string& text, int n);
// Up to count characters from position start (1-based), clipped to the text.
std::string CopySubstring(const std::string& text, int start, int count);
std::string StripLeadingBlanks(const std::string& text);
// The text followed (Right) or preceded (Left) by blanks up to the length;
// unchanged when it is already as long.
std::string PadTextRight(const std::string& text, int length);
std::string PadTextLeft(const std::string& text, int length);
// The text with characters removed from its end until its width in the
// label font is at most the width.
std::string CutTextToPixelWidth(const std::string& text, int width);
// Keeps the first limit - 1 characters without their trailing blanks; the
// capacity is the caller's buffer size and plays no part.
void CutAndTrimText(std::string& text, int capacity, int limit);
// Windows-1252 upper case: a-z and the umlauts ä ö ü; ß and every other
// character stay.
void UpperCaseGerman(std::string& text);

// Decimal integer: optional leading blanks and sign, then digits. The error
// position is 0 when the whole text was converted, else the position of the
// first character that does not fit (one past the end when the text ended
// too early); the value is 0 on error.
int32_t ParseInteger(const std::string& text, int16_t& errorPos);
// Decimal number with "." and an optional exponent ("E" or "e"); as
// ParseInteger otherwise. A value beyond the float range is an error at the
// position past the text.
float ParseFloat(const std::string& text, int16_t& errorPos);
float ParseFloatValue(const std::string& text, int16_t& errorPos);

// The value of a number or a left-to-right expression typed into a number
// field: "+", "-", "*" or "x", "/" or ":" between numbers, "," for ".", no
// precedence ("2+3*4" is 20). Other characters discard what was gathered of
// the current number. After "W" (or "w") every value taken, and the number
// right before the "W", is an angle in degrees turned into the arc length on
// the rotary axis (diameter from settings block 14). The error position is
// that of the last conversion, 255 when nothing was converted; a "W" while
// the diameter is 0 and a division by zero are errors that the later numbers
// do not clear (value 0).
float EvaluateNumberText(const std::string& text, int16_t& errorPos);

// The message buffer of warnings longer than a short string: at most 1023
// characters and a terminating zero.
inline constexpr int32_t kMessageBufferSize = 1024;
using TMessageBuffer = std::array<char, kMessageBufferSize>;
// Appends the text at position (0-based), cut so that at most 1023
// characters are held; advances the position and writes the zero.
void AppendMessageText(TMessageBuffer& buffer, int32_t& position, const std::string& text);
// The text held in the buffer, up to its zero.
std::string MessageBufferText(const TMessageBuffer& buffer);

// The clipboard holds UTF-8; the program's texts are in the DOS code page.
// Copying converts DOS -> Windows-1252 -> UTF-8 (the text up to a zero);
// pasting converts back, drops what the code page lacks and cuts to 255.
void CopyTextToClipboard(const std::string& text);
std::string PasteTextFromClipboard();

}  // namespace core
