#include "ui/path_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/input_polling.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "ui/view_transform.hpp"
#include "ui/work_report.hpp"

namespace ui {

uint8_t (*LayerCountHook)() = nullptr;
int16_t DotMarkerFlag = 0;
void (*AlertBeepHook)() = nullptr;

namespace {

using core::TPathRecord;
using platform::Point;

constexpr int kPageRecords = 5000;
constexpr int kPageRoom = 5001;
constexpr int16_t kCollectionLimit = 8000;     // records per dashed piece of a streamed contour
constexpr int16_t kFrameCollectionLimit = 5000;
constexpr int kBatchLimit = 8000;              // points per polyline of the fast path
constexpr uint8_t kFastPathBlockers = 0xB7;    // option bits that need the record-by-record path
constexpr uint8_t kEscKey = 27;
constexpr int16_t kTextCancelWork = 29;  // "Cancel the running work?"
constexpr uint16_t kDotPattern = 0x3333;
constexpr float kDeviceLow = -32768.0f, kDeviceHigh = 32767.0f;

// The contour being collected for its dashing.
std::vector<TPathRecord> gCollection;  // room for kCollectionLimit + 1 once used
bool gCollecting = false;
int16_t gCount = 0;
int8_t gDashed = 0;

std::vector<Point> gPoints;  // pixels of the dashing
std::vector<Point> gBatch;   // pixels of the fast path's polyline

bool FinitePoint(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A kind-10 record whose z rounds to -10000 or -10001 is a jump: the pen
// lifts inside a contour and the contour goes on from the new point.
bool IsJump(float z) {
  const int32_t v = RoundPixel(z);
  return v == -10000 || v == -10001;
}

void StartCollection(const TPathRecord& r) {
  if (gCollection.size() < size_t(kCollectionLimit) + 1) gCollection.resize(size_t(kCollectionLimit) + 1);
  gCollection[0] = r;
  gCollecting = true;
  gCount = 1;
}

void DiscardCollection() {
  gCollecting = false;
  gCount = 0;
}

void Append(const TPathRecord& r) {
  if (gCount <= kCollectionLimit) gCollection[size_t(gCount++)] = r;
}

// The dotted overdraw in the work-area colour, inside the current viewport;
// then the solid pen and the colour as they were.
void DrawDotted(const Point* pts, int32_t n) {
  const int16_t colour = core::CurrentColorNumber;
  const int16_t width = core::PenRecord.width;
  core::SetDrawColor(WorkAreaColor);
  core::SetLineStyle(4, kDotPattern, 1);
  core::DrawPolyline(n, pts);
  core::SetLineStyle(0, 0xFFFF, width);
  core::SetDrawColor(colour);
}

bool DashingVisible(int8_t dashed) { return dashed > 0 && core::CurrentColorNumber != WorkAreaColor; }

// Pixel of a world point relative to the view window's top left corner,
// limited to the 16-bit device range.
Point DevicePoint(float x, float y, float height) {
  const float px = std::clamp((x - ViewOriginX) * ViewScaleX, kDeviceLow, kDeviceHigh);
  const float py = std::clamp(height - (y - ViewOriginY) * ViewScaleY, kDeviceLow, kDeviceHigh);
  return {RoundPixel(px), RoundPixel(py)};
}

// The dashing of the collected records; a record without a place (NaN)
// splits the line, as it lifted the pen of the solid line.
void DrawDashOverlay(const TPathRecord* records, int32_t n) {
  if (n < 2 || !DashingVisible(gDashed)) return;
  const float height = float(core::ViewWindow.bottom - core::ViewWindow.top);
  core::SetViewportToView();
  gPoints.clear();
  for (int32_t i = 0; i <= n; ++i) {
    const bool placed = i < n && FinitePoint(records[i].x, records[i].y);
    if (placed) {
      gPoints.push_back(DevicePoint(records[i].x, records[i].y, height));
      continue;
    }
    if (gPoints.size() > 1) DrawDotted(gPoints.data(), int32_t(gPoints.size()));
    gPoints.clear();
  }
  core::SetViewportToScreen();
}

void DrawCollection() {
  if (gCollecting && gCount > 1) DrawDashOverlay(gCollection.data(), gCount);
}

void ApplyPenRecord(TPathRecord& r, uint8_t options) {
  if (options & kDrawNoPenRecords) return;
  float x = r.x;
  if (!(x >= 0 && x <= float(core::kMaxLayerNumber))) return;  // also refuses NaN
  const uint8_t layers = LayerCountHook ? LayerCountHook() : uint8_t(core::kMaxLayerNumber);
  x = std::min(x, float(layers));
  r.x = x;  // stored back, as later readers of the page expect
  core::SetDrawColor(LayerColor(int16_t(RoundPixel(x))));
}

void ApplyColorRecord(const TPathRecord& r, uint8_t options) {
  if (!(options & kDrawNoColorRecords)) core::SetDrawColor(RecordColorNumber(r));
}

// The records of a path file, a page at a time, through the error-checking
// file set (a failed opening is reported there). The number of pages is
// bounded by the records the file held when it was opened.
class PathFilePages {
 public:
  PathFilePages() : page_(size_t(kPageRoom)) {}
  ~PathFilePages() {
    if (file_.stream.IsOpen()) core::FileClose(file_);
  }
  PathFilePages(const PathFilePages&) = delete;
  PathFilePages& operator=(const PathFilePages&) = delete;

  bool Open(const std::string& name) {
    core::FileAssign(file_, name);
    core::FileReset(file_, int32_t(sizeof(TPathRecord)), core::kAccessRead);
    if (!file_.stream.IsOpen()) return false;
    pagesLeft_ = core::FileRecordCount(file_) / kPageRecords + 1;
    return true;
  }
  // Records read into Page(); a full page means there may be more.
  int Next() {
    if (pagesLeft_ <= 0) return 0;
    --pagesLeft_;
    int16_t read = 0;
    core::FileBlockRead(file_, page_.data(), int16_t(kPageRecords), read);
    return std::clamp<int>(read, 0, kPageRecords);
  }
  TPathRecord* Page() { return page_.data(); }

 private:
  core::TFile file_;
  std::vector<TPathRecord> page_;
  int32_t pagesLeft_ = 0;
};

// After a page: a waiting Esc asks whether to stop.
bool CancelledByEsc() {
  if (!core::KeyCodeAvailableDuringWork() || core::ReadKeyCode() != kEscKey) return false;
  if (AlertBeepHook) AlertBeepHook();
  if (!core::AskYesNoByNumber(kTextCancelWork)) return false;
  NoteWorkCancelled();
  return true;
}

void MarkCancelled() {
  if (core::IoErrorCode < 1) core::IoErrorCode = 1;
}

bool IsBareWorkFolder(const std::string& name) {
  const std::string& w = core::WorkFolder;
  if (w.empty()) return false;
  return name == w || (w.back() == '/' && name.size() + 1 == w.size() && w.compare(0, name.size(), name) == 0);
}

// The whole work area maps well inside the device's coordinate range.
bool WorkAreaFitsFastLimit() {
  const core::TBox2D& b = core::WorkAreaBox;
  const float height = float(core::ViewWindow.bottom - core::ViewWindow.top);
  const float limit = float(core::FastDrawLimit);
  const float xs[2] = {b.min.x, b.max.x}, ys[2] = {b.min.y, b.max.y};
  for (float x : xs)
    for (float y : ys) {
      const float px = (x - ViewOriginX) * ViewScaleX, py = height - (y - ViewOriginY) * ViewScaleY;
      if (!(px > -limit && px < limit && py > -limit && py < limit)) return false;
    }
  return true;
}

// ---- The record-by-record path ------------------------------------------------

void HandleMove(const TPathRecord& r, uint8_t options, bool& firstMove) {
  if (!(options & kDrawRapidMoves)) {
    DrawVectorRecord(r);
    return;
  }
  if (r.kind == 11 && (DotMarkerFlag & 1) != 0) DrawWorldMarker(15, r.x, r.y);
  if (firstMove) {
    firstMove = false;
    WorldMoveTo(r.x, r.y);
    return;
  }
  const int16_t colour = core::CurrentColorNumber;
  core::SetDrawColor(7);
  WorldLineTo(r.x, r.y);
  core::SetDrawColor(colour);
  LastDrawnKind = 11;
}

void DrawFileRecord(TPathRecord& r, uint8_t options, bool& firstMove) {
  switch (r.kind) {
    case 10:
      if (IsJump(r.z)) {
        HandleMove(r, options, firstMove);
        break;
      }
      if (options & kDrawLineMarkers) DrawWorldMarker(11, WorldPenX, WorldPenY);
      WorldLineToOrPoint(r.x, r.y);
      if (gCollecting && gCount > 0 && gCount < kCollectionLimit) Append(r);
      break;
    case 11:
    case 27: HandleMove(r, options, firstMove); break;
    case 12:
      if (LastDrawnKind == 11 && WorldPenX == r.x && WorldPenY == r.y)
        DrawWorldMarker(PointMarkerMode > 1 ? 7 : 11, r.x, r.y);
      WorldLineTo(r.x, r.y);
      break;
    case 128: ApplyPenRecord(r, options); break;
    case 151: ApplyColorRecord(r, options); break;
    default: break;
  }
}

void DrawFileSlow(const std::string& name, uint8_t options) {
  PathFilePages pages;
  if (!pages.Open(name)) return;
  WorldMoveTo(0, 0);
  bool firstMove = true, cancelled = false;
  for (;;) {
    const int n = pages.Next();
    TPathRecord* page = pages.Page();
    for (int i = 0; i < n; ++i) DrawFileRecord(page[i], options, firstMove);
    cancelled = CancelledByEsc();
    if (n < kPageRecords || cancelled) break;
  }
  FlushPathPolyline();
  if (cancelled) MarkCancelled();
}

// ---- The fast path --------------------------------------------------------------
// Pages become pixels relative to the view window directly and go to the
// rasterizer as polylines of up to 8000 points, which it clips once each.

class FastBatch {
 public:
  FastBatch() { gBatch.resize(size_t(kBatchLimit) + 1); }
  int Size() const { return n_; }
  // Draws the batch when it holds a line; then it holds nothing.
  void Draw(int8_t dashed) {
    if (n_ > 1) {
      core::SetViewportToView();
      core::DrawPolyline(n_, gBatch.data());
      if (DashingVisible(dashed)) DrawDotted(gBatch.data(), n_);
      core::SetViewportToScreen();
    }
    n_ = 0;
  }
  void Restart(Point p) {
    gBatch[0] = p;
    n_ = 1;
  }
  // Draws and restarts at the last point, so the next polyline joins on.
  void DrawAndContinue(int8_t dashed) {
    if (n_ == 0) return;
    const Point last = gBatch[size_t(n_ - 1)];
    Draw(dashed);
    Restart(last);
  }
  void Append(Point p, int8_t dashed) {
    gBatch[size_t(n_++)] = p;
    if (n_ >= kBatchLimit) DrawAndContinue(dashed);
  }

 private:
  int n_ = 0;
};

struct FastState {
  FastBatch batch;
  int8_t dashed = 0;
  float penX = 0, penY = 0;
  float height = 0;
  uint8_t options = 0;
};

// The marker of a single point: a line or point record right after a move to
// the same place.
void FastPointMarker(const TPathRecord& r, FastState& st) {
  if (st.penX != r.x || st.penY != r.y) return;
  int16_t kind = 11;
  if (r.kind == 10 && PointMarkerMode > 0) kind = st.dashed > 0 ? 10 : 7;
  if (r.kind == 12 && PointMarkerMode > 1) kind = 7;
  DrawWorldMarker(kind, r.x, r.y);
}

void FastMove(const TPathRecord& r, FastState& st, Point p) {
  st.batch.Draw(st.dashed);
  st.batch.Restart(p);
  LastDrawnKind = 11;
  st.penX = r.x, st.penY = r.y;
}

void DrawFastRecord(TPathRecord& r, FastState& st) {
  const uint8_t kind = r.kind;
  if (kind == 10 || kind == 11 || kind == 12 || kind == 27) {
    const float x = r.x, y = r.y;
    if (!FinitePoint(x, y)) {  // the pen lifts over a point that has no place
      st.batch.Draw(st.dashed);
      if (kind == 11 || kind == 27) st.dashed = kind == 11 && r.z < 0 ? 1 : 0;
      return;
    }
    const Point p{RoundPixel((x - ViewOriginX) * ViewScaleX), RoundPixel(st.height - (y - ViewOriginY) * ViewScaleY)};
    if (kind == 11 || kind == 27) {
      FastMove(r, st, p);
      st.dashed = kind == 11 && r.z < 0 ? 1 : 0;
      return;
    }
    if (LastDrawnKind == 11) {
      FastPointMarker(r, st);
      LastDrawnKind = kind;
    }
    if (kind == 10 && IsJump(r.z)) {
      FastMove(r, st, p);
      return;
    }
    st.batch.Append(p, st.dashed);
    return;
  }
  if (kind == 128 || kind == 151) {
    st.batch.DrawAndContinue(st.dashed);
    if (kind == 128)
      ApplyPenRecord(r, st.options);
    else
      ApplyColorRecord(r, st.options);
  }
}

void DrawFileFast(const std::string& name, uint8_t options) {
  PathFilePages pages;
  if (!pages.Open(name)) return;
  WorldMoveTo(0, 0);
  FastState st;
  st.height = float(core::ViewWindow.bottom - core::ViewWindow.top);
  st.options = options;
  bool cancelled = false;
  for (;;) {
    const int n = pages.Next();
    TPathRecord* page = pages.Page();
    for (int i = 0; i < n; ++i) DrawFastRecord(page[i], st);
    // Only while a view change is pending, so that the common redraw never pumps messages.
    cancelled = core::RepaintFlag == 1 && CancelledByEsc();
    if (n < kPageRecords || cancelled) break;
  }
  st.batch.Draw(st.dashed);
  WorldPenX = st.penX, WorldPenY = st.penY;
  WorldPenLifted = 1;  // polylines leave the device position where it was
  if (cancelled) MarkCancelled();
}

}  // namespace

bool CollectingDashedContour() { return gCollecting && gDashed > 0; }

void DrawVectorRecord(const TPathRecord& record) {
  const TPathRecord r = record;
  switch (r.kind) {
    case 10:
      if (IsJump(r.z)) {
        if (gCollecting) {
          if (gCount > 1) DrawCollection();
          StartCollection(r);
          gDashed = 1;
        }
        WorldMoveTo(r.x, r.y);
        break;
      }
      WorldLineToOrPoint(r.x, r.y);
      if (gCollecting && gCount > 0) {
        if (gCount >= kCollectionLimit) {
          DrawCollection();
          gCount = 0;
        }
        Append(r);
      }
      break;
    case 11:
    case 28:
      FlushPathPolyline();
      if (r.kind == 11 && (DotMarkerFlag & 1) != 0) DrawWorldMarker(15, r.x, r.y);
      WorldMoveTo(r.x, r.y);
      if (r.z < 0) {
        StartCollection(r);
        gDashed = 1;
      } else {
        DiscardCollection();
        gDashed = 0;
      }
      break;
    case 12:
      if (LastDrawnKind == 11) DrawWorldMarker(11, r.x, r.y);
      WorldLineTo(r.x, r.y);
      break;
    case 13:
    case 27:
      FlushPathPolyline();
      WorldMoveTo(r.x, r.y);
      DiscardCollection();
      gDashed = 0;
      break;
    default: break;
  }
}

void DrawVectorRecords(const TPathRecord* records, size_t count) {
  size_t i = 0;
  while (i < count) {
    // A line record right after a line is WorldLineTo and nothing else.
    if (records[i].kind != 12 || LastDrawnKind == 11) {
      DrawVectorRecord(records[i++]);
      continue;
    }
    size_t end = i + 1;
    while (end < count && records[end].kind == 12) ++end;
    WorldLinesTo(records + i, end - i);
    i = end;
  }
}

void DrawVectorRecordPlain(const TPathRecord& record) {
  switch (record.kind) {
    case 10:
    case 12: WorldLineTo(record.x, record.y); break;
    case 11:
    case 27:
      WorldMoveTo(record.x, record.y);
      DiscardCollection();
      break;
    default: break;
  }
}

void FlushPathPolyline() {
  DrawCollection();
  DiscardCollection();
}

void DrawVectorFile(const std::string& name, int16_t rop, int16_t colour, uint8_t options) {
  DiscardCollection();
  if (name.empty() || IsBareWorkFolder(name)) return;
  core::SetDrawMode(rop, colour);
  core::SetFillStyle(8, colour);
  if ((options & kFastPathBlockers) == 0 && (DotMarkerFlag & 1) == 0 && WorkAreaFitsFastLimit())
    DrawFileFast(name, options);
  else
    DrawFileSlow(name, options);
}

void DrawFrameFile() {
  const std::string name = core::FolderJoin(core::WorkFolder, kFrameFileName);
  if (!core::FileNameExists(name)) return;
  DiscardCollection();
  gCount = 1;
  gDashed = 1;  // the frame is always drawn dashed
  WorldMoveTo(0, 0);
  PathFilePages pages;
  if (pages.Open(name)) {
    for (;;) {
      const int n = pages.Next();
      const TPathRecord* page = pages.Page();
      for (int i = 0; i < n; ++i) {
        const TPathRecord& r = page[i];
        if (r.kind == 10 || r.kind == 12) {
          WorldLineToOrPoint(r.x, r.y);
          if (gCollecting && gCount < kFrameCollectionLimit) Append(r);
        } else if (r.kind == 11 || r.kind == 27) {
          FlushPathPolyline();
          WorldMoveTo(r.x, r.y);
          StartCollection(r);
        }
      }
      if (n < kPageRecords) break;
    }
  }
  FlushPathPolyline();
}

void ResetPathDrawingState() {
  DiscardCollection();
  gDashed = 0;
  gCollection.clear();
  gCollection.shrink_to_fit();
  gPoints.clear();
  gBatch.clear();
  LayerCountHook = nullptr;
  AlertBeepHook = nullptr;
  DotMarkerFlag = 0;
}

// ---- The polyline pen -------------------------------------------------------------

bool TWorldPolylinePen::Pixel(float x, float y, Point& p) const {
  if (!FinitePoint(x, y)) return false;
  const float height = float(core::ViewWindow.bottom - core::ViewWindow.top);
  const float px = (x - ViewOriginX) * ViewScaleX, py = height - (y - ViewOriginY) * ViewScaleY;
  const float limit = float(core::FastDrawLimit);
  if (!(px > -limit && px < limit && py > -limit && py < limit)) return false;
  p = {RoundPixel(px), RoundPixel(py)};
  return true;
}

void TWorldPolylinePen::MoveTo(float x, float y) {
  Flush();
  penX_ = x, penY_ = y;
  WorldMoveTo(x, y);
}


void TWorldPolylinePen::LineTo(float x, float y) {
  if (!placed_ && points_.empty()) penX_ = WorldPenX, penY_ = WorldPenY;  // from wherever the pen stands
  Point p, start;
  if (!Pixel(x, y, p) || (points_.empty() && !Pixel(penX_, penY_, start))) {
    // Far outside the view: the world pen clips the line itself.
    Flush();
    WorldMoveTo(penX_, penY_);
    WorldLineTo(x, y);
    penX_ = x, penY_ = y;
    return;
  }
  if (points_.empty()) points_.push_back(start);
  if (p.x != points_.back().x || p.y != points_.back().y) points_.push_back(p);
  penX_ = x, penY_ = y;
  placed_ = true;
  if (points_.size() >= size_t(kBatchLimit)) {
    Flush();
    points_.push_back(p);
  }
}

void TWorldPolylinePen::Flush() {
  if (points_.size() >= 2) {
    core::SetViewportToView();
    core::DrawPolyline(int32_t(points_.size()), points_.data());
    core::SetViewportToScreen();
  }
  points_.clear();
  if (!placed_) return;
  placed_ = false;
  WorldPenX = penX_, WorldPenY = penY_;
  WorldPenLifted = 1;  // the device position is not the world pen's
  LastDrawnKind = 10;
}

}  // namespace ui
