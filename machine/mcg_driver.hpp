#pragma once
// Machine type 2, "LANG MCG": a controller on the serial port that takes a
// compact binary byte protocol. The driver turns the machine operations into
// command bytes, keeps the machine's position in motor steps, turns mm and
// mm/s into steps and speed codes with the record's step sizes, reads the
// position counters, the switch inputs and the measuring run back, and shows
// the controller's state in the small "MCG-Übertragung" window.
//
// Every command does nothing while MachineErrorCode is set; a serial failure
// after a command sets it (kind 3, SerialStatus as detail), so one failure
// stops everything that follows until the error is reported. The close is
// the exception: while the port is open it always switches the outputs off
// and says goodbye, and leaves the pending error for the report.
//
// Besides the operations, the probing code calls RunMcgProbeCycle (the
// step search for an edge), PauseMcgMachine and TestMcgInputs directly.
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "core/machine_record.hpp"
#include "machine/machine_driver.hpp"
#include "ui/own_windows.hpp"

namespace machine {

// McgDriverState::flags, the rows of the status window.
inline constexpr uint16_t kMcgChannelBits = 0x3, kMcgConnected = 0x4, kMcgSpindle = 0x8, kMcgClamp = 0x10,
                          kMcgFlap = 0x20, kMcgJoystick = 0x40, kMcgSpray = 0x80, kMcgExtraction = 0x100,
                          kMcgMeasuring = 0x200, kMcgWaiting = 0x400;

// The controller's outputs as the driver uses them.
inline constexpr uint8_t kMcgOutSpray = 0, kMcgOutClamp = 1, kMcgOutFlapA = 2, kMcgOutFlapB = 7,
                         kMcgOutExtraction = 8, kMcgOutSpindleA = 12, kMcgOutSpindleB = 13;

// Speed channels.
inline constexpr uint8_t kMcgChannelZ = 0, kMcgChannelRapid = 1, kMcgChannelXY = 2, kMcgChannelProbe = 3;

// The driver's own record: it stays from the first connect to program exit.
struct McgDriverState final : MachineDriverRecord {
  McgDriverState() : MachineDriverRecord(kLangMcg) {}
  int32_t stepX = 0, stepY = 0, stepZ = 0;  // where the controller was last sent, in steps
  uint8_t channelCache = 255;               // 255: none selected yet
  uint8_t speedCache = 255;                 // 255: none sent yet
  uint8_t zeroPending = 1;                  // the first connect of a run zeroes the counters
  ui::TScreenWindow statusWindow;
  bool windowOpen = false;
  uint16_t flags = 0;
  uint16_t shownFlags = 0xFFFF;
  uint16_t savedFlags = 0;
};

// The record when a LANG MCG connect has made one, else null.
McgDriverState* McgState();

// Fills the slot of type 2.
void InstallMcgDriver();

// ---- Protocol pieces (exposed for the tests and the probing code) -------------
// Speed code 1..127 of a feed v (mm/s) on an axis of r mm per step; 28000
// steps per second is code 127.
uint8_t McgSpeedCode(float v, float r);
// A 24-bit two's complement value, high byte first.
int32_t McgCounterValue(uint8_t b0, uint8_t b1, uint8_t b2);
// The nearest step of a length (ties to even), held to +-8388607.
int32_t McgSteps(float mm, float stepSize);

// Polls the controller until it answers ready (" ", "$" or "E"); Esc while
// waiting ends the wait as a serial error (detail 9). Silence or an answer
// the protocol does not know shows "Waiting for the machine..." with the
// reason on the notice line (LastMcgWaitNotice). True when the port is
// fine afterwards.
bool WaitMcgReady();
// The notice the last wait showed, empty when the controller answered.
const std::string& LastMcgWaitNotice();

// The status window's lamp of a text row (row = y / 16) and where the
// row's label begins: the lamp stays inside its row, left of the label.
core::TScreenRect McgStatusLampBox(const ui::TScreenWindow& w, int16_t row);
int16_t McgStatusLabelLeft(const ui::TScreenWindow& w);

// ---- Routines for the probing code --------------------------------------------
// The pause of SuspendMachine with the caller's choice about the flap.
void PauseMcgMachine(const core::TMachineRecord& rec, bool openFlap);

// Direction modes: 0 along the angle in the XY plane, otherwise along +Z.
// Lift modes: 0 retract to Z 0 before and after, 1 only after, 2 only
// before, others never.
inline constexpr uint8_t kMcgProbeXY = 0, kMcgProbeZ = 1;
inline constexpr uint8_t kMcgLiftBoth = 0, kMcgLiftAfter = 1, kMcgLiftBefore = 2, kMcgLiftNever = 3;

// The step search (1.0, 0.2, 0.04, 0.008, 0.001 mm) from the start point
// until the probe input (bit 0x20) closes. True with the contact point in
// out; false (out = the start point) after an overrun of maxTravel, a
// serial error or Esc, with the reason in info line 1 and in
// LastMcgProbeMessage. Connects and closes the machine itself.
bool RunMcgProbeCycle(uint8_t direction, uint8_t lift, const core::TMachineRecord& rec, float x, float y, float z,
                      float angleDeg, float maxTravel, float& outX, float& outY, float& outZ);
// The reason of the last failed probe cycle, empty after a contact.
const std::string& LastMcgProbeMessage();

// Shows the switch inputs E7..E0 live until Esc.
void TestMcgInputs(const core::TMachineRecord& rec);

// No record, nothing remembered.
void ResetMcgDriverState();

}  // namespace machine
