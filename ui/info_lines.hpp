#pragma once
// Small services the dialogs and long operations share: the info area below
// the menu line (prompts, hints, results) with its info lines, rows of
// 22-pixel picture buttons in window headers and the hit test of a simple
// OK/cancel window, the Esc check of long work, number fields on the
// character grid, number-to-text formatting and a few text helpers, two
// mouse tests on button records and the switch into mark-search mode.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"

namespace ui {

// 0 idle (painted light blue); bit 0 cleared for text; bit 1 an info line written.
extern uint8_t InfoAreaState;

// The screen-button row lives above this module; start-up sets these.
// Null: nothing happens.
using LayoutScreenButtonsFn = void (*)();
extern LayoutScreenButtonsFn LayoutScreenButtonsHook;  // lays the row out again
using ScreenButtonFlagFn = void (*)(int16_t button, uint8_t flag);
extern ScreenButtonFlagFn SetScreenButtonFlagHook;  // its flag in the row's table

// ---- Info area ----------------------------------------------------------------
void ClearInfoArea();
void ResetInfoArea();
void PaintIdleInfoArea(int16_t unused);
void RefreshInfoArea();
// Line <= 0 clears the area first and is taken positive.
void WriteInfoLine(int16_t line, std::string_view text, int16_t background, int16_t textColor);

// ---- Picture buttons and OK/cancel windows ----------------------------------------
void PlacePictureButton(TButtonRect& button, int16_t x, int16_t y, std::string_view picture);
void PlaceCancelPictureButton(int16_t x, int16_t y, TButtonRect& button);
void PlaceOkPictureButton(int16_t x, int16_t y, TButtonRect& button);
void OpenOkCancelWindow(TScreenWindow& window, int16_t row, int16_t column, int16_t lineCount,
                        std::string_view caption, TButtonRect& cancelButton, TButtonRect& okButton);
void DrawOkCancelPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption,
                       TButtonRect& okButton, TButtonRect& cancelButton);
void DrawOkCancelFrame(const TScreenWindow& window, std::string_view caption, bool white, TButtonRect& okButton,
                       TButtonRect& cancelButton);
void DrawPanelWithFileButtons(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption,
                              int16_t style, TButtonRect& helpButton, TButtonRect& openButton,
                              TButtonRect& saveAsButton, TButtonRect& okButton, TButtonRect& cancelButton);
// While the left button is down: code 8 on OK, 3 on cancel, else the line under the mouse.
void HitOkCancelWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t firstLine, int32_t lastLine,
                       const TButtonRect& okButton, const TButtonRect& cancelButton, int32_t& line, uint8_t& code);

// ---- Esc check ----------------------------------------------------------------------
bool CheckEscCancel();    // true: the user confirmed an Esc, cancel the running work
bool ConfirmEscCancel();  // on yes IoErrorCode 1 and a journal line
bool CheckEscCancelInViewport();
// CheckEscCancel, and a request to close the window taken the same way:
// the same question, and the request is answered by it either way.
bool CheckEscOrCloseCancel();

// ---- Number fields (mode 2 edit, then shown black on white) --------------------------
void EditFloatField(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t decimals,
                    uint8_t& exitCode);
void EditFloatField3(float& value, int16_t column, int16_t row, float maximum, float minimum, uint8_t& exitCode);
void EditFloatFieldClamped(float& value, int16_t column, int16_t row, float maximum, float minimum,
                           uint8_t decimals, uint8_t& exitCode);
void EditLongIntField(int32_t& value, int32_t maximum, int32_t minimum, int16_t column, int16_t row,
                      uint8_t& exitCode);
void EditSmallIntField(int16_t& value, int16_t maximum, int16_t minimum, int16_t width, int16_t column,
                       int16_t row, uint8_t& exitCode);
struct TLetterOption {
  char letter;       // key letter (upper case); ' ' stands for the blank choice
  std::string text;  // shown in the field
};
void EditLetterChoiceField(char& choice, const std::array<TLetterOption, 6>& options, int16_t column,
                           int16_t row, uint8_t& exitCode);

// ---- Text helpers ---------------------------------------------------------------------
std::string FloatText(uint8_t width, uint8_t decimals, float x);  // at most 20 characters
std::string SmallIntText(int16_t value, int16_t width);
std::string LongIntText(int32_t value, int16_t width);  // at most 10 characters
std::string DurationText(int32_t seconds);              // "hh:mm:ss"
std::string ByteBitsText(uint8_t value);                // "(00000101)B"
std::string NibbleBitsText(int32_t value);              // "0000" outside 0..15
std::string YesNoText(char letter);
float YesLetterValue(char letter);
std::string CurrentDateTimeText();
// round-half-even to `decimals` places, as the number fields limit their range.
float RoundToDecimals(float x, uint8_t decimals);

// ---- Mouse tests and mark-search mode -----------------------------------------------
bool MouseInButton(const TButtonRect& button);  // borders included, flag not looked at
bool ButtonClicked(const TButtonRect& button);
void EnterMarkSearchMode();

void ResetInfoLinesState();

}  // namespace ui
