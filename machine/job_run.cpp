#include "machine/job_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "drawing/projection_3d.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/controller_link.hpp"
#include "machine/fixture_table.hpp"
#include "machine/job_progress.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "machine/restart_point.hpp"
#include "machine/serial_port.hpp"
#include "platform/files.hpp"
#include "ui/input_forms.hpp"

namespace machine {

int64_t JobRunRecordBudget = 0;

namespace {

constexpr float kUnlimited = std::numeric_limits<float>::infinity();
constexpr float kLargestViewExtent = 1.0e6f;  // mm
enum PassState : uint8_t { kRaised = 0, kCutting2D = 1, kCutting3D = 2, kToolStart = 3 };
enum SpeedMode : uint8_t { kSpeedUnknown = 0, kSpeedRapid = 1, kSpeedXY = 2, kSpeedZ = 3 };

bool Yes(char c) { return c == 'J'; }
// The types whose tool lengths and parking move the machine itself.
bool ParksItself(uint8_t t) { return t == 0 || t == 2 || t == 4 || t == 5 || t == 8 || t == 9 || t == 10; }
bool SubtractsToolLength(uint8_t t) { return ParksItself(t); }

struct TRun {
  core::TMachineRecord& rec;
  TMachineJob& job;
  bool open;
  std::vector<core::TPathRecord> records;  // the whole path file
  bool truncated = false;                  // the file ends inside a record
  int64_t budget = 0;

  float curX = 0, curY = 0, curZ = 0;  // machine position after all offsets
  float prevX = 0, prevY = 0, prevZ = 0;
  core::TBox3D axisBox{};
  // The job tool.
  int16_t toolNumber = 0;
  float feedXY = 0, feedZ = 0, rapid = 0, depth = 0, retract = 0, lifeLimit = kUnlimited;
  float spindle = 0;
  float z1 = 0, z2 = 0, z3 = 0;
  float passDepth = 0, passFactor = 1, prevPassDepth = 0;
  bool clip = false;
  uint8_t speedMode = kSpeedUnknown;
  float shownXY = -1;
  int16_t spindleTool = 0;
  float toolOffset = 0;
  float lengthDone = 0;
  bool lifeReached = false;
  int32_t record = 0, toolFirstRecord = 0;
  int16_t toolIndex = 1;
  int16_t startPass = 1;
  uint8_t state = kToolStart;
  bool first = true;
  float shiftX = 0, shiftY = 0, offX = 0, offY = 0;
  float toolOffsetX = 0;  // the fixture X offset grows by the per-tool offset
  bool spindleRunning = false;
  int32_t shownSpeed = 0;
  // After a stop the driver did not know where the halted machine stands:
  // the tool was left where it is.
  bool toolNotRaised = false;
  TJobProgress progress;
  bool showNow = true;
  // The 3D run view mirrors the moves: in job coordinates, or with the
  // machine frame in machine coordinates over the machine table.
  bool viewOn = false, machineFrame = false;
  core::TBox3D viewBox{};
  drawing::TProjection3D view;
};

const core::TToolRecord& JobTool(const TRun& r) {
  const int16_t i = std::clamp<int16_t>(r.toolIndex, 1, std::max<int16_t>(r.job.toolCount, 1));
  return r.job.tools[size_t(i - 1)];
}
const TToolStatistics& JobStats(const TRun& r) {
  const int16_t i = std::clamp<int16_t>(r.toolIndex, 1, std::max<int16_t>(r.job.toolCount, 1));
  return r.job.toolStats[size_t(i - 1)];
}

// A damaged fixture number is brought into the table, as the fixture dialog shows it.
const core::TFixture* Fixture(const core::TMachineRecord& rec) { return &rec.Fixtures[FixtureInUse(rec) - 1]; }
void FixtureOffsets(const core::TMachineRecord& rec, float& fx, float& fy, float& fz) {
  const core::TFixture* f = Fixture(rec);
  fx = f != nullptr ? +f->X : 0.0f, fy = f != nullptr ? +f->Y : 0.0f, fz = f != nullptr ? +f->Z : 0.0f;
}

float PlaceOffset(const core::TMachineRecord& rec, int16_t tool) {
  const int16_t n = tool >= 1 && tool <= core::kToolPlaceCount ? tool : 1;
  return rec.ToolPlaces[n - 1].ToolLengthOffset;
}

void DrawRunMove(TRun& r, bool rapid, float x, float y, float z) {
  if (rapid) drawing::ProjectionTravelTo(r.view, x, y, z);
  else drawing::ProjectionLineTo(r.view, x, y, z);
}

void MoveAbsolute(TRun& r, bool move, float x, float y, float z) {
  r.curX = x, r.curY = y, r.curZ = z;
  if (r.viewOn && r.machineFrame) DrawRunMove(r, true, x, y, z);
  if (move && MachineErrorCode == 0) MachineMoveTo(r.rec, true, x, y, z);
}

void OutputMove(TRun& r, bool rapid, bool zeroZ, float x, float y, float z) {
  if (MachineErrorCode != 0) return;
  if (!rapid) {
    r.lengthDone += std::sqrt((x - r.prevX) * (x - r.prevX) + (y - r.prevY) * (y - r.prevY) +
                              (z - r.prevZ) * (z - r.prevZ));
    const int16_t step = r.rec.SisterToolStep;
    if (r.lifeLimit < 3.4e38f && r.lengthDone >= r.lifeLimit && step > 0) r.lifeReached = true;
    r.progress.toolLengthDone = r.lengthDone;
  }
  r.prevX = x, r.prevY = y, r.prevZ = z;
  const bool jobView = r.viewOn && !r.machineFrame;
  if (Yes(r.rec.ArrayRun)) {
    x += r.offX, y += r.offY;
    if (jobView) DrawRunMove(r, rapid, x, y, z);
  } else {
    if (jobView) DrawRunMove(r, rapid, x, y, z);
    x += r.shiftX, y += r.shiftY;
  }
  const char lx = r.rec.AxisLetters[0], ly = r.rec.AxisLetters[1], lz = r.rec.AxisLetters[2];
  float mx = AxisByLetter(x, y, z, lx, x), my = AxisByLetter(x, y, z, ly, y), mz = AxisByLetter(x, y, z, lz, z);
  float fx, fy, fz;
  FixtureOffsets(r.rec, fx, fy, fz);
  mx += fx + r.toolOffsetX, my += fy, mz += fz;
  const uint8_t type = r.rec.MachineType;
  if (SubtractsToolLength(type)) mz -= r.toolOffset;
  if (zeroZ) mz = 0;
  // Where Z 0 is the top of the travel (the travel is checked, or a
  // tool-length system refuses anything above it), a travel level above
  // it is the top: the clearance asks for at least that height. The
  // factory set-up (fixture Z 1.5, tool length 1.0, clearance 1.0) puts
  // its travel level at Z -0.5. A cut up there is still refused.
  const bool belowChecked = (type == 0 || type == 2 || type == 4 || type == 5) && r.rec.ToolChanger >= 1;
  if (rapid && mz < 0 && (belowChecked || Yes(r.rec.CheckTravel))) mz = 0;
  r.curX = mx, r.curY = my, r.curZ = mz;
  if (r.viewOn && r.machineFrame) DrawRunMove(r, rapid, mx, my, mz);
  if (!r.open) return;
  if (belowChecked && mz < 0) {
    MachineErrorCode = kErrBelowSurface;
    return;
  }
  MachineMoveTo(r.rec, rapid, mx, my, mz);
}

void UseRapidSpeed(TRun& r) {
  if (r.speedMode == kSpeedRapid) return;
  r.progress.feedZ = r.feedZ * 0.06f, r.progress.feedXY = r.feedXY * 0.06f;
  if (r.open) SetMachineXYSpeed(r.rec, r.rapid), SetMachineZSpeed(r.rec, r.rapid);
  r.speedMode = kSpeedRapid;
}
void UseZFeed(TRun& r) {
  if (r.speedMode == kSpeedZ) return;
  r.progress.feedZ = r.feedZ * 0.06f;
  if (r.open) SetMachineZSpeed(r.rec, r.feedZ);
  r.speedMode = kSpeedZ;
}
void UseXYFeed(TRun& r) {
  const float v = r.feedXY * 0.06f;
  if (r.speedMode == kSpeedXY && r.shownXY == v) return;
  r.shownXY = v, r.progress.feedXY = v;
  if (r.open) SetMachineXYSpeed(r.rec, r.feedXY);
  r.speedMode = kSpeedXY;
}

void ParkMachine(TRun& r) {
  const bool move = r.open && ParksItself(r.rec.MachineType);
  MoveAbsolute(r, move, r.curX, r.curY, 0);
  MoveAbsolute(r, move, r.rec.ParkX, r.rec.ParkY, 0);
  r.state = kRaised;
}

void SpindleOffAfterRun(TRun& r) {
  if (r.open && Yes(r.rec.SwitchSpindle)) MachineSpindleOff(r.rec);
}

// The user stopped the job during a wait of the port (Esc or the window's
// close button, confirmed): the command being sent then went out whole, the
// job's next ones did not, and the machine may still take its stop.
bool StoppedAtPort() {
  return (MachineErrorCode & 0xFF) == kErrSerial && (MachineErrorCode >> 8) >= 9 && ComStopRequested();
}

// A stop of the job before its end: the user's stop between records or
// during a wait of the port, or a path file cut short. The driver's abort
// comes first; then, while the machine takes commands, the spindle stops,
// the tool goes straight up from where the last command that went out left
// it, and the machine parks (the closing gate lets these through the error
// that is set, and drops the moves a driver still held). After any other
// error nothing more goes out but the driver's closing commands.
void StopWithPark(TRun& r, uint16_t kind) {
  const bool stopGoes = MachineErrorCode == 0 || StoppedAtPort();
  if (MachineErrorCode == 0) MachineErrorCode = kind;
  if (r.open) MachineFlush(r.rec);
  if (!stopGoes) return;
  NoteComStopUnderway();
  TClosingGate gate(r.open);
  SpindleOffAfterRun(r);
  const TPlaceSent place = r.open ? MachinePlaceSent(r.rec, r.curX, r.curY) : TPlaceSent::Known;
  r.toolNotRaised = place == TPlaceSent::Unknown;
  if (place != TPlaceSent::Known) return;  // nothing moved it, or nothing may move it sideways
  UseRapidSpeed(r);
  ParkMachine(r);
}

// The end of a pass that an error cut short: the user's stop at the port
// stops the machine as a stop between records does; any other error has
// the driver's abort only.
void EndAfterError(TRun& r) {
  if (StoppedAtPort()) StopWithPark(r, kErrUserStop);
  else if (r.open) MachineFlush(r.rec);
}

void SetZLevels(TRun& r, float factor) {
  if (Yes(r.rec.ZeroOnSurface)) r.z1 = -r.rec.SurfaceClearance, r.z2 = 0, r.z3 = r.depth * factor;
  else r.z1 = 0, r.z2 = r.retract, r.z3 = r.depth * factor + r.retract;
}

// A tool's XY feed in mm/s, held to the machine's largest feed.
float OwnFeedXY(const core::TMachineRecord& rec, const core::TToolRecord& t) {
  return std::min(+t.FeedXY, +rec.MaxFeed) / 0.06f;
}

bool NextDepthPass(TRun& r) {
  if (MachineErrorCode != 0) return false;
  const core::TToolRecord& t = JobTool(r);
  const float deepest = JobStats(r).deepestZ;
  const uint8_t flags = t.StepFlags;
  r.clip = false;
  const auto passes = [&](float v) { return std::round(v * 1000.0f) / 1000.0f - 0.001f > r.prevPassDepth; };
  float next = 0;
  bool found = false;
  for (int k = 0; k < 5 && !found; ++k) {
    const float v = t.StepDepths[k];
    if (passes(v)) next = v, found = true, r.clip = (flags >> k & 1) != 0;
  }
  if (!found && passes(deepest)) next = deepest, found = true;
  bool further = false;
  if (found) {
    next = std::min(next, deepest);
    if (next > r.prevPassDepth) r.passDepth = next, further = true;
  }
  if (deepest > 0) r.passFactor = r.passDepth / deepest;
  else r.passFactor = 1, further = false;
  if (further) {
    r.prevPassDepth = r.passDepth;
    r.record = r.toolFirstRecord;
    r.progress.contoursDone = 0;
    // The walk has read the next object's head up to its kind 157: its
    // kind 156 set the next tool's feed, which this pass must not take.
    r.feedXY = OwnFeedXY(r.rec, t);
  }
  SetZLevels(r, r.passFactor);
  return further;
}


// ---- Tool changes -------------------------------------------------------------------

// The tool touched off by hand: the jog panel opens at the measuring
// position and the Z the user teaches is the measured one. A cancel leaves
// the measuring Z, which counts as "not measured": the stored length stays.
void TouchOffTool(core::TMachineRecord& rec, int16_t tool, const std::string& prompt, float& x, float& y, float& z) {
  x = rec.ProbeX, y = rec.ProbeY, z = rec.ProbeStartZ;
  float a = 0;
  const uint8_t mode = MachineCapability(rec, 2) ? kJogProbeButton : 0;
  const std::string caption =
      core::LanguageText(824, -39) + " " + std::to_string(tool) + " " + core::LanguageText(825, -39);
  DrawJogPanel(caption, prompt, x, y, z, a, rec, mode, kJogX | kJogY | kJogZ | kJogA);
  core::IoErrorCode = 0;
}

// The moves at one tool place, all rapid in machine coordinates over the
// tool-change travel height H: approach, over the place, down, clamp, up,
// back to the approach.
void VisitToolPlace(TRun& r, int16_t tool, bool pick) {
  if (tool < 1 || tool > core::kToolPlaceCount) return;
  const core::TToolPlace& p = r.rec.ToolPlaces[tool - 1];
  const float h = r.rec.ToolChangeTravelHeight;
  const float ax = p.ApproachX, ay = p.ApproachY, px = p.X, py = p.Y, pz = p.Z;
  const auto to = [&](float x, float y, float z) {
    if (MachineErrorCode == 0) MoveAbsolute(r, r.open, x, y, z);
  };
  to(ax, ay, h);
  to(px, py, h);
  to(px, py, pz);
  if (MachineErrorCode == 0 && r.open) {
    if (pick) MachineClampReleaseOff(r.rec);
    else MachineClampReleaseOn(r.rec);
  }
  to(px, py, h);
  to(ax, ay, h);
}

void ApproachPoint(const core::TMachineRecord& rec, int16_t tool, float& x, float& y) {
  const int16_t n = tool >= 1 && tool <= core::kToolPlaceCount ? tool : 1;
  x = rec.ToolPlaces[n - 1].ApproachX, y = rec.ToolPlaces[n - 1].ApproachY;
}

void WarnManualToolChange(const core::TMachineRecord& rec, int16_t tool) {
  if (rec.MachineType == kKuhlmann) return;
  core::ShowWarning(core::LanguageText(821, -39) + "\r\n" + core::LanguageText(822, -39) + std::to_string(tool) +
                    "\r\n" + core::LanguageText(823, -39));
}

void ChangeToolInSpindle(TRun& r, int16_t tool) {
  UseRapidSpeed(r);
  if (Yes(r.rec.AutoToolChanger)) {
    float ax, ay;
    MoveAbsolute(r, r.open, r.curX, r.curY, 0);
    ApproachPoint(r.rec, r.spindleTool, ax, ay);
    if (MachineErrorCode == 0) MoveAbsolute(r, r.open, ax, ay, 0);
    if (MachineErrorCode == 0) VisitToolPlace(r, r.spindleTool, false);
    if (MachineErrorCode == 0) VisitToolPlace(r, tool, true);
    ApproachPoint(r.rec, tool, ax, ay);
    if (MachineErrorCode == 0) MoveAbsolute(r, r.open, ax, ay, 0);
    return;
  }
  const float perTool = r.rec.XOffsetPerTool;
  if (perTool == 0) {
    MoveAbsolute(r, r.open, r.curX, r.curY, 0);
    if (Yes(r.rec.ParkAfterJob) && r.rec.MachineType != kKuhlmann && MachineErrorCode == 0)
      MoveAbsolute(r, r.open, r.rec.ParkX, r.rec.ParkY, 0);
    // The window with the tool's picture belongs to the machine screen;
    // the warning is what waits for the operator.
    if (MachineErrorCode == 0) WarnManualToolChange(r.rec, tool);
    return;
  }
  if (r.toolIndex > 1) r.toolOffsetX += perTool;
  MoveAbsolute(r, r.open, r.curX, r.curY, 0);
}

// The tool length of the tool now in the spindle: probed where the machine
// can, else touched off in the jog panel at the measuring position.
void MeasureToolLength(TRun& r, int16_t tool) {
  float z = -1;
  if (r.rec.ToolLengthMethod == 1 && MachineCapability(r.rec, 2)) {
    z = ProbeZDown(r.rec);
  } else {
    float x = 0, y = 0;
    TouchOffTool(r.rec, tool, JobTool(r).Name.Get(), x, y, z);
    if (MachineErrorCode == 0) MoveAbsolute(r, true, x, y, 0);
  }
  if (MachineErrorCode != 0) return;
  if (z < 0) {
    MachineErrorCode = kErrNoToolLength;
    return;
  }
  const bool place = tool >= 1 && tool <= core::kToolPlaceCount;
  float offset = place ? +r.rec.ToolPlaces[tool - 1].ToolLengthOffset : r.toolOffset;
  if (z != r.rec.ProbeStartZ) {
    offset = r.rec.ReferenceLength - z;
    if (place) r.rec.ToolPlaces[tool - 1].ToolLengthOffset = offset;
  }
  if (offset <= 0) {
    MachineErrorCode = kErrNoToolLength;
    return;
  }
  r.toolOffset = offset;
}

void ChangeInRun(TRun& r, int16_t tool) {
  const uint8_t type = r.rec.MachineType;
  if (!r.open) return;
  const float keptX = r.curX, keptY = r.curY;
  SuspendMachine(r.rec);
  if (type == kKuhlmann) MachineToolChange(tool, r.rec);
  r.spindleRunning = false, r.shownSpeed = 0;
  if (tool > core::kToolPlaceCount) {
    bool yes = false;
    core::AskYesNoTwoLines(core::LanguageText(15, -39), core::LanguageText(1103, 29) + std::to_string(tool), yes);
    if (!yes) {
      MachineErrorCode = kErrUserStop;
      MachineFlush(r.rec);
      return;
    }
    r.spindleTool = tool;
  }
  const uint8_t method = r.rec.ToolLengthMethod;
  if (method == 1 || method == 2) {
    if (tool != r.spindleTool) ChangeToolInSpindle(r, tool);
    if (MachineErrorCode == 0) MeasureToolLength(r, tool);
  } else if (method == 3) {
    if (tool != r.spindleTool) ChangeToolInSpindle(r, tool);
    if (tool >= 1 && tool <= core::kToolPlaceCount) r.toolOffset = r.rec.ToolPlaces[tool - 1].ToolLengthOffset;
  } else {
    MachineErrorCode = kErrToolLengthMethod;
  }
  if (MachineErrorCode != 0) return;
  MoveAbsolute(r, true, keptX, keptY, 0);
  ResumeMachine(r.rec);
}

// The machines whose tools are changed by hand in every case: vhf without
// a changer and PC - NC. The run stops there as it does for the others:
// the tool goes up, the spindle stops, and the next tool cuts only after
// the operator has confirmed the change.
bool ChangesByHand(const core::TMachineRecord& rec) {
  return (rec.MachineType == kVhf && rec.ToolChanger == 0) || rec.MachineType == kPcNc;
}

void ManualToolChange(TRun& r, int16_t tool) {
  if (!r.open) return;
  const float keptX = r.curX, keptY = r.curY;
  UseRapidSpeed(r);
  MoveAbsolute(r, true, r.curX, r.curY, 0);
  if (Yes(r.rec.ParkAfterJob) && MachineErrorCode == 0) MoveAbsolute(r, true, r.rec.ParkX, r.rec.ParkY, 0);
  if (MachineErrorCode == 0) MachineSpindleOff(r.rec);
  r.spindleRunning = false, r.shownSpeed = 0;
  if (MachineErrorCode != 0) return;
  WarnManualToolChange(r.rec, tool);
  MoveAbsolute(r, true, keptX, keptY, 0);
}

void ChangeJobTool(TRun& r) {
  const uint8_t type = r.rec.MachineType;
  const int16_t tool = r.toolNumber == 0 ? int16_t(1) : r.toolNumber;
  const int16_t inSpindle = r.rec.SpindleTool;
  if (tool != inSpindle) {
    if (type == kMimaki || type == kLangMcg || type == kKuhlmann) {
      r.spindleTool = inSpindle;
      ChangeInRun(r, tool);
      if (MachineErrorCode != 0) return;
    } else if (ChangesByHand(r.rec)) {
      ManualToolChange(r, tool);
      if (MachineErrorCode != 0) return;
    } else if (r.open) {
      MachineToolChange(tool, r.rec);
    }
    r.rec.SpindleTool = tool;
  }
  if (r.open && Yes(r.rec.SwitchSpindle) && MachineErrorCode == 0 &&
      (!r.spindleRunning || r.shownSpeed != int32_t(std::lround(r.spindle)))) {
    MachineSpindleOn(r.rec);
    SetMachineSpindleSpeed(r.rec, r.spindle);
    r.shownSpeed = int32_t(std::lround(r.spindle));
    r.spindleRunning = true;
  }
  r.lifeReached = false;
  r.lengthDone = 0;
  r.progress.contoursDone = 0;
  r.spindleTool = tool;
}

void StartJobTool(TRun& r) {
  if (r.first) {
    if (r.open) {
      core::TPathRecord at{0, r.rec.LastX, r.rec.LastY, 0};
      ReadMachinePosition(at, r.rec);
      const float x = at.x, y = at.y;
      MachineMoveTo(r.rec, true, x, y, 0);
    }
    r.first = false;
  } else {
    OutputMove(r, true, true, r.prevX, r.prevY, r.prevZ);
  }
  r.state = kToolStart;
  r.toolIndex = std::min(r.toolIndex, r.job.toolCount);
  const core::TToolRecord& t = JobTool(r);
  r.toolNumber = t.ToolNumber;
  r.view.lineColor = t.ColorNumber;
  r.feedXY = OwnFeedXY(r.rec, t);
  r.feedZ = std::min(+t.FeedZ, +r.rec.MaxFeed) / 0.06f;
  r.rapid = r.rec.RapidSpeed / 0.06f;
  r.spindle = t.SpindleSpeed, r.depth = t.EngravingDepth, r.retract = t.RetractHeight;
  const float life = t.ToolLife;
  r.lifeLimit = life > 1.0f ? life : kUnlimited;
  // The progress window goes on showing the last tool's work while the
  // change waits for the machine; the new tool's count starts after it.
  ChangeJobTool(r);
  if (MachineErrorCode != 0) return;
  r.progress.toolLifeLimit = r.lifeLimit;
  r.progress.toolLengthTotal = t.Value108;  // the tool's path length
  r.progress.toolLengthDone = 0;
  r.progress.spindleSpeed = int32_t(std::lround(r.spindle));
  r.progress.contoursTotal = int16_t(JobStats(r).contourCount);
  r.progress.deepestZ = JobStats(r).deepestZ;
  r.progress.contoursDone = 0;
  r.prevPassDepth = 0;
  if (r.startPass >= 2) {
    r.prevPassDepth = t.StepDepths[std::min(r.startPass, int16_t(6)) - 2];
    r.startPass = 1;
  }
  // A restart within the tool cuts its first pass from the restart point;
  // the later passes cut the whole tool again.
  const int32_t from = r.record;
  r.toolFirstRecord = std::min(from, ToolFirstPathRecord(r.job, r.toolIndex));
  NextDepthPass(r);
  r.record = from;
}

void EndBlock(TRun& r) {
  if (r.open) MachineEndBlock(r.rec);
}

void PointWithDepth(TRun& r, float rx, float ry, float z) {
  const bool clipping = r.passFactor < 1 && r.clip;
  const float d = clipping ? std::min(z, r.passDepth) : z * r.passFactor;
  float ax = r.prevX, ay = r.prevY;
  if (clipping && z >= r.passDepth) SegmentPlaneCrossing(r.prevX, r.prevY, rx, ry, z, r.passDepth, ax, ay);
  OutputMove(r, true, false, ax, ay, r.z1);
  OutputMove(r, true, false, ax, ay, r.z2);
  if (rx != ax || ry != ay) UseXYFeed(r);
  else UseZFeed(r);
  OutputMove(r, false, false, rx, ry, r.z2 + d);
}

void HandleRecord(TRun& r, const core::TPathRecord& rec) {
  const uint8_t kind = rec.kind;
  const float rx = rec.x, ry = rec.y, rz = rec.z;
  switch (kind) {
    case 10:
      if (r.state == kRaised) {
        EndBlock(r);
        OutputMove(r, true, false, r.prevX, r.prevY, r.z2);
        UseZFeed(r);
        OutputMove(r, false, false, r.prevX, r.prevY, r.z3);
        UseXYFeed(r);
        OutputMove(r, false, false, rx, ry, r.z3);
        r.state = kCutting2D, ++r.progress.contoursDone;
      } else if (r.state == kCutting2D) {
        UseXYFeed(r);
        OutputMove(r, false, false, rx, ry, r.z3);
      } else if (r.state == kCutting3D) {
        UseXYFeed(r);
        OutputMove(r, false, false, r.prevX, r.prevY, r.z3);
        OutputMove(r, false, false, rx, ry, r.z3);
      } else {
        EndBlock(r);
        OutputMove(r, true, true, rx, ry, 0);
        OutputMove(r, true, false, rx, ry, r.z1);
        OutputMove(r, true, false, rx, ry, r.z2);
        UseZFeed(r);
        OutputMove(r, false, false, rx, ry, r.z3);
        r.state = kCutting2D, ++r.progress.contoursDone;
      }
      break;
    case 11: case 13: case 27:
      if (r.state == kRaised) {
        OutputMove(r, true, false, rx, ry, r.z1);
      } else if (r.state == kToolStart) {
        OutputMove(r, true, true, rx, ry, 0);
        OutputMove(r, true, false, rx, ry, r.z1);
      } else {
        UseRapidSpeed(r);
        OutputMove(r, true, false, r.prevX, r.prevY, r.z1);
        OutputMove(r, true, false, rx, ry, r.z1);
      }
      r.state = kRaised;
      break;
    case 12: {
      const bool clipping = r.passFactor < 1 && r.clip;
      const float d = clipping ? std::min(rz, r.passDepth) : rz * r.passFactor;
      if (r.state == kRaised) {
        EndBlock(r);
        PointWithDepth(r, rx, ry, rz);
        ++r.progress.contoursDone;
      } else if (r.state == kToolStart) {
        EndBlock(r);
        OutputMove(r, true, true, rx, ry, 0);
        OutputMove(r, true, false, rx, ry, r.z1);
        OutputMove(r, true, false, rx, ry, r.z2);
        UseZFeed(r);
        OutputMove(r, false, false, rx, ry, r.z2 + d);
        ++r.progress.contoursDone;
      } else {
        UseXYFeed(r);
        OutputMove(r, false, false, rx, ry, r.z2 + d);
      }
      r.state = kCutting3D;
      break;
    }
    case 133:
      if (r.open) SetMachineOutput(r.rec, rx, ry);
      break;
    case 156: r.feedXY = rx / 0.06f; break;
    case 157:
      r.speedMode = kSpeedUnknown;
      if (!NextDepthPass(r) && MachineErrorCode == 0) {
        ++r.toolIndex;
        if (r.toolIndex <= r.job.toolCount) StartJobTool(r);
      }
      r.showNow = true;
      break;
    default: break;
  }
}

void SisterTool(TRun& r) {
  r.lifeReached = false;
  r.lengthDone = 0;
  r.toolNumber = int16_t(r.toolNumber + r.rec.SisterToolStep);
  if (r.state == kRaised) return ChangeJobTool(r);
  const uint8_t state = r.state;
  const float x = r.prevX, y = r.prevY, z = r.prevZ;
  UseRapidSpeed(r);
  OutputMove(r, true, false, x, y, r.z1);
  ChangeJobTool(r);
  OutputMove(r, true, false, x, y, r.z2);
  UseZFeed(r);
  OutputMove(r, false, false, x, y, z);
  UseXYFeed(r);
  r.state = state;
}

// ---- Array cell marks -------------------------------------------------------------

void MarkAt(TRun& r, const std::vector<std::pair<float, float>>& points) {
  OutputMove(r, true, false, points[0].first, points[0].second, r.z1);
  OutputMove(r, true, false, points[0].first, points[0].second, r.z2);
  UseZFeed(r);
  OutputMove(r, false, false, points[0].first, points[0].second, r.z3);
  if (points.size() > 1) {
    UseXYFeed(r);
    for (size_t k = 1; k < points.size(); ++k) OutputMove(r, false, false, points[k].first, points[k].second, r.z3);
  }
  UseRapidSpeed(r);
  OutputMove(r, true, false, points.back().first, points.back().second, r.z1);
}

// The marking tool comes from the tool table of settings block 15.
bool LoadMarkingTool(TRun& r) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  const int16_t n = r.rec.MarkingTool;
  if (n < 0 || n >= core::kToolTableEntries) return false;
  const core::TToolRecord& t = table[size_t(n)];
  r.toolNumber = t.ToolNumber;
  r.feedXY = std::min(+t.FeedXY, +r.rec.MaxFeed) / 0.06f;
  r.feedZ = std::min(+t.FeedZ, +r.rec.MaxFeed) / 0.06f;
  r.rapid = r.rec.RapidSpeed / 0.06f;
  r.spindle = t.SpindleSpeed, r.depth = t.EngravingDepth, r.retract = t.RetractHeight;
  const float life = t.ToolLife;
  r.lifeLimit = life > 1.0f ? life : kUnlimited;
  SetZLevels(r, 1.0f);
  return true;
}

void MarkArrayCell(TRun& r, uint8_t mode) {
  if (!Yes(r.rec.ArrayRun) || mode == 0) return;
  UseRapidSpeed(r);
  OutputMove(r, true, false, r.prevX, r.prevY, r.z1);
  r.state = kRaised;
  if (mode > 3) {
    MachineErrorCode = kErrToolLengthMethod;  // kind 20: no such mark
    return;
  }
  if (!LoadMarkingTool(r)) {
    MachineErrorCode = kErrToolLengthMethod;
    return;
  }
  ChangeJobTool(r);
  const float x0 = r.axisBox.min.x, x1 = r.axisBox.max.x, y0 = r.axisBox.min.y, y1 = r.axisBox.max.y;
  if (mode == 1) {
    MarkAt(r, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
  } else if (mode == 2) {
    MarkAt(r, {{x0 + 5, y0}, {x0, y0}, {x0, y0 + 5}});
    MarkAt(r, {{x1 - 5, y0}, {x1, y0}, {x1, y0 + 5}});
    MarkAt(r, {{x1 - 5, y1}, {x1, y1}, {x1, y1 - 5}});
    MarkAt(r, {{x0 + 5, y1}, {x0, y1}, {x0, y1 - 5}});
  } else {
    for (const auto& p : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) MarkAt(r, {p});
  }
}

// The array offsets a check covers: the lowest and the highest cell.
struct TCellSpread {
  float loX = 0, loY = 0, hiX = 0, hiY = 0;
};

TCellSpread ArraySpread(const core::TMachineRecord& rec) {
  TCellSpread c;
  if (rec.Repetitions > 0 || !Yes(rec.ArrayRun)) return c;
  // Copies of the packed fields: std::max takes references.
  const int16_t columns = rec.ArrayColumns, rows = rec.ArrayRows;
  const float dx = float(std::max<int16_t>(columns, 1) - 1) * rec.ArrayPitchX;
  const float dy = float(std::max<int16_t>(rows, 1) - 1) * rec.ArrayPitchY;
  c.loX = std::min(0.0f, dx), c.hiX = std::max(0.0f, dx), c.loY = std::min(0.0f, dy), c.hiY = std::max(0.0f, dy);
  return c;
}

// Which travel limit the job's extents break on the fixture in use; 0 none.
uint8_t TravelDetail(const core::TMachineRecord& rec, const core::TBox3D& e, const TCellSpread& c) {
  float fx, fy, fz;
  FixtureOffsets(rec, fx, fy, fz);
  uint8_t detail = 0;
  if (e.min.x + fx + c.loX < 0) detail = kTravelXMin;
  if (e.min.y + fy + c.loY < 0) detail = kTravelYMin;
  if (e.min.z + fz < 0) detail = kTravelZMin;
  if (e.max.x + fx + c.hiX > rec.TravelX) detail = kTravelXMax;
  if (e.max.y + fy + c.hiY > rec.TravelY) detail = kTravelYMax;
  if (e.max.z + fz > rec.TravelZ) detail = kTravelZMax;
  return detail;
}

// The 1-based number of the first record that reaches beyond the limit of
// the detail, as the loader widened the extents with it; 0 when no single
// record does (the extents came from object boxes).
int32_t RecordBeyondTravel(const core::TMachineRecord& rec, const std::vector<core::TPathRecord>& records,
                           uint8_t detail, const TCellSpread& c) {
  float fx, fy, fz;
  FixtureOffsets(rec, fx, fy, fz);
  const float override = SurfaceClearance(rec);
  float retract = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const core::TPathRecord& p = records[i];
    const float x = p.x, y = p.y, z = p.z;
    if (p.kind == 156) retract = override > 0 ? override : z;
    const bool plane = p.kind == 10 || p.kind == 11 || p.kind == 12;
    bool beyond = false;
    switch (detail) {
      case kTravelXMin: beyond = plane && x + fx + c.loX < 0; break;
      case kTravelYMin: beyond = plane && y + fy + c.loY < 0; break;
      case kTravelXMax: beyond = plane && x + fx + c.hiX > rec.TravelX; break;
      case kTravelYMax: beyond = plane && y + fy + c.hiY > rec.TravelY; break;
      case kTravelZMin: beyond = p.kind == 12 && z + retract + fz < 0; break;
      case kTravelZMax:
        beyond = (p.kind == 12 && z + retract + fz > rec.TravelZ) || (p.kind == 156 && y + retract + fz > rec.TravelZ);
        break;
      default: break;
    }
    if (beyond) return int32_t(i) + 1;
  }
  return 0;
}

// The most a run adds to a record's own values on their way to the
// machine, each part at its largest: the centring shift, the fixture, the
// array cells, the per-tool X offset, a tool length, a retract and the
// clearance.
double PositionAllowance(const TRun& r, const TCellSpread& c) {
  float fx, fy, fz;
  FixtureOffsets(r.rec, fx, fy, fz);
  const core::TFixture* f = Fixture(r.rec);
  const core::TBox3D& e = r.job.extents;
  double centre = 0;
  if (f != nullptr && Yes(f->CentreX)) centre = std::fabs((double(e.min.x) + e.max.x) / 2);
  if (f != nullptr && Yes(f->CentreY)) centre = std::max(centre, std::fabs((double(e.min.y) + e.max.y) / 2));
  double length = 0, retract = 0;
  for (const core::TToolPlace& p : r.rec.ToolPlaces) length = std::max(length, std::fabs(double(p.ToolLengthOffset)));
  for (int16_t i = 0; i < std::min<int16_t>(r.job.toolCount, int16_t(r.job.tools.size())); ++i)
    retract = std::max(retract, std::fabs(double(r.job.tools[size_t(i)].RetractHeight)));
  const double cells = std::max({std::fabs(c.loX), std::fabs(c.hiX), std::fabs(c.loY), std::fabs(c.hiY)});
  const double fixture = std::max({std::fabs(fx), std::fabs(fy), std::fabs(fz)});
  const double perTool = std::fabs(double(r.rec.XOffsetPerTool)) * r.job.toolCount;
  return centre + fixture + cells + perTool + length + retract + std::fabs(double(SurfaceClearance(r.rec)));
}

// Every position of the job fits the numbers of the machine's protocol: a
// larger one would go out cut to the largest number the controller takes,
// and the machine would run to the end of its travel. The first record
// that may not fit is refused as damaged, whatever the travel check says.
bool WithinProtocolReach(const TRun& r, const TCellSpread& cells) {
  const double reach = ProtocolReach(r.rec);
  if (!std::isfinite(reach)) return true;
  const double room = reach - PositionAllowance(r, cells);
  for (size_t i = 0; i < r.records.size(); ++i) {
    const core::TPathRecord& p = r.records[i];
    const float v[3] = {p.x, p.y, p.z};
    const std::array<bool, 3> position = RunValuesOf(p.kind, true);
    for (size_t a = 0; a < 3; ++a) {
      if (!position[a] || std::fabs(double(v[a])) <= room) continue;
      MachineErrorCode = MachineError(kErrDamagedJob, kDamageBeyondProtocol);
      MachineErrorRecord = int32_t(i) + 1, MachineErrorAxis = char('X' + int(a));
      return false;
    }
  }
  return true;
}

// Before the machine is opened: a job cut short, a value that is no number,
// lies beyond a kilometre or beyond the reach of the protocol's numbers, or
// (with the travel check on) a place beyond the travel is refused whole,
// so that no byte goes out for it. The error names the record.
bool JobRecordsSound(TRun& r) {
  if (r.truncated) {
    MachineErrorCode = kErrReadFailed;
    return false;
  }
  for (size_t i = 0; i < r.records.size(); ++i) {
    if (const TDamagedValue bad = DamagedValue(r.records[i]); bad.axis != 0) {
      MachineErrorCode = MachineError(kErrDamagedJob, bad.why);
      MachineErrorRecord = int32_t(i) + 1, MachineErrorAxis = bad.axis;
      return false;
    }
  }
  const TCellSpread cells = ArraySpread(r.rec);
  if (!WithinProtocolReach(r, cells)) return false;
  if (!Yes(r.rec.CheckTravel)) return true;
  const uint8_t detail = TravelDetail(r.rec, r.job.extents, cells);
  if (detail == 0) return true;
  MachineErrorCode = MachineError(kErrTravel, detail);
  MachineErrorRecord = RecordBeyondTravel(r.rec, r.records, detail, cells);
  return false;
}

void RunJobPass(TRun& r, bool park, uint8_t marking, bool first) {
  r.speedMode = kSpeedUnknown;
  float fx, fy, fz;
  FixtureOffsets(r.rec, fx, fy, fz);
  if (Yes(r.rec.CheckTravel)) {
    const TCellSpread cell{r.offX, r.offY, r.offX, r.offY};
    if (const uint8_t detail = TravelDetail(r.rec, r.job.extents, cell); detail != 0) {
      MachineErrorCode = MachineError(kErrTravel, detail);
      return;
    }
  } else {
    MachineErrorCode = 0;
  }
  const core::TFixture* f = Fixture(r.rec);
  const float ax0 = r.axisBox.min.x, ax1 = r.axisBox.max.x, ay0 = r.axisBox.min.y, ay1 = r.axisBox.max.y;
  r.shiftX = f != nullptr && Yes(f->CentreX) ? fx - ((ax0 + fx) + (ax1 + fx)) / 2 : 0;
  r.shiftY = f != nullptr && Yes(f->CentreY) ? fy - ((ay0 + fy) + (ay1 + fy)) / 2 : 0;
  r.first = first;
  StartJobTool(r);
  if (StoppedAtPort()) return StopWithPark(r, kErrUserStop);
  if (MachineErrorCode != 0) return;
  const int32_t end = r.job.endRecord;
  while (MachineErrorCode == 0 && r.record < end) {
    if (r.budget > 0 && --r.budget == 0) break;
    if (size_t(r.record) >= r.records.size()) {
      if (r.truncated) return StopWithPark(r, kErrReadFailed);
      if (!NextDepthPass(r)) break;
      continue;
    }
    const core::TPathRecord rec = r.records[size_t(r.record)];
    ++r.record;
    HandleRecord(r, rec);
    if (r.lifeReached && MachineErrorCode == 0) SisterTool(r);
    if (MachineErrorCode != 0) break;
    if (r.showNow || r.record % 4 == 0) {
      UpdateJobProgress(r.progress, r.showNow);
      r.showNow = false;
      if (r.progress.stopFlag != 0) return StopWithPark(r, kErrUserStop);
    }
  }
  if (MachineErrorCode != 0) return EndAfterError(r);
  UseRapidSpeed(r);
  OutputMove(r, true, false, r.prevX, r.prevY, r.z1);
  r.state = kRaised;
  MarkArrayCell(r, marking);
  if (MachineErrorCode != 0) return EndAfterError(r);
  if (park) ParkMachine(r);
  SpindleOffAfterRun(r);
  if (StoppedAtPort()) StopWithPark(r, kErrUserStop);
  r.toolIndex = 1;
}

// Before a further piece: the machines the operator loads by hand ask
// first; no ends the run quietly.
bool AskBetweenPieces(TRun& r) {
  if (!Yes(r.rec.StopBetweenRepetitions) || !ParksItself(r.rec.MachineType)) return true;
  bool yes = false;
  core::AskYesNoTwoLines(core::LanguageText(15, -39), core::LanguageText(1104, -39), yes);
  if (yes) return true;
  MachineErrorCode = kErrUserStop;
  MachineFlush(r.rec);
  return false;
}

// The whole path file; false when it cannot be read or ends inside a record.
bool ReadJobRecords(const std::string& path, std::vector<core::TPathRecord>& records) {
  std::string bytes;
  records.clear();
  if (platform::ReadWholeFile(path, bytes) != 0) return false;
  const size_t n = bytes.size() / sizeof(core::TPathRecord);
  records.resize(n);
  if (n > 0) std::memcpy(records.data(), bytes.data(), n * sizeof(core::TPathRecord));
  return bytes.size() % sizeof(core::TPathRecord) == 0;
}

void LoadRecords(TRun& r) { r.truncated = !ReadJobRecords(r.job.pathFile, r.records); }

// The box the run view shows: the machine table, or the job's extents
// (raised by the clearance when Z 0 is the workpiece surface).
core::TBox3D RunViewBox(const core::TMachineRecord& rec, const TMachineJob& job) {
  core::TBox3D box{};
  if (Yes(rec.RunViewMachineFrame)) {
    box.max = {5, rec.TravelX, rec.TravelY, rec.TravelZ};
    return box;
  }
  box = job.extents;
  const float clearance = SurfaceClearance(rec);
  box.min.z -= clearance, box.max.z -= clearance;
  return box;
}

// A new run view; the travel-line colour choice 1-3 shows the travels.
void BeginRunView(TRun& r) {
  const core::TBox3D& b = r.viewBox;
  // No table is a kilometre long: a box beyond that comes from a damaged
  // file, and its projection could not be placed on the screen.
  for (const float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z})
    if (!(std::fabs(v) <= kLargestViewExtent)) r.viewOn = false;
  if (!r.viewOn) return;
  static constexpr int16_t kTravelColours[3] = {7, 3, 12};
  const uint8_t choice = r.rec.RunViewLineColour;
  const bool travels = choice >= 1 && choice <= 3;
  const int16_t lineColour = r.view.lineColor;
  drawing::BeginProjection3D(r.viewBox, r.view, 0, r.rec.RunViewRotation, r.rec.RunViewTilt, travels ? 'J' : 'N',
                             true, false);
  if (travels) r.view.travelColor = kTravelColours[choice - 1];
  r.view.lineColor = lineColour;
}

// While a run waits for the machine, its progress window shows what has
// been sent so far (a fast port takes thousands of moves within one
// refresh slot, and a wait would otherwise show the values of the start).
TJobProgress* gWaitingProgress = nullptr;

void ShowProgressOfWaitingRun() {
  if (gWaitingProgress != nullptr) ShowJobProgressNow(*gWaitingProgress);
}

class TProgressAtWaits {
 public:
  explicit TProgressAtWaits(TJobProgress& p) : keptProgress_(gWaitingProgress), keptHook_(ComWaitHook) {
    gWaitingProgress = &p;
    ComWaitHook = ShowProgressOfWaitingRun;
  }
  ~TProgressAtWaits() {
    gWaitingProgress = keptProgress_;
    ComWaitHook = keptHook_;
  }
  TProgressAtWaits(const TProgressAtWaits&) = delete;
  TProgressAtWaits& operator=(const TProgressAtWaits&) = delete;

 private:
  TJobProgress* keptProgress_;
  void (*keptHook_)();
};

// An Esc during a wait of the port stops the job: the message says at
// which record it stopped.
void NoteRecordOfEsc(const TRun& r) {
  if ((MachineErrorCode & 0xFF) == kErrSerial && (MachineErrorCode >> 8) >= 9 && MachineErrorRecord == 0)
    MachineErrorRecord = std::max(r.record, 1);
}

// The machine did not get its stop: the output was given up, or the port
// went away while the job ran (the transfer reason is kept), or the tool
// could not be raised for a place not known. That is said in place of the
// error that stopped the job, with the record reached: the machine must be
// stopped at the machine.
void NoteStopNotSent(const TRun& r) {
  const uint16_t code = MachineErrorCode;
  const bool lost = ComStopLost();
  if (!lost && !r.toolNotRaised && (code & 0xFF) != kErrStopNotSent) return;
  const uint8_t reason = (code & 0xFF) == kErrSerial ? uint8_t(code >> 8) : 0;
  MachineErrorCode = MachineError(kErrStopNotSent, lost ? reason : kStopNotRaised);
  if (MachineErrorRecord == 0) MachineErrorRecord = std::max(r.record, 1);
}

void RunJobLoop(core::TMachineRecord& rec, TMachineJob& job, bool open) {
  TRun r{rec, job, open};
  r.budget = JobRunRecordBudget;
  if (job.status != kJobLoaded || job.toolCount < 1 || job.tools.empty()) {
    MachineErrorCode = kErrJobNotLoadable;
  } else {
    LoadRecords(r);
    // A damaged job is refused before anything is shown or sent.
    const bool sound = JobRecordsSound(r);
    const core::TPathRecord lo = job.extents.min, hi = job.extents.max;
    for (int a = 0; a < 3; ++a) {
      const char l = rec.AxisLetters[a];
      float mn = MachineAxisValue(lo, l), mx = MachineAxisValue(hi, l);
      if (mn > mx) std::swap(mn, mx);
      (a == 0 ? r.axisBox.min.x : a == 1 ? r.axisBox.min.y : r.axisBox.min.z) = mn;
      (a == 0 ? r.axisBox.max.x : a == 1 ? r.axisBox.max.y : r.axisBox.max.z) = mx;
    }
    r.prevX = rec.LastX, r.prevY = rec.LastY, r.prevZ = r.axisBox.min.z;
    r.curX = rec.LastX, r.curY = rec.LastY, r.curZ = 0;
    r.record = job.startRecord;
    r.toolIndex = job.startTool;
    r.startPass = job.startPass;
    r.progress.piece = r.progress.pieceTotal = 1;
    std::optional<TProgressAtWaits> shownAtWaits;
    if (sound) OpenJobProgressWindow(r.progress), shownAtWaits.emplace(r.progress);
    r.spindleTool = rec.SpindleTool;
    r.toolOffset = PlaceOffset(rec, r.spindleTool);
    // The file driver lists the job's tools in its header.
    std::vector<core::TToolRecord> listed(job.tools.begin(), job.tools.begin() + std::min<int>(job.toolCount, 199));
    listed.push_back(core::TToolRecord{});
    if (open && sound) {
      SetDinIsoToolTable(&listed);
      ForgetComStopLost();
      OpenMachine(rec, job.tools[0]);
      // A port with nothing behind it would take the whole job in silence.
      MachineAnswers(rec);
    }
    r.viewOn = Yes(rec.ShowRunIn3D), r.machineFrame = Yes(rec.RunViewMachineFrame);
    r.viewBox = RunViewBox(rec, job);
    if (MachineErrorCode == 0) {
      const int16_t reps = rec.Repetitions;
      if (reps > 0) rec.ArrayRun = 'N';
      if (reps > 0 && open) {
        r.progress.pieceTotal = int16_t(reps + 1);
        for (int i = job.startRepetition; i <= reps && MachineErrorCode == 0; ++i) {
          if (i > job.startRepetition) {
            r.record = kJobDefaultStart;
            if (!AskBetweenPieces(r)) break;
            MachineProgramStop(rec);
          }
          r.progress.piece = int16_t(i + 1);
          BeginRunView(r);
          if (r.viewOn) {
            const core::TPathRecord at = i == job.startRepetition || !r.machineFrame
                                             ? r.viewBox.min
                                             : core::TPathRecord{0, r.curX, r.curY, r.curZ};
            drawing::ProjectionMoveTo(r.view, at.x, at.y, at.z);
          }
          RunJobPass(r, Yes(rec.ParkAfterJob), 0, true);
        }
      } else if (Yes(rec.ArrayRun)) {
        const int16_t cols = rec.ArrayColumns, rows = rec.ArrayRows;
        r.progress.pieceTotal = int16_t(cols * rows);
        if (!r.machineFrame) {
          r.viewBox.max.x += float(cols - 1) * rec.ArrayPitchX;
          r.viewBox.max.y += float(rows - 1) * rec.ArrayPitchY;
        }
        BeginRunView(r);
        int16_t c0 = job.startColumn;
        for (int16_t row = job.startRow; row <= rows && MachineErrorCode == 0; ++row) {
          for (int16_t c = c0; c <= cols && MachineErrorCode == 0; ++c) {
            const bool firstCell = row == job.startRow && c == job.startColumn;
            r.progress.piece = int16_t(c + cols * (row - 1));
            r.offX = float(c - 1) * rec.ArrayPitchX, r.offY = float(row - 1) * rec.ArrayPitchY;
            RunJobPass(r, Yes(rec.ParkAfterJob) && row == rows && c == cols, rec.ArrayMarkingMode, firstCell);
            if (MachineErrorCode == 0) r.record = kJobDefaultStart;
          }
          c0 = 1;
        }
      } else {
        BeginRunView(r);
        RunJobPass(r, Yes(rec.ParkAfterJob), 0, true);
      }
      if (r.viewOn) drawing::EndProjection3D(r.view);
    }
    rec.LastX = r.curX, rec.LastY = r.curY;
    NoteRecordOfEsc(r);
    if (sound) ShowJobProgressNow(r.progress);
    // The closing commands may wait for the machine too (the moves a driver
    // still holds): an Esc there ends the job at its last record.
    if (open && sound) CloseMachineNormal(rec);
    NoteRecordOfEsc(r);
    if (open && sound) NoteStopNotSent(r);
    SetDinIsoToolTable(nullptr);
    if (sound) CloseJobProgressWindow(r.progress);
  }
  if ((MachineErrorCode & 0xFF) == kErrTravel) ShowTravelLimitOutline(job, rec);
  ReportMachineError();
}

void StoreRecord(const core::TMachineRecord& rec) {
  core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
}

// ---- Checks before a run ------------------------------------------------------------

// Changes of the tool number walking the job's tools from the start tool
// while a tool's part begins before the end record, starting from none.
int ToolChangeCount(const TMachineJob& job) {
  int count = 0;
  int16_t last = 0;
  for (int16_t i = std::max<int16_t>(job.startTool, 1); i <= job.toolCount; ++i) {
    if (job.toolStats[size_t(i - 1)].firstRecord > job.endRecord) break;
    const int16_t n = job.tools[size_t(i - 1)].ToolNumber;
    if (n != last) ++count, last = n;
  }
  return count;
}

void WarnToolOffsetMode() {
  core::ShowWarning(core::LanguageText(5580, 16) + "\r\n" + core::LanguageText(2325, -39));
}

// The record the depth check before a run refuses, as the travel check of
// the run names it: with Z 0 on the surface the deepest cut alone counts.
int32_t RecordTooDeep(const core::TMachineRecord& rec, const TMachineJob& job) {
  std::vector<core::TPathRecord> records;
  ReadJobRecords(job.pathFile, records);
  if (!Yes(rec.ZeroOnSurface)) return RecordBeyondTravel(rec, records, kTravelZMax, {});
  float fx, fy, fz;
  FixtureOffsets(rec, fx, fy, fz);
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].kind == 12 && records[i].z + fz > rec.TravelZ) return int32_t(i) + 1;
  return 0;
}

bool ToolLengthChecksPass(const core::TMachineRecord& rec, const TMachineJob& job) {
  const uint8_t type = rec.MachineType;
  if (type == kUndefinedMachine || type == kDinIso || type == kRoland3D || type == kRoland2D || type > kRoland2D)
    return true;
  if (rec.ToolLengthMethod != 3 && !(rec.ReferenceLength > PlaceOffset(rec, rec.CurrentToolNumber))) {
    std::string text = core::LanguageText(5580, 16);
    for (int16_t n : {1240, 1241, 1593, 1594, 1595, 1596}) text += "\r\n" + core::LanguageText(n, -39);
    core::ShowWarning(text);
    return false;
  }
  if (job.toolCount < 1) {
    core::ShowWarning(core::LanguageText(1243, -39));
    return false;
  }
  float depth = job.extents.max.z;
  if (Yes(rec.ZeroOnSurface)) {
    depth = 0;
    for (int16_t i = 0; i < job.toolCount; ++i) depth = std::max(depth, job.toolStats[size_t(i)].deepestZ);
  }
  float fx, fy, fz;
  FixtureOffsets(rec, fx, fy, fz);
  if (rec.ToolChanger >= 1) {
    for (int16_t i = 0; i < job.toolCount; ++i) {
      const int16_t n = job.tools[size_t(i)].ToolNumber;
      if (n >= 1 && n <= core::kToolPlaceCount && !(rec.ToolPlaces[n - 1].ToolLengthOffset < fz)) {
        core::ShowErrorText(839);
        return false;
      }
    }
  }
  if (fz + depth > rec.TravelZ) {
    MachineErrorCode = MachineError(kErrTravel, kTravelZMax);
    MachineErrorRecord = RecordTooDeep(rec, job);
    ReportMachineError();
    return false;
  }
  return true;
}

// All must pass; a refusal has told the user why.
bool PreRunChecksPass(const core::TMachineRecord& rec, const TMachineJob& job, bool firstCheck) {
  const int changes = ToolChangeCount(job);
  const bool offsetMode = rec.XOffsetPerTool != 0;
  if (firstCheck && offsetMode && job.toolCount > 2 && changes > 2) {
    WarnToolOffsetMode();
    return false;
  }
  if (!ToolLengthChecksPass(rec, job)) return false;
  // A restart always refuses side-by-side tools: the X offset of the tools
  // it skips would be missing.
  if (offsetMode && (!firstCheck || Yes(rec.AutoToolChanger)) && job.toolCount > 1) {
    WarnToolOffsetMode();
    return false;
  }
  if (changes >= 2 && rec.MachineType == kVhf && rec.ToolChanger == 0) {
    return core::AskYesNo(std::to_string(changes) + " " + core::LanguageText(1683, 20) + "\r\n" +
                          core::LanguageText(2716, -39) + "\r\n" + core::LanguageText(15, -39));
  }
  return true;
}

}  // namespace

float AxisByLetter(float x, float y, float z, char letter, float own) {
  switch (letter) {
    case 'X': return x;
    case 'Y': return y;
    case 'Z': return z;
    case 'x': return -x;
    case 'y': return -y;
    case 'z': return -z;
    default: return own;
  }
}

float MachineAxisValue(const core::TPathRecord& p, char letter) { return AxisByLetter(p.x, p.y, p.z, letter, 0); }

float SurfaceClearance(const core::TMachineRecord& rec) { return Yes(rec.ZeroOnSurface) ? +rec.SurfaceClearance : 0.0f; }

void SegmentPlaneCrossing(float px, float py, float rx, float ry, float z, float d, float& cx, float& cy) {
  if (z == 0) {
    cx = rx, cy = ry;
    return;
  }
  cx = px + d / z * (rx - px), cy = py + d / z * (ry - py);
}

bool AskToolNumber(int16_t& tool, int16_t minimum, const core::TMachineRecord& rec) {
  ui::TFormFields fields;
  fields[0].label = core::LanguageText(1784, -39);
  fields[0].type = 'I';
  fields[0].value = float(tool);
  fields[0].minimum = float(minimum);
  fields[0].maximum = float(core::kToolPlaceCount);
  fields[0].width = 2;
  const int16_t inSpindle = rec.SpindleTool;
  ui::RunInputForm(core::LanguageText(1257, -39) + "(" + std::to_string(inSpindle) + ")", fields, 1);
  if (fields[ui::kFormRecords - 1].decimals == 3) return false;
  tool = int16_t(std::lround(fields[0].value));
  return true;
}

namespace {

// Extraction and spray stay off while a tool is set up; the close gives
// them back.
struct TKeptOutputs {
  core::TMachineRecord& rec;
  char extraction, spray;
  explicit TKeptOutputs(core::TMachineRecord& r) : rec(r), extraction(r.Extraction), spray(r.Spray) {
    rec.Extraction = rec.Spray = 'N';
  }
  ~TKeptOutputs() { rec.Extraction = extraction, rec.Spray = spray; }
};

void SetUpVisit(core::TMachineRecord& rec, int16_t tool, bool pick) {
  if (tool < 1 || tool > core::kToolPlaceCount) return;
  const core::TToolPlace& p = rec.ToolPlaces[tool - 1];
  const float h = rec.ToolChangeTravelHeight;
  const float ax = p.ApproachX, ay = p.ApproachY, px = p.X, py = p.Y, pz = p.Z;
  const auto to = [&](float x, float y, float z) {
    if (MachineErrorCode == 0) MachineMoveTo(rec, true, x, y, z);
  };
  to(ax, ay, h), to(px, py, h), to(px, py, pz);
  if (MachineErrorCode == 0) {
    if (pick) MachineClampReleaseOff(rec);
    else MachineClampReleaseOn(rec);
  }
  to(px, py, h), to(ax, ay, h);
}

}  // namespace

void SetUpToolAndMeasure(const TMachineJob& job, core::TMachineRecord& rec, bool ask, bool park) {
  const int16_t inSpindle = rec.SpindleTool;
  int16_t tool = inSpindle;
  if (!AskToolNumber(tool, 1, rec)) return;
  if (tool == inSpindle) {
    if (rec.ToolLengthMethod >= 3) {
      core::ShowWarning(core::LanguageText(1785, -39) + "\r\n" + core::LanguageText(1786, -39));
      return;
    }
    if (ask && !core::AskYesNo(core::LanguageText(942, 29) + " J/N?")) return;
  }
  TKeptOutputs kept(rec);
  OpenMachine(rec, job.tools.empty() ? core::TToolRecord{} : job.tools[0]);
  SetMachineXYSpeed(rec, rec.RapidSpeed / 0.06f);
  float x = rec.LastX, y = rec.LastY;
  SuspendMachine(rec);
  if (tool != inSpindle) {
    if (Yes(rec.AutoToolChanger)) {
      float ax, ay;
      ApproachPoint(rec, inSpindle, ax, ay);
      if (MachineErrorCode == 0) MachineMoveTo(rec, true, ax, ay, 0);
      if (inSpindle > 0) SetUpVisit(rec, inSpindle, false);
      SetUpVisit(rec, tool, true);
      ApproachPoint(rec, tool, x, y);
      if (MachineErrorCode == 0) MachineMoveTo(rec, true, x, y, 0);
    } else {
      if (MachineErrorCode == 0) MachineMoveTo(rec, true, x, y, 0);
      if (MachineErrorCode == 0) WarnManualToolChange(rec, tool);
    }
  }
  const uint8_t method = rec.ToolLengthMethod;
  if (MachineErrorCode == 0 && (method == 1 || method == 2)) {
    float z = -1;
    if (method == 1 && MachineCapability(rec, 2)) {
      z = ProbeZDown(rec);
    } else {
      float tx = 0, ty = 0;
      TouchOffTool(rec, tool, "", tx, ty, z);
      if (MachineErrorCode == 0) MachineMoveTo(rec, true, tx, ty, 0);
    }
    if (MachineErrorCode == 0 && z < 0) {
      MachineErrorCode = kErrNoToolLength;
    } else if (MachineErrorCode == 0) {
      float offset = rec.ToolPlaces[tool - 1].ToolLengthOffset;
      if (z != rec.ProbeStartZ) offset = rec.ReferenceLength - z, rec.ToolPlaces[tool - 1].ToolLengthOffset = offset;
      if (offset <= 0) MachineErrorCode = kErrNoToolLength;
    }
  }
  rec.SpindleTool = tool;
  if (park && Yes(rec.ParkAfterJob)) {
    if (MachineErrorCode == 0) MachineMoveTo(rec, true, rec.ParkX, rec.ParkY, 0);
    x = rec.ParkX, y = rec.ParkY;
  } else {
    x = rec.ProbeX, y = rec.ProbeY;
  }
  rec.LastX = x, rec.LastY = y;
  ResumeMachine(rec);
  CloseMachineNormal(rec);
  ReportMachineError();
}

void SetUpToolVhf(const TMachineJob& job, core::TMachineRecord& rec, bool park) {
  int16_t tool = rec.SpindleTool;
  if (!AskToolNumber(tool, 0, rec)) return;
  {
    TKeptOutputs kept(rec);
    OpenMachine(rec, job.tools.empty() ? core::TToolRecord{} : job.tools[0]);
    SetMachineXYSpeed(rec, rec.RapidSpeed / 0.06f);
    SuspendMachine(rec);
    SetMachineSpindleSpeed(rec, 0);
    MachineToolChange(tool, rec);
    rec.SpindleTool = tool;
    if (park && Yes(rec.ParkAfterJob)) {
      MachineMoveTo(rec, true, rec.ParkX, rec.ParkY, 0);
      rec.LastX = rec.ParkX, rec.LastY = rec.ParkY;
    }
    ResumeMachine(rec);
    CloseMachine(rec, 0);
  }
  ReportMachineError();
}

void SetToolNumberOnly(core::TMachineRecord& rec) {
  int16_t tool = rec.SpindleTool;
  if (AskToolNumber(tool, 0, rec)) rec.SpindleTool = tool;
}

ChooseRestartPointFn ChooseRestartPointHook = nullptr;

namespace {

// The restart dialog sets the job's start fields; without it no restart
// point can be chosen and nothing runs.
bool ChooseRestart(core::TMachineRecord& rec, TMachineJob& job) {
  return ChooseRestartPointHook != nullptr && ChooseRestartPointHook(rec, job);
}

}  // namespace

void RunMachineJob(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode) {
  if (Yes(rec.ArrayRun)) LoadMachineJob(job, true, SurfaceClearance(rec));
  switch (mode) {
    case kRunJob:
      ResetJobRestart(job);
      if (!PreRunChecksPass(rec, job, true)) return;
      job.endRecord = kJobToEnd;
      RunJobLoop(rec, job, true);
      StoreRecord(rec);
      DisconnectMachine(rec);
      break;
    case kRunPreview: {
      const core::TMachineRecord kept = rec;
      const TMachineJob keptJob = job;
      rec.ShowRunIn3D = 'J';
      ResetJobRestart(job);
      job.endRecord = kJobToEnd;
      RunJobLoop(rec, job, false);
      rec = kept;
      job = keptJob;
      break;
    }
    case kRunToolSetUp: {
      const uint8_t type = rec.MachineType;
      if (type == kUndefinedMachine || type == kDinIso || type > kRoland2D) break;
      if (type == kVhf) SetUpToolVhf(job, rec, true);
      else if (type >= kGravograph) SetToolNumberOnly(rec);
      else SetUpToolAndMeasure(job, rec, true, true);
      StoreRecord(rec);
      break;
    }
    case kRunRestart:
      if (!ChooseRestart(rec, job) || !PreRunChecksPass(rec, job, false)) return;
      RunJobLoop(rec, job, true);
      StoreRecord(rec);
      DisconnectMachine(rec);
      break;
    case kRunRestartPreview: {
      if (!ChooseRestart(rec, job)) return;
      // The whole record comes back, not only the 3D switch: the walk
      // without a machine would leave its own end as the machine's last
      // position, where the next run would start from.
      const core::TMachineRecord kept = rec;
      rec.ShowRunIn3D = 'J';
      RunJobLoop(rec, job, false);
      rec = kept;
      break;
    }
    default:
      break;
  }
}

}  // namespace machine

namespace machine {

void CheckToolLengthBeforeProbing(const TMachineJob& job, core::TMachineRecord& rec, bool park) {
  if (rec.ToolLengthMethod == 3) return;
  const int16_t reference = rec.CurrentToolNumber;
  if (rec.ReferenceLength > PlaceOffset(rec, reference)) {
    const int16_t firstTool = job.tools.empty() ? 0 : job.tools[0].ToolNumber;
    const std::string question =
        core::LanguageText(1787, -39) + "\r\n" + core::LanguageText(1788, -39) + "\r\n" +
        core::LanguageText(1789, -39) + " " + std::to_string(rec.SpindleTool) + "\r\n" +
        core::LanguageText(1790, -39) + " " + std::to_string(firstTool) + "\r\n" + core::LanguageText(2062, 29) +
        std::to_string(reference) + " !\r\n" + core::LanguageText(1791, -39);
    if (core::AskYesNo(question)) SetUpToolAndMeasure(job, rec, false, park);
    return;
  }
  core::ShowWarning(core::LanguageText(1240, -39) + "\r\n" + core::LanguageText(1241, -39) + "\r\n" +
                    core::LanguageText(1242, -39));
  MachineErrorCode = MachineError(kErrToolLengthCheck, 0);
}

}  // namespace machine
