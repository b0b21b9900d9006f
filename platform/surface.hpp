#pragma once
// A 32-bit pixel surface and the software rasterizer that draws on it with
// GDI semantics (exact pixels: end pixel of lines left out, XOR that restores).
//
// The rasterizer works in device pixels on one surface with one clip
// rectangle; `Canvas` (canvas.hpp) adds the device-context state on top.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct Point {
  int32_t x, y;
};

// right/bottom exclusive unless a caller says so
struct Rect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A text drawn on a surface while DrawnTexts are kept: its cell box (device
// pixels, within the surface), the box of its glyphs' pixels, whether the
// clip rectangle or the surface edge cut some of them off, a sum of those
// pixels just after it was drawn (the text is still seen while they are
// unchanged), and its bytes.
struct DrawnText {
  Rect box, ink;
  bool cut = false;
  uint64_t sum = 0;
  std::string cp1252;
  std::vector<int32_t> at;  // where each character starts (x)
};

// 0x00RRGGBB per pixel, row 0 at the top, no padding between rows.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;
  // Bumped by every drawing through a canvas: a window can tell an unchanged
  // frame without comparing its pixels.
  uint64_t generation = 0;
  // Covers every pixel drawn on through a canvas since a window last took
  // it (empty: none): a window compares and hands on only this part.
  Rect touched{0, 0, 0, 0};
  // The texts drawn through a canvas while KeepDrawnTexts is set (upright
  // texts only), for scripted runs that read the screen's words.
  std::vector<DrawnText> texts;

  Surface() = default;
  Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint32_t* Row(int y) { return px.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int y) const { return px.data() + size_t(y) * size_t(width); }
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Off by default: only a script that reads the screen's texts turns it on.
extern bool KeepDrawnTexts;
// The sum of a box's pixels that DrawnText keeps.
uint64_t PixelSum(const Surface& s, const Rect& box);
// The kept texts whose pixels are still as drawn, each box and text once,
// top to bottom and left to right; texts drawn piece by piece on one line
// (a box starting at or before the end of the one before) joined into one,
// a later piece in place of the characters it stands over.
std::vector<DrawnText> VisibleTexts(const Surface& s);

Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);  // the box around both; an empty one adds nothing
inline Rect Bounds(const Surface& s) { return {0, 0, s.width, s.height}; }

// ---- Colours -------------------------------------------------------------
// A drawing colour is 0x00RRGGBB, or, with kPaletteIndexFlag set, entry
// (c & 0xFF) of the palette of the canvas it is drawn on. Palette colours are
// resolved when a figure is drawn, so a later palette change leaves the
// pixels already drawn as they are.
inline constexpr uint32_t kPaletteIndexFlag = 0x01000000;
inline constexpr uint32_t kRgbMask = 0x00FFFFFF;
inline constexpr uint32_t kInvalidColor = 0xFFFFFFFF;  // Pixel() outside clip or surface

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
constexpr uint32_t PaletteIndex(uint8_t n) { return kPaletteIndexFlag | n; }

// ---- Raster operations ---------------------------------------------------
// The sixteen binary raster operations of a pen on the destination, numbered
// as the program passes them (13 copy, 7 XOR, 6 invert the destination).
enum class Rop : uint8_t {
  Black = 1, NotMergePen, MaskNotPen, NotCopyPen, MaskPenNot, Not, Xor, NotMaskPen,
  MaskPen, NotXorPen, Nop, MergeNotPen, Copy, MergePenNot, MergePen, White
};

// With the pen colour fixed, every binary raster op is, bit for bit, one of
// 0, 1, D or ~D; so each is dst = (dst & andMask) ^ xorMask. One formula in
// the inner loops, no switch per pixel.
struct PixelOp {
  uint32_t andMask = 0;
  uint32_t xorMask = 0;

  static PixelOp For(Rop rop, uint32_t rgb);
  void Apply(uint32_t& p) const { p = (p & andMask) ^ xorMask; }
  bool IsNop() const { return andMask == kRgbMask && xorMask == 0; }
};

// Raster operation codes of bit-block transfers (source, destination and the
// brush as pattern): the truth table over P, S, D sits in bits 16-23.
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint32_t kSrcPaint = 0x00EE0086;
inline constexpr uint32_t kSrcAnd = 0x008800C6;
inline constexpr uint32_t kSrcInvert = 0x00660046;
inline constexpr uint32_t kSrcErase = 0x00440328;
inline constexpr uint32_t kNotSrcCopy = 0x00330008;
inline constexpr uint32_t kNotSrcErase = 0x001100A6;
inline constexpr uint32_t kMergePaint = 0x00BB0226;
inline constexpr uint32_t kPatCopy = 0x00F00021;
inline constexpr uint32_t kDstInvert = 0x00550009;
inline constexpr uint32_t kBlackness = 0x00000042;
inline constexpr uint32_t kWhiteness = 0x00FF0062;

// ---- Pens and brushes ----------------------------------------------------
// Dash masks: one bit per pixel of the centre line, bit 15 first. The phase
// restarts at every move and every new pen and runs on through LineTo chains.
inline constexpr uint16_t kDashSolid = 0xFFFF;
inline constexpr uint16_t kDashDotted = 0xCCCC;      // 2 on, 2 off
inline constexpr uint16_t kDashDashed = 0xFFF0;      // 12 on, 4 off
inline constexpr uint16_t kDashDashDot = 0xFF18;     // 8 on, 3 off, 2 on, 3 off
inline constexpr uint16_t kDashDashDotDot = 0xFCCC;  // 6 on, then two 2-pixel dots
inline constexpr uint16_t kDashNone = 0x0000;        // the null pen: nothing drawn

struct Pen {
  uint32_t color = 0;
  int width = 1;  // 0 and 1 both draw one pixel wide
  uint16_t dash = kDashSolid;
};

enum class BrushStyle : uint8_t {
  Solid,
  DiagonalUp,     // right-rising hatch "/", 8-pixel period, aligned to the surface origin
  DiagonalCross,  // both diagonals
  Hollow,         // no fill
};

struct Brush {
  uint32_t color = 0;
  BrushStyle style = BrushStyle::Solid;
};

enum class FillRule : uint8_t { EvenOdd, Winding };

// A pen resolved for one surface: the op for the pen pixels, and for the gaps
// of a dashed pen when the background is opaque.
struct Stroke {
  PixelOp op;
  PixelOp gapOp;
  bool fillGaps = false;
  int width = 1;
  uint16_t dash = kDashSolid;
};

// A brush resolved for one surface.
struct Fill {
  PixelOp op;      // pattern pixels (every pixel of a solid brush)
  PixelOp backOp;  // the other pixels of a hatch when the background is opaque
  bool opaqueBack = false;
  BrushStyle style = BrushStyle::Solid;
};

// True for the pattern pixels of a hatch at device (x, y).
inline bool HatchPixel(BrushStyle style, int32_t x, int32_t y) {
  const bool up = ((x + y) & 7) == 7;
  if (style == BrushStyle::DiagonalCross) return up || ((x - y) & 7) == 0;
  return up;
}

// ---- Rasterizer (device pixels; clip is intersected with the surface) ----

// One line from a to b, end pixel left out. `phase` is the dash position,
// advanced by the length of the line whether or not its pixels are visible.
void StrokeLine(Surface& s, const Rect& clip, Point a, Point b, const Stroke& st, uint8_t& phase);

// Lines from `from` through every point of `to` in turn (all shifted by
// offset): the pixels and the dash phase of StrokeLine called for each line
// one after another, wide pens included. A chain of thin lines wholly inside
// the clip is walked in one loop.
void StrokeLineChain(Surface& s, const Rect& clip, Point from, std::span<const Point> to, Point offset,
                     const Stroke& st, uint8_t& phase);

// Joined lines through pts (each shifted by offset), every end pixel but the
// last drawn once; closed adds the line back to the first point. A wide pen
// strokes the whole figure as one shape, so XOR touches each pixel once.
void StrokePolyline(Surface& s, const Rect& clip, std::span<const Point> pts, Point offset,
                    const Stroke& st, uint8_t& phase, bool closed);

// The outline of the pixel rectangle r (both edges of r inside it): each pixel
// of the ring once, clockwise from the top-left corner.
void StrokeRectOutline(Surface& s, const Rect& clip, const Rect& r, const Stroke& st);

// Pixels of a horizontal run [x0, x1) on row y; clipped.
void FillSpan(Surface& s, const Rect& clip, int32_t y, int32_t x0, int32_t x1, const Fill& f);
void FillRectArea(Surface& s, const Rect& clip, const Rect& r, const Fill& f);

// Interior of the polygon through pts (+ offset), sampled at pixel centres.
void FillPolygon(Surface& s, const Rect& clip, std::span<const Point> pts, Point offset, FillRule rule,
                 const Fill& f);

// Copies w x h pixels of src at (sx, sy) to (dx, dy) of dst through the
// raster op rop3 (kSrcCopy ...), the pattern being the colour pattern.
void BlitSurface(Surface& dst, const Rect& clip, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 const Surface& src, int32_t sx, int32_t sy, uint32_t rop3, uint32_t pattern);

// The widths of the round pen tip: for each of the `width` rows (top first)
// the first and last column offset, centred as the line pixel sits inside it.
struct PenTipRow {
  int32_t first, last;
};
std::span<const PenTipRow> PenTip(int width);
inline int PenTipOffset(int width) { return width / 2; }  // rows/columns before the centre

}  // namespace platform
