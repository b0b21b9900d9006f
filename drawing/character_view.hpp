#pragma once
// Two ways of looking at single glyphs. The character view is display mode
// 6 of the main view: one glyph (rendered into "VekAR3.TMP" by whoever
// chose it) enlarged on a grid of font units with its metric lines, arrows
// showing the stroke direction. The character picker is a strip at the top
// of the screen with every character of the loaded engraving font, or the
// 100 slots of a character file, that returns the chosen code.
#include <cstdint>
#include <string>

#include "core/param_store.hpp"
#include "core/work_file_names.hpp"

namespace drawing {

inline constexpr uint8_t kCharacterSetFont = 1;
inline constexpr uint8_t kCharacterSetZei = 2;
inline constexpr uint8_t kCharacterSetNone = 255;
inline constexpr const char* kCharacterViewFile = core::kPathWorkFile3;  // in the work folder

#pragma pack(push, 1)
struct TCharacterViewState {
  core::ShortString<255> setName;
  uint8_t setType;  // kCharacterSet...
  int16_t code;
  float width;  // of the current character, font units
};
#pragma pack(pop)
static_assert(sizeof(TCharacterViewState) == 263);

extern TCharacterViewState CharacterViewState;

// No set, character 'A'.
void ResetCharacterView();
// The glyph grid fitted into the view, the grid and the info line, then
// "VekAR3.TMP" with arrows. The work area is left as it is.
void DrawCharacterView();
// Metric lines and the axis, a grey dot at every whole font unit, the
// origin marked; the info line names set, character and width.
void DrawCharacterGrid();
// The info line's text for the current state.
std::string CharacterViewInfoText();
// A path file on the screen in the raster op and colour; with arrows each
// stroke gets an arrowhead at its end showing its direction.
void DrawGlyphFile(const std::string& fileName, int16_t rasterOp, int16_t colour, bool arrows);

// The picker for type 1 (the loaded engraving font) or 2 (the loaded
// character file) named setName: code in is the start character (held to
// 32..255), out the chosen one, 0 when cancelled.
void PickCharacter(uint8_t type, const std::string& setName, int16_t& code);
// The code the picker's keys lead to from code; -1 for a key it does not
// move by (printable characters are taken by the caller).
int16_t CharacterPickerStep(int16_t code, uint8_t scanCode);
// The view of the picker's preview panel (right of its strip) for the glyph
// of code: a font glyph in the font's frame, a character-file glyph fitted
// to the panel. The caller puts the view back.
void SetPreviewView(uint8_t type, int16_t code);
// The panel cleared to white and the glyph drawn in it; the view is kept.
void DrawPreviewGlyph(uint8_t type, int16_t code);

void ResetCharacterViewState();

}  // namespace drawing
