#pragma once
// Serial devices on termios. The program knows its ports by number, "COM1"
// and on; the number becomes a device path through the "[ports]" section of
// the config file ("COM1=/dev/ttyUSB0"), or by default COM1..COM4 ->
// /dev/ttyS0..3 and COM5 on -> /dev/ttyUSB0 on. Above this layer nothing
// sees termios: the line state travels as opaque bytes, results as small
// enums, errors as errno numbers. Every descriptor here is non-blocking;
// the waiting (with its clock and its Esc) belongs to the caller.
#include <array>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr uint8_t kSerialXon = 17;
inline constexpr uint8_t kSerialXoff = 19;
// The receive-queue marks at which a Windows driver sends XON and XOFF. The
// kernel's line discipline keeps marks of its own and cannot be told others;
// the numbers stay as the documented intent of handshake 3.
inline constexpr int kSerialXonLimit = 512;
inline constexpr int kSerialXoffLimit = 768;

inline constexpr const char* kSerialPortsSection = "ports";

// The device of port n: the config file's entry "COMn", else the default.
std::string SerialDevicePath(int port, const std::string& configPath);
std::string DefaultSerialDevicePath(int port);  // "" for port 0 or below

struct SerialSettings {
  int32_t baud = 9600;
  char parity = 'N';     // 'E', 'O', 'N', ' ' space parity; checked by the caller
  uint8_t stopBits = 1;  // 1 or 2; checked by the caller
  uint8_t dataBits = 8;  // 7 or 8 (5 and 6 pass through, anything else is 8)
  bool xonXoff = false;  // software flow control of output and input
};

// A line state (the termios record) held as bytes.
struct SerialLineState {
  std::array<uint8_t, 64> bytes{};
  bool valid = false;  // read from a device
};

// Opens the device for reading and writing, non-blocking, never as the
// controlling terminal, and takes the port for this process: an exclusive
// flock (a port another program holds gives EBUSY) and TIOCEXCL. -1 and err
// when it cannot be had.
int OpenSerialDevice(const std::string& path, int& err);
// Gives up the port (exclusive mode off, so the next open can have it).
void CloseSerialDevice(int fd);

bool ReadSerialLineState(int fd, SerialLineState& state);
bool ApplySerialLineState(int fd, const SerialLineState& state);
// The settings onto a line state read from a device: raw bytes, receiver on,
// modem lines ignored, no hardware flow control. False when the state holds
// no record. Speeds without a termios constant are set by ConfigureSerialLine.
bool BuildSerialLineState(const SerialSettings& settings, SerialLineState& state);
// Reads the line state, builds the settings onto it and applies it; false
// (with err) when the device refuses.
bool ConfigureSerialLine(int fd, const SerialSettings& settings, int& err);
// Any speed by termios2/BOTHER (serial_speed.cpp); false when refused.
bool SetAnySerialSpeed(int fd, int32_t baud);

enum class SerialIo : uint8_t { Done, WouldBlock, Gone };

// One byte each. Gone: the device hung up or vanished (EIO, ENXIO, a read
// of 0 bytes, POLLHUP); WouldBlock: nothing taken or nothing there now.
SerialIo WriteSerialByte(int fd, uint8_t b);
SerialIo ReadSerialByte(int fd, uint8_t& b);
// Waits up to ms milliseconds (0: a look) until the device can be read
// (write false) or written (write true): Done when it can, WouldBlock on
// time-out, Gone on a hang-up or error.
SerialIo WaitSerial(int fd, bool write, int ms);
// Bytes in the receive queue (FIONREAD); -1 when the device cannot tell.
int SerialBytesWaiting(int fd);
// Bytes written but not yet sent (TIOCOUTQ); 0 when the device cannot tell.
int SerialBytesUnsent(int fd);
void DiscardSerialInput(int fd);  // tcflush TCIFLUSH
void DiscardSerialAll(int fd);    // tcflush TCIOFLUSH: unsent output is lost
// CTS and DSR; false when the device has no modem lines (a pseudo-terminal).
bool ReadSerialModemLines(int fd, bool& cts, bool& dsr);
// DTR and RTS on; a device without modem lines is left as it is.
void RaiseSerialDtrRts(int fd);

}  // namespace platform
