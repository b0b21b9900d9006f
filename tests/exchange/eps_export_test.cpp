#include "exchange/eps_export.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>

#include "exchange/eps_import.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

constexpr int kGeneralBytes = 152;

class EpsExport : public ExchangeFixture {
 protected:
  // The lines between the setup and the closing "U".
  std::vector<std::string> Body(const Records& path, int16_t variant) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), variant));
    return BodyOf(test_support::ReadFile(Path("out.eps")));
  }
  static std::vector<std::string> BodyOf(const std::string& text) {
    std::vector<std::string> lines, body;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      EXPECT_EQ(l.back(), '\r');
      l.pop_back();
      lines.push_back(l);
    }
    bool inBody = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "U") break;
      if (inBody) body.push_back(lines[i]);
      if (lines[i] == "%%EndSetup") inBody = true, i += 3;  // "u", the colour and the width
    }
    return body;
  }
  static void SetCurves(uint8_t curves, float tolerance) {
    ChangeBlock(0, kGeneralBytes, [&](uint8_t* b) {
      b[147] = curves;
      std::memcpy(b + 27, &tolerance, sizeof tolerance);
    });
  }
};

const Records kSquare = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}, {11, 5, 5, 0}};

TEST_F(EpsExport, NumbersAndWidths) {
  const std::pair<double, const char*> numbers[] = {{10, "28.346"}, {-200000, "-32768.000"}, {0, "0.000"},
                                                    {25.4, "72.000"}, {200000, "32767.000"},  {NAN, "0.000"}};
  for (const auto& [mm, text] : numbers) EXPECT_EQ(exchange::EpsNumberText(mm), text) << mm;
  // A tool record's y is half the line width.
  EXPECT_EQ(Body({{150, 1, 0.05f, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 2)[0], "0.283 w");
  EXPECT_EQ(Body({{150, 1, 0.01f, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 2)[0], "0.215 w");
}

TEST_F(EpsExport, PathEndsByVariantAndClosure) {
  Records open = kSquare;
  open.erase(open.begin() + 4);  // without its last line
  struct TCase {
    const Records* path;
    int16_t variant;
    const char* end;
  };
  const TCase cases[] = {{&kSquare, 1, "s"}, {&kSquare, 2, "b"}, {&open, 1, "S"}, {&open, 2, "B"}};
  for (const TCase& c : cases) {
    const std::vector<std::string> body = Body(*c.path, c.variant);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), "0.000 0.000 m");
    EXPECT_EQ(body[1], "28.346 0.000 L");
    EXPECT_EQ(body.back(), c.end) << c.variant;
    EXPECT_EQ(body.size(), c.path->size());  // m, the lines and the end
  }
  const std::string text = test_support::ReadFile(Path("out.eps"));
  EXPECT_EQ(text.rfind("U\r\n%%Trailer\r\n_E end\r\n"), text.size() - 22);
  EXPECT_NE(text.find("\r\n%%BoundingBox:   0.000 0.000 28.346 28.346\r\n"), std::string::npos);
  EXPECT_EQ(text.find("%!PS-Adobe-2.0\r\n%%Creator: Adobe Illustrator compatible\r\n"
                      "%%Title:         Quorvel  EPS-Export aus LG1\r\n"),
            0u);
}

TEST_F(EpsExport, LongContoursSplitAndEmptySources) {
  Records path = {{11, 0, 0, 0}};
  for (int i = 1; i <= 2500; ++i) path.push_back({10, float(i % 100), float(i / 100), 0});
  const std::vector<std::string> body = Body(path, 1);
  std::vector<size_t> moves;
  for (size_t i = 0; i < body.size(); ++i)
    if (body[i].ends_with(" m")) moves.push_back(i);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(body[moves[1] - 1], "S");
  EXPECT_EQ(body[moves[2] - 1], "S");
  EXPECT_EQ(moves[1] - moves[0], 1003u);  // m, 1001 lines, S
  EXPECT_EQ(body.back(), "S");
  // The next path starts where the last one stopped.
  EXPECT_EQ(body[moves[1]].substr(0, body[moves[1]].size() - 2),
            body[moves[1] - 2].substr(0, body[moves[1] - 2].size() - 2));

  WritePath(Path("empty.tmp"), {});
  EXPECT_FALSE(exchange::WriteEpsFile(Path("empty.tmp"), Path("none.eps"), 1));
  EXPECT_FALSE(exchange::PrepareEpsExport(Path("empty.tmp"), Path("none.eps")));
  EXPECT_FALSE(fs::exists(Path("none.eps")));
}

TEST_F(EpsExport, CurvesWithoutToleranceWriteThePathAsDrawn) {
  Records arc = {{11, 0, 0, 0}};
  for (int i = 1; i <= 36; ++i) arc.push_back({10, float(10 * std::cos(i * 0.05)), float(10 * std::sin(i * 0.05)), 0});
  SetCurves(2, 0);
  WritePath(Path("path.tmp"), arc);
  ASSERT_TRUE(exchange::PrepareEpsExport(Path("path.tmp"), Path("curves.eps")));
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("drawn.eps"), 2));
  EXPECT_EQ(test_support::ReadFile(Path("curves.eps")), test_support::ReadFile(Path("drawn.eps")));
  // With a tolerance the arc goes out as Bezier pieces.
  SetCurves(2, 0.01f);
  ASSERT_TRUE(exchange::PrepareEpsExport(Path("path.tmp"), Path("fitted.eps")));
  EXPECT_NE(test_support::ReadFile(Path("fitted.eps")).find(" c\r\n"), std::string::npos);
}

TEST_F(EpsExport, AFailedWriteKeepsTheOldFile) {
  WritePath(Path("path.tmp"), kSquare);
  std::ofstream(Path("out.eps"), std::ios::binary) << "old";
  Start("answer ok\nanswer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 1));
  EXPECT_EQ(test_support::ReadFile(Path("out.eps")), "old");
  core::IoErrorCode = 0;
}

// Ghostscript runs the export behind a prolog with the operators it uses:
// no error, and the ink's box is the path's box in points within half a
// line width.
TEST_F(EpsExport, GhostscriptRunsTheExport) {
  if (test_support::RunCommand("command -v gs").empty()) GTEST_SKIP() << "gs missing";
  Records path = {{150, 1, 0.2f, 0}, {11, 10, 20, 0}, {10, 60, 20, 0}, {10, 60, 70, 0}, {10, 10, 20, 0},
                  {11, 80, 30, 0},   {14, 90, 50, 0}, {15, 110, 50, 0}, {16, 120, 30, 0}};
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 2));
  const std::string prolog = std::string(HOLVANE_SOURCE_DIR) + "/tests/fixtures/eps/ai_prolog.ps";
  const std::string out = test_support::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + prolog +
                                                   "' '" + Path("out.eps") + "' -c showpage 2>&1");
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))")))
      << out;
  // Round joins and caps: the ink reaches half the width (0.4 mm) beyond the path.
  const double k = 72 / 25.4, half = 0.4 * k / 2 + 0.01;
  const double expected[4] = {10 * k, 20 * k, 120 * k, 70 * k};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::stod(m[i + 1]), expected[i] + (i < 2 ? -half : half), half) << i;
  test_support::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r72 -sOutputFile='" + Path("out.png") +
                           "' '" + prolog + "' '" + Path("out.eps") + "' -c showpage 2>&1");
  EXPECT_GT(fs::file_size(Path("out.png")), 100u);
}

TEST_F(EpsExport, ImportedBackWithinAThousandthOfAMillimetre) {
  const Records path = {{11, 1.25f, -3.5f, 0}, {10, 100.125f, 7.75f, 0}, {10, 200, 300.001f, 0},
                        {11, -50, -60, 0},    {10, -49.999f, 0.5f, 0}};
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 1));
  const exchange::TEpsImportResult r = exchange::ReadEpsPaths(Path("out.eps"), Path("back.tmp"), 8);
  EXPECT_EQ(r.status, 1);
  const Records back = ReadPath(Path("back.tmp"));
  ASSERT_EQ(back.size(), path.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(+back[i].kind, +path[i].kind) << i;
    EXPECT_NEAR(+back[i].x, +path[i].x, 0.001) << i;
    EXPECT_NEAR(+back[i].y, +path[i].y, 0.001) << i;
  }
}

}  // namespace
}  // namespace exchange_test
