/*
 * Lists the records of a path file as text lines in a column at the right of the screen and lets
 * the user walk through them. ListingLineText turns one record into its line. RunElementListing
 * loads every record into memory, saves the screen column, and draws the list, the tool bar and
 * the optional gauge. It then loops NextCommand, RunCommand and ShowDirectionChange until Esc or a
 * repaint. Each step moves TListing::index by one record, draws the passed element in the drawing
 * and turns pages; the XOR row mark is toggled off before a move and on after it. An edit rewrites
 * one record in place in the still-open file, after one undo save per listing.
 */
#include "drawing/element_listing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/work_files.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

using core::TPathRecord;

constexpr size_t kMaxLineLength = 80;
constexpr size_t kRecordBytes = sizeof(TPathRecord);

// ---- Line texts ----------------------------------------------------------------------

struct TKindCode {
  uint8_t kind;
  const char* code;
};
constexpr TKindCode kKindCodes[] = {
    {0, "Fe"},   {1, "R0"},   {5, "R1"},   {6, "O2"},   {7, "O3"},   {9, "OE"},   {10, "PE"},  {11, "PA"},
    {12, "P3"},  {14, "B1"},  {15, "B2"},  {16, "BE"},  {27, "A3"},  {128, "Bl"}, {131, "W5"}, {150, "T1"},
    {151, "T2"}, {152, "T3"}, {153, "T4"}, {154, "T5"}, {155, "T6"}, {156, "T7"}, {157, "T8"}, {255, "PP"},
};

// The element markers in the z of a line record, from -901 on.
constexpr const char* kZMarkers[] = {"  ReP", "  ReE", "  ViP", "  ViE", "  KrP", "  KrE", "  ElP", "  ElE", "  PaP",
                                     "  PaE", "  BeP", "  BeE", "  ApP", "  ApE", "  AkP", "  AkS", "  AkE"};
constexpr float kFirstZMarker = -901.0f;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

std::string Fixed(int width, int decimals, double v) {
  // Sized so that "%*.*f" with a huge float value and the small widths used here still fits
  // without being cut.
  char buf[400];  // wide enough for any float written out in full
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}
std::string Integer(int32_t v, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%*d", width, int(v));
  return buf;
}
// A blank and the first characters of the number in its field.
std::string BlankAndFirst(int width, double v) {
  std::string text(1, ' ');
  // Only the first `width` characters are kept, so a number wider than its field is cut, not
  // rounded. For example, 1.5 gives "   1.500", but 12345.678 gives " 12345.6".
  text.append(Fixed(width, 3, v), 0, size_t(width));
  return text;
}
std::string XyText(double v) { return BlankAndFirst(7, v); }
// A zero z is shown as a short "  0" rather than a padded number, which keeps most 2D lines short.
std::string ZText(double v) { return v == 0.0 ? "  0" : BlankAndFirst(6, v); }

std::string KindCode(uint8_t kind) {
  for (const TKindCode& k : kKindCodes)
    if (k.kind == kind) return k.code;
  // Kinds without a code are shown as their number in two columns.
  return Integer(kind, 2);
}

float FieldFloat(const TPathRecord& r, size_t offset) {
  float v;
  // memcpy reads the field at a byte offset within the record and needs no alignment. The offsets
  // used below (1, 5, 9) take the fields as packed right after the kind byte.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return v;
}
int32_t FieldInt(const TPathRecord& r, size_t offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return v;
}

// The name part of a 152 or 153 record: three blanks and the whole string
// quoted (a length byte and at most the 11 characters its payload holds).
constexpr size_t kNamePartChars = sizeof(TPathRecord) - 2;
std::string NamePartText(const TPathRecord& r) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&r);
  // The length byte at offset 1 is capped to the bytes after it, so a corrupt length cannot read
  // past the record.
  const std::string part(reinterpret_cast<const char*>(bytes + 2), std::min<size_t>(bytes[1], kNamePartChars));
  return "   \"" + part + "\"";
}

std::string ZMarkerOrNumber(float z) {
  const float n = kFirstZMarker - z;  // 0 for -901
  // Only whole numbers from 0 to one less than the table size pick a marker. For example, z = -905
  // gives n = 4 and the fifth entry; -900.5 or -920 fall back to the number.
  if (n >= 0 && n < float(std::size(kZMarkers)) && n == std::floor(n)) return kZMarkers[size_t(n)];
  return ZText(z);
}

}  // namespace

std::string ListingLineText(const TPathRecord& record) {
  const uint8_t kind = record.kind;
  const float x = FieldFloat(record, 1), y = FieldFloat(record, 5), z = FieldFloat(record, 9);
  // The same four bytes as z, read as an integer, for kinds that store a count or number there.
  const int32_t zBits = FieldInt(record, 9);
  std::string line = KindCode(kind);
  if (kind == 152 || kind == 153) return line + NamePartText(record);
  std::string xs = XyText(x), ys = XyText(y), zs = ZText(z);
  switch (kind) {
    case 1:  // the object's record count sits in z as an integer
      // An integer stored in z reads as a tiny float that prints as zero. Its bits are shown
      // instead: a count of 25 gives a float near 3.5e-44 and the text "      25". A z that is
      // truly 0.0 keeps "  0".
      if (Fixed(7, 3, z) == "  0.000" && zBits != 0) zs = Integer(zBits, 8);
      break;
    case 7: zs = Integer(zBits, 8); break;  // the layer number
    case 10: zs = ZMarkerOrNumber(z); break;
    case 131:
      // Kind 131 holds angles in radians, shown in degrees. A zero z is not divided, so it keeps
      // the short "  0".
      xs = XyText(x / kDegree), ys = XyText(y / kDegree);
      if (z != 0) zs = ZText(z / kDegree);
      break;
    case 151: zs = Integer(ui::RecordColorNumber(record), 8); break;
    case 157: xs = Fixed(8, 0, x); break;
    // Only the low byte of z counts; the value 200 has its own text.
    case 255: zs = (zBits & 0xFF) == 200 ? " HaltS" : Integer(zBits & 0xFF, 3); break;
    default: break;
  }
  line += xs + ys + zs;
  // Lines are capped at 80 characters, the same limit the header states.
  if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
  return line;
}

namespace {

// ---- The listing ---------------------------------------------------------------------

constexpr int16_t kRowHeight = 16, kFirstListRow = 8, kTextTop = 7;
constexpr int16_t kGaugeRows = 5, kMinRowsForGauge = 10;
constexpr int16_t kColumnTop = 32;
constexpr int16_t kBarTop = 65, kBarBottom = 126, kTitleHeight = 22, kButtonSize = 18, kButtonStep = 20;
constexpr int16_t kNeedleLength = 31;
constexpr int16_t kColorPassed = 13, kColorMark = 12, kColorNeedle = 9, kColorSelection = 12, kColorText = 274;
constexpr int16_t kColorBlack = 274, kInfoBackground = 261;
constexpr int16_t kTextNoData = 42, kTextKeys = 482, kTextTitle = 1648, kTextPickPoint = 32;
constexpr int16_t kXorMode = 7;
constexpr int16_t kEditWidth = 40;
constexpr size_t kInfoLineBlanks = 60;
constexpr uint8_t kEsc = 27, kRepaint = 1, kEnterExit = 2;
constexpr int16_t kLeftButton = 2, kRightButton = 4;
constexpr const char* kWidestLine = "PE 999.999 999.999 99.999";

struct TToolButton {
  const char* picture;
  uint8_t letter;
};
constexpr TToolButton kToolButtons[] = {
    {"TBZeileVor", ' '}, {"TBSeiteVor", 'S'}, {"TBBisPosA", 'A'}, {"TBBisEnde", 'L'},
    {"TBZeileZur", 'Z'}, {"MarkPos", 'M'},    {"TBPosEdit", 'E'},
};
constexpr size_t kButtonCount = std::size(kToolButtons);

// All state of one running listing. index runs from -1 (before the first record) to records.size()
// - 1, and pageFirst is the record on row kFirstListRow.
struct TListing {
  std::string fileName;
  core::TFile file;
  std::vector<TPathRecord> records;
  int16_t colour = 0;
  int32_t index = -1;      // the current record
  int32_t pageFirst = 0;   // the record on the first list row
  int16_t left = 0, rows = 0;
  bool gauge = false;
  float angleX = 0, angleY = 0;  // of the last kind-131 record
  bool fromToolBar = false;
  bool edited = false;
  int16_t hover = -1;  // the tool-bar button under the mouse
  std::array<ui::TButtonRect, kButtonCount> buttons{};
  ui::TButtonRect close{};
};

// Kept after RunElementListing returns, for LastListingIndex and LastListingEdited.
int32_t gLastIndex = -1;
bool gLastEdited = false;

int16_t LastRow(const TListing& l) { return int16_t(l.rows - 1); }
// For example, pageFirst 40 and index 42 give row 10. The rows above kFirstListRow hold the tool
// bar.
int16_t RowOf(const TListing& l, int32_t index) { return int16_t(kFirstListRow + index - l.pageFirst); }
int16_t RowY(int16_t row) { return int16_t(row * kRowHeight + kTextTop); }

bool IsDrawnKind(uint8_t k) { return (k >= 10 && k <= 12) || k == 27; }
bool IsPointKind(uint8_t k) { return k == 10 || k == 12; }

// The drawing point before the record: the last line, move or point above it.
bool PointBefore(const TListing& l, int32_t index, float& x, float& y) {
  for (int32_t i = index - 1; i >= 0; --i) {
    if (IsDrawnKind(l.records[size_t(i)].kind)) {
      x = l.records[size_t(i)].x, y = l.records[size_t(i)].y;
      return true;
    }
  }
  return false;
}

// Draws the element of the record from the drawing point before it.
void DrawElement(const TListing& l, int32_t index, int16_t colour) {
  if (index < 0 || index >= int32_t(l.records.size())) return;
  const TPathRecord& r = l.records[size_t(index)];
  if (!IsDrawnKind(r.kind)) return;
  core::SetViewportToView();
  core::SetDrawColor(colour);
  float px = 0, py = 0;
  // A line or 3D point with a drawing point before it is drawn as a segment. A move, a kind-27
  // record or a point with nothing before it gets a marker.
  if (IsPointKind(r.kind) && PointBefore(l, index, px, py)) {
    ui::WorldMoveTo(px, py);
    ui::WorldLineTo(r.x, r.y);
  } else {
    ui::DrawWorldMarker(7, r.x, r.y);
  }
  core::SetViewportToScreen();
}

void DrawListRow(const TListing& l, int16_t row, int32_t index) {
  const int16_t y = RowY(row);
  // The row band is cleared first, so an index past the end leaves an empty row, as on a short
  // last page.
  core::FillBar(l.left, int16_t(y - 1), core::ScreenMaxX, int16_t(y + kRowHeight - 2), 0xFFFFFF);
  if (index < 0 || index >= int32_t(l.records.size())) return;
  core::SetDrawColor(l.colour);
  core::DrawLabelText(int16_t(l.left + 2), y, ListingLineText(l.records[size_t(index)]));
}

void DrawPage(const TListing& l) {
  for (int16_t row = kFirstListRow; row <= LastRow(l); ++row) DrawListRow(l, row, l.pageFirst + row - kFirstListRow);
}

// Two XOR lines above and below the row of the current record; drawn twice they vanish.
void ToggleRowMark(const TListing& l) {
  // With no current record the mark sits on the row just above the list. Because the lines are
  // drawn in XOR, each move toggles the mark off before changing index and on again after.
  const int16_t row = l.index < 0 ? int16_t(kFirstListRow - 1) : RowOf(l, l.index);
  const int16_t y = int16_t(RowY(row) - 2);
  core::SetDrawMode(kXorMode, kColorMark);
  core::DrawLine(l.left, y, core::ScreenMaxX, y);
  core::DrawLine(l.left, int16_t(y + kRowHeight), core::ScreenMaxX, int16_t(y + kRowHeight));
  core::SetCopyMode();
}

// The gauge starts just below the last list row and runs to the bottom of the screen.
int16_t GaugeTop(const TListing& l) { return int16_t(l.rows * kRowHeight + 2); }

void DrawGauge(const TListing& l) {
  if (!l.gauge) return;
  const int16_t top = GaugeTop(l), bottom = int16_t(core::ScreenMaxY - 2);
  const int16_t cx = int16_t((l.left + core::ScreenMaxX) / 2), cy = int16_t((top + bottom) / 2);
  ui::DrawEtchedBox(l.left, top, core::ScreenMaxX, bottom);
  core::SetDrawColor(kColorBlack);
  core::DrawLine(int16_t(cx - 5), cy, int16_t(cx + 5), cy);
  core::DrawLine(cx, int16_t(cy - 5), cx, int16_t(cy + 5));
  core::SetDrawColor(kColorNeedle);
  // The sine of angleY moves the needle right and the sine of angleX moves it up, by at most
  // kNeedleLength pixels. For example, angleY = pi/2 and angleX = 0 point it 31 pixels right.
  core::DrawLine(cx, cy, int16_t(cx + std::lround(kNeedleLength * std::sin(double(l.angleY)))),
                 int16_t(cy - std::lround(kNeedleLength * std::sin(double(l.angleX)))));
}

void DrawTitle(const TListing& l, const std::string& text) {
  const int16_t bottom = int16_t(kBarTop + kTitleHeight);
  ui::FillBlueGradientBar(int16_t(l.left + 2), int16_t(kBarTop + 2), int16_t(core::ScreenMaxX - 2), bottom);
  core::SetDrawColor(15);
  const int16_t width = core::LabelTextWidth(text);
  core::DrawLabelText(int16_t((l.left + core::ScreenMaxX - width) / 2), int16_t(kBarTop + 5), text);
  ui::DrawIconButton("Abbruch", l.close, ui::kButtonFace, kColorBlack, false);
}

void PlaceToolBar(TListing& l) {
  const int16_t top = int16_t(kBarTop + kTitleHeight + 8);
  for (size_t i = 0; i < kButtonCount; ++i) {
    // Button i starts at left + 6 + 20 i and is 18 pixels wide, which leaves a 2-pixel gap between
    // buttons.
    const int16_t x = int16_t(l.left + 6 + kButtonStep * int16_t(i));
    l.buttons[i] = {1, x, top, int16_t(x + kButtonSize - 1), int16_t(top + kButtonSize - 1)};
  }
  const int16_t cx = int16_t(core::ScreenMaxX - 4 - kButtonSize);
  l.close = {1, cx, int16_t(kBarTop + 4), int16_t(cx + kButtonSize - 1), int16_t(kBarTop + 3 + kButtonSize)};
}

void DrawToolBar(TListing& l) {
  PlaceToolBar(l);
  ui::DrawPanel(l.left, kBarTop, core::ScreenMaxX, kBarBottom, "", 1);
  DrawTitle(l, core::LanguageText(kTextTitle, -39));
  for (size_t i = 0; i < kButtonCount; ++i)
    ui::DrawIconButton(kToolButtons[i].picture, l.buttons[i], ui::kButtonFace, kColorBlack, false);
}

// Keys that run the same command share a hint text.
int16_t HintText(uint8_t letter) {
  switch (letter) {
    case ' ': case 'P': return 1649;
    case 'A': return 1650;
    case 'E': return 1651;
    case 'H': case 'I': case 'Z': return 1655;
    case 'L': case 'O': return 1652;
    case 'M': return 1653;
    default: return 1654;  // Q, S
  }
}

void UpdateHover(TListing& l) {
  int16_t over = -1;
  for (size_t i = 0; i < kButtonCount; ++i)
    if (ui::MouseInButton(l.buttons[i])) over = int16_t(i);
  // The title is redrawn only when the mouse moves onto another button or off the bar.
  if (over == l.hover) return;
  l.hover = over;
  DrawTitle(l, core::LanguageText(over < 0 ? kTextTitle : HintText(kToolButtons[size_t(over)].letter), -39));
}

// The next command as an upper-case letter, kEsc, or kRepaint.
uint8_t NextCommand(TListing& l) {
  for (;; core::WaitForMessage()) {
    if (core::KeyCodeAvailable()) {
      const uint8_t c = core::ReadKeyCode();
      // An extended key comes as 0 followed by its code; both are thrown away.
      if (c == 0) {  // a special key: its code follows
        core::ReadKeyCode();
        continue;
      }
      l.fromToolBar = false;
      // Letters are made upper case so that RunCommand only checks capitals.
      return uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    core::RefreshMouseState();
    if (core::RepaintFlag != 0) return kRepaint;
    UpdateHover(l);
    const int16_t buttons = core::MouseButtons();
    if (buttons == 0) continue;
    ui::WaitMouseRelease();
    // The right button alone ends the listing. Any other button combination other than the left
    // button alone steps one record.
    if (buttons != kLeftButton) return buttons == kRightButton ? kEsc : ' ';
    if (ui::MouseInButton(l.close)) return kEsc;
    for (size_t i = 0; i < kButtonCount; ++i) {
      if (!ui::MouseInButton(l.buttons[i])) continue;
      l.fromToolBar = true;
      return kToolButtons[i].letter;
    }
    l.fromToolBar = false;
    // A left click away from the buttons pages forward.
    return 'S';
  }
}

void PointMouseAt(const TListing& l) {
  // After a tool-bar click the mouse is left on the bar so the next click can hit a button again.
  // Only finite points inside the view are followed.
  if (l.fromToolBar || l.index < 0) return;
  const TPathRecord& r = l.records[size_t(l.index)];
  if (!IsDrawnKind(r.kind) || !std::isfinite(r.x) || !std::isfinite(r.y)) return;
  if (r.x < ui::ViewOriginX || r.x > ui::ViewEndX || r.y < ui::ViewOriginY || r.y > ui::ViewEndY) return;
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(r.x, r.y, sx, sy);
  core::SetMousePosition(sx, sy);
}

bool StepForward(TListing& l) {
  if (l.index + 1 >= int32_t(l.records.size())) return false;
  ToggleRowMark(l);
  ++l.index;
  // When the new record would fall below the last row, a new page starts with it on the first row.
  if (RowOf(l, l.index) > LastRow(l)) {
    l.pageFirst = l.index;
    DrawPage(l);
  }
  DrawElement(l, l.index, kColorPassed);
  const TPathRecord& r = l.records[size_t(l.index)];
  // Kind 131 holds the angles the gauge shows; they change only when a record is passed going
  // forward.
  if (r.kind == 131) {
    l.angleX = r.x, l.angleY = r.y;
    DrawGauge(l);
  }
  ToggleRowMark(l);
  return true;
}

bool StepBack(TListing& l) {
  if (l.index < 0) return false;
  ToggleRowMark(l);
  // The element loses its passed colour before the index goes back.
  DrawElement(l, l.index, l.colour);
  --l.index;
  if (l.index >= 0 && RowOf(l, l.index) < kFirstListRow) {
    // The new page ends with the current record on the last row. For example, with rows 40 (last
    // row 39) and index 100, pageFirst becomes 69 and RowOf gives 39. Going back to -1 keeps the
    // page and marks the row above the list.
    l.pageFirst = std::max(0, l.index - (LastRow(l) - kFirstListRow));
    DrawPage(l);
  }
  ToggleRowMark(l);
  return true;
}

void StepTo(TListing& l, int32_t target) {
  // Moving one record at a time draws every element passed on the way. Either loop stops early at
  // the end or the start of the list.
  while (l.index < target && StepForward(l)) {
  }
  while (l.index > target && StepBack(l)) {
  }
}

// The change of direction at the current point of a run of lines: each
// component as the fourth root of c x c / 2, c the change of the unit directions.
void ShowDirectionChange(const TListing& l) {
  std::string text;
  const size_t i = size_t(std::max(l.index, 0));
  float px = 0, py = 0;
  if (l.index >= 0 && i + 1 < l.records.size() && IsPointKind(l.records[i].kind) &&
      IsPointKind(l.records[i + 1].kind) && PointBefore(l, l.index, px, py)) {
    const TPathRecord &p = l.records[i], &n = l.records[i + 1];
    // This loop finds the same record as PointBefore, which has already succeeded, so its fallback
    // of 0 is never reached here; the record's z gives the 3D start.
    const int32_t before = [&] {
      for (int32_t k = l.index - 1; k >= 0; --k)
        if (IsDrawnKind(l.records[size_t(k)].kind)) return k;
      return int32_t(0);
    }();
    const float pz = l.records[size_t(before)].z;
    const double d1[3] = {double(p.x) - px, double(p.y) - py, double(p.z) - pz};
    const double d2[3] = {double(n.x) - p.x, double(n.y) - p.y, double(n.z) - p.z};
    const double len1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    const double len2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    // A zero-length chord has no direction, so nothing is shown and the key text comes back.
    if (len1 > 0 && len2 > 0) {
      static const char* const kLabels[] = {"dfx=", " dfy=", " dfz="};
      for (int k = 0; k < 3; ++k) {
        const double c = d2[k] / len2 - d1[k] / len1;
        text += kLabels[k] + Fixed(0, 5, std::sqrt(std::sqrt(c * c / 2)));
      }
    }
  }
  // The info area has one line: the keys stand there while no change is shown.
  if (text.empty()) text = core::LanguageText(kTextKeys, -39);
  // Padding to 60 characters overwrites whatever a longer earlier text left on the line.
  text.resize(std::max<size_t>(text.size(), kInfoLineBlanks), ' ');  // no rest of a longer text stays
  ui::WriteInfoLine(1, text, kInfoBackground, kColorText);
}

void ShowKeys() {
  std::string keys = core::LanguageText(kTextKeys, -39);
  keys.resize(std::max<size_t>(keys.size(), kInfoLineBlanks), ' ');
  ui::WriteInfoLine(1, keys, kInfoBackground, kColorText);
}

// ---- Editing a point --------------------------------------------------------------------

void DrawSegmentsAround(const TListing& l, int16_t first, int16_t second) {
  DrawElement(l, l.index, first);
  const int32_t next = l.index + 1;
  if (next < int32_t(l.records.size()) && IsPointKind(l.records[size_t(next)].kind)) DrawElement(l, next, second);
}

// Closed around the undo point, which copies the layer files.
void SaveUndoBeforeFirstEdit(TListing& l) {
  // Only the first edit of a listing saves undo state. The file is closed while the layer files
  // are copied and then reopened with the same record size.
  if (l.edited) return;
  core::FileClose(l.file);
  core::SaveUndoState(core::kUndoActiveLayer | core::kUndoSelection);
  core::FileReset(l.file, int32_t(kRecordBytes), core::kAccessReadWrite);
  l.edited = true;
}

bool WriteRecordBack(TListing& l) {
  const int32_t before = core::IoErrorCode;
  // The error code is cleared so that only this seek and write are checked. On success the earlier
  // code is put back; on failure the new code stays for the error text.
  core::IoErrorCode = 0;
  int32_t written = 0;
  // The file was opened with record-sized blocks, so the record index is the seek position.
  core::FileSeek(l.file, l.index);
  if (core::IoErrorCode == 0) core::FileBlockWriteLong(l.file, &l.records[size_t(l.index)], 1, written);
  const bool ok = core::IoErrorCode == 0 && written == 1;
  if (ok) core::IoErrorCode = before;
  return ok;
}

std::string EditPrefix(uint8_t kind) { return kind == 10 ? "PE = " : kind == 11 ? "PA = " : "P3 = "; }

void EditListedPoint(TListing& l) {
  if (l.index < 0) return;
  TPathRecord& r = l.records[size_t(l.index)];
  if (r.kind < 10 || r.kind > 12) return;
  // For example, PE at x = 12.5, y = 3 gives "PE =    12.5000    3.0000".
  std::string text = EditPrefix(r.kind) + Fixed(10, 4, r.x) + Fixed(10, 4, r.y);
  if (r.kind == 12) text += Fixed(10, 4, r.z);
  int16_t caret = 1;
  uint8_t exit = 0;
  ui::EditField(1, 2, kEditWidth, 0, text, caret, kInfoBackground, kColorText, exit);
  ShowKeys();
  // Any exit other than Enter leaves the record unchanged.
  if (exit != kEnterExit) return;
  core::TPathRecord2D numbers[3];
  uint8_t count = 0;
  ui::ParseCoordinateInput(text, numbers, 0, count);
  // The first two characters of the typed text decide the new kind, so retyping the prefix
  // switches between PE, PA and P3. Any other prefix changes nothing.
  const std::string prefix = text.substr(0, 2);
  TPathRecord changed = r;
  if ((prefix == "PA" || prefix == "PE") && count >= 2) {
    // A 2D line or move is stored with z 0.
    changed = {uint8_t(prefix == "PA" ? 11 : 10), numbers[0].x, numbers[0].y, 0.0f};
  } else if (prefix == "P3" && count >= 4) {  // the 3 of the prefix is the first number
    // The numbers are read in pairs with the 3 of "P3" as the first one. That makes x
    // numbers[0].y, y numbers[1].x and z numbers[1].y, and why four numbers are needed.
    changed = {12, numbers[0].y, numbers[1].x, numbers[1].y};
  } else {
    return;
  }
  SaveUndoBeforeFirstEdit(l);
  // The old segments are erased in the work area colour before the record changes, then drawn
  // again from the new point.
  DrawSegmentsAround(l, ui::WorkAreaColor, ui::WorkAreaColor);
  r = changed;
  // The error text number is 10000 plus the I/O code, capped at 999.
  if (!WriteRecordBack(l)) core::ShowErrorText(uint16_t(10000 + std::min<int32_t>(core::IoErrorCode, 999)));
  DrawSegmentsAround(l, kColorPassed, l.colour);
  DrawListRow(l, RowOf(l, l.index), l.index);
  ToggleRowMark(l);
  ToggleRowMark(l);
}

void PickNearest(TListing& l) {
  core::TPathRecord2D point{};
  ui::InputPointInInfoLine(core::LanguageText(kTextPickPoint, -39), point);
  ShowKeys();
  // Only an entry that came back as a point (kind 10) is searched for.
  if (point.kind != 10) return;
  int32_t found = -1;
  FindNearestElement(l.fileName, point, found, kNearestSegment);
  // StepTo moves either way to the nearest element, drawing each record it passes.
  if (point.kind != 0 && found >= 0 && found < int32_t(l.records.size())) StepTo(l, found);
}

void RunCommand(TListing& l, uint8_t command) {
  switch (command) {
    case ' ': case 'P': StepForward(l); break;
    case 'H': case 'I': case 'Z': StepBack(l); break;
    case 'Q': case 'S': {
      const int32_t page = l.pageFirst;
      // Steps until StepForward turns the page or the list ends.
      while (l.pageFirst == page && StepForward(l)) {
      }
      break;
    }
    case 'L': case 'O': StepTo(l, int32_t(l.records.size()) - 1); break;
    case 'A':
      // Stops on the next move or kind-27 record after the current one, or at the end.
      while (StepForward(l)) {
        const uint8_t kind = l.records[size_t(l.index)].kind;
        if (kind == 11 || kind == 27) break;
      }
      break;
    case 'M': PickNearest(l); break;
    case 'E': EditListedPoint(l); break;
    // Unknown commands return early and do not move the mouse.
    default: return;
  }
  PointMouseAt(l);
}

bool LoadRecords(TListing& l) {
  core::FileAssign(l.file, l.fileName);
  // The file stays open after loading, so edits can be written back in place. When opening fails,
  // nothing is listed and the file is not closed.
  core::FileReset(l.file, int32_t(kRecordBytes), core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return false;
  l.records.resize(size_t(std::max(core::FileRecordCount(l.file), 0)));
  int32_t read = 0;
  if (!l.records.empty()) core::FileBlockReadLong(l.file, l.records.data(), int32_t(l.records.size()), read);
  // Only the records actually read are kept.
  l.records.resize(size_t(std::max(read, 0)));
  return true;
}

int32_t RecordCountOf(const std::string& name) {
  const int64_t bytes = core::FileByteSize(name);
  // Whole records only, capped to int32; a size of zero or less counts as no records.
  return bytes > 0 ? int32_t(std::min<int64_t>(bytes / int64_t(kRecordBytes), INT32_MAX)) : 0;
}

}  // namespace

void RunElementListing(const std::string& fileName, int16_t colour) {
  core::HideCrosshair();
  core::ShowSystemArrowCursor();
  TListing l;
  l.fileName = fileName, l.colour = colour;
  const int16_t width = core::LabelTextWidth(kWidestLine);
  // The column is as wide as the widest line text, but never starts to the right of SideColumnLeft
  // + 1.
  l.left = int16_t(std::min<int>(core::ScreenMaxX + 1 - width, core::SideColumnLeft + 1));
  l.rows = int16_t((core::ScreenMaxY + 1) / kRowHeight);
  // The gauge is shown only for files with kind-131 records and more than 10 rows, and it takes 5
  // of them. For example, ScreenMaxY 479 gives 30 rows; with the gauge, 25 list rows and a gauge
  // top of 402.
  l.gauge = core::VectorFileHasKind131(fileName) && l.rows > kMinRowsForGauge;
  if (l.gauge) l.rows = int16_t(l.rows - kGaugeRows);
  core::TBitmap saved;
  ui::SaveScreenArea(l.left, core::ScreenMaxX, kColumnTop, int16_t((core::ScreenMaxY - kColumnTop) / kRowHeight + 1),
                     saved);
  ShowKeys();
  if (LoadRecords(l)) {
    core::FillBar(l.left, kColumnTop, core::ScreenMaxX, core::ScreenMaxY, 0xFFFFFF);
    DrawPage(l);
    DrawToolBar(l);
    DrawGauge(l);
    ToggleRowMark(l);
    // The flag is cleared so that only a repaint asked for while the listing runs ends it.
    core::RepaintFlag = 0;  // only a repaint asked for while the listing runs ends it
    for (uint8_t c = NextCommand(l); c != kEsc && c != kRepaint; c = NextCommand(l)) {
      RunCommand(l, c);
      ShowDirectionChange(l);
    }
    core::FileClose(l.file);
  }
  // Also set when loading failed; the values are then -1 and false.
  gLastIndex = l.index, gLastEdited = l.edited;
  ui::RestoreScreenArea(l.left, kColumnTop, saved);
  ui::ClearInfoArea();
}

void ShowElementListing(const std::string& fileName) {
  ui::ClearInfoArea();
  if (!fileName.empty() && RecordCountOf(fileName) > 0) {
    RunElementListing(fileName, kColorText);
  } else if (HasSelection != 0 && RecordCountOf(WorkFilePath(kSelectionFileName)) > 0) {
    RunElementListing(WorkFilePath(kSelectionFileName), kColorSelection);
  } else if (RecordCountOf(CurrentLayerFileName()) < 2) {
    core::ShowErrorText(kTextNoData);
  } else {
    RunElementListing(CurrentLayerFileName(), CurrentLayerColor());
  }
  ui::WaitMouseRelease();
}

int32_t LastListingIndex() { return gLastIndex; }
bool LastListingEdited() { return gLastEdited; }
void ResetElementListingState() { gLastIndex = -1, gLastEdited = false; }

}  // namespace drawing
