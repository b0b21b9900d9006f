#pragma once
// The numbers of the text formats the imports read: runs of digits, signs
// and dots, with an exponent where the format has one, and the words with
// which other programs print a value that is not finite ("nan", "inf").
#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// Digits, "+", "-" and ".".
bool IsNumberRunChar(char c);

// The length of the run of number characters at the front of the text.
// With exponent, an "E" or "e" belongs to it when a digit came before it
// and a digit (or a sign and a digit) follows: "1.5E1", "2e-3"; "10E" and
// "1EA" end before the letter.
size_t NumberRunLength(std::string_view text, bool exponent);

enum class TNumberRun : uint8_t { None, Read, Unusable };

// The run parsed whole as a decimal number: Unusable for a run that is no
// number ("1-2", "."), None for an empty run. A value beyond the range of
// a double reads as the largest double of its sign, which every coordinate
// limit refuses; one too small to hold reads as 0.
TNumberRun ParseNumberRun(std::string_view run, double& value);

// The next number of the text: characters that are not number characters
// are skipped, the run is parsed, and the text is left behind the run.
TNumberRun NextNumber(std::string_view& text, double& value, bool exponent);

// Takes the next number from the front of a text line and removes it with
// the character after it: characters that are not number characters are
// skipped (never the last one of the line). The NCI, point-list and LOG
// readers read their numbers this way.
TNumberRun TakeFrontNumber(std::string& line, double& value, bool exponent);
// The same as a float: false (value 0) when no number parses. unusable
// (when given) tells a run that gives no finite float (1E300, "1-2") from
// a line without one.
bool ReadFrontNumber(std::string& line, float& value, bool exponent = false, bool* unusable = nullptr);

// A value printed as not finite ("nan", "-inf", "Infinity", as C's printf
// and others write it) at the front of the text, in either case.
bool NotFiniteWord(std::string_view text);
// A line that holds such a value as one of its words (after a blank, a
// tab, a comma, a semicolon, a slash or at its start).
bool HoldsNotFiniteWord(std::string_view line);

}  // namespace exchange
