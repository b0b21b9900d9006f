#include "machine/engraver_driver.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "machine/controller_link.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "ui/info_lines.hpp"
#include "ui/text_windows.hpp"
#include "ui/view_input.hpp"

namespace machine {

namespace {

constexpr float kUnknown = -10000.0f;
constexpr uint8_t kKindNone = 0, kKindRoland2DLinear = 10, kKindRapid = 11, kKindLinear = 12;
constexpr float kMaxZFeed = 50.0f;  // mm/s, Gravograph and Roland 3D
constexpr int16_t kInfoBackground = 261, kInfoText = 12;

bool Yes(char c) { return c == 'J'; }

struct TEngraverState final : MachineDriverRecord {
  explicit TEngraverState(uint8_t type) : MachineDriverRecord(type) {}
  float currentFeed = 0;
  float requestedFeed = 0;
  uint8_t lastKind = kKindNone;
  float lastX = kUnknown, lastY = kUnknown, lastZ = kUnknown;
  bool exportToFile = false;
  bool pauseDone = false;
  bool spindleOn = false;
  TExportFile file;
};

bool IsEngraver(uint8_t type) { return type == kGravograph || type == kRoland3D || type == kRoland2D; }

TEngraverState* State() {
  MachineDriverRecord* r = MachineDriverState();
  return r != nullptr && IsEngraver(r->machineType) ? static_cast<TEngraverState*>(r) : nullptr;
}

const char* ExportName(uint8_t type) { return type == kGravograph ? kGravographExportFile : kRolandExportFile; }

// True when the command went out whole (or into the export file).
bool Send(TEngraverState& s, const std::string& command) {
  if (MachineErrorCode != 0 || command.empty()) return false;
  if (!s.exportToFile) return SendControllerText(command, true, false);
  s.file.Line(command);
  return MachineErrorCode == 0;
}

std::string Feed(float f) { return WholeText(f); }

void FeedLines(TEngraverState& s, float f) {
  switch (s.machineType) {
    case kGravograph: Send(s, "V " + Feed(f)); break;
    case kRoland3D:
      Send(s, "V " + Feed(f));
      Send(s, "F " + Feed(f));
      break;
    default:
      Send(s, "^VS" + Feed(f));
      Send(s, "!VZ" + Feed(f));
      break;
  }
}

void StartLines(TEngraverState& s, const core::TMachineRecord& rec) {
  const bool pause = Yes(rec.StopBetweenRepetitions);  // +3932: a pause at the start
  switch (s.machineType) {
    case kGravograph:
      Send(s, "^DF");
      if (pause) Send(s, "!NR");
      Send(s, "V " + Feed(s.currentFeed));
      break;
    case kRoland3D:
      if (pause) Send(s, "!NR");
      Send(s, "V " + Feed(s.currentFeed));
      Send(s, "F " + Feed(s.currentFeed));
      break;
    default:
      Send(s, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
      Send(s, "!RC20000;!MC1;");
      Send(s, "!PZ0,4250;");
      Send(s, "!PZ-100,200;");
      Send(s, "^VS" + Feed(s.currentFeed));
      Send(s, "!VZ" + Feed(s.currentFeed));
      break;
  }
  s.pauseDone = pause;
}

void Open(TRec rec, const core::TToolRecord&, bool, bool) {
  if (!AxisStepsUsable(rec, false)) return;
  TEngraverState* s = State();
  if (s == nullptr || s->machineType != rec.MachineType)
    s = &static_cast<TEngraverState&>(InstallDriverState(std::make_unique<TEngraverState>(rec.MachineType)));
  const float rapid = rec.MaxFeed;
  s->currentFeed = rapid / 0.06f;
  s->requestedFeed = s->currentFeed;
  s->lastKind = kKindNone;
  s->lastX = s->lastY = s->lastZ = kUnknown;
  s->spindleOn = false;
  s->exportToFile = rec.ComPort == 0;
  SerialStatus = 0;
  if (s->exportToFile) {
    ui::WriteInfoLine(1, "Export in Datei!", kInfoBackground, kInfoText);
    if (!s->file.Create(ControllerFilePath(ExportName(s->machineType)))) return;
  } else if (!OpenRecordPort(rec)) {
    return;
  }
  StartLines(*s, rec);
}

void MoveTo(TRec rec, bool rapid, float x, float y, float z) {
  TEngraverState* s = State();
  // A move while an error is pending does not go out: the position stays.
  if (s == nullptr || MachineErrorCode != 0) return;
  const bool roland2D = s->machineType == kRoland2D;
  const float smallest = rec.SmallestMove;
  if (s->lastKind != kKindNone) {
    // The 2D plotter has no Z: a rapid where its pen is down lifts the pen
    // in place (the raise after a stop).
    const bool moved = std::fabs(s->lastX - x) >= smallest || std::fabs(s->lastY - y) >= smallest ||
                       (!roland2D && std::fabs(s->lastZ - z) >= smallest) ||
                       (roland2D && rapid && s->lastKind == kKindRoland2DLinear);
    if (!moved) return;
  }
  const std::string X = StepText(x, rec.StepX), Y = StepText(y, rec.StepY);
  if (!roland2D) {
    const std::string Z = z == 0 ? std::string("0") : StepText(-z, rec.StepZ);
    if (rapid) {
      s->lastKind = kKindRapid;
      const float feed = rec.MaxFeed;
      s->requestedFeed = feed / 0.06f;
    } else {
      s->lastKind = kKindLinear;
    }
    if (s->requestedFeed != s->currentFeed) {
      FeedLines(*s, s->requestedFeed);
      s->currentFeed = s->requestedFeed;
    }
    if (!Send(*s, "Z " + X + " " + Y + " " + Z)) return;
  } else if (rapid) {
    s->lastKind = kKindRapid;
    if (!Send(*s, "^PU" + X + "," + Y + ";")) return;
  } else {
    if (s->requestedFeed != s->currentFeed) {
      FeedLines(*s, s->requestedFeed);
      s->currentFeed = s->requestedFeed;
    }
    s->lastKind = kKindRoland2DLinear;
    if (!Send(*s, "^PD" + X + "," + Y + ";")) return;
  }
  // The place is the machine's only once the move went out: the raise after
  // a stop starts from it.
  s->lastX = x, s->lastY = y, s->lastZ = z;
}

void XYSpeed(TRec, float v) {
  if (TEngraverState* s = State()) s->requestedFeed = v;
}

void ZSpeed(TRec, float v) {
  TEngraverState* s = State();
  if (s == nullptr) return;
  s->requestedFeed = s->machineType != kRoland2D && v > kMaxZFeed ? kMaxZFeed : v;
}

void SpindleOn(TRec rec) {
  TEngraverState* s = State();
  if (s == nullptr) return;
  switch (s->machineType) {
    case kGravograph:
      if (Yes(rec.SwitchSpindle) && !s->spindleOn) Send(*s, "! 1");
      s->spindleOn = true;
      break;
    case kRoland3D: Send(*s, "!MC 1"); break;
    default: Send(*s, "!MC1"); break;
  }
}

void SpindleOff(TRec rec) {
  TEngraverState* s = State();
  if (s == nullptr) return;
  switch (s->machineType) {
    case kGravograph:
      if (s->spindleOn) Send(*s, "! 0");
      s->spindleOn = false;
      break;
    case kRoland3D: Send(*s, "!MC 0"); break;
    default: Send(*s, "!MC0"); break;
  }
  (void)rec;
}

// The Gravograph machine takes its spindle speed at the machine itself: no
// command carries it.
void SpindleSpeed(TRec rec, float speed) {
  TEngraverState* s = State();
  if (s == nullptr || s->machineType == kGravograph || !Yes(rec.SwitchSpindle)) return;
  const float lo = rec.MinSpindleSpeed, hi = rec.MaxSpindleSpeed;
  if (speed < lo) speed = lo;
  else if (speed > hi) speed = hi;
  Send(*s, (s->machineType == kRoland3D ? "!RC " : "!RC") + WholeText(speed));
}

void ToolChange(int16_t, TRec rec) {
  TEngraverState* s = State();
  if (s == nullptr) return;
  if (Yes(rec.PauseAtToolChange) && !s->pauseDone) {
    switch (s->machineType) {
      case kGravograph:
        SpindleOff(rec);
        Send(*s, "!NR");
        SpindleOn(rec);
        break;
      case kRoland3D:
        Send(*s, "!MC 0");
        Send(*s, "!NR");
        break;
      default:
        Send(*s, "!MC0");
        Send(*s, "^PU");
        Send(*s, "!NR");
        break;
    }
  }
  s->pauseDone = false;
  s->lastX = s->lastY = s->lastZ = kUnknown;
}

// After an error: the spindle off whatever the driver believes, then the
// tool up to Z 0 where it stands (the 2D plotter's pen-up is in its
// closing lines).
void StopAndRaise(TEngraverState& s, const core::TMachineRecord& rec) {
  if (s.machineType == kRoland2D) return;
  Send(s, s.machineType == kGravograph ? "! 0" : "!MC 0");
  s.spindleOn = false;
  if (s.lastKind == kKindNone || s.lastX == kUnknown) return;
  if (Send(s, "Z " + StepText(s.lastX, rec.StepX) + " " + StepText(s.lastY, rec.StepY) + " 0")) s.lastZ = 0;
}

void Close(TRec rec, uint8_t) {
  const bool closePort = rec.ComPort != 0 && rec.KeepPortOpen == 'N';
  TEngraverState* s = State();
  if (s == nullptr) {
    if (closePort) CloseComPort();
    return;
  }
  {
    // The closing lines go out also after a stop or an error.
    TClosingGate gate(s->exportToFile ? s->file.IsOpen() : ComPortOpen != 0);
    if (gate.AfterError()) StopAndRaise(*s, rec);
    switch (s->machineType) {
      case kGravograph: Send(*s, "H"); break;
      case kRoland3D:
        Send(*s, "!ZM 0");
        Send(*s, "!ZM 0");
        break;
      default:
        Send(*s, "^PU;!MC0;");
        Send(*s, "!PZ0,4250;^PU;");
        break;
    }
    if (s->exportToFile) s->file.Flush();
  }
  if (closePort) CloseComPort();
  if (s->exportToFile) {
    const std::string name = ExportName(s->machineType);
    const std::string path = s->file.Path();
    ui::ClearInfoArea();
    ui::AlertBeep();
    core::SleepMs(500);
    bool show = false;
    if (!path.empty() && core::AskYesNoTwoLines("Datei \"" + name + "\"", "\xF6" "ffnen J/N", show))
      ui::ShowTextFileIfPresent(path);
  }
  FreeDriverState();
}

}  // namespace

void InstallEngraverDrivers() {
  TMachineDriver d;
  d.open = Open;
  d.moveTo = MoveTo;
  d.xySpeed = XYSpeed;
  d.zSpeed = ZSpeed;
  d.spindleOn = SpindleOn;
  d.spindleOff = SpindleOff;
  d.spindleSpeed = SpindleSpeed;
  d.toolChange = ToolChange;
  d.close = Close;
  d.placeSent = [](TRec, float& x, float& y) {
    const TEngraverState* s = State();
    if (s == nullptr || s->lastKind == kKindNone || s->lastX == kUnknown) return TPlaceSent::NoMove;
    x = s->lastX, y = s->lastY;
    return TPlaceSent::Known;
  };
  for (uint8_t type : {kGravograph, kRoland3D, kRoland2D}) InstallMachineDriver(type, d);
}

}  // namespace machine
