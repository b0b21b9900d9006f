#pragma once
// The program palette as the relief displays use it: 32 fixed drawing
// colours, then the height ramp chosen by the palette code of the
// work-area settings (block 3, word at byte 50), and the screen colour scheme.
#include <array>
#include <cstdint>
#include <span>

#include "core/height_palette.hpp"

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
using TUserPalettes = std::array<TUserPalette, kUserPaletteCount>;
// The 256 colours of a user palette, dark to light, without its invert flag.
TPaletteTable UserPaletteTable(const TUserPalette& palette);
TUserPalettes ReadUserPalettes();  // settings block 74
void WriteUserPalettes(const TUserPalettes& palettes);
// The palette code of the work-area settings (block 3, byte 50; 1006 by default).
int16_t StoredPaletteCode();
void StorePaletteCode(int16_t code);

// ---- The height ramp (entries 32 .. PaletteColorCount) -------------------------------------
// Codes 1001-1004 colour ramps, 1007 inverted grey, 1008 brown, 1009
// blue-tinted grey, 1010-1017 user palettes, any other the grey ramp.
void SetPaletteKind(int16_t code);
void SetGreyRampPalette(int flags);  // bit 0: dark to light, else light to dark
// By ReliefContrast (tenths): negative falls from 255 by one per entry;
// x = contrast / 10 gives (k - 32) / x + (1 - x) 255, limited to 0..255;
// 0 shows the grey ramp.
void SetContrastGreyRamp();
void SetColourRampPalette(int flags);  // bit 0 magenta-red-yellow-white, else blue-green-yellow-white; bit 2 reversed
void SetBrownRampPalette();
void SetTintedGreyPalette();
void SetUserPalette(int index);  // 0..7 of settings block 74
void SetUserPaletteRamp(const TUserPalette& palette);
// Fixed colours and grey ramp from entry 0, then the screen colour scheme.
void ResetDisplayPalette();
void ApplyScreenColorScheme();
void ApplyPaletteFromSettings();
void FillPaletteGradientRect(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom);

// The height tables of 8-bit relief images live in core (the file dialog's
// previews use them too); named here as the relief engine's.
using core::BuildHeightPaletteTable;
using core::BuildScaledHeightPaletteTable;
using core::FillGreyRgbTable;
using core::PaletteStepFactor;

// The 256-entry colour table (blue, green, red, fourth byte) of an 8-bit BMP
// at byte 54 of its file head, for the stored palette code. Colour ramps
// continue their first segment below entry 32. Nothing for a head shorter
// than 1078 bytes.
void FillBmpColourTable(std::span<uint8_t> fileHead);

void ResetDisplayPaletteState();

}  // namespace relief
