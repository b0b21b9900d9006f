// The tool, spindle, feed and coolant words of every dialect and the lines
// built like them, on run contexts that write into memory.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"
#include "core/system_helpers.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "platform/backend.hpp"
#include "platform/script.hpp"
#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

namespace {

using nc_test::NcRun;

// A run of one controller with the factory settings, numbering no blocks.
struct TWordRun {
  // Builds a context for one controller with its dialect and the default settings. Block numbering
  // mode 0 keeps line numbers out of the output. Sink points at this object's own sink, so output
  // lands in memory. The tool table is sized to kToolTableSize so the tests can index ToolTable
  // directly.
  explicit TWordRun(int controller) {
    c->ControllerType = uint8_t(controller);
    c->Dialect = nc::DialectOf(controller);
    c->Settings = core::DefaultNcSettings();
    c->Settings.BlockNumberMode = 0;
    c->Sink = &sink;
    c->ToolTable.resize(size_t(nc::kToolTableSize));
  }
  // The context buffers its lines, so the buffer is flushed first; without the flush, the last
  // lines would be missing from sink.bytes.
  std::string Output() {
    nc::FlushNcBuffer(*c);
    return sink.bytes;
  }
  // Copies the options of this run's own controller, lets the callback change the copy and writes
  // it back. Fields the callback leaves alone keep their current values.
  void Options(void (*change)(core::TNcControllerOptions&)) {
    core::TNcControllerOptions o = c->Settings.ControllerOptions[c->ControllerType];
    change(o);
    c->Settings.ControllerOptions[c->ControllerType] = o;
  }
  // The word is built from the context, so ActiveToolNumber is set first; the same pattern holds
  // for the spindle, feed and coolant helpers below.
  std::string Tool(int32_t number) {
    c->ActiveToolNumber = number;
    return nc::NcToolCallWord(*c).Str();
  }
  std::string Spindle(float speed) {
    c->ActiveSpindleSpeed = speed;
    return nc::NcSpindleWord(*c).Str();
  }
  std::string Feed(float feed) {
    c->LastFeedWritten = feed;
    return nc::NcFeedWord(*c).Str();
  }
  std::string Coolant(bool on) {
    c->Settings.CoolantOn = on ? 1 : 0;
    return nc::NcCoolantWord(*c).Str();
  }
  // c is created before the constructor body runs, which stores the address of sink in c->Sink;
  // both live and die with this object.
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
  nc_test::TMemorySink sink;
};

// A function-local static is used because the observer is a captureless lambda that cannot capture
// a test member; Expect clears it for each step.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

// The NC fixture's headless screen and German texts; every message box is
// noted, and the script answers as many as the test expects.
class NcWordWarnings : public NcRun {
 protected:
  // The script holds one "answer ok" per expected box, so Exhausted() tells whether exactly that
  // many boxes were answered. Shown is cleared before the observer is installed, so only boxes
  // from this step are counted.
  void Expect(int boxes) {
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer ok\n";
    Start(script);
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  // The observer is removed before the base teardown so later tests do not write into Shown.
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    NcRun::TearDown();
  }
};

TEST(NcWords, ToolCallsOfEveryGroup) {
  const struct {
    int controller;
    int32_t tool;
    const char* want;
  } cases[] = {
      {0, 7, "T7"},           {1, 12, "T12"},          {111, 3, "T3"},          {42, 7, "T07"},
      {42, 12, "T12"},        {74, 7, "T07"},          {75, 7, "T07"},          {87, 7, "T07"},
      {102, 7, "T0707"},      {103, 7, "T0707"},       {103, 12, "T1212"},      {6, 1005, "TT5"},
      {6, 999, "T999"},       {9, 3, "GETTOOL 3"},     {106, 3, "GETTOOL 3"},   {18, 4, "T4 D4"},
      {22, 5, "TOOL CALL 5 Z"}, {105, 5, "TOOL CALL 5 Z"}, {47, 5, "TOOL CALL 5 W"}, {93, 5, "TOOL CALL 5 W"},
      {23, 5, ""},            {44, 5, ""},             {104, 5, ""},            {40, 5, "TT=5"},
      {60, 5, "(Werkzeug: T5)"}, {80, 5, "G0 C5"},    {81, 5, "G00 T5"},       {98, 5, "G17 T5"},
      {2, 5, "T5"},           {78, 5, "T5"},           {12, 5, "T5"},
  };
  // ToolPathLength starts at 12 and BlockNumberAtToolCall at false, so each case shows that a tool
  // call sets the flag and zeroes the length, even where the word itself is empty.
  for (const auto& tc : cases) {
    TWordRun run(tc.controller);
    run.c->ToolPathLength = 12.0;
    run.c->BlockNumberAtToolCall = false;
    EXPECT_EQ(run.Tool(tc.tool), tc.want) << "controller " << tc.controller << ", tool " << tc.tool;
    EXPECT_TRUE(run.c->BlockNumberAtToolCall);
    EXPECT_EQ(run.c->ToolPathLength, 0.0);
  }
}

TEST(NcWords, ToolCallFlagOnlyForAllenBradley) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TWordRun run(n);
    run.c->ToolCallFlag = false;
    // Giving every run a name keeps the by-name dialects from taking the unnamed-tool warning
    // path, which would need a box answer.
    run.c->ToolName = "V";  // the dialects that call by name have one
    run.Tool(5);
    EXPECT_EQ(run.c->ToolCallFlag, n == 12) << n;
  }
}

// The first KÖRNER's options ask for "T0": both KÖRNER dialects follow.
TEST(NcWords, KoernerCallsToolZeroWhenItsOptionsSaySo) {
  // Only controller 2's options are changed, yet controller 78 also writes "T0", so 78 reads
  // controller 2's option slot.
  for (int n : {2, 78}) {
    TWordRun run(n);
    core::TNcControllerOptions o = run.c->Settings.ControllerOptions[2];
    o.ToolChangeWord = 2;
    run.c->Settings.ControllerOptions[2] = o;
    EXPECT_EQ(run.Tool(5), "T0") << n;
  }
}

// The calls run in order on one context. Station 1003 first gives M38 and the station line, a
// repeat of it gives nothing, and station 1004 gives only the station line. Going back to tool 4
// adds M48. Afterwards LastToolCall is 0, and 1000 is still a plain tool.
TEST(NcWords, MultiCamStations) {
  TWordRun run(25);
  EXPECT_EQ(run.Tool(2), "G00 T2");
  EXPECT_EQ(run.Tool(1003), "M38\r\nG98 P300 D3");
  EXPECT_EQ(run.Tool(1003), "");
  EXPECT_EQ(run.Tool(1004), "\r\nG98 P300 D4");
  EXPECT_EQ(run.Tool(4), "M48\r\nG00 T4");
  EXPECT_EQ(run.c->LastToolCall, 0);
  EXPECT_EQ(run.Tool(1000), "G00 T1000");
}

TEST(NcWords, MazakTurretForms) {
  const struct {
    uint8_t mode;
    int32_t tool;
    const char* want;
  } cases[] = {
      {16, 5, "T0500.0"},    // the factory's mode
      {0, 5, "T0500"},       {32, 5, "T0500.1"},     {48, 5, "T0500"},  // bits 4-5 = 3: no suffix
      {4, 5, "T0505"},       {2, 5, "T0500"},        {3, 5, "T0500"},   // bits 0-1 = 3: two digits
      {1, 5, "T005000"},     {5, 5, "T005005"},      {5, 300, "T300000"}, {21, 12, "T012012.0"},
      {4, 123, "T123123"},
  };
  // For example, mode 21 is 16 + 4 + 1: it joins the ".0" suffix of 16, the repeated number of 4
  // and the three-digit form of 1, so tool 12 becomes T012012.0.
  for (const auto& tc : cases) {
    TWordRun run(32);
    run.c->MazakTurretMode = tc.mode;
    EXPECT_EQ(run.Tool(tc.tool), tc.want) << "mode " << int(tc.mode) << ", tool " << tc.tool;
  }
}

// From ToolIndex 0 the word names the next table entry (8). From the last index 2 it wraps to the
// first entry (3) and also sets BlockNumberAtToolCall. Controller 0 gives no word.
TEST(NcWords, NextToolOnlyForKitamura) {
  TWordRun run(61);
  const int16_t tools[] = {3, 8, 11};
  for (size_t i = 0; i < 3; ++i) run.c->ToolTable[i].ToolNumber = tools[i];
  run.c->ToolCount = 3;
  run.c->ToolIndex = 0;
  EXPECT_EQ(nc::NextToolWord(*run.c).Str(), "T8");
  run.c->ToolIndex = 2;
  run.c->BlockNumberAtToolCall = false;
  EXPECT_EQ(nc::NextToolWord(*run.c).Str(), "T3");
  EXPECT_TRUE(run.c->BlockNumberAtToolCall);
  TWordRun other(0);
  EXPECT_EQ(nc::NextToolWord(*other.c).Str(), "");
}

// A name is quoted with its trailing spaces removed, and no box is shown. Without a name,
// "Werkzeug" plus the number is used, and only the first unnamed call shows a box; tool 6 adds
// none.
TEST_F(NcWordWarnings, SiemensCallsByNameAndWarnsOnceForAToolWithout) {
  for (int n : {36, 51}) {
    Expect(0);
    TWordRun named(n);
    named.c->ToolName = "V-Stichel 30  ";
    EXPECT_EQ(named.Tool(5), "T=\"V-Stichel 30\"");
    EXPECT_TRUE(Shown().empty());
    Expect(1);
    TWordRun run(n);
    EXPECT_EQ(run.Tool(5), "T=\"Werkzeug5\"");
    EXPECT_EQ(run.Tool(6), "T=\"Werkzeug6\"");
    ASSERT_EQ(Shown().size(), 1u) << n;
    EXPECT_EQ(Shown()[0], "Werkzeugname= Werkzeug5\r\nWerkzeug ohne Namen!");
    EXPECT_TRUE(platform::Host().Script()->Exhausted());
  }
}

TEST(NcWords, SpindleZeroIsEmptyEverywhere) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TWordRun run(n);
    EXPECT_EQ(run.Spindle(0.0f), "") << n;
  }
}

// kept is ActiveSpindleSpeed after the call, where the word may have clamped it. Controller 0 caps
// at 100000. Controller 4 writes a step of 540 rpm (27000 gives 50) and caps at 54000, which is
// 100. Controller 48 raises 1000 to 4800 (U2) and lowers 90000 to 60000 (U25).
TEST(NcWords, SpindleWordsOfEveryGroup) {
  const struct {
    int controller;
    float speed;
    const char* want;
    float kept;
  } cases[] = {
      {0, 12000.0f, "S12000", 12000.0f},
      {0, 200000.0f, "S100000", 100000.0f},
      {6, 1200.4f, " S1200", 1200.4f},
      {19, 1200.0f, " S1200", 1200.0f},
      {4, 27000.0f, " S50", 27000.0f},
      {4, 60000.0f, " S100", 54000.0f},
      {48, 24000.0f, "U10", 24000.0f},
      {48, 1000.0f, "U2", 4800.0f},
      {48, 90000.0f, "U25", 60000.0f},
      {9, 1200.0f, " SPINDLE CW RPM1200 TIME2000", 1200.0f},
      {20, 1200.0f, " P2000=1200", 1200.0f},
      {88, 1200.0f, " P2000=1200", 1200.0f},
      {23, 1200.0f, "", 1200.0f},
      {44, 1200.0f, "", 1200.0f},
      {25, 1200.5f, "S1200", 1200.5f},  // halves to even
      {110, 1201.5f, "S1202", 1201.5f},
      {31, 1200.0f, "SEV VV99 1200\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500", 1200.0f},
      {37, 1200.0f, "S1200", 1200.0f},
      {59, 1200.0f, " E1200", 1200.0f},
      {109, 1200.0f, " E1200", 1200.0f},
      {74, 1200.0f, "S2=1200", 1200.0f},
      {76, 1200.0f, "M3 S1200", 1200.0f},
      {87, 1200.0f, "S+1200", 1200.0f},
      {98, 1200.0f, "S+1200", 1200.0f},
      {101, 1200.0f, " E=P713", 1200.0f},
      {107, 1200.0f, "S0", 1200.0f},
      {111, 1200.0f, "S0", 1200.0f},
      {80, 1200.0f, "S1200", 1200.0f},
  };
  for (const auto& tc : cases) {
    TWordRun run(tc.controller);
    EXPECT_EQ(run.Spindle(tc.speed), tc.want) << "controller " << tc.controller << ", speed " << tc.speed;
    EXPECT_EQ(run.c->ActiveSpindleSpeed, tc.kept) << "controller " << tc.controller;
  }
}

// 12000 is cut to 127, and both ActiveSpindleSpeed and ToolSpindleSpeed take that value. 15000 is
// cut as well but shows no second box; 100 passes unchanged.
TEST_F(NcWordWarnings, KuhlmannLimitsTheSpeedAndSaysSoOnce) {
  Expect(1);
  TWordRun run(5);
  run.c->ToolSpindleSpeed = 12000.0f;
  EXPECT_EQ(run.Spindle(12000.0f), " S127");
  EXPECT_EQ(run.c->ActiveSpindleSpeed, 127.0f);
  EXPECT_EQ(run.c->ToolSpindleSpeed, 127.0f);
  EXPECT_EQ(run.Spindle(15000.0f), " S127");
  EXPECT_EQ(run.Spindle(100.0f), " S100");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Drehzahl zu hoch:\r\nauf 127 begrenzt.");
}

// With tool list choice 1 the words name variables numbered ToolIndex + 1 (here 3). ZFeedActive
// switches to the Z feed variable, and a feed of 0.01 still gives no word.
TEST(NcWords, BesGravToolListVariables) {
  TWordRun run(37);
  run.Options([](core::TNcControllerOptions& o) { o.ToolListChoice = 1; });
  run.c->ToolIndex = 2;
  EXPECT_EQ(run.Spindle(1200.0f), "S[SpdDrehz__3]");
  EXPECT_EQ(run.Feed(1.2f), " F[VorschubXY3]");
  run.c->ZFeedActive = 1;
  EXPECT_EQ(run.Feed(1.2f), " F[VorschubZ_3]");
  EXPECT_EQ(run.Feed(0.01f), "");
}

TEST(NcWords, DepthSpindleWord) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float z;
    const char* want;
  } cases[] = {{-1.0f, " S0"}, {0.0f, " S0"}, {0.5f, " S7500"}, {1.0f, " S15000"}, {2.0f, " S15000"}, {nan, " S0"}};
  // The speed grows linearly with z, from 0 at z = 0 to 15000 at z = 1 (0.5 gives 7500), and is
  // held at 0 below and at 15000 above. NaN writes S0 and sets InvalidNumber.
  for (const auto& tc : cases) {
    TWordRun run(107);
    EXPECT_EQ(nc::DepthSpindleWord(*run.c, tc.z).Str(), tc.want) << tc.z;
    EXPECT_EQ(run.c->InvalidNumber, std::isnan(tc.z)) << tc.z;
  }
}

// The limit is inclusive: 0.01 itself writes nothing, just like zero and negative feeds.
TEST(NcWords, FeedUpToAHundredthIsEmptyEverywhere) {
  for (int n = 0; n < core::kControllerCount; ++n) {
    TWordRun run(n);
    EXPECT_EQ(run.Feed(0.01f), "") << n;
    EXPECT_EQ(run.Feed(0.0f), "") << n;
    EXPECT_EQ(run.Feed(-1.0f), "") << n;
  }
}

TEST(NcWords, FeedWordsOfEveryGroup) {
  const struct {
    int controller;
    float feed;
    const char* want;
  } cases[] = {
      {0, 1.2f, " F1200"},       {3, 1.2f, " F1.2"},          {56, 1.25f, " F1.25"},
      {4, 1.2f, " F1200"},       {9, 1.2f, " VEL 20000"},     {106, 0.6f, " VEL 10000"},
      {13, 1.2f, " F20"},        {13, 1.0f, " F16.667"},      {25, 1.0f, " F17"},
      {107, 1.2f, " F20"},       {26, 1.2345f, " F1234"},     {104, 1.2f, " F1200"},
      {29, 1.2f, ""},            {44, 1.2f, ""},              {31, 1.2f, " FED 1200"},
      {37, 1.2f, " F1200"},      {48, 1.2f, " F200"},         {101, 1.2f, " F=P711"},
      {0, 0.0105f, " F10.5"},
  };
  // The last case shows controller 0 scales by 1000 and keeps decimals: 0.0105 becomes F10.5.
  for (const auto& tc : cases) {
    TWordRun run(tc.controller);
    EXPECT_EQ(run.Feed(tc.feed), tc.want) << "controller " << tc.controller << ", feed " << tc.feed;
  }
}

// The coolant rows with fixed words; every controller not named here writes
// "M8" and "M9".
TEST(NcWords, CoolantWordsOfEveryController) {
  const struct {
    std::initializer_list<int> controllers;
    const char* on;
    const char* off;
  } rows[] = {
      {{0, 2, 3, 4, 5, 13, 24, 78, 108, 109}, "M8", ""},
      {{1, 22, 47, 54, 69, 73, 93}, "M13", "M03"},
      {{7, 55, 77}, "M8", "M9"},  // the factory's coolant choice 1
      {{88}, "M8", "M9"},
      {{8, 10, 19}, "M3 M8", "M3"},
      {{105}, "M3 M7", "M3"},
      {{12}, "M36", ""},
      {{42, 90}, "M08", "M09"},
      {{48}, "M10 O4.1", "M10 O4.0"},
      {{57}, "M8", "M9"},
      {{74, 75}, "M7", "M27"},
      {{92}, "M12", "M22"},
      {{98}, "M8 G4 F4", "M9"},
      {{101}, "M70", "M71"},
      {{102, 103}, "M7", "M9"},
      {{21, 23, 25, 27, 29, 30, 31, 35, 38, 44, 45, 46, 79, 81, 82, 84, 94, 95, 104}, "", ""},
  };
  // named marks every controller in a row. The loop below checks all others for M8/M9, skipping 9
  // and 106, whose words depend on the coolant state.
  bool named[core::kControllerCount] = {};
  for (const auto& row : rows) {
    for (int n : row.controllers) {
      named[n] = true;
      TWordRun run(n);
      // CoolantPending is set so that the "on" word can be seen to clear it.
      run.c->CoolantPending = true;
      EXPECT_EQ(run.Coolant(true), row.on) << n;
      EXPECT_FALSE(run.c->CoolantPending);
      EXPECT_EQ(run.Coolant(false), row.off) << n;
    }
  }
  for (int n = 0; n < core::kControllerCount; ++n) {
    if (named[n] || n == 9 || n == 106) continue;
    TWordRun run(n);
    EXPECT_EQ(run.Coolant(true), "M8") << n;
    EXPECT_EQ(run.Coolant(false), "M9") << n;
  }
}

TEST(NcWords, CoolantChoicesAndExtraPairs) {
  const struct {
    int controller;
    uint8_t choice;
    const char* on;
  } choices[] = {{7, 2, "M7"}, {55, 2, "M7"}, {77, 3, "M8"}, {88, 2, "M7"}, {88, 3, "M50"}, {88, 9, "M8"}};
  for (const auto& tc : choices) {
    TWordRun run(tc.controller);
    run.c->Settings.CoolantWordChoice = tc.choice;
    EXPECT_EQ(run.Coolant(true), tc.on) << tc.controller << " choice " << int(tc.choice);
    EXPECT_EQ(run.Coolant(false), "M9");
  }
  TWordRun mitsubishi(57);
  // Both options are set in one statement. The second Options call changes only CoolantM50M51 to
  // 2; CoolantM52M53 stays 1 because Options starts from the current values, giving "M8 M52".
  mitsubishi.Options([](core::TNcControllerOptions& o) { o.CoolantM50M51 = 1, o.CoolantM52M53 = 1; });
  EXPECT_EQ(mitsubishi.Coolant(true), "M8 M50 M52");
  EXPECT_EQ(mitsubishi.Coolant(false), "M9 M51 M53");
  mitsubishi.Options([](core::TNcControllerOptions& o) { o.CoolantM50M51 = 2; });
  EXPECT_EQ(mitsubishi.Coolant(true), "M8 M52");
}

// A word is written only when the state changes: a repeated on or off gives nothing, and off
// leaves CoolantState at 0. WriteCoolantOn and WriteCoolantOff follow the same rule, so each
// writes one line.
TEST(NcWords, IselCoolantFollowsItsState) {
  for (int n : {9, 106}) {
    TWordRun run(n);
    EXPECT_EQ(run.Coolant(true), "COOLANT ON");
    EXPECT_EQ(run.Coolant(true), "");
    EXPECT_EQ(run.Coolant(false), "COOLANT OFF");
    EXPECT_EQ(run.Coolant(false), "");
    EXPECT_EQ(run.c->CoolantState, 0);
    nc::WriteCoolantOn(*run.c);
    nc::WriteCoolantOn(*run.c);
    nc::WriteCoolantOff(*run.c);
    nc::WriteCoolantOff(*run.c);
    EXPECT_EQ(run.Output(), "COOLANT ON\r\nCOOLANT OFF\r\n");
  }
}

TEST(NcWords, CycleCallDwellsAndPanelLines) {
  TWordRun run(0);
  run.c->Settings.AndronicCycleFeed = 0.05f;
  // A cycle feed of 0.05 writes F50 before G188 G79; 0.01 writes the call without a feed.
  nc::WriteCycleCall(*run.c);
  run.c->Settings.AndronicCycleFeed = 0.01f;
  nc::WriteCycleCall(*run.c);
  // Above 15000 rpm the dwell grows: 15000 and 15000.5 give X2, 15001 and 30000 give X3, 30001
  // gives X4.
  for (float speed : {15000.0f, 15000.5f, 15001.0f, 30000.0f, 30001.0f}) {
    run.c->ActiveSpindleSpeed = speed;
    nc::WriteSpindleDwell(*run.c);
  }
  // Only positive times write a dwell. 0.0004 rounds to X0, while 0 and -1 write nothing, so six
  // times yield four lines.
  for (float t : {1.5f, 2.0f, 0.25f, 0.0004f, 0.0f, -1.0f}) {
    run.Options([](core::TNcControllerOptions&) {});
    core::TNcControllerOptions o = run.c->Settings.ControllerOptions[0];
    o.DwellTime = t;
    run.c->Settings.ControllerOptions[0] = o;
    nc::WriteDwell(*run.c);
  }
  // Each call moves to the next panel condition: nutze1, then nutze2.
  nc::WritePanelCondition(*run.c);
  nc::WritePanelCondition(*run.c);
  EXPECT_EQ(run.Output(),
            "F50 G188 G79\r\nG188 G79\r\n"
            "G4 X2\r\nG4 X2\r\nG4 X3\r\nG4 X3\r\nG4 X4\r\n"
            "G04 X1.5\r\nG04 X2\r\nG04 X0.25\r\nG04 X0\r\n"
            "if $nutze1==1\r\nif $nutze2==1\r\n");
}

// Variables are written only when the entry at ToolIndex has the active tool number and ToolIndex
// is below ToolCount. Tool 5 and index 3 therefore write nothing. Both diameters are twice their
// fields (TipWidth 0.1 gives 0.2, CuttingRadius 1.5 gives 3).
TEST(NcWords, ToolVariablesOfTheToolInUse) {
  TWordRun run(0);
  core::TToolRecord& tool = run.c->ToolTable[1];
  tool.ToolNumber = 4, tool.TipWidth = 0.1f, tool.CornerRadius = 0.0f, tool.ConeAngle = 15.0f;
  tool.CuttingRadius = 1.5f, tool.EngravingDepth = 0.25f;
  run.c->ToolCount = 2;
  run.c->ToolIndex = 1;
  run.c->ActiveToolNumber = 5;  // another tool: nothing
  nc::WriteToolVariables(*run.c);
  run.c->ActiveToolNumber = 4;
  nc::WriteToolVariables(*run.c);
  run.c->ToolIndex = 3;  // beyond the table's tools
  nc::WriteToolVariables(*run.c);
  EXPECT_EQ(run.Output(), "//\r\n$Tooldia=0.2\r\n$Tooltip=0\r\n$Toolangle=15\r\n$Tooldia2=3\r\n$ZTIEFE=0.25\r\n");
}

TEST(NcWords, RotaryReferenceLine) {
  const struct {
    bool used;
    uint8_t letter, replaced;
    const char* want;
  } cases[] = {{true, 1, 2, "G115 X0 A25\r\n"},
               {true, 3, 2, "G115 X0 C25\r\n"},
               {true, 4, 1, "G115 Y0  25\r\n"},
               {false, 1, 2, ""}};
  // The rotary word is half of RotaryDiameter (50 gives 25). Its letter comes from
  // RotaryAxisLetter (1 is A, 3 is C, 4 writes none), and the zeroed axis comes from ReplacedAxis
  // (2 is X, 1 is Y). An unused rotary axis writes no line.
  for (const auto& tc : cases) {
    TWordRun run(0);
    run.c->Settings.RotaryDiameter = 50.0f;
    run.c->RotaryAxisUsed = tc.used;
    run.c->RotaryAxisLetter = tc.letter;
    run.c->ReplacedAxis = tc.replaced;
    nc::WriteG115Line(*run.c);
    EXPECT_EQ(run.Output(), tc.want);
  }
}

// The point is rounded in place to three decimals (1.23449 becomes 1.234) and held as
// LastOutputPosition. The Heidenhain line then writes both words even though neither changed.
TEST(NcWords, RapidPositioningWritesBothAxes) {
  TWordRun run(0);
  core::TPathRecord p{10, 1.23449f, 2.0f, 0.5f};
  nc::WriteRapidXYLine(*run.c, p);
  EXPECT_EQ(+p.x, 1.234f);
  EXPECT_EQ(+run.c->LastOutputPosition.x, 1.234f);
  EXPECT_EQ(+run.c->LastOutputPosition.y, 2.0f);
  nc::WriteHeidenhainRapidXYLine(*run.c, p);  // nothing changed: both words all the same
  EXPECT_EQ(run.Output(), "G0 X1.234 Y2\r\nL X1.234 Y2 FMAX\r\n");
}

}  // namespace
