#pragma once
// The parts of the program's windowed forms (the help window and the text
// editor): the frame with its caption bar and close box, scroll bars, check
// boxes and a one-line text field. The forms read the window messages
// themselves, as a dialog window of their own would, and draw with these.
// Rectangles are screen pixels, corners included.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app_shell.hpp"
#include "platform/events.hpp"

namespace ui {

inline constexpr int16_t kFormBorder = 4;
inline constexpr int16_t kFormCaptionHeight = 22;
inline constexpr int16_t kScrollBarSize = 16;

// A form's outer rectangle; the client area lies inside the border below the caption.
struct TFormFrame {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};
// Frame, caption bar with the caption (DOS code page) and the close box.
void DrawFormFrame(const TFormFrame& frame, std::string_view caption);
core::TScreenRect FormClientRect(const TFormFrame& frame);
core::TScreenRect FormCloseBox(const TFormFrame& frame);
// The frame for a client area of the given size at (clientLeft, clientTop).
TFormFrame FrameAroundClient(int16_t clientLeft, int16_t clientTop, int16_t width, int16_t height);

// A scroll bar over a range 0..maximum of which `page` is shown at a time.
struct TScrollBar {
  core::TScreenRect rect{};
  bool vertical = true;
  int32_t position = 0, maximum = 0, page = 1;
};
enum class ScrollPart : uint8_t { None, LineBack, PageBack, Thumb, PageForward, LineForward };
void DrawScrollBar(const TScrollBar& bar);
ScrollPart HitScrollBar(const TScrollBar& bar, int x, int y);
// The position whose thumb starts `pixels` into the track.
int32_t ScrollPositionAt(const TScrollBar& bar, int32_t pixels);
core::TScreenRect ScrollThumbRect(const TScrollBar& bar);
void ClampScroll(TScrollBar& bar);

bool PointIn(const core::TScreenRect& r, int x, int y);
int16_t MessageX(const platform::Message& m);
int16_t MessageY(const platform::Message& m);

// A check box of 13 x 13 pixels with its label (DOS code page) to the right.
void DrawCheckBox(int16_t x, int16_t y, std::string_view label, bool checked);

// A one-line text field: Windows-1252 bytes, a caret, typed characters.
struct TLineField {
  std::string text;
  size_t caret = 0;
  // A character, Backspace, Delete, Left, Right, Home, End; true when it was one of them.
  bool HandleChar(uint8_t c);
  bool HandleKey(uint32_t virtualKey);
};
void DrawLineField(const TLineField& field, const core::TScreenRect& r, bool focused);

// Text of the DOS code page for text held in Windows-1252.
std::string WinToDosText(std::string_view s);
std::string DosToWinText(std::string_view s);

}  // namespace ui
