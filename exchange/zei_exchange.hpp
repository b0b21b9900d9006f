#pragma once
// Character files (".ZEI") and the drawing: one glyph of a chosen set
// placed into the drawing (command 3002).
#include <string>

namespace exchange {

// The file dialog for character files, starting in the folder the import
// (or, saving, the export) dialogs last used, which keeps the chosen file's
// folder; saving deletes a file of the chosen name first. Empty: cancelled.
std::string SelectZeiFile(bool save);
// Command 3002: a character file is chosen, then one of its glyphs, which
// is appended to the target path file at the origin and drawn.
void ImportZeiGlyph(const std::string& targetPathFile);

}  // namespace exchange
