#pragma once
// Simulated controllers of the text-protocol machine drivers on the pty
// harness, and the fixture their tests share: a machine record that talks to
// the pty as COM1, every driver installed, the driver states cleared.
//
// - MIMAKI: commands ended by CR (Split at '\r').
// - vhf: an unterminated stream split at ';' (Split), and the path rebuilt
//   from its A3/PA/XA/YA/ZA/AA commands (VhfPath).
// - Kuhlmann: answers " OS", "OX ", "OE", "LI 5 " (against a model surface,
//   following Z from the "Z" lines) and "OT", recognising each by its token.
// - PC - NC: answers "$Hzxy" at once (PtyPeer::Reply).
// - Gravograph / Roland: the stream compared with the export file.
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine_record.hpp"
#include "core/param_store.hpp"
#include "machine/hooks.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mimaki_driver.hpp"
#include "machine/pcnc_driver.hpp"
#include "machine/serial_port.hpp"
#include "machine/vhf_driver.hpp"
#include "machine_fixture.hpp"
#include "pty_peer.hpp"

namespace machine_test {

inline std::vector<std::string> Split(const std::string& stream, char end) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : stream) {
    cur += c;
    if (c == end) out.push_back(cur), cur.clear();
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

inline std::string WithoutCrLf(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

inline std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The positions a vhf controller reaches, in steps, from its commands.
struct TVhfPoint {
  double x, y, z;
};
inline std::vector<TVhfPoint> VhfPath(const std::string& stream) {
  std::vector<TVhfPoint> path;
  TVhfPoint p{0, 0, 0};
  for (const std::string& c : Split(stream, ';')) {
    const auto num = [&](size_t from) { return std::strtod(c.c_str() + from, nullptr); };
    const auto after = [&](size_t from, int n) {
      size_t at = from;
      for (int k = 0; k < n; ++k) at = c.find(',', at) + 1;
      return std::strtod(c.c_str() + at, nullptr);
    };
    if (c.rfind("A3", 0) == 0) p = {num(2), after(2, 1), after(2, 2)};
    else if (c.rfind("PA", 0) == 0) p.x = num(2), p.y = after(2, 1);
    else if (c.rfind("XA", 0) == 0) p.x = num(2);
    else if (c.rfind("YA", 0) == 0) p.y = num(2);
    else if (c.rfind("ZA", 0) == 0) p.z = num(2);
    else if (c.rfind("AA", 0) == 0) {
      // Centre in steps, the angle with the controller's sign: clockwise positive.
      const double cx = num(2), cy = after(2, 1), a = -after(2, 2) * M_PI / 180;
      const double dx = p.x - cx, dy = p.y - cy;
      p.x = cx + dx * std::cos(a) - dy * std::sin(a);
      p.y = cy + dx * std::sin(a) + dy * std::cos(a);
    } else {
      continue;
    }
    path.push_back(p);
  }
  return path;
}

// The commands of a Gravograph or Roland stream, which carries no command
// ends: each taken greedily as the longest fixed command, or a command word
// with its numbers. An unknown byte ends the split with "?" and the rest.
inline std::vector<std::string> EngraverCommands(const std::string& stream) {
  static const char* const fixed[] = {"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;",
                                      "!PZ0,4250;^PU;", "!PZ-100,200;", "!PZ0,4250;", "^PU;!MC0;", "!MC 1",
                                      "!MC 0", "!ZM 0", "!MC1", "!MC0", "^DF", "!NR", "! 1", "! 0", "H"};
  // Word and the separators before each of its numbers ("" none, "," or " ").
  struct Word {
    const char* word;
    std::vector<std::string> separators;
    const char* end;
  };
  static const Word words[] = {{"Z ", {"", " ", " "}, ""}, {"V ", {""}, ""},      {"F ", {""}, ""},
                               {"^VS", {""}, ""},          {"!VZ", {""}, ""},     {"!RC ", {""}, ""},
                               {"!RC", {""}, ""},          {"^PU", {"", ","}, ";"}, {"^PD", {"", ","}, ";"},
                               {"^PU", {}, ""}};
  const auto number = [&](size_t at) {
    size_t n = at;
    if (n < stream.size() && stream[n] == '-') ++n;
    while (n < stream.size() && std::isdigit(static_cast<unsigned char>(stream[n]))) ++n;
    return n > at && std::isdigit(static_cast<unsigned char>(stream[n - 1])) ? n : std::string::npos;
  };
  std::vector<std::string> out;
  size_t at = 0;
  while (at < stream.size()) {
    size_t next = std::string::npos;
    for (const char* f : fixed)
      if (stream.compare(at, std::strlen(f), f) == 0) {
        next = at + std::strlen(f);
        break;
      }
    for (size_t w = 0; next == std::string::npos && w < std::size(words); ++w) {
      const Word& word = words[w];
      if (stream.compare(at, std::strlen(word.word), word.word) != 0) continue;
      size_t n = at + std::strlen(word.word);
      for (const std::string& sep : word.separators) {
        if (n == std::string::npos || stream.compare(n, sep.size(), sep) != 0) {
          n = std::string::npos;
          break;
        }
        n = number(n + sep.size());
      }
      if (n != std::string::npos && stream.compare(n, std::strlen(word.end), word.end) == 0)
        next = n + std::strlen(word.end);
    }
    if (next == std::string::npos) {
      out.push_back("?" + stream.substr(at));
      break;
    }
    out.push_back(stream.substr(at, next - at));
    at = next;
  }
  return out;
}

// What a controller of each serial type makes of the stream it received:
// the moves (where the machine is after each, in the protocol's own numbers;
// z 0 the raised level, anything else in or near the work), the spindle
// switched on and off, other whole commands, and Bad for anything that is
// no whole command of the protocol (a command cut in half, two glued).
struct TStreamEvent {
  enum Kind : uint8_t { Move, On, Off, Other, Bad } kind;
  double x = 0, y = 0, z = 0;
  std::string text;
};

namespace stream_detail {

// The protocol's commands as patterns, each matched whole at the start of
// what is left; the captures of a move give its numbers.
struct TPattern {
  std::regex re;
  TStreamEvent::Kind kind;
};

inline bool Next(const std::string& s, size_t& at, const std::vector<TPattern>& patterns, std::smatch& m,
                 TStreamEvent::Kind& kind) {
  for (const TPattern& p : patterns) {
    if (std::regex_search(s.begin() + long(at), s.end(), m, p.re, std::regex_constants::match_continuous)) {
      at += size_t(m.length(0));
      kind = p.kind;
      return true;
    }
  }
  return false;
}

inline double Num(const std::smatch& m, size_t i) { return m[i].matched ? std::strtod(m[i].str().c_str(), nullptr) : 0; }

// A stream of commands with ends of their own: each piece up to its end must
// be one whole command.
template <typename Take>
std::vector<TStreamEvent> Tokens(const std::string& s, const std::vector<TPattern>& patterns, Take take) {
  std::vector<TStreamEvent> out;
  size_t at = 0;
  std::smatch m;
  while (at < s.size()) {
    TStreamEvent::Kind kind;
    const size_t from = at;
    if (!Next(s, at, patterns, m, kind)) {
      out.push_back({TStreamEvent::Bad, 0, 0, 0, s.substr(at, 40)});
      break;
    }
    TStreamEvent e{kind, 0, 0, 0, s.substr(from, at - from)};
    take(e, m);
    out.push_back(e);
  }
  return out;
}

inline TPattern P(const char* re, TStreamEvent::Kind kind) { return {std::regex(re), kind}; }

}  // namespace stream_detail

inline std::vector<TStreamEvent> StreamEvents(uint8_t type, const std::string& stream) {
  using namespace stream_detail;
  using E = TStreamEvent;
  switch (type) {
    case machine::kMimaki: {
      static const std::vector<TPattern> p = {
          P("ZM(-?[0-9]+),(-?[0-9]+),(-?[0-9]+);\r", E::Move), P("!MC1;\r", E::On), P("!MC0;\r", E::Off),
          P("VS[0-9]+;\r", E::Other), P("!VZ-?[0-9. ]+;\r", E::Other),
          P("DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;\r", E::Other)};
      return Tokens(stream, p, [](E& e, const std::smatch& m) {
        if (e.kind == E::Move) e.x = Num(m, 1), e.y = Num(m, 2), e.z = Num(m, 3);
      });
    }
    case machine::kVhf: {
      static const std::vector<TPattern> p = {
          P("(PA|A3|XA|YA|ZA)(-?[0-9]+)(,(-?[0-9]+))?(,(-?[0-9]+))?;", E::Move),
          P("AA(-?[0-9]+),(-?[0-9]+),(-?[0-9.]+);", E::Move), P("RM1;", E::On), P("RM0;", E::Off),
          P("(VS-?[0-9]+|RV[0-9]+|!O[0-9],[01]|SP[0-9]*(,1)?|!H0);", E::Other)};
      double x = 0, y = 0, z = 0;
      return Tokens(stream, p, [&](E& e, const std::smatch& m) {
        if (e.kind != E::Move) return;
        const std::string w = m[1].str();
        if (e.text.rfind("AA", 0) == 0) {
          const double cx = Num(m, 1), cy = Num(m, 2), a = -Num(m, 3) * M_PI / 180, dx = x - cx, dy = y - cy;
          x = cx + dx * std::cos(a) - dy * std::sin(a), y = cy + dx * std::sin(a) + dy * std::cos(a);
        } else if (w == "PA") {
          x = Num(m, 2), y = Num(m, 4);
        } else if (w == "A3") {
          x = Num(m, 2), y = Num(m, 4), z = Num(m, 6);
        } else {
          (w == "XA" ? x : w == "YA" ? y : z) = Num(m, 2);
        }
        e.x = x, e.y = y, e.z = z;
      });
    }
    case machine::kKuhlmann: {
      static const std::vector<TPattern> p = {
          P("Z (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)\r\n", E::Move), P("FKT 11 E 3.00 0.00 FKSE\r\n", E::On),
          P("FKSA\r\n", E::Off),
          P("(V -?[0-9.]+\r\n|FD [0-9]+\r\n|FK[0-9][EA] |FT +[0-9.]+ |WZ [0-9]+\n|\x1b O\\*[HA]\n|OT|STOP|"
            "LW [12] 0 3 |AB [-0-9. ]+\r\n)",
            E::Other),
          // The connect sequence.
          P("(\x04{30} GN ZD |[0-9. ]+\r\n|\x03| OS|OX |[0-9. ]+\r\n|[^\r\n]*  1\r\n|OE|KD [0-9. ]+\r\n|KS |"
            "KB 0 0 R 0\r\n|VV\r\n)",
            E::Other)};
      return Tokens(stream, p, [](E& e, const std::smatch& m) {
        if (e.kind == E::Move) e.x = Num(m, 1), e.y = Num(m, 2), e.z = -Num(m, 3);
      });
    }
    case machine::kPcNc: {
      static const std::vector<TPattern> p = {
          P("V0,Z(-?[0-9]+)\r", E::Move), P("V[09],X(-?[0-9]+)Y(-?[0-9]+)Z(-?[0-9]+)\r", E::Move),
          P("(V9,)?(([xyzXYZ])-?[0-9]+)+\r", E::Move),
          P("(@M[012]|#G0,[0-9]+|#G9,17|#C7,1|\\$Hzxy|G9,[0-9]+)\r", E::Other)};
      double x = 0, y = 0, z = 0;
      static const std::regex word("([xyzXYZ])(-?[0-9]+)");
      return Tokens(stream, p, [&](E& e, const std::smatch&) {
        if (e.kind != E::Move) return;
        if (e.text.rfind("V0,Z", 0) == 0) {
          z = std::strtod(e.text.c_str() + 4, nullptr);
        } else {
          const std::string body = e.text.substr(e.text.find(',') == std::string::npos ? 0 : e.text.find(',') + 1);
          for (std::sregex_iterator i(body.begin(), body.end(), word), end; i != end; ++i) {
            const char a = (*i)[1].str()[0];
            const double v = std::strtod((*i)[2].str().c_str(), nullptr);
            double& axis = (a == 'x' || a == 'X') ? x : (a == 'y' || a == 'Y') ? y : z;
            axis = std::isupper(static_cast<unsigned char>(a)) ? v : axis + v;
          }
        }
        e.x = x, e.y = y, e.z = z;
      });
    }
    case machine::kGravograph:
    case machine::kRoland3D:
    case machine::kRoland2D: {
      std::vector<E> out;
      for (const std::string& c : EngraverCommands(stream)) {
        E e{E::Other, 0, 0, 0, c};
        if (c[0] == '?') e.kind = E::Bad;
        else if (c == "! 1" || c == "!MC 1" || c == "!MC1" || c == "!RC20000;!MC1;") e.kind = E::On;
        else if (c == "! 0" || c == "!MC 0" || c == "!MC0" || c == "^PU;!MC0;") e.kind = E::Off;
        if (c.rfind("Z ", 0) == 0) {
          e.kind = E::Move;
          std::istringstream(c.substr(2)) >> e.x >> e.y >> e.z;
        } else if ((c.rfind("^PU", 0) == 0 || c.rfind("^PD", 0) == 0) && c.size() > 4) {
          e.kind = E::Move;
          e.x = std::strtod(c.c_str() + 3, nullptr), e.y = std::strtod(c.c_str() + c.find(',') + 1, nullptr);
          e.z = c[2] == 'D' ? 1 : 0;
        }
        out.push_back(e);
      }
      return out;
    }
    default: break;
  }
  return {{E::Bad, 0, 0, 0, "no reading of this type"}};
}

// A Kuhlmann machine: replies to its queries as they arrive.
class KuhlmannPeer {
 public:
  explicit KuhlmannPeer(PtyPeer& pty) : pty_(pty) {
    pty_.OnPump([this] { Answer(); });
  }
  std::string osReply = "X\r\n";
  std::string oxReply = "N 30\r\n";
  std::string otReply = "OT 1 2 3\r\n";
  // "OT" answered with the place of the last "Z" line, as a machine that
  // reached it (or was halted there) says.
  bool otFromMoves = false;
  float surfaceDepth = 1e9f;  // contact from this depth on
  float depth = 0;            // followed from the "Z" lines
  double lastX = 0, lastY = 0, lastZ = 0;

  void Answer() {
    const std::string& log = pty_.Log();
    while (at_ < log.size()) {
      const std::string rest = log.substr(at_);
      if (rest.rfind("Z ", 0) == 0) {
        const size_t end = rest.find('\n');
        if (end == std::string::npos) return;
        double x = 0, y = 0, z = 0;
        std::istringstream(rest.substr(2, end)) >> x >> y >> z;
        depth = float(-z);
        lastX = x, lastY = y, lastZ = z;
        at_ += end + 1;
      } else if (Token(rest, " OS")) {
        pty_.Send(osReply);
      } else if (Token(rest, "OX ")) {
        pty_.Send(oxReply);
      } else if (Token(rest, "OE")) {
        pty_.Send("OK\r\n");
      } else if (Token(rest, "LI 5 ")) {
        pty_.Send(depth >= surfaceDepth ? "0" : "1");
      } else if (Token(rest, "OT")) {
        if (!otFromMoves) pty_.Send(otReply);
        else pty_.Send("OT " + std::to_string(lastX) + " " + std::to_string(lastY) + " " + std::to_string(lastZ) + "\r\n");
      } else if (Partial(rest)) {
        return;  // the rest of a token is still on its way
      } else {
        ++at_;
      }
    }
  }

 private:
  bool Token(const std::string& rest, const std::string& token) {
    if (rest.rfind(token, 0) != 0) return false;
    at_ += token.size();
    return true;
  }
  static bool Partial(const std::string& rest) {
    for (const char* t : {"Z ", " OS", "OX ", "OE", "LI 5 ", "OT"}) {
      const std::string token = t;
      if (rest.size() < token.size() && token.compare(0, rest.size(), rest) == 0) return true;
    }
    return false;
  }
  PtyPeer& pty_;
  size_t at_ = 0;
};

class ControllerFixture : public MachineFixture {
 protected:
  core::TMachineRecord rec{};
  core::TToolRecord tool{};

  void SetUp() override {
    MachineFixture::SetUp();
    peer.Attach();
    peer.MapAsPort(folder, 1);
    machine::ResetMachineDriverState();
    machine::ResetVhfDriverState();
    machine::ResetPcNcDriverState();
    machine::InstallHooks();
    rec = core::DefaultMachineRecord();
    rec.ComPort = 1, rec.BaudRate = 9600, rec.Parity = 'N', rec.StopBits = 1, rec.DataBits = 8;
    rec.Handshake = machine::kHandshakeOff, rec.ByteDelay = 0;
    rec.StepX = rec.StepY = rec.StepZ = rec.StepA = 0.01f;
    rec.Spray = rec.Extraction = 'N';
    rec.KeepPortOpen = 'N';
    SetTolerance(0);
  }
  void TearDown() override {
    machine::ResetMachineDriverState();
    machine::ResetVhfDriverState();
    machine::ResetPcNcDriverState();
    MachineFixture::TearDown();
  }
  // The arc-run tolerance: settings block 0, byte 27.
  static void SetTolerance(float t) {
    uint8_t general[31] = {};
    core::ReadParamBlock(0, general, 31);
    std::memcpy(general + 27, &t, 4);
    core::WriteParamBlock(0, general, 31);
  }
  void Open() { machine::OpenMachine(rec, tool); }
  // What the machine received: waits for `bytes` and then for a quiet line.
  std::string Sent(size_t bytes = 1) { return peer.Collect(bytes); }
  // What arrived after the first n bytes.
  std::string SentAfter(size_t n, size_t bytes = 1) { return Sent(n + bytes).substr(n); }

  PtyPeer peer;
};

}  // namespace machine_test
