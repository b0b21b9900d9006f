/*
 * Drawing and hit-testing helpers for the forms: frames with a caption bar and close box placed
 * around a client area, scroll bars, check boxes, a one-line text field, and byte-wise conversion
 * between the DOS and Windows code pages. Scroll bar geometry is derived each time from rect,
 * maximum, page and position, so ScrollThumbRect, ScrollPositionAt, HitScrollBar and DrawScrollBar
 * agree as long as the same TScrollBar is passed. Every coordinate sum goes through C16, which
 * keeps out-of-range values at the int16 limits instead of letting them wrap.
 */
#include "ui/form_parts.hpp"

#include <algorithm>

#include "core/base_drawing.hpp"
#include "core/dos_charset.hpp"
#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"

namespace ui {
namespace {

constexpr int16_t kBlack = 274, kWhite = 261;
constexpr uint32_t kFormGrey = 0xD4D0C8, kTrackGrey = 0xE8E8E8, kFieldWhite = 0xFFFFFF;

// 40000 becomes 32767 and -40000 becomes -32768.
int16_t C16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// Length of the track between the two arrow boxes, and its first pixel.
int32_t TrackStart(const TScrollBar& b) { return (b.vertical ? b.rect.top : b.rect.left) + kScrollBarSize; }
int32_t TrackLength(const TScrollBar& b) {
  const int32_t whole = b.vertical ? b.rect.bottom - b.rect.top + 1 : b.rect.right - b.rect.left + 1;
  return std::max(0, whole - 2 * kScrollBarSize);
}
int32_t ThumbLength(const TScrollBar& b) {
  const int32_t track = TrackLength(b);
  if (b.maximum <= 0) return track;
  // The thumb takes the page's share of maximum + page: a track of 100 with page 10 and maximum 40
  // gives 100 * 10 / 50 = 20. It is at least 12 pixels unless the track is shorter, and int64
  // keeps the product from overflowing.
  const int64_t len = int64_t(track) * b.page / (int64_t(b.maximum) + b.page);
  return std::clamp<int32_t>(int32_t(len), std::min(track, 12), track);
}

void DrawArrowBox(const core::TScreenRect& r, bool vertical, bool forward) {
  core::FillBar(r.left, r.top, r.right, r.bottom, kFormGrey);
  DrawRaisedFrame(r.left, r.top, r.right, r.bottom);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  core::SetDrawMode(13, kBlack);
  // Four strokes 2, 4, 6 and 8 pixels long on consecutive rows or columns, from offset -2 to +1
  // for forward and from +1 to -2 for back.
  for (int i = 0; i < 4; ++i) {
    const int d = forward ? i - 2 : 1 - i;  // the point first
    if (vertical) core::DrawLine(C16(cx - i), C16(cy + d), C16(cx + i + 1), C16(cy + d));
    else core::DrawLine(C16(cx + d), C16(cy - i), C16(cx + d), C16(cy + i + 1));
  }
}

}  // namespace

// ---- Frame ---------------------------------------------------------------------------

TFormFrame FrameAroundClient(int16_t clientLeft, int16_t clientTop, int16_t width, int16_t height) {
  // The frame grows by the border on every side and by the caption strip above; FormClientRect
  // reverses this.
  return {C16(clientLeft - kFormBorder), C16(clientTop - kFormBorder - kFormCaptionHeight),
          C16(clientLeft + width - 1 + kFormBorder), C16(clientTop + height - 1 + kFormBorder)};
}

core::TScreenRect FormClientRect(const TFormFrame& f) {
  return {1, C16(f.left + kFormBorder), C16(f.top + kFormBorder + kFormCaptionHeight), C16(f.right - kFormBorder),
          C16(f.bottom - kFormBorder)};
}

core::TScreenRect FormCloseBox(const TFormFrame& f) {
  const int16_t top = C16(f.top + kFormBorder + 3);
  // A box 17 by 16 pixels, 3 pixels in from the right and top border.
  return {1, C16(f.right - kFormBorder - 19), top, C16(f.right - kFormBorder - 3), C16(top + 15)};
}

void DrawFormFrame(const TFormFrame& f, std::string_view caption) {
  core::SetCopyMode();
  core::FillBar(f.left, f.top, f.right, f.bottom, kFormGrey);
  DrawRaisedFrame(f.left, f.top, f.right, f.bottom);
  // The caption bar ends 2 pixels above the client area, leaving a grey gap.
  const int16_t barBottom = C16(f.top + kFormBorder + kFormCaptionHeight - 2);
  FillBlueGradientBar(C16(f.left + kFormBorder), C16(f.top + kFormBorder), C16(f.right - kFormBorder), barBottom);
  core::SetDrawColor(kWhite);
  core::SetTextAlignment(0, 2);
  core::DrawCaptionText(C16(f.left + kFormBorder + 6), C16(f.top + kFormBorder + 7), caption);
  const core::TScreenRect x = FormCloseBox(f);
  core::FillBar(x.left, x.top, x.right, x.bottom, kFormGrey);
  DrawRaisedFrame(x.left, x.top, x.right, x.bottom);
  core::SetDrawMode(13, kBlack);
  // Each diagonal is drawn twice, one pixel apart, to make a 2-pixel X.
  for (int d = 0; d < 2; ++d) {
    core::DrawLine(C16(x.left + 4 + d), C16(x.top + 4), C16(x.right - 3 + d), C16(x.bottom - 2));
    core::DrawLine(C16(x.right - 4 + d), C16(x.top + 4), C16(x.left + 3 + d), C16(x.bottom - 2));
  }
}

// ---- Scroll bars -------------------------------------------------------------------------

void ClampScroll(TScrollBar& b) {
  // A negative maximum becomes 0, then the position is kept in 0..maximum; maximum 20 with
  // position 25 gives 20.
  b.maximum = std::max(0, b.maximum);
  b.position = std::clamp(b.position, 0, b.maximum);
}

core::TScreenRect ScrollThumbRect(const TScrollBar& b) {
  const int32_t track = TrackLength(b), thumb = ThumbLength(b);
  // The position scales over the free room: track 100, thumb 20, position 10 and maximum 40 give
  // 80 * 10 / 40 = 20 pixels.
  const int32_t offset = b.maximum > 0 ? int32_t(int64_t(track - thumb) * b.position / b.maximum) : 0;
  const int32_t start = TrackStart(b) + offset;
  if (b.vertical) return {1, b.rect.left, C16(start), b.rect.right, C16(start + thumb - 1)};
  return {1, C16(start), b.rect.top, C16(start + thumb - 1), b.rect.bottom};
}

int32_t ScrollPositionAt(const TScrollBar& b, int32_t pixels) {
  // The reverse of the thumb offset: with room 80 and maximum 40, 20 pixels give position 10; the
  // result is 0 when the thumb fills the track.
  const int32_t room = TrackLength(b) - ThumbLength(b);
  if (room <= 0 || b.maximum <= 0) return 0;
  return std::clamp<int32_t>(int32_t(int64_t(pixels) * b.maximum / room), 0, b.maximum);
}

void DrawScrollBar(const TScrollBar& b) {
  const core::TScreenRect& r = b.rect;
  core::FillBar(r.left, r.top, r.right, r.bottom, kTrackGrey);
  core::TScreenRect back = r, forward = r;
  if (b.vertical) {
    back.bottom = C16(r.top + kScrollBarSize - 1);
    forward.top = C16(r.bottom - kScrollBarSize + 1);
  } else {
    back.right = C16(r.left + kScrollBarSize - 1);
    forward.left = C16(r.right - kScrollBarSize + 1);
  }
  DrawArrowBox(back, b.vertical, false);
  DrawArrowBox(forward, b.vertical, true);
  // Without a range to scroll the track stays empty, which also makes track clicks miss in
  // HitScrollBar.
  if (b.maximum <= 0) return;
  const core::TScreenRect t = ScrollThumbRect(b);
  core::FillBar(t.left, t.top, t.right, t.bottom, kFormGrey);
  DrawRaisedFrame(t.left, t.top, t.right, t.bottom);
}

ScrollPart HitScrollBar(const TScrollBar& b, int x, int y) {
  if (!PointIn(b.rect, x, y)) return ScrollPart::None;
  const int v = b.vertical ? y : x;
  const int start = b.vertical ? b.rect.top : b.rect.left, end = b.vertical ? b.rect.bottom : b.rect.right;
  // The arrow boxes are tested before the thumb, so they work even when nothing can scroll.
  if (v < start + kScrollBarSize) return ScrollPart::LineBack;
  if (v > end - kScrollBarSize) return ScrollPart::LineForward;
  if (b.maximum <= 0) return ScrollPart::None;
  const core::TScreenRect t = ScrollThumbRect(b);
  const int t1 = b.vertical ? t.top : t.left, t2 = b.vertical ? t.bottom : t.right;
  if (v < t1) return ScrollPart::PageBack;
  if (v > t2) return ScrollPart::PageForward;
  return ScrollPart::Thumb;
}

bool PointIn(const core::TScreenRect& r, int x, int y) {
  // Edges are inclusive, matching the inclusive right and bottom used by FillBar here.
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The low and high 16 bits of lParam are taken as signed, so coordinates left of or above the
// window stay negative.
int16_t MessageX(const platform::Message& m) { return int16_t(m.lParam & 0xFFFF); }
int16_t MessageY(const platform::Message& m) { return int16_t(m.lParam >> 16); }

// ---- Check box and text field --------------------------------------------------------------

void DrawCheckBox(int16_t x, int16_t y, std::string_view label, bool checked) {
  // A 13 by 13 box; the check mark is two strokes drawn twice one pixel apart, and the label
  // starts 19 pixels to the right.
  core::FillBar(x, y, C16(x + 12), C16(y + 12), kFieldWhite);
  DrawSunkenFrame(x, y, C16(x + 12), C16(y + 12));
  core::SetDrawMode(13, kBlack);
  if (checked) {
    for (int d = 0; d < 2; ++d) {
      core::DrawLine(C16(x + 3), C16(y + 6 + d), C16(x + 5), C16(y + 8 + d));
      core::DrawLine(C16(x + 5), C16(y + 8 + d), C16(x + 10), C16(y + 3 + d));
    }
  }
  core::SetTextAlignment(0, 2);
  core::DrawLabelText(C16(x + 19), C16(y + 1), label);
}

bool TLineField::HandleChar(uint8_t c) {
  // Backspace reports true even at caret 0; other control codes and 127 return false, and
  // printable bytes are inserted with no length limit.
  caret = std::min(caret, text.size());
  if (c == 8) {
    if (caret > 0) text.erase(--caret, 1);
    return true;
  }
  if (c < 32 || c == 127) return false;
  text.insert(caret++, 1, char(c));
  return true;
}

bool TLineField::HandleKey(uint32_t vk) {
  caret = std::min(caret, text.size());
  switch (vk) {
    // Movement keys report true even when the caret cannot move; Delete at the end changes nothing
    // but is still used.
    case platform::kVkLeft: caret = caret > 0 ? caret - 1 : 0; return true;
    case platform::kVkRight: caret = std::min(caret + 1, text.size()); return true;
    case platform::kVkHome: caret = 0; return true;
    case platform::kVkEnd: caret = text.size(); return true;
    case platform::kVkDelete:
      if (caret < text.size()) text.erase(caret, 1);
      return true;
    default: return false;
  }
}

void DrawLineField(const TLineField& f, const core::TScreenRect& r, bool focused) {
  core::FillBar(r.left, r.top, r.right, r.bottom, kFieldWhite);
  DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
  // The field shows (width - 6) / 8 characters, at least one. When the caret is past that, the
  // view ends at the caret: 10 visible with the caret at 14 shows characters 4 to 13 and draws the
  // caret at left + 83.
  const int visible = std::max(1, (r.right - r.left - 6) / 8);
  const size_t caret = std::min(f.caret, f.text.size());
  const size_t first = caret > size_t(visible) ? caret - size_t(visible) : 0;
  core::SetDrawMode(13, kBlack);
  core::SetTextAlignment(0, 2);
  core::DrawTextXYRaw(C16(r.left + 3), C16(r.top + 4), std::string_view(f.text).substr(first, size_t(visible)));
  if (!focused) return;
  const int16_t cx = C16(r.left + 3 + 8 * int(caret - first));
  core::DrawLine(cx, C16(r.top + 3), cx, C16(r.bottom - 2));
}

std::string WinToDosText(std::string_view s) {
  std::string out(s);
  // Each byte is converted on its own, so the length never changes.
  for (char& c : out) c = char(core::WinToDosChar(uint8_t(c)));
  return out;
}

std::string DosToWinText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(core::DosToWinChar(uint8_t(c)));
  return out;
}

}  // namespace ui
