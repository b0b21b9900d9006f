#include "machine/mimaki_driver.hpp"

#include <string>

#include "machine/controller_link.hpp"
#include "machine/machine_driver.hpp"
#include "machine/serial_port.hpp"
#include "ui/info_lines.hpp"

namespace machine {

namespace {

constexpr uint8_t kCr = 13;

// Where the last move went, for the raise after an error.
struct TMimakiPlace {
  bool known = false;
  float x = 0, y = 0;
};
TMimakiPlace gPlace;

// True when the command went out whole.
bool Command(const std::string& text) {
  const bool whole = WriteComString(text, kCr);
  if (SerialStatus != 0) NoteSerialError(false);
  return whole;
}

void Open(TRec rec, const core::TToolRecord&, bool, bool) {
  if (!AxisStepsUsable(rec, false)) return;
  SerialStatus = 0;
  gPlace = {};
  if (OpenRecordPort(rec)) Command(kMimakiInit);
}

void MoveTo(TRec rec, bool, float x, float y, float z) {
  if (MachineErrorCode != 0) return;  // nothing moves once a job has stopped
  // Rapid and feed moves are the same command: the machine's speed decides.
  // The place is the machine's only once the command went out.
  if (Command("ZM" + StepText(x, rec.StepX) + "," + StepText(y, rec.StepY) + "," + StepText(z, rec.StepZ) + ";"))
    gPlace = {true, x, y};
}

void XYSpeed(TRec, float v) { Command("VS" + WholeText(v) + ";"); }
void ZSpeed(TRec, float v) { Command("!VZ" + ui::FloatText(0, 2, v) + ";"); }
void SpindleOn(TRec) { Command("!MC1;"); }
void SpindleOff(TRec) { Command("!MC0;"); }
// After an error the spindle stops and the tool rises to Z 0 where it
// stands, while the port still works.
void Close(TRec rec, uint8_t) {
  if (ComPortOpen != 0) {
    TClosingGate gate(true);
    if (gate.AfterError()) {
      Command("!MC0;");
      if (gPlace.known) Command("ZM" + StepText(gPlace.x, rec.StepX) + "," + StepText(gPlace.y, rec.StepY) + ",0;");
    }
  }
  gPlace = {};
  CloseComPort();
}

}  // namespace

void InstallMimakiDriver() {
  TMachineDriver d;
  d.open = Open;
  d.moveTo = MoveTo;
  d.xySpeed = XYSpeed;
  d.zSpeed = ZSpeed;
  d.spindleOn = SpindleOn;
  d.resume = SpindleOn;
  d.spindleOff = SpindleOff;
  d.suspend = SpindleOff;
  d.close = Close;
  d.placeSent = [](TRec, float& x, float& y) {
    if (!gPlace.known) return TPlaceSent::NoMove;
    x = gPlace.x, y = gPlace.y;
    return TPlaceSent::Known;
  };
  InstallMachineDriver(kMimaki, d);
}

}  // namespace machine
