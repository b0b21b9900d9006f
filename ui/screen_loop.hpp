#pragma once
// The one place where the graphic screen waits for the user between
// commands: keys, clicks on the view, the menus and the screen buttons
// become core::CommandCode with CommandPending (ui/view_input.hpp) set.
// Selection editing that needs no command (select all, cut, copy, paste,
// delete, merge) runs inside the loop through ScreenLoopHooks, which the
// drawing fills at start-up.
#include <cstdint>

namespace ui {

// Bit 0: the last command continues with clicks in the view; bit 1: the
// hand-move button was pressed.
extern uint8_t ViewCommandFlags;
// The cursor mode the running command wants (RestoreCommandCursor).
extern uint8_t CommandCursorMode;

// The drawing's selection editing and what the loop asks of the drawing.
// Every slot may stay empty: the loop then does without.
struct TScreenLoopHooks {
  bool (*HasSelection)() = nullptr;
  int32_t (*TotalLayerRecords)() = nullptr;
  void (*SelectAllOfLayer)() = nullptr;
  void (*CopySelectionToClipboard)() = nullptr;
  void (*CutSelectionToClipboard)() = nullptr;
  void (*PasteClipboard)() = nullptr;
  void (*DeleteSelection)() = nullptr;
  void (*MergeSelectionIntoLayer)() = nullptr;
  void (*TransformSelection)() = nullptr;  // with CommandCode 643 pending
  void (*SaveDocument)(int16_t mode) = nullptr;
  void (*ShowSelectionHandles)() = nullptr;
  void (*HideSelectionHandles)() = nullptr;
  // True when a handle of the selection box took the click.
  bool (*DragSelectionHandle)() = nullptr;
  bool (*CursorNearAuxLine)() = nullptr;
  // In help mode shows the help of core::CommandCode instead of running it.
  void (*ShowHelpForCode)(uint16_t code, bool helpMode) = nullptr;
};
extern TScreenLoopHooks ScreenLoopHooks;

// Waits for the next command. On return core::CommandCode holds it (0 when
// the loop ended for a repaint) and CommandPending says whether the caller
// is to execute it. A close request of the window gives 9998, pending.
void RunGraphicScreenLoop();

bool IsViewCommand();  // for the current core::CommandCode
void RestoreCommandCursor();
void WaitButtonsUp();
void ReleaseStartPointButton();
void ArrowCursorOnScreen();

void ResetScreenLoopState();

}  // namespace ui
