#pragma once
// The one serial port that carries all direct output: the machine drivers,
// the plotter dialects and the laser output. Every step reports in
// SerialStatus instead of returning an error; long waits show a notice in
// the info line after ComNoticeDelayMs and end with a confirmed Esc.
//
// SerialStatus: 0 open and configured (only a successful OpenComPort sets
// it), 5 time-out (no byte), 6 the user gave up on a blocked output after
// the 10-minute question, 7 settings not accepted, 8 no port (not opened,
// not open, or the device hung up), 9 no byte (Esc or the caller's time-out),
// 1000 Esc confirmed during a wait.
//
// A confirmed Esc (or the window's close button) during a wait asks the
// machine to stop; it does not throw output away. The drivers send whole
// commands (SendComCommand): the one being sent when the Esc came goes out
// whole, the job's next ones do not, and the closing commands (spindle off,
// raise, park) follow while the machine still takes bytes. Only when it
// takes nothing for kComStopTimeOutMs, or a second Esc gives the stop up,
// is the output discarded: the stop did not reach the machine, which the
// job run then says.
//
// The device behind "COMn" comes from the "[ports]" section of "holvane.ini"
// in the work folder (platform/serial.hpp has the defaults).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/serial.hpp"

namespace machine {

inline constexpr uint8_t kHandshakeRtsCts = 1;
inline constexpr uint8_t kHandshakeDtrDsr = 2;
inline constexpr uint8_t kHandshakeXonXoff = 3;
inline constexpr uint8_t kHandshakeNone = 4;    // waits for DSR like 2
inline constexpr uint8_t kHandshakeOff = 255;   // no handshake test at all

inline constexpr int16_t kSerialOk = 0;
inline constexpr int16_t kSerialTimeOut = 5;
inline constexpr int16_t kSerialGaveUp = 6;
inline constexpr int16_t kSerialBadSettings = 7;
inline constexpr int16_t kSerialNoPort = 8;
inline constexpr int16_t kSerialNoByte = 9;
inline constexpr int16_t kSerialEscape = 1000;

inline constexpr int32_t kComNoticeDelayMs = 2000;
// The wait before the notice; a driver whose machine answers slowly at connect
// (Kuhlmann) lengthens it for that sequence.
extern int32_t ComNoticeDelayMs;
inline constexpr int32_t kComDataTimeOutMs = 30000;
inline constexpr int32_t kComBriefTimeOutMs = 500;
inline constexpr int32_t kComQuestionMs = 600000;
// How long the stop is waited for while the machine takes no byte of it.
inline constexpr int32_t kComStopTimeOutMs = 30000;
// One pass of a wait: the clock step between two looks at the port.
inline constexpr int32_t kComPassMs = 5;

extern uint8_t ComPortOpen;
extern int ComHandle;  // the device's descriptor, -1 when closed
extern uint8_t ComHandshake;
extern uint8_t ComByteDelayMs;
extern platform::SerialLineState SavedComState;  // the line state found at the last open
extern int16_t SerialStatus;

// Called at every pass of every wait of this module, before the port is
// looked at: the simulated machine of the tests answers in it.
extern std::function<void()> SerialPumpHook;
// In place of the device's modem lines when set (CTS, DSR; false: no lines):
// a pseudo-terminal has none, and the simulated machine of the tests holds
// its CTS through this.
extern std::function<bool(bool& cts, bool& dsr)> SerialModemLinesHook;

// Called whenever a wait for the machine shows its notice (here, and in a
// driver's own waits): the job run shows what it has sent so far.
extern void (*ComWaitHook)();
// What a receiving wait waits for, said after "Waiting for the machine..."
// in its notice; the caller sets it around the read and clears it.
extern std::string ComWaitReason;
// The notice of the last wait that showed one (a driver's own waits note
// theirs too); empty when none did since the port was reset.
const std::string& LastComWaitNotice();
void NoteComWaitNotice(const std::string& notice);
// Shows a wait's notice on the info line, with what Esc does now after it
// (it stops the machine; while the stop goes out, it gives the stop up),
// and notes it. Every wait for the machine shows its notice this way.
void ShowComWaitNotice(const std::string& notice);
// What the last notice said below it of Esc (empty when none was shown).
const std::string& LastComWaitHint();

// The user's Esc or close request during a wait, with yes to the question
// (text 29): the question is asked once per request; a close request is
// answered by it either way.
bool UserStopsComWait();

// The user asked the machine to stop during a wait of the port (Esc or the
// window's close button, confirmed). SerialStatus says 1000 (9 in the
// waits that give 9); the machine may still take the stop.
bool ComStopRequested();
// A driver's own wait took the user's stop (UserStopsComWait): the same
// state as the waits of this module give. A second stop gives the output up.
void RequestComStop();
// The job stops on its own account (the user's stop between two commands,
// a path file cut short): its closing commands are the machine's stop, and
// are waited for as one (bounded; Esc gives them up).
void NoteComStopUnderway();
// The closing commands of a stopped job may go out: a status left by the
// user's stop (9, 1000) goes back to 0 while the output is not given up.
void ResumeComForStop();
// Whether the output was given up (a second Esc, the machine took nothing
// for kComStopTimeOutMs after a stop, or the 10-minute question): the queue
// was discarded and until the port is opened again nothing more goes out;
// a write is dropped at once with status 1000.
bool ComOutputGivenUp();
// Whether the machine may not have had all that was meant for it since the
// port was last opened: output given up, or the device gone after bytes had
// gone out. The closing commands did not reach it: the job run says so.
bool ComStopLost();
// A new job begins: what an earlier connection lost is not its own.
void ForgetComStopLost();

// The config file that maps port numbers to devices.
std::string SerialConfigPath();

void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits, uint8_t handshake,
                 uint8_t delay);
// Sends what is still unsent, discards the input and closes.
void CloseComPort();
bool RestoreComState();
uint16_t ComBytesWaiting();

void WaitComData();
uint8_t ReadComRaw();
uint8_t ReadComByte();
uint8_t ReadComByteBrief();
uint8_t WaitComByte();
uint8_t ReadComByteTimeout(int32_t ms);

bool ComOutputBlocked();
void WaitComHandshake();
void WriteComRaw(uint8_t b);
void WriteComByte(uint8_t b);
// WriteComByte that hands its byte on whatever the wait gave.
void SendComByte(uint8_t b);
// One command of a controller, whole or not at all: nothing goes while
// SerialStatus is set; once its first byte went out, a stop requested
// during a wait lets the rest follow (the machine would read the stop glued
// to the half command), only a given-up output or a lost port ends it
// early. True when it went out whole (SerialStatus then says whether a stop
// was asked for on the way); false when it was dropped or cut.
bool SendComCommand(std::string_view bytes);
// The string and its terminator as one command, cut to 255 characters;
// true when it went out whole.
bool WriteComString(const std::string& s, uint8_t terminator);
bool ComPortReadyToSend();

// Lets the output drain (inside the wait: Esc asks to stop, then gives up),
// then discards the input; output given up is thrown away, input and output.
void PurgeComAll();
void PurgeComReceive();

// Closed, no status, no hook (the device is given up without a purge).
void ResetSerialPortState();

}  // namespace machine
