#pragma once
// Small own dialogs many commands share: the button message box (a title,
// up to six text lines and three buttons of the caller's choosing), the
// stepping-value dialog (a value box between "StepMinus" and "StepPlus",
// stepped by the buttons with auto-repeat, by the mouse wheel or typed),
// the label/value read-out panel at the top left of the view, and the
// picture of a choice menu. All are polling loops on the main window's
// device context in 8 x 16 character cells.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/own_windows.hpp"

namespace ui {

// One stepping-value dialog, or one row of a stepper panel.
struct TStepValueDialog {
  std::string entryText;  // up to 39 characters; while empty `value` is the current value
  float value = 0, minValue = 0, maxValue = 0;
  float step = 1;
  uint8_t decimals = 3;
  uint8_t lastDirection = 0;  // 0 none, 1 StepMinus, 2 StepPlus: held in the previous step
  TButtonRect cancelButton{}, okButton{};  // header pictures "Abbruch" and "OK"
  TButtonRect minusButton{}, plusButton{}, valueBox{};
  uint16_t repeatClock = 0;     // ClockHundredths of the last step
  int16_t repeatInterval = 5;   // hundredths before the next step: 5 or 40
  int16_t valueColumn = 0, valueRow = 0;  // character cell of the value text
  TScreenWindow window;
  uint8_t editing = 0;   // 1 while the value box is in text editing
  uint8_t exitCode = 0;  // 0 running, 2 accepted, 3 cancelled, else the edit's exit code
};

inline constexpr uint8_t kStepNone = 0, kStepMinus = 1, kStepPlus = 2;

// ---- Button message box ----------------------------------------------------------
// Choice 0 for the header cancel picture, the right button and Esc; 1..3 the
// buttons; f1Choice / f2Choice for F1 / F2. An empty icon name makes a text
// button. An empty text shows nothing and leaves the choice unchanged.
void ShowButtonMessageBox(std::string_view title, std::string_view text, std::string_view caption1,
                          std::string_view icon1, std::string_view caption2, std::string_view icon2,
                          std::string_view caption3, std::string_view icon3, int16_t f1Choice, int16_t f2Choice,
                          int16_t& choice);
// The text split at runs of CR and LF, at most six lines of 80 characters.
std::vector<std::string> SplitMessageLines(std::string_view text);
// Where the box of a non-empty text stands and what it shows.
struct TMessageBoxLayout {
  std::string title;                   // cut to 29
  std::vector<std::string> lines;
  std::string captions[3];             // cut to 16
  std::string_view icons[3];
  int16_t left = 0, top = 0, right = 0, bottom = 0, centreX = 0;
  int16_t buttonCells = 0;             // width of each button in cells
  TButtonRect buttons[4]{};            // 0 the header cancel picture, 1..3 the buttons
};
TMessageBoxLayout LayoutButtonMessageBox(std::string_view title, std::string_view text,
                                         const std::string_view (&captions)[3], const std::string_view (&icons)[3]);

// ---- Stepping-value dialog --------------------------------------------------------
// At the right screen edge below the side menu, three decimals. Exit code 2
// accepted, 3 cancelled (value restored), other edit exit codes as they come.
void RunStepValueDialog(std::string_view caption, int16_t row, float& value, float minValue, float maxValue,
                        float step, uint8_t& exitCode);
void RunStepValueDialogAt(std::string_view caption, int16_t column, int16_t row, bool belowSideMenu, float& value,
                          float minValue, float maxValue, float step, uint8_t decimals, uint8_t& exitCode);
// For callers that poll the dialog themselves: they fill value, limits, step,
// decimals, lastDirection 0, repeatInterval 5 and repeatClock first and
// close dialog.window at the end.
void OpenStepValueDialog(int16_t column, int16_t row, std::string_view caption, TStepValueDialog& dialog);
void LayoutStepValueDialog(int16_t column, int16_t row, bool belowSideMenu, TStepValueDialog& dialog,
                           bool buttonsEnabled, std::string_view caption);
// One poll; sets dialog.exitCode (0 while running).
void PollStepValueDialog(TStepValueDialog& dialog, bool wheel);
void DrawStepValue(TStepValueDialog& dialog);
// The minus and plus buttons and the value box between them, with the value.
void DrawStepRow(TStepValueDialog& dialog);
// One wheel message is one step: value snaps to a multiple of step and
// moves one step; false when no rotation was pending.
bool ApplyWheelStep(float& value, float step);
void ClearWheelDelta();
// The hundredths clock of the step auto-repeat; tests set a clock of their own.
using HundredthsClockFn = uint16_t (*)();
extern HundredthsClockFn StepClockHook;  // null: core::ClockHundredths
uint16_t StepClockReading();

// ---- Label/value panel and choice-menu picture ------------------------------------
// Up to seven "label: value" lines at the top left of the view; the screen
// beneath is not saved. labels[i] / values[i] for i = 0..6.
void ShowLabelValuePanel(const std::string_view (&labels)[7], const std::string_view (&values)[7]);
// Attaches an existing picture file to the menu; a missing file changes nothing.
void SetChoiceMenuPicture(const std::string& fileName, int16_t x, int16_t y, TChoiceMenu& menu);

void ResetInfoDialogsState();

}  // namespace ui
