#pragma once
// ASCII point files (".TXT"): the plain-text image of a path file, one line
// per record, a two-letter tag for the kind followed by its numbers ("PA 0 0
// 0" a move, "PE 12.5 3 0" a line, "W1".."W8" the tool records). The export
// is command 3105, the import, which flattens curves and leaves the tool
// records out of the drawing, command 3016.
#include <cstdint>
#include <string>

namespace exchange {

// The number of a line: three decimals, trailing zeros and a bare point
// dropped (1.5, 2, -12345.6).
std::string AsciiNumberText(double value);

// The path file as point lines, arcs first fitted when the export tolerance
// of settings block 0 is above 0. The file is replaced only when written
// whole: false (text 8 shown, the old file kept) on a failed write; false
// without a message for a source that cannot be read.
bool WriteAsciiPointFile(const std::string& pathFile, const std::string& target);
// Reads the point lines and appends their drawing (curves flattened, tool
// and object records left out) to the target. A line without a needed
// number, or with one that does not parse, stops the import with text 28
// and false; what was read before it is imported. A number not finite or
// beyond the drawing's limit refuses the whole file (with the message of how
// many), nothing written.
bool ReadAsciiPointFile(const std::string& textFile, const std::string& targetPathFile);

void ExportAsciiPoints(const std::string& pathFile);
void ImportAsciiPoints(const std::string& targetPathFile);

}  // namespace exchange
