/*
 * Tests the EPS export. A list of path records is written to a temporary path file,
 * exchange::WriteEpsFile turns it into an EPS file, and the tests read the text back. They check
 * the number text, the line widths, the operator that ends each path, the splitting of long
 * contours, the bounding box and the trailer. They also check that empty input and failed writes
 * leave no new file, and that the fitted-curve output appears only with a tolerance set. Where
 * Ghostscript is installed, it renders the file to confirm the picture, and the import reads the
 * file back to confirm the coordinates.
 */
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

// Size of settings block 0, which SetCurves edits in place.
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
    // Byte 147 holds the curve mode and offset 27 holds the float tolerance. Both stay set for
    // later exports in the same test until they are changed again.
    ChangeBlock(0, kGeneralBytes, [&](uint8_t* b) {
      b[147] = curves;
      std::memcpy(b + 27, &tolerance, sizeof tolerance);
    });
  }
};

// A closed 10 mm square starting at the origin, followed by a lone move to (5,5) that has no lines
// after it. The body-size check in PathEndsByVariantAndClosure shows that this trailing move is
// dropped from the output.
const Records kSquare = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0, 10, 0}, {10, 0, 0, 0}, {11, 5, 5, 0}};

TEST_F(EpsExport, NumbersAndWidths) {
  // Millimetres become points at 72/25.4 with three decimals, for example 10 mm gives 28.346 and
  // 25.4 mm gives 72.000. NAN comes out as 0.000, and ±200000 mm is written in full with no
  // clamping.
  const std::pair<double, const char*> numbers[] = {{10, "28.346"}, {-200000, "-566929.134"}, {0, "0.000"},
                                                    {25.4, "72.000"}, {200000, "566929.134"},  {NAN, "0.000"}};
  for (const auto& [mm, text] : numbers) EXPECT_EQ(exchange::EpsNumberText(mm), text) << mm;
  // A tool record's y is half the line width.
  EXPECT_EQ(Body({{150, 1, 0.05f, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 2)[0], "0.283 w");
  // A half-width of 0.01 gives a 0.02 mm line, which would be 0.057 pt. It comes out as 0.215
  // instead, the same value the bounding-box check calls the thinnest line.
  EXPECT_EQ(Body({{150, 1, 0.01f, 0}, {11, 0, 0, 0}, {10, 1, 0, 0}}, 2)[0], "0.215 w");
}

TEST_F(EpsExport, PathEndsByVariantAndClosure) {
  Records open = kSquare;
  // Dropping the line back to (0,0) leaves the path open, with a move, three lines and the
  // trailing move.
  open.erase(open.begin() + 4);  // without its last line
  struct TCase {
    const Records* path;
    int16_t variant;
    const char* end;
  };
  // A path that returns to its start ends in lower case, and an open one ends in upper case.
  // Variant 1 writes s/S and variant 2 writes b/B.
  const TCase cases[] = {{&kSquare, 1, "s"}, {&kSquare, 2, "b"}, {&open, 1, "S"}, {&open, 2, "B"}};
  for (const TCase& c : cases) {
    const std::vector<std::string> body = Body(*c.path, c.variant);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), "0.000 0.000 m");
    EXPECT_EQ(body[1], "28.346 0.000 L");
    EXPECT_EQ(body.back(), c.end) << c.variant;
    // The trailing lone move writes nothing, so one output line per record still matches. The
    // closed square gives m, 4 L and s, which is 6 lines for 6 records.
    EXPECT_EQ(body.size(), c.path->size());  // m, the lines and the end
  }
  const std::string text = test_support::ReadFile(Path("out.eps"));
  // The four trailer lines take 3+11+8+7 = 29 bytes, so this checks that the file ends exactly
  // with them.
  EXPECT_EQ(text.rfind("U\r\n%%Trailer\r\n_E end\r\n%%EOF\r\n"), text.size() - 29);
  // Whole points in the box, which takes in half the thinnest line (0.215 points).
  EXPECT_NE(text.find("\r\n%%BoundingBox: -1 -1 29 29\r\n%%HiResBoundingBox: -0.107 -0.107 28.454 28.454\r\n"),
            std::string::npos);
  // The header must start at byte 0, with no prolog before it.
  EXPECT_EQ(text.find("%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator compatible\r\n"
                      "%%Title:         Quorvel  EPS-Export aus LG1\r\n"),
            0u);
}

TEST_F(EpsExport, LongContoursSplitAndEmptySources) {
  Records path = {{11, 0, 0, 0}};
  // 2500 lines after a single move. The x value cycles 0..99 and y steps up every 100 points, so
  // the contour has far more points than one output path may hold.
  for (int i = 1; i <= 2500; ++i) path.push_back({10, float(i % 100), float(i / 100), 0});
  const std::vector<std::string> body = Body(path, 1);
  std::vector<size_t> moves;
  for (size_t i = 0; i < body.size(); ++i)
    if (body[i].ends_with(" m")) moves.push_back(i);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(body[moves[1] - 1], "S");
  EXPECT_EQ(body[moves[2] - 1], "S");
  // Each full piece holds 1001 lines, so 2500 lines split into 1001, 1001 and 498 across three
  // pieces.
  EXPECT_EQ(moves[1] - moves[0], 1003u);  // m, 1001 lines, S
  EXPECT_EQ(body.back(), "S");
  // The next path starts where the last one stopped.
  EXPECT_EQ(body[moves[1]].substr(0, body[moves[1]].size() - 2),
            body[moves[1] - 2].substr(0, body[moves[1] - 2].size() - 2));

  // A path file with no records makes both entry points return false without creating the output
  // file.
  WritePath(Path("empty.tmp"), {});
  EXPECT_FALSE(exchange::WriteEpsFile(Path("empty.tmp"), Path("none.eps"), 1));
  EXPECT_FALSE(exchange::PrepareEpsExport(Path("empty.tmp"), Path("none.eps")));
  EXPECT_FALSE(fs::exists(Path("none.eps")));
}

TEST_F(EpsExport, CurvesWithoutToleranceWriteThePathAsDrawn) {
  Records arc = {{11, 0, 0, 0}};
  // 36 points on a 10 mm circle, at angles from 0.05 to 1.8 radians.
  for (int i = 1; i <= 36; ++i) arc.push_back({10, float(10 * std::cos(i * 0.05)), float(10 * std::sin(i * 0.05)), 0});
  SetCurves(2, 0);
  WritePath(Path("path.tmp"), arc);
  ASSERT_TRUE(exchange::PrepareEpsExport(Path("path.tmp"), Path("curves.eps")));
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("drawn.eps"), 2));
  // With curve mode 2 and a zero tolerance, PrepareEpsExport produces exactly the bytes of
  // WriteEpsFile with variant 2.
  EXPECT_EQ(test_support::ReadFile(Path("curves.eps")), test_support::ReadFile(Path("drawn.eps")));
  // With a tolerance the arc goes out as Bezier pieces.
  SetCurves(2, 0.01f);
  ASSERT_TRUE(exchange::PrepareEpsExport(Path("path.tmp"), Path("fitted.eps")));
  // A " c" line shows that at least one Bezier segment was written.
  EXPECT_NE(test_support::ReadFile(Path("fitted.eps")).find(" c\r\n"), std::string::npos);
}

TEST_F(EpsExport, AFailedWriteKeepsTheOldFile) {
  WritePath(Path("path.tmp"), kSquare);
  std::ofstream(Path("out.eps"), std::ios::binary) << "old";
  Start("answer ok\nanswer ok\n");
  // The next write fails with ENOSPC. The existing "old" contents must survive, so the export does
  // not truncate the target before it succeeds.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 1));
  EXPECT_EQ(test_support::ReadFile(Path("out.eps")), "old");
  // The injected error code is global, so it is cleared to keep it from reaching later tests.
  core::IoErrorCode = 0;
}

// Ghostscript runs the export as it stands (no prolog of ours before it):
// no error, and the ink's box is the path's box in points within half a
// line width.
TEST_F(EpsExport, GhostscriptRunsTheExport) {
  // The test is skipped, not failed, on machines without a gs binary.
  if (test_support::RunCommand("command -v gs").empty()) GTEST_SKIP() << "gs missing";
  // A 0.4 mm wide line over a triangle from (10,20) to (60,70) and a second path out to (120,30).
  // Together their extent is 10..120 by 20..70 mm.
  Records path = {{150, 1, 0.2f, 0}, {11, 10, 20, 0}, {10, 60, 20, 0}, {10, 60, 70, 0}, {10, 10, 20, 0},
                  {11, 80, 30, 0},   {14, 90, 50, 0}, {15, 110, 50, 0}, {16, 120, 30, 0}};
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 2));
  const std::string out = test_support::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + Path("out.eps") +
                                                   "' 2>&1");
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))")))
      << out;
  // Round joins and caps: the ink reaches half the width (0.4 mm) beyond the path.
  const double k = 72 / 25.4, half = 0.4 * k / 2 + 0.01;
  const double expected[4] = {10 * k, 20 * k, 120 * k, 70 * k};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::stod(m[i + 1]), expected[i] + (i < 2 ? -half : half), half) << i;
  // Rendering to PNG must also give a real image, not an empty file.
  test_support::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r72 -sOutputFile='" + Path("out.png") +
                           "' '" + Path("out.eps") + "' 2>&1");
  EXPECT_GT(fs::file_size(Path("out.png")), 100u);
}

// The picture Ghostscript makes of the file cropped to its bounding box
// (png16m, and the same page as a PPM to read its pixels) shows the drawing:
// ink on every line, paper a millimetre away from all of them, the page as
// large as the box says. A plan 12 m tall keeps its height.
TEST_F(EpsExport, GhostscriptPictureMatchesTheDrawing) {
  if (test_support::RunCommand("command -v gs").empty()) GTEST_SKIP() << "gs missing";
  struct Segment {
    double x0, y0, x1, y1;
  };
  const Segment lines[] = {{0, 0, 40, 0}, {40, 0, 40, 20}, {40, 20, 0, 20}, {0, 20, 0, 0}, {5, 10, 35, 14}};
  // A 0.5 half-width gives a 1 mm line, which the ink/paper thresholds below are based on.
  Records path = {{150, 1, 0.5f, 0}};  // lines 1 mm wide
  for (const Segment& l : lines) path.insert(path.end(), {{11, float(l.x0), float(l.y0), 0}, {10, float(l.x1), float(l.y1), 0}});
  WritePath(Path("path.tmp"), path);
  ASSERT_TRUE(exchange::WriteEpsFile(Path("path.tmp"), Path("out.eps"), 1));
  const std::string text = test_support::ReadFile(Path("out.eps"));
  std::smatch box, hiRes;
  ASSERT_TRUE(std::regex_search(text, box, std::regex(R"(%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)\r)")));
  ASSERT_TRUE(std::regex_search(text, hiRes, std::regex(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)\r)")));
  // The whole box holds the exact one; Ghostscript crops to the exact one.
  EXPECT_LE(std::stod(box[1]), std::stod(hiRes[1]));
  EXPECT_LE(std::stod(box[2]), std::stod(hiRes[2]));
  EXPECT_GE(std::stod(box[3]), std::stod(hiRes[3]));
  EXPECT_GE(std::stod(box[4]), std::stod(hiRes[4]));
  const double llx = std::stod(hiRes[1]), lly = std::stod(hiRes[2]), urx = std::stod(hiRes[3]), ury = std::stod(hiRes[4]);
  // At 254 dpi one millimetre is 10 pixels and one point is 254/72 ≈ 3.53 pixels. EPSCrop makes
  // the page the file's exact box.
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r254 ";  // 10 pixels a millimetre
  const std::string png = test_support::RunCommand(gs + "-sDEVICE=png16m -sOutputFile='" + Path("out.png") + "' '" +
                                                   Path("out.eps") + "' 2>&1");
  EXPECT_EQ(png, "");
  const std::string pngBytes = test_support::ReadFile(Path("out.png"));
  ASSERT_GT(pngBytes.size(), 24u);
  ASSERT_EQ(pngBytes.substr(1, 3), "PNG");
  // PNG width and height are big-endian 32-bit values at bytes 16 and 20, inside the IHDR chunk
  // after the 8-byte signature.
  const auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(pngBytes[at + i]);
    return int(v);
  };
  const double scale = 254.0 / 72.0;
  EXPECT_NEAR(be32(16), (urx - llx) * scale, 1.5);
  EXPECT_NEAR(be32(20), (ury - lly) * scale, 1.5);

  test_support::RunCommand(gs + "-sDEVICE=ppmraw -sOutputFile='" + Path("out.ppm") + "' '" + Path("out.eps") + "' 2>&1");
  std::istringstream ppm(test_support::ReadFile(Path("out.ppm")));
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  ppm >> magic;
  // Comment lines in the PPM header are skipped before width, height and the maximum value are
  // read. The single byte read after the maximum value is the whitespace that separates the header
  // from the raw pixels.
  for (ppm >> std::ws; ppm.peek() == '#'; ppm >> std::ws) ppm.ignore(1 << 20, '\n');
  ppm >> width >> height >> maxValue;
  ppm.get();
  ASSERT_EQ(magic, "P6");
  EXPECT_EQ(width, be32(16));
  EXPECT_EQ(height, be32(20));
  std::string pixels(size_t(width) * size_t(height) * 3, '\0');
  ppm.read(pixels.data(), std::streamsize(pixels.size()));
  ASSERT_TRUE(ppm);
  // Gives the shortest distance in millimetres from (x,y) to any segment, by clamping the
  // projection onto each segment to its ends.
  const auto distance = [&](double x, double y) {
    double best = 1e9;
    for (const Segment& l : lines) {
      const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
      const double t = std::clamp(((x - l.x0) * dx + (y - l.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(x - l.x0 - t * dx, y - l.y0 - t * dy));
    }
    return best;
  };
  int inked = 0, paper = 0;
  for (double y = -1; y <= 21; y += 0.25) {
    for (double x = -1; x <= 41; x += 0.25) {
      // Millimetres go to points, then to pixels from the box's lower-left corner. Rows are
      // flipped because pixel row 0 is the top of the page. Only the red byte is read.
      const int px = int((x * 72 / 25.4 - llx) * scale), py = height - 1 - int((y * 72 / 25.4 - lly) * scale);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const uint8_t grey = uint8_t(pixels[(size_t(py) * size_t(width) + size_t(px)) * 3]);
      const double d = distance(x, y);
      // The line reaches 0.5 mm from each segment. Samples within 0.3 mm must be ink, and those
      // beyond 0.8 mm must be paper, while the band in between is left unchecked for pixel
      // rounding at the edge.
      if (d < 0.3) {
        EXPECT_LT(grey, 64) << x << " " << y;
        ++inked;
      }
      if (d > 0.8) {
        EXPECT_GT(grey, 192) << x << " " << y;
        ++paper;
      }
    }
  }
  // The minimum counts make sure enough samples actually landed on the page for the checks to mean
  // something.
  EXPECT_GT(inked, 500);
  EXPECT_GT(paper, 5000);

  // 12 m tall: beyond the 32767 points of the old number range.
  WritePath(Path("tall.tmp"), {{11, 0, 0, 0}, {10, 100, 12000, 0}});
  ASSERT_TRUE(exchange::WriteEpsFile(Path("tall.tmp"), Path("tall.eps"), 1));
  const std::string out = test_support::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" +
                                                   Path("tall.eps") + "' 2>&1");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))")))
      << out;
  EXPECT_NEAR(std::stod(m[4]), 12000 * 72 / 25.4, 1);
  // 12000 mm is 34015.7 pt, and with half the thinnest line it rounds up to 34016. The x extent of
  // 100 mm is 283.5 pt, which rounds up to 284.
  EXPECT_NE(test_support::ReadFile(Path("tall.eps")).find("%%BoundingBox: -1 -1 284 34016\r"), std::string::npos);
}

// Three decimals of a point are about 0.00035 mm, so export followed by import must reproduce each
// kind and coordinate within 0.001 mm.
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
    // Unary plus hands gtest a value instead of a reference to the record field.
    EXPECT_EQ(+back[i].kind, +path[i].kind) << i;
    EXPECT_NEAR(+back[i].x, +path[i].x, 0.001) << i;
    EXPECT_NEAR(+back[i].y, +path[i].y, 0.001) << i;
  }
}

}  // namespace
}  // namespace exchange_test
