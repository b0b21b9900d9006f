#pragma once
// The isel intermediate file (".OUT"): one command a line, comma-separated
// whole numbers, positions in hundredths of a millimetre.
#include <cstdint>
#include <string>

namespace exchange {

inline constexpr int32_t kAdiLargestStep = 200000;

// mm as hundredths, rounded (halves to even) and limited to
// +-kAdiLargestStep; a missing number is 0.
int32_t AdiStep(double mm);

// The ADI text of the path file, lines ending in CR LF. False when the path
// file cannot be read whole or Esc cancelled (IoErrorCode at least 1).
bool BuildIselAdiText(const std::string& pathFile, std::string& text);
// The text in place of the target, only when whole.
bool WriteIselAdiFile(const std::string& pathFile, const std::string& target);

// Command 3108: asks for the ".OUT" file and writes it; a failure is left
// in IoErrorCode for the dispatcher's report, a cancel shows text 8.
void ExportIselAdi(const std::string& pathFile);

}  // namespace exchange
