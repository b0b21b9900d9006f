/*
 * Turns the mouse, keyboard and wheel into the state that drawing commands read. Each poll reads
 * the pointer, maps any key into LastKeyCode and the shared MouseButtonState, and converts the
 * pointer to the world point under it. It then snaps that point, scrolls the view at its borders,
 * updates the X/Y readout and moves the crosshair. Keys are folded into the same button states the
 * mouse uses (2 confirms, 4 cancels), and repaint or close requests also post 4, so a command loop
 * can watch MouseButtonState alone. Zooming and scrolling refit the view around MouseWorldPoint
 * and put the pointer back on that point.
 */
#include "ui/view_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/sounds.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "ui/view_transform.hpp"

namespace ui {

// 255 (kNoKey) means no key in this poll; an extended key holds MapScanCode's value.
uint8_t LastKeyCode = 255;
uint8_t LastKeyExtended = 0;
// The world point under the pointer, snapped when the grid is on; ZoomAtMouse and
// ScrollViewToMouse centre the view on it.
core::TPathRecord2D MouseWorldPoint{};
uint8_t WheelZoomEnabled = 1;
// While this is negative, PollViewInput refreshes the coordinate readout.
int16_t HoverHintItem = -1;
// When nonzero, F9 calls HelpHook instead of passing the key on.
uint8_t CommandPending = 0;
// Each poll sets this to whether a close request is waiting.
uint8_t PollReadClose = 0;

namespace {

constexpr uint8_t kNoKey = 255;
constexpr int16_t kColorBlack = 274, kColorWhite = 261;
constexpr uint32_t kReadoutBoxRgb = 0xDCDCFF;  // (220, 220, 255)
// Each zoom step divides or multiplies the half extents by 1.5, so a view 300 mm wide becomes 200
// mm when zooming in.
constexpr float kZoomFactor = 1.5f;
constexpr float kMinHalfExtent = 0.001f;  // mm: zooming in stops here
// Zooming out stops at half extents of 10 km, long before the view's floats
// would overflow.
constexpr float kMaxHalfExtent = 1.0e7f;
constexpr int32_t kScrollPauseMs = 100;

// Alt + letter arrives as 0 and the letter key's scan code; this maps the
// scan codes back to the letters.
constexpr uint8_t kAltLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The inverse of the table: the index is a scan code and the value its letter, with 0 for every
// other code.
constexpr std::array<uint8_t, 256> BuildScanLetters() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 26; ++i) t[kAltLetterScanCodes[i]] = uint8_t('A' + i);
  return t;
}
constexpr std::array<uint8_t, 256> kScanLetters = BuildScanLetters();

// Only a to z are raised; other codes, including the 0 of extended keys, pass unchanged.
uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Clamps v to [lo, hi]; when lo exceeds hi, lo wins.
int16_t LimitTo(int v, int lo, int hi) { return int16_t(std::max(lo, std::min(v, hi))); }

// A pixel from a world offset, limited before the conversion.
int16_t PixelOf(double v) {
  if (!(v > -32000.0)) return -32000;
  if (v > 32000.0) return 32000;
  return int16_t(std::nearbyint(v));
}

// Extended keys: the scan code that followed 0, mapped.
uint8_t MapScanCode(uint8_t scan) {
  // The listed scan codes pass through unchanged.
  switch (scan) {
    case 8: case 59: case 61: case 62: case 64: case 68:
    case 71: case 72: case 73: case 75: case 77: case 79: case 80: case 81: case 83:
      return scan;
    case 60:  // F2: as a middle click
      core::MouseButtonState = 1;
      return scan;
    case 63:  // F5
      core::MouseButtonState = 8;
      return scan;
    // F7 and F8 zoom at once and are consumed.
    case 65: ZoomAtMouse(true); return kNoKey;   // F7
    case 66: ZoomAtMouse(false); return kNoKey;  // F8
    case 67:  // F9: the help of the command in hand
      // With no command in hand, F9 passes through as a key.
      if (CommandPending == 0) return scan;
      if (core::HelpHook != nullptr) core::HelpHook();
      return kNoKey;
    case 129: return 128 + '0';
    default: break;
  }
  // Codes 120 to 128 map to 128 + '1' through 128 + '9', 129 maps to 128 + '0', and letters map to
  // 128 + the letter, which keeps them apart from plain codes below 128. Scan code 121 gives 128 +
  // '2'.
  if (scan >= 120 && scan <= 128) return uint8_t(128 + '1' + (scan - 120));
  if (kScanLetters[scan] != 0) return uint8_t(128 + kScanLetters[scan]);
  // Every other scan code is dropped.
  return kNoKey;
}

void ReadPollKey(int16_t& x, int16_t& y) {
  LastKeyExtended = 0;
  if (core::KeyCodeAvailable()) HandlePollKey(x, y);
  else LastKeyCode = kNoKey;
}

void SetMouseWorldPoint(int16_t x, int16_t y) {
  const core::TScreenRect& w = core::ViewWindow;
  // The inverse of the screen transform: left 100, scale 2 px/mm and origin 0 turn x = 120 into 10
  // mm. y counts up from the window's bottom.
  MouseWorldPoint = {0, float(x - w.left) / ViewScaleX + ViewOriginX, float(w.bottom - y) / ViewScaleY + ViewOriginY};
}

// Rounds to the nearest multiple, so 7.3 on a step of 0.5 gives 7.5. A step of 0 or less leaves v
// as it is.
float SnapToStep(float v, float step) { return step > 0 ? float(std::nearbyint(v / step)) * step : v; }

// The world point onto the snap grid, and the pointer onto its pixel.
void SnapPointer(int16_t& x, int16_t& y) {
  MouseWorldPoint.x = SnapToStep(MouseWorldPoint.x, core::SnapGridStepX);
  MouseWorldPoint.y = SnapToStep(MouseWorldPoint.y, core::SnapGridStepY);
  const core::TScreenRect& w = core::ViewWindow;
  // Only x and y change here. The system pointer is not moved, but the crosshair and the caller
  // use the snapped pixel.
  x = PixelOf(w.left + std::nearbyint(double(MouseWorldPoint.x - ViewOriginX) * ViewScaleX));
  y = PixelOf(w.bottom - std::nearbyint(double(MouseWorldPoint.y - ViewOriginY) * ViewScaleY));
}

// With Shift held, a pointer pushed against a view border scrolls the view
// that way until the work area lies wholly on the other side.
void AutoScroll(int16_t x, int16_t y) {
  const core::TScreenRect& w = core::ViewWindow;
  const core::TBox2D& a = core::WorkAreaBox;
  // A pointer within 2 pixels of a border triggers a scroll. Each scroll centres the view on the
  // pointer's world point, so the view moves by half its size.
  if ((x <= w.left + 2 && a.min.x < ViewEndX) || (x >= w.right - 2 && a.max.x > ViewOriginX) ||
      (y >= w.bottom - 2 && a.min.y < ViewEndY) || (y <= w.top + 2 && a.max.y > ViewOriginY))
    ScrollViewToMouse();
}

void WriteReadout(int16_t dx, float value) {
  core::HideCrosshair();
  core::SetDrawColor(kColorBlack);
  core::DrawReadoutText(int16_t(core::SideColumnLeft + dx), int16_t(core::SideMenuRect.top + 4),
                        FormatReadoutNumber(value));
}

void ShowReadout(int16_t x, int16_t y) {
  // With the crosshair hidden, the box is redrawn with its labels and both values are written.
  // Otherwise a value is rewritten only when its pixel coordinate changed. The comparison uses
  // MouseX and MouseY before MoveCrosshair updates them, so this must run before MoveCrosshair.
  if (core::CrosshairShown == 0) DrawCoordinateBox(true);
  // The values sit 8 pixels right of DrawCoordinateBox's X and Y labels.
  if (x != core::MouseX || core::CrosshairShown == 0) WriteReadout(16, MouseWorldPoint.x);
  if (y != core::MouseY || core::CrosshairShown == 0) WriteReadout(88, MouseWorldPoint.y);
  core::SetCopyMode();
}

void MoveCrosshair(int16_t x, int16_t y) {
  // Nothing to do when the crosshair is already shown at this pixel.
  if (x == core::MouseX && y == core::MouseY && core::CrosshairShown != 0) return;
  if (core::CrosshairShown != 0) core::DrawCrosshair(core::MouseX, core::MouseY);  // XOR erases it
  core::DrawCrosshair(x, y);
  core::MouseX = x;
  core::MouseY = y;
}

// The pointer moved to a world point, kept inside the view window.
void MovePointerToWorld(float wx, float wy, int extraY) {
  int16_t px, py;
  WorldToScreen(wx, wy, px, py);
  const core::TScreenRect& w = core::ViewWindow;
  px = LimitTo(px, w.left, w.right);
  // extraY shifts the pointer down before it is clamped to the window.
  py = LimitTo(py + extraY, w.top, w.bottom);
  core::SetMousePosition(px, py);
}

// The view of half extents (hw, hh) around (cx, cy).
void FitViewAround(float cx, float cy, float hw, float hh) {
  core::TBox2D r{};
  r.min = {1, cx - hw, cy - hh};
  r.max = {5, cx + hw, cy + hh};
  FitViewToRect(r);
}

void DropWaitingKey() {
  if (!core::KeyCodeAvailable()) return;
  // A 0 is the first half of an extended key; its scan code is read too, so no half pair stays in
  // the buffer.
  if (core::ReadKeyCode() == 0 && core::KeyCodeAvailable()) core::ReadKeyCode();
}

// Whether the sound module started a sound.
bool PlayedSound(int16_t id) { return core::PlaySoundById(id); }

}  // namespace

namespace {

// A view change request, or a close request of the window once the input
// before it is spent, cancels the loop as the right button does.
void CancelOnRequest() {
  PollReadClose = CloseRequestWaiting() ? 1 : 0;
  // RepaintFlag 1 is the view change request; 4 is the same cancel state that Escape sets in
  // HandlePollKey.
  if (core::RepaintFlag == 1 || PollReadClose != 0) core::MouseButtonState = 4;
}

}  // namespace

namespace {
// True only while PollViewInputWithWheelZoom runs, so plain polls leave WheelDelta alone.
bool gWheelZooms = false;
}  // namespace

void PollViewInput() {
  int16_t x, y;
  core::ReadMousePosition(x, y);
  CancelOnRequest();
  // A key may replace the button state and clamp x and y before they are used below.
  ReadPollKey(x, y);
  if (gWheelZooms) ApplyWheelDelta();
  // The unsnapped world point; SnapPointer then rounds it and the pixels together.
  SetMouseWorldPoint(x, y);
  const core::TScreenRect& w = core::ViewWindow;
  // Snapping happens only inside the view, from its top row to left of its right edge, and never
  // in cursor mode 4.
  if (core::SnapGridShown == 1 && core::CursorMode != 4 && x < w.right && y >= w.top) SnapPointer(x, y);
  // Auto-scroll happens only while Shift is held.
  if (!core::ShiftKeyReleased()) AutoScroll(x, y);
  // The readout is updated only while no hover hint is active and the cursor is not in mode 4.
  if (HoverHintItem < 0 && core::CursorMode != 4) ShowReadout(x, y);
  // This comes last, so MouseX and MouseY hold this poll's pixel afterwards.
  MoveCrosshair(x, y);
}

void PollViewInputWithWheelZoom() {
  // The flag lasts for this one poll only.
  gWheelZooms = true;
  PollViewInput();
  gWheelZooms = false;
}

void PollScreenInput() {
  int16_t x, y;
  core::ReadMousePosition(x, y);
  CancelOnRequest();
  ReadPollKey(x, y);
  SetMouseWorldPoint(x, y);
  // Like PollViewInput but without wheel, auto-scroll or readout. The mode test ignores bit 7 of
  // CursorMode, and snapping covers the drawing area left of the side column.
  if (core::SnapGridShown == 1 && (core::CursorMode & 0x7F) != 4 && x < core::SideColumnLeft &&
      y >= core::DrawingAreaTop)
    SnapPointer(x, y);
  MoveCrosshair(x, y);
}

void HandlePollKey(int16_t& x, int16_t& y) {
  const uint8_t c = UpperAscii(core::ReadKeyCode());
  LastKeyCode = c;
  LastKeyExtended = 0;
  switch (c) {
    // Enter, J, O and Y confirm as button state 2; the same set answers yes in AskKeyYesNo.
    case 13: case 'J': case 'O': case 'Y':
      core::MouseButtonState = 2;
      break;
    case 27: case 'N':
      // Escape and N cancel with state 4 and set IoErrorCode to 1.
      core::MouseButtonState = 4;
      core::IoErrorCode = 1;
      break;
    case 2:  // Ctrl+B: a mark the user sets in the journal
      core::LogFileError(0, "***MARKE*** " + core::DateText() + core::TimeText());
      break;
    case 0:
      LastKeyExtended = 1;
      // The scan code is queued with its 0; a lone 0 maps to no key.
      LastKeyCode = core::KeyCodeAvailable() ? MapScanCode(core::ReadKeyCode()) : kNoKey;
      break;
    default:
      break;
  }
  // The pointer is kept between -5 and ScreenMaxX across, and between -5 and 5 pixels below the
  // view's bottom. max stops the upper bound from dropping below -5. The system pointer moves only
  // when a clamp changed it.
  const int16_t nx = LimitTo(x, -5, std::max<int>(-5, core::ScreenMaxX));
  const int16_t ny = LimitTo(y, -5, std::max<int>(-5, core::ViewWindow.bottom + 5));
  if (nx != x || ny != y) {
    x = nx;
    y = ny;
    core::SetMousePosition(x, y);
  }
}

void ZoomAtMouse(bool zoomIn) {
  // Zooming is off when disabled, in work modes 2, 4 and 99, and in display mode 6.
  if (WheelZoomEnabled == 0 || core::WorkMode == 2 || core::WorkMode == 4 || core::WorkMode == 99 ||
      core::DisplayMode == 6)
    return;
  float hw = (ViewEndX - ViewOriginX) / 2, hh = (ViewEndY - ViewOriginY) / 2;
  if (zoomIn) {
    hw = std::max(hw / kZoomFactor, kMinHalfExtent);
    hh = std::max(hh / kZoomFactor, kMinHalfExtent);
  } else {
    hw = std::min(hw * kZoomFactor, kMaxHalfExtent);
    hh = std::min(hh * kZoomFactor, kMaxHalfExtent);
  }
  // The point is copied before the view is refitted and becomes the new view's centre, so the spot
  // under the pointer stays under it.
  const float mx = MouseWorldPoint.x, my = MouseWorldPoint.y;
  FitViewAround(mx, my, hw, hh);
  // Modes 1 and 4 skip the redraw but still move the pointer and set RepaintFlag.
  switch (core::DisplayMode) {
    case 0: case 2: case 3: case 5: case 7: case 8: case 14: case 23:
      if (core::ViewRedrawHook != nullptr) core::ViewRedrawHook();
      break;
    case 1: case 4:
      break;
    default:
      return;  // contents that cannot follow a zoom: the view stays as fitted
  }
  // The pointer goes back onto the zoomed point, now the centre, shifted down by half the view
  // margin plus one pixel.
  MovePointerToWorld(mx, my, ViewMarginPx / 2 + 1);
  core::RepaintFlag = 2;
}

void ApplyWheelDelta() {
  // One zoom step per call whatever the size, so a delta of 3 still zooms in once. -32768 is
  // ignored, and the delta is cleared in every case.
  if (core::WheelDelta >= 1) ZoomAtMouse(true);
  else if (core::WheelDelta <= -1 && core::WheelDelta >= -32767) ZoomAtMouse(false);
  core::WheelDelta = 0;
}

void ScrollViewToMouse() {
  core::HideCrosshair();
  // The view keeps its size and takes a new centre: it shifts by the pointer's offset from the old
  // centre, which is half the view when the pointer is at a border.
  const float hw = (ViewEndX - ViewOriginX) / 2, hh = (ViewEndY - ViewOriginY) / 2;
  FitViewAround(MouseWorldPoint.x, MouseWorldPoint.y, hw, hh);
  if (core::ViewRedrawHook != nullptr) core::ViewRedrawHook();
  MovePointerToWorld(MouseWorldPoint.x, MouseWorldPoint.y, 0);
  // The pause paces repeated scrolls while the pointer stays at the border.
  core::SleepMs(kScrollPauseMs);
}

void DrawCoordinateBox(bool withLabels) {
  const int16_t l = core::SideColumnLeft, r = core::ScreenMaxX, t = core::SideMenuRect.top;
  // A box 17 rows high across the side column, from the side menu's top; white lines run along its
  // top and left, black ones along its bottom and right.
  if (core::DrawDC != nullptr) core::DrawDC->FillRect({l, t, r + 1, t + 17}, kReadoutBoxRgb);
  core::SetCopyMode();
  core::SetDrawColor(kColorWhite);
  core::ScreenMoveTo(int16_t(l + 1), int16_t(t + 15));
  core::ScreenLineTo(int16_t(l + 1), t);
  core::ScreenLineTo(int16_t(r - 1), t);
  core::SetDrawColor(kColorBlack);
  core::ScreenMoveTo(int16_t(l + 2), int16_t(t + 17));
  core::ScreenLineTo(r, int16_t(t + 17));
  core::ScreenLineTo(r, int16_t(t + 1));
  if (!withLabels) return;
  core::DrawReadoutText(int16_t(l + 8), int16_t(t + 4), "X");
  core::DrawReadoutText(int16_t(l + 80), int16_t(t + 4), "Y");
}

std::string FormatReadoutNumber(float value) {
  const double r = std::nearbyint(double(value));
  // Larger values get fewer decimals, chosen on the rounded value: 123.4 gives 3 decimals,
  // "123.400". Negatives always take 5 decimals, and the cut to 10 characters then shortens them:
  // -1234.5 prints "-1234.50000" and keeps "-1234.5000".
  const int decimals = r >= 1000 ? 2 : r >= 100 ? 3 : r >= 10 ? 4 : 5;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.*f", decimals, double(value));
  return std::string(buf).substr(0, 10);
}

bool MouseOverMenuArea() {
  // The left edge is taken 10 pixels inside; the other edges are inclusive.
  const auto over = [](const core::TScreenRect& r, int16_t inset) {
    return core::MouseX >= r.left + inset && core::MouseX <= r.right && core::MouseY >= r.top &&
           core::MouseY <= r.bottom;
  };
  const bool tab = over(core::TabMenuRect, 10), side = over(core::SideMenuRect, 10);
  // HoverAreaMode picks which areas count: 1 the side menu, 2 the tab menu, 3 either, and any
  // other value none.
  switch (core::HoverAreaMode) {
    case 1: return side;
    case 2: return tab;
    case 3: return tab || side;
    default: return false;
  }
}

void MarkMenuHover(int16_t& state) {
  // Leaving the area clears state, and entering it with state 0 sets 2. Any other value is kept
  // while the pointer stays over the area.
  if (!MouseOverMenuArea()) state = 0;
  else if (state == 0) state = 2;
}

bool CloseRequestWaiting() {
  // A close counts only once buffered keys and the button state are spent, so input already given
  // is handled first.
  return core::CloseRequested && core::KeyBufferCount == 0 && core::MouseButtonState == 0;
}

void WaitMouseRelease() {
  // Sleeps at least once, even when no button is down.
  do {
    core::SleepMs(1);
    core::RefreshMouseState();
  } while (core::MouseButtons() != 0);
}

void WaitMsOrInput(int32_t ms) {
  const uint32_t start = core::TickCountMs();
  for (;;) {
    core::RefreshMouseState();
    if (core::KeyBufferCount > 0 || core::MouseButtons() != 0 || core::RepaintFlag == 1 || CloseRequestWaiting()) break;
    // Elapsed time comes from an unsigned difference, so a wrap of the tick counter still measures
    // correctly. A negative ms ends the wait after the first check.
    if (int64_t(uint32_t(core::TickCountMs() - start)) > ms) break;
    core::WaitForMessageUntil(start + uint32_t(ms) + 1);  // the input or the time, whichever comes first
  }
  // Drops a key that ended the wait, so it does not reach the next reader.
  DropWaitingKey();
}

bool AskKeyYesNo() {
  // Keys typed before the question cannot answer it.
  core::ClearKeyBuffer();
  uint8_t c = 0;
  for (;;) {
    core::RefreshMouseState();
    if (core::KeyBufferCount > 0) {
      c = UpperAscii(core::ReadKeyCode());
      // The scan code of an extended key is consumed with its 0, and the pair answers no.
      if (c == 0 && core::KeyCodeAvailable()) core::ReadKeyCode();
      break;
    }
    const int16_t buttons = core::MouseButtons();
    if (buttons != 0) {
      // Button state 2 answers yes, as J would; any other button answers no.
      c = buttons == 2 ? 'J' : 'N';
      break;
    }
    core::WaitForMessage();
  }
  return c == 13 || c == 'J' || c == 'O' || c == 'Y';
}

int16_t PollMouseButtons() {
  core::RefreshMouseState();
  return core::MouseButtons();
}

void BeepBySetting(int16_t /*duration*/) {
  // Settings 1 and 2 pick the beep; any other setting stays silent.
  if (core::SoundSetting == 1) core::PlayMessageBeep(0);
  else if (core::SoundSetting == 2) core::PlayMessageBeep(4);
}

void AlertBeep() {
  if (core::SoundSetting == 3) return;
  // Sound 99 is asked for first; the sound module has no such sound, so
  // the beep of the setting is what sounds.
  if (!PlayedSound(99)) BeepBySetting(0);
}

void EnterArrowCursorMode() {
  core::HideCrosshair();
  // Mode 4 stops snapping and the readout in PollViewInput. The crosshair is hidden in the old
  // mode and drawn again in the new one.
  core::CursorMode = 4;
  core::DrawCrosshair(core::MouseX, core::MouseY);
}

void ResetViewInputState() {
  // The start values, as at the definitions.
  LastKeyCode = kNoKey;
  LastKeyExtended = 0;
  MouseWorldPoint = {};
  WheelZoomEnabled = 1;
  HoverHintItem = -1;
  CommandPending = 0;
  PollReadClose = 0;
  gWheelZooms = false;
}

}  // namespace ui
