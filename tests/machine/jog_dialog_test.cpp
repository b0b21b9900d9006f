// The jog panel driven by scripted keys and clicks against a recording
// driver: steps and their limits, reversed axes, the blocks a caller's axes
// allow, the questions at OK and Esc, the MIMAKI keep-alive on the virtual
// clock and the end of hand mode after failed counter reads.
#include "machine/jog_dialog.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <sstream>

#include "core/checked_files.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;

std::vector<std::string> calls;
std::deque<int> counterReads;  // per read: 0 fails, 1 answers (500, -5), 2 answers (20, 30)

std::string F(float v) {
  std::ostringstream s;
  s << std::round(v * 1000.0f) / 1000.0f;
  return s.str();
}
void Log(const std::string& c) {
  if (m::MachineErrorCode == 0) calls.push_back(c);
}

m::TMachineDriver Recording() {
  m::TMachineDriver d;
  d.open = [](m::TRec, const core::TToolRecord&, bool, bool) { calls.push_back("open"); };
  d.moveTo = [](m::TRec, bool, float x, float y, float z) { Log("G0 " + F(x) + " " + F(y) + " " + F(z)); };
  d.spindleOff = [](m::TRec) { Log("spindle off"); };
  d.close = [](m::TRec, uint8_t) { calls.push_back("close"); };
  d.referenceRun = [](m::TRec) { Log("hand on"); };
  d.joystickOff = [](m::TRec) { Log("hand off"); };
  d.readCounters = [](m::TRec, float& x, float& y, int16_t) {
    const int r = counterReads.empty() ? 0 : counterReads.front();
    if (!counterReads.empty()) counterReads.pop_front();
    calls.push_back(r == 0 ? "read failed" : "read");
    if (r == 1) x = 500, y = -5;
    if (r == 2) x = 20, y = 30;
    return r != 0;
  };
  return d;
}

// Each key a step of its own, as typed one after the other.
std::string Keys(std::string_view keys) {
  std::string s;
  for (char c : keys) s += std::string("text ") + c + "\n";
  return s;
}

// Centres of the buttons on the 640 x 480 screen (panel at 288, 4).
constexpr const char* kOk = "click 551 319\n";
constexpr const char* kButton27 = "click 348 319\n";
constexpr const char* kZDownButton = "click 551 263\n";  // button 20

class JogPanel : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  float x = 10, y = 10, z = 5, a = 10;

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    for (uint8_t type : {m::kMimaki, m::kLangMcg, m::kRoland2D}) m::InstallMachineDriver(type, Recording());
    calls.clear(), counterReads.clear();
    rec = core::DefaultMachineRecord();
    rec.MachineType = m::kLangMcg;
    rec.TravelX = 480, rec.TravelY = 300, rec.TravelZ = 60, rec.TravelA = 360;
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.ToolLengthMethod = 3;
    rec.ParkX = 300, rec.ParkY = 200, rec.ParkZ = 4;
    rec.SpindleTool = rec.CurrentToolNumber = 1;
    m::MachineErrorCode = 0;
  }
  void TearDown() override {
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }

  void Panel(const std::string& script, uint8_t flags = 0x1F, uint8_t mode = 0) {
    Start(script + "wait 100000000\n");
    core::IoErrorCode = 0;
    m::DrawJogPanel("Jog", "", x, y, z, a, rec, mode, flags);
  }
  size_t Count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
};

// Steps from the keyboard, then every axis taught and OK.
TEST_F(JogPanel, StepsStopAtTheirEndsAndFollowTheAxisLetters) {
  struct Case {
    const char* name;
    const char* letters;
    std::array<float, 4> start;
    const char* keys;  // before "XYZAE"
    std::array<float, 4> taught;
  };
  const Case cases[] = {
      {"index 0 and <- stays 0.01 mm", "XYZA", {10, 10, 5, 10}, "--------6", {10.01f, 10, 5, 10}},
      {"index 13 and +> stays 200 mm; the travel end is met exactly", "XYZA", {0, 10, 5, 10}, "+++++++666",
       {480, 10, 5, 10}},
      {"minus ends on 0 and stays there", "XYZA", {0.5f, 0.25f, 5, 10}, "144", {0, 0, 5, 10}},
      {"diagonal, 2 mm at the start", "XYZA", {1, 1, 5, 10}, "9", {3, 3, 5, 10}},
      {"'x' reverses X", "xYZA", {10, 10, 5, 10}, "6", {8, 10, 5, 10}},
      {"Z/A block: down, and 'a' reverses A", "XYZa", {10, 10, 0.5f, 10}, "\t26", {10, 10, 2.5f, 8}},
      {"Z/A block: up ends on 0", "XYZA", {10, 10, 0.5f, 10}, "\t8", {10, 10, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memcpy(rec.AxisLetters, c.letters, 4);
    x = c.start[0], y = c.start[1], z = c.start[2], a = c.start[3];
    std::string keys = c.keys;
    std::string script;
    for (char k : keys) script += k == '\t' ? "key Tab\n" : Keys(std::string(1, k));
    Panel(script + Keys("XYZAE"));
    EXPECT_EQ(core::IoErrorCode, 0);
    EXPECT_FLOAT_EQ(x, c.taught[0]);
    EXPECT_FLOAT_EQ(y, c.taught[1]);
    EXPECT_FLOAT_EQ(z, c.taught[2]);
    EXPECT_FLOAT_EQ(a, c.taught[3]);
  }
}

// Without Z and A in the flags the X/Y block stays active: Tab, 'R' and a
// click on the Z/A pad change nothing there, and 'Z' teaches nothing.
TEST_F(JogPanel, WithoutZAndATheXYBlockStaysActive) {
  Panel("key Tab\n" + Keys("8R8") + kZDownButton + Keys("ZXYE"), 0x13);
  EXPECT_FLOAT_EQ(y, 14);  // '8' is Y plus twice, 2 mm each
  EXPECT_FLOAT_EQ(z, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"G0 10 10 0", "G0 10 10 5", "G0 10 10 5", "G0 10 12 5",
                                             "G0 10 14 5", "G0 10 14 0"}));
}

// OK with nothing taught asks; no keeps the panel. Esc asks; yes cancels
// and leaves the caller's values.
TEST_F(JogPanel, OkUntaughtAsksAndEscCancels) {
  Panel(Keys("6E") + "answer no\nkey Esc\nanswer yes\n");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Text 15\r\nText 855", "Text 29"}));
  EXPECT_EQ(core::IoErrorCode, 1);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_EQ(calls.back(), "G0 12 10 0");  // lifted where the machine stands

  // An Esc answered with no is no cancel.
  calls.clear(), boxes.clear();
  Panel("key Esc\nanswer no\n" + Keys("6XE"));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Text 29"}));
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_FLOAT_EQ(x, 12);
}

// A MIMAKI hears the move again after each keep-alive interval of the
// virtual clock; other machines are left alone.
TEST_F(JogPanel, MimakiKeepAlive) {
  struct Case { uint8_t type; size_t sent; };
  for (const Case c : {Case{m::kMimaki, 2 + 3}, Case{m::kLangMcg, 2}}) {
    calls.clear();
    rec.MachineType = c.type;
    rec.KeepAliveMs = 1000;
    Panel(std::string("wait 3500\n") + kOk + "answer yes\n");
    EXPECT_EQ(Count("G0 10 10 5"), c.sent) << int(c.type);
  }
}

// Hand mode follows the counters (clamped to the travel); three failed
// reads more than good ones end it with text 42.
TEST_F(JogPanel, HandModeEndsAfterFailedReads) {
  rec.Joystick = 'J';
  counterReads = {1, 0, 2, 0, 0, 0};
  Panel(std::string(kButton27) + "wait 2000\n" + Keys("XYE"), 0x1F, m::kJogHandButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"G0 10 10 0", "G0 10 10 5", "G0 10 10 5", "hand on", "read",
                                             "read failed", "read", "read failed", "read failed", "read failed",
                                             "hand off", "G0 20 30 0"}));
  EXPECT_FLOAT_EQ(x, 20);
  EXPECT_FLOAT_EQ(y, 30);
  // The first read was clamped into the travel: (500, -5) became (480, 0).
}

// Hand control only where the machine has it: on a MIMAKI button 27 is
// not there and Esc spans its place.
TEST_F(JogPanel, HandButtonOnlyWithTheCapability) {
  rec.MachineType = m::kMimaki;
  Panel(std::string(kButton27) + "answer no\n" + kOk + "answer yes\n", 0x1F, m::kJogHandButton);
  EXPECT_EQ(Count("hand on"), 0u);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Text 29", "Text 15\r\nText 855"}));
  EXPECT_EQ(core::IoErrorCode, 0);
}

// The active block is framed in red: at the start the X/Y block; Tab moves
// the frame to Z/A only when the caller asked for Z or A.
TEST_F(JogPanel, ActiveBlockIsFramedInRed) {
  static platform::Surface seen;
  core::MessageBoxObserver = [](const std::string&, const std::string&) { seen = platform::Host().Screen(); };
  struct Case { uint8_t flags; const char* keys; bool zaRed; };
  const Case cases[] = {{0x1F, "", false}, {0x1F, "key Tab\n", true}, {0x13, "key Tab\n", false}};
  for (const Case& c : cases) {
    Start(std::string(c.keys) + kOk + "answer yes\nwait 100000000\n");
    ui_test::SetDistinctPaletteColors();  // entry 12 is (94, 140, 86)
    m::DrawJogPanel("Jog", "", x, y, z, a, rec, 0, c.flags);
    ASSERT_EQ(seen.width, 640);
    const uint32_t red = platform::Rgb(94, 140, 86);
    // The left edges of the two block frames (x0 and x0 + 176, halfway down).
    EXPECT_EQ(seen.At(292, 216) == red, !c.zaRed) << int(c.flags) << c.keys;
    EXPECT_EQ(seen.At(468, 216) == red, c.zaRed) << int(c.flags) << c.keys;
  }
}

TEST(JogPrompt, EmptyPromptNamesTheAxes) {
  EXPECT_EQ(m::JogPromptText("", 0x17), "Input XYZ");
  EXPECT_EQ(m::JogPromptText("", 0x1A), "Input YA");
  EXPECT_EQ(m::JogPromptText("Park", 0x17), "Park");
}

class JogDialog : public JogPanel {};

TEST_F(JogDialog, MachinesWithoutALiveConnectionAreRefused) {
  for (uint8_t type : {m::kUndefinedMachine, m::kDinIso}) {
    boxes.clear();
    rec.MachineType = type;
    m::TMachineJob job;
    Start("answer ok\nwait 100000000\n");
    m::RunJogDialog("Jog", "", 0x1F, 0, x, y, z, a, rec, job, false);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error MaschTyp!"}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(core::IoErrorCode, 1);
  }
}

// A Roland 2D machine never teaches Z or A, whatever the caller asks; the
// park question moves up at the park X/Y first, then down to the park Z.
TEST_F(JogDialog, Roland2DTeachesOnlyXAndY) {
  rec.MachineType = m::kRoland2D;
  m::TMachineJob job;
  Start("key Tab\n" + Keys("2ZAXYE") + "answer yes\nwait 100000000\n");
  m::RunJogDialog("Jog", "", 0x1F, 0, x, y, z, a, rec, job, false);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 8);  // '2' moved Y in the X/Y block
  EXPECT_FLOAT_EQ(z, 5);
  EXPECT_FLOAT_EQ(a, 10);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Text 1209"}));
  const std::vector<std::string> tail = {"G0 10 8 0", "G0 300 200 0", "G0 300 200 4", "close"};
  ASSERT_GE(calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), tail);
  EXPECT_EQ(calls.front(), "open");
  EXPECT_EQ(+rec.LastX, 300.0f);
}

}  // namespace
