// The pictures of the commands for files, formats, projects, program, help, scanning.
#include <functional>
#include <iterator>
#include <string_view>

#include "ui/icon_kit.hpp"

namespace ui::icons {

namespace {

using TDraw = std::function<void(TSketch&)>;

// A member's own picture, with its family's part drawn once more on top: the
// part stays the same on every member even where the picture runs under it.
TDraw Keeping(void (*part)(TSketch&), TDraw draw) {
  return [part, draw](TSketch& k) {
    draw(k);
    part(k);
  };
}

// ---- Shared small pieces ----------------------------------------------------------

// A white drawing area with a curve on it: the graphics that come in or go out.
void DrawingArea(TSketch& k, int x1, int y1, int x2, int y2) {
  k.Box(x1, y1, x2, y2, kWhite);
  k.Frame(x1, y1, x2, y2, kDark);
  k.Arc((x1 + x2) / 2.0 + 0.5, y2 - 1.0, (x2 - x1) / 2.0 - 1.5, 1.4, 190, 350, kBlue);
}

void LinedSheet(TSketch& k, int x1, int y1, int x2, int y2) {
  Sheet(k, x1, y1, x2, y2);
  for (int y = y1 + 5; y < y2 - 1; y += 2) k.Line(x1 + 2, y, x2 - 2, y, kGrey);
}

// A small floppy disk whose top left corner is at (x, y), 8 x 8.
void SmallFloppy(TSketch& k, int x, int y) {
  k.Box(x, y, x + 7, y + 7, kNavy);
  k.Box(x + 2, y, x + 5, y + 2, kLightGrey);
  k.Box(x + 4, y, x + 4, y + 1, kNavy);
  k.Box(x + 1, y + 4, x + 6, y + 7, kWhite);
  k.Line(x + 2, y + 5, x + 5, y + 5, kGrey);
}

void Star(TSketch& k, double cx, double cy, double r) {
  const double s = r * 0.35;
  k.Shape({{cx, cy - r}, {cx + s, cy - s}, {cx + r, cy}, {cx + s, cy + s}, {cx, cy + r}, {cx - s, cy + s},
           {cx - r, cy}, {cx - s, cy - s}},
          kGold);
}

// ---- NC programs: a page with a big G; each kind adds its name and a mark -----------

void NcProgramPart(TSketch& k) {
  k.Box(0, 0, 9, 10, kPaper);
  k.Frame(0, 0, 9, 10, kDark);
  k.Arc(5, 5.5, 2.9, 1.8, 0, 315, kBlue);
  k.Box(5, 5, 7, 6, kBlue);
}
constexpr TIconFamily kNcProgramFamily{"NC program", NcProgramPart};

TDraw NcProgram(std::string_view name, void (*mark)(TSketch&)) {
  return Keeping(NcProgramPart, [name, mark](TSketch& k) {
    k.Text(0, 11, name, kNavy);
    mark(k);
  });
}

void MillMark(TSketch& k) {
  k.Box(11, 0, 15, 3, kGrey);
  k.Frame(11, 0, 15, 3, kDark);
  k.Box(12, 4, 14, 5, kDark);
  k.Box(13, 6, 13, 9, kBlack);
  k.Dot(12, 7, kBlack), k.Dot(14, 8, kBlack);
}

void EngraverMark(TSketch& k) {
  k.Shape({{11, 0}, {16, 0}, {16, 5}, {14, 10}, {13, 10}, {11, 5}}, kDark);
  k.Shape({{11, 0}, {13.5, 0}, {13.5, 10}, {13, 10}, {11, 5}}, kGrey);
}

void LaserMark(TSketch& k) {
  k.Box(11, 0, 15, 3, kDark);
  k.Line(13, 4, 13, 8, kRed);
  k.Dot(13, 9, kOrange), k.Dot(12, 9, kRed), k.Dot(14, 9, kRed), k.Dot(13, 10, kRed);
}

void PlateMark(TSketch& k) {
  k.Box(11, 2, 15, 8, kBrass);
  k.Frame(11, 2, 15, 8, kDark);
  k.Line(12, 5, 14, 5, kBlack);
}

void SpindleMark(TSketch& k) {
  k.Box(11, 0, 15, 4, kTeal);
  k.Frame(11, 0, 15, 4, kDark);
  k.Shape({{12, 5}, {15, 5}, {13.5, 10}}, kDark);
}

void InOutMark(TSketch& k) {
  Arrow(k, -1, 0, kGreen, 0.36, 13.5, 2.5);
  Arrow(k, 1, 0, kOrange, 0.36, 13.5, 8.5);
}

void AxesMark(TSketch& k) {
  k.Line(11, 1, 11, 9, kGreen);
  k.Line(11, 9, 15, 9, kRed);
  k.Line(11, 9, 14, 6, kBlue);
  k.Dot(10, 2, kGreen), k.Dot(15, 8, kRed);
}

void PrinterMark(TSketch& k) {
  k.Box(12, 0, 14, 3, kWhite);
  k.Frame(12, 0, 14, 3, kDark);
  k.Box(11, 4, 15, 7, kGrey);
  k.Frame(11, 4, 15, 7, kDark);
  k.Box(12, 8, 14, 10, kWhite);
  k.Line(12, 10, 14, 10, kDark);
}

void PenMark(TSketch& k) {
  k.Shape({{12, 0}, {15, 0}, {15, 6}, {13.5, 9}, {12, 6}}, kRed);
  k.Shape({{12, 6}, {15, 6}, {13.5, 9}}, kDark);
  k.Line(11, 10, 15, 10, kBlue);
}

// ---- Exchange formats: a page with a turned corner; each format writes its name ----

void FormatPart(TSketch& k) {
  k.Line(1, 0, 10, 0, kDark);
  k.Line(1, 0, 1, 15, kDark);
  k.Line(1, 15, 14, 15, kDark);
  k.Line(14, 4, 14, 15, kDark);
  k.Line(10, 0, 14, 4, kDark);
  k.Line(10, 0, 10, 4, kDark);
  k.Line(10, 4, 14, 4, kDark);
  k.Dot(11, 2, kLightGrey), k.Dot(11, 3, kLightGrey), k.Dot(12, 3, kLightGrey);
}
constexpr TIconFamily kFormatFamily{"format", FormatPart};

void FormatPaper(TSketch& k) {
  k.Box(2, 1, 9, 14, kPaper);
  k.Box(10, 5, 13, 14, kPaper);
}

// A format's name in tall letters; the line above is the format's colour, or
// an arrow in for the formats that are only read.
TDraw Format(std::string_view name, uint32_t ink, bool importOnly = false) {
  return Keeping(FormatPart, [name, ink, importOnly](TSketch& k) {
    FormatPaper(k);
    if (importOnly)
      k.Shape({{3, 1.5}, {6, 1.5}, {6, 0.8}, {8.5, 2.5}, {6, 4.2}, {6, 3.5}, {3, 3.5}}, kGreen);
    else
      k.Box(3, 2, 8, 2, ink);
    k.Text(8 - TextWidth(name, 1) / 2, 5, name, ink, 1, 2);
  });
}

void DrawHpgl(TSketch& k) {
  FormatPaper(k);
  k.Box(3, 2, 8, 2, kNavy);
  k.Text(4, 5, "HP", kNavy);
  k.Text(5, 10, "GL", kRed);
}

// ---- Scanned pictures: a corner of pixels; each command shows what it does to them ----

void ScanPart(TSketch& k) {
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) k.Dot(x, y, ((x / 2 + y / 2) % 2) != 0 ? kBlack : kWhite);
}
constexpr TIconFamily kScanFamily{"scan", ScanPart};

TDraw Scan(void (*draw)(TSketch&)) { return Keeping(ScanPart, draw); }

// The scanned picture: a white field right and below the part.
void Field(TSketch& k, uint32_t c = kWhite) {
  k.Box(3, 3, 15, 15, c);
  k.Frame(3, 3, 15, 15, kGrey);
}

// The flatbed with its lid raised and the light bar on the glass.
void DrawScanner(TSketch& k) {
  k.Shape({{5, 8.5}, {15, 1}, {16, 3}, {8, 9}}, kGrey);
  k.Line(5, 8, 15, 1, kDark);
  k.Box(0, 9, 15, 14, kDark);
  k.Box(1, 10, 14, 11, kSky);
  k.Box(6, 10, 7, 11, kLime);
  k.Box(11, 13, 13, 13, kGreen);
}

const std::vector<TDot> kScanPolygon = {{5, 14}, {6, 7}, {11, 5}, {14, 9}, {11, 14}};

void DrawSetRect(TSketch& k) {
  Field(k);
  k.Box(6, 7, 13, 13, kBlack);
}

void DrawClearRect(TSketch& k) {
  Field(k, kBlack);
  k.Box(6, 7, 13, 13, kWhite);
}

void DrawSetPolygon(TSketch& k) {
  Field(k);
  k.Shape(kScanPolygon, kBlack);
}

void DrawClearPolygon(TSketch& k) {
  Field(k, kBlack);
  k.Shape(kScanPolygon, kWhite);
}

// The left half black, and a polygon across both halves swapped.
void DrawInvertPolygon(TSketch& k) {
  Field(k);
  std::vector<TDot> both = {{4, 4}, {9, 4}, {9, 15}, {4, 15}, {4, 4}};
  both.insert(both.end(), kScanPolygon.begin(), kScanPolygon.end());
  both.push_back(kScanPolygon.front());
  k.Shape(both, kBlack);
  k.Frame(3, 3, 15, 15, kGrey);
}

// A blob and, on the right, the same blob inverted.
void DrawInvertAll(TSketch& k) {
  Field(k);
  k.Box(10, 4, 14, 14, kBlack);
  k.Disc(7, 10, 2.6, kBlack);
  k.Disc(12, 10, 2.6, kWhite);
  k.Line(9, 2, 9, 15, kRed);
}

void Blob(TSketch& k, uint32_t c) {
  k.Box(6, 7, 12, 13, c);
  k.Box(8, 5, 10, 14, c);
}

void DrawPixelEdge(TSketch& k) {
  Field(k);
  Blob(k, kRed);
  k.Box(7, 8, 11, 12, kBlack);
  k.Box(9, 6, 9, 13, kBlack);
}

// Red wedges left and right of the middle, pointing in or out.
void Wedges(TSketch& k, bool in) {
  const double a = in ? 4 : 7, b = in ? 7 : 4;
  k.Shape({{a, 6.5}, {b, 9.5}, {a, 12.5}}, kRed);
  k.Shape({{19 - a, 6.5}, {19 - b, 9.5}, {19 - a, 12.5}}, kRed);
}

// A stroke thinned: the stroke it was in grey, the line it became in black.
void DrawThin(TSketch& k) {
  Field(k);
  k.Box(7, 4, 11, 14, kLightGrey);
  k.Box(9, 4, 9, 14, kBlack);
  Wedges(k, true);
}

void DrawThicken(TSketch& k) {
  Field(k);
  k.Box(7, 4, 11, 14, kBlack);
  Wedges(k, false);
}

void DrawSkeleton(TSketch& k) {
  Field(k);
  k.Box(5, 6, 14, 9, kGrey);
  k.Box(8, 6, 11, 14, kGrey);
  k.Line(6, 7, 13, 7, kRed);
  k.Line(9, 8, 9, 13, kRed);
}

// The search running round a blob's edge.
void DrawEdgeSearch(TSketch& k) {
  Field(k);
  k.Disc(9.5, 10, 3.2, kBlack);
  k.Arc(9.5, 10, 4.3, 1.4, 100, 380, kRed);
  k.Shape({{5, 11}, {9, 11}, {7, 15}}, kRed);
}

void DrawVectorise(TSketch& k) {
  Field(k);
  for (int i = 0; i < 5; ++i) k.Box(5 + 2 * i, 13 - 2 * i, 6 + 2 * i, 14 - 2 * i, kBlack);
  k.Line(4, 13, 13, 4, kBlue);
  k.Line(3, 13, 13, 3, kBlue);
  k.Box(2, 13, 3, 14, kRed), k.Box(13, 2, 14, 3, kRed);
}

void DrawExtract(TSketch& k) {
  Field(k, kLightGrey);
  k.Box(7, 7, 13, 13, kWhite);
  k.Disc(10.5, 10.5, 2.3, kBlack);
  k.Dashed(6, 6, 14, 14, kRed);
}

// A blob of pixels and, beside it, its outline taken out as a contour.
void DrawExtractContour(TSketch& k) {
  Field(k);
  k.Shape({{4, 14}, {4, 9}, {6, 7}, {8, 9}, {8, 14}}, kBlack);
  k.Line(10, 14, 10, 9, kBlue), k.Line(10, 9, 12, 7, kBlue), k.Line(12, 7, 14, 9, kBlue);
  k.Line(14, 9, 14, 14, kBlue), k.Line(10, 14, 14, 14, kBlue);
  for (const TDot d : {TDot{10, 14}, TDot{12, 7}, TDot{14, 14}, TDot{10, 9}, TDot{14, 9}})
    k.Dot(int(d.x), int(d.y), kRed);
}

// ---- Projects: a purple binder; opening, saving, starting one ------------------------

void ProjectPart(TSketch& k) {
  k.Box(0, 6, 8, 15, kPurple);
  k.Frame(0, 6, 8, 15, kNavy);
  k.Line(2, 7, 2, 14, kPink);
  k.Box(4, 9, 6, 11, kWhite);
}
constexpr TIconFamily kProjectFamily{"project", ProjectPart};

void DrawProjectOpen(TSketch& k) {
  k.Box(9, 2, 11, 3, kOrange);
  k.Box(9, 3, 15, 9, kOrange);
  k.Shape({{10.5, 5}, {16, 5}, {14.5, 10}, {8.5, 10}}, kYellow);
  k.Line(9, 10, 14, 10, kDark);
}

void DrawProjectSave(TSketch& k) { SmallFloppy(k, 8, 0); }

void DrawProjectNew(TSketch& k) { Star(k, 12, 4, 4.5); }

// ---- Files, program and help ---------------------------------------------------------

void DrawImport(TSketch& k) {
  DrawingArea(k, 6, 2, 15, 13);
  Arrow(k, 1, 0, kGreen, 0.6, 4.5, 8);
}

void DrawExportGraphics(TSketch& k) {
  DrawingArea(k, 0, 2, 9, 13);
  Arrow(k, 1, 0, kOrange, 0.6, 11.5, 8);
}

// An import that runs by itself: the import arrow under a flash.
void DrawAutoImport(TSketch& k) {
  DrawingArea(k, 7, 4, 15, 15);
  Arrow(k, 1, 0, kGreen, 0.5, 4, 11);
  k.Shape({{3, 0}, {8, 0}, {6, 2.5}, {8.5, 2.5}, {2.5, 8}, {4.5, 4}, {1.5, 4}}, kGold);
  k.Line(2, 8, 6, 4, kOrange);
}

void DrawMultiExport(TSketch& k) {
  for (int i = 2; i >= 0; --i) {
    k.Box(2 * i, 2 * i, 2 * i + 7, 2 * i + 10, kPaper);
    k.Frame(2 * i, 2 * i, 2 * i + 7, 2 * i + 10, kDark);
  }
  Arrow(k, 1, 0, kOrange, 0.45, 12.5, 8);
  Arrow(k, 1, 0, kOrange, 0.45, 12.5, 13);
}

// The go-between file: read in above, written out below.
void DrawExchange(TSketch& k) {
  LinedSheet(k, 4, 1, 11, 14);
  Arrow(k, 1, 0, kGreen, 0.42, 3, 5);
  Arrow(k, 1, 0, kOrange, 0.42, 13, 11);
}

// The largest field of the drawing, its corners marked, going out.
void DrawExportField(TSketch& k) {
  k.Box(0, 1, 10, 14, kWhite);
  k.Frame(0, 1, 10, 14, kBlue);
  for (const int x : {0, 8})
    for (const int y : {1, 12}) k.Box(x, y, x + 2, y + 2, kRed);
  k.Box(3, 5, 7, 10, kSky);
  k.Frame(3, 5, 7, 10, kNavy);
  Arrow(k, 1, 0, kOrange, 0.45, 13, 8);
}

void DrawFileNote(TSketch& k) {
  LinedSheet(k, 0, 0, 11, 15);
  k.Box(8, 8, 15, 15, kYellow);
  k.Frame(8, 8, 15, 15, kBrown);
  k.Line(10, 11, 13, 11, kBrown), k.Line(10, 13, 13, 13, kBrown);
}

void DrawDeleteFile(TSketch& k) {
  LinedSheet(k, 0, 0, 11, 15);
  k.Shape({{7, 8}, {8.5, 6.5}, {16, 14}, {14.5, 15.5}}, kRed);
  k.Shape({{14.5, 6.5}, {16, 8}, {8.5, 15.5}, {7, 14}}, kRed);
}

void DrawHelpText(TSketch& k) {
  LinedSheet(k, 0, 0, 11, 15);
  k.Disc(11.5, 11.5, 4.5, kBlue);
  k.Text(10, 9, "?", kWhite);
}

void DrawExit(TSketch& k) {
  k.Box(1, 1, 8, 15, kDark);
  k.Shape({{2, 2}, {7, 4}, {7, 16}, {2, 15}}, kBrown);
  k.Dot(6, 9, kGold);
  Arrow(k, 1, 0, kRed, 0.5, 12, 8);
}

void DrawAbout(TSketch& k) {
  k.Disc(8, 8, 7.5, kBlue);
  k.Box(7, 3, 8, 4, kWhite);
  k.Box(7, 6, 8, 12, kWhite);
  k.Box(6, 6, 6, 6, kWhite);
  k.Box(6, 12, 9, 12, kWhite);
}

void DrawManual(TSketch& k) {
  k.Box(0, 3, 15, 14, kNavy);
  k.Box(1, 2, 7, 13, kWhite);
  k.Box(8, 2, 14, 13, kWhite);
  k.Line(7, 2, 7, 13, kGrey);
  for (int y = 4; y <= 11; y += 2) k.Line(2, y, 5, y, kGrey), k.Line(9, y, 13, y, kGrey);
}

void DrawSlideShow(TSketch& k) {
  k.Box(1, 1, 14, 10, kWhite);
  k.Frame(0, 0, 15, 11, kDark);
  k.Shape({{1, 10}, {5, 5}, {8, 8}, {10, 6}, {15, 11}}, kGreen);
  k.Disc(11.5, 3.5, 1.6, kGold);
  k.Line(7, 12, 7, 15, kDark), k.Line(8, 12, 8, 15, kDark);
  k.Line(4, 15, 11, 15, kDark);
}

// The print settings' picture, 32 x 32: a printer with a sheet coming out
// that carries a drawn curve.
void DrawPrinterLarge(TSketch& k) {
  k.Box(9, 2, 22, 11, kWhite);
  k.Frame(9, 2, 22, 11, kDark);
  k.Box(2, 11, 29, 23, kGrey);
  k.Frame(2, 11, 29, 23, kDark);
  k.Box(4, 13, 27, 14, kLightGrey);
  k.Disc(25, 18, 1.5, kGreen);
  k.Box(8, 19, 23, 30, kWhite);
  k.Frame(8, 19, 23, 30, kDark);
  k.Arc(15.5, 30.0, 5.5, 1.4, 190, 350, kBlue);
  k.Line(10, 22, 20, 22, kNavy);
}

// The laser engraver: a head on its gantry sends its red beam onto a plate,
// where the burnt line glows.
void DrawTrotecLaser(TSketch& k) {
  k.Box(0, 1, 15, 2, kGrey);
  k.Box(5, 3, 10, 7, kDark);
  k.Box(6, 4, 9, 5, kOrange);
  k.Line(7, 8, 7, 11, kRed), k.Line(8, 8, 8, 11, kRed);
  k.Box(0, 13, 15, 15, kBrown);
  k.Line(2, 12, 6, 12, kDark);
  k.Dot(7, 12, kYellow), k.Dot(8, 12, kYellow);
}

// A nine-pin serial plug with its cable: the output port's settings.
void DrawSerialPort(TSketch& k) {
  k.Shape({{1, 4}, {15, 4}, {13, 11}, {3, 11}}, kGrey);
  k.Shape({{2, 5}, {14, 5}, {12.3, 10}, {3.7, 10}}, kDark);
  for (int i = 0; i < 5; ++i) k.Dot(4 + 2 * i, 6, kGold);
  for (int i = 0; i < 4; ++i) k.Dot(5 + 2 * i, 8, kGold);
  k.Box(6, 12, 9, 13, kGrey);
  k.Line(7, 14, 7, 15, kNavy), k.Line(8, 14, 8, 15, kNavy);
  k.Box(0, 3, 1, 7, kDark), k.Box(14, 3, 15, 7, kDark);
}

// The plotter menu's machine: a gantry engraver over its bed, the tool
// drawing a contour in the plotter's pen colours.
void DrawPlotterMachine(TSketch& k) {
  k.Box(10, 70, 159, 92, kDark);            // the table
  k.Box(14, 58, 155, 70, kLightGrey);       // the bed
  k.Frame(14, 58, 155, 70, kGrey);
  for (int x = 24; x < 150; x += 16) k.Line(x, 59, x, 69, kFace);
  k.Box(6, 18, 16, 72, kNavy);              // the gantry's sides
  k.Box(153, 18, 163, 72, kNavy);
  k.Box(6, 14, 163, 24, kBlue);             // its beam
  k.Line(6, 19, 163, 19, kSky);
  k.Box(78, 10, 100, 40, kGrey);            // the carriage
  k.Frame(78, 10, 100, 40, kDark);
  k.Box(84, 40, 94, 48, kDark);             // the spindle
  k.Shape({{85, 48}, {93, 48}, {89, 56}}, kBrass);
  k.Line(24, 66, 60, 66, kRed);             // what the pens drew
  k.Line(60, 66, 72, 61, kRed);
  k.Line(72, 61, 89, 61, kGreen);
  k.Arc(120, 64, 12, 1.5, 180, 360, kBlue);
  k.Text(20, 78, "HPGL", kWhite, 2, 2);
  k.Text(110, 78, "PLT", kYellow, 2, 2);
}

// The makers' dialects: a plot program page with the maker's short name.
void ZuendMark(TSketch& k) {
  k.Box(11, 0, 15, 2, kRed);
  k.Line(13, 3, 13, 8, kDark);
  k.Line(11, 9, 15, 9, kDark);
}

// The header of the LDP export menu: the maker's name over a project sheet
// whose tool paths lead to a machine table.
void DrawLangBanner(TSketch& k) {
  k.Box(0, 0, 141, 49, kPaper), k.Frame(0, 0, 141, 49, kNavy);
  k.Text(8, 6, "LANG", kNavy, 3, 3);
  k.Box(92, 6, 133, 43, kWhite), k.Frame(92, 6, 133, 43, kDark);
  k.Text(100, 10, "LDP", kTeal, 1, 2);
  k.Line(97, 30, 110, 24, kRed), k.Line(110, 24, 122, 34, kRed), k.Line(122, 34, 129, 27, kRed);
  k.Box(8, 40, 80, 42, kTeal);
}

}  // namespace

void AddFileIcons(TRecipeList& out) {
  const TPictureRecipe recipes[] = {
      {"IMPORT", 16, 16, DrawImport},
      {"EXPGRAFI", 16, 16, DrawExportGraphics},
      {"DateiNotiz", 16, 16, DrawFileNote},
      {"ImportLDR", 16, 16, Format("LDR", kBrown, true), &kFormatFamily},
      {"ImportLGF", 16, 16, Format("LGF", kPurple, true), &kFormatFamily},
      {"ExportMaxFeld", 16, 16, DrawExportField},
      {"Scanner", 16, 16, Scan(DrawScanner), &kScanFamily},
      {"ProgEnde", 16, 16, DrawExit},
      {"LoescheDat", 16, 16, DrawDeleteFile},
      {"TRUVInfo", 16, 16, DrawAbout},
      {"HilfeText", 16, 16, DrawHelpText},
      {"DateiSpezial", 16, 16, Format("ASC", kDark), &kFormatFamily},
      {"PROJECTOEFFNEN", 16, 16, Keeping(ProjectPart, DrawProjectOpen), &kProjectFamily},
      {"PROJECTSPEICHERN", 16, 16, Keeping(ProjectPart, DrawProjectSave), &kProjectFamily},
      {"PROJECTNeu", 16, 16, Keeping(ProjectPart, DrawProjectNew), &kProjectFamily},
      {"FILTERHP", 16, 16, Keeping(FormatPart, DrawHpgl), &kFormatFamily},
      {"FilterDXF", 16, 16, Format("DXF", kBlue), &kFormatFamily},
      {"FilterLANG", 16, 16, Format("ZEI", kTeal), &kFormatFamily},
      {"LANGIcon", 16, 16, Format("LDP", kTeal), &kFormatFamily},
      {"LANG", 142, 50, DrawLangBanner},
      {"Windows", 16, 16, Format("WMF", kGreen), &kFormatFamily},
      {"MasterCam", 16, 16, NcProgram("NCI", InOutMark), &kNcProgramFamily},
      {"FilterQuorvel", 16, 16, Format("V2R", kOrange), &kFormatFamily},
      {"MaschFraes", 16, 16, NcProgram("ISO", MillMark), &kNcProgramFamily},
      {"NillRitz", 16, 16, NcProgram("LOG", EngraverMark), &kNcProgramFamily},
      {"Baublys", 16, 16, NcProgram("DIG", LaserMark), &kNcProgramFamily},
      {"Kuhlmann", 16, 16, NcProgram("SOR", PlateMark), &kNcProgramFamily},
      {"DATRON", 16, 16, NcProgram("MCR", SpindleMark), &kNcProgramFamily},
      {"ADOBE", 16, 16, Format("EPS", kRed), &kFormatFamily},
      {"AnwendungsDaten", 16, 16, Format("DAT", kNavy), &kFormatFamily},
      {"ZwiImpExp", 16, 16, DrawExchange},
      {"MasterCamIcon", 16, 16, NcProgram("NCI", AxesMark), &kNcProgramFamily},
      {"Diashow", 16, 16, DrawSlideShow},
      {"_AUTOIMPORT", 16, 16, DrawAutoImport},
      {"_MEHRFACHEXPORT", 16, 16, DrawMultiExport},
      {"LOGO_VHF", 16, 16, NcProgram("PLT", PenMark), &kNcProgramFamily},
      {"_ROLANDDG", 16, 16, NcProgram("PRN", PrinterMark), &kNcProgramFamily},
      {"_TROTECLASER", 16, 16, DrawTrotecLaser},
      {"FilterSEI", 16, 16, NcProgram("SEI", EngraverMark), &kNcProgramFamily},
      {"FILTERPORTATEC", 16, 16, NcProgram("POR", MillMark), &kNcProgramFamily},
      {"FilterTeetz", 16, 16, NcProgram("TZ", SpindleMark), &kNcProgramFamily},
      {"FilterZuend", 16, 16, NcProgram("ZND", ZuendMark), &kNcProgramFamily},
      {"FilterMimaki", 16, 16, NcProgram("MIM", PenMark), &kNcProgramFamily},
      {"MULTICAM", 16, 16, NcProgram("MC", MillMark), &kNcProgramFamily},
      {"GravographIco", 16, 16, NcProgram("GRA", EngraverMark), &kNcProgramFamily},
      {"_VISION", 16, 16, NcProgram("VIS", AxesMark), &kNcProgramFamily},
      {"Schnittstelle", 16, 16, DrawSerialPort},
      {"MASCHINEHPGL", 170, 100, DrawPlotterMachine},
      {"_HELP_ANLEIT", 16, 16, DrawManual},
      {"PRINTER", 32, 32, DrawPrinterLarge},
      {"ScanSetRe", 16, 16, Scan(DrawSetRect), &kScanFamily},
      {"ScanClrRe", 16, 16, Scan(DrawClearRect), &kScanFamily},
      {"ScanClrPoly", 16, 16, Scan(DrawClearPolygon), &kScanFamily},
      {"ScanSetPoly", 16, 16, Scan(DrawSetPolygon), &kScanFamily},
      {"ScanInvPoly", 16, 16, Scan(DrawInvertPolygon), &kScanFamily},
      {"Auszug", 16, 16, Scan(DrawExtract), &kScanFamily},
      {"ScanInvert", 16, 16, Scan(DrawInvertAll), &kScanFamily},
      {"ScanPixRand", 16, 16, Scan(DrawPixelEdge), &kScanFamily},
      {"ScanVerduenn", 16, 16, Scan(DrawThin), &kScanFamily},
      {"ScanVerdick", 16, 16, Scan(DrawThicken), &kScanFamily},
      {"ScanSkelett", 16, 16, Scan(DrawSkeleton), &kScanFamily},
      {"ScanRandsuch", 16, 16, Scan(DrawEdgeSearch), &kScanFamily},
      {"ScanVektor", 16, 16, Scan(DrawVectorise), &kScanFamily},
      {"AuszugKont", 16, 16, Scan(DrawExtractContour), &kScanFamily},
  };
  out.insert(out.end(), std::begin(recipes), std::end(recipes));
}

}  // namespace ui::icons
