// The DXF reader judged on files written by ezdxf and by other programs:
// the parser's records ("VekAR3.TMP"), its text records and line types,
// the damaged files it refuses, and the whole import into the layers.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>

#include "core/text_lines_head.hpp"
#include "drawing/text_head_file.hpp"
#include "exchange/dxf_export.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/gcode_import.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"

namespace {

using exchange_test::ReadPath;
using exchange_test::Records;
using core::TPathRecord;
constexpr float kPi = std::numbers::pi_v<float>;

std::string Fixture(const std::string& name) { return std::string(HOLVANE_TEST_FIXTURES) + "/dxf/" + name; }

// The records a drawing is made of: pens, layer names and line types left out.
Records Geometry(const Records& all) {
  Records out;
  for (const TPathRecord& r : all)
    if (r.kind != 128 && r.kind != 152 && r.kind != 153 && r.kind != 22 && r.kind != 1 && r.kind != 5)
      out.push_back(r);
  return out;
}

void ExpectRecord(const TPathRecord& r, uint8_t kind, float x, float y, float z, const std::string& what) {
  EXPECT_EQ(+r.kind, +kind) << what;
  EXPECT_NEAR(+r.x, x, 1e-3) << what;
  EXPECT_NEAR(+r.y, y, 1e-3) << what;
  EXPECT_NEAR(+r.z, z, 1e-3) << what;
}

class DxfImport : public exchange_test::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    Answers(20);
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    exchange::ResetDxfImportState();
    ExchangeFixture::TearDown();
  }
  // Messages each take an answer.
  void Answers(size_t n) {
    std::string script;
    for (size_t i = 0; i < n; ++i) script += "answer ok\n";
    Start(script + "wait 100000\n");
  }
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }

  exchange::TDxfParseResult Parse(const std::string& file) {
    return exchange::ParseDxfFile(file, Path("VekAR3.TMP"), Path("VekAR2.TMP"), Path("Linetype.TMP"));
  }
  Records ParseGeometry(const std::string& file) {
    const auto r = Parse(file);
    EXPECT_EQ(+r.error, 0) << file;
    return Geometry(ReadPath(Path("VekAR3.TMP")));
  }

  // Runs the script with Debian's python3 (ezdxf) in the test folder.
  std::string Python(const std::string& script, const std::string& args = "") {
    std::ofstream(Path("judge.py")) << script;
    const std::string command = "cd '" + folder + "' && /usr/bin/python3 judge.py" + args + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n = 0;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    return output;
  }

  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
};

// A minimal R12 file around the given entity lines (tables optional).
std::string R12(const std::string& entities, const std::string& header = "", const std::string& tables = "") {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n" + header + "0\nENDSEC\n0\nSECTION\n2\nTABLES\n" + tables +
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

const char* kEzdxfCases = R"(
import ezdxf, math
from ezdxf.enums import TextEntityAlignment
def new():
    doc = ezdxf.new("R12")
    return doc, doc.modelspace()
doc, msp = new()
p = msp.add_polyline2d([(0, 0), (10, 0)]); p.vertices[0].dxf.bulge = 1.0
doc.saveas("bulge_pos.dxf")
doc, msp = new()
p = msp.add_polyline2d([(0, 0), (10, 0)]); p.vertices[0].dxf.bulge = -1.0
doc.saveas("bulge_neg.dxf")
doc, msp = new()
msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True)
doc.saveas("closed3.dxf")
doc, msp = new()
b = doc.blocks.new(name="C"); b.add_circle((0, 0), 3)
msp.add_blockref("C", (2, 2), dxfattribs={"xscale": 2, "yscale": 2})
doc.saveas("circle22.dxf")
doc, msp = new()
b = doc.blocks.new(name="C"); b.add_circle((0, 0), 3)
msp.add_blockref("C", (2, 1), dxfattribs={"xscale": 2, "yscale": 1})
doc.saveas("circle21.dxf")
doc, msp = new()
b = doc.blocks.new(name="P"); b.add_point((10, 0))
msp.add_blockref("P", (5, 5), dxfattribs={"rotation": 90})
doc.saveas("point90.dxf")
doc, msp = new()
msp.add_point((1, 1))
doc.layout("Layout1").add_point((7, 7))
doc.saveas("paper.dxf")
doc, msp = new()
msp.add_text("Mitte", dxfattribs={"height": 5}).set_placement((20, 30), align=TextEntityAlignment.MIDDLE_CENTER)
msp.add_text("Links", dxfattribs={"height": 4}).set_placement((3, 4))
doc.saveas("text.dxf")
)";

TEST_F(DxfImport, EzdxfFilesGiveTheRecordsOfTheirEntities) {
  Python(kEzdxfCases);
  {
    const Records g = ParseGeometry(Path("bulge_pos.dxf"));
    ASSERT_EQ(g.size(), 2u);
    ExpectRecord(g[0], 11, 0, 0, 0, "bulge 1: move");
    ExpectRecord(g[1], 13, 5, kPi, kPi, "bulge 1: arc through (5, -5)");
  }
  {
    const Records g = ParseGeometry(Path("bulge_neg.dxf"));
    ASSERT_EQ(g.size(), 2u);
    // Clockwise from the segment's start, so that a polyline goes on from its end.
    ExpectRecord(g[0], 11, 0, 0, 0, "bulge -1: move");
    ExpectRecord(g[1], 13, 5, kPi, -kPi, "bulge -1: arc through (5, 5)");
  }
  {
    const Records g = ParseGeometry(Path("closed3.dxf"));
    int lines = 0;
    for (const TPathRecord& r : g) lines += r.kind == 10;
    EXPECT_EQ(lines, 3);
    // One contour: a move and three lines.
    ASSERT_EQ(g.size(), 4u);
    ExpectRecord(g[3], 10, 0, 0, 0, "the closing segment");
  }
  {
    const Records g = ParseGeometry(Path("circle22.dxf"));
    ASSERT_EQ(g.size(), 2u);
    ExpectRecord(g[0], 11, 8, 2, 0, "circle 2,2: start");
    ExpectRecord(g[1], 13, 6, 0, -2 * kPi, "circle 2,2");
  }
  {
    const Records g = ParseGeometry(Path("circle21.dxf"));
    ASSERT_EQ(g.size(), 3u);
    ExpectRecord(g[0], 11, 8, 1, 0, "circle 2,1: start");
    ExpectRecord(g[1], 20, 6, 3, 0, "circle 2,1: radii");
    ExpectRecord(g[2], 21, 0, -2 * kPi, 0, "circle 2,1: sweep");
  }
  {
    const Records g = ParseGeometry(Path("point90.dxf"));
    ASSERT_EQ(g.size(), 2u);
    ExpectRecord(g[0], 11, 5, 15, 0, "point rotated 90");
    ExpectRecord(g[1], 10, 5, 15, 0, "point rotated 90");
  }
  {
    const Records g = ParseGeometry(Path("paper.dxf"));
    ASSERT_EQ(g.size(), 2u) << "the paper-space point is dropped";
    ExpectRecord(g[0], 11, 1, 1, 0, "model-space point");
  }
  {
    ParseGeometry(Path("text.dxf"));
    const std::string bytes = test_support::ReadFile(Path("VekAR2.TMP"));
    ASSERT_EQ(bytes.size(), 320u);
    core::TTextParams t[2];
    std::memcpy(t, bytes.data(), bytes.size());
    EXPECT_EQ(+t[0].alignment, 154);
    EXPECT_NEAR(+t[0].x, 20, 1e-4);
    EXPECT_NEAR(+t[0].y, 30, 1e-4);
    EXPECT_NEAR(+t[0].height, 5, 1e-4);
    EXPECT_EQ(t[0].text.Get(), "Mitte");
    EXPECT_EQ(+t[1].alignment, 'L');
    EXPECT_NEAR(+t[1].x, 3, 1e-4);
    EXPECT_NEAR(+t[1].y, 4, 1e-4);
  }
}

TEST_F(DxfImport, TextsAreConvertedFromTheDrawingsCodePage) {
  // "Ä" and "é": 0x8E and 0x82 in code page 850, 0xC4 and 0xE9 in Windows 1252; 437 has them at 142, 130.
  struct Case {
    const char* codePage;
    std::string text;
  };
  for (const Case& c : {Case{"dos850", "\x8E\x82\xB5"}, Case{"ANSI_1252", "\xC4\xE9\xC1"}}) {
    WriteText("cp.dxf", R12("0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n3\n1\n" + c.text + "\n",
                            std::string("9\n$DWGCODEPAGE\n3\n") + c.codePage + "\n"));
    ASSERT_EQ(+Parse(Path("cp.dxf")).error, 0);
    const std::string bytes = test_support::ReadFile(Path("VekAR2.TMP"));
    ASSERT_EQ(bytes.size(), 160u) << c.codePage;
    // The third character (Á) has no place in 437.
    EXPECT_EQ(bytes.substr(57, 4), std::string("\x03\x8E\x82-")) << c.codePage;
  }
  // The shared cp1252 file: its umlauts arrive as 437's.
  ASSERT_EQ(+Parse(Fixture("r12_text.dxf")).error, 0);
  const std::string texts = test_support::ReadFile(Path("VekAR2.TMP"));
  EXPECT_NE(texts.find("\x8E\x99\x9A"), std::string::npos);
}

// Files in other code pages, written by ezdxf: each byte is read as its
// page has it and lands on 437's place for the character, or is counted.
TEST_F(DxfImport, TextsOfEveryCodePageLandInTheirPlaces) {
  Python(R"(
import ezdxf
for encoding, text in (("cp1251", "\u0416\u0430\u00b0"), ("cp1253", "\u03b1\u03a3\u0392\u00b0"),
                       ("cp1250", "\u00e4\u0160\u00b0")):
    doc = ezdxf.new("R2000"); doc.encoding = encoding
    doc.modelspace().add_text(text)
    doc.saveas(encoding + ".dxf")
)");
  struct Case {
    std::string file, header, text;  // header: a hand-made R12 file with that code page
    std::string expected;
    int32_t unmapped;
  };
  const Case cases[] = {
      {"cp1251.dxf", "", "", "--\xF8", 2},           // Cyrillic letters have no place in 437
      {"cp1253.dxf", "", "", "\xE0\xE4-\xF8", 1},     // alpha and sigma have, capital beta has not
      {"cp1250.dxf", "", "", "\x84-\xF8", 1},
      {"dos437.dxf", "dos437", "\x8E\xE1\xE4", "\x8E\xE1\xE4", 0},
      {"dos866.dxf", "dos866", "\x86\xF8", "-\xF8", 1},
      {"ansi932.dxf", "ANSI_932", "\x82\xA0" "A", "-A", 1},  // one two-byte character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.header.empty())
      WriteText(c.file, R12("0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n3\n1\n" + c.text + "\n",
                            "9\n$DWGCODEPAGE\n3\n" + c.header + "\n"));
    const auto r = Parse(Path(c.file));
    ASSERT_EQ(+r.error, 0);
    EXPECT_EQ(r.unmappedCharacters, c.unmapped);
    const std::string bytes = test_support::ReadFile(Path("VekAR2.TMP"));
    ASSERT_EQ(bytes.size(), 160u);
    core::TTextParams t{};
    std::memcpy(&t, bytes.data(), sizeof t);
    EXPECT_EQ(t.text.Get(), c.expected);
  }
}

TEST_F(DxfImport, LineTypesDashAcrossContoursAndDegenerateOnesDrawSolid) {
  using R = exchange::TDxfLineTypeRecord;
  auto type = [](uint8_t index, uint8_t count, float pattern, std::vector<float> elements) {
    R r{};
    r.index = index, r.count = count, r.patternLength = pattern;
    for (size_t i = 0; i < elements.size(); ++i) r.elements[i] = elements[i];
    return r;
  };
  const R types[] = {type(0, 0, 0, {}), type(1, 2, 10, {5, -5}), type(2, 1, 5, {5}), type(3, 2, 0, {5, -5})};
  std::ofstream(Path("Linetype.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(types), sizeof types);
  const Records path = {{22, 1, 0, 0}, {11, 0, 0, 0}, {10, 20, 0, 0}, {11, 0, 10, 0}, {10, 3, 10, 0},
                        {11, 0, 20, 0}, {10, 10, 20, 0}, {22, 2, 0, 0}, {11, 0, 30, 0}, {10, 20, 30, 0},
                        {22, 3, 0, 0}, {11, 0, 40, 0}, {10, 20, 40, 0}};
  exchange_test::WritePath(Path("VekAR1.TMP"), path);
  exchange::ApplyDxfLineTypes();
  const Records want = {{11, 0, 0, 0},   {10, 5, 0, 0},   {11, 10, 0, 0},  {10, 15, 0, 0},  {11, 20, 0, 0},
                        {11, 0, 10, 0},  {10, 3, 10, 0},  {11, 0, 20, 0},  {10, 2, 20, 0},  {11, 7, 20, 0},
                        {10, 10, 20, 0}, {11, 0, 30, 0},  {10, 20, 30, 0}, {11, 0, 40, 0},  {10, 20, 40, 0}};
  const Records got = ReadPath(Path("VekAR1.TMP"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    ExpectRecord(got[i], want[i].kind, want[i].x, want[i].y, 0, "record " + std::to_string(i));
  EXPECT_FALSE(std::filesystem::exists(Path("Linetype.TMP")));
}

// POINTs on a layer of a dashed line type: each keeps its drawing record,
// wherever the dash pattern stands.
TEST_F(DxfImport, PointsOnADashedLayerStay) {
  using R = exchange::TDxfLineTypeRecord;
  R types[2] = {};
  types[1].index = 1, types[1].count = 2, types[1].patternLength = 10;
  types[1].elements[0] = 5, types[1].elements[1] = -5;
  std::ofstream(Path("Linetype.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(types), sizeof types);
  const Records path = {{22, 1, 0, 0}, {11, 0, 0, 0}, {10, 7, 0, 0}, {11, 30, 30, 0}, {10, 30, 30, 0},
                        {11, 40, 40, 0}, {10, 40, 40, 0}, {11, 0, 10, 0}, {10, 2, 10, 0}};
  exchange_test::WritePath(Path("VekAR1.TMP"), path);
  exchange::ApplyDxfLineTypes();
  int points = 0;
  for (const TPathRecord& r : ReadPath(Path("VekAR1.TMP")))
    points += r.kind == 10 && ((r.x == 30 && r.y == 30) || (r.x == 40 && r.y == 40));
  EXPECT_EQ(points, 2);
}

TEST_F(DxfImport, RepeatedPointsAreWrittenOnceAndAMoveToALinesEndIsKept) {
  const std::string pt = "0\nPOINT\n8\n0\n10\n4\n20\n4\n";
  WriteText("moves.dxf", R12("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nLINE\n8\n0\n10\n5\n20\n0\n11\n5\n21\n5\n" +
                             pt + pt));
  const Records g = ParseGeometry(Path("moves.dxf"));
  ASSERT_EQ(g.size(), 8u);
  ExpectRecord(g[2], 11, 5, 0, 0, "a move to the end of the line before");
  // A triangle drawn as a SOLID repeats its third point as the fourth: written once.
  WriteText("solid.dxf", R12("0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n12\n5\n22\n5\n13\n5\n23\n5\n"));
  const auto r = Parse(Path("solid.dxf"));
  EXPECT_NE(r.warnings & exchange::kDxfSimplified3D, 0);
  const Records h = Geometry(ReadPath(Path("VekAR3.TMP")));
  ASSERT_EQ(h.size(), 4u);
  ExpectRecord(h[2], 10, 5, 5, 0, "the repeated corner once");
  ExpectRecord(h[3], 10, 0, 0, 0, "closed");
}

TEST_F(DxfImport, EveryLineEndReadsAlikeAcrossTheReadersBlocks) {
  // 5000 lines make about 300 KB: pairs fall across the reader's 64 KB blocks.
  std::string entities;
  for (int i = 0; i < 5000; ++i)
    entities += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(i) + ".25\n 20\n0\n 11\n" + std::to_string(i) +
                ".75\n 21\n1\n";
  const std::string lf = R12(entities);
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    std::string file;
    for (char c : lf) file += c == '\n' ? end : std::string(1, c);
    WriteText("ends.dxf", file);
    const Records g = ParseGeometry(Path("ends.dxf"));
    ASSERT_EQ(g.size(), 10000u) << end.size();
    ExpectRecord(g[9999], 10, 4999.75f, 1, 0, "the last line's end");
  }
}

TEST_F(DxfImport, OnlyARealDeclaredBoxLeadsTheRecords) {
  struct Case {
    const char* name;
    std::string header;
    bool box;
  };
  const Case cases[] = {
      {"a box", "9\n$EXTMIN\n10\n-1\n20\n-2\n30\n0\n9\n$EXTMAX\n10\n5\n20\n6\n30\n0\n", true},
      // The defaults of an empty drawing: an inverted box.
      {"writer defaults", "9\n$EXTMIN\n10\n1e20\n20\n1e20\n9\n$EXTMAX\n10\n-1e20\n20\n-1e20\n", false},
      {"flat in y", "9\n$EXTMIN\n10\n0\n20\n3\n9\n$EXTMAX\n10\n5\n20\n3\n", false},
  };
  for (const Case& c : cases) {
    WriteText("ext.dxf", R12("0\nPOINT\n8\n0\n10\n1\n20\n1\n", c.header));
    ASSERT_EQ(+Parse(Path("ext.dxf")).error, 0) << c.name;
    const Records all = ReadPath(Path("VekAR3.TMP"));
    ASSERT_GE(all.size(), 2u) << c.name;
    EXPECT_EQ(all[0].kind == 1 && all[1].kind == 5, c.box) << c.name;
    if (c.box) {
      ExpectRecord(all[0], 1, -1, -2, 0, c.name);
      ExpectRecord(all[1], 5, 5, 6, 0, c.name);
    }
  }
}

TEST_F(DxfImport, TextLayersFollowTheDrawingsLayers) {
  struct Case {
    uint8_t layerCount;
    int16_t dxfLayer, want;
  };
  for (const Case& c : {Case{15, 7, 7}, Case{15, 20, 5}, Case{0, 7, 0}}) {
    std::filesystem::remove(Path("VS01.TMP"));
    drawing::LayerCount = c.layerCount;
    core::TTextParams t{};
    t.text.Set("x");
    t.layer = c.dxfLayer;
    std::ofstream(Path("VekAR2.TMP"), std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
    EXPECT_EQ(exchange::AppendDxfTexts(), 0);
    const std::string bytes = test_support::ReadFile(Path("VS01.TMP"));
    ASSERT_EQ(bytes.size(), size_t(core::kTextLinesHeadSize + core::kTextLineSize));
    core::TTextParams got{};
    std::memcpy(&got, bytes.data() + core::kTextLinesHeadSize, sizeof got);
    EXPECT_EQ(+got.layer, c.want) << +c.layerCount << " " << c.dxfLayer;
  }
}

TEST_F(DxfImport, DamagedFilesAreRefusedWithTheLineAndAddNothing) {
  struct Case {
    const char* name;
    std::string file;
    int32_t line;
  };
  const std::string good = "0\nLINE\n8\n0\n10\n1\n20\n1\n11\n2\n21\n2\n";
  const std::string head = R12("");
  const int32_t entitiesLine = 21;  // the first line after "ENTITIES"
  const Case cases[] = {
      {"a letter in a group-code line", R12(good + "1O\n5\n"), entitiesLine + 12},
      {"text in a used number group", R12(good + "0\nLINE\n8\n0\n10\nabc\n"), entitiesLine + 17},
      {"a code beyond 16 bits", R12("70000\n1\n"), entitiesLine},
  };
  for (const Case& c : cases) {
    WriteText("bad.dxf", c.file);
    std::filesystem::remove(Path("VekAR3.TMP"));
    const auto r = Parse(Path("bad.dxf"));
    EXPECT_EQ(+r.error, exchange::kDxfNotANumber) << c.name;
    EXPECT_EQ(r.errorLine, c.line) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Path("VekAR3.TMP"))) << c.name;
  }
  // Text in a group the state ignores is harmless, as in newer files.
  WriteText("ok.dxf", R12("0\nLINE\n100\nAcDbEntity\n330\n1F\n8\n0\n10\n1\n20\n1\n11\n2\n21\n2\n"));
  EXPECT_EQ(ParseGeometry(Path("ok.dxf")).size(), 2u);

  // Through the command: a message with the line, the drawing untouched.
  exchange::InstallFormatEntries();
  WriteText("bad.dxf", cases[0].file);
  const int32_t before = drawing::PathFileRecords(drawing::CurrentLayerFileName());
  Start("answer ok\n");
  Shown().clear();
  exchange::ImportDxfFile(Path("bad.dxf"), false);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find(std::to_string(cases[0].line)), std::string::npos) << Shown()[0];
  EXPECT_EQ(drawing::PathFileRecords(drawing::CurrentLayerFileName()), before);
}

TEST_F(DxfImport, FixedTablesKeepWhatFitsAndSaySo) {
  std::string ltype = "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nCONTINUOUS\n73\n0\n40\n0\n0\nLTYPE\n2\nMANY\n73\n14\n40\n14\n";
  for (int i = 1; i <= 14; ++i) ltype += "49\n" + std::to_string(i % 2 ? i : -i) + "\n";
  ltype += "0\nENDTAB\n";
  WriteText("ltype.dxf", R12("", "", ltype));
  const auto r = Parse(Path("ltype.dxf"));
  ASSERT_EQ(+r.error, 0);
  EXPECT_NE(r.warnings & exchange::kDxfTableCut, 0);
  const std::string bytes = test_support::ReadFile(Path("Linetype.TMP"));
  ASSERT_EQ(bytes.size(), 2 * sizeof(exchange::TDxfLineTypeRecord));
  exchange::TDxfLineTypeRecord many{};
  std::memcpy(&many, bytes.data() + sizeof many, sizeof many);
  EXPECT_EQ(+many.count, 12);
  const float last = many.elements[11];
  EXPECT_FLOAT_EQ(last, -12.0f);

  // 300 layers: the 257th and later are not in the table, their entities go to layer 0.
  std::string layers = "0\nTABLE\n2\nLAYER\n";
  for (int i = 0; i < 300; ++i) layers += "0\nLAYER\n2\nL" + std::to_string(i) + "\n";
  layers += "0\nENDTAB\n";
  WriteText("layers.dxf", R12("0\nPOINT\n8\nL299\n10\n1\n20\n1\n", "", layers));
  const auto l = Parse(Path("layers.dxf"));
  EXPECT_NE(l.warnings & exchange::kDxfTableCut, 0);
  EXPECT_NE(l.warnings & exchange::kDxfMissingLayer, 0);

  // 4001 texts: the text lines take 4000 and the rest is counted.
  core::TTextParams t{};
  t.text.Set("x");
  t.lengthMode = 'V';
  std::string records;
  for (int i = 0; i < 4001; ++i) records.append(reinterpret_cast<const char*>(&t), sizeof t);
  std::ofstream(Path("VekAR2.TMP"), std::ios::binary) << records;
  EXPECT_EQ(exchange::AppendDxfTexts(), 1);
  core::TTextLinesHead head{};
  drawing::ReadTextLinesHeader(head);
  EXPECT_EQ(+head.lineCount, 4000);
  EXPECT_EQ(std::filesystem::file_size(Path("VS01.TMP")), size_t(core::kTextLinesHeadSize + 4000 * core::kTextLineSize));
}

TEST_F(DxfImport, SharedFixturesImportWithTheirWarnings) {
  struct Case {
    std::string file;
    uint8_t warning;
    size_t minRecords;
  };
  const Case cases[] = {
      {"hand_r12_entities_only.dxf", exchange::kDxfMissingLayer, 2},
      {"r12_blocks.dxf", 0, 10},
      {"other_tools/potrace.dxf", 0, 10},
      {"other_tools/pstoedit_r12_mm.dxf", 0, 10},
      {"other_tools/pstoedit_dxf14_inch.dxf", 0, 10},
      {"other_tools/hp2xx_hand_basic.dxf", 0, 4},
      {"t-part.dxf", 0, 10},
      {"tux.dxf", 0, 10},
  };
  for (const Case& c : cases) {
    const auto r = Parse(Fixture(c.file));
    EXPECT_EQ(+r.error, 0) << c.file;
    if (c.warning != 0) {
      EXPECT_NE(r.warnings & c.warning, 0) << c.file;
    }
    EXPECT_GE(Geometry(ReadPath(Path("VekAR3.TMP"))).size(), c.minRecords) << c.file;
  }
}

// Our records as segments, curves flattened within 0.0002 mm.
const std::string kOurSegments = R"(
import sys, math, struct, ezdxf
from ezdxf import recover, disassemble
def our_segments(rec):
    data = open(rec, "rb").read()
    segs = []; cx = cy = 0.0; radii = None
    for i in range(0, len(data) - 12, 13):
        k = data[i]; x, y, z = struct.unpack_from("<fff", data, i + 1)
        if k == 11: cx, cy = x, y
        elif k in (10, 12): segs.append((cx, cy, x, y)); cx, cy = x, y
        elif k in (13, 21):
            if k == 13: rx = ry = x; a, s = y, z
            else: rx, ry = radii; a, s = x, y
            ox, oy = cx - rx * math.cos(a), cy - ry * math.sin(a)
            r = max(abs(rx), abs(ry), 1e-9)
            n = max(1, min(200000, int(abs(s) / (2 * math.acos(max(-1.0, 1 - 0.0002 / r))) + 1)))
            px, py = cx, cy
            for j in range(1, n + 1):
                t = a + s * j / n; qx, qy = ox + rx * math.cos(t), oy + ry * math.sin(t)
                segs.append((px, py, qx, qy)); px, py = qx, qy
            cx, cy = px, py
        elif k == 20: radii = (x, y)
    return segs
)";
// The judge: every LINE, ARC, CIRCLE and POINT that ezdxf finds (inserts
// expanded) lies on the parser's records within 0.001 mm. argv: pairs of
// DXF file and record file; prints one line per file that does not match.
const std::string kGeometryJudge = kOurSegments + R"(
TOL = 0.001
def grid_of(segs, cell):
    g = {}
    for s in segs:
        x0, x1 = sorted((s[0], s[2])); y0, y1 = sorted((s[1], s[3]))
        for gx in range(int(math.floor((x0 - TOL) / cell)), int(math.floor((x1 + TOL) / cell)) + 1):
            for gy in range(int(math.floor((y0 - TOL) / cell)), int(math.floor((y1 + TOL) / cell)) + 1):
                g.setdefault((gx, gy), []).append(s)
    return g
def dist(px, py, s):
    ax, ay, bx, by = s; dx, dy = bx - ax, by - ay; l = dx * dx + dy * dy
    t = 0.0 if l == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))
def their_points(dxf):
    try: doc = ezdxf.readfile(dxf)
    except Exception: doc, _ = recover.readfile(dxf)
    pts = []
    for e in disassemble.recursive_decompose(doc.modelspace()):
        t = e.dxftype()
        if t == "POINT": p = e.dxf.location; pts.append((p.x, p.y))
        elif t == "LINE": pts += [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)]
        elif t in ("ARC", "CIRCLE"):
            # Points on the true circle (a path would approximate it by Bezier curves).
            try: pts += [(v.x, v.y) for v in e.flattening(0.01)]
            except Exception: pass
    return pts
bad = 0
args = sys.argv[1:]
if args and args[0].startswith("@"): args = open(args[0][1:]).read().split("\n")[:-1]
for i in range(0, len(args), 2):
    segs = our_segments(args[i + 1]); pts = their_points(args[i])
    if not pts: continue
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    cell = max(max(xs) - min(xs), max(ys) - min(ys), 1.0) / 256
    g = grid_of(segs, cell)
    miss = 0; worst = 0.0
    for px, py in pts:
        c = g.get((int(math.floor(px / cell)), int(math.floor(py / cell))), [])
        d = min((dist(px, py, s) for s in c), default=1e9)
        if d > TOL: miss += 1; worst = max(worst, d)
    if miss: bad += 1; print("MISMATCH", args[i], miss, "of", len(pts), "worst", worst)
print("files", len(args) // 2, "bad", bad)
)";

TEST_F(DxfImport, BlocksAndOtherToolsFilesMatchEzdxfsGeometry) {
  std::string args;
  const char* files[] = {"r12_blocks.dxf", "hand_r12_entities_only.dxf", "other_tools/potrace.dxf",
                         "other_tools/pstoedit_r12_mm.dxf", "other_tools/hp2xx_hand_basic.dxf"};
  int n = 0;
  for (const char* f : files) {
    const std::string rec = Path("rec" + std::to_string(n++) + ".TMP");
    ASSERT_EQ(+exchange::ParseDxfFile(Fixture(f), rec, Path("VekAR2.TMP"), Path("Linetype.TMP")).error, 0) << f;
    args += " '" + Fixture(f) + "' '" + rec + "'";
  }
  const std::string output = Python(kGeometryJudge, args);
  EXPECT_NE(output.find("bad 0"), std::string::npos) << output;
}

// LibreCAD's parts library: real files of later releases (AC1015, AC1021),
// CR LF and LF, code pages 1252 and 1251. Each is read without a word
// about its release, and its geometry matches ezdxf's.
TEST_F(DxfImport, LibreCadLibraryReadsWithoutAVersionWarningAndMatchesEzdxf) {
  const std::filesystem::path library = "/usr/share/librecad/library";
  if (!std::filesystem::exists(library)) GTEST_SKIP() << "librecad-data is not installed";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(library)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 1000u);
  // Every 20th file shows the library's kinds of file; the whole library
  // (a few minutes) in a long run.
  if (std::getenv("HOLVANE_LONG_TESTS") == nullptr) {
    std::vector<std::filesystem::path> some;
    for (size_t i = 0; i < files.size(); i += 20) some.push_back(files[i]);
    files.swap(some);
  }
  Answers(files.size());
  std::string list;
  int n = 0;
  for (const auto& file : files) {
    Shown().clear();
    const std::string rec = Path("c" + std::to_string(n++) + ".TMP");
    const auto r = exchange::ParseDxfFile(file.string(), rec, Path("VekAR2.TMP"), Path("Linetype.TMP"));
    ASSERT_EQ(+r.error, 0) << file << " line " << r.errorLine;
    EXPECT_TRUE(Shown().empty()) << file << ": " << r.version << ": " << Shown()[0];
    EXPECT_TRUE(r.version.starts_with("AC10")) << file << ": " << r.version;
    list += file.string() + "\n" + rec + "\n";
  }
#if defined(HOLVANE_SANITIZED)
  // The sanitizer build reads every file for memory faults; the geometry,
  // a minute of ezdxf, is judged by the normal build.
  return;
#endif
  std::ofstream(Path("pairs.txt")) << list;
  const std::string output = Python(kGeometryJudge, " '@" + Path("pairs.txt") + "'");
  EXPECT_NE(output.find("bad 0"), std::string::npos) << output;
}

// Entities of later releases, written by ezdxf: LWPOLYLINE with bulges,
// widths and elevation, ELLIPSE full, partial, turned and across angle 0,
// SPLINE by fit points, by control points and rational, and the same in a
// block inserted scaled, turned and mirrored. Each file's length and box
// as ezdxf flattens it (inserts exploded) against ours.
const char* kLaterEntities = R"(
import ezdxf
def new():
    doc = ezdxf.new("R2000")
    return doc, doc.modelspace()
def lw(msp):
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (20, 0, 1, 1, -1), (30, 10, 0, 0, 0), (10, 20, 0, 0, 0.3)],
                       format="xyseb", close=True)
    msp.add_lwpolyline([(40, 0), (60, 5), (50, 20)], dxfattribs={"elevation": 2, "const_width": 1})
def ellipses(msp):
    msp.add_ellipse((100, 0), major_axis=(20, 10), ratio=0.4)
    msp.add_ellipse((150, 0), major_axis=(0, 15), ratio=0.5, start_param=0.3, end_param=4.0)
    msp.add_ellipse((200, 0), major_axis=(10, 0), ratio=0.5, start_param=5, end_param=1)
    msp.add_ellipse((250, 0), major_axis=(8, 8), ratio=1, start_param=0.5, end_param=2)
def splines(msp):
    msp.add_spline([(0, 50), (10, 60), (25, 55), (40, 70), (55, 52), (70, 66)])
    s = msp.add_spline([(0, 120), (15, 135), (30, 118)])
    s.dxf.start_tangent = (1, 1, 0); s.dxf.end_tangent = (1, -2, 0)
    msp.add_open_spline([(0, 80), (10, 95), (30, 75), (45, 90), (60, 80)], degree=3)
    msp.add_open_spline([(80, 80), (90, 95), (100, 75)], degree=2)
    msp.add_rational_spline([(120, 80), (130, 100), (150, 100), (160, 80)], [1, 3, 0.5, 1], degree=3)
for name, fill in (("lw", lw), ("ellipses", ellipses), ("splines", splines)):
    doc, msp = new(); fill(msp); doc.saveas(name + ".dxf")
doc, msp = new()
b = doc.blocks.new(name="ALL"); lw(b); ellipses(b); splines(b)
msp.add_blockref("ALL", (5, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
msp.add_blockref("ALL", (500, 0), dxfattribs={"xscale": -1, "yscale": 1})
doc.saveas("blocks.dxf")
)";

const std::string kLengthJudge = kOurSegments + R"(
from ezdxf import disassemble
# What the import draws as lines (texts become text lines).
DRAWN = {"POINT", "LINE", "ARC", "CIRCLE", "LWPOLYLINE", "POLYLINE", "ELLIPSE", "SPLINE", "SOLID", "TRACE"}
def stats(segs):
    if not segs: return 0, 0, 0, 0, 0
    xs = [v for s in segs for v in (s[0], s[2])]; ys = [v for s in segs for v in (s[1], s[3])]
    return sum(math.hypot(s[2] - s[0], s[3] - s[1]) for s in segs), min(xs), min(ys), max(xs), max(ys)
for i in range(1, len(sys.argv), 2):
    try: doc = ezdxf.readfile(sys.argv[i])
    except Exception: doc, _ = recover.readfile(sys.argv[i])
    # Widths are not engraved: the centre line is the drawing.
    for e in doc.entitydb.values():
        if e.dxftype() == "LWPOLYLINE":
            e.dxf.discard("const_width"); e.set_points(e.get_points("xyb"), "xyb")
    theirs = []
    drawn = [e for e in disassemble.recursive_decompose(doc.modelspace()) if e.dxftype() in DRAWN]
    for e in drawn:
        # A whole ellipse moved by an insert comes back from ezdxf with its
        # end parameter at its start (a round-off of 2 pi): it is whole.
        if e.dxftype() == "ELLIPSE" and abs(e.dxf.end_param - e.dxf.start_param) < 1e-9:
            e.dxf.end_param = e.dxf.start_param + 2 * math.pi
    for p in disassemble.to_primitives(drawn, 0.0002):
        try: v = list(p.vertices())
        except Exception: continue  # ezdxf's own trouble with a curve of no size
        theirs += [(a.x, a.y, b.x, b.y) for a, b in zip(v, v[1:])] if len(v) > 1 else [(a.x, a.y, a.x, a.y) for a in v]
    # The file's own name, one word whatever folder it lies in.
    print(sys.argv[i].rsplit("/", 1)[-1].replace(" ", "_"), *("%.6f" % v for v in stats(our_segments(sys.argv[i + 1]) ) + stats(theirs)))
)";

TEST_F(DxfImport, LaterEntitiesMatchEzdxfsLengthAndBox) {
  Python(kLaterEntities);
  std::string args;
  for (const char* name : {"lw", "ellipses", "splines", "blocks"}) {
    const std::string rec = Path(std::string(name) + ".rec");
    const auto r = exchange::ParseDxfFile(Path(std::string(name) + ".dxf"), rec, Path("VekAR2.TMP"), Path("Linetype.TMP"));
    ASSERT_EQ(+r.error, 0) << name;
    args += " '" + Path(std::string(name) + ".dxf") + "' '" + rec + "'";
  }
  std::istringstream lines(Python(kLengthJudge, args));
  std::string file;
  int files = 0;
  while (lines >> file) {
    double ours[5], theirs[5];
    for (double& v : ours) lines >> v;
    for (double& v : theirs) lines >> v;
    ++files;
    EXPECT_NEAR(ours[0], theirs[0], theirs[0] * 0.001) << file << ": length";
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(ours[i], theirs[i], 0.01) << file << ": box " << i;
  }
  EXPECT_EQ(files, 4);
}

// A polyline stays one contour: its segments, arcs running either way,
// follow on without a move, also mirrored in a block.
TEST_F(DxfImport, APolylineStaysOneContour) {
  Python(R"(
import ezdxf
doc = ezdxf.new("R2000"); msp = doc.modelspace()
pts = [(0, 0, -0.4), (10, 0, 0.7), (10, 10, 0), (0, 10, -1)]
msp.add_lwpolyline(pts, format="xyb", close=True)
p = msp.add_polyline2d([(p[0], p[1] + 30) for p in pts], close=True)
for v, q in zip(p.vertices, pts): v.dxf.bulge = q[2]
b = doc.blocks.new(name="B"); b.add_lwpolyline(pts, format="xyb")
msp.add_blockref("B", (50, 0), dxfattribs={"xscale": -1})
msp.add_blockref("B", (80, 0), dxfattribs={"yscale": -2, "xscale": 2})
doc.saveas("poly.dxf")
)");
  const Records g = ParseGeometry(Path("poly.dxf"));
  std::vector<std::pair<float, float>> moves;
  for (const TPathRecord& r : g)
    if (r.kind == 11) moves.emplace_back(+r.x, +r.y);  // copies: the records are packed
  ASSERT_EQ(moves.size(), 4u) << "one move per polyline";
  EXPECT_NEAR(moves[0].first, 0, 1e-4);
  EXPECT_NEAR(moves[1].second, 30, 1e-4);
  EXPECT_NEAR(moves[2].first, 50, 1e-4);
  EXPECT_NEAR(moves[3].first, 80, 1e-4);
  // The same drawing as ezdxf's.
  std::istringstream line(Python(kLengthJudge, " '" + Path("poly.dxf") + "' '" + Path("VekAR3.TMP") + "'"));
  std::string file;
  double ours[5], theirs[5];
  line >> file;
  for (double& v : ours) line >> v;
  for (double& v : theirs) line >> v;
  EXPECT_NEAR(ours[0], theirs[0], theirs[0] * 0.001);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(ours[i], theirs[i], 0.01) << "box " << i;
}

// The exact shape of nested inserts: every entity of the fixture's blocks
// flattened by ezdxf in its block's own coordinates, its points taken
// through the INSERT matrices (ezdxf's explode is not the judge: it loses
// the shear of nested uneven scales too), a MINSERT's through the matrix
// of each of its copies (ezdxf's multi_insert). Each entity's points lie on our
// records within 0.01 mm, and each of our points on the entities.
const std::string kInsertJudge = kOurSegments + R"(
from ezdxf import path as ezpath
from ezdxf.math import Matrix44
def points(e):
    t = e.dxftype()
    if t == "LINE": return [e.dxf.start, e.dxf.end]
    if t in ("LWPOLYLINE", "POLYLINE"): return list(ezpath.make_path(e).flattening(0.0005))
    return list(e.flattening(0.0005))
def placed(layout, m, name, out):
    for e in layout:
        if e.dxftype() != "INSERT": out.append((name + e.dxftype(), [m.transform(p) for p in points(e)]))
        else:
            for copy in (e.multi_insert() if e.mcount > 1 else [e]):
                placed(e.block(), copy.matrix44() * m, name + e.dxf.name + "/", out)
def dist(px, py, s):
    ax, ay, bx, by = s; dx, dy = bx - ax, by - ay; l = dx * dx + dy * dy
    t = 0.0 if l == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))
CELL = 0.5
def grid(segs):
    g = {}
    for s in segs:
        for gx in range(int(math.floor(min(s[0], s[2]) / CELL)) - 1, int(math.floor(max(s[0], s[2]) / CELL)) + 2):
            for gy in range(int(math.floor(min(s[1], s[3]) / CELL)) - 1, int(math.floor(max(s[1], s[3]) / CELL)) + 2):
                g.setdefault((gx, gy), []).append(s)
    return g
def farthest(ps, g):
    return max(min((dist(x, y, s) for s in g.get((int(math.floor(x / CELL)), int(math.floor(y / CELL))), [])),
                   default=CELL) for x, y in ps)
theirs = []
placed(ezdxf.readfile(sys.argv[1]).modelspace(), Matrix44(), "", theirs)
ours = our_segments(sys.argv[2])
g = grid(ours)
for name, ps in theirs: print(name, "%.6f" % farthest([(p.x, p.y) for p in ps], g))
g = grid([(a.x, a.y, b.x, b.y) for _, ps in theirs for a, b in zip(ps, ps[1:])])
print("ours", "%.6f" % farthest([(s[i], s[i + 1]) for s in ours for i in (0, 2)], g))
)";

// The judge on a file whose records the reader wrote: each entity (and
// ours, last) within 0.01 mm; how many entities of each kind it judged.
std::map<std::string, int> JudgeInserts(const std::string& judged) {
  std::istringstream lines(judged);
  std::map<std::string, int> kinds;
  std::string name;
  double worst = 0;
  while (lines >> name >> worst) {
    EXPECT_LE(worst, 0.01) << name;
    kinds[name.substr(name.rfind('/') + 1)]++;
  }
  EXPECT_EQ(name, "ours");
  return kinds;
}

TEST_F(DxfImport, NestedInsertsScaledUnevenlyAndTurnedKeepTheExactShapeOfEveryCurve) {
  const std::string file = Fixture("nested_inserts.dxf");
  const Records g = ParseGeometry(file);
  ASSERT_FALSE(g.empty());
  const auto kinds = JudgeInserts(Python(kInsertJudge, " '" + file + "' '" + Path("VekAR3.TMP") + "'"));
  // Two inserts of the outer block, each with the inner block's entities and one circle of its own.
  const std::map<std::string, int> expected = {{"ARC", 4},        {"CIRCLE", 4}, {"ELLIPSE", 4}, {"LINE", 2},
                                               {"LWPOLYLINE", 2}, {"POLYLINE", 2}, {"SPLINE", 4}, {"ours", 1}};
  EXPECT_EQ(kinds, expected);
}

// MINSERT arrays (columns and rows, their spacing turned with the insert
// but not scaled): every copy of every entity at the exact transform, in a
// plain 3 x 2 array, a turned and unevenly scaled one with a negative row
// spacing, one nested in a turned, scaled block, and one whose column
// spacing is 0 (one copy, as ezdxf counts it).
TEST_F(DxfImport, MinsertArraysPlaceEveryCopyAtItsExactTransform) {
  const std::string file = Fixture("minsert_arrays.dxf");
  const Records g = ParseGeometry(file);
  ASSERT_FALSE(g.empty());
  const auto kinds = JudgeInserts(Python(kInsertJudge, " '" + file + "' '" + Path("VekAR3.TMP") + "'"));
  // 6 + 6 + 4 + 1 copies of the cell, and the outer block's own circle.
  const std::map<std::string, int> expected = {{"ARC", 17},  {"CIRCLE", 18},     {"ELLIPSE", 17},
                                               {"LINE", 17}, {"LWPOLYLINE", 17}, {"ours", 1}};
  EXPECT_EQ(kinds, expected);
  // The plain array: 3 columns 50 apart of a cell 20 wide.
  float minX = 1e9f, maxX = -1e9f;
  for (const TPathRecord& r : g) {
    if ((r.kind != 10 && r.kind != 11) || r.x >= 250 || r.y >= 150) continue;
    minX = std::min(minX, +r.x);
    maxX = std::max(maxX, +r.x);
  }
  EXPECT_NEAR(maxX - minX, 120, 0.01);
}

// Files of other programs and of ezdxf's own sheets: LibreCAD's coffee
// table and toilet bowl (LWPOLYLINE, ELLIPSE, SPLINE in blocks) when
// librecad-data is installed, and the R2000 fixtures.
TEST_F(DxfImport, RealFilesOfLaterReleasesMatchEzdxfsLengthAndBox) {
  std::vector<std::string> files;
  for (const char* f : {"r2000_mixed.dxf", "r2000_blocks.dxf"})
    files.push_back(Fixture(f));
  const std::string library = "/usr/share/librecad/library/plan/architect/";
  for (const char* f : {"Table-coffee-E.dxf", "Table-coffee-V.dxf", "Bathroom-toilet-E.dxf", "Bathroom-toilet-V.dxf"})
    if (std::filesystem::exists(library + f)) files.push_back(library + f);
  if (const char* extra = std::getenv("HOLVANE_DXF_LENGTH_FILES")) {
    std::istringstream list(extra);
    for (std::string f; list >> f;) files.push_back(f);
  }
  Answers(files.size());
  std::string args;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string rec = Path("r" + std::to_string(i) + ".rec");
    const auto r = exchange::ParseDxfFile(files[i], rec, Path("VekAR2.TMP"), Path("Linetype.TMP"));
    ASSERT_EQ(+r.error, 0) << files[i];
    args += " '" + files[i] + "' '" + rec + "'";
  }
  std::istringstream lines(Python(kLengthJudge, args));
  std::string file;
  size_t n = 0;
  while (lines >> file) {
    double ours[5], theirs[5];
    for (double& v : ours) lines >> v;
    for (double& v : theirs) lines >> v;
    ++n;
    EXPECT_NEAR(ours[0], theirs[0], theirs[0] * 0.001) << file << ": length";
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(ours[i], theirs[i], 0.01) << file << ": box " << i;
  }
  EXPECT_EQ(n, files.size());
}

// The whole import with joining: a square on layer A drawn line by line
// between the lines of layer B joins into one closed contour (the layer is
// joined once, as a whole), B's lines stay, a point on A survives, and
// what the reader skipped is named in one message.
TEST_F(DxfImport, JoiningTakesEachLayerWholeAndKeepsPointsAndSkippedKindsAreNamed) {
  exchange::InstallFormatEntries();
  drawing::LayerCount = 15;
  const std::string tables = "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n0\nLAYER\n2\nA\n0\nLAYER\n2\nB\n0\nENDTAB\n";
  auto line = [](const char* layer, double x1, double y1, double x2, double y2) {
    return std::string("0\nLINE\n8\n") + layer + "\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
           "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
  };
  const std::string entities = line("A", 0, 0, 10, 0) + line("B", 50, 0, 60, 0) + line("A", 10, 0, 10, 10) +
                               line("B", 50, 10, 60, 10) + line("A", 10, 10, 0, 10) + line("B", 50, 20, 60, 20) +
                               line("A", 0, 10, 0, 0) + "0\nPOINT\n8\nA\n10\n30\n20\n30\n" +
                               "0\nHATCH\n8\nA\n0\nDIMENSION\n8\nB\n0\nHATCH\n8\nB\n";
  WriteText("layers.dxf", R12(entities, "", tables));
  Start("answer yes\nanswer no\nanswer ok\nwait 100000\n");
  Shown().clear();
  exchange::ImportDxfFile(Path("layers.dxf"), true);
  auto contours = [](const Records& records) {
    std::vector<Records> out;
    for (const TPathRecord& r : records) {
      if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
      if (r.kind == 11 || out.empty()) out.emplace_back();
      out.back().push_back(r);
    }
    return out;
  };
  const std::vector<Records> a = contours(ReadPath(drawing::LayerFileName(1)));
  ASSERT_EQ(a.size(), 2u) << "the point and the square";
  size_t square = a[0].size() == 5 ? 0 : 1;
  ASSERT_EQ(a[square].size(), 5u);
  EXPECT_EQ(+a[square].front().x, +a[square].back().x);  // copies: the records are packed
  EXPECT_EQ(+a[square].front().y, +a[square].back().y);
  EXPECT_NEAR(+a[1 - square][0].x, 30, 1e-4);
  EXPECT_EQ(contours(ReadPath(drawing::LayerFileName(2))).size(), 3u);
  bool named = false;
  for (const std::string& text : Shown()) named = named || text.find("HATCH 2, DIMENSION 1") != std::string::npos;
  EXPECT_TRUE(named);

  // A file with nothing drawn asks no question about joining: it says it took nothing.
  WriteText("empty.dxf", R12(""));
  Start("answer ok\nwait 100000\n");
  Shown().clear();
  exchange::ImportDxfFile(Path("empty.dxf"), true);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Text 6202"), std::string::npos) << Shown()[0];
}

// One depth for every reader and writer: a drawing's z is the height above
// the surface, the records hold the depth below it. An LWPOLYLINE at
// elevation +3 lies 3 above (depth -3); a 3D polyline, a LINE and a POINT
// below Z 0 come in at their depths.
TEST_F(DxfImport, ZIsTheHeightAboveTheSurfaceAndTheRecordsHoldTheDepth) {
  const std::string lw = "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n38\n3\n10\n0\n20\n0\n10\n5\n20\n0\n";
  const std::string poly3d = "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n8\n"
                             "0\nVERTEX\n8\n0\n10\n10\n20\n0\n30\n-0.5\n70\n32\n"
                             "0\nVERTEX\n8\n0\n10\n12\n20\n0\n30\n1.25\n70\n32\n0\nSEQEND\n";
  const std::string line = "0\nLINE\n8\n0\n10\n20\n20\n0\n30\n-1\n11\n22\n21\n0\n31\n-2\n";
  const std::string point = "0\nPOINT\n8\n0\n10\n30\n20\n0\n30\n-0.7\n";
  std::string r2000 = R12(lw + poly3d + line + point);
  r2000.replace(r2000.find("AC1009"), 6, "AC1015");
  WriteText("depths.dxf", r2000);
  Records depths;
  for (const TPathRecord& r : ParseGeometry(Path("depths.dxf")))
    if (r.kind == 12) depths.push_back(r);
  const Records expected = {{12, 0, 0, -3},  {12, 5, 0, -3},  {12, 10, 0, 0.5}, {12, 12, 0, -1.25},
                            {12, 20, 0, 1},  {12, 22, 0, 2},  {12, 30, 0, 0.7}};
  ASSERT_EQ(depths.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ExpectRecord(depths[i], 12, expected[i].x, expected[i].y, expected[i].z, "record " + std::to_string(i));
}

// G-code in, DXF 3D polylines out and back in: every point keeps its depth
// and its sign, those below the surface, the one above it (Z+0.5) and the
// rapids' points each polyline starts at (Z2).
TEST_F(DxfImport, GcodeDepthsLeaveAndComeBackThroughDxfWithTheirSigns) {
  std::ofstream(Path("in.nc"), std::ios::binary)
      << "G0 X0 Y0 Z2\nG1 Z-0.25\nG1 X5 Z-0.991\nG1 X10 Y3 Z0.5\nG1 X12 Z-0.125\nG0 Z2\n"
         "G0 X20 Y0\nG1 Z-1\nG1 X25 Y5 Z-0.75\nG0 Z2\nM2\n";
  const auto g = exchange::ReadGcodeFile(Path("in.nc"), Path("gcode.tmp"), exchange::kGcodeAbsolute | exchange::kGcode3D);
  // The cuts, and the rapid each contour starts at (its polyline's first vertex).
  auto cuts = [](const Records& records) {
    Records out;
    for (size_t i = 0; i < records.size(); ++i) {
      const TPathRecord& r = records[i];
      const bool start = r.kind == 27 && i + 1 < records.size() && records[i + 1].kind == 12;
      if ((r.kind == 12 || start) && r.z != 0) out.push_back({12, r.x, r.y, r.z});
    }
    return out;
  };
  const Records written = cuts(ReadPath(Path("gcode.tmp")));
  ASSERT_EQ(written.size(), 8u);
  EXPECT_NEAR(+written[1].z, 0.25, 1e-6) << "the G-code import's own sign: Z-0.25 is 0.25 deep";
  ASSERT_TRUE(exchange::WriteDxfFile(Path("gcode.tmp"), Path("out.dxf"), 4, exchange::kDxfPolylines, 1));
  const Records back = cuts(ParseGeometry(Path("out.dxf")));
  ASSERT_EQ(back.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i)
    ExpectRecord(back[i], 12, written[i].x, written[i].y, written[i].z, "point " + std::to_string(i));
  (void)g;
}

// A path of three contours from the G-code import (each begun by a rapid
// to its depth) goes out as three 3D polylines, or as lines that never
// run along a rapid, and comes back as three contours: no rapid drawn as
// a cut, with the factory settings of the G-code import.
TEST_F(DxfImport, AGcodePathOfThreeContoursLeavesAndComesBackAsThree) {
  std::string program = "G21 G90\n";
  for (const int x : {0, 30, 60})
    program += "G0 Z5\nG0 X" + std::to_string(x) + " Y0\nG1 Z-1 F100\nG1 X" + std::to_string(x + 10) + "\nG1 Y10\nG1 X" +
               std::to_string(x) + "\nG1 Y0 Z-0.5\n";
  std::ofstream(Path("three.ngc"), std::ios::binary) << program + "G0 Z5\nM2\n";
  exchange_test::WritePath(Path("path.tmp"), {});
  Answers(0);
  ASSERT_TRUE(exchange::ImportDinIso(Path("three.ngc"), Path("path.tmp"), exchange::kGcodeAutomatic | exchange::kGcode3D));
  for (const int style : {int(exchange::kDxfPolylines), int(exchange::kDxfLinesAndArcs)}) {
    SCOPED_TRACE(style);
    ASSERT_TRUE(exchange::WriteDxfFile(Path("path.tmp"), Path("three.dxf"), 4, style, 1));
    const std::string kinds = Python(R"(
import ezdxf, sys
print(" ".join(e.dxftype() for e in ezdxf.readfile(sys.argv[1]).modelspace()))
)", " '" + Path("three.dxf") + "'");
    // Back in: each contour within its own square, three of them as polylines.
    std::vector<Records> contours;
    for (const TPathRecord& r : ParseGeometry(Path("three.dxf"))) {
      if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
      if (r.kind == 11 || contours.empty()) contours.emplace_back();
      contours.back().push_back(r);
    }
    for (const Records& c : contours) {
      const auto [low, high] = std::minmax_element(c.begin(), c.end(), [](auto& a, auto& b) { return a.x < b.x; });
      EXPECT_LE(high->x - low->x, 10 + 1e-3);
    }
    if (style != exchange::kDxfPolylines) continue;
    EXPECT_EQ(kinds, "POLYLINE POLYLINE POLYLINE\n");
    EXPECT_EQ(contours.size(), 3u);
  }
}

// Entities of every release are read, so a later release brings no
// warning of its own; only what is skipped is named.
TEST_F(DxfImport, LaterReleasesWarnOnlyOfWhatIsSkipped) {
  exchange::InstallFormatEntries();
  drawing::LayerCount = 15;
  std::string r2000 = R12("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n");
  r2000.replace(r2000.find("AC1009"), 6, "AC1015");
  WriteText("plain.dxf", r2000);
  WriteText("hatch.dxf", r2000.substr(0, r2000.find("0\nENDSEC\n0\nEOF")) + "0\nHATCH\n8\n0\n0\nENDSEC\n0\nEOF\n");
  // Each import asks whether to take the layer names as tool names.
  auto warnings = [] {
    std::vector<std::string> out;
    for (const std::string& text : Shown())
      if (text.find("Text 1637") == std::string::npos) out.push_back(text);
    return out;
  };
  Start("answer no\nanswer no\nanswer ok\nwait 100000\n");
  Shown().clear();
  exchange::ImportDxfFile(Path("plain.dxf"), false);
  EXPECT_TRUE(warnings().empty()) << warnings()[0];
  Shown().clear();
  exchange::ImportDxfFile(Path("hatch.dxf"), false);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("Text 6200 HATCH 1"), std::string::npos) << warnings()[0];
}

// Texts by the file's release and code page: UTF-8 from R2007 on, the
// "\U+XXXX" escapes, "%%c", "%%d", "%%p"; what 437 has no place for is
// counted. MTEXT comes in as one text line per paragraph, without its
// formatting codes, each on its own baseline.
TEST_F(DxfImport, TextsAreDecodedAndMTextBecomesTextLines) {
  Python(R"(
import ezdxf
doc = ezdxf.new("R2010"); msp = doc.modelspace()
msp.add_text("Größe %%c5 %%d %%p \\U+00E4 α€Ж", dxfattribs={"height": 3, "insert": (1, 2)})
m = msp.add_mtext("Erste Zeile\\PZweite {\\fArial|b1;fett} \\S1^2;", dxfattribs={"char_height": 2.5})
m.set_location((10, 20), attachment_point=1)
doc.saveas("texts.dxf")
doc = ezdxf.new("R2000"); msp = doc.modelspace()
msp.add_text("\xc4 \\U+00F6")
doc.saveas("texts2000.dxf")
)");
  struct Case {
    const char* file;
    std::vector<std::string> texts;
    int32_t unmapped;
  };
  const Case cases[] = {
      {"texts.dxf", {"Gr\x94\xE1" "e \xED" "5 \xF8 \xF1 \x84 \xE0--", "Erste Zeile", "Zweite fett 1/2"}, 2},
      {"texts2000.dxf", {"\x8E \x94"}, 0},
  };
  for (const Case& c : cases) {
    const auto r = Parse(Path(c.file));
    ASSERT_EQ(+r.error, 0) << c.file;
    EXPECT_EQ(r.unmappedCharacters, c.unmapped) << c.file;
    const std::string bytes = test_support::ReadFile(Path("VekAR2.TMP"));
    ASSERT_EQ(bytes.size(), 160 * c.texts.size()) << c.file;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      core::TTextParams t{};
      std::memcpy(&t, bytes.data() + 160 * i, sizeof t);
      EXPECT_EQ(t.text.Get(), c.texts[i]) << c.file << " " << i;
      if (i == 0) continue;
      // MTEXT: hung from its top-left corner at (10, 20), 2.5 high, lines 5/3 of that apart.
      EXPECT_NEAR(+t.x, 10, 1e-4);
      EXPECT_NEAR(+t.y, 20 - 2.5 - (2.5 * 5 / 3) * double(i - 1), 1e-4) << i;
      EXPECT_NEAR(+t.height, 2.5, 1e-4);
      EXPECT_EQ(+t.alignment, 'L');
    }
  }
}

}  // namespace
