/*
 * Draws single glyphs in two places: the character view, which enlarges one glyph path file on a
 * grid of font units, and the character picker, which is a strip of codes with a preview panel.
 * DrawGlyphFile reads the path file a page at a time and passes each record to TGlyphFileDrawer.
 * The drawer keeps the pen position and the start of the last drawn piece, so each stroke can end
 * in an arrowhead. Bezier handles and spline state carry over from one record to the next.
 * PickCharacter loops on keys and mouse buttons and redraws the strip only when the code changes.
 * DrawPreviewGlyph saves the view and the view window, changes them for the panel, then puts them
 * back.
 */
#include "drawing/character_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "drawing/character_files.hpp"
#include "drawing/curves.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing/record_pages.hpp"
#include "ui/display_mode_hooks.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/path_drawing.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_background.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

// Shared state that CharacterViewInfoText reads. ResetCharacterView puts it back to no set and
// character 'A'.
TCharacterViewState CharacterViewState{};

namespace {

constexpr int16_t kTextNoSet = 401, kTextCharacterSet = 6506;
constexpr int16_t kInfoBackground = 261, kInfoText = 274;
// The grid's bounds in font units. The dots cover whole units from -3 to 24 and from -5 to
// int(15.4) = 15, which gives 28 × 21 = 588 dots.
constexpr float kGridLeft = -3.0f, kGridBottom = -5.0f, kGridRight = 24.0f, kGridTop = 15.4f;
constexpr float kMetricLines[] = {11.25f, 10.15f, 10.0f, 0.0f, -0.15f, -3.25f, -3.4f};
constexpr uint32_t kGridDotRgb = 0x808080;
// A piece shorter than this on both axes is skipped. The pen stays where it was, so the arrowhead
// never takes its direction from a piece of almost no length.
constexpr float kShortestSegment = 0.002f;
// Upper bound on the arc's steps per radian, however large the radius looks on screen.
constexpr float kMaxArcStepsPerRadian = 56.0f;

uint8_t SchemeStyleColour() {
  // Uses colour 5 when no display-mode hook is set.
  return ui::DisplayModeHooks.SchemeStyleColour != nullptr ? ui::DisplayModeHooks.SchemeStyleColour() : 5;
}

// The character in double quotes as the info lines show it; a blank is named.
std::string QuotedCharacter(int16_t code) {
  // Any other code gives three quote characters with the middle one replaced; 65 gives "A" in
  // quotes.
  if (code == 32) return "\"SPACE\"";
  std::string quoted(3, '"');
  quoted[1] = char(uint8_t(code));
  return quoted;
}

std::string CodeText(int16_t code) {
  char text[8];
  // The code padded to three digits, so 7 gives "#007".
  std::snprintf(text, sizeof text, "#%03d", int(code));
  return text;
}

std::string WidthText(float width, int columns) {
  char text[32];
  // columns is the minimum field width: with 6, a width of 3.5 gives "  3.50"; with 0 there is no
  // padding.
  std::snprintf(text, sizeof text, "%*.2f", columns, double(width));
  return text;
}

// ---- Glyph files on the screen ------------------------------------------------------------

// Draws a path file of glyph strokes: lines, arcs, Bezier pieces, curve
// segments and splines, each stroke with its arrowhead.
class TGlyphFileDrawer {
 public:
  TGlyphFileDrawer(int16_t colour, bool arrows)
      : colour_(colour), arrows_(arrows), arrowSize_((ui::ViewEndY - ui::ViewOriginY) / 180.0f) {
    InitBSpline(curve_, 3, int16_t(core::CurveResolution));
  }

  void Record(const core::TPathRecord& r) {
    // Kinds 14 and 15 only store the Bezier handles that a later kind 16 uses. Kind 25 only adds a
    // control point, which kind 26 then evaluates. Any other kind is ignored.
    switch (r.kind) {
      case 11: Move(r.x, r.y); break;
      case 10: Line(r.x, r.y); break;
      case 13: Arc(r.x, r.y, r.z); break;
      case 14: bezier1_ = r; break;
      case 15: bezier2_ = r; break;
      case 16: Bezier(r); break;
      case 17: SplineEnd(r); break;
      case 18: SplinePoint(r); break;
      case 25: AddCurveControlPoint(curve_, core::TPathRecord{10, r.x, r.y, 0.0f}); break;
      case 26: CurveSegment(r); break;
      default: break;
    }
  }

 private:
  void Move(float x, float y) {
    ui::WorldMoveTo(x, y);
    x_ = x, y_ = y;
    // A move draws nothing. The flag makes the next drawn piece mark its start point.
    afterMove_ = true;
  }

  // A stroke piece to (x, y); true when it was long enough to be drawn.
  bool Segment(float x, float y, int16_t colour) {
    if (std::abs(x - x_) < kShortestSegment && std::abs(y - y_) < kShortestSegment) return false;
    // Only the first piece drawn after a move gets the start marker.
    if (afterMove_) ui::DrawWorldMarker(11, x_, y_);
    afterMove_ = false;
    core::SetDrawColor(colour);
    ui::WorldMoveTo(x_, y_);
    ui::WorldLineToOrPoint(x, y);
    // The start of the last drawn piece. Arrow takes its direction from here, so a skipped piece
    // leaves the direction of the previous one.
    fromX_ = x_, fromY_ = y_;
    x_ = x, y_ = y;
    return true;
  }

  void Line(float x, float y) {
    // Line arrowheads take the scheme's colour; curves use fixed colours instead.
    if (Segment(x, y, colour_)) Arrow(SchemeStyleColour());
  }

  void Arc(float radius, float start, float sweep) {
    const float k = std::min(std::abs(radius) * ui::ViewScaleX / 10.0f, kMaxArcStepsPerRadian);
    // The current point lies on the circle at angle start, so the centre is found by stepping back
    // along that angle.
    const float cx = x_ - radius * std::cos(start), cy = y_ - radius * std::sin(start);
    // Steps per radian come from the radius in pixels divided by 10. With radius 2 and ViewScaleX
    // 50, k = 10. A sweep of 1.57 then gives n = 15.7, so 15 inner points 0.1 rad apart, then the
    // exact end.
    const float n = std::abs(sweep * k);
    bool drawn = false;
    if (n > 2.0f) {
      const int inner = int(std::nearbyint(n)) - 1;
      const float step = (sweep < 0 ? -1.0f : 1.0f) / k;
      for (int i = 1; i <= inner; ++i)
        drawn |= Segment(cx + radius * std::cos(start + float(i) * step), cy + radius * std::sin(start + float(i) * step),
                         colour_);
    } else {
      // A short arc gets a single midpoint, so it still bends before it reaches its end.
      drawn |= Segment(cx + radius * std::cos(start + sweep / 2), cy + radius * std::sin(start + sweep / 2), colour_);
    }
    drawn |= Segment(cx + radius * std::cos(start + sweep), cy + radius * std::sin(start + sweep), colour_);
    if (drawn) Arrow(10);
  }

  void Bezier(const core::TPathRecord& end) {
    uint16_t n = 0;
    // The current point is the curve's start; the two stored handles and the end record complete
    // it.
    FlattenCubicBezier(core::TPathRecord{10, x_, y_, 0.0f}, bezier1_, bezier2_, end, int16_t(core::CurveResolution),
                       points_, n);
    DrawPoints(n, colour_, 9);
  }

  void CurveSegment(const core::TPathRecord& end) {
    // The segment runs from the current point to the record's point; the drawn pieces are the
    // curve state's output points.
    EvaluateCurveSegment(curve_, core::TPathRecord{10, x_, y_, 0.0f}, core::TPathRecord{10, end.x, end.y, 0.0f});
    bool drawn = false;
    for (int16_t i = 0; i < curve_.outputCount; ++i)
      drawn |= Segment(curve_.output[size_t(i)].x, curve_.output[size_t(i)].y, colour_);
    if (drawn) Arrow(9);
  }

  void DrawPoints(uint16_t n, int16_t colour, int16_t arrowColour) {
    bool drawn = false;
    for (uint16_t i = 0; i < n; ++i) drawn |= Segment(points_[i].x, points_[i].y, colour);
    if (drawn) Arrow(arrowColour);
  }

  // The opening record's point is a handle the curve leaves the start
  // towards; the closing one gives the direction at the end.
  // A handle on the start gives no direction: the first point that leaves
  // the start gives it instead.
  void SplineEnd(const core::TPathRecord& handle) {
    if (!inSpline_) {
      StartSplineWindow(window_, false, int16_t(core::CurveResolution), 0.0f);
      spline_.clear();
      inSpline_ = startPending_ = true;
      if (handle.x != x_ || handle.y != y_) StartSpline(handle);
      return;
    }
    // A spline closed before any point has left the start takes its direction from the closing
    // handle.
    if (startPending_) StartSpline(handle);
    // Closing the window may still yield points into spline_; DrawSpline draws them.
    CloseSplineWindow(window_, core::TPathRecord{10, handle.x, handle.y, 0.0f}, spline_);
    DrawSpline();
    inSpline_ = false;
    Arrow(9);
  }

  void StartSpline(const core::TPathRecord& toward) {
    // The start point mirrored away from toward: a current point of (1,1) and a handle of (2,3)
    // give (0,-1). This makes the curve leave (1,1) heading to (2,3).
    AddSplinePoint(window_, core::TPathRecord{10, 2 * x_ - toward.x, 2 * y_ - toward.y, 0.0f}, spline_);
    AddSplinePoint(window_, core::TPathRecord{10, x_, y_, 0.0f}, spline_);
    startPending_ = false;
  }

  void SplinePoint(const core::TPathRecord& p) {
    if (!inSpline_) return;
    if (startPending_) {
      // While the direction is still open, points equal to the start are dropped, because they
      // would give a mirror point on the start itself.
      if (p.x == x_ && p.y == y_) return;
      StartSpline(p);
    }
    AddSplinePoint(window_, core::TPathRecord{10, p.x, p.y, 0.0f}, spline_);
    // Output is drawn as soon as it is made. spline_ only ever holds points that have not been
    // drawn yet.
    DrawSpline();
  }

  void DrawSpline() {
    // Spline pieces carry no arrowheads of their own; SplineEnd draws one arrow when the spline
    // closes.
    for (const core::TPathRecord& p : spline_) Segment(p.x, p.y, 14);
    spline_.clear();
  }

  // Two strokes ending at the segment's end, from 2h back along it and h
  // to either side.
  void Arrow(int16_t colour) {
    // A piece from (0,0) to (10,0) gives ux = 1 and uy = 0. The two strokes then start at (10-2h,
    // h) and (10-2h, -h).
    if (!arrows_) return;
    const float dx = x_ - fromX_, dy = y_ - fromY_, length = std::hypot(dx, dy);
    if (length <= 0.0f) return;
    const float ux = dx / length, uy = dy / length, h = arrowSize_;
    core::SetDrawColor(colour);
    for (const float side : {1.0f, -1.0f}) {
      ui::WorldMoveTo(x_ - 2 * h * ux - side * h * uy, y_ - 2 * h * uy + side * h * ux);
      ui::WorldLineTo(x_, y_);
    }
    // The pen goes back to the tip, so the next piece continues from the stroke's end.
    ui::WorldMoveTo(x_, y_);
  }

  const int16_t colour_;
  const bool arrows_;
  const float arrowSize_;
  float x_ = 0.0f, y_ = 0.0f, fromX_ = 0.0f, fromY_ = 0.0f;
  // Starts true so that the first stroke is marked even when the file opens without a move.
  bool afterMove_ = true;
  core::TPathRecord bezier1_{}, bezier2_{};
  TCurvePoints points_;
  TCurveState curve_;
  TSplineWindow window_;
  std::vector<core::TPathRecord> spline_;
  bool inSpline_ = false;
  bool startPending_ = false;
};

}  // namespace

// ---- Character view ---------------------------------------------------------------------

void ResetCharacterView() {
  CharacterViewState = TCharacterViewState{};
  CharacterViewState.setType = kCharacterSetNone;
  CharacterViewState.code = 'A';
}

std::string CharacterViewInfoText() {
  const TCharacterViewState& s = CharacterViewState;
  // Only a font set with a name gets the full line; every other case shows the no-set text.
  if (s.setType != kCharacterSetFont || s.setName.length == 0) return core::LanguageText(kTextNoSet, -39);
  return s.setName.Get() + " " + FontHeader.description.Get() + " " + CodeText(s.code) + " " +
         QuotedCharacter(s.code) + "     >" + WidthText(GlyphAdvance(uint8_t(s.code)), 6);
}

void DrawCharacterGrid() {
  core::SetDrawMode(13, 11);
  for (const float y : kMetricLines) {
    ui::WorldMoveTo(kGridLeft, y);
    ui::WorldLineTo(kGridRight, y);
  }
  ui::WorldMoveTo(0.0f, kGridBottom);
  ui::WorldLineTo(0.0f, kGridTop);
  for (int x = int(kGridLeft); x <= int(kGridRight); ++x)
    for (int y = int(kGridBottom); y <= int(kGridTop); ++y) {
      int16_t sx, sy;
      ui::WorldToScreen(float(x), float(y), sx, sy);
      core::DrawPixelRGB(sx, sy, kGridDotRgb);
    }
  core::SetDrawColor(13);
  // Marks the origin of the font units.
  ui::DrawWorldMarker(1, 0.0f, 0.0f);
  ui::ClearInfoArea();
  ui::WriteInfoLine(1, CharacterViewInfoText(), kInfoBackground, kInfoText);
}

void DrawCharacterView() {
  // The grid is fitted into the view without taking the work area's place:
  // the work area is the user's and is saved with the settings.
  ui::FitViewToRect(core::TBox2D{{1, kGridLeft, kGridBottom}, {5, kGridRight, kGridTop}});
  ui::ClearView();
  DrawCharacterGrid();
  // Drawn with raster op 13, the scheme's colour and arrowheads on.
  DrawGlyphFile(core::FolderJoin(core::WorkFolder, kCharacterViewFile), 13, SchemeStyleColour(), true);
}

void DrawGlyphFile(const std::string& fileName, int16_t rasterOp, int16_t colour, bool arrows) {
  TChannel in;
  // A missing, unopenable or empty file draws nothing and leaves the draw mode as it was.
  if (!core::FileNameExists(fileName) || !in.Open(fileName, core::kChannelPath) || in.RecordCount() < 1) return;
  core::SetDrawMode(rasterOp, colour);
  // The drawer's pen also starts at the origin, so a file that opens with a line starts there.
  ui::WorldMoveTo(0.0f, 0.0f);
  TGlyphFileDrawer drawer(colour, arrows);
  std::vector<core::TPathRecord> page(core::kPageRecords);
  // read starts at 1 only so the loop is entered. The loop ends on a failed read or on a page with
  // no records.
  for (uint16_t read = 1; read > 0;) {
    if (!in.Read(page.data(), uint16_t(page.size()), read)) break;
    for (uint16_t i = 0; i < read; ++i) drawer.Record(page[i]);
  }
  // Copy mode is set again for the drawing that follows.
  core::SetCopyMode();
}

// ---- Character picker ------------------------------------------------------------------

namespace {

// Layout in pixels: a strip 705 wide and 66 high, with the preview panel from x 616 to its right
// edge.
constexpr int16_t kStripWidth = 705, kStripHeight = 66;
constexpr int16_t kPanelLeft = 616;
// Three rows cover codes 32–106, 107–181 and 182–255; the last row holds 74 codes.
constexpr int kCodesPerRow = 75;
constexpr int16_t kFirstCode = 32, kLastCode = 255;
constexpr int16_t kStripBackground = 260, kStripText = 274;
// PC keyboard scan codes that arrive after a zero key code.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77, kScanEnd = 79,
                  kScanDown = 80, kScanPgDn = 81;

struct TPickerStrip {
  uint8_t type;
  std::string setName;
};

bool CodeDefined(uint8_t type, int16_t code) {
  // Character-file glyphs are numbered from kZeiFirstCode; font glyphs are numbered by the byte
  // itself.
  if (type == kCharacterSetZei) return ZeiGlyphDefined(code - kZeiFirstCode);
  return GlyphDefined(uint8_t(code));
}

float CodeWidth(uint8_t type, int16_t code) {
  return type == kCharacterSetZei ? ZeiGlyphWidth(code - kZeiFirstCode) : GlyphAdvance(uint8_t(code));
}

void DrawCodeRows(uint8_t type, int16_t current) {
  for (int row = 0; row < 3; ++row) {
    const int16_t first = int16_t(kFirstCode + row * kCodesPerRow);
    const int16_t last = int16_t(std::min<int>(first + kCodesPerRow - 1, kLastCode));
    std::string text;
    // An undefined code shows as a blank, which keeps every column at its code.
    for (int16_t c = first; c <= last; ++c) text += CodeDefined(type, c) ? char(uint8_t(c)) : ' ';
    ui::GridText(1, int16_t(row + 1), text, kStripBackground, kStripText, false);
    // The current code is written again over its row with the highlight flag; row 0 is left for
    // the header.
    if (current >= first && current <= last)
      ui::GridText(int16_t(1 + current - first), int16_t(row + 1), std::string(1, text[size_t(current - first)]),
                   kStripBackground, kStripText, true);
  }
}

}  // namespace

// Font glyphs share the font's metric frame (-4..15 units high), so their
// sizes compare. A character file has no such frame: its strokes may lie
// anywhere, so the view is fitted to the glyph's own box.
void SetPreviewView(uint8_t type, int16_t code) {
  const float width = float(kStripWidth - kPanelLeft), height = float(kStripHeight);
  // The panel is 89 × 66 pixels. units = max(19, 18·66/89 ≈ 13.3) = 19, so the scale is 66/19 ≈
  // 3.47 pixels per unit. The centre is then at about x 9.8 and y 5.5, which shows units -4 to 15
  // in height.
  const float units = std::max(19.0f, 18.0f * height / width);
  ui::ViewScaleX = ui::ViewScaleY = height / units;
  float centreX = -3.0f + 0.5f * width / ui::ViewScaleX, centreY = -4.0f + 0.5f * units;
  core::TBox2D box{};
  if (type == kCharacterSetZei && ZeiGlyphBox(code - kZeiFirstCode, box)) {
    const float boxW = box.max.x - box.min.x, boxH = box.max.y - box.min.y;
    constexpr float kMargin = 4.0f;  // pixels kept free on each side for the pen
    // A box thinner than 0.01 on both axes keeps the font scale, and each side is floored at 0.01
    // so a flat stroke never divides by zero. A box of 10 × 5 gives min(81/10, 58/5) = 8.1 pixels
    // per unit.
    if (boxW > 0.01f || boxH > 0.01f)
      ui::ViewScaleX = ui::ViewScaleY =
          std::min((width - 2 * kMargin) / std::max(boxW, 0.01f), (height - 2 * kMargin) / std::max(boxH, 0.01f));
    centreX = 0.5f * (box.min.x + box.max.x), centreY = 0.5f * (box.min.y + box.max.y);
  }
  // The origin and end follow from the centre and the scale, so the panel's middle lands on the
  // centre.
  ui::ViewOriginX = centreX - 0.5f * width / ui::ViewScaleX;
  ui::ViewOriginY = centreY - 0.5f * height / ui::ViewScaleY;
  ui::ViewEndX = ui::ViewOriginX + width / ui::ViewScaleX;
  ui::ViewEndY = ui::ViewOriginY + height / ui::ViewScaleY;
}

// The glyph in the panel: the view is set there for the drawing, then put back.
void DrawPreviewGlyph(uint8_t type, int16_t code) {
  // The panel is cleared even for an undefined code, so no earlier glyph remains.
  core::FillBar(kPanelLeft, 0, kStripWidth - 1, kStripHeight - 1, 0xFFFFFF);
  if (!CodeDefined(type, code)) return;
  ui::TViewState kept;
  ui::SaveViewState(kept);
  const core::TScreenRect keptWindow = core::ViewWindow;
  // Drawing is limited to the panel by swapping the view window until the end of this function.
  core::ViewWindow = {1, kPanelLeft, 0, int16_t(kStripWidth - 1), int16_t(kStripHeight - 1)};
  SetPreviewView(type, code);
  core::SetDrawMode(13, 12);
  {
    const TPageBufferUse buffer;
    if (type == kCharacterSetZei) {
      RenderCharacterGlyph(0, code - kZeiFirstCode, false, 0, 0, 1, 1, 0, 0, 0, 4, 1);
    } else {
      TGlyphRenderParams p{0, uint16_t(code), 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 1};
      RenderGlyph(p);
    }
  }
  ui::FlushPathPolyline();  // a dashed stroke still held is drawn through this view, not the one put back
  core::ViewWindow = keptWindow;
  ui::RestoreViewState(kept);
}

namespace {

// Text into a row from a column on (the row starts at column 1).
void PlaceAt(std::string& row, int column, const std::string& text) {
  const size_t at = size_t(column - 1);
  // Columns start at 1. The row is padded with blanks when the text runs past its end.
  if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
  row.replace(at, text.size(), text);
}

void DrawStrip(const TPickerStrip& strip, int16_t code) {
  core::FillBar(0, 0, int16_t(kPanelLeft - 1), int16_t(kStripHeight - 1), core::ColorOfNumber(kStripBackground));
  std::string row0(75, ' ');
  // Only the part after the last slash or backslash is shown, cut to 12 characters.
  const size_t cut = strip.setName.find_last_of("\\/");
  const std::string shownName = cut == std::string::npos ? strip.setName : strip.setName.substr(cut + 1);
  PlaceAt(row0, 1, core::LanguageText(kTextCharacterSet, -39) + " " + shownName.substr(0, 12));
  if (strip.type == kCharacterSetFont) {
    std::string description(1, '\'');
    // The font description, cut to 20 characters and put in single quotes.
    description.append(FontHeader.description.Get().substr(0, 20));
    description.push_back('\'');
    PlaceAt(row0, 27, description);
  }
  PlaceAt(row0, 51, CodeText(code) + "  " + QuotedCharacter(code));
  std::string width(1, '>');
  width.append(WidthText(CodeWidth(strip.type, code), 0));
  PlaceAt(row0, 66, width);
  ui::GridText(1, 0, row0, kStripBackground, kStripText, false);
  DrawCodeRows(strip.type, code);
  DrawPreviewGlyph(strip.type, code);
}

// A key read before the poll, so that letters are taken as they are typed
// (the poll would turn "J" or "N" into a button). True when it ends the pick.
bool HandlePickerKey(int16_t& code, bool& cancelled) {
  // 13 (Enter) accepts the code and 27 (Esc) cancels. Any code from 32 up jumps straight to that
  // character.
  const uint8_t c = core::ReadKeyCode();
  if (c == 13) return true;
  if (c == 27) return cancelled = true;
  if (c != 0) {
    if (c >= kFirstCode) code = c;
    return false;
  }
  // A zero key code means the scan code follows. Without one, or for a key that does not move, the
  // code stays as it is.
  const int16_t next = core::KeyCodeAvailable() ? CharacterPickerStep(code, core::ReadKeyCode()) : int16_t(-1);
  if (next >= 0) code = next;
  return false;
}

}  // namespace

int16_t CharacterPickerStep(int16_t code, uint8_t scanCode) {
  switch (scanCode) {
    // Left and Right stop at 32 and 255.
    case kScanLeft: return int16_t(std::max<int>(code - 1, kFirstCode));
    case kScanRight: return int16_t(std::min<int>(code + 1, kLastCode));
    case kScanUp:
    // Up goes back one row: 120 gives 45. A code in the first row, such as 100, goes to 32.
    case kScanPgUp: return code > kFirstCode + kCodesPerRow - 1 ? int16_t(code - kCodesPerRow) : kFirstCode;
    case kScanDown:
    // Down: 150 gives 225, while any code above 179 goes to 255.
    case kScanPgDn: return code > kLastCode - kCodesPerRow - 1 ? kLastCode : int16_t(code + kCodesPerRow);
    case kScanHome: return kFirstCode;
    case kScanEnd: return kLastCode;
    default: return -1;
  }
}

void PickCharacter(uint8_t type, const std::string& setName, int16_t& code) {
  const TPickerStrip strip{type, setName};
  // The start code is held to 32..255 before anything is drawn.
  code = std::clamp<int16_t>(code, kFirstCode, kLastCode);
  ui::TScreenWindow window;
  window.left = 0, window.top = 0, window.right = int16_t(kStripWidth - 1), window.bottom = int16_t(kStripHeight - 1);
  // (66+16)/16 = 5 text lines.
  window.lines = int16_t((kStripHeight + 16) / 16);
  ui::EnterArrowCursorMode();
  ui::WaitMouseRelease();
  ui::OpenWindow(window);
  bool cancelled = false, done = false;
  // -1 matches no code, so the first pass always draws the strip.
  int16_t shown = -1;
  while (!done) {
    if (shown != code) DrawStrip(strip, shown = code);
    // Keys are read here, not by the dialogs' poll, which would take "J"
    // or "N" for a button; a close request or a view change cancels.
    const int16_t buttons = ui::PollMouseButtons();
    if (core::KeyCodeAvailable()) done = HandlePickerKey(code, cancelled);
    else if (buttons == 4 || core::RepaintFlag == 1 || ui::CloseRequestWaiting()) done = cancelled = true;
    else if (buttons != 0) done = true;
  }
  ui::WaitMouseRelease();
  ui::CloseWindow(window);
  // A cancelled pick returns 0 whatever code was chosen.
  if (cancelled) code = 0;
}

void ResetCharacterViewState() { ResetCharacterView(); }

}  // namespace drawing
