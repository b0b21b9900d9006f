#pragma once
// A simulated LANG MCG controller on the pty harness. It frames what the
// program sends strictly by command byte and argument length, keeps the
// position in steps (rapids absolute, linear moves relative), the outputs
// and the spindle value, and answers the four questions of the protocol:
// "l" (busy a given number of times, then ready), "5" (the counters),
// "7" (steps down to the model's surface) and 0x8E (bit 0x20: the probe
// touches the model). It never sends a byte unasked. The model is a set
// of solids in mm, machine Z counting downwards (a solid fills z >= top).
// Besides flat-topped solids there are curved surfaces for surface probing
// and scanning: a dome, a lying cylinder and a tilted plane; `SurfaceAt`
// gives the model's depth under a point.
//
//   McgPeer mcg(0.001f, 0.001f, 0.001f);
//   mcg.pty.MapAsPort(folder, 1);
//   mcg.AddBlock(10, -100, 100, 100, 0);   // a face at x = 10
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/machine_record.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "machine/serial_port.hpp"
#include "pty_peer.hpp"

namespace machine_test {

class McgPeer {
 public:
  struct Frame {
    uint8_t cmd;
    std::string args;
  };
  enum class Shape : uint8_t { Block, Cylinder, Bore, Dome, LyingCylinder, Plane };
  struct Solid {
    Shape shape;
    float x0, y0, x1, y1;  // block corners, or centre (x0, y0) and radius x1
    float top;             // depth of the flat top, or of the crest of a curved one
  };

  McgPeer(float stepX, float stepY, float stepZ) : step_{stepX, stepY, stepZ} {
    pty.OnPump([this] { Parse(); });
  }

  PtyPeer pty;

  // The LANG MCG driver installed afresh and talking to this peer as port 1
  // of the folder; rec becomes a LANG MCG on that port (9600 8N1, no
  // handshake, no byte delay) with the peer's steps and no spindle output.
  void ConnectAsPort1(const std::string& folder, core::TMachineRecord& rec) {
    machine::ResetMcgDriverState();
    machine::InstallMcgDriver();
    pty.Attach();
    pty.MapAsPort(folder, 1);
    rec.MachineType = machine::kLangMcg;
    rec.ComPort = 1, rec.BaudRate = 9600, rec.Parity = 'N', rec.StopBits = 1, rec.DataBits = 8;
    rec.Handshake = machine::kHandshakeOff, rec.ByteDelay = 0;
    rec.StepX = step_[0], rec.StepY = step_[1], rec.StepZ = step_[2];
    rec.SpindleOutput = 0, rec.SpindleWait = 0;
  }

  // ---- The model -------------------------------------------------------------
  void AddBlock(float x0, float y0, float x1, float y1, float top) {
    solids_.push_back({Shape::Block, x0, y0, x1, y1, top});
  }
  void AddCylinder(float cx, float cy, float r, float top) { solids_.push_back({Shape::Cylinder, cx, cy, r, 0, top}); }
  // Material everywhere outside the circle.
  void AddBore(float cx, float cy, float r, float top) { solids_.push_back({Shape::Bore, cx, cy, r, 0, top}); }
  // A spherical cap: crest at depth `top` over (cx, cy), radius r; the
  // surface falls away to depth top + r at the rim.
  void AddDome(float cx, float cy, float r, float top) { solids_.push_back({Shape::Dome, cx, cy, r, 0, top}); }
  // A cylinder lying along X with its axis over y = cy: crest at depth
  // `top`, radius r.
  void AddLyingCylinder(float cy, float r, float top) {
    solids_.push_back({Shape::LyingCylinder, 0, cy, r, 0, top});
  }
  // A plane everywhere: depth top + slopeX * x + slopeY * y.
  void AddPlane(float slopeX, float slopeY, float top) {
    solids_.push_back({Shape::Plane, slopeX, slopeY, 0, 0, top});
  }
  // The depth of the model's highest material under (x, y); INFINITY where
  // there is none.
  float SurfaceAt(float x, float y) const {
    float top = INFINITY;
    for (const Solid& s : solids_) top = std::min(top, TopOf(s, x, y));
    return top;
  }

  // ---- Behaviour ---------------------------------------------------------------
  // "l" answers busy n times before each ready answer.
  void BusyReplies(int n, uint8_t ready = ' ') { busy_ = n, ready_ = ready; }
  // The next "5" answers these bytes instead of the counters.
  void CounterReply(const std::string& bytes) { counterReply_ = bytes; }
  // Closes the line after the nth byte `cmd` (counted from 1).
  void HangUpAt(uint8_t cmd, int nth) { hangCmd_ = cmd, hangAt_ = nth; }
  // Scripted answers: every question takes its reply bytes from this queue
  // (the fuzz target); an empty queue answers nothing more.
  void Script(const std::string& bytes) { script_.assign(bytes.begin(), bytes.end()), scripted_ = true; }

  // ---- What the program did ------------------------------------------------------
  // Reads all the program sent so far and parses it.
  void Sync() {
    pty.Collect(0);
    Parse();
  }
  const std::string& Log() { return pty.Log(); }
  const std::vector<Frame>& Frames() const { return frames_; }
  int32_t Pos(int axis) const { return pos_[axis]; }
  float PosMm(int axis) const { return float(pos_[axis]) * step_[axis]; }
  bool Output(int n) const { return n >= 0 && n < 64 && outputs_[n]; }
  uint16_t Spindle() const { return spindle_; }
  bool Touching() const { return Inside(PosMm(0), PosMm(1), PosMm(2)); }
  // The frames from index `from` on, as raw bytes.
  std::string BytesFrom(size_t from) const {
    std::string out;
    for (size_t i = from; i < frames_.size(); ++i) out += char(frames_[i].cmd) + frames_[i].args;
    return out;
  }

  static size_t ArgCount(uint8_t c) {
    switch (c) {
      case 'a': case 'b': case 'A': case 0x60: case 'f': case 'h': case 'g': case '{': case 't': return 1;
      case 0x80: return 2;
      case '0': return 9;
      default: break;
    }
    if ((c & 0xF0) == 0x10) return 3;
    if ((c & 0xF0) == 0x20) return 6;
    return 0;  // "U", "T", "3", "5", "7", "l", 0x8E, "D", "E" and anything unknown
  }

 private:
  void Parse() {
    const std::string& log = pty.Log();
    while (parsed_ < log.size()) {
      const uint8_t c = uint8_t(log[parsed_]);
      const size_t n = ArgCount(c);
      if (parsed_ + 1 + n > log.size()) return;  // the rest is on its way
      Frame f{c, log.substr(parsed_ + 1, n)};
      parsed_ += 1 + n;
      frames_.push_back(f);
      Execute(f);
    }
  }

  static int32_t Get24(const std::string& a, size_t at) {
    const int32_t v = int32_t(uint8_t(a[at]) & 0x7F) * 65536 + int32_t(uint8_t(a[at + 1])) * 256 +
                      int32_t(uint8_t(a[at + 2]));
    return uint8_t(a[at]) > 0x7F ? v - 0x800000 : v;
  }

  void Execute(const Frame& f) {
    const std::string& a = f.args;
    if (hangCmd_ == f.cmd && --hangAt_ == 0) {
      pty.HangUp();
      return;
    }
    if (f.cmd == '0') {
      for (int i = 0; i < 3; ++i) pos_[i] = Get24(a, size_t(3 * i));
    } else if ((f.cmd & 0xF0) == 0x10 || (f.cmd & 0xF0) == 0x20) {
      const bool wide = (f.cmd & 0xF0) == 0x20;
      for (int i = 0; i < 3; ++i) {
        const int32_t m = wide ? int32_t(uint8_t(a[size_t(2 * i)])) << 8 | uint8_t(a[size_t(2 * i + 1)])
                               : int32_t(uint8_t(a[size_t(i)]));
        pos_[i] += (f.cmd & (4 >> i)) != 0 ? -m : m;
      }
    } else if (f.cmd == 'A') {
      pos_[0] = pos_[1] = pos_[2] = 0;
    } else if (f.cmd == 'h' || f.cmd == 'g') {
      const int n = uint8_t(a[0]) - 0x30;
      if (n >= 0 && n < 64) outputs_[n] = f.cmd == 'h';
    } else if (f.cmd == 0x80) {
      spindle_ = uint16_t(uint8_t(a[0]) << 8 | uint8_t(a[1]));
    } else if (f.cmd == 'l') {
      if (busyLeft_ < 0) busyLeft_ = busy_;
      if (busyLeft_ > 0) --busyLeft_, Answer("\x01");
      else busyLeft_ = -1, Answer(std::string(1, char(ready_)));
    } else if (f.cmd == '5') {
      if (!counterReply_.empty()) {
        Answer(counterReply_);
        counterReply_.clear();
      } else {
        std::string r;
        for (int i = 0; i < 3; ++i) {
          const uint32_t u = uint32_t(pos_[i]) & 0xFFFFFF;
          r += char(u >> 16), r += char(u >> 8), r += char(u);
        }
        Answer(r);
      }
    } else if (f.cmd == '7') {
      const int32_t steps = StepsToSurface();
      Answer(std::string{char(steps >> 8), char(steps & 0xFF)});
    } else if (f.cmd == 0x8E) {
      Answer(std::string(1, char(Touching() ? 0x20 : 0x00)));
    }
  }

  void Answer(const std::string& bytes) {
    if (!scripted_) {
      pty.Send(bytes);
      return;
    }
    std::string r;
    for (size_t i = 0; i < bytes.size() && !script_.empty(); ++i) r += char(script_.front()), script_.pop_front();
    pty.Send(r);
  }

  // The depth of one solid's top at (x, y); INFINITY outside it.
  static float TopOf(const Solid& s, float x, float y) {
    const float dx = x - s.x0, dy = y - s.y0, r2 = dx * dx + dy * dy, rr = s.x1 * s.x1;
    switch (s.shape) {
      case Shape::Block:
        return x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1 ? s.top : INFINITY;
      case Shape::Cylinder:
        return r2 <= rr ? s.top : INFINITY;
      case Shape::Bore:
        return r2 >= rr ? s.top : INFINITY;
      case Shape::Dome:
        return r2 <= rr ? s.top + s.x1 - std::sqrt(rr - r2) : INFINITY;
      case Shape::LyingCylinder:
        return dy * dy <= rr ? s.top + s.x1 - std::sqrt(rr - dy * dy) : INFINITY;
      case Shape::Plane:
        return s.top + s.x0 * x + s.y0 * y;
    }
    return INFINITY;
  }

  bool Inside(float x, float y, float z) const { return z >= SurfaceAt(x, y); }

  // The steps of a measuring run down from here to the first material,
  // 65535 when there is none (0 when the probe already touches).
  int32_t StepsToSurface() const {
    const float top = SurfaceAt(PosMm(0), PosMm(1));
    if (std::isinf(top)) return 65535;
    const float travel = std::max(0.0f, top - PosMm(2));
    return std::min<int32_t>(65535, int32_t(std::lround(travel / step_[2])));
  }

  float step_[3];
  int32_t pos_[3] = {0, 0, 0};
  bool outputs_[64] = {};
  uint16_t spindle_ = 0;
  int busy_ = 0, busyLeft_ = -1;
  uint8_t ready_ = ' ';
  std::string counterReply_;
  uint8_t hangCmd_ = 0;
  int hangAt_ = 0;
  bool scripted_ = false;
  std::deque<uint8_t> script_;
  std::vector<Solid> solids_;
  std::vector<Frame> frames_;
  size_t parsed_ = 0;
};

}  // namespace machine_test
