#include "exchange/eps_import.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "core/system_helpers.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

constexpr float kPt = 0.35277778f;

class EpsImport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) {
      Boxes().push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    };
    Boxes().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  exchange::TEpsImportResult Import(const std::string& text, int16_t steps = 8) {
    std::ofstream(Path("in.eps"), std::ios::binary | std::ios::trunc) << text;
    fs::remove(Path("target.tmp"));
    Start("answer ok\nanswer ok\n");
    return exchange::ReadEpsPaths(Path("in.eps"), Path("target.tmp"), steps);
  }
};

const std::string kHead = "%!PS-Adobe-3.0\r\n%%BoundingBox: 0 0 100 100\r\n%%EndProlog\r\n";

TEST_F(EpsImport, TokenRulesAsTable) {
  struct TCase {
    const char* name;
    std::string body;
    int16_t steps;
    Records expected;  // in points
    const char* message;
  };
  const TCase cases[] = {
      {"four lines", "0 0 m\r\n72 0 L\r\n72 72 L\r\nS\r\n", 8, {{11, 0, 0, 0}, {10, 72, 0, 0}, {10, 72, 72, 0}}, ""},
      {"no painting", "0 0 m\r\n72 0 L\r\n72 72 L\r\n", 8, {}, "Text 42"},
      {"rectangle", "100 100 200 150 R\nS\n", 8,
       {{11, 100, 100, 0}, {10, 200, 100, 0}, {10, 200, 150, 0}, {10, 100, 150, 0}, {10, 100, 100, 0}}, ""},
      {"surplus operands", "1 2 3 4 5 6 7 8 m\n72 0 L S\n", 8, {{11, 7, 8, 0}, {10, 72, 0, 0}}, ""},
      {"unknown operator", "0 0 0 1 k\n0 0 m 72 0 L\n[] 0 d\n(text) Tx\nf\n", 8, {{11, 0, 0, 0}, {10, 72, 0, 0}}, ""},
      {"too few operands", "0 0 m 72 0 L S\n72 L\n0 0 m 1 1 L S\n", 8, {{11, 0, 0, 0}, {10, 72, 0, 0}}, "Text 764"},
      {"bad number", "0 0 m 72 0 L S\n1-2 3 m\n", 8, {{11, 0, 0, 0}, {10, 72, 0, 0}}, "Text 58"},
      {"curve as Bezier", "0 0 m 0 72 72 72 72 0 c S\n", 0,
       {{11, 0, 0, 0}, {14, 0, 72, 0}, {15, 72, 72, 0}, {16, 72, 0, 0}}, ""},
      {"v and y", "0 0 m 72 72 72 0 v 144 72 144 0 y s\n", 0,
       {{11, 0, 0, 0}, {14, 0, 0, 0}, {15, 72, 72, 0}, {16, 72, 0, 0}, {14, 144, 72, 0}, {15, 144, 0, 0},
        {16, 144, 0, 0}}, ""},
      {"setup and trailer", "%%BeginSetup\n0 0 m 9 9 L S\n%%EndSetup\n1 1 m 2 2 L S\n%%Trailer\n3 3 m 4 4 L S\n", 8,
       {{11, 1, 1, 0}, {10, 2, 2, 0}}, ""},
      {"Lb is no line", "1 1 1 1 0 0 0 79 128 255 Lb\n0 0 m 5 5 L LB\nS\n", 8, {{11, 0, 0, 0}, {10, 5, 5, 0}}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes().clear();
    Import(kHead + c.body, c.steps);
    const Records got = ReadPath(Path("target.tmp"));
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(+got[i].kind, +c.expected[i].kind) << i;
      EXPECT_NEAR(+got[i].x, c.expected[i].x * kPt, 1e-4) << i;
      EXPECT_NEAR(+got[i].y, c.expected[i].y * kPt, 1e-4) << i;
    }
    if (*c.message) {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].substr(0, std::strlen(c.message)), c.message);
      EXPECT_EQ(core::IoErrorCode, 1);
    } else {
      EXPECT_TRUE(Boxes().empty());
    }
  }
}

TEST_F(EpsImport, CurveStepsAndLayerEnds) {
  Import(kHead + "0 0 m 0 72 72 72 72 0 c S\n", 8);
  const Records curve = ReadPath(Path("target.tmp"));
  ASSERT_EQ(curve.size(), 9u);  // the move and eight lines
  EXPECT_NEAR(+curve[4].x, 36 * kPt, 1e-4);
  EXPECT_NEAR(+curve[4].y, 54 * kPt, 1e-4);  // the middle of the curve
  EXPECT_NEAR(+curve[8].x, 72 * kPt, 1e-4);

  // The second path goes to the next layer; a layer end with no path
  // before it switches nothing.
  drawing::LayerCount = 3;
  drawing::ActiveLayer = 1;
  const std::string active = drawing::LayerFileName(1), next = drawing::LayerFileName(2);
  fs::remove(active), fs::remove(next), fs::remove(drawing::LayerFileName(3));
  std::ofstream(Path("in.eps"), std::ios::binary)
      << kHead + "%AI5_EndLayer--\n0 0 m 1 1 L S\n%AI5_EndLayer--\n%AI5_EndLayer--\n2 2 m 3 3 L S\n";
  Start("");
  const exchange::TEpsImportResult r = exchange::ReadEpsPaths(Path("in.eps"), active, 8);
  EXPECT_EQ(r.written, 4);
  EXPECT_EQ(ReadPath(active).size(), 2u);
  ASSERT_EQ(ReadPath(next).size(), 2u);
  EXPECT_NEAR(+ReadPath(next)[0].x, 2 * kPt, 1e-4);
  EXPECT_FALSE(fs::exists(drawing::LayerFileName(3)) && fs::file_size(drawing::LayerFileName(3)) > 0);
}

TEST_F(EpsImport, PdfAndFilesWithoutProlog) {
  std::ofstream(Path("doc.pdf"), std::ios::binary) << "%PDF-1.4\n%\xe2\xe3\n1 0 obj\n";
  Start("answer ok\n");
  EXPECT_FALSE(exchange::CheckEpsInputFile(Path("doc.pdf")));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "%PDF-1.4\r\nText 3142\r\nText 3143\r\nText 3144");
  Boxes().clear();
  Start("answer ok\n");
  EXPECT_FALSE(exchange::CheckEpsInputFile(Path("missing.eps")));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 2042");
  std::ofstream(Path("ok.eps"), std::ios::binary) << kHead;
  EXPECT_TRUE(exchange::CheckEpsInputFile(Path("ok.eps")));

  Boxes().clear();
  const exchange::TEpsImportResult r = Import("%!PS\n0 0 m 72 0 L S\n");
  EXPECT_EQ(r.written, 0);
  EXPECT_TRUE(ReadPath(Path("target.tmp")).empty());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 42");
}

// Files of other programs: the moves and path ends as the files draw them.
TEST_F(EpsImport, FilesOfOtherPrograms) {
  struct TCase {
    const char* name;
    size_t moves;
    float firstX, firstY;  // points
  };
  const TCase cases[] = {{"ai_style_handwritten.eps", 6, 10, 10},
                         {"pstoedit_libplot.ai", 5, 10, 10},
                         {"plotutils_graph.ai", 0, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = test_support::ReadFile(std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/eps/" + c.name);
    Boxes().clear();
    const exchange::TEpsImportResult r = Import(text, 8);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Boxes().empty());
    const Records got = ReadPath(Path("target.tmp"));
    ASSERT_FALSE(got.empty());
    size_t moves = 0;
    for (const TPathRecord& p : got) moves += p.kind == 11;
    // The moves of painted paths: every "m" line after the prolog.
    size_t expected = c.moves;
    if (expected == 0) {
      const std::string body = text.substr(text.find("%%EndSetup"));
      const std::regex move(R"((^|[\r\n])[-\d. ]+ m[\r\n])");
      expected = size_t(std::distance(std::sregex_iterator(body.begin(), body.end(), move), std::sregex_iterator()));
      ASSERT_GT(expected, 3u);
    } else {
      EXPECT_NEAR(+got[0].x, c.firstX * kPt, 1e-4);
      EXPECT_NEAR(+got[0].y, c.firstY * kPt, 1e-4);
    }
    EXPECT_EQ(moves, expected);
    for (const TPathRecord& p : got) {
      EXPECT_TRUE(p.x >= 0 && p.x < 300 && p.y >= 0 && p.y < 300) << +p.x << " " << +p.y;
    }
  }
}

}  // namespace
}  // namespace exchange_test
