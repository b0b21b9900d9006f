// Rapid moves and rotary approach lines of the dialects, on run contexts
// that write into memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nc/nc_rapids.hpp"
#include "nc_memory_run.hpp"

namespace {

using nc_test::TMemoryRun;
using TSetUp = std::function<void(nc::TPostProcessorContext&)>;

void CompensationOn(nc::TPostProcessorContext& c) { c.CompensationActive = true; }
void EveryPending(nc::TPostProcessorContext& c) {
  c.CompensationActive = c.CoolantPending = c.HciPending = true;
  c.M15State = 1;
  c.CoolantState = 1;
  c.Settings.NcMindOption = 1;
}

struct TRapidCase {
  int controller;
  TSetUp setUp;
  const char* want;
};

TEST(NcRapids, PlainRapidOfEveryLineForm) {
  const TSetUp none = [](nc::TPostProcessorContext&) {};
  const TRapidCase cases[] = {
      {0, none, "G0 X7 Y8"},
      {1, none, "G00 X7 Y8"},
      {4, none, "R X7 Y8"},
      {5, none, "G0 X7 Y8"},
      {5, CompensationOn, "G40|G0 X7 Y8"},
      {81, CompensationOn, "G40|G00 X7 Y8"},
      {9, none, "FASTABS X7 Y8"},
      {12, [](nc::TPostProcessorContext& c) { c.CoolantPending = c.CompensationActive = true; }, "M36|G0 G40 X7 Y8"},
      {12, none, "G0 X7 Y8"},
      {22, none, "L X7 Y8 R FMAX M"},
      {47, none, "L X7 Y8 R FMAX M"},
      {25, none, "G00 X7 Y8"},
      {98, none, "G00 X7 Y8"},
      {31, [](nc::TPostProcessorContext& c) { c.HciPending = true; }, "HCI|MOV X7 Y8"},
      {31, none, "MOV X7 Y8"},
      {40, none, "G0 Z5|G0 X3 Y4|G0 X7 Y8"},
      {44, none, "PTP { X7 Y8}"},
      {55, none, "G0 X7 Y8"},
      {55, [](nc::TPostProcessorContext& c) { c.Settings.NcMindOption = 1; }, "G0 Z5|G0 X3 Y4|G0 X7 Y8"},
      {68, none, "L X7 Y8 FMAX"},
      {99, none, "L X7 Y8 FMAX"},
      {69, none, "L X7 Y8 F MAX"},
      {93, none, "L X7 Y8 F MAX"},
      {70, none, "L X7 Y8 F5000"},
      {101, [](nc::TPostProcessorContext& c) { c.M15State = 1; }, "M15|G0 X7 Y8"},
      {101, none, "G0 X7 Y8"},  // the start value 255 is no "M14 written"
      {102, none, "G01 X7 Y8 F12000"},
      {103, none, "G01 X7 Y8 F12000"},
      {106, [](nc::TPostProcessorContext& c) { c.CoolantState = 1; }, "COOLANT OFF|FASTABS X7 Y8"},
      {106, [](nc::TPostProcessorContext& c) { c.CoolantState = 0; }, "FASTABS X7 Y8"},
      {111, none, "G0 X7 Y8"},
  };
  for (const TRapidCase& tc : cases) {
    SCOPED_TRACE("controller " + std::to_string(tc.controller));
    TMemoryRun run(tc.controller);
    run.SameTool();
    run.c->CurrentPosition = {11, 3.0f, 4.0f, 0.0f};
    tc.setUp(*run.c);
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X7 Y8"));
    EXPECT_EQ(run.Lines(), tc.want);
    EXPECT_FALSE(run.c->CompensationActive);
    EXPECT_FALSE(run.c->HciPending);
    EXPECT_NE(run.c->M15State, 1);
  }
}

// The rapid settles the switches it writes, and the dialects that
// write the feed word modally write it again after a rapid.
TEST(NcRapids, StateAfterTheRapid) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TMemoryRun run(n);
    run.SameTool();
    run.c->LastFeedWritten = 1.2f;
    run.c->M15State = 255;
    run.c->CurrentPosition = {11, 3.5f, 4.0f, 0.0f};
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X7 Y8"));
    // 70 and 71 position at a feed of 5000: the next cut writes its own.
    const bool resetsFeed = n == 20 || n == 39 || n == 55 || n == 56 || n == 70 || n == 71 || n == 108 || n == 109;
    EXPECT_EQ(run.c->LastFeedWritten, resetsFeed ? 0.0f : 1.2f) << n;
    EXPECT_EQ(run.c->M15State, n == 101 ? 0 : 255) << n;
    if (n == 40) {
      EXPECT_EQ(+run.c->LastOutputPosition.x, 3.5f);  // the position written first is stored
    }
  }
}

// Empty axis words with the tool unchanged: nothing at all, not even the
// lines some dialects write in front of a rapid, and no switch is settled.
TEST(NcRapids, EmptyAxisWordsWriteNothing) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TMemoryRun run(n);
    run.SameTool();
    EveryPending(*run.c);
    run.c->BlockNumberAtRapid = false;
    nc::WriteNcRapidMove(*run.c, nc::TNcText());
    EXPECT_EQ(run.Lines(), "") << n;
    EXPECT_TRUE(run.c->BlockNumberAtRapid) << n;
    EXPECT_TRUE(run.c->CompensationActive && run.c->CoolantPending && run.c->HciPending) << n;
    EXPECT_EQ(run.c->M15State, 1) << n;
  }
}

// In block-number mode 2 the first line of a rapid is numbered, also when
// it is one of the lines in front of the move.
TEST(NcRapids, RapidBlockNumberGoesToItsFirstLine) {
  for (int n : {5, 31, 40}) {
    TMemoryRun run(n);
    run.SameTool();
    run.c->Settings.BlockNumberMode = 2;
    EveryPending(*run.c);
    run.c->BlockNumberAtRapid = false;
    nc::WriteNcRapidMove(*run.c, nc::TNcText(" X7 Y8"));
    const std::string lines = run.Lines();
    EXPECT_EQ(lines.substr(0, 1), "N") << n << ": " << lines;
    EXPECT_EQ(lines.find("|N"), std::string::npos) << n << ": " << lines;
  }
}

TEST(NcRapids, ApproachLineOfARotaryContour) {
  const core::TPathRecord marker{132, 90.0f, 12.5f, 0.0f};
  const TRapidCase cases[] = {
      {0, nullptr, "G0 A90"},
      {1, nullptr, "G00 A90"},
      {42, nullptr, "G00 A90.0"},
      {4, nullptr, "R A90."},
      {5, CompensationOn, "G40|G0 A90"},
      {81, CompensationOn, "G40|G0 A90."},
      {9, nullptr, "FASTABS A90000"},
      {12, [](nc::TPostProcessorContext& c) { c.CoolantPending = c.CompensationActive = true; }, "M36|G0 G40 A90"},
      {22, nullptr, "L A90 R FMAX M"},
      {69, nullptr, "L A90 F MAX"},
      {70, nullptr, "L A90 F5000"},
      {106, [](nc::TPostProcessorContext& c) { c.CoolantState = 1; }, "COOLANT OFF|FASTABS A90000"},
      {25, nullptr, "G0 A90."},
      {31, [](nc::TPostProcessorContext& c) { c.HciPending = true; }, "G0 A90.00"},
  };
  for (const TRapidCase& tc : cases) {
    SCOPED_TRACE("controller " + std::to_string(tc.controller));
    TMemoryRun run(tc.controller);
    if (tc.setUp) tc.setUp(*run.c);
    nc::WriteNcApproach(*run.c, marker);
    EXPECT_EQ(run.Lines(), tc.want);
    EXPECT_FALSE(run.c->CompensationActive);
  }
  TMemoryRun rotary(0);
  rotary.c->RotaryOutput = true;
  nc::WriteNcApproach(*rotary.c, marker);
  EXPECT_EQ(rotary.Lines(), "");
  TMemoryRun ncMind(55);
  ncMind.c->RotaryOutput = true;
  ncMind.c->Settings.NcMindFlag = 1;
  nc::WriteNcApproach(*ncMind.c, marker);
  EXPECT_EQ(ncMind.c->RotaryYOrigin, 12.5f);
}

}  // namespace
