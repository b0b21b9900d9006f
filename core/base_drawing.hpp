#pragma once
// The program's base drawing layer: every pixel goes through here onto
// `DrawDC`. Colours by number (palette entries 0..255, fixed colours, system
// colours), one current pen, brush and font, raster ops, lines, rectangles,
// bars, polygons, text in the four screen fonts, screen areas saved as
// bitmaps, 8-bit and 32-bit images, the palette and bitmap resources.
//
// Coordinates are client pixels. RGB values passed in and out of the drawing
// calls are 0x00RRGGBB, as the screen's pixels; colour values stored in files
// (`RgbOfColorNumber`) keep red in the low byte.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/fonts.hpp"
#include "platform/surface.hpp"

namespace core {

// A bitmap compatible with the screen; empty = handle 0.
using TBitmap = std::unique_ptr<platform::Surface>;

#pragma pack(push, 1)
struct TPaletteEntry {
  uint8_t red, green, blue, flags;
};
static_assert(sizeof(TPaletteEntry) == 4);

// The logical palette record: version 0x300, entry count, entries.
struct TLogPalette {
  uint16_t version;
  uint16_t entryCount;  // PaletteColorCount + 1
  TPaletteEntry entries[256];
};
static_assert(sizeof(TLogPalette) == 1028);

struct TBitmapInfoHeader {
  uint32_t size;  // 40
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, sizeImage;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed, clrImportant;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

struct TRgbQuad {
  uint8_t blue, green, red, reserved;
};

struct TIndexedImageHeader {
  TBitmapInfoHeader header;
  TRgbQuad colors[256];
};
static_assert(sizeof(TIndexedImageHeader) == 1064);
#pragma pack(pop)

// left, top, right, bottom; corners included.
struct TViewportRect {
  int16_t left, top, right, bottom;
};

inline constexpr uint8_t kPaletteReserved = 0x01;  // PC_RESERVED: the entry may be animated

// ---- State -----------------------------------------------------------------
extern platform::Canvas* DrawDC;  // where everything draws; nullptr = nowhere
extern uint8_t ScreenDCState;     // 0 none acquired, 2 the screen's, 1 released
extern int16_t CurrentColorNumber;
extern int16_t XorColorNumber;    // used for colour 12 in XOR mode; 257 at start
extern uint8_t DosCharConversion; // text output converts DOS characters when not 0
extern TLogPalette PaletteData;
extern uint16_t PaletteColorCount;  // 245 at start
extern uint8_t ImageRampBase;       // 42: colour-table index of palette entry 32
extern TIndexedImageHeader IndexedImageHeader;
extern TBitmapInfoHeader RgbImageHeader;
extern TViewportRect ViewportRect;  // last viewport; all -1 when it was larger than the screen
extern int16_t ScreenMaxX, ScreenMaxY;  // client width - 1 and height - 1 (set by the layout)

// Pen and brush records the current pen and brush are made from.
struct TPenRecord {
  uint16_t dash;   // platform dash mask (kDashSolid ...)
  int16_t width;   // pixels; 0 = 1
  uint32_t color;  // drawing colour (ColorOfNumber or 0x00RRGGBB)
};
struct TBrushRecord {
  platform::BrushStyle style;
  uint32_t color;
};
extern TPenRecord PenRecord;
extern TBrushRecord BrushRecord;

// The four fonts of the main window; GridFont is selected between calls.
extern platform::FontSpec GridFont, LabelFont, SmallFont, CaptionFont;


// What acquiring the screen context selects into it: palette, pen and brush
// from their records, copy mode, GridFont, background colour 260, transparent.
void InitDrawContext(platform::Canvas& canvas);
void ResetBaseDrawingState();

// ---- Colours and modes -----------------------------------------------------
uint32_t ColorOfNumber(int16_t n);     // screen colour of a colour number (palette-relative for 0..255)
int32_t RgbOfColorNumber(int16_t n);   // tool/layer colour, red in the low byte (file order)
constexpr uint32_t FileRgbToRgb(int32_t v) {
  return (uint32_t(v) & 0xFF) << 16 | (uint32_t(v) & 0xFF00) | (uint32_t(v) >> 16 & 0xFF);
}

void SetDrawColor(int16_t n);
void SetPenColor(int16_t n);
void SetPenRGB(uint32_t rgb);
void SetDrawColorRGB(uint32_t rgb);
int16_t CurrentDrawColor();
void SetRasterOp(int16_t rop);  // 13 copy, 7 XOR, 6 invert (any of 1..16)
void SetCopyMode();
void SetDrawMode(int16_t rop, int16_t colour);
void SetFillStyle(int16_t style, int16_t colour);  // 3 right-rising hatch, 8 cross hatch, else solid
void SetLineStyle(int16_t style, uint16_t pattern, int16_t width);
uint16_t DashOfLineStyle(int16_t style, uint16_t pattern);  // the pen's dash for SetLineStyle's arguments
void SetTextAlignment(int16_t horizontal, int16_t vertical);
void SetTextDirection(int16_t font, int16_t escapement);

// ---- Shapes ----------------------------------------------------------------
void ScreenMoveTo(int16_t x, int16_t y);
void ScreenLineTo(int16_t x, int16_t y);  // end pixel not drawn
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRectOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawPolygon(int32_t count, const platform::Point* points);
void DrawPolygon(int32_t count, const int32_t* xy);  // x, y pairs
void DrawPolyline(int32_t count, const platform::Point* points);
void DrawPolyline(int32_t count, const int32_t* xy);
void DrawFilledRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb);
void SetViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetViewportToScreen();
void SetViewportToView();

// ---- Text (drawn at (x, y - 3)); strings are DOS code page bytes -----------
void DrawCharXY(int16_t x, int16_t y, uint8_t c);
void DrawTextXY(int16_t x, int16_t y, std::string_view s);
void DrawTextXYRaw(int16_t x, int16_t y, std::string_view s);
void DrawLabelText(int16_t x, int16_t y, std::string_view s);
void DrawLabelTextSized(int16_t x, int16_t y, std::string_view s, int16_t width, int16_t height);
void DrawSmallText(int16_t x, int16_t y, std::string_view s);
void DrawCaptionText(int16_t x, int16_t y, std::string_view s);
void DrawReadoutText(int16_t x, int16_t y, std::string_view s);
int16_t LabelTextWidth(std::string_view s);
int16_t LabelTextWidthSized(std::string_view s, int16_t width, int16_t height);
int16_t SmallTextWidth(std::string_view s);
int16_t CurrentFontTextWidth(std::string_view s);

void ConvertDosText(std::string& s);
void DosTextToZ(std::string& s);  // converts and appends a zero character
void ShortToZ(std::string& s);    // only appends it
void CopyZeroTerminatedText(const char* src, std::string& s);  // up to the zero, at most 255

// ---- Screen areas, images and palette --------------------------------------
TBitmap CopyScreenToBitmap(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutBitmap(int16_t x, int16_t y, const TBitmap& bitmap);
void PutBitmapAndFree(int16_t x, int16_t y, TBitmap& bitmap);
// Image records: u16 width, u16 height, rows bottom to top. 8-bit: one index
// into IndexedImageHeader's colour table per pixel, rows padded to 4 bytes.
// 32-bit: blue, green, red, unused per pixel. `size` bounds the record.
void DrawIndexedImage(int16_t x, int16_t y, const uint8_t* image, size_t size);
void DrawRgbImage(int16_t x, int16_t y, const uint8_t* image, size_t size);
void DrawPixelRGB(int16_t x, int16_t y, uint32_t value);  // value 0x00RRGGBB
void DrawGreyPixel(int16_t x, int16_t y, uint8_t level);
int16_t PixelPaletteIndex(int16_t x, int16_t y);
void SetPaletteColors(const uint8_t* rgb, int16_t first, int16_t count);
int ReadPaletteEntries(const TLogPalette& palette, int16_t first, int16_t count, TPaletteEntry* entries);
int ReadScreenPaletteEntries(int16_t first, int16_t count, TPaletteEntry* entries);
void InitImageColorTable();
int64_t LongProduct(int32_t a, int32_t b);

// ---- Bitmap resources ------------------------------------------------------
// Keyword as the program names it: a leading "_" for the program's own
// bitmaps, none for the resource library's. Looked up without regard to case.
void RegisterBitmapResource(std::string_view name, platform::Surface bitmap);
void ClearBitmapResources();
TBitmap LoadBitmapResource(std::string_view name);
void BlitBitmapAndFree(TBitmap& bitmap, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t rop);
void DrawBitmapResource(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view name, uint32_t rop);
void DrawRecoloredBitmap(int16_t x, int16_t y, int16_t width, int16_t height, std::string_view name,
                         uint32_t from, uint32_t to);

}  // namespace core
