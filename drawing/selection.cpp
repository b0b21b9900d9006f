/*
 * Keeps the selection in a work file and moves path records between it, the clipboard file, the
 * gathered file and the current layer file through core::CopyVectorFile. It also finds the path
 * vertex or segment nearest a point. HasSelection says whether the selection file holds a current
 * selection. Adding to the selection first empties the file unless one is active, and
 * ClearSelection empties the file and resets the flag. Records leave their source file only after
 * the copy into the target succeeded.
 */
#include "drawing/selection.hpp"

#include <cmath>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/work_view.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

// 0 or 1; non-zero while the selection file holds the current selection.
uint8_t HasSelection = 0;

namespace {

constexpr uint16_t kTextLayerEmpty = 42;
constexpr int32_t kLargeDrawing = 20001;  // from here a delete only paints the selection out
// Added to contour starts (kind 11): at 0.5 from both, a line end scores 0.5 and a start 0.5002,
// so the line end wins.
constexpr float kMovePenalty = 0.0002f;
// The starting best distance; nothing farther is found, and found.kind then stays 0.
constexpr float kNoHit = 10000.0f;
// Keeps a zero-length segment from dividing by zero.
constexpr float kMinSegmentLength = 0.0001f;
constexpr int16_t kMarkColor = 13;
const char kCrLf[] = "\r\n";

std::string Selection() { return WorkFilePath(kSelectionFileName); }
std::string Clipboard() { return WorkFilePath(kClipboardFileName); }
std::string Gathered() { return WorkFilePath(kGatheredFileName); }

void EmptySelectionFileUnlessSelected() {
  // An active selection keeps its records, so new ones are added to them.
  if (HasSelection == 0) core::CreateEmptyFile(Selection());
}

float Distance(float ax, float ay, float bx, float by) {
  const float dx = ax - bx, dy = ay - by;
  return std::sqrt(dx * dx + dy * dy);
}

// Distance from q to the segment p -> c: to the line when q lies over the
// segment, else to the nearer end.
float SegmentDistance(float qx, float qy, float px, float py, float cx, float cy) {
  const float pq = Distance(px, py, qx, qy), cq = Distance(cx, cy, qx, qy), cp = Distance(cx, cy, px, py);
  // q lies over the segment when neither end is farther from it than the segment length. With p
  // (0,0), c (4,0) and q (2,3), both are about 3.61, and the distance is |4·3|/4 = 3. For q (5,1),
  // pq is about 5.10, so the nearer end, about 1.41 away, is used.
  if (pq <= cp && cq <= cp) {
    const float cross = (cx - px) * (qy - py) - (cy - py) * (qx - px);
    return std::fabs(cross) / std::max(cp, kMinSegmentLength);
  }
  return std::min(pq, cq);
}

void NearestVertex(const TVectorArray& arr, core::TPathRecord2D& point, int32_t& index, uint8_t flags) {
  const float qx = point.x, qy = point.y;
  float best = kNoHit;
  for (int32_t i = 0; i < arr.count; ++i) {
    const core::TPathRecord& r = arr.items[size_t(i)];
    if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 18) continue;
    float d = Distance(r.x, r.y, qx, qy);
    if (r.kind == 11 && (flags & kNearestMovesEven) == 0) d += kMovePenalty;
    // Strictly less: at equal distance the earlier record wins.
    if (d < best) {
      best = d;
      point = core::TPathRecord2D{r.kind, r.x, r.y};
      index = i;
    }
  }
}

void NearestSegment(const TVectorArray& arr, core::TPathRecord2D& point, int32_t& index) {
  const float qx = point.x, qy = point.y;
  // The start is (0,0), so the first drawn record measures its segment from the origin.
  float best = kNoHit, px = 0.0f, py = 0.0f;
  for (int32_t i = 0; i < arr.count; ++i) {
    const core::TPathRecord& r = arr.items[size_t(i)];
    // A segment is named by its end record: kinds 10, 12 or 18 give the point and index.
    if (r.kind == 10 || r.kind == 12 || r.kind == 18) {
      const float d = SegmentDistance(qx, qy, px, py, r.x, r.y);
      if (d < best) {
        best = d;
        point = core::TPathRecord2D{r.kind, r.x, r.y};
        index = i;
      }
    }
    // Every kind but 255 moves the start, contour starts included.
    if (r.kind != 255) px = r.x, py = r.y;
  }
}

}  // namespace

void ClearSelection() {
  core::CreateEmptyFile(Selection());
  HasSelection = 0;
}

bool MergeSelection(const std::string& fileName) {
  // Without a selection nothing is copied but the file is still emptied; a failed copy keeps the
  // selection and returns false.
  if (HasSelection != 0 && !core::CopyVectorFile(Selection(), fileName, core::kCopyDraw, CurrentLayerColor()))
    return false;
  ClearSelection();
  return true;
}

void MergeSelectionIntoLayer() {
  if (!MergeSelection(CurrentLayerFileName())) return;
  // The layer count is updated only after a successful merge.
  UpdateCurrentLayerCount();
}

void AdoptSelectionResult() {
  EmptySelectionFileUnlessSelected();
  // An empty gathered result clears the selection.
  if (PathFileRecords(Gathered()) == 0) {
    ClearSelection();
  } else {
    // A layer with tool records only draws a warning; the selection is still taken.
    if (core::VectorFileHasToolRecords(CurrentLayerFileName()) != 0)
      core::ShowWarning(core::LanguageText(1505, -29) + kCrLf + core::LanguageText(1632, -39) + kCrLf +
                        core::LanguageText(1035, -39) + kCrLf + core::LanguageText(1036, -39));
    // Replaces the selection file without drawing; the flag is set only when the copy worked.
    if (core::CopyVectorFile(Gathered(), Selection(), core::kCopyCreate, 0)) HasSelection = 1;
  }
  // The gathered file is emptied in every case.
  core::CreateEmptyFile(Gathered());
}

void ClearClipboard() { core::CreateEmptyFile(Clipboard()); }

void CutSelectionToClipboard() {
  // The selection goes only once the clipboard holds it.
  if (HasSelection != 0 &&
      !core::CopyVectorFile(Selection(), Clipboard(), core::kCopyCreate | core::kCopyDraw, ui::WorkAreaColor))
    return;
  ClearSelection();
}

void CopySelectionToClipboard() {
  // Replaces the clipboard without drawing; the selection stays.
  if (HasSelection != 0) core::CopyVectorFile(Selection(), Clipboard(), core::kCopyCreate, 0);
}

void PasteClipboard() {
  // With nothing to paste, no undo state is saved.
  if (PathFileRecords(Clipboard()) == 0) return;
  EmptySelectionFileUnlessSelected();
  core::SaveUndoState(3);
  // The pasted records are drawn in the selection colour and added to the selection.
  if (core::CopyVectorFile(Clipboard(), Selection(), core::kCopyDraw, kSelectionColor)) HasSelection = 1;
}

void SelectAllOfLayer() {
  EmptySelectionFileUnlessSelected();
  const std::string layer = CurrentLayerFileName();
  if (PathFileRecords(layer) == 0) {
    core::ShowErrorText(kTextLayerEmpty);
    return;
  }
  // The layer is emptied only once the selection holds its records.
  if (!core::CopyVectorFile(layer, Selection(), core::kCopyDraw, kSelectionColor)) return;
  core::CreateEmptyFile(layer);
  HasSelection = 1;
}

void DeleteSelection() {
  if (HasSelection == 0) return;
  core::SaveUndoState(3);
  // Below kLargeDrawing records the drawing is redrawn after emptying; above it, only the
  // selection is painted over.
  if (TotalLayerRecords() < kLargeDrawing) {
    ClearSelection();
    RedrawDrawing(2);
  } else {
    core::HideCrosshair();
    // The selection is painted in the work-area colour before it is emptied, while its records
    // still exist.
    ui::DrawVectorFile(Selection(), 13, ui::WorkAreaColor, 0);
    ClearSelection();
  }
}

void FindNearestElement(const std::string& fileName, core::TPathRecord2D& point, int32_t& index, uint8_t flags) {
  // With no hit, index stays 0, and point keeps its coordinates with kind 0.
  index = 0;
  TVectorArray arr;
  LoadVectorArray(fileName, arr);  // a file that cannot be read is an empty one
  core::TPathRecord2D found = point;
  found.kind = 0;
  if ((flags & kNearestSegment) != 0) {
    NearestSegment(arr, found, index);
  } else {
    NearestVertex(arr, found, index, flags);
  }
  FreeVectorArray(arr);
  point = found;
  // The mark is drawn only for a hit.
  if ((flags & kNearestMark) != 0 && point.kind != 0) {
    core::SetDrawMode(13, kMarkColor);
    ui::DrawWorldSquare(2, point.x, point.y);
  }
}

void ResetSelectionState() { HasSelection = 0; }

}  // namespace drawing
