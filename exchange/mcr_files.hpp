#pragma once
// Generic CADD macro files (".MCR"): text lines of two-letter commands with
// comma-separated numbers in mm. The import (command 3017) reads lines,
// points, circles and three-point arcs into the drawing; the export (3124)
// writes the lines of a path file between a fixed header and trailer.
#include <string>

namespace exchange {

// Appends the macro file's drawing to the target path file. False when the
// file could not be read or a write failed; a command without its number
// ends the import there (what came before stays).
bool ReadMcrFile(const std::string& mcrFile, const std::string& targetPathFile);
// The lines of the path file as a macro file. The file is replaced only
// when written whole: false (the old file kept) on a read or write failure
// or an Esc the user confirmed.
bool WriteMcrFile(const std::string& pathFile, const std::string& mcrFile);
// A number as the macro file writes it: 3 decimals, trailing zeros and a
// bare point dropped (12.5, 12, -1.25, 0).
std::string McrNumber(double value);

void ImportMcr(const std::string& targetPathFile);
// Nothing for a path file of fewer than 2 records; error text 8 when the
// file could not be written.
void ExportMcr(const std::string& pathFile);

}  // namespace exchange
