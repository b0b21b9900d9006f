#include "ui/own_windows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "ui/view_input.hpp"

namespace ui {

namespace {

using platform::Rgb;

constexpr uint32_t kFrameDark = Rgb(107, 61, 4);
constexpr uint32_t kFrameLight = Rgb(230, 230, 210);
constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kPanelGrey = Rgb(192, 192, 200);
constexpr uint32_t kInputFieldYellow = Rgb(255, 255, 180);
constexpr int16_t kColorWhite = 261, kColorNavy = 1, kColorLightGrey = 7;
constexpr int16_t kLinePixels = 16;
constexpr int16_t kCell = 8;
constexpr int16_t kTextOffsetX = 8, kTextOffsetY = 38;  // below the caption strip and one line
constexpr int16_t kRopXor = 7;

std::array<TRepaintSlot, kRepaintSlotCount> gSlots;

int16_t Clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }
int16_t SavedBottom(int16_t y1, int16_t lines) { return Clamp16(int(y1) + kLinePixels * lines); }
int FloorToStep(int v, int step) { return v - ((v % step) + step) % step; }
int CeilToStep(int v, int step) { return -FloorToStep(-v, step); }
uint8_t Channel(float v) { return uint8_t(std::clamp(std::lrint(v), 0L, 255L)); }

// Frame lines are one pixel, solid and copied whatever pen the caller left;
// the caller's dash and width come back afterwards.
class SolidPenScope {
 public:
  SolidPenScope() : dash_(core::PenRecord.dash), width_(core::PenRecord.width) {
    core::PenRecord.dash = platform::kDashSolid;
    core::PenRecord.width = 1;
    core::SetCopyMode();
  }
  ~SolidPenScope() {
    core::PenRecord.dash = dash_;
    core::PenRecord.width = width_;
    const uint32_t color = core::PenRecord.color;
    if (color & platform::kPaletteIndexFlag)
      core::SetPenColor(int16_t(color & 0xFF));
    else
      core::SetPenRGB(color);
  }
  SolidPenScope(const SolidPenScope&) = delete;
  SolidPenScope& operator=(const SolidPenScope&) = delete;

 private:
  uint16_t dash_;
  int16_t width_;
};

// A polyline in one colour; like every line here it leaves out its end pixel.
void Path(uint32_t rgb, std::initializer_list<platform::Point> points) {
  core::SetPenRGB(rgb);
  const platform::Point* p = points.begin();
  core::ScreenMoveTo(Clamp16(p->x), Clamp16(p->y));
  for (++p; p != points.end(); ++p) core::ScreenLineTo(Clamp16(p->x), Clamp16(p->y));
}

void Column(int x, int16_t y1, int16_t y2, uint32_t rgb) {
  core::SetPenRGB(rgb);
  core::DrawLine(Clamp16(x), y1, Clamp16(x), Clamp16(y2 + 1));
}

// One column per x from a to c (either order); share(x) runs 0 at a to 1 at c.
template <typename ColorOf>
void FillColumns(int16_t a, int16_t y1, int16_t c, int16_t y2, ColorOf colorOf) {
  const SolidPenScope pen;
  const int lo = std::min(a, c), hi = std::max(a, c);
  const float d = float(hi - lo);
  for (int x = lo; x <= hi; ++x) Column(x, y1, y2, colorOf(d > 0 ? float(std::abs(x - a)) / d : 0.0f));
}

// ---- Windows -------------------------------------------------------------------

void LimitToScreen(TScreenWindow& w) {
  w.left = std::max<int16_t>(w.left, 0);
  w.right = std::min(w.right, core::ScreenMaxX);
  w.top = std::max<int16_t>(w.top, 0);
  w.bottom = std::min(w.bottom, core::ScreenMaxY);
}

void SetTextOrigin(TScreenWindow& w) {
  w.textX = Clamp16(w.left + kTextOffsetX);
  w.textY = Clamp16(w.top + kTextOffsetY);
}

bool HoldsSlot(const TScreenWindow& w) { return w.repaintSlot < kRepaintSlotCount; }

void SetSlotRect(const TScreenWindow& w) {
  if (!HoldsSlot(w)) return;
  TRepaintSlot& s = gSlots[w.repaintSlot];
  s.x1 = w.left;
  s.x2 = w.right;
  s.y1 = w.top;
  s.lines = w.lines;
}

// ---- Dragging ------------------------------------------------------------------

struct DragLimits {
  int step;     // 1, or the cell size when the window moves in whole cells
  int16_t max;  // the furthest screen pixel the window may reach
};

// Limits the move d of the span lo..hi so that the span stays within 0..max.
int LimitMove(int d, int lo, int hi, const DragLimits& limits) {
  int dMin = -lo, dMax = limits.max - hi;
  if (limits.step > 1) {
    // Whole steps only, so a window on the grid stays on the grid even at the edge.
    dMin = CeilToStep(dMin, limits.step);
    dMax = FloorToStep(dMax, limits.step);
  }
  return std::max(std::min(d, dMax), dMin);
}

platform::Point PointerPosition(bool align) {
  if (!align) return {core::MouseX, core::MouseY};
  return {FloorToStep(core::MouseX, kCell), FloorToStep(core::MouseY, kLinePixels)};
}

struct DragState {
  int16_t bottom;  // the window's effective bottom
  DragLimits x, y;
  int dx = 0, dy = 0;
};

// The pointer's poll may draw its own XOR crosshair and leave copy mode
// behind, so the outline's pen is chosen again each time.
void XorOutline(const TScreenWindow& w, const DragState& s) {
  core::PenRecord.dash = platform::kDashSolid;
  core::PenRecord.width = 1;
  core::SetDrawMode(kRopXor, kColorLightGrey);
  core::DrawRectOutline(Clamp16(w.left + s.dx), Clamp16(w.top + s.dy), Clamp16(w.right + s.dx),
                        Clamp16(s.bottom + s.dy));
}

// Follows the pointer with an XOR outline until the left button is released.
void TrackDrag(const TScreenWindow& w, DragState& s, bool align) {
  const platform::Point p0 = PointerPosition(align);
  platform::Point last = p0;
  XorOutline(w, s);
  // The pointer of the poll that sees the release still counts: it is where the user let go.
  while ((core::MouseButtonState & 2) != 0) {
    PollScreenInput();
    const platform::Point p = PointerPosition(align);
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    XorOutline(w, s);
    s.dx = LimitMove(p.x - p0.x, w.left, w.right, s.x);
    s.dy = LimitMove(p.y - p0.y, w.top, s.bottom, s.y);
    XorOutline(w, s);
  }
  XorOutline(w, s);
}

// Puts the screen under the old place back and the window's picture at the new one.
void MoveWindowBy(TScreenWindow& w, int dx, int dy) {
  core::HideCrosshair();
  core::TBitmap image = core::CopyScreenToBitmap(w.left, w.top, w.right, w.bottom);
  RestoreScreenArea(w.left, w.top, w.savedArea);
  w.left = Clamp16(w.left + dx);
  w.right = Clamp16(w.right + dx);
  w.top = Clamp16(w.top + dy);
  w.bottom = Clamp16(w.bottom + dy);
  SaveScreenArea(w.left, w.right, w.top, w.lines, w.savedArea);
  SetSlotRect(w);
  core::PutBitmapAndFree(w.left, w.top, image);
  SetTextOrigin(w);
}

}  // namespace

// ---- Windows ---------------------------------------------------------------------

void SaveScreenArea(int16_t x1, int16_t x2, int16_t y1, int16_t lines, core::TBitmap& image) {
  // One pixel more to the left and above, where the panel's shadow lines may lie.
  if (x1 != 0) --x1;
  if (y1 != 0) --y1;
  image = core::CopyScreenToBitmap(x1, y1, x2, SavedBottom(y1, lines));
}

void RestoreScreenArea(int16_t x1, int16_t y1, core::TBitmap& image) {
  if (x1 != 0) --x1;
  if (y1 != 0) --y1;
  core::PutBitmapAndFree(x1, y1, image);
  image.reset();
}

void OpenWindow(TScreenWindow& window) {
  LimitToScreen(window);
  SaveScreenArea(window.left, window.right, window.top, window.lines, window.savedArea);
  SetTextOrigin(window);
  window.repaintSlot = kNoRepaintSlot;
}

void CloseWindow(TScreenWindow& window) {
  if (!window.savedArea) return;
  core::HideCrosshair();
  RestoreScreenArea(window.left, window.top, window.savedArea);
}

void CloseWindowIfOpen(TScreenWindow& window) {
  if (window.lines > 0) CloseWindow(window);
  window.lines = 0;
}

void OpenRepaintWindow(TRepaintProc proc, TScreenWindow& window) {
  window.repaintSlot = kNoRepaintSlot;
  LimitToScreen(window);
  RegisterRepaintWindow(std::move(proc), window);
  SetTextOrigin(window);
}

void CloseRepaintWindow(TScreenWindow& window) {
  if (!window.savedArea) return;
  core::HideCrosshair();
  RestoreScreenArea(window.left, window.top, window.savedArea);
  if (!HoldsSlot(window)) return;
  gSlots[window.repaintSlot] = {};
  window.repaintSlot = kNoRepaintSlot;
}

void RegisterRepaintWindow(TRepaintProc proc, TScreenWindow& window) {
  auto free = std::find_if(gSlots.begin(), gSlots.end(), [](const TRepaintSlot& s) { return !s.proc; });
  if (!proc || free == gSlots.end()) {
    window.repaintSlot = kNoRepaintSlot;
    core::IoErrorCode = 1;
  } else {
    free->proc = std::move(proc);
    window.repaintSlot = uint8_t(free - gSlots.begin());
  }
  SaveScreenArea(window.left, window.right, window.top, window.lines, window.savedArea);
  SetSlotRect(window);
}

void RepaintRegisteredWindows() {
  for (const TRepaintSlot& s : gSlots) {
    if (!s.proc || !core::RectNeedsRepaint(s.x1, s.y1, s.x2, SavedBottom(s.y1, s.lines))) continue;
    // A copy: the procedure may close its own window and so empty the slot.
    const TRepaintProc proc = s.proc;
    proc();
  }
}

const TRepaintSlot& RepaintSlot(int slot) {
  static const TRepaintSlot kNone{};
  return slot >= 0 && slot < kRepaintSlotCount ? gSlots[size_t(slot)] : kNone;
}

void DragWindow(TScreenWindow& window) {
  const int16_t x = core::MouseX, y = core::MouseY;
  if ((core::MouseButtonState & 2) == 0) return;
  if (x < window.left || x > window.right || y < window.top || y > window.top + kCaptionStripHeight) return;
  core::HideCrosshair();
  const bool align = window.align == 1;
  DragState s;
  s.bottom = align ? SavedBottom(window.top, window.lines) : window.bottom;
  s.x = {align ? kCell : 1, align ? int16_t(FloorToStep(core::ScreenMaxX, kCell)) : core::ScreenMaxX};
  s.y = {align ? kLinePixels : 1, align ? int16_t(FloorToStep(core::ScreenMaxY, kLinePixels)) : core::ScreenMaxY};

  const core::TPenRecord kept = core::PenRecord;
  const int16_t keptColor = core::CurrentDrawColor();
  TrackDrag(window, s, align);
  core::PenRecord.dash = kept.dash;
  core::PenRecord.width = kept.width;
  core::SetDrawColor(keptColor);
  core::SetCopyMode();

  if (s.dx != 0 || s.dy != 0) MoveWindowBy(window, s.dx, s.dy);
}

// ---- Frames ----------------------------------------------------------------------

void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const SolidPenScope pen;
  core::SetPenRGB(kFrameDark);
  core::DrawRectOutline(x1, y1, Clamp16(x2 - 1), Clamp16(y2 - 1));
  Path(kBlack, {{x1 + 1, y2 - 2}, {x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}});
  Path(kFrameLight, {{x1, y2}, {x2, y2}, {x2, y1}});
}

void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const SolidPenScope pen;
  Path(kBlack, {{x1, y2}, {x2, y2}, {x2, y1}});
  Path(kFrameDark, {{x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 1}});
  Path(kWhite, {{x2 - 2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

void DrawEtchedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const SolidPenScope pen;
  Path(kFrameDark, {{x2, y1}, {x1, y1}, {x1, y2 - 1}, {x2 - 1, y2 - 1}, {x2 - 1, y1 + 2}});
  Path(kFrameLight, {{x1, y2}, {x2, y2}, {x2, y1 + 1}, {x1 + 1, y1 + 1}, {x1 + 1, y2 - 2}});
}

void DrawInputFieldBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  core::FillBar(Clamp16(x1 + 2), Clamp16(y1 + 2), Clamp16(x2 - 2), Clamp16(y2 - 2), kInputFieldYellow);
  {
    const SolidPenScope pen;
    core::SetPenColor(kColorLightGrey);
    core::DrawRectOutline(x1, y1, x2, y2);
  }
  DrawSunkenFrame(Clamp16(x1 + 1), Clamp16(y1 + 1), Clamp16(x2 - 1), Clamp16(y2 - 1));
}

void DrawFieldBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin) {
  core::FillBar(x1, y1, x2, y2, kWhite);
  DrawSunkenFrame(x1, y1, x2, y2);
  if (margin != 0)
    DrawEtchedFrame(Clamp16(x1 - margin), Clamp16(y1 - margin), Clamp16(x2 + margin), Clamp16(y2 + margin));
}

void DrawEtchedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  core::FillBar(x1, y1, x2, y2, kPanelGrey);
  DrawEtchedFrame(x1, y1, x2, y2);
}

void DrawEtchedHLine(int16_t x1, int16_t y, int16_t x2) {
  const SolidPenScope pen;
  Path(kBlack, {{x1, y}, {x2, y}});
  Path(kWhite, {{x1 + 1, y + 1}, {x2 + 1, y + 1}});
}

void DrawEtchedVLine(int16_t x, int16_t y1, int16_t y2) {
  const SolidPenScope pen;
  Path(kBlack, {{x, y1}, {x, y2}});
  Path(kWhite, {{x - 1, y1 + 1}, {x - 1, y2 + 1}});
}

// ---- Gradients -------------------------------------------------------------------

void FillBlueGradientBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 < x1) return;
  // Only the first 65 % of the way to white: the bar stays blue enough for white text.
  FillColumns(x1, y1, x2, y2, [](float share) {
    const float f = share * 0.65f;
    return Rgb(Channel(10 + std::nearbyint(245 * f)), Channel(36 + std::nearbyint(219 * f)),
               Channel(106 + std::nearbyint(149 * f)));
  });
}

void FillRedGradientBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 < x1) return;
  FillColumns(x1, y1, x2, y2, [](float share) {
    const float f = share * 0.65f;
    return Rgb(255, Channel(36 + std::nearbyint(219 * f)), Channel(10 + std::nearbyint(245 * f)));
  });
}

void FillBlueWhiteGradient(int16_t xFrom, int16_t y1, int16_t xTo, int16_t y2) {
  FillColumns(xFrom, y1, xTo, y2, [](float f) {
    return Rgb(Channel(60 + std::nearbyint(195 * f)), Channel(110 + std::nearbyint(145 * f)), 255);
  });
}

void FillShadedGradient(int16_t xFrom, int16_t y1, int16_t xTo, int16_t y2, float reach, float strength) {
  const float r0 = 70 * strength, g0 = 130 * strength, b0 = std::min(255 * strength, 255.0f);
  FillColumns(xFrom, y1, xTo, y2, [=](float share) {
    const float t = share * reach;
    return Rgb(Channel((255 - r0) * t + r0), Channel((255 - g0) * t + g0), Channel((255 - b0) * t + b0));
  });
}

// ---- Panels ----------------------------------------------------------------------

void DrawPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption, int16_t style) {
  switch (style) {
    case 0: core::FillBar(x1, y1, x2, y2, Rgb(210, 210, 255)); break;
    case 1: core::FillBar(x1, y1, x2, y2, kPanelGrey); break;
    case 2: FillBlueWhiteGradient(x1, y1, x2, y2); break;
    case 3: FillBlueWhiteGradient(x2, y1, x1, y2); break;
    case 4:
    case 5: core::FillBar(x1, y1, x2, y2, Rgb(220, 220, 220)); break;
    case 6: core::FillBar(x1, y1, x2, y2, kWhite); break;
    case 7: FillShadedGradient(x1, y1, x2, y2, 0.85f, 1.0f); break;
    case 8: FillShadedGradient(x2, y1, x1, y2, 0.85f, 1.0f); break;
    case 9: FillShadedGradient(x1, y1, x2, y2, 0.3f, 1.2f); break;
    case 10: FillShadedGradient(x2, y1, x1, y2, 0.3f, 1.2f); break;
    case 11: FillShadedGradient(x1, y1, x2, y2, 0.8f, 0.8f); break;
    case 12: FillShadedGradient(x2, y1, x1, y2, 0.8f, 0.8f); break;
    default: break;
  }
  DrawRaisedFrame(x1, y1, x2, y2);
  if (caption.empty()) return;
  int16_t kind = 1;
  if (caption.front() == '|') {
    caption.remove_prefix(1);
    kind = 2;
  }
  DrawCaptionBar(x1, y1, x2, Clamp16(y1 + 25), kind, caption);
}

void DrawStandardPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption) {
  DrawPanel(x1, y1, x2, y2, caption, 1);
}

void DrawGradientPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption) {
  DrawPanel(x1, y1, x2, y2, caption, 2);
}

void DrawCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind, std::string_view caption) {
  const int16_t bx1 = Clamp16(x1 + 4), by1 = Clamp16(y1 + 4), bx2 = Clamp16(x2 - 4);
  switch (kind) {
    case 1:
      FillBlueGradientBar(bx1, by1, bx2, y2);
      core::SetDrawColor(kColorWhite);
      break;
    case 2:
      core::FillBar(bx1, by1, bx2, y2, kPanelGrey);
      core::SetDrawColor(kColorNavy);
      break;
    case 3:
      FillRedGradientBar(bx1, by1, bx2, y2);
      core::SetDrawColor(kColorWhite);
      break;
    case 4:
      core::FillBar(bx1, by1, bx2, y2, kPanelGrey);
      core::SetDrawColor(kColorLightGrey);
      break;
    default: break;
  }
  core::DrawCaptionText(Clamp16(x1 + 8), int16_t((int(y1) + y2) / 2 - 2), caption);
}

void DrawBlueCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption) {
  DrawCaptionBar(x1, y1, x2, y2, 1, caption);
}

void DrawRedCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view caption) {
  DrawCaptionBar(x1, y1, x2, y2, 3, caption);
}

void ResetOwnWindowsState() { gSlots = {}; }

}  // namespace ui
