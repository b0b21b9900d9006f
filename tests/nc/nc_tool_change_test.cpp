// The tool-change sequences of the dialects, on run contexts that write
// into memory: tool 1 in use, the path asks for tool 2 at 120 rpm, safe
// height 5, coolant on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "nc/nc_infeed.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_rapids.hpp"
#include "nc/nc_tool_change.hpp"
#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

namespace {

using nc_test::NcRun;
using nc_test::TMemoryRun;
using TSetUp = std::function<void(TMemoryRun&)>;

void ChangeWordM6(core::TNcControllerOptions& o) { o.ToolChangeWord = 1; }
void ChangeWordByName(core::TNcControllerOptions& o) { o.ToolChangeWord = 2; }
void ChangeWordM00(core::TNcControllerOptions& o) { o.ToolChangeWord = 4; }
void Rotary(TMemoryRun& r) {
  r.c->RotaryOutput = true;
  r.c->Settings.StartY = 2.0f;
}

struct TChangeCase {
  int controller;
  TSetUp setUp;
  const char* axes;
  const char* want;
};

// The sequences that differ most from controller 0's, and their edge cases.
TEST(NcToolChange, SequencesByTheirLines) {
  const TSetUp none = [](TMemoryRun&) {};
  const TChangeCase cases[] = {
      {0, none, " X3 Y4", "G0 Z5|T2|S120 M3|G0 X3 Y4"},
      {0, [](TMemoryRun& r) { r.Options(0, ChangeWordM6); }, "", "G0 Z5|T2 M6|S120 M3|G0"},
      {1, none, "", "G00 Z5|T2 G17S120 M06|G00 G40 G90"},
      {1, Rotary, "", "G00 Z5|T2 G17S120 M06|G00 G40 G90 Y2"},
      {41, none, "", "G0 Z5|T2 S120 M6|G0 M3"},
      {2, none, "", "G0 Z5|T2|S120|G0 X3 Y4|G1 F850"},
      {78, Rotary, "", "G0 Z5|T2|S120|G0 X3 Y2|G0 X3 A4|G1 F850"},
      {10, [](TMemoryRun& r) { r.Options(10, ChangeWordM6); }, " X3", "G0 Z5|T2 S120 M3|G0 X3"},
      {19, [](TMemoryRun& r) { r.Options(19, ChangeWordM6); }, " X3", "G0 Z5|M6 T2|M101 T2|G56|S120|G0 X3"},
      {24, none, " X3", "G0 Z5|M5|M9|G49 M6 T2|G43 H2 Z5|M8|S120 M3|G0 X3 Y4 Z-1.5"},
      {27, [](TMemoryRun& r) { r.Options(27, ChangeWordM00); }, " X3",
       "G0 Z5.|M5|M9|M00|T2|G43 H2 Z5.|S120 M3|G0 X3. Y4. Z-1.5"},
      {42, [](TMemoryRun& r) { r.c->ToolNumber = 5; }, " X3",
       "G00 G91 G30Z0|M09|G30X0Y0|G00 Z5.0 M05|M01|T05 M06|G90 G54|G00 X3.0 Y4.0 Z-1.5 S120 M03|G43 H05 Z5.0|M08"},
      {42, [](TMemoryRun& r) { r.c->ToolNumber = 12; }, " X3",
       "G00 G91 G30Z0|M09|G30X0Y0|G00 Z5.0 M05|M01|T12 M06|G90 G54|G00 X3.0 Y4.0 Z-1.5 S120 M03|G43 H12 Z5.0|M08"},
      {24, [](TMemoryRun& r) { r.c->ToolNumber = 5; }, " X3",
       "G0 Z5|M5|M9|G49 M6 T5|G43 H5 Z5|M8|S120 M3|G0 X3 Y4 Z-1.5"},
      {43, none, " X3", "G0 Z5.|M9|T2 M6|M3 S120|H2 Z5.|E1 G0 X3. Y4. Z-1.5|M8"},
      {25, [](TMemoryRun& r) { r.Options(25, ChangeWordByName); }, " X3",
       "G00 Z-5.|G00 CFraeser|G97 S120|G0 X3"},
      {81, [](TMemoryRun& r) { r.Options(81, ChangeWordByName); r.c->ToolName = "   "; }, " X3", "G00 Z-5.|G00 C|G97 S120|G0 X3"},
      {25, [](TMemoryRun& r) { r.c->ToolNumber = 1003; }, " X3", "G0 X3"},
      {9, [](TMemoryRun& r) { r.c->LastOutputPosition.z = -5.009f; }, " X3",
       "GETTOOL 2|SPINDLE CW RPM120 TIME2000|FASTABS X3000 Y4000|FASTABS Z-1500"},
      {9, [](TMemoryRun& r) { r.c->LastOutputPosition.z = -4.98f; }, " X3",
       "FASTABS Z5000|GETTOOL 2|SPINDLE CW RPM120 TIME2000|FASTABS X3000 Y4000|FASTABS Z-1500"},
      {106, [](TMemoryRun& r) { r.c->LastOutputPosition.z = -5.0f; }, " X3",
       "COOLANT OFF|GETTOOL 2|SPINDLE CW RPM120 TIME2000|FASTABS X3000 Y4000|FASTABS Z-1500|COOLANT ON"},
      {39, none, "", "G0 Z5|M05|M09|N2 T2 M6|M114|P2000=120 M03|G4 X2|G0 X0 Y0 C0|G0 Z5 B0|M8"},
      {39, [](TMemoryRun& r) { r.c->LastOutputPosition.z = -5.0005f; }, " X3",
       "M05|M09|N2 T2 M6|M114|P2000=120 M03|G4 X2|G0 X0 Y0 C0|G0 Z5 B0|G0 X3|M8"},
      {108, none, "", "G0 Z5|M05|M09|T2 M6|E120 M3|G0 X0 Y0|G0 Z5 B0|M8"},
      {109, none, "", "G0 Z5|M05|M09|T2 M6|E120 M3|G0 X0 Y0|G0 Z5 B0|M8"},
      {99, [](TMemoryRun& r) { Rotary(r); r.c->ReplacedAxis = 2; }, " X3",
       "L Z5 FMAX|TOOL CALL 2 Z S120|M3|M8|L Y0 FMAX|L X3 A4 FMAX|L X3 FMAX"},
      {99, [](TMemoryRun& r) { Rotary(r); r.c->ReplacedAxis = 3; }, " X3",
       "L Z5 FMAX|TOOL CALL 2 Z S120|M3|M8|L X0 Y0 FMAX|L X3 Y4 FMAX|L X3 FMAX"},
      {22, Rotary, " X3", "L Z5 R FMAX M|TOOL CALL 2 Z S120|L R F M06|L Y2 X3 R FMAX M"},
      {47, Rotary, " X3", "L Z5 R FMAX M|TOOL DEF 2 L0 R0|TOOL CALL 2 W S120|L R F M06|L Y2 X3 R FMAX M03"},
      {54, Rotary, " X3", "L Z5 R FMAX M|TOOL CALL 2 Z S120|L Y2 X3 R FMAX M03"},
      {32, [](TMemoryRun& r) { r.c->MazakRotary = true; r.c->Settings.RotaryDiameter = -40.0f; }, " Y3",
       "G0 X5.|M212|G50 W0. H0. U0.|G0 C0.|G28 U0.|G28 W0.|T0200 S120 M203|G50 W0. H0. U-40.|G0 C0.|G0 X5.|G0 Y3"},
      {73, [](TMemoryRun& r) { r.Options(73, [](core::TNcControllerOptions& o) { o.ToolChangeWord = 3; }); }, " X3",
       "L Z5 F MAX|TOOL CALL 2 W S120|L X3 Y4 M13|L X3 F MAX M03"},
      {44, none, " X3", "PTP { X3}"},
  };
  for (const TChangeCase& tc : cases) {
    SCOPED_TRACE("controller " + std::to_string(tc.controller));
    TMemoryRun run(tc.controller);
    run.c->CurrentPosition = {11, 3.0f, 4.0f, 1.5f};
    tc.setUp(run);
    nc::WriteNcRapidMove(*run.c, nc::TNcText(tc.axes));
    EXPECT_EQ(run.Lines(), tc.want);
  }
}

// Controller 10: the first tool change of a run has no tool-change word.
TEST(NcToolChange, UnknownPiecesAreFound) {
  EXPECT_EQ(nc::UnknownToolChangePiece("G0 Z{safe}\n{?cool}{C}\n{:}M9"), "");
  EXPECT_EQ(nc::UnknownToolChangePiece("G0 Z{safe}\n{?!coolant}{C}"), "coolant");
  EXPECT_EQ(nc::UnknownToolChangePiece("{T}{M66}"), "M66");
  EXPECT_EQ(nc::UnknownToolChangePiece("{T"), "{T");
}

TEST(NcToolChange, DigmaWritesTheChangeWordFromTheSecondChange) {
  TMemoryRun run(10);
  run.Options(10, ChangeWordM6);
  nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
  EXPECT_EQ(run.Lines(), "G0 Z5|T2 S120 M3|G0 X3");
  run.c->ToolNumber = 3;
  nc::WriteNcRapidMove(*run.c, nc::TNcText(" X4"));
  EXPECT_EQ(run.Lines(), "G0 Z5|M6|T3 S120 M3|G0 X4");
}

// MultiCam's stations (tools above 1000) are no spindle tools: the speed is
// taken over, the tool never, so every rapid of the station is the plain one.
TEST(NcToolChange, MultiCamStationKeepsThePlainRapid) {
  TMemoryRun run(25);
  run.c->ToolNumber = 1003;
  for (const char* axes : {" X3", " X4"}) {
    nc::WriteNcRapidMove(*run.c, nc::TNcText(axes));
    EXPECT_EQ(run.Lines(), std::string("G0") + axes);
  }
  EXPECT_EQ(run.c->ActiveToolNumber, 1);
  EXPECT_EQ(run.c->ActiveSpindleSpeed, 120.0f);
}

// Controller 102 leaves out the unload lines at the first change only.
TEST(NcToolChange, SpinnerUnloadsFromTheSecondChange) {
  for (int n : {102, 103}) {
    TMemoryRun run(n);
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
    const std::string first = run.Lines();
    run.c->ToolNumber = 3;
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
    const std::string later = run.Lines();
    EXPECT_EQ(std::count(first.begin(), first.end(), '|') + 1, 6) << n << ": " << first;
    EXPECT_EQ(std::count(later.begin(), later.end(), '|') + 1, 13) << n << ": " << later;
    EXPECT_EQ(later.substr(later.size() - first.size() + 5), first.substr(5)) << n;  // T0303 for T0202
  }
}

// Where a sequence writes the start point itself it holds the whole point,
// Z included, as the last written position.
TEST(NcToolChange, StartWithItsDepthIsHeldAsWritten) {
  for (int n : {24, 27, 42, 43, 9, 106}) {
    TMemoryRun run(n);
    run.c->CurrentPosition = {11, 3.0f, 4.0f, 1.5f};
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
    const core::TPathRecord last = run.c->LastOutputPosition;
    EXPECT_EQ(+last.x, 3.0f) << n;
    EXPECT_EQ(+last.y, 4.0f) << n;
    EXPECT_EQ(+last.z, 1.5f) << n;
  }
}

// The robot (44), without adoption, writes its sequence at every rapid
// while the tool numbers differ; all others change once, and the next rapid
// is plain. Every sequence takes the pieces it names: no brace is left over.
TEST(NcToolChange, OneChangePerToolAndEveryPieceKnown) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TMemoryRun run(n);
    run.c->CurrentPosition = {11, 3.0f, 4.0f, 1.5f};
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
    const std::string change = run.Lines();
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X5"));
    const std::string next = run.Lines();
    const bool repeats = n == 44;
    EXPECT_EQ(run.c->ActiveToolNumber, repeats ? 1 : 2) << n;
    if (!repeats) {
      const std::string plain = std::string(run.c->Dialect->rapidWord) + " X5" + std::string(run.c->Dialect->rapidSuffix);
      EXPECT_EQ(next.substr(next.size() - plain.size()), plain) << n;
    }
    EXPECT_EQ(nc::UnknownToolChangePiece(run.c->Dialect->toolChangeSequence), "") << n;
    if (n != 44) {
      EXPECT_EQ(change.find_first_of("{}"), std::string::npos) << n << ": " << change;
    }
  }
}

// The coolant and feed marks: the coolant stays pending where no coolant
// word follows the mark, the feed word is written again where marked.
TEST(NcToolChange, CoolantAndFeedMarks) {
  const struct {
    int controller;
    bool pending;
    bool feedAgain;
  } cases[] = {
      {0, true, false},  {21, false, false}, {1, true, true},    {99, true, true},  {73, false, true},
      {38, false, false}, {29, false, false}, {56, false, true}, {102, false, false}, {24, false, false},
  };
  for (const auto& tc : cases) {
    TMemoryRun run(tc.controller);
    run.c->LastFeedWritten = 1.2f;
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3"));
    EXPECT_EQ(run.c->CoolantPending, tc.pending) << tc.controller;
    EXPECT_EQ(run.c->LastFeedWritten, tc.feedAgain ? 0.0f : 1.2f) << tc.controller;
  }
}

// After a tool change on the dialects whose sequences wrote no move to the
// next contour (or nothing at all), the first cut starts at the new
// contour's start and the rapids of the new tool reach the program.
TEST(NcToolChange, FirstCutOfTheNewToolStartsAtItsContour) {
  for (int n : {23, 36, 21, 33, 34, 35, 45, 51, 52, 104, 32, 93}) {
    SCOPED_TRACE("controller " + std::to_string(n));
    TMemoryRun run(n);
    nc::TPostProcessorContext& c = *run.c;
    c.RetractHeight = 0.5f;
    c.LastOutputPosition = {10, 1.0f, 1.0f, -0.5f};  // the old tool is up at its retract height
    c.SurfaceZ = 0.0f, c.XyFeed = 1.2f, c.ZFeed = 0.4f;
    const auto contour = [&](float x, float y) {
      c.CurrentPosition = {11, x, y, -0.5f};
      c.ToolLifted = true;
      nc::WriteNcInfeed(c, 0.3f);
      core::TPathRecord cut{10, x + 5.0f, y, 0.3f};
      nc::EmitFeedMove(c, cut, c.RotaryValues, c.XyFeed);
    };
    contour(30.0f, 40.0f);
    contour(50.0f, 60.0f);
    const std::string out = run.Lines();
    size_t from = 0;
    for (const auto& [x, y] : {std::pair{30.0f, 40.0f}, std::pair{50.0f, 60.0f}}) {
      const size_t xAt = out.find(nc::NcXWord(c, x).Str(), from);
      const size_t yAt = out.find(nc::NcYWord(c, y).Str(), from);
      const size_t cutAt = out.find(nc::NcXWord(c, x + 5.0f).Str(), from);
      ASSERT_NE(xAt, std::string::npos) << out;
      ASSERT_NE(yAt, std::string::npos) << out;
      EXPECT_LT(xAt, cutAt) << out;
      EXPECT_LT(yAt, cutAt) << out;
      from = cutAt + 1;
    }
    EXPECT_EQ(c.ActiveToolNumber, 2);
  }
}

// LinuxCNC's interpreter takes the tool changes of the dialects written
// for ISO controls it can read, selects tool 2 and ends the sequence at
// the contour start, above the work.
TEST_F(NcRun, IsoToolChangesAreAcceptedByLinuxCnc) {
  for (int n : {0, 3, 8, 13, 15, 16, 21, 24, 26, 27, 37, 46, 49, 56, 62, 65, 67, 76, 85, 86, 90, 94, 111}) {
    SCOPED_TRACE("controller " + std::to_string(n));
    TMemoryRun run(n);
    run.c->ToolsChange = true;
    run.c->CurrentPosition = {11, 3.0f, 4.0f, -0.5f};
    run.c->LastOutputPosition = {11, 1.0f, 1.0f, -0.5f};
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X3 Y4"));
    std::string program = "G21 G90 G17 G40 G49 G80\nT1 M6\nG43 H1\nG0 Z5\nG0 X1 Y1\n";
    for (char ch : run.Lines()) program += ch == '|' ? '\n' : ch;
    program += "\nM2\n";
    const nc_test::TJudgement j = Judge(program, {1, 2});
    ASSERT_EQ(j.exitCode, 0) << program;
    EXPECT_NE(j.canon.find("SELECT_TOOL(2)"), std::string::npos) << j.canon;
    std::vector<nc_test::TCanonMove> moves = nc_test::ParseCanon(j.canon);
    ASSERT_FALSE(moves.empty());
    const nc_test::TCanonMove& last = moves.back();
    EXPECT_EQ(last.kind, "STRAIGHT_TRAVERSE") << program;
    EXPECT_NEAR(last.args[0], 3.0, 1e-6) << program;
    EXPECT_NEAR(last.args[1], 4.0, 1e-6) << program;
    EXPECT_GE(last.args[2], 0.0) << program;
  }
}

}  // namespace
