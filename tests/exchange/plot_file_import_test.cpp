#include "exchange/plot_file_import.hpp"

#include <gtest/gtest.h>

#include "core/tool_record.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

class PlotFileImport : public ExchangeFixture {
 protected:
  Records Read(const std::string& text) {
    std::ofstream(Path("in.plt"), std::ios::binary | std::ios::trunc) << text;
    WritePath(Path("target.tmp"), {{10, 7, 7, 7}});  // replaced by the import
    EXPECT_TRUE(exchange::ReadPlotFile(Path("in.plt"), Path("target.tmp")));
    return ReadPath(Path("target.tmp"));
  }
};

TEST_F(PlotFileImport, PointsAsTable) {
  struct TCase {
    const char* input;
    Records expected;
  };
  const TCase cases[] = {
      {"GA10000,20000,5000;PA,,-1000;", {{27, 10, 20, 5}, {12, 10, 20, -1}}},
      // Empty fields keep the last values, also in a short command.
      {"GA1000,2000,3000;GA,,;PA5000;", {{27, 1, 2, 3}, {27, 1, 2, 3}, {12, 5, 2, 3}}},
      // A field that does not convert drops the whole command.
      {"GA1000,1000,0;GA1-2,5,5;PA,,500;", {{27, 1, 1, 0}, {12, 1, 1, 0.5f}}},
      // CR ends a command too, LF is dropped; the tool switches of the plot output are moves.
      {"GA1000,0,0\r\nPA2000,0,0\r\nGA,,,18000;", {{27, 1, 0, 0}, {12, 2, 0, 0}, {27, 2, 0, 0}}},
      {"T10;T20;GA0,0,0;T0;", {{27, 0, 0, 0}, {9, 0, 0, 0}}},
      // A CR-ended "T0" is no whole "T0": it closes nothing.
      {"GA0,0,0;T0\r", {{27, 0, 0, 0}}},
      {"XY;/FrS=1;GA0,0,0;", {{27, 0, 0, 0}}},
      // A unit line names the unit and separator of the coordinates after it
      // (blank: an empty field is a leading blank); commas still part fields.
      {"/Unit=0.025 Sep=32\\;GA400 800 40;PA 1200;PA  -40;GA,,,18000;GA0,0;",
       {{27, 10, 20, 1}, {12, 10, 30, 1}, {12, 10, 30, -1}, {27, 10, 30, -1}, {27, 0, 0, -1}}},
      {"GA1000;/Unit=0.01 Sep=44\\;PA2000,1000;", {{27, 1, 0, 0}, {12, 20, 10, 0}}},
      // Unsound unit lines change nothing.
      {"/Unit=0 Sep=44\\;/Unit=-1 Sep=44\\;/Unit=0.1 Sep=48\\;/Unit=0.1 Sep=9\\;/Unit=0.1\\;GA1000;",
       {{27, 1, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.input);
    const Records got = Read(c.input);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(+got[i].kind, +c.expected[i].kind) << i;
      EXPECT_NEAR(+got[i].x, +c.expected[i].x, 1e-5) << i;
      EXPECT_NEAR(+got[i].y, +c.expected[i].y, 1e-5) << i;
      EXPECT_NEAR(+got[i].z, +c.expected[i].z, 1e-5) << i;
    }
  }
}

core::TToolRecord ToolOfHeader(const Records& r, size_t header) {
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 0);
  for (size_t i = header + 4; i < header + 12; ++i) core::DecodeToolAttribute(r[i], tool);
  return tool;
}

TEST_F(PlotFileImport, ToolNumbersOpenObjectsAndCommentsSetTheirTools) {
  const Records r = Read("T3;/T3 FrS=0.2 SnR=3.175 VXY=2000 Spd=18000;PA1000,0,-500;T5;GA0,0,0;T0;");
  ASSERT_EQ(r.size(), 12u + 1 + 1 + 12 + 1 + 1);
  const core::TToolRecord first = ToolOfHeader(r, 0);
  EXPECT_EQ(+first.ToolNumber, 3);
  EXPECT_FLOAT_EQ(+first.TipWidth, 0.2f);
  EXPECT_FLOAT_EQ(+first.CuttingRadius, 3.175f);
  EXPECT_FLOAT_EQ(+first.FeedXY, 2.0f);
  EXPECT_FLOAT_EQ(+first.SpindleSpeed, 18000.0f);
  EXPECT_EQ(+r[12].kind, 12);
  EXPECT_EQ(+r[13].kind, 9);  // the next tool closes the first object
  const core::TToolRecord second = ToolOfHeader(r, 14);
  EXPECT_EQ(+second.ToolNumber, 5);
  core::TToolRecord factory{};
  core::InitToolRecord(factory, 12);
  EXPECT_FLOAT_EQ(+second.TipWidth, +factory.TipWidth);  // no comment line: the factory tool
  EXPECT_EQ(+r.back().kind, 9);
}

TEST_F(PlotFileImport, AFailedWriteKeepsTheTarget) {
  std::ofstream(Path("in.plt"), std::ios::binary) << "GA1000,0,0;PA2000,0,0;";
  WritePath(Path("target.tmp"), {{10, 7, 7, 7}});
  const std::string before = test_support::ReadFile(Path("target.tmp"));
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::ReadPlotFile(Path("in.plt"), Path("target.tmp")));
  EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
  EXPECT_FALSE(exchange::ReadPlotFile(Path("missing.plt"), Path("target.tmp")));
  EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
  core::IoErrorCode = 0;
}

// The import never loses the layer: a plot file that yields no path (empty,
// garbage, only a tool) leaves it as it was and says so; a path replaces a
// layer that holds a drawing only after a yes.
TEST_F(PlotFileImport, TheLayerIsKeptUnlessAPathReplacesItWithConsent) {
  static std::vector<std::string> boxes;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { boxes.push_back(text); };
  struct TCase {
    const char* name;
    std::string file;
    Records target;
    const char* script;
    bool taken;
    const char* message;  // a text the box shows, or none
  };
  const Records drawing = {{11, 7, 7, 0}, {10, 8, 8, 0}};
  const TCase cases[] = {
      {"empty", "", drawing, "answer ok\n", false, "Text 6202"},
      {"garbage", "\x01\xFFxyz\n\n;;", drawing, "answer ok\n", false, "Text 6202"},
      {"only a tool", "T10;", drawing, "answer ok\n", false, "Text 6202"},
      {"a path, no", "GA1000,0,0;PA2000,0,0;", drawing, "answer no\n", false, "Text 6203"},
      {"a path, yes", "GA1000,0,0;PA2000,0,0;", drawing, "answer yes\n", true, "Text 6203"},
      {"a path, empty layer", "GA1000,0,0;PA2000,0,0;", {}, "", true, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(std::string(c.script) + "wait 100000\n");
    boxes.clear();
    std::ofstream(Path("in.plt"), std::ios::binary | std::ios::trunc) << c.file;
    WritePath(Path("target.tmp"), c.target);
    const std::string before = test_support::ReadFile(Path("target.tmp"));
    EXPECT_EQ(exchange::ImportPlotFileNamed(Path("in.plt"), Path("target.tmp")), c.taken);
    if (c.taken) {
      EXPECT_EQ(+ReadPath(Path("target.tmp")).back().kind, 12);
    } else {
      EXPECT_EQ(test_support::ReadFile(Path("target.tmp")), before);
    }
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
    }
    EXPECT_FALSE(std::filesystem::exists(Path("VekPlot.TMP")));
  }
  core::MessageBoxObserver = nullptr;
}

}  // namespace
}  // namespace exchange_test
