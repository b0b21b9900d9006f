#pragma once
// Encapsulated PostScript in the Illustrator path dialect that drawing
// programs read (command 3102): a fixed header, then one stroked path per
// contour in the short operators "m", "L" and "c", closed or left open by the
// painting operator of the chosen target ("s"/"S" for Corel 5, "b"/"B" for
// Corel 8). Millimetres become points. The file is a stand-alone EPS: its
// prolog defines the operators it uses, so any PostScript interpreter runs it.
#include <cstdint>
#include <string>

namespace exchange {

inline constexpr int16_t kEpsCorel5 = 1, kEpsCorel8 = 2;

// A length in mm as points, three decimals; large plans are written whole
// (only beyond 1e15 points, where PostScript reals end, is a number held).
std::string EpsNumberText(double mm);
// The line-width line of a width in mm (at least 0.215 points).
std::string EpsWidthLine(double mm);

// The source path file as an EPS file. Nothing is written (false) for an
// empty or unreadable source; a failed write shows text 8 and keeps the old
// file. Esc after a page ends the paths there and finishes the file.
bool WriteEpsFile(const std::string& pathFile, const std::string& target, int16_t variant);
// The options form (curves, target variant) over settings block 0; false
// when cancelled.
bool EpsExportOptionsDialog();
// With curves chosen and a tolerance above 0, the arcs fitted to a copy of
// the path are written as Bezier pieces; otherwise the path as drawn.
bool PrepareEpsExport(const std::string& pathFile, const std::string& target);
void ExportEps(const std::string& pathFile);

}  // namespace exchange
