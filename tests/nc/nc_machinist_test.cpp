// What a machinist would refuse to load, in every dialect: a program that
// starts the spindle without a speed or moves without a feed, cuts above
// the surface, goes to a position no record gave, changes tools in the cut
// or cuts one tool's work with another; and the block numbers each control
// reads.
#include <map>
#include <regex>

#include "machinist_readers.hpp"
#include "nc_fixture.hpp"

#include "core/dos_charset.hpp"
#include "platform/codepage.hpp"

#include "nc/nc_dialects.hpp"
#include "nc/nc_run.hpp"
#include "nc/nc_words.hpp"

namespace {

using namespace nc_test;

class NcMachinist : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    nc::ShowNcWarning = [](uint16_t) {};  // a speed held to a dialect's limit, say
  }
  void TearDown() override {
    nc::ShowNcWarning = nullptr;
    NcRun::TearDown();
  }
  nc::TNcRunStatus Run(int controller, const std::vector<TPathRecord>& records) {
    std::remove(Path("prog.nc").c_str());
    return nc::WriteNcProgram(WritePath(records), Path("prog.nc"), "prog", true, uint8_t(controller));
  }
  std::string Written() const { return test_support::ReadFile(Path("prog.nc")); }
};

std::vector<TPathRecord> OneLine(const core::TToolRecord& tool) {
  std::vector<TPathRecord> r = RasterHead(tool);
  r.insert(r.end(), {{11, 1, 2, 0}, {10, 8, 2, 0}});
  return r;
}

// A tool without a speed, a feed, a retract height or with a negative
// depth, and a safe height below the surface: the run names what it doubts and writes nothing unless
// the user goes on. Dialects that write no speed or feed value do not ask.
TEST_F(NcMachinist, DoubtfulToolsAndSafeHeightsAskBeforeAnythingIsWritten) {
  struct TCase {
    const char* name;
    int controller;
    void (*tool)(core::TToolRecord&);
    float safeZ;
    const char* asked;  // the question's first line; null: none asked
  };
  const TCase cases[] = {
      {"speed 0", 0, [](core::TToolRecord& t) { t.SpindleSpeed = 0; }, 10, "Drehzahl 0 bei Werkzeug T1 V-Stichel"},
      {"speed 0, isel", 9, [](core::TToolRecord& t) { t.SpindleSpeed = 0; }, 10, "Drehzahl 0 bei Werkzeug T1"},
      {"speed 0, Heidenhain", 22, [](core::TToolRecord& t) { t.SpindleSpeed = 0; }, 10, "Drehzahl 0 bei Werkzeug"},
      {"speed 0, no speed word", 23, [](core::TToolRecord& t) { t.SpindleSpeed = 0; }, 10, nullptr},
      {"feed 0", 0, [](core::TToolRecord& t) { t.FeedXY = 0; }, 10, "Vorschub 0 bei Werkzeug T1 V-Stichel"},
      {"plunge feed 0", 86, [](core::TToolRecord& t) { t.FeedZ = 0; }, 10, "Vorschub 0 bei Werkzeug"},
      {"feed 0, no feed word", 44, [](core::TToolRecord& t) { t.FeedXY = 0; }, 10, nullptr},
      {"negative depth", 0, [](core::TToolRecord& t) { t.EngravingDepth = -0.1f; }, 10,
       "Negative Frästiefe bei Werkzeug T1 V-Stichel"},
      // Rapids between the cuts at the surface would drag the tool over the work.
      {"retract height 0", 0, [](core::TToolRecord& t) { t.RetractHeight = 0; }, 10,
       "Flughöhe unter 0,001 mm bei Werkzeug T1 V-Stichel"},
      {"retract height written as 0", 0, [](core::TToolRecord& t) { t.RetractHeight = 0.0004f; }, 10,
       "Flughöhe unter 0,001 mm bei Werkzeug"},
      {"negative safe height", 0, [](core::TToolRecord&) {}, -1, "Sicherheitshöhe unter der Oberfläche!"},
      {"a sound tool", 0, [](core::TToolRecord&) {}, 10, nullptr},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    core::TToolRecord tool = Tool(1, 0.1f, 18000);
    k.tool(tool);
    Settings([&](core::TNcSettings& s) { s.SafeZ = k.safeZ; });
    for (const bool goOn : {false, true}) {
      AskedQuestions().clear();
      QuestionAnswer() = goOn;
      const nc::TNcRunStatus status = Run(k.controller, OneLine(tool));
      if (k.asked == nullptr) {
        EXPECT_TRUE(AskedQuestions().empty()) << AskedQuestions().front();
        EXPECT_EQ(status, nc::TNcRunStatus::Complete);
        continue;
      }
      ASSERT_EQ(AskedQuestions().size(), 1u);
      // The texts are in the DOS code page.
      std::string asked = AskedQuestions()[0];
      for (char& ch : asked) ch = char(core::DosToWinChar(uint8_t(ch)));
      asked = platform::Cp1252ToUtf8(asked);
      EXPECT_EQ(asked.substr(0, asked.find('\r')).rfind(k.asked, 0), 0u) << asked;
      EXPECT_NE(asked.find("\r\nFortfahren?"), std::string::npos) << asked;
      EXPECT_EQ(status, goOn ? nc::TNcRunStatus::Complete : nc::TNcRunStatus::NotRun);
      EXPECT_EQ(fs::exists(Path("prog.nc")), goOn);
    }
  }
}

}  // namespace

namespace {

// The program with CR LF as "\n", block numbers of 11, 12 and 14 (which
// number every block) taken off.
std::string Text(int controller, const std::string& program) {
  std::string text, lines = program;
  if (!lines.empty() && (lines.back() == 4 || lines.back() == 26)) lines.pop_back();  // an end-of-file byte
  const bool numbered = controller == 11 || controller == 12 || controller == 14;
  static const std::regex number("^N[0-9]+ ");
  for (const std::string& line : Lines(lines)) text += (numbered ? std::regex_replace(line, number, "") : line) + "\n";
  return text;
}

// Two tools, each cutting one line; the second tool is numbered 2.
std::vector<TPathRecord> TwoTools() {
  std::vector<TPathRecord> r = RasterHead(Tool(1, 0.1f, 12000));
  r.insert(r.end(), {{11, 1, 2, 0}, {10, 8, 2, 0}});
  for (const TPathRecord& t : core::ToolToPathRecords(Tool(2, 0.2f, 18000, "Fraeser"))) r.push_back(t);
  r.insert(r.end(), {{11, 1, 6, 0}, {10, 8, 6, 0}});
  return r;
}

class NcMachinistDialects : public NcMachinist {
 protected:
  void SetUp() override {
    NcMachinist::SetUp();
    Settings([](core::TNcSettings& s) {
      s.RotaryDiameter = 50.0f;  // 74 and 102 need one
      s.BlockNumberMode = 0;
    });
  }
  // The controller's program of the job through the machinist's check.
  bool ExpectMachinistAcceptsRun(int n, const std::vector<TPathRecord>& job);
};

// A path whose first cut comes without a contour start: every controller
// goes to the cut's own point, never to the mark of a position not yet
// written (-9999.999, isel's -9999999, inches' -393.7007).
TEST_F(NcMachinistDialects, ACutWithoutAContourStartStartsAtItsOwnPoint) {
  std::vector<TPathRecord> points = RasterHead(Tool(1, 0.1f, 12000));
  points.insert(points.end(), {{12, 3, 4, 0.1f}, {12, 5, 4, 0.1f}});
  std::vector<TPathRecord> lines = RasterHead(Tool(1, 0.1f, 12000));
  lines.insert(lines.end(), {{10, 8, 2, 0}, {10, 9, 3, 0}});
  static const std::regex mark("9999\\.99|9999999|393\\.70");
  for (const auto& records : {points, lines}) {
    for (int n = 0; n < core::kControllerCount; ++n) {
      ASSERT_EQ(Run(n, records), nc::TNcRunStatus::Complete) << n;
      const std::string program = Written();
      EXPECT_FALSE(std::regex_search(program, mark)) << n << "\n" << program;
    }
    // LinuxCNC: the first move is a lift, the rapid to the first point runs
    // at the retract height, and the cut follows the path.
    ASSERT_EQ(Run(0, records), nc::TNcRunStatus::Complete);
    const TJudgement j = Judge(Written(), {1});
    EXPECT_EQ(j.exitCode, 0) << Written();
    machinist::ExpectMachinistAccepts(Written(), j.canon, LimitsOf(records));
  }
}

// Tool changes as a machinist would run them: the retract before the change
// and before the spindle stops, the spindle on again after the change, and
// where the control has no tool call a stop at the safe height naming the
// tool; 31 and 44, which have neither, refuse the path.
TEST_F(NcMachinistDialects, ToolChangesRetractFirstStartTheSpindleAndNameEveryTool) {
  struct TCase {
    int controller;
    const char* lines;  // consecutive lines of the change
  };
  const TCase cases[] = {
      {19, "G0 Z10\nM6 T2\nM101 T2\n"},
      {37, "G0 Z10\nM5\nT2 M6\nS18000 M3\n"},
      {82, "G00 Z10\nM5\n//Werkzeug wechseln: T2 Fraeser\nM0\nS18000 M3\n"},
      {11, "G0 Y10\nT2 S18000 M6\nM3\n"},
      {28, "G0 Z10.\nT2 S18000 M6\nM3\n"},
      {89, "G0 Z10.\nT2 S18000 M6\nM3\n"},
      {33, "T2 M6\nM8\nS18000 M3\n"},
      {34, "T2 M6\nM8\nS18000 M3\n"},
      {53, "G0 Z10\nT2 S18000 M6\nM3\n"},
      {97, "G0 Z10\nT2 S18000 M6\nM3\n"},
      {23, "G0 Z10.0\n(Werkzeug wechseln: T2 Fraeser)\nM0\n"},
      {29, "G00 Z10\n(Werkzeug wechseln: T2 Fraeser)\nM00\n"},
      {30, "G00 Z10.\n(Werkzeug wechseln: T2 Fraeser)\nM00\n"},
      {60, "G0 Z10.\nM5\n(Werkzeug wechseln: T2 Fraeser)\nM0\nS18000 M3\n"},
      {104, "G0 Z10.\nM5\n(Werkzeug wechseln: T2 Fraeser)\nM0\nS18000 M13\n"},
  };
  for (const TCase& k : cases) {
    ASSERT_EQ(Run(k.controller, TwoTools()), nc::TNcRunStatus::Complete) << k.controller;
    const std::string text = Text(k.controller, Written());
    EXPECT_NE(text.find(k.lines), std::string::npos) << k.controller << ": no\n" << k.lines << "in\n" << text;
  }
  for (int n : {31, 44}) {
    ShownErrors().clear();
    EXPECT_EQ(Run(n, TwoTools()), nc::TNcRunStatus::Failed) << n;
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{6005}) << n;
    EXPECT_FALSE(fs::exists(Path("prog.nc"))) << n;
  }
  // The ISO dialects among them as LinuxCNC runs them: the spindle stands
  // only above the work, and turns with a speed at every cut.
  for (int n : {28, 89, 60, 104}) {
    ASSERT_EQ(Run(n, TwoTools()), nc::TNcRunStatus::Complete) << n;
    std::string program;
    for (const std::string& line : Lines(Written()))
      // 104's M13 is M3 and M8 at once, which LinuxCNC writes apart.
      if (line != "%" && line.rfind("O0", 0) != 0) program += std::regex_replace(line, std::regex(" M13$"), " M3 M8") + "\n";
    const TJudgement j = Judge(program + "M2\n", {1, 2});
    EXPECT_EQ(j.exitCode, 0) << n << "\n" << program;
    machinist::TLimits limits = LimitsOf(TwoTools());
    limits.unitsAsked = false;
    machinist::ExpectMachinistAccepts(program, j.canon, limits);
  }
}

}  // namespace

namespace {

// The block numbers each control reads, in the settings' modes: the lines
// named must be in the program, and no line may carry the forms named as
// absent. Modes: 1 every block, 2 after a rapid, 3 in tens, 0 none.
TEST_F(NcMachinistDialects, BlockNumbersInEachControlsOwnForm) {
  struct TCase {
    int controller;
    int16_t mode;
    std::vector<std::string> present;
    const char* absent;  // a pattern no line may match
  };
  const std::vector<TCase> cases = {
      // Heidenhain plain language: bare numbers, from block 0 where it starts
      // there; nothing before BEGIN PGM, and no line without a number
      {22, 1, {"\n0 BEGIN PGM prog MM\n", "\n1 ;Holvane", "\n3 ;(Drehachsen", "\n7 TOOL CALL 1 Z S12000\n"},
       "^N|^;"},
      {47, 1, {"\n0 BEGIN PGM prog MM\n"}, "^N"},
      {54, 1, {"\n1 BEGIN PGM prog MM\n"}, "^N"},
      {70, 3, {"\n0 BEGIN PGM prog MM\n", "\n10 "}, "^N"},
      {105, 2, {"\n0 BEGIN PGM prog MM\n"}, "^N"},
      // KOSY has none
      {48, 1, {"\nG74\n"}, "^N[0-9]"},
      {48, 3, {"\nG74\n"}, "^N[0-9]"},
      // Spinner: ":10", ":20" in every mode
      {74, 1, {"\n:10 ", "\n:20 "}, "^N[0-9]"},
      {75, 3, {"\n:10 ", "\n:20 "}, "^N[0-9]"},
      // Deckel: four digits
      {87, 1, {"\nN0001 ", "\nN0002 "}, "^N[1-9]"},
      {87, 3, {"\nN0010 ", "\nN0020 "}, "^N[1-9]"},
      // isel: six digits in every block
      {9, 1, {"\nN000001 ", "\nN000002 ", "\n;Holvane"}, "^N[1-9]|^N[0-9]+ ;"},
      {106, 1, {"\nN000001 "}, "^N[1-9]"},
      // KUKA never
      {44, 1, {"\nPTP HOME"}, "^N[0-9]"},
      // 11, 12 and 14 always, also with numbering off
      {11, 0, {"\nN1 G90\n"}, "^G"},
      {12, 0, {"\nN1 "}, "^G"},
      {14, 0, {"\nN1 "}, "^G"},
      // the others as the settings ask
      {0, 1, {"\nN2 T1\n", "\nN3 S12000 M3\n", "\nN14 M30\n%\n"}, "^G|^N[0-9]+ %"},
      {0, 0, {"\nT1\n"}, "^N[0-9]"},
  };
  std::vector<TPathRecord> path = RasterHead(Tool(1, 0.1f, 12000));
  path.insert(path.end(), {{11, 1, 2, 0}, {10, 8, 2, 0}});
  for (const TCase& k : cases) {
    Settings([&](core::TNcSettings& s) { s.BlockNumberMode = k.mode; });
    ASSERT_EQ(Run(k.controller, path), nc::TNcRunStatus::Complete) << k.controller;
    std::string text = "\n";
    for (const std::string& line : Lines(Written().substr(0, Written().find_last_of('\n') + 1))) text += line + "\n";
    for (const std::string& p : k.present)
      EXPECT_NE(text.find(p), std::string::npos) << k.controller << " mode " << k.mode << ": no " << p << " in\n" << text;
    const std::regex absent(k.absent, std::regex::multiline);
    EXPECT_FALSE(std::regex_search(text, absent)) << k.controller << " mode " << k.mode << ": " << k.absent << "\n" << text;
  }
}

// 74 and 102 turn the part under the tool: without a diameter they refuse
// the path instead of writing TRACYL(0) or cutting through the axis.
TEST_F(NcMachinistDialects, RotaryLathesRefuseAPathWithoutADiameter) {
  Settings([](core::TNcSettings& s) { s.RotaryDiameter = 0.0005f; });
  for (int n : {74, 102}) {
    ShownErrors().clear();
    EXPECT_EQ(Run(n, OneLine(Tool(1, 0.1f, 12000))), nc::TNcRunStatus::Failed) << n;
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{6006}) << n;
    EXPECT_FALSE(fs::exists(Path("prog.nc"))) << n;
  }
}

// The Spinner lathes turn the part in their control's own form: TRACYL
// (74) takes Y as the length around the part, G07.1 (102) C in degrees,
// G112 (103) C as a length on the face. With the factory options (A in
// place of Y) no A word may appear, a rotary contour's approach turns
// nothing, and 74 and 102 turn the same way: C counts the tool's turn about
// the part, against the drawing's y as the tool sees it. A negative
// diameter turns 102 the other way; the controls get its size.
TEST_F(NcMachinistDialects, RotaryLathesTurnThePartInTheirControlsOwnWords) {
  struct TCase {
    int controller;
    float diameter;
    std::vector<std::string> present;
  };
  const TCase cases[] = {
      {74, 50, {"\nTRACYL(50)\n", "\nTRANS X25\n", "\nG1 Y-10 F1200\n"}},
      {74, -50, {"\nTRACYL(50)\n", "\nTRANS X25\n", "\nG1 Y-10 F1200\n"}},
      {102, 50, {"\nG107 C25\n", "\nG01 X49.9 F400\n", "\nG01 C-22.918 F1200\n"}},
      {102, -50, {"\nG107 C25\n", "\nG01 X49.9 F400\n", "\nG01 C22.918 F1200\n"}},
      {103, 50, {"\nG112\n", "\nG01 X10 F12000\n", "\nG01 C10 F1200\n"}},
  };
  std::vector<TPathRecord> path = RasterHead(Tool(1, 0.1f, 12000));
  path.insert(path.end(), {{11, 5, 0, 0}, {10, 5, 10, 0}, {132, 34.377f, 30, 0}, {134, 5, 30, 0}, {10, 8, 30, 0}});
  static const std::regex rotaryWord("(^| )[AB]-?[0-9.]", std::regex::multiline);
  for (const TCase& k : cases) {
    Settings([&](core::TNcSettings& s) { s.RotaryDiameter = k.diameter; });
    ASSERT_EQ(Run(k.controller, path), nc::TNcRunStatus::Complete) << k.controller;
    const std::string text = "\n" + Text(k.controller, Written());
    for (const std::string& p : k.present)
      EXPECT_NE(text.find(p), std::string::npos) << k.controller << " " << k.diameter << ": no " << p << "\n" << text;
    EXPECT_FALSE(std::regex_search(text, rotaryWord)) << k.controller << " " << k.diameter << "\n" << text;
  }
}

// An arc block of a G07.1 program unrolled back onto the drawing: its
// start, end and centre in drawing millimetres and its drawing sense.
struct TUnrolledArc {
  double sx, sy, ex, ey, cx, cy, r;
  bool ccw;
};

// Reads "G107 C<radius>", the modal Z and C words and the "G02/G03 Z C R"
// blocks. The control's plane is Z first, C second (G03 turns from Z
// toward C), C counts degrees on the radius; `ySign` maps its length
// around the part back onto the drawing's y. The centre is the one the
// control takes: left of the chord for G03 with R > 0, right with R < 0.
std::vector<TUnrolledArc> UnrolledArcs(const std::string& program, double ySign) {
  static const std::regex word("([ZCR])(-?[0-9.]+)");
  std::vector<TUnrolledArc> arcs;
  double radius = 0.0, z = 0.0, c = 0.0;
  for (const std::string& line : Lines(program)) {
    if (line.rfind("G107 C", 0) == 0) {
      radius = std::stod(line.substr(6));
      continue;
    }
    double ez = z, ec = c, r = 0.0;
    for (std::sregex_iterator m(line.begin(), line.end(), word), e; m != e; ++m) {
      const double v = std::stod((*m)[2]);
      if ((*m)[1] == "Z") ez = v;
      if ((*m)[1] == "C") ec = v * radius * M_PI / 180.0;
      if ((*m)[1] == "R") r = v;
    }
    const bool g3 = line.rfind("G03 ", 0) == 0;
    if (g3 || line.rfind("G02 ", 0) == 0) {
      const double dz = ez - z, dc = ec - c, half = std::hypot(dz, dc) / 2.0;
      const double h = std::sqrt(std::max(0.0, r * r - half * half)) / (2.0 * half);
      const double side = (g3 == (r > 0.0)) ? 1.0 : -1.0;  // left of the chord
      const double cz = (z + ez) / 2.0 - side * h * dc, cc = (c + ec) / 2.0 + side * h * dz;
      arcs.push_back({z, ySign * c, ez, ySign * ec, cz, ySign * cc, std::fabs(r), g3 == (ySign > 0.0)});
    }
    z = ez, c = ec;
  }
  return arcs;
}

// 102's arcs under cylinder interpolation: the control takes only the
// radius form in its Z-C plane, and C runs against the drawing's y (with a
// positive diameter), so the sense turns over there. Unrolled back, every
// block must lie on the path's circle with its centre, and the blocks
// together sweep the path's arc: a quarter each way, three quarters (a
// negative radius) and a full circle (no single radius block can hold it).
TEST_F(NcMachinistDialects, CylinderArcsOfTheLatheUnrollOntoThePathsArcs) {
  struct TCase {
    float endX, endY, sense;
    double sweep;
  };
  const TCase cases[] = {{15, 5, 1, M_PI / 2}, {5, 5, 0, -M_PI / 2}, {5, 5, 1, 1.5 * M_PI}, {10, 0, 0, -2 * M_PI}};
  for (const float diameter : {50.0f, -50.0f}) {
    Settings([&](core::TNcSettings& s) { s.RotaryDiameter = diameter; });
    for (const TCase& k : cases) {
      std::vector<TPathRecord> path = RasterHead(Tool(1, 0.1f, 12000));
      path.insert(path.end(), {{11, 10, 0, 0}, {12, 10, 0, 0.1f}, {19, 10, 5, k.sense}, {12, k.endX, k.endY, 0.1f}});
      ASSERT_EQ(Run(102, path), nc::TNcRunStatus::Complete);
      const std::string program = Written();
      SCOPED_TRACE(std::to_string(diameter) + " " + std::to_string(k.sweep) + "\n" + program);
      const std::vector<TUnrolledArc> arcs = UnrolledArcs(program, diameter > 0 ? -1.0 : 1.0);
      ASSERT_FALSE(arcs.empty());
      EXPECT_NEAR(arcs.front().sx, 10, 0.001);
      EXPECT_NEAR(arcs.front().sy, 0, 0.001);
      EXPECT_NEAR(arcs.back().ex, k.endX, 0.001);
      EXPECT_NEAR(arcs.back().ey, k.endY, 0.001);
      double swept = 0.0;
      for (const TUnrolledArc& a : arcs) {
        EXPECT_NEAR(a.cx, 10, 0.005);
        EXPECT_NEAR(a.cy, 5, 0.005);
        EXPECT_NEAR(a.r, 5, 0.001);
        double s = std::atan2(a.ey - a.cy, a.ex - a.cx) - std::atan2(a.sy - a.cy, a.sx - a.cx);
        if (a.ccw && s <= 0.0) s += 2 * M_PI;
        if (!a.ccw && s >= 0.0) s -= 2 * M_PI;
        swept += s;
      }
      EXPECT_NEAR(swept, k.sweep, 0.001);
    }
  }
}

// 12 asks for the cutter compensation and 31 for the Cobalm option in every
// run; the answer is in the program.
TEST_F(NcMachinistDialects, TheQuestionsOfTwelveAndThirtyOneReachTheProgram) {
  const std::vector<TPathRecord> path = OneLine(Tool(1, 0.1f, 12000));
  for (const bool yes : {false, true}) {
    QuestionAnswer() = yes;
    AskedQuestions().clear();
    ASSERT_EQ(Run(12, path), nc::TNcRunStatus::Complete);
    ASSERT_EQ(AskedQuestions().size(), 1u);
    EXPECT_EQ(AskedQuestions()[0].substr(0, AskedQuestions()[0].find('\r')), core::LanguageText(1247, -39));
    EXPECT_EQ(Written().find(" G41") != std::string::npos, yes) << Written();
    AskedQuestions().clear();
    ASSERT_EQ(Run(31, path), nc::TNcRunStatus::Complete);
    ASSERT_EQ(AskedQuestions().size(), 1u);
    EXPECT_EQ(AskedQuestions()[0], core::LanguageText(2432, -39));
    EXPECT_EQ(Written().find("SCZ XVV30 YVV31 ZVV32") != std::string::npos, yes) << Written();
  }
}

// Their questions come only for a path they write: an empty path, and on 31
// a change of tools it cannot make, are refused before anything is asked.
TEST_F(NcMachinistDialects, TwelveAndThirtyOneRefuseBeforeTheyAsk) {
  const struct {
    int controller;
    std::vector<TPathRecord> path;
    uint16_t error;
  } cases[] = {{12, {}, 42}, {31, {}, 42}, {31, TwoTools(), 6005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controller);
    AskedQuestions().clear();
    ShownErrors().clear();
    EXPECT_EQ(Run(c.controller, c.path), nc::TNcRunStatus::Failed);
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{c.error});
    EXPECT_TRUE(AskedQuestions().empty()) << AskedQuestions()[0];
    EXPECT_FALSE(fs::exists(Path("prog.nc")));
  }
}

// The ExC66's fixed set-up calls tool 1 ("S1T1"): a job whose first tool is
// another one stops before its first cut as at a change of tool, naming the
// tool to put in; a job for tool 1 runs on as before.
TEST_F(NcMachinistDialects, EckelmannNamesAFirstToolOtherThanOneAndStopsBeforeTheFirstCut) {
  const struct {
    int tool;
    const char* lines;  // consecutive lines from the set-up's tool call to the feed
  } cases[] = {{3, "S1T1\n(Werkzeug wechseln: T3 Fraeser)\nM0\nG1 F=P711 E=P713\n"},
               {1, "S1T1\nG1 F=P711 E=P713\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const std::vector<TPathRecord> job = OneLine(Tool(c.tool, 0.1f, 12000, "Fraeser"));
    ASSERT_EQ(Run(101, job), nc::TNcRunStatus::Complete);
    const std::string text = Text(101, Written());
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
    EXPECT_LT(text.find(c.lines), text.find("M14")) << "the stop before the first cut\n" << text;
    ExpectMachinistAcceptsRun(101, job);
  }
}

// The TNC 150/155 position at a feed of 5000, which stays in force: every
// cut after a positioning writes its own feed.
TEST_F(NcMachinistDialects, NoCutRunsAtTheTncPositioningFeed) {
  for (int n : {70, 71}) {
    ASSERT_EQ(Run(n, TwoTools()), nc::TNcRunStatus::Complete) << n;
    std::string feed;
    for (const std::string& line : Lines(Written())) {
      std::smatch m;
      if (std::regex_search(line, m, std::regex(" F([0-9]+)"))) feed = m[1];
      const bool cut = line.rfind("L ", 0) == 0 && line.find(" F5000") == std::string::npos &&
                       std::regex_search(line, std::regex(" [XYZ]-?[0-9]"));
      if (cut) {
        EXPECT_NE(feed, "5000") << n << ": " << line << "\n" << Written();
      }
    }
  }
}

}  // namespace

namespace {

// The five-axis Eckelmann dialects on a point raster with turned points and
// on a circle cut in two depth passes: every rapid in the plane runs at the
// retract height or above (the tool lifts first), the circles stay arcs, and
// the plunges run at the Z feed.
TEST_F(NcMachinistDialects, FiveAxisHeadsLiftBeforeRapidsKeepArcsAndPlungeAtTheZFeed) {
  std::vector<TPathRecord> raster = RasterHead(Tool(1, 0.1f, 12000));
  raster.insert(raster.end(), {{131, 0, 10, 0}, {11, 1, 1, 0}, {12, 1, 1, 0.1f}, {131, 0, 20, 0}, {11, 2, 1, 0},
                               {12, 2, 1, 0.1f}, {11, 3, 1, 0}, {12, 3, 1, 0.1f}});
  std::vector<TPathRecord> circles = RasterHead(Tool(1, 0.1f, 12000));
  circles.insert(circles.end(), {{11, 10, 0, 0}, {12, 10, 0, 0.1f}, {19, 10, 5, 1}, {12, 10, 10, 0.1f}, {19, 10, 5, 1},
                                 {12, 10, 0, 0.1f}, {27, 10, 0, 0.2f}, {19, 10, 5, 1}, {12, 10, 10, 0.2f},
                                 {19, 10, 5, 1}, {12, 10, 0, 0.2f}});
  static const std::regex word("([XYZF])(-?[0-9.]+)");
  for (int n : {39, 108}) {
    for (const auto* records : {&raster, &circles}) {
      ASSERT_EQ(Run(n, *records), nc::TNcRunStatus::Complete) << n;
      double z = 1e9;
      int arcs = 0;
      std::string feed, last;
      for (const std::string& line : Lines(Written())) {
        double nz = z;
        bool xy = false;
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
          const std::string letter = (*it)[1];
          if (letter == "Z") nz = std::stod((*it)[2]);
          if (letter == "X" || letter == "Y") xy = true;
          if (letter == "F") feed = (*it)[2];
        }
        const bool rapid = line.rfind("G0 ", 0) == 0, cut = line.rfind("G1 ", 0) == 0 || line.rfind("G2 ", 0) == 0 ||
                                                           line.rfind("G3 ", 0) == 0;
        if (rapid && xy) {
          EXPECT_TRUE(z >= 0.5 - 1e-9 && nz >= 0.5 - 1e-9) << n << ": " << line << " after " << last;
        }
        if (cut && !xy && nz < z && nz < 0.0) {
          EXPECT_EQ(feed, "400") << n << ": a plunge at " << line;
        }
        arcs += line.rfind("G2 ", 0) == 0 || line.rfind("G3 ", 0) == 0;
        z = nz, last = line;
      }
      if (records == &circles) {
        EXPECT_EQ(arcs, 4) << n << "\n" << Written();
      }
    }
  }
}

}  // namespace

namespace {

// The jobs a machinist tries a controller on: a point raster (a start and
// a plunge per dot), a line hatch (rows of depth points, in turns), a
// circle drawn as two arcs cut in two depth passes, two tools, a rotary
// contour (its approach turns the axis, its start marker moves on), and a
// path whose first cut comes without a contour start.
enum TJob : size_t { kRaster, kHatch, kCircles, kTwoTools, kRotary, kBareLine };

std::vector<std::vector<TPathRecord>> MachinistsJobs() {
  std::vector<TPathRecord> raster = RasterHead(Tool(1, 0.1f, 12000));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) raster.insert(raster.end(), {{11, 1.0f + i, 1.0f + j, 0}, {12, 1.0f + i, 1.0f + j, 0.1f}});
  std::vector<TPathRecord> hatch = RasterHead(Tool(1, 0.3f, 12000));
  for (int row = 0; row < 3; ++row) {
    const float y = 1.0f + row, from = row % 2 == 0 ? 1.0f : 9.0f, step = row % 2 == 0 ? 1.0f : -1.0f;
    hatch.push_back({11, from, y, 0});
    for (int k = 0; k < 9; ++k) hatch.push_back({12, from + step * k, y, 0.05f + 0.03f * float(k % 4)});
  }
  std::vector<TPathRecord> circles = RasterHead(Tool(1, 0.1f, 12000));
  circles.insert(circles.end(), {{11, 10, 0, 0}, {12, 10, 0, 0.1f}, {19, 10, 5, 1}, {12, 10, 10, 0.1f}, {19, 10, 5, 1},
                                 {12, 10, 0, 0.1f}, {27, 10, 0, 0.2f}, {19, 10, 5, 1}, {12, 10, 10, 0.2f},
                                 {19, 10, 5, 1}, {12, 10, 0, 0.2f}});
  std::vector<TPathRecord> rotary = RasterHead(Tool(1, 0.1f, 12000));
  rotary.insert(rotary.end(), {{11, 1, 2, 0}, {10, 5, 2, 0}, {132, 30, 6, 0}, {134, 5, 6, 0}, {10, 8, 6, 0}, {130, 0, 0, 0}});
  std::vector<TPathRecord> bareLine = RasterHead(Tool(1, 0.1f, 12000));
  bareLine.insert(bareLine.end(), {{10, 8, 2, 0}, {10, 9, 3, 0}});
  return {raster, hatch, circles, TwoTools(), rotary, bareLine};
}

// A program of a G-code dialect as LinuxCNC reads it: the lines of the
// dialect's own (program numbers and names, tape marks, comments of other
// syntaxes, set-up statements LinuxCNC does not know) go, block numbers and
// block ends go, and absolute arc centres are said (G90.1). Everything else
// stands as written.
std::string ForLinuxCnc(int controller, const std::string& program) {
  static const std::regex own(
      "^(G5[0-9]( |$)|G98 X|G150|G60 X|G114|M1[0-9][0-9]|L_|G115|G75$|M90$|G30?X0Y0|G00 G91 G30|M114|#$|T0 M66$)");
  static const std::regex programNumber("^O[0-9]"), m13("\\bM13\\b"), blockNumber("^N[0-9]+ ");
  // The DIN/ISO controllers, 41, 58 and 107 take the settings' form,
  // relative by the factory.
  const bool relative = nc::DialectOf(controller)->arc.relative || nc::StartsFromDinIso(controller) ||
                        controller == 41 || controller == 58 || controller == 107;
  std::string text = relative ? "" : "G90.1\n";
  std::string lines = program;
  if (!lines.empty() && (lines.back() == 4 || lines.back() == 26)) lines.pop_back();
  for (std::string line : Lines(lines)) {
    if (controller == 1 && line.size() >= 2 && line.substr(line.size() - 2) == " *") line.resize(line.size() - 2);
    if (controller == 24 && !line.empty() && line.back() == ';') line.pop_back();
    line = std::regex_replace(line, blockNumber, "", std::regex_constants::format_first_only);
    const size_t lead = line.find_first_not_of(' ');
    const bool toolNote = line.find("(Werkzeug wechseln: ") != std::string::npos;  // rs274 reads it as a comment
    if (lead == std::string::npos ||
        (std::string("%;[/(!$:&").find(line[lead]) != std::string::npos && !toolNote) || uint8_t(line[lead]) < 32 ||
        std::regex_search(line, programNumber) || std::regex_search(line, own))
      continue;
    text += std::regex_replace(line, m13, "M3 M8") + "\n";
  }
  return text + "M2\n";
}

// How the machinist's check reads a controller's programs: through LinuxCNC
// (no family) or through the reader of its family (machinist_readers.hpp).
struct TReading {
  const machinist::TFamily* family = nullptr;
  bool spindleSwitched = true;  // false: the program gives the speed, the machine starts the spindle
  bool boxed = true;            // false: set-up moves go to the machine's own places
  bool movesRead = true;        // false: only the tool changes are read (no depth is written as Z)
  double depthSlack = 0.0;      // mm a cut may go below the asked depth: half the dialect's resolution
};

// The controllers the check reads, each as it is read. Not read through
// LinuxCNC: 42 and 62 lift by a reference return or in machine
// coordinates, which rs274 does not follow; 107 writes the depth as a
// laser's power. 38 (wire erosion), 93 (no Z) and the lathe 100 cut no
// depth, 107 and 111 write the depth as a laser's power: of them the tool
// changes are read.
const std::map<int, TReading>& Readings() {
  using machinist::TFamily;
  static std::map<int, TReading> readings;
  if (!readings.empty()) return readings;
  for (int n : {0, 6, 8, 10, 15, 17, 19, 21, 24, 26, 27, 28, 33, 37, 41, 46, 50, 52, 53, 56, 57, 58, 60, 65, 67, 76, 85,
                89, 94, 95, 96, 97, 104, 110})
    readings[n] = {};
  // Their programs give the speed but leave the spindle's start to the machine.
  for (int n : {2, 3, 13, 16, 30, 78}) readings[n] = {nullptr, false};
  const std::pair<std::string, std::string> speedE{"(^| )E([0-9])", "$1S$2"};
  // Named tools are called by their names: the tools of the jobs.
  const std::vector<std::pair<std::string, std::string>> namedTools = {{"T=\"V-Stichel\"", "T1"},
                                                                       {"T=\"Fraeser\"", "T2"}};
  static TFamily words;
  static TFamily toolWord;
  toolWord.toolWordChanges = true;
  static TFamily blockEnds = words;
  blockEnds.rewrites = {{" \\*$", ""}};
  static TFamily eberle;  // its rapid is "R"
  eberle.rewrites = {{"(^| )R( |$)", "$1G0$2"}};
  static TFamily maho;  // the spindle lies: Y up, Z along the part's y
  maho.letters = "XZY";
  maho.signs[0] = -1.0;
  static TFamily named;
  named.rewrites = namedTools;
  static TFamily namedCall = named;
  namedCall.toolWordChanges = true;
  static TFamily speedAsE;
  speedAsE.rewrites = {speedE};
  static TFamily p2000;
  p2000.rewrites = {{"P2000=", "S"}};
  static TFamily multicam = toolWord;  // depths as positive Z
  multicam.signs[2] = -1.0;
  static TFamily heidenhain;
  heidenhain.rewrites = {{"F MAX", "FMAX"},
                         {"^TOOL CALL ?0.*", ""},
                         {"^TOOL CALL ([0-9]+)[^S]*S([0-9.]+).*", "T$1 M6 S$2"},
                         {"^(TOOL DEF|BLK FORM|BEGIN PGM|END PGM|CYCL DEF|CC ).*", ""},
                         {"^L (.*)(FMAX|F5000)", "G0 $1"},  // the TNC 150/155 position at 5000
                         {"^L ", "G1 "},
                         {"^C ", "G2 "}};
  heidenhain.stopsAfterMove = true;
  static TFamily isel;
  isel.rewrites = {{"^FASTVEL.*", ""},    {"FASTABS", "G0"},     {"MOVEABS", "G1"},
                   {"VEL ", "F"},         {"GETTOOL ", "T"},     {"SPINDLE CW RPM([0-9]+).*", "M3 S$1"},
                   {"COOLANT ON", "M8"},  {"COOLANT OFF", "M9"}, {"PROGEND", "M30"},
                   {"CCWABS", "G3"},      {"CWABS", "G2"}};
  isel.unitsPerMm = 1000.0;
  isel.toolWordChanges = true;
  static TFamily kuka;  // the robot's speeds are set by its initial move
  kuka.rewrites = {{"^(PTP HOME|BAS).*", ""}, {"^PTP \\{(.*)\\}", "G0 $1"}, {"^LIN \\{(.*)\\}", "G1 $1"},
                   {"^CIRC \\{[^}]*\\},\\{(.*)\\}", "G2 $1"}, {"([XYZ]) ", "$1"}, {",", " "}, {"^END$", "M30"}};
  kuka.feedByMachine = true;
  static TFamily cobalm;
  cobalm.rewrites = {{"^MOV ", "G0 "},  {"^LIN ", "G1 "},   {"^FED ", "F"},
                     {"^CIL X([-0-9.]+) [-0-9.]+ Y([-0-9.]+) [-0-9.]+", "G2 X$1 Y$2"},
                     {"^SEV VV99 ", "S"}, {"^SEO 99$", "M3"}, {"^SEO 111$", "M5"}, {"^@$", "M30"}};
  cobalm.signs[2] = -1.0;
  static TFamily kosy;  // outputs: 6 the spindle, 2 the coolant; the spindle's speed as a voltage
  kosy.rewrites = {{"^M10 O6\\.1", "M3"}, {"^M10 O6\\.0", "M5"}, {"^M10 O2\\.1", "M8"},
                   {"^M10 O2\\.0", "M9"}, {"^M25 U", "S"}};
  static TFamily deckel = toolWord;
  deckel.unitsPerMm = 1000.0;
  static TFamily roeders = toolWord;
  roeders.rewrites = {{"^TT=", "T"}};
  static TFamily noFeed;
  noFeed.feedByMachine = true;
  static TFamily xenetech = toolWord;  // inches; "C" calls the tool
  xenetech.rewrites = {{"^G0 C([0-9]+)$", "T$1"}};
  xenetech.unitsPerMm = 1.0 / 25.4;
  // The lathes: the length along the part is Z, the depth X; the Siemens
  // version's spindle is spindle 2; the tool changes at the turret's
  // positions far from the work (no box).
  static TFamily siemensLathe = toolWord;
  siemensLathe.rewrites = {{"S2=", "S"}, {"M2=([0-9]+)", "M$1"}};
  static TFamily tracyl = siemensLathe;  // the part turns: Y is the length around it, against y
  tracyl.letters = "ZYX";
  tracyl.signs[1] = -1.0;
  // The Fanuc lathes call a tool with its offset: "T0202" is tool 2.
  const std::pair<std::string, std::string> toolAndOffset{"T([0-9]{2})[0-9]{2}(\\.[0-9])?", "T$1"};
  static TFamily cylinderC = toolWord;  // G07.1: C in degrees, X the diameter less the depth
  cylinderC.rewrites = {toolAndOffset};
  cylinderC.letters = "ZCX";
  cylinderC.signs[1] = -1.0;
  cylinderC.origins[2] = 50.0;
  cylinderC.spindleOnWords = {23};
  static TFamily faceC = toolWord;  // G112: X a diameter, C a length
  faceC.rewrites = {toolAndOffset};
  faceC.letters = "XCZ";
  faceC.signs[0] = 0.5;
  faceC.spindleOnWords = {23};
  // The Eckelmann ExC66: feeds and speed from its parameters, the tool
  // lowered to cut by M14 and raised by M15; "S1T1" and the like set up
  // its drives.
  static TFamily eckelmann;
  eckelmann.rewrites = {{"^S[0-9]T[0-9]$", ""}};
  eckelmann.feedByMachine = true;
  static TFamily mazak = toolWord;
  mazak.rewrites = {toolAndOffset};
  mazak.spindleOnWords = {203};
  const struct {
    std::vector<int> controllers;
    TReading reading;
  } families[] = {
      {{5, 7, 12, 18, 34, 42, 43, 61, 62, 63, 77, 82, 84, 86, 90, 92}, {&words}},
      {{14, 49, 64}, {&toolWord}},
      {{1}, {&blockEnds}},
      {{4}, {&eberle}},
      {{11}, {&maho}},
      {{36, 72, 83}, {&named}},
      {{51}, {&namedCall}},
      {{59, 66, 91, 108, 109}, {&speedAsE}},
      {{20, 39, 55, 88}, {&p2000}},
      {{25, 81}, {&multicam, false}},
      {{45}, {&multicam, false}},
      {{22, 47, 54, 68, 69, 70, 71, 73, 99, 105}, {&heidenhain}},
      {{9, 106}, {&isel}},
      {{44}, {&kuka, false}},
      {{31}, {&cobalm}},
      {{48}, {&kosy}},
      {{87}, {&deckel, false}},
      {{79, 98}, {&toolWord, false}},
      {{40}, {&roeders}},
      {{23}, {&words, false}},
      {{29, 35}, {&noFeed, false}},
      // its set-up line goes to X1 Y1 (inches) as the control asks
      {{80}, {&xenetech, false, false, true, 0.00127}},  // 0.0001 inch
      {{74}, {&tracyl, true, false}},
      {{75}, {&siemensLathe, true, false}},
      {{102}, {&cylinderC, true, false}},
      {{103}, {&faceC, true, false}},
      {{32}, {&mazak, true, false}},
      {{101}, {&eckelmann, false, false}},
      {{38, 100, 107, 111}, {&toolWord, false, false, false}},
      {{93}, {&heidenhain, false, false, false}},
  };
  for (const auto& f : families)
    for (int n : f.controllers) readings[n] = f.reading;
  return readings;
}

// No block number stands before a tape mark ("%..."), a program number
// ("O100") or the program's name: a header line stands alone. (The
// Heidenhain DIN/ISO program ends in its own "N9999 %name G71".)
void ExpectNoNumberedHeaderLine(const std::string& program) {
  static const std::regex numbered("(^|\n)(N[0-9]+|:[0-9]+|[0-9]+) +(%(?!prog G71 \\*)|O[0-9]|prog\r)");
  EXPECT_FALSE(std::regex_search(program, numbered)) << program;
}

// The table's programs stay in memory: a file put in place costs a sync of
// the disk, and the table writes thousands.
std::string& KeptProgram() {
  static std::string kept;
  return kept;
}

class TKeptSink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override {
    text_.clear();
    return true;
  }
  size_t Write(const char* data, size_t size) override {
    text_.append(data, size);
    return size;
  }
  bool Finish(bool keep) override {
    if (keep) KeptProgram() = text_;
    return true;
  }

 private:
  std::string text_;
};

// The controller's program of the job through the machinist's check, as
// its reading says; false when it wrote none to read (31 and 44 refuse a
// change of tools). Programs no reader reads are checked for the mark of an
// unwritten position and their header lines alone.
bool NcMachinistDialects::ExpectMachinistAcceptsRun(int n, const std::vector<TPathRecord>& job) {
  static const std::regex mark("9999\\.99|9999999|393\\.70");
  Settings([n](core::TNcSettings& s) { s.RotaryDiameter = n == 74 || n == 102 ? 50.0f : 0.0f; });
  ShownErrors().clear();
  KeptProgram().clear();
  nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TKeptSink>()); };
  const nc::TNcRunStatus status = nc::WriteNcProgram(WritePath(job), Path("prog.nc"), "prog", true, uint8_t(n));
  nc::NcSinkFactory = nc::MakeNcFileSink;
  const machinist::TLimits asked = LimitsOf(job);
  if (asked.toolChanges > 0 && nc::DialectOf(n)->refusesToolChanges) {
    EXPECT_EQ(status, nc::TNcRunStatus::Failed);
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{6005});
    EXPECT_TRUE(KeptProgram().empty());
    return false;
  }
  EXPECT_EQ(status, nc::TNcRunStatus::Complete) << ::testing::PrintToString(ShownErrors());
  if (status != nc::TNcRunStatus::Complete) return false;
  const std::string program = KeptProgram();
  EXPECT_FALSE(std::regex_search(program, mark)) << program;
  ExpectNoNumberedHeaderLine(program);
  const auto reading = Readings().find(n);
  if (reading == Readings().end()) return true;
  const TReading& r = reading->second;
  machinist::TLimits limits = asked;
  limits.unitsAsked = false;
  limits.spindleSwitched = r.spindleSwitched;
  limits.movesRead = r.movesRead;
  limits.deepest += r.depthSlack;
  if (!r.boxed) limits.box[0] = limits.box[1] = -1e9, limits.box[2] = limits.box[3] = 1e9;
  if (n == 46) {  // the path turned a quarter: x becomes -y, y becomes x
    const double b[4] = {-limits.box[3], limits.box[0], -limits.box[1], limits.box[2]};
    std::copy(std::begin(b), std::end(b), limits.box);
  }
  if (r.family == nullptr) {
    const std::string judged = ForLinuxCnc(n, program);
    const TJudgement j = Judge(judged, {1, 2});
    EXPECT_EQ(j.exitCode, 0) << judged;
    if (j.exitCode == 0) machinist::ExpectMachinistAccepts(judged, j.canon, limits);
  } else {
    const std::string canon = machinist::CanonOf(*r.family, program);
    machinist::ExpectMachinistAccepts("", canon, limits);
    if (HasFailure()) ADD_FAILURE() << program << "\n" << canon;
  }
  return true;
}

// Every controller on the machinist's jobs: a complete program (or, on 31
// and 44, a refused change of tools) that never names the mark of an
// unwritten position; and for the dialects of G-code LinuxCNC reads the
// program, and a machinist's check passes over its moves: no rapid in the
// plane below the retract height, the spindle turning with a speed at every
// cut (also after a change), the retract before a tool change, a stop or the
// spindle stopping, every change naming its tool, no cut deeper than asked,
// the program end.
TEST_F(NcMachinistDialects, EveryControllerOnTheMachinistsJobs) {
  const std::vector<std::vector<TPathRecord>> jobs = MachinistsJobs();
  for (int n = 0; n < core::kControllerCount; ++n) {
    const auto reading = Readings().find(n);
    if (reading != Readings().end() && reading->second.family != nullptr) continue;
    for (size_t k = 0; k < jobs.size(); ++k) {
      SCOPED_TRACE("controller " + std::to_string(n) + ", job " + std::to_string(k));
      ExpectMachinistAcceptsRun(n, jobs[k]);
      if (HasFailure()) return;  // one program to look at
    }
  }
}

// The dialects LinuxCNC does not read, each family through its own reader
// (machinist_readers.hpp), on the same jobs and the same checks; of the
// dialects that write no depth as Z (38, 93, 100, 107, 111) the tool changes.
TEST_F(NcMachinistDialects, EveryOtherDialectOnTheMachinistsJobsThroughItsFamilysReader) {
  const std::vector<std::vector<TPathRecord>> jobs = MachinistsJobs();
  for (const auto& [n, reading] : Readings()) {
    if (reading.family == nullptr) continue;
    for (size_t k = 0; k < jobs.size(); ++k) {
      SCOPED_TRACE("controller " + std::to_string(n) + ", job " + std::to_string(k));
      ExpectMachinistAcceptsRun(n, jobs[k]);
      if (HasFailure()) return;
    }
  }
}

// Every controller in every block-number mode on two tools, arcs in depth
// passes and a bare line first: block numbers change no move, every change
// of tool names its tool (or the path is refused), and no header line
// carries a number.
TEST_F(NcMachinistDialects, EveryControllerInEveryBlockNumberMode) {
  const std::vector<std::vector<TPathRecord>> jobs = MachinistsJobs();
  EXPECT_EQ(Readings().size(), size_t(core::kControllerCount));
  for (const int16_t mode : {1, 2, 3, 4}) {
    Settings([mode](core::TNcSettings& s) { s.BlockNumberMode = mode; });
    for (int n = 0; n < core::kControllerCount; ++n) {
      for (const TJob k : {kCircles, kTwoTools, kBareLine}) {
        SCOPED_TRACE("controller " + std::to_string(n) + ", mode " + std::to_string(mode) + ", job " +
                     std::to_string(size_t(k)));
        ExpectMachinistAcceptsRun(n, jobs[k]);
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace

namespace {

// isel's rotary axis turns by the option's scale: the angle of a length
// around the part is scaled with it (9 and 106).
TEST_F(NcMachinistDialects, IselRotaryWordsFollowTheScaleOption) {
  for (int n : {9, 106}) {
    for (const auto& [factor, word] : {std::pair{1.0f, " A4584"}, std::pair{2.0f, " A9167"}}) {
      const float scale = factor;  // a plain name for the lambda to take
      Settings([&](core::TNcSettings& s) {
        s.RotaryDiameter = 50.0f;
        s.IselRotaryScale = scale;
        s.ControllerOptions[n].RotaryReplacesAxis = 2;
        s.ControllerOptions[n].RotaryLetter = 1;
      });
      ASSERT_EQ(Run(n, OneLine(Tool(1, 0.1f, 12000))), nc::TNcRunStatus::Complete) << n;
      EXPECT_NE(Written().find(word), std::string::npos) << n << " scale " << scale << "\n" << Written();
    }
  }
}

}  // namespace

namespace {

uint8_t (*gTurretAnswer)(core::TNcSettings&) = nullptr;
int gTurretAsked = 0;

// 32 asks for its turret in an interactive run only, and the tool call
// takes the answer: ".0" on a flat part, ".1" turning it, none for the
// "Revolver" mode.
TEST_F(NcMachinistDialects, TheMazakTurretIsAskedInAnInteractiveRunAndShapesTheToolCall) {
  struct TCase {
    const char* name;
    bool automatic;
    float diameter;
    uint8_t (*answer)(core::TNcSettings&);
    int asked;
    const char* call;
  };
  const TCase cases[] = {
      {"automatic: the stored mode", true, 0, [](core::TNcSettings&) -> uint8_t { return 0; }, 0, "T0100.0"},
      {"Esc: the stored mode", false, 0, [](core::TNcSettings&) -> uint8_t { return 3; }, 1, "T0100.0"},
      {"Revolver", false, 0,
       [](core::TNcSettings& s) -> uint8_t {
         s.MazakTurretSetting = 2;
         return 0;
       },
       1, "\nT0100\r\n"},
      {"Integr.4 turning the part", false, 50,
       [](core::TNcSettings& s) -> uint8_t {
         s.MazakTurretSetting = 16;
         return 0;
       },
       1, "T0100.1"},
  };
  uint8_t (*const kept)(core::TNcSettings&) = nc::AskNcMazakTurret;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.name);
    Settings([&](core::TNcSettings& s) { s.RotaryDiameter = k.diameter, s.MazakTurretSetting = 16; });
    gTurretAnswer = k.answer;
    gTurretAsked = 0;
    nc::AskNcMazakTurret = [](core::TNcSettings& s) {
      ++gTurretAsked;
      return gTurretAnswer(s);
    };
    std::remove(Path("prog.nc").c_str());
    const nc::TNcRunStatus status =
        nc::WriteNcProgram(WritePath(OneLine(Tool(1, 0.1f, 12000))), Path("prog.nc"), "prog", k.automatic, 32);
    nc::AskNcMazakTurret = kept;
    ASSERT_EQ(status, nc::TNcRunStatus::Complete);
    EXPECT_EQ(gTurretAsked, k.asked);
    EXPECT_NE(Written().find(k.call), std::string::npos) << Written();
  }
}

}  // namespace
