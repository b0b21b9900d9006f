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
// The device behind "COMn" comes from the "[ports]" section of "holvane.ini"
// in the work folder (platform/serial.hpp has the defaults).
#include <cstdint>
#include <functional>
#include <string>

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

// Whether the user gave up on output the machine did not take (Esc or the
// 10-minute question during a blocked send): until the port is opened
// again nothing more waits for it. The closing commands are tried, and
// dropped at once (status 1000) when the machine still takes nothing.
bool ComOutputGivenUp();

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
void SendComByte(uint8_t b);
void WriteComString(const std::string& s, uint8_t terminator);
bool ComPortReadyToSend();

// Lets the output drain (inside the wait, so Esc ends it), then discards
// the input; after a user's abort (status 9 or 1000, or output given up)
// the output is not waited for but thrown away.
void PurgeComAll();
void PurgeComReceive();

// Closed, no status, no hook (the device is given up without a purge).
void ResetSerialPortState();

}  // namespace machine
