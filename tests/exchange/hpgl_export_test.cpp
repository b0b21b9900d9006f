/*
 * Tests the HP-GL and ADI plot exports. Each test writes a path file of records and then either
 * runs the export command through the dispatcher with scripted answers, or builds the text
 * straight from the path file. It compares the output with exact lines and checks what goes to the
 * message boxes. Other tests check that hp2xx reads the HP-GL whole, how coordinates are rounded
 * and limited, and that a failed write or an Esc leaves an existing file untouched.
 */
#include "exchange/hpgl_export.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/param_records.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange/isel_adi_export.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

// Every line ends in CR LF, the last one included, so the expected text matches the file byte for
// byte.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// A pen record x = 0 and a square of 10 mm sides from (0, 0).
const Records kSquare = {{128, 0, 0, 0}, {11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}};

class PlainPlotExport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    exchange::InstallFormatEntries();
    boxes_ = &shown;
    // A lambda with no captures can't reach the fixture, so it appends through the static pointer,
    // which SetUp points at this test's vector.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes_->push_back(text); };
  }
  void TearDown() override {
    // The observer and the fault injection are global, so both are cleared here to keep them from
    // reaching the next test.
    core::MessageBoxObserver = nullptr;
    core::InjectFileFault(core::FaultPoint::None, 0);
    ExchangeFixture::TearDown();
  }
  // The command as the export menu runs it, the file dialog answered.
  void Export(uint16_t code, const std::string& target, const std::string& more = {}) {
    Start("file-dialog " + target + "\n" + more);
    core::CommandCode = code;
    // The error code is global, so it is cleared first so that only this run can set it.
    core::IoErrorCode = 0;
    exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  }
  std::string Hpgl(const Records& path) {
    WritePath(Path("p.tmp"), path);
    std::string text;
    // EXPECT_TRUE doesn't stop the test on failure, so the text is returned either way and the
    // caller's comparison still reports it.
    EXPECT_TRUE(exchange::BuildHpglText(Path("p.tmp"), exchange::ReadHpglSettings(), text));
    return text;
  }
  std::string Adi(const Records& path) {
    WritePath(Path("p.tmp"), path);
    std::string text;
    EXPECT_TRUE(exchange::BuildIselAdiText(Path("p.tmp"), text));
    return text;
  }

  std::vector<std::string> shown;
  static inline std::vector<std::string>* boxes_ = nullptr;
};

TEST_F(PlainPlotExport, TheSquareIsPlainHpglThatHp2xxReadsWhole) {
  WritePath(Path("VekAR1.TMP"), kSquare);
  Export(3103, Path("square.plt"));
  EXPECT_EQ(test_support::ReadFile(Path("square.plt")),
            Lines({"IN;", "VS38;", "SP1;", "PU0 0;", "PD400 0;", "PD400 400;", "PD0 400;", "PD0 0;", "PU0 0;", "SP0;"}));
  EXPECT_TRUE(shown.empty());
  // hp2xx runs inside the folder and its exit code is echoed, so the one captured report shows
  // success, that no command was ignored and the 0 to 400 range.
  const std::string report = test_support::RunCommand("cd '" + folder +
                                                      "' && hp2xx -m svg -f out.svg square.plt </dev/null 2>&1;"
                                                      " echo exit=$?");
  EXPECT_NE(report.find("exit=0"), std::string::npos) << report;
  EXPECT_NE(report.find("HPGL command(s) ignored: 0"), std::string::npos) << report;
  EXPECT_NE(report.find("Coordinate range: (0, 0) ... (400, 400)"), std::string::npos) << report;
}

TEST_F(PlainPlotExport, HpglTable) {
  struct TCase {
    const char* what;
    Records path;
    std::string expected;
  };
  // The cases cover dots, limiting, pen changes, very short or empty paths, and arcs.
  const TCase cases[] = {
      {"a dot gets one step left before the next contour; the last dot none",
       {{128, 0, 0, 0}, {11, 1, 1, 0}, {10, 1, 1, 0}, {11, 2, 2, 0}, {10, 3, 2, 0}, {11, 4, 4, 0}, {10, 4, 4, 0}},
       Lines({"IN;", "VS38;", "SP1;", "PU40 40;", "PD40 40;", "PD39 40;", "PU80 80;", "PD120 80;", "PU160 160;",
              "PD160 160;", "PU0 0;", "SP0;"})},
      {"coordinates beyond the range are limited",
       {{11, 30000, -30000, 0}, {10, 0.0125f, 0, 0}},
       Lines({"IN;", "VS38;", "SP1;", "PU1000000 -1000000;", "PD0 0;", "PU0 0;", "SP0;"})},
      {"pen 9.4 is pen 10, once",
       {{128, 9.4f, 0, 0}, {11, 0, 0, 0}, {128, 9.4f, 0, 0}, {10, 1, 0, 0}, {157, 0, 0, 3}},
       Lines({"IN;", "VS38;", "SP10;", "PU0 0;", "PD40 0;", "SP3;", "PU0 0;", "SP0;"})},
      {"one record: the two first lines only", {{11, 5, 5, 0}}, Lines({"IN;", "VS38;"})},
      {"no record", {}, Lines({"IN;", "VS38;"})},
      {"arcs become strokes to their end", {{11, 0, 0, 0}, {19, 5, 0, 3.1f}, {13, 5, 5, 0}, {10, 10, 0, 0}},
       Lines({"IN;", "VS38;", "SP1;", "PU0 0;", "PD400 0;", "PU0 0;", "SP0;"})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes its path to the same p.tmp through Hpgl.
    EXPECT_EQ(Hpgl(c.path), c.expected);
  }
  // Halves go to the even step; a missing number is 0.
  const struct {
    double mm;
    int32_t step;
  } steps[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1e300, 1000000}, {std::nan(""), 0}, {-1e300, -1000000}};
  // These arguments leave the value unscaled, so the millimetres in the table come back directly
  // as steps.
  for (const auto& s : steps) EXPECT_EQ(exchange::HpglStep(s.mm, 1.0, 0), s.step) << s.mm;
  // Offsets and separator of the plotter settings.
  ChangeBlock(core::kPortBlock, int(sizeof(core::TPortSettings)), [](uint8_t* b) {
    core::TPortSettings p;
    std::memcpy(&p, b, sizeof p);
    // The comma operator chains the three assignments in one statement.
    p.PlotOffsetX = 100, p.PlotOffsetY = -5, p.CoordSeparator = ',';
    std::memcpy(b, &p, sizeof p);
  });
  // 1 mm is 40 steps, and with the offsets added that gives 40 + 100 = 140 and 40 − 5 = 35. The
  // comma set here becomes the separator.
  EXPECT_EQ(Hpgl({{11, 1, 1, 0}, {10, 2, 1, 0}}), Lines({"IN;", "VS38;", "SP1;", "PU140,35;", "PD180,35;", "PU0,0;", "SP0;"}));
}

TEST_F(PlainPlotExport, AFailedWriteKeepsTheOldFileAndIsReported) {
  WritePath(Path("VekAR1.TMP"), kSquare);
  std::ofstream(Path("kept.plt"), std::ios::binary) << "old plot";
  // The injected ENOSPC makes the write fail while an old file is in place.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  Export(3103, Path("kept.plt"), "answer ok\n");
  EXPECT_EQ(test_support::ReadFile(Path("kept.plt")), "old plot");
  ASSERT_EQ(shown.size(), 1u);
  // The single message box must carry the error number 1011.
  EXPECT_NE(shown[0].find("1011"), std::string::npos) << shown[0];
  // No file named kept.plt. followed by a suffix may remain in the folder after the failure.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find("kept.plt."), std::string::npos) << e.path() << " left behind";
  // The next run writes it.
  Export(3103, Path("kept.plt"));
  // The second export is checked only by its first nine bytes, which is enough to show it replaced
  // "old plot".
  EXPECT_EQ(test_support::ReadFile(Path("kept.plt")).substr(0, 9), "IN;\r\nVS38");
}

// Esc between pages: both writers stop, and the file stays as it was.
TEST_F(PlainPlotExport, EscKeepsTheOldFile) {
  Records path;
  // 12000 records alternating between move and draw make the path long enough to reach the
  // scripted Esc.
  for (int i = 0; i < 12000; ++i) path.push_back({uint8_t(i % 2 == 0 ? 11 : 10), float(i % 90), 5, 0});
  WritePath(Path("VekAR1.TMP"), path);
  for (const bool hpgl : {true, false}) {
    SCOPED_TRACE(hpgl ? "HP-GL" : "ADI");
    std::ofstream(Path("kept.out"), std::ios::binary) << "old";
    Start("key Esc\nanswer yes\n");
    core::IoErrorCode = 0;
    EXPECT_FALSE(hpgl ? exchange::WriteHpglFile(Path("VekAR1.TMP"), Path("kept.out"))
                      : exchange::WriteIselAdiFile(Path("VekAR1.TMP"), Path("kept.out")));
    // A cancelled write returns false and sets the error code to 1, and the old content stays.
    EXPECT_EQ(core::IoErrorCode, 1);
    EXPECT_TRUE(test_support::ReadFile(Path("kept.out")) == "old");
    EXPECT_EQ(shown, std::vector<std::string>{"Text 29"});
    shown.clear();
  }
}

TEST_F(PlainPlotExport, IselAdiTable) {
  WritePath(Path("VekAR1.TMP"), kSquare);
  Export(3108, Path("square.OUT"));
  EXPECT_EQ(test_support::ReadFile(Path("square.OUT")),
            Lines({"3072,0,0", "5,1,0", "3,0,0", "4,1000,0", "4,1000,1000", "4,0,1000", "4,0,0", "2,0,0"}));
  struct TCase {
    const char* what;
    Records path;
    std::string expected;
  };
  const TCase cases[] = {
      {"2500 mm is limited", {{11, 2500, -2500, 7}, {12, 0.004f, 0.016f, -1}},
       Lines({"3072,0,0", "5,1,0", "3,200000,-200000", "4,0,2", "2,0,0"})},
      {"pens change only when they differ", {{157, 0, 0, 4}, {11, 1, 2, 0}, {157, 0, 0, 4}, {128, 1, 0, 0}, {10, 3, 4, 0}},
       Lines({"3072,0,0", "5,4,0", "3,100,200", "5,2,0", "4,300,400", "2,0,0"})},
      {"an empty path", {}, Lines({"3072,0,0", "2,0,0"})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Adi(c.path), c.expected);
  }
}

}  // namespace
}  // namespace exchange_test
