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

// Draws the view's content as the current display mode asks for it.
void RedrawViewContent(uint8_t kind) {
  switch (kind) {
    // Start-up (254) and the start of the main loop (255) have nothing to
    // show yet; the others show a screen that their commands draw themselves.
    case 0: case 98: case 99: case 253: case 254: case 255:
      break;
    case 3:
      CallHook(Hooks.RedrawCurrentView, std::string("VekARH0.TMP"), kind);
      break;
    case 6:
      CallHook(Hooks.DrawCharacterView);
      break;
    case 7:
      CallHook(Hooks.ApplyPaletteFromSettings);
      CallHook(Hooks.RedrawCurrentView, std::string(), kind);
      break;
    case 10: case 11:
      CallHook(Hooks.RedrawCurrentView, std::string("VekAR2.TMP"), kind);
      break;
    case 20:
      LegendRect.shown = 0;
      CallHook(Hooks.RedrawCurrentView, std::string("VekAR1.TMP"), kind);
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
  RedrawViewContent(DisplayMode);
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
