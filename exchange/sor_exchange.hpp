#pragma once
// Kuhlmann SOR programs and the drawing: the tool path written as a program
// "MAIN" (command 3118), and a program read by ImportSorProgram and merged
// into the drawing layers, one layer per tool number (command 3022).
#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

// A number of the program: 3 decimals in a field of 9 cut to 10 characters,
// trailing zeros and a bare point dropped, no leading blanks (12.5, 12,
// -0.25). The cut differs from FloatText for numbers of 10 or more digits.
std::string FormatSorNumber(double value);
// The same for a start angle, where a full turn "360" is written "0".
std::string FormatSorAngle(double degrees);

// True as soon as a line or 3D point has a z above 0 other than 1, or a tool
// record (kinds 150-157) is found.
bool PathHasDepthOrToolData(const std::string& pathFile);

// Writes the program of the path file. depthSign (-1, 0, 1) multiplies every
// depth written; 0 (or withDepth off) writes the 2D form. The program is
// replaced only when written whole: false (the old file kept) after a read
// or write failure, or an Esc the user confirmed.
bool WriteSorProgram(const std::string& pathFile, const std::string& sorFile, bool arcs, int16_t depthSign,
                     bool withDepth);
void ExportSorProgram(const std::string& pathFile);

// Appends the moves, lines and 3D points of the vector file to the drawing,
// starting in layerFile and switching at every tool-number record to its
// layer (drawing::PenLayer). errorCode becomes 5 when a write failed (what
// was merged before stays) or the vector file cannot be read.
void MergeSorPathIntoLayers(const std::string& vectorFile, const std::string& layerFile, int16_t& errorCode);
// The report of unknown command words: text 284 for character row 2, then
// the words in rows 3 to 6, 64 characters a row.
std::vector<std::string> SorInfoRows(const std::string& info);
// Converts the program in the work folder ("VekAR2.TMP") and merges it. A
// program that cannot be opened, and every reader error, merges nothing.
void ImportSorFile(const std::string& sorFile);
void ImportSorCommand();

}  // namespace exchange
