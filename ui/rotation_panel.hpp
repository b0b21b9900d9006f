#pragma once
// The 3D rotation panel: two viewing angles (rotation about the vertical
// axis, tilt) and a position 0..3 set with a 3 x 3 pad of turning buttons,
// with a shaded box previewing the view. The caller's values change in
// place with every action, also when the panel is then cancelled.
#include <cstdint>
#include <string>

#include "ui/buttons.hpp"

namespace ui {

// Result 2 confirmed ("OK"), 3 cancelled ("Esc" or the right button).
// Rotation is kept in -89.99..89.99, tilt in 0..89.99, each step 5 degrees
// rounded to a whole degree. Callers pass kind 0 or -1.
void RunProjectionPanel(float& rotation, float& tilt, int16_t& kind, uint8_t& position, uint8_t& result);

// The panel's window for the current screen size, corners included.
struct TRotationPanelRect {
  int16_t x1, y1, x2, y2;
};
TRotationPanelRect RotationPanelRect();

// Rounds (halves to even) and clamps one changed angle as the panel does.
float ClampRotation(float rotation);
float ClampTilt(float tilt);
// An angle as the read-out shows it: width 6, one decimal, a degree sign.
std::string AngleReadoutText(float angle);
// How often the read-outs were drawn so far (they are drawn only on a change).
uint32_t RotationReadoutDraws();

// ---- Shared with the projection view pad ---------------------------------------
// One button of the 3 x 3 turning pad, index 0..8 in reading order; 4 is the
// display-position button "PosA", its text in the position's colour.
void DrawTurnPadButton(int index, const TButtonRect& button, bool pressed, uint8_t position);
// The degrees a pad button adds to the rotation and to the tilt (0 for index 4).
float TurnPadRotationStep(int index);
float TurnPadTiltStep(int index);
// The shaded 100 x 80 x 28 block showing the orientation, on white, inside
// the screen rectangle (its corner at the block's origin). edgeColor -1 draws
// each face's outline in its own colour.
enum class TBlockRounding : uint8_t { PanelHalfEven, PadNearest };
void DrawOrientationBlock(int16_t left, int16_t top, int16_t right, int16_t bottom, float rotation, float tilt,
                          int16_t edgeColor, TBlockRounding rounding);

}  // namespace ui
