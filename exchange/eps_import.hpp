#pragma once
// Paths of Encapsulated PostScript and Adobe Illustrator files written in
// the Illustrator path dialect (command 3006). A line-oriented token
// scanner, no PostScript interpreter: the prolog and setup are skipped,
// numbers go onto an operand stack that lives for one line, the path
// operators ("m", "L", "c", "v", "y", "R") collect a path and a painting
// operator ("S", "s", "b", "f", "U") hands it to the drawing. Illustrator's
// layer-end comments move the following paths to the next layer. PDF files
// are refused with an explanation.
#include <cstdint>
#include <string>

namespace exchange {

// Straight pieces per curve span of the import; 0 or less keeps curves as
// Bezier records (kinds 14, 15, 16).
extern int16_t CurveStepsPerSpan;

// How a read ended: 0/1 the file's end or its trailer, 3 an operand error
// (stack full or too few operands), 4 a number that does not parse, 5 a file
// that could not be read or a path that could not be written, 6 a point not
// finite or beyond the drawing's limit (the file is refused, nothing written).
struct TEpsImportResult {
  int16_t status = 0;
  int32_t written = 0;  // records that reached the drawing
};

// False for a PDF file (a warning names its first 8 bytes and says to save
// as EPS or AI) and for a file that cannot be opened (warning 2042).
bool CheckEpsInputFile(const std::string& epsFile);
// Appends the painted paths to the target (after a layer-end comment, to the
// next layer's file). Nothing painted: text 42; an operand error: 764; a
// bad number: 58; a refused point: its message; each sets IoErrorCode 1.
// Paths painted before an operand error or a bad number stay in the drawing.
// A path of moves alone paints nothing.
TEpsImportResult ReadEpsPaths(const std::string& epsFile, const std::string& targetPathFile, int16_t curveSteps);
void ImportEps(const std::string& targetPathFile);

void ResetEpsImportState();

}  // namespace exchange
