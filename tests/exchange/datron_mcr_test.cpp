// DATRON macro programs written from a tool path, byte for byte.
#include "exchange/datron_mcr.hpp"

#include <numbers>

#include "core/system_helpers.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

class DatronMcr : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    ChangeBlock(0, 152, [](uint8_t* b) { std::memset(b + 27, 0, 4); });  // no arc fitting
    core::WorkAreaBox = {{0, -10, -5}, {0, 90, 45}};
    exchange::DatronClockText = [] { return std::string("15.12.26  08:04:05 h "); };
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    exchange::DatronClockText = nullptr;
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  std::string Write(const Records& path, bool toolNumbers) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteDatronMcr(Path("path.tmp"), Path("out.mcr"), toolNumbers));
    return test_support::ReadFile(Path("out.mcr"));
  }
  // The lines after the first travel move, up to the closing comment.
  std::string Body(const Records& path, bool toolNumbers = true) {
    const std::string text = Write(path, toolNumbers);
    const std::string first = "Axyz 1,0,0,15,0,0;\r\n", last = " ; !Programmende!\r\n";
    const size_t from = text.find(first);
    EXPECT_NE(from, std::string::npos);
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    if (from == std::string::npos) return text;
    return text.substr(from + first.size(), text.size() - last.size() - from - first.size());
  }
};

const std::string kHeader =
    "!Quorvel  15.12.26  08:04:05 h !\r\n!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!\r\n \r\n"
    "_sprache 0;\r\nDimension 1;\r\n \r\n";
const std::string kHome = "Axyz 1,0,0,15,0,0;\r\n";

TEST_F(DatronMcr, APathWithoutToolsIsTheGoldenFile) {
  EXPECT_EQ(Write({{11, 0, 0, 0}, {10, 10, 0, 0}}, true),
            kHeader + "wdef 100, 50, 0, -10, -5, 1, 0\r\n" + kHome + kHome +
                "Vorschub 1, 1, 1, 1;\r\nDrehzahl 3, 30, 0, 0;\r\nAxyz 0,10,0,15,0,0;\r\n"
                "Axyz 1,10,0,15,0,0;\r\n" + kHome + " ; !Programmende!\r\n");
}

TEST_F(DatronMcr, BodiesAsTable) {
  const Records tool30000 = {{150, 3, 0.1f, 30}, {156, 2, 0.2f, 2}, {157, 30000, 0, 0}};
  const Records tool3 = {{150, 3, 0.1f, 30}, {156, 1, 0.2f, 2}, {157, 12000, 0, 3}};
  auto with = [](Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Records line = {{11, 1, 1, 0}, {10, 5, 1, 0}};
  struct TCase {
    const char* what;
    Records path;
    bool toolNumbers;
    std::string body;
  };
  const TCase cases[] = {
      {"30000 rpm and tool 0: no speed, no tool; depth 0.2 below retract 2", with(tool30000, line), true,
       "Axyz 1,1,1,2,0,0;\r\nVorschub 2, 1, 2, 2;\r\nAxyz 0,1,1,-0.2,0,0;\r\nAxyz 0,5,1,-0.2,0,0;\r\n"
       "Axyz 1,5,1,2,0,0;\r\n"},
      {"tool 3", with(tool3, line), true,
       "Werkzeug 3, 0, 0, 1;\r\nFdurch 0.2, 0.2, 1;\r\nAxyz 1,1,1,2,0,0;\r\nVorschub 1, 1, 1, 1;\r\n"
       "Drehzahl 3, 12, 0, 0;\r\nAxyz 0,1,1,-0.2,0,0;\r\nAxyz 0,5,1,-0.2,0,0;\r\nAxyz 1,5,1,2,0,0;\r\n"},
      {"tool 3 without tool numbers", with(tool3, line), false,
       "Werkzeug 0, 0, 0, 1;\r\nFdurch 0.2, 0.2, 1;\r\nAxyz 1,1,1,2,0,0;\r\nVorschub 1, 1, 1, 1;\r\n"
       "Drehzahl 3, 12, 0, 0;\r\nAxyz 0,1,1,-0.2,0,0;\r\nAxyz 0,5,1,-0.2,0,0;\r\nAxyz 1,5,1,2,0,0;\r\n"},
      {"a point of depth 1.5 is approached without a plunge", {{156, 1, 0.2f, 2}, {11, 0, 0, 0}, {12, 1, 1, 1.5f}},
       true,
       "Axyz 1,0,0,2,0,0;\r\nVorschub 1, 1, 1, 1;\r\nDrehzahl 3, 30, 0, 0;\r\nAxyz 0,1,1,-1.5,0,0;\r\n"
       "Axyz 1,1,1,2,0,0;\r\n"},
      {"quarter circle; its end repeated by a line is not written",
       {{11, 0, 5, 0}, {13, 5, kPi / 2, kPi / 2}, {10, -5, 0, 0}, {10, -5, -5, 0}}, true,
       "Axyz 1,0,5,15,0,0;\r\nKreis 10,0,0,0,90,180,0,0,2,1,0;\r\nVorschub 1, 1, 1, 1;\r\n"
       "Drehzahl 3, 30, 0, 0;\r\nAxyz 0,-5,-5,15,0,0;\r\nAxyz 1,-5,-5,15,0,0;\r\n"},
      {"a sweep of 0", {{11, 0, 0, 0}, {13, 5, 0, 0}}, true,
       "Axyz 1,0,0,15,0,0;\r\nKreis 10,0,0,-360,0,0,0,0,2,1,0;\r\nAxyz 1,0,0,15,0,0;\r\n"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Body(c.path, c.toolNumbers), c.body + kHome) << c.what;
}

TEST_F(DatronMcr, TheWorkpieceIsOnePercentThickerThanTheDeepestPointOrTool) {
  struct TCase {
    Records path;
    const char* line;
  };
  const TCase cases[] = {
      {{{11, 0, 0, 0}, {12, 1, 1, 1.5f}}, "wdef 100, 50, 1.515, -10, -5, 1, 0\r\n"},
      {{{150, 3, 0.1f, 30}, {156, 1, 2, 2}, {157, 30000, 0, 1}, {11, 0, 0, 0}, {12, 1, 1, 0.5f}},
       "wdef 100, 50, 2.02, -10, -5, 1, 0\r\n"},
  };
  for (const TCase& c : cases) {
    const std::string text = Write(c.path, true);
    const size_t at = text.find("wdef");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, std::strlen(c.line)), c.line);
  }
}

TEST_F(DatronMcr, AFailedWriteShowsText8AndKeepsTheOldFile) {
  exchange::InstallFormatEntries();
  WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("old.mcr"), std::ios::binary) << "old program";
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  Start("file-dialog " + Path("old.mcr") + "\nwait 100\nkey Enter\nanswer ok\nanswer ok\n");
  core::CommandCode = 3117;
  exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  EXPECT_EQ(test_support::ReadFile(Path("old.mcr")), "old program");
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(std::find(Shown().begin(), Shown().end(), "Text 8"), Shown().end());
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
