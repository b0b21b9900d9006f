/*
 * Runs the rotation panel and draws the shaded orientation block that the projection view pad
 * shares with it. RunProjectionPanel lays out a window holding a 3 x 3 turning pad with OK and Esc
 * buttons under it, draws everything once, then polls the mouse until a button sets a result or
 * button state 4 cancels. Each press changes the caller's angles or position in place, then
 * AfterAction rounds, clamps and redraws the read-outs and the block only when the clamped angles
 * differ from those last shown. TPanel keeps the layout and those shown angles for the whole run.
 */
#include "ui/rotation_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {
namespace {

constexpr int16_t kBlack = 274, kWhite = 261;
// Limit for both angles; it stays below 90, so the bottom-face branch of DrawOrientationBlock is
// never reached through the panel.
constexpr float kAngleLimit = 89.99f;
constexpr float kStepDegrees = 5;
constexpr uint8_t kDegreeSign = 0xF8;  // in the DOS code page

// Counts every read-out draw; RotationReadoutDraws reports it.
uint32_t gReadoutDraws = 0;

// One face of the block: four corners in block units (x 0..100, y 0..80, z 0..28) and its fill
// colour.
struct TFace {
  std::array<std::array<int16_t, 3>, 4> corners;
  int16_t color;
};

// Only three faces are drawn at a time: top or bottom, the back, and left or right.
constexpr TFace kBottom{{{{0, 0, 0}, {100, 0, 0}, {100, 80, 0}, {0, 80, 0}}}, 9};
constexpr TFace kTop{{{{0, 0, 28}, {100, 0, 28}, {100, 80, 28}, {0, 80, 28}}}, 7};
constexpr TFace kBack{{{{0, 80, 0}, {100, 80, 0}, {100, 80, 28}, {0, 80, 28}}}, 3};
constexpr TFace kRight{{{{100, 0, 0}, {100, 80, 0}, {100, 80, 28}, {100, 0, 28}}}, 8};
constexpr TFace kLeft{{{{0, 0, 0}, {0, 80, 0}, {0, 80, 28}, {0, 0, 28}}}, 8};

// Picture names of the pad in reading order; the centre is the position button.
constexpr std::array<std::string_view, 9> kPadPictures = {"DrehenLiOb",  "DrehenOben", "DrehenReOb",
                                                         "DrehenLinks", "PosA",       "DrehenRechts",
                                                         "DrehenLiUn",  "DrehenUnten", "DrehenReUn"};
// Rotation and tilt steps (in units of 5 degrees) of the pad buttons.
constexpr std::array<std::array<int8_t, 2>, 9> kPadSteps = {
    {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}}};

// padX and padY are the pad's top-left corner; shownRotation and shownTilt are what the read-outs
// show now.
struct TPanel {
  TScreenWindow window;
  int16_t padX = 0, padY = 0;           // V, K
  std::array<TButtonRect, 11> buttons{};  // 0..8 the pad, 9 OK, 10 Esc
  float shownRotation = 0, shownTilt = 0;
};

// nearbyint follows the current rounding mode; under the default one 2.5 becomes 2 and 3.5 becomes
// 4.
float RoundHalfEven(float v) { return std::nearbyint(v); }
int32_t N(double v) { return int32_t(std::nearbyint(v)); }

void DrawPadButton(const TPanel& p, int index, bool pressed, uint8_t position) {
  const TButtonRect& b = p.buttons[size_t(index)];
  if (index < 9) DrawTurnPadButton(index, b, pressed, position);
  else if (index == 9) DrawButton("OK", "OK", b, kButtonFace, kBlack, pressed);
  else DrawButton("Esc", "Abbruch", b, kButtonFace, kBlack, pressed);
}

// Two rows, the rotation at y and the tilt 20 pixels lower, each a 32 x 16 picture followed by the
// angle text, over a grey bar.
void DrawRotationReadouts(const TPanel& p, float rotation, float tilt) {
  ++gReadoutDraws;
  core::HideCrosshair();
  const int16_t v = p.padX, y = int16_t(p.window.top + 8);
  core::FillBar(int16_t(v + 4), y, int16_t(v + 96), int16_t(y + 27), 0xC0C0C8);
  core::SetCopyMode();
  core::SetDrawColor(kBlack);
  core::DrawBitmapResource(int16_t(v + 4), int16_t(y - 3), 32, 16, "_DrehenWiXY", platform::kSrcCopy);
  core::DrawLabelText(int16_t(v + 40), y, AngleReadoutText(rotation));
  core::DrawBitmapResource(int16_t(v + 4), int16_t(y + 15), 32, 16, "_DrehenWiYZ", platform::kSrcCopy);
  core::DrawLabelText(int16_t(v + 40), int16_t(y + 20), AngleReadoutText(tilt));
}

// The panel rounds the turned point before tilting it (halves to even), the
// projection pad only the final pixel (halves away from zero).
platform::Point RotatePreviewPoint(const std::array<int16_t, 3>& c, double rho, double ct, double st,
                                   TBlockRounding rounding) {
  // Corners are turned about the footprint's centre (50, 40). An atan with a quadrant fix gives
  // the angle, and dx == 0 is handled first to avoid dividing by zero.
  const double dx = c[0] - 50.0, dy = c[1] - 40.0;
  const double r = std::sqrt(dx * dx + dy * dy);
  double phi;
  if (dx == 0) phi = dy <= 0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  else phi = std::atan(dy / dx) + (dx < 0 ? std::numbers::pi : 0.0);
  // Example at rotation 0 and tilt 0, corner (0, 0, 0): r * cos gives -50, so x = 0 + 52 = 52; yr
  // = 0, so y = N(-28) + 100 = 72.
  if (rounding == TBlockRounding::PanelHalfEven) {
    const int32_t x = N(r * std::cos(phi + rho)) + 50 + 52;
    const int32_t yr = N(r * std::sin(phi + rho)) + 40;
    return {x, N((yr - 28) * ct - c[2] * st) + 100};
  }
  // Keeps the fractions until the end and rounds only the final pixel with lround.
  const double x = r * std::cos(phi + rho) + 50, y = r * std::sin(phi + rho) + 40;
  return {int32_t(std::lround(x)) + 52, int32_t(std::lround((y - 28) * ct - c[2] * st)) + 100};
}

void DrawFace(const TFace& f, double rho, double ct, double st, int16_t edgeColor, TBlockRounding rounding) {
  platform::Point pts[5];
  for (size_t i = 0; i < 4; ++i) pts[i] = RotatePreviewPoint(f.corners[i], rho, ct, st, rounding);
  // Repeating the first corner closes the outline.
  pts[4] = pts[0];
  // A negative edgeColor draws the outline in the face's own fill colour.
  core::SetDrawColor(edgeColor < 0 ? f.color : edgeColor);
  core::SetFillStyle(1, f.color);
  core::DrawPolygon(5, pts);
}

// The block fills the window's left part, from 4 pixels inside the frame to 3 pixels left of the
// pad.
void DrawRotationPreview(const TPanel& p, float rotation, float tilt) {
  const TScreenWindow& w = p.window;
  DrawOrientationBlock(int16_t(w.left + 4), int16_t(w.top + 4), int16_t(p.padX - 3), int16_t(w.bottom - 4), rotation,
                       tilt, -1, TBlockRounding::PanelHalfEven);
}

// The pad is 3 x 3 cells of 40 pixels starting 123 pixels left of the right edge and 40 below the
// top. OK and Esc, each 60 wide, sit 120 below the pad's top. With the 202-pixel height from
// RotationPanelRect, lines is 202 / 16 + 1 = 13.
void LayOutPanel(TPanel& p) {
  const TRotationPanelRect r = RotationPanelRect();
  p.window.left = r.x1;
  p.window.right = r.x2;
  p.window.top = r.y1;
  p.window.bottom = r.y2;
  p.window.lines = int16_t((r.y2 - r.y1) / 16 + 1);
  p.padX = int16_t(r.x2 - 123);
  p.padY = int16_t(r.y1 + 40);
  for (int i = 0; i < 9; ++i) {
    const int16_t x = int16_t(p.padX + 40 * (i % 3)), y = int16_t(p.padY + 40 * (i / 3));
    p.buttons[size_t(i)] = {1, x, y, int16_t(x + 40), int16_t(y + 40)};
  }
  const int16_t y = int16_t(p.padY + 120);
  p.buttons[9] = {1, p.padX, y, int16_t(p.padX + 60), int16_t(y + 40)};
  p.buttons[10] = {1, int16_t(p.padX + 60), y, int16_t(p.padX + 120), int16_t(y + 40)};
}

// One pad, OK or Esc press; returns the result it sets (0 none).
uint8_t ActOnButton(int index, float& rotation, float& tilt, uint8_t& position) {
  if (index == 9) return 2;
  if (index == 10) return 3;
  if (index == 4) {
    position = uint8_t(position >= 3 ? 0 : position + 1);
    return 0;
  }
  rotation += TurnPadRotationStep(index);
  tilt += TurnPadTiltStep(index);
  return 0;
}

// Rounds and clamps changed angles; redraws when they still differ from the shown ones.
void AfterAction(TPanel& p, float& rotation, float& tilt, bool firstPress) {
  // The outer test skips rounding when nothing changed, as after a position press. The inner one
  // catches a step undone by the clamp: tilt 89.99 plus 5 rounds to 95 and clamps back to 89.99,
  // so nothing is redrawn.
  if (rotation != p.shownRotation || tilt != p.shownTilt) {
    rotation = ClampRotation(rotation);
    tilt = ClampTilt(tilt);
    if (rotation != p.shownRotation || tilt != p.shownTilt) {
      p.shownRotation = rotation;
      p.shownTilt = tilt;
      DrawRotationReadouts(p, rotation, tilt);
      DrawRotationPreview(p, rotation, tilt);
      // An extra pause on the first press, on top of the 100 ms that follows every press.
      if (firstPress) core::SleepMs(200);
    }
  }
  core::SleepMs(100);
}

// Reacts only while MouseButtons() reports 2; returns the first button under the pointer.
int HitButton(const TPanel& p) {
  if (core::MouseButtons() != 2) return -1;
  for (int i = 0; i < 11; ++i)
    if (MouseInButton(p.buttons[size_t(i)])) return i;
  return -1;
}

// Records the drawn angles so AfterAction redraws only on a later change.
void DrawPanelContent(TPanel& p, float rotation, float tilt, uint8_t position) {
  DrawStandardPanel(p.window.left, p.window.top, p.window.right, p.window.bottom, "");
  for (int i = 0; i < 11; ++i) DrawPadButton(p, i, false, position);
  DrawRotationReadouts(p, rotation, tilt);
  DrawRotationPreview(p, rotation, tilt);
  p.shownRotation = rotation;
  p.shownTilt = tilt;
}

}  // namespace

void DrawTurnPadButton(int index, const TButtonRect& b, bool pressed, uint8_t position) {
  static constexpr int16_t kColors[4] = {260, 274, 3, 12};
  // The position picks the text colour through position & 3, so values above 3 wrap; a pressed
  // button always has black text.
  if (index == 4) DrawTextButton("PosA", b, kButtonFace, pressed ? kBlack : kColors[position & 3], pressed);
  else DrawButton(" ", kPadPictures[size_t(index)], b, kButtonFace, kBlack, pressed);
}

// Index 0..8 only; for example index 0 gives rotation -5 and tilt +5.
float TurnPadRotationStep(int index) { return kStepDegrees * float(kPadSteps[size_t(index)][0]); }
float TurnPadTiltStep(int index) { return kStepDegrees * float(kPadSteps[size_t(index)][1]); }

void DrawOrientationBlock(int16_t left, int16_t top, int16_t right, int16_t bottom, float rotation, float tilt,
                          int16_t edgeColor, TBlockRounding rounding) {
  constexpr double kRad = std::numbers::pi / 180.0;
  // The rotation is negated before it turns the corners.
  const double ct = std::cos(tilt * kRad), st = std::sin(tilt * kRad), rho = -rotation * kRad;
  // Block coordinates are relative to the viewport, so the block's origin is the rectangle's
  // corner.
  core::SetViewport(left, top, right, bottom);
  core::FillBar(0, 0, int16_t(right - left), int16_t(bottom - top), core::ColorOfNumber(kWhite));
  // Painter's order: the top or bottom first, then the back, then the side picked by the
  // rotation's sign.
  DrawFace(tilt >= 90 ? kBottom : kTop, rho, ct, st, edgeColor, rounding);
  DrawFace(kBack, rho, ct, st, edgeColor, rounding);
  DrawFace(rotation >= 0 ? kLeft : kRight, rho, ct, st, edgeColor, rounding);
  // Restores the whole-screen viewport and copy mode for whatever the caller draws next.
  core::SetViewportToScreen();
  core::SetCopyMode();
}

std::string AngleReadoutText(float angle) { return FloatText(6, 1, angle) + char(kDegreeSign); }

// For example 92.4 rounds to 92 and clamps to 89.99; -3.5 rounds to -4.
float ClampRotation(float rotation) { return std::clamp(RoundHalfEven(rotation), -kAngleLimit, kAngleLimit); }

// Tilt cannot go below 0, so -5 becomes 0.
float ClampTilt(float tilt) { return std::clamp(RoundHalfEven(tilt), 0.0f, kAngleLimit); }

TRotationPanelRect RotationPanelRect() {
  // The 338-pixel-wide panel is centred, with its left edge moved down to a multiple of 8. For a
  // 640 x 480 screen x1 = 151 / 8 * 8 = 144, x2 = 482, and y runs 115..317.
  const int16_t x1 = int16_t(((core::ScreenMaxX + 1) / 2 - 169) / 8 * 8);
  const int16_t h = int16_t((core::ScreenMaxY + 1) / 2);
  return {x1, int16_t(h - 125), int16_t(x1 + 338), int16_t(h + 77)};
}

uint32_t RotationReadoutDraws() { return gReadoutDraws; }

// The kind argument is not read.
void RunProjectionPanel(float& rotation, float& tilt, int16_t& /*kind*/, uint8_t& position, uint8_t& result) {
  core::HideCrosshair();
  const uint8_t savedCursor = core::CursorMode;
  core::CursorMode = 4;
  TPanel p;
  LayOutPanel(p);
  OpenWindow(p.window);
  DrawPanelContent(p, rotation, tilt, position);
  result = 0;
  bool firstPress = true;
  // Waits for the opening click to end so it is not taken as a pad press.
  WaitMouseRelease();
  while (result == 0 && core::MouseButtons() != 4) {
    PollScreenInput();
    if (const int hit = HitButton(p); hit >= 0) {
      core::HideCrosshair();
      DrawPadButton(p, hit, true, position);
      result = ActOnButton(hit, rotation, tilt, position);
      AfterAction(p, rotation, tilt, firstPress);
      DrawPadButton(p, hit, false, position);
      WaitMouseRelease();
    }
    firstPress = core::MouseButtons() == 0;
  }
  // A loop left through button state 4 counts as cancelled.
  if (result == 0) result = 3;
  core::HideCrosshair();
  CloseWindow(p.window);
  core::CursorMode = savedCursor;
}

}  // namespace ui
