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
void (*ComWaitHook)() = nullptr;
std::string ComWaitReason;

namespace {

bool outputGivenUp = false;
std::string lastWaitNotice;

constexpr int16_t kTextWaiting = 759;
constexpr int16_t kTextCancelWork = 29;
constexpr int16_t kNoticeBackground = 261;
constexpr int16_t kNoticeText = 12;
constexpr uint8_t kBlank = 32;
constexpr size_t kLongestString = 255;

using platform::SerialIo;

void MarkClosed() {
  ComPortOpen = 0;
  ComHandle = -1;
  outputGivenUp = false;
}

void CloseHandle() {
  platform::CloseSerialDevice(ComHandle);
  MarkClosed();
}

bool PortGone() { return platform::WaitSerial(ComHandle, false, 0) == SerialIo::Gone; }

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

// The wait of both sides: nothing while `holds` is false; the notice after
// ComNoticeDelayMs, then Esc; receive ends after 30 s with status 5, send
// asks every 10 minutes whether to give up (status 6).
template <typename Holds>
void WaitWhile(TWaitSide side, Holds holds) {
  if (!holds()) return;
  if (side == TWaitSide::Send && outputGivenUp) {
    // The user has given up on this machine's input once: a closing
    // command it does not take now is dropped, not waited for again.
    if (SerialStatus == 0) SerialStatus = kSerialEscape;
    return;
  }
  uint32_t start = core::TickCountMs();
  bool notice = false;
  for (;;) {
    Pass(side == TWaitSide::Receive);
    if (!holds()) break;
    const uint32_t elapsed = core::TickCountMs() - start;
    if (side == TWaitSide::Receive && elapsed > uint32_t(kComDataTimeOutMs)) {
      SerialStatus = kSerialTimeOut;
      break;
    }
    if (side == TWaitSide::Send && elapsed > uint32_t(kComQuestionMs)) {
      const std::string question = core::LanguageText(kTextWaiting, -core::kTextColumns) + "\r\n" +
                                   core::LanguageText(kTextCancelWork, -core::kTextColumns);
      if (core::AskYesNo(question)) {
        SerialStatus = kSerialGaveUp;
        outputGivenUp = true;
        break;
      }
      start = core::TickCountMs();
    } else if (elapsed > uint32_t(ComNoticeDelayMs) && !notice) {
      const std::string reason = side == TWaitSide::Receive ? ComWaitReason : std::string();
      const std::string text = core::LanguageText(kTextWaiting, -core::kTextColumns) + (reason.empty() ? "" : " " + reason);
      ui::WriteInfoLine(-1, text, kNoticeBackground, kNoticeText);
      NoteComWaitNotice(text);
      core::ClearKeyBuffer();
      notice = true;
    }
    if (notice && ui::CheckEscCancel()) {
      SerialStatus = kSerialEscape;
      if (side == TWaitSide::Send) outputGivenUp = true;
      break;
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

bool ValidParity(char parity) { return parity == ' ' || parity == 'E' || parity == 'N' || parity == 'O'; }

}  // namespace

const std::string& LastComWaitNotice() { return lastWaitNotice; }

void NoteComWaitNotice(const std::string& notice) {
  lastWaitNotice = notice;
  if (ComWaitHook != nullptr) ComWaitHook();
}

bool ComOutputGivenUp() { return outputGivenUp; }

std::string SerialConfigPath() { return core::FolderJoin(core::WorkFolder, platform::kConfigFileName); }

void OpenComPort(uint8_t port, int32_t baud, char parity, uint8_t stopBits, uint8_t dataBits, uint8_t handshake,
                 uint8_t delay) {
  if (ComPortOpen) CloseHandle();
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
    SerialStatus = kSerialNoPort;
    return false;
  });
}

uint8_t ReadComRaw() {
  uint8_t b = kBlank;
  if (!ComPortOpen) return b;
  if (platform::ReadSerialByte(ComHandle, b) == SerialIo::Gone) {
    SerialStatus = kSerialNoPort;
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
      SerialStatus = kSerialNoPort;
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
  for (;;) {
    if (ui::CheckEscCancel()) {
      SerialStatus = kSerialNoByte;
      return kBlank;
    }
    if (ComBytesWaiting() > 0) return ReadComRaw();
    if (PortGone()) {
      SerialStatus = kSerialNoPort;
      return kBlank;
    }
    Pass(true);
  }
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
  if (!platform::ReadSerialModemLines(ComHandle, cts, dsr)) return false;
  return ComHandshake == kHandshakeRtsCts ? !cts : !dsr;
}

void WaitComHandshake() { WaitWhile(TWaitSide::Send, ComOutputBlocked); }

void WriteComRaw(uint8_t b) {
  if (!ComPortOpen) return;
  for (;;) {
    const SerialIo r = platform::WriteSerialByte(ComHandle, b);
    if (r == SerialIo::Done) return;
    if (r == SerialIo::Gone) {
      SerialStatus = kSerialNoPort;
      return;
    }
    if (SerialStatus != 0) return;
    // A device that takes nothing while its lines say go (a stalled
    // machine) is waited for like a held handshake, never spun on.
    WaitWhile(TWaitSide::Send, OutputCannotGo);
    if (SerialStatus != 0) return;
  }
}

void WriteComByte(uint8_t b) {
  ByteDelay();
  WaitComHandshake();
  if (SerialStatus == 0) WriteComRaw(b);
}

void SendComByte(uint8_t b) {
  ByteDelay();
  while (ComOutputBlocked() && !outputGivenUp) {
    if (ui::CheckEscCancel()) {
      SerialStatus = kSerialEscape;
      break;
    }
    Pass(false);
  }
  WriteComRaw(b);
}

void WriteComString(const std::string& s, uint8_t terminator) {
  std::string all = s + char(terminator);
  if (all.size() > kLongestString) all.resize(kLongestString);
  for (const char c : all) {
    ByteDelay();
    WaitComHandshake();
    if (SerialStatus == 0) WriteComRaw(uint8_t(c));
  }
}

bool ComPortReadyToSend() {
  ByteDelay();
  WaitComHandshake();
  return SerialStatus == 0;
}

void PurgeComAll() {
  if (!ComPortOpen) return;
  // After the user's abort the output is not waited for again.
  const bool aborted = SerialStatus == kSerialNoByte || SerialStatus == kSerialEscape || outputGivenUp;
  if (!aborted) WaitWhile(TWaitSide::Send, [] { return platform::SerialBytesUnsent(ComHandle) > 0 && !PortGone(); });
  if (aborted || SerialStatus == kSerialNoByte || SerialStatus == kSerialEscape) {
    platform::DiscardSerialAll(ComHandle);
  } else {
    platform::DiscardSerialInput(ComHandle);
  }
}

void PurgeComReceive() {
  if (ComPortOpen) platform::DiscardSerialInput(ComHandle);
}

void ResetSerialPortState() {
  if (ComPortOpen) CloseHandle();
  MarkClosed();
  ComHandshake = 0;
  ComByteDelayMs = 0;
  SavedComState = {};
  SerialStatus = 0;
  ComNoticeDelayMs = kComNoticeDelayMs;
  SerialPumpHook = nullptr;
  ComWaitHook = nullptr;
  ComWaitReason.clear();
  lastWaitNotice.clear();
}

}  // namespace machine
