// Feed moves and arcs of single dialects, written on run contexts into
// memory: where the spindle, feed and coolant words of a cut go, and every
// centre form of an arc.
#include <cmath>
#include <functional>
#include <memory>

#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

#include "nc/nc_arc_moves.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_output.hpp"

namespace {

using nc_test::NcRun;
using core::TPathRecord;

// A run of one controller, tool 1 at 12000/min and 1.2 m/min already
// written, coolant done, at (0, 0) and depth 0.2, numbering no blocks.
struct TMoveRun {
  // Looks the dialect up from the controller number, so each run exercises one dialect's own
  // writing rules on top of the factory settings.
  explicit TMoveRun(int controller) {
    c->ControllerType = uint8_t(controller);
    c->Dialect = nc::DialectOf(controller);
    c->Settings = core::DefaultNcSettings();
    c->Settings.BlockNumberMode = 0;
    c->Sink = &sink;
    // The tool table gets kToolTableSize entries before any write, for the writes that look a tool
    // up by number.
    c->ToolTable.resize(size_t(nc::kToolTableSize));
    c->ToolNumber = c->ActiveToolNumber = 1;
    // Tool and active speed are equal, so no spindle word is due; newSpindle raises
    // ToolSpindleSpeed to 15000 and the dialect then writes S15000 or its own spindle block.
    c->ToolSpindleSpeed = c->ActiveSpindleSpeed = 12000.0f;
    // This matches Feed's default of 1.2, so a default feed writes no new feed value; 0.4 m/min
    // differs and comes out as F400 (mm/min).
    c->LastFeedWritten = 1.2f;
    // No coolant word is due; the coolant lambda sets this to true, and dialect 0 then adds M8 to
    // the first feed block.
    c->CoolantPending = false;
    c->ToolCallFlag = false;
    // This is the start of every arc: (0, 0) at depth 0.2. AppendArcEndWords and the path length
    // use it.
    c->LastOutputPosition = {10, 0.0f, 0.0f, 0.2f};
  }
  // The lines written, CR LF as "\n".
  std::string Lines() {
    // Buffered blocks are flushed first, so sink.bytes holds every line the run wrote.
    nc::FlushNcBuffer(*c);
    std::string text = sink.bytes;
    // Each CR LF becomes "\n", searching again from the front each time; for example "G1 X10\r\n"
    // becomes "G1 X10\n". p is assigned in the condition before it is used.
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\n");
    return text;
  }
  // The words follow the dialect's move word as given, so most cases pass a leading space ("
  // X10"). The feed is in m/min.
  void Feed(std::string_view words, float feed = 1.2f) { nc::WriteNcFeedMove(*c, nc::TNcText(words), feed); }
  void Arc(float cx, float cy, float sense, float ex, float ey, float feed = 1.2f) {
    // The kind-19 record carries the centre and the sense; a sense of 0 gives a clockwise arc
    // (G2), and any other value a counter-clockwise one (G3).
    c->ArcCentreRecord = {19, cx, cy, sense};
    // The end keeps depth 0.2, the same as the start, so the arc stays in one plane.
    TPathRecord end{10, ex, ey, 0.2f};
    nc::WriteNcArc(*c, end, feed);
  }
  // The constructor points c->Sink at the sink member below, so everything written through c lands
  // in that TMoveRun's own memory.
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
  nc_test::TMemorySink sink;
};

using NcFeedMoves = NcRun;
using NcArcMoves = NcRun;

// A case holds the controller number, a description for the failure message, the steps to run, and
// the expected text with "\n" line ends.
struct TMoveCase {
  int controller;
  const char* what;
  std::function<void(TMoveRun&)> run;
  std::string lines;
};

// Each case gets a fresh TMoveRun, so spindle, feed or coolant state left by one case never
// reaches the next.
void ExpectCases(const std::vector<TMoveCase>& cases) {
  for (const TMoveCase& k : cases) {
    TMoveRun r(k.controller);
    k.run(r);
    EXPECT_EQ(r.Lines(), k.lines) << k.controller << ": " << k.what;
  }
}

// In the case lambdas, the comma operator runs the steps left to right; for example, "all changed"
// sets the spindle, then coolant, then writes the feed, giving "G1 X10 S15000 F400 M8" on dialect
// 0.
TEST_F(NcFeedMoves, SpindleFeedAndCoolantGoWhereTheDialectWantsThem) {
  const auto newSpindle = [](TMoveRun& r) { r.c->ToolSpindleSpeed = 15000.0f; };
  const auto coolant = [](TMoveRun& r) { r.c->CoolantPending = true; };
  ExpectCases({
      {0, "nothing changed", [](TMoveRun& r) { r.Feed(" X10"); }, "G1 X10\n"},
      {0, "all changed", [&](TMoveRun& r) { newSpindle(r), coolant(r), r.Feed(" X10", 0.4f); },
       "G1 X10 S15000 F400 M8\n"},
      {22, "nothing changed", [](TMoveRun& r) { r.Feed(" X10"); }, "L X10 R F M\n"},
      {22, "a new feed", [](TMoveRun& r) { r.Feed(" X10", 0.4f); }, "L X10 R F400 M\n"},
      {22, "all changed", [&](TMoveRun& r) { newSpindle(r), coolant(r), r.Feed(" X10", 0.4f); },
       "L X10 R F400 M13 S15000\n"},
      {69, "nothing changed", [](TMoveRun& r) { r.Feed(" X10"); }, "L X10\n"},
      {68, "a new speed, twice", [&](TMoveRun& r) { newSpindle(r), r.Feed(" X10"), r.Feed(" Y5"); }, "L X10\nL Y5\n"},
      {99, "a new speed", [&](TMoveRun& r) { newSpindle(r), r.Feed(" X10", 0.4f); }, "L X10 F400\n"},
      {38, "speed and feed changed", [&](TMoveRun& r) { newSpindle(r), coolant(r), r.Feed(" X10", 0.4f); },
       "G1 X10\n"},
      {12, "coolant, then the tool call's first feed",
       [&](TMoveRun& r) { coolant(r), r.c->ToolCallFlag = true, r.Feed(" X10", 0.4f), r.Feed(" Y5", 1.0f); },
       "G0 M36\nG1 X10 G27 F400\nG1 Y5 F1000\n"},
      {31, "SCI once after a rapid", [](TMoveRun& r) { r.Feed(" X10"), r.Feed(" Y5", 0.4f); },
       "SCI\nLIN X10\nFED 400\nLIN Y5\n"},
      {101, "M14, then spindle and feed blocks", [&](TMoveRun& r) { r.Feed(" X10"), newSpindle(r), r.Feed(" Y5", 0.4f); },
       "M14\nG1 X10\nG1 E=P713\nG1 F=P711\nG1 Y5\n"},
      {101, "no M14 while it is in force", [](TMoveRun& r) { r.c->M15State = 1, r.Feed(" X10"); }, "G1 X10\n"},
      {21, "the spindle with its M3", [&](TMoveRun& r) { newSpindle(r), r.Feed(" X10"); }, "G1 X10 S15000 M3\n"},
      {59, "the spindle as a rapid block", [&](TMoveRun& r) { newSpindle(r), r.Feed(" X10"); },
       "G0 E15000 M3\nG1 X10\n"},
      {25, "a station tool is called where it cuts", [](TMoveRun& r) { r.c->ToolNumber = 1002, r.Feed(" X10"); },
       "M38\nG98 P300 D2\nG01 X10\n"},
      {25, "tools up to 1000 are not", [](TMoveRun& r) { r.c->ToolNumber = 1000, r.Feed(" X10"); }, "G01 X10\n"},
      {44, "the robot's position list", [](TMoveRun& r) { r.Feed("X 10"); }, "LIN {X 10}\n"},
      {106, "coolant on before the move", [](TMoveRun& r) { r.Feed(" X10"); }, "COOLANT ON\nMOVEABS X10\n"},
      {0, "empty words change nothing", [&](TMoveRun& r) { newSpindle(r), coolant(r), r.Feed("", 0.4f), r.Feed(" X1"); },
       "G1 X1 S15000 M8\n"},
  });
}

// For controllers 24, 43 and 56, a switched-off coolant leaves CoolantPending set and writes no M
// word at all; with the default setting, the first line written is M8 and the pending flag is
// cleared.
TEST_F(NcFeedMoves, CoolantOffKeepsTheCoolantWordPendingOnTheIselAndFanucDialects) {
  for (int controller : {24, 43, 56}) {
    TMoveRun r(controller);
    r.c->Settings.CoolantOn = 0;
    r.c->CoolantPending = true;
    r.Feed(" X10");
    EXPECT_TRUE(r.c->CoolantPending) << controller;
    const std::string lines = r.Lines();
    EXPECT_EQ(lines.find('M'), std::string::npos) << controller << lines;
    TMoveRun on(controller);
    on.c->CoolantPending = true;
    on.Feed(" X10");
    EXPECT_FALSE(on.c->CoolantPending) << controller;
    // FANUC O-MD blocks end in ";".
    EXPECT_EQ(on.Lines().substr(0, 3), controller == 24 ? "M8;" : "M8\n") << controller;
  }
}

// half(sense) builds a half circle from (0, 0) to (10, 0) around (5, 0).
TEST_F(NcArcMoves, EveryCentreForm) {
  // From (0, 0) unless a case moves the start.
  const auto half = [](float sense) { return [sense](TMoveRun& r) { r.Arc(5, 0, sense, 10, 0); }; };
  // ArcCentreForm 1 writes the centre words before the end word, against form 2's end first.
  const auto form1 = [](TMoveRun& r) { r.c->Settings.ArcCentreForm = 1, r.Arc(5, 0, 0, 10, 0); };
  ExpectCases({
      {0, "form 2: end first, relative", half(0), "G2 X10 I5.0000 J0.0000\n"},
      {0, "form 1: absolute centre first", form1, "G2 I5.0000 J0.0000 X10\n"},
      {0, "a sense of -1 turns counter-clockwise", half(-1), "G3 X10 I5.0000 J0.0000\n"},
      {0, "a full circle has no end words", [](TMoveRun& r) { r.Arc(5, 0, 1, 0, 0); }, "G3 I5.0000 J0.0000\n"},
      {6, "both end words", [](TMoveRun& r) { r.Arc(5, 0, 1, 0, 0); }, "G3 I5.0000 J0.0000 X0 Y0\n"},
      {12, "both end words", [](TMoveRun& r) { r.Arc(5, 0, 1, 0, 0); }, "G3 I5.0000 J0.0000 X0 Y0\n"},
      {22, "centre block, circle with R and the unchanged feed", half(1), "CC X5 Y0\nC X10 Y0 DR+ R F M\n"},
      {22, "a new feed", [](TMoveRun& r) { r.Arc(5, 0, 1, 10, 0, 0.4f); }, "CC X5 Y0\nC X10 Y0 DR+ R F400 M\n"},
      {69, "clockwise", half(0), "CC X5 Y0\nC X10 Y0 DR-\n"},
      {44, "counter-clockwise through (5, -5)", half(1), "CIRC {X 5, Y -5},{X 10, Y 0}\n"},
      {44, "clockwise through (5, 5)", half(0), "CIRC {X 5, Y 5},{X 10, Y 0}\n"},
      {80, "centres in inches", [](TMoveRun& r) { r.Arc(25.4f, 50.8f, 1, 50.8f, 50.8f); },
       "G3 I1.0000 J2.0000 X2 Y2\n"},
      {11, "I of -x, K of y after the end", [](TMoveRun& r) { r.Arc(3, 4, 1, 6, 8); }, "G3 X-6 Z8 I-3 K4\n"},
      {14, "centre words behind their end words", [](TMoveRun& r) { r.Arc(3, 4, 1, 6, 8); },
       "G3 X6 I3 Y8 J4\n"},
      {74, "K and J as absolute values", [](TMoveRun& r) { r.Arc(3, 4, 1, 6, 8); }, "G3 K=AC(3) J=AC(-4) Z6 Y-8\n"},
      {75, "I and J as absolute values", [](TMoveRun& r) { r.Arc(3, 4, 1, 6, 8); }, "G3 I=AC(3) J=AC(4) X6 Y8\n"},
      {20, "three decimals at most", [](TMoveRun& r) { r.Arc(2.5f, 0.125f, 1, 5, 0); }, "G3 I2.5 J0.125 X5\n"},
      {9, "a new feed as a block first", [](TMoveRun& r) { r.Arc(5, 0, 0, 10, 0, 0.4f); },
       "VEL 6667\nCWABS I5000 J0 X10000\n"},
      {31, "SCI, each end word with its centre, and the depth",
       [](TMoveRun& r) { r.Arc(5, 0, 1, 10, 0); }, "SCI\nCIL X10.00 5.00 Y0.00 0.00 Z0.20\n"},
      {101, "M14 before the arc", half(1), "M14\nG3 I5.0000 J0.0000 X10\n"},
      {38, "no feed word", [](TMoveRun& r) { r.Arc(5, 0, 1, 10, 0, 0.4f); }, "G3 X10. I5. J0.\n"},
  });
}

// A circle whose radius at the start or at the end is below one output
// step (0.001 mm) is none: a straight cut. Radii on and around the step.
TEST_F(NcArcMoves, ARadiusBelowOneStepIsAStraightCut) {
  // With y always 0 and the start at 0, the start radius is cx and the end radius is ex - cx; the
  // arc is kept only when both reach 0.001.
  const struct {
    float cx, ex;
    const char* want;
  } cases[] = {
      {0.001f, 0.002f, "G2 X0.002 I0.0010 J0.0000\n"},
      {0.0009999f, 0.002f, "G1 X0.002\n"},
      {0.0010001f, 0.002f, "G1 X0.002\n"},  // the end lies 0.0009999 from the centre
      {1.0f, 1.00094f, "G1 X1.001\n"},  // the end as written: 1.0009, 0.0009 from the centre
      {1.0f, 1.0009999f, "G2 X1.001 I1.0000 J0.0000\n"},  // written as 1.001
      {5.0f, 10.0f, "G2 X10 I5.0000 J0.0000\n"},
  };
  // Every case runs on dialect 0 from a fresh run, with sense 0 (clockwise, G2).
  for (const auto& tc : cases) {
    TMoveRun r(0);
    r.Arc(tc.cx, 0, 0, tc.ex, 0);
    EXPECT_EQ(r.Lines(), tc.want) << tc.cx << " " << tc.ex;
  }
}

// The end is rounded to the arc resolution, halves to even, and a value
// that rounds to zero keeps its sign, as nearbyint rounds it.
TEST_F(NcArcMoves, ArcEndsRoundAsNearbyint) {
  // A fixed seed makes the pseudo-random values the same on every run.
  uint32_t seed = 99;
  TMoveRun fine(0), coarse(1);  // 10000 and 1000 steps per millimetre
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // seed >> 8 keeps 24 bits; subtracting 2^23 and dividing by 2^23 gives a value in [-1, 1),
    // which is then scaled by 10^(i % 9 - 5), from 1e-5 up to 1e3.
    const float v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * std::pow(10.0f, float(i % 9 - 5));
    for (TMoveRun* run : {&fine, &coarse}) {
      TMoveRun& r = *run;
      // This is the number of steps per millimetre: 10000 on dialect 0 and 1000 on dialect 1.
      const double steps = r.c->Dialect->arcResolution;
      TPathRecord end{10, v, -v, 0.2f};
      nc::TNcText words;
      // The last position is set far from every v, so each end lies away from it.
      r.c->LastOutputPosition = {10, 1e6f, 1e6f, 0.2f};
      nc::AppendArcEndWords(*r.c, end, words);
      // The expectation is computed in double; under the default rounding mode, halves go to even
      // (2.5 becomes 2, 3.5 becomes 4), and -0.4 becomes -0.0.
      const float x = float(std::nearbyint(double(v) * steps) / steps);
      const float y = float(std::nearbyint(-double(v) * steps) / steps);
      const float ex = end.x, ey = end.y;  // copies: no reference to a packed field
      // The sign is compared on its own because EXPECT_EQ counts -0.0 and +0.0 as equal.
      EXPECT_EQ(std::signbit(ex), std::signbit(x)) << v;
      EXPECT_EQ(std::signbit(ey), std::signbit(y)) << v;
      EXPECT_EQ(ex, x) << v;
      EXPECT_EQ(ey, y) << v;
    }
  }
}

// A full circle of radius 5 adds 2·π·5 ≈ 31.416 to the length. After the length is reset to 0, a
// half circle adds π·5 ≈ 15.708.
TEST_F(NcArcMoves, AFullCircleAddsItsCircumferenceToTheToolLength) {
  TMoveRun r(0);
  r.Arc(5, 0, 0, 0, 0);
  EXPECT_NEAR(r.c->ToolPathLength, 2.0 * M_PI * 5.0, 1e-4);
  r.c->ToolPathLength = 0.0;
  r.Arc(5, 0, 1, 10, 0);
  EXPECT_NEAR(r.c->ToolPathLength, M_PI * 5.0, 1e-4);
}

}  // namespace
