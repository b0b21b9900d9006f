#pragma once
// The paper-tape pocket calculator that number fields open with Alt+R. Its
// one-line display is the tape: digits, operators, results and function
// texts enter at the right end and older text leaves at the left. Every
// operation reads its operand back from the number at the right end of the
// display, so the user sees exactly what is computed with. Arithmetic is a
// left-to-right chain without precedence on 32-bit floats.
//
// Texts are DOS code page bytes: 186 separator, 227 pi, 241 plus-minus,
// 248 degree sign, 251 square root, 253 superscript two.
#include <array>
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "ui/own_windows.hpp"

namespace ui {

inline constexpr int kCalcDisplayLength = 46;
inline constexpr int kCalcButtonCount = 36;
inline constexpr uint8_t kCalcNoNumber = 46;  // number start when no number can be read
inline constexpr int kCalcResultLength = 20;

// The state of one calculator run; nothing of it outlives RunCalculator.
struct TCalcState {
  std::string display;        // always kCalcDisplayLength bytes
  std::string unitIndicator;  // degree sign, two blanks, "|"; or "rad|"
  uint8_t degreeMode = 1;     // 1: trigonometry in degrees
  float value = 0;            // the number last read from the display
  uint8_t numberStart = kCalcNoNumber;  // characters in front of that number
  float accumulator = 0;      // left operand of the chain and last result
  float memory = 0;           // STO / RCL
  int16_t pending = 0;        // 13..16 an operator, a function's button, 0 none
  std::string functionText;   // what a function, "=" or RCL wrote last
  uint8_t fresh = 1;          // the greeting still stands: the next digit blanks it
  uint8_t newEntry = 1;       // the next operator starts the chain afresh
  uint8_t resultShown = 0;    // a digit now starts a new chain behind a separator
  uint8_t pointTyped = 0;     // the number being typed has its "."
  std::array<core::TScreenRect, kCalcButtonCount> buttons{};  // buttons[0] is button 1
  TScreenWindow window{};
  bool ended = false;         // Esc or OK was chosen
  std::string result;         // what RunCalculator hands back
};

// The state the steps below work on (for tests and the steps themselves).
TCalcState& CalculatorState();

// Opens the calculator in the top left corner, runs it until Esc, the right
// button or OK, closes it. result: the number at the right end as
// CalcNumberText writes it after OK, else empty.
void RunCalculator(std::string& result);

// The calculator's number format: fixed with fewer decimals for larger
// values, right-aligned in 8; exponent form above 9999999.999; at most 20.
std::string CalcNumberText(float x);
// The number at the right end of the display; numberStart kCalcNoNumber and
// value 0 when there is none. An exponent form ("1.2345679E+0007") is one
// number.
void ReadDisplayNumber(float& value, uint8_t& numberStart);
bool IsCalcNumberChar(char c);  // "0".."9", ".", "-", "E"

void ApplyCalcOperator(int16_t op);   // 13 add, 14 subtract, 15 multiply, 16 divide
void ApplyCalcFunction(int16_t n);    // 12, 17-19, 21-23, 25-27
void ApplyCalcEquals();               // button 20
void ResetCalculator();               // greeting, chain and memory cleared
void DrawCalcDisplay();

// One key as the loop gets it (LastKeyCode, letters upper-cased): edits the
// display and returns the button whose action the key stands for, 0 none.
int16_t CalcKeyStep(uint8_t key);
// The action of button 1..36 (1..11 have none; their keys do the work).
void CalcButtonAction(int16_t button);
// The layout of the 36 buttons and their captions (DOS code page).
void SetUpCalcButtons();
const std::string& CalcButtonCaption(int16_t button);

void ResetCalculatorState();

}  // namespace ui
