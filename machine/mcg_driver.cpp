#include "machine/mcg_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/system_helpers.hpp"
#include "machine/serial_port.hpp"
#include "platform/backend.hpp"
#include "ui/info_lines.hpp"

namespace machine {

static_assert(offsetof(core::TMachineRecord, SpindleOutput) == 269 &&
              offsetof(core::TMachineRecord, ConnectParameter) == 279);
static_assert(offsetof(core::TMachineRecord, MaxSpindleSpeed) == 283 &&
              offsetof(core::TMachineRecord, ZeroAtEveryConnect) == 291);
static_assert(offsetof(core::TMachineRecord, StepY) == 323 && offsetof(core::TMachineRecord, StepX) == 327);
static_assert(offsetof(core::TMachineRecord, PauseOpensFlap) == 396 &&
              offsetof(core::TMachineRecord, ProbeFeed) == 405);
static_assert(offsetof(core::TMachineRecord, ProbeX) == 410 && offsetof(core::TMachineRecord, ProbeStartZ) == 418);
static_assert(offsetof(core::TMachineRecord, SpindleWait) == 3928 &&
              offsetof(core::TMachineRecord, ClampReleaseWaitMs) == 3942);

namespace {

// Command bytes.
constexpr uint8_t kConnect = 'U', kDisconnect = 'T', kParamA = 'a', kParamB = 'b', kZero = 'A', kSpeed = 0x60,
                  kChannel = 'f', kOutputOn = 'h', kOutputOff = 'g', kPulse = '{', kDwell = 't', kSpindle = 0x80,
                  kRapid = '0', kShortMove = 0x10, kLongMove = 0x20, kCounters = '5', kMeasure = '7',
                  kMeasureEnd = '3', kStatus = 'l', kInputs = 0x8E, kJoystickOn = 'D', kJoystickOff = 'E';
constexpr uint8_t kProbeContact = 0x20;
constexpr int32_t kStepLimit = 8388607;
constexpr float kFastestSteps = 28000.0f;
constexpr uint8_t kFastestCode = 127;

bool Yes(char c) { return c == 'J'; }

McgDriverState& State() { return DriverStateOf<McgDriverState>(kLangMcg); }

// A serial failure after a command stops everything that follows.
void NoteSerialError() {
  if (SerialStatus != 0 && MachineErrorCode == 0)
    MachineErrorCode = uint16_t((uint16_t(SerialStatus) & 0x7F) << 8 | kErrSerial);
}

// One command byte and its arguments as one whole, gated by the pending
// error. True when it went out.
bool Command(uint8_t cmd, std::initializer_list<uint8_t> args = {}) {
  if (MachineErrorCode != 0) return false;
  std::string bytes(1, char(cmd));
  for (const uint8_t a : args) bytes += char(a);
  const bool sent = SendComCommand(bytes);
  NoteSerialError();
  return sent;
}

uint8_t Digit(uint8_t n) { return uint8_t(n | 0x30); }

// ---- The status window -------------------------------------------------------------

// Each row's words come from the text set, the "on" text and the "off"
// text next to it.
struct TStatusRow {
  uint16_t bit;
  int16_t onText;
};
constexpr int16_t kTextStatusTitle = 6550, kTextTestingInputs = 6569;
constexpr std::array<TStatusRow, 9> kRows = {{
    {kMcgConnected, 6551},
    {kMcgSpindle, 6553},
    {kMcgClamp, 6555},
    {kMcgFlap, 6557},
    {kMcgJoystick, 6559},
    {kMcgSpray, 6561},
    {kMcgExtraction, 6563},
    {kMcgMeasuring, 6565},
    {kMcgWaiting, 6567},
}};
constexpr std::array<const char*, 4> kChannelNames = {"Poti Z ", "Poti A ", "Poti E1", "Poti E2"};

void DrawChannelRow(const McgDriverState& s, int16_t row) {
  const int16_t x = int16_t(s.statusWindow.left + 12), y = int16_t(row * 16);
  const uint8_t channel = uint8_t(s.flags & kMcgChannelBits);
  for (uint8_t c = 0; c < 4; ++c) {
    const int16_t x1 = int16_t(c % 2 == 0 ? x - 7 : x + 2), y1 = int16_t(c < 2 ? y + 3 : y + 11);
    core::SetFillStyle(1, c == channel ? 12 : 10);
    core::DrawFilledRect(x1, y1, int16_t(x1 + 5), int16_t(y1 + 5));
  }
  core::SetFillStyle(1, 260);
  const int16_t tx = McgStatusLabelLeft(s.statusWindow);
  core::DrawFilledRect(tx, int16_t(y - 2), int16_t(s.statusWindow.right - 4), int16_t(y + 15));
  core::SetDrawColor(274);
  core::DrawTextXY(tx, y, kChannelNames[channel]);
}

void UpdateStatusWindow(McgDriverState& s) {
  if (!s.windowOpen || s.flags == s.shownFlags) return;
  const int16_t firstRow = int16_t(s.statusWindow.top / 16 + 2);
  const int16_t tx = McgStatusLabelLeft(s.statusWindow);
  for (size_t k = 0; k < kRows.size(); ++k) {
    const uint16_t bit = kRows[k].bit;
    if (((s.flags ^ s.shownFlags) & bit) == 0) continue;
    const int16_t row = int16_t(firstRow + int16_t(k));
    const bool on = (s.flags & bit) != 0;
    const core::TScreenRect lamp = McgStatusLampBox(s.statusWindow, row);
    core::DrawBitmapResource(lamp.left, lamp.top, int16_t(lamp.right - lamp.left + 1), int16_t(lamp.bottom - lamp.top + 1),
                             on ? "AktionEin" : "AktionAus", platform::kSrcCopy);
    core::SetFillStyle(1, 260);
    // The letters reach a little above their row.
    core::DrawFilledRect(tx, int16_t(row * 16 - 2), int16_t(s.statusWindow.right - 4), int16_t(row * 16 + 15));
    core::SetDrawColor(274);
    core::DrawTextXY(tx, int16_t(row * 16), core::LanguageText(int16_t(kRows[k].onText + (on ? 0 : 1)), -39));
  }
  if (((s.flags ^ s.shownFlags) & kMcgChannelBits) != 0) DrawChannelRow(s, int16_t(firstRow + int16_t(kRows.size())));
  s.shownFlags = s.flags;
}

void OpenStatusWindow(McgDriverState& s) {
  if (s.windowOpen) return;
  ui::TScreenWindow& w = s.statusWindow;
  w.left = int16_t(core::ScreenMaxX - 176), w.right = core::ScreenMaxX;
  w.top = int16_t((core::ScreenMaxY / 16 - 12) * 16 - 8), w.bottom = int16_t(w.top + 194);
  w.lines = 13;
  ui::OpenWindow(w);
  s.windowOpen = true;
  ui::DrawStandardPanel(w.left, w.top, w.right, w.bottom, core::LanguageText(kTextStatusTitle, -39));
  s.flags = 0;
  s.shownFlags = 0xFFFF;
  UpdateStatusWindow(s);
}

void CloseStatusWindow(McgDriverState& s) {
  if (!s.windowOpen) return;
  ui::CloseWindow(s.statusWindow);
  s.windowOpen = false;
}

void SetFlag(McgDriverState& s, uint16_t bit, bool on) { s.flags = uint16_t(on ? s.flags | bit : s.flags & ~bit); }

// ---- Commands ----------------------------------------------------------------------

// The caches hold what the controller has: a command that did not go out
// leaves them.
void SetSpeed(McgDriverState& s, uint8_t v) {
  if (v == s.speedCache) return;
  if (Command(kSpeed, {uint8_t(v & 0x7F)})) s.speedCache = v;
}

void SelectChannel(McgDriverState& s, uint8_t n) {
  if (n == s.channelCache) return;
  if (!Command(kChannel, {Digit(n)})) return;
  s.channelCache = n;
  s.flags = uint16_t((s.flags & ~kMcgChannelBits) | (n & kMcgChannelBits));
  UpdateStatusWindow(s);
}

void OutputOn(uint8_t n) { Command(kOutputOn, {Digit(n)}); }
void OutputOff(uint8_t n) { Command(kOutputOff, {Digit(n)}); }

void Dwell(int32_t ms) {
  const int32_t n = std::clamp(ms, 0, 65535);
  for (int32_t i = 0; i < n / 255; ++i) Command(kDwell, {255});
  if (n % 255 != 0) Command(kDwell, {uint8_t(n % 255)});
}

// Milliseconds of a float setting; NaN and negatives are no wait.
int32_t WaitMs(float ms) { return ms > 0.0f ? int32_t(std::min(std::round(ms), 65535.0f)) : 0; }

void SpindleCommand(float speed) {
  const float s = speed > 0.0f ? std::min(speed, 50000.0f) : 0.0f;  // NaN sends 0
  const uint16_t hundreds = uint16_t(int32_t(s) / 100);
  Command(kSpindle, {uint8_t(hundreds >> 8), uint8_t(hundreds & 0xFF)});
}

bool SendsSpindleSpeed(TRec rec) { return rec.SpindleOutput > 0 && Yes(rec.SwitchSpindle); }

void Put24(std::array<uint8_t, 9>& out, size_t at, int32_t v) {
  const uint32_t u = uint32_t(std::clamp(v, -kStepLimit, kStepLimit)) & 0xFFFFFF;
  out[at] = uint8_t(u >> 16), out[at + 1] = uint8_t(u >> 8), out[at + 2] = uint8_t(u);
}

void Rapid(McgDriverState& s, TRec rec, float x, float y, float z) {
  SelectChannel(s, kMcgChannelRapid);
  SetSpeed(s, kFastestCode);
  const int32_t tx = McgSteps(x, rec.StepX), ty = McgSteps(y, rec.StepY), tz = McgSteps(z, rec.StepZ);
  std::array<uint8_t, 9> b{};
  Put24(b, 0, tx), Put24(b, 3, ty), Put24(b, 6, tz);
  // The place is the machine's only once the move went out.
  if (Command(kRapid, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]})) s.stepX = tx, s.stepY = ty, s.stepZ = tz;
}

void Linear(McgDriverState& s, TRec rec, float x, float y, float z) {
  const int32_t tx = McgSteps(x, rec.StepX), ty = McgSteps(y, rec.StepY), tz = McgSteps(z, rec.StepZ);
  const int64_t d[3] = {int64_t(tx) - s.stepX, int64_t(ty) - s.stepY, int64_t(tz) - s.stepZ};
  const uint8_t dir = uint8_t(8 | (d[0] < 0 ? 4 : 0) | (d[1] < 0 ? 2 : 0) | (d[2] < 0 ? 1 : 0));
  int64_t rest[3] = {std::abs(d[0]), std::abs(d[1]), std::abs(d[2])};
  while (MachineErrorCode == 0 && (rest[0] | rest[1] | rest[2]) != 0) {
    const int64_t m = std::max({rest[0], rest[1], rest[2]});
    const int64_t k = (m + 65534) / 65535;
    uint16_t c[3];
    for (int a = 0; a < 3; ++a) c[a] = uint16_t(rest[a] / k), rest[a] -= c[a];
    bool sent = false;
    if (c[0] <= 255 && c[1] <= 255 && c[2] <= 255) {
      sent = Command(uint8_t(kShortMove | dir), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
    } else {
      sent = Command(uint8_t(kLongMove | dir), {uint8_t(c[0] >> 8), uint8_t(c[0]), uint8_t(c[1] >> 8), uint8_t(c[1]),
                                                uint8_t(c[2] >> 8), uint8_t(c[2])});
    }
    // Each piece that went out moves the place the machine reaches.
    if (!sent) break;
    s.stepX += d[0] < 0 ? -c[0] : c[0], s.stepY += d[1] < 0 ? -c[1] : c[1], s.stepZ += d[2] < 0 ? -c[2] : c[2];
  }
}

// A reply byte; a failed read marks the error like a failed command.
uint8_t Reply(uint8_t (*read)()) {
  if (MachineErrorCode != 0) return 0;
  const uint8_t b = read();
  NoteSerialError();
  return b;
}

// An axis step of 0 or less (a damaged record) would divide every move by
// zero: such a machine is not connected at all.
bool StepsUsable(TRec rec) { return rec.StepX > 0.0f && rec.StepY > 0.0f && rec.StepZ > 0.0f; }

// ---- Operations ---------------------------------------------------------------------

void SpindleOffRoutine(TRec rec) {
  McgDriverState& s = State();
  OutputOff(kMcgOutSpindleA), OutputOff(kMcgOutSpindleB);
  Dwell(WaitMs(rec.SpindleWait * 1000.0f));
  SetFlag(s, kMcgSpindle, false);
  UpdateStatusWindow(s);
}

void SpindleOnRoutine(TRec) {
  McgDriverState& s = State();
  if ((s.flags & kMcgClamp) != 0 || MachineErrorCode != 0) return;
  OutputOn(kMcgOutSpindleA), OutputOn(kMcgOutSpindleB);
  SetFlag(s, kMcgSpindle, true);
  UpdateStatusWindow(s);
}

void Connect(TRec rec, bool extraction, bool spray) {
  SerialStatus = 0;
  McgDriverState& s = State();
  if (!StepsUsable(rec)) {
    MachineErrorCode = MachineError(kErrMachineSteps, 0);
    return;
  }
  // A port closed behind the driver's back (the job run may close it) is
  // opened again: writes to a closed port would vanish without a word.
  if ((s.flags & kMcgConnected) == 0 || !ComPortOpen) {
    OpenComPort(rec.ComPort, rec.BaudRate, rec.Parity, rec.StopBits, rec.DataBits, rec.Handshake, rec.ByteDelay);
    if (SerialStatus > 0) NoteSerialError();
  }
  OpenStatusWindow(s);
  UpdateStatusWindow(s);
  if (MachineErrorCode != 0) return;
  WriteComByte(kConnect);
  if (SerialStatus != 0) {
    NoteSerialError();
    CloseStatusWindow(s);
    CloseComPort();
    s.flags = 0;
    return;
  }
  SetFlag(s, kMcgConnected, true);
  Command(kParamA, {1});
  Command(kParamB, {uint8_t(rec.ConnectParameter & 0xFF)});
  s.speedCache = 255;
  SetSpeed(s, kFastestCode);
  s.channelCache = 255;
  SelectChannel(s, kMcgChannelRapid);
  if (Yes(rec.ZeroAtEveryConnect) || s.zeroPending == 1) {
    Command(kZero, {Digit(0)});
    s.stepX = s.stepY = s.stepZ = 0;
    s.zeroPending = 0;
    core::SleepMs(500);
  }
  Dwell(100);
  if (spray) OutputOn(kMcgOutSpray), SetFlag(s, kMcgSpray, true);
  if (extraction) OutputOn(kMcgOutExtraction), SetFlag(s, kMcgExtraction, true);
  if (SendsSpindleSpeed(rec)) SpindleCommand(0);
  Dwell(255);
  UpdateStatusWindow(s);
}

void Open(TRec rec, const core::TToolRecord&, bool extraction, bool spray) { Connect(rec, extraction, spray); }

constexpr int16_t kTextNoStatusAnswer = 6032;

// One status question before a job moves: any answer, busy or not, is a
// controller; none within the data time-out (the notice and Esc come
// meanwhile) is no machine on this port.
bool Answers(TRec rec) {
  PurgeComAll();
  Command(kStatus);
  if (MachineErrorCode != 0) return false;
  ComWaitReason = core::LanguageText(kTextNoStatusAnswer, -core::kTextColumns);
  ReadComByte();
  ComWaitReason.clear();
  if (SerialStatus == kSerialTimeOut) {
    SerialStatus = 0;
    MachineErrorCode = MachineError(kErrNoMachine, rec.ComPort);
    return false;
  }
  NoteSerialError();
  PurgeComAll();
  return MachineErrorCode == 0;
}

// After an error the tool goes straight up to Z 0 where it stands (the
// controller's absolute rapid to the same X and Y), when it is below it.
void RaiseInPlace(McgDriverState& s) {
  if (s.stepZ <= 0) return;
  SelectChannel(s, kMcgChannelRapid);
  SetSpeed(s, kFastestCode);
  std::array<uint8_t, 9> b{};
  Put24(b, 0, s.stepX), Put24(b, 3, s.stepY), Put24(b, 6, 0);
  Command(kRapid, {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]});
  if (MachineErrorCode == 0) s.stepZ = 0;
}

// While the port is open the outputs always go off and the controller is
// told goodbye, even after a stop, an Esc or a time-out: spindle, spray,
// extraction and clamp must not stay on, and after an error the tool
// rises out of the work. A pending error stays for the report.
void Close(TRec rec, uint8_t) {
  McgDriverState& s = State();
  if (ComPortOpen) {
    const uint16_t pending = MachineErrorCode;
    MachineErrorCode = 0;
    SerialStatus = 0;
    OutputOff(kMcgOutSpray), SetFlag(s, kMcgSpray, false);
    OutputOff(kMcgOutClamp), SetFlag(s, kMcgClamp, false);
    OutputOff(kMcgOutExtraction), SetFlag(s, kMcgExtraction, false);
    OutputOff(kMcgOutSpindleA), OutputOff(kMcgOutSpindleB), SetFlag(s, kMcgSpindle, false);
    if (SendsSpindleSpeed(rec)) SpindleCommand(0);
    if (pending != 0) RaiseInPlace(s);
    if (MachineErrorCode == 0) WriteComByte(kDisconnect);
    SetFlag(s, kMcgConnected, false);
    UpdateStatusWindow(s);
    NoteSerialError();
    if (pending != 0) MachineErrorCode = pending;
  }
  CloseComPort();
  s.flags = 0;
  CloseStatusWindow(s);
}

void MoveTo(TRec rec, bool rapid, float x, float y, float z) {
  if (MachineErrorCode != 0) return;
  if (rapid) Rapid(State(), rec, x, y, z);
  else Linear(State(), rec, x, y, z);
}

void XYSpeed(TRec rec, float v) {
  McgDriverState& s = State();
  SelectChannel(s, kMcgChannelXY);
  SetSpeed(s, McgSpeedCode(v, rec.StepX));
}

void ZSpeed(TRec rec, float v) {
  McgDriverState& s = State();
  SelectChannel(s, kMcgChannelZ);
  SetSpeed(s, McgSpeedCode(v, rec.StepZ));
}

void SpindleSpeed(TRec rec, float speed) {
  const float s = std::max(std::min(speed, +rec.MaxSpindleSpeed), +rec.MinSpindleSpeed);
  if (rec.SpindleOutput > 0) SpindleCommand(Yes(rec.SwitchSpindle) ? s : 0.0f);
  Dwell(WaitMs(rec.SpindleWait * 1000.0f));
}

void ClampReleaseOn(TRec rec) {
  McgDriverState& s = State();
  if ((s.flags & kMcgSpindle) != 0) SpindleOffRoutine(rec);
  OutputOn(kMcgOutClamp);
  SetFlag(s, kMcgClamp, true);
  UpdateStatusWindow(s);
  Dwell(WaitMs(rec.ClampReleaseWaitMs));
}

void ClampReleaseOff(TRec rec) {
  McgDriverState& s = State();
  OutputOff(kMcgOutClamp);
  SetFlag(s, kMcgClamp, false);
  UpdateStatusWindow(s);
  Dwell(WaitMs(rec.ClampReleaseWaitMs));
}

void SetOutput(TRec, float output, float action) {
  if (!(output > -0.5f && output < 16.5f) || std::isnan(action)) return;
  const uint8_t n = uint8_t(std::lround(output) + 2);
  switch (std::lround(action)) {
    case 1: OutputOn(n); break;
    case 2: OutputOff(n); break;
    case 3:
      if (n <= 7) Command(kPulse, {n});
      break;
    default: break;
  }
}

void Suspend(TRec rec) { PauseMcgMachine(rec, Yes(rec.PauseOpensFlap)); }

void Resume(TRec rec) {
  McgDriverState& s = State();
  const uint16_t saved = s.savedFlags;
  if ((saved & kMcgSpindle) != 0) SpindleOnRoutine(rec);
  if ((saved & kMcgFlap) == 0) {
    OutputOff(kMcgOutFlapA), OutputOff(kMcgOutFlapB);
    SetFlag(s, kMcgFlap, false);
  }
  if ((saved & kMcgSpray) != 0) OutputOn(kMcgOutSpray), SetFlag(s, kMcgSpray, true);
  if ((saved & kMcgExtraction) != 0) OutputOn(kMcgOutExtraction), SetFlag(s, kMcgExtraction, true);
  UpdateStatusWindow(s);
}

// A 16-bit step count of a measuring run; false on a serial failure.
bool MeasuringRun(McgDriverState& s, uint16_t& count) {
  Command(kMeasure);
  const uint8_t hi = Reply(ReadComByte), lo = Reply(ReadComByte);
  if (MachineErrorCode == 0) {
    PurgeComAll();
    Command(kMeasureEnd);
  }
  count = uint16_t(hi << 8 | lo);
  SetFlag(s, kMcgMeasuring, false);
  UpdateStatusWindow(s);
  return MachineErrorCode == 0;
}

// The tool-length measuring run. A serial failure returns -1 (no height
// measured) besides the machine error: 0 would be a valid height.
float ProbeDown(TRec rec) {
  McgDriverState& s = State();
  if (MachineErrorCode != 0) return -1.0f;
  Rapid(s, rec, rec.ProbeX, rec.ProbeY, 0);
  Linear(s, rec, rec.ProbeX, rec.ProbeY, rec.ProbeStartZ);
  SelectChannel(s, kMcgChannelProbe);
  SetSpeed(s, McgSpeedCode(rec.ProbeFeed / 0.06f, rec.StepZ));
  core::SleepMs(100);
  PurgeComAll();
  WaitMcgReady();
  SetFlag(s, kMcgMeasuring, true);
  UpdateStatusWindow(s);
  core::SleepMs(100);
  PurgeComAll();
  uint16_t count = 0;
  const bool ok = MeasuringRun(s, count) && SerialStatus == 0;
  if (MachineErrorCode == 0) Rapid(s, rec, rec.ProbeX, rec.ProbeY, 0);
  return ok ? float(count) * rec.StepZ : -1.0f;
}

float ProbeAt(TRec rec, float x, float y, float z) {
  McgDriverState& s = State();
  if (MachineErrorCode != 0) return -1.0f;
  Rapid(s, rec, x, y, z);
  SelectChannel(s, kMcgChannelProbe);
  uint16_t count = 0;
  return MeasuringRun(s, count) ? float(count) * rec.StepZ : -1.0f;
}

bool ReadCounters(TRec rec, float& x, float& y, int16_t) {
  x = y = 0;
  if (MachineErrorCode != 0) return false;
  core::SleepMs(10);
  PurgeComAll();
  Command(kCounters);
  std::array<uint8_t, 9> b{};
  for (uint8_t& v : b) v = Reply(ReadComByteBrief);
  PurgeComAll();
  if (MachineErrorCode != 0) return false;
  x = float(McgCounterValue(b[0], b[1], b[2])) * rec.StepX;
  y = float(McgCounterValue(b[3], b[4], b[5])) * rec.StepY;
  return true;
}

void ReferenceRun(TRec rec) {
  Connect(rec, false, false);
  if (MachineErrorCode != 0 || !WaitMcgReady()) return;
  core::SleepMs(100);
  PurgeComAll();
  Command(kJoystickOn);
  if (MachineErrorCode != 0) return;
  core::SleepMs(100);
  PurgeComAll();
  Command(kCounters);
  Reply(ReadComByte), Reply(ReadComByte);
  for (int i = 0; i < 5; ++i) core::SleepMs(50), PurgeComAll();
  PurgeComAll();
  McgDriverState& s = State();
  SetFlag(s, kMcgJoystick, true);
  UpdateStatusWindow(s);
}

void JoystickOff(TRec) {
  McgDriverState& s = State();
  Command(kJoystickOff);
  SetFlag(s, kMcgJoystick, false);
  UpdateStatusWindow(s);
}

void Disconnect(TRec) {
  if (McgDriverState* s = McgState()) CloseStatusWindow(*s);
}

std::string& ProbeMessage() {
  static std::string message;
  return message;
}

}  // namespace

McgDriverState* McgState() {
  MachineDriverRecord* r = MachineDriverState();
  return r != nullptr && r->machineType == kLangMcg ? static_cast<McgDriverState*>(r) : nullptr;
}

uint8_t McgSpeedCode(float v, float r) {
  const float share = std::min(1.0f, v / (kFastestSteps * r));
  const float code = float(kFastestCode) * share;
  if (!(code > 1.0f)) return 1;  // NaN too
  return uint8_t(std::nearbyint(code));
}

int32_t McgCounterValue(uint8_t b0, uint8_t b1, uint8_t b2) {
  const int32_t v = int32_t(b0 & 0x7F) * 65536 + int32_t(b1) * 256 + int32_t(b2);
  return b0 > 0x7F ? v - 0x800000 : v;
}

int32_t McgSteps(float mm, float stepSize) {
  const float steps = std::nearbyint(mm / stepSize);
  if (std::isnan(steps)) return 0;
  return int32_t(std::clamp(steps, -float(kStepLimit), float(kStepLimit)));
}

namespace {

constexpr int16_t kTextWaiting = 759, kTextNoAnswer = 6103, kTextUnknownAnswer = 6109;
constexpr int32_t kGarbagePauseMs = 100;

std::string& WaitNotice() {
  static std::string notice;
  return notice;
}

// "Waiting for the machine... no answer" on the notice line, once per reason.
void ShowWaitReason(std::string& shown, const std::string& reason) {
  if (reason == shown) return;
  shown = reason;
  WaitNotice() = core::LanguageText(kTextWaiting, -core::kTextColumns) + " " + reason;
  ShowComWaitNotice(WaitNotice());
}

std::string UnknownAnswerText(uint8_t b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return core::LanguageText(kTextUnknownAnswer, -core::kTextColumns) + " " + kHex[b >> 4] + kHex[b & 15] + "h";
}

}  // namespace

// The status question until the controller says ready. A controller that
// stays silent, or answers what the protocol does not know, is waited for
// with the reason on the notice line; garbage is asked again only after a
// pause (it came back at once, thousands of times a second). Esc asks
// whether to stop, as during every other wait of the port.
bool WaitMcgReady() {
  McgDriverState& s = State();
  SetFlag(s, kMcgWaiting, true);
  UpdateStatusWindow(s);
  core::SleepMs(10);
  PurgeComAll();
  std::string shown;
  WaitNotice().clear();
  while (MachineErrorCode == 0) {
    Command(kStatus);
    if (MachineErrorCode != 0) break;
    const uint8_t b = ReadComByteTimeout(kComBriefTimeOutMs);
    const bool silent = SerialStatus == kSerialNoByte;
    if (silent) SerialStatus = 0;  // no answer yet: the wait goes on
    NoteSerialError();
    PurgeComAll();
    if (MachineErrorCode != 0) break;
    if (!silent && (b == ' ' || b == '$' || b == 'E')) break;
    if (silent) {
      ShowWaitReason(shown, core::LanguageText(kTextNoAnswer, -core::kTextColumns));
    } else if (b != 0x01) {
      ShowWaitReason(shown, UnknownAnswerText(b));
      core::SleepMs(kGarbagePauseMs);
    }
    if (UserStopsComWait()) {
      RequestComStop();
      SerialStatus = kSerialNoByte;
      NoteSerialError();
    }
  }
  if (!shown.empty()) ui::ClearInfoArea();
  SetFlag(s, kMcgWaiting, false);
  UpdateStatusWindow(s);
  return SerialStatus == 0 && MachineErrorCode == 0;
}

void PauseMcgMachine(const core::TMachineRecord& rec, bool openFlap) {
  McgDriverState& s = State();
  WaitMcgReady();
  s.savedFlags = s.flags;
  if ((s.savedFlags & kMcgSpindle) != 0) SpindleOffRoutine(rec);
  if ((s.savedFlags & kMcgSpray) != 0) OutputOff(kMcgOutSpray), SetFlag(s, kMcgSpray, false);
  if (openFlap && (s.savedFlags & kMcgFlap) == 0) {
    OutputOn(kMcgOutFlapA), OutputOn(kMcgOutFlapB);
    Dwell(500);
    SetFlag(s, kMcgFlap, true);
  }
  if ((s.savedFlags & kMcgExtraction) != 0) OutputOff(kMcgOutExtraction), SetFlag(s, kMcgExtraction, false);
  UpdateStatusWindow(s);
  if ((s.savedFlags & (kMcgClamp | kMcgJoystick)) != 0) core::ShowErrorText(58);
}

namespace {

constexpr std::array<float, 5> kSearchSteps = {1.0f, 0.2f, 0.04f, 0.008f, 0.001f};

// Whether the probe input is closed at the current position.
bool ProbeContact() {
  PurgeComAll();
  Command(kInputs);
  const uint8_t b = Reply(ReadComByte);
  return MachineErrorCode == 0 && (b & kProbeContact) != 0;
}

void ProbePoint(uint8_t direction, float x, float y, float z, float c, float sn, double s, float& px, float& py,
                float& pz) {
  if (direction == kMcgProbeXY) {
    px = float(x + c * s), py = float(y + sn * s), pz = z;
  } else {
    px = x, py = y, pz = float(z + s);
  }
}

}  // namespace

bool RunMcgProbeCycle(uint8_t direction, uint8_t lift, const core::TMachineRecord& rec, float x, float y, float z,
                      float angleDeg, float maxTravel, float& outX, float& outY, float& outZ) {
  outX = x, outY = y, outZ = z;
  ProbeMessage().clear();
  MachineErrorCode = 0;
  Connect(rec, false, false);
  if (MachineErrorCode != 0 || !WaitMcgReady()) {
    ProbeMessage() = "Schnittstellenfehler!";
    ui::WriteInfoLine(1, ProbeMessage(), 261, 12);
    Close(rec, 0);
    return false;
  }
  McgDriverState& s = State();
  if (lift == kMcgLiftBoth || lift == kMcgLiftBefore) Rapid(s, rec, x, y, 0);
  Rapid(s, rec, x, y, z);
  SelectChannel(s, kMcgChannelProbe);
  core::SleepMs(100);
  PurgeComAll();
  ui::WriteInfoLine(1, " ", 261, 12);
  const double rad = double(angleDeg) * 3.14159265358979323846 / 180.0;
  const float c = float(std::cos(rad)), sn = float(std::sin(rad));
  double travel = 0;
  size_t i = 0;
  bool over = false, esc = false, contact = false;
  float px = x, py = y, pz = z;
  for (;;) {
    travel += double(kSearchSteps[i]);
    ProbePoint(direction, x, y, z, c, sn, travel, px, py, pz);
    esc = ui::CheckEscCancel();
    over = !(travel <= double(maxTravel));
    contact = false;
    if (!over && !esc) {
      Linear(s, rec, px, py, pz);
      contact = ProbeContact();
    }
    const bool error = MachineErrorCode != 0;
    if (!contact && !error && !esc && !over) continue;
    if (error || esc || over) break;
    travel -= double(kSearchSteps[i]);
    if (++i == kSearchSteps.size()) break;
  }
  const bool error = MachineErrorCode != 0;
  const bool found = contact && !over && !error && !esc;
  if (over) ProbeMessage() = "Me\xDFweg wurde \xFC" "berschritten!";
  if (error) ProbeMessage() = "Schnittstellenfehler!";
  if (esc) ProbeMessage() = "Abbruch mit <Es>!";
  if (found) outX = px, outY = py, outZ = pz;
  else ui::WriteInfoLine(1, ProbeMessage(), 261, 12);
  Rapid(s, rec, x, y, z);
  if (lift == kMcgLiftBoth || lift == kMcgLiftAfter) Rapid(s, rec, x, y, 0);
  Close(rec, 0);
  return found;
}

const std::string& LastMcgProbeMessage() { return ProbeMessage(); }

const std::string& LastMcgWaitNotice() { return WaitNotice(); }

// A lamp fits its 16-pixel row and ends left of the labels (a 25-pixel
// lamp reached into the label and into the rows above and below).
core::TScreenRect McgStatusLampBox(const ui::TScreenWindow& w, int16_t row) {
  const int16_t left = int16_t(w.left + 6), top = int16_t(row * 16 + 1);
  return {int16_t(0), left, top, int16_t(left + 13), int16_t(top + 13)};
}

int16_t McgStatusLabelLeft(const ui::TScreenWindow& w) { return int16_t(w.left + 26); }

void TestMcgInputs(const core::TMachineRecord& rec) {
  ui::WriteInfoLine(0, core::LanguageText(kTextTestingInputs, -39), 261, 12);
  MachineErrorCode = 0;
  Connect(rec, false, false);
  if (MachineErrorCode == 0 && WaitMcgReady()) {
    core::SleepMs(100);
    PurgeComAll();
    for (;;) {
      Command(kInputs);
      const uint8_t b = Reply(ReadComByte);
      if (MachineErrorCode != 0) break;
      const std::string text = ui::ByteBitsText(b) + (b == 0xFF ? " kein Kontakt" : " Kontakt     ");
      core::SetFillStyle(1, 261);
      core::DrawFilledRect(8, 32, int16_t(8 + 8 * int16_t(text.size())), 47);
      core::SetDrawColor(12);
      core::DrawTextXY(8, 32, text);
      if (ui::CheckEscCancel() || SerialStatus > 0) break;
    }
  }
  Close(rec, 0);
  ui::ClearInfoArea();
}

void InstallMcgDriver() {
  TMachineDriver d;
  d.open = Open;
  d.setOutput = SetOutput;
  d.suspend = Suspend;
  d.probeZDown = ProbeDown;
  d.resume = Resume;
  d.probeAt = ProbeAt;
  d.moveTo = MoveTo;
  d.spindleSpeed = SpindleSpeed;
  d.clampReleaseOn = ClampReleaseOn;
  d.clampReleaseOff = ClampReleaseOff;
  d.spindleOn = SpindleOnRoutine;
  d.spindleOff = SpindleOffRoutine;
  d.xySpeed = XYSpeed;
  d.zSpeed = ZSpeed;
  d.close = Close;
  d.answers = Answers;
  d.referenceRun = ReferenceRun;
  d.readCounters = ReadCounters;
  d.joystickOff = JoystickOff;
  d.disconnect = Disconnect;
  d.placeSent = [](TRec rec, float& x, float& y) {
    const McgDriverState& s = State();
    x = float(s.stepX) * rec.StepX, y = float(s.stepY) * rec.StepY;
    return TPlaceSent::Known;
  };
  InstallMachineDriver(kLangMcg, d);
}

void ResetMcgDriverState() {
  if (McgDriverState* s = McgState()) CloseStatusWindow(*s);
  ReleaseMcgDriverState();
  ProbeMessage().clear();
}

}  // namespace machine
