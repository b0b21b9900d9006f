#pragma once
// Character files (".ZEI") and the drawing: the tool path written as a
// series of numbered files (command 3101) or one series per layer object
// (3127), one glyph of a chosen set placed into the drawing (3002), and a
// project of up to seven series read back as layer objects (3003).
#include <cstdint>
#include <string>

#include "drawing/lg1_objects.hpp"

namespace exchange {

// The file dialog for character files, starting in the folder the import
// (or, saving, the export) dialogs last used, which keeps the chosen file's
// folder. Empty: cancelled. The exports delete a file of the chosen name
// once their series is written whole, unless it is one of the series.
std::string SelectZeiFile(bool save);
// Command 3002: a character file is chosen, then one of its glyphs, which
// is appended to the target path file at the origin and drawn.
void ImportZeiGlyph(const std::string& targetPathFile);

// The stem of a series: the chosen name without its extension, its name
// part (after the last "/", "\" or ":") cut to length characters.
std::string ZeiSeriesStem(const std::string& chosen, size_t length);
// The suffix letter of a layer's series: "1".."9", "0", "A", "S", "B".."R",
// "T".."Y", "Z" for every other layer.
char ZeiLayerLetter(int32_t layer);
// For a project file name (name part at least 7 characters, ending in one
// of the series letters "SA54321", two digits and an extension): the stem
// before the letter and the extension. False for any other name.
bool SplitZeiProjectName(const std::string& chosen, std::string& stem, std::string& extension);
// The 12 header records and the closing kind-9 record of the project's
// object of series counter n (box and count still empty).
void BuildZeiProjectHeader(int16_t counter, drawing::TObjectHeader& header);

// The whole path file as one series stem01.ZEI, stem02.ZEI, ...
void ExportZeiFile(const std::string& pathFile);
// Each layer object of the path file as a series of its own, its layer's
// letter after the stem.
void ExportZeiByObject(const std::string& pathFile);
// Reads the series stem + "S", "A", "5" ... "1" that exist, each as one
// layer object appended to the target path file.
void ImportZeiProject(const std::string& targetPathFile);
// The same for a chosen name; a project of which no series draws anything
// leaves the target as it was and says so. true when an object was added.
bool ImportZeiProjectNamed(const std::string& name, const std::string& targetPathFile);

}  // namespace exchange
