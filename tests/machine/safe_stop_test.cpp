// Whole job runs on every serial driver against simulated controllers on
// pseudo-terminals, every byte recorded: a damaged job goes nowhere, after
// an error the spindle is stopped and the tool raised while the port still
// works, and a machine that stops taking commands is left with one Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

#include "controller_peers.hpp"
#include "core/main_window.hpp"
#include "core/tool_record.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_job.hpp"
#include "machine/serial_port.hpp"
#include "mcg_peer.hpp"

namespace {

namespace m = machine;
using core::TPathRecord;
using machine_test::ControllerFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint8_t kSerialTypes[] = {m::kMimaki, m::kLangMcg,     m::kVhf,      m::kKuhlmann,
                                    m::kPcNc,   m::kGravograph,  m::kRoland3D, m::kRoland2D};

// The lines a machine can be on: the factory RTS/CTS on a line without
// modem lines (the buffers hold the output back), RTS/CTS with the machine
// holding CTS, and XON/XOFF.
using Flow = machine_test::PtyPeer::Flow;
struct TStopLine {
  const char* name;
  uint8_t handshake;
  Flow flow;
};
constexpr TStopLine kFactoryLine{"factory RTS/CTS", m::kHandshakeRtsCts, Flow::None};
constexpr TStopLine kCtsLine{"RTS/CTS held by the machine", m::kHandshakeRtsCts, Flow::Cts};
constexpr TStopLine kXonLine{"XON/XOFF", m::kHandshakeXonXoff, Flow::XonXoff};
constexpr int kStopMoves = 30000;

// How the user stops: Esc, or the window's close button.
enum class TStopKey : uint8_t { Esc, Close };

class SafeStop : public ControllerFixture {
 protected:
  machine_test::McgPeer mcg{0.01f, 0.01f, 0.01f};
  machine_test::KuhlmannPeer kuhlmann{peer};
  m::TMachineJob job;

  void SetUp() override {
    ControllerFixture::SetUp();
    std::ofstream(folder + "VHF.DEV") << "";
    rec.ToolChanger = 0, rec.ToolLengthMethod = 3, rec.AutoToolChanger = 'N', rec.XOffsetPerTool = 0;
    rec.CheckTravel = 'J', rec.TravelX = 480, rec.TravelY = 300, rec.TravelZ = 60;
    rec.ParkAfterJob = 'N', rec.ArrayRun = 'N', rec.Repetitions = 0, rec.ShowRunIn3D = 'N';
    rec.ZeroOnSurface = 'N', rec.SwitchSpindle = 'J';
    rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
    rec.SpindleTool = 1;
    for (core::TToolPlace& p : rec.ToolPlaces) p.ToolLengthOffset = 0;
    rec.KuhlmannStopOnClose = 'N';
    rec.MaxFeed = 6, rec.RapidSpeed = 6, rec.SmallestMove = 0.005f;
  }
  void TearDown() override {
    m::ResetMcgDriverState();
    ControllerFixture::TearDown();
    ownKuhlmann_.reset();
    ownLine_.reset();
  }

 private:
  std::optional<machine_test::PtyPeer> ownLine_;
  std::optional<machine_test::KuhlmannPeer> ownKuhlmann_;

 protected:
  // The Kuhlmann machine of the last OwnController(kKuhlmann).
  machine_test::KuhlmannPeer& OwnKuhlmann() { return *ownKuhlmann_; }
  void StopAtANotice(uint8_t type, const TStopLine& line, bool reads, TStopKey key);

  // A simulated controller of the type of its own on COM1 (LANG MCG: the
  // fixture's), for a test that leaves its line full; its line.
  machine_test::PtyPeer& OwnController(uint8_t type) {
    if (type == m::kLangMcg) {
      Attach(type);
      return mcg.pty;
    }
    ownKuhlmann_.reset();
    ownLine_.reset();
    rec.MachineType = type;
    m::InstallHooks();
    machine_test::PtyPeer& line = ownLine_.emplace();
    line.MapAsPort(folder, 1);
    if (type == m::kKuhlmann) ownKuhlmann_.emplace(line);
    if (type == m::kPcNc) line.Reply("$Hzxy", "OK\r");
    return line;
  }

  // The port of the type's simulated controller as COM1; PC - NC answers
  // its connect question unless told not to.
  void Attach(uint8_t type, bool pcNcAnswers = true) {
    rec.MachineType = type;
    if (type == m::kLangMcg) {
      mcg.ConnectAsPort1(folder, rec);
      rec.StepA = 0.01f;
      return;
    }
    m::InstallHooks();
    peer.Attach();
    peer.MapAsPort(folder, 1);
    if (type == m::kPcNc && pcNcAnswers) peer.Reply("$Hzxy", "OK\r");
  }

 public:
  // All the controller of the type received so far.
  std::string Received(uint8_t type) {
    if (type != m::kLangMcg) return Sent(0);
    mcg.Sync();
    return mcg.Log();
  }

 protected:

  // A job of one tool: a 12-record head, then the body.
  // A job of two tools loaded as the program loads it: tool 1 cuts along
  // y 10, tool 2 along y secondY.
  void LoadTwoToolJob(float secondY) {
    std::vector<TPathRecord> all;
    for (const int16_t n : {1, 2}) {
      core::TToolRecord t;
      core::InitToolRecord(t, 7);
      t.ToolNumber = n, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.SpindleSpeed = 20000;
      const float y = n == 1 ? 10.0f : secondY;
      for (const TPathRecord& r : std::vector<TPathRecord>{{1, 0, 0, 0}, {5, 40, 40, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}})
        all.push_back(r);
      for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
      all.push_back({11, 10, y, 0});
      all.push_back({10, 20, y, 0});
    }
    std::string bytes(all.size() * sizeof(TPathRecord), '\0');
    std::memcpy(bytes.data(), all.data(), bytes.size());
    std::ofstream(folder + "two.tmp", std::ios::binary | std::ios::trunc) << bytes;
    job = {};
    job.pathFile = folder + "two.tmp";
    m::LoadMachineJob(job, false, 0);
  }

  void Job(const std::vector<TPathRecord>& body) {
    core::TToolRecord t;
    core::InitToolRecord(t, 7);
    t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f;
    t.FeedXY = 1.2f, t.FeedZ = 0.6f, t.SpindleSpeed = 20000, t.ToolLife = 0;
    std::vector<TPathRecord> all = {{1, 0, 0, 0}, {5, 20, 20, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
    for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
    t.Value108 = 100;  // the path length: the progress window watches for a stop
    ASSERT_EQ(all.size(), 12u);
    all.insert(all.end(), body.begin(), body.end());
    std::string bytes(all.size() * sizeof(TPathRecord), '\0');
    std::memcpy(bytes.data(), all.data(), bytes.size());
    std::ofstream(folder + "job.tmp", std::ios::binary | std::ios::trunc) << bytes;
    job = {};
    job.tools.assign(m::kJobToolLimit, t);
    job.toolStats.assign(m::kJobToolLimit, m::TToolStatistics{4, 1, 0.2f});
    job.toolCount = 1;
    job.status = m::kJobLoaded;
    job.pathFile = folder + "job.tmp";
    // The extents as the loader finds them: a value that is no number
    // never widens them.
    float x0 = 1e4f, y0 = 1e4f, x1 = -1e4f, y1 = -1e4f;
    for (const TPathRecord& r : body) {
      const float x = r.x, y = r.y;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    job.extents.min = {1, x0, y0, 0};
    job.extents.max = {5, x1, y1, 0.7f};
  }

  // The loader's verdict on the job just written: refused with `box`, or
  // taken without a word.
  void ExpectLoaderVerdict(bool refuses, const std::string& box) {
    m::TMachineJob loaded;
    loaded.pathFile = job.pathFile;
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::LoadMachineJob(loaded, false, 0);
    EXPECT_EQ(loaded.status == m::kJobDamaged, refuses);
    EXPECT_EQ(boxes, refuses ? std::vector<std::string>{box} : std::vector<std::string>{});
  }

  // A run on driver `type` that must refuse with `box` before its first byte.
  void ExpectRunRefusedWithoutAByte(uint8_t type, const std::string& box) {
    const size_t before = Received(type).size();
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(Received(type).size(), before) << "not a byte";
    EXPECT_EQ(boxes, std::vector<std::string>{box});
    EXPECT_EQ(m::ComPortOpen, 0);
  }
};

// A coordinate that is no number or lies beyond the travel: the run is
// refused before the port is opened and the message names the record
// (the 12 head records come first). The loader refuses the first two
// itself, without offering a default tool.
TEST_F(SafeStop, ADamagedJobSendsNoByteOnAnyDriver) {
  struct Case {
    const char* name;
    TPathRecord bad;
    std::string box;
    bool loaderRefuses;
  } cases[] = {
      {"x NaN", {10, kNaN, 10, 0}, "Text 6100\r\nText 6101 14: X Text 6102", true},
      {"z infinite", {12, 20, 10, std::numeric_limits<float>::infinity()}, "Text 6100\r\nText 6101 14: Z Text 6102",
       true},
      {"x beyond the travel", {10, 600, 10, 0},
       "Text 836\r\n" + m::TravelErrorLine(m::kTravelXMax) + "\r\nText 6101 14", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job({{11, 10, 10, 0}, c.bad, {10, 10, 20, 0}});
    ExpectLoaderVerdict(c.loaderRefuses, c.box);
    for (const uint8_t type : kSerialTypes) {
      SCOPED_TRACE(int(type));
      Attach(type);
      ExpectRunRefusedWithoutAByte(type, c.box);
    }
  }
}

// A job that goes deeper than the machine's Z travel, loaded as the
// program loads it: every driver refuses it before its first byte, and the
// message names the record that goes too deep (the tool's depth record, or
// a cut below it).
TEST_F(SafeStop, ATravelRefusalNamesTheRecordOnEveryDriver) {
  struct Case {
    const char* name;
    float depth, cutZ;
    int record;  // 1-based
    char zeroOnSurface;
  } cases[] = {{"the tool's depth", 70, 0, 11, 'N'},
               {"a cut below it", 0.2f, 65, 14, 'N'},
               {"a cut below it, Z 0 on the surface", 0.2f, 65, 14, 'J'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::TToolRecord t;
    core::InitToolRecord(t, 7);
    t.ToolNumber = 1, t.EngravingDepth = c.depth, t.RetractHeight = 0.5f, t.SpindleSpeed = 20000;
    std::vector<TPathRecord> all = {{1, 0, 0, 0}, {5, 40, 40, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
    for (const TPathRecord& r : core::ToolToPathRecords(t)) all.push_back(r);
    all.push_back({11, 10, 10, 0});
    all.push_back({12, 20, 10, c.cutZ});
    std::string bytes(all.size() * sizeof(TPathRecord), '\0');
    std::memcpy(bytes.data(), all.data(), bytes.size());
    std::ofstream(folder + "deep.tmp", std::ios::binary | std::ios::trunc) << bytes;
    job = {};
    job.pathFile = folder + "deep.tmp";
    m::LoadMachineJob(job, false, 0);
    ASSERT_EQ(job.status, m::kJobLoaded);
    for (const uint8_t type : kSerialTypes) {
      SCOPED_TRACE(int(type));
      Attach(type);
      rec.ZeroOnSurface = c.zeroOnSurface;
      ExpectRunRefusedWithoutAByte(type, "Text 836\r\n" + m::TravelErrorLine(m::kTravelZMax) + "\r\nText 6101 " +
                                             std::to_string(c.record));
    }
  }
}

// A finite coordinate far beyond any table moves no machine, whether the
// travel is checked or not: beyond a kilometre the record is damaged (as
// the imports say of such points), and a place the protocol's numbers
// cannot carry (LANG MCG's 24 bits of steps, a vhf machine set to 0.1 um)
// is refused as well. The loader refuses the first itself.
TEST_F(SafeStop, AHugeCoordinateSendsNoByteWithTheTravelCheckOff) {
  struct Case {
    const char* name;
    std::vector<uint8_t> types;
    float step, x;
    std::string box;
    bool loaderRefuses;
  } cases[] = {
      {"x 1e30", {std::begin(kSerialTypes), std::end(kSerialTypes)}, 0.01f, 1e30f,
       "Text 6100\r\nText 6101 14: X Text 6030", true},
      {"x 100 m in 24-bit steps", {m::kLangMcg}, 0.01f, 100000, "Text 6100\r\nText 6101 14: X Text 6031", false},
      {"x 300 m in 0.1 um steps", {m::kVhf}, 0.0001f, 300000, "Text 6100\r\nText 6101 14: X Text 6031", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job({{11, 10, 10, 0}, {10, c.x, 10, 0}, {10, 10, 20, 0}});
    ExpectLoaderVerdict(c.loaderRefuses, c.box);
    for (const uint8_t type : c.types) {
      SCOPED_TRACE(int(type));
      Attach(type);
      rec.CheckTravel = 'N';
      rec.StepX = rec.StepY = rec.StepZ = c.step;
      ExpectRunRefusedWithoutAByte(type, c.box);
    }
  }
}

// What stops the spindle on each driver, and what starts it. PC - NC has
// no spindle command: its tool is raised instead ("V0,Z0"). Where a move
// can be refused, the end of the raise to Z 0 where the tool stands (LANG
// MCG's is a binary rapid, looked for in its frames).
struct TSpindleWords {
  uint8_t type;
  std::string on, off, raise;
};
const TSpindleWords kSpindle[] = {
    {m::kMimaki, "!MC1;\r", "!MC0;\r", ",0;\r"},
    {m::kLangMcg, "h<", "g<", ""},
    {m::kVhf, "RM1;", "RM0;", "ZA0;"},
    {m::kKuhlmann, "FKT 11 E 3.00 0.00 FKSE\r\n", "FKSA\r\n", " 0\r\n"},
    {m::kPcNc, "V0,X", "V0,Z0\r", ""},
    {m::kGravograph, "! 1", "! 0", ""},
    {m::kRoland3D, "!MC 1", "!MC 0", ""},
    {m::kRoland2D, "!MC1", "!MC0", ""},
};

// After every kind of stop the last start of the spindle is followed by
// its stop, and the error is reported once. A refused move (a cut above
// Z 0 with a tool-length system: fixture Z 1.5, tool length 1.0, a point
// of depth -3) exists on the machines that check it; Esc on all.
TEST_F(SafeStop, TheSpindleStopsAfterEveryErrorOnEveryDriver) {
  struct Error {
    const char* name;
    bool refusedMove;
    const char* script;
    std::vector<std::string> boxes;
  } errors[] = {
      {"refused move", true, "answer ok\nwait 100000000\n", {"Text 1102"}},
      {"Esc", false, "key Esc\nanswer yes\nwait 100000000\n", {}},
  };
  for (const Error& e : errors) {
    for (const TSpindleWords& w : kSpindle) {
      const uint8_t type = w.type;
      const bool checksBelow = type == m::kMimaki || type == m::kLangMcg || type == m::kVhf || type == m::kKuhlmann;
      if (e.refusedMove && !checksBelow) continue;
      SCOPED_TRACE(std::string(e.name) + " on type " + std::to_string(type));
      Attach(type);
      rec.ToolChanger = e.refusedMove ? 1 : 0;
      rec.ZeroOnSurface = e.refusedMove ? 'J' : 'N', rec.SurfaceClearance = 2;
      rec.Fixtures[0].Z = e.refusedMove ? 1.5f : 0.0f;
      rec.ToolPlaces[0].ToolLengthOffset = e.refusedMove ? 1.0f : 0.0f;
      std::vector<TPathRecord> body = {{11, 10, 10, 0}};
      for (int i = 1; i <= 40; ++i) body.push_back({10, 10 + float(i), 10, 0});
      if (e.refusedMove) body.push_back({12, 50, 12, -3});
      Job(body);
      const size_t before = Received(type).size();
      Start(e.script);
      boxes.clear();
      m::RunMachineJob(rec, job, m::kRunJob);
      mcg.Sync();
      const size_t frames = mcg.Frames().size();
      const std::string sent = Received(type).substr(before);
      const size_t on = sent.rfind(w.on), off = sent.rfind(w.off);
      ASSERT_NE(on, std::string::npos) << sent;
      EXPECT_TRUE(off != std::string::npos && off > on) << sent;
      if (e.refusedMove) {
        // The refused point lay below the cut: the tool was in the work.
        // After the spindle's stop it rises straight up to Z 0.
        if (type == m::kLangMcg) {
          size_t lastOff = 0, lastRapid = 0;
          for (size_t i = 0; i < frames; ++i) {
            const auto& f = mcg.Frames()[i];
            if (f.cmd == 'g' && f.args == "<") lastOff = i;
            if (f.cmd == '0') lastRapid = i;
          }
          EXPECT_GT(lastRapid, lastOff);
          EXPECT_EQ(mcg.Pos(2), 0) << "the tool is up";
        } else {
          EXPECT_NE(sent.find(w.raise, off), std::string::npos) << sent.substr(off);
        }
      }
      EXPECT_EQ(boxes.size(), e.boxes.size() + (e.refusedMove ? 0 : 1)) << "the stop question";
      if (!e.boxes.empty()) {
        EXPECT_EQ(boxes, e.boxes);
      }
      EXPECT_EQ(m::MachineErrorCode, 0);
      EXPECT_EQ(m::ComPortOpen, 0);
    }
  }
}

// The events of a LANG MCG from its frames: rapids absolute, linear moves
// relative, the spindle's two outputs. A command byte the protocol does not
// know is Bad: a frame cut short puts the next command's bytes in its place.
std::vector<machine_test::TStreamEvent> McgEvents(const std::vector<machine_test::McgPeer::Frame>& frames) {
  // Every frame of a run: it starts at the machine's zero or with a rapid.
  using E = machine_test::TStreamEvent;
  static const std::string known = "UTabA\x60" "fhg{t\x80" "0357lDE\x8E";
  std::vector<E> out;
  int64_t pos[3] = {0, 0, 0};
  for (const auto& f : frames) {
    const uint8_t c = f.cmd;
    E e{E::Other, 0, 0, 0, std::string(1, char(c)) + f.args};
    if (c == 'A') {
      pos[0] = pos[1] = pos[2] = 0;
    } else if (c == '0') {
      for (int i = 0; i < 3; ++i) {
        const auto b = [&](int k) { return int64_t(uint8_t(f.args[size_t(3 * i + k)])); };
        const int64_t v = (b(0) & 0x7F) * 65536 + b(1) * 256 + b(2);
        pos[i] = b(0) > 0x7F ? v - 0x800000 : v;
      }
      e.kind = E::Move;
    } else if ((c & 0xF0) == 0x10 || (c & 0xF0) == 0x20) {
      const bool wide = (c & 0xF0) == 0x20;
      for (int i = 0; i < 3; ++i) {
        const int64_t m = wide ? int64_t(uint8_t(f.args[size_t(2 * i)])) << 8 | uint8_t(f.args[size_t(2 * i + 1)])
                               : int64_t(uint8_t(f.args[size_t(i)]));
        pos[i] += (c & (4 >> i)) != 0 ? -m : m;
      }
      e.kind = E::Move;
    } else if ((c == 'h' || c == 'g') && (f.args == "<" || f.args == "=")) {
      e.kind = c == 'h' ? E::On : E::Off;
    } else if (known.find(char(c)) == std::string::npos) {
      e.kind = E::Bad;
    }
    e.x = double(pos[0]), e.y = double(pos[1]), e.z = double(pos[2]);
    out.push_back(e);
  }
  return out;
}

std::string EventsText(const std::vector<machine_test::TStreamEvent>& events, size_t from) {
  std::string out;
  for (size_t i = from; i < events.size() && i < from + 30; ++i) {
    std::string t;
    for (const char c : events[i].text) t += (uint8_t(c) < 32 || uint8_t(c) > 126) ? '.' : c;
    out += "[" + t + "] ";
  }
  return out;
}

// Where a type's park of (5, 7) mm stands in its protocol's numbers.
std::pair<double, double> ParkInProtocol(uint8_t type) {
  if (type == m::kKuhlmann) return {5, 7};
  if (type == m::kPcNc) return {5000, 7000};
  return {500, 700};  // steps of 0.01 mm
}

// What a stopped job's stream must show, read as the controller reads it:
// nothing but whole commands; after the last move in the work the spindle
// stops (PC - NC has no spindle command), the tool rises straight up from
// where that move ended, and the machine parks; then nothing goes into the
// work again and no spindle starts.
void ExpectWholeCommandsThenTheStop(uint8_t type, const std::vector<machine_test::TStreamEvent>& events) {
  using E = machine_test::TStreamEvent;
  for (size_t i = 0; i < events.size(); ++i)
    ASSERT_NE(events[i].kind, E::Bad) << "not a whole command at " << i << ": " << EventsText(events, i > 3 ? i - 3 : 0);
  size_t cut = events.size();
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == E::Move && events[i].z != 0) cut = i;
  ASSERT_LT(cut, events.size()) << "no move in the work";
  const E& last = events[cut];
  size_t at = cut + 1;
  const auto next = [&](E::Kind kind) {
    while (at < events.size() && events[at].kind != kind) {
      EXPECT_NE(events[at].kind, E::On) << EventsText(events, cut);
      ++at;
    }
    return at < events.size() ? at++ : events.size();
  };
  if (type != m::kPcNc) {
    ASSERT_LT(next(E::Off), events.size()) << "the spindle stops: " << EventsText(events, cut);
  }
  const size_t raise = next(E::Move);
  ASSERT_LT(raise, events.size()) << "the raise: " << EventsText(events, cut);
  EXPECT_EQ(events[raise].z, 0) << EventsText(events, cut);
  EXPECT_NEAR(events[raise].x, last.x, 1e-6) << "straight up: " << EventsText(events, cut);
  EXPECT_NEAR(events[raise].y, last.y, 1e-6) << "straight up: " << EventsText(events, cut);
  if (type != m::kPcNc) {
    const size_t park = next(E::Move);
    ASSERT_LT(park, events.size()) << "the park: " << EventsText(events, cut);
    EXPECT_EQ(std::make_pair(events[park].x, events[park].y), ParkInProtocol(type)) << EventsText(events, cut);
    EXPECT_EQ(events[park].z, 0);
  }
  for (size_t i = raise; i < events.size(); ++i) {
    EXPECT_FALSE(events[i].kind == E::Move && events[i].z != 0) << "into the work again: " << EventsText(events, i);
    EXPECT_NE(events[i].kind, E::On) << EventsText(events, i);
  }
}

// A job of kStopMoves cuts on a machine of the type on the line, that either
// reads (3,000 bytes, then 1,000 a second) or dies after 3,000 bytes; the
// user stops it while a wait shows its notice (the machine holds still
// until the wait has taken the key) and answers the question yes. What it
// must show: one question, the message, the record reached in the body,
// the port closed; from a machine that read, the whole stream as
// ExpectWholeCommandsThenTheStop reads it.
void SafeStop::StopAtANotice(uint8_t type, const TStopLine& line, bool reads, TStopKey key) {
  SCOPED_TRACE(std::string(reads ? "slow" : "dead") + " machine of type " + std::to_string(type) + ", " + line.name +
               (key == TStopKey::Close ? ", close button" : ", Esc"));
  std::vector<TPathRecord> body = {{11, 10, 10, 0}};
  for (int i = 1; i <= kStopMoves; ++i) body.push_back({10, i % 2 == 1 ? 400.0f : 10.0f, 10.0f + float(i % 7), 0});
  machine_test::PtyPeer& pty = OwnController(type);
  if (type == m::kKuhlmann) OwnKuhlmann().otFromMoves = true;
  rec.Handshake = line.handshake;
  rec.ParkX = 5, rec.ParkY = 7;
  Job(body);
  mcg.Sync();
  const size_t firstFrame = mcg.Frames().size();
  pty.StallAt(reads ? std::string::npos : pty.Log().size() + 3000);
  if (reads) pty.SlowAt(pty.Log().size() + 3000, 1000);
  pty.UseFlow(line.flow);
  bool pressed = false;
  pty.BeforePump([&] {
    if (pressed || (ui::InfoAreaState & 2) == 0) return;
    if (key == TStopKey::Esc) core::PushKeyCode(27);
    else core::CloseRequested = true;
    pressed = true;
  });
  pty.PauseWhile([] { return core::KeyBufferCount > 0 || core::CloseRequested; });
  Start("answer yes\nanswer ok\nwait 100000000\n");
  boxes.clear();
  m::RunMachineJob(rec, job, m::kRunJob);
  pty.BeforePump(nullptr);
  pty.PauseWhile(nullptr);
  pty.SlowAt(0, 0);
  pty.UseFlow(Flow::None);
  pty.StallAt(std::string::npos);  // the machine comes back: what the line held is read
  const std::string received = pty.Collect(0);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(core::CloseRequested) << "answered";
  EXPECT_EQ(m::ComPortOpen, 0);
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], "Text 29") << "one question";
  const std::string said = reads ? "Text 6107\r\nText 6101 " : "Text 6035\r\nText 6036\r\nText 6101 ";
  ASSERT_EQ(boxes[1].rfind(said, 0), 0u) << boxes[1];
  const int reached = std::atoi(boxes[1].c_str() + said.size());
  EXPECT_GT(reached, 13) << "a record of the body";
  EXPECT_LT(reached, 13 + kStopMoves) << "not the end";
  if (!reads) return;
  if (type != m::kLangMcg) return ExpectWholeCommandsThenTheStop(type, machine_test::StreamEvents(type, received));
  mcg.Sync();
  ExpectWholeCommandsThenTheStop(type, McgEvents({mcg.Frames().begin() + long(firstFrame), mcg.Frames().end()}));
}

// A machine that takes its commands more slowly than they come, on every
// serial driver and every line: an Esc and one yes at the wait's notice stop
// the job at a whole command; the machine, still reading, gets the
// spindle's stop, the raise straight up and the park, and the message names
// the record. A machine that dies in the middle of the job holding its line
// (CTS low, or XOFF for good) is left with the same one Esc: the stop cannot
// reach it, and the message says so and names the record. (A dead machine
// on a line without modem lines is no case: the bytes go out on the wire
// whether anyone reads them or not.)
TEST_F(SafeStop, AnEscAtASendWaitStopsEveryDriverWithWholeCommands) {
  for (const uint8_t type : kSerialTypes) {
    for (const TStopLine& line : {kFactoryLine, kCtsLine, kXonLine}) StopAtANotice(type, line, true, TStopKey::Esc);
    for (const TStopLine& line : {kCtsLine, kXonLine}) StopAtANotice(type, line, false, TStopKey::Esc);
  }
}

// The window's close button during a held send is taken as Esc is: the
// same question, and after yes the same stop.
TEST_F(SafeStop, TheCloseButtonAtASendWaitStopsAsEscDoes) {
  StopAtANotice(m::kKuhlmann, kXonLine, true, TStopKey::Close);
  StopAtANotice(m::kPcNc, kCtsLine, true, TStopKey::Close);
  StopAtANotice(m::kRoland2D, kFactoryLine, true, TStopKey::Close);
  StopAtANotice(m::kLangMcg, kXonLine, false, TStopKey::Close);
}

// The progress window while the run waits for the machine shows what has
// gone out so far, not the zeros of the start: a LANG MCG that stays
// silent at the change to the second tool (the first one's contour cut
// whole), and a Kuhlmann machine that stops taking commands. The pictures
// are saved beside the texts the screen showed.
TEST_F(SafeStop, TheProgressWindowShowsTheWorkSentWhileTheRunWaits) {
  struct Case {
    const char* name;
    uint8_t type;
  } cases[] = {
      {"LANG MCG tool change", m::kLangMcg},
      {"Kuhlmann stall", m::kKuhlmann},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine_test::PtyPeer& line = OwnController(c.type);
    rec.ZeroAtEveryConnect = 'N', rec.SpindleTool = 1, rec.LastX = rec.LastY = 0;
    if (c.type == m::kLangMcg) {
      LoadTwoToolJob(10.0f);
      mcg.Script(" ");  // ready before the first move; then nothing more
    } else {
      std::vector<TPathRecord> body = {{11, 10, 10, 0}};
      for (int i = 1; i <= 20000; ++i) body.push_back({i % 50 == 0 ? uint8_t(11) : uint8_t(10), i % 2 ? 400.0f : 10.0f, 10, 0});
      Job(body);
      job = {};  // loaded as the program loads it: the tool's path length measured
      job.pathFile = folder + "job.tmp";
      m::LoadMachineJob(job, false, 0);
      ASSERT_EQ(job.status, m::kJobLoaded);
      line.StallAt(line.Log().size() + 3000);
    }
    const std::string shot = folder + "waiting_" + std::to_string(c.type);
    Start("wait 5000\nshot " + shot + ".png\ntexts " + shot + ".txt\nkey Esc\nanswer yes\nanswer ok\nwait 100000000\n");
    m::RunMachineJob(rec, job, m::kRunJob);
    // The values right of the labels in the window's rows (the window
    // stands at the right edge, 4 pixels down on a 480-line screen).
    ASSERT_TRUE(std::filesystem::exists(shot + ".txt"));
    std::map<int, std::string> row;  // top -> the value text, leading blanks left off
    for (const test_support::TShownText& t : test_support::ShownTexts(shot + ".txt"))
      if (t.left > core::ScreenMaxX - 150 && t.right > core::ScreenMaxX - 20)
        row[t.top] = t.text.substr(std::min(t.text.find_first_not_of(' '), t.text.size()));
    const auto at = [&](int y) {
      for (const auto& [top, text] : row)
        if (std::abs(top - y) <= 4) return text;
      return std::string("(none)");
    };
    constexpr int kTop = 4;
    EXPECT_NE(at(kTop + 104), "0") << "contours";
    EXPECT_NE(at(kTop + 104), "(none)") << "contours";
    EXPECT_NE(at(kTop + 152), "0") << "per cent of the path";
    EXPECT_LE(std::atoi(at(kTop + 152).c_str()), 100) << "per cent of the path";
    EXPECT_NE(at(kTop + 168), "0") << "millimetres";
    EXPECT_TRUE(std::filesystem::exists(shot + ".png"));
  }
}

// Two tools on machines whose tools are changed by hand: the run stops at
// the change with the manual-change box, the tool raised and the spindle
// stopped before the box shows; the second tool cuts only after the OK,
// with its spindle started again.
TEST_F(SafeStop, AManualToolChangeWaitsForTheOperator) {
  struct Case {
    uint8_t type;
    const char* script;  // vhf asks first how many changes are to be made by hand
    std::string raise, off, on;
  } cases[] = {
      {m::kVhf, "answer yes\nanswer ok\nwait 100000000\n", "ZA0;", "RM0;", "RM1;"},
      {m::kPcNc, "answer ok\nwait 100000000\n", "V0,X20000Y10000Z0\r", "", ""},
  };
  static const SafeStop* self = nullptr;
  static uint8_t shownType = 0;
  static std::string atBox;
  self = this;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Attach(c.type);
    rec.ToolChanger = 0;
    // Tool 1 cuts along y 10, tool 2 along y 30.
    LoadTwoToolJob(30.0f);
    ASSERT_EQ(job.status, m::kJobLoaded);
    ASSERT_EQ(job.toolCount, 2);
    rec.SpindleTool = 1, rec.LastX = rec.LastY = 0;
    const size_t before = Received(c.type).size();
    Start(c.script);
    boxes.clear();
    shownType = c.type, atBox.clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) {
      if (text.rfind("Text 821", 0) == 0) atBox = const_cast<SafeStop*>(self)->Received(shownType);
    };
    m::RunMachineJob(rec, job, m::kRunJob);
    core::MessageBoxObserver = nullptr;
    EXPECT_EQ(+rec.SpindleTool, 2);
    ASSERT_FALSE(atBox.empty()) << "the manual-change box";
    const std::string sent = Received(c.type).substr(before), first = atBox.substr(before);
    const std::string after = sent.substr(first.size());
    // Before the box: tool 1 has cut, and the tool is up and stopped.
    EXPECT_NE(first.rfind(c.raise), std::string::npos) << first;
    if (!c.off.empty()) {
      EXPECT_GT(first.rfind(c.off), first.rfind(c.on)) << first;
    }
    // After it: tool 2 starts again and cuts along y 30, which nothing did before.
    const std::string y30 = c.type == m::kVhf ? ",3000" : "Y30000";
    EXPECT_EQ(first.find(y30), std::string::npos) << first;
    EXPECT_NE(after.find(y30), std::string::npos) << after;
    if (!c.on.empty()) {
      EXPECT_NE(after.find(c.on), std::string::npos) << after;
    }
  }
}

// A LANG MCG controller that stops answering at a tool change, or answers
// what the protocol does not know: the wait shows why on the notice line,
// and that Esc stops the machine, asks at a calm pace, and Esc (or the
// window's close button) ends it with the message of where the job
// stopped; the close still switches the spindle off.
TEST_F(SafeStop, AnMcgThatStopsAnsweringIsShownAndEscSaysWhere) {
  struct Case {
    const char* name;
    std::string answers;  // to the status questions; then nothing more
    std::string notice;
    const char* key;      // the script step that stops
  } cases[] = {
      {"silence", "", "Text 759 Text 6103", "key Esc"},
      {"garbage", std::string(500, 'A'), "Text 759 Text 6109 41h", "key Esc"},
      {"silence, close button", "", "Text 759 Text 6103", "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(m::kLangMcg);
    rec.ZeroAtEveryConnect = 'N', rec.SpindleTool = 1, rec.LastX = rec.LastY = 0;
    LoadTwoToolJob(10.0f);
    ASSERT_EQ(job.toolCount, 2);
    mcg.Script(" " + c.answers);  // ready to the question before the first move
    mcg.Sync();
    const size_t from = mcg.Frames().size();
    Start(std::string("wait 3000\n") + c.key + "\nanswer yes\nanswer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(m::LastMcgWaitNotice(), c.notice);
    EXPECT_EQ(m::LastComWaitHint(), "Text 6037");
    EXPECT_FALSE(core::CloseRequested);
    // The second tool's change stopped at record 26 (behind its kind 157).
    EXPECT_EQ(boxes, (std::vector<std::string>{"Text 29", "Text 6107\r\nText 6101 26"}));
    mcg.Sync();
    size_t questions = 0;
    for (size_t i = from; i < mcg.Frames().size(); ++i) questions += mcg.Frames()[i].cmd == 'l';
    EXPECT_GT(questions, 0u);
    EXPECT_LT(questions, 100u) << "asked at a calm pace";
    EXPECT_FALSE(mcg.Output(m::kMcgOutSpindleA) || mcg.Output(m::kMcgOutSpindleB));
    EXPECT_EQ(mcg.Frames().back().cmd, 'T');
  }
}

// The window's close button while the run waits for a reply of the
// machine is taken as Esc is: PC - NC's connect question unanswered (the
// port's reply wait), and a Kuhlmann machine that does not say where it is
// at the start of the job (a wait without a time limit). One question; yes
// ends the run at once, with the message of where it stopped, before any
// move went out.
TEST_F(SafeStop, TheCloseButtonAtAReplyWaitStopsTheRun) {
  struct Case {
    const char* name;
    uint8_t type;
    std::string move;  // the start of any move command
  } cases[] = {{"PC - NC connect", m::kPcNc, "V0,"}, {"Kuhlmann place", m::kKuhlmann, "Z "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(c.type, false);
    kuhlmann.otReply = "";
    rec.ZeroAtEveryConnect = 'N';
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}});
    const size_t before = Received(c.type).size();
    Start("wait 3000\nclose\nanswer yes\nanswer ok\nwait 100000000\n");
    boxes.clear();
    const uint32_t start = core::TickCountMs();
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_LT(core::TickCountMs() - start, 10000u) << "not the reply's time-out";
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "Text 29");
    EXPECT_EQ(boxes[1].rfind("Text 6107\r\nText 6101 ", 0), 0u) << boxes[1];
    EXPECT_FALSE(core::CloseRequested);
    EXPECT_EQ(m::ComPortOpen, 0);
    EXPECT_EQ(Received(c.type).substr(before).find(c.move), std::string::npos) << Received(c.type).substr(before);
    kuhlmann.otReply = "OT 1 2 3\r\n";
  }
}

// "Run job" with nothing behind the port: the controllers whose protocol
// has a reply are asked before the first move, and after the protocol's
// time-out the job stops with the port and its device named. Not one move
// went out.
TEST_F(SafeStop, NoMachineOnThePortStopsBeforeTheFirstMove) {
  struct Case {
    uint8_t type;
    std::string move;  // the start of any move command
  } cases[] = {{m::kLangMcg, "0"}, {m::kKuhlmann, "Z "}, {m::kPcNc, "V0,"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Attach(c.type, false);
    if (c.type == m::kLangMcg) mcg.Script("");
    kuhlmann.osReply = c.type == m::kKuhlmann ? "" : "X\r\n";
    rec.ZeroAtEveryConnect = 'N';
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}});
    const size_t before = Received(c.type).size();
    mcg.Sync();
    const size_t frames = mcg.Frames().size();
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    const std::string device = c.type == m::kLangMcg ? mcg.pty.SlaveName() : peer.SlaveName();
    EXPECT_EQ(boxes, std::vector<std::string>{"Text 61081\r\n(" + device + ")"});  // "... an COM" 1
    if (c.type == m::kLangMcg) {
      EXPECT_EQ(m::LastComWaitNotice(), "Text 759 Text 6032") << "what the wait is for";
      mcg.Sync();
      for (size_t i = frames; i < mcg.Frames().size(); ++i) {
        const uint8_t cmd = mcg.Frames()[i].cmd;
        EXPECT_FALSE(cmd == '0' || (cmd & 0xE0) == 0x20 || (cmd & 0xF0) == 0x10) << int(cmd);
      }
    } else {
      EXPECT_EQ(Received(c.type).substr(before).find(c.move), std::string::npos) << Received(c.type).substr(before);
    }
  }
}

// The port gone (the far end hung up): on every driver the job ends at
// once with the transfer error in words, and nothing waits for ever.
TEST_F(SafeStop, APortThatIsGoneEndsTheJobWithItsReason) {
  for (const uint8_t type : kSerialTypes) {
    SCOPED_TRACE(int(type));
    Attach(type);
    machine_test::PtyPeer gone;
    gone.MapAsPort(folder, 1);
    gone.HangUp();
    Job({{11, 10, 10, 0}, {10, 20, 10, 0}});
    Start("answer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(boxes, std::vector<std::string>{"Text 8358 (Text 6106)"});
    EXPECT_EQ(m::ComPortOpen, 0);
  }
}

}  // namespace
