// The serial port against a simulated machine on a pseudo-terminal: opening
// and the line settings, reads and writes on the virtual clock, the
// handshake waits with their notice, Esc and question, and the faults of a
// purge that threw output away and of a stalled device that was spun on.
#include "machine/serial_port.hpp"

#include <sys/file.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/main_window.hpp"
#include "machine_fixture.hpp"
#include "pty_peer.hpp"

namespace {

using machine_test::MachineFixture;
using machine_test::PtyPeer;
namespace m = machine;

class SerialPort : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    peer_.Attach();
    peer_.MapAsPort(folder, 1);
  }
  static void Open(uint8_t handshake = 3, uint8_t delay = 0) { m::OpenComPort(1, 9600, 'N', 1, 8, handshake, delay); }
  static uint32_t Now() { return core::TickCountMs(); }
  // Our descriptors of the device (the peer holds one more).
  int OurDescriptorsOf(const std::string& device) const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(e.path(), ec) == device) ++n;
    }
    return n - 1;
  }
  // The clock time of the first pump at which the info line was written.
  void WatchNotice() {
    peer_.OnPump([this] {
      if ((ui::InfoAreaState & 2) && noticeAt_ == 0) noticeAt_ = Now();
    });
  }
  PtyPeer peer_;
  uint32_t noticeAt_ = 0;
};

TEST_F(SerialPort, OpeningGivesItsStatusAndOnlyASuccessResetsIt) {
  struct Case {
    const char* what;
    std::string device;  // "" the pty
    uint8_t port;
    char parity;
    uint8_t stopBits;
    bool lockElsewhere, plainOpenElsewhere;
    int16_t status;
    uint8_t open;
  };
  const Case cases[] = {
      {"missing device", "/nonexistent/ttyQ9", 1, 'N', 1, false, false, 8, 0},
      {"port 0", "", 0, 'N', 1, false, false, 8, 0},
      {"locked elsewhere", "", 1, 'N', 1, true, false, 8, 0},
      {"a plain open elsewhere", "", 1, 'N', 1, false, true, 0, 1},
      {"parity X", "", 1, 'X', 1, false, false, 7, 1},
      {"stop bits 3", "", 1, 'N', 3, false, false, 7, 1},
      {"good", "", 1, 'E', 2, false, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.device.empty()) std::ofstream(folder + "holvane.ini") << "[ports]\nCOM1=" << c.device << "\n";
    else peer_.MapAsPort(folder, 1);
    int other = -1;
    if (c.lockElsewhere || c.plainOpenElsewhere) {
      other = open(peer_.SlaveName().c_str(), O_RDWR | O_NOCTTY);
      ASSERT_GE(other, 0);
      if (c.lockElsewhere) {
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
      }
    }
    m::SerialStatus = 1000;
    m::OpenComPort(c.port, 9600, c.parity, c.stopBits, 8, 3, 0);
    EXPECT_EQ(m::SerialStatus, c.status);
    EXPECT_EQ(+m::ComPortOpen, c.open);
    EXPECT_EQ(OurDescriptorsOf(peer_.SlaveName()), int(c.open) + (other >= 0 ? 1 : 0));
    m::ResetSerialPortState();
    if (other >= 0) close(other);
  }
}

TEST_F(SerialPort, OpeningWhileOpenReplacesTheConnection) {
  Open();
  ASSERT_EQ(m::SerialStatus, 0);
  m::OpenComPort(1, 19200, 'N', 1, 8, 1, 0);
  EXPECT_EQ(m::SerialStatus, 0);
  EXPECT_EQ(OurDescriptorsOf(peer_.SlaveName()), 1);
  EXPECT_EQ(+m::ComHandshake, 1);
  m::WriteComString("A", 13);
  EXPECT_EQ(peer_.Collect(2), "A\r");
  // The port is ours: another program's lock fails.
  const int other = open(peer_.SlaveName().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

// A pseudo-terminal keeps the speed, the stop bits, the flow control and
// PARODD/CMSPAR as set, but its driver forces CS8 and clears PARENB; the
// character size and parity enable are checked on the record built for the
// device (tests/platform/serial_test.cpp).
TEST_F(SerialPort, TheLineSettingsReachTheDevice) {
  m::OpenComPort(1, 19200, 'O', 2, 7, 3, 0);
  ASSERT_EQ(m::SerialStatus, 0);
  termios t;
  ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B19200));
  EXPECT_EQ(cfgetispeed(&t), speed_t(B19200));
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CMSPAR);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
  EXPECT_EQ(t.c_cc[VSTART], 17);
  EXPECT_EQ(t.c_cc[VSTOP], 19);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  m::OpenComPort(1, 9600, ' ', 1, 8, 1, 0);
  ASSERT_EQ(m::SerialStatus, 0);
  ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &t), 0);
  EXPECT_TRUE(t.c_cflag & CMSPAR);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "handshake 1 sets no flow control in the port";

  m::OpenComPort(1, 250000, 'N', 1, 8, 3, 0);  // no termios constant: termios2
  EXPECT_EQ(m::SerialStatus, 0);
}

TEST_F(SerialPort, AClosedPortReadsNothingAndIgnoresWrites) {
  EXPECT_EQ(m::ReadComByte(), ' ');
  EXPECT_EQ(m::SerialStatus, 8);
  m::SerialStatus = 0;
  EXPECT_EQ(m::ReadComByteBrief(), 0);
  EXPECT_EQ(m::SerialStatus, 8);
  m::SerialStatus = 5;
  m::WriteComRaw('A');
  m::WriteComByte('A');
  m::SendComByte('A');
  m::WriteComString("ABC", 13);
  EXPECT_EQ(m::SerialStatus, 5);
  EXPECT_EQ(m::ComBytesWaiting(), 0);
  EXPECT_FALSE(m::ComOutputBlocked());
  EXPECT_FALSE(m::RestoreComState());
}

TEST_F(SerialPort, ReadsWithATimeLimitOnTheClock) {
  Open();
  peer_.Send("Z");
  EXPECT_EQ(m::ReadComByteTimeout(0), 'Z');
  EXPECT_EQ(m::SerialStatus, 0);
  const uint32_t start = Now();
  EXPECT_EQ(m::ReadComByteTimeout(0), ' ');
  EXPECT_EQ(m::SerialStatus, 9);
  EXPECT_GT(Now(), start);

  Open();
  const uint32_t briefStart = Now();
  EXPECT_EQ(m::ReadComByteBrief(), 0);
  EXPECT_EQ(m::SerialStatus, 5);
  EXPECT_GE(Now() - briefStart, 500u);
  EXPECT_LT(Now() - briefStart, 520u);
}

TEST_F(SerialPort, ASilentMachineShowsTheNoticeAndTimesOut) {
  Open();
  WatchNotice();
  const uint32_t start = Now();
  EXPECT_EQ(m::ReadComByte(), ' ');
  EXPECT_EQ(m::SerialStatus, 5);
  EXPECT_GT(Now() - start, 30000u);
  EXPECT_LT(Now() - start, 30100u);
  EXPECT_GT(noticeAt_ - start, 2000u);
  EXPECT_LT(noticeAt_ - start, 2050u);
  EXPECT_EQ(ui::InfoAreaState & 2, 0) << "the notice is cleared at the end";
}

TEST_F(SerialPort, ScriptedRepliesComeAtOnceLaterOrNever) {
  Open();
  peer_.Reply("?", "K");
  peer_.Reply("P", "1", 300);
  peer_.Reply("X", "", PtyPeer::kNever);
  m::WriteComByte('?');
  EXPECT_EQ(m::ReadComByte(), 'K');
  const uint32_t start = Now();
  m::WriteComByte('P');
  EXPECT_EQ(m::ReadComByte(), '1');
  EXPECT_GE(Now() - start, 300u);
  EXPECT_LT(Now() - start, 320u);
  m::WriteComByte('X');
  EXPECT_EQ(m::ReadComByteBrief(), 0);
  EXPECT_EQ(m::SerialStatus, 5);
  EXPECT_EQ(peer_.Log(), "?PX");
}

TEST_F(SerialPort, EscConfirmedWhileWaitingForAByteGivesNine) {
  Start("wait 700\nkey Esc\nanswer yes\nwait 100000000\n");
  Open();
  EXPECT_EQ(m::WaitComByte(), ' ');
  EXPECT_EQ(m::SerialStatus, 9);
  EXPECT_GE(Now(), 700u);
}

TEST_F(SerialPort, AStringGoesOutWithItsTerminatorAndItsDelays) {
  Open(3, 5);
  const uint32_t start = Now();
  m::WriteComString("ABC", 13);
  EXPECT_EQ(Now() - start, 20u) << "5 ms before each of the 4 bytes";
  EXPECT_EQ(peer_.Collect(4), "ABC\r");
  m::WriteComString(std::string(300, 'x'), 13);
  EXPECT_EQ(peer_.Collect(4 + 255).size(), 4u + 255u) << "cut to 255 characters, terminator included";
}

TEST_F(SerialPort, XoffHoldsTheOutputAndXonReleasesItInOrder) {
  Open(3);
  peer_.SendXoff();
  EXPECT_TRUE(m::ComOutputBlocked());
  size_t seenWhileHeld = 0;
  const uint32_t start = Now();
  peer_.OnPump([&] {
    if (Now() - start < 1000) {
      seenWhileHeld += peer_.Log().size();
    } else if (m::ComOutputBlocked()) {
      peer_.SendXon();
    }
  });
  m::WriteComString("HELLO", 13);
  EXPECT_EQ(m::SerialStatus, 0);
  EXPECT_EQ(seenWhileHeld, 0u);
  EXPECT_FALSE(m::ComOutputBlocked());
  EXPECT_EQ(peer_.Collect(6), "HELLO\r");
}

TEST_F(SerialPort, HeldOutputShowsTheNoticeAndEndsWithEscOrTheQuestion) {
  // Esc after the notice: 1000; the confirmation itself marks the work cancelled.
  Start("wait 2500\nkey Esc\nanswer yes\nwait 100000000\n");
  Open(3);
  peer_.SendXoff();
  WatchNotice();
  const uint32_t start = Now();
  m::WriteComByte('A');
  EXPECT_EQ(m::SerialStatus, 1000);
  EXPECT_GT(noticeAt_ - start, 2000u);
  EXPECT_LT(noticeAt_ - start, 2050u);
  EXPECT_NE(core::IoErrorCode, 0);
  EXPECT_EQ(peer_.Collect(0), "");

  // The machine lets go after the notice: the byte goes, IoErrorCode -1.
  Start("wait 100000000\n");
  Open(3);
  peer_.SendXoff();
  core::IoErrorCode = 0;
  const uint32_t second = Now();
  peer_.OnPump([&] {
    if (Now() - second > 3000 && m::ComOutputBlocked()) peer_.SendXon();
  });
  m::WriteComByte('B');
  EXPECT_EQ(m::SerialStatus, 0);
  EXPECT_EQ(core::IoErrorCode, -1);
  EXPECT_EQ(peer_.Collect(1), "B");

  // Ten minutes: the question (759, CR LF, 29); "no" waits ten more, "yes" gives 6.
  Start("answer no\nanswer yes\nwait 100000000\n");
  Open(3);
  peer_.SendXoff();
  peer_.OnPump(nullptr);
  boxes.clear();
  core::IoErrorCode = 0;
  const uint32_t third = Now();
  m::WriteComByte('C');
  EXPECT_EQ(m::SerialStatus, 6);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Text 759\r\nText 29", "Text 759\r\nText 29"}));
  EXPECT_GT(Now() - third, 1200000u);
  EXPECT_EQ(core::IoErrorCode, -1);
}

// The drivers' send waits as every other wait: the notice after two
// seconds, then Esc; the byte is handed on once the machine takes it.
TEST_F(SerialPort, SendComByteWaitsWithTheNoticeAndHandsItsByteOn) {
  Start("wait 2500\nkey Esc\nanswer yes\nwait 100000000\n");
  Open(3);
  peer_.SendXoff();
  WatchNotice();
  const uint32_t start = Now();
  m::SendComByte('A');
  EXPECT_EQ(m::SerialStatus, 1000);
  EXPECT_GT(noticeAt_ - start, 2000u);
  EXPECT_TRUE(m::ComStopRequested());
  EXPECT_FALSE(m::ComOutputGivenUp()) << "the stop still goes out";
  peer_.SendXon();
  m::SendComByte('B');
  EXPECT_EQ(m::SerialStatus, 1000) << "the status stays for the caller";
  EXPECT_EQ(peer_.Collect(1), "B");
}

// A stop asked for while a command is half out lets the rest of it follow
// (the machine would read the stop glued to half a command); the next
// command is dropped whole, and the closing commands go once the port is
// resumed for them. The machine holds CTS after the third byte.
TEST_F(SerialPort, AStopInTheMiddleOfACommandLetsItFinishWhole) {
  Start("wait 2500\nkey Esc\nanswer yes\nwait 100000000\n");
  Open(m::kHandshakeRtsCts);
  int looks = 0;
  bool released = false;
  m::SerialModemLinesHook = [&](bool& cts, bool& dsr) {
    cts = ++looks <= 3 || released, dsr = true;
    return true;
  };
  peer_.OnPump([&] { released = released || m::ComStopRequested(); });
  EXPECT_TRUE(m::SendComCommand("ZM10,20,30;\r")) << "whole";
  EXPECT_EQ(m::SerialStatus, 1000);
  EXPECT_FALSE(m::SendComCommand("ZM40,50,60;\r")) << "the next is dropped";
  m::ResumeComForStop();
  EXPECT_EQ(m::SerialStatus, 0);
  EXPECT_TRUE(m::SendComCommand("!MC0;\r"));
  EXPECT_EQ(peer_.Collect(18), "ZM10,20,30;\r!MC0;\r");
  m::SerialModemLinesHook = nullptr;
}

TEST_F(SerialPort, APurgeDeliversWhatWasWrittenAndDropsWhatCameIn) {
  Open(3);
  peer_.Send("noise");
  EXPECT_EQ(m::ComBytesWaiting(), 5);
  m::WriteComString("G0 X1", 13);
  m::PurgeComAll();
  EXPECT_EQ(m::ComBytesWaiting(), 0);
  EXPECT_EQ(m::SerialStatus, 0);
  EXPECT_EQ(peer_.Collect(6), "G0 X1\r");
  peer_.Send("more");
  m::PurgeComReceive();
  EXPECT_EQ(m::ComBytesWaiting(), 0);
}

TEST_F(SerialPort, AStalledMachineIsWaitedForNeverSpunOn) {
  Start("wait 3000\nkey Esc\nanswer yes\nwait 100000000\n");
  Open(4);
  peer_.Stall(true);
  WatchNotice();
  size_t written = 0;
  for (; written < 10'000'000 && m::SerialStatus == 0; ++written) m::WriteComByte('x');
  EXPECT_EQ(m::SerialStatus, 1000);
  EXPECT_LT(written, 10'000'000u);
  EXPECT_GT(noticeAt_, 2000u);
}

// After the user's stop the closing commands are waited for, but not for
// ever: a machine that takes nothing of them for 30 seconds, or a second
// Esc, gives the output up. From then on nothing waits for the machine (a
// driver that clears the status writes on), what was queued is thrown
// away, and the port says the stop was lost. A new open waits again.
TEST_F(SerialPort, OutputGivenUpIsNotWaitedForAgain) {
  struct Case {
    const char* what;
    const char* script;
    uint32_t least, most;  // how long after the first stop the output was given up
  } cases[] = {
      {"nothing taken for 30 s", "wait 3000\nkey Esc\nanswer yes\nwait 100000000\n", 30000, 30100},
      {"a second Esc",
       "wait 3000\nkey Esc\nanswer yes\nwait 6000\nkey Esc\nanswer yes\nwait 100000000\n",
       2000, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.script);
    Open(4);
    peer_.Stall(true);
    while (m::SerialStatus == 0) m::WriteComByte('x');
    const uint32_t start = Now();
    EXPECT_EQ(m::SerialStatus, 1000);
    EXPECT_TRUE(m::ComStopRequested());
    EXPECT_FALSE(m::ComOutputGivenUp());
    m::ResumeComForStop();
    EXPECT_FALSE(m::SendComCommand("!MC0;\r"));
    EXPECT_TRUE(m::ComOutputGivenUp());
    EXPECT_TRUE(m::ComStopLost());
    EXPECT_GE(Now() - start, c.least);
    EXPECT_LE(Now() - start, c.most);
    // While the stop waits, the notice says what Esc does now.
    EXPECT_EQ(m::LastComWaitHint(), "Text 6038");
    const uint32_t givenUp = Now();
    m::SerialStatus = 0;
    for (int i = 0; i < 100; ++i) m::SendComByte('y');
    EXPECT_EQ(m::SerialStatus, 1000) << "dropped, not waited for";
    m::SerialStatus = 0;
    m::WriteComByte('z');
    EXPECT_EQ(m::SerialStatus, 1000);
    m::SerialStatus = 0;
    m::CloseComPort();
    EXPECT_EQ(+m::ComPortOpen, 0);
    EXPECT_EQ(Now(), givenUp);
    EXPECT_TRUE(m::ComStopLost()) << "for the job run to say";
    Open(4);
    EXPECT_FALSE(m::ComOutputGivenUp());
    EXPECT_FALSE(m::ComStopLost());
    m::CloseComPort();
    peer_.Stall(false);
    peer_.Collect(0);
  }
}

// The window's close button during a wait is taken as Esc is: the same
// question; yes stops, no lets the wait go on. Either answer takes the
// request, which does not come back.
TEST_F(SerialPort, ACloseRequestDuringAWaitAsksAsEscDoes) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    Start(std::string("wait 2500\nclose\nanswer ") + (yes ? "yes" : "no") + "\nwait 100000000\n");
    Open(3);
    peer_.SendXoff();
    const uint32_t start = Now();
    peer_.OnPump([&] {
      if (Now() - start > 5000 && m::ComOutputBlocked()) peer_.SendXon();
    });
    boxes.clear();
    m::WriteComByte('A');
    EXPECT_EQ(boxes, std::vector<std::string>{"Text 29"});
    // The notice, and below it that Esc stops the machine.
    EXPECT_EQ(m::LastComWaitNotice(), "Text 759");
    EXPECT_EQ(m::LastComWaitHint(), "Text 6037");
    EXPECT_EQ(m::SerialStatus, yes ? 1000 : 0);
    EXPECT_EQ(m::ComStopRequested(), yes);
    EXPECT_FALSE(core::CloseRequested);
    EXPECT_EQ(peer_.Collect(yes ? 0 : 1), yes ? "" : "A");
    peer_.OnPump(nullptr);
    m::CloseComPort();
  }
}

TEST_F(SerialPort, AHungUpMachineGivesEightAndClosesAtOnce) {
  struct Case {
    const char* what;
    void (*step)();
  };
  const Case cases[] = {
      {"read", [] { m::ReadComByte(); }},
      {"brief read", [] { m::ReadComByteBrief(); }},
      {"write", [] { m::WriteComByte('A'); }},
      {"send", [] { m::SendComByte('A'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyPeer peer;
    peer.MapAsPort(folder, 1);
    Open(3);
    ASSERT_EQ(m::SerialStatus, 0);
    peer.HangUp();
    const uint32_t start = Now();
    c.step();
    EXPECT_EQ(m::SerialStatus, 8);
    m::CloseComPort();
    EXPECT_EQ(+m::ComPortOpen, 0);
    EXPECT_LT(Now() - start, 10u);
  }
}

TEST_F(SerialPort, ModemLineHandshakesOnAPtyCountAsNotBlocked) {
  for (const uint8_t handshake : {1, 2, 4}) {
    SCOPED_TRACE(int(handshake));
    Open(handshake);
    ASSERT_EQ(m::SerialStatus, 0);
    EXPECT_FALSE(m::ComOutputBlocked());
    EXPECT_TRUE(m::ComPortReadyToSend());
    m::WriteComString("OK", 13);
    m::CloseComPort();
  }
  EXPECT_EQ(peer_.Collect(9), "OK\rOK\rOK\r");
}

TEST_F(SerialPort, RestoreComStateAppliesTheStateFoundAtOpen) {
  termios before;
  ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &before), 0);
  m::OpenComPort(1, 19200, 'O', 2, 8, 3, 0);
  EXPECT_TRUE(m::RestoreComState());
  termios after;
  ASSERT_EQ(tcgetattr(peer_.SlaveFd(), &after), 0);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

}  // namespace
