/*
 * Checks the NCI import and export through files in the fixture's folder. SetUp turns arc fitting
 * off by zeroing a tolerance inside the general settings block, and routes every message-box text
 * into Boxes; TearDown unhooks that again. Import writes NCI text and returns the records
 * ConvertNciToPath produced, while Export writes records and returns the program text. EntriesOf
 * turns that text into pairs of a code line and its parameter line. The tests cover number
 * formatting, 2D and 3D moves, arcs, tool headers, read errors, exact export output, and round
 * trips that must keep points, arcs and contours.
 */
#include "exchange/nci_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "core/tool_record.hpp"
#include "drawing/lg1_objects.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

// This is the size of the block that ChangeBlock edits; the arc-fitting tolerance is a float at
// offset 27 within it.
constexpr int kGeneralBytes = 152;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Lines are split at LF and cut at any CR, then paired two by two, and an odd last line is
// dropped. For "1003\r\n7. 8. 9.\r\n" the result is the single pair {"1003", "7. 8. 9."}.
Entries EntriesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  Entries out;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(lines[i], lines[i + 1]);
  return out;
}

class NciFiles : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // Four zero bytes make the float tolerance 0.0; the fitted-arc test writes 0.01 at the same
    // offset.
    ChangeBlock(0, kGeneralBytes, [](uint8_t* b) { std::memset(b + 27, 0, 4); });  // no arc fitting
    // The observer is a lambda with no captures, so it reaches the list through the static Boxes
    // rather than through the fixture.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
    Boxes().clear();
  }
  void TearDown() override {
    // The observer is unhooked so that message texts from later tests do not collect in this list.
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  // Each call overwrites in.nci and out.tmp, so the records returned belong to this import alone;
  // result is filled only when a pointer is given.
  Records Import(const std::string& nci, exchange::TNciMode mode, exchange::TNciImportResult* result = nullptr) {
    std::ofstream(Path("in.nci"), std::ios::binary | std::ios::trunc) << nci;
    const exchange::TNciImportResult r = exchange::ConvertNciToPath(Path("in.nci"), Path("out.tmp"), mode);
    EXPECT_TRUE(r.opened);
    if (result) *result = r;
    return ReadPath(Path("out.tmp"));
  }
  // The default return position 7, 8, 9 shows up in every expected tool line and in the closing
  // 1003 entry.
  std::string Export(const Records& path, exchange::TNciReturnPosition ret = {7, 8, 9}) {
    WritePath(Path("path.tmp"), path);
    EXPECT_TRUE(exchange::WriteNciProgram(Path("path.tmp"), Path("out.nci"), ret));
    return test_support::ReadFile(Path("out.nci"));
  }
};

TEST_F(NciFiles, NumbersAsTheFormatWritesThem) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{12, "12."}, {0.5f, "0.5"}, {12.5f, "12.5"}, {-2, "-2."}, {0, "0."}, {1.25f, "1.25"}, {-0.125f, "-0.125"}};
  for (const auto& c : cases) EXPECT_EQ(exchange::FormatNciNumber(c.value), c.text) << c.value;
  // Integers are rounded to the nearest value, so 2.6 gives 3 and -4.4 gives -4.
  EXPECT_EQ(exchange::FormatNciInteger(2.6f), "3");
  EXPECT_EQ(exchange::FormatNciInteger(-4.4f), "-4");
}

TEST_F(NciFiles, MovesIn2DAnd3D) {
  // Each entry is a code line followed by a parameter line. The z column is stored with the
  // opposite sign, so 0.5 in the file becomes -0.5 in the records.
  const std::string nci = "1\n0 1. 2. 0.5 100.\n1\n0 1. 2. 0.9 100.\n0\n0 3. 4. 2. -2.\n";
  const Records flat = Import(nci, exchange::TNciMode::TwoD);
  ASSERT_EQ(flat.size(), 2u);  // the second "1" at the same x and y is left out
  EXPECT_EQ(flat[0].kind, 10);
  EXPECT_FLOAT_EQ(+flat[0].z, -0.5f);
  // In 2D the rapid becomes a move (11) at z 0, even though the file gives it a height of 2.
  EXPECT_EQ(flat[1].kind, 11);
  EXPECT_FLOAT_EQ(+flat[1].z, 0.0f);
  const Records deep = Import(nci, exchange::TNciMode::ThreeD);
  ASSERT_EQ(deep.size(), 3u);  // no tool change: no object header
  // In 3D the cuts become kind 12 and the rapid becomes kind 27, with its height kept (2. in the
  // file becomes -2).
  EXPECT_EQ(deep[0].kind, 12);
  EXPECT_EQ(deep[2].kind, 27);
  EXPECT_FLOAT_EQ(+deep[2].z, -2.0f);
}

TEST_F(NciFiles, ArcToTheLastPointIsAFullCircleInItsDirection) {
  for (const char* code : {"2", "3"}) {
    // The rapid puts the tool at (10, 0), and the arc entry also ends at (10, 0), so it is read as
    // a whole circle of radius 10.
    const Records r =
        Import(std::string("0\n0 10. 0. 0. -2.\n") + code + "\n0 0 10. 0. 0. 0. 1. 100.\n", exchange::TNciMode::TwoD);
    ASSERT_GT(r.size(), 10u) << code;
    const float firstY = r[1].y, lastX = r.back().x, lastY = r.back().y;
    // For code 3 the first point after the start lies above the axis; for code 2 it lies below.
    EXPECT_EQ(firstY > 0, code[0] == '3') << code;  // counter-clockwise rises from angle 0
    EXPECT_FLOAT_EQ(lastX, 10.0f);
    EXPECT_FLOAT_EQ(lastY, 0.0f);
    float maxAbsY = 0;
    for (const TPathRecord& p : r) maxAbsY = std::max(maxAbsY, std::fabs(+p.y));
    EXPECT_NEAR(maxAbsY, 10.0f, 0.05f) << code;  // it went all the way round
  }
}

TEST_F(NciFiles, ArcWithoutRadiusIsALineToItsEnd) {
  // With no usable radius, the arc entry adds a single line record (10) straight to (5, 5) after
  // the rapid.
  const Records r = Import("0\n0 1. 1. 0. -2.\n2\n0 0 5. 5. 5. 5. 1. 100.\n", exchange::TNciMode::TwoD);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].kind, 10);
  EXPECT_FLOAT_EQ(+r[1].x, 5.0f);
  EXPECT_FLOAT_EQ(+r[1].y, 5.0f);
}

TEST_F(NciFiles, CodeLinesAndReadErrors) {
  // A trailing blank after 1001 makes the code unknown, while leading blanks are accepted and give
  // 12 header records, the cut and the closing record. A parameter line with too few fields yields
  // no records, and code 80 shows its lines in a message while the cut after it is still read.
  const struct {
    const char* nci;
    size_t records;
    const char* message;  // a part of the first message, "" none
  } cases[] = {
      {"1001 \n0 0 0 3\n", 0, "Text 6011"},  // unknown function
      {"  1001\n0 0 0 3\n1\n0 1. 2. 0. 1.\n", 13 + 1, ""},
      {"1\n0 1. 2.\n", 0, "Text 28"},  // read error
      {"80\nwhatever\n1\n0 1. 2. 0. 1.\n", 1, "80 : whatever"},
      {"1050\n9.\n", 0, "Mastercam <> Ver.8!"},
  };
  for (const auto& c : cases) {
    exchange::TNciImportResult result;
    const Records r = Import(c.nci, exchange::TNciMode::ThreeD, &result);
    EXPECT_EQ(r.size(), c.records) << c.nci;
    // An empty expected message means the import must report nothing at all.
    if (*c.message == 0) {
      EXPECT_TRUE(result.messages.empty()) << c.nci;
    } else {
      ASSERT_FALSE(result.messages.empty()) << c.nci;
      EXPECT_NE(result.messages[0].find(c.message), std::string::npos) << result.messages[0];
    }
  }
}

TEST_F(NciFiles, ToolDiameterAndTipWidthByToolType) {
  const struct {
    int type;
    float diameter, tip;
  } cases[] = {{12, 3.0f, 0.25f}, {1, 2.0f, 2.0f}};
  for (const auto& c : cases) {
    // There is one program per tool type, with the same tool entries and the same cut; only the
    // type field of the 20004 line changes.
    const std::string nci = "1013\n0 4. 0.1 1 1 0 0 0 0\n20004\n5 " + std::to_string(c.type) +
                            " 0 0 6. 0.2 0 30.\n20006\n0 0 0 0 0 0.5\n1001\n0 0 0 5 0 0 0 18000 1.5\n"
                            "1\n0 1. 2. 0.3 1.\n";
    const Records r = Import(nci, exchange::TNciMode::ThreeD);
    // The count is twelve header records, the cut, and the closing kind 9.
    ASSERT_EQ(r.size(), 13u + 1u) << c.type;
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[4].kind, 150);
    // Header record 150 carries the diameter in x and the tip width in y. Type 12 gives 3 and
    // 0.25, while type 1 gives 2 for both.
    EXPECT_FLOAT_EQ(+r[4].x, c.diameter) << c.type;
    EXPECT_FLOAT_EQ(+r[4].y, c.tip) << c.type;
    EXPECT_EQ(r[13].kind, 9);
  }
}

TEST_F(NciFiles, MissingFileLeavesTheLayerAndShowsReadError) {
  WritePath(Path("layer.tmp"), {{11, 1, 1, 0}});
  // A work file holding records of its own is present, and the layer must still stay byte for byte
  // as it was.
  WritePath(drawing::WorkFilePath("VekAR2.TMP"), {{10, 9, 9, 0}, {10, 8, 8, 0}});
  const std::string before = test_support::ReadFile(Path("layer.tmp"));
  // Answers the read-error box raised by the missing file.
  Start("answer ok\n");
  EXPECT_FALSE(exchange::ReadNciIntoLayer(Path("missing.nci"), Path("layer.tmp"), exchange::TNciMode::ThreeD));
  EXPECT_EQ(test_support::ReadFile(Path("layer.tmp")), before);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 28");
}

TEST_F(NciFiles, ExportWritesToolChangesContoursAndFeeds) {
  const Records path = {{156, 1.2f, 0.5f, 2.0f}, {155, 0, 0, 0.3f}, {157, 12000, 0, 3}, {11, 0, 0, 0},
                        {10, 5, 0, 0},           {10, 5, 0, 0},     {10, 5, 5, 0},       {11, 10, 10, 0},
                        {10, 12, 10, 0},         {157, 9000, 0, 4}, {11, 20, 20, 0},     {10, 21, 20, 0}};
  const Entries e = EntriesOf(Export(path));
  // This line is built from the 157 record (spindle 12000, tool 3 in three fields) and the 1.2 of
  // the 156 record, and it ends with the return position.
  const std::string tool3 = "0 1 1 3 3 3 0 12000 1.2 0 0. 0. 0. 7. 8. 9. 0 1.";
  const Entries expected = {
      {"1011", "0. 0. 0. 0. 0. 0. 0. 0. 0. 0."},
      {"1012", "0 0 1 0 0 0 0 0 0 0"},
      {"1013", "0 10. 0. 1 0 0 0 0 2 C:\\"},
      {"1001", tool3},                      // the first tool: no rapid before it
      {"0", "0 0. 0. 2. -2."},              // to the start at the retract height
      {"1", "0 0. 0. -0.5 300."},           // the plunge with the Z feed
      {"1", "0 5. 0. -0.5 1200."},          // the repeated (5, 0) writes nothing
      {"1", "0 5. 5. -0.5 -1."},            // the same feed again
      {"0", "0 5. 5. 2. -2."},              // the lift
      {"0", "0 10. 10. 2. -2."},
      {"1", "0 10. 10. -0.5 300."},
      {"1", "0 12. 10. -0.5 1200."},
      {"0", "0 12. 10. 2. -2."},            // a later tool: the rapid at the lift point, then 1002
      {"1002", "0 1 1 4 4 4 0 9000 1.2 0 0. 0. 0. 7. 8. 9. 0 1."},
      {"0", "0 20. 20. 2. -2."},
      {"1", "0 20. 20. -0.5 300."},
      {"1", "0 21. 20. -0.5 1200."},
      {"1003", "7. 8. 9."},
  };
  EXPECT_EQ(e, expected);
}

TEST_F(NciFiles, ExportOf3DPoints) {
  const Records path = {{156, 1.0f, 0.0f, 1.0f}, {155, 0, 0, 0.2f}, {11, 0, 0, 0},
                        {12, 1, 1, -0.5f},       {12, 1, 1, -0.5f}, {12, 1, 1, -0.8f}};
  const Entries e = EntriesOf(Export(path));
  // The lift and the start at the retract height, the point, the repeated
  // point writes nothing, the change in z alone takes the Z feed.
  const Entries body(e.begin() + 3, e.end());
  const Entries expected = {{"0", "0 0. 0. 1. -2."}, {"0", "0 0. 0. 1. -2."}, {"1", "0 1. 1. 0.5 1000."},
                            {"1", "0 1. 1. 0.8 200."}, {"1003", "7. 8. 9."}};
  EXPECT_EQ(body, expected);
}

TEST_F(NciFiles, RoundTripOf3DPoints) {
  Records path = {{156, 1.0f, 0.0f, 1.0f}, {157, 10000, 0, 2}, {11, 0, 0, 0}};
  for (int k = 0; k < 20; ++k)
    path.push_back({12, float(k) * 1.37f, float(k % 7) * 0.731f, -float(k % 5) * 0.113f});
  const std::string text = Export(path);
  // The text is read in 3D mode, so the points come back as kind 12 with their depths.
  const Records back = Import(text, exchange::TNciMode::ThreeD);
  Records points;
  for (const TPathRecord& r : back)
    if (r.kind == 12 && float(r.z) < 0) points.push_back(r);
  Records expected;
  for (const TPathRecord& r : path)
    if (r.kind == 12 && float(r.z) < 0) expected.push_back(r);
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(+points[i].x, +expected[i].x, 0.001) << i;
    EXPECT_NEAR(+points[i].y, +expected[i].y, 0.001) << i;
    EXPECT_NEAR(+points[i].z, +expected[i].z, 0.001) << i;
  }
}

// With arc fitting on, every arc of the path leaves as an arc entry, and the
// program read back follows the same curves: nothing is cut short as a chord
// and no arc becomes a rapid.
TEST_F(NciFiles, FittedArcsLeaveAsArcEntriesAndReadBackOnTheirCircles) {
  const float tolerance = 0.01f;
  // Writes 0.01 as the arc-fitting tolerance into the same four bytes that SetUp cleared.
  ChangeBlock(0, kGeneralBytes, [&](uint8_t* b) { std::memcpy(b + 27, &tolerance, sizeof tolerance); });
  struct Circle {
    float cx, cy, r;
  };
  const Circle circles[] = {{0, 0, 10}, {40, 0, 5}};
  // 2D: a half circle counter-clockwise, a line, a half circle clockwise;
  // 3D: the same at a depth of 0.4.
  const auto build = [&](uint8_t kind, float z) {
    Records path = {{156, 1.0f, 0.3f, 2.0f}, {157, 10000, 0, 1}, {11, 10, 0, z}};
    for (int k = 1; k <= 40; ++k) {
      const double a = M_PI * k / 40;
      path.push_back({kind, float(10 * std::cos(a)), float(10 * std::sin(a)), z});
    }
    path.push_back({kind, 35, 0, z});
    for (int k = 1; k <= 40; ++k) {
      const double a = M_PI - M_PI * k / 40;
      path.push_back({kind, float(40 + 5 * std::cos(a)), float(5 * std::sin(a)), z});
    }
    return path;
  };
  // Sums the xy length of each record of the given kind that follows one of the same kind, a move
  // (11) or a rapid (27); the moves themselves add nothing.
  const auto length = [](const Records& r, uint8_t kind) {
    double sum = 0;
    for (size_t i = 1; i < r.size(); ++i)
      if (r[i].kind == kind && (r[i - 1].kind == kind || r[i - 1].kind == 11 || r[i - 1].kind == 27))
        sum += std::hypot(r[i].x - r[i - 1].x, r[i].y - r[i - 1].y);
    return sum;
  };
  const struct {
    uint8_t kind;
    float z;
    exchange::TNciMode mode;
  } cases[] = {{10, 0, exchange::TNciMode::TwoD}, {12, 0.4f, exchange::TNciMode::ThreeD}};
  for (const auto& c : cases) {
    const Records path = build(c.kind, c.kind == 10 ? 0 : c.z);
    const Entries e = EntriesOf(Export(path));
    int cw = 0, ccw = 0;
    // Counts clockwise (2) and counter-clockwise (3) arc entries, and each half circle must yield
    // at least one entry of its own direction.
    for (const auto& [code, params] : e) cw += code == "2", ccw += code == "3";
    EXPECT_GE(ccw, 1) << int(c.kind);
    EXPECT_GE(cw, 1) << int(c.kind);
    const Records back = Import(Export(path), c.mode);
    const uint8_t cutKind = c.kind;
    const double expected = length(path, cutKind);
    // The lengths must agree within 0.2 percent of the built path's length.
    EXPECT_NEAR(length(back, cutKind), expected, expected * 0.002) << int(c.kind);
    for (const TPathRecord& p : back) {
      if (p.kind != cutKind || float(p.y) < 0.01f) continue;  // the line and the ends lie on the axis
      double off = 1e9;
      for (const Circle& k : circles) off = std::min(off, std::fabs(std::hypot(p.x - k.cx, p.y - k.cy) - double(k.r)));
      EXPECT_LT(off, 0.02) << int(c.kind) << " " << p.x << " " << p.y;
      // The 2D cuts read back at 0.3 although they were built at z 0, while the 3D cuts keep their
      // 0.4.
      EXPECT_NEAR(+p.z, c.kind == 10 ? 0.3 : 0.4, 1e-4) << int(c.kind);
    }
  }
}

// Contours and their length as cut: a contour begins where a cut follows a
// move or a rapid.
std::pair<int, double> ContoursAndLength(const Records& path) {
  // For example, a move followed by four lines around a 20 mm square counts one contour of length
  // 80. A second move followed by one line adds a second contour plus that line's length.
  int contours = 0;
  double length = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const uint8_t k = path[i].kind, before = path[i - 1].kind;
    if (k != 10 && k != 12) continue;
    if (before == 11 || before == 27) ++contours;
    if (before == 10 || before == 11 || before == 12 || before == 27)
      length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  }
  return {contours, length};
}

// Every contour leaves and reads back, also one whose single line ends
// where the contour before it ended (it used to be taken for a repeat of
// that point and dropped).
TEST_F(NciFiles, RoundTripKeepsEveryContourAndItsLength) {
  // Both cases are checked, each with its own kind of cut and its own import mode.
  for (const auto& [kind, mode] : {std::pair{uint8_t(10), exchange::TNciMode::TwoD},
                                   std::pair{uint8_t(12), exchange::TNciMode::ThreeD}}) {
    const float z = kind == 10 ? 0 : -0.3f;
    Records path = {{156, 1.0f, 0.3f, 2.0f}, {157, 10000, 0, 1}};
    for (int k = 0; k < 12; ++k) {
      // The groups sit 30 mm apart, so no square touches the next.
      const float x = float(k) * 30;
      // A square, a single line to its last corner, another to the same corner.
      path.push_back({11, x, 0, 0});
      for (const auto& [px, py] : {std::pair{x + 20, 0.0f}, {x + 20, 20.0f}, {x, 20.0f}, {x, 0.0f}})
        path.push_back({kind, px, py, z});
      path.push_back({11, x + 10, 10, 0});
      // Both single lines end at (x, 0), where the square began and ended. Each group therefore
      // has 3 contours and a length of 80 + sqrt(200) + sqrt(650), about 119.64 mm, which makes 36
      // contours in all.
      path.push_back({kind, x, 0, z});
      path.push_back({11, x + 5, 25, 0});
      path.push_back({kind, x, 0, z});
    }
    const auto [contours, length] = ContoursAndLength(path);
    const auto [contoursBack, lengthBack] = ContoursAndLength(Import(Export(path), mode));
    EXPECT_EQ(contoursBack, contours) << int(kind);
    // The read-back length must agree within 0.1 percent.
    EXPECT_NEAR(lengthBack, length, length * 0.001) << int(kind);
  }
}

TEST_F(NciFiles, FailedWriteKeepsTheOldFile) {
  WritePath(Path("path.tmp"), {{11, 0, 0, 0}, {10, 1, 1, 0}});
  std::ofstream(Path("old.nci"), std::ios::binary) << "old program";
  // Answers the box raised by the failed write, whose text must be "Text 8".
  Start("answer ok\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(exchange::WriteNciProgram(Path("path.tmp"), Path("old.nci"), {}));
  EXPECT_EQ(test_support::ReadFile(Path("old.nci")), "old program");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Text 8");
  // Clears the error code left by the injected fault.
  core::IoErrorCode = 0;
}

}  // namespace
}  // namespace exchange_test
