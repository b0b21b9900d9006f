#pragma once
// A simulated machine on the far end of a pseudo-terminal, for the tests of
// the serial layer and of everything that talks through it (drivers,
// plotter, laser). The program opens the slave by its name through the
// normal "COMn" mapping, so the real termios path runs; the peer holds the
// master and runs in the test's own thread: the serial layer calls
// machine::SerialPumpHook at every pass of its waits, and there the peer
// reads what the program sent and answers. Reply delays count on the
// program's clock (virtual in a headless run).
//
//   PtyPeer peer;
//   peer.MapAsPort(workFolder, 1);
//   peer.Reply("?", "OK\r");          // at once after reading "?"
//   peer.Reply("P", "1", 300);        // 300 ms after reading "P"
//   peer.Reply("X", "", PtyPeer::kNever);
//   machine::OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
//
// Besides: a log of every byte the program sent, XOFF/XON from the
// machine, a stall (the peer stops reading until the pty's buffers are
// full, at once or once a number of bytes came), a slow reader (from a
// number of bytes on it takes so many a second of the program's clock),
// the controller's own flow control over its receive buffer (XON/XOFF, or
// CTS through the serial layer's modem-line hook) and a hang-up (the
// master closed).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/system_helpers.hpp"
#include "machine/serial_port.hpp"
#include "platform/config.hpp"

namespace machine_test {

class PtyPeer {
 public:
  static constexpr int kNever = -1;

  PtyPeer() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slaveName_ = name;
    termios t;
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    Attach();
  }
  ~PtyPeer() {
    machine::SerialPumpHook = nullptr;
    if (flow_ == Flow::Cts) machine::SerialModemLinesHook = nullptr;
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // Takes the serial layer's pump hook (the constructor does; again after
  // a reset of the serial layer's state).
  void Attach() {
    machine::SerialPumpHook = [this] { Pump(); };
  }

  const std::string& SlaveName() const { return slaveName_; }
  // The peer's own descriptor of the slave: its line settings as the
  // program left them (tcgetattr), a second open for lock tests.
  int SlaveFd() const { return slave_; }

  // Writes the config file of the work folder so that COMn is this pty.
  void MapAsPort(const std::string& workFolder, int port = 1) const {
    std::ofstream(workFolder + "/" + platform::kConfigFileName, std::ios::trunc)
        << "[ports]\nCOM" << port << "=" << slaveName_ << "\n";
  }

  // After reading `after` (counted from the end of the last match), answers
  // `answer` at once, `delayMs` later on the program's clock, or never.
  void Reply(const std::string& after, const std::string& answer, int delayMs = 0) {
    rules_.push_back({after, answer, delayMs, false});
  }

  // Called on every pass of the serial waits; a test may also call it.
  void Pump() {
    if (beforePump_) beforePump_();
    ReadMaster();
    MatchRules();
    SendDue();
    if (onPump_) onPump_();
    if (alsoOnPump_) alsoOnPump_();
  }
  // Runs after each pump: a test's own look at the program meanwhile (a
  // simulated controller answers in it).
  void OnPump(std::function<void()> f) { onPump_ = std::move(f); }
  // A second look after that one, beside a controller's answers.
  void AlsoOnPump(std::function<void()> f) { alsoOnPump_ = std::move(f); }
  // A look before the peer reads; and a condition under which it reads
  // nothing (a key the test typed waits for the program: the machine holds
  // still meanwhile, so that the wait the key was meant for goes on).
  void BeforePump(std::function<void()> f) { beforePump_ = std::move(f); }
  void PauseWhile(std::function<bool()> paused) { paused_ = std::move(paused); }

  // Bytes now, waited for until the slave holds them.
  void Send(const std::string& bytes) {
    if (master_ < 0 || bytes.empty()) return;
    const int before = Waiting();
    WriteAll(bytes);
    Await([&] { return Waiting() >= before + int(bytes.size()); });
  }
  // The machine's XOFF / XON, waited for until the slave's output stops / runs.
  void SendXoff() {
    WriteAll(std::string(1, char(platform::kSerialXoff)));
    Await([&] { return !SlaveWritable(); });
  }
  void SendXon() {
    WriteAll(std::string(1, char(platform::kSerialXon)));
    Await([&] { return SlaveWritable(); });
  }
  // Stops (or resumes) reading what the program sends.
  void Stall(bool on) { stalled_ = on; }
  // Stops reading once the log holds `bytes` bytes: a machine that stops
  // taking commands in the middle of a job (with flow control of its own it
  // holds the line: CTS low, or XOFF and no XON).
  void StallAt(size_t bytes) { stallAt_ = bytes, stalled_ = false; }
  // A machine that works off its commands more slowly than they come: once
  // the log holds `fromBytes`, it takes `bytesPerSecond` more each second of
  // the program's clock (0: as fast as they come again).
  void SlowAt(size_t fromBytes, int bytesPerSecond) {
    slowFrom_ = fromBytes, rate_ = bytesPerSecond, slowSince_ = kNotYet;
  }
  // The machine's flow control: it reads what comes into a buffer that it
  // works off at the slow rate, and holds the program back above `high`
  // bytes in it (XOFF, or CTS low) and lets it go below `low` (XON, CTS
  // high). Without: the pty's own buffers hold the program back.
  enum class Flow : uint8_t { None, XonXoff, Cts };
  void UseFlow(Flow flow, size_t high = 2000, size_t low = 500) {
    if (flow_ == Flow::Cts) machine::SerialModemLinesHook = nullptr;
    flow_ = flow, high_ = high, low_ = low, holding_ = false;
    if (flow == Flow::Cts)
      machine::SerialModemLinesHook = [this](bool& cts, bool& dsr) {
        cts = !holding_, dsr = true;
        return true;
      };
  }
  bool Holding() const { return holding_; }
  // Closes the master: the program's port hangs up.
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Everything the program sent so far (as far as read).
  const std::string& Log() const { return log_; }
  // Reads until the log holds at least `bytes` bytes (a second at most, the
  // kernel hands pty bytes on asynchronously) and then until the line is quiet.
  const std::string& Collect(size_t bytes) {
    Await([&] {
      ReadMaster();
      return log_.size() >= bytes;
    });
    for (int quiet = 0; quiet < 3;) {
      const size_t had = log_.size();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ReadMaster();
      quiet = log_.size() == had ? quiet + 1 : 0;
    }
    return log_;
  }

 private:
  struct Rule {
    std::string after, answer;
    int delayMs;
    bool matched;
  };
  struct Due {
    uint32_t tick;
    std::string bytes;
  };

  static constexpr uint32_t kNotYet = 0xFFFFFFFF;

  // The bytes the machine can have worked off by now: from the slow start
  // on, its rate's worth.
  size_t Allowed() {
    if (rate_ <= 0 || log_.size() < slowFrom_) return std::string::npos;
    const uint32_t now = core::TickCountMs();
    if (slowSince_ == kNotYet) slowSince_ = now;
    return slowFrom_ + size_t(uint64_t(now - slowSince_) * uint64_t(rate_) / 1000);
  }
  size_t WorkedOff() { return std::min(log_.size(), Allowed()); }
  // How many more bytes the machine takes in now.
  size_t Room() {
    const size_t allowed = Allowed();
    if (allowed == std::string::npos) return allowed;
    const size_t buffer = flow_ == Flow::None ? 0 : high_ + 256;  // its buffer reaches past the mark
    return allowed + buffer > log_.size() ? allowed + buffer - log_.size() : 0;
  }
  void Signal(uint8_t byte) {
    const char c = char(byte);
    if (master_ >= 0) (void)!write(master_, &c, 1);
  }
  void FlowControl() {
    if (flow_ == Flow::None) return;
    const size_t held = log_.size() - std::min(log_.size(), WorkedOff());
    if (!holding_ && held > high_) {
      holding_ = true;
      if (flow_ == Flow::XonXoff) Signal(platform::kSerialXoff);
    } else if (holding_ && held < low_) {
      holding_ = false;
      if (flow_ == Flow::XonXoff) Signal(platform::kSerialXon);
    }
  }
  void ReadMaster() {
    if (master_ < 0 || stalled_ || (paused_ && paused_())) return;
    char buf[4096];
    for (;;) {
      if (log_.size() >= stallAt_) {
        // A machine with flow control of its own holds the line as it dies.
        stalled_ = true;
        if (!holding_ && flow_ == Flow::XonXoff) Signal(platform::kSerialXoff);
        holding_ = flow_ != Flow::None;
        return;
      }
      const size_t room = std::min(Room(), stallAt_ - log_.size());
      if (room == 0) break;
      const ssize_t n = read(master_, buf, std::min(sizeof buf, room));
      if (n <= 0) break;
      log_.append(buf, size_t(n));
    }
    FlowControl();
  }
  void MatchRules() {
    for (Rule& r : rules_) {
      if (r.matched) continue;
      const size_t at = log_.find(r.after, matchedTo_);
      if (at == std::string::npos) break;  // rules answer in their order
      r.matched = true;
      matchedTo_ = at + r.after.size();
      if (r.delayMs != kNever) due_.push_back({core::TickCountMs() + uint32_t(r.delayMs), r.answer});
    }
  }
  void SendDue() {
    const uint32_t now = core::TickCountMs();
    for (size_t i = 0; i < due_.size();) {
      if (int32_t(now - due_[i].tick) >= 0) {
        const std::string bytes = due_[i].bytes;
        due_.erase(due_.begin() + long(i));
        Send(bytes);
      } else {
        ++i;
      }
    }
  }
  void WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += size_t(n);
      else if (!Await([&] { return MasterWritable(); })) return;
    }
  }
  int Waiting() const {
    int n = 0;
    return ioctl(slave_, FIONREAD, &n) == 0 ? n : 0;
  }
  bool SlaveWritable() const {
    pollfd p{slave_, POLLOUT, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
  }
  bool MasterWritable() const {
    pollfd p{master_, POLLOUT, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
  }
  // Real time, only for the kernel's own hand-over between the two ends.
  template <typename Done>
  static bool Await(Done done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  int master_ = -1, slave_ = -1;
  std::string slaveName_;
  std::string log_;
  size_t matchedTo_ = 0;
  std::vector<Rule> rules_;
  std::vector<Due> due_;
  bool stalled_ = false;
  size_t stallAt_ = std::string::npos;
  size_t slowFrom_ = 0;
  int rate_ = 0;
  uint32_t slowSince_ = kNotYet;
  Flow flow_ = Flow::None;
  size_t high_ = 0, low_ = 0;
  bool holding_ = false;
  std::function<void()> onPump_, alsoOnPump_, beforePump_;
  std::function<bool()> paused_;
};

}  // namespace machine_test
