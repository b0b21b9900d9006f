/*
 * Tests the drawing layer on a 200 × 150 surface reached through a canvas. It covers colour
 * numbers, filled shapes, XOR drawing, line and fill styles, registered and made bitmaps, label
 * fonts, viewports, DOS text conversion, palette changes, image records, saved areas and what
 * happens without a screen context. The fixture resets drawing state and the bitmap registry,
 * points the global draw context at the canvas, sets the screen context state and screen limits,
 * then loads a palette in which entry i is pure red i, except entry 4. When a test fails, the
 * surface is saved as a PNG in the test temp folder.
 */
#include "core/base_drawing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/bitmap_makers.hpp"
#include "platform/images.hpp"

namespace core {
namespace {

// Pixels are stored as 0xRRGGBB, so a red of 0x80 reads as 0x800000.
constexpr uint32_t kPalette4 = 0x800000;  // what the test palette puts in entry 4

class BaseDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBaseDrawingState();
    ClearBitmapResources();
    DrawDC = &canvas_;
    // Drawing calls act with this set to 2. The last test shows that 0 makes them do nothing.
    ScreenDCState = 2;
    // Limits are the last pixel index, 199 and 149, not the sizes.
    ScreenMaxX = int16_t(surface_.width - 1);
    ScreenMaxY = int16_t(surface_.height - 1);
    InitDrawContext(canvas_);
    std::vector<uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; ++i) rgb[size_t(i) * 3] = uint8_t(i), rgb[size_t(i) * 3 + 1] = 0, rgb[size_t(i) * 3 + 2] = 0;
    rgb[4 * 3] = 0x80;
    // Only entries 0..245 are set, so reads from 244 onward return just two entries.
    SetPaletteColors(rgb.data(), 0, 246);
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(surface_, ::testing::TempDir() + "base_drawing_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    ResetBaseDrawingState();
    ClearBitmapResources();
  }
  // Counts the pixels that differ from the background, to measure how much a call drew.
  int CountNot(uint32_t background) const {
    int n = 0;
    for (uint32_t p : surface_.px) n += p != background;
    return n;
  }
  platform::Surface surface_{200, 150, 0};
  platform::Canvas canvas_{surface_};
};

TEST_F(BaseDrawing, ColourNumbers) {
  // Numbers below 256 are palette indexes, and 257 and 260..512 map to fixed colours. -1 and 400
  // give 0.
  const std::pair<int16_t, uint32_t> screen[] = {
      {12, platform::PaletteIndex(12)}, {260, 0xD0D0D0}, {261, 0xFFFFFF}, {272, 0x7F7F7F}, {274, 0},
      {509, 0xDCDCDC}, {510, 0xC0C0C8}, {511, 0xEBEBEB}, {512, 0x18A0EE}, {257, 0x3A6EA5}, {-1, 0}, {400, 0}};
  for (auto [n, rgb] : screen) EXPECT_EQ(ColorOfNumber(n), rgb) << n;
  // Tool colours 0..31 are held with red in the low byte, so colour 12 becomes 0xFF0000 after
  // FileRgbToRgb. Numbers 32 and -3 give 0.
  const std::pair<int16_t, int32_t> tools[] = {{0, 0},         {1, 0x800000}, {4, 0x000080}, {6, 0x000080},
                                               {7, 0xC0C0C0},  {12, 0x0000FF}, {15, 0x800000}, {28, 0x00FFFF},
                                               {29, 0x800000}, {31, 0x808000}, {32, 0},        {-3, 0}};
  for (auto [n, rgb] : tools) EXPECT_EQ(RgbOfColorNumber(n), rgb) << n;
  EXPECT_EQ(FileRgbToRgb(RgbOfColorNumber(12)), 0xFF0000u);
}

TEST_F(BaseDrawing, FilledRectCorners) {
  SetFillStyle(1, 4);
  // Both corners are included, so 5,5 to 5,5 is one pixel, 10..11 gives 2 × 2, and the bar gives 5
  // × 3 = 15.
  DrawFilledRect(5, 5, 5, 5);
  EXPECT_EQ(CountNot(0), 1);
  EXPECT_EQ(surface_.At(5, 5), kPalette4);
  DrawFilledRect(10, 10, 11, 11);
  EXPECT_EQ(CountNot(0), 5);
  for (auto [x, y] : {std::pair{10, 10}, {11, 10}, {10, 11}, {11, 11}}) EXPECT_EQ(surface_.At(x, y), kPalette4);
  FillBar(20, 20, 24, 22, 0x123456);  // corners included
  EXPECT_EQ(CountNot(0), 5 + 15);
  EXPECT_EQ(surface_.At(24, 22), 0x123456u);
  EXPECT_EQ(DrawDC->CurrentPen().color, 0x123456u);  // the pen keeps the bar's colour
}

TEST_F(BaseDrawing, XorModeUsesXorColourForTwelve) {
  surface_.px.assign(surface_.px.size(), 0x0F0F0F);
  // In XOR mode, colour 12 uses the desktop colour 257, while other numbers use their own palette
  // colour. The number reported back stays as it was given.
  SetDrawMode(7, 12);
  DrawLine(0, 0, 10, 0);
  EXPECT_EQ(surface_.At(3, 0), 0x0F0F0Fu ^ 0x3A6EA5u);  // colour 257, the desktop colour
  SetDrawMode(7, 4);
  DrawLine(0, 1, 10, 1);
  EXPECT_EQ(surface_.At(3, 1), 0x0F0F0Fu ^ kPalette4);
  EXPECT_EQ(CurrentDrawColor(), 4);
}

TEST_F(BaseDrawing, LineStyles) {
  // Style 4 maps known patterns to named dashes and passes unknown ones through, for example
  // 0x1234. Style 5 means no pen, and pens wider than 1 are always solid.
  const std::tuple<int16_t, uint16_t, int16_t, uint16_t> cases[] = {
      {0, 0, 1, platform::kDashSolid},       {1, 0, 1, platform::kDashDotted},
      {4, 0x7777, 1, platform::kDashDotted}, {4, 0x3333, 1, platform::kDashDotted},
      {4, 0x7070, 1, platform::kDashDashed}, {4, 0xF18F, 1, platform::kDashDashDot},
      {4, 0xFFFF, 1, platform::kDashSolid},  {4, 0x1234, 1, 0x1234},
      {2, 0, 1, platform::kDashDotted},      {5, 0, 1, platform::kDashNone},
      {4, 0x7070, 3, platform::kDashSolid}};  // wide pens are solid
  for (auto [style, pattern, width, dash] : cases) {
    SetLineStyle(style, pattern, width);
    EXPECT_EQ(DrawDC->CurrentPen().dash, dash) << style << " " << std::hex << pattern;
    // A width below 1 is reported as 1.
    EXPECT_EQ(DrawDC->CurrentPen().width, std::max<int>(width, 1));
  }
  SetDrawColor(261);
  SetLineStyle(4, 0x7777, 1);
  // The expected row pins the exact pixels that pattern 0x7777 draws as a dotted line.
  DrawLine(0, 0, 8, 0);
  std::string row;
  for (int x = 0; x < 9; ++x) row += surface_.At(x, 0) ? '#' : '.';
  EXPECT_EQ(row, "##..##...");
}

TEST_F(BaseDrawing, XorFiguresTwiceRestoreTheScreen) {
  // A multiplicative hash masked to 24 bits gives every pixel a different value, so any pixel left
  // wrong shows.
  for (size_t i = 0; i < surface_.px.size(); ++i) surface_.px[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const std::vector<uint32_t> original = surface_.px;
  // Five points whose last equals the first, so the polyline closes.
  const int32_t circle[] = {50, 40, 70, 50, 60, 80, 40, 70, 50, 40};
  auto draw = [&] {
    SetLineStyle(4, 0x3333, 1);
    SetDrawMode(7, 12);
    DrawLine(0, 30, 199, 30);
    DrawLine(90, 0, 90, 149);
    SetLineStyle(0, 0, 1);
    SetDrawMode(7, XorColorNumber);
    DrawPolyline(5, circle);
    DrawRectOutline(100, 100, 120, 120);
  };
  draw();
  EXPECT_NE(surface_.px, original);
  draw();
  // A second XOR pass restores the screen only if every pixel was drawn exactly once per pass.
  // Corners drawn twice would cancel themselves.
  EXPECT_EQ(surface_.px, original);
}

TEST_F(BaseDrawing, RectOutlineDrawsEachCornerOnceAndKeepsPosition) {
  SetDrawMode(7, 261);
  ScreenMoveTo(3, 4);
  DrawRectOutline(10, 10, 20, 15);
  for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {20, 15}, {10, 15}}) EXPECT_EQ(surface_.At(x, y), 0xFFFFFFu);
  // An 11 × 6 outline has 2·(11+6)−4 = 30 pixels when each corner is drawn once.
  EXPECT_EQ(CountNot(0), 2 * (11 + 6) - 4);
  EXPECT_EQ(DrawDC->CurrentPosition().x, 3);
  EXPECT_EQ(DrawDC->CurrentPosition().y, 4);
}

TEST_F(BaseDrawing, HatchedFillStyles) {
  SetLineStyle(5, 0, 1);  // null pen: the brush alone
  SetFillStyle(3, 261);
  DrawFilledRect(0, 0, 40, 40);
  // Style 3 draws at 7,0 and 0,7 but not at 0,0.
  EXPECT_EQ(surface_.At(7, 0), 0xFFFFFFu);
  EXPECT_EQ(surface_.At(0, 7), 0xFFFFFFu);
  EXPECT_EQ(surface_.At(0, 0), 0u);  // transparent background between the lines
  SetFillStyle(8, 261);
  DrawFilledRect(50, 0, 90, 40);
  EXPECT_EQ(surface_.At(57, 1), 0xFFFFFFu);  // on the falling diagonal
  EXPECT_EQ(surface_.At(55, 0), 0xFFFFFFu);  // on the rising one
  EXPECT_EQ(surface_.At(58, 0), 0u);         // on neither
}

TEST_F(BaseDrawing, RecoloredBitmapUpToItsPixelLimit) {
  constexpr uint32_t kSilver = 0xC0C0C0, kFace = 0xC0C0FF;
  // 80 × 64 = 5120 pixels are recoloured, while 80 × 65 = 5200 are not, so the limit lies between
  // them.
  for (auto [h, recolored] : {std::pair{64, true}, std::pair{65, false}}) {
    surface_.px.assign(surface_.px.size(), 0);
    platform::Surface icon(80, h, kSilver);
    icon.px[0] = 0x000000;  // one pixel that does not match
    RegisterBitmapResource("_Knopf", icon);
    // The name is looked up without regard to case, and the one mismatching pixel keeps its
    // colour.
    DrawRecoloredBitmap(10, 5, 80, int16_t(h), "_KNOPF", kSilver, kFace);
    EXPECT_EQ(surface_.At(10, 5), 0u);
    EXPECT_EQ(surface_.At(89, 4 + h), recolored ? kFace : kSilver) << h;
    EXPECT_EQ(surface_.At(50, 30), recolored ? kFace : kSilver) << h;
  }
  DrawRecoloredBitmap(0, 0, 16, 16, "_Fehlt", kSilver, kFace);  // missing: nothing
  DrawBitmapResource(0, 0, 16, 16, "fehlt", platform::kSrcCopy);
  EXPECT_EQ(surface_.At(0, 0), 0u);
  EXPECT_EQ(LoadBitmapResource("Knopf"), nullptr);  // the library's names are apart
}

// A picture registered with its maker is drawn on its first load only, under
// either spelling, and a later registration of the name replaces it.
TEST_F(BaseDrawing, MadeBitmapIsDrawnOnItsFirstLoadOnly) {
  int made = 0;
  // The maker is not run when it is registered; it runs only on the first load.
  RegisterBitmapMaker("_Spaet", [&made] {
    ++made;
    return platform::Surface(3, 2, 0x123456);
  });
  EXPECT_EQ(made, 0);
  for (const char* name : {"_SPAET", "_spaet"}) {
    const TBitmap b = LoadBitmapResource(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->At(2, 1), 0x123456u);
  }
  EXPECT_EQ(made, 1);
  // A later registration replaces the made picture, and the maker is not called again.
  RegisterBitmapResource("_Spaet", platform::Surface(1, 1, 0xABCDEF));
  EXPECT_EQ(LoadBitmapResource("_Spaet")->At(0, 0), 0xABCDEFu);
  RegisterBitmapMaker("Bibliothek", [&made] {
    ++made;
    return platform::Surface(1, 1, 0);
  });
  EXPECT_EQ(LoadBitmapResource("_Bibliothek"), nullptr);  // the library's names are apart
  // Clearing removes the made names too, so the maker never runs for "Bibliothek".
  ClearBitmapResources();
  EXPECT_EQ(LoadBitmapResource("Bibliothek"), nullptr);
  EXPECT_EQ(made, 1);
}

TEST_F(BaseDrawing, SizedLabelTextLeavesLabelFontAlone) {
  SetDrawColor(261);
  DrawLabelTextSized(10, 20, "Test", 6, 12);
  // Drawing text at a given size must not change the stored label font. Afterwards the grid font
  // is the current one.
  EXPECT_EQ(LabelFont.height, 14);
  EXPECT_EQ(LabelFont.width, 6);
  ASSERT_NE(DrawDC->CurrentFont(), nullptr);
  EXPECT_EQ(DrawDC->CurrentFont()->Spec(), GridFont);
  EXPECT_GT(CountNot(0), 10);
  EXPECT_LT(LabelTextWidthSized("Test", 4, 10), LabelTextWidth("Test"));
  EXPECT_EQ(LabelTextWidth(""), 0);
  // The current font is 8 pixels per character here.
  EXPECT_EQ(CurrentFontTextWidth("abcd"), 32);
}

TEST_F(BaseDrawing, ViewportClipsMovesOriginAndRecords) {
  SetViewport(0, 0, int16_t(ScreenMaxX + 1), 100);
  // A viewport as wide as the whole screen is recorded with left and bottom set to -1.
  EXPECT_EQ(+ViewportRect.left, -1);
  EXPECT_EQ(+ViewportRect.bottom, -1);
  SetDrawColor(261);
  DrawLine(0, 120, 10, 120);
  EXPECT_EQ(CountNot(0), 0);  // below the viewport
  SetViewport(10, 20, 50, 60);
  EXPECT_EQ(+ViewportRect.right, 50);
  // Coordinates are relative to the viewport's corner and clipped to it. The line covers device x
  // 10..50 with both ends included, which is 41 pixels.
  DrawLine(0, 0, 100, 0);  // device 10..50 on row 20
  EXPECT_EQ(CountNot(0), 41);
  EXPECT_EQ(surface_.At(10, 20), 0xFFFFFFu);
  EXPECT_EQ(surface_.At(50, 20), 0xFFFFFFu);
  ViewWindow = {1, 100, 100, 120, 110};
  // Moves the origin to the view window's corner, so the point 0,0 lands at device 100,100.
  SetViewportToView();
  DrawFilledRect(0, 0, 0, 0);
  EXPECT_EQ(surface_.At(100, 100), ColorOfNumber(261));
}

TEST_F(BaseDrawing, TextGoesThreePixelsUpAndConvertsDosCharacters) {
  SetDrawColor(261);
  DrawTextXY(10, 20, "\x84");  // DOS a-umlaut
  const std::vector<uint32_t> dos = surface_.px;
  int top = 1000;
  for (int y = 0; y < surface_.height; ++y)
    for (int x = 0; x < surface_.width; ++x)
      if (surface_.At(x, y)) top = std::min(top, y);
  // Text drawn at y=20 appears from row 17 or lower, because the text is raised by three pixels.
  EXPECT_GE(top, 17);
  surface_.px.assign(surface_.px.size(), 0);
  // With conversion on, 0x84 draws exactly like raw 0xE4.
  DrawTextXYRaw(10, 20, "\xE4");
  EXPECT_EQ(surface_.px, dos);
  DosCharConversion = 0;
  surface_.px.assign(surface_.px.size(), 0);
  DrawCharXY(10, 20, 0x84);
  EXPECT_NE(surface_.px, dos);
  std::string s = "\x94l";
  DosCharConversion = 1;
  // Converts 0x94 to 0xF6 and appends a closing zero, which gives a length of 3.
  DosTextToZ(s);
  EXPECT_EQ(s, std::string("\xF6l\0", 3));
  // The copy is capped at 255 characters.
  CopyZeroTerminatedText(std::string(300, 'x').c_str(), s);
  EXPECT_EQ(s.size(), 255u);
}

TEST_F(BaseDrawing, PaletteChangeDoesNotRecolourTheScreen) {
  SetDrawColor(40);
  DrawLine(0, 0, 10, 0);
  const uint8_t blue[3] = {0, 0, 255};
  SetPaletteColors(blue, 40, 1);
  DrawLine(0, 1, 10, 1);
  // Entry 40 drew red 0x28 before the change, and pixels already drawn keep it.
  EXPECT_EQ(surface_.At(5, 0), 0x280000u);  // entry 40 as it was
  EXPECT_EQ(surface_.At(5, 1), 0x0000FFu);
  // The image header's table is offset by 10 from the palette entries.
  EXPECT_EQ(IndexedImageHeader.colors[50].blue, 255);  // table entry 40 + 10
  EXPECT_EQ(PixelPaletteIndex(5, 1), 40);
  TPaletteEntry e[4];
  // 244 and 245 are the only entries left below 246, so a request for 4 returns 2.
  EXPECT_EQ(ReadScreenPaletteEntries(244, 4, e), 2);  // 246 entries
  EXPECT_EQ(e[0].red, 244);
  EXPECT_EQ(e[0].flags, kPaletteReserved);
}

TEST_F(BaseDrawing, ImagesAndSavedAreas) {
  InitImageColorTable();  // grey again: the fixture's palette went into entries 10 and up
  // 3 x 2 indexed image, rows bottom first, padded to 4 bytes.
  const uint8_t indexed[] = {3, 0, 2, 0, 10, 11, 12, 0, 20, 21, 22, 0};
  DrawIndexedImage(5, 5, indexed, sizeof indexed);
  // The screen's bottom row at y=6 comes from index 10. The top row's third pixel comes from index
  // 22, which is 0x16 in the grey table.
  EXPECT_EQ(surface_.At(5, 6), 0x0A0A0Au);  // bottom row from the first stored row (grey table)
  EXPECT_EQ(surface_.At(7, 5), 0x161616u);
  // A 1 × 1 record with bytes stored blue, green, red, so it reads as 0x102030.
  const uint8_t rgb[] = {1, 0, 1, 0, 0x30, 0x20, 0x10, 0xFF};
  DrawRgbImage(20, 20, rgb, sizeof rgb);
  EXPECT_EQ(surface_.At(20, 20), 0x102030u);
  DrawIndexedImage(30, 30, indexed, sizeof indexed - 1);  // short record: nothing
  EXPECT_EQ(surface_.At(30, 30), 0u);
  DrawGreyPixel(0, 0, 0x40);
  EXPECT_EQ(surface_.At(0, 0), 0x404040u);

  // Both corners are included: 4..8 by 4..7 gives 5 × 4.
  TBitmap saved = CopyScreenToBitmap(4, 4, 8, 7);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, 5);
  EXPECT_EQ(saved->height, 4);
  FillBar(0, 0, 50, 50, 0xABCDEF);
  // Puts the saved area back and releases it, leaving the handle null. Pixel 9,4 lies outside the
  // saved area, so it keeps the bar's colour.
  PutBitmapAndFree(4, 4, saved);
  EXPECT_EQ(saved, nullptr);
  EXPECT_EQ(surface_.At(5, 6), 0x0A0A0Au);
  EXPECT_EQ(surface_.At(9, 4), 0xABCDEFu);
  // The product overflows 32 bits and must come back as a 64-bit value.
  EXPECT_EQ(LongProduct(100000, -300000), -30000000000LL);
}

TEST_F(BaseDrawing, NothingWithoutTheScreenContext) {
  // With state 0, setting a colour is ignored, and pixel, copy and put calls draw nothing.
  ScreenDCState = 0;
  SetDrawColor(261);
  EXPECT_EQ(CurrentColorNumber, 0);
  DrawPixelRGB(1, 1, 0xFFFFFF);
  EXPECT_EQ(CopyScreenToBitmap(0, 0, 3, 3), nullptr);
  TBitmap b = std::make_unique<platform::Surface>(2, 2, 0xFFFFFF);
  PutBitmap(0, 0, b);
  EXPECT_EQ(CountNot(0), 0);
  // A null draw context must also draw nothing and give a text width of 0.
  DrawDC = nullptr;
  DrawLine(0, 0, 10, 10);
  DrawTextXY(0, 0, "x");
  EXPECT_EQ(CurrentFontTextWidth("x"), 0);
}

}  // namespace
}  // namespace core
