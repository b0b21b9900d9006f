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

// A controller that stops taking commands in the middle of a job (its
// buffers fill, the port's output waits): after the notice one Esc and its
// question end the job on every driver; nothing waits for the machine
// again, and the message names the record the job had reached.
TEST_F(SafeStop, AStalledControllerIsLeftWithOneEsc) {
  constexpr int kMoves = 30000;
  std::vector<TPathRecord> body = {{11, 10, 10, 0}};
  for (int i = 1; i <= kMoves; ++i) body.push_back({10, i % 2 == 1 ? 400.0f : 10.0f, 10, 0});
  for (const uint8_t type : kSerialTypes) {
    SCOPED_TRACE(int(type));
    machine_test::PtyPeer* pty = &OwnController(type);
    Job(body);
    pty->StallAt(pty->Log().size() + 3000);
    Start("wait 10000\nkey Esc\nanswer yes\nanswer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "Text 29") << "one question";
    const std::string stopped = "Text 6107\r\nText 6101 ";
    ASSERT_EQ(boxes[1].rfind(stopped, 0), 0u) << boxes[1];
    const int reached = std::atoi(boxes[1].c_str() + stopped.size());
    EXPECT_GT(reached, 13) << "a record of the body";
    EXPECT_LT(reached, 13 + kMoves) << "not the end";
    EXPECT_EQ(m::ComPortOpen, 0);
    EXPECT_TRUE(m::LastComWaitNotice().rfind("Text 759", 0) == 0) << m::LastComWaitNotice();
  }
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
// asks at a calm pace, and Esc ends it with the message of where the job
// stopped; the close still switches the spindle off.
TEST_F(SafeStop, AnMcgThatStopsAnsweringIsShownAndEscSaysWhere) {
  struct Case {
    const char* name;
    std::string answers;  // to the status questions; then nothing more
    std::string notice;
  } cases[] = {
      {"silence", "", "Text 759 Text 6103"},
      {"garbage", std::string(500, 'A'), "Text 759 Text 6109 41h"},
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
    Start("wait 3000\nkey Esc\nanswer yes\nanswer ok\nwait 100000000\n");
    boxes.clear();
    m::RunMachineJob(rec, job, m::kRunJob);
    EXPECT_EQ(m::LastMcgWaitNotice(), c.notice);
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
