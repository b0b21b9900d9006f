#include "photo/projection_view.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/record_channels.hpp"
#include "core/tool_record.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/vector_files.hpp"
#include "relief/palette_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/line_edit.hpp"
#include "ui/projection_pad.hpp"
#include "ui/rotation_panel.hpp"
#include "ui/view_transform.hpp"

namespace photo {
namespace {

constexpr uint16_t kBlockRecords = 5000;
constexpr uint8_t kCancelled = 3;
constexpr int16_t kGridColor = 11, kAxisColor = 3;
constexpr float kAxisPixels = 20;
constexpr const char* kToolPathFile = core::kSelectionWorkFile;

// The file read block by block through the page buffer; the buffer is ours
// only when nobody else holds it.
class TRecordBlocks {
 public:
  explicit TRecordBlocks(const std::string& file) {
    core::OpenChannel(file, core::kChannelPath, channel_, core::kAccessRead);
    if (core::PathPageBuffer == nullptr) {
      core::RecordBuffers(core::kChannelPath, true);
      ownBuffer_ = true;
    } else {
      spare_.resize(kBlockRecords);
    }
  }
  ~TRecordBlocks() {
    if (channel_ != 0) core::CloseChannel(channel_);
    if (ownBuffer_) core::RecordBuffers(core::kChannelPath, false);
  }
  TRecordBlocks(const TRecordBlocks&) = delete;
  TRecordBlocks& operator=(const TRecordBlocks&) = delete;

  // The next block; 0 records at the end or on a failure.
  const core::TPathRecord* Next(uint16_t& count) {
    count = 0;
    if (channel_ == 0) return nullptr;
    if (ownBuffer_) {
      core::ReadRecords(channel_, kBlockRecords, count);
      return core::PathPageBuffer;
    }
    if (!core::ReadRecordsInto(channel_, spare_.data(), kBlockRecords, count)) count = 0;
    return spare_.data();
  }

 private:
  int16_t channel_ = 0;
  bool ownBuffer_ = false;
  std::vector<core::TPathRecord> spare_;
};

// ---- The path in space ------------------------------------------------------------------

struct TPathWalk {
  drawing::TProjection3D& p;
  int16_t layerColor = 7;
  uint8_t displayMode = 1;
  float depth = 0, axisLength = 0;
  bool firstPending = true, penUp = true, axisOn = false;
  float axisA = 0, axisB = 0;  // the tool axis's y and x angles, radians
  core::TPathRecord previous{};
};

void DrawToolAxis(TPathWalk& w, const core::TPathRecord& r) {
  const float sa = std::sin(w.axisA), sb = std::sin(w.axisB), l = w.axisLength;
  const float down = std::sqrt(std::max(0.0f, 1 - sa * sa)) * std::sqrt(std::max(0.0f, 1 - sb * sb));
  drawing::ProjectionMoveTo(w.p, r.x + l * sa, r.y + l * sb, r.z - l * down);
  w.p.lineColor = kAxisColor;
  drawing::ProjectionLineTo(w.p, r.x, r.y, r.z);
  w.p.lineColor = w.layerColor;
}

void LineRecord(TPathWalk& w, core::TPathRecord r) {
  if (w.depth > 0) r.z = w.depth;
  if (w.penUp) {
    if (w.p.travel != 0) drawing::ProjectionLineTo(w.p, w.previous.x, w.previous.y, r.z);  // the plunge
    else drawing::ProjectionMoveTo(w.p, w.previous.x, w.previous.y, r.z);
    w.penUp = false;
  }
  drawing::ProjectionLineTo(w.p, r.x, r.y, r.z);
  w.previous = r;
}

void MoveRecord(TPathWalk& w, core::TPathRecord r) {
  r.z = 0;
  if (w.firstPending) {
    drawing::ProjectionMoveTo(w.p, r.x, r.y, 0);
    w.firstPending = false;
  } else {
    if (!w.penUp) drawing::ProjectionTravelTo(w.p, w.previous.x, w.previous.y, 0);  // the retract
    drawing::ProjectionTravelTo(w.p, r.x, r.y, 0);
  }
  w.penUp = true;
  w.previous = r;
}

// One record; true when it became the previous drawn record.
bool WalkRecord(TPathWalk& w, const core::TPathRecord& r) {
  switch (r.kind) {
    case 10: LineRecord(w, r); return true;
    case 11: MoveRecord(w, r); return true;
    case 12:
      if (w.p.travel != 0 || r.x != w.previous.x || r.y != w.previous.y) drawing::ProjectionLineTo(w.p, r.x, r.y, r.z);
      else drawing::ProjectionMoveTo(w.p, r.x, r.y, r.z);
      w.penUp = false;
      w.previous = r;
      return true;
    case 27:
      if (w.firstPending) drawing::ProjectionMoveTo(w.p, r.x, r.y, r.z), w.firstPending = false;
      else drawing::ProjectionTravelTo(w.p, r.x, r.y, r.z);
      w.previous = r;
      return true;
    case 131:
      if (w.displayMode == 2) w.axisB = r.x, w.axisA = r.y, w.axisOn = true, w.p.travel = 0;
      return false;
    case 151:
      w.layerColor = ui::RecordColorNumber(r);  // the colour is the bytes of z, not its value
      w.p.lineColor = w.layerColor;
      return false;
    case 156: w.depth = r.y; return false;
    case 157: w.firstPending = true; return false;
    default: return false;
  }
}

void SetTravelByMode(drawing::TProjection3D& p, uint8_t mode) {
  static constexpr int16_t kTravelColors[4] = {7, 7, 3, 12};
  p.travel = mode == 0 ? 0 : 1;
  p.travelColor = kTravelColors[mode & 3];
}

void DrawProjectedFile(drawing::TProjection3D& p, const std::string& file, int16_t layer, uint8_t mode) {
  TPathWalk w{p};
  w.layerColor = ui::LayerColor(layer);
  p.lineColor = w.layerColor;
  SetTravelByMode(p, mode);
  w.displayMode = mode;
  core::TToolRecord tool{};
  drawing::CopyToolFromTable(tool, layer);
  w.depth = tool.EngravingDepth;
  w.axisLength = ui::ViewScaleX > 0 ? kAxisPixels / ui::ViewScaleX : 0;
  TRecordBlocks blocks(file);
  for (;;) {
    uint16_t n = 0;
    const core::TPathRecord* r = blocks.Next(n);
    for (uint16_t i = 0; i < n; ++i)
      if (WalkRecord(w, r[i]) && w.axisOn) DrawToolAxis(w, r[i]);
    if (ui::CheckEscCancel()) break;
    if (n > 0 && (r[n - 1].kind == 10 || r[n - 1].kind == 12)) drawing::ProjectionMoveTo(p, r[n - 1].x, r[n - 1].y, w.previous.z);
    if (n < kBlockRecords) break;
  }
}

// ---- The plan coloured by depth -----------------------------------------------------------

void DrawDepthPlan(const std::string& file, const core::TBox3D& box) {
  const TDepthColourScale scale = SetDepthColourScale(box.min.z, box.max.z);
  relief::DrawPaletteBar();
  if (core::RecordCountOfFile(file) < 2) return;
  core::SetCopyMode();
  TRecordBlocks blocks(file);
  float depth = box.max.z;
  core::TPathRecord previous{};
  for (;;) {
    uint16_t n = 0;
    const core::TPathRecord* block = blocks.Next(n);
    for (uint16_t i = 0; i < n; ++i) {
      core::TPathRecord r = block[i];
      if (r.kind == 10) {
        r.z = depth, r.kind = 12;
        if (previous.kind == 11) previous.kind = 12;
      } else if (r.kind == 11) {
        r.z = depth;
      } else if (r.kind == 156) {
        depth = r.y;
      }
      if (r.kind == 12 && previous.kind == 12) DrawDepthRampSegment(scale, previous, r);
      previous = r;
    }
    if (ui::CheckEscCancel() || n < kBlockRecords) break;
  }
}

}  // namespace

std::string ProjectionSourceFileName(int16_t /*layer*/, uint8_t /*flags*/) {
  return drawing::WorkFilePath(kToolPathFile);
}

TDepthColourScale SetDepthColourScale(float zmin, float zmax) {
  TDepthColourScale s;
  s.top = core::PaletteColorCount;
  const int32_t n = s.top > 32 ? s.top - 32 : s.top;
  const float range = zmax - zmin;
  s.zmin = zmin;
  s.scale = float(n) / (range != 0 && std::isfinite(range) ? range : 1.0f);
  return s;
}

int32_t DepthColourNumber(const TDepthColourScale& s, float z) {
  const float steps = (z - s.zmin) * s.scale;
  if (!std::isfinite(steps)) return steps < 0 ? s.top : 0;
  const float c = float(s.top) - std::nearbyint(std::clamp(steps, -1.0e6f, 1.0e6f));
  return int32_t(std::clamp(c, 0.0f, float(s.top)));
}

void DrawDepthRampSegment(const TDepthColourScale& s, const core::TPathRecord& p, const core::TPathRecord& q) {
  const int32_t cp = DepthColourNumber(s, p.z), cq = DepthColourNumber(s, q.z);
  const int32_t pieces = std::abs(cp - cq) + 1, step = cq > cp ? 1 : -1;
  ui::WorldMoveTo(p.x, p.y);
  const float dx = (q.x - p.x) / float(pieces), dy = (q.y - p.y) / float(pieces);
  for (int32_t i = 0; i < pieces; ++i) {
    core::SetPenColor(int16_t(cp + (pieces > 1 ? step * i : 0)));
    if (i + 1 == pieces) ui::WorldLineTo(q.x, q.y);
    else ui::WorldLineTo(p.x + dx * float(i + 1), p.y + dy * float(i + 1));
  }
}

void AskProjectionZLevel(drawing::TProjection3D& p, const core::TBox3D& box, uint8_t displayMode) {
  p.centre.z = drawing::kNoZLevel;
  if (displayMode != 0) return;
  ui::TProjectionViewSettings s = ui::ReadProjectionViewSettings();
  const float zmin = box.min.z, zmax = box.max.z;
  float level = s.zLevel >= zmin && s.zLevel <= zmax ? s.zLevel : zmax, unused = 0;
  uint8_t exitCode = 0;
  const std::string title = "Level (" + ui::FloatText(0, 3, zmin) + " .. " + ui::FloatText(0, 3, zmax) + ")mm";
  ui::RunFourValueForm(title, "Level Z        [mm]:", level, "", unused, "", unused, "", unused, 1, exitCode);
  if (exitCode == kCancelled) return;
  if (!(level >= zmin)) level = zmin;  // also a value that is not a number
  if (level > zmax) level = drawing::kNoZLevel;
  s.zLevel = level;
  ui::WriteProjectionViewSettings(s);
  p.centre.z = level;
  p.lineColor = kGridColor;
  if (level >= drawing::kNoZLevel) return;
  const float dx = (box.max.x - box.min.x) / 10, dy = (box.max.y - box.min.y) / 10;
  for (int i = 0; i <= 10; ++i) {
    drawing::ProjectionMoveTo(p, box.min.x + float(i) * dx, box.min.y, level);
    drawing::ProjectionLineTo(p, box.min.x + float(i) * dx, box.max.y, level);
    drawing::ProjectionMoveTo(p, box.min.x, box.min.y + float(i) * dy, level);
    drawing::ProjectionLineTo(p, box.max.x, box.min.y + float(i) * dy, level);
  }
}

void DrawProjectionPicture(const std::string& file, int16_t layer, const ui::TProjectionViewSettings& s, bool fit,
                           bool drawPaths) {
  core::TBox3D box{};
  drawing::VectorFileExtents(file, true, box);
  drawing::TProjection3D p;
  drawing::BeginProjection3D(box, p, 0, s.rotation, s.tilt, 'J', fit, false);
  if (s.rotation != 0 || s.tilt != 0) {
    AskProjectionZLevel(p, box, s.displayMode);
    if (drawPaths) DrawProjectedFile(p, file, layer, s.displayMode);
    drawing::EndProjection3D(p);
  } else if (drawPaths) {
    DrawDepthPlan(file, box);
  }
}

bool ProjectionView3D(uint8_t flags) {
  const int16_t layer = drawing::ActiveLayer;
  const std::string file = ProjectionSourceFileName(layer, flags);
  if (!core::FileExists(file) || core::RecordCountOfFile(file) < 1) {
    core::ShowErrorText(kTextNoData);
    core::ClearKeyBuffer();
    return false;
  }
  ui::TProjectionViewSettings s = ui::ReadProjectionViewSettings();
  const bool byRectangle = (flags & kProjectionByRectangle) != 0;
  uint8_t result = 0;
  if (!(byRectangle && ui::ViewIsSet == 2)) {
    int16_t kind = 0;
    ui::RunProjectionPanel(s.rotation, s.tilt, kind, s.displayMode, result);
    if (result == kCancelled) return false;
  }
  ui::WriteProjectionViewSettings(s);
  if (byRectangle) {
    core::TBox2D rect{};
    bool ok = false;
    ui::PickRectangle(rect, ok);
    if (ok) ui::FitViewToRect(rect);
    else result = kCancelled;
  }
  ui::ViewIsSet = 2;
  DrawProjectionPicture(file, layer, s, !byRectangle, result != kCancelled);
  return false;
}

}  // namespace photo
