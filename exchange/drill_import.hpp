#pragma once
// Drilling data into the drawing, both from ".NCD" files: the drill file
// (command 3009: fixed-format coordinates, each tool's holes in its own
// drawing layer) and the Excellon file (command 3023: integer coordinates in
// metric or inch units, tool changes as pen records). Each hole becomes a
// drill point: a move and a line to the same point, and a small plus sign
// on the screen.
#include <string>

namespace exchange {

// Appends the holes to the drawing layers, starting with layer 0. False
// (text 28, nothing written) when the file cannot be opened.
bool ReadDrillNcdFile(const std::string& drillFile);
// Appends the holes and pen records to the target. False (text 28,
// nothing written) when the file cannot be opened, and (with the message of
// how many, nothing written) when a hole lies beyond the drawing's limit.
bool ReadExcellonFile(const std::string& drillFile, const std::string& targetPathFile);

// A drill coordinate: the first run of digits and points in text (a sign is
// no part of it), three whole millimetres and up to four decimals; the run
// is taken from text. 0 when a part holds a point.
double DrillCoordinate(std::string& text);

// The plus sign of a hole, three pixels wide and high.
void DrawDrillMarker(float x, float y, int16_t colour);

// Command 3009: the file dialog (".NCD", from the import folder), then the import.
void ImportDrillNcd(const std::string& unused);
// Command 3023: the same dialog, then the import into the target.
void ImportExcellon(const std::string& targetPathFile);

}  // namespace exchange
