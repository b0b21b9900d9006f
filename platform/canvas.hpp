#pragma once
// The device context of one target surface: the current pen, brush, font,
// raster op, text colour and alignment, background, palette, clip rectangle,
// origin and current position, and the drawing calls that use them. All
// coordinates passed in are logical: device = logical + origin.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

class Font;
struct GlyphBitmap;

// The colours that palette-relative colours (kPaletteIndexFlag) name.
struct Palette {
  std::array<uint32_t, 256> rgb{};
};

enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Baseline, Bottom };
enum class BackgroundMode : uint8_t { Transparent = 1, Opaque = 2 };

class Canvas {
 public:
  // Starts with the defaults of a fresh device context: black one-pixel pen,
  // white solid brush, copy, black text on an opaque white background,
  // left/top alignment, no font, no clip but the surface, origin (0, 0).
  explicit Canvas(Surface& target);

  Surface& Target() { return *surface_; }
  const Surface& Target() const { return *surface_; }

  void SetPen(const Pen& pen);  // also restarts the dash phase
  const Pen& CurrentPen() const { return pen_; }
  void SetBrush(const Brush& brush);
  const Brush& CurrentBrush() const { return brush_; }
  void SetRop(Rop rop);
  Rop CurrentRop() const { return rop_; }
  void SetTextColor(uint32_t color);
  uint32_t TextColor() const { return textColor_; }
  void SetBackgroundColor(uint32_t color);
  uint32_t BackgroundColor() const { return bkColor_; }
  void SetBackgroundMode(BackgroundMode mode);
  BackgroundMode CurrentBackgroundMode() const { return bkMode_; }
  void SetTextAlign(HAlign h, VAlign v);
  HAlign TextHAlign() const { return hAlign_; }
  VAlign TextVAlign() const { return vAlign_; }
  void SetFont(std::shared_ptr<const Font> font);
  const Font* CurrentFont() const { return font_.get(); }
  void SetFillRule(FillRule rule) { fillRule_ = rule; }
  FillRule CurrentFillRule() const { return fillRule_; }
  void SetPalette(const Palette& palette);
  const Palette& CurrentPalette() const { return palette_; }
  uint32_t Resolve(uint32_t color) const;  // palette colours to 0x00RRGGBB, now

  // Clip rectangle in device pixels (the origin does not move it); drawing is
  // always clipped to the surface as well.
  void SetClip(const Rect& deviceRect);
  void ResetClip();
  Rect Clip() const { return clip_; }
  void SetOrigin(int32_t x, int32_t y);  // logical (0, 0) is device (x, y)
  Point Origin() const { return origin_; }
  Point CurrentPosition() const { return cp_; }

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);  // end pixel left out; the position moves to (x, y)
  // LineTo to every point in turn, in one call: the same pixels and dash phase.
  void LinesTo(std::span<const Point> pts);
  // Pen outline of the pixels [left, right) x [top, bottom) and brush inside.
  void Rectangle(const Rect& r);
  void FillRect(const Rect& r, uint32_t color);  // solid colour, copied, no pen
  void Polygon(std::span<const Point> pts);       // brush by the fill rule, then the closed outline
  void Polyline(std::span<const Point> pts);      // does not use or move the current position
  void SetPixel(int32_t x, int32_t y, uint32_t color);  // copied, whatever the raster op
  uint32_t Pixel(int32_t x, int32_t y) const;           // kInvalidColor outside clip or surface
  void PutPixels(int32_t x, int32_t y, std::span<const uint32_t> rgb);  // one row, copied

  // Text at the reference point (x, y) as aligned, cp1252 bytes (a file
  // name's escape draws its one character, see codepage.hpp). In copy mode
  // glyph edges are blended with the destination; any other raster op applies
  // to the glyph mask, so XOR text drawn twice restores the screen.
  void Text(int32_t x, int32_t y, std::string_view cp1252);
  int TextWidth(std::string_view cp1252) const;  // 0 without a usable font

  // Bit-block transfer of w x h pixels of src at (sx, sy) to logical (x, y)
  // with a raster op code (kSrcCopy, kSrcInvert, ...; the brush colour is the pattern).
  void Blit(int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx, int32_t sy,
            uint32_t rop3 = kSrcCopy);
  // A copy of w x h pixels at logical (x, y); pixels off the surface are black.
  Surface CopyOut(int32_t x, int32_t y, int32_t w, int32_t h) const;

 private:
  Point Device(int32_t x, int32_t y) const;
  const Stroke& PenStroke();
  const Fill& BrushFill();
  void Invalidate() { strokeValid_ = fillValid_ = false; }
  // Notes device pixels [left, right) x [top, bottom) as drawn on (see
  // Surface::touched), within the clip.
  void Touch(int64_t left, int64_t top, int64_t right, int64_t bottom);
  // The same for the lines or the figure through the points `pts` and
  // `head` (shifted by offset), drawn with a pen `width` wide.
  void TouchAround(std::span<const Point> pts, std::span<const Point> head, int width, Point offset);
  void DrawGlyph(const GlyphBitmap& g, int32_t gx, int32_t gy, const PixelOp& op, uint32_t rgb, bool blend);
  // Notes an upright text just drawn from the baseline start (bx, by), its
  // glyphs' pixels in ink, in the surface's DrawnText list (KeepDrawnTexts).
  void KeepText(double bx, double by, int width, const Rect& ink, std::vector<int32_t> at, std::string_view cp1252);
  static constexpr size_t kKeptTextsBeforeSweep = 4096;

  Surface* surface_;
  Pen pen_;
  Brush brush_{0xFFFFFF, BrushStyle::Solid};
  Rop rop_ = Rop::Copy;
  uint32_t textColor_ = 0;
  uint32_t bkColor_ = 0xFFFFFF;
  BackgroundMode bkMode_ = BackgroundMode::Opaque;
  HAlign hAlign_ = HAlign::Left;
  VAlign vAlign_ = VAlign::Top;
  FillRule fillRule_ = FillRule::EvenOdd;
  std::shared_ptr<const Font> font_;
  Palette palette_;
  Rect clip_;
  Point origin_{0, 0};
  Point cp_{0, 0};
  uint8_t phase_ = 0;
  Stroke stroke_;
  Fill fill_;
  bool strokeValid_ = false, fillValid_ = false;
};

}  // namespace platform
