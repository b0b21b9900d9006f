#pragma once
// The path file as a minimal ASCII DXF file: an ENTITIES section only,
// every entity on a layer named by its pen number. Two styles: LINE and ARC
// entities (arcs fitted first, a POINT for a contour that only plunges), or
// one open POLYLINE per contour, marked 3D when a vertex lies off the
// surface (3D points' depths as negative z). The file appears whole or not
// at all.
#include <cstdint>
#include <string>

namespace exchange {

enum : uint8_t { kDxfLinesAndArcs = 1, kDxfPolylines = 2 };

// Command 3104: the file, the options, the file written.
void ExportDxf(const std::string& pathFile);
// The dialog of decimals (3-8) and style, kept in settings block 21; false
// when cancelled.
bool DxfExportOptionsDialog(int& decimals, int& style);
// Writes the file (empty target: nothing); false when nothing was written:
// after a failure and after Esc the old target stays as it was.
bool WriteDxfFile(const std::string& pathFile, const std::string& target, int decimals, int style, float scale);

}  // namespace exchange
