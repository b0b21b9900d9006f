#pragma once
// Relief heights as colours of 8-bit indexed images: the ramp of the program
// palette (entries 32 .. PaletteColorCount) lies at colour-table indices
// ImageRampBase and up, so a table of 65536 indices colours a relief row by
// one lookup per cell. The relief displays and the file dialog's previews use
// these tables alike.
#include <array>
#include <cstdint>

namespace core {

using THeightTable = std::array<uint8_t, 65536>;
using TGreyRgbTable = std::array<uint32_t, 256>;

// Ramp entries per raw unit: (PaletteColorCount - 32) / (high - low), or
// PaletteColorCount / (high - low) with 32 colours or fewer; a range of 0 or
// less counts as 1.
float PaletteStepFactor(int32_t high, int32_t low);
// table[i] = nearest(i x step x factor) + ImageRampBase, limited to 0..255:
// a cell of raw value v takes table[v - low].
void BuildScaledHeightPaletteTable(int16_t high, int16_t low, THeightTable& table, float factor);
void BuildHeightPaletteTable(int16_t high, int16_t low, THeightTable& table);
// Entry i is the grey i as 0x00RRGGBB.
void FillGreyRgbTable(TGreyRgbTable& table);

}  // namespace core
