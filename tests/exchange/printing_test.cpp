// Printing, picture export and raw jobs: the page geometry on an injected
// page, the three styles on a canvas, pictures read back by ImageMagick,
// and, where a CUPS scheduler with the capture backend runs (tools/test.sh
// starts one), whole prints and raw jobs through real queues whose bytes
// the backend captures.
#include "exchange/printing.hpp"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/base_drawing.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/tool_table.hpp"
#include "exchange/bitmap_export.hpp"
#include "exchange/raw_print_spooling.hpp"
#include "exchange_fixture.hpp"
#include "platform/canvas.hpp"
#include "platform/fonts.hpp"
#include "ui/picture_grids.hpp"
#include "ui/text_editor.hpp"

namespace {

using namespace exchange_test;
using test_support::ReadFile;
using test_support::RunCommand;

core::TWorkAreaParams Settings() {
  core::TWorkAreaParams p{};
  core::ReadParamBlock(core::kWorkAreaBlock, &p, int(sizeof p));
  return p;
}
void Store(const core::TWorkAreaParams& p) { core::WriteParamBlock(core::kWorkAreaBlock, &p, int(sizeof p)); }

const Records kSquare = {{11, 10, 10, 0}, {10, 90, 10, 0}, {10, 90, 90, 0}, {10, 10, 90, 0}, {10, 10, 10, 0}};

class Printing : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    exchange::ResetPrintingState();
  }
  void TearDown() override {
    exchange::ResetPrintingState();
    platform::InjectPrinterPage(nullptr);
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  // A white w x h canvas as the drawing surface, the view fitted to the box.
  void BeginCanvas(int w, int h, const core::TBox2D& box) {
    ui::BeginBitmapDrawing(canvas_, w, h, saved_);
    ASSERT_TRUE(canvas_);
    core::ViewWindow = {1, 0, 0, int16_t(w), int16_t(h)};
    exchange::FitViewForPrint(box);
  }
  void EndCanvas() { ui::FinishBitmapDrawing("", 0, canvas_, saved_); }
  bool DarkNear(float x, float y) const {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, y, sx, sy);
    for (int dy = -1; dy <= 1; ++dy)
      if ((canvas_->surface.At(sx, sy + dy) & platform::kRgbMask) != 0xFFFFFF) return true;
    return false;
  }
  uint32_t Pixel(float x, float y) const {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, y, sx, sy);
    return canvas_->surface.At(sx, sy) & platform::kRgbMask;
  }
  ui::TDrawingBitmapPtr canvas_;
  platform::Canvas* saved_ = nullptr;
};

// ---- Geometry ------------------------------------------------------------------------

TEST_F(Printing, PageGeometryOnASixHundredDpiPage) {
  const exchange::TPrintArea a = exchange::UsablePrintArea(4960, 7015, 600, 600, 10.0f);
  EXPECT_EQ(a.marginX, 236);
  EXPECT_EQ(a.marginY, 236);
  EXPECT_EQ(a.width, 4488);
  EXPECT_EQ(a.height, 6543);

  // Fit to page: 1 % on each side, and a wide work area on a portrait page
  // is limited by its width.
  const core::TBox2D area{{1, 0, 0}, {5, 200, 100}};
  const core::TBox2D fit = exchange::PrintScalingBox(area, a, 600, 600, true);
  EXPECT_FLOAT_EQ(+fit.min.x, -2.0f);
  EXPECT_FLOAT_EQ(+fit.max.y, 101.0f);
  core::ViewWindow = {1, 236, 236, 236 + 4488, 236 + 6543};
  exchange::FitViewForPrint(fit);
  const float drawnWidth = (fit.max.x - fit.min.x) * ui::ViewScaleX;
  EXPECT_LE(drawnWidth, 4488.0f);
  EXPECT_GT(drawnWidth, 4470.0f);

  // 1:1 grows the box to the usable page in mm, centred on the work area.
  const core::TBox2D one = exchange::PrintScalingBox(area, a, 600, 600, false);
  EXPECT_NEAR(one.max.x - one.min.x, 4488 / (600 / 25.4), 1e-3);
  EXPECT_NEAR((one.min.x + one.max.x) / 2, 100.0f, 1e-3);
}

TEST_F(Printing, LabelLineNamesTheDrawingAndItsSize) {
  EXPECT_EQ(exchange::PrintLabelText("SCHILD.SLD", {{1, 0, 0}, {5, 100, 50}}), "[SCHILD.SLD]  {100mm x 50mm}");
}

// The settings form left with Enter keeps block 3; the page a print sends
// is seen before it leaves, with the path 1:1, the frame and the label.
TEST_F(Printing, APrintPageHoldsPathFrameAndLabel) {
  const core::TWorkAreaParams before = Settings();
  Start("wait 100\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n");
  ASSERT_TRUE(exchange::PrintSettingsDialog());
  const core::TWorkAreaParams after = Settings();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  const platform::TPrinterPage page{2480, 3507, 300, 300, 210, 297, 0, 0};
  platform::InjectPrinterPage(&page);
  static platform::Surface seen;
  exchange::PrintedPageObserver = [](const platform::Surface& s, const platform::TPrinterPage&) { seen = s; };
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 100}};
  WritePath(Path("VekAR1.TMP"), kSquare);
  core::TWorkAreaParams p = Settings();
  p.PrintFitToPage = 'N', p.PrintFrame = 'J', p.PrintLabel = 'J', p.PrintMargin = 0, p.PrintPenWidth = 3;
  Store(p);
  exchange::HoldPrinter("none");
  int32_t w = 0, h = 0, dx = 0, dy = 0;
  ASSERT_TRUE(exchange::BeginPrinting(w, h, dx, dy));
  ASSERT_EQ(w, 2480);
  exchange::DrawPrintPage(Path("VekAR1.TMP"), w, h, dx, dy);
  Start("answer ok\n");
  EXPECT_FALSE(exchange::EndPrinting());  // no such queue: "Printer error!"
  ASSERT_EQ(seen.width, 2480);
  const auto dark = [](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += (seen.At(x, y) & platform::kRgbMask) != 0xFFFFFF;
    return n;
  };
  // 1:1 at 300 dpi: 11.81 pixels per mm (less the view's margin), the work
  // area centred: the square's lines and the frame sit where their mm say.
  const double ppm = 300 / 25.4 * (3507 - 8) / 3507.0;
  const int left = int(std::lround(55 * ppm)), frameRight = int(std::lround(155 * ppm));
  EXPECT_GT(dark(left + int(10 * ppm) - 3, 1700, left + int(10 * ppm) + 3, 1710), 0) << "the square";
  EXPECT_GT(dark(frameRight - 3, 1700, frameRight + 3, 1710), 0) << "the frame";
  EXPECT_EQ(dark(left + int(30 * ppm), 1700, left + int(70 * ppm), 1710), 0) << "inside";
  EXPECT_GT(dark(60, 3507 - 160, 600, 3507 - 100), 0) << "the label";
}

// ---- Styles --------------------------------------------------------------------------

TEST_F(Printing, FilledStyleFillsClosedContoursAndDrawsOpenOnes) {
  core::TWorkAreaParams p = Settings();
  p.PrintPenColours = 'N';
  WritePath(Path("closed.TMP"), kSquare);
  Records open = kSquare;
  open.back() = {10, 10, 10.01f, 0};
  WritePath(Path("open.TMP"), open);
  for (const auto& [file, filled] : {std::pair{"closed.TMP", true}, std::pair{"open.TMP", false}}) {
    BeginCanvas(400, 400, {{1, 0, 0}, {5, 100, 100}});
    exchange::DrawPathFilled(Path(file), p);
    EXPECT_EQ(Pixel(50, 50) != 0xFFFFFF, filled) << file;
    EXPECT_TRUE(DarkNear(50, 10)) << file;  // the outline in both
    EndCanvas();
  }
}

// A point raster in the factory style (lines, pen width 1): each plunge is
// a cut of no length in the plane and prints as a dot.
TEST_F(Printing, APointRasterPrintsItsDotsInTheLineStyle) {
  const core::TWorkAreaParams p = Settings();
  ASSERT_EQ(p.PrintDrawingStyle, 'N');
  WritePath(Path("dots.TMP"), {{11, 20, 20, 0}, {12, 20, 20, 0.4f}, {11, 60, 70, 0}, {12, 60, 70, 0.2f}});
  BeginCanvas(400, 400, {{1, 0, 0}, {5, 100, 100}});
  exchange::DrawPathOutlines(Path("dots.TMP"), p);
  EXPECT_TRUE(DarkNear(20, 20));
  EXPECT_TRUE(DarkNear(60, 70));
  EXPECT_FALSE(DarkNear(40, 45)) << "no line between the dots";
  EndCanvas();
}

TEST_F(Printing, PensChooseTheirLayersColourUnlessColoursAreOff) {
  drawing::LayerCount = 3;
  WritePath(Path("pens.TMP"), {{128, 40, 0, 0}, {11, 10, 50, 0}, {10, 90, 50, 0}});
  core::TWorkAreaParams p = Settings();
  p.PrintPenWidth = 3;
  for (const char colours : {'J', 'N'}) {
    p.PrintPenColours = colours;
    BeginCanvas(400, 400, {{1, 0, 0}, {5, 100, 100}});
    exchange::DrawPathOutlines(Path("pens.TMP"), p);
    // The same colour drawn by hand elsewhere.
    core::SetDrawColor(colours == 'J' ? int16_t(ui::LayerColor(3)) : int16_t(0));
    core::SetLineStyle(0, 0, 3);
    ui::WorldMoveTo(10, 20);
    ui::WorldLineTo(90, 20);
    EXPECT_EQ(Pixel(50, 50), Pixel(50, 20)) << colours;
    EXPECT_NE(Pixel(50, 50), 0xFFFFFFu) << colours;
    EndCanvas();
  }
}

// The track is as wide as the active layer's tool cuts at its depth.
TEST_F(Printing, ToolTrackIsAsWideAsTheActiveLayersToolCuts) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  core::TToolRecord& mine = table[size_t(drawing::ActiveLayer)];
  mine.TipWidth = 1.5f, mine.CuttingRadius = 1.5f, mine.EngravingDepth = 1.0f;
  core::WriteParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  core::TToolRecord tool{};
  drawing::CopyToolFromTable(tool, drawing::ActiveLayer);
  const float half = drawing::ToolCutWidth(tool);  // from the axis
  ASSERT_GT(half, 0.5f);
  WritePath(Path("track.TMP"), {{11, 10, 50, 0}, {10, 90, 50, 0}});
  BeginCanvas(1000, 1000, {{1, 0, 0}, {5, 100, 100}});
  exchange::DrawPathToolTrack(Path("track.TMP"), Settings());
  EXPECT_NE(Pixel(50, 50 + half - 0.15f), 0xFFFFFFu);
  EXPECT_EQ(Pixel(50, 50 + half + 0.15f), 0xFFFFFFu);
  EndCanvas();
}

// ---- Pictures ------------------------------------------------------------------------

TEST_F(Printing, PictureScaleAndQualityField) {
  core::ViewWindow = {1, 0, 0, 1024, 768};
  exchange::FitViewForPrint({{1, 0, 0}, {5, 100, 50}});
  EXPECT_NEAR(ui::ViewScaleX, 10.13f, 0.005f);
  for (const auto& [name, shown] : {std::pair{"a.JPG", true}, {"a.jpg", true}, {"a.BMP", false}, {"a.gif", false}})
    EXPECT_EQ(exchange::BitmapFormHasQuality(name), shown) << name;
}

TEST_F(Printing, PicturesAreWrittenUnderTheChosenNameAndDecode) {
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 100}};
  WritePath(Path("VekAR1.TMP"), kSquare);
  WritePath(Path("one.TMP"), {{11, 1, 1, 0}});
  Start("file-dialog " + Path("none.bmp") + "\n");
  exchange::ExportBitmap(Path("one.TMP"));
  EXPECT_FALSE(fs::exists(Path("none.bmp")));
  for (const char* name : {"Pic.bmp", "Pic.gif", "MixedCase.jpg"}) {
    Start("file-dialog " + Path(name) + "\nwait 100\nkey Enter\nkey Enter\ntext 320\nkey Enter\ntext 200\nkey Enter\n" +
          (std::string(name).ends_with(".jpg") ? "key Enter\n" : ""));
    exchange::ExportBitmap(Path("VekAR1.TMP"));
    ASSERT_TRUE(fs::exists(Path(name))) << name;
    const std::string kind = std::string(name).ends_with(".bmp") ? "BMP" : name[4] == 'g' ? "GIF" : "JPEG";
    EXPECT_EQ(RunCommand("identify -format '%w %h %m' '" + Path(name) + "'"), "320 200 " + kind + (kind == "BMP" ? "3" : "")) << name;
  }
  // The BMP holds the canvas pixel for pixel: the same drawing made again.
  BeginCanvas(320, 200, core::WorkAreaBox);
  exchange::DrawPathInStyle(Path("VekAR1.TMP"), Settings());
  const std::string rgb = RunCommand("convert '" + Path("Pic.bmp") + "' -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), size_t(320 * 200 * 3));
  size_t differ = 0;
  for (size_t i = 0; i < canvas_->surface.px.size(); ++i) {
    const uint32_t c = canvas_->surface.px[i];
    const uint32_t b = uint32_t(uint8_t(rgb[3 * i])) << 16 | uint32_t(uint8_t(rgb[3 * i + 1])) << 8 |
                       uint8_t(rgb[3 * i + 2]);
    differ += (c & platform::kRgbMask) != b;
  }
  EXPECT_EQ(differ, 0u);
  EndCanvas();
}

// ---- Text pages ----------------------------------------------------------------------

// The editor's text on the page: a head with the title and the page's
// number, then the lines in the editor's face at its screen size taken to
// the printer's resolution (300 dpi: cells of 25 x 50 pixels), a long line
// continued; each row holds exactly its text, drawn as the face draws it.
TEST_F(Printing, TextPagesCarryTheEditorsLinesInItsFace) {
  const platform::TPrinterPage page{800, 700, 300, 300, 68, 59, 0, 0};  // 30 columns, 10 rows
  platform::InjectPrinterPage(&page);
  static std::vector<platform::Surface> pages;
  pages.clear();
  exchange::PrintedPageObserver = [](const platform::Surface& s, const platform::TPrinterPage&) { pages.push_back(s); };
  exchange::HoldPrinter("none");
  const std::string longLine(40, 'X');
  Start("answer ok\n");
  EXPECT_FALSE(exchange::PrintTextPages("Gr\xFC\xDF" "e\r\n\n\tEnde\n" + longLine + "\n", "MENUREC.TXT"));
  ASSERT_EQ(pages.size(), 1u);  // no such queue: the first page fails, and printing stops
  // The expected rows, drawn by the same face on a canvas of their own.
  const auto row = [](const std::string& text) {
    platform::Surface s(800, 50, 0xFFFFFF);
    platform::Canvas c(s);
    c.SetFont(platform::GetFont({"Courier New", 50, 25, 500, true, 0}));
    c.SetTextColor(0);
    c.SetTextAlign(platform::HAlign::Left, platform::VAlign::Top);
    c.Text(25, 0, text);
    return s;
  };
  const auto sameRow = [&](int r, const std::string& text) {
    const platform::Surface want = row(text);
    int differ = 0, ink = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint32_t got = pages[0].At(x, 50 * r + y) & platform::kRgbMask;
        differ += got != (want.At(x, y) & platform::kRgbMask);
        ink += got != 0xFFFFFF;
      }
    return std::pair{differ, ink};
  };
  EXPECT_EQ(sameRow(1, "MENUREC.TXT  -  1").first, 0);
  EXPECT_EQ(sameRow(3, "Gr\xFC\xDF" "e").first, 0);
  EXPECT_EQ(sameRow(4, "").second, 0);  // the empty line
  EXPECT_EQ(sameRow(5, "        Ende").first, 0);
  EXPECT_EQ(sameRow(6, std::string(30, 'X')).first, 0);
  EXPECT_EQ(sameRow(7, std::string(10, 'X')).first, 0);
  EXPECT_GT(sameRow(7, "").second, 0);
  EXPECT_EQ(sameRow(8, "").second, 0);  // nothing after the text
}

// ---- Real queues ---------------------------------------------------------------------

// A scheduler that runs and has the capture backend; queues made here.
class Queues : public Printing {
 protected:
  void SetUp() override {
    Printing::SetUp();
    if (!test_support::TestCupsRuns() || RunCommand("lpstat -r 2>/dev/null").find("is running") == std::string::npos ||
        RunCommand("lpstat -r 2>/dev/null").find("not running") != std::string::npos)
      GTEST_SKIP() << "no CUPS scheduler with the capture backend";
    lock_.emplace();
  }
  void TearDown() override {
    for (const std::string& name : made_) std::system(("lpadmin -x " + name + " >/dev/null 2>&1").c_str());
    Printing::TearDown();
    lock_.reset();
  }
  // Each test has queues of its own names (tests run side by side), on the
  // scheduler of the tests' own that tools/test.sh starts and removes.
  bool MakeQueue(const std::string& name, const std::string& capture, const std::string& info = "") {
    const std::string cmd = "lpadmin -p " + name + " -E -v holvcap:" + Path(capture) +
                            (info.empty() ? "" : " -D '" + info + "'") + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    made_.push_back(name);
    return true;
  }
  // The captured job: the backend renames it into place when complete.
  std::string Captured(const std::string& capture) {
    for (int i = 0; i < 300 && !fs::exists(Path(capture)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string bytes = ReadFile(Path(capture));
    if (bytes.empty())
      ADD_FAILURE() << "no job in " << capture << " after " << test_support::MessageBoxesShown()
                    << " message boxes; the scheduler:\n" << test_support::CupsState();
    return bytes;
  }

 private:
  std::optional<test_support::CupsQueueLock> lock_;
  std::vector<std::string> made_;
};

// Dark pixels' bounds in a PGM of pdftoppm.
struct TInk {
  int width = 0, height = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
TInk InkOf(const std::string& pgm) {
  TInk ink;
  size_t at = 0;
  int maxValue = 0;
  int fields[3] = {};
  at = pgm.find('\n') + 1;  // "P5"
  for (int k = 0; k < 3; ++k) {
    while (at < pgm.size() && std::isspace(uint8_t(pgm[at]))) ++at;
    fields[k] = std::atoi(pgm.c_str() + at);
    while (at < pgm.size() && !std::isspace(uint8_t(pgm[at]))) ++at;
  }
  ++at;
  ink.width = fields[0], ink.height = fields[1], maxValue = fields[2];
  if (maxValue != 255 || pgm.size() < at + size_t(ink.width) * size_t(ink.height)) return ink;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (uint8_t(pgm[at + size_t(y) * size_t(ink.width) + size_t(x)]) < 200) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TInk RenderPdf(const std::string& pdf) {
  return InkOf(RunCommand("pdftoppm -r 254 -gray '" + pdf + "' 2>/dev/null"));
}

TEST_F(Queues, AOneToOnePrintIsTrueToSizeAndCentred) {
  if (!MakeQueue("HolvanePDF", "page.pdf")) GTEST_SKIP() << "queues cannot be added here";
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 100}};
  WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 100, 0, 0}, {10, 100, 100, 0}, {10, 0, 100, 0}, {10, 0, 0, 0}});
  core::TWorkAreaParams p = Settings();
  p.PrintFitToPage = 'N', p.PrintMargin = 0, p.PrintLabel = 'N', p.PrintFrame = 'N', p.PrintPenWidth = 3;
  Store(p);
  exchange::HoldPrinter("HolvanePDF");
  const ui::TChoiceMenuLayout list = exchange::PrinterListLayout();
  const auto& row = list.entryRects[size_t(exchange::PrinterListIndex("HolvanePDF"))];
  Start("wait 100\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 100\nclick " +
        std::to_string((row.left + row.right) / 2) + " " + std::to_string((row.top + row.bottom) / 2) + "\n");
  exchange::PrintDrawing(Path("VekAR1.TMP"));
  ASSERT_FALSE(Captured("page.pdf").empty());
  EXPECT_NE(RunCommand("pdfinfo '" + Path("page.pdf") + "'").find("Pages:           1"), std::string::npos);
  const TInk ink = RenderPdf(Path("page.pdf"));
  EXPECT_NEAR(ink.width, 2100, 2);
  EXPECT_NEAR(ink.height, 2971, 2);
  EXPECT_NEAR(ink.right - ink.left, 1000, 3);
  EXPECT_NEAR(ink.bottom - ink.top, 1000, 3);
  EXPECT_NEAR(ink.left + ink.right, ink.width, 6);
  EXPECT_NEAR(ink.top + ink.bottom, ink.height, 10);  // the view's margin shifts it by 0.3 mm
}

// A point raster printed in the factory style (lines, pen width 1) to the
// capture queue: the page holds its dots, about 0.3 mm each, 60 mm apart.
TEST_F(Queues, APointRasterPrintsItsDotsInTheFactoryStyle) {
  if (!MakeQueue("HolvaneDots", "dots.pdf")) GTEST_SKIP() << "queues cannot be added here";
  core::WorkAreaBox = {{1, 0, 0}, {5, 100, 100}};
  WritePath(Path("VekAR1.TMP"), {{11, 20, 20, 0}, {12, 20, 20, 0.4f}, {11, 80, 80, 0}, {12, 80, 80, 0.2f}});
  core::TWorkAreaParams p = Settings();
  ASSERT_EQ(p.PrintDrawingStyle, 'N');
  p.PrintFitToPage = 'N', p.PrintMargin = 0, p.PrintLabel = 'N', p.PrintFrame = 'N';
  Store(p);
  exchange::HoldPrinter("HolvaneDots");
  const ui::TChoiceMenuLayout list = exchange::PrinterListLayout();
  const auto& row = list.entryRects[size_t(exchange::PrinterListIndex("HolvaneDots"))];
  Start("wait 100\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 100\nclick " +
        std::to_string((row.left + row.right) / 2) + " " + std::to_string((row.top + row.bottom) / 2) + "\n");
  exchange::PrintDrawing(Path("VekAR1.TMP"));
  ASSERT_FALSE(Captured("dots.pdf").empty());
  const TInk ink = RenderPdf(Path("dots.pdf"));
  ASSERT_GE(ink.right, 0) << "a blank page";
  EXPECT_NEAR(ink.right - ink.left, 603, 12);  // 10 pixels a mm, and the dots' own width
  EXPECT_NEAR(ink.bottom - ink.top, 603, 12);
}

TEST_F(Queues, FullScalePutsMillimetresFromTheLowerLeftCorner) {
  if (!MakeQueue("HolvaneFull", "full.pdf")) GTEST_SKIP() << "queues cannot be added here";
  exchange::HoldPrinter("HolvaneFull");
  WritePath(Path("p.TMP"), {{11, 10, 10, 0}, {10, 30, 10, 0}, {11, 10, 10, 0}, {10, 10, 30, 0}});
  exchange::PrintFileFullScale(Path("p.TMP"), true);
  ASSERT_FALSE(Captured("full.pdf").empty());
  const TInk ink = RenderPdf(Path("full.pdf"));
  EXPECT_NEAR(ink.left, 100, 2);
  EXPECT_NEAR(ink.height - 1 - ink.bottom, 100, 2);
}

// The editor's "Drucken" (Ctrl+P) on the journal: the queue receives a PDF
// of one page whose ink lies in the rows of the head and of the journal's
// lines, and nowhere else.
TEST_F(Queues, TheEditorPrintsTheJournal) {
  if (!MakeQueue("HolvaneText", "text.pdf")) GTEST_SKIP() << "queues cannot be added here";
  exchange::HoldPrinter("HolvaneText");
  ui::TextEditorPrinting = {exchange::PrinterSetupDialog, exchange::PrintTextPages};
  const std::string journal = Path(core::kJournalName);
  std::ofstream(journal, std::ios::binary) << "#1755 : Bild laden\r\n#1763 : Punktraster\r\n#9999 : Beenden\r\n";
  Start("wait 100\nkey Ctrl+P\nwait 300\nkey Esc\nwait 100000\n");
  ui::TTextEditorSetup setup;
  setup.fileName = journal.c_str();
  setup.dosCodePage = true;
  ui::RunTextEditor(setup);
  ui::TextEditorPrinting = {};
  ui::ResetTextEditorState();
  ASSERT_FALSE(Captured("text.pdf").empty());
  EXPECT_NE(RunCommand("pdfinfo '" + Path("text.pdf") + "'").find("Pages:           1"), std::string::npos);
  // Bands of ink rows in the page at 254 dpi: the head and three lines.
  const std::string pgm = RunCommand("pdftoppm -r 254 -gray '" + Path("text.pdf") + "' 2>/dev/null");
  const TInk ink = InkOf(pgm);
  ASSERT_GT(ink.right, 0);
  const size_t at = pgm.size() - size_t(ink.width) * size_t(ink.height);
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < ink.height; ++y) {
    bool dark = false;
    for (int x = 0; x < ink.width && !dark; ++x) dark = uint8_t(pgm[at + size_t(y) * size_t(ink.width) + size_t(x)]) < 128;
    bands += dark && !inBand;
    inBand = dark;
  }
  EXPECT_EQ(bands, 4);
  // 12 point lines: the last line's foot about five lines below the head's top.
  EXPECT_NEAR(ink.bottom - ink.top, 5 * 16 * 254 / 96, 45);
}

// The engraver queue: raw jobs arrive byte for byte, and only a printer
// whose name begins with "Roland" is kept as the engraver.
TEST_F(Queues, RawJobsAndTheRolandChoice) {
  if (!MakeQueue("Roland_EGX-350", "out.prn", "Roland EGX-350") || !MakeQueue("roland_x", "x.prn", "roland x"))
    GTEST_SKIP() << "queues cannot be added here";
  std::string plot = "IN;PU0,0;PD100,100;";
  for (int c = 0; c < 256; ++c) plot += char(c);
  std::ofstream(Path("PlthDat.prn"), std::ios::binary) << plot;
  EXPECT_TRUE(exchange::SpoolFileToPrinter(Path("PlthDat.prn")));  // the default name is the description
  EXPECT_EQ(Captured("out.prn"), plot);

  core::TPortSettings port{};
  core::ReadParamBlock(2, &port, int(sizeof port));
  port.PrinterName.Set("Nobody Printer");
  core::WriteParamBlock(2, &port, int(sizeof port));
  Start("answer ok\n");
  EXPECT_FALSE(exchange::SpoolFileToPrinter(Path("PlthDat.prn")));
  EXPECT_EQ(ReadFile(Path("PlthDat.prn")), plot);

  port.PrinterName.Set("old");
  core::WriteParamBlock(2, &port, int(sizeof port));
  for (const auto& [queue, stored] : {std::pair{"roland_x", "old"}, std::pair{"Roland_EGX-350", "Roland EGX-350"}}) {
    const ui::TChoiceMenuLayout list = exchange::PrinterListLayout();
    const int index = exchange::PrinterListIndex(queue);
    ASSERT_GE(index, 0) << queue;
    const auto& row = list.entryRects[size_t(index)];
    Start("wait 100\nclick " + std::to_string((row.left + row.right) / 2) + " " +
          std::to_string((row.top + row.bottom) / 2) + "\n");
    exchange::ChooseRolandPrinter();
    core::ReadParamBlock(2, &port, int(sizeof port));
    EXPECT_EQ(port.PrinterName.Get(), stored) << queue;
  }
}

// An empty printer name never reaches the scheduler; the warning is said in
// the language of the program's texts.
TEST_F(Printing, AnEmptyPrinterNameIsAnError) {
  core::TPortSettings port{};
  core::ReadParamBlock(2, &port, int(sizeof port));
  port.PrinterName.Set("");
  core::WriteParamBlock(2, &port, int(sizeof port));
  std::ofstream(Path("PlthDat.prn")) << "IN;";
  static std::vector<std::string> shown;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown.push_back(text); };
  for (const auto& [texts, warning] : {std::pair{"TRUV_DE.TX0", "Druckerfehler!"}, std::pair{"TRUV_EN.TX0", "Printer error!"}}) {
    shown.clear();
    Start("answer ok\n");
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + texts));
    EXPECT_FALSE(exchange::SpoolFileToPrinter(Path("PlthDat.prn")));
    ASSERT_EQ(shown.size(), 1u) << texts;
    EXPECT_EQ(shown[0], warning);
  }
  core::MessageBoxObserver = nullptr;
}

}  // namespace
