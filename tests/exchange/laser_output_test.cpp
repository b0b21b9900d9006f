/*
 * Checks the laser job writer from path file to command lines. Each test writes a path to a
 * temporary record file. exchange::WriteLaserJob turns it into CR LF command lines, and the tests
 * compare those lines with fixed pen, body and end blocks. The LaserOutput fixture routes
 * message-box texts into its own vector and lets each test patch the stored port settings block
 * before a run. Further tests send the same job to a pseudo-terminal mapped as serial port 1, stop
 * it by a hang-up or a scripted Esc, take the laser type from the stored settings, and drive the
 * pen, fixture and interface forms to check what they store.
 */
#include "exchange/laser_output.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

#include "exchange/laser_dialogs.hpp"
#include "exchange_fixture.hpp"
#include "machine/pty_peer.hpp"
#include "machine/serial_port.hpp"

namespace exchange_test {
namespace {

using Lines = std::vector<std::string>;

// Splits the text at each CR LF pair and drops any text after the last pair, but the expectation
// flags it: "A\r\nB" yields {"A"} and a failure, because at ends at 3 while the size is 4.
Lines SplitCrLf(const std::string& text) {
  Lines lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
  return lines;
}

// The parameter block of the factory pen for the Speedy.
const Lines kSpeedyPen = {"VL200000", "VS200000", "AX9", "AY4",  "AV1",  "AC1",  "CA1500", "CM",
                          "LC0",      "LF3000",   "LP5000", "TA100", "TB5000", "TC50", "ED3",  "ED4"};
// The six lines Body expects at the end of each Speedy job, after the body.
const Lines kSpeedyEnd = {"PU", "VS200000", "PA0,0", "EO3", "EO4", "EC"};

class LaserOutput : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The observer lambda captures nothing, so it reaches the current fixture's vector through
    // this static pointer, which each SetUp points at the running test's vector.
    boxes_ = &shown;
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes_->push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    // Serial state is reset before the base teardown, so a port opened by one test is cleared
    // before the next.
    machine::ResetSerialPortState();
    ExchangeFixture::TearDown();
  }
  // Copies the stored port block into a TPortSettings, lets the caller change it and copies it
  // back byte for byte; the block length passed is the struct size, so the two layouts must agree.
  static void Settings(const std::function<void(core::TPortSettings&)>& change) {
    ChangeBlock(core::kPortBlock, int(sizeof(core::TPortSettings)), [&](uint8_t* b) {
      core::TPortSettings p;
      std::memcpy(&p, b, sizeof p);
      change(p);
      std::memcpy(b, &p, sizeof p);
    });
  }
  // The job of the path as a command file.
  std::string Job(const Records& path, int16_t type = exchange::kLaserSpeedy) {
    WritePath(Path("VekAR1.TMP"), path);
    // The old job file is removed first, so a run that writes nothing returns an empty string
    // instead of an earlier job.
    fs::remove(Path("job.plt"));
    exchange::WriteLaserJob(Path("VekAR1.TMP"), Path("job.plt"), type);
    return fs::exists(Path("job.plt")) ? test_support::ReadFile(Path("job.plt")) : std::string();
  }
  // The lines between the header's pen block + "PU" and the job end.
  Lines Body(const Records& path) {
    const Lines all = SplitCrLf(Job(path));
    // Skips "IN", "AP", the 16 pen lines and the "PU" after them: 2 + 16 + 1 = 19 lines before the
    // body.
    const size_t head = 2 + kSpeedyPen.size() + 1;
    // A job shorter than 19 + 6 lines has no whole header and end, so the slicing below would run
    // past the ends; the check stops it first.
    if (all.size() < head + kSpeedyEnd.size()) {
      ADD_FAILURE() << "no whole job";
      return {};
    }
    EXPECT_EQ(Lines(all.end() - long(kSpeedyEnd.size()), all.end()), kSpeedyEnd);
    return Lines(all.begin() + long(head), all.end() - long(kSpeedyEnd.size()));
  }

  std::vector<std::string> shown;
  static inline std::vector<std::string>* boxes_ = nullptr;
};

// Point (10, 40) comes out as PA2000,12000 and (20, 40) as PA4000,12000, 200 units per millimetre
// in x, with PD between them; the record of kind 152 adds no line.
TEST_F(LaserOutput, AWholeSpeedyJob) {
  Lines expected = {"IN", "AP"};
  expected.insert(expected.end(), kSpeedyPen.begin(), kSpeedyPen.end());
  for (const char* l : {"PU", "PA2000,12000", "PD", "PA4000,12000"}) expected.push_back(l);
  expected.insert(expected.end(), kSpeedyEnd.begin(), kSpeedyEnd.end());
  EXPECT_EQ(SplitCrLf(Job({{11, 10, 40, 0}, {152, 0, 0, 0}, {10, 20, 40, 0}})), expected);
  // A clean run leaves the global error code at 0 and shows no message box.
  EXPECT_EQ(core::IoErrorCode, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(LaserOutput, LaserTable) {
  Settings([](core::TPortSettings& p) {
    // LaserPens is indexed from 0: index 1 holds the block pen record 1 selects, and index 15 the
    // block pen record 29 selects below.
    p.LaserPens[1].ValueLF = 2222;
    p.LaserPens[15].ValueLF = 1616;
  });
  // Collects every LF line in order, each followed by a space, so the string shows which pen
  // blocks were written and in what order.
  const auto lf = [](const Lines& lines) {
    std::string s;
    for (const std::string& l : lines)
      if (l.rfind("LF", 0) == 0) s += l + " ";
    return s;
  };
  // Pen records 1, 2, 1: the header's block of pen 1, then pens 2 and 1.
  EXPECT_EQ(lf(SplitCrLf(Job({{128, 0, 0, 0}, {11, 1, 1, 0}, {128, 1, 0, 0}, {10, 2, 2, 0}, {128, 0, 0, 0}}))),
            "LF3000 LF2222 LF3000 ");
  // Pen record 29 selects the block stored at LaserPens[15], LF1616.
  EXPECT_EQ(lf(SplitCrLf(Job({{128, 29, 0, 0}, {11, 1, 1, 0}}))), "LF3000 LF1616 ");
  EXPECT_EQ(lf(SplitCrLf(Job({{157, 0, 0, -4}, {11, 1, 1, 0}}))), "LF3000 ") << "pen 0 and below are pen 1";

  // The speeds of both types, capped.
  core::TLaserPenParams pen{};
  // Type 1 turns speed 1.0 into VL200000 and 0.5 into VS100000, 200000 per unit. Type 2 gives
  // VL955000 for the same 1.0 and ends its block with EO14. Type 3 has no block.
  pen.SpeedVL = 1.0f, pen.SpeedVS = 0.5f;
  EXPECT_EQ(exchange::LaserPenBlock(pen, 1)[0], "VL200000");
  EXPECT_EQ(exchange::LaserPenBlock(pen, 1)[1], "VS100000");
  EXPECT_EQ(exchange::LaserPenBlock(pen, 2)[0], "VL955000");
  EXPECT_EQ(exchange::LaserPenBlock(pen, 2)[2], "AX3");
  EXPECT_EQ(exchange::LaserPenBlock(pen, 2).back(), "EO14");
  EXPECT_TRUE(exchange::LaserPenBlock(pen, 3).empty());
  EXPECT_EQ(exchange::LaserTypeName(3), "unbekannt");

  struct TCase {
    const char* what;
    Records path;
    Lines body;
  };
  // Case one: (20.003, 40.003) lies 0.003 x 200 = 0.6 units from (20, 40), so no PA is written for
  // it. Case three: the half turn of pi is 180 degrees, written in hundredths as 18000 and
  // negated.
  const TCase cases[] = {
      {"a line within one step of the last point writes nothing",
       {{11, 10, 40, 0}, {10, 20, 40, 0}, {10, 20.003f, 40.003f, 0}, {10, 30, 40, 0}},
       {"PA2000,12000", "PD", "PA4000,12000", "PA6000,12000"}},
      {"a move after lines lifts the pen first",
       {{11, 10, 40, 0}, {12, 20, 40, 0}, {11, 30, 40, 0}, {10, 30, 30, 0}},
       {"PA2000,12000", "PD", "PA4000,12000", "PU", "PA6000,12000", "PD", "PA6000,14000"}},
      {"an arc centre turns with the flipped y; its end record then writes nothing",
       {{11, 10, 40, 0}, {19, 20, 40, float(std::numbers::pi)}, {10, 30, 40, 0}},
       {"PA2000,12000", "PD", "AA4000,12000,-18000"}},
  };
  // SCOPED_TRACE adds the case's text to any failure inside the loop.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Body(c.path), c.body);
  }

  // Work area (0, 0)-(100, 50), no fixture offset: (10, 40) is 10 mm from
  // the left and from the top.
  core::WorkAreaBox = {{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
  // With the 50 mm tall work area, y 40 maps to (50 - 40) x 200 = 2000 and x 10 to 10 x 200 =
  // 2000.
  EXPECT_EQ(Body({{11, 10, 40, 0}}), Lines{"PA2000,2000"});
  // The fixture offset moves the path on the bed.
  Settings([](core::TPortSettings& p) { p.LaserFixtureX = 5, p.LaserFixtureY = -2.5f; });
  // The offset is added before scaling: (10 + 5) x 200 = 3000 and (10 - 2.5) x 200 = 1500.
  EXPECT_EQ(Body({{11, 10, 40, 0}}), Lines{"PA3000,1500"});
}

// Each path holds a point outside the work area or bed, or a NaN coordinate; the writer must set
// error code 1, show one message box and leave the earlier job file as it was.
TEST_F(LaserOutput, APointOffTheBedStopsTheJobAndWritesNothing) {
  core::WorkAreaBox = {{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
  // The file is seeded once, so each later case also shows that the earlier failed runs did not
  // replace it.
  std::ofstream(Path("job.plt"), std::ios::binary) << "old job";
  const Records cases[] = {
      {{11, 10, 10, 0}, {10, -0.5f, 10, 0}},        // left of the work area
      {{11, 10, 60, 0}},                            // above it
      {{11, 1001, 10, 0}},                          // beyond the bed
      {{11, std::nanf(""), 10, 0}},                 // no number at all
  };
  for (const Records& path : cases) {
    // Each run gets its own scripted answer and an empty box list, so exactly one box per case is
    // counted.
    Start("answer ok\n");
    shown.clear();
    WritePath(Path("VekAR1.TMP"), path);
    exchange::WriteLaserJob(Path("VekAR1.TMP"), Path("job.plt"), exchange::kLaserSpeedy);
    EXPECT_EQ(core::IoErrorCode, 1);
    EXPECT_EQ(test_support::ReadFile(Path("job.plt")), "old job");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Text 2955 Text 1170");
  }
}

TEST_F(LaserOutput, TheJobEndComesOnlyAfterAnUninterruptedBody) {
  // The path holds 201 records, x running 2 to 51 and y 1 to 4; after the scripted Esc and yes,
  // the error code is 1 and job.plt keeps its old text.
  Records path = {{11, 1, 1, 0}};
  for (int i = 0; i < 200; ++i) path.push_back({10, float(2 + i % 50), float(1 + i / 50), 0});
  std::ofstream(Path("job.plt"), std::ios::binary) << "old job";
  WritePath(Path("VekAR1.TMP"), path);
  Start("key Esc\nanswer yes\n");
  exchange::WriteLaserJob(Path("VekAR1.TMP"), Path("job.plt"), exchange::kLaserSpeedy);
  EXPECT_EQ(core::IoErrorCode, 1);
  EXPECT_EQ(test_support::ReadFile(Path("job.plt")), "old job") << "a cancelled job keeps the old file";
}

// For each type the job is first written to a file (target 'J') as the reference, then sent to
// serial port 1 (target 'N') mapped onto a pseudo-terminal; the bytes the peer collects must equal
// the file.
TEST_F(LaserOutput, TheSerialRouteSendsTheFileRoutesBytes) {
  const Records path = {{128, 1, 0, 0}, {11, 10, 40, 0}, {10, 20, 40, 0}, {19, 20, 30, 1.5f}, {10, 30, 30, 0},
                        {11, 50, 50, 0}, {12, 60, 55, 0}};
  for (int16_t type : {exchange::kLaserSpeedy, exchange::kLaserProfessional}) {
    SCOPED_TRACE(type);
    Settings([](core::TPortSettings& p) { p.OutputTarget = 'J'; });
    const std::string file = Job(path, type);
    // The reference must hold the job end, so the comparison covers a whole job.
    ASSERT_NE(file.find("EC\r\n"), std::string::npos);

    machine_test::PtyPeer peer;
    peer.MapAsPort(folder, 1);
    Settings([](core::TPortSettings& p) {
      p.OutputTarget = 'N', p.ComPort = 1, p.BaudRate = 19200, p.Handshake = machine::kHandshakeXonXoff;
    });
    // The file name is empty because the job goes to the port.
    exchange::WriteLaserJob(Path("VekAR1.TMP"), std::string(), type);
    EXPECT_EQ(core::IoErrorCode, 0);
    EXPECT_EQ(peer.Collect(file.size()), file);
    EXPECT_TRUE(shown.empty());
    // Reset inside the loop so the second type opens the port afresh.
    machine::ResetSerialPortState();
  }
}

TEST_F(LaserOutput, AStoppedPortEndsTheStreamWithoutJobEnd) {
  machine_test::PtyPeer peer;
  peer.MapAsPort(folder, 1);
  Settings([](core::TPortSettings& p) {
    p.OutputTarget = 'N', p.ComPort = 1, p.Handshake = machine::kHandshakeXonXoff;
  });
  WritePath(Path("VekAR1.TMP"), {{11, 10, 40, 0}, {10, 20, 40, 0}});
  // The peer hangs up before the job starts, so the writer must stop with error code 1, send no EC
  // line and show one box.
  peer.HangUp();
  Start("answer ok\n");
  exchange::WriteLaserJob(Path("VekAR1.TMP"), std::string(), exchange::kLaserSpeedy);
  EXPECT_EQ(core::IoErrorCode, 1);
  EXPECT_EQ(peer.Log().find("EC\r\n"), std::string::npos);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Text 1612");
}

}  // namespace
}  // namespace exchange_test

namespace exchange_test {
namespace {

// LaserOutputDirect takes the laser type from the stored settings: with type 2 the job carries AX3
// from the type-2 pen block and ends with EO4, EO13, EO14 and EC.
TEST_F(LaserOutput, TheHandOverRoadTakesTheStoredType) {
  WritePath(Path("VekAR1.TMP"), {{11, 10, 40, 0}, {10, 20, 40, 0}});
  Settings([](core::TPortSettings& p) { p.LaserType = 2; });
  Start("file-dialog " + Path("direct.plt") + "\n");
  exchange::LaserOutputDirect(Path("VekAR1.TMP"));
  const std::string job = test_support::ReadFile(Path("direct.plt"));
  EXPECT_NE(job.find("\r\nAX3\r\n"), std::string::npos);
  EXPECT_TRUE(job.ends_with("\r\nEO4\r\nEO13\r\nEO14\r\nEC\r\n")) << job;

  // A type without a job format opens the menu; closing it writes nothing.
  Settings([](core::TPortSettings& p) { p.LaserType = 7; });
  // Type 7 has no job format; the script waits and right-clicks to close the menu it opens.
  Start("wait 500\nclick 600 400 right\n");
  exchange::LaserOutputDirect(Path("VekAR1.TMP"));
  // Any .plt file other than direct.plt would mean the second call wrote a job.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().extension().string() == ".plt" && e.path().filename() != "direct.plt", false) << e.path();
  EXPECT_TRUE(shown.empty());
}

TEST_F(LaserOutput, TheSettingsFormsStoreTheirAnswers) {
  // Reads the stored port block into a fresh zeroed struct after each dialog.
  const auto stored = [] {
    core::TPortSettings p{};
    core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
    return p;
  };
  // Pen 3, then its eighth field (LF) changed.
  Start("text 3\nkey Enter\n"
        "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 1234\nkey Enter\n"
        "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n");
  // The script picks pen 3, passes seven fields with Enter, types 1234 into the eighth and
  // confirms the rest.
  exchange::LaserPenChoiceDialog();
  const core::TPortSettings pens = stored();
  // Unary plus hands each field to EXPECT_EQ as a plain value rather than a reference into the
  // struct. Pen 3 sits at index 2, and pen 2 keeps an LF of 3000, the value in the factory pen
  // block.
  EXPECT_EQ(+pens.LastLaserPen, 3);
  EXPECT_EQ(+pens.LaserPens[2].ValueLF, 1234);
  EXPECT_EQ(+pens.LaserPens[1].ValueLF, 3000);

  // Esc in the pen choice stores nothing.
  const core::TPortSettings before = stored();
  Start("text 5\nkey Esc\n");
  exchange::LaserPenChoiceDialog();
  const core::TPortSettings after = stored();
  // The whole struct is compared byte for byte, so Esc must leave every field unchanged, not just
  // the pen number.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  Start("text 12.5\nkey Enter\ntext 7.125\nkey Enter\n");
  exchange::LaserFixtureDialog();
  const core::TPortSettings fixture = stored();
  // 12.5 and 7.125 are exact in binary, so exact float equality holds.
  EXPECT_EQ(+fixture.LaserFixtureX, 12.5f);
  EXPECT_EQ(+fixture.LaserFixtureY, 7.125f);

  // The byte delay starts at 5, so the stored 0 shows the form wrote that field.
  Settings([](core::TPortSettings& p) { p.ByteDelay = 5; });
  Start("key Enter\nkey Backspace\nkey Backspace\nkey Backspace\ntext dat\nkey Enter\nkey Enter\nkey Enter\ntext o\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n");
  exchange::LaserInterfaceDialog();
  const core::TPortSettings port = stored();
  // The typed "dat" and "o" are stored upper-case.
  EXPECT_EQ(port.PlotExtension.Get(), "DAT");
  EXPECT_EQ(port.Parity, 'O');
  EXPECT_EQ(+port.ByteDelay, 0);
}

}  // namespace
}  // namespace exchange_test
