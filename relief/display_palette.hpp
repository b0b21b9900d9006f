#pragma once
// The program palette as the relief displays use it: 32 fixed drawing
// colours, then the height ramp chosen by the palette code of the
// work-area settings (block 3, word at byte 50), and the screen colour scheme.
#include <array>
#include <cstdint>

namespace relief {

// The scheme sets ui::WorkAreaColor, ui::ViewBackgroundRgb and
// ui::WorkAreaGridLines (the view's own variables) and these two.
extern uint8_t SchemeOptionFlag;
extern uint8_t SchemeStyleByte;

#pragma pack(push, 1)
// One of the eight user palettes of settings block 74 (palette codes
// 1010..1017): three colour controls, a start value and a master control,
// each a curve; the controls are stored as -127..127.
struct TUserPalette {
  float red;
  float green;
  float blue;
  float start;
  float master;
  int32_t spare;
  uint8_t invert;
};
#pragma pack(pop)
static_assert(sizeof(TUserPalette) == 25);

inline constexpr int kUserPaletteCount = 8;
inline constexpr int16_t kFirstUserPaletteCode = 1010;

using TPaletteTable = std::array<std::array<uint8_t, 3>, 256>;  // red, green, blue
// The 256 colours of a user palette, dark to light, without its invert flag.
TPaletteTable UserPaletteTable(const TUserPalette& palette);

void SetPaletteKind(int16_t code);
void ResetDisplayPalette();
void ApplyScreenColorScheme();
void ApplyPaletteFromSettings();
void FillPaletteGradientRect(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom);

void ResetDisplayPaletteState();

}  // namespace relief
