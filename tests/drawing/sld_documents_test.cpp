// Sign documents: a drawing saved and opened again comes back whole (layers
// in the kept kinds, text lines with cleared placements, auxiliary lines,
// tools, frame and property texts); documents of older and unknown versions
// written by an independent script load by the version table; damaged
// documents are refused before anything changes, or capped; a missing font
// is asked for once; a failed write keeps the old file; the recent list.
#include "drawing/sld_documents.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/engraving_fonts.hpp"
#include "drawing/hooks.hpp"
#include "drawing/layers.hpp"
#include "drawing/property_texts.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "font_fixture.hpp"

namespace {

using drawing_test::Records;
using drawing_test::ReadPath;
using drawing_test::WritePath;

std::vector<std::string> gShown;
std::vector<float> gCollected;
std::string gSectionRead;
int gPicks = 0;
std::string gPickAnswer;

std::string WholeFile(const std::string& p) { return test_support::ReadFile(p); }
void PutFile(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class Documents : public drawing_test::FontFixture {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    PutFont("TESTMTX.VZE", "TESTMTX.VZE");
    drawing::BuildFontCatalogue(true);
    test_support::WriteNumberedTexts(Path("TRUV.TX0"), 7000);
    Start("answer ok\nanswer ok\nanswer ok\nanswer ok\nwait 100000\n");
    gShown.clear(), gCollected.clear(), gSectionRead.clear();
    gPicks = 0;
    gPickAnswer = "TESTMTX.VZE";
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { gShown.push_back(text); };
    drawing::ResetTextLayoutState();
    drawing::ResetSldDocumentsState();
    drawing::DocumentPeers.CollectPropertyNumber = [](float z) { gCollected.push_back(z); };
    drawing::DocumentPeers.PropertySectionText = [] { return std::string("#000001\r\nRot\r\n"); };
    drawing::DocumentPeers.ReadPropertySection = [](const std::string& doc, int64_t first, int64_t last, bool) {
      gSectionRead = WholeFile(doc).substr(size_t(first), size_t(last - first + 1));
      return true;
    };
    drawing::DocumentDialogs.PickFont = [](std::string& name, const std::string&) {
      ++gPicks;
      name = gPickAnswer;
    };
    drawing::DocumentDialogs.AskStop = [] { return true; };
  }
  void TearDown() override {
    drawing::ResetSldDocumentsState();
    FontFixture::TearDown();
  }

  static core::TTextParams Line(const std::string& text, float x, const std::string& font = "TESTMTX.VZE") {
    core::TTextParams p{};
    p.x = x, p.y = 20, p.height = 5, p.layer = 0;
    p.font.Set(font);
    p.caseMode = 'K', p.lengthMode = 'V', p.side = 'P', p.alignment = 76;
    p.widthFactor = 1.0f, p.length = 1.0f, p.value53 = 15.0f;
    p.text.Set(text);
    return p;
  }

  // "VS01.TMP" with these lines, their placements filled with junk.
  void WriteLines(const std::vector<core::TTextParams>& lines, int32_t runningNumber = 1) {
    core::TTextLinesHead h{};
    drawing::InitTextLinesHeader(h);
    h.lineCount = int16_t(lines.size());
    h.runningNumber = runningNumber;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (const core::TTextParams& p : lines) {
      bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
      bytes.append(size_t(core::kTextPlacementSize), '\x5A');
    }
    PutFile(drawing::TextLinesFileName(), bytes);
    core::TextLinesHead = h;
  }

  std::string Doc() const { return Path("probe.SLD"); }

  // Every file of the work folder but the journal.
  std::map<std::string, std::string> WorkFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name != core::kJournalName && e.is_regular_file()) files[name] = WholeFile(e.path().string());
    }
    return files;
  }
};

core::TToolRecord ToolEntry(int n) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  return table[size_t(n)];
}

void SetToolName(int n, const std::string& name) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  table[size_t(n)].Name.Set(name);
  core::WriteParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
}

std::string Block(int block) {
  std::string bytes(size_t(core::ParamBlockSize(block)), '\0');
  core::ReadParamBlock(block, bytes.data(), int(bytes.size()));
  return bytes;
}

TEST_F(Documents, SavedDrawingOpensAgainWhole) {
  const Records layer0 = {{11, 1, 2, 0}, {10, 3, 4, 0}};
  const Records layer1 = {{11, 5, 6, -1001}, {13, 0, 0, 0}, {10, 7, 8, 0}};
  const Records layer3 = {{12, 9, 9, -1}};
  WritePath(drawing::LayerFileName(0), layer0);
  WritePath(drawing::LayerFileName(1), layer1);
  WritePath(drawing::LayerFileName(3), layer3);
  const std::vector<core::TTextParams> lines = {Line("ERSTE", 10), Line("ZWEITE", 30)};
  WriteLines(lines);
  std::string aux(size_t(drawing::kAuxLinesBytes), '\x21');
  core::WriteParamBlock(1, aux.data(), int(aux.size()));
  SetToolName(1, "GRAVUR");
  const Records frame = {{1, 0, 0, 0}, {5, 9, 9, 0}, {11, 0, 0, 0}, {10, 9, 0, 0}};
  WritePath(Path(drawing::kFrameFileName), frame);
  const std::string frameBytes = WholeFile(Path(drawing::kFrameFileName));

  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  EXPECT_EQ(gCollected, std::vector<float>{-1001.0f});

  WritePath(drawing::LayerFileName(0), {{11, 50, 50, 0}});
  WritePath(drawing::LayerFileName(2), {{11, 50, 50, 0}});
  aux.assign(aux.size(), '\0');
  core::WriteParamBlock(1, aux.data(), int(aux.size()));
  SetToolName(1, "ANDERS");
  std::filesystem::remove(Path(drawing::kFrameFileName));

  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadNew));

  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), layer0.size());
  EXPECT_EQ(WholeFile(drawing::LayerFileName(0)), std::string(reinterpret_cast<const char*>(layer0.data()), 26));
  const Records back1 = ReadPath(drawing::LayerFileName(1));
  ASSERT_EQ(back1.size(), 2u);  // the kind 13 is not a document's kind
  EXPECT_TRUE(drawing_test::SameRecord(back1[0], layer1[0]));
  EXPECT_TRUE(drawing_test::SameRecord(back1[1], layer1[2]));
  EXPECT_EQ(ReadPath(drawing::LayerFileName(2)).size(), 0u);
  EXPECT_EQ(ReadPath(drawing::LayerFileName(3)).size(), 1u);
  const std::string vs = WholeFile(drawing::TextLinesFileName());
  ASSERT_EQ(vs.size(), size_t(core::kTextLinesHeadSize + 2 * core::kTextLineSize));
  for (size_t k = 0; k < 2; ++k) {
    const size_t at = size_t(core::kTextLinesHeadSize) + k * size_t(core::kTextLineSize);
    EXPECT_EQ(std::memcmp(vs.data() + at, &lines[k], sizeof lines[k]), 0) << k;
    EXPECT_EQ(vs.substr(at + sizeof lines[k], size_t(core::kTextPlacementSize)),
              std::string(size_t(core::kTextPlacementSize), '\0'));
  }
  EXPECT_EQ(Block(1).substr(0, aux.size()), std::string(aux.size(), '\x21'));
  EXPECT_EQ(ToolEntry(1).Name.Get(), "GRAVUR");
  EXPECT_EQ(WholeFile(Path(drawing::kFrameFileName)), frameBytes);
  EXPECT_EQ(gSectionRead, "#000001\r\nRot\r\n");
}

// Opening a document as the new drawing over a relief, a drawing or text
// lines asks first; "no" keeps every work file byte for byte.
TEST_F(Documents, OpeningOverAReliefOrADrawingAsksFirst) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 2, 0}, {10, 3, 4, 0}});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  WritePath(drawing::LayerFileName(0), {});
  const std::string relief = Path("RELAR0.TMR");
  struct Case {
    const char* what;
    bool reliefThere, drawingThere;
    const char* answer;
    bool loads;
  };
  const Case cases[] = {
      {"a relief, no", true, false, "answer no\n", false},
      {"a drawing, no", false, true, "answer no\n", false},
      {"a relief, yes", true, false, "answer yes\n", true},
      {"nothing there", false, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePath(drawing::LayerFileName(0), {});
    std::ofstream(relief, std::ios::binary | std::ios::trunc) << (c.reliefThere ? std::string(4096, '\x07') : "");
    WritePath(drawing::LayerFileName(2), c.drawingThere ? Records{{11, 50, 50, 0}, {10, 60, 60, 0}} : Records{});
    const auto before = WorkFiles();
    Start(std::string(c.answer) + "wait 100000\n");
    gShown.clear();
    EXPECT_EQ(drawing::LoadDocumentFile(Doc(), 0), c.loads);
    EXPECT_EQ(gShown.size(), c.answer[0] != '\0' ? 1u : 0u);
    if (!c.loads) {
      EXPECT_EQ(WorkFiles(), before);
    } else {
      EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), 2u);
      EXPECT_LE(std::filesystem::file_size(relief), 128u);
    }
  }
}

TEST_F(Documents, SavingAnEmptyDrawingWritesNothing) {
  EXPECT_FALSE(drawing::SaveDocument(0));
  for (const auto& [name, bytes] : WorkFiles()) EXPECT_NE(core::UpperFileExtension(name), ".SLD") << name;
}

TEST_F(Documents, ExportOfAPathFileIsHeadPathAndFiveEqualOffsets) {
  const Records path = {{11, 1, 1, 0}, {10, 2, 2, 0}, {10, 3, 1, 0}};
  WritePath(Path("export.TMP"), path);
  WriteLines({Line("NICHT", 10)});
  ASSERT_TRUE(drawing::WriteSldDocument(Path("export.TMP"), Doc(), drawing::kWritePathFile));
  const std::string doc = WholeFile(Doc());
  core::TTextLinesHead h;
  std::memcpy(&h, doc.data(), sizeof h);
  EXPECT_EQ(+h.lineCount, 0);
  EXPECT_EQ(+h.version, drawing::kDocumentVersion);
  EXPECT_EQ(+h.sectionOffsets[0], core::kTextLinesHeadSize);
  EXPECT_EQ(doc.substr(size_t(core::kTextLinesHeadSize)), WholeFile(Path("export.TMP")));
  const int32_t end = int32_t(doc.size());
  EXPECT_EQ(+h.sectionOffsets[1], end);
  EXPECT_EQ(+h.sectionOffsets[2], end);
  EXPECT_EQ(+h.sectionOffsets[3], end);
  EXPECT_EQ(+h.documentValues[0], end);
  EXPECT_EQ(+h.documentValues[1], end);
}

// Independent of our writer: the layout as the format describes it.
constexpr const char* kDocumentScript = R"PY(
import struct, sys
out, version = sys.argv[1], int(sys.argv[2])
lines = b''
layers = b''.join([struct.pack('<Bfff', 128, 50, 0, 0), struct.pack('<Bfff', 11, 10, 10, 0),
                   struct.pack('<Bfff', 10, 20, 10, 0), struct.pack('<Bfff', 128, 51, 0, 0),
                   struct.pack('<Bfff', 10, 30, 10, 0)])
aux = bytes([0x11]) * 443
tool = bytearray(140); tool[0] = 53; tool[1] = 6; tool[2:8] = b'PYTOOL'
frame = struct.pack('<Bfff', 1, 0, 0, 0) + struct.pack('<Bfff', 5, 5, 5, 0)
if version > 10:  # these versions know no sections behind the layer data
    aux, tool, frame = b'', b'', b''
o77 = 379 + len(lines); o81 = o77 + len(layers); o85 = o81 + len(aux); o89 = o85 + len(tool)
o97 = o89 + len(frame); o101 = o97
head = bytearray(379)
head[0:18] = struct.pack('<BffBff', 1, 0, 0, 5, 200, 100)
head[18:34] = struct.pack('<ffff', 10, 9, 10, 11)
head[34] = 3
head[35:37] = struct.pack('<h', 0)
head[61:65] = struct.pack('<f', 2.5)
head[77:93] = struct.pack('<iiii', o77, o81, o85, o89)
head[93:97] = struct.pack('<i', 5)
head[97:105] = struct.pack('<ii', o97, o101)
head[169:173] = struct.pack('<f', 7.0)
head[174] = version
open(out, 'wb').write(bytes(head) + lines + layers + aux + bytes(tool) + frame)
)PY";

TEST_F(Documents, ScriptedDocumentsLoadByTheirVersion) {
  PutFile(Path("make_sld.py"), kDocumentScript);
  struct Case {
    int version;
    bool settings;       // auxiliary lines, tools and frame taken
    float wordSpace, default169;
    bool frame;
  };
  const Case cases[] = {
      {4, true, 1.0f, 3.0f, false}, {8, true, 2.5f, 7.0f, true}, {9, true, 2.5f, 7.0f, true},
      {11, false, 1.0f, 7.0f, false}, {99, false, 1.0f, 7.0f, false},
  };
  for (const Case& c : cases) {
    const std::string doc = Path("v" + std::to_string(c.version) + ".SLD");
    const std::string cmd = "/usr/bin/python3 '" + Path("make_sld.py") + "' '" + doc + "' " + std::to_string(c.version);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string aux(size_t(drawing::kAuxLinesBytes), '\0');
    core::WriteParamBlock(1, aux.data(), int(aux.size()));
    SetToolName(0, "ALT");
    std::filesystem::remove(Path(drawing::kFrameFileName));
    ASSERT_TRUE(drawing::LoadSldDocument(doc, drawing::kLoadNew)) << c.version;
    const Records layer49 = ReadPath(drawing::LayerFileName(49));
    ASSERT_EQ(layer49.size(), 3u) << c.version;  // pen 50 is layer 49, pen 51 leaves it there
    EXPECT_EQ(+layer49[2].x, 30.0f);
    EXPECT_EQ(Block(1)[0] == '\x11', +c.settings) << c.version;
    EXPECT_EQ(ToolEntry(0).Name.Get() == "PYTOOL", +c.settings) << c.version;
    EXPECT_EQ(WholeFile(Path(drawing::kFrameFileName)).size(), c.frame ? 26u : 0u) << c.version;
    EXPECT_EQ(+core::WorkAreaBox.min.kind, c.frame ? 1 : 0) << c.version;
    EXPECT_EQ(+core::TextLinesHead.wordSpaceFactor, +c.wordSpace) << c.version;
    EXPECT_EQ(+core::TextLinesHead.textDefault169, +c.default169) << c.version;
    EXPECT_EQ(+core::WorkAreaBox.max.x, 200.0f);
  }
}

TEST_F(Documents, OneEmptyLineIsNoLine) {
  WriteLines({Line("", 10)});
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  // Our writer leaves empty lines out; a document of one empty line is made by hand.
  std::string doc = WholeFile(Doc());
  core::TTextLinesHead h;
  std::memcpy(&h, doc.data(), sizeof h);
  const core::TTextParams empty = Line("", 10);
  doc.insert(size_t(core::kTextLinesHeadSize), reinterpret_cast<const char*>(&empty), sizeof empty);
  h.lineCount = 1;
  for (size_t i = 0; i < 4; ++i) h.sectionOffsets[i] = h.sectionOffsets[i] + core::kTextParamsSize;
  for (int i = 0; i < 16; ++i) h.documentValues[i] += core::kTextParamsSize;
  std::memcpy(doc.data(), &h, sizeof h);
  PutFile(Doc(), doc);
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadNew));
  EXPECT_EQ(WholeFile(drawing::TextLinesFileName()).size(), size_t(core::kTextLinesHeadSize));
  EXPECT_EQ(+core::TextLinesHead.lineCount, 0);
}

TEST_F(Documents, EmptyToolRecordsKeepTheEntryUnlessTheNewJobResetsTools) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  core::ReadParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  table[2] = core::TToolRecord{};
  core::WriteParamBlock(core::kToolTableBlock, table.data(), int(table.size() * sizeof(core::TToolRecord)));
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  for (uint8_t flag : {0, 1}) {
    uint8_t block0[152];
    core::ReadParamBlock(0, block0, int(sizeof block0));
    block0[103] = flag;
    core::WriteParamBlock(0, block0, int(sizeof block0));
    SetToolName(2, "BLEIBT");
    ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadNew));
    EXPECT_EQ(ToolEntry(2).Name.Get(), flag == 1 ? "" : "BLEIBT") << int(flag);
  }
}

TEST_F(Documents, MissingFontIsAskedForOnceAndAStopBringsTheCurrentHeadBack) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  WriteLines({Line("EINS", 10, "FEHLT.VZE"), Line("ZWEI", 30, "FEHLT.VZE")});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadNew));
  EXPECT_EQ(gPicks, 1);
  const std::string vs = WholeFile(drawing::TextLinesFileName());
  core::TTextParams second;
  std::memcpy(&second, vs.data() + core::kTextLinesHeadSize + core::kTextLineSize, sizeof second);
  EXPECT_EQ(second.font.Get(), "TESTMTX.VZE");

  WriteLines({Line("HIER", 50)}, 4711);
  const std::string current = WholeFile(drawing::TextLinesFileName());
  const std::string layer0 = WholeFile(drawing::LayerFileName(0));
  gPickAnswer.clear();
  EXPECT_FALSE(drawing::LoadSldDocument(Doc(), drawing::kLoadImport));
  EXPECT_EQ(WholeFile(drawing::TextLinesFileName()), current);
  EXPECT_EQ(+core::TextLinesHead.runningNumber, 4711);
  EXPECT_EQ(WholeFile(drawing::LayerFileName(0)), layer0);  // the rest of the document is not read
}

// A valid document of one line and one layer, patched.
TEST_F(Documents, DamagedDocumentsAreRefusedOrCapped) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}, {10, 3, 3, 0}});
  WriteLines({Line("EINS", 10)});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  const std::string good = WholeFile(Doc());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int offset;
    std::string bytes;
    bool loads;
    size_t lines, layerRecords;
  };
  const auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto i16 = [](int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const auto f32 = [](float v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const int layers = core::kTextLinesHeadSize + core::kTextParamsSize;
  const std::vector<Case> cases = {
      {"offset past the end", 77, i32(int32_t(good.size()) + 10), false, 0, 0},
      {"offsets out of order", 85, i32(layers), false, 0, 0},
      {"count -1", 35, i16(-1), false, 0, 0},
      {"count 30000", 35, i16(30000), true, 1, 3},
      {"NaN coordinates", layers + 13 + 13 + 1, f32(nan), true, 1, 2},  // the pen, then the second record
  };
  for (const Case& c : cases) {
    WritePath(drawing::LayerFileName(0), {{11, 9, 9, 0}});
    WriteLines({Line("ALT", 10)});
    std::string doc = good;
    doc.replace(size_t(c.offset), c.bytes.size(), c.bytes);
    PutFile(Doc(), doc);
    const auto before = WorkFiles();
    gShown.clear();
    EXPECT_EQ(drawing::LoadSldDocument(Doc(), drawing::kLoadNew), +c.loads) << c.what;
    if (!c.loads) {
      EXPECT_EQ(WorkFiles(), before) << c.what;
      EXPECT_EQ(gShown.size(), 1u) << c.what;
      continue;
    }
    EXPECT_EQ(+core::TextLinesHead.lineCount, int16_t(c.lines)) << c.what;
    EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), +c.layerRecords) << c.what;
  }
}

TEST_F(Documents, AnImportStopsAtFourThousandLines) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  WriteLines({Line("NEU", 10), Line("NOCH", 20)});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  WriteLines(std::vector<core::TTextParams>(3999, Line("ALT", 10)));
  gShown.clear();
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadImport));
  EXPECT_EQ(+core::TextLinesHead.lineCount, core::kMaxTextLines);
  EXPECT_EQ(WholeFile(drawing::TextLinesFileName()).size(),
            size_t(core::kTextLinesHeadSize + core::kMaxTextLines * core::kTextLineSize));
  EXPECT_EQ(gShown.size(), 1u);
}

TEST_F(Documents, AFailedWriteKeepsTheOldDocument) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, 0}, {10, 2, 2, 0}});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  const std::string old = WholeFile(Doc());
  WritePath(drawing::LayerFileName(0), {{11, 5, 5, 0}, {10, 6, 6, 0}, {10, 7, 7, 0}});
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  EXPECT_EQ(WholeFile(Doc()), old);
}

// The same documents with the real property texts and object file reader.
class DocumentsWithPropertyTexts : public Documents {
 protected:
  void SetUp() override {
    Documents::SetUp();
    drawing::ResetPropertyTextsState();
    drawing::WireDocumentPeers();
  }
  void TearDown() override {
    drawing::ResetPropertyTextsState();
    Documents::TearDown();
  }
  static float Z(int32_t number) { return -1000.0f - float(number); }
};

TEST_F(DocumentsWithPropertyTexts, ThreeLayersKeepTheirContoursAndTexts) {
  const Records layer0 = {{11, 1, 2, Z(1)}, {10, 3, 4, 0}};
  const Records layer1 = {{11, 5, 6, Z(2)}, {10, 7, 8, 0}, {11, 9, 9, Z(1)}, {10, 9, 1, 0}};
  const Records layer2 = {{11, 0, 0, Z(7)}, {10, 2, 2, 0}, {11, 4, 4, 0}, {10, 5, 5, 0}};
  WritePath(drawing::LayerFileName(0), layer0);
  WritePath(drawing::LayerFileName(1), layer1);
  WritePath(drawing::LayerFileName(2), layer2);
  ASSERT_TRUE(drawing::WritePropertyText(1, "Rot"));
  ASSERT_TRUE(drawing::WritePropertyText(2, "Blau, 2 mm"));
  ASSERT_TRUE(drawing::WritePropertyText(5, "unbenutzt"));
  ASSERT_TRUE(drawing::WritePropertyText(7, ""));
  WriteLines({Line("SCHILD", 10)});
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  const std::string doc = WholeFile(Doc());
  EXPECT_NE(doc.find("#000001\r\nRot\r\n"), std::string::npos);
  EXPECT_NE(doc.find("#000002\r\nBlau, 2 mm\r\n"), std::string::npos);
  EXPECT_EQ(doc.find("#000005"), std::string::npos) << "only the numbers the drawing uses";

  // Another drawing with other texts is open when the document comes back.
  WritePath(drawing::LayerFileName(1), {{11, 50, 50, Z(3)}});
  PutFile(Path(drawing::kPropertyFileName), "#000001\r\nGelb\r\n#000003\r\nGruen\r\n");
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadNew));

  EXPECT_EQ(ReadPath(drawing::LayerFileName(0)).size(), layer0.size());
  const Records back1 = ReadPath(drawing::LayerFileName(1));
  ASSERT_EQ(back1.size(), layer1.size());
  for (size_t k = 0; k < back1.size(); ++k) EXPECT_TRUE(drawing_test::SameRecord(back1[k], layer1[k])) << k;
  EXPECT_EQ(ReadPath(drawing::LayerFileName(2)).size(), layer2.size());
  EXPECT_EQ(drawing::ReadPropertyText(1), "Rot");
  EXPECT_EQ(drawing::ReadPropertyText(2), "Blau, 2 mm");
  EXPECT_EQ(drawing::ReadPropertyText(3), "") << "the document's texts replace the old file";
  EXPECT_EQ(+core::TextLinesHead.lineCount, 1);
}

// An import stores a taken number under a new one, and the imported
// contours follow it, so they show the text they had in their document.
TEST_F(DocumentsWithPropertyTexts, ImportedContoursKeepTheirTextUnderANewNumber) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, Z(1)}, {10, 2, 2, 0}});
  ASSERT_TRUE(drawing::WritePropertyText(1, "Rot"));
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));

  WritePath(drawing::LayerFileName(0), {{11, 5, 5, Z(1)}, {10, 6, 6, 0}});
  PutFile(Path(drawing::kPropertyFileName), "#000001\r\nBlau\r\n");
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadImport));

  EXPECT_EQ(drawing::ReadPropertyText(1), "Blau");
  int32_t importedNumber = -1;
  for (const core::TPathRecord& r : ReadPath(drawing::LayerFileName(0))) {
    const float x = r.x, z = r.z;
    if (r.kind == 11 && x == 1.0f) importedNumber = drawing::PropertyNumberOfZ(z);
    if (r.kind == 11 && x == 5.0f) {
      EXPECT_EQ(drawing::PropertyNumberOfZ(z), 1);
    }
  }
  ASSERT_EQ(importedNumber, 2);
  EXPECT_EQ(drawing::ReadPropertyText(importedNumber), "Rot");
}

// A document whose property section lists more entries than a drawing
// collects: every entry is stored and no contour points past the table.
TEST_F(DocumentsWithPropertyTexts, AnImportOfSixThousandPropertyEntriesKeepsEveryOne) {
  WritePath(drawing::LayerFileName(0), {{11, 1, 1, Z(6000)}, {10, 2, 2, 0}});
  ASSERT_TRUE(drawing::WritePropertyText(6000, "letzte"));
  ASSERT_TRUE(drawing::WriteSldDocument("", Doc(), drawing::kWriteEverything));
  std::string doc = WholeFile(Doc());
  int32_t sectionStart = 0;
  std::memcpy(&sectionStart, doc.data() + 97, 4);
  ASSERT_GT(sectionStart, 379);
  doc.resize(size_t(sectionStart));
  for (int n = 1; n <= 6000; ++n) doc += drawing::PropertyKeyLine(n) + "\r\n" + (n == 6000 ? "letzte" : "t") + "\r\n";
  const int32_t end = int32_t(doc.size());
  std::memcpy(doc.data() + 101, &end, 4);
  PutFile(Doc(), doc);

  WritePath(drawing::LayerFileName(0), {});
  PutFile(Path(drawing::kPropertyFileName), "#000001\r\nmeins\r\n");
  ASSERT_TRUE(drawing::LoadSldDocument(Doc(), drawing::kLoadImport));
  const Records back = ReadPath(drawing::LayerFileName(0));
  ASSERT_EQ(back.size(), 2u);
  const float z = back[0].z;
  const int32_t stored = drawing::PropertyNumberOfZ(z);
  EXPECT_EQ(stored, 6001);
  EXPECT_EQ(drawing::ReadPropertyText(stored), "letzte");
  EXPECT_EQ(drawing::ReadPropertyText(1), "meins");
  EXPECT_EQ(drawing::NextPropertyNumber(), 6002);
}

TEST_F(Documents, RecentListKeepsTenNewestFirstEachOnce) {
  for (int i = 0; i < 12; ++i) drawing::AddRecentDocument("/d/n" + std::to_string(i) + ".SLD", false);
  drawing::AddRecentDocument("/d/n5.sld", false);
  drawing::AddRecentDocument("/d/n5.SLD", false);
  drawing::AddRecentDocument("/d/bild.BMP", false);
  drawing::AddRecentDocument("/d/fehlt.LG1", true);
  const std::vector<std::string> expected = {"/d/n5.SLD", "/d/n5.sld", "/d/n11.SLD", "/d/n10.SLD", "/d/n9.SLD",
                                             "/d/n8.SLD", "/d/n7.SLD", "/d/n6.SLD",  "/d/n4.SLD",  "/d/n3.SLD"};
  for (int i = 0; i < drawing::kRecentDocuments; ++i) EXPECT_EQ(drawing::RecentDocument(i), expected[size_t(i)]);
}

}  // namespace
