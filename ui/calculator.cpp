/*
 * Runs a modal calculator pad and returns the number the user accepts as text. RunCalculator opens
 * a 416 x 159 window, lays out 36 keys and loops on polling until Esc, OK or mouse state 4 sets
 * the end mark. Clicks and keys both pass through HandleCalcInput: digits and the point edit the
 * display text through CalcKeyStep, and other keys are mapped to key numbers for CalcButtonAction.
 * All state lives in the single gCalc record, and its display string is also the working memory,
 * because each operator or function reads its operand back from the number at the display's right
 * end. Operators chain strictly left to right through accumulator and pending.
 */
#include "ui/calculator.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/string_helpers.hpp"
#include "ui/buttons.hpp"
#include "ui/view_input.hpp"

namespace ui {

namespace {

constexpr int16_t kColorWhite = 261;
constexpr int16_t kColorBlack = 274;
constexpr int16_t kSolidFill = 1;
constexpr int16_t kArrowCursor = 4;
constexpr uint8_t kMaxTypedKey = 225;  // codes above are "no key" in the loop

constexpr int16_t kBtnPlusMinus = 12, kBtnAdd = 13, kBtnDivide = 16, kBtnSquare = 17, kBtnRoot = 18,
                  kBtnReciprocal = 19, kBtnEquals = 20, kBtnSin = 21, kBtnCos = 22, kBtnTan = 23,
                  kBtnUnit = 24, kBtnAsin = 25, kBtnAcos = 26, kBtnAtan = 27, kBtnPi = 28, kBtnStore = 29,
                  kBtnRecall = 30, kBtnClear = 34, kBtnEsc = 35, kBtnOk = 36;
// ButtonAt returns this when no key is hit; it lies above the key range, so the loop ignores it.
constexpr int16_t kBesideButtons = 37;
constexpr int16_t kInertButton = 32;  // a click on it does not leave the greeting

// One degree in radians (pi / 180).
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kHalfPi = 1.5707963267948966;
constexpr float kTinyDivisor = 1E-7f;  // stands in for 0 where a function would divide by it

const std::string kSeparatorText = std::string(" ") + char(186) + " ";
const std::string kErrorText = " = Error";

// The record that every function here reads and writes; RunCalculator starts it afresh with
// ResetCalculatorState each time.
TCalcState gCalc;

// Captions by button number - 1 (DOS code page).
const std::array<std::string, kCalcButtonCount> kCaptions = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", std::string(1, char(241)),
    "+", "-", "*", ":", std::string("x") + char(253), "sqr(x)", "1/X", "=",
    "sin", "cos", "tan", std::string(1, char(248)) + "/rad", "asin", "acos", "atan",
    std::string(1, char(227)), "STO", "RCL", " ", " ", " ", "Clr", "Esc", "OK"};

// Button numbers by row (y 43, 72, 101, 130) and column.
constexpr int16_t kGrid[4][9] = {{1, 2, 3, 13, 17, 21, 25, 29, 33},
                                 {4, 5, 6, 14, 18, 22, 26, 30, 34},
                                 {7, 8, 9, 15, 19, 23, 27, 31, 35},
                                 {10, 11, 12, 16, 20, 24, 28, 32, 36}};
// Left edges of the columns: four narrow columns 28 pixels apart, then five wide ones 60 apart.
constexpr int16_t kColumnX[9] = {6, 34, 62, 90, 118, 178, 238, 298, 358};
constexpr int16_t kRowY[4] = {43, 72, 101, 130};
constexpr int16_t kButtonHeight = 22;

// Scrolls the display left by t's length and appends t, which keeps the display at
// kCalcDisplayLength; this needs the display to be exactly that long already. A text at least that
// long replaces the display with its own tail.
void ShiftIn(const std::string& t) {
  std::string& d = gCalc.display;
  if (t.size() >= size_t(kCalcDisplayLength)) {
    d = t.substr(t.size() - kCalcDisplayLength);
    return;
  }
  d = d.substr(t.size()) + t;
}

// A text brought to the display's length: blanks in front, or its front dropped.
std::string FitToDisplay(const std::string& t) {
  if (t.size() < size_t(kCalcDisplayLength)) return std::string(kCalcDisplayLength - t.size(), ' ') + t;
  return t.substr(t.size() - kCalcDisplayLength);
}

// True while the display ends in the lone zero left by ResetCalculator, which the next digit
// overwrites rather than follows.
bool EndsWithBlankZero() {
  const std::string& d = gCalc.display;
  return d[kCalcDisplayLength - 2] == ' ' && d[kCalcDisplayLength - 1] == '0';
}

// A character of the number run; a "+" belongs to it right after the "E" of
// an exponent form, so a large result reads back as one number.
bool IsRunChar(const std::string& d, size_t k) {
  if (IsCalcNumberChar(d[k])) return true;
  return d[k] == '+' && k > 0 && d[k - 1] == 'E';
}

// Both indicators are four characters long, so the display beside them keeps the same width in
// either mode.
void SetUnitIndicator() {
  gCalc.unitIndicator = gCalc.degreeMode != 0 ? std::string(1, char(248)) + "  |" : "rad|";
}

// The accumulator is a float, so a double result beyond FLT_MAX would turn into an infinity when
// it is stored.
bool InFloatRange(double r) { return std::isfinite(r) && std::fabs(r) <= double(FLT_MAX); }

// A zero divisor or a result beyond the float range: the tape says so and
// the chain starts again, so the calculator stays usable.
void ShowCalcError() {
  ShiftIn(kErrorText);
  gCalc.accumulator = 0;
  gCalc.pending = 0;
  gCalc.newEntry = 1;
  gCalc.resultShown = 1;
  gCalc.pointTyped = 0;
}

// The pending operator applied to accumulator and value; false on a fault.
bool CombineChain(float value) {
  // The sum is formed in double and checked before it is narrowed. Example: accumulator 7, pending
  // 14, value 5 gives 2.
  double r = gCalc.accumulator;
  switch (gCalc.pending) {
    case 13: r += value; break;
    case 14: r -= value; break;
    case 15: r *= value; break;
    case 16:
      if (value == 0) return false;
      r /= value;
      break;
    default: return true;  // a function's result stays as it is
  }
  if (!InFloatRange(r)) return false;
  gCalc.accumulator = float(r);
  return true;
}

// True when the display ends in a readable number; value and numberStart are then set for the
// caller.
bool ReadNumber() {
  ReadDisplayNumber(gCalc.value, gCalc.numberStart);
  return gCalc.numberStart != kCalcNoNumber;
}

// The inverse sine or cosine by the arc tangent, with the argument folded
// into -1..1 and a zero cosine replaced so that nothing divides by 0.
double ArcByTangent(int16_t n, float& v) {
  // The fractional part is kept, so 1.5 becomes 0.5 and -2.25 becomes -0.25. Because v is a
  // reference, the text also shows the folded value.
  if (std::fabs(v) > 1) v = v - std::trunc(v);
  double c = std::sqrt(1.0 - double(v) * v);
  // This happens only at v = ±1, where atan(v / 1E-7) comes very close to ±pi/2.
  if (c == 0) c = kTinyDivisor;
  double r = std::atan(v / c);
  if (n == kBtnAcos) r = kHalfPi - r;
  return gCalc.degreeMode != 0 ? r / kDegToRad : r;
}

// Result and text of function n on v; false when the result leaves the float range.
bool EvaluateFunction(int16_t n, float v, double& r, std::string& text) {
  const bool deg = gCalc.degreeMode != 0;
  const double a = deg ? double(v) * kDegToRad : double(v);
  switch (n) {
    case kBtnSquare:
      r = double(v) * v;
      text = CalcNumberText(v) + char(253) + "=";
      break;
    case kBtnRoot:
      r = std::sqrt(std::fabs(double(v)));
      text.assign(1, char(251));
      text += CalcNumberText(v);
      text += '=';
      break;
    case kBtnReciprocal:
      // A zero argument gives 1E7 instead of an error, and the text shows the replaced divisor.
      if (v == 0) v = kTinyDivisor;
      r = 1.0 / v;
      text = "1/" + CalcNumberText(v) + "=";
      break;
    case kBtnSin: r = std::sin(a); text = "sin(" + CalcNumberText(v) + ")="; break;
    case kBtnCos: r = std::cos(a); text = "cos(" + CalcNumberText(v) + ")="; break;
    case kBtnTan: {
      if (deg) v = float(a);  // the text shows the angle in radians
      const double c = std::cos(double(v));
      // A zero cosine yields 0 instead of a division by zero.
      r = c != 0 ? std::sin(double(v)) / c : 0;
      text = "tan(" + CalcNumberText(v) + ")=";
      break;
    }
    case kBtnAsin: case kBtnAcos: {
      r = ArcByTangent(n, v);
      text = std::string(n == kBtnAsin ? "asin(" : "acos(") + CalcNumberText(v) + ")=";
      break;
    }
    case kBtnAtan:
      r = std::atan(double(v));
      if (deg) r /= kDegToRad;
      text = "atan(" + CalcNumberText(v) + ")=";
      break;
    default: return false;
  }
  if (!InFloatRange(r)) return false;
  text += CalcNumberText(float(r));
  return true;
}

// Removes the last character only when it belongs to the number run, and pads a blank in front so
// the length stays fixed. Removing a point allows a new one to be typed.
void Backspace() {
  std::string& d = gCalc.display;
  if (!IsRunChar(d, kCalcDisplayLength - 1)) return;
  if (d.back() == '.') gCalc.pointTyped = 0;
  d.pop_back();
  d.insert(d.begin(), ' ');
  gCalc.resultShown = 0;
}

// The separator divides the old tape from the new chain, and the chain starts with no operand and
// no operator.
void StartNewChain() {
  gCalc.resultShown = 0;
  ShiftIn(kSeparatorText);
  gCalc.accumulator = 0;
  gCalc.newEntry = 1;
  gCalc.pointTyped = 0;
  gCalc.pending = 0;
}

// A zero is not appended to the lone zero, so "00" never appears. Any other digit replaces that
// zero.
void TypeDigit(char c) {
  if (c == '0') {
    if (!EndsWithBlankZero()) ShiftIn("0");
  } else if (EndsWithBlankZero()) {
    gCalc.display.back() = c;
  } else {
    ShiftIn(std::string(1, c));
  }
}

// After a result, pi starts a new chain with the point already marked as typed, because pi's
// digits contain one and a further "." would break the number.
void PressPi() {
  if (EndsWithBlankZero()) {
    gCalc.display.assign(kCalcDisplayLength, ' ');
    gCalc.resultShown = 0;
  }
  if (gCalc.resultShown != 0) {
    StartNewChain();
    gCalc.pointTyped = 1;
  }
  ShiftIn("3.1415926536");
}

// The key codes that stand for a button.
int16_t ButtonOfKey(uint8_t c) {
  switch (c) {
    case 25: return kBtnClear;
    case 42: return 15;
    case 43: return kBtnAdd;
    case 45: return 14;
    case 47: case 58: return kBtnDivide;
    case 59: return kBtnOk;
    case 61: return kBtnEquals;
    case 67: return kBtnCos;
    case 71: return kBtnUnit;
    case 77: return kBtnStore;
    case 82: return kBtnRecall;
    case 84: return kBtnTan;
    case 177: return kBtnReciprocal;
    case 195: return kBtnAcos;
    case 208: return kBtnPi;
    case 209: return kBtnSquare;
    case 210: return kBtnOk;
    case 211: return kBtnAsin;
    case 212: return kBtnAtan;
    case 214: return kBtnPlusMinus;
    case 215: return kBtnRoot;
    default: return 0;
  }
}

// Edges count as inside, and the first key in number order wins.
int16_t ButtonAt(int16_t x, int16_t y) {
  for (int16_t b = 1; b <= kCalcButtonCount; ++b) {
    const core::TScreenRect& r = gCalc.buttons[size_t(b - 1)];
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return b;
  }
  return kBesideButtons;
}

// The pi key's caption is the code of pi in the DOS code page, which the
// drawing layer's code page lacks (it would show as a pilcrow): the sign is
// drawn with lines, a bar on two legs, the right one bent out at its foot.
void DrawPiSign(const core::TScreenRect& key) {
  const int16_t cx = int16_t((key.left + key.right) / 2), cy = int16_t((key.top + key.bottom) / 2);
  core::SetDrawColor(kColorBlack);
  for (int16_t dy = 0; dy <= 1; ++dy)
    core::DrawLine(int16_t(cx - 5), int16_t(cy - 4 + dy), int16_t(cx + 6), int16_t(cy - 4 + dy));
  for (int16_t dx = 0; dx <= 1; ++dx) {
    core::DrawLine(int16_t(cx - 3 + dx), int16_t(cy - 3), int16_t(cx - 3 + dx), int16_t(cy + 6));
    core::DrawLine(int16_t(cx + 2 + dx), int16_t(cy - 3), int16_t(cx + 2 + dx), int16_t(cy + 6));
  }
  core::DrawLine(int16_t(cx + 3), int16_t(cy + 5), int16_t(cx + 6), int16_t(cy + 5));
}

// The pi key is drawn with a blank caption and its sign is drawn over it afterwards.
void DrawCalculatorFrame() {
  DrawStandardPanel(0, 0, 416, 159, "");
  core::SetFillStyle(kSolidFill, kColorWhite);
  core::DrawFilledRect(6, 14, 410, 34);
  core::SetDrawColor(kColorBlack);
  core::DrawRectOutline(6, 14, 410, 34);
  for (int16_t b = 1; b <= kCalcButtonCount; ++b)
    DrawTextButton(b == kBtnPi ? " " : kCaptions[size_t(b - 1)], gCalc.buttons[size_t(b - 1)], kButtonFace,
                   kColorBlack, false);
  DrawPiSign(gCalc.buttons[size_t(kBtnPi - 1)]);
}

// One pass of the loop after the poll.
void HandleCalcInput() {
  int16_t button = 0;
  if (core::MouseButtonState == 2) {
    button = ButtonAt(core::MouseX, core::MouseY);
    // Clicked digit and point keys become key codes, so they take the same path as typed ones.
    if (button >= 1 && button <= 9) LastKeyCode = uint8_t('0' + button);
    else if (button == 10) LastKeyCode = '0';
    else if (button == 11) LastKeyCode = '.';
  } else if (core::MouseButtonState == 4) {
    button = kBtnEsc;
    // 255 lies above kMaxTypedKey, so the typed-key step is skipped and only the Esc key acts.
    LastKeyCode = 255;
  }
  if (LastKeyCode <= kMaxTypedKey) {
    const int16_t keyed = CalcKeyStep(LastKeyCode);
    if (keyed != 0) button = keyed;
    DrawCalcDisplay();
  } else if (button >= 1 && button <= kCalcButtonCount && button != kInertButton) {
    gCalc.fresh = 0;
  }
  if (button < 1 || button > kCalcButtonCount) return;
  CalcButtonAction(button);
  DrawCalcDisplay();
  // Waiting for release makes one click act only once.
  WaitMouseRelease();
}

}  // namespace

TCalcState& CalculatorState() { return gCalc; }

const std::string& CalcButtonCaption(int16_t button) { return kCaptions[size_t(button - 1)]; }

// Each grid cell places its key. Example: key 17 at row 0, column 4 gets (118, 43)-(170, 65) with
// flag 0.
void SetUpCalcButtons() {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 9; ++col) {
      const int16_t width = col < 4 ? 20 : 52;
      core::TScreenRect& r = gCalc.buttons[size_t(kGrid[row][col] - 1)];
      r = {0, kColumnX[col], kRowY[row], int16_t(kColumnX[col] + width), int16_t(kRowY[row] + kButtonHeight)};
    }
}

bool IsCalcNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E'; }

// Non-finite values give "Error". Magnitudes above 9999999.999 use exponent form, and a positive
// number gets a leading blank so that it matches the width of a minus sign.
std::string CalcNumberText(float x) {
  const double a = std::fabs(double(x));
  char buf[64];
  if (!std::isfinite(x)) return "Error";
  if (a > 9999999.999) {
    // " 1.2345679E+0007": the exponent widened to four digits.
    std::snprintf(buf, sizeof buf, "%.7E", double(x));
    std::string s(buf);
    const size_t e = s.find('E');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::snprintf(buf, sizeof buf, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s = s.substr(0, e + 1) + buf;
    return x < 0 ? s : " " + s;
  }
  // The first limit exceeded gives the number of decimals. For 123.456, index 4 (99.999) is the
  // first exceeded, which gives 4 decimals and "123.4560". Values up to 0.999 get 7 decimals, or 8
  // below 0.001.
  static constexpr double kLimits[] = {999999.999, 99999.999, 9999.999, 999.999, 99.999, 9.999, 0.999};
  int decimals = 8;
  for (int i = 0; i < 7; ++i)
    if (a > kLimits[i]) {
      decimals = i;
      break;
    }
  if (decimals == 8 && a >= 0.001) decimals = 7;
  std::snprintf(buf, sizeof buf, "%8.*f", decimals, double(x));
  std::string s(buf);
  // Longer texts, such as 8 decimals of a small value, are cut to the result length.
  if (s.size() > size_t(kCalcResultLength)) s.resize(kCalcResultLength);
  return s;
}

// Scans left from the end over run characters. A display ending in a blank has no number, so value
// becomes 0 and numberStart becomes kCalcNoNumber; the same happens when the reader reports an
// error.
void ReadDisplayNumber(float& value, uint8_t& numberStart) {
  const std::string& d = gCalc.display;
  size_t i = d.size();
  while (i > 0 && IsRunChar(d, i - 1)) --i;
  value = 0;
  numberStart = kCalcNoNumber;
  if (i == d.size()) return;
  const std::string run = d.substr(i);
  int16_t errorPos = 0;
  // The exponent's sign would be taken as an operator by the expression reader.
  const float v = run.find('E') != std::string::npos ? core::ParseFloat(run, errorPos)
                                                     : core::EvaluateNumberText(std::string(i, ' ') + run, errorPos);
  // On a parse error the outputs stay at 0 and kCalcNoNumber.
  if (errorPos != 0) return;
  value = v;
  numberStart = uint8_t(i);
}

// The first operand of a chain becomes the accumulator, and later ones combine with the pending
// operator without precedence. For example, 2 + 3 * 4 = gives (2 + 3) * 4 = 20.
void ApplyCalcOperator(int16_t op) {
  static const char* const kTexts[] = {" + ", " - ", " * ", " : "};
  if (op < kBtnAdd || op > kBtnDivide || !ReadNumber()) return;
  if (gCalc.newEntry != 0) {
    gCalc.accumulator = gCalc.value;
  } else if (!CombineChain(gCalc.value)) {
    ShowCalcError();
    return;
  }
  ShiftIn(kTexts[op - kBtnAdd]);
  gCalc.pending = op;
  gCalc.newEntry = 0;
  gCalc.resultShown = 0;
  gCalc.pointTyped = 0;
}

// Does nothing without a number or a pending operator. After a function, CombineChain leaves the
// accumulator as the function's result, which is then shown after " = ".
void ApplyCalcEquals() {
  if (!ReadNumber() || gCalc.pending == 0) return;
  if (!CombineChain(gCalc.value)) {
    ShowCalcError();
    return;
  }
  gCalc.functionText = CalcNumberText(gCalc.accumulator);
  ShiftIn(" = " + gCalc.functionText);
  gCalc.resultShown = 1;
  gCalc.newEntry = 1;
}

// Replaces the number at the right end with the call and its result. For example, "12 + 9"
// followed by the root key becomes "12 + " plus the root sign, "9", "=" and the number text of 3,
// fitted to the display length.
void ApplyCalcFunction(int16_t n) {
  const bool known = n == kBtnPlusMinus || (n >= kBtnSquare && n <= kBtnReciprocal) ||
                     (n >= kBtnSin && n <= kBtnTan) || (n >= kBtnAsin && n <= kBtnAtan);
  if (!known || !ReadNumber()) return;
  double r = 0;
  std::string text;
  if (n == kBtnPlusMinus) {
    // Only the number at the right end changes sign: "7 + 5 ± =" gives 2.
    text = CalcNumberText(-gCalc.value);
  } else if (!EvaluateFunction(n, gCalc.value, r, text)) {
    ShowCalcError();
    return;
  }
  gCalc.functionText = text;
  gCalc.display = FitToDisplay(gCalc.display.substr(0, gCalc.numberStart) + text);
  gCalc.resultShown = 1;
  gCalc.pointTyped = 0;
  // ± leaves the accumulator and pending alone, so a running chain continues with the negated
  // number.
  if (n == kBtnPlusMinus) return;
  gCalc.accumulator = float(r);
  gCalc.pending = n;
}

// Shows the greeting and marks it fresh, so the first digit or point blanks the display. The
// stored memory is cleared as well.
void ResetCalculator() {
  gCalc.display = " Quorvel" + std::string(37, ' ') + "0";
  DrawCalcDisplay();
  gCalc.fresh = 1;
  gCalc.pointTyped = 0;
  gCalc.resultShown = 0;
  gCalc.newEntry = 1;
  gCalc.accumulator = 0;
  gCalc.memory = 0;
  gCalc.value = 0;
  gCalc.pending = 0;
}

// Clears only the inside of the display box, so its outline stays.
void DrawCalcDisplay() {
  core::HideCrosshair();
  core::SetFillStyle(kSolidFill, kColorWhite);
  core::DrawFilledRect(7, 16, 409, 32);
  core::SetDrawColor(kColorBlack);
  if (gCalc.display.size() > size_t(kCalcDisplayLength)) gCalc.display.resize(kCalcDisplayLength);
  core::DrawTextXY(8, 20, gCalc.unitIndicator);
  core::DrawTextXY(40, 20, gCalc.display);
}

// Returns a key number for CalcButtonAction, or 0 when the key's work is already done or it maps
// to no key. A comma counts as the point.
int16_t CalcKeyStep(uint8_t key) {
  const char c = key == ',' ? '.' : char(key);
  if ((c >= '0' && c <= '9') || c == '.') {
    if (gCalc.fresh != 0) {
      gCalc.display.assign(kCalcDisplayLength, ' ');
      gCalc.resultShown = 0;
      gCalc.fresh = 0;
    }
    if (gCalc.resultShown != 0) StartNewChain();
  }
  switch (uint8_t(c)) {
    case 8: case 83: Backspace(); return 0;
    case 46:
      if (gCalc.pointTyped == 0) {
        ShiftIn(".");
        gCalc.pointTyped = 1;
      }
      return 0;
    default: break;
  }
  if (c >= '0' && c <= '9') {
    TypeDigit(c);
    return 0;
  }
  return ButtonOfKey(uint8_t(c));
}

void CalcButtonAction(int16_t button) {
  switch (button) {
    case kBtnPlusMinus: case kBtnSquare: case kBtnRoot: case kBtnReciprocal: case kBtnSin: case kBtnCos:
    case kBtnTan: case kBtnAsin: case kBtnAcos: case kBtnAtan:
      ApplyCalcFunction(button);
      break;
    case 13: case 14: case 15: case 16: ApplyCalcOperator(button); break;
    case kBtnEquals: ApplyCalcEquals(); break;
    case kBtnUnit:
      gCalc.degreeMode = gCalc.degreeMode != 0 ? 0 : 1;
      SetUnitIndicator();
      break;
    case kBtnPi: PressPi(); break;
    // Stores nothing when the display does not end in a number.
    case kBtnStore:
      if (ReadNumber()) gCalc.memory = gCalc.value;
      break;
    case kBtnRecall:
      gCalc.functionText = CalcNumberText(gCalc.memory);
      ShiftIn(" RCL" + gCalc.functionText);
      gCalc.resultShown = 0;
      break;
    // A blank ends the number run, so ReadNumber fails until a digit follows.
    case 31: case 32: case 33: ShiftIn(" "); break;
    case kBtnClear: ResetCalculator(); break;
    case kBtnEsc:
      gCalc.result.clear();
      gCalc.ended = true;
      break;
    case kBtnOk:
      // OK returns the number at the right end in display form, or an empty text when there is
      // none.
      gCalc.result = ReadNumber() ? CalcNumberText(gCalc.value) : std::string();
      gCalc.ended = true;
      break;
    default: break;
  }
}

// Saves the cursor mode and restores it on exit. The loop ends only when CalcButtonAction sets the
// end mark.
void RunCalculator(std::string& result) {
  core::HideCrosshair();
  const uint8_t savedCursor = core::CursorMode;
  core::CursorMode = kArrowCursor;
  ResetCalculatorState();
  gCalc.window.left = 0;
  gCalc.window.top = 0;
  gCalc.window.right = 416;
  gCalc.window.bottom = 159;
  gCalc.window.lines = 10;
  OpenWindow(gCalc.window);
  SetUpCalcButtons();
  DrawCalculatorFrame();
  // Degree mode is the starting unit, since ResetCalculatorState clears it.
  gCalc.degreeMode = 1;
  SetUnitIndicator();
  ResetCalculator();
  while (!gCalc.ended) {
    PollScreenInput();
    HandleCalcInput();
  }
  core::HideCrosshair();
  core::CursorMode = savedCursor;
  CloseWindow(gCalc.window);
  // Clears keys typed in the calculator so that they do not reach the caller's next key read.
  core::ClearKeyBuffer();
  result = gCalc.result;
}

// Gives a full-length blank display, which ShiftIn requires before it can run.
void ResetCalculatorState() {
  gCalc = TCalcState{};
  gCalc.display.assign(kCalcDisplayLength, ' ');
  SetUnitIndicator();
}

}  // namespace ui
