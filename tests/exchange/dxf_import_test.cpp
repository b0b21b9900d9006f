// The DXF reader judged on files written by ezdxf and by other programs:
// the parser's records ("VekAR3.TMP"), its text records and line types,
// the damaged files it refuses, and the whole import into the layers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/text_lines_head.hpp"
#include "drawing/text_head_file.hpp"
#include "exchange/dxf_import.hpp"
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
  // The version warnings of later releases each take an answer.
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
    ExpectRecord(g[0], 11, 10, 0, 0, "bulge -1: move");
    ExpectRecord(g[1], 13, 5, 0, kPi, "bulge -1: arc through (5, 5)");
  }
  {
    const Records g = ParseGeometry(Path("closed3.dxf"));
    int lines = 0;
    for (const TPathRecord& r : g) lines += r.kind == 10;
    EXPECT_EQ(lines, 3);
    ASSERT_EQ(g.size(), 6u);
    ExpectRecord(g[5], 10, 0, 0, 0, "the closing segment");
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

// The judge: every LINE, ARC, CIRCLE and POINT that ezdxf finds (inserts
// expanded) lies on the parser's records within 0.001 mm. argv: pairs of
// DXF file and record file; prints one line per file that does not match.
const char* kGeometryJudge = R"(
import sys, math, struct, ezdxf
from ezdxf import recover, disassemble
TOL = 0.001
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
// CR LF and LF, code pages 1252 and 1251. Each is read with the version
// warning, and its geometry matches ezdxf's.
TEST_F(DxfImport, LibreCadLibraryReadsWithTheVersionWarningAndMatchesEzdxf) {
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
  Answers(files.size());
  std::string list;
  int n = 0;
  for (const auto& file : files) {
    Shown().clear();
    const std::string rec = Path("c" + std::to_string(n++) + ".TMP");
    const auto r = exchange::ParseDxfFile(file.string(), rec, Path("VekAR2.TMP"), Path("Linetype.TMP"));
    ASSERT_EQ(+r.error, 0) << file << " line " << r.errorLine;
    ASSERT_EQ(Shown().size(), 1u) << file << ": " << r.version;
    EXPECT_EQ(Shown()[0].substr(0, r.version.size()), r.version) << file;
    list += file.string() + "\n" + rec + "\n";
  }
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build reads every file for memory faults; the geometry,
  // a minute of ezdxf, is judged by the normal build.
  return;
#endif
  std::ofstream(Path("pairs.txt")) << list;
  const std::string output = Python(kGeometryJudge, " @" + Path("pairs.txt"));
  EXPECT_NE(output.find("bad 0"), std::string::npos) << output;
}

}  // namespace
