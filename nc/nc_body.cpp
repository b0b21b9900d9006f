#include "nc/nc_body.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "drawing/arc_fitting.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/plane_geometry.hpp"
#include "nc/nc_arc_moves.hpp"
#include "nc/nc_body_branches.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_infeed.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace nc {

void SnapScratchToGrid(const std::string& file, int16_t flags, float grid) {
  drawing::SnapVectorFileToGrid(file, flags, grid);
}

void FitArcsIntoTarget(const std::string& source, const std::string& target, int16_t flags, float largestSweep,
                       float tolerance, float largestRadius) {
  drawing::FitArcsInVectorFile(source, target, flags, largestSweep, tolerance, largestRadius);
}

TArcFitPasses ArcFitPasses;

namespace {

constexpr int kGeneralBlock = 0;
constexpr int kArcToleranceOffset = 27;
constexpr float kLargestArcRadius = 10000.0f;
constexpr int16_t kFitArcCentres = 1;
constexpr int16_t kCopyPen = 13, kPathColour = 13;
constexpr float kLargestCoordinate = 1.0e9f;

bool Usable(float v) { return std::fabs(v) < kLargestCoordinate; }  // false for NaN too

// Records whose numbers the body uses must carry numbers a program can hold.
bool RecordUsable(const core::TPathRecord& r) {
  switch (r.kind) {
    case 10: case 11: case 12: case 19: case 27: case 28: case 128: case 131: case 132: case 134:
    case 155: case 156: case 157:
      return Usable(r.x) && Usable(r.y) && Usable(r.z);
    default: return true;
  }
}

float RoundResolution(const TPostProcessorContext& c, float v) { return RoundToControllerResolution(c, v); }

std::string ToolNameAfter(const std::string& name, const core::TPathRecord& r) {
  core::TToolRecord tool{};
  tool.Name.Set(name);
  core::DecodeToolAttribute(r, tool);
  return tool.Name.Get();
}

// A cut that comes before any contour start begins at its own point: the
// tool goes there at the safe height and plunges, never to a position no
// record gave.
void StartAtCutWhenUnset(TPostProcessorContext& c, const core::TPathRecord& r) {
  if (c.CurrentPosition.x != kNotWritten && c.CurrentPosition.y != kNotWritten) return;
  c.CurrentPosition.x = r.x;
  c.CurrentPosition.y = r.y;
}

void LineTo(TPostProcessorContext& c, core::TPathRecord& r) {
  if (!c.ArcPending) c.PathPen.LineTo(r.x, r.y);
  RotaryYOriginStep(c, r);
  if (c.ArcPending) {
    WriteNcInfeed(c, c.CutDepth);
    c.ZFeedActive = 0;
    WriteNcArc(c, r, c.XyFeed);
    c.ArcPending = false;
    return;
  }
  r.x = RoundResolution(c, r.x);
  r.y = RoundResolution(c, r.y);
  StationOffsetStep(c, r);
  const core::TPathRecord& last = c.LastOutputPosition;
  if (!c.ToolLifted && r.x == last.x && r.y == last.y && last.z == c.CutDepth) return;
  if (c.Dialect->drillCycleInclude && c.ToolLifted && SameXyPoint(c, r, c.CurrentPosition)) {
    WriteNcInfeed(c, c.CutDepth);  // a cut on its own start: a drilling point
    IncludeTextFile(c, "Zyklus.PGM");
    return;
  }
  StartAtCutWhenUnset(c, r);
  WriteNcInfeed(c, c.CutDepth);
  r.z = c.CutDepth;
  if (c.Dialect->skipRepeatedPoint && r.x == last.x && r.y == last.y && r.z == last.z) return;
  AddPathLength(c, r);
  c.ZFeedActive = 0;
  EmitFeedMove(c, r, c.RotaryTriple, c.XyFeed);
  CheckToolLife(c);
}

void PointWithDepth(TPostProcessorContext& c, core::TPathRecord& r) {
  if (!c.ArcPending) c.PathPen.LineTo(r.x, r.y);
  DepthOffsetStep(c, r);
  RotaryYOriginStep(c, r);
  if (c.ArcPending) {
    WriteNcInfeed(c, c.LastOutputPosition.z);
    c.ZFeedActive = 0;
    WriteNcArc(c, r, c.XyFeed);
    c.ArcPending = false;
    c.ZMoveDone = true;
    return;
  }
  r.x = RoundResolution(c, r.x);
  r.y = RoundResolution(c, r.y);
  StationOffsetStep(c, r);
  r.z += c.SurfaceZ;
  StartAtCutWhenUnset(c, r);
  if (c.ToolLifted) WriteNcInfeed(c, c.EntryZ);
  AddPathLength(c, r);
  const core::TPathRecord& last = c.LastOutputPosition;
  const bool repeatBelowSurface = r.x == last.x && r.y == last.y && r.z == last.z && r.z != c.SurfaceZ;
  if (!repeatBelowSurface) {
    const bool steep = drawing::IsSteepDescent(r, last);
    c.ZFeedActive = steep ? 1 : 0;
    EmitFeedMove(c, r, c.RotaryTriple, steep ? c.ZFeed : c.XyFeed);
    CheckToolLife(c);
  }
  c.ZMoveDone = true;
}

void ContourStart(TPostProcessorContext& c, core::TPathRecord& r) {
  c.PathPen.MoveTo(r.x, r.y);
  StationOffsetStep(c, r);
  RotaryYOriginStep(c, r);
  // The five-axis head turns to the new angles only above the work: it
  // lifts at the angles of the last cut; the rapid to the start (turned)
  // and the plunge at the Z feed come with the next infeed, as elsewhere.
  if (c.Dialect->fiveAxisBody) WriteNcRetract(c);
  c.CurrentPosition = r;
  c.RotaryValues = c.RotaryTriple;
  c.CurrentPosition.z = -c.RetractHeight;  // the rapid comes with the next infeed
  c.ToolLifted = true;
  c.EntryZ = c.SurfaceZ;
}

// The next pass of a contour, deeper: never at rapid. Where it starts on
// the point the tool stands on, the tool feeds down there; elsewhere it
// lifts, moves above the work and plunges, as at any contour start.
void ContourStartNewDepth(TPostProcessorContext& c, core::TPathRecord& r) {
  c.PathPen.MoveTo(r.x, r.y);
  DepthOffsetStep(c, r);
  StationOffsetStep(c, r);
  RotaryYOriginStep(c, r);
  r.x = RoundResolution(c, r.x);
  r.y = RoundResolution(c, r.y);
  c.RotaryValues = c.RotaryTriple;
  const core::TPathRecord& last = c.LastOutputPosition;
  if (!c.ToolLifted && r.x == last.x && r.y == last.y) {
    c.ZMoveDone = true;
  } else {
    c.CurrentPosition = r;
    c.CurrentPosition.z = -c.RetractHeight;
    c.ToolLifted = true;
  }
  WriteNcInfeed(c, r.z);
  c.CurrentPosition = r;
  c.EntryZ = c.SurfaceZ;
}

void NewPolyline(TPostProcessorContext& c, const core::TPathRecord& r) {
  c.PathPen.MoveTo(r.x, r.y);
  c.CurrentPosition = r;
  c.RotaryValues = c.RotaryTriple;
  c.CurrentPosition.z = -c.RetractHeight;
  c.ToolLifted = false;  // the polyline goes on without lifting
  c.EntryZ = c.SurfaceZ;
}

void PenOrIncludeMarker(TPostProcessorContext& c, const core::TPathRecord& r) {
  const long n = std::lrint(r.x);
  if (n == -1 || n == 999) {
    c.ToolLifted = false;
    return;
  }
  switch (std::lrint(r.y)) {
    case 1:
      IncludeTextFile(c, "ErgaenzStart.TXT");
      c.LastOutputPosition.x = c.LastOutputPosition.y = kNotWritten;  // the next move writes both
      break;
    case 2: IncludeTextFile(c, "ErgaenzEnde.TXT"); break;
    default: break;
  }
}

// The lift to the safe height before a rotary contour is the controller's
// own retract: a plain "G0 Z" plunges where Z counts downwards, runs along
// the part where X is the depth (the Spinner lathes) and is no word at all
// in the plain-language and robot dialects.
void RotaryApproachMarker(TPostProcessorContext& c, const core::TPathRecord& r) {
  const float retract = c.RetractHeight;
  c.RetractHeight = c.Settings.SafeZ;
  WriteNcRetract(c);
  c.RetractHeight = retract;
  WriteNcApproach(c, r);  // which sets the Y origin of a C-axis contour
}

void RotaryStartMarker(TPostProcessorContext& c, core::TPathRecord& r) {
  c.PathPen.MoveTo(r.x, r.y);
  RotaryYOriginStep(c, r);
  // The rapid to the start runs above the work; the cut that follows goes
  // down there first, as after any contour start, not diagonally from the
  // safe height into the work.
  if (c.LastOutputPosition.z > -c.RetractHeight) WriteNcRetract(c);
  c.CurrentPosition.x = r.x;
  c.CurrentPosition.y = r.y;
  c.ToolLifted = false;
  WriteNcRapidMove(c, NcAxisWords(c, c.CurrentPosition));
  c.ToolLifted = c.Dialect->retract != TRetractForm::None;  // a machine without Z has nothing to lower
  c.EntryZ = c.SurfaceZ;
  DinFileStep(c, true);
}

void ToolRecord(TPostProcessorContext& c, const core::TPathRecord& r) {
  switch (r.kind) {
    case 150: c.CompensationForTool = c.CompensationWanted && (r.y > 0.0f || r.z > 0.0f); break;
    case 152: c.ToolName = ToolNameAfter(std::string(), r); break;
    case 153: c.ToolName = ToolNameAfter(c.ToolName, r); break;
    case 155:
      if (r.z >= 0.0f) c.ZFeed = r.z;
      break;
    case 156:
      c.XyFeed = r.x;
      c.CutDepth = r.y;
      c.SurfaceZ = 0.0f;
      c.RetractHeight = r.z;
      DepthOffsetStep(c, c.CutDepth);
      c.EntryZ = c.SurfaceZ;
      break;
    case 157:
      c.ToolSpindleSpeed = r.x;
      c.ToolLifeLength = r.y > 1.0f ? double(r.y) : 1.0e9;
      c.ToolNumber = int32_t(std::lrint(r.z));
      ++c.ToolIndex;
      break;
    default: break;
  }
}

void HandleRecord(TPostProcessorContext& c, core::TPathRecord& r) {
  switch (r.kind) {
    case 10: LineTo(c, r); break;
    case 11: ContourStart(c, r); break;
    case 12: PointWithDepth(c, r); break;
    case 19:
      RotaryYOriginStep(c, r);
      c.ArcCentreRecord = r;  // the next kind 10 or 12 is the arc's end
      c.ArcPending = true;
      break;
    case 27: ContourStartNewDepth(c, r); break;
    case 28: NewPolyline(c, r); break;
    case 128: PenOrIncludeMarker(c, r); break;
    case 130: DinFileStep(c, false); break;
    case 131:
      c.RotaryTriple.x = r.x, c.RotaryTriple.y = r.y, c.RotaryTriple.z = r.z;
      if (c.Dialect->warnsOnAxisC && std::fabs(r.z) > 0.01f) c.AxisCWarning = true;
      break;
    case 132: RotaryApproachMarker(c, r); break;
    case 134: RotaryStartMarker(c, r); break;
    case 150: case 152: case 153: case 155: case 156: case 157: ToolRecord(c, r); break;
    default: break;
  }
}

bool SameFileName(const std::string& a, const std::string& b) {
  std::string ua = a, ub = b;
  core::UpperCaseGerman(ua);
  core::UpperCaseGerman(ub);
  return ua == ub;
}

// The drawing's passes on the path in memory: read once and snapped here,
// fitted while the body writes, never written (the passes on files write
// the path twice and read it twice, each file synced).
void LoadPathToFit(TPostProcessorContext& c, float tolerance) {
  drawing::TVectorArray path;
  if (!drawing::LoadVectorArray(c.PathFileName, path)) return;
  drawing::SnapVectorArrayToGrid(path, 1, c.Dialect->arcFitGrid);
  path.items.resize(size_t(path.count));
  c.PathToFit = std::move(path.items);
  c.FitTolerance = tolerance;
  c.PathInMemory = true;
}

bool PassesAreTheDrawings() {
  return ArcFitPasses.SnapVectorFileToGrid == SnapScratchToGrid && ArcFitPasses.FitArcsInVectorFile == FitArcsIntoTarget;
}

}  // namespace

void ArcFitPrepass(TPostProcessorContext& c) {
  if (c.RotaryOutput || RunControllerOptions(c).FiveAxisPage == 1 || !c.Dialect->arcFitPrepass) return;
  if (!c.HasPlanarFeedRuns) return;  // no run the fitter could bend: the path as it is
  uint8_t general[152];
  core::ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  float tolerance;
  std::memcpy(&tolerance, general + kArcToleranceOffset, sizeof tolerance);
  if (!(tolerance > 0.0f)) return;
  if (ArcFitPasses.SnapVectorFileToGrid == nullptr || ArcFitPasses.FitArcsInVectorFile == nullptr) return;
  if (PassesAreTheDrawings()) return LoadPathToFit(c, tolerance);
  // The snap rewrites its file: it works on a scratch copy, never on the
  // caller's path.
  const std::string scratch = core::FolderJoin(core::WorkFolder, kScratchPathName);
  if (!SameFileName(c.PathFileName, scratch) && !core::CopyWholeFile(c.PathFileName, scratch)) return;
  const std::string fitted = core::FolderJoin(core::WorkFolder, kArcFitFileName);
  ArcFitPasses.SnapVectorFileToGrid(scratch, 1, c.Dialect->arcFitGrid);
  ArcFitPasses.FitArcsInVectorFile(scratch, fitted, kFitArcCentres, c.Dialect->arcFitLargestSweep, tolerance,
                                   kLargestArcRadius);
  c.PathFileName = fitted;
}

namespace {

void StartBody(TPostProcessorContext& c, int32_t records) {
  ui::ProgressStart(records);
  c.ToolLifted = true;
  c.ZMoveDone = false;
  c.EntryZ = c.SurfaceZ;
  c.ToolIndex = -1;
  c.ArcPending = false;
}

// One page of records, read records in all so far; false when the body
// ends here (a failed write, a number no program carries, Esc).
bool WritePage(TPostProcessorContext& c, core::TPathRecord* page, int32_t read, int32_t recordsRead) {
  ui::ProgressStepPlain(recordsRead);
  core::SetDrawMode(kCopyPen, kPathColour);
  c.ChunkCount = uint16_t(read);
  for (c.ChunkIndex = 0; c.ChunkIndex < c.ChunkCount && !c.OutputFailed && !c.InvalidNumber; ++c.ChunkIndex) {
    core::TPathRecord& r = page[c.ChunkIndex];
    if (!RecordUsable(r)) {
      c.InvalidNumber = true;
      break;
    }
    HandleRecord(c, r);
  }
  c.PathPen.Flush();
  if (c.OutputFailed || c.InvalidNumber) return false;
  if (CheckNcCancel()) {
    c.Cancelled = true;
    return false;
  }
  return true;
}

// The fitter runs ahead in a worker thread, a slice of the path at a time,
// and hands its records over in a ring of a few slices; this thread writes
// them in pages as the file would give them and keeps the progress bar and
// Esc. Fitting takes nearly as long as writing: side by side, a line path
// is written in little more than the writing's time.
constexpr size_t kFitSlice = 4096;  // path records
constexpr size_t kFitSlots = 4;

struct TFitRing {
  std::mutex m;
  std::condition_variable cv;
  std::array<std::vector<core::TPathRecord>, kFitSlots> slots;
  std::array<int32_t, kFitSlots> pathRead{};  // path records fitted when the slot was filled
  size_t filled = 0, drained = 0;
  bool done = false;
  std::atomic<bool> stop{false};  // the worker's only look at this thread's doings
  std::exception_ptr failure;
};

void Publish(TFitRing& ring, bool done) {
  {
    std::lock_guard lock(ring.m);
    if (done) ring.done = true;
    else ++ring.filled;
  }
  ring.cv.notify_all();
}

void FitAhead(TFitRing& ring, const std::vector<core::TPathRecord>& path, drawing::TArcFitStream& fitter) {
  try {
    for (size_t from = 0; from < path.size();) {
      size_t index = 0;
      {
        std::unique_lock lock(ring.m);
        ring.cv.wait(lock, [&] { return ring.filled - ring.drained < kFitSlots || ring.stop.load(); });
        if (ring.stop.load()) break;
        index = ring.filled % kFitSlots;
      }
      std::vector<core::TPathRecord>& slot = ring.slots[index];
      slot.clear();
      const size_t n = std::min(kFitSlice, path.size() - from);
      fitter.Fit(path.data() + from, n, slot);
      from += n;
      if (from == path.size()) fitter.Finish(slot);
      ring.pathRead[index] = int32_t(from);
      Publish(ring, false);
    }
  } catch (...) {
    ring.failure = std::current_exception();
  }
  Publish(ring, true);
}

void StopFitting(TFitRing& ring) {
  {
    std::lock_guard lock(ring.m);
    ring.stop = true;
  }
  ring.cv.notify_all();
}

// The next filled slot, nullptr when the worker has finished.
const std::vector<core::TPathRecord>* TakeSlot(TFitRing& ring, int32_t& pathRead) {
  std::unique_lock lock(ring.m);
  ring.cv.wait(lock, [&] { return ring.drained < ring.filled || ring.done; });
  if (ring.drained == ring.filled) return nullptr;
  pathRead = ring.pathRead[ring.drained % kFitSlots];
  return &ring.slots[ring.drained % kFitSlots];
}

void ReleaseSlot(TFitRing& ring) {
  {
    std::lock_guard lock(ring.m);
    ++ring.drained;
  }
  ring.cv.notify_all();
}

// Fills the page from the slot and writes every page it fills; false when
// the body ends.
bool WriteSlot(TPostProcessorContext& c, const std::vector<core::TPathRecord>& slot,
               std::vector<core::TPathRecord>& page, int32_t pathRead) {
  for (size_t at = 0; at < slot.size();) {
    const size_t n = std::min(size_t(core::kPageRecords) - page.size(), slot.size() - at);
    page.insert(page.end(), slot.begin() + std::ptrdiff_t(at), slot.begin() + std::ptrdiff_t(at + n));
    at += n;
    if (page.size() < core::kPageRecords) continue;
    if (!WritePage(c, page.data(), int32_t(page.size()), pathRead)) return false;
    page.clear();
  }
  return true;
}

struct TStopOnExit {
  TFitRing& ring;
  ~TStopOnExit() { StopFitting(ring); }
};

void WriteBodyWhileFitting(TPostProcessorContext& c) {
  drawing::TArcFitParams params{};
  core::ReadParamBlock(drawing::kArcFitBlock, &params, int(sizeof params));
  drawing::TArcFitStream fitter(kFitArcCentres, c.Dialect->arcFitLargestSweep, c.FitTolerance, kLargestArcRadius,
                                params);
  TFitRing ring;
  // A slice gives at most its records, a run the fitter held back and the
  // feed records between them: room taken once.
  for (std::vector<core::TPathRecord>& slot : ring.slots) slot.reserve(2 * kFitSlice);
  std::vector<core::TPathRecord> page;
  page.reserve(core::kPageRecords);
  StartBody(c, int32_t(c.PathToFit.size()));
  {
    std::jthread worker([&] { FitAhead(ring, c.PathToFit, fitter); });
    const TStopOnExit stopper{ring};  // before the join, also when writing throws
    bool writing = true;
    int32_t pathRead = 0;
    while (writing) {
      const std::vector<core::TPathRecord>* slot = TakeSlot(ring, pathRead);
      if (slot == nullptr) break;
      writing = WriteSlot(c, *slot, page, pathRead);
      ReleaseSlot(ring);
    }
    if (writing && !page.empty()) WritePage(c, page.data(), int32_t(page.size()), pathRead);
  }
  if (ring.failure) std::rethrow_exception(ring.failure);
}

}  // namespace

bool WriteNcBody(TPostProcessorContext& c) {
  ArcFitPrepass(c);
  core::IoErrorCode = 0;
  if (c.PathInMemory) {
    WriteBodyWhileFitting(c);
    return true;
  }
  core::TFile file;
  core::FileAssign(file, c.PathFileName);
  core::FileReset(file, sizeof(core::TPathRecord), core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  StartBody(c, core::FileRecordCount(file));
  std::vector<core::TPathRecord> page(core::kPageRecords);
  int32_t recordsRead = 0, read = 0;
  bool readFailed = false;
  for (;;) {
    core::FileBlockReadLong(file, page.data(), core::kPageRecords, read);
    readFailed = core::IoErrorCode != 0;
    if (read <= 0) break;
    recordsRead += read;
    if (!WritePage(c, page.data(), read, recordsRead) || read < core::kPageRecords) break;
  }
  core::FileClose(file);
  return !readFailed;
}

}  // namespace nc
