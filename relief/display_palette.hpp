#pragma once
// The program palette as the relief displays use it: 32 fixed drawing
// colours, then the height ramp chosen by the palette code of the
// work-area settings (block 3, word at byte 50), and the screen colour scheme.
#include <cstdint>

namespace relief {

// The scheme sets ui::WorkAreaColor, ui::ViewBackgroundRgb and
// ui::WorkAreaGridLines (the view's own variables) and these two.
extern uint8_t SchemeOptionFlag;
extern uint8_t SchemeStyleByte;

void SetPaletteKind(int16_t code);
void ResetDisplayPalette();
void ApplyScreenColorScheme();
void ApplyPaletteFromSettings();
void FillPaletteGradientRect(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom);

void ResetDisplayPaletteState();

}  // namespace relief
