/*
 * Maps port numbers to device paths, opens a port under an exclusive lock, and configures it in
 * three steps: ReadSerialLineState fills the opaque record, BuildSerialLineState rewrites it from
 * the settings (it refuses a record that was never read), and ApplySerialLineState writes it back.
 * Speeds with no termios constant are set afterwards through SetAnySerialSpeed. The byte I/O and
 * the waits fold errno into the three SerialIo results.
 */
#include "platform/serial.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/config.hpp"
#include "platform/files.hpp"

namespace platform {
namespace {

// A platform whose termios is larger than the opaque array fails to compile instead of overrunning
// it.
static_assert(sizeof(termios) <= sizeof(SerialLineState::bytes));

termios TermiosOf(const SerialLineState& s) {
  termios t;
  std::memcpy(&t, s.bytes.data(), sizeof t);
  return t;
}

void StoreTermios(const termios& t, SerialLineState& s) {
  // Zeroing first leaves the bytes past the record zero rather than stale from an earlier state.
  s.bytes.fill(0);
  std::memcpy(s.bytes.data(), &t, sizeof t);
  s.valid = true;
}

// The termios constant of a standard speed; B0 when there is none.
speed_t SpeedConstant(int32_t baud) {
  struct Pair {
    int32_t baud;
    speed_t code;
  };
  static constexpr Pair kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                                     {150, B150},       {200, B200},       {300, B300},       {600, B600},
                                     {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                                     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                                     {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  // For example, 9600 gives B9600, while 250000 has no entry and gives B0, so ConfigureSerialLine
  // sets that speed by SetAnySerialSpeed.
  for (const Pair& p : kSpeeds)
    if (p.baud == baud) return p.code;
  return B0;
}

tcflag_t CharacterSize(uint8_t dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    // Any other value, such as 9, becomes CS8.
    default: return CS8;
  }
}

tcflag_t ParityFlags(char parity) {
  switch (parity) {
    case 'E': return PARENB;
    case 'O': return PARENB | PARODD;
    // PARENB with CMSPAR but without PARODD gives space parity; 'N' and unknown characters fall to
    // no parity.
    case ' ': return PARENB | CMSPAR;  // parity bit always 0
    default: return 0;
  }
}

// EINTR counts as WouldBlock so the caller just tries again; every other errno counts as a lost
// device.
SerialIo FailureKind(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR ? SerialIo::WouldBlock : SerialIo::Gone; }

}  // namespace

std::string DefaultSerialDevicePath(int port) {
  if (port <= 0) return {};
  // Port 3 gives /dev/ttyS2, port 5 gives /dev/ttyUSB0 and port 7 gives /dev/ttyUSB2.
  if (port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
  return "/dev/ttyUSB" + std::to_string(port - 5);
}

std::string SerialDevicePath(int port, const std::string& configPath) {
  if (port <= 0) return {};
  const auto mapped = ConfigValue(configPath, kSerialPortsSection, "COM" + std::to_string(port));
  // An empty entry such as "COM2=" falls back to the default path.
  return mapped && !mapped->empty() ? *mapped : DefaultSerialDevicePath(port);
}

int OpenSerialDevice(const std::string& path, int& err) {
  err = 0;
  const int fd = open(OsPath(path).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  // TIOCEXCL alone is not enough: root may open an exclusive tty anyway.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A non-blocking flock fails with EWOULDBLOCK when another holder has the port; it is reported
    // as EBUSY.
    err = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    return -1;
  }
  (void)ioctl(fd, TIOCEXCL);
  return fd;
}

void CloseSerialDevice(int fd) {
  if (fd < 0) return;
  // The flag stays with the tty while any other descriptor keeps it open.
  (void)ioctl(fd, TIOCNXCL);
  close(fd);
}

bool ReadSerialLineState(int fd, SerialLineState& state) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  StoreTermios(t, state);
  return true;
}

bool ApplySerialLineState(int fd, const SerialLineState& state) {
  if (!state.valid) return false;
  const termios t = TermiosOf(state);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool BuildSerialLineState(const SerialSettings& s, SerialLineState& state) {
  if (!state.valid) return false;
  termios t = TermiosOf(state);
  // cfmakeraw runs before the masks, so the flags kept from the device's earlier state are cleared
  // before the settings go on.
  cfmakeraw(&t);
  t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNPAR);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CLOCAL | CREAD | CharacterSize(s.dataBits) | ParityFlags(s.parity);
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  if (s.xonXoff) t.c_iflag |= IXON | IXOFF;
  t.c_cc[VSTART] = kSerialXon;
  t.c_cc[VSTOP] = kSerialXoff;
  // With VMIN and VTIME at 0, a read returns at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = SpeedConstant(s.baud);
  // With B0 the speed read from the device stays in the record.
  if (speed != B0) cfsetspeed(&t, speed);
  StoreTermios(t, state);
  return true;
}

bool ConfigureSerialLine(int fd, const SerialSettings& settings, int& err) {
  err = 0;
  SerialLineState state;
  if (!ReadSerialLineState(fd, state) || !BuildSerialLineState(settings, state) ||
      !ApplySerialLineState(fd, state)) {
    // Falls back to EINVAL so that a failure never reports err 0.
    err = errno != 0 ? errno : EINVAL;
    return false;
  }
  // This runs after tcsetattr so the record applied above cannot overwrite the custom speed.
  if (SpeedConstant(settings.baud) == B0 && !SetAnySerialSpeed(fd, settings.baud)) {
    err = errno != 0 ? errno : EINVAL;
    return false;
  }
  return true;
}

SerialIo WriteSerialByte(int fd, uint8_t b) {
  const ssize_t n = write(fd, &b, 1);
  if (n == 1) return SerialIo::Done;
  return n == 0 ? SerialIo::WouldBlock : FailureKind(errno);
}

SerialIo ReadSerialByte(int fd, uint8_t& b) {
  const ssize_t n = read(fd, &b, 1);
  if (n == 1) return SerialIo::Done;
  // Unlike a write, a read of 0 bytes means end of file, which is treated as a hang-up.
  return n == 0 ? SerialIo::Gone : FailureKind(errno);
}

SerialIo WaitSerial(int fd, bool write, int ms) {
  pollfd p{fd, short(write ? POLLOUT : POLLIN), 0};
  const int n = poll(&p, 1, ms);
  if (n < 0) return FailureKind(errno);
  // Hang-up and error flags win even when poll reported readiness.
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return SerialIo::Gone;
  return n > 0 ? SerialIo::Done : SerialIo::WouldBlock;
}

int SerialBytesWaiting(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

int SerialBytesUnsent(int fd) {
  int n = 0;
  // Unlike SerialBytesWaiting, a failed query reads as nothing unsent rather than -1.
  return ioctl(fd, TIOCOUTQ, &n) == 0 ? n : 0;
}

void DiscardSerialInput(int fd) { (void)tcflush(fd, TCIFLUSH); }

void DiscardSerialAll(int fd) { (void)tcflush(fd, TCIOFLUSH); }

bool ReadSerialModemLines(int fd, bool& cts, bool& dsr) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return false;
  cts = (lines & TIOCM_CTS) != 0;
  dsr = (lines & TIOCM_DSR) != 0;
  return true;
}

void RaiseSerialDtrRts(int fd) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIS, &lines);
}

}  // namespace platform
