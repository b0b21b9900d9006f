/*
 * Implements the sketch's drawing primitives and the shared picture parts built on them. Every
 * primitive ends in Dot, which drops pixels outside the surface, so parts may draw past its edges.
 * Box, Frame, Line and Dashed work on whole pixels with both ends included. Shape, Ring and Arc
 * test each pixel's centre (x + 0.5, y + 0.5) against the geometry. Text paints each known
 * character's glyph cells as boxes.
 */
#include "ui/icon_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace ui::icons {

namespace {

// The letters of a few labels: 3 x 5 cells, rows top down.
constexpr char kGlyphChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?+-";
// Each string holds one glyph's 15 cells, row by row, three per row; '1' marks a filled cell. Its
// index matches the character's position in kGlyphChars.
constexpr const char* kGlyphRows[] = {
    "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
    "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
    "101101110101101", "100100100100111", "101111111101101", "110101101101101", "010101101101010",
    "110101110100100", "010101101110011", "110101110101101", "011100010001110", "111010010010010",
    "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
    "111001010100111", "111101101101111", "010110010010111", "110001010100111", "110001010001110",
    "101101111001001", "111100110001110", "011100111101111", "111001010010010", "111101111101111",
    "111101111001110", "110001010000010", "000010111010000", "000000111000000"};
// Keeps both tables the same length, so the index Text derives from strchr always names a row
// string.
static_assert(sizeof kGlyphRows / sizeof kGlyphRows[0] == sizeof kGlyphChars - 1);

}  // namespace

void TSketch::Box(int x1, int y1, int x2, int y2, uint32_t c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Dot(x, y, c);
}

void TSketch::Frame(int x1, int y1, int x2, int y2, uint32_t c) {
  Line(x1, y1, x2, y1, c), Line(x1, y2, x2, y2, c), Line(x1, y1, x1, y2, c), Line(x2, y1, x2, y2, c);
}

// err tracks the distance from the true line, and e2 against dy and dx decides whether x, y or
// both step. For (0,0) to (4,2) the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
void TSketch::Line(int x1, int y1, int x2, int y2, uint32_t c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  for (int err = dx + dy;;) {
    Dot(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

// k restarts for each direction and skips every third pixel; corner pixels are drawn by both
// loops.
void TSketch::Dashed(int x1, int y1, int x2, int y2, uint32_t c) {
  int k = 0;
  for (int x = x1; x <= x2; ++x, ++k)
    if (k % 3 != 2) Dot(x, y1, c), Dot(x, y2, c);
  k = 0;
  for (int y = y1; y <= y2; ++y, ++k)
    if (k % 3 != 2) Dot(x1, y, c), Dot(x2, y, c);
}

// For each pixel row, finds where the row centre cy crosses every edge, including the closing edge
// from the last point to the first. The test (a.y <= cy) == (b.y <= cy) skips flat edges and
// counts a shared vertex once. Sorted crossings pair up; crossings 2.3 and 5.6 fill x = 2 to 5.
void TSketch::Shape(const std::vector<TDot>& pts, uint32_t c) {
  std::vector<double> xs;
  for (int y = 0; y < s_.height; ++y) {
    const double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const TDot a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= cy) == (b.y <= cy)) continue;
      xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = int(std::ceil(xs[i] - 0.5)); x + 0.5 < xs[i + 1]; ++x) Dot(x, y, c);
  }
}

// Scans the whole surface; Disc passes r0 = -1 so the centre pixel is included.
void TSketch::Ring(double cx, double cy, double r0, double r1, uint32_t c) {
  for (int y = 0; y < s_.height; ++y)
    for (int x = 0; x < s_.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d >= r0 && d <= r1) Dot(x, y, c);
    }
}

// atan2 gives -180 to 180 with y down; an angle below a0 is raised by 360, so a range such as 270
// to 360 also catches a pixel found at -90.
void TSketch::Arc(double cx, double cy, double r, double w, double a0, double a1, uint32_t c) {
  for (int y = 0; y < s_.height; ++y)
    for (int x = 0; x < s_.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d = std::hypot(dx, dy);
      double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
      if (a < a0) a += 360.0;
      if (std::fabs(d - r) <= w / 2 && a >= a0 && a <= a1) Dot(x, y, c);
    }
}

// Characters missing from the table, including lowercase and blanks, only advance the pen. The *at
// test rejects the terminating nul, which strchr finds for '\0'.
void TSketch::Text(int x, int y, std::string_view text, uint32_t c, int sx, int sy) {
  for (char ch : text) {
    const char* at = std::strchr(kGlyphChars, ch);
    if (ch != ' ' && at && *at) {
      const char* rows = kGlyphRows[at - kGlyphChars];
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (rows[3 * r + k] == '1') Box(x + k * sx, y + r * sy, x + (k + 1) * sx - 1, y + (r + 1) * sy - 1, c);
    }
    x += 4 * sx;
  }
}

// Four cells per character less the last gap: "OK" at sx 2 gives 2 * 4 * 2 - 2 = 14.
int TextWidth(std::string_view text, int sx) { return text.empty() ? 0 : int(text.size()) * 4 * sx - sx; }

// Rotation by the angle of (dx, dy) and scaling form one matrix; (1, 0) leaves the shape unturned.
std::vector<TDot> Turned(std::initializer_list<TDot> pts, int dx, int dy, double scale, double cx, double cy) {
  const double a = std::atan2(double(dy), double(dx));
  const double c = std::cos(a) * scale, s = std::sin(a) * scale;
  std::vector<TDot> out;
  for (TDot p : pts) out.push_back({cx + p.x * c - p.y * s, cy + p.x * s + p.y * c});
  return out;
}

// Diagonal arrows are drawn at 0.85 of the scale used for straight ones.
void Arrow(TSketch& k, int dx, int dy, uint32_t c, double scale, double cx, double cy) {
  const double fit = (dx != 0 && dy != 0) ? 0.85 * scale : scale;
  k.Shape(Turned({{-7, -2}, {0, -2}, {0, -6.5}, {7, 0}, {0, 6.5}, {0, 2}, {-7, 2}}, dx, dy, fit, cx, cy), c);
}

void Magnifier(TSketch& k) {
  k.Disc(6.5, 6.5, 4.5, kSky);
  k.Ring(6.5, 6.5, 4.0, 5.6, kDark);
  k.Shape({{10, 11}, {11, 10}, {15.5, 14.5}, {14.5, 15.5}}, kDark);
  k.Shape({{10, 12}, {12, 10}, {15.5, 13.5}, {13.5, 15.5}}, kDark);
}

// The turned corner is 3 x 3 pixels at the top right: a patch in the face colour, its two edges
// and the fold.
void Sheet(TSketch& k, int x1, int y1, int x2, int y2) {
  k.Box(x1, y1, x2, y2, kPaper);
  k.Frame(x1, y1, x2, y2, kDark);
  k.Box(x2 - 2, y1, x2, y1 + 2, kFace);
  k.Line(x2 - 3, y1, x2 - 3, y1 + 3, kDark);
  k.Line(x2 - 3, y1 + 3, x2, y1 + 3, kDark);
  k.Line(x2 - 3, y1, x2, y1 + 3, kDark);
}

void Floppy(TSketch& k) {
  k.Box(1, 1, 14, 14, kNavy);
  k.Box(4, 1, 11, 6, kWhite);
  k.Box(9, 2, 10, 5, kNavy);
  k.Box(3, 9, 12, 14, kFace);
  k.Line(4, 11, 11, 11, kGrey);
}

void Pencil(TSketch& k) {
  k.Shape({{8, 14}, {9, 11}, {14, 6}, {16, 8}, {11, 13}}, kYellow);
  k.Line(8, 15, 9, 14, kBlack);
}

// Integer division shares rows 3 to 12 among the stripes: three stripes get rows 3-5, 6-8 and
// 9-12.
void HorizontalFlag(TSketch& k, std::initializer_list<uint32_t> stripes) {
  const int n = int(stripes.size());
  int i = 0;
  for (uint32_t c : stripes) {
    k.Box(1, 3 + i * 10 / n, 14, 3 + (i + 1) * 10 / n - 1, c);
    ++i;
  }
  k.Frame(0, 2, 15, 13, kDark);
}

// Shares columns 1 to 14 the same way.
void VerticalFlag(TSketch& k, std::initializer_list<uint32_t> stripes) {
  const int n = int(stripes.size());
  int i = 0;
  for (uint32_t c : stripes) {
    k.Box(1 + i * 14 / n, 3, 1 + (i + 1) * 14 / n - 1, 12, c);
    ++i;
  }
  k.Frame(0, 2, 15, 13, kDark);
}

// The raster and dither dialogs: the engraver's tip, angle and lift, and
// dots of the rasters.
void Engraver(TSketch& k, double top, double tipY) {
  // The grey shape covers the left half of the dark one, shading one side of the V.
  k.Shape({{5, top}, {11, top}, {11, tipY - 4}, {8.5, tipY}, {7.5, tipY}, {5, tipY - 4}}, kDark);
  k.Shape({{5, top}, {8, top}, {8, tipY}, {7.5, tipY}, {5, tipY - 4}}, kGrey);
}

// A hill of the relief from x0 to x1 with its foot at y (top at y - h).
void Hill(TSketch& k, double x0, double x1, double y, double h, uint32_t c) {
  // The outline runs from the foot to a lower crest at 0.55 h, a dip at 0.4 h, the peak at 0.7 of
  // the width, and the other foot.
  const double w = x1 - x0;
  k.Shape({{x0, y}, {x0 + 0.3 * w, y - 0.55 * h}, {x0 + 0.45 * w, y - 0.4 * h}, {x0 + 0.7 * w, y - h}, {x1, y}}, c);
}

}  // namespace ui::icons
