#pragma once
// The projection view pad: a small own window that turns the two view
// angles of a 3D projection in 5-degree steps (auto-repeat while a button is
// held), cycles the display mode, picks the projection kind and shows both
// angles. Unlike the modal rotation panel it returns to its caller after
// each change that needs a new picture and stays on the screen, so that the
// caller can redraw its preview and call it again.
//
// The angles, the display mode and the layout live in settings block 5,
// together with the fields of the render and material-removal previews.
#include <array>
#include <cstdint>
#include <memory>

#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"

namespace ui {

// ---- Settings block 5: the fields of the projection views --------------------------
inline constexpr int kProjectionSettingsBlock = 5;
struct TProjectionViewSettings {
  float tilt = 0, rotation = 0;  // degrees, bytes 87 and 91
  int16_t padLayout = 1;         // byte 115: 1 compact, otherwise wide
  uint8_t displayMode = 1;       // byte 120: 0..3
  float zLevel = 0;              // byte 121: the last Z level of the path view, mm
  int16_t projectionKind = 1;    // byte 125: kind of the relief projection, 1..4
};
// Values that are not numbers or out of range come back as sound ones, so
// that a damaged settings file cannot turn the pictures into NaN.
TProjectionViewSettings ReadProjectionViewSettings();
// Writes these fields into the block, keeping all others.
void WriteProjectionViewSettings(const TProjectionViewSettings& settings);

// ---- The pad -------------------------------------------------------------------------
inline constexpr uint8_t kPadOk = 2, kPadCancel = 3, kPadOkWide = 92;
inline constexpr uint8_t kPadAnglesChanged = 'a', kPadWideLayout = 'b', kPadZoom = 'c';

#pragma pack(push, 1)
// Lives while the pad stays on the screen between calls.
struct TProjectionPadState {
  int32_t lastStepTime;  // TickCountMs of the last angle step
  int32_t repeatDelay;   // ms until a held button steps again
  uint8_t released;      // no mouse button was down at the last poll
  int32_t left, right, top, bottom, lines;
  uint8_t open;
};
#pragma pack(pop)
static_assert(sizeof(TProjectionPadState) == 30);
extern std::unique_ptr<TProjectionPadState> ProjectionPadState;  // null while the pad is closed

// Where the pad lies: the window and its buttons 1..17 (index 0 unused;
// 14..17 the kind buttons, empty rectangles without them).
struct TProjectionPadLayout {
  TScreenWindow window;
  int16_t padX = 0, padY = 0;    // top-left corner of the button pad
  int16_t readoutY = 0;          // top of the angle read-out
  std::array<TButtonRect, 18> buttons{};
  bool compact = true, kinds = false;
};
// layout 1 compact (centred, with the block picture and, for a kind above 0,
// the kind buttons), otherwise wide (right-hand column).
TProjectionPadLayout ProjectionPadLayout(int16_t layout, int16_t kind);

// rotation -89.99..89.99 and tilt 0..89.99 (degrees, whole after a step);
// kind 1 grid, 2 vector, 3 point, 4 surface, 0 or less no kind buttons;
// display mode 0..3. Results: kPadOk or kPadOkWide (angles final), kPadCancel
// (also the right button), kPadAnglesChanged (wide layout), kPadWideLayout
// (switched to wide, or repainted in wide), kPadZoom. After OK and cancel,
// and after zoom with a kind above 0, the pad window is closed; otherwise it
// stays open for the next call. The angles and the mode are taken from
// block 5 on entry and written back with every new picture and with OK.
void RunProjectionViewPad(float& rotation, float& tilt, int16_t& kind, uint8_t& displayMode, uint8_t& result);

// How often the pad's angle read-out was drawn (it is drawn only on a change).
uint32_t ProjectionPadReadoutDraws();
// Closes a pad left open and forgets it.
void ResetProjectionPadState();

}  // namespace ui
