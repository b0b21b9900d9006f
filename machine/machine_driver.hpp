#pragma once
// The one flat set of machine operations. Every caller (the job run, jogging,
// probing, the set-up dialogs) calls each operation without asking which
// machine is connected: the operation reads the machine type (byte 0 of the
// record) and hands the call to that type's driver, but only where the type
// handles that operation at all. Types that do not handle it do nothing or
// give a fixed result, so a driver can never be reached by an operation its
// machine does not know.
//
// Drivers fill their entry of the table (InstallMachineDriver) when they are
// built; an empty slot of a handling type does nothing and gives the
// "nothing happened" result (-1 for a probe down, 0 for a probe, false).
//
// Failures are left in MachineErrorCode (low byte the kind, high byte a
// detail); no operation shows a message. Callers leave their loops and hand
// the code to ReportMachineError, the only place where kinds become texts.
#include <cstdint>
#include <memory>
#include <string>

#include "core/machine_record.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace machine {

inline constexpr uint8_t kMachineTypeCount = 11;  // types 0..10; above 10 no driver

// Machine types.
inline constexpr uint8_t kMimaki = 0, kUndefinedMachine = 1, kLangMcg = 2, kDinIso = 3, kVhf = 4, kKuhlmann = 5,
                         kPcNc = 6, kIselCpm = 7, kGravograph = 8, kRoland3D = 9, kRoland2D = 10;

// Error kinds (low byte of MachineErrorCode).
inline constexpr uint16_t kErrReadFailed = 1, kErrJobNotLoadable = 2, kErrSerial = 3, kErrTravel = 4,
                          kErrUserStop = 5, kErrNoToolLength = 8, kErrBelowSurface = 10,
                          kErrToolLengthCheck = 11, kErrOutputFile = 12,
                          kErrToolLengthMethod = 20;
// A machine record whose axis step is 0 or less (a damaged record): the
// LANG MCG driver refuses to connect, as every move would divide by it.
inline constexpr uint16_t kErrMachineSteps = 13;
// A job with a coordinate or feed that is no number, lies beyond a
// kilometre, or needs a larger number than the machine's protocol carries
// (a damaged path file): refused before anything is sent. The detail says
// which (kDamageNoNumber ...); MachineErrorRecord names the record.
inline constexpr uint16_t kErrDamagedJob = 14;
// No controller answered the first question on the port; the detail is the
// port number. The message names the port and its device.
inline constexpr uint16_t kErrNoMachine = 15;
// A reply of the controller that the driver does not understand: nothing
// more is sent. MachineErrorReply holds the question and the reply.
inline constexpr uint16_t kErrUnknownReply = 16;
// The machine did not get its stop after the job stopped early: the output
// was given up, the port went away, or the tool could not be raised for a
// place not known (detail kStopNotRaised). Otherwise the detail is the
// serial status (modulo 128) of the error that stopped the job, said with
// it. The message says to stop the machine at the machine.
inline constexpr uint16_t kErrStopNotSent = 17;
inline constexpr uint8_t kStopNotRaised = 255;
// Details of kind 4.
inline constexpr uint8_t kTravelXMin = 1, kTravelYMin = 2, kTravelZMin = 3, kTravelXMax = 4, kTravelYMax = 5,
                         kTravelZMax = 6;

extern uint16_t MachineErrorCode;
// The 1-based record of the job that a damaged-job or travel error is about
// (0: none), and for a damaged job the axis letter of the bad value. Set
// with the error; ReportMachineError names them and clears them.
extern int32_t MachineErrorRecord;
extern char MachineErrorAxis;
// The question and the reply an error of kind 16 is about ("OX: \"zz\"");
// ReportMachineError shows it and clears it.
extern std::string MachineErrorReply;
constexpr uint16_t MachineError(uint16_t kind, uint8_t detail) { return uint16_t(kind | uint16_t(detail) << 8); }

// The operations, in the order of their definition; a driver fills what
// its machine does.
enum class MachineOp : uint8_t {
  Open, ProgramStop, SetOutput, Suspend, ProbeZDown, Resume, ProbeAt, MoveTo, SpindleSpeed, ToolChange,
  ClampReleaseOn, ClampReleaseOff, SpindleOn, SpindleOff, EndBlock, XYSpeed, ZSpeed, Close, Flush, Capability,
  ReferenceRun, ReadCounters, JoystickOff, Disconnect, ReadPosition, ReportError,
};
inline constexpr int kMachineOpCount = 26;

using TRec = const core::TMachineRecord&;

// Where a driver knows its machine to stand after a stop: at x, y (Known);
// nowhere it moved it (NoMove: no move went out since the connect or the
// last homing, nothing to raise); or not known (a machine halted on its way
// that gave no place): nothing may move sideways.
enum class TPlaceSent : uint8_t { Known, NoMove, Unknown };

struct TMachineDriver {
  void (*open)(TRec, const core::TToolRecord& tool, bool extraction, bool spray) = nullptr;
  void (*programStop)(TRec) = nullptr;
  void (*setOutput)(TRec, float output, float action) = nullptr;
  void (*suspend)(TRec) = nullptr;
  float (*probeZDown)(TRec) = nullptr;
  void (*resume)(TRec) = nullptr;
  float (*probeAt)(TRec, float x, float y, float z) = nullptr;
  void (*moveTo)(TRec, bool rapid, float x, float y, float z) = nullptr;
  void (*spindleSpeed)(TRec, float speed) = nullptr;
  void (*toolChange)(int16_t tool, TRec) = nullptr;
  void (*clampReleaseOn)(TRec) = nullptr;
  void (*clampReleaseOff)(TRec) = nullptr;
  void (*spindleOn)(TRec) = nullptr;
  void (*spindleOff)(TRec) = nullptr;
  void (*endBlock)(TRec) = nullptr;
  void (*xySpeed)(TRec, float speed) = nullptr;
  void (*zSpeed)(TRec, float speed) = nullptr;
  void (*close)(TRec, uint8_t mode) = nullptr;
  void (*flush)(TRec) = nullptr;
  void (*referenceRun)(TRec) = nullptr;
  bool (*readCounters)(TRec, float& x, float& y, int16_t count) = nullptr;
  void (*joystickOff)(TRec) = nullptr;
  void (*disconnect)(TRec) = nullptr;
  void (*readPosition)(core::TPathRecord& position, TRec) = nullptr;
  // Beside the operations: whether a controller answers a question of the
  // protocol, asked before a job's first move. Empty: the protocol has no
  // reply to ask for.
  bool (*answers)(TRec) = nullptr;
  // Beside the operations: where the last move that went out whole ends
  // (x, y in the coordinates of MoveTo), for the raise after a stop, which
  // must go straight up from where the machine really is.
  TPlaceSent (*placeSent)(TRec, float& x, float& y) = nullptr;
};

// How a type takes an operation: not at all, with its routine, by only
// noting the request in its own state, or with an empty routine.
enum class OpReach : uint8_t { None, Acts, Notes, Empty };
OpReach ReachOf(MachineOp op, uint8_t type);

// The driver of a type (0..10); the others are ignored.
void InstallMachineDriver(uint8_t type, const TMachineDriver& driver);
const TMachineDriver& MachineDriverOf(uint8_t type);

// ---- The operations ------------------------------------------------------------
// Sets MachineErrorCode to 0 first. extraction and spray are yes/no bytes
// 3925 and 3926 of the record ('J').
void OpenMachine(TRec rec, const core::TToolRecord& tool);
void MachineProgramStop(TRec rec);
void SetMachineOutput(TRec rec, float output, float action);
void SuspendMachine(TRec rec);
float ProbeZDown(TRec rec);  // negative: no height measured
void ResumeMachine(TRec rec);
float MachineProbeAt(TRec rec, float x, float y, float z);
void MachineMoveTo(TRec rec, bool rapid, float x, float y, float z);
void SetMachineSpindleSpeed(TRec rec, float speed);
void MachineToolChange(int16_t tool, TRec rec);  // the tool number comes first
void MachineClampReleaseOn(TRec rec);
void MachineClampReleaseOff(TRec rec);
void MachineSpindleOn(TRec rec);
void MachineSpindleOff(TRec rec);
void MachineEndBlock(TRec rec);
void SetMachineXYSpeed(TRec rec, float speed);
void SetMachineZSpeed(TRec rec, float speed);
void CloseMachine(TRec rec, uint8_t mode);
void CloseMachineNormal(TRec rec);  // mode 1, as the job run closes
void MachineFlush(TRec rec);
// Query 1: a joystick (hand control) mode; query 2: the tool length can be
// measured with ProbeZDown. Any other query is false.
bool MachineCapability(TRec rec, int16_t query);
void MachineReferenceRun(TRec rec);
bool ReadMachineCounters(TRec rec, float& x, float& y, int16_t count);
void MachineJoystickOff(TRec rec);
void DisconnectMachine(TRec rec);
void ReadMachinePosition(core::TPathRecord& position, TRec rec);
// Before a job's first move: true when the connected controller answers
// (or its protocol has nothing to ask); otherwise MachineErrorCode holds
// the reason (kErrNoMachine after the protocol's time-out).
bool MachineAnswers(TRec rec);
// After a stop: where the machine stands, as its driver knows it (the
// placeSent above); Known with x, y unchanged when the driver has no idea
// of its own.
TPlaceSent MachinePlaceSent(TRec rec, float& x, float& y);
// Shows the message of MachineErrorCode and sets it to 0; nothing for 0.
void ReportMachineError();
// The detail line of a travel error (kind 4), empty for an unknown detail.
std::string TravelErrorLine(uint8_t detail);
// How far (mm) from the machine's zero a position of the record's type can
// lie, as the protocol's numbers carry it on the axis with the smallest
// reach (LANG MCG: 24-bit steps; PC - NC: 32-bit micrometres); infinite for
// the types whose numbers have no such bound.
double ProtocolReach(TRec rec);

// ---- The driver's state ------------------------------------------------------------
// The record of the driver that is open. One owner holds it: installing a
// record frees one that is still there, so at most one exists at a time.
// Each driver derives its own record from this one.
struct MachineDriverRecord {
  explicit MachineDriverRecord(uint8_t type) : machineType(type) {}
  virtual ~MachineDriverRecord() = default;
  uint8_t machineType;
};
MachineDriverRecord* MachineDriverState();
MachineDriverRecord& InstallDriverState(std::unique_ptr<MachineDriverRecord> record);
// A driver's close: frees the record, whoever's it is.
void FreeDriverState();
// The record of the type when one is there, else a new one of T in place of
// any other: the LANG MCG driver keeps its record across connections.
template <class T>
T& DriverStateOf(uint8_t type) {
  MachineDriverRecord* r = MachineDriverState();
  if (r != nullptr && r->machineType == type) return static_cast<T&>(*r);
  return static_cast<T&>(InstallDriverState(std::make_unique<T>()));
}

// Closes the transfer window of the LANG MCG driver and frees its record at
// program exit; nothing for another driver's record or none.
void ReleaseMcgDriverState();

// Empty table, no record, code 0.
void ResetMachineDriverState();

}  // namespace machine
