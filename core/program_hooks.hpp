#pragma once
// Start-up, the full redraw and shut-down call into the folders above core/
// (view, menus, drawing, relief, photo engraving, machine). core/ never
// includes them: app/main.cpp fills this table before ProgramEntry, and every
// call here tolerates an empty slot (tests run core alone).
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace core {

struct ProgramHooks {
  // Photo engraving: the edition and the outer loop.
  void (*SetEditionIdentity)(const std::string& ident, uint8_t flag) = nullptr;
  void (*StartUp)(const std::string& ident) = nullptr;

  // Screen toolkit.
  void (*FitViewToRect)(const TBox2D& box) = nullptr;
  void (*PollViewInput)() = nullptr;
  void (*WaitMouseRelease)() = nullptr;
  void (*ShowMenuBlock)(int16_t block) = nullptr;
  void (*LoadMenuHeaderLine)(int16_t block) = nullptr;
  void (*FreeMenuTables)() = nullptr;
  void (*ShowCommandHelp)() = nullptr;
  void (*RepaintOwnWindows)() = nullptr;  // every own window registered for repainting
  void (*ClearMenuTablePointers)() = nullptr;
  // What start-up resets in the screen toolkit (info line input, info area)
  // and in machine control (no machine driver open).
  void (*ResetStartState)() = nullptr;

  // The full rebuild and redraw of the main screen.
  void (*LayoutMenuBarGrid)() = nullptr;
  void (*ComposeMenuBar)() = nullptr;           // the tab menu of the current tab type, title block loaded
  void (*LoadSideMenuBlock)() = nullptr;        // the current side-menu block, flagged for redrawing
  void (*RedrawMenusIfFlagged)() = nullptr;
  void (*ClearHoverHint)() = nullptr;           // no hover hint shown
  void (*PaintIdleInfoArea)() = nullptr;
  void (*DrawCoordinateBox)(bool withLabels) = nullptr;
  void (*ClearView)() = nullptr;
  void (*ClearInfoArea)() = nullptr;
  bool (*FileDialogOpen)() = nullptr;           // the file dialog is on the screen
  void (*GetWorldPen)(float& x, float& y) = nullptr;
  void (*WorldMoveTo)(float x, float y) = nullptr;
  void (*OptionsDialog)() = nullptr;            // the tabbed options dialog
  void (*QuickOptionsDialog)() = nullptr;       // the one-page quick options

  // Vector drawing.
  void (*RedrawCurrentView)(const std::string& fileName, uint8_t kind) = nullptr;
  void (*RedrawDrawing)(uint8_t kind) = nullptr;
  void (*DrawCharacterView)() = nullptr;        // the character being edited
  void (*EraseStoredSelectionHandles)() = nullptr;
  void (*RedrawSelectionHandles)() = nullptr;   // the handles of the current selection
  void (*ClearSelection)() = nullptr;
  void (*MergeSelection)(const std::string& fileName) = nullptr;
  std::string (*CurrentLayerFileName)() = nullptr;
  bool (*AnyLayerFileHasData)(uint8_t kind) = nullptr;
  void (*ResetCharacterView)() = nullptr;
  void (*BuildFontCatalogue)(bool sortByName) = nullptr;
  void (*FreeEngravingFont)() = nullptr;
  void (*InitEngravingFontState)() = nullptr;  // no font buffers, no font loaded
  void (*ResetEngravingFont)() = nullptr;      // the header of an empty font
  void (*FreeClipUnitBuffer)() = nullptr;
  void (*LoadTextParams)() = nullptr;
  // The text-line file checked and repaired (count = values replaced), and its head loaded.
  void (*RepairTextLinesFile)(int32_t& count) = nullptr;
  void (*LoadTextLinesHeader)() = nullptr;
  void (*RepaintWorkView)() = nullptr;  // the view redraw hook
  void (*DeleteWorkFiles)(uint16_t kinds) = nullptr;
  // The view fitted to a box, or to what a display mode shows, and redrawn.
  void (*RedrawView)(const std::string& fileName, const TBox2D& box, uint8_t kind) = nullptr;
  void (*ZoomToExtents)(const std::string& fileName, uint8_t kind) = nullptr;
  // The graphics tool panel that moves and zooms the view in a display mode.
  void (*ViewNavigatorPad)(const std::string& fileName, uint8_t kind) = nullptr;
  void (*ShowPathError)() = nullptr;             // the message of the code left in IoErrorCode
  void (*DeleteReliefSafetyFiles)() = nullptr;
  // A rectangle picked in the view, snapping to the auxiliary lines.
  void (*PickRectangleWithSnap)(TBox2D& rect, bool& ok) = nullptr;

  // Relief engine.
  void (*SetPaletteKind)(int16_t code) = nullptr;
  void (*ResetDisplayPalette)() = nullptr;
  void (*ApplyPaletteFromSettings)() = nullptr;
  void (*FillPaletteGradientRect)(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom) = nullptr;
  void (*FreeImageUnitBuffers)() = nullptr;

  // Machine control.
  void (*CloseComPort)() = nullptr;
  void (*ReleaseMcgDriverState)() = nullptr;
};

extern ProgramHooks Hooks;

// Calls a hook when it is set. Arguments go by value: some are fields of
// packed records, which must not be bound to references.
template <typename Fn, typename... Args>
inline void CallHook(Fn* fn, Args... args) {
  if (fn != nullptr) fn(args...);
}

}  // namespace core
