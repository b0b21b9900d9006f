// The machine screen's commands on a loaded job: the entries a type without
// tool changer greys, the preview that sends nothing, the run on the
// DIN/ISO file driver that LinuxCNC reads, a file without tools, and the
// tool check that makes the depths follow.
#include "machine/machine_screen.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/machine_setup.hpp"
#include "machine_fixture.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "ui/side_menus.hpp"
#include "ui/tab_panel.hpp"

namespace {

namespace m = machine;

class MachineScreen : public machine_test::MachineFixture {
 protected:
  m::TMachineScreen screen;

  void SetUp() override {
    MachineFixture::SetUp();
    // The driver state is reset and the DIN/ISO driver installed before every test, and the
    // date-time text is fixed, so the written program does not depend on the clock.
    m::ResetMachineDriverState();
    m::InstallDinIsoDriver();
    m::DinDateTimeText = [] { return std::string("05.03.24  14:22:10 h"); };
  }
  void TearDown() override {
    // The screen's job is freed before the driver states are reset; the fixture teardown runs
    // last.
    m::FreeMachineJob(screen.job);
    m::ResetDinIsoDriverState();
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }

  static std::string Bytes(const core::TMachineRecord& r) {
    // The raw bytes of the record, used to prove that a command stored nothing by comparing the
    // stored block before and after.
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
  // Reads back what StoreMachineRecord last wrote, not the screen's copy.
  static core::TMachineRecord Stored() {
    core::TMachineRecord r;
    m::LoadMachineRecord(r);
    return r;
  }

  // A square contour and a drilled point under one tool; withTool false
  // leaves the tool definition out.
  std::string WriteJob(bool withTool) {
    // One tool, number 1, with engraving depth 0.2 and retract 0.5; ToolToPathRecords turns it
    // into the tool records placed after the four head records.
    core::TToolRecord t;
    core::InitToolRecord(t, 7);
    t.Name.Set("V-Stichel");
    t.ToolNumber = 1, t.EngravingDepth = 0.2f, t.RetractHeight = 0.5f, t.FeedXY = 1.2f, t.FeedZ = 0.6f;
    t.SpindleSpeed = 18000;
    std::vector<core::TPathRecord> path = {{1, 0, 0, 0}, {5, 40, 30, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
    if (withTool)
      for (const core::TPathRecord& r : core::ToolToPathRecords(t)) path.push_back(r);
    // Two kinds of path: a contour from (10,10) through (30,10) to (30,20), and a single point at
    // (35,25) given by an 11 record followed by a 12 record at Z 0.4.
    for (const core::TPathRecord& r : std::initializer_list<core::TPathRecord>{
             {11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 20, 0}, {11, 35, 25, 0}, {12, 35, 25, 0.4f}})
      path.push_back(r);
    // The records are copied into a byte string and written raw; job.tmp is overwritten on each
    // call.
    std::string bytes(path.size() * sizeof(core::TPathRecord), '\0');
    std::memcpy(bytes.data(), path.data(), bytes.size());
    const std::string file = folder + "job.tmp";
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  // The stored record and screen.rec are set to the same values, so a command's effect on the
  // stored block can be told from the screen's copy. The job file with a tool is written and
  // loaded, and the test stops here unless the job counts as loaded.
  void Open(uint8_t type) {
    core::TMachineRecord rec;
    m::LoadMachineRecord(rec);
    rec.MachineType = type, rec.OutputVariant = 0, rec.CheckTravel = 'N', rec.ArrayRun = 'N';
    rec.Repetitions = 0, rec.ZeroOnSurface = 'N', rec.ParkZ = 10, rec.ShowRunIn3D = 'N';
    rec.CurrentFixture = 1, rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
    m::StoreMachineRecord(rec);
    screen.rec = rec;
    screen.type = type;
    screen.pathFile = screen.job.pathFile = WriteJob(true);
    m::LoadMachineJob(screen.job, false, 0);
    ASSERT_EQ(screen.job.status, m::kJobLoaded);
  }
};

TEST_F(MachineScreen, TypesWithoutChangerGreyItsEntries) {
  for (const uint8_t type : {m::kGravograph, m::kLangMcg}) {
    // Every entry is switched on first, so any zero afterwards was written by
    // UpdateMachineMenuEntries.
    ui::SideMenuEnabled.fill(1);
    m::UpdateMachineMenuEntries(type);
    for (int entry = 0; entry < 12; ++entry) {
      // Only the Gravograph greys entries, and only entries 2, 4 and 10; LANG MCG keeps all
      // twelve.
      const bool greyed = type == m::kGravograph && (entry == 2 || entry == 4 || entry == 10);
      EXPECT_EQ(ui::SideMenuEnabled[size_t(entry)] == 0, greyed) << int(type) << " entry " << entry;
    }
  }
  EXPECT_EQ(m::MachineTypeName(m::kGravograph), "Gravograph");
  // Unknown type numbers, here 1 and 77, are named "undef".
  EXPECT_EQ(m::MachineTypeName(1), "undef");
  EXPECT_EQ(m::MachineTypeName(77), "undef");
}

TEST_F(MachineScreen, TheChangerCommandOfAGravographOnlyWarns) {
  Open(m::kGravograph);
  Start("answer ok\nwait 100000000\n");
  // Command 3210 on a Gravograph shows one warning containing text 2443 and never opens the tab
  // panel.
  m::RunMachineScreenCommand(screen, 3210);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Text 2443"), std::string::npos) << boxes[0];
  EXPECT_FALSE(ui::TabPanelOpen());
}

TEST_F(MachineScreen, ThePreviewSendsNothingAndStoresNothing) {
  Open(m::kDinIso);
  const std::string before = Bytes(Stored());
  // Command 3226 is the preview: it leaves no driver error, writes no AUSGABE.TXT and keeps the
  // stored record byte for byte.
  m::RunMachineScreenCommand(screen, 3226);
  EXPECT_EQ(m::MachineErrorCode, 0);
  EXPECT_FALSE(platform::FileExists(folder + "AUSGABE.TXT")) << "nothing written";
  EXPECT_EQ(Bytes(Stored()), before);
}

// The run command on the DIN/ISO file driver: LinuxCNC reads the program.
TEST_F(MachineScreen, TheRunCommandWritesAProgramLinuxCncReads) {
  Open(m::kDinIso);
  // Command 3224 runs the job through the DIN/ISO driver, which writes AUSGABE.TXT, and shows no
  // message box.
  m::RunMachineScreenCommand(screen, 3224);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::string program = folder + "AUSGABE.TXT";
  ASSERT_TRUE(platform::FileExists(program));
  // The interpreter needs a tool table that defines tool 1, the tool the program calls, before it
  // can run the program.
  std::ofstream(folder + "tool.tbl") << "T1 P1 Z0 D3.0\n";
  std::string canon;
  EXPECT_EQ(test_support::Rs274(folder, program, canon), 0);
  // The canonical output must contain a feed to the contour corner (30,20) at Z -0.7.
  EXPECT_NE(canon.find("STRAIGHT_FEED(30.0000, 20.0000, -0.7000"), std::string::npos) << canon;
}

// A file without tools, the default tool declined: the screen closes at once.
TEST_F(MachineScreen, AFileWithoutToolsAnsweredNoClosesTheScreen) {
  // The same square job but without a tool definition, so opening the screen first asks about the
  // default tool.
  const std::string file = WriteJob(false);
  const std::string before = test_support::ReadFile(file);
  Start("answer no\nwait 100000000\n");
  core::CommandCode = 0;
  m::MachineOutputScreen(file, m::kDinIso);
  // After "no" the job file keeps its exact bytes and no program is written.
  EXPECT_EQ(test_support::ReadFile(file), before);
  EXPECT_FALSE(platform::FileExists(folder + "AUSGABE.TXT"));
}

// The window's close button in the machine screen leaves it and hands the
// request on: the caller's loop asks the exit question at once.
TEST_F(MachineScreen, TheCloseButtonLeavesTheScreenAndKeepsTheRequest) {
  const std::string file = WriteJob(true);
  // The short wait lets the screen open before the script's close event arrives.
  Start("wait 100\nclose\nwait 100000000\n");
  core::CommandCode = 0;
  m::MachineOutputScreen(file, m::kDinIso);
  // The close request is kept for the caller, and the screen sets no command of its own.
  EXPECT_TRUE(core::CloseRequested);
  EXPECT_EQ(core::CommandCode, 0);
  // Cleared so the flag does not carry into the next test.
  core::CloseRequested = false;
}

TEST_F(MachineScreen, ARaisedToolDepthMakesTheDeepestZFollow) {
  Open(m::kDinIso);
  const std::vector<core::TToolRecord> copy = screen.job.tools;
  // Status -2 is set so the test can see UpdateJobToolDepths reset it to 0.
  screen.job.toolStats[0].deepestZ = 0.4f;
  screen.job.tools[0].EngravingDepth = 0.9f;
  screen.job.status = -2;
  // deepestZ becomes the larger of itself and the tool's depth: max(0.4, 0.9) gives 0.9.
  m::UpdateJobToolDepths(screen.job);
  EXPECT_EQ(screen.job.toolStats[0].deepestZ, 0.9f);
  EXPECT_EQ(screen.job.status, 0);
  // JobToolsDiffer reports a change in the depth, the tool number or the name.
  EXPECT_TRUE(m::JobToolsDiffer(screen.job, copy));
  screen.job.tools = copy;
  EXPECT_FALSE(m::JobToolsDiffer(screen.job, copy));
  screen.job.tools[0].ToolNumber = 5;
  EXPECT_TRUE(m::JobToolsDiffer(screen.job, copy));
  screen.job.tools = copy;
  screen.job.tools[0].Name.Set("other");
  EXPECT_TRUE(m::JobToolsDiffer(screen.job, copy));
  // Raising to a depth below the deepest Z leaves it.
  screen.job.tools[0].EngravingDepth = 0.1f;
  // max(0.9, 0.1) is still 0.9, so a smaller depth never lowers deepestZ.
  m::UpdateJobToolDepths(screen.job);
  EXPECT_EQ(screen.job.toolStats[0].deepestZ, 0.9f);
}

TEST_F(MachineScreen, CommandsOfLaterPartsSayTheyAreNotAvailable) {
  Open(m::kLangMcg);
  // With the entry list empty, command 3228 finds nothing to run and shows one box with text 4650
  // and the name RunProbeEngraveMenu.
  m::MachineScreenEntries = {};
  Start("answer ok\nwait 100000000\n");
  m::RunMachineScreenCommand(screen, 3228);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Text 4650 RunProbeEngraveMenu"), std::string::npos) << boxes[0];
}

}  // namespace
