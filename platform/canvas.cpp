/*
 * Keeps the drawing state of one Surface and turns each drawing call into calls on the shared
 * rasterising helpers. Logical points are moved by the origin into device pixels with saturation.
 * Drawing calls bump the surface's generation counter and add the area they may reach to its
 * touched rectangle. The pen and brush are resolved lazily into cached Stroke and Fill records,
 * and each setter that changes what those records hold clears the matching valid flag, so the next
 * draw rebuilds them. Text places glyphs along the font's direction from an aligned baseline start
 * and, for upright text, records what was drawn in the surface's text list.
 */
#include "platform/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/codepage.hpp"
#include "platform/fonts.hpp"

namespace platform {

namespace {

// Clamps to ±2^30 (1073741824) so that sums and differences of two device coordinates still fit in
// int32; e.g. x = 2^31-1 with an origin of 10 gives 2^30.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); }

// Mixes src over dst by coverage a (0..255) in each of the three low bytes, rounding to nearest:
// with d = 0, s = 255 and a = 128, a channel becomes (32640 + 127) / 255 = 128. The ±127 term
// rounds correctly whether the channel rises or falls. Below full coverage the top byte of the
// result is zero.
uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
  if (a >= 255) return src;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = int((dst >> shift) & 0xFF), s = int((src >> shift) & 0xFF);
    out |= uint32_t(d + ((s - d) * int(a) + (s >= d ? 127 : -127)) / 255) << shift;
  }
  return out;
}

}  // namespace

Canvas::Canvas(Surface& target) : surface_(&target), clip_(Bounds(target)) {}

void Canvas::SetPen(const Pen& pen) {
  pen_ = pen;
  // A new pen restarts its dash pattern from the beginning, as MoveTo does.
  phase_ = 0;
  // PenStroke rebuilds the cached stroke from the new pen on its next use.
  strokeValid_ = false;
}

void Canvas::SetBrush(const Brush& brush) {
  brush_ = brush;
  // Only the fill depends on the brush, so the stroke cache stays valid.
  fillValid_ = false;
}

void Canvas::SetRop(Rop rop) {
  rop_ = rop;
  // Both cached records hold pixel ops built from the raster op, so both must be rebuilt.
  Invalidate();
}

// Text resolves its colour on each call, so no cache needs clearing.
void Canvas::SetTextColor(uint32_t color) { textColor_ = color; }

void Canvas::SetBackgroundColor(uint32_t color) {
  bkColor_ = color;
  // The background colour feeds the stroke's gap op and the fill's back op.
  Invalidate();
}

void Canvas::SetBackgroundMode(BackgroundMode mode) {
  bkMode_ = mode;
  Invalidate();
}

void Canvas::SetTextAlign(HAlign h, VAlign v) {
  hAlign_ = h;
  vAlign_ = v;
}

void Canvas::SetFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }

void Canvas::SetPalette(const Palette& palette) {
  palette_ = palette;
  // The cached ops hold colours that were resolved through the palette when they were built;
  // without this they would keep the old palette's colours.
  Invalidate();
}

uint32_t Canvas::Resolve(uint32_t color) const {
  // A palette-relative colour takes its index from the low byte, so the index always falls within
  // the 256 entries.
  if (color & kPaletteIndexFlag) return palette_.rgb[color & 0xFF] & kRgbMask;
  return color & kRgbMask;
}

// The clip is stored as given, in device pixels; each draw intersects it with the surface bounds.
void Canvas::SetClip(const Rect& deviceRect) { clip_ = deviceRect; }

void Canvas::ResetClip() { clip_ = Bounds(*surface_); }

void Canvas::SetOrigin(int32_t x, int32_t y) { origin_ = {x, y}; }

Point Canvas::Device(int32_t x, int32_t y) const {
  // Widened to 64 bits before the add, so a large origin cannot overflow.
  return {Saturate(int64_t(x) + origin_.x), Saturate(int64_t(y) + origin_.y)};
}

void Canvas::Touch(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const Rect r{Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
  // Only the part inside both the clip and the surface counts, so touched never grows beyond what
  // drawing can change.
  surface_->touched = Union(surface_->touched, Intersect(Intersect(clip_, Bounds(*surface_)), r));
}

void Canvas::TouchAround(std::span<const Point> pts, std::span<const Point> head, int width, Point offset) {
  constexpr int64_t kFar = std::numeric_limits<int64_t>::max();
  // The bounds start inverted (left > right), so the first point sets all four; LinesTo passes the
  // current position as head.
  int64_t left = kFar, top = kFar, right = -kFar, bottom = -kFar;
  for (std::span<const Point> part : {head, pts})
    for (const Point& p : part) {
      left = std::min<int64_t>(left, p.x), right = std::max<int64_t>(right, p.x);
      top = std::min<int64_t>(top, p.y), bottom = std::max<int64_t>(bottom, p.y);
    }
  // No points at all, so nothing is touched.
  if (left > right) return;
  // A wide pen reaches half its width beyond the line; the margin is ample.
  const int64_t m = std::max(width, 1);
  // The +1 turns the inclusive extreme into the exclusive right and bottom that Touch expects;
  // e.g. points with x from 10 to 20, width 3 and offset 0 touch [7, 24).
  Touch(left + offset.x - m, top + offset.y - m, right + offset.x + m + 1, bottom + offset.y + m + 1);
}

const Stroke& Canvas::PenStroke() {
  if (!strokeValid_) {
    // Colours are resolved at this point, which is why palette and background changes clear the
    // cache.
    stroke_.op = PixelOp::For(rop_, Resolve(pen_.color));
    stroke_.gapOp = PixelOp::For(rop_, Resolve(bkColor_));
    // The gaps of a dash are painted with the background only in opaque mode, and only for a pen
    // that has gaps; solid and null pens are excluded.
    stroke_.fillGaps = bkMode_ == BackgroundMode::Opaque && pen_.dash != kDashSolid && pen_.dash != kDashNone;
    // A width below 1 is drawn as one pixel.
    stroke_.width = std::max(pen_.width, 1);
    stroke_.dash = pen_.dash;
    strokeValid_ = true;
  }
  return stroke_;
}

const Fill& Canvas::BrushFill() {
  if (!fillValid_) {
    fill_.op = PixelOp::For(rop_, Resolve(brush_.color));
    fill_.backOp = PixelOp::For(rop_, Resolve(bkColor_));
    fill_.opaqueBack = bkMode_ == BackgroundMode::Opaque;
    fill_.style = brush_.style;
    fillValid_ = true;
  }
  return fill_;
}

void Canvas::MoveTo(int32_t x, int32_t y) {
  cp_ = {x, y};
  // The dash pattern restarts at each new start point; LineTo and LinesTo carry phase_ on, so
  // consecutive segments continue the pattern.
  phase_ = 0;
}

void Canvas::LineTo(int32_t x, int32_t y) {
  ++surface_->generation;
  const Point ends[2] = {cp_, {x, y}};
  // The ends are logical; TouchAround shifts them by the origin.
  TouchAround(ends, {}, pen_.width, origin_);
  StrokeLine(*surface_, clip_, Device(cp_.x, cp_.y), Device(x, y), PenStroke(), phase_);
  cp_ = {x, y};
}

void Canvas::LinesTo(std::span<const Point> pts) {
  if (pts.empty()) return;
  ++surface_->generation;
  // The current position is where the chain starts, so it is included in the touched bounds.
  TouchAround(pts, {&cp_, 1}, pen_.width, origin_);
  StrokeLineChain(*surface_, clip_, cp_, pts, origin_, PenStroke(), phase_);
  cp_ = pts.back();
}

void Canvas::Rectangle(const Rect& r) {
  ++surface_->generation;
  // The corners are ordered first, so a rectangle given with left > right or top > bottom draws
  // the same.
  const Point a = Device(std::min(r.left, r.right), std::min(r.top, r.bottom));
  const Point b = Device(std::max(r.left, r.right), std::max(r.top, r.bottom));
  const Rect d{a.x, a.y, b.x, b.y};
  if (d.Empty()) return;
  const Stroke& st = PenStroke();
  // The touched area is widened by the pen width on every side.
  Touch(int64_t(d.left) - st.width, int64_t(d.top) - st.width, int64_t(d.right) + st.width,
        int64_t(d.bottom) + st.width);
  Rect inner{d.left, d.top, d.right - 1, d.bottom - 1};  // a null pen leaves the right and bottom edge out
  if (st.dash != kDashNone) {
    // The brush fills what the pen's outline leaves inside, so no pixel gets both.
    const int32_t w = st.width;
    // For a pen w wide, the fill keeps w - w/2 pixels clear at the top left and w/2 + 1 at the
    // bottom right: w = 1 fills (left+1, top+1, right-1, bottom-1) and w = 3 fills (left+2, top+2,
    // right-2, bottom-2).
    inner = {d.left + w - w / 2, d.top + w - w / 2, d.right - 1 - w / 2, d.bottom - 1 - w / 2};
  }
  // The brush goes down before the outline.
  if (!inner.Empty()) FillRectArea(*surface_, clip_, inner, BrushFill());
  StrokeRectOutline(*surface_, clip_, d, st);
}

void Canvas::FillRect(const Rect& r, uint32_t color) {
  ++surface_->generation;
  Fill f;
  // Always a copy of the resolved colour, whatever the current raster op and brush.
  f.op = PixelOp::For(Rop::Copy, Resolve(color));
  const Point a = Device(r.left, r.top), b = Device(r.right, r.bottom);
  Touch(a.x, a.y, b.x, b.y);
  FillRectArea(*surface_, clip_, Rect{a.x, a.y, b.x, b.y}, f);
}

void Canvas::Polygon(std::span<const Point> pts) {
  ++surface_->generation;
  // Fewer than two points draw neither the fill nor the outline.
  if (pts.size() < 2) return;
  TouchAround(pts, {}, pen_.width, origin_);
  FillPolygon(*surface_, clip_, pts, origin_, fillRule_, BrushFill());
  // A local phase: polygons and polylines start their dash pattern fresh and leave phase_ and the
  // current position alone.
  uint8_t phase = 0;
  StrokePolyline(*surface_, clip_, pts, origin_, PenStroke(), phase, true);
}

void Canvas::Polyline(std::span<const Point> pts) {
  ++surface_->generation;
  TouchAround(pts, {}, pen_.width, origin_);
  uint8_t phase = 0;
  StrokePolyline(*surface_, clip_, pts, origin_, PenStroke(), phase, false);
}

void Canvas::SetPixel(int32_t x, int32_t y, uint32_t color) {
  ++surface_->generation;
  const Point d = Device(x, y);
  Touch(d.x, d.y, int64_t(d.x) + 1, int64_t(d.y) + 1);
  // The resolved colour is written directly; the raster op is not applied.
  if (Intersect(clip_, Bounds(*surface_)).Contains(d.x, d.y)) surface_->Row(d.y)[d.x] = Resolve(color);
}

uint32_t Canvas::Pixel(int32_t x, int32_t y) const {
  const Point d = Device(x, y);
  // The clip applies to reading as well.
  if (!Intersect(clip_, Bounds(*surface_)).Contains(d.x, d.y)) return kInvalidColor;
  return surface_->At(d.x, d.y);
}

void Canvas::PutPixels(int32_t x, int32_t y, std::span<const uint32_t> rgb) {
  ++surface_->generation;
  const Point d = Device(x, y);
  Touch(d.x, d.y, int64_t(d.x) + int64_t(rgb.size()), int64_t(d.y) + 1);
  const Rect c = Intersect(clip_, Bounds(*surface_));
  if (d.y < c.top || d.y >= c.bottom) return;
  const int64_t x0 = std::max<int64_t>(d.x, c.left);
  // Each source index is px - d.x: with d.x = -3, ten pixels and a clip left of 0, pixels 3..9 of
  // rgb land on columns 0..6.
  const int64_t x1 = std::min<int64_t>(int64_t(d.x) + int64_t(rgb.size()), c.right);
  uint32_t* row = surface_->Row(d.y);
  // The top byte of each source pixel is dropped.
  for (int64_t px = x0; px < x1; ++px) row[px] = rgb[size_t(px - d.x)] & kRgbMask;
}

void Canvas::DrawGlyph(const GlyphBitmap& g, int32_t gx, int32_t gy, const PixelOp& op, uint32_t rgb, bool blend) {
  ++surface_->generation;
  // The glyph's box is its left and top offset from the glyph point, plus its width and height.
  Touch(int64_t(gx) + g.left, int64_t(gy) + g.top, int64_t(gx) + g.left + g.width, int64_t(gy) + g.top + g.height);
  const Rect c = Intersect(clip_, Bounds(*surface_));
  for (int32_t row = 0; row < g.height; ++row) {
    const int32_t y = gy + g.top + row;
    if (y < c.top || y >= c.bottom) continue;
    uint32_t* line = surface_->Row(y);
    // Coverage is stored row by row, g.width bytes per row.
    const uint8_t* cov = g.coverage.data() + size_t(row) * size_t(g.width);
    const int32_t x0 = gx + g.left;
    // from and to are the glyph columns whose device x falls inside [c.left, c.right).
    const int32_t from = std::max(0, c.left - x0), to = std::min(g.width, c.right - x0);
    for (int32_t col = from; col < to; ++col) {
      const uint8_t a = cov[col];
      if (blend) {
        // Zero coverage is skipped, so pixels outside the glyph keep their exact value.
        if (a) line[x0 + col] = Blend(line[x0 + col], rgb, a);
      } else if (a >= 128) {
        // Without blending, the mask is thresholded at half coverage and the raster op is applied
        // once per covered pixel.
        op.Apply(line[x0 + col]);
      }
    }
  }
}

void Canvas::Text(int32_t x, int32_t y, std::string_view s) {
  ++surface_->generation;
  // Without a usable font, or with no text, nothing is drawn.
  if (!font_ || !font_->Valid() || s.empty()) return;
  const Font& f = *font_;
  const int width = f.TextWidth(s);
  const double c = f.DirectionCos(), sn = f.DirectionSin();
  // Offsets from the reference point along the text and down from the baseline.
  const double along = hAlign_ == HAlign::Left ? 0 : hAlign_ == HAlign::Center ? -(width / 2) : -width;
  // down moves from the reference point to the baseline: Top lowers it by the ascent, and Bottom
  // raises it by the cell height minus the ascent.
  const double down = vAlign_ == VAlign::Top ? f.Ascent()
                      : vAlign_ == VAlign::Baseline ? 0
                                                    : -(f.CellHeight() - f.Ascent());
  const Point ref = Device(x, y);
  // The offsets are rotated by the font direction; upright text (c = 1, sn = 0) gives bx = x +
  // along and by = y + down in device terms.
  const double bx = ref.x + along * c + down * sn;  // start of the baseline, device
  const double by = ref.y - along * sn + down * c;
  const bool copy = rop_ == Rop::Copy;
  if (bkMode_ == BackgroundMode::Opaque) {
    Fill back;
    back.op = PixelOp::For(rop_, Resolve(bkColor_));
    // One ascent up from the baseline start, across the direction of writing, gives the cell's
    // top-left corner; the other corners follow by adding the width along the text and the cell
    // height across it.
    const double tx = bx - f.Ascent() * sn, ty = by - f.Ascent() * c;  // top-left of the cell
    const Point box[4] = {
        {int32_t(std::lround(tx)), int32_t(std::lround(ty))},
        {int32_t(std::lround(tx + width * c)), int32_t(std::lround(ty - width * sn))},
        {int32_t(std::lround(tx + width * c + f.CellHeight() * sn)),
         int32_t(std::lround(ty - width * sn + f.CellHeight() * c))},
        {int32_t(std::lround(tx + f.CellHeight() * sn)), int32_t(std::lround(ty + f.CellHeight() * c))}};
    TouchAround(box, {}, 1, {0, 0});  // device points
    // The box is already in device points, so no origin offset is added.
    FillPolygon(*surface_, clip_, box, {0, 0}, FillRule::EvenOdd, back);
  }
  const uint32_t rgb = Resolve(textColor_);
  const PixelOp op = PixelOp::For(rop_, rgb);
  // pen is the running advance along the baseline, in pixels.
  int pen = 0;
  Rect ink{0, 0, 0, 0};
  std::vector<int32_t> at;
  for (size_t i = 0; i < s.size();) {
    const size_t from = i;
    const uint32_t ch = NextTextCodePoint(s, i);  // a file name's escape is one character
    // Each glyph point is the baseline start plus the advance so far, rotated and rounded to a
    // pixel.
    const int32_t gx = int32_t(std::lround(bx + pen * c)), gy = int32_t(std::lround(by - pen * sn));
    const GlyphBitmap& g = f.Glyph(ch);
    // Copy mode blends anti-aliased edges; any other op uses the thresholded mask.
    DrawGlyph(g, gx, gy, op, rgb, copy);
    pen += f.Advance(ch);
    if (!KeepDrawnTexts) continue;
    // One x is stored per byte of the character, so an escape of several bytes repeats the same x;
    // at stays indexed by byte.
    at.insert(at.end(), i - from, gx);
    if (g.width > 0 && g.height > 0) {
      const Rect r{gx + g.left, gy + g.top, gx + g.left + g.width, gy + g.top + g.height};
      // ink grows to the union of every glyph's box; glyphs with no width or height add nothing.
      ink = ink.Empty() ? r : Rect{std::min(ink.left, r.left), std::min(ink.top, r.top), std::max(ink.right, r.right),
                                   std::max(ink.bottom, r.bottom)};
    }
  }
  // Only upright text that is written left to right is kept.
  if (KeepDrawnTexts && sn == 0.0 && c > 0.0) KeepText(bx, by, width, ink, std::move(at), s);
}

void Canvas::KeepText(double bx, double by, int width, const Rect& ink, std::vector<int32_t> at,
                      std::string_view s) {
  const Font& f = *font_;
  // The text's box spans the advance width and one cell height, starting one ascent above the
  // baseline.
  const int32_t left = int32_t(std::lround(bx)), top = int32_t(std::lround(by)) - f.Ascent();
  const Rect shown = Intersect(clip_, Bounds(*surface_));
  const Rect box = Intersect({left, top, left + width, top + f.CellHeight()}, shown);
  // Text wholly outside the clip or the surface is not kept.
  if (box.Empty()) return;
  const Rect seenInk = Intersect(ink, shown);
  // cut records whether clipping hid part of the ink.
  const bool cut = seenInk.left != ink.left || seenInk.top != ink.top || seenInk.right != ink.right ||
                   seenInk.bottom != ink.bottom;
  std::vector<DrawnText>& kept = surface_->texts;
  // Texts drawn over since are of no more use: dropped now and then, so a
  // long run keeps only about what its screen shows.
  if (kept.size() >= kKeptTextsBeforeSweep)
    std::erase_if(kept, [&](const DrawnText& t) { return PixelSum(*surface_, t.ink) != t.sum; });
  // The pixel sum over the visible ink is stored, so a later sweep can tell whether the text has
  // been drawn over.
  kept.push_back({box, seenInk, cut, PixelSum(*surface_, seenInk), std::string(s), std::move(at)});
}

int Canvas::TextWidth(std::string_view s) const { return font_ ? font_->TextWidth(s) : 0; }

void Canvas::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx, int32_t sy,
                  uint32_t rop3) {
  ++surface_->generation;
  const Point d = Device(x, y);
  Touch(d.x, d.y, int64_t(d.x) + w, int64_t(d.y) + h);
  // The brush colour is resolved and passed as the pattern for the raster op code.
  BlitSurface(*surface_, clip_, d.x, d.y, w, h, src, sx, sy, rop3, Resolve(brush_.color));
}

Surface Canvas::CopyOut(int32_t x, int32_t y, int32_t w, int32_t h) const {
  // Negative sizes give an empty surface; its pixels start at 0, which leaves the parts off the
  // surface black.
  Surface out(std::max(w, 0), std::max(h, 0), 0);
  const Point d = Device(x, y);
  // Only the surface bounds limit the copy; the clip rectangle does not.
  const Rect r = Intersect(Bounds(*surface_), Rect{d.x, d.y, Saturate(int64_t(d.x) + out.width),
                                                    Saturate(int64_t(d.y) + out.height)});
  for (int32_t yy = r.top; yy < r.bottom; ++yy)
    std::copy(surface_->Row(yy) + r.left, surface_->Row(yy) + r.right, out.Row(yy - d.y) + (r.left - d.x));
  return out;
}

}  // namespace platform
