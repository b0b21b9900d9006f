/*
 * Runs the modal jog panel in which the user moves the machine step by step and teaches an X, Y, Z
 * and A position. RunJogDialog checks the machine type and the tool, opens the connection, parks
 * and suspends when asked, then calls DrawJogPanel, copies the flagged axes back, offers parking
 * and closes. DrawJogPanel builds a TJogPanel, lays out and draws its buttons, moves to the start
 * and loops RunPass until Accept or Cancel sets the result. Each pass turns one click, right click
 * or key into a button number, and Act turns that number into a step change, a two-axis jog, a
 * teach, hand mode or a probe.
 */
#include "machine/jog_dialog.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/system_helpers.hpp"
#include "machine/job_progress.hpp"
#include "machine/machine_driver.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace machine {
namespace {

// Pixel size of the panel; JogPanelRect puts it against the right screen edge.
constexpr int16_t kPanelWidth = 352, kPanelHeight = 347;
constexpr int16_t kLargestStep = 13;  // 200 mm, also the full scale of the step bars
constexpr int16_t kFirstStep = 7;     // 1 mm
// Buttons 1-3 are the X/Y step row, 4-12 the X/Y pad, 13-15 the Z/A step row, 16-20 the Z/A cross,
// 21 Esc, 22 OK, 23-26 teach X/Y/Z/A and 27 the hand or probe button.
constexpr int kButtonCount = 27;
constexpr int16_t kBlack = 274, kWhite = 261, kRed = 12, kPanelColour = 260;
// Buttons by number.
constexpr int kXYStepDown = 1, kXYStepUp = 3, kZAStepDown = 13, kZAStepUp = 15, kEsc = 21, kOk = 22,
              kTeachX = 23, kExtra = 27;
// Before the first repeat of a held button, and between repeats.
constexpr uint32_t kFirstRepeatMs = 800, kRepeatMs = 50;
// A keep-alive interval below this is taken as this: a MIMAKI set to 0
// would otherwise be sent the same move on every pass of the loop.
constexpr int32_t kShortestKeepAliveMs = 100;
// How often hand mode reads the machine's counters while nothing else happens.
constexpr uint32_t kCounterReadMs = 50;

// Scan codes of the cursor block.
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81;

// Indices into live, taught, start, teachCaptions and rec.AxisLetters.
enum Axis : int { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisA = 3 };

// State of one open panel, alive for one DrawJogPanel call; rec is the caller's record and is used
// by every move.
struct TJogPanel {
  core::TMachineRecord& rec;
  uint8_t mode = 0, flags = 0;
  ui::TScreenWindow window;
  // colBase and rowBase place the panel on the 8 x 16 pixel text grid; x0 and y0 are the pixel
  // origin of the button area below the six text rows.
  int16_t colBase = 0, rowBase = 0, x0 = 0, y0 = 0;
  std::array<ui::TButtonRect, kButtonCount + 1> buttons{};  // 1-based
  std::array<std::string, 4> teachCaptions{};  // buttons 23-26
  std::string extraCaption;                      // button 27
  // live follows every jog, probe and counter read; taught changes only through Teach; start keeps
  // the entry values so Accept can tell that nothing was taught.
  std::array<float, 4> live{}, taught{}, start{};
  // Indices for JogStepSize, kept by ChangeStep within 0 to kLargestStep.
  int16_t stepXY = kFirstStep, stepZA = kFirstStep;
  // The block that keys and the red frame go to; SetActiveBlock keeps it false unless
  // ZaSelectable.
  bool zaActive = false;
  bool hand = false;
  // Net count of failed counter reads in hand mode; FollowCounters ends hand mode when it passes
  // 2.
  int16_t failures = 0;
  bool firstRepeat = true;
  uint32_t lastKeepAlive = 0;
  uint8_t result = 0;  // 2 accepted, 3 cancelled

  explicit TJogPanel(core::TMachineRecord& r) : rec(r) {}
};

ui::TButtonRect Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return {1, x1, y1, x2, y2}; }

bool ZaSelectable(const TJogPanel& p) { return (p.flags & (kJogZ | kJogA)) != 0; }

// Travel limit that StepAxis and FollowCounters clamp to; any index other than X, Y or Z gives the
// A travel.
float Maximum(const TJogPanel& p, int axis) {
  switch (axis) {
    case kAxisX: return p.rec.TravelX;
    case kAxisY: return p.rec.TravelY;
    case kAxisZ: return p.rec.TravelZ;
    default: return p.rec.TravelA;
  }
}

// The pad of one block: 3 x 3 buttons of 54 x 48 pixels from column x.
ui::TButtonRect PadRect(const TJogPanel& p, int16_t column, int row, int col) {
  // Example: from column 2, row 1, col 2 gives x0 + 110 to x0 + 164 and y0 + 75 to y0 + 123.
  const int16_t x = int16_t(p.x0 + column + 54 * col), y = int16_t(p.y0 + 27 + 48 * row);
  return Rect(x, y, int16_t(x + 54), int16_t(y + 48));
}

// Fills button rects from x0 and y0 and sets the extra caption; must run before anything is drawn
// or hit-tested.
void LayOutButtons(TJogPanel& p) {
  auto& b = p.buttons;
  const int16_t x0 = p.x0, y0 = p.y0;
  b[1] = Rect(int16_t(x0 + 2), int16_t(y0 + 2), int16_t(x0 + 44), int16_t(y0 + 27));
  b[2] = Rect(int16_t(x0 + 44), int16_t(y0 + 2), int16_t(x0 + 121), int16_t(y0 + 27));
  b[3] = Rect(int16_t(x0 + 121), int16_t(y0 + 2), int16_t(x0 + 164), int16_t(y0 + 27));
  for (int i = 0; i < 9; ++i) b[size_t(4 + i)] = PadRect(p, 2, i / 3, i % 3);
  b[13] = Rect(int16_t(x0 + 178), int16_t(y0 + 2), int16_t(x0 + 220), int16_t(y0 + 27));
  b[14] = Rect(int16_t(x0 + 220), int16_t(y0 + 2), int16_t(x0 + 297), int16_t(y0 + 27));
  b[15] = Rect(int16_t(x0 + 297), int16_t(y0 + 2), int16_t(x0 + 340), int16_t(y0 + 27));
  b[16] = PadRect(p, 178, 0, 1), b[17] = PadRect(p, 178, 1, 0), b[18] = PadRect(p, 178, 1, 1);
  b[19] = PadRect(p, 178, 1, 2), b[20] = PadRect(p, 178, 2, 1);
  const int16_t top = int16_t(y0 + 179), bottom = int16_t(y0 + 227);
  // A hand or probe button makes the bottom row three buttons wide; without one, Esc and OK share
  // the row.
  if ((p.mode & 3) != 0) {
    b[kExtra] = Rect(int16_t(x0 + 2), top, int16_t(x0 + 110), bottom);
    b[kEsc] = Rect(int16_t(x0 + 118), top, int16_t(x0 + 226), bottom);
    b[kOk] = Rect(int16_t(x0 + 234), top, int16_t(x0 + 342), bottom);
    p.extraCaption = core::LanguageText((p.mode & 3) == kJogHandButton ? 1519 : 1520, 12);
  } else {
    b[kEsc] = Rect(int16_t(x0 + 2), top, int16_t(x0 + 164), bottom);
    b[kOk] = Rect(int16_t(x0 + 178), top, int16_t(x0 + 340), bottom);
    b[kExtra] = Rect(-1, -1, -1, -1);  // never hit
  }
  for (int i = 0; i < 4; ++i) {
    // The teach buttons sit on the same text rows as the four readouts, to their right.
    const int16_t y = int16_t((p.rowBase + 2 + i) * 16);
    b[size_t(kTeachX + i)] = Rect(int16_t(x0 + 178), y, int16_t(x0 + 340), int16_t(y + 15));
  }
}

// Text for buttons drawn without a picture; the pad centres show which block they belong to.
std::string_view Caption(const TJogPanel& p, int n) {
  switch (n) {
    case kXYStepDown: case kZAStepDown: return "<-";
    case kXYStepUp: case kZAStepUp: return "+>";
    case 8: return "X/Y";
    case 18: return "A/Z";
    case kEsc: return "Esc";
    case kOk: return "OK";
    case 23: case 24: case 25: case 26: return p.teachCaptions[size_t(n - kTeachX)];
    case kExtra: return p.extraCaption;
    default: return " ";
  }
}

// The direction pictures of the two pads: the pad's reading order, then
// the top, left, right and bottom of the Z/A pad.
std::string_view PadPicture(int n) {
  // Index 4 is empty so that button 8 is drawn as the text "X/Y"; button 18 has no picture either.
  static constexpr std::string_view kXY[9] = {"MarkHochLi", "MarkHoch", "MarkHochR", "MarkLinks", "",
                                              "MarkRechts", "MarkAbLi", "MarkAb", "MarkAbRe"};
  if (n >= 4 && n <= 12) return kXY[n - 4];
  switch (n) {
    case 16: return "MarkHoch";
    case 17: return "MarkLinks";
    case 19: return "MarkRechts";
    case 20: return "MarkAb";
    default: return "";
  }
}

// The bar's full scale is the largest step, so each bar shows its step against that size.
void DrawStepBar(const TJogPanel& p, int n, int16_t index) {
  DrawValueBar(p.buttons[size_t(n)], JogStepSize(kLargestStep), JogStepSize(index));
}

void DrawJogButton(const TJogPanel& p, int n, bool pressed) {
  core::HideCrosshair();
  const ui::TButtonRect& b = p.buttons[size_t(n)];
  // An empty rect, as given to button 27 without a hand or probe button, is never drawn.
  if (b.right <= b.left) return;
  const std::string_view picture = PadPicture(n);
  if (!picture.empty()) ui::DrawIconButton(picture, b, ui::kButtonFace, kBlack, pressed);
  else ui::DrawTextButton(Caption(p, n), b, ui::kButtonFace, kBlack, pressed);
  if (n == 2) DrawStepBar(p, 2, p.stepXY);
  if (n == 14) DrawStepBar(p, 14, p.stepZA);
}

void DrawBlockFrames(const TJogPanel& p) {
  core::HideCrosshair();
  core::SetCopyMode();
  // The active block is outlined in red and the other in the panel colour, which erases its old
  // red frame; two nested outlines make it two pixels thick.
  const auto frame = [&](int16_t x1, int16_t x2, bool active) {
    core::SetDrawColor(active ? kRed : kPanelColour);
    core::DrawRectOutline(x1, p.y0, x2, int16_t(p.y0 + 173));
    core::DrawRectOutline(int16_t(x1 + 1), int16_t(p.y0 + 1), int16_t(x2 - 1), int16_t(p.y0 + 172));
  };
  frame(p.x0, int16_t(p.x0 + 166), !p.zaActive);
  frame(int16_t(p.x0 + 176), int16_t(p.x0 + 342), p.zaActive);
}

void ShowValue(const TJogPanel& p, int axis) {
  core::HideCrosshair();
  // Column + 7 writes the eight-character number over the digits of the placeholder that DrawPanel
  // put there.
  ui::GridText(int16_t(p.colBase + 7), int16_t(p.rowBase + 2 + axis), ui::FloatText(8, 3, p.live[size_t(axis)]),
               kPanelColour, kBlack, false);
}

void SetTaughtCaption(TJogPanel& p, int axis) {
  static constexpr const char* kLabels[4] = {"X = ", "Y = ", "Z = ", "A = "};
  // Twelve characters keep the four-character label and an eight-character number; anything longer
  // is cut.
  p.teachCaptions[size_t(axis)] = (kLabels[axis] + ui::FloatText(8, 3, p.taught[size_t(axis)])).substr(0, 12);
}

// The live X, Y, Z; the A value is only shown, the move has no A.
void MoveLive(TJogPanel& p, bool jog) {
  // With a driver error pending nothing is sent, while live and the readouts still change.
  if (MachineErrorCode != 0) return;
  MachineMoveTo(p.rec, true, p.live[kAxisX], p.live[kAxisY], p.live[kAxisZ]);
  // On the Roland 3D the spindle is switched off after each jog move.
  if (jog && p.rec.MachineType == kRoland3D) MachineSpindleOff(p.rec);
}

void SetActiveBlock(TJogPanel& p, bool za) {
  // A Z/A request falls back to the X/Y block when neither Z nor A is to be taught; frames are
  // redrawn only on a change.
  if (za && !ZaSelectable(p)) za = false;
  if (za == p.zaActive) return;
  p.zaActive = za;
  DrawBlockFrames(p);
}

// One step of one axis: minus stops at 0, plus at the travel; a lower-case
// axis letter turns the direction round.
float StepAxis(float v, int direction, char letter, float step, float maximum) {
  // Example: v = 0.5, step 1, minus gives max(0, -0.5) = 0; v = 0 minus stays 0; a value already
  // above maximum is not pulled back by plus.
  if (direction == 0) return v;
  if (letter >= 'a' && letter <= 'z') direction = -direction;
  if (direction < 0) return v > 0 ? std::max(0.0f, v - step) : v;
  return v < maximum ? std::min(maximum, v + step) : v;
}

void Jog(TJogPanel& p, int axis1, int dir1, int axis2, int dir2, float step) {
  // Both axes are stepped before the one move, so a diagonal is a single move; direction 0 leaves
  // its axis as it is.
  const int axes[2] = {axis1, axis2}, directions[2] = {dir1, dir2};
  for (int i = 0; i < 2; ++i) {
    const int axis = axes[i];
    const char letter = p.rec.AxisLetters[axis];
    p.live[size_t(axis)] = StepAxis(p.live[size_t(axis)], directions[i], letter, step, Maximum(p, axis));
  }
  ShowValue(p, axis1);
  ShowValue(p, axis2);
  MoveLive(p, true);
}

void ChangeStep(TJogPanel& p, bool za, int delta) {
  int16_t& index = za ? p.stepZA : p.stepXY;
  // Example: index 13 with +1 stays 13, index 0 with -1 stays 0.
  index = int16_t(std::clamp(index + delta, 0, int(kLargestStep)));
  DrawStepBar(p, za ? 14 : 2, index);
}

// Ends hand mode: joystick off and the cursor mode that the jog loop runs with.
void HandOff(TJogPanel& p) {
  p.hand = false;
  DrawJogButton(p, kExtra, false);
  MachineJoystickOff(p.rec);
  core::CursorMode = 4;
}

void HandButton(TJogPanel& p) {
  // A second press ends hand mode; a first one runs the reference run, and an error there undoes
  // the button state and shows text 58.
  if (p.hand) return HandOff(p);
  DrawJogButton(p, kExtra, true);
  p.hand = true;
  p.failures = 0;
  core::CursorMode = 255;
  MachineReferenceRun(p.rec);
  if (MachineErrorCode != 0) {
    p.hand = false;
    DrawJogButton(p, kExtra, false);
    core::ShowErrorText(58);
  }
}

void ProbeButton(TJogPanel& p) {
  // A negative probe result is taken as no reading and leaves Z unchanged.
  const float z = ProbeZDown(p.rec);
  if (z >= 0 && z != p.live[kAxisZ]) {
    p.live[kAxisZ] = z;
    ShowValue(p, kAxisZ);
  }
}

void Accept(TJogPanel& p) {
  // Element-wise comparison: when no axis was taught differently from the entry values, the user
  // must confirm before accepting.
  if (p.taught == p.start) {
    bool yes = false;
    core::AskYesNoTwoLines(core::LanguageText(15, -39), core::LanguageText(855, -39), yes);
    if (!yes) return;
  }
  // A nonzero result ends the RunPass loop in DrawJogPanel.
  p.result = 2;
  if (p.hand) HandOff(p);
}

void Cancel(TJogPanel& p) {
  // Cancel needs a yes to the question; a no keeps the panel open.
  if (!core::AskYesNoByNumber(29)) return;
  p.result = 3;
  if (p.hand) HandOff(p);
}

void Teach(TJogPanel& p, int axis) {
  // Teaching copies the live value only; nothing moves.
  p.taught[size_t(axis)] = p.live[size_t(axis)];
  SetTaughtCaption(p, axis);
  DrawJogButton(p, kTeachX + axis, false);
}

// The action of button n (its block is already the active one).
void Act(TJogPanel& p, int n) {
  // Both sizes are looked up from the current indices; each jog uses the size of its own block.
  const float stepXY = JogStepSize(p.stepXY), stepZA = JogStepSize(p.stepZA);
  switch (n) {
    case kXYStepDown: return ChangeStep(p, false, -1);
    case kXYStepUp: return ChangeStep(p, false, 1);
    // X/Y pad in reading order: the top row adds to Y, the left column takes from X, so button 4
    // goes X - step, Y + step.
    case 4: return Jog(p, kAxisX, -1, kAxisY, 1, stepXY);
    case 5: return Jog(p, kAxisX, 0, kAxisY, 1, stepXY);
    case 6: return Jog(p, kAxisX, 1, kAxisY, 1, stepXY);
    case 7: return Jog(p, kAxisX, -1, kAxisY, 0, stepXY);
    case 9: return Jog(p, kAxisX, 1, kAxisY, 0, stepXY);
    case 10: return Jog(p, kAxisX, -1, kAxisY, -1, stepXY);
    case 11: return Jog(p, kAxisX, 0, kAxisY, -1, stepXY);
    case 12: return Jog(p, kAxisX, 1, kAxisY, -1, stepXY);
    case kZAStepDown: return ChangeStep(p, true, -1);
    case kZAStepUp: return ChangeStep(p, true, 1);
    // Z/A cross: top takes from Z, bottom adds to Z, left and right step A.
    case 16: return Jog(p, kAxisZ, -1, kAxisA, 0, stepZA);
    case 17: return Jog(p, kAxisZ, 0, kAxisA, -1, stepZA);
    case 19: return Jog(p, kAxisZ, 0, kAxisA, 1, stepZA);
    case 20: return Jog(p, kAxisZ, 1, kAxisA, 0, stepZA);
    case kEsc: return Cancel(p);
    case kOk: return Accept(p);
    case 23: case 24: case 25: case 26: return Teach(p, n - kTeachX);
    case kExtra:
      // Button 27 acts as hand or probe button by the panel mode; with neither it does nothing.
      if ((p.mode & 3) == kJogHandButton) HandButton(p);
      else if ((p.mode & 3) == kJogProbeButton) ProbeButton(p);
      return;
    default: return;
  }
}

// Whether button n may act now; a click on a block makes it the active one.
bool MayAct(TJogPanel& p, int n) {
  // In hand mode steps and pads are locked; teach, Esc, OK and the hand button still work.
  if (n <= 20 && p.hand) return false;
  if (n >= 13 && n <= 20) {
    if (!ZaSelectable(p)) return false;
    SetActiveBlock(p, true);
  } else if (n <= 12) {
    SetActiveBlock(p, false);
  }
  // Teach Z and teach A need their axis flag; X and Y may always be taught.
  if (n == 25 && (p.flags & kJogZ) == 0) return false;
  if (n == 26 && (p.flags & kJogA) == 0) return false;
  return true;
}

// Holding the left button repeats: the first repeat after 0.8 s, then
// every 0.05 s; a release ends the wait at once and makes the next press a
// first press again.
void WaitForRepeat(TJogPanel& p) {
  // The wait ends at a fixed due tick; the signed difference at the check keeps it right across a
  // tick-counter wrap.
  const uint32_t due = core::TickCountMs() + (p.firstRepeat ? kFirstRepeatMs : kRepeatMs);
  for (;;) {
    core::RefreshMouseState();
    if (core::MouseButtons() != 2) {
      p.firstRepeat = true;
      return;
    }
    if (int32_t(core::TickCountMs() - due) >= 0) {
      p.firstRepeat = false;
      return;
    }
    core::WaitForMessageUntil(due);
  }
}

// Returns the first button whose rect holds the mouse, 0 when none does.
int HitButton(const TJogPanel& p) {
  for (int n = 1; n <= kButtonCount; ++n)
    if (ui::MouseInButton(p.buttons[size_t(n)])) return n;
  return 0;
}

bool Click(TJogPanel& p) {
  const int n = HitButton(p);
  if (n == 0 || !MayAct(p, n)) return false;
  DrawJogButton(p, n, true);
  Act(p, n);
  // The hand button stays drawn pressed while hand mode is on.
  if (!(n == kExtra && p.hand)) DrawJogButton(p, n, false);
  // Steps and pads repeat while the left button is held; other buttons wait for the release, so
  // each acts once per click.
  if (n <= 20 && p.result == 0) WaitForRepeat(p);
  else ui::WaitMouseRelease();
  return true;
}

// The button a key stands for in the active block; 0 none.
int KeyButton(const TJogPanel& p, uint8_t key, bool extended) {
  struct TKeyPad { uint8_t digit, scan; int xy, za; };
  // The Z/A block has no diagonals, so Home, PgUp, End and PgDn give 0 there.
  static constexpr TKeyPad kPad[] = {{'7', kHome, 4, 0},  {'8', kUp, 5, 16},    {'9', kPgUp, 6, 0},
                                     {'4', kLeft, 7, 17}, {'6', kRight, 9, 19}, {'1', kEnd, 10, 0},
                                     {'2', kDown, 11, 20}, {'3', kPgDn, 12, 0}};
  for (const TKeyPad& k : kPad)
    if (extended ? key == k.scan : key == k.digit) return p.zaActive ? k.za : k.xy;
  // Extended keys only stand for the cursor block; letters, '+' and '-' are plain keys.
  if (extended) return 0;
  switch (key) {
    case '+': return p.zaActive ? kZAStepUp : kXYStepUp;
    case '-': return p.zaActive ? kZAStepDown : kXYStepDown;
    case 'X': return 23;
    case 'Y': return 24;
    case 'Z': return 25;
    case 'A': return 26;
    case 'E': return kOk;
    default: return 0;
  }
}

bool HandleKey(TJogPanel& p, uint8_t key, bool extended) {
  // 255 and a plain 0 mean no key this pass.
  if (key == 255 || (key == 0 && !extended)) return false;
  if (!extended) {
    // Tab toggles the block, L and R pick it; SetActiveBlock still keeps Z/A out when
    // unselectable.
    if (key == 9) return SetActiveBlock(p, !p.zaActive), true;
    if (key == 'L') return SetActiveBlock(p, false), true;
    if (key == 'R') return SetActiveBlock(p, true), true;
  }
  const int n = KeyButton(p, key, extended);
  if (n == 0) return false;
  // A locked or refused key still counts as handled, so the pass neither sends a keep-alive nor
  // sleeps.
  if (n <= 20 && p.hand) return true;
  if ((n == 25 && (p.flags & kJogZ) == 0) || (n == 26 && (p.flags & kJogA) == 0)) return true;
  Act(p, n);
  return true;
}

// A MIMAKI drops its connection when it hears nothing for a while: the
// move to where it stands is sent again.
int32_t KeepAliveInterval(const TJogPanel& p) {
  const int32_t ms = p.rec.KeepAliveMs;
  return std::max(ms, kShortestKeepAliveMs);
}
void KeepAlive(TJogPanel& p) {
  if (p.rec.MachineType != kMimaki) return;
  const uint32_t now = core::TickCountMs();
  // Unsigned difference survives a tick wrap; example: KeepAliveMs 0 becomes 100, so a resend
  // follows once more than 100 ms have passed.
  if (int64_t(uint32_t(now - p.lastKeepAlive)) <= KeepAliveInterval(p)) return;
  p.lastKeepAlive = now;
  MoveLive(p, false);
}

void FollowCounters(TJogPanel& p) {
  float cx = p.live[kAxisX], cy = p.live[kAxisY];
  // Counter values move only live X and Y and the readouts; nothing is sent back to the machine.
  if (ReadMachineCounters(p.rec, cx, cy, p.failures)) {
    // Each good read takes one off the failure count, so only mostly failing reads end hand mode.
    p.failures = int16_t(std::max(0, p.failures - 1));
    cx = std::clamp(cx, 0.0f, std::max(0.0f, Maximum(p, kAxisX)));
    cy = std::clamp(cy, 0.0f, std::max(0.0f, Maximum(p, kAxisY)));
    if (cx != p.live[kAxisX] || cy != p.live[kAxisY]) {
      p.live[kAxisX] = cx, p.live[kAxisY] = cy;
      ShowValue(p, kAxisX);
      ShowValue(p, kAxisY);
    }
    return;
  }
  // Example: fail, fail gives 1, 2 and returns; a third failure gives 3, shows text 42 on the
  // prompt row and ends hand mode.
  if (++p.failures <= 2) return;
  ui::GridText(p.colBase, int16_t(p.rowBase + 1), core::LanguageText(42, -39), kWhite, kRed, false);
  HandOff(p);
  p.failures = 0;
}

// Sleeps until input comes, or until the keep-alive or the next counter
// read is due: the loop never spins while the user thinks.
void WaitForInput(const TJogPanel& p) {
  // Hand mode wakes every 50 ms to read the counters.
  if (p.hand) return core::WaitForMessageUntil(core::TickCountMs() + kCounterReadMs);
  if (p.rec.MachineType == kMimaki)
    return core::WaitForMessageUntil(p.lastKeepAlive + uint32_t(KeepAliveInterval(p)) + 1);
  core::WaitForMessage();
}

// One pass of the panel loop: act on at most one input, then follow the counters and sleep unless
// something is still going on.
void RunPass(TJogPanel& p) {
  ui::PollScreenInput();
  const uint8_t key = ui::LastKeyCode;
  const bool extended = ui::LastKeyExtended != 0;
  const int16_t buttons = core::MouseButtons();
  bool busy = false;
  // The poll reads "Y" as a left click, but here it teaches Y.
  if (key == 'Y' && !extended) {
    busy = HandleKey(p, key, false);
  } else if (buttons == 2) {
    busy = Click(p);
  } else if (buttons == 4) {
    Act(p, kEsc);
    ui::WaitMouseRelease();
    busy = true;
  } else {
    busy = HandleKey(p, key, extended);
    // The keep-alive goes out only on passes with no input.
    if (!busy) KeepAlive(p);
  }
  // After Accept or Cancel the pass ends at once, without counter read or sleep.
  if (p.result != 0) return;
  if (p.hand) FollowCounters(p);
  // No sleep while the left button is held over a button, so the next pass sees it without delay.
  if (!busy && !(buttons == 2 && HitButton(p) != 0)) WaitForInput(p);
}

void DrawPanel(TJogPanel& p, std::string_view caption, std::string_view prompt) {
  const ui::TScreenWindow& w = p.window;
  ui::DrawStandardPanel(w.left, w.top, w.right, w.bottom, caption);
  // The prompt is cut to 39 characters; the readout placeholders are overwritten by ShowValue.
  ui::GridText(p.colBase, int16_t(p.rowBase + 1), prompt.substr(0, 39), kPanelColour, kBlack, false);
  static constexpr const char* kReadouts[4] = {"X =    0000.000", "Y =    0000.000", "Z =    0000.000",
                                               "A =    0000.000"};
  for (int i = 0; i < 4; ++i)
    ui::GridText(p.colBase, int16_t(p.rowBase + 2 + i), kReadouts[i], kPanelColour, kBlack, false);
  for (int i = 0; i < 4; ++i) SetTaughtCaption(p, i);
  for (int n = 1; n <= kButtonCount; ++n) DrawJogButton(p, n, false);
  DrawBlockFrames(p);
}

// The set-up lift and the moves that bring the machine to the start.
void MoveToStart(TJogPanel& p) {
  // Unless kJogNoLift is set, the first move goes to the start X/Y at Z 0 before the full start
  // position is sent.
  if ((p.mode & kJogNoLift) == 0 && MachineErrorCode == 0)
    MachineMoveTo(p.rec, true, p.live[kAxisX], p.live[kAxisY], 0);
  ShowValue(p, kAxisX);
  ShowValue(p, kAxisY);
  MoveLive(p, false);
  ShowValue(p, kAxisZ);
  ShowValue(p, kAxisA);
  MoveLive(p, false);
}

}  // namespace

// An empty prompt becomes "Input " plus the letters of bits 0 to 3; example: flags 0b0101 give
// "Input XZ".
std::string JogPromptText(std::string_view prompt, uint8_t axisFlags) {
  if (!prompt.empty()) return std::string(prompt);
  std::string text = "Input ";
  static constexpr char kNames[4] = {'X', 'Y', 'Z', 'A'};
  for (int i = 0; i < 4; ++i)
    if ((axisFlags >> i & 1) != 0) text += kNames[i];
  return text;
}

core::TScreenRect JogPanelRect(int16_t screenWidth, int16_t screenHeight) {
  // Example: 800 x 600 gives left 448, top 68, right 799, bottom 414; screens 550 high or less put
  // the top at 4.
  const int16_t left = int16_t(screenWidth - kPanelWidth), top = screenHeight <= 550 ? 4 : 68;
  return {1, left, top, int16_t(left + kPanelWidth - 1), int16_t(top + kPanelHeight - 1)};
}

void DrawJogPanel(std::string_view caption, std::string_view prompt, float& x, float& y, float& z, float& a,
                  core::TMachineRecord& rec, uint8_t panelMode, uint8_t axisFlags) {
  TJogPanel p(rec);
  p.flags = axisFlags;
  p.mode = panelMode;
  // The hand and probe buttons are dropped when the machine lacks capability 1 or 2; probing also
  // needs tool-length method 1.
  if ((p.mode & 3) == kJogHandButton && !MachineCapability(rec, 1)) p.mode &= uint8_t(~3);
  if ((p.mode & 3) == kJogProbeButton && !MachineCapability(rec, 2)) p.mode &= uint8_t(~3);
  if (rec.ToolLengthMethod != 1) p.mode &= uint8_t(~kJogProbeButton);
  p.live = p.taught = p.start = {x, y, z, a};

  const core::TScreenRect r = JogPanelRect(int16_t(core::ScreenMaxX + 1), int16_t(core::ScreenMaxY + 1));
  p.window.left = r.left, p.window.top = r.top, p.window.right = r.right, p.window.bottom = r.bottom;
  p.window.lines = 22;
  // Example: left 448, top 68 give colBase 58, rowBase 5 and y0 = 11 * 16 + 4 = 180.
  p.colBase = int16_t(r.left / 8 + 2), p.rowBase = int16_t(r.top / 16 + 1);
  p.x0 = int16_t(r.left + 4), p.y0 = int16_t((p.rowBase + 6) * 16 + 4);
  LayOutButtons(p);
  core::HideCrosshair();
  ui::OpenWindow(p.window);
  DrawPanel(p, caption, prompt);
  MoveToStart(p);

  // The caller's cursor mode is put back after the loop.
  const uint8_t savedCursor = core::CursorMode;
  core::CursorMode = 4;
  ui::WaitMouseRelease();
  // The keep-alive interval counts from the start of the loop.
  p.lastKeepAlive = core::TickCountMs();
  while (p.result == 0) RunPass(p);

  // Leaving lifts to Z 0 at the live X/Y, unless kJogNoLift is set or an error is pending.
  if ((p.mode & kJogNoLift) == 0 && MachineErrorCode == 0)
    MachineMoveTo(rec, true, p.live[kAxisX], p.live[kAxisY], 0);
  if (p.result == 2) {
    // The taught values are returned, not the live ones; on cancel the caller's values are left
    // unchanged.
    x = p.taught[kAxisX], y = p.taught[kAxisY], z = p.taught[kAxisZ], a = p.taught[kAxisA];
    // An Esc answered with no on the way has marked a cancel in the poll.
    core::IoErrorCode = 0;
  } else {
    core::IoErrorCode = 1;
  }
  core::CursorMode = savedCursor;
  core::HideCrosshair();
  ui::CloseWindow(p.window);
}

namespace {

// The Kuhlmann machine tells where it stands; the user may take that as
// the result without jogging. True when taken (the connection is closed).
bool TakeKuhlmannPosition(core::TMachineRecord& rec, float& x, float& y, float& z, float& lx, float& ly) {
  // The read position overwrites the caller's x, y and z whether or not the user takes it.
  core::TPathRecord at{0, x, y, z};
  ReadMachinePosition(at, rec);
  x = at.x, y = at.y, z = at.z;
  const std::string text = core::LanguageText(2715, 29) + "\r\nX= " + ui::FloatText(10, 3, x) + "\r\nY= " +
                           ui::FloatText(10, 3, y) + "\r\nZ= " + ui::FloatText(10, 3, z) + "\r\n" +
                           core::LanguageText(44, -39);
  // Yes ends the dialog here with the connection closed and any error reported.
  if (core::AskYesNo(text)) {
    CloseMachine(rec, 0);
    ReportMachineError();
    return true;
  }
  // No starts the jog from the read X and Y.
  lx = x, ly = y;
  return false;
}

void ToParkAtZero(core::TMachineRecord& rec) {
  // Moves to the park X/Y at Z 0, only when no error is pending.
  if (MachineErrorCode == 0) MachineMoveTo(rec, true, rec.ParkX, rec.ParkY, 0);
}

}  // namespace

void RunJogDialog(std::string_view caption, std::string_view prompt, uint8_t axisFlags, uint8_t panelMode,
                  float& x, float& y, float& z, float& a, core::TMachineRecord& rec, TMachineJob& job, bool pause) {
  const uint8_t type = rec.MachineType;
  // Nothing is taught on every early return: the caller must not take its
  // unchanged values for a taught position.
  if (type == kUndefinedMachine || type == kDinIso) {
    core::ShowWarning("Error MaschTyp!");
    core::IoErrorCode = 1;
    return;
  }
  // A Roland 2D teaches no Z or A.
  if (type == kRoland2D) axisFlags &= uint8_t(~(kJogZ | kJogA));
  // Without kJogWanted nothing is opened or shown.
  if ((axisFlags & kJogWanted) == 0) return;
  const int16_t inSpindle = rec.SpindleTool, current = rec.CurrentToolNumber;
  // With kJogCheckTool the tool in the spindle must be the job's current tool.
  if ((axisFlags & kJogCheckTool) != 0 && inSpindle != current) {
    core::ShowWarning(core::LanguageText(1517, -39) + "\r\n" + core::LanguageText(1518, -39));
    core::IoErrorCode = 1;
    return;
  }
  const std::string shown = JogPromptText(prompt, axisFlags);
  float lx = x, ly = y, lz = z, la = a;
  {
    // The connection is opened with extraction, spray and stop-between-repetitions set to 'N',
    // then the three settings are put back.
    const char extraction = rec.Extraction, spray = rec.Spray, stop = rec.StopBetweenRepetitions;
    rec.Extraction = rec.Spray = rec.StopBetweenRepetitions = 'N';
    // Opening uses the job's first tool, or a default tool record when the job has none.
    OpenMachine(rec, job.tools.empty() ? core::TToolRecord{} : job.tools[0]);
    rec.Extraction = extraction, rec.Spray = spray, rec.StopBetweenRepetitions = stop;
  }
  if (type == kKuhlmann && MachineErrorCode == 0 && TakeKuhlmannPosition(rec, x, y, z, lx, ly)) return;
  // With pause set the machine is parked and suspended around the jog, then parked again and
  // resumed.
  if (pause) {
    if ((axisFlags & kJogParkAroundPause) != 0) ToParkAtZero(rec);
    SuspendMachine(rec);
  }
  // A connection that failed to open is closed and reported all the same:
  // nothing else would ever close it or tell the user why nothing moved.
  if (MachineErrorCode != 0) {
    CloseMachine(rec, 0);
    ReportMachineError();
    core::IoErrorCode = 1;
    return;
  }
  DrawJogPanel(caption, shown, lx, ly, lz, la, rec, panelMode, axisFlags);
  // The panel's answer is kept and restored at the end, so the park question and closing cannot
  // change what the caller sees.
  const int32_t answer = core::IoErrorCode;
  // Only flagged axes are taken, even if others were taught in the panel.
  if ((axisFlags & kJogX) != 0) x = lx;
  if ((axisFlags & kJogY) != 0) y = ly;
  if ((axisFlags & kJogZ) != 0) z = lz;
  if ((axisFlags & kJogA) != 0) a = la;
  // The last X/Y end up as the taught position or, after parking, the park position.
  rec.LastX = x, rec.LastY = y;
  // Parking lifts to Z 0 over the park X/Y before going to the full park position.
  if ((axisFlags & kJogNoParkQuestion) == 0 && core::AskYesNoByNumber(1209)) {
    const float px = rec.ParkX, py = rec.ParkY, pz = rec.ParkZ;
    ToParkAtZero(rec);
    if (MachineErrorCode == 0) MachineMoveTo(rec, true, px, py, pz);
    rec.LastX = px, rec.LastY = py;
  }
  if (pause) {
    if ((axisFlags & kJogParkAroundPause) != 0) ToParkAtZero(rec);
    ResumeMachine(rec);
  }
  // The connection is closed and any driver error reported on every path that opened it.
  CloseMachine(rec, 0);
  ReportMachineError();
  core::IoErrorCode = answer;
}

}  // namespace machine
