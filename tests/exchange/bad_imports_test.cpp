// Bad input never reaches the drawing: empty files, random bytes, a value
// of 1e300 (or, where a format has no exponent, a point beyond the
// drawing's limit), "nan", a line of 2 MB, files cut short where a format
// can tell, for the DXF, G-code, plot-file, HP-GL, APT, ASCII point, NCI,
// SOR, character-file, LG1, Excellon, ZQ3, EPS, WMF and DOC/FIA point
// imports (and the empty files of the MCR, DIG and LOG commands). Each gives
// one message, and the layer's file and the work area stay byte for byte as
// they were. Numbers with an exponent are read whole where a format has one.
#include <random>

#include "core/work_area.hpp"
#include "drawing/layer_import.hpp"
#include "drawing/layers.hpp"
#include "exchange/apt_import.hpp"
#include "exchange/baublys_files.hpp"
#include "exchange/drill_import.hpp"
#include "exchange/ascii_points.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/eps_import.hpp"
#include "exchange/gcode_import.hpp"
#include "exchange/hooks.hpp"
#include "exchange/hpgl_import.hpp"
#include "exchange/log_files.hpp"
#include "exchange/mcr_files.hpp"
#include "exchange/nci_files.hpp"
#include "exchange/plot_file_import.hpp"
#include "exchange/point_lists.hpp"
#include "exchange/sor_exchange.hpp"
#include "exchange/wmf_import.hpp"
#include "exchange/zei_exchange.hpp"
#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

std::string RandomBytes(size_t n) {
  std::mt19937 random(72);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random() & 0xFF);
  return bytes;
}

// Steps of 999 mm from where the tool stands, 1.1 km in all.
std::string G91Steps() {
  std::string program = "G0 X0 Y0 Z0\nG91\n";
  for (int k = 0; k < 1100; ++k) program += "G1 X999\n";
  return program;
}

std::string Dxf(const std::string& x) {
  return "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n" + x + "\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n";
}

// A block of one line placed as a MINSERT of the count of columns and rows, each spacing apart.
std::string Minsert(const std::string& count, const std::string& spacing) {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n70\n" + count + "\n71\n" +
         count + "\n44\n" + spacing + "\n45\n" + spacing + "\n0\nENDSEC\n0\nEOF\n";
}

std::string Lg1(const std::vector<core::TPathRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(core::TPathRecord));
}

// A metafile of 16-bit words: the standard header, a polyline of two
// points, the end record.
std::string Wmf() {
  const uint16_t words[] = {1, 9, 0x300, 25, 0, 0, 8, 0, 0,  // header
                            8, 0, 0x325, 2, 0, 0, 600, 600,  // polyline
                            3, 0, 0};                        // end
  std::string bytes;
  for (uint16_t w : words) bytes += char(w & 0xFF), bytes += char(w >> 8);
  return bytes;
}

class BadImports : public ExchangeFixture {};

TEST_F(BadImports, AreRefusedWithAMessageAndChangeNothing) {
  exchange::InstallFormatEntries();
  Boxes().clear();
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
  const std::string longLine = "G1 X" + std::string(2 << 20, '1') + " Y1 Z0\n";
  const std::string mb2(2 << 20, '1');
  // The commands from kZeiGlyph on choose their file in the dialog.
  enum Importer {
    kDxf, kGcode, kPlot, kHpgl, kApt, kAscii, kNci, kSor, kZeiProject, kLg1, kExcellon, kZq3, kEps, kWmf, kDoc, kFia,
    kZeiGlyph, kMcrCommand, kDigCommand, kLogCommand, kZq3Command, kExcellonCommand
  };
  const std::string digits(39, '9');
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%EndProlog\n";
  struct TCase {
    const char* name;
    Importer importer;
    std::string file;
  };
  const TCase cases[] = {
      {"DXF empty", kDxf, ""},
      {"DXF random bytes", kDxf, RandomBytes(4096)},
      {"DXF 1e300", kDxf, Dxf("1e300")},
      {"DXF nan", kDxf, Dxf("nan")},
      {"DXF insert scaled 1e30",
       kDxf,
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"
       "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n1e30\n42\n1e30\n0\nENDSEC\n0\nEOF\n"},
      {"DXF MINSERT of 32767 x 32767 copies", kDxf, Minsert("32767", "10")},
      {"DXF MINSERT spaced 1e30", kDxf, Minsert("3", "1e30")},
      {"DXF 2 MB line", kDxf, Dxf(std::string(2 << 20, '7'))},
      {"DXF cut inside an entity", kDxf, Dxf("1").substr(0, 40)},
      {"DXF cut after two entities", kDxf,
       Dxf("1").substr(0, Dxf("1").find("0\nENDSEC")) + "0\nLINE\n8\n0\n10\n2\n20\n0\n11\n6\n21\n6\n"},
      {"G-code empty", kGcode, ""},
      {"G-code random bytes", kGcode, RandomBytes(4096)},
      {"G-code I1e300", kGcode, "G0 X0 Y0 Z0\nG2 X1 Y0 I1e300 J0\n"},
      {"G-code X1e300", kGcode, "G0 X0 Y0 Z0\nG1 X1e300 Y0\n"},
      {"G-code nan", kGcode, "G0 X0 Y0 Z0\nG1 Xnan Y0\n"},
      {"G-code 2 MB line", kGcode, longLine},
      {"G-code cut short", kGcode, "G0 X0 Y0 Z0\nG1 X12"},
      {"G-code arc on no circle", kGcode, "G0 X0 Y0 Z0\nG1 X1 Y0\nG2 X10 Y0 R4\n"},
      {"G-code G91 steps beyond the limit", kGcode, G91Steps()},
      {"G-code G20 beyond the limit", kGcode, "G0 X0 Y0 Z0\nG20\nG1 X50000 Y0\n"},
      {"G-code parameter", kGcode, "G0 X0 Y0 Z0\n#1 = 5\nG1 X#1 Y0\n"},
      {"G-code expression", kGcode, "G0 X0 Y0 Z0\nG1 X[1 + 1] Y0\n"},
      {"G-code O-word", kGcode, "o<cut> sub\nG1 X1 Y0 Z0\no<cut> endsub\no<cut> call\n"},
      {"plot file empty", kPlot, ""},
      {"plot file random bytes", kPlot, RandomBytes(4096)},
      {"HP-GL empty", kHpgl, ""},
      {"HP-GL no commands", kHpgl, "hello\n"},
      {"HP-GL random bytes", kHpgl, RandomBytes(4096)},
      {"HP-GL 2 MB line", kHpgl, "IN;PA;PU0,0;PD" + mb2 + ",0;"},
      {"HP-GL a number that does not convert", kHpgl, "IN;PA;PU0,0;PD40,40;PD1-2,5;PD80,80;"},
      {"HP-GL 1e39 steps", kHpgl, "IN;PA;PU0,0;PD10,10;PD" + digits + ",0;"},
      {"HP-GL circle of 1e39 steps", kHpgl, "IN;PA;PU0,0;PD10,10;CI" + digits + ";"},
      {"HP-GL nan", kHpgl, "IN;PA;PD1,nan;"},
      {"HP-GL nan first", kHpgl, "IN;PA;PU0,0;PDnan,5;"},
      {"APT empty", kApt, ""},
      {"APT random bytes", kApt, RandomBytes(4096)},
      {"APT 2 MB line", kApt, "FROM/0,0,0\nGOTO/1,1,0\nGOTO/" + mb2 + ",0,0\n"},
      {"APT 1e300", kApt, "FROM/0,0,0\nGOTO/1,1,0\nGOTO/" + digits + digits + ",0,0\n"},
      {"APT FROM height 1e300", kApt, "FROM/0,0," + digits + digits + "\nGOTO/1,1,0\n"},
      {"APT feed 1e300", kApt, "FROM/0,0,0\nGOTO/0,0,0\nFEDRAT/" + digits + digits + "\nGOTO/1,1,0\n"},
      {"APT nan", kApt, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/nan,0,0\n"},
      {"APT nan before numbers", kApt, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/nan,5,-1,7\n"},
      {"APT 1.0E300", kApt, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/1.0E300,5,-1\n"},
      {"APT feed 1E300", kApt, "FROM/0,0,0\nGOTO/0,0,0\nFEDRAT/1E300\nGOTO/1,1,0\n"},
      {"APT nan after FROM", kApt, "FROM/0,0,0\nGOTO/nan\n"},
      {"APT 1e300 after FROM", kApt, "FROM/0,0,0\nGOTO/1e300\n"},
      {"APT 1e300 point after FROM", kApt, "FROM/0,0,0\nGOTO/1e300,0,0\n"},
      {"APT CIRCLE nan", kApt, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/5,0,0\nCIRCLE/nan,0,0,0,0,1,5\nGOTO/15,0,0\n"},
      {"APT CIRCLE about 1e300", kApt, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/5,0,0\nCIRCLE/1e300,0,0,0,0,1,1e300\nGOTO/15,0,0\n"},
      {"ASCII empty", kAscii, ""},
      {"ASCII random bytes", kAscii, RandomBytes(4096)},
      {"ASCII 2 MB line", kAscii, "PA 0 0 0\nPE " + mb2 + " 0 0\n"},
      {"ASCII moves only", kAscii, "PA 0 0 0\nPA 1 1 0\n"},
      {"ASCII 1e39", kAscii, "PA 0 0 0\nPE 1 1 0\nPE " + digits + " 0 0\n"},
      {"ASCII nan", kAscii, "PA nan 0 0\n"},
      {"NCI empty", kNci, ""},
      {"NCI random bytes", kNci, RandomBytes(4096)},
      {"NCI 2 MB line", kNci, "0\n0 0. 0. 0. 0.\n1\n0 " + mb2 + ". 0. 0. 100.\n"},
      {"NCI beyond the limit", kNci, "0\n0 0. 0. 0. 0.\n1\n0 2000000. 0. 0. 100.\n"},
      {"NCI 1e300", kNci, "0\n0 0. 0. 0. 0.\n1\n0 1e300 0. 0. 100.\n"},
      {"NCI arc centre 1.0E300", kNci, "0\n0 0. 0. 0. 0.\n2\n0 0 10. 0. 1.0E300 0. 0. 100.\n"},
      {"NCI arc of 1e38", kNci, "0\n0 0. 0. 0. 0.\n2\n0 0 " + digits.substr(1) + ". 0. 0. 0. 0. 100.\n"},
      {"SOR empty", kSor, ""},
      {"SOR random bytes", kSor, RandomBytes(4096)},
      {"SOR 2 MB line", kSor, "PR MAIN\nM 0 0\nD " + mb2 + " 0\nEND\n"},
      {"SOR beyond the limit", kSor, "PR MAIN\nM 0 0\nD 1 1\nD 2000000 0\nEND\n"},
      {"SOR scaled beyond the limit", kSor, "PR MAIN\nCALL SUB 10000 1 0 0 X 0\nEND\nPR SUB\nM 0 0\nD 500 0\nEND\n"},
      {"SOR 1e39", kSor, "PR MAIN\nM 0 0\nD " + digits + " 0\nEND\n"},
      {"SOR cut short", kSor, "PR MAIN\nM 0 0\nD 1 1\nD 2"},
      {"SOR nan", kSor, "PR MAIN\nM 0 0\nD nan 0\nEND\n"},
      {"ZEI project empty", kZeiProject, ""},
      {"ZEI project cut before its glyphs", kZeiProject, std::string(300, '\0')},
      {"ZEI project random bytes", kZeiProject, RandomBytes(4096)},
      {"ZEI glyph file empty", kZeiGlyph, ""},
      {"ZEI glyph file random bytes", kZeiGlyph, RandomBytes(4096)},
      {"LG1 empty", kLg1, ""},
      {"LG1 random bytes", kLg1, RandomBytes(13 * 300)},
      {"LG1 cut inside a record", kLg1, Lg1({{11, 0, 0, 0}, {10, 5, 5, 0}}).substr(0, 20)},
      {"LG1 beyond the limit", kLg1, Lg1({{11, 0, 0, 0}, {10, 2e34f, 5, 0}})},
      {"LG1 nan", kLg1, Lg1({{11, 0, 0, 0}, {10, std::nanf(""), 5, 0}})},
      {"Excellon beyond the limit", kExcellon, "M48\nMETRIC\n%\nT1\nX1000Y1000\nX" + digits + "Y0\nM30\n"},
      {"ZQ3 random bytes", kZq3, RandomBytes(13 * 300)},
      {"ZQ3 nan", kZq3, Lg1({{10, 0, 0, 0}, {11, std::nanf(""), 5, 0}})},  // a move, a line
      {"EPS empty", kEps, ""},
      {"EPS random bytes", kEps, RandomBytes(4096)},
      // Its trailer is optional: only a path cut before its painting operator tells.
      {"EPS cut inside its path", kEps, eps + "0 0 m\n100 100 L\n10"},
      {"EPS 1e300", kEps, eps + "0 0 m\n1e300 0 L\nS\n"},
      {"EPS 1e39", kEps, eps + "0 0 m\n" + digits + " 0 L\nS\n"},
      {"EPS nan", kEps, eps + "0 0 m\nnan 0 L\nS\n"},
      {"EPS 2 MB line", kEps, eps + "0 0 m\n" + mb2 + " 0 L\nS\n"},
      // A metafile's points are 16-bit integers (within 1.4 m): no 1e300, nan or long line.
      {"WMF empty", kWmf, ""},
      {"WMF random bytes", kWmf, RandomBytes(4096)},
      {"WMF cut inside its outline", kWmf, Wmf().substr(0, 28)},
      {"DOC empty", kDoc, ""},
      {"DOC random bytes", kDoc, RandomBytes(4096)},
      // A list needs no end: only a cut inside its first point tells.
      {"DOC cut inside its first point", kDoc, "0 0"},
      {"DOC 1e300", kDoc, "0 0 0\n1 1 1\n1E300 0 0\n"},
      {"DOC beyond the limit", kDoc, "0 0 0\n1 1 1\n2000000 0 0\n"},
      {"DOC nan", kDoc, "0 0 0\n1 1 1\nnan 2 2\n3 3 3\n"},
      {"DOC 2 MB line", kDoc, "0 0 0\n1 1 1\n" + mb2 + " 0 0\n"},
      // Its words are modal and need no end: a file cut short reads as a shorter one.
      {"FIA empty", kFia, ""},
      {"FIA random bytes", kFia, RandomBytes(4096)},
      {"FIA 1e300", kFia, "X0Y0Z0\nX1E300\n"},
      {"FIA beyond the limit", kFia, "X0Y0Z0\nX2000000\n"},
      {"FIA nan", kFia, "X0Y0Z0\nXnan Y1\n"},
      {"FIA 2 MB line", kFia, "X0Y0Z0\nX" + mb2 + "\n"},
      {"MCR empty", kMcrCommand, ""},
      {"DIG empty", kDigCommand, ""},
      {"LOG empty", kLogCommand, ""},
      {"ZQ3 empty", kZq3Command, ""},
      {"ZQ3 random bytes (command)", kZq3Command, RandomBytes(13 * 300)},
      {"Excellon empty", kExcellonCommand, ""},
  };
  const std::string layer = drawing::CurrentLayerFileName();
  WritePath(layer, {{11, 1, 1, 0}, {10, 2, 2, 0}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The name as each command's dialog offers it.
    const char* name = "bad.in";
    if (c.importer == kZeiProject || c.importer == kZeiGlyph) name = "badzeiS01.ZEI";
    if (c.importer == kLg1) name = "bad.LG1";
    if (c.importer == kMcrCommand) name = "bad.MCR";
    if (c.importer == kDigCommand) name = "bad.DIG";
    if (c.importer == kLogCommand) name = "bad.LOG";
    if (c.importer == kZq3Command) name = "bad.Zq3";
    if (c.importer == kExcellonCommand) name = "bad.NCD";
    const std::string in = Path(name);
    Start((c.importer >= kZeiGlyph ? "file-dialog " + in + "\n" : std::string()) +
          "answer ok\nanswer ok\nanswer ok\nwait 100000\n");
    Boxes().clear();
    std::ofstream(in, std::ios::binary | std::ios::trunc) << c.file;
    const std::string before = test_support::ReadFile(layer);
    const core::TBox2D area = core::WorkAreaBox;
    bool taken = false;
    if (c.importer == kDxf) exchange::ImportDxfFile(Path("bad.in"), true);
    if (c.importer == kGcode) taken = exchange::ImportDinIso(Path("bad.in"), layer, exchange::kGcodeAbsolute);
    if (c.importer == kPlot) taken = exchange::ImportPlotFileNamed(Path("bad.in"), layer);
    if (c.importer == kHpgl) exchange::ImportHpglNamed(Path("bad.in"), layer);
    if (c.importer == kApt) taken = exchange::ReadAptFile(Path("bad.in"), layer).status == exchange::TAptStatus::Complete;
    if (c.importer == kAscii) taken = exchange::ReadAsciiPointFile(Path("bad.in"), layer);
    if (c.importer == kNci) taken = exchange::ReadNciIntoLayer(Path("bad.in"), layer, exchange::TNciMode::ThreeD);
    if (c.importer == kSor) exchange::ImportSorFile(Path("bad.in"));
    if (c.importer == kZeiProject) taken = exchange::ImportZeiProjectNamed(in, layer);
    if (c.importer == kZeiGlyph) exchange::ImportZeiGlyph(layer);
    if (c.importer == kLg1) taken = drawing::ReadVectorFileIntoLayers(in, drawing::kReadNewDrawing);
    if (c.importer == kExcellon) taken = exchange::ReadExcellonFile(in, layer);
    if (c.importer == kZq3) taken = exchange::ReadZq3File(in, layer);
    if (c.importer == kEps) taken = exchange::ReadEpsPaths(in, layer, 8).written > 0;
    if (c.importer == kWmf) taken = exchange::ReadWmfOutlines(in, layer).records > 0;
    if (c.importer == kDoc) taken = exchange::ReadDocPoints(in, layer, exchange::kPointListTolerance) > 0;
    if (c.importer == kFia) taken = exchange::ReadFiaPoints(in, layer, exchange::kPointListTolerance) > 0;
    if (c.importer == kMcrCommand) exchange::ImportMcr(layer);
    if (c.importer == kDigCommand) exchange::ImportDig(layer);
    if (c.importer == kLogCommand) exchange::ImportLogFile(layer);
    if (c.importer == kZq3Command) exchange::ImportZq3(layer);
    if (c.importer == kExcellonCommand) exchange::ImportExcellon(layer);
    EXPECT_FALSE(taken);
    EXPECT_EQ(Boxes().size(), 1u) << "one message";
    EXPECT_EQ(test_support::ReadFile(layer), before);
    EXPECT_EQ(std::memcmp(&area, &core::WorkAreaBox, sizeof area), 0);
  }
  core::MessageBoxObserver = nullptr;
}

// Numbers with an exponent are read whole: "1.5E1" is 15, not 1.5 and a
// second number 1.
TEST_F(BadImports, NumbersWithAnExponentAreReadWhole) {
  const std::string layer = drawing::CurrentLayerFileName();
  const struct {
    const char* name;
    bool apt;
    std::string file;
  } cases[] = {
      {"APT", true, "FROM/0,0,0\nGOTO/0,0,0\nGOTO/1.5E1,5,-1\nGOTO/2.5e+1,5.0E0,-1.0e0\n"},
      {"NCI", false, "0\n0 0. 0. 0. 0.\n1\n0 1.5e1 5. 1. 100.\n1\n0 2.5E+1 5.0e0 1.0E0 100.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("wait 100000\n");
    WritePath(layer, {});
    std::ofstream(Path("in.txt"), std::ios::binary | std::ios::trunc) << c.file;
    const bool taken = c.apt ? exchange::ReadAptFile(Path("in.txt"), layer).status == exchange::TAptStatus::Complete
                             : exchange::ReadNciIntoLayer(Path("in.txt"), layer, exchange::TNciMode::ThreeD);
    ASSERT_TRUE(taken);
    Records cuts;
    for (const TPathRecord& r : ReadPath(layer))
      if (r.kind == 12 && r.x > 1) cuts.push_back(r);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(+cuts[0].x, 15.0f);
    EXPECT_EQ(+cuts[0].y, 5.0f);
    EXPECT_EQ(std::fabs(cuts[0].z), 1.0f);
    EXPECT_EQ(+cuts[1].x, 25.0f);
    EXPECT_EQ(+cuts[1].y, 5.0f);
  }
}

}  // namespace
}  // namespace exchange_test
