#pragma once
// The drawing kit of the bitmap store: a small sketch surface with strokes,
// filled shapes, arcs and a 3 x 5 letter face, the program's named colours,
// and the parts that many pictures share (arrows, sheets, the engraver ...).
//
// Every picture of the store is a recipe: a keyword, a size and a function
// that draws on a silver sketch. Pictures of one family (relief commands,
// layer commands, NC programs ...) first get their family's part, drawn by
// one function, and draw their own content around it without touching it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/surface.hpp"

namespace ui::icons {

// Coordinates are pixels; a filled shape covers the pixels whose centres lie
// inside it, so (0, 0)-(16, 16) covers a whole 16 x 16 icon.
struct TDot {
  double x, y;
};

inline constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kNavy = 0x1E3C64, kBlue = 0x2860B0,
                          kSky = 0xA8C8F0, kRed = 0xC02020, kDarkRed = 0x901818, kGreen = 0x208A30,
                          kYellow = 0xF0C830, kGold = 0xFFCC00, kGrey = 0x808080, kDark = 0x404040,
                          kPaper = 0xF8F8F0, kBrass = 0xD8B050, kOrange = 0xE07820, kFace = 0xC0C0C8,
                          kStatusBack = 0xDCDCFF, kLightGrey = 0xE0E0E0, kBrown = 0x8A5A2B,
                          kPurple = 0x7A3FA0, kTeal = 0x16807F, kLime = 0x70C040, kPink = 0xF0A0C0;

class TSketch {
 public:
  TSketch(int w, int h, uint32_t back) : s_(w, h, back) {}

  int Width() const { return s_.width; }
  int Height() const { return s_.height; }
  uint32_t At(int x, int y) const { return s_.At(x, y); }
  void Dot(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < s_.width && y < s_.height) s_.Row(y)[x] = c;
  }
  void Box(int x1, int y1, int x2, int y2, uint32_t c);    // corners included
  void Frame(int x1, int y1, int x2, int y2, uint32_t c);  // the outline of Box
  void Line(int x1, int y1, int x2, int y2, uint32_t c);   // both ends drawn
  void Dashed(int x1, int y1, int x2, int y2, uint32_t c);  // a frame of 2-on, 1-off dashes
  void Shape(std::initializer_list<TDot> pts, uint32_t c) { Shape(std::vector<TDot>(pts), c); }
  void Shape(const std::vector<TDot>& pts, uint32_t c);  // even-odd fill at pixel centres
  // Pixels whose centres lie between radius r0 and r1 of (cx, cy).
  void Ring(double cx, double cy, double r0, double r1, uint32_t c);
  void Disc(double cx, double cy, double r, uint32_t c) { Ring(cx, cy, -1, r, c); }
  // An arc of width w along radius r from angle a0 to a1 (degrees, 0 = right, clockwise on screen).
  void Arc(double cx, double cy, double r, double w, double a0, double a1, uint32_t c);
  // Text in the 3 x 5 letters (A-Z, 0-9, "?+-"), each cell sx x sy pixels, one cell apart.
  void Text(int x, int y, std::string_view text, uint32_t c, int sx = 1, int sy = 1);
  platform::Surface Take() { return std::move(s_); }

 private:
  platform::Surface s_;
};

int TextWidth(std::string_view text, int sx);

// A shape given around (0, 0), turned to point along (dx, dy), scaled and
// moved to (cx, cy).
std::vector<TDot> Turned(std::initializer_list<TDot> pts, int dx, int dy, double scale, double cx, double cy);
// A thick arrow through (cx, cy), pointing right when unturned.
void Arrow(TSketch& k, int dx, int dy, uint32_t c, double scale = 1.0, double cx = 8, double cy = 8);
void Magnifier(TSketch& k);
// A sheet of paper with a turned corner.
void Sheet(TSketch& k, int x1, int y1, int x2, int y2);
void Floppy(TSketch& k);
void Pencil(TSketch& k);
// Flags of stripes, top first or left first, on rows 2..13.
void HorizontalFlag(TSketch& k, std::initializer_list<uint32_t> stripes);
void VerticalFlag(TSketch& k, std::initializer_list<uint32_t> stripes);
// The engraver's V tip from top down to tipY.
void Engraver(TSketch& k, double top, double tipY);
// A hill of the relief from x0 to x1 with its foot at y (top at y - h).
void Hill(TSketch& k, double x0, double x1, double y, double h, uint32_t c);

// Pictures of the toolkit that other pictures build on.
void DrawZoom(TSketch& k, char sign);
void DrawCancel(TSketch& k);
void DrawOk(TSketch& k);
void DrawCheckBox(TSketch& k, bool ticked);
void DrawSliders(TSketch& k);
void DrawQuestion(TSketch& k, uint32_t disc, uint32_t ink);
void DrawHelpBook(TSketch& k);
void DrawNewPage(TSketch& k);
void DrawSignPlate(TSketch& k);
void DrawStamp(TSketch& k);
void DrawRelief(TSketch& k);
void DrawFolder(TSketch& k);
void DrawMoveCross(TSketch& k);
void DrawCurvedArrow(TSketch& k, bool back);
void DrawExport(TSketch& k);
void DrawPrinter(TSketch& k);
void DrawGlobe(TSketch& k);
void DrawDotGrid(TSketch& k, double radius);
void DrawRasterMethod(TSketch& k);
void DrawDitherPattern(TSketch& k);
void DrawCellGrid(TSketch& k, int cell);
void DrawMirror(TSketch& k, bool inX);
void DrawQuarterTurn(TSketch& k, bool plus);
void DrawSizeXY(TSketch& k);

// A family's shared part: drawn first on every member's picture; members
// leave its pixels as they are.
struct TIconFamily {
  const char* name;
  void (*part)(TSketch&);
};

struct TPictureRecipe {
  const char* keyword;  // in the spelling it is named with ("_" where it belongs)
  int16_t width, height;
  std::function<void(TSketch&)> draw;
  const TIconFamily* family = nullptr;
};
using TRecipeList = std::vector<TPictureRecipe>;

// The recipes, by the part of the program whose commands they picture.
void AddToolkitIcons(TRecipeList& out);     // buttons, marks, flags, status, wizard, raster dialogs
void AddDrawingIcons(TRecipeList& out);     // drawing elements, points and corners, dimensions
void AddEditIcons(TRecipeList& out);        // selection, moving and copying, layers, clipboard
void AddPathIcons(TRecipeList& out);        // tool paths, cutter offsets, drilling, bridges, machine
void AddTextIcons(TRecipeList& out);        // text lines, fonts, characters, scales, signs
void AddReliefIcons(TRecipeList& out);      // relief operations, surfaces, photo methods
void AddProjectionIcons(TRecipeList& out);  // relief shapes, 3D projections, positions in space
void AddFileIcons(TRecipeList& out);        // files, formats, projects, program, help, scanning

}  // namespace ui::icons
