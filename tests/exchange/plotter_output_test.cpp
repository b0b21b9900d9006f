// The plotter dialects: golden files of one path in every dialect, the
// number rules, the dialects' own rules as tables, hp2xx as the judge of
// plain HP-GL, the serial route on a pty, the printer queue, and the faults
// (the path file stays as it was; an aborted output spools nothing).
#include <cmath>
#include <cstdlib>
#include <thread>

#include "core/input_polling.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "exchange/plot_file_import.hpp"
#include "exchange/plotter_dialects.hpp"
#include "exchange/plotter_output.hpp"
#include "exchange_fixture.hpp"
#include "machine/pty_peer.hpp"
#include "machine/serial_port.hpp"
#include "test_support.hpp"

namespace exchange_test {
namespace {

using exchange::TPlotterState;

core::TPortSettings Port() {
  core::TPortSettings p{};
  core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
  return p;
}
void Store(const core::TPortSettings& p) { core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p)); }

Records Tool(int16_t number, const char* name, float depth, float feedXY, float spindle) {
  core::TToolRecord t{};
  core::InitToolRecord(t, 1);
  t.Name.Set(name);
  t.ToolNumber = number;
  t.EngravingDepth = depth;
  t.RetractHeight = 2.0f;
  t.TipWidth = 0.1f;
  t.ConeAngle = 30.0f;
  t.CuttingRadius = 1.5f;
  t.FeedXY = feedXY;
  t.FeedZ = 0.5f;
  t.SpindleSpeed = spindle;
  const core::TToolPathRecords r = core::ToolToPathRecords(t);
  return Records(r.begin(), r.end());
}

// Two tools, a contour of lines, a depth run, an arc pending on kind 19,
// the include markers and a "GA" marker.
Records Fixture() {
  Records p = Tool(1, "V-Stichel 30", 0.2f, 2.0f, 12000.0f);
  const Records second = Tool(2, "Fraeser 1", 0.5f, 1.2f, 20000.0f);
  const Records body = {{128, 0, 1, 0},     {11, 10, 10, 0},   {10, 30, 10, 0},   {10, 30, 20, 0},
                        {10, 10, 20, 0},    {10, 10, 10, 0},   {11, 40, 10, 0},   {12, 45, 10, -0.5f},
                        {12, 50, 12, -1.0f}, {12, 55, 10, -0.2f}, {128, -1, 2.5f, 0}};
  p.insert(p.end(), body.begin(), body.end());
  p.insert(p.end(), second.begin(), second.end());
  const Records arc = {{11, 60, 10, 0},  {10, 70, 10, 0}, {19, 70, 15, float(M_PI)},
                       {10, 70, 20, 0},  {27, 80, 25, -0.3f}, {128, 0, 2, 0}};
  p.insert(p.end(), arc.begin(), arc.end());
  return p;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Plotter : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    std::ofstream(Path(exchange::kPlotIncludeStart), std::ios::binary) << "CO \"Anfang\";\r\n";
    std::ofstream(Path(exchange::kPlotIncludeEnd), std::ios::binary) << "CO \"Ende\";\n";
  }
  void TearDown() override {
    machine::ResetSerialPortState();
    ExchangeFixture::TearDown();
  }
  // The settings each dialect asks for (the port check's rules), a park
  // position and a lift height.
  static void Settings(int16_t dialect, char target = 'J') {
    core::TPortSettings p = Port();
    p.OutputTarget = target;
    p.CoordSeparator = uint8_t(dialect == 8 || dialect == 10 || dialect == 16 || dialect == 17 ? ',' : ' ');
    p.PlotterUnit = dialect == 10 || dialect == 17 ? 0.001f : dialect == 4 ? 0.0025f : 0.025f;
    p.PlotParkX = 5, p.PlotParkY = 6, p.PlotLiftHeight = 1.0f;
    Store(p);
  }
  // The keys that leave each dialect's option form as it is.
  static std::string FormKeys(int16_t dialect) {
    const int fields = dialect == 4 || dialect == 15 ? 4 : dialect == 10 ? 2 : dialect == 6 || dialect == 9 ? 1 : 0;
    std::string keys;
    for (int i = 0; i < fields; ++i) keys += "key Enter\n";
    return keys;
  }
  std::string Plot(int16_t dialect, const Records& path, const std::string& out = "out.plt") {
    WritePath(Path("path.TMP"), path);
    Settings(dialect);
    Start(FormKeys(dialect) + "wait 100000\n");
    fs::remove(Path(out));
    EXPECT_TRUE(exchange::OutputPlotterDialect(Path("path.TMP"), Path(out), dialect)) << dialect;
    return test_support::ReadFile(Path(out));
  }
  static std::string Golden(int16_t dialect) {
    return std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/plotter/dialect_" + std::to_string(dialect) + ".plt";
  }
};

// ---- Numbers ---------------------------------------------------------------------------------

TEST(PlotterNumbers, RoundingTextsAndSpeedLimits) {
  const std::pair<double, const char*> ints[] = {{2.5, "2"}, {3.5, "4"}, {-2.5, "-2"}, {-0.4, "0"},
                                                 {399.9999, "400"}, {1e30, "9000000000000000000"}, {NAN, "0"}};
  for (const auto& [v, t] : ints) EXPECT_EQ(exchange::PlotIntText(v), t) << v;
  const std::pair<float, const char*> floats[] = {{12.0f, "12"}, {1.5f, "1.5"}, {0.25f, "0.25"}, {1.2345f, "1.2345"},
                                                  {-3.0f, "-3"}, {20.0f, "20"}, {1.0005f, "1.0005"}};
  for (const auto& [v, t] : floats) EXPECT_EQ(exchange::PlotFloatText(v), t) << v;
  struct Speed {
    float v, c1, c2, c3;
  };
  const Speed speeds[] = {{0.0f, 1, 1, 0.2f}, {0.03f, 1, 1, 0.2f}, {1.2f, 20, 18, 2}, {100, 1000, 30, 5}};
  for (const Speed& s : speeds) {
    EXPECT_FLOAT_EQ(exchange::PlotSpeedValue(s.v), s.c1) << s.v;
    EXPECT_FLOAT_EQ(exchange::PlotSpeedValueVision(s.v), s.c2) << s.v;
    EXPECT_FLOAT_EQ(exchange::PlotSpeedValueZuend(s.v), s.c3) << s.v;
  }
  EXPECT_EQ(exchange::PlotterDialectName(17), "unbekannt");
  EXPECT_EQ(exchange::PlotterDialectName(18), "unbekannt");
  EXPECT_EQ(exchange::PlotterDialectName(16), "Roland 2D");
  EXPECT_EQ(exchange::PlotterDialectName(15), "Z\xFC" "nd 2D");  // the code page of the texts
}

// PERITEC's relative steps add up to the rounded absolute position.
TEST(PlotterNumbers, RelativeStepsDoNotDrift) {
  TPlotterState s;
  s.dialect = 0;
  s.unit = 0.025;
  s.target = exchange::TPlotTarget::File;
  long long sum = 0;
  for (int i = 1; i <= 10000; ++i) {
    const float x = float(i) * 0.0123f;
    const size_t from = s.text.size();
    exchange::WritePlotMove(s, 10, 0, 0, x);
    const std::string line = s.text.substr(from + 2);  // "MR" dX " " dY " " dZ ";"
    sum += std::atoll(line.c_str());
    ASSERT_EQ(sum, std::atoll(exchange::PlotIntText(double(x) / 0.025).c_str())) << i;
  }
}

// ---- Golden files -------------------------------------------------------------------------

TEST_F(Plotter, GoldenFilePerDialect) {
  const bool regenerate = test_support::WriteGoldens();
  for (int16_t d = -1; d <= 17; ++d) {
    const std::string text = Plot(d, Fixture());
    if (regenerate) std::ofstream(Golden(d), std::ios::binary) << text;
    EXPECT_EQ(text, test_support::ReadFile(Golden(d))) << "dialect " << d;
    // CR LF everywhere; TEETZ 3D writes no line ends and ends with its block.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << d;
    if (d == 5) {  // only the include files' lines end in CR LF
      EXPECT_EQ(Count(text, "\r\n"), 2u);
      EXPECT_EQ(text.substr(text.find('\x03')),
                "\x03" "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,"
                ";;;;;;;;;;;;;");
    }
    EXPECT_NE(text.find("CO \"Anfang\";\r\n"), std::string::npos) << d;
    EXPECT_NE(text.find("CO \"Ende\";\r\n"), std::string::npos) << d;
  }
}

// ---- The dialects' own rules ----------------------------------------------------------------

TEST_F(Plotter, DialectRules) {
  struct Case {
    const char* name;
    int16_t dialect;
    Records path;
    const char* present;  // "" for none
    const char* absent;
    size_t times;  // of present
  };
  const Records tool1 = Tool(1, "A", 0.2f, 2.0f, 12000);
  const Records tool2 = Tool(2, "B", 0.2f, 2.0f, 12000);
  Records roland = tool1;
  for (const Records& part : {Records{{11, 1, 1, 0}, {10, 2, 1, 0}}, tool2, Records{{11, 3, 1, 0}, {10, 4, 1, 0}},
                              Records{{11, 5, 1, 0}, {10, 6, 1, 0}}})
    roland.insert(roland.end(), part.begin(), part.end());
  const Records line = {{11, 0, 0, 0}, {10, 10, 0, 0}};
  const Records point = {{11, 0, 0, 0}, {12, 10, 0, 0}};
  const Case cases[] = {
      {"a line after a move plunges first", 1, line, "Z0 0 -20;\r\nZ400 0 -20;", "", 1},
      {"a 3D point after a move does not", 1, point, "Z400 0 -20;", "Z0 0 ", 1},
      {"Gravograph 2D never plunges first", 12, line, "PD400 0;", "PD0 0;", 1},
      {"vhf writes every Y negated", 10, {{11, 1, 2, 0}, {10, 3, 4, 0}}, "PA3000,-4000,", "PA3000,4000", 1},
      {"Roland 2D changes the tool once", 16, roland, "!MC 0\r\n^PU\r\n!NR\r\n!MC 1\r\n", "", 1},
      {"two moves closer than a unit in HP-GL", -1, {{11, 0, 0, 0}, {11, 0.01f, 0.01f, 0}, {10, 1, 0, 0}}, "", "PU0 0;\r\nPU0 0;", 0},
  };
  for (const Case& c : cases) {
    const std::string text = Plot(c.dialect, c.path);
    if (*c.present) {
      EXPECT_EQ(Count(text, c.present), c.times) << c.name << "\n" << text;
    }
    if (*c.absent) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << c.name << "\n" << text;
    }
  }
}

// MultiCam drops a second move to the same point; Mimaki 3D writes both.
TEST(PlotterMoves, RepeatedMoves) {
  for (const auto& [dialect, second] : {std::pair<int16_t, bool>{9, false}, {7, true}}) {
    TPlotterState s;
    s.dialect = dialect;
    exchange::WritePlotMove(s, 11, -1, 5, 5);
    const size_t first = s.text.size();
    exchange::WritePlotMove(s, 11, -1, 5, 5);
    EXPECT_EQ(s.text.size() > first, second) << dialect << s.text;
  }
}

// The quick export takes a stored dialect up to 100; beyond 17 the name is
// "unbekannt" and the output holds nothing.
TEST_F(Plotter, QuickExportTakesTheLastDialect) {
  Records path = Fixture();
  std::erase_if(path, [](const TPathRecord& r) { return r.kind == 128; });  // no include files
  WritePath(Path("path.TMP"), path);
  for (const int16_t last : {int16_t(17), int16_t(50), int16_t(100)}) {
    Settings(last);
    core::TPortSettings p = Port();
    p.LastPlotterDialect = last;
    Store(p);
    fs::remove(Path("q.plt"));
    Start("file-dialog " + Path("q.plt") + "\nwait 100000\n");
    exchange::PlotterExportQuick(Path("path.TMP"));
    const std::string text = test_support::ReadFile(Path("q.plt"));
    ASSERT_TRUE(fs::exists(Path("q.plt"))) << last;
    EXPECT_EQ(text.empty(), last > 17) << last;
    EXPECT_EQ(+Port().LastPlotterDialect, last);
  }
  EXPECT_EQ(exchange::PlotterDialectName(50), "unbekannt");
}

// ---- hp2xx judges plain HP-GL ---------------------------------------------------------------

TEST_F(Plotter, Hp2xxReadsDialectMinusOne) {
  if (test_support::RunCommand("command -v hp2xx").empty()) GTEST_SKIP() << "hp2xx is not installed";
  const Records square = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}};
  for (const auto& [path, range] : {std::pair{square, "Coordinate range: (0, 0) ... (400, 400)"},
                                    std::pair{Fixture(), "Coordinate range: (400, 400) ... (2800, 800)"}}) {
    Plot(-1, path);
    const std::string report =
        test_support::RunCommand("cd '" + folder + "' && hp2xx -m svg -f out.svg out.plt </dev/null 2>&1; echo rc=$?");
    EXPECT_NE(report.find("HPGL command(s) ignored: 0"), std::string::npos) << report;
    EXPECT_NE(report.find(range), std::string::npos) << report;
    EXPECT_NE(report.find("rc=0"), std::string::npos) << report;
  }
}

// ---- Dialect 17: the path stays, and the plot file reads back ---------------------------------

TEST_F(Plotter, DialectSeventeenLeavesThePathAndReadsBack) {
  const Records contours = {{11, 10, 10, 0},   {12, 20, 10, -0.5f}, {12, 20, 20, -0.5f},
                            {12, 10, 20, -0.2f}, {11, 30, 5, 0},     {12, 35.5f, 7.25f, -1.0f}};
  Records path = Tool(3, "Stichel", 0.5f, 2.0f, 15000);
  path.insert(path.end(), contours.begin(), contours.end());
  WritePath(Path("path.TMP"), path);
  const std::string before = test_support::ReadFile(Path("path.TMP"));
  const std::string first = Plot(17, path, "a.plt");
  WritePath(Path("path.TMP"), path);
  const std::string again = (Settings(17), Start("wait 100000\n"),
                             exchange::OutputPlotterDialect(Path("path.TMP"), Path("b.plt"), 17),
                             test_support::ReadFile(Path("b.plt")));
  EXPECT_EQ(test_support::ReadFile(Path("path.TMP")), before);
  EXPECT_EQ(first, again);

  // The reader turns "GA" into kind 27 and "PA" into kind 12; the plot file
  // holds the mirrored points. Lifts and plunges at one point are one
  // point of the contour; the depth runs keep their z.
  ASSERT_TRUE(exchange::ReadPlotFile(Path("a.plt"), Path("back.TMP")));
  Records points;
  for (const TPathRecord& r : ReadPath(Path("back.TMP"))) {
    if (r.kind != 12 && r.kind != 27) continue;
    const float x = r.x, y = r.y;
    if (!points.empty() && points.back().x == x && points.back().y == y) continue;
    points.push_back(r);
  }
  Records want;
  for (const TPathRecord& r : contours) want.push_back({r.kind == 11 ? uint8_t(27) : uint8_t(12), -r.x, -r.y, r.z});
  ASSERT_EQ(points.size(), want.size() + 1);  // the tool change's "GA0,0;" comes first
  for (size_t i = 0; i < want.size(); ++i) {
    const TPathRecord got = points[i + 1];
    EXPECT_EQ(+got.kind, +want[i].kind) << i;
    EXPECT_NEAR(got.x, want[i].x, 0.001) << i;
    EXPECT_NEAR(got.y, want[i].y, 0.001) << i;
    if (got.kind == 12) {
      EXPECT_NEAR(got.z, want[i].z, 0.001) << i;
    }
  }
}

// ---- Printer queue ------------------------------------------------------------------------------

TEST_F(Plotter, EscHalfwayThroughThePrinterTargetSpoolsNothing) {
  WritePath(Path("path.TMP"), Fixture());
  Settings(8, 'D');
  core::TPortSettings p = Port();
  p.PrinterName.Set("Holvane Nobody");
  Store(p);
  Start("answer yes\nwait 100000\n");
  core::PushKeyCode(27);
  const size_t boxes = test_support::MessageBoxesShown();
  EXPECT_FALSE(exchange::OutputPlotterDialect(Path("path.TMP"), "", 8));
  EXPECT_FALSE(fs::exists(Path(exchange::kPlotSpoolName)));
  // No "Printer error!": the queue was never asked.
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);  // the Esc question only
}

TEST_F(Plotter, RolandPrinterExportThroughTheCaptureQueue) {
  const std::string status = test_support::RunCommand("lpstat -r 2>/dev/null");
  if (!test_support::TestCupsRuns() || status.find("is running") == std::string::npos || status.find("not running") != std::string::npos)
    GTEST_SKIP() << "no CUPS scheduler with the capture backend";
  const test_support::CupsQueueLock lock;
  if (std::system(("lpadmin -p Roland_Plot -E -v holvcap:" + Path("queued.prn") +
                   " -D 'Roland Plot' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "queues cannot be added here";
  const std::string file = Plot(8, Fixture(), "roland.plt");
  core::TPortSettings p = Port();
  p.PrinterName.Set("Roland Plot");
  p.CoordSeparator = ' ';  // the export sets ',' itself
  Store(p);
  // Entry 3 of the Roland menu: the output into the queue.
  Start("wait 100000\n");
  ui::TChoiceMenu menu = exchange::RolandPrinterMenuRecord();
  const ui::TChoiceMenuLayout layout = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  Start("wait 100\nclick " + Centre(layout.entryRects[2]) + "\nwait 100000\n");
  exchange::RolandPrinterExport(Path("path.TMP"));
  for (int i = 0; i < 300 && !fs::exists(Path("queued.prn")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(test_support::ReadFile(Path("queued.prn")), file);
  EXPECT_FALSE(fs::exists(Path(exchange::kPlotSpoolName)));
  EXPECT_EQ(Port().OutputTarget, 'D');

  // Esc halfway: no job reaches the queue, no spool file stays.
  fs::remove(Path("queued.prn"));
  Start("answer yes\nwait 100000\n");
  core::PushKeyCode(27);
  EXPECT_FALSE(exchange::OutputPlotterDialect(Path("path.TMP"), "", 8));
  EXPECT_FALSE(fs::exists(Path(exchange::kPlotSpoolName)));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(fs::exists(Path("queued.prn")));
  EXPECT_EQ(test_support::RunCommand("lpstat -o Roland_Plot 2>/dev/null"), "");
  std::system("lpadmin -x Roland_Plot >/dev/null 2>&1");
}

// ---- Port check ------------------------------------------------------------------------------------

TEST_F(Plotter, PortCheckRules) {
  struct Case {
    int16_t dialect;
    char separator;
    float unit;
    char target;
    int32_t baud;
    char parity;
    bool suits;
  };
  const Case cases[] = {
      {8, ',', 0.025f, 'J', 2400, 'E', true},     {8, ' ', 0.025f, 'J', 9600, 'N', false},
      {16, ',', 0.025f, 'N', 9600, 'N', true},    {16, ',', 0.025f, 'N', 19200, 'N', false},
      {11, ' ', 0.025f, 'N', 9600, 'E', false},   {11, ' ', 0.025f, 'J', 9600, 'E', true},
      {10, ',', 0.001f, 'J', 1, 'N', true},       {10, ',', 0.025f, 'J', 1, 'N', false},
      {10, ' ', 0.001f, 'J', 1, 'N', false},      {12, ' ', 0.025f, 'N', 19200, 'O', true},
      {13, ',', 0.025f, 'J', 19200, 'O', false},  {13, ' ', 0.025f, 'N', 9600, 'O', false},
      {-1, ';', 0.5f, 'N', 1200, 'E', true},
  };
  for (const Case& c : cases) {
    core::TPortSettings p = Port();
    p.CoordSeparator = uint8_t(c.separator), p.PlotterUnit = c.unit, p.OutputTarget = c.target;
    p.BaudRate = c.baud, p.Parity = c.parity, p.DataBits = 8, p.Handshake = 1;
    Store(p);
    // A mismatch warns and opens a form: Esc leaves it.
    Start("answer ok\nkey Esc\nwait 100000\n");
    const size_t boxes = test_support::MessageBoxesShown();
    EXPECT_EQ(exchange::CheckPlotterPortSettings(c.dialect), c.suits) << c.dialect << " " << c.separator;
    EXPECT_EQ(test_support::MessageBoxesShown(), boxes + (c.suits ? 0 : 1)) << c.dialect;
  }
}

// The form a mismatch opens is the plotter form: a separator typed there
// is stored, and the serial form follows for the line settings.
TEST_F(Plotter, AMismatchOpensTheFormsThatMendIt) {
  core::TPortSettings p = Port();
  p.CoordSeparator = ' ', p.OutputTarget = 'N', p.BaudRate = 2400, p.Parity = 'E';
  Store(p);
  Start("answer ok\nkey Enter\nkey Enter\nkey Backspace\ntext ,\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
        "key Enter\nanswer ok\nkey Enter\ntext 9600\nkey Enter\ntext N\nkey Enter\nkey Enter\nkey Enter\n"
        "key Enter\nkey Enter\nwait 100000\n");
  EXPECT_FALSE(exchange::CheckPlotterPortSettings(8));
  EXPECT_EQ(Port().CoordSeparator, uint8_t(','));
  EXPECT_EQ(+Port().BaudRate, 9600);
  EXPECT_EQ(Port().Parity, 'N');
}

// ---- Serial route -----------------------------------------------------------------------------------

// The port sends what the file route writes; TEETZ 3D and TEETZ Mimaki
// leave the line as they found it (a slower line set before here).
TEST_F(Plotter, TheSerialRouteSendsTheFileBytes) {
  for (const int16_t d : {int16_t(-1), int16_t(5), int16_t(8), int16_t(11), int16_t(12), int16_t(16)}) {
    const std::string file = Plot(d, Fixture());
    machine_test::PtyPeer peer;
    peer.MapAsPort(folder, 1);
    termios before;
    ASSERT_EQ(tcgetattr(peer.SlaveFd(), &before), 0);
    cfsetspeed(&before, B4800);
    ASSERT_EQ(tcsetattr(peer.SlaveFd(), TCSANOW, &before), 0);
    Settings(d, 'N');
    core::TPortSettings p = Port();
    p.ComPort = 1, p.BaudRate = 9600, p.Parity = 'N', p.StopBits = 1, p.DataBits = 8, p.Handshake = 3;
    Store(p);
    Start(FormKeys(d) + "wait 100000\n");
    EXPECT_TRUE(exchange::OutputPlotterDialect(Path("path.TMP"), "", d)) << d;
    EXPECT_EQ(peer.Collect(file.size()), file) << d;
    EXPECT_EQ(machine::ComPortOpen, 0) << d;
    termios after;
    ASSERT_EQ(tcgetattr(peer.SlaveFd(), &after), 0);
    EXPECT_EQ(cfgetospeed(&after), d == 5 || d == 11 ? speed_t(B4800) : speed_t(B9600)) << d;
  }
}

TEST_F(Plotter, AHeldPortIsNotReadyAndGetsNothing) {
  WritePath(Path("path.TMP"), Fixture());
  machine_test::PtyPeer peer;
  peer.MapAsPort(folder, 1);
  Settings(-1, 'N');
  core::TPortSettings p = Port();
  p.ComPort = 1, p.Handshake = 3, p.BaudRate = 9600, p.Parity = 'N', p.StopBits = 1, p.DataBits = 8;
  Store(p);
  // The machine holds XOFF before the output opens the port again; Esc
  // after the wait's notice gives up.
  machine::OpenComPort(1, 9600, 'N', 1, 8, 3, 0);
  peer.SendXoff();
  Start("wait 2500\nkey Esc\nanswer yes\nanswer ok\nwait 100000000\n");
  EXPECT_FALSE(exchange::OutputPlotterDialect(Path("path.TMP"), "", -1));
  EXPECT_EQ(peer.Collect(0), "");
  EXPECT_EQ(machine::ComPortOpen, 0);
}

}  // namespace
}  // namespace exchange_test
