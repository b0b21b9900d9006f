#pragma once
// Display content that the work view of the drawing shows but other parts
// of the program draw: the relief pictures, the scan bitmap, fills, tool
// tracks, text lines and the layer panel. The slots live here, below both
// the drawing and the relief, so that each fills its own from its install
// function; an empty slot draws nothing.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace ui {

// Display content drawn elsewhere. Every slot may stay empty.
struct TDisplayModeHooks {
  // The relief's own part of the display modes that show it: 5 the relief
  // picture, 7 and 15-16 shadow edges and relief, 8 the slope image, 9 the
  // relief, 14 the background height file "Hintergr.TMH", 17 shadow edges,
  // relief and the edges again, 18 the relief alone, 25 shadow edges and
  // relief. The work area, the layers and the files of a mode are drawn
  // here around it. False when the user cancelled the drawing (the rest of
  // the mode is then left out).
  bool (*DrawReliefMode)(uint8_t mode) = nullptr;
  // XY extents of the relief work file; false when there is no relief.
  bool (*ReliefExtents)(core::TBox2D& box) = nullptr;
  // The palettes of the picture backgrounds: the grey ramp (kind 1) of a
  // shaded relief, the contrast ramp of the others, and the screen scheme's
  // colours back when no picture is shown.
  void (*SetGreyRampPalette)(int16_t kind) = nullptr;
  void (*SetContrastGreyRamp)() = nullptr;
  void (*ApplyScreenColorScheme)() = nullptr;
  // Mode 12: the scan bitmap "Scan0.TMP" behind the drawing, and its extents.
  void (*DrawScanBitmap)() = nullptr;
  bool (*ScanBitmapExtents)(core::TBox2D& box) = nullptr;
  // Modes 2, 5, 12, 14: the closed contours of the active layer filled.
  void (*FillActiveLayerContours)() = nullptr;
  // Modes 4, 13, 22: a path file drawn as the track its tool cuts (mode
  // flags as the track drawing takes them); false when cancelled.
  bool (*DrawVectorFileWithTool)(const std::string& fileName, uint8_t flags, int16_t colour) = nullptr;
  // The text lines of the drawing, and the box they cover (false: none).
  void (*DrawTextLines)() = nullptr;
  bool (*TextLinesExtents)(core::TBox2D& box) = nullptr;
  // The layer panel of SwitchLayer (1 panel mode, else 0); it may change
  // ActiveLayer and LayerVisible; redraw: the panel asks for a redraw.
  void (*RunLayerPanel)(uint8_t mode, bool& redraw) = nullptr;
  // The colour number of the screen scheme's strokes (the glyph and its
  // arrows in the character view); empty: colour 5.
  uint8_t (*SchemeStyleColour)() = nullptr;
};
// Header-only: the relief and the drawing beside it fill it without a link.
inline TDisplayModeHooks DisplayModeHooks{};

}  // namespace ui
