#include "machine/serial_port.hpp"

#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/config.hpp"
#include "ui/info_lines.hpp"

namespace machine {

uint8_t ComPortOpen = 0;
int ComHandle = -1;
uint8_t ComHandshake = 0;
uint8_t ComByteDelayMs = 0;
platform::SerialLineState SavedComState;
int16_t SerialStatus = 0;
int32_t ComNoticeDelayMs = kComNoticeDelayMs;
std::function<void()> SerialPumpHook;
std::function<bool(bool& cts, bool& dsr)> SerialModemLinesHook;
void (*ComWaitHook)() = nullptr;
std::string ComWaitReason;

namespace {

// Where the connection stands after the user's stop: none asked, asked
// (the machine may still take the stop), or given up (output discarded).
enum class TStop : uint8_t { None, Requested, GivenUp };
TStop stop = TStop::None;
bool stopLost = false;      // since the last open
uint32_t bytesSent = 0;     // on this connection
// The command SendComCommand is sending, and whether a byte of it went out.
bool commandOpen = false, commandBegun = false;
std::string lastWaitNotice, lastWaitHint;

constexpr int16_t kTextWaiting = 759;
constexpr int16_t kTextCancelWork = 29;
constexpr int16_t kTextEscStops = 6037, kTextEscGivesUpStop = 6038;
constexpr int16_t kNoticeBackground = 261;
constexpr int16_t kNoticeText = 12;
constexpr uint8_t kBlank = 32;
constexpr size_t kLongestString = 255;

using platform::SerialIo;

void MarkClosed() {
  ComPortOpen = 0;
  ComHandle = -1;
  stop = TStop::None;
  commandOpen = commandBegun = false;
}

void CloseHandle() {
  platform::CloseSerialDevice(ComHandle);
  MarkClosed();
}

bool PortGone() { return platform::WaitSerial(ComHandle, false, 0) == SerialIo::Gone; }

// The device hung up or vanished: after bytes went out, whatever was to
// stop the machine cannot reach it any more.
void NotePortGone() {
  SerialStatus = kSerialNoPort;
  if (bytesSent > 0) stopLost = true;
}

// Nothing more goes to this machine: what waits in the queue is thrown away
// at once, so that a machine that takes bytes again later does not run the
// rest of the job without its stop.
void GiveUpOutput() {
  stop = TStop::GivenUp;
  if (bytesSent > 0) stopLost = true;
  if (ComPortOpen) platform::DiscardSerialAll(ComHandle);
}

// A confirmed stop of the user: the first asks the machine to stop, the
// second (while that stop goes out) gives the output up.
void TakeUserStop() {
  if (stop == TStop::Requested) GiveUpOutput();
  else if (stop == TStop::None) stop = TStop::Requested;
}

// One pass of a wait: the tests' peer has its turn, then the clock moves on
// a step. A real run waiting for data sleeps in poll(), so the first byte
// ends the step; the virtual clock of a headless run never sleeps for real.
void Pass(bool forData) {
  if (SerialPumpHook) SerialPumpHook();
  if (forData && !platform::Host().Headless()) {
    platform::WaitSerial(ComHandle, false, kComPassMs);
    return;
  }
  core::SleepMs(kComPassMs);
}

void ByteDelay() {
  if (ComByteDelayMs != 0) core::SleepMs(ComByteDelayMs);
}

enum class TWaitSide : uint8_t { Receive, Send };

int NoProgress() { return 0; }

// The limits of a wait that runs on: receive ends after 30 s (status 5);
// while a stop goes out, a send wait in which the machine took nothing for
// kComStopTimeOutMs gives the output up; a send wait asks every 10 minutes
// whether to give up (status 6), and a no starts the 10 minutes again.
// True when the wait ends here.
bool WaitRunsOut(TWaitSide side, uint32_t& start, uint32_t still) {
  const uint32_t elapsed = core::TickCountMs() - start;
  if (side == TWaitSide::Receive) {
    if (elapsed <= uint32_t(kComDataTimeOutMs)) return false;
    SerialStatus = kSerialTimeOut;
    return true;
  }
  if (stop == TStop::Requested && still > uint32_t(kComStopTimeOutMs)) {
    // The machine takes nothing of the stop: it cannot be reached.
    GiveUpOutput();
    if (SerialStatus == 0) SerialStatus = kSerialEscape;
    return true;
  }
  if (elapsed <= uint32_t(kComQuestionMs)) return false;
  const std::string question = core::LanguageText(kTextWaiting, -core::kTextColumns) + "\r\n" +
                               core::LanguageText(kTextCancelWork, -core::kTextColumns);
  if (core::AskYesNo(question)) {
    SerialStatus = kSerialGaveUp;
    GiveUpOutput();
    return true;
  }
  start = core::TickCountMs();
  return false;
}

// The wait of both sides: nothing while `holds` is false; the notice after
// ComNoticeDelayMs, then Esc (or a close request) with its question, taken
// even in the pass in which the wait would end (the user asked while it
// waited). `progress` changes while the machine takes bytes.
template <typename Holds, typename Progress = int (*)()>
void WaitWhile(TWaitSide side, Holds holds, Progress progress = NoProgress) {
  if (!holds()) return;
  if (side == TWaitSide::Send && stop == TStop::GivenUp) {
    // The output was given up: nothing is waited for again.
    if (SerialStatus == 0) SerialStatus = kSerialEscape;
    return;
  }
  uint32_t start = core::TickCountMs(), moved = start;
  int seen = progress();
  bool notice = false;
  for (;;) {
    Pass(side == TWaitSide::Receive);
    if (notice && UserStopsComWait()) {
      TakeUserStop();
      SerialStatus = kSerialEscape;
      break;
    }
    if (!holds()) break;
    const uint32_t now = core::TickCountMs();
    if (const int p = progress(); p != seen) seen = p, moved = now;
    if (WaitRunsOut(side, start, now - moved)) break;
    if (!notice && now - start > uint32_t(ComNoticeDelayMs)) {
      const std::string reason = side == TWaitSide::Receive ? ComWaitReason : std::string();
      ShowComWaitNotice(core::LanguageText(kTextWaiting, -core::kTextColumns) + (reason.empty() ? "" : " " + reason));
      core::ClearKeyBuffer();
      notice = true;
    }
  }
  if (!notice) return;
  ui::ClearInfoArea();
  if (side == TWaitSide::Send && core::IoErrorCode == 0) core::IoErrorCode = -1;
}

// Output the device will not take now: the handshake holds it, or its
// buffer is full (a stalled device). A device that is gone holds nothing:
// the next write finds out.
bool OutputCannotGo() {
  if (ComOutputBlocked()) return true;
  return platform::WaitSerial(ComHandle, true, 0) == SerialIo::WouldBlock;
}

// Inside a command whose first bytes went out, a stop does not end the
// writing: the machine would read the stop glued to half a command.
bool FinishingCommand() { return commandBegun && stop == TStop::Requested; }

// Whether a write may go on with this status.
bool MayWrite() { return stop != TStop::GivenUp && (SerialStatus == 0 || FinishingCommand()); }

bool ValidParity(char parity) { return parity == ' ' || parity == 'E' || parity == 'N' || parity == 'O'; }

}  // namespace

const std::string& LastComWaitNotice() { return lastWaitNotice; }

void NoteComWaitNotice(const std::string& notice) {
  lastWaitNotice = notice;
  if (ComWaitHook != nullptr) ComWaitHook();
}

void ShowComWaitNotice(const std::string& notice) {
  const int16_t what = stop == TStop::Requested ? kTextEscGivesUpStop : kTextEscStops;
  lastWaitHint = core::LanguageText(what, -core::kTextColumns);
  // One line: the info area has no second one free of the drawing.
  ui::WriteInfoLine(-1, notice + "  " + lastWaitHint, kNoticeBackground, kNoticeText);
  NoteComWaitNotice(notice);
}

const std::string& LastComWaitHint() { return lastWaitHint; }

bool UserStopsComWait() { return ui::CheckEscOrCloseCancel(); }

bool ComStopRequested() { return stop == TStop::Requested; }

void RequestComStop() { TakeUserStop(); }

void NoteComStopUnderway() {
  if (ComPortOpen && stop == TStop::None) stop = TStop::Requested;
}

void ResumeComForStop() {
  if (stop == TStop::Requested && (SerialStatus == kSerialEscape || SerialStatus == kSerialNoByte)) SerialStatus = 0;
}

bool ComOutputGivenUp() { return stop == TStop::GivenUp; }

bool ComStopLost() { return stopLost; }

void ForgetComStopLost() { stopLost = false; }

std::string SerialConfigPath() { return core::FolderJoin(core::WorkFolder, platform::kConfigFileName); }

void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits, uint8_t handshake,
                 uint8_t delay) {
  if (ComPortOpen) CloseHandle();
  stop = TStop::None;
  stopLost = false;
  bytesSent = 0;
  SerialStatus = kSerialNoPort;
  if (port == 0) return;  // the machine has no port
  int err = 0;
  const int fd = platform::OpenSerialDevice(platform::SerialDevicePath(port, SerialConfigPath()), err);
  if (fd < 0) return;
  ComHandle = fd;
  ComPortOpen = 1;
  SerialStatus = kSerialBadSettings;
  ComByteDelayMs = delay;
  if (!platform::ReadSerialLineState(fd, SavedComState)) {
    CloseComPort();  // no line settings at all: not a serial device
    return;
  }
  if (!ValidParity(parity) || (stopBits != 1 && stopBits != 2)) return;
  ComHandshake = handshake;
  const platform::SerialSettings settings{baud, parity, stopBits, dataBits, handshake == kHandshakeXonXoff};
  if (!platform::ConfigureSerialLine(fd, settings, err)) {
    CloseComPort();
    return;
  }
  // Stale input goes; output never does: what the last connection sent may
  // still be on its way (a pseudo-terminal's flush reaches the far end).
  platform::DiscardSerialInput(fd);
  platform::RaiseSerialDtrRts(fd);
  SerialStatus = kSerialOk;
}

void CloseComPort() {
  if (!ComPortOpen) return;
  PurgeComAll();
  CloseHandle();
}

bool RestoreComState() { return ComPortOpen && platform::ApplySerialLineState(ComHandle, SavedComState); }

uint16_t ComBytesWaiting() {
  if (!ComPortOpen) return 0;
  const int n = platform::SerialBytesWaiting(ComHandle);
  return n > 0 ? uint16_t(n & 0xFFFF) : 0;
}

void WaitComData() {
  WaitWhile(TWaitSide::Receive, [] {
    if (ComBytesWaiting() > 0) return false;
    if (!PortGone()) return true;
    NotePortGone();
    return false;
  });
}

uint8_t ReadComRaw() {
  uint8_t b = kBlank;
  if (!ComPortOpen) return b;
  if (platform::ReadSerialByte(ComHandle, b) == SerialIo::Gone) {
    NotePortGone();
    return kBlank;
  }
  return b;
}

uint8_t ReadComByte() {
  if (!ComPortOpen) {
    SerialStatus = kSerialNoPort;
    return kBlank;
  }
  WaitComData();
  return SerialStatus != 0 ? kBlank : ReadComRaw();
}

namespace {

// The polling reads: a waiting byte is read at once; `more` tells after
// each pass whether to go on (false: its status is set); a device that is
// gone gives status 8.
template <typename More>
uint8_t PollForByte(uint8_t none, More more) {
  for (;;) {
    if (ComBytesWaiting() > 0) return ReadComRaw();
    if (PortGone()) {
      NotePortGone();
      return none;
    }
    if (!more()) return none;
  }
}

}  // namespace

uint8_t ReadComByteBrief() {
  if (!ComPortOpen) {
    SerialStatus = kSerialNoPort;
    return 0;
  }
  const uint32_t start = core::TickCountMs();
  return PollForByte(0, [start] {
    Pass(true);
    if (core::TickCountMs() - start <= uint32_t(kComBriefTimeOutMs)) return true;
    if (ComBytesWaiting() > 0) return true;  // came with the last step: taken on the next look
    SerialStatus = kSerialTimeOut;
    return false;
  });
}

uint8_t WaitComByte() {
  if (!ComPortOpen) {
    SerialStatus = kSerialNoPort;
    return kBlank;
  }
  return PollForByte(kBlank, [] {
    if (UserStopsComWait()) {
      TakeUserStop();
      SerialStatus = kSerialNoByte;
      return false;
    }
    Pass(true);
    return true;
  });
}

uint8_t ReadComByteTimeout(int32_t ms) {
  if (!ComPortOpen) {
    SerialStatus = kSerialNoPort;
    return kBlank;
  }
  const uint32_t start = core::TickCountMs();
  return PollForByte(kBlank, [start, ms] {
    if (int64_t(core::TickCountMs() - start) > int64_t(ms)) {
      SerialStatus = kSerialNoByte;
      return false;
    }
    Pass(true);
    return true;
  });
}

bool ComOutputBlocked() {
  if (!ComPortOpen || ComHandshake == kHandshakeOff) return false;
  if (ComHandshake == kHandshakeXonXoff) {
    // Output held by an XOFF: the device takes nothing and never says it could.
    return platform::WaitSerial(ComHandle, true, 0) == SerialIo::WouldBlock;
  }
  bool cts = true, dsr = true;
  const bool lines = SerialModemLinesHook ? SerialModemLinesHook(cts, dsr)
                                          : platform::ReadSerialModemLines(ComHandle, cts, dsr);
  if (!lines) return false;
  return ComHandshake == kHandshakeRtsCts ? !cts : !dsr;
}

void WaitComHandshake() { WaitWhile(TWaitSide::Send, ComOutputBlocked); }

namespace {

// WriteComRaw: true when the byte was written.
bool PutByte(uint8_t b) {
  if (!ComPortOpen) return false;
  for (;;) {
    if (stop == TStop::GivenUp) {
      if (SerialStatus == 0) SerialStatus = kSerialEscape;
      return false;
    }
    const SerialIo r = platform::WriteSerialByte(ComHandle, b);
    if (r == SerialIo::Done) {
      ++bytesSent;
      commandBegun = commandOpen;
      return true;
    }
    if (r == SerialIo::Gone) {
      NotePortGone();
      return false;
    }
    if (!MayWrite()) return false;
    // A device that takes nothing while its lines say go (a stalled
    // machine) is waited for like a held handshake, never spun on.
    WaitWhile(TWaitSide::Send, OutputCannotGo);
    if (SerialStatus == kSerialNoPort || !MayWrite()) return false;
  }
}

}  // namespace

void WriteComRaw(uint8_t b) { PutByte(b); }

void WriteComByte(uint8_t b) {
  ByteDelay();
  WaitComHandshake();
  if (SerialStatus == 0) WriteComRaw(b);
}

void SendComByte(uint8_t b) {
  ByteDelay();
  WaitComHandshake();
  WriteComRaw(b);
}

bool SendComCommand(std::string_view bytes) {
  if (stop == TStop::GivenUp && SerialStatus == 0) SerialStatus = kSerialEscape;
  if (SerialStatus != 0) return false;
  commandOpen = true, commandBegun = false;
  size_t sent = 0;
  for (const char c : bytes) {
    if (!MayWrite()) break;
    ByteDelay();
    WaitComHandshake();
    if (SerialStatus == kSerialNoPort || !MayWrite() || !PutByte(uint8_t(c))) break;
    ++sent;
  }
  commandOpen = commandBegun = false;
  return ComPortOpen != 0 && sent == bytes.size();
}

bool WriteComString(const std::string& s, uint8_t terminator) {
  std::string all = s + char(terminator);
  if (all.size() > kLongestString) all.resize(kLongestString);
  return SendComCommand(all);
}

bool ComPortReadyToSend() {
  ByteDelay();
  WaitComHandshake();
  return SerialStatus == 0;
}

void PurgeComAll() {
  if (!ComPortOpen) return;
  // What went out whole goes on to the machine: after a stop too, so that
  // no command reaches it cut in half, and while a stop goes out the machine
  // must keep taking it.
  const auto unsent = [] { return platform::SerialBytesUnsent(ComHandle) > 0 && !PortGone(); };
  const auto left = [] { return platform::SerialBytesUnsent(ComHandle); };
  if (stop != TStop::GivenUp) WaitWhile(TWaitSide::Send, unsent, left);
  // An Esc in that wait asked for the stop: what is queued goes on as the
  // stop does (bounded, a second Esc gives it up), never left to the close
  // of the device, which would wait for it unasked.
  if (stop == TStop::Requested) WaitWhile(TWaitSide::Send, unsent, left);
  if (stop == TStop::GivenUp) platform::DiscardSerialAll(ComHandle);
  else platform::DiscardSerialInput(ComHandle);
}

void PurgeComReceive() {
  if (ComPortOpen) platform::DiscardSerialInput(ComHandle);
}

void ResetSerialPortState() {
  if (ComPortOpen) CloseHandle();
  MarkClosed();
  stopLost = false;
  bytesSent = 0;
  ComHandshake = 0;
  ComByteDelayMs = 0;
  SavedComState = {};
  SerialStatus = 0;
  ComNoticeDelayMs = kComNoticeDelayMs;
  SerialPumpHook = nullptr;
  SerialModemLinesHook = nullptr;
  ComWaitHook = nullptr;
  ComWaitReason.clear();
  lastWaitNotice.clear();
  lastWaitHint.clear();
}

}  // namespace machine
