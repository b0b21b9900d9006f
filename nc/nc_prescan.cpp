#include "nc/nc_prescan.hpp"

#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/record_channels.hpp"

namespace nc {

namespace {

// Programs write heights to 0.001 mm: a lower retract height comes out as 0.
constexpr float kLeastRetract = 0.001f;

struct TSurvey {
  float deepest = 0.0f;
  bool firstToolToCome = true;
  bool firstContourToCome = true;
  bool spareToolMayCome = false;
  int32_t firstToolNumber = -1;
  int32_t runPoints = 0;  // points of the arc fitter's run so far
  bool heightRun = false;  // the run is one of depth points at runZ
  float runZ = 0.0f;
};

// The arc fitter's runs: a line (kind 10) joins the line or contour start
// before it, a depth point (kind 12) the depth point of the same depth
// before it; any other record ends the run, and a contour start (kinds 11,
// 16, 27) begins one. Only a run of three points can become an arc, so a
// path without one (a point raster's start-and-plunge pairs, a dither's
// dots, depth rows whose depth changes) is written as it is.
void NotePlanarRun(TPostProcessorContext& c, const core::TPathRecord& r, TSurvey& s) {
  switch (r.kind) {
    case 10:
      s.runPoints = s.heightRun ? 1 : s.runPoints + 1;
      s.heightRun = false;
      break;
    case 12:
      s.runPoints = s.heightRun && r.z == s.runZ ? s.runPoints + 1 : 1;
      s.heightRun = true;
      s.runZ = r.z;
      break;
    case 18:
      s.runPoints = 1;
      s.heightRun = true;
      s.runZ = r.z;
      break;
    default:
      s.runPoints = r.kind == 11 || r.kind == 16 || r.kind == 27 ? 1 : 0;
      s.heightRun = false;
      break;
  }
  if (s.runPoints >= 3) c.HasPlanarFeedRuns = true;
}

void NoteTool(TPostProcessorContext& c, const core::TPathRecord& r, const core::TToolRecord& tool, TSurvey& s) {
  if (s.firstToolNumber < 0) s.firstToolNumber = tool.ToolNumber;
  else if (tool.ToolNumber != s.firstToolNumber) c.ToolsChange = true;
  if (r.y > 1.0f && c.Settings.SpareToolOffset > 0) s.spareToolMayCome = true;  // a tool life is set
}

std::string ToolLabel(const core::TToolRecord& tool) {
  std::string name = tool.Name.Get();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string label("T");
  label.append(std::to_string(tool.ToolNumber));
  if (!name.empty()) label.append(1, ' ').append(name);
  return label;
}

// The tool's values a program cannot run with, noted for the first tool
// that has them (the run asks once for each kind of doubt).
void NoteToolDoubts(TPostProcessorContext& c, const core::TToolRecord& tool) {
  if (c.ToolWithoutSpeed.empty() && !(tool.SpindleSpeed > 0.0f)) c.ToolWithoutSpeed = ToolLabel(tool);
  if (c.ToolWithoutFeed.empty() && (!(tool.FeedXY > 0.0f) || tool.FeedZ == 0.0f)) c.ToolWithoutFeed = ToolLabel(tool);
  if (c.ToolAboveSurface.empty() && tool.EngravingDepth < 0.0f) c.ToolAboveSurface = ToolLabel(tool);
  // Written as 0, a retract height drags the tool over the work between cuts.
  if (c.ToolWithoutRetract.empty() && !(tool.RetractHeight >= kLeastRetract)) c.ToolWithoutRetract = ToolLabel(tool);
}

void WidenPathBox(TPostProcessorContext& c, const core::TPathRecord& r, TSurvey& s) {
  core::TBox3D& b = c.PathBox;
  if (r.x < b.min.x) b.min.x = r.x;
  if (r.x > b.max.x) b.max.x = r.x;
  if (r.y < b.min.y) b.min.y = r.y;
  if (r.y > b.max.y) b.max.y = r.y;
  if (r.z > s.deepest) s.deepest = r.z;
}

void SurveyRecord(TPostProcessorContext& c, const core::TPathRecord& r, TSurvey& s) {
  NotePlanarRun(c, r, s);
  core::TToolRecord& tool = c.ToolTable[size_t(c.ToolCount)];
  switch (r.kind) {
    case 10: case 11: case 12: case 27: case 28:
      WidenPathBox(c, r, s);
      // The first point the tool goes to, also a cut that comes without a
      // contour start in front of it.
      if (s.firstContourToCome) {
        c.FirstContourStart = r;
        s.firstContourToCome = false;
      }
      break;
    case 131: c.HasRotaryTriples = true; break;
    case 150: case 151: case 152: case 153: case 155: core::DecodeToolAttribute(r, tool); break;
    case 156:
      core::DecodeToolAttribute(r, tool);
      if (s.firstToolToCome) {
        c.EntryZ = r.y;
        c.FirstToolRetract = r.z;
      }
      if (r.y > s.deepest) s.deepest = r.y;
      break;
    case 157:
      core::DecodeToolAttribute(r, tool);
      NoteTool(c, r, tool, s);
      NoteToolDoubts(c, tool);
      if (s.firstToolToCome) {
        c.FirstToolSpindleSpeed = r.x;
        c.FirstToolNumber = tool.ToolNumber;
        c.ToolName = tool.Name.Get();
        s.firstToolToCome = false;
      }
      if (c.ToolCount < kMaxToolCount) ++c.ToolCount;  // further tools overwrite the last entry
      break;
    case 158: c.ToolExtraValue = r.z; break;
    default: break;
  }
}

}  // namespace

bool SurveyToolPath(TPostProcessorContext& c) {
  c.ToolTable.assign(kToolTableSize, core::TToolRecord{});
  for (int i = 0; i < kToolTableSize; ++i) core::InitToolRecord(c.ToolTable[size_t(i)], core::ToolLayerColor(int16_t(i)));
  c.ToolCount = 0;
  core::IoErrorCode = 0;
  core::TFile file;
  core::FileAssign(file, c.PathFileName);
  core::FileReset(file, sizeof(core::TPathRecord), core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  c.PathBox.min = {1, 10000.0f, 10000.0f, 0.0f};
  c.PathBox.max = {5, -10000.0f, -10000.0f, 0.0f};
  c.EntryZ = 0.0f;
  c.FirstToolRetract = 0.0f;
  c.FirstToolSpindleSpeed = c.ActiveSpindleSpeed;
  c.FirstToolNumber = int16_t(c.ActiveToolNumber);
  c.HasRotaryTriples = c.HasPlanarFeedRuns = c.ToolsChange = false;
  c.ToolWithoutSpeed.clear(), c.ToolWithoutFeed.clear(), c.ToolAboveSurface.clear(), c.ToolWithoutRetract.clear();
  int err = 0;
  const int64_t bytes = file.stream.Size(err);
  c.PathCut = err == 0 && bytes % int64_t(sizeof(core::TPathRecord)) != 0;
  c.PathRecordCount = 0;
  TSurvey s;
  std::vector<core::TPathRecord> page(core::kPageRecords);
  int32_t read = 0;
  do {
    core::FileBlockReadLong(file, page.data(), core::kPageRecords, read);
    for (int32_t i = 0; i < read; ++i) SurveyRecord(c, page[size_t(i)], s);
    if (read > 0) c.PathRecordCount += read;
  } while (read == core::kPageRecords && core::IoErrorCode == 0);
  const bool readWhole = core::IoErrorCode == 0;
  core::FileClose(file);
  if (s.spareToolMayCome) c.ToolsChange = true;
  if (s.firstContourToCome) c.FirstContourStart.x = c.FirstContourStart.y = c.FirstContourStart.z = 0.0f;
  if (s.deepest < c.EntryZ) s.deepest = c.EntryZ;
  c.PathBox.min.z = -s.deepest;
  c.PathBox.max.z = 0.0f;
  return readWhole;
}

}  // namespace nc
