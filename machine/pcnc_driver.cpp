#include "machine/pcnc_driver.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "machine/controller_link.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"

namespace machine {

namespace {

struct TPcNcState {
  float lastX = 0, lastY = 0, lastZ = 0;
  bool firstMove = true;
  bool moved = false;  // a move went out: there is a tool to raise after an error
  bool prefixDue = true;
};

// Held in a pointer of its own, beside the shared driver record.
std::unique_ptr<TPcNcState> gState;

void SendLine(const std::string& line) {
  if (line.empty()) return;
  SendControllerText(line + "\r", false, true);
}

// The controller's answer, up to its CR. The buffers are emptied before the
// question goes out, never between question and answer: a reply that comes
// at once would be thrown away and the read would wait for its time-out.
std::string ReadReply() {
  const std::string line = ReadReplyLine(ReadComByte, '\r');
  if (SerialStatus != 0) NoteSerialError(true);
  return line;
}

std::string Micrometres(float mm) { return WholeText(double(mm) * 1000.0); }

void Open(TRec rec, const core::TToolRecord&, bool, bool) {
  if (!gState) gState = std::make_unique<TPcNcState>();
  *gState = TPcNcState{};
  if (!OpenRecordPort(rec)) return;
  const float rapid = rec.RapidSpeed;
  SendLine("@M0");
  SendLine("#G0," + WholeText(double(rapid) / 0.06));
  SendLine("#G9,17");
  SendLine("#C7,1");
  PurgeComAll();
  SendLine("@M1");
  PurgeComAll();
  SendLine("$Hzxy");
  // The reply is not used: it says that a controller is there. Nothing
  // within the data time-out is no machine on this port.
  if (MachineErrorCode == 0 && ReadReply().empty() && MachineErrorCode == MachineError(kErrSerial, kSerialTimeOut))
    MachineErrorCode = MachineError(kErrNoMachine, rec.ComPort);
  SendLine("@M2");
  PurgeComAll();
}

void MoveTo(TRec, bool rapid, float x, float y, float z) {
  // A move while an error is pending does not go out: the position stays.
  if (!gState || MachineErrorCode != 0) return;
  TPcNcState& s = *gState;
  const std::string X = Micrometres(x), Y = Micrometres(y), Z = Micrometres(z);
  s.moved = true;
  if (rapid) {
    SendLine("V0,X" + X + "Y" + Y + "Z" + Z);
    s.lastX = x, s.lastY = y, s.lastZ = z;
    s.prefixDue = true;
    return;
  }
  if (s.firstMove) {
    SendLine("V9,X" + X + "Y" + Y + "Z" + Z);
    s.lastX = x, s.lastY = y, s.lastZ = z;
    s.firstMove = false;
    s.prefixDue = false;
    return;
  }
  std::string words;
  const auto word = [&](char lower, char upper, float target, float& last, const std::string& absolute) {
    const double d = std::round((double(target) - last) * 1000.0);
    if (d == 0 || !std::isfinite(d)) return;
    const std::string relative = WholeText(d);
    if (relative.size() < absolute.size()) words += lower + relative;
    else words += upper + absolute;
    last = float(last + d / 1000.0);
  };
  word('x', 'X', x, s.lastX, X);
  word('y', 'Y', y, s.lastY, Y);
  word('z', 'Z', z, s.lastZ, Z);
  if (words.empty()) return;
  if (s.prefixDue) {
    words.insert(0, "V9,");
    s.prefixDue = false;
  }
  SendLine(words);
}

void Note() {
  if (gState) gState->prefixDue = true;
}

void Speed(TRec, float v) {
  if (!gState) return;
  SendLine("G9," + WholeText(double(v) * 1000.0));
  Note();
  PurgeComAll();
}

void NoteAndPurge(TRec) {
  if (!gState) return;
  Note();
  PurgeComAll();
}

void Close(TRec, uint8_t) {
  if (gState) {
    TClosingGate gate(ComPortOpen != 0);
    // The protocol has no spindle command; after an error the tool rises
    // to Z 0 where it stands before the controller leaves program mode.
    if (gate.AfterError() && gState->moved) SendLine("V0,Z0");
    SendLine("@M0");
  }
  CloseComPort();
  gState.reset();
}

}  // namespace

void InstallPcNcDriver() {
  TMachineDriver d;
  d.open = Open;
  d.moveTo = MoveTo;
  d.xySpeed = Speed;
  d.zSpeed = Speed;
  d.close = Close;
  d.flush = NoteAndPurge;
  d.referenceRun = NoteAndPurge;
  d.joystickOff = NoteAndPurge;
  d.readCounters = [](TRec rec, float&, float&, int16_t) {
    NoteAndPurge(rec);
    return false;
  };
  d.setOutput = [](TRec, float, float) { Note(); };
  d.suspend = [](TRec) { Note(); };
  d.resume = [](TRec) { Note(); };
  d.spindleSpeed = [](TRec, float) { Note(); };
  d.toolChange = [](int16_t, TRec) { Note(); };
  d.clampReleaseOn = [](TRec) { Note(); };
  d.clampReleaseOff = [](TRec) { Note(); };
  d.spindleOn = [](TRec) { Note(); };
  d.spindleOff = [](TRec) { Note(); };
  d.probeZDown = [](TRec) {
    Note();
    return 0.0f;
  };
  InstallMachineDriver(kPcNc, d);
}

void ResetPcNcDriverState() { gState.reset(); }

}  // namespace machine
