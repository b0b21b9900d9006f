/*
 * Chooses a world box and hands it to RedrawView, which fits the view to it. The box comes from
 * one of five sources: the extents of what a display mode shows, a rectangle the user drags, the
 * current view grown threefold, a fraction of the work area picked in the zoom menu, or a 70 % pad
 * move. For extents, ExtentsOfMode merges layer files, vector files, hooks, the selection and the
 * work area. ZoomMenu and the navigator pad turn a menu or panel choice into one of these calls.
 * The ...Drawing variants first let AdjustModeForBackground change the mode and pass an empty file
 * name.
 */
#include "drawing/view_zoom.hpp"

#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/selection.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_view.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// A box whose min or max bound still holds plus or minus this value counts as never widened by any
// record.
constexpr float kEmptyBox = 100000.0f;
// Fraction of the view's width or height that one pad move shifts it by.
constexpr float kPadStep = 0.7f;
// Mode bit read only by ViewNavigatorPad; it is stripped before the mode reaches any redraw.
constexpr uint8_t kKeepPanel = 0x20;
// Value of ZoomMenu's b that suppresses the zoom to the selection.
constexpr uint8_t kNoSelectionEntry = 255;

// The comparisons are negated so that a box with equal, inverted or NaN bounds counts as empty;
// ZoomToExtents and the selection zoom then leave the view as it is.
bool IsEmpty(const core::TBox2D& b) { return !(b.max.x > b.min.x) || !(b.max.y > b.min.y); }

// True as soon as any one of the four bounds is still at its not-reached value, even if the others
// were widened.
bool Untouched(const core::TBox2D& b) {
  return b.min.x == kEmptyBox || b.min.y == kEmptyBox || b.max.x == -kEmptyBox || b.max.y == -kEmptyBox;
}

core::TBox2D EmptyBox() {
  core::TBox2D b;
  core::InitBoundingBox2D(b);
  return b;
}

void Merge(core::TBox2D& box, const core::TBox2D& with) { MergeBoxes2D(box, with, box); }

// An empty name is passed on unchanged; any other name is first resolved with WorkFilePath.
core::TBox2D FileBox(const std::string& fileName, bool forceScan) {
  core::TBox2D b;
  VectorFileBox2DBuffered(fileName.empty() ? fileName : WorkFilePath(fileName), forceScan, b);
  return b;
}

core::TBox2D SelectionBox() {
  const std::string name = WorkFilePath(kSelectionFileName);
  // A selection file without records gives the empty box at once, and no extents are computed for
  // it.
  if (PathFileRecords(name) == 0) return EmptyBox();
  return FileBox(name, true);
}

core::TBox2D HookBox(bool (*hook)(core::TBox2D&)) {
  core::TBox2D b = EmptyBox();
  // A missing hook, or one that reports failure, yields a fresh empty box, discarding whatever the
  // hook wrote.
  if (hook != nullptr && !hook(b)) b = EmptyBox();
  return b;
}

core::TBox2D ReliefBox() { return HookBox(DisplayModeHooks.ReliefExtents); }

core::TBox2D LayersBox(uint8_t kind) {
  core::TBox2D b;
  LayerKindExtents(kind, b);
  return b;
}

core::TBox2D ExtentsOfMode(const std::string& fileName, uint8_t mode) {
  core::TBox2D box = EmptyBox();
  // Only the low seven bits pick the case, so bit 7 of mode never changes the extents. Unlisted
  // cases keep the empty box, and ZoomToExtents then does nothing. Merged cases start from the
  // first source and widen it by the others in the order written.
  switch (mode & 0x7F) {
    case 0: box = LayersBox(0); break;
    case 1: case 11: box = FileBox(fileName, false); break;
    case 2: case 5: case 14: case 25:
      box = LayersBox(0);
      Merge(box, HookBox(DisplayModeHooks.TextLinesExtents));
      Merge(box, SelectionBox());
      Merge(box, core::WorkAreaBox);
      break;
    case 3: case 4: case 10: box = LayersBox(1); break;
    case 7: case 8: case 17: box = ReliefBox(); break;
    case 9:
      box = FileBox(fileName, false);
      Merge(box, ReliefBox());
      break;
    case 12:
      box = LayersBox(0);
      Merge(box, HookBox(DisplayModeHooks.ScanBitmapExtents));
      break;
    case 13: box = SelectionBox(); break;
    case 15:
      box = ReliefBox();
      Merge(box, LayersBox(1));
      break;
    case 16:
      box = ReliefBox();
      Merge(box, FileBox(fileName, false));
      break;
    case 21: box = FileBox(fileName, true); break;
    case 23: case 24: box = core::WorkAreaBox; break;
    default: break;
  }
  return box;
}

std::string LayerFamilyFile(uint8_t family, int16_t n) {
  // Families 1 and 2 have their own file names; every other value, 0 and 3 included, uses the
  // drawing layer file.
  if (family == 1) return ToolPathLayerFileName(n);
  if (family == 2) return LayerToolFileName(n);
  return LayerFileName(n);
}

// The work area's centre plus and minus its width and height times f.
core::TBox2D WorkAreaScaled(float f) {
  const core::TBox2D& w = core::WorkAreaBox;
  // Example: a work area 0..200 by 0..100 with f = 0.5 gives 0..200 by 0..100 again, the 100%
  // entry. With f = 5 it gives -900..1100 by -450..550, ten times as wide, the 10% entry.
  const float cx = (w.min.x + w.max.x) / 2.0f, cy = (w.min.y + w.max.y) / 2.0f;
  const float dx = (w.max.x - w.min.x) * f, dy = (w.max.y - w.min.y) * f;
  return core::TBox2D{{w.min.kind, cx - dx, cy - dy}, {w.max.kind, cx + dx, cy + dy}};
}

// Pad moves of the view: columns -1, 0, 1 and rows up 1, 0, -1 of the 3 x 3 pad.
bool MoveView(const std::string& fileName, uint8_t mode, int dx, int dy) {
  const core::TBox2D& w = core::WorkAreaBox;
  const float stepX = (ui::ViewEndX - ui::ViewOriginX) * kPadStep;
  const float stepY = (ui::ViewEndY - ui::ViewOriginY) * kPadStep;
  float shiftX = 0.0f, shiftY = 0.0f;
  // A side moves only while the view has not yet passed the work area on that side. Example: with
  // work area x 0..500, view 400..600 and step 140, a move right is refused because 600 > 500,
  // while a move left gives 260..460.
  if (dx < 0 && ui::ViewOriginX >= w.min.x) shiftX = -stepX;
  if (dx > 0 && ui::ViewEndX <= w.max.x) shiftX = stepX;
  if (dy < 0 && ui::ViewOriginY >= w.min.y) shiftY = -stepY;
  if (dy > 0 && ui::ViewEndY <= w.max.y) shiftY = stepY;
  if (shiftX == 0.0f && shiftY == 0.0f) return false;
  // The shift is applied to CurrentViewBox, while the step and limits were taken from the
  // ViewOrigin and ViewEnd values.
  core::TBox2D box = ui::CurrentViewBox;
  box.min.x = box.min.x + shiftX, box.max.x = box.max.x + shiftX;
  box.min.y = box.min.y + shiftY, box.max.y = box.max.y + shiftY;
  RedrawView(fileName, box, mode);
  return true;
}

}  // namespace

ui::TChoiceMenu& ZoomMenuRecord() {
  // The record keeps the place where the user left the menu.
  static ui::TChoiceMenu menu = [] {
    ui::TChoiceMenu m;
    ui::ClearChoiceMenu(m);
    m.x = int16_t(core::SideColumnLeft - 120);
    m.y = int16_t(core::DrawingAreaTop + 16);
    return m;
  }();
  // Title, entries and selection are rebuilt on every call, so only the position survives from
  // earlier runs.
  menu.title.clear();
  menu.entries = {};
  menu.entries[0] = core::LanguageText(2302, -10);
  menu.entries[1] = core::LanguageText(2303, -10);
  const char* const percents[] = {"10%", "25%", "50%", "75%", "100%", "250%", "500%"};
  // Entries 2 to 8 hold the percentages; read with a 1-based selection, they are choices 3 to 9 in
  // ZoomMenu.
  for (int i = 0; i < 7; ++i) menu.entries[size_t(i + 2)] = percents[i];
  menu.selection = 1;
  return menu;
}

void LayerKindExtents(uint8_t kind, core::TBox2D& box) {
  core::InitBoundingBox2D(box);
  const uint8_t family = kind & 3;
  std::vector<core::TPathRecord> page(core::kPageBufferRecords);
  // Layer numbers run from 0 to LayerCount inclusive. Hidden layers, missing files and files that
  // fail to open are skipped.
  for (int16_t n = 0; n <= LayerCount; ++n) {
    if (LayerVisible[size_t(n)] == 0) continue;
    const std::string name = LayerFamilyFile(family, n);
    if (!core::FileNameExists(name)) continue;
    TChannel in;
    if (!in.Open(name, core::kChannelPath)) continue;
    uint16_t count = 0;
    // Each read asks for kPageRecords into a buffer of kPageBufferRecords; a page shorter than
    // kPageRecords ends that file.
    do {
      if (!in.Read(page.data(), core::kPageRecords, count)) break;
      for (uint16_t i = 0; i < count; ++i) {
        const core::TPathRecord& r = page[i];
        // Only records of these five kinds widen the box; any other kind is ignored.
        if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 17 && r.kind != 18) continue;
        if (r.x < box.min.x) box.min.x = r.x;
        if (r.x > box.max.x) box.max.x = r.x;
        if (r.y < box.min.y) box.min.y = r.y;
        if (r.y > box.max.y) box.max.y = r.y;
      }
    } while (count == core::kPageRecords);
  }
  // With bit 7 of kind clear, a box with any bound not reached falls back to the work area; with
  // the bit set, that box is returned as it is.
  if ((kind & 0x80) == 0 && Untouched(box)) box = core::WorkAreaBox;
}

void ZoomToExtents(const std::string& fileName, uint8_t mode) {
  const core::TBox2D box = ExtentsOfMode(fileName, mode);
  if (IsEmpty(box)) return;
  RedrawView(fileName, box, mode);
}

void ZoomToWindow(const std::string& fileName, uint8_t mode) {
  core::TBox2D box{};
  bool ok = false;
  ui::PickRectangle(box, ok);
  if (ok) {
    RedrawView(fileName, box, mode);
  } else {
    // A cancelled pick leaves the view alone and only repaints the idle info area.
    ui::PaintIdleInfoArea(0);
  }
}

void ZoomOutThreeTimes(const std::string& fileName, uint8_t mode) {
  // Example: a view 0..100 by 0..50 has centre (50, 25) and half sizes 150 and 75, which gives
  // -100..200 by -50..100.
  const float cx = (ui::ViewOriginX + ui::ViewEndX) / 2.0f, cy = (ui::ViewOriginY + ui::ViewEndY) / 2.0f;
  const float hx = (ui::ViewEndX - ui::ViewOriginX) * 1.5f, hy = (ui::ViewEndY - ui::ViewOriginY) * 1.5f;
  RedrawView(fileName, core::TBox2D{{1, cx - hx, cy - hy}, {5, cx + hx, cy + hy}}, mode);
}

void ZoomToExtentsDrawing(uint8_t mode) {
  AdjustModeForBackground(mode);
  ZoomToExtents(std::string(), mode);
}

void ZoomToWindowDrawing(uint8_t mode) {
  AdjustModeForBackground(mode);
  ZoomToWindow(std::string(), mode);
}

void ZoomOutDrawing(uint8_t mode) {
  AdjustModeForBackground(mode);
  ZoomOutThreeTimes(std::string(), mode);
}

void ZoomMenu(const std::string& fileName, uint8_t mode, uint8_t b) {
  // A view that is not yet set is first fitted to the work area, before the menu is shown.
  if (ui::ViewIsSet != 1) RedrawView(fileName, core::WorkAreaBox, mode);
  ui::TChoiceMenu& menu = ZoomMenuRecord();
  ui::RunChoiceMenu(menu);
  // Indexed by choice - 3. Choice 3 (10%) gives factor 5, an area ten times as wide; choice 7
  // (100%) gives 0.5, the work area itself; choice 9 (500%) gives 0.1.
  static constexpr float kFactors[] = {5.0f, 2.0f, 1.0f, 0.6666f, 0.5f, 0.2f, 0.1f};
  const int16_t choice = menu.selection;
  if (choice == 1) {
    AdjustModeForBackground(mode);
    ZoomToExtents(fileName, mode);
  } else if (choice == 2) {
    // Unlike the other choices, this one skips AdjustModeForBackground. It is ignored when b is
    // kNoSelectionEntry or the selection has no area.
    const core::TBox2D box = SelectionBox();
    if (b != kNoSelectionEntry && !IsEmpty(box)) RedrawView(fileName, box, mode);
  } else if (choice >= 3 && choice <= 9) {
    AdjustModeForBackground(mode);
    RedrawView(fileName, WorkAreaScaled(kFactors[choice - 3]), mode);
  }
}

bool ExecuteNavigatorChoice(const std::string& fileName, uint8_t mode, int16_t choice) {
  // Choices 1 to 9 run row by row from the top of the pad, so dy is 1 for choices 1..3 and -1 for
  // 7..9. Only a refused move returns false; every other listed choice returns true.
  switch (choice) {
    case 1: return MoveView(fileName, mode, -1, 1);
    case 2: return MoveView(fileName, mode, 0, 1);
    case 3: return MoveView(fileName, mode, 1, 1);
    case 4: return MoveView(fileName, mode, -1, 0);
    case 5: RedrawCurrentView(fileName, mode); return true;
    case 6: return MoveView(fileName, mode, 1, 0);
    case 7: return MoveView(fileName, mode, -1, -1);
    case 8: return MoveView(fileName, mode, 0, -1);
    case 9: return MoveView(fileName, mode, 1, -1);
    case 10: ZoomToWindow(fileName, mode); return true;
    case 11: ZoomOutThreeTimes(fileName, mode); return true;
    case 12: ZoomToExtents(fileName, mode); return true;
    case 13: RedrawView(fileName, core::WorkAreaBox, mode); return true;
    default: return false;
  }
}

void ViewNavigatorPad(const std::string& fileName, uint8_t mode) {
  // With the keep bit set, the panel is shown again after each choice until it reports 0; without
  // it, exactly one choice is run.
  const bool keep = (mode & kKeepPanel) != 0;
  const uint8_t m = uint8_t(mode & ~kKeepPanel);
  if (keep) RedrawView(fileName, core::WorkAreaBox, m);
  int16_t choice = 0;
  do {
    ui::RunGraphicsToolPanel(choice);
    ExecuteNavigatorChoice(fileName, m, choice);
  } while (keep && choice != 0);
}

}  // namespace drawing
