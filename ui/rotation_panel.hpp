#pragma once
// The 3D rotation panel: two viewing angles (rotation about the vertical
// axis, tilt) and a position 0..3 set with a 3 x 3 pad of turning buttons,
// with a shaded box previewing the view. The caller's values change in
// place with every action, also when the panel is then cancelled.
#include <cstdint>
#include <string>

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

}  // namespace ui
