/*
 * Edits the work area (the shared core::WorkAreaBox) and the layout margins, and moves or turns
 * the drawing relative to that area. WorkAreaLimitsDialog runs the form in rounds that write
 * straight into these globals. Afterwards it briefly puts the old values back to save an undo
 * point, then applies the edited ones and the chosen action. The limits are typed either freely or
 * as a width and height about one of nine zero points; ZeroPointCodeOf, ZeroPointMarker and
 * LimitsFromSize convert between a box and its grid point. The actions fit the area to the
 * drawing, centre the drawing, centre the area on zero, or let the user place the drawing with the
 * mouse in an XOR preview.
 */
#include "drawing/work_area_dialog.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/aux_lines.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_lines.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_view.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

constexpr float kTitleVersion = 7036.0f;
constexpr uint8_t kModeDrawing = 2;
// Below this magnitude a coordinate counts as zero and a side of the area counts as collapsed.
constexpr float kZeroTolerance = 0.001f;
// A drawing, or an edited area, must be larger than this on both sides before it is used.
constexpr float kMinimumSize = 0.01f;
constexpr uint16_t kUndoLayersAndText = 12, kUndoWithWorkArea = 268;
constexpr int16_t kTextTitle = 89, kTextInvalid = 58, kTextInputError = 1610, kTextMinX = 90, kTextWidth = 2740,
                  kTextMarker = 2087, kTextMargin = 94, kTextFrameOption = 1624, kTextFit = 774, kTextZeroChoice = 5120,
                  kTextZeroFirst = 5121, kTextPlacePrompt = 6, kTextRotate = 784;
constexpr uint8_t kKeyF3 = 61, kKeyF4 = 62, kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8;
// Upper bound on the records loaded for the placing preview; the files themselves are always
// transformed in full.
constexpr int kPlaceBufferRecords = 20000;

bool IsZero(float v) { return std::fabs(v) < kZeroTolerance; }

// The tests run in this order, so a side whose low and high are both zero is class 1. Class 0
// means no bound lies on zero.
int AxisClass(float low, float high) {
  if (IsZero(low)) return 1;
  if (IsZero((low + high) / 2)) return 2;
  if (IsZero(high)) return 3;
  return 0;
}

float Width(const core::TBox2D& b) { return b.max.x - b.min.x; }
float Height(const core::TBox2D& b) { return b.max.y - b.min.y; }
bool Sized(const core::TBox2D& b) { return Width(b) > kMinimumSize && Height(b) > kMinimumSize; }

// An inverted box, one nothing widened, is skipped, and box.min.kind survives the merge.
void Merge(core::TBox2D& box, const core::TBox2D& with) {
  if (with.min.x > with.max.x || with.min.y > with.max.y) return;
  const uint8_t kind = box.min.kind;
  MergeBoxes2D(box, with, box);
  box.min.kind = kind;
}

void WriteWorkAreaBlock() {
  core::TWorkAreaParams w{};
  // The whole block is read first, so only its box field changes.
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  w.WorkAreaBox = core::WorkAreaBox;
  core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
}

void RedrawOnWorkArea() { RedrawView("", core::WorkAreaBox, kModeDrawing); }

// Every layer file and the text lines moved by (dx, dy).
void MoveDrawing(float dx, float dy) {
  const core::TPathRecord2D offset{0, dx, dy};
  for (int16_t n = 0; n <= LayerCount; ++n) {
    const std::string name = LayerFileName(n);
    // Only layer files with records are moved; the text lines get the same offset.
    if (PathFileRecords(name) > 0) core::TransformVectorFile(name, {0, 0, 0}, offset, 1);
  }
  TransformTextLines(-1, {0, 0, 0}, offset, kTextMove);
}

}  // namespace

uint8_t ZeroPointCodeOf(const core::TBox2D& box) {
  static constexpr uint8_t kLetters[] = {0, 'L', 'Z', 'R'};
  // Example: x from 0 to 200 is class 1, letter 'L'; y from -50 to 50 is class 2, adding 64, so
  // the code is 'L' + 64. A y of class 3 (top edge on zero) adds 128, class 1 adds nothing. An
  // axis with no bound on zero gives 0.
  const int x = AxisClass(box.min.x, box.max.x), y = AxisClass(box.min.y, box.max.y);
  if (x == 0 || y == 0) return 0;
  return uint8_t(kLetters[x] + 64 * (y - 1));
}

uint8_t ZeroPointCode() { return ZeroPointCodeOf(core::WorkAreaBox); }

int16_t ZeroPointMarker(uint8_t code) {
  // The top row carries +128, the middle row +64, the bottom row the letter.
  for (int row = 0; row < 3; ++row) {
    // Row 0 tries code - 128, row 1 code - 64 and row 2 the code itself; the first row that leaves
    // a known letter fixes the row and column. Example: 'L' + 64 fails row 0 and gives marker
    // kZeroMarkerFirst + 3. Code 0 matches no row and gives kZeroMarkerFree.
    const int letter = int(code) - 64 * (2 - row);
    const int column = letter == 'L' ? 0 : letter == 'Z' ? 1 : letter == 'R' ? 2 : -1;
    if (column >= 0) return int16_t(kZeroMarkerFirst + row * 3 + column);
  }
  return kZeroMarkerFree;
}

void LimitsFromSize(int16_t marker, float width, float height, core::TBox2D& box) {
  // Any marker outside the nine grid points, kZeroMarkerFree included, leaves the box unchanged,
  // and the kind bytes are never touched. Example: row 1, column 1 with width 200 and height 100
  // gives -100..100 by -50..50. Row 0 puts the top edge on zero, row 2 the bottom edge.
  if (marker < kZeroMarkerFirst || marker >= kZeroMarkerFree) return;
  const int column = (marker - kZeroMarkerFirst) % 3, row = (marker - kZeroMarkerFirst) / 3;
  box.min.x = column == 0 ? 0.0f : column == 1 ? -width / 2 : -width;
  box.max.x = box.min.x + width;
  box.min.y = row == 0 ? -height : row == 1 ? -height / 2 : 0.0f;
  box.max.y = box.min.y + height;
}

core::TBox2D DrawingExtents() {
  core::TBox2D box;
  core::InitBoundingBox2D(box);
  for (int16_t n = 0; n <= LayerCount; ++n) {
    const std::string name = LayerFileName(n);
    // Only layer files with records are scanned, with a forced scan; the text lines are turned
    // into vectors to get their box.
    if (PathFileRecords(name) == 0) continue;
    core::TBox2D layer;
    VectorFileBox2DBuffered(name, true, layer);
    Merge(box, layer);
  }
  if (TextLinesPresent()) {
    core::TBox2D text;
    TextLinesToVectors(-1, text);
    Merge(box, text);
  }
  // When nothing widened the box, the work area is returned in its place.
  if (box.min.x > box.max.x || box.min.y > box.max.y) box = core::WorkAreaBox;
  return box;
}

bool StoreWorkAreaLimits(const core::TBox2D& before) {
  core::TBox2D& a = core::WorkAreaBox;
  // Fields of packed records are swapped by value, never through references.
  if (a.min.x > a.max.x) {
    const float t = a.min.x;
    a.min.x = a.max.x, a.max.x = t;
  }
  if (a.min.y > a.max.y) {
    const float t = a.min.y;
    a.min.y = a.max.y, a.max.y = t;
  }
  // After the swaps, a side shorter than kZeroTolerance restores before, shows the error and
  // returns false, so callers skip their follow-up action.
  if (Width(a) < kZeroTolerance || Height(a) < kZeroTolerance) {
    a = before;
    core::ShowErrorBox(core::LanguageText(kTextTitle, -39) + " " + core::LanguageText(kTextInvalid, -39));
    return false;
  }
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  // Bits 0x30 come from the live flags and all others from the stored block. Bit 0x40 then follows
  // the frame kind (min.kind == 1), and the result goes to both the global and the block.
  uint8_t display = uint8_t((core::DisplayModeFlags & 0x30) | (w.DisplayModeFlags & ~0x30));
  display = uint8_t(a.min.kind == 1 ? display | 0x40 : display & ~0x40);
  core::DisplayModeFlags = display;
  w.DisplayModeFlags = display;
  core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  SaveWorkAreaSettings();
  return true;
}

void FitWorkAreaToDrawing() {
  const core::TBox2D e = DrawingExtents();
  // A drawing too small on either side leaves the work area unchanged, and nothing is redrawn.
  if (!Sized(e)) return;
  // Both corners' kind bytes are kept, so the frame choice survives the fit.
  const uint8_t frame = core::WorkAreaBox.min.kind, maxKind = core::WorkAreaBox.max.kind;
  core::WorkAreaBox = e;
  core::WorkAreaBox.min.kind = frame;
  core::WorkAreaBox.max.kind = maxKind;
  WriteWorkAreaBlock();
  core::UpdateMainWindowTitle(kTitleVersion);
  RedrawOnWorkArea();
}

void CentreDrawingInWorkArea() {
  const core::TBox2D e = DrawingExtents();
  if (!Sized(e)) return;
  const core::TBox2D& a = core::WorkAreaBox;
  // Moves the drawing by the difference of the two centres. Example: area 0..200 and drawing
  // 50..70 give dx = (0 + 200 - 50 - 70) / 2 = 40, so the drawing ends at 90..110 around the
  // area's centre, 100.
  MoveDrawing((a.min.x + a.max.x - e.min.x - e.max.x) / 2, (a.min.y + a.max.y - e.min.y - e.max.y) / 2);
  RedrawOnWorkArea();
}

void CentreWorkAreaOnZero() {
  core::TBox2D& a = core::WorkAreaBox;
  const float halfWidth = Width(a) / 2, halfHeight = Height(a) / 2;
  // The undo point is saved before anything moves. Example: area 10..210 has half width 100, so
  // the drawing moves by -110 and the area becomes -100..100.
  core::SaveUndoState(kUndoLayersAndText);
  MoveDrawing(-(a.min.x + halfWidth), -(a.min.y + halfHeight));
  a.min.x = -halfWidth, a.min.y = -halfHeight;
  a.max.x = halfWidth, a.max.y = halfHeight;
  WriteWorkAreaBlock();
  RedrawOnWorkArea();
}

// ---- Placing with the mouse ------------------------------------------------------------

namespace {

// One mouse placement: extents and records describe the drawing as loaded, and angle is in
// radians, turned in steps of 30 degrees.
struct TPlacing {
  core::TBox2D extents{};
  std::vector<core::TPathRecord> records;
  float angle = 0.0f;
  core::TPathRecord2D at{};  // where the lower-left corner is drawn
};

void LoadPlacingRecords(TPlacing& p) {
  std::vector<core::TPathRecord> page(5000);
  // Layer files are read whole, and unreadable ones are skipped. Loading stops at
  // kPlaceBufferRecords records in all, so a large drawing is previewed only in part.
  for (int16_t n = 0; n <= LayerCount && int(p.records.size()) < kPlaceBufferRecords; ++n) {
    std::string bytes;
    if (platform::ReadWholeFile(LayerFileName(n), bytes) != 0) continue;
    const size_t count = bytes.size() / sizeof(core::TPathRecord);
    for (size_t i = 0; i < count && int(p.records.size()) < kPlaceBufferRecords; ++i) {
      core::TPathRecord r;
      // Each record is copied out of the byte string; a trailing partial record is left out by the
      // division above.
      std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
      p.records.push_back(r);
    }
  }
}

// A point of the drawing as it would be placed: turned about the
// extents' centre, then moved so that the lower-left corner lies at `at`.
void PlacedPoint(const TPlacing& p, float x, float y, float& ox, float& oy) {
  const float cx = (p.extents.min.x + p.extents.max.x) / 2, cy = (p.extents.min.y + p.extents.max.y) / 2;
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  const float rx = cx + (x - cx) * c - (y - cy) * s, ry = cy + (x - cx) * s + (y - cy) * c;
  // Subtracting extents.min maps the unturned lower-left corner exactly onto at; with a non-zero
  // angle, the turned corner lies elsewhere.
  ox = rx + p.at.x - p.extents.min.x;
  oy = ry + p.at.y - p.extents.min.y;
}

void XorPlacing(const TPlacing& p) {
  // XOR drawing means a second identical call erases the first, so each change to p is framed by
  // one call before and one after.
  core::SetDrawMode(7, core::XorColorNumber);
  const core::TBox2D& e = p.extents;
  const float corners[5][2] = {{e.min.x, e.min.y}, {e.max.x, e.min.y}, {e.max.x, e.max.y}, {e.min.x, e.max.y},
                               {e.min.x, e.min.y}};
  core::SetLineStyle(1, 0, 1);
  for (int i = 0; i < 5; ++i) {
    float x, y;
    PlacedPoint(p, corners[i][0], corners[i][1], x, y);
    if (i == 0) ui::WorldMoveTo(x, y);
    else ui::WorldLineTo(x, y);
  }
  core::SetLineStyle(0, 0, 1);
  for (const core::TPathRecord& r : p.records) {
    float x, y;
    PlacedPoint(p, r.x, r.y, x, y);
    // Kinds 10 and 12 draw to the point, while 11, 13 and 27 only move there; any other kind is
    // not drawn.
    if (r.kind == 10 || r.kind == 12) ui::WorldLineTo(x, y);
    else if (r.kind == 11 || r.kind == 13 || r.kind == 27) ui::WorldMoveTo(x, y);
  }
}

// The info line's texts are in the DOS code page: the degree sign is 0xF8.
void ShowPlacingPrompt(const std::string& typed) {
  ui::StartInfoLineInput(core::LanguageTextFixed(kTextPlacePrompt) + " (" + core::LanguageTextFixed(kTextRotate) +
                         " <F3>:+30\xF8 <F4>:-30\xF8)");
  if (!typed.empty()) ui::WriteInfoLine(1, typed, 15, 0);
}

void FollowPointer(TPlacing& p) {
  core::TPathRecord2D at = ui::MouseWorldPoint;
  SnapToAuxLines(at);
  // An unchanged snapped point skips the erase-and-redraw pair.
  if (at.x == p.at.x && at.y == p.at.y) return;
  XorPlacing(p);
  p.at.x = at.x, p.at.y = at.y;
  XorPlacing(p);
}

// True when a typed character was taken into the text.
bool TakeTypedKey(uint8_t key, std::string& typed) {
  // Backspace on an empty text is not taken; digits, separators, signs and space are appended.
  if (key == kKeyBackspace && !typed.empty()) typed.pop_back();
  else if ((key >= '0' && key <= '9') || key == '.' || key == ',' || key == '-' || key == ' ' || key == '+') {
    typed.push_back(char(key));
  } else {
    return false;
  }
  ui::WriteInfoLine(1, typed, 15, 0);
  return true;
}

// Runs the placing loop; true when the drawing is to be placed.
bool FollowUntilChosen(TPlacing& p, std::string& typed) {
  ui::WaitMouseRelease();
  for (;;) {
    ui::PollViewInput();
    FollowPointer(p);
    const uint8_t key = ui::LastKeyCode;
    const bool extended = ui::LastKeyExtended != 0;
    // Button state 2 places the drawing, while state 4 or a pending repaint cancels. Both are
    // checked before the key, and key code 255 leaves nothing to handle in this pass.
    if (core::MouseButtonState == 2) return true;
    if (core::MouseButtonState == 4 || core::RepaintFlag == 1) return false;
    if (key == 255) continue;
    if (extended && (key == kKeyF3 || key == kKeyF4)) {
      XorPlacing(p);
      // F3 turns by +pi/6 and F4 by -pi/6; the preview is erased before the turn and drawn again
      // after it.
      p.angle += float(key == kKeyF3 ? M_PI / 6 : -M_PI / 6);
      XorPlacing(p);
    } else if (!extended && key == kKeyEnter) {
      return true;
    } else if (!extended && key == kKeyEsc) {
      return false;
    } else if (!extended) {
      TakeTypedKey(key, typed);
    }
  }
}

void ApplyPlacing(const TPlacing& p) {
  // The files are moved first and then turned about the moved centre, which matches PlacedPoint's
  // turn about the original centre followed by the same move.
  const float dx = p.at.x - p.extents.min.x, dy = p.at.y - p.extents.min.y;
  const core::TPathRecord2D offset{0, dx, dy};
  const core::TPathRecord2D centre{0, (p.extents.min.x + p.extents.max.x) / 2 + dx,
                                   (p.extents.min.y + p.extents.max.y) / 2 + dy};
  core::SaveUndoState(kUndoLayersAndText);
  for (int16_t n = 0; n <= LayerCount; ++n) {
    const std::string name = LayerFileName(n);
    if (PathFileRecords(name) == 0) continue;
    core::TransformVectorFile(name, {0, 0, 0}, offset, 1);
    if (p.angle != 0.0f) core::RotateVectorFile(name, centre, p.angle);
  }
  TransformTextLines(-1, {0, 0, 0}, offset, kTextMove);
}

}  // namespace

void PlaceDrawingWithMouse() {
  TPlacing p;
  p.extents = DrawingExtents();
  if (!Sized(p.extents)) return;
  LoadPlacingRecords(p);
  // The preview starts with the drawing where it already is.
  p.at = {0, p.extents.min.x, p.extents.min.y};
  std::string typed;
  ShowPlacingPrompt(typed);
  XorPlacing(p);
  const bool chosen = FollowUntilChosen(p, typed);
  XorPlacing(p);
  core::SetCopyMode();
  ui::ClearInfoArea();
  ui::WaitMouseRelease();
  if (!chosen) return;
  core::TPathRecord2D points[3];
  uint8_t count = 0;
  // When the parse yields a count of 2, the first typed point replaces the pointer position as the
  // lower-left corner.
  ui::ParseCoordinateInput(typed, points, 0, count);
  if (count == 2) p.at.x = points[0].x, p.at.y = points[0].y;
  // Turning the drawing would leave the text lines behind: they must become
  // part of the drawing first, or the user keeps everything as it is.
  if (p.angle != 0.0f && TextLinesPresent() && !AskTextToDrawing()) return;
  ApplyPlacing(p);
  RedrawDrawing(kModeDrawing);
}

// ---- The dialog ---------------------------------------------------------------------------

namespace {

// What the dialog edits, kept whole so that a cancel can put it back.
struct TWorkAreaState {
  core::TBox2D box{};
  core::TBox2D margins{};
};

TWorkAreaState CurrentState() { return {core::WorkAreaBox, core::LayoutMargins}; }

void PutState(const TWorkAreaState& s) {
  core::WorkAreaBox = s.box;
  core::LayoutMargins = s.margins;
}

// Fit through Place must stay consecutive and in the order of the four action fields, because
// ChoiceOf adds the field offset to Fit.
enum class TLimitsChoice : uint8_t { Cancel, Ok, Fit, CentreDrawing, CentreZero, Place };

// The fields of one round of the form and where each value sits.
struct TLimitsForm {
  ui::TFormFields fields;
  uint8_t count = 0;
  // Indices into fields. -1 marks a part the mode left out; limitsField and bitsField are set in
  // every round.
  int zeroField = -1, limitsField = 0, bitsField = 0, marginsField = -1, frameField = -1, actionsField = -1;
};

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

void Number(ui::TFormField& f, const std::string& label, float value, float minimum, float maximum) {
  f.label = label;
  f.type = 'S';
  f.value = value;
  f.minimum = minimum;
  f.maximum = maximum;
  f.decimals = 3;
  f.width = 9;
}

void YesNo(ui::TFormField& f, const std::string& label, bool value, char type = 'B') {
  f.label = label;
  f.type = type;
  f.value = value ? 1.0f : 0.0f;
}

// The list has one entry per grid point plus the free choice, and its value is marker's 1-based
// position in it.
void AddZeroChoice(TLimitsForm& form, int16_t marker) {
  ui::TFormField& f = form.fields[size_t(form.count)];
  f.label = Text(kTextZeroChoice);
  f.type = 'A';
  f.list = ui::NewDropDownList();
  for (int i = 0; i <= kZeroMarkerFree - kZeroMarkerFirst; ++i) {
    f.list->entries[i].Set(core::LanguageText(int16_t(kTextZeroFirst + i), -20));
  }
  f.value = float(marker - kZeroMarkerFirst + 1);
  f.width = 16;
  form.zeroField = form.count++;
}

void AddLimits(TLimitsForm& form, int16_t marker) {
  const core::TBox2D& a = core::WorkAreaBox;
  form.limitsField = form.count;
  // The free marker edits the four bounds; a grid point edits only width and height, and
  // TakeLimits rebuilds the bounds from those.
  if (marker == kZeroMarkerFree) {
    const float values[4] = {a.min.x, a.min.y, a.max.x, a.max.y};
    for (int i = 0; i < 4; ++i) {
      Number(form.fields[size_t(form.count++)], Text(int16_t(kTextMinX + i)), values[i], -9999.999f, 9999.999f);
    }
  } else {
    Number(form.fields[size_t(form.count++)], Text(kTextWidth), Width(a), -9999.999f, 9999.999f);
    Number(form.fields[size_t(form.count++)], Text(kTextWidth + 1), Height(a), -9999.999f, 9999.999f);
  }
}

void AddDisplayAndMargins(TLimitsForm& form, uint8_t mode) {
  const uint8_t bits = core::LayoutMargins.min.kind;
  form.bitsField = form.count;
  // Field i shows bit 4 >> i of the margins' kind byte: bits 4, 2 and 1, in that order.
  for (int i = 0; i < 3; ++i) YesNo(form.fields[size_t(form.count++)], Text(int16_t(kTextMarker + i)), bits & (4 >> i));
  // Turning the margins off also drops the frame field, since both come after this return.
  if (mode & kLimitsMarginsOff) return;
  const core::TBox2D& m = core::LayoutMargins;
  const float values[4] = {m.min.x, m.min.y, m.max.x, m.max.y};
  form.marginsField = form.count;
  for (int i = 0; i < 4; ++i) {
    Number(form.fields[size_t(form.count++)], Text(int16_t(kTextMargin + i)), values[i], -9999.999f, 49.99f);
  }
  if (mode & kLimitsFrameOff) return;
  form.frameField = form.count;
  YesNo(form.fields[size_t(form.count++)], Text(kTextFrameOption), core::WorkAreaBox.min.kind == 1);
}

void AddActions(TLimitsForm& form) {
  form.actionsField = form.count;
  // The four action fields start unticked in every round.
  for (int i = 0; i < 4; ++i) YesNo(form.fields[size_t(form.count++)], Text(int16_t(kTextFit + i)), false, 'D');
}

void BuildLimitsForm(TLimitsForm& form, uint8_t mode, int16_t marker) {
  if (mode & kLimitsZeroGrid) AddZeroChoice(form, marker);
  AddLimits(form, marker);
  AddDisplayAndMargins(form, mode);
  if (!(mode & kLimitsNoActions)) AddActions(form);
}

float Value(const TLimitsForm& form, int field) { return form.fields[size_t(field)].value; }

void TakeLimits(const TLimitsForm& form, int16_t marker) {
  core::TBox2D& a = core::WorkAreaBox;
  const int f = form.limitsField;
  // The values go straight into the global work area; WorkAreaLimitsDialog restores it after the
  // rounds.
  if (marker == kZeroMarkerFree) {
    a.min.x = Value(form, f), a.min.y = Value(form, f + 1);
    a.max.x = Value(form, f + 2), a.max.y = Value(form, f + 3);
  } else {
    LimitsFromSize(marker, Value(form, f), Value(form, f + 1), a);
  }
}

void TakeDisplayAndMargins(const TLimitsForm& form) {
  core::TBox2D& m = core::LayoutMargins;
  uint8_t bits = 0;
  // A field value above 0.5 counts as ticked.
  for (int i = 0; i < 3; ++i) bits |= Value(form, form.bitsField + i) > 0.5f ? uint8_t(4 >> i) : 0;
  m.min.kind = bits;
  if (form.marginsField >= 0) {
    const int f = form.marginsField;
    m.min.x = Value(form, f), m.min.y = Value(form, f + 1);
    m.max.x = Value(form, f + 2), m.max.y = Value(form, f + 3);
  }
  if (form.frameField >= 0) core::WorkAreaBox.min.kind = Value(form, form.frameField) > 0.5f ? 1 : 0;
}

TLimitsChoice ChoiceOf(const TLimitsForm& form, uint8_t exitCode) {
  // Otherwise the first ticked action in field order wins, and with none ticked the choice is Ok.
  if (exitCode == 3) return TLimitsChoice::Cancel;
  if (form.actionsField >= 0) {
    for (int i = 0; i < 4; ++i) {
      if (Value(form, form.actionsField + i) > 0.5f) return TLimitsChoice(int(TLimitsChoice::Fit) + i);
    }
  }
  return TLimitsChoice::Ok;
}

// One round of the form. A changed zero-point choice runs another round with
// the limits of the new choice, so the size fields always show what the
// chosen grid point gives.
TLimitsChoice RunLimitsRounds(uint8_t mode) {
  int16_t marker = ZeroPointMarker(ZeroPointCode());
  for (;;) {
    TLimitsForm form;
    BuildLimitsForm(form, mode, marker);
    // Without the zero-point choice the picture shows what the limits mean.
    if (mode & kLimitsZeroGrid) ui::RunInputForm(Text(kTextTitle), form.fields, form.count);
    else ui::RunPicturedInputForm(Text(kTextTitle), form.fields, form.count, "LayoutGrenzen", 142, 80);
    // The form reports how it was left in the decimals of its last record.
    const uint8_t exitCode = form.fields[ui::kFormRecords - 1].decimals;
    if (exitCode == 3) return TLimitsChoice::Cancel;
    TakeLimits(form, marker);
    TakeDisplayAndMargins(form);
    // The list value is 1-based, so value 1 gives kZeroMarkerFirst; without the list, the marker
    // stays as it was.
    const int16_t chosen = form.zeroField >= 0 ? int16_t(kZeroMarkerFirst + Value(form, form.zeroField) - 1) : marker;
    if (chosen == marker) return ChoiceOf(form, exitCode);
    marker = chosen;
    // The size just entered is re-anchored on the new point. For the free choice nothing changes,
    // and the next round shows the four bounds. Actions ticked in this round are not carried into
    // the next one.
    LimitsFromSize(marker, Width(core::WorkAreaBox), Height(core::WorkAreaBox), core::WorkAreaBox);
  }
}

void RunLimitsChoice(TLimitsChoice choice, const core::TBox2D& before, uint8_t mode) {
  switch (choice) {
    case TLimitsChoice::Ok:
      // Ok and the two centre actions store the limits first and continue only when they are
      // accepted; Fit and Place never store them.
      if (StoreWorkAreaLimits(before) && !(mode & kLimitsNoRedraw)) RedrawOnWorkArea();
      break;
    case TLimitsChoice::Fit: FitWorkAreaToDrawing(); break;
    case TLimitsChoice::CentreDrawing:
      if (StoreWorkAreaLimits(before)) CentreDrawingInWorkArea();
      break;
    case TLimitsChoice::CentreZero:
      if (StoreWorkAreaLimits(before)) CentreWorkAreaOnZero();
      break;
    case TLimitsChoice::Place: PlaceDrawingWithMouse(); break;
    case TLimitsChoice::Cancel: break;
  }
}

}  // namespace

void WorkAreaLimitsDialog(uint8_t mode) {
  core::HideCrosshair();
  MergeSelectionIntoLayer();
  // The rounds write into the globals, so the edited state is read back and the kept one restored
  // before the undo point is saved.
  const TWorkAreaState kept = CurrentState();
  const TLimitsChoice choice = RunLimitsRounds(mode);
  const TWorkAreaState edited = CurrentState();
  PutState(kept);
  if (choice == TLimitsChoice::Cancel) return;
  // Absolute sizes are compared, so an inverted but large area passes here.
  if (std::fabs(Width(edited.box)) < kMinimumSize || std::fabs(Height(edited.box)) < kMinimumSize) {
    core::ShowWarning(Text(kTextInputError));
    return;
  }
  // The undo point keeps the old work area, so UnDo brings it back.
  core::SaveUndoState(kUndoWithWorkArea);
  PutState(edited);
  // kept.box is the area StoreWorkAreaLimits returns to when the edited one is rejected.
  RunLimitsChoice(choice, kept.box, mode);
}

// The zero-point list is shown, along with the margins, frame and actions, and Ok redraws.
void WorkAreaDialog() { WorkAreaLimitsDialog(kLimitsZeroGrid); }

}  // namespace drawing
