// The port map of the config file, and the line record built for a device
// from the settings (a pseudo-terminal keeps only part of it, so the record
// itself is the judge of character size and parity).
#include "platform/serial.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// A user's config file: CR LF or LF endings, padded and any-case section names, comment lines
// starting with ';' or '#', and lines that have no '=' or no key, which are skipped.
TEST(Config, LinesSectionsAndCommentsAsAUserWritesThem) {
  const auto entries = ParseConfigText(
      "; ports of this workshop\r\n"
      "top=1\n"
      "[ Ports ]\r\n"
      "  com1 = /dev/ttyUSB3  \r\n"
      "# COM2=/dev/ttyS9\n"
      "=nameless\n"
      "COM2\n"
      "[other]\n"
      "COM1=/dev/elsewhere\n"
      "[ports]\n"
      "COM3=/dev/a=b\n"
      "COM3=/dev/last");
  // A key above the first section header is found under the empty section name.
  EXPECT_EQ(FindConfigValue(entries, "", "top"), "1");
  EXPECT_EQ(FindConfigValue(entries, "ports", "COM1"), "/dev/ttyUSB3");
  EXPECT_EQ(FindConfigValue(entries, "ports", "COM2"), std::nullopt);
  // The section name matches regardless of case, and of two COM3 lines the later one wins.
  EXPECT_EQ(FindConfigValue(entries, "PORTS", "COM3"), "/dev/last");
  // Keys also match regardless of case, and a key in another section stays apart from the one
  // under ports.
  EXPECT_EQ(FindConfigValue(entries, "other", "com1"), "/dev/elsewhere");
  EXPECT_EQ(FindConfigValue(entries, "ports", "COM4"), std::nullopt);
  // A line longer than the limit keeps only its first part.
  const std::string longLine = "[ports]\nCOM5=" + std::string(2 * kConfigLineBytes, 'x') + "\n";
  // The five characters of "COM5=" count against the line limit, so the value keeps
  // kConfigLineBytes - 5 of its characters.
  EXPECT_EQ(FindConfigValue(ParseConfigText(longLine), "ports", "COM5")->size(), kConfigLineBytes - 5);
}

// With no file, port 0 gives no device, ports 1 to 4 give /dev/ttyS(port - 1) and from 5 up
// /dev/ttyUSB(port - 5); for example, port 7 gives ttyUSB2.
TEST(Config, PortNumbersBecomeDevices) {
  // The process id in the folder name keeps concurrent test runs apart.
  const std::string folder = (fs::temp_directory_path() / ("holvane_config_" + std::to_string(getpid()))).string();
  fs::create_directories(folder);
  const std::string ini = folder + "/" + kConfigFileName;
  struct Case {
    int port;
    const char* device;
  };
  for (const Case c : {Case{0, ""}, Case{1, "/dev/ttyS0"}, Case{4, "/dev/ttyS3"}, Case{5, "/dev/ttyUSB0"},
                       Case{7, "/dev/ttyUSB2"}}) {
    EXPECT_EQ(SerialDevicePath(c.port, ini), c.device) << "no file: port " << c.port;
  }
  std::ofstream(ini) << "[ports]\nCOM2=/dev/pts/77\nCOM3=\n";
  EXPECT_EQ(SerialDevicePath(2, ini), "/dev/pts/77");
  EXPECT_EQ(SerialDevicePath(3, ini), "/dev/ttyS2") << "an empty entry keeps the default";
  EXPECT_EQ(SerialDevicePath(1, ini), "/dev/ttyS0");
  EXPECT_EQ(ConfigValue(folder, "ports", "COM2"), std::nullopt) << "a folder is no config file";
  fs::remove_all(folder);
}

// A fresh pseudo-terminal supplies a real base record, which the settings then rewrite; only the
// built bytes are returned, never re-read from the device.
termios Built(const SerialSettings& s) {
  int master = -1, slave = -1;
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  SerialLineState state;
  EXPECT_TRUE(ReadSerialLineState(slave, state));
  EXPECT_TRUE(BuildSerialLineState(s, state));
  close(master);
  close(slave);
  termios t;
  std::memcpy(&t, state.bytes.data(), sizeof t);
  return t;
}

TEST(SerialLine, TheSettingsBuildTheLineRecord) {
  struct Case {
    SerialSettings settings;
    speed_t speed;
    tcflag_t size, parity;
    bool twoStops, xonXoff;
  };
  // By these rows the settings run baud, parity letter, stop bits, data bits and software flow; a
  // blank parity gives PARENB with CMSPAR but no PARODD.
  const Case cases[] = {
      {{19200, 'O', 2, 7, true}, B19200, CS7, PARENB | PARODD, true, true},
      {{9600, 'E', 1, 8, false}, B9600, CS8, PARENB, false, false},
      {{57600, 'N', 1, 8, false}, B57600, CS8, 0, false, false},
      {{1200, ' ', 2, 8, true}, B1200, CS8, PARENB | CMSPAR, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.baud);
    const termios t = Built(c.settings);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
    EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonXoff);
    // With software flow off, neither IXON nor IXOFF may be left set.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF) & (c.xonXoff ? 0 : (IXON | IXOFF)), 0u);
    // The line is always local and readable, with no hardware flow control.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | CRTSCTS), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(t.c_cc[VSTART], kSerialXon);
    EXPECT_EQ(t.c_cc[VSTOP], kSerialXoff);
    // Raw mode: no line editing, echo, signal keys or output processing.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  SerialLineState none;
  // Default settings build no record.
  EXPECT_FALSE(BuildSerialLineState({}, none));
}

}  // namespace
