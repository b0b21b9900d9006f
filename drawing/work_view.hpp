#pragma once
// The graphic view: what is drawn for a display mode and in which order,
// fitting the view to a box and redrawing, the repaint of the view, and the
// switch of the active layer. Every command that changes the drawing ends
// with one of these redraws.
//
// The display mode (core::DisplayMode, 0..127; bit 7 of a mode passed in
// means "no work area") decides the content: the work area (full, or filled
// with its outline, or none), then the layers, the drawing parts (auxiliary
// lines, marked points, text lines, layers), the tool-path layers, a path
// file, or a picture behind them. The pictures, fills, tracks and text
// lines belong to other parts of the program; they draw through
// DisplayModeHooks, whose empty slots draw nothing.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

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
};
// Header-only, so a folder that fills it needs no link to the drawing.
inline TDisplayModeHooks DisplayModeHooks{};

// Set by every redraw that drew the selection: its handles are to be shown.
extern uint8_t SelectionHandlesPending;

// ---- Redraw ---------------------------------------------------------------------
// The content of the mode in the current view (the view is not changed).
// options: the path-drawing option bits; bit 7 keeps the info area.
void RedrawByMode(const std::string& fileName, uint8_t mode, uint8_t options);
// Fits the view to the box, then RedrawByMode with the options of block 0.
void RedrawView(const std::string& fileName, const core::TBox2D& box, uint8_t mode);
// The current view again (the work area until a view was set).
void RedrawCurrentView(const std::string& fileName, uint8_t mode);
// The whole drawing, the mode adjusted to a picture background first.
void RedrawDrawing(uint8_t mode);
void RedrawDrawingOnBox(const core::TBox2D& box, uint8_t mode);
// The repaint of the view: the last mode again, with its file.
void RepaintWorkView();
// A mode showing a picture that is switched on and present becomes that
// picture's mode (5 relief, 12 scan bitmap, 14 background); otherwise the
// mode keeps its low five bits and the screen scheme's colours return.
void AdjustModeForBackground(uint8_t& mode);

// The pieces of a redraw.
void DrawLayers(uint8_t options);
void DrawToolPathLayers();
void DrawDrawingParts(uint8_t options);
void DrawMarkedPoints();
// Direction marks on the points of a file: squares, or arrowheads on
// segments longer than 5 pixels; contour ends marked.
void DrawDirectionMarks(const std::string& fileName, bool squares);

// ---- Layers -----------------------------------------------------------------------
// Runs the layer panel; a change of layer merges the selection into the
// old one. Journals "AktLayer# " + the layer.
void SwitchLayer(bool panelMode);
// WorkAreaBox and the 18 bytes after it into block 3.
void SaveWorkAreaSettings();

void ResetWorkViewState();

}  // namespace drawing
