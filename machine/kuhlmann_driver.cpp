#include "machine/kuhlmann_driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/language_texts.hpp"
#include "core/string_helpers.hpp"
#include "machine/arc_run.hpp"
#include "machine/controller_link.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "ui/info_lines.hpp"

namespace machine {

namespace {

constexpr float kUnknown = -10000.0f;
constexpr uint8_t kKindRapid = 11, kKindLinear = 12;
constexpr uint8_t kClampOutput = 6, kPauseOutput = 7, kSprayOutput = 8, kExtractionOutput = 9;
constexpr int kPositionQueries = 1001;
constexpr std::array<float, 5> kProbeSteps = {2.0f, 0.5f, 0.1f, 0.02f, 0.005f};
constexpr const char* kSpindleOn = "FKT 11 E 3.00 0.00 FKSE\r\n";
constexpr const char* kSpindleOff = "FKSA\r\n";

// Upper bounds in rpm of spindle steps 0..126; step 122 lies between its
// neighbours 44700 and 48700.
constexpr std::array<int32_t, 127> kSpindleBounds = {
    7200,  7250,  7300,  7350,  7400,  7450,  7500,  7550,  7600,  7650,  7700,  7760,  7820,  7880,  7940,
    8000,  8100,  8200,  8300,  8400,  8500,  8560,  8620,  8680,  8740,  8800,  8880,  8960,  9040,  9120,
    9200,  9240,  9280,  9320,  9360,  9400,  9480,  9560,  9640,  9720,  9800,  9900,  10000, 10120, 10260,
    10300, 10460, 10620, 10780, 10940, 11100, 11220, 11340, 11460, 11580, 11700, 11840, 11980, 12120, 12260,
    12400, 12560, 12720, 12880, 13040, 13200, 13380, 13560, 13740, 13920, 14100, 14320, 14540, 14760, 14980,
    15200, 15520, 15840, 16180, 16500, 16800, 17080, 17360, 17640, 17920, 18200, 18540, 18880, 19220, 19560,
    19900, 20320, 20740, 21160, 21580, 22000, 22200, 22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160,
    25700, 26420, 27140, 27860, 28580, 29300, 30900, 32500, 33550, 34600, 35800, 37000, 38350, 39700, 41200,
    43000, 44700, 46700, 48700, 51300, 53800, 58500};
static_assert(kSpindleBounds[121] == 44700 && kSpindleBounds[123] == 48700);

bool Yes(char c) { return c == 'J'; }

std::string Dec3(double x) { return TrimmedDecimals(x, 3); }
std::string Dec5(float x) { return core::StripLeadingBlanks(ui::FloatText(10, 5, x)); }

struct TKuhlmannState final : MachineDriverRecord, TArcRunSink {
  explicit TKuhlmannState(const core::TMachineRecord& r)
      : MachineDriverRecord(kKuhlmann), rec(r), run(*this, ArcFitVariant::Kuhlmann, ArcRunTolerance()) {}
  core::TMachineRecord rec;  // as the connect found it
  float currentFeed = 0;
  float requestedFeed = 1.0f;
  TArcRun run;
  float lastX = kUnknown, lastY = kUnknown, lastZ = kUnknown;
  // The abort went out (MachineFlush): the machine stopped somewhere on its
  // way, not at the last place sent.
  bool halted = false;

  void SendMove(bool rapid, float x, float y, float z);
  void SendFeed();
  void SendRunMove(const core::TPathRecord& p) override { SendMove(p.kind == kKindRapid, p.x, p.y, p.z); }
  void SendRunArc(const TRunArc& arc, const core::TPathRecord& end) override;
};

TKuhlmannState* State() {
  MachineDriverRecord* r = MachineDriverState();
  return r != nullptr && r->machineType == kKuhlmann ? static_cast<TKuhlmannState*>(r) : nullptr;
}

// True when the command went out whole.
bool Send(std::string_view text) { return SendControllerText(text, false, true); }

void Output(uint8_t n, bool on) { Send("FK" + std::to_string(n) + (on ? "E " : "A ")); }

void Wait(float seconds) { Send("FT " + ui::FloatText(4, 2, seconds) + " "); }

std::string ReadLine(uint8_t (*read)()) {
  const std::string line = ReadReplyLine(read, '\n');
  if (SerialStatus != 0) NoteSerialError(true);
  return line;
}

void TKuhlmannState::SendFeed() {
  if (requestedFeed == currentFeed) return;
  if (Send("V " + Dec3(requestedFeed) + "\r\n")) currentFeed = requestedFeed;
}

void TKuhlmannState::SendMove(bool rapid, float x, float y, float z) {
  const float sx = rec.StepX, sy = rec.StepY, sz = rec.StepZ;
  if (MachineErrorCode != 0) return;
  if (!(std::fabs(lastX - x) >= sx) && !(std::fabs(lastY - y) >= sy) && !(std::fabs(lastZ - z) >= sz)) return;
  if (rapid) requestedFeed = rec.RapidSpeed;
  SendFeed();
  // The place is the machine's only once the move went out.
  if (Send("Z " + Dec3(x) + " " + Dec3(y) + " " + Dec3(-double(z)) + "\r\n")) lastX = x, lastY = y, lastZ = z;
}

void TKuhlmannState::SendRunArc(const TRunArc& arc, const core::TPathRecord& end) {
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  SendFeed();
  if (Send("AB " + Dec3(arc.startAngle * kDegrees) + " " + Dec3(arc.sweep * kDegrees) + " " + Dec3(arc.radius) +
           "\r\n"))
    lastX = end.x, lastY = end.y;
}

std::string StepsPerUnit(const core::TMachineRecord& rec, const char* separator) {
  const float x = rec.StepX, y = rec.StepY, z = rec.StepZ, a = rec.StepA;
  return Dec5(1 / x) + separator + Dec5(1 / y) + separator + Dec5(1 / z) + separator + Dec5(1 / a);
}

std::string Travel(float v) { return core::StripLeadingBlanks(ui::FloatText(10, 3, v)); }

constexpr int32_t kConnectNoticeDelayMs = 20000;
constexpr int16_t kTextNoAnswer = 6103;

void ConnectSequence(const core::TMachineRecord& rec);

// The machine takes its time over the configuration: the waiting notice
// comes later during the sequence. After an error the longer delay stays.
void Connect(const core::TMachineRecord& rec) {
  ComNoticeDelayMs = kConnectNoticeDelayMs;
  ConnectSequence(rec);
  if (MachineErrorCode == 0) ComNoticeDelayMs = kComNoticeDelayMs;
}

// The reply as the message shows it: its printable characters, or "no
// answer".
void NoteUnknownReply(const char* question, const std::string& reply) {
  std::string shown;
  for (const char c : reply)
    if (uint8_t(c) >= 32 && shown.size() < 30) shown += c;
  MachineErrorCode = MachineError(kErrUnknownReply, 0);
  MachineErrorReply = std::string(question) + ": " +
                      (shown.empty() ? core::LanguageText(kTextNoAnswer, -39) : "\"" + shown + "\"");
}

void ConnectSequence(const core::TMachineRecord& rec) {
  Send(std::string(30, '\x04') + " GN ZD ");
  Send(StepsPerUnit(rec, " ") + "\r\n");
  Send(Travel(rec.TravelX) + " " + Travel(rec.TravelY) + " " + Travel(rec.TravelZ) + " " + Travel(rec.TravelA) +
       "\r\n");
  Send("\x03");
  if (MachineErrorCode != 0) return;
  Send(" OS");
  const std::string state = MachineErrorCode == 0 ? ReadLine(ReadComByte) : std::string();
  // Nothing at all within the data time-out: no machine on this port.
  if (state.empty() && MachineErrorCode == MachineError(kErrSerial, kSerialTimeOut))
    MachineErrorCode = MachineError(kErrNoMachine, rec.ComPort);
  const bool ready = state.size() >= 3 && state[state.size() - 3] == 'B';
  if (!ready && MachineErrorCode == 0) {
    Send("OX ");
    if (MachineErrorCode == 0) {
      const std::string reply = ReadReplyLine([] { return ReadComByteTimeout(kComBriefTimeOutMs); }, '\n');
      // The answer's number makes the line the machine waits for: a reply
      // without one (or none within the brief wait) is not taken as 0.
      if (SerialStatus == kSerialNoByte || (SerialStatus == 0 && !ReplyHoldsNumber(reply))) {
        SerialStatus = 0;
        NoteUnknownReply("OX", reply);
        return;
      }
      if (SerialStatus != 0) NoteSerialError(true);
      Send(KuhlmannOxLine(reply) + "\r\n");
      Send(rec.OptionFlags.Get() + "  1\r\n");
    }
  }
  Send("OE");
  if (MachineErrorCode == 0) ReadLine(ReadComByte);
  Send("KD " + StepsPerUnit(rec, " ") + " 3 1000\r\n");
  Send("KS ");
  Output(kExtractionOutput, false);
  Output(kSprayOutput, false);
  Send("KB 0 0 R 0\r\n");
  Send("VV\r\n");
}

void Open(TRec rec, const core::TToolRecord&, bool, bool) {
  if (!AxisStepsUsable(rec, true)) return;
  TKuhlmannState* s = State();
  if (s == nullptr) s = &static_cast<TKuhlmannState&>(InstallDriverState(std::make_unique<TKuhlmannState>(rec)));
  s->rec = rec;
  s->currentFeed = 0;
  s->requestedFeed = 1.0f;
  s->lastX = s->lastY = s->lastZ = kUnknown;
  s->halted = false;
  SerialStatus = 0;
  if (!OpenRecordPort(rec)) return;
  Connect(rec);
  if (Yes(rec.Spray)) Output(kSprayOutput, true);
  if (Yes(rec.Extraction)) Output(kExtractionOutput, true);
}

void Flush(TKuhlmannState& s) { s.run.FlushRun(); }

void MoveTo(TRec, bool rapid, float x, float y, float z) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  if (s->run.Tolerance() != 0) s->run.AddRunPoint(core::TPathRecord{rapid ? kKindRapid : kKindLinear, x, y, z});
  else s->SendMove(rapid, x, y, z);
}

void Speed(TRec, float v) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  const float f = v * 0.06f;
  if (f != s->currentFeed) Flush(*s);
  s->requestedFeed = f;
}

void SpindleSpeed(TRec, float speed) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  Flush(*s);
  Send("FD " + std::to_string(KuhlmannSpindleStep(speed)) + "\r\n");
}

void SpindleOn(TRec) {
  if (State() != nullptr) Send(kSpindleOn);
}
void SpindleOff(TRec) {
  if (State() != nullptr) Send(kSpindleOff);
}

void ToolChange(int16_t tool, TRec rec) {
  if (State() != nullptr && !Yes(rec.AutoToolChanger)) Send("WZ " + std::to_string(tool) + "\n");
}

void ClampOn(TRec rec) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  Flush(*s);
  Send(kSpindleOff);
  Output(kClampOutput, true);
  Wait(rec.ClampReleaseWaitMs / 1000.0f);
}

void ClampOff(TRec rec) {
  if (State() == nullptr) return;
  Output(kClampOutput, false);
  Wait(rec.ClampReleaseWaitMs / 1000.0f);
}

void SetOutput(TRec, float, float) {
  if (TKuhlmannState* s = State()) Flush(*s);
}

void ReferenceRun(TRec) {
  if (TKuhlmannState* s = State()) Flush(*s);
}

float SpindleWait(const core::TMachineRecord& rec) {
  const float w = rec.SpindleWait;
  return w > 1.0f ? w : 1.0f;
}

void Suspend(TRec rec) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  Flush(*s);
  Send(kSpindleOff);
  Output(kSprayOutput, false);
  Output(kExtractionOutput, false);
  Output(kPauseOutput, true);
  Wait(SpindleWait(rec));
  if (Yes(rec.KuhlmannPauseCommands)) Send("LW 1 0 3 ");
}

void Resume(TRec rec) {
  if (State() == nullptr) return;
  Send(kSpindleOn);
  Output(kPauseOutput, false);
  if (Yes(rec.Spray)) Output(kSprayOutput, true);
  if (Yes(rec.Extraction)) Output(kExtractionOutput, true);
  Wait(SpindleWait(rec));
  if (Yes(rec.KuhlmannPauseCommands)) Send("LW 2 0 3 ");
}

// One probe at depth d: true on contact ("0"), false on no contact ("1")
// or an error.
bool ProbeAt(TKuhlmannState& s, float x, float y, float d) {
  s.SendMove(false, x, y, d);
  Send("LI 5 ");
  while (MachineErrorCode == 0) {
    const char c = char(ReadComByte());
    if (SerialStatus != 0) {
      NoteSerialError(true);
      return false;
    }
    if (c == '0') return true;
    if (c == '1') return false;
  }
  return false;
}

// Searches downwards from the start depth in ever finer steps. No contact
// within the longest travel, and an error, both give -1: a depth that no
// contact confirmed must never become a tool length.
float ProbeDown(TRec rec) {
  TKuhlmannState* s = State();
  if (s == nullptr) return -1.0f;
  const float px = rec.ProbeX, py = rec.ProbeY, start = rec.ProbeStartZ, maxTravel = rec.MaxProbeTravel;
  Flush(*s);
  s->SendMove(true, px, py, 0);
  const float feed = s->currentFeed;
  s->requestedFeed = rec.ProbeFeed;
  s->SendMove(false, px, py, start);
  float d = start, t = 0;
  size_t i = 0;
  bool touched = false, overran = false;
  while (MachineErrorCode == 0 && i < kProbeSteps.size()) {
    d += kProbeSteps[i];
    t += kProbeSteps[i];
    if (t > maxTravel) {
      overran = true;
      break;
    }
    const bool contact = ProbeAt(*s, px, py, d);
    if (MachineErrorCode != 0) break;
    if (!contact) continue;
    touched = true;
    d -= kProbeSteps[i];
    t -= kProbeSteps[i];
    ++i;
  }
  const bool found = touched && !overran && i == kProbeSteps.size();
  MachineMoveTo(rec, true, px, py, 0);
  s->requestedFeed = feed;
  if (MachineErrorCode != 0 || !found) return -1.0f;
  return d + kProbeSteps.back();
}

void ReadPosition(core::TPathRecord& position, TRec) {
  if (State() == nullptr) return;
  std::string reply;
  for (int n = 0; n < kPositionQueries && !UserStopsComWait(); ++n) {
    Send("OT");
    if (MachineErrorCode != 0) break;
    reply = ReadLine(WaitComByte);
    if (reply.rfind("OT", 0) == 0 || MachineErrorCode != 0) break;
  }
  float x = 0, y = 0, z = 0;
  KuhlmannPositionOf(reply, x, y, z);
  position.kind = 10;
  position.x = x, position.y = y, position.z = z;
}

// Where a halted machine stands: "OT", its reply read with the data
// time-out of the port (the question waits behind what the machine still
// has to read; the notice and Esc come meanwhile). False when no position
// came.
bool AskPlace(TKuhlmannState& s) {
  if (!Send("OT")) return false;
  const std::string reply = ReadReplyLine(ReadComByte, '\n');
  const bool answered = SerialStatus == 0 && reply.rfind("OT", 0) == 0 && ReplyHoldsNumber(reply.substr(2));
  SerialStatus = 0;  // no answer is no transfer error: the close goes on
  if (!answered) return false;
  float x = 0, y = 0, z = 0;
  KuhlmannPositionOf(reply, x, y, z);
  s.lastX = x, s.lastY = y, s.lastZ = kUnknown;
  s.halted = false;
  return true;
}

// Where the machine stands for the raise after a stop: the last place sent,
// or after the abort the place it reports.
TPlaceSent PlaceSent(TKuhlmannState& s, float& x, float& y) {
  if (s.halted && !AskPlace(s)) return TPlaceSent::Unknown;
  if (s.lastX == kUnknown) return TPlaceSent::NoMove;
  x = s.lastX, y = s.lastY;
  return TPlaceSent::Known;
}

// Up to Z 0 straight above where the tool stands, when it may be below it.
// False when the machine was halted and gave no place: nothing moves.
bool RaiseInPlace(TKuhlmannState& s) {
  const bool below = s.halted || (s.lastZ != kUnknown && s.lastZ > 0);
  if (!below) return true;
  float x = 0, y = 0;
  const TPlaceSent place = PlaceSent(s, x, y);
  if (place == TPlaceSent::Known) s.SendMove(true, x, y, 0);
  return place != TPlaceSent::Unknown;
}

void Close(TRec rec, uint8_t) {
  bool raised = true;
  if (TKuhlmannState* s = State()) {
    // The moves still held go out only when the job was not stopped; spray
    // and extraction go off also after a stop or an error, and after an
    // error the spindle stops and the tool rises to Z 0.
    Flush(*s);
    TClosingGate gate(ComPortOpen != 0);
    if (gate.AfterError()) Send(kSpindleOff);
    Output(kSprayOutput, false);
    Output(kExtractionOutput, false);
    if (gate.AfterError() && ComPortOpen != 0) raised = RaiseInPlace(*s);
    if (Yes(rec.KuhlmannStopOnClose)) Send("STOP");
  }
  CloseComPort();
  if (State() != nullptr) FreeDriverState();
  // A machine that took the abort but gave no place keeps its tool where it
  // is: said, as the stop is not whole.
  if (!raised && !ComStopLost()) MachineErrorCode = MachineError(kErrStopNotSent, kStopNotRaised);
}

// The abort of a run: the spindle and the outputs go off at once. The
// state stays for the close, which raises the tool from where the machine
// says it stopped.
void MachineFlushOp(TRec) {
  TKuhlmannState* s = State();
  if (s == nullptr) return;
  TClosingGate gate(ComPortOpen != 0);
  Send("\x1b\x20\x4f\x2a\x48\x0a");
  Send(kSpindleOff);
  Output(kSprayOutput, false);
  Output(kExtractionOutput, false);
  // A machine that moved may have stopped anywhere on its way.
  if (Send("\x1b\x20\x4f\x2a\x41\x0a") && s->lastX != kUnknown) s->halted = true;
}

}  // namespace

int KuhlmannSpindleStep(float speed) {
  if (!(speed > 127.0f)) return std::clamp(int(std::lround(std::isfinite(speed) ? speed : 0.0f)), 0, 127);
  for (size_t n = 0; n < kSpindleBounds.size(); ++n)
    if (float(kSpindleBounds[n]) >= speed) return int(n);
  return 127;
}

std::string KuhlmannOxLine(std::string_view reply) {
  size_t pos = 0;
  const double n = NextReplyNumber(reply, pos);
  return ui::FloatText(2, 2, float(n / 3.0));
}

void KuhlmannPositionOf(std::string_view reply, float& x, float& y, float& z) {
  size_t pos = 0;
  x = float(NextReplyNumber(reply, pos));
  y = float(NextReplyNumber(reply, pos));
  z = float(NextReplyNumber(reply, pos));
}

void InstallKuhlmannDriver() {
  TMachineDriver d;
  d.open = Open;
  d.setOutput = SetOutput;
  d.suspend = Suspend;
  d.probeZDown = ProbeDown;
  d.resume = Resume;
  d.moveTo = MoveTo;
  d.spindleSpeed = SpindleSpeed;
  d.toolChange = ToolChange;
  d.clampReleaseOn = ClampOn;
  d.clampReleaseOff = ClampOff;
  d.spindleOn = SpindleOn;
  d.spindleOff = SpindleOff;
  d.xySpeed = Speed;
  d.zSpeed = Speed;
  d.close = Close;
  d.flush = MachineFlushOp;
  d.referenceRun = ReferenceRun;
  d.readPosition = ReadPosition;
  d.placeSent = [](TRec, float& x, float& y) {
    TKuhlmannState* s = State();
    return s == nullptr ? TPlaceSent::NoMove : PlaceSent(*s, x, y);
  };
  InstallMachineDriver(kKuhlmann, d);
}

}  // namespace machine
