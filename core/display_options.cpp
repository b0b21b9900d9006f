#include "core/display_options.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_file_names.hpp"

namespace core {

uint8_t DisplayMode = 254;
uint8_t RepaintFlag = 0;

namespace {

constexpr uint8_t kRepaintRedrawn = 2;
constexpr uint8_t kRepaintRestartMenuBar = 201;
constexpr uint8_t kRepaintHeaderOnly = 255;
constexpr uint16_t kReliefWorkMode = 1;
constexpr uint16_t kTitleText = 7036;
constexpr uint8_t kArrowCursor = 4;

// The full redraw's part of the view: by the display mode, what the main
// window shows there (the repaint of the view alone is the drawing's own).
void RedrawMainWindowView(uint8_t kind) {
  if (DisplayModeShowsNothing(kind)) return;
  switch (kind) {
    // The others show a screen that their commands draw themselves.
    case 0: case 98: case 99:
      break;
    case 3: case 10: case 11:
      CallHook(Hooks.RedrawCurrentView, DisplayModeFileName(kind), kind);
      break;
    case 6:
      CallHook(Hooks.DrawCharacterView);
      break;
    case 7:
      CallHook(Hooks.ApplyPaletteFromSettings);
      CallHook(Hooks.RedrawCurrentView, std::string(), kind);
      break;
    case 20:
      LegendRect.shown = 0;
      CallHook(Hooks.RedrawCurrentView, std::string(core::kSelectionWorkFile), kind);
      break;
    case 21: case 22:
      LegendRect.shown = 0;
      CallHook(Hooks.RedrawDrawing, kind);
      break;
    case 25:
      if (ViewRedrawHook != nullptr) ViewRedrawHook();
      break;
    case 97:
      LegendRect.shown = 0;
      CallHook(Hooks.ClearView);
      break;
    default:
      CallHook(Hooks.RedrawDrawing, kind);
      break;
  }
}

// The arrow pointer again after the redraw, whatever pointer was shown.
void RestoreArrowPointer() {
  HideCrosshair();
  CursorMode = kArrowCursor;
  LastCursorMode = 0;
  DrawCrosshair(MouseX, MouseY);
}

}  // namespace

std::string DisplayModeFileName(uint8_t mode) {
  if (mode == 3) return core::kHeightPathWorkFile;
  if (mode == 10 || mode == 11) return core::kPathWorkFile2;
  return {};
}

bool DisplayModeShowsNothing(uint8_t mode) { return mode >= 253; }

void RebuildMainScreen() {
  // The layout resets the view rectangle; its position and shown flag belong
  // to the user and survive, its right and bottom follow the new layout.
  const TScreenRect kept = ViewWindow;
  LayoutMainScreen();
  SetViewportToScreen();
  ShowSystemArrowCursor();
  CallHook(Hooks.EraseStoredSelectionHandles);
  UpdateMainWindowTitle(kTitleText);
  if (RepaintFlag == kRepaintRestartMenuBar) {
    StartMenuBar(0);
    RepaintFlag = 0;
  }
  CallHook(Hooks.ClearHoverHint);
  ViewWindow.shown = kept.shown;
  ViewWindow.left = kept.left;
  ViewWindow.top = kept.top;
  CallHook(Hooks.LayoutMenuBarGrid);
  CallHook(Hooks.ComposeMenuBar);
  CallHook(Hooks.LoadMenuHeaderLine, int16_t(WorkMode == kReliefWorkMode ? 44 : 0));
  if (RepaintFlag == kRepaintHeaderOnly) return;
  CallHook(Hooks.LoadSideMenuBlock);
  CallHook(Hooks.RedrawMenusIfFlagged);
}

void RedrawMainWindow() {
  ChangeFolder(WorkFolder);
  float penX = 0.0f, penY = 0.0f;
  if (Hooks.GetWorldPen != nullptr) Hooks.GetWorldPen(penX, penY);
  const int16_t color = CurrentDrawColor();
  RebuildMainScreen();
  if (RepaintFlag == kRepaintHeaderOnly) return;
  RedrawMainWindowView(DisplayMode);
  CallHook(Hooks.PaintIdleInfoArea);
  CallHook(Hooks.DrawCoordinateBox, false);
  CommandCode = 0;
  RepaintFlag = kRepaintRedrawn;
  CallHook(Hooks.RepaintOwnWindows);
  RestoreArrowPointer();
  SetCopyMode();
  SetDrawColor(color);
  CallHook(Hooks.WorldMoveTo, penX, penY);
  CallHook(Hooks.RedrawSelectionHandles);
  if (Hooks.FileDialogOpen != nullptr && Hooks.FileDialogOpen()) CallHook(Hooks.ClearInfoArea);
}

void ResetDisplayOptionsState() {
  DisplayMode = 254;
  RepaintFlag = 0;
}

}  // namespace core
