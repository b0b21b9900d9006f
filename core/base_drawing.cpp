/*
 * Puts the program's drawing calls on a platform::Canvas held in DrawDC. Pen, brush, fonts and
 * palette live in globals; every setter updates its record and then pushes it to the canvas, so
 * InitDrawContext can apply the current state to a new canvas. Colour numbers map to palette
 * indices, fixed colours or system colours, and text is converted from the DOS character set
 * before it is drawn or measured. Every drawing call does nothing while DrawDC is null, and most
 * also do nothing while ScreenDCState is 0. Named bitmaps are kept in two case-insensitive stores
 * and may be drawn lazily by a maker on first load.
 */
#include "core/base_drawing.hpp"

#include "core/app_shell.hpp"
#include "core/bitmap_makers.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "core/dos_charset.hpp"

namespace core {

platform::Canvas* DrawDC = nullptr;
uint8_t ScreenDCState = 0;
int16_t CurrentColorNumber = 0;
// SetDrawMode uses this number instead of colour 12 in xor mode.
int16_t XorColorNumber = 257;
uint8_t DosCharConversion = 1;
// 246 entries, the start PaletteColorCount plus one.
TLogPalette PaletteData{0x300, 246, {}};
uint16_t PaletteColorCount = 245;
uint8_t ImageRampBase = 42;
TIndexedImageHeader IndexedImageHeader{};
TBitmapInfoHeader RgbImageHeader{40, 1, 1, 1, 32, 0, 0, 0, 0, 0, 0};
TViewportRect ViewportRect{};
int16_t ScreenMaxX = 0, ScreenMaxY = 0;
TPenRecord PenRecord{platform::kDashSolid, 0, 0};
TBrushRecord BrushRecord{platform::BrushStyle::Solid, 0};
platform::FontSpec GridFont{"Courier New", 16, 8, 500, true, 0};
platform::FontSpec LabelFont{"Arial", 14, 6, 600, false, 0};
platform::FontSpec SmallFont{"Tahoma", 14, 5, 500, false, 0};
platform::FontSpec CaptionFont{"Tahoma", 14, 5, 600, false, 0};

namespace {

using platform::Rgb;

// The classic Windows 2000 system colours, by COLOR_ index (number - 256).
constexpr std::array<uint32_t, 31> kSystemColors = {
    Rgb(212, 208, 200), Rgb(58, 110, 165),  Rgb(10, 36, 106),   Rgb(128, 128, 128), Rgb(212, 208, 200),
    Rgb(255, 255, 255), Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(255, 255, 255),
    Rgb(212, 208, 200), Rgb(212, 208, 200), Rgb(128, 128, 128), Rgb(10, 36, 106),   Rgb(255, 255, 255),
    Rgb(212, 208, 200), Rgb(128, 128, 128), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(212, 208, 200),
    Rgb(255, 255, 255), Rgb(64, 64, 64),    Rgb(212, 208, 200), Rgb(0, 0, 0),       Rgb(255, 255, 225),
    Rgb(181, 181, 181), Rgb(0, 0, 128),     Rgb(166, 202, 240), Rgb(192, 192, 192), Rgb(10, 36, 106),
    Rgb(212, 208, 200)};

// Tool and layer colours 1..14 as red, green, blue.
constexpr uint8_t kToolColors[14][3] = {{0, 0, 128},   {0, 128, 0},     {0, 128, 128}, {128, 0, 0}, {128, 0, 128},
                                        {128, 0, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},
                                        {0, 255, 255}, {255, 0, 0},     {255, 0, 255}, {255, 255, 0}};

// The canvas background colour that InitDrawContext sets.
constexpr int16_t kBackgroundColorNumber = 260;
constexpr uint32_t kReadoutBackground = Rgb(220, 220, 255);
constexpr int64_t kMaxRecolorPixels = 5160;  // larger bitmaps are drawn unchanged

// Fonts resolved for their descriptions, refetched when a description changes.
struct FontSlot {
  // The description last resolved and its font; FontFor fetches again only when the description
  // differs.
  platform::FontSpec fontSpec;
  std::shared_ptr<const platform::Font> font;
};
FontSlot gGridSlot, gLabelSlot, gSmallSlot, gCaptionSlot, gSizedSlot;

// A picture, or what draws it on its first use.
struct TStoredBitmap {
  platform::Surface picture;
  std::function<platform::Surface()> make;
};
// Names starting with '_' go to the program store, with the '_' removed; all other names go to the
// library store.
std::map<std::string, TStoredBitmap> gProgramBitmaps, gLibraryBitmaps;

// Per-thread scratch buffers. A reference returned from them stays valid only until the next call
// on the same thread.
thread_local std::string tText;
thread_local std::vector<platform::Point> tPoints;
thread_local std::vector<uint32_t> tRow;

const std::shared_ptr<const platform::Font>& FontFor(const platform::FontSpec& fontSpec, FontSlot& slot) {
  // Fetches only when the slot is empty or holds another description.
  if (!slot.font || !(slot.fontSpec == fontSpec)) {
    slot.fontSpec = fontSpec;
    slot.font = platform::GetFont(fontSpec);
  }
  return slot.font;
}

void SelectFont(const platform::FontSpec& fontSpec, FontSlot& slot) {
  if (DrawDC) DrawDC->SetFont(FontFor(fontSpec, slot));
}

void SelectGridFont() { SelectFont(GridFont, gGridSlot); }

platform::Pen PenOfRecord() {
  uint16_t dash = PenRecord.dash;
  // A pen wider than one pixel is always solid, as on the system the program was made for.
  if (PenRecord.width > 1 && dash != platform::kDashNone) dash = platform::kDashSolid;
  return {PenRecord.color, std::max<int>(PenRecord.width, 1), dash};
}

void SelectPen() {
  if (DrawDC) DrawDC->SetPen(PenOfRecord());
}

void SelectBrush() {
  if (DrawDC) DrawDC->SetBrush({BrushRecord.color, BrushRecord.style});
}

platform::Palette CanvasPalette() {
  platform::Palette p;
  // All 256 entries are copied, whatever entryCount says.
  for (size_t i = 0; i < 256; ++i) {
    const TPaletteEntry& e = PaletteData.entries[i];
    p.rgb[i] = Rgb(e.red, e.green, e.blue);
  }
  return p;
}

// Windows pen style numbers as dashes.
uint16_t DashOfPenStyle(int16_t style) {
  switch (style) {
    case 1: return platform::kDashDashed;
    case 2: return platform::kDashDotted;
    case 3: return platform::kDashDashDot;
    case 4: return platform::kDashDashDotDot;
    case 5: return platform::kDashNone;
    case 8: return 0xAAAA;  // alternate pixels
    default: return platform::kDashSolid;
  }
}

// Returns tText, which the next call on this thread overwrites.
const std::string& Converted(std::string_view s, bool convert) {
  tText.assign(s);
  if (convert) ConvertDosText(tText);
  return tText;
}

void TextAt(int16_t x, int16_t y, std::string_view s, bool convert) {
  if (!DrawDC) return;
  // Text is drawn 3 pixels above the given y.
  DrawDC->Text(x, int32_t(y) - 3, Converted(s, convert));
}

// Text in another font, then GridFont selected again.
void TextInFont(int16_t x, int16_t y, std::string_view s, const platform::FontSpec& fontSpec, FontSlot& slot) {
  if (!DrawDC) return;
  SelectFont(fontSpec, slot);
  TextAt(x, y, s, true);
  SelectGridFont();
}

int16_t WidthIn(std::string_view s, const platform::FontSpec& fontSpec, FontSlot& slot) {
  if (s.empty()) return 0;
  // An empty string returns 0 without fetching the font; wider texts are capped at 32767.
  return int16_t(std::min(FontFor(fontSpec, slot)->TextWidth(Converted(s, true)), 32767));
}

platform::FontSpec SizedLabelFont(int16_t width, int16_t height) {
  platform::FontSpec fontSpec = LabelFont;
  fontSpec.width = width;
  fontSpec.height = height;
  return fontSpec;
}

uint8_t UpperCp1252(uint8_t c) {
  // Example: 'a' becomes 'A' and 0xE4 becomes 0xC4; 0xF7 and 0xFF stay as they are.
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
  return c;
}

std::string ResourceKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = char(UpperCp1252(uint8_t(c)));
  return key;
}

TStoredBitmap& StoredBitmap(std::string_view name) {
  // name must not be empty; both registration calls check this.
  return name.front() == '_' ? gProgramBitmaps[ResourceKey(name.substr(1))] : gLibraryBitmaps[ResourceKey(name)];
}

const uint8_t* ImagePixels(const uint8_t* image, size_t size, int bytesPerPixel, int& w, int& h, size_t& stride) {
  if (!image || size < 4) return nullptr;
  // The first four bytes hold the width and height as little-endian 16-bit values.
  w = image[0] | image[1] << 8;
  h = image[2] | image[3] << 8;
  // Rows are padded to four bytes, e.g. width 3 at one byte per pixel gives stride 4. An image
  // whose rows do not fit after the four-byte head gives null.
  stride = (size_t(w) * size_t(bytesPerPixel) + 3) & ~size_t(3);
  if (stride * size_t(h) > size - 4) return nullptr;
  return image + 4;
}

template <typename PixelFn>
void DrawImageRows(int16_t x, int16_t y, const uint8_t* pixels, int w, int h, size_t stride, PixelFn pixel) {
  tRow.resize(size_t(w));
  for (int k = 0; k < h; ++k) {  // rows are stored bottom to top
    const uint8_t* src = pixels + size_t(k) * stride;
    for (int i = 0; i < w; ++i) tRow[size_t(i)] = pixel(src, i);
    // Row k of the data is drawn at y + h - 1 - k.
    DrawDC->PutPixels(x, int32_t(y) + h - 1 - k, tRow);
  }
}

}  // namespace

void InitDrawContext(platform::Canvas& canvas) {
  // entryCount follows PaletteColorCount, capped at 256. The new canvas then gets the palette and
  // the current pen, copy mode, brush, grid font and transparent background; DrawDC itself is not
  // set here.
  PaletteData.entryCount = uint16_t(std::min(PaletteColorCount + 1, 256));
  canvas.SetPalette(CanvasPalette());
  canvas.SetPen(PenOfRecord());
  canvas.SetRop(platform::Rop::Copy);
  canvas.SetBrush({BrushRecord.color, BrushRecord.style});
  canvas.SetFont(FontFor(GridFont, gGridSlot));
  canvas.SetBackgroundColor(ColorOfNumber(kBackgroundColorNumber));
  canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
}

void ResetBaseDrawingState() {
  DrawDC = nullptr;
  ScreenDCState = 0;
  CurrentColorNumber = 0;
  XorColorNumber = 257;
  DosCharConversion = 1;
  PaletteColorCount = 245;
  // Every palette entry is zeroed. The image colour table becomes a grey ramp again.
  PaletteData = {};
  PaletteData.version = 0x300;
  PaletteData.entryCount = uint16_t(PaletteColorCount + 1);
  ImageRampBase = 42;
  InitImageColorTable();
  RgbImageHeader = {40, 1, 1, 1, 32, 0, 0, 0, 0, 0, 0};
  ViewportRect = {};
  ScreenMaxX = ScreenMaxY = 0;
  PenRecord = {platform::kDashSolid, 0, 0};
  BrushRecord = {platform::BrushStyle::Solid, 0};
  GridFont = {"Courier New", 16, 8, 500, true, 0};
  LabelFont = {"Arial", 14, 6, 600, false, 0};
  SmallFont = {"Tahoma", 14, 5, 500, false, 0};
  CaptionFont = {"Tahoma", 14, 5, 600, false, 0};
  gGridSlot = gLabelSlot = gSmallSlot = gCaptionSlot = gSizedSlot = {};
}

// ---- Colours and modes -----------------------------------------------------

uint32_t ColorOfNumber(int16_t n) {
  // 0 to 255 are palette indices. The fixed numbers are checked before the system table, so 260
  // gives the fixed grey, not system colour 4. Numbers 256 to 286 give system colours.
  if (n >= 0 && n <= 255) return platform::PaletteIndex(uint8_t(n));
  switch (n) {
    case 260: return Rgb(208, 208, 208);
    case 261: return Rgb(255, 255, 255);
    case 272: return Rgb(127, 127, 127);
    case 274: return Rgb(0, 0, 0);
    case 509: return Rgb(220, 220, 220);
    case 510: return Rgb(192, 192, 200);
    case 511: return Rgb(235, 235, 235);
    case 512: return Rgb(24, 160, 238);
    default: break;
  }
  if (n >= 256 && n - 256 < int(kSystemColors.size())) return kSystemColors[size_t(n - 256)];
  return 0;  // no such system colour: black
}

int32_t RgbOfColorNumber(int16_t n) {
  int i = n;
  // 15 to 28 and 29 to 31 fold onto 1 to 14, e.g. 20 gives 6 and 30 gives 2; anything else gives
  // 0. Red goes in the low byte.
  if (i >= 29 && i <= 31) i -= 28;
  else if (i >= 15 && i <= 28) i -= 14;
  if (i < 1 || i > 14) return 0;
  const uint8_t* c = kToolColors[i - 1];
  return int32_t(c[0] | c[1] << 8 | c[2] << 16);
}

void SetDrawColor(int16_t n) {
  // While ScreenDCState is 0, neither the colour number nor the pen changes; SetPenColor below has
  // no such check.
  if (ScreenDCState == 0) return;
  CurrentColorNumber = n;
  PenRecord.color = ColorOfNumber(n);
  SelectPen();
  if (DrawDC) DrawDC->SetTextColor(PenRecord.color);
}

void SetPenColor(int16_t n) {
  PenRecord.color = ColorOfNumber(n);
  SelectPen();
}

void SetPenRGB(uint32_t rgb) {
  PenRecord.color = rgb & platform::kRgbMask;
  SelectPen();
}

void SetDrawColorRGB(uint32_t rgb) {
  if (ScreenDCState == 0) return;
  SetPenRGB(rgb);
  if (DrawDC) DrawDC->SetTextColor(rgb & platform::kRgbMask);
}

int16_t CurrentDrawColor() { return CurrentColorNumber; }

void SetRasterOp(int16_t rop) {
  // Like the system call, an unknown code leaves the raster op as it was.
  if (DrawDC && rop >= 1 && rop <= 16) DrawDC->SetRop(platform::Rop(rop));
}

void SetCopyMode() { SetRasterOp(int16_t(platform::Rop::Copy)); }

void SetDrawMode(int16_t rop, int16_t colour) {
  // Only xor with colour 12 uses XorColorNumber; every other pair passes through.
  if (rop == int16_t(platform::Rop::Xor) && colour == 12) colour = XorColorNumber;
  SetDrawColor(colour);
  SetRasterOp(rop);
}

void SetFillStyle(int16_t style, int16_t colour) {
  SetDrawColor(colour);
  SetCopyMode();
  BrushRecord.color = ColorOfNumber(colour);
  // Styles 3 and 8 hatch; every other style fills solid.
  BrushRecord.style = style == 3   ? platform::BrushStyle::DiagonalUp
                      : style == 8 ? platform::BrushStyle::DiagonalCross
                                   : platform::BrushStyle::Solid;
  SelectBrush();
}

uint16_t DashOfLineStyle(int16_t style, uint16_t pattern) {
  switch (style) {
    case 0: return platform::kDashSolid;
    case 1: return platform::kDashDotted;
    // Style 4 carries a user pattern. Known masks map to the platform's dashes, and any other mask
    // is used as the pen's dash mask.
    case 4:
      switch (pattern) {
        case 0x3333:
        case 0x7777: return platform::kDashDotted;
        case 0x7070: return platform::kDashDashed;
        case 0xF18F: return platform::kDashDashDot;
        case 0xFFFF: return platform::kDashSolid;
        default: return pattern;  // taken as the pen's own dash mask
      }
    default: return DashOfPenStyle(style);
  }
}

void SetLineStyle(int16_t style, uint16_t pattern, int16_t width) {
  PenRecord.dash = DashOfLineStyle(style, pattern);
  PenRecord.width = width;
  // The pen colour is taken again from CurrentColorNumber.
  PenRecord.color = ColorOfNumber(CurrentColorNumber);
  SelectPen();
}

void SetTextAlignment(int16_t horizontal, int16_t vertical) {
  if (!DrawDC) return;
  using platform::HAlign, platform::VAlign;
  // Horizontal 1 is centre and 2 is right, anything else left; vertical 0 is bottom and 1
  // baseline, anything else top.
  const HAlign h = horizontal == 1 ? HAlign::Center : horizontal == 2 ? HAlign::Right : HAlign::Left;
  const VAlign v = vertical == 0 ? VAlign::Bottom : vertical == 1 ? VAlign::Baseline : VAlign::Top;
  DrawDC->SetTextAlign(h, v);
}

void SetTextDirection(int16_t /*font*/, int16_t escapement) {
  // Only the grid font's escapement changes; the font argument is unused.
  GridFont.escapement = escapement;
  SelectGridFont();
}

// ---- Shapes ----------------------------------------------------------------

void ScreenMoveTo(int16_t x, int16_t y) {
  if (DrawDC) DrawDC->MoveTo(x, y);
}

void ScreenLineTo(int16_t x, int16_t y) {
  if (DrawDC) DrawDC->LineTo(x, y);
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!DrawDC) return;
  DrawDC->MoveTo(x1, y1);
  DrawDC->LineTo(x2, y2);
}

void DrawRectOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!DrawDC) return;
  // The current position is put back afterwards, so a following LineTo starts where it would have
  // without the outline.
  const platform::Point kept = DrawDC->CurrentPosition();
  // One chain of the four sides: the same pixels as four lines, one clip
  // test (writers mark every point of a path with a small square).
  const platform::Point corners[] = {{x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  DrawDC->MoveTo(x1, y1);
  DrawDC->LinesTo(corners);
  DrawDC->MoveTo(kept.x, kept.y);
}

void DrawPolygon(int32_t count, const platform::Point* points) {
  // Fewer than two points draw nothing.
  if (DrawDC && points && count >= 2) DrawDC->Polygon({points, size_t(count)});
}

void DrawPolygon(int32_t count, const int32_t* xy) {
  if (!xy || count < 2) return;
  tPoints.resize(size_t(count));
  // xy holds count x, y pairs, so 2 * count values.
  for (int32_t i = 0; i < count; ++i) tPoints[size_t(i)] = {xy[2 * i], xy[2 * i + 1]};
  DrawPolygon(count, tPoints.data());
}

void DrawPolyline(int32_t count, const platform::Point* points) {
  if (DrawDC && points && count >= 2) DrawDC->Polyline({points, size_t(count)});
}

void DrawPolyline(int32_t count, const int32_t* xy) {
  if (!xy || count < 2) return;
  tPoints.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) tPoints[size_t(i)] = {xy[2 * i], xy[2 * i + 1]};
  DrawPolyline(count, tPoints.data());
}

void DrawFilledRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!DrawDC) return;
  // A single-point rectangle is drawn as one pixel in the current colour.
  if (x1 == x2 && y1 == y2) {
    DrawDC->SetPixel(x1, y1, ColorOfNumber(CurrentColorNumber));
    return;
  }
  // Corners are inclusive, so the right and bottom edges get one pixel added.
  DrawDC->Rectangle({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
}

void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb) {
  // Pen and brush are left at rgb afterwards, and the raster op at copy.
  SetPenRGB(rgb);
  SetCopyMode();
  BrushRecord = {platform::BrushStyle::Solid, rgb & platform::kRgbMask};
  SelectBrush();
  if (DrawDC)
    DrawDC->Rectangle({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
}

void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // A viewport larger than the screen is recorded as all -1, but the clip and origin are still
  // set.
  if (x2 - x1 > ScreenMaxX || y2 - y1 > ScreenMaxY)
    ViewportRect = {-1, -1, -1, -1};
  else
    ViewportRect = {x1, y1, x2, y2};
  if (!DrawDC) return;
  // The clip's right and bottom are exclusive, hence the one added.
  DrawDC->SetClip({x1, y1, int32_t(x2) + 1, int32_t(y2) + 1});
  DrawDC->SetOrigin(x1, y1);
}

void SetViewportToScreen() { SetViewport(0, 0, ScreenMaxX, ScreenMaxY); }

void SetViewportToView() {
  SetViewport(ViewWindow.left, ViewWindow.top, ViewWindow.right, ViewWindow.bottom);
}

// ---- Text --------------------------------------------------------------------

void DrawCharXY(int16_t x, int16_t y, uint8_t c) {
  const char s[1] = {char(c)};
  TextAt(x, y, std::string_view(s, 1), true);
}

void DrawTextXY(int16_t x, int16_t y, std::string_view s) { TextAt(x, y, s, true); }

void DrawTextXYRaw(int16_t x, int16_t y, std::string_view s) { TextAt(x, y, s, false); }

void DrawLabelText(int16_t x, int16_t y, std::string_view s) { TextInFont(x, y, s, LabelFont, gLabelSlot); }

void DrawLabelTextSized(int16_t x, int16_t y, std::string_view s, int16_t width, int16_t height) {
  TextInFont(x, y, s, SizedLabelFont(width, height), gSizedSlot);
}

void DrawSmallText(int16_t x, int16_t y, std::string_view s) { TextInFont(x, y, s, SmallFont, gSmallSlot); }

void DrawCaptionText(int16_t x, int16_t y, std::string_view s) { TextInFont(x, y, s, CaptionFont, gCaptionSlot); }

void DrawReadoutText(int16_t x, int16_t y, std::string_view s) {
  if (!DrawDC) return;
  DrawDC->SetBackgroundColor(kReadoutBackground);
  DrawDC->SetBackgroundMode(platform::BackgroundMode::Opaque);
  TextInFont(x, y, s, SmallFont, gSmallSlot);
  DrawDC->SetBackgroundMode(platform::BackgroundMode::Transparent);
}

int16_t LabelTextWidth(std::string_view s) { return WidthIn(s, LabelFont, gLabelSlot); }

int16_t LabelTextWidthSized(std::string_view s, int16_t width, int16_t height) {
  return WidthIn(s, SizedLabelFont(width, height), gSizedSlot);
}

int16_t SmallTextWidth(std::string_view s) { return WidthIn(s, SmallFont, gSmallSlot); }

int16_t CurrentFontTextWidth(std::string_view s) {
  if (!DrawDC || s.empty()) return 0;
  return int16_t(std::min(DrawDC->TextWidth(Converted(s, true)), 32767));
}

void ConvertDosText(std::string& s) {
  if (!DosCharConversion) return;
  for (char& c : s) c = char(DosToWinChar(uint8_t(c)));
}

void DosTextToZ(std::string& s) {
  ConvertDosText(s);
  s.push_back('\0');
}

void ShortToZ(std::string& s) { s.push_back('\0'); }

void CopyZeroTerminatedText(const char* src, std::string& s) {
  s.clear();
  if (!src) return;
  // At most 255 characters are copied.
  for (size_t i = 0; i < 255 && src[i] != '\0'; ++i) s.push_back(src[i]);
}

// ---- Screen areas, images and palette --------------------------------------

TBitmap CopyScreenToBitmap(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (ScreenDCState == 0 || !DrawDC) return nullptr;
  // Corners are inclusive, e.g. x1 10 and x2 19 give width 10.
  const int32_t w = std::abs(int32_t(x2) + 1 - x1), h = std::abs(int32_t(y2) + 1 - y1);
  return std::make_unique<platform::Surface>(DrawDC->CopyOut(x1, y1, w, h));
}

void PutBitmap(int16_t x, int16_t y, const TBitmap& bitmap) {
  if (ScreenDCState == 0 || !DrawDC || !bitmap) return;
  DrawDC->Blit(x, y, bitmap->width, bitmap->height, *bitmap, 0, 0, platform::kSrcCopy);
}

void PutBitmapAndFree(int16_t x, int16_t y, TBitmap& bitmap) {
  // While ScreenDCState is 0 the bitmap is kept, not freed.
  if (ScreenDCState == 0) return;
  PutBitmap(x, y, bitmap);
  bitmap.reset();
}

void DrawIndexedImage(int16_t x, int16_t y, const uint8_t* image, size_t size) {
  if (ScreenDCState == 0 || !DrawDC) return;
  int w = 0, h = 0;
  size_t stride = 0;
  const uint8_t* px = ImagePixels(image, size, 1, w, h, stride);
  if (!px) return;
  // The header's size follows the last image drawn.
  IndexedImageHeader.header.width = w;
  IndexedImageHeader.header.height = h;
  // The pixels of the 256 indices first: a relief drawn to the view is
  // hundreds of thousands of pixels.
  std::array<uint32_t, 256> colours;
  const TRgbQuad* table = IndexedImageHeader.colors;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = Rgb(table[i].red, table[i].green, table[i].blue);
  DrawImageRows(x, y, px, w, h, stride, [&colours](const uint8_t* row, int i) { return colours[row[i]]; });
}

void DrawRgbImage(int16_t x, int16_t y, const uint8_t* image, size_t size) {
  if (ScreenDCState == 0 || !DrawDC) return;
  int w = 0, h = 0;
  size_t stride = 0;
  const uint8_t* px = ImagePixels(image, size, 4, w, h, stride);
  if (!px) return;
  DrawImageRows(x, y, px, w, h, stride, [](const uint8_t* row, int i) {
    const uint8_t* p = row + 4 * i;
    // Each pixel is stored as blue, green, red, then an unused byte.
    return Rgb(p[2], p[1], p[0]);
  });
}

void DrawPixelRGB(int16_t x, int16_t y, uint32_t value) {
  if (ScreenDCState == 0 || !DrawDC) return;
  DrawDC->SetPixel(x, y, value & platform::kRgbMask);
}

// Example: level 128 gives 0x808080.
void DrawGreyPixel(int16_t x, int16_t y, uint8_t level) { DrawPixelRGB(x, y, uint32_t(level) * 0x010101u); }

int16_t PixelPaletteIndex(int16_t x, int16_t y) {
  if (!DrawDC) return 0;
  const uint32_t c = DrawDC->Pixel(x, y);
  // An unreadable pixel gives index 0.
  if (c == platform::kInvalidColor) return 0;
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  const int n = std::clamp<int>(PaletteData.entryCount, 1, 256);
  int best = 0;
  int bestDist = INT32_MAX;
  for (int i = 0; i < n; ++i) {
    const TPaletteEntry& e = PaletteData.entries[i];
    const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
    const int d = dr * dr + dg * dg + db * db;
    // Picks the nearest entry by squared RGB distance; on a tie the lower index wins.
    if (d < bestDist) bestDist = d, best = i;
  }
  return int16_t(best);
}

void SetPaletteColors(const uint8_t* rgb, int16_t first, int16_t count) {
  if (!rgb) return;
  for (int k = 0; k < count; ++k) {
    const int i = first + k;
    // Indices outside 0 to 255 are skipped, but their source colours are still stepped over.
    if (i < 0 || i > 255) continue;
    const uint8_t* c = rgb + 3 * size_t(k);
    PaletteData.entries[i] = {c[0], c[1], c[2], kPaletteReserved};
    // The image colour table is shifted by ten, e.g. palette index 0 goes to colors[10]; indices
    // above 245 are not mirrored there.
    if (i + 10 <= 255) IndexedImageHeader.colors[i + 10] = {c[2], c[1], c[0], 0};
  }
  // entryCount comes from PaletteColorCount, not from first and count.
  PaletteData.entryCount = uint16_t(std::min(PaletteColorCount + 1, 256));
  if (DrawDC) DrawDC->SetPalette(CanvasPalette());
}

int ReadPaletteEntries(const TLogPalette& palette, int16_t first, int16_t count, TPaletteEntry* entries) {
  const int n = std::min<int>(palette.entryCount, 256);
  // A null entries pointer asks only for the number of entries available.
  if (!entries) return n;
  if (first < 0 || first >= n || count <= 0) return 0;
  // Copies no more than the palette holds from first on.
  const int m = std::min<int>(count, n - first);
  std::copy_n(palette.entries + first, m, entries);
  return m;
}

int ReadScreenPaletteEntries(int16_t first, int16_t count, TPaletteEntry* entries) {
  return ReadPaletteEntries(PaletteData, first, count, entries);
}

void InitImageColorTable() {
  IndexedImageHeader = {};
  IndexedImageHeader.header = {40, 200, 1, 1, 8, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) IndexedImageHeader.colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

// Both factors are widened first, so the product cannot overflow 32 bits.
int64_t LongProduct(int32_t a, int32_t b) { return int64_t(a) * int64_t(b); }

// ---- Bitmap resources --------------------------------------------------------

void RegisterBitmapResource(std::string_view name, platform::Surface bitmap) {
  // A name registered again replaces the earlier picture or maker.
  if (!name.empty()) StoredBitmap(name) = TStoredBitmap{std::move(bitmap), {}};
}

void RegisterBitmapMaker(std::string_view name, std::function<platform::Surface()> make) {
  if (!name.empty()) StoredBitmap(name) = TStoredBitmap{{}, std::move(make)};
}

void ClearBitmapResources() {
  gProgramBitmaps.clear();
  gLibraryBitmaps.clear();
}

TBitmap LoadBitmapResource(std::string_view name) {
  std::string n(name);
  // The name is converted from DOS before the lookup, unlike in the registration calls.
  ConvertDosText(n);
  if (n.empty()) return nullptr;
  const bool own = n.front() == '_';
  auto& store = own ? gProgramBitmaps : gLibraryBitmaps;
  const auto it = store.find(ResourceKey(own ? std::string_view(n).substr(1) : std::string_view(n)));
  if (it == store.end()) return nullptr;
  TStoredBitmap& stored = it->second;
  // The maker runs only on the first load and its picture is kept. Each load returns a new copy of
  // the picture.
  if (stored.make) {
    stored.picture = stored.make();
    stored.make = nullptr;
  }
  return std::make_unique<platform::Surface>(stored.picture);
}

void BlitBitmapAndFree(TBitmap& bitmap, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t rop) {
  if (!bitmap) return;
  // The bitmap is freed even when nothing was drawn.
  if (ScreenDCState != 0 && DrawDC) DrawDC->Blit(x, y, width, height, *bitmap, 0, 0, rop);
  bitmap.reset();
}

void DrawBitmapResource(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view name, uint32_t rop) {
  TBitmap b = LoadBitmapResource(name);
  BlitBitmapAndFree(b, x, y, width, height, rop);
}

void DrawRecoloredBitmap(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view name,
                         uint32_t from, uint32_t to) {
  if (ScreenDCState == 0 || !DrawDC) return;
  TBitmap loaded = LoadBitmapResource(name);
  if (!loaded) return;
  // The resource is copied into a surface of the requested size, and negative sizes become 0.
  platform::Surface copy(std::max<int>(width, 0), std::max<int>(height, 0), 0);
  platform::Canvas(copy).Blit(0, 0, copy.width, copy.height, *loaded, 0, 0, platform::kSrcCopy);
  loaded.reset();
  // Only small copies are recoloured, e.g. 64 × 64 = 4096 pixels are, 80 × 80 = 6400 are not.
  if (int64_t(copy.width) * copy.height <= kMaxRecolorPixels)
    std::replace(copy.px.begin(), copy.px.end(), from, to & platform::kRgbMask);
  DrawDC->Blit(x, y, copy.width, copy.height, copy, 0, 0, platform::kSrcCopy);
}

}  // namespace core
