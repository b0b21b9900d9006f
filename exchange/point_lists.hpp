#pragma once
// ASCII point lists of CAM systems and the Mastercam import menu (command
// 3019): ".DOC" holds one point a line (x, y, z), ".FIA" address words X, Y,
// Z with modal values and M words that begin a new contour. Each contour
// becomes a move and a polyline of 3D points in the active layer; points
// closer than the tolerance in x and in y to the last kept one are dropped.
#include <string>

namespace exchange {

inline constexpr float kPointListTolerance = 0.005f;

// Both append to the layer file and return the records written; an empty
// DOC file, or a FIA file that gave no record, shows text 42, a DOC file
// without a point says that nothing was taken. A value that gives no
// finite number (1E300) or a point beyond the drawing's limit refuses the
// file with a message; the layer stays as it was.
int ReadDocPoints(const std::string& docFile, const std::string& layerFile, float tolerance);
int ReadFiaPoints(const std::string& fiaFile, const std::string& layerFile, float tolerance);

// The dialogs (".DOC", ".FIA" in the import folder); false when cancelled.
bool ImportDocPoints(const std::string& layerFile, float tolerance);
bool ImportFiaPoints(const std::string& layerFile, float tolerance);

// Command 3019: NCI in 3D or 2D, DOC or FIA points into the layer file.
void ImportMastercamMenu(const std::string& layerFile);

}  // namespace exchange
