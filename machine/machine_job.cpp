#include "machine/machine_job.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "core/language_texts.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_table.hpp"
#include "machine/machine_driver.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace machine {

namespace {

constexpr int16_t kTextToolsCut = 5440;  // more tools than the table holds: the rest was not loaded

// The running state of one load; the packed records are written once at the end.
struct TLoadState {
  TMachineJob& job;
  bool computeExtents;
  float retractOverride;
  std::vector<double> lengths;  // path length per tool, summed in double over millions of records
  float minX = 10000, minY = 10000, minZ = 0, maxX = -10000, maxY = -10000, maxZ = -10000;
  float prevX = 0, prevY = 0, prevZ = 0;
  float depth = 0, retract = 0;  // of the current tool
  bool toolDefined = false, contourPending = true;
  bool toolsCut = false;  // stopped at the table's end with the file going on
  int32_t damaged = 0;    // 1-based number of the first record that cannot be run
  TDamagedValue damagedValue;

  void Widen(float x, float y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  void TakeTool() {
    const core::TToolRecord& t = job.tools[size_t(job.toolCount)];
    depth = t.EngravingDepth, retract = retractOverride > 0 ? retractOverride : float(t.RetractHeight);
  }
  // The tool of the current section is complete: its passes go to its
  // deepest cut, and the next section begins.
  void CloseTool() {
    core::TToolRecord& t = job.tools[size_t(job.toolCount)];
    const float deepest = job.toolStats[size_t(job.toolCount)].deepestZ;
    for (int k = 0; k < 5; ++k) t.StepDepths[k] = deepest;
    ++job.toolCount;
    toolDefined = false;
    if (job.toolCount < kJobToolLimit) TakeTool();
  }
  bool Take(const core::TPathRecord& r, int32_t number);
};

// One record; false when reading must stop (the tool table is full).
bool TLoadState::Take(const core::TPathRecord& r, int32_t number) {
  const size_t i = size_t(job.toolCount);
  TToolStatistics& s = job.toolStats[i];
  switch (r.kind) {
    case 1:
      if (toolDefined) {
        CloseTool();
        if (job.toolCount >= kJobToolLimit) {
          toolsCut = true;
          return false;
        }
      }
      if (computeExtents) Widen(r.x, r.y);
      break;
    case 5:
      if (computeExtents) Widen(r.x, r.y);
      break;
    case 10: {
      Widen(r.x, r.y);
      if (contourPending) {
        contourPending = false;
        lengths[i] += depth;
        ++s.contourCount;
        s.deepestZ = std::max(s.deepestZ, depth);
      }
      const double dx = double(r.x) - prevX, dy = double(r.y) - prevY;
      lengths[i] += std::sqrt(dx * dx + dy * dy);
      prevX = r.x, prevY = r.y, prevZ = 0;
      break;
    }
    case 11:
      Widen(r.x, r.y);
      prevX = r.x, prevY = r.y, prevZ = 0;
      contourPending = true;
      break;
    case 12: {
      if (contourPending) ++s.contourCount, contourPending = false;
      const double dx = double(r.x) - prevX, dy = double(r.y) - prevY, dz = double(r.z) - prevZ;
      lengths[i] += std::sqrt(dx * dx + dy * dy + dz * dz);
      prevX = r.x, prevY = r.y, prevZ = r.z;
      Widen(r.x, r.y);
      s.deepestZ = std::max(s.deepestZ, float(r.z));
      const float z = r.z + retract;
      minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
      break;
    }
    case 150: {
      core::TToolRecord& t = job.tools[i];
      t.CuttingRadius = r.x, t.TipWidth = r.y, t.ConeAngle = r.z;
      s.firstRecord = number;
      break;
    }
    case 151: {
      core::TToolRecord& t = job.tools[i];
      t.CornerRadius = r.x;
      t.ColorNumber = ui::RecordColorNumber(r);
      break;
    }
    case 152:
    case 153: {
      // Ten name characters in the twelve bytes of x, y and z.
      core::TToolRecord& t = job.tools[i];
      const char* bytes = reinterpret_cast<const char*>(&r) + 1;
      std::string name = r.kind == 152 ? std::string() : t.Name.Get();
      name.append(bytes, 10);
      t.Name.Set(name);
      break;
    }
    case 155:
      job.tools[i].FeedZ = r.z;
      break;
    case 156: {
      core::TToolRecord& t = job.tools[i];
      t.FeedXY = r.x, t.EngravingDepth = r.y;
      t.RetractHeight = retractOverride > 0 ? retractOverride : float(r.z);
      depth = t.EngravingDepth, retract = t.RetractHeight;
      maxZ = std::max(maxZ, depth + retract);
      break;
    }
    case 157: {
      core::TToolRecord& t = job.tools[i];
      t.SpindleSpeed = r.x, t.ToolLife = r.y;
      // The tool number is in the last two digits; hundreds of 90 and up
      // mark a tool whose length is still to be measured.
      const double z = std::nearbyint(double(r.z));
      const int64_t n = std::isfinite(z) && std::fabs(z) < 2e9 ? int64_t(z) : 0;
      t.ToolNumber = int16_t(n % 100);
      if (n >= 100 && n / 100 >= 90) ++job.probeLineCount;
      toolDefined = true;
      break;
    }
    default:
      break;
  }
  return true;
}

void ReadJobFile(TLoadState& st) {
  drawing::TChannel in;
  if (!in.Open(st.job.pathFile, core::kChannelPath)) return;
  std::vector<core::TPathRecord> page(core::kPageRecords);
  int32_t number = 0;
  for (;;) {
    uint16_t read = 0;
    if (!in.Read(page.data(), core::kPageRecords, read)) return;
    for (uint16_t k = 0; k < read; ++k, ++number) {
      if (const TDamagedValue bad = DamagedValue(page[k]); bad.axis != 0) {
        st.damaged = number + 1, st.damagedValue = bad;
        return;
      }
      if (!st.Take(page[k], number)) return;
    }
    if (read < core::kPageRecords) return;
  }
}

// The answer to a file without tools: a default tool the user accepts,
// written into the file's head.
bool AdoptDefaultTool(TMachineJob& job, TLoadState& st) {
  if (!core::AskYesNo(core::LanguageText(841, -39) + "\r\n" + core::LanguageText(1925, -39))) return false;
  const float length = job.tools[0].Value108;
  job.tools[0] = DefaultJobTool();
  job.tools[0].Value108 = length;
  int16_t index = 0;
  const bool ok = drawing::ChooseTool(core::LanguageText(540, -39), std::span<core::TToolRecord>(job.tools.data(), 1),
                                      index, 0, 0);
  if (!ok || !drawing::ToolIsComplete(job.tools[0])) return false;
  core::TToolRecord& t = job.tools[0];
  for (int k = 0; k < 5; ++k) t.StepDepths[k] = t.EngravingDepth;
  st.maxZ = std::max(st.maxZ, t.EngravingDepth + t.RetractHeight);
  if (!PrependDefaultTool(job)) return false;
  job.toolCount = 1;
  job.toolStats[0].firstRecord = 4;  // the kind-150 record of the new head
  return true;
}

}  // namespace

core::TToolRecord DefaultJobTool() {
  core::TToolRecord t{};
  core::InitToolRecord(t, ui::LayerColor(0));
  t.Name.Set("Export Grafik");
  t.EngravingDepth = 1.0f, t.RetractHeight = 1.0f, t.TipWidth = 0.1f, t.ConeAngle = 10.0f;
  t.CornerRadius = 0.0f, t.CuttingRadius = 2.0f, t.FeedXY = 1.0f, t.FeedZ = 0.8f;
  t.SpindleSpeed = 10000.0f, t.ToolLife = 0.0f, t.ToolNumber = 1;
  return t;
}

void LoadMachineJob(TMachineJob& job, bool computeExtents, float retractOverride) {
  job.tools.assign(kJobToolLimit, core::TToolRecord{});
  for (core::TToolRecord& t : job.tools) core::InitToolRecord(t, 0);
  job.toolStats.assign(kJobToolLimit, TToolStatistics{});
  ResetJobRestart(job);
  job.startRepetition = 0, job.toolCount = 0, job.probeLineCount = 0;
  job.status = kJobLoaded;

  TLoadState st{job, computeExtents, retractOverride, std::vector<double>(kJobToolLimit, 0.0)};
  st.TakeTool();
  ReadJobFile(st);
  if (st.damaged > 0) {
    // Nothing of the job is trusted: no default tool is offered for it.
    job.status = kJobDamaged;
    job.extents = {};
    MachineErrorCode = MachineError(kErrDamagedJob, st.damagedValue.why);
    MachineErrorRecord = st.damaged, MachineErrorAxis = st.damagedValue.axis;
    ReportMachineError();
    ui::WaitMouseRelease();
    return;
  }
  if (st.toolDefined) st.CloseTool();
  for (int k = 0; k < kJobToolLimit; ++k) {
    core::TToolRecord& t = job.tools[size_t(k)];
    t.Value108 = float(st.lengths[size_t(k)]);
    if (retractOverride > 0) t.RetractHeight = retractOverride;
  }

  const bool empty = st.minX >= st.maxX && st.minY >= st.maxY;
  if (empty) job.status = kJobEmpty;
  if (job.toolCount == 0) {
    job.status = kJobNoTool;
    if (AdoptDefaultTool(job, st)) job.status = empty ? kJobEmpty : kJobLoaded;
  }
  if (job.status == kJobEmpty) core::ShowErrorText(42);
  if (st.toolsCut) core::ShowWarning(core::LanguageText(kTextToolsCut, -39));

  job.extents.min = {1, st.minX, st.minY, st.minZ};
  job.extents.max = {5, st.maxX, st.maxY, st.maxZ};
  ui::WaitMouseRelease();
}

std::array<bool, 3> RunValuesOf(uint8_t kind, bool positionsOnly) {
  switch (kind) {
    case 10: case 11: case 13: case 27: return {true, true, false};
    case 12: return {true, true, true};
    case 156: return {!positionsOnly, true, true};  // feed, depth, retract
    case 155: return {false, false, !positionsOnly};  // the Z feed
    default: return {false, false, false};
  }
}

TDamagedValue DamagedValue(const core::TPathRecord& r) {
  const float v[3] = {r.x, r.y, r.z};
  const std::array<bool, 3> use = RunValuesOf(r.kind, false);
  for (size_t a = 0; a < 3; ++a)
    if (use[a] && !std::isfinite(v[a])) return {char('X' + int(a)), kDamageNoNumber};
  for (size_t a = 0; a < 3; ++a)
    if (use[a] && std::fabs(v[a]) > kJobValueLimit) return {char('X' + int(a)), kDamageBeyondLimit};
  return {};
}

int32_t FindFirstPathRecord(const TMachineJob& job) {
  drawing::TChannel in;
  if (!in.Open(job.pathFile, core::kChannelPath)) return kJobDefaultStart;
  std::vector<core::TPathRecord> page(core::kPageRecords);
  uint16_t read = 0;
  if (!in.Read(page.data(), core::kPageRecords, read)) return kJobDefaultStart;
  for (uint16_t k = 0; k < read; ++k)
    if (page[k].kind == 157) return int32_t(k) + 1;
  return kJobDefaultStart;
}

void ResetJobRestart(TMachineJob& job) {
  job.startTool = job.startPass = 1;
  job.startObject = 1;
  job.startColumn = job.startRow = 1;
  job.savedStartTool = job.savedStartPass = 1;
  job.savedStartObject = 1;
  job.savedStartColumn = job.savedStartRow = 1;
  job.savedStartRecord = kJobDefaultStart;
  job.endRecord = kJobToEnd;
  job.startRecord = FindFirstPathRecord(job);
}

namespace {

constexpr const char* kNoBoxYet = "\x01";

bool WriteWithDefaultHead(const TMachineJob& job) {
  drawing::TObjectHeader head{};
  drawing::BuildObjectHeader(0, job.tools[0], head, 0.0f);
  drawing::TChannel in;
  if (!in.Open(job.pathFile, core::kChannelPath)) return false;
  drawing::TReplacingFile out(job.pathFile);
  for (int k = 0; k + 1 < drawing::kObjectHeaderRecords; ++k) out.Put(head[size_t(k)]);
  std::vector<core::TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t read = 0;
    if (!in.Read(page.data(), core::kPageRecords, read)) return false;
    for (uint16_t k = 0; k < read && !out.failed(); ++k) out.Put(page[k]);
    if (out.failed()) return false;
    if (read < core::kPageRecords) break;
  }
  out.Put(head[drawing::kObjectHeaderRecords - 1]);
  in.Close();
  return out.Commit();
}

}  // namespace

bool PrependDefaultTool(const TMachineJob& job) {
  // A failure the file layer has not reported yet is reported here, once:
  // the file stays as it was and the user learns why the tool did not stick.
  const std::string lastBox = std::exchange(core::LastMessageBoxText, kNoBoxYet);
  const bool written = WriteWithDefaultHead(job);
  if (core::LastMessageBoxText != kNoBoxYet) return written;
  core::LastMessageBoxText = lastBox;
  if (!written) core::ShowErrorText(uint16_t(10000 + (core::IoErrorCode > 0 ? core::IoErrorCode : 1011)));
  return written;
}

void FreeMachineJob(TMachineJob& job) {
  job.tools = {};
  job.toolStats = {};
  job.toolCount = 0;
}

}  // namespace machine
