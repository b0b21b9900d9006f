/*
 * Runs the projection view pad: RunProjectionViewPad takes the angles, mode and layout from
 * settings block 5, opens the pad window or reuses the one still open, draws it, then loops on
 * mouse input until a button gives a result or the right button is pressed. A press goes through
 * PressButton, which lets ActOnButton act, lets AfterAngleStep round, show and report changed
 * angles, and redraws the button. FinishCall then either keeps the window, held in gWindow and
 * ProjectionPadState, for the next call or closes it. ProjectionPadLayout places the window and
 * buttons 1..17 for the compact or the wide form.
 */
#include "ui/projection_pad.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "ui/info_lines.hpp"
#include "ui/rotation_panel.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Created by OpenPad and reset by FinishCall and ResetProjectionPadState; its open field tells
// OpenPad whether gWindow still stands on the screen.
std::unique_ptr<TProjectionPadState> ProjectionPadState;

namespace {

constexpr int16_t kBlack = 274, kEdgeColor = 1;
constexpr uint32_t kReadoutRgb = 0xC0C0C8;
constexpr int32_t kFirstRepeatMs = 500, kRepeatMs = 70;
constexpr int16_t kLeftButton = 2, kRightButton = 4;
// Indexed by button number - 14, so button 14 shows the first picture and button 17 the last.
constexpr std::string_view kKindPictures[4] = {"ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech"};

// Counted by DrawReadout and reported by ProjectionPadReadoutDraws.
uint32_t gReadoutDraws = 0;
TScreenWindow gWindow;  // the pad's window while it stays open between calls

using TBlock5 = std::array<uint8_t, core::kParamBlockSizes[kProjectionSettingsBlock]>;

// Not-a-number and infinite values become 0, others are limited to lo..hi: a stored tilt of 120 is
// read as 89.99.
float Sane(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// The pad in use during one call.
struct TPad {
  TProjectionPadLayout l;
  int16_t layout = 1;
  // The angles the read-out shows now; AfterAngleStep compares the current angles with them to see
  // whether anything must be drawn.
  float shownRotation = 0, shownTilt = 0;
};

TButtonRect Rect(int x1, int y1, int x2, int y2) { return {1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)}; }

void PlacePadButtons(TProjectionPadLayout& l) {
  const int a = l.padX, b = l.padY;
  // Buttons 1 and 2 share the top row at 60 x 40 each, the nine turn buttons fill a 3 x 3 grid of
  // 40-pixel squares below, and 12 and 13 share the bottom row, so the pad is 120 x 200.
  l.buttons[1] = Rect(a, b, a + 60, b + 40);
  l.buttons[2] = Rect(a + 60, b, a + 120, b + 40);
  for (int i = 0; i < 9; ++i) {
    // For i = 4, x = a + 40 and y = b + 80, the grid's centre; that is button 7, which ActOnButton
    // uses to cycle the display mode instead of turning.
    const int x = a + 40 * (i % 3), y = b + 40 + 40 * (i / 3);
    l.buttons[size_t(3 + i)] = Rect(x, y, x + 40, y + 40);
  }
  l.buttons[12] = Rect(a, b + 160, a + 60, b + 200);
  l.buttons[13] = Rect(a + 60, b + 160, a + 120, b + 200);
}

void PlaceKindButtons(TProjectionPadLayout& l) {
  // Four equal widths with five gaps of 6 pixels (two margins and three between); the compact
  // window, 338 wide, gives (338 - 30) / 4 = 77.
  const int w = (l.window.right - l.window.left - 30) / 4;
  for (int i = 0; i < 4; ++i) {
    const int x = l.window.left + 6 + i * (w + 6), y = l.window.top + 6;
    l.buttons[size_t(14 + i)] = Rect(x, y, x + w, y + 54);
  }
}

// The kind buttons take a 62-pixel strip at the top; the etched line and the block picture start
// below it.
int16_t PanelTop(const TProjectionPadLayout& l) { return int16_t(l.window.top + (l.kinds ? 62 : 0)); }

// ---- Drawing ---------------------------------------------------------------------------

void DrawPadButton(const TPad& p, int number, bool pressed, uint8_t mode, int16_t kind) {
  const TButtonRect& b = p.l.buttons[size_t(number)];
  if (number == 1) {
    if (p.l.compact) DrawButton("Graf", "ProjNormZoom", b, kButtonFace, kBlack, pressed);
    else DrawButton("Norm", "_ProjNorm1", b, kButtonFace, kBlack, pressed);
  } else if (number == 2) {
    DrawIconButton("ProjNZoom", b, kButtonFace, kBlack, pressed);
  } else if (number <= 11) {
    DrawTurnPadButton(number - 3, b, pressed, mode);
  } else if (number == 12) {
    DrawButton("OK", "OK", b, kButtonFace, kBlack, pressed);
  } else if (number == 13) {
    DrawButton("Esc", "Abbruch", b, kButtonFace, kBlack, pressed);
  } else if (p.l.kinds) {
    // The kind button of the chosen kind is drawn pressed: kind 2 keeps button 15 down.
    DrawTextButton(" ", b, kButtonFace, kBlack, pressed || kind == number - 13);
    // The 72 x 48 picture is centred on the button.
    core::DrawBitmapResource(int16_t((b.left + b.right) / 2 - 36), int16_t((b.top + b.bottom) / 2 - 24), 72, 48,
                             kKindPictures[number - 14], platform::kSrcCopy);
  }
}

void DrawReadout(const TPad& p, float rotation, float tilt) {
  ++gReadoutDraws;
  core::HideCrosshair();
  const int16_t x = p.l.padX, y = p.l.readoutY;
  core::FillBar(int16_t(x + 6), int16_t(y - 4), int16_t(x + 114), int16_t(y + 31), kReadoutRgb);
  core::SetCopyMode();
  core::SetDrawColor(kBlack);
  core::DrawBitmapResource(int16_t(x + 8), int16_t(y - 3), 32, 16, "_DrehenWiXY", platform::kSrcCopy);
  core::DrawLabelText(int16_t(x + 44), y, AngleReadoutText(rotation));
  core::DrawBitmapResource(int16_t(x + 8), int16_t(y + 15), 32, 16, "_DrehenWiYZ", platform::kSrcCopy);
  core::DrawLabelText(int16_t(x + 44), int16_t(y + 20), AngleReadoutText(tilt));
}

void DrawBlockPicture(const TPad& p, float rotation, float tilt) {
  // Only the compact layout has room for the block picture, left of the button pad.
  if (!p.l.compact) return;
  DrawOrientationBlock(int16_t(p.l.window.left + 4), int16_t(PanelTop(p.l) + 4), int16_t(p.l.padX - 3),
                       int16_t(p.l.window.bottom - 4), rotation, tilt, kEdgeColor, TBlockRounding::PadNearest);
}

void DrawEverything(TPad& p, float rotation, float tilt, uint8_t mode, int16_t kind) {
  core::HideCrosshair();
  const TScreenWindow& w = p.l.window;
  DrawPanel(w.left, w.top, w.right, w.bottom, "", p.l.compact ? 1 : 10);
  if (p.l.kinds) {
    DrawEtchedHLine(int16_t(w.left + 2), PanelTop(p.l), int16_t(w.right - 2));
    for (int n = 14; n <= 17; ++n) DrawPadButton(p, n, false, mode, kind);
  }
  for (int n = 1; n <= 13; ++n) DrawPadButton(p, n, false, mode, kind);
  DrawReadout(p, rotation, tilt);
  DrawBlockPicture(p, rotation, tilt);
  // The shown angles are recorded so that AfterAngleStep sees no change until the angles move.
  p.shownRotation = rotation;
  p.shownTilt = tilt;
}

// ---- The window between calls -----------------------------------------------------------

// The window's place only: the screen it saved stays with gWindow.
void CopyPlace(const TScreenWindow& from, TScreenWindow& to) {
  to.left = from.left, to.right = from.right, to.top = from.top, to.bottom = from.bottom;
  to.textX = from.textX, to.textY = from.textY, to.lines = from.lines;
}

void OpenPad(TPad& p, int16_t kind) {
  // The layout is worked out anew on every call, so the buttons take the places of this call's
  // layout and kind even when the window is reused.
  p.l = ProjectionPadLayout(p.layout, kind);
  if (!ProjectionPadState) ProjectionPadState = std::make_unique<TProjectionPadState>();
  TProjectionPadState& s = *ProjectionPadState;
  // A window left open by the last call is kept; only its place is copied so that drawing and hit
  // tests use it.
  if (s.open != 0) {
    CopyPlace(gWindow, p.l.window);
    return;
  }
  OpenWindow(p.l.window);
  // After the move p.l.window is copied back from gWindow, as a moved-from window cannot be relied
  // on for its coordinates.
  gWindow = std::move(p.l.window);
  CopyPlace(gWindow, p.l.window);
  s.left = gWindow.left, s.right = gWindow.right, s.top = gWindow.top, s.bottom = gWindow.bottom;
  s.lines = gWindow.lines;
  // released is 1 so that the first turn step while a button is held waits the longer first delay.
  s.open = 1, s.lastStepTime = 0, s.repeatDelay = 0, s.released = 1;
}

void ClosePadWindow() {
  if (ProjectionPadState && ProjectionPadState->open != 0) {
    core::HideCrosshair();
    CloseWindow(gWindow);
    ProjectionPadState->open = 0;
  }
  gWindow = TScreenWindow{};
}

// Closes the window and switches to the other layout, drawn at once.
void SwitchLayout(TPad& p, int16_t layout, float rotation, float tilt, uint8_t mode, int16_t kind) {
  // Closing first makes OpenPad open a new window in the new layout instead of reusing the old
  // one.
  ClosePadWindow();
  p.layout = layout;
  OpenPad(p, kind);
  DrawEverything(p, rotation, tilt, mode, kind);
}

void StoreSettings(const TPad& p, float rotation, float tilt, uint8_t mode) {
  // Read, changed and written back, so the other fields of block 5 keep their values.
  TProjectionViewSettings s = ReadProjectionViewSettings();
  s.rotation = rotation, s.tilt = tilt, s.displayMode = mode, s.padLayout = p.layout;
  WriteProjectionViewSettings(s);
}

// ---- One pass of the loop -----------------------------------------------------------------

int HitButton(const TPad& p) {
  // Only the left button alone counts; with two buttons down nothing is hit.
  if (core::MouseButtons() != kLeftButton) return 0;
  for (int n = 1; n <= 17; ++n)
    if ((n < 14 || p.l.kinds) && MouseInButton(p.l.buttons[size_t(n)])) return n;
  return 0;
}

// Holds the loop while a button is held and the repeat delay has not passed.
void WaitForRepeat() {
  TProjectionPadState& s = *ProjectionPadState;
  // With no button down the delay returns to the short one, so a held button steps at 70 ms after
  // its first 500 ms wait.
  if (core::MouseButtons() == 0) s.repeatDelay = kRepeatMs;
  // Waits while a button is held and fewer than repeatDelay ms have passed since the last step; at
  // 500 ms a held turn button steps once, then every 70 ms.
  while (core::MouseButtons() != 0 && int32_t(core::TickCountMs()) - s.lastStepTime < s.repeatDelay)
    PollScreenInput();
  PollScreenInput();
}

// References to the caller's outputs, so every change made through them reaches
// RunProjectionViewPad's parameters at once.
struct TValues {
  float& rotation;
  float& tilt;
  int16_t& kind;
  uint8_t& mode;
};

uint8_t ActOnButton(TPad& p, int n, TValues& v) {
  switch (n) {
    case 1:
      // Button 1 toggles between compact and wide; switching to wide stores the settings and
      // returns kPadWideLayout so the caller draws its preview, switching to compact returns 0 and
      // the loop goes on.
      SwitchLayout(p, p.layout == 1 ? 0 : 1, v.rotation, v.tilt, v.mode, v.kind);
      if (p.layout != 1) StoreSettings(p, v.rotation, v.tilt, v.mode);
      return p.layout != 1 ? kPadWideLayout : 0;
    case 2:
      // Zoom always ends in the wide layout: a compact pad is switched first.
      if (p.l.compact) SwitchLayout(p, 0, v.rotation, v.tilt, v.mode, v.kind);
      StoreSettings(p, v.rotation, v.tilt, v.mode);
      return kPadZoom;
    // Mode 0 becomes 1, 3 becomes 0, and any value above 3 also becomes 0.
    case 7: v.mode = uint8_t(v.mode >= 3 ? 0 : v.mode + 1); return 0;
    case 12:
      StoreSettings(p, v.rotation, v.tilt, v.mode);
      // The OK result tells the caller which layout was in use.
      return p.l.compact ? kPadOk : kPadOkWide;
    case 13: return kPadCancel;
    default: break;
  }
  if (n >= 14) {
    const int16_t old = v.kind;
    v.kind = int16_t(n - 13);
    // Only the old kind's button is redrawn released; the new one stays down because PressButton
    // redraws it after this with kind equal to n - 13.
    if (old >= 1 && old <= 4) DrawPadButton(p, old + 13, false, v.mode, v.kind);
    return 0;
  }
  // The remaining numbers 3..11 are the turn grid; the step of each grid place comes from the turn
  // pad functions.
  v.rotation += TurnPadRotationStep(n - 3);
  v.tilt += TurnPadTiltStep(n - 3);
  return 0;
}

// Rounds and limits changed angles and shows them; in the wide layout every
// shown change is a new picture for the caller.
uint8_t AfterAngleStep(TPad& p, TValues& v, bool turning) {
  uint8_t result = 0;
  // Tested twice: a step that the clamping undoes, as when turning past a limit, draws nothing and
  // reports nothing.
  if (v.rotation != p.shownRotation || v.tilt != p.shownTilt) {
    v.rotation = ClampRotation(v.rotation);
    v.tilt = ClampTilt(v.tilt);
    if (v.rotation != p.shownRotation || v.tilt != p.shownTilt) {
      p.shownRotation = v.rotation, p.shownTilt = v.tilt;
      DrawReadout(p, v.rotation, v.tilt);
      // The compact pad redraws its own block picture; the wide one stores the angles and returns
      // kPadAnglesChanged so the caller draws its new picture and calls again.
      if (p.l.compact) {
        DrawBlockPicture(p, v.rotation, v.tilt);
      } else {
        StoreSettings(p, v.rotation, v.tilt, v.mode);
        result = kPadAnglesChanged;
      }
    }
  }
  if (turning) {
    TProjectionPadState& s = *ProjectionPadState;
    // Only the compact layout records the step time here; in the wide layout FinishCall records it
    // when the pad is kept.
    if (p.l.compact) s.lastStepTime = int32_t(core::TickCountMs());
    // 500 ms after a fresh press, 70 ms while the button stayed down since the last pass.
    s.repeatDelay = s.released != 0 ? kFirstRepeatMs : kRepeatMs;
  }
  return result;
}

uint8_t PressButton(TPad& p, int n, TValues& v) {
  core::HideCrosshair();
  DrawPadButton(p, n, true, v.mode, v.kind);
  uint8_t result = ActOnButton(p, n, v);
  // The grid buttons turn, except its centre, button 7.
  const bool turning = n >= 3 && n <= 11 && n != 7;
  // The result of ActOnButton wins; the angle result is used only when ActOnButton gave 0.
  if (const uint8_t r = AfterAngleStep(p, v, turning); result == 0) result = r;
  // The pad closes after these results, so the button is not redrawn released.
  if (result == kPadOk || result == kPadOkWide || result == kPadCancel) return result;
  // Buttons 1 and 2 are not redrawn, as their action may have redrawn the whole pad.
  if (n != 1 && n != 2) DrawPadButton(p, n, false, v.mode, v.kind);
  // Other buttons wait for the release so one click acts once; turn buttons return at once and
  // step again through WaitForRepeat.
  if (!turning) WaitMouseRelease();
  return result;
}

void FinishCall(uint8_t result, int16_t kind) {
  core::HideCrosshair();
  // The pad stays after a new picture in the wide layout, after a switch to wide and after zoom
  // without kind buttons; every other result closes it.
  const bool keep = result == kPadAnglesChanged || result == kPadWideLayout || (result == kPadZoom && kind <= 0);
  if (keep) {
    // The kept pad's step time is set to now, so the first repeat wait of the next call counts
    // from here.
    ProjectionPadState->lastStepTime = int32_t(core::TickCountMs());
    return;
  }
  ClosePadWindow();
  ProjectionPadState.reset();
}

}  // namespace

// ---- Settings ----------------------------------------------------------------------------

TProjectionViewSettings ReadProjectionViewSettings() {
  TBlock5 b{};
  core::ReadParamBlock(kProjectionSettingsBlock, b.data(), int(b.size()));
  TProjectionViewSettings s;
  // Offsets are bytes of block 5: tilt at 87, rotation at 91, the layout at 115, the mode at 120,
  // the Z level at 121 and the kind at 125.
  s.tilt = Sane(core::BlockValue<float>(b, 87), 0.0f, 89.99f);
  s.rotation = Sane(core::BlockValue<float>(b, 91), -89.99f, 89.99f);
  // Any stored layout other than 1 reads as 0, the wide layout.
  s.padLayout = core::BlockValue<int16_t>(b, 115) == 1 ? 1 : 0;
  s.displayMode = uint8_t(b[120] & 3);
  const float level = core::BlockValue<float>(b, 121);
  s.zLevel = std::isfinite(level) ? level : 0.0f;
  // A stored kind of 0 reads as 1, a kind of 7 as 4.
  s.projectionKind = std::clamp<int16_t>(core::BlockValue<int16_t>(b, 125), 1, 4);
  return s;
}

void WriteProjectionViewSettings(const TProjectionViewSettings& s) {
  TBlock5 b{};
  // The block is read first so that all bytes outside these fields are written back as they were.
  core::ReadParamBlock(kProjectionSettingsBlock, b.data(), int(b.size()));
  core::PutBlockValue(b, 87, s.tilt);
  core::PutBlockValue(b, 91, s.rotation);
  core::PutBlockValue(b, 115, s.padLayout);
  b[120] = s.displayMode;
  core::PutBlockValue(b, 121, s.zLevel);
  core::PutBlockValue(b, 125, s.projectionKind);
  core::WriteParamBlock(kProjectionSettingsBlock, b.data(), int(b.size()));
}

// ---- Layout ------------------------------------------------------------------------------

TProjectionPadLayout ProjectionPadLayout(int16_t layout, int16_t kind) {
  TProjectionPadLayout l;
  l.compact = layout == 1;
  l.kinds = l.compact && kind > 0;
  TScreenWindow& w = l.window;
  if (l.compact) {
    const int cx = (core::ScreenMaxX + 1) / 2, cy = (core::ScreenMaxY + 1) / 2;
    // The compact window is centred and its left edge rounded down to a multiple of 8: a
    // ScreenMaxX of 1023 gives 512 - 169 = 343, so the left edge is 336 and the right 674.
    w.left = int16_t(std::max(0, cx - 169) / 8 * 8);
    w.right = int16_t(w.left + 338);
    // The kind strip adds 62 pixels above, matching PanelTop; padY and readoutY move down by the
    // same 62.
    w.top = int16_t(cy - (l.kinds ? 208 : 146));
    w.bottom = int16_t(cy + 98);
    w.align = 1;
    // The 120-wide pad ends 3 pixels inside the right edge.
    l.padX = int16_t(w.right - 123);
    l.padY = int16_t(w.top + (l.kinds ? 102 : 40));
    l.readoutY = int16_t(w.top + (l.kinds ? 70 : 8));
  } else {
    w.left = core::SideColumnLeft;
    w.right = core::ScreenMaxX;
    w.top = int16_t(core::ViewWindow.top + 160);
    w.bottom = int16_t(core::ViewWindow.top + 412);
    // The wide pad is centred in the right-hand column: 62 left of the middle for a pad 120 wide.
    l.padX = int16_t((w.left + w.right) / 2 - 62);
    l.padY = int16_t(w.top + 44);
    l.readoutY = int16_t(w.top + 12);
  }
  // Without kind buttons the compact window is 244 high, giving 244 / 16 + 2 = 17 lines.
  w.lines = int16_t((w.bottom - w.top) / 16 + 2);
  PlacePadButtons(l);
  if (l.kinds) PlaceKindButtons(l);
  return l;
}

// ---- The loop ------------------------------------------------------------------------------

void RunProjectionViewPad(float& rotation, float& tilt, int16_t& kind, uint8_t& displayMode, uint8_t& result) {
  EnterArrowCursorMode();
  const TProjectionViewSettings s = ReadProjectionViewSettings();
  // The stored angles and mode replace what the caller passed; the kind stays as the caller gave
  // it.
  rotation = s.rotation, tilt = s.tilt, displayMode = s.displayMode;
  TPad p;
  p.layout = s.padLayout;
  OpenPad(p, kind);
  DrawEverything(p, rotation, tilt, displayMode, kind);
  TValues v{rotation, tilt, kind, displayMode};
  result = 0;
  // Ends on the first non-zero result or when the right button alone is down.
  while (result == 0 && core::MouseButtons() != kRightButton) {
    WaitForRepeat();
    if (const int n = HitButton(p); n > 0) result = PressButton(p, n, v);
    // Recorded after each pass; AfterAngleStep uses it to choose the long first delay after a
    // fresh press.
    ProjectionPadState->released = core::MouseButtons() == 0 ? 1 : 0;
    // A repaint request redraws the pad; in the wide layout the caller is told with kPadWideLayout
    // so it redraws its picture too.
    if (core::RepaintFlag != 0 && result == 0) {
      DrawEverything(p, rotation, tilt, displayMode, kind);
      core::RepaintFlag = 0;
      if (!p.l.compact) result = kPadWideLayout;
    }
  }
  // Leaving by the right button gives no result, which counts as cancel.
  if (result == 0) result = kPadCancel;
  FinishCall(result, kind);
}

uint32_t ProjectionPadReadoutDraws() { return gReadoutDraws; }

// Closes any window left open, drops the state and zeroes the read-out count.
void ResetProjectionPadState() {
  ClosePadWindow();
  ProjectionPadState.reset();
  gReadoutDraws = 0;
}

}  // namespace ui
