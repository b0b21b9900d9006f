#pragma once
// The controller selection dialog of the interactive NC output: a window
// at the right screen edge with the list of the 112 controllers, a scroll
// bar with auto-repeat, a panel of nine general NC values edited in place,
// and the buttons "Parameter" (the highlighted controller's option page),
// OK and Esc. It works on a copy of the NC settings (block 14) and writes
// the copy back when it closes, after OK and after a cancel alike: the
// highlighted controller and the values typed stay chosen either way.
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "core/nc_settings.hpp"

namespace nc {

// Hit areas of the dialog, in the order a click is tested against them.
enum TControllerDialogArea : int {
  kAreaList = 0,
  kAreaLineUp = 1,
  kAreaLineDown = 2,
  kAreaParameter = 3,
  kAreaOk = 4,
  kAreaEsc = 5,
  kAreaPageUp = 6,
  kAreaPageDown = 7,
  kAreaFirstRow = 8,  // panel rows 1..10 are areas 8..17; row 10 does nothing
  kControllerDialogAreas = 18,
};

inline constexpr int kListRows = 15;             // names shown at once
inline constexpr int kLastFirstRow = core::kControllerCount - kListRows + 1;  // 98: one row left empty
inline constexpr int kPanelRows = 9;

// Where the dialog stands on the present screen (ScreenMaxX): the window,
// the hit areas (screen pixels, corners included) and the panel's grid.
struct TControllerDialogLayout {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  core::TScreenRect areas[kControllerDialogAreas]{};
  int16_t panelColumn = 0, panelRow = 0;  // c0, r0 of the label column; values at c0 + 29
};
TControllerDialogLayout ControllerDialogLayout();

// The dialog. The highlighted controller (0..111) after OK, -1 after Esc,
// the right button or a close request of the window.
int ControllerSelectionDialog();

// The text of a block-number mode: 0 text 269 (8 characters), 1 "1,2,3,..",
// 2 "G0:1,2,.", 3 "10,20,..", 4 "TOOL:1,2"; any other mode leaves it as it was.
void BlockNumberModeText(int16_t mode, std::string& text);

// What the dialog lets a test see while it runs (null: nothing).
struct TControllerDialogObserver {
  void (*listDrawn)(int16_t firstRow) = nullptr;  // each drawing of the list
  void (*rowEntered)(int16_t row) = nullptr;      // each pass of the row editor, on its row 1..10
};
extern TControllerDialogObserver ControllerDialogObserver;

void ResetControllerDialogState();

}  // namespace nc
