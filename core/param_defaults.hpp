#pragma once
// The factory defaults of the 80 settings blocks, and the resets of single
// blocks that other areas ask for. Blocks with a record of their own get
// their defaults from its module (tool table, machine, NC settings, port,
// work area, correction and photo-engraving records); the others are laid
// out here. Bytes the defaults leave open, the head and the reserved blocks
// are 0.
#include <cstdint>

namespace core {

inline constexpr int kPathOutputRouteBlock = 69;

// Every block 0-79 of the image to its factory value, in the order the
// blocks depend on each other: WorkAreaBox is reset first, since blocks 5
// and 21 derive values from it and the work folder.
void LoadParamDefaults();

// Block 37: no marker points.
void ClearMarkerPointList();
// Blocks 1 and 44: no auxiliary lines, both switches off.
void ClearGuideLines();
// Block 8: no scanned picture.
void ResetScanParams();
// Block 38: the text parameters of new text lines.
void ResetTextParamBlock();

// Block 69: 0 or 1 offer the export choice for a finished tool path, 2 hand
// it to the PC control program.
uint8_t PathOutputRoute();
void SetPathOutputRoute(uint8_t route);
void ResetPathOutputRoute();  // 1

}  // namespace core
