#include "machine/machine_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/language_texts.hpp"
#include "machine/serial_port.hpp"
#include "platform/serial.hpp"

namespace machine {

uint16_t MachineErrorCode = 0;
int32_t MachineErrorRecord = 0;
char MachineErrorAxis = 0;
std::string MachineErrorReply;

namespace {

// One row per operation, one letter per type 0..10: 'A' the driver acts,
// 'S' it only notes the request, 'E' an empty routine, '-' not handled.
constexpr std::array<std::string_view, kMachineOpCount> kReach = {
    "A-AAAAAEAAA",  // Open
    "---A-------",  // ProgramStop
    "--A-EASEEEE",  // SetOutput
    "A-A-EASEEEE",  // Suspend
    "--A--AS----",  // ProbeZDown
    "A-A-EASEEEE",  // Resume
    "--A--------",  // ProbeAt
    "A-AAAAAEAAA",  // MoveTo
    "--AAAASEAAA",  // SpindleSpeed
    "---AAASEAAA",  // ToolChange
    "--A-EASEEEE",  // ClampReleaseOn
    "--A-EASEEEE",  // ClampReleaseOff
    "A-A-AASEAAA",  // SpindleOn
    "A-A-AASEAAA",  // SpindleOff
    "---A-------",  // EndBlock
    "A-AAAAAEAAA",  // XYSpeed
    "A-AAAAAEAAA",  // ZSpeed
    "A-AAAAAEAAA",  // Close
    "-----ASE---",  // Flush
    "-----------",  // Capability: fixed answers, no routine
    "--A-EASEEEE",  // ReferenceRun
    "--A---S----",  // ReadCounters
    "--A-EESEEEE",  // JoystickOff
    "--A--------",  // Disconnect
    "-----A-----",  // ReadPosition
    "-----------",  // ReportError: takes no record
};

std::array<TMachineDriver, kMachineTypeCount> drivers;
std::unique_ptr<MachineDriverRecord> driverState;

// The driver of the record's type when that type takes the operation.
const TMachineDriver* Reached(MachineOp op, TRec rec) {
  return ReachOf(op, rec.MachineType) == OpReach::None ? nullptr : &drivers[rec.MachineType];
}

// The fixed height of a probe down for types that have no probe: the
// serial machines without one answer 0, the others "nothing measured".
float FixedProbeZ(uint8_t type) { return type == kVhf || (type >= kPcNc && type <= kRoland2D) ? 0.0f : -1.0f; }

}  // namespace

OpReach ReachOf(MachineOp op, uint8_t type) {
  if (type >= kMachineTypeCount) return OpReach::None;
  switch (kReach[size_t(op)][type]) {
    case 'A': return OpReach::Acts;
    case 'S': return OpReach::Notes;
    case 'E': return OpReach::Empty;
    default: return OpReach::None;
  }
}

void InstallMachineDriver(uint8_t type, const TMachineDriver& driver) {
  if (type < kMachineTypeCount) drivers[type] = driver;
}

const TMachineDriver& MachineDriverOf(uint8_t type) {
  static const TMachineDriver none;
  return type < kMachineTypeCount ? drivers[type] : none;
}

// A call of the routine when the type takes the operation and its driver
// has the routine.
#define MACHINE_CALL(op, slot, ...)                              \
  if (const TMachineDriver* d = Reached(MachineOp::op, rec); d != nullptr && d->slot != nullptr) \
    d->slot(__VA_ARGS__)

void OpenMachine(TRec rec, const core::TToolRecord& tool) {
  MachineErrorCode = 0;
  MACHINE_CALL(Open, open, rec, tool, rec.Extraction == 'J', rec.Spray == 'J');
}
void MachineProgramStop(TRec rec) { MACHINE_CALL(ProgramStop, programStop, rec); }
void SetMachineOutput(TRec rec, float output, float action) { MACHINE_CALL(SetOutput, setOutput, rec, output, action); }
void SuspendMachine(TRec rec) { MACHINE_CALL(Suspend, suspend, rec); }

float ProbeZDown(TRec rec) {
  const OpReach reach = ReachOf(MachineOp::ProbeZDown, rec.MachineType);
  if (reach == OpReach::None) return FixedProbeZ(rec.MachineType);
  const TMachineDriver& d = drivers[rec.MachineType];
  if (d.probeZDown == nullptr) return reach == OpReach::Notes ? 0.0f : -1.0f;
  const float z = d.probeZDown(rec);
  return reach == OpReach::Notes ? 0.0f : z;
}

void ResumeMachine(TRec rec) { MACHINE_CALL(Resume, resume, rec); }

float MachineProbeAt(TRec rec, float x, float y, float z) {
  const TMachineDriver* d = Reached(MachineOp::ProbeAt, rec);
  return d != nullptr && d->probeAt != nullptr ? d->probeAt(rec, x, y, z) : 0.0f;
}

void MachineMoveTo(TRec rec, bool rapid, float x, float y, float z) { MACHINE_CALL(MoveTo, moveTo, rec, rapid, x, y, z); }
void SetMachineSpindleSpeed(TRec rec, float speed) { MACHINE_CALL(SpindleSpeed, spindleSpeed, rec, speed); }
void MachineToolChange(int16_t tool, TRec rec) { MACHINE_CALL(ToolChange, toolChange, tool, rec); }
void MachineClampReleaseOn(TRec rec) { MACHINE_CALL(ClampReleaseOn, clampReleaseOn, rec); }
void MachineClampReleaseOff(TRec rec) { MACHINE_CALL(ClampReleaseOff, clampReleaseOff, rec); }
void MachineSpindleOn(TRec rec) { MACHINE_CALL(SpindleOn, spindleOn, rec); }
void MachineSpindleOff(TRec rec) { MACHINE_CALL(SpindleOff, spindleOff, rec); }
void MachineEndBlock(TRec rec) { MACHINE_CALL(EndBlock, endBlock, rec); }
void SetMachineXYSpeed(TRec rec, float speed) { MACHINE_CALL(XYSpeed, xySpeed, rec, speed); }
void SetMachineZSpeed(TRec rec, float speed) { MACHINE_CALL(ZSpeed, zSpeed, rec, speed); }
void CloseMachine(TRec rec, uint8_t mode) { MACHINE_CALL(Close, close, rec, mode); }
void CloseMachineNormal(TRec rec) { CloseMachine(rec, 1); }
void MachineFlush(TRec rec) { MACHINE_CALL(Flush, flush, rec); }

bool MachineAnswers(TRec rec) {
  if (MachineErrorCode != 0) return false;
  const TMachineDriver& d = MachineDriverOf(rec.MachineType);
  return d.answers == nullptr || d.answers(rec);
}

TPlaceSent MachinePlaceSent(TRec rec, float& x, float& y) {
  const TMachineDriver& d = MachineDriverOf(rec.MachineType);
  return d.placeSent == nullptr ? TPlaceSent::Known : d.placeSent(rec, x, y);
}

bool MachineCapability(TRec rec, int16_t query) {
  const uint8_t t = rec.MachineType;
  if (query == 1) return t == kLangMcg;
  if (query == 2) return t == kLangMcg || t == kKuhlmann || t == kPcNc;
  return false;
}

void MachineReferenceRun(TRec rec) { MACHINE_CALL(ReferenceRun, referenceRun, rec); }

bool ReadMachineCounters(TRec rec, float& x, float& y, int16_t count) {
  const OpReach reach = ReachOf(MachineOp::ReadCounters, rec.MachineType);
  if (reach == OpReach::None) return false;
  const TMachineDriver& d = drivers[rec.MachineType];
  if (d.readCounters == nullptr) return false;
  const bool read = d.readCounters(rec, x, y, count);
  return reach == OpReach::Acts && read;
}

void MachineJoystickOff(TRec rec) { MACHINE_CALL(JoystickOff, joystickOff, rec); }
void DisconnectMachine(TRec rec) { MACHINE_CALL(Disconnect, disconnect, rec); }
void ReadMachinePosition(core::TPathRecord& position, TRec rec) { MACHINE_CALL(ReadPosition, readPosition, position, rec); }

#undef MACHINE_CALL

namespace {

// The position numbers of each type's protocol: the largest it carries and
// its unit, the axis step (0) or a fixed one in mm; largest 0 where the
// numbers have no bound of their own (text in mm, no driver).
struct TPositionNumbers {
  double largest;
  float unitMm;
};
constexpr double kInt32 = 2147483647.0;
constexpr std::array<TPositionNumbers, kMachineTypeCount> kPositionNumbers = {{
    {kInt32, 0},       // MIMAKI: steps
    {0, 0},            // no driver
    {8388607.0, 0},    // LANG MCG: 24-bit steps
    {0, 0},            // DIN/ISO file: text in mm
    {kInt32, 0},       // vhf cnc750: steps
    {0, 0},            // Kuhlmann: text in mm
    {kInt32, 0.001f},  // PC - NC: micrometres
    {0, 0},            // isel CPM: no driver
    {kInt32, 0},       // Gravograph: steps
    {kInt32, 0},       // Roland 3D: steps
    {kInt32, 0},       // Roland 2D: steps
}};

}  // namespace

double ProtocolReach(TRec rec) {
  constexpr double kNoBound = std::numeric_limits<double>::infinity();
  if (rec.MachineType >= kMachineTypeCount) return kNoBound;
  const TPositionNumbers n = kPositionNumbers[rec.MachineType];
  if (n.largest == 0) return kNoBound;
  double reach = kNoBound;
  for (const float step : {+rec.StepX, +rec.StepY, +rec.StepZ}) {
    const float unit = n.unitMm > 0 ? n.unitMm : step;
    // A step of 0 or no number is refused when the machine connects.
    if (unit > 0 && std::isfinite(unit)) reach = std::min(reach, n.largest * double(unit));
  }
  return reach;
}

std::string TravelErrorLine(uint8_t detail) {
  static constexpr const char* kAxes[] = {"X", "Y", "Z"};
  if (detail >= kTravelXMin && detail <= kTravelZMin) return std::string(kAxes[detail - 1]) + "Min < 0!";
  if (detail < kTravelXMax || detail > kTravelZMax) return {};
  const std::string line = std::string(kAxes[detail - kTravelXMax]) + "Max > " + core::LanguageText(877, -29) + "!";
  return line.substr(0, 20);
}

namespace {

constexpr int16_t kTextDamagedJob = 6100, kTextRecord = 6101, kTextStoppedByEsc = 6107, kTextNoMachine = 6108,
                  kTextReplyNotUnderstood = 6033, kTextStopNotSent = 6035, kTextStopAtMachine = 6036,
                  kTextToolNotRaised = 6039;
// What is wrong with the value, by the detail of a damaged job.
constexpr std::array<int16_t, 3> kTextDamage = {6102, 6030, 6031};

// "No machine answers on COM1" and the device the port stands for.
std::string NoMachineText(uint8_t port) {
  const std::string device = platform::SerialDevicePath(port, SerialConfigPath());
  return core::LanguageText(kTextNoMachine, -39) + std::to_string(port) + (device.empty() ? "" : "\r\n(" + device + ")");
}

// The transfer error in words beside its number: " (no answer)".
std::string SerialReason(uint8_t detail) {
  static constexpr int16_t kReasons[] = {6103, 6104, 6105, 6106};  // details 5 to 8
  if (detail < 5 || detail > 8) return {};
  return " (" + core::LanguageText(kReasons[detail - 5], -39) + ")";
}

// "Record no. 17: X is not a number" under the message, when a record is
// named; `why` is the detail of a damaged job.
std::string RecordLine(uint8_t why = 0) {
  if (MachineErrorRecord <= 0) return {};
  std::string line = "\r\n" + core::LanguageText(kTextRecord, -39) + " " + std::to_string(MachineErrorRecord);
  if (MachineErrorAxis != 0)
    line += std::string(": ") + MachineErrorAxis + " " +
            core::LanguageText(kTextDamage[std::min<size_t>(why, kTextDamage.size() - 1)], -39);
  return line;
}

}  // namespace

void ReportMachineError() {
  const uint16_t code = MachineErrorCode;
  if (code == 0) return;
  const uint8_t kind = uint8_t(code & 0xFF), detail = uint8_t(code >> 8);
  switch (kind) {
    case kErrReadFailed: core::ShowErrorText(28); break;
    case kErrJobNotLoadable: core::ShowErrorText(42); break;
    case kErrSerial:
      // Details from 9 up are the user's own Esc: said only when a job
      // stopped, with the record where it stopped.
      if (detail < 9) core::ShowErrorBox(core::LanguageText(835, -39) + std::to_string(detail) + SerialReason(detail));
      else if (MachineErrorRecord > 0) core::ShowWarning(core::LanguageText(kTextStoppedByEsc, -39) + RecordLine());
      break;
    case kErrTravel: {
      const std::string line = TravelErrorLine(detail);
      core::ShowWarning(core::LanguageText(836, -39) + (line.empty() ? "" : "\r\n" + line) + RecordLine());
      break;
    }
    case kErrDamagedJob: core::ShowErrorBox(core::LanguageText(kTextDamagedJob, -39) + RecordLine(detail)); break;
    case kErrNoMachine: core::ShowErrorBox(NoMachineText(detail)); break;
    case kErrUnknownReply:
      core::ShowErrorBox(core::LanguageText(kTextReplyNotUnderstood, -39) + "\r\n" + MachineErrorReply);
      break;
    case kErrStopNotSent: {
      const int16_t what = detail == kStopNotRaised ? kTextToolNotRaised : kTextStopNotSent;
      core::ShowErrorBox(core::LanguageText(what, -39) + SerialReason(detail) + "\r\n" +
                         core::LanguageText(kTextStopAtMachine, -39) + RecordLine());
      break;
    }
    case kErrUserStop:
    case kErrToolLengthCheck: break;
    case 6: core::ShowErrorText(837); break;
    case 7: core::ShowErrorText(838); break;
    case kErrNoToolLength: core::ShowErrorText(839); break;
    case 9: core::ShowErrorText(157); break;
    case kErrBelowSurface: core::ShowErrorText(1102); break;
    case kErrOutputFile: core::ShowErrorText(8); break;
    case kErrMachineSteps: core::ShowErrorText(5680); break;
    default: core::ShowErrorText(58); break;
  }
  MachineErrorCode = 0;
  MachineErrorRecord = 0, MachineErrorAxis = 0;
  MachineErrorReply.clear();
}

// ---- The driver's state ------------------------------------------------------------

MachineDriverRecord* MachineDriverState() { return driverState.get(); }

MachineDriverRecord& InstallDriverState(std::unique_ptr<MachineDriverRecord> record) {
  driverState = std::move(record);
  return *driverState;
}

void FreeDriverState() { driverState.reset(); }

void ReleaseMcgDriverState() {
  if (driverState != nullptr && driverState->machineType == kLangMcg) driverState.reset();
}

void ResetMachineDriverState() {
  drivers = {};
  driverState.reset();
  MachineErrorCode = 0;
  MachineErrorRecord = 0, MachineErrorAxis = 0;
  MachineErrorReply.clear();
}

}  // namespace machine
