/*
 * Checks that sound ids map to files in the VMedia folder under the work folder, played through a
 * headless host that records each played path. It also checks that running times are formatted and
 * combined with the total kept in the settings file. The fixture resets the sound state around
 * each test and clears the work folder afterwards.
 */
#include "core/sounds.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;

namespace {

class Sounds : public test_support::WorkFolderTest {
 protected:
  Sounds() : WorkFolderTest("sounds") {}

  void SetUp() override {
    core::WorkFolder = folder;
    core::ResetSoundsState();
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1\n"));
  }
  void TearDown() override {
    core::ResetSoundsState();
    core::WorkFolder.clear();
  }
  const std::vector<std::string>& Played() const { return platform::Host().Sounds(); }
};

TEST_F(Sounds, IdsPlayReplayAndStopTheirFiles) {
  EXPECT_FALSE(core::PlaySoundById(0));   // nothing opened yet
  EXPECT_FALSE(core::PlaySoundById(-1));
  EXPECT_FALSE(core::PlaySoundById(20));  // no sound folder: false and no message
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(platform::Host().Beeps().empty());
  fs::create_directory(folder + "VMedia");
  // Only the file names need to exist; their content is a four-byte stub.
  for (const char* name : {"StartAuf.wav", "InfoSFT.wav", "InfoFanfare.wav", "EndeBYE.wav"})
    std::ofstream(folder + "VMedia/" + name) << "RIFF";
  // Id 0 replays the last sound played, and -1 stops playback, which the host records as
  // kSoundStopped. An unknown id such as 99 returns false and plays nothing.
  const std::pair<int16_t, std::string> cases[] = {
      {10, folder + "VMedia/StartAuf.wav"}, {0, folder + "VMedia/StartAuf.wav"},
      {21, folder + "VMedia/InfoFanfare.wav"}, {-1, platform::Backend::kSoundStopped},
      {30, folder + "VMedia/EndeBYE.wav"},  {20, folder + "VMedia/InfoSFT.wav"},
      {0, folder + "VMedia/InfoSFT.wav"},   {99, ""},
  };
  for (const auto& [id, expected] : cases) {
    const size_t before = Played().size();
    EXPECT_EQ(core::PlaySoundById(id), !expected.empty()) << id;
    if (!expected.empty()) EXPECT_EQ(Played().back(), expected) << id;
    else EXPECT_EQ(Played().size(), before) << id;
  }
  // The failed id 99 leaves the alias of the last sound, the one replayed from id 20.
  EXPECT_EQ(core::LastSoundAlias, "Mid20");
}

TEST(RunningTime, TextsOfSecondsAndTheTwoLinesOfTheInfoBox) {
  EXPECT_EQ(core::ElapsedTimeText(3725), "1h : 02min : 05sec");
  EXPECT_EQ(core::ElapsedTimeText(59), "0h : 00min : 59sec");
  // Hours are not wrapped: 360000 seconds show as 100h.
  EXPECT_EQ(core::ElapsedTimeText(360000), "100h : 00min : 00sec");

  const std::string folder = test_support::MakeTempFolder("holvane_runtime");
  core::WorkFolder = folder;
  std::ofstream(folder + core::kJournalName);
  platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 1\n"));
  core::ResetParamStoreState();
  core::CheckParamFile();
  ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_EN.TX0"));
  uint8_t block0[56];
  core::ReadParamBlock(0, block0, 56);
  // A stale "this run" field of an earlier run is no part of this run's time:
  // the time is the clock's since the start.
  const int32_t staleMs = 474000, totalS = 3600;
  // Bytes 48-51 of block 0 hold the stale milliseconds and bytes 52-55 the total seconds of
  // earlier runs.
  std::memcpy(block0 + 48, &staleMs, 4);
  std::memcpy(block0 + 52, &totalS, 4);
  core::WriteParamBlock(0, block0, 56);
  // Time slept before MarkProgramStart is not counted. The 125.4 s after the mark show as 2min
  // 05sec with the fraction dropped, and the second line adds the stored 3600 s to give 3725 s.
  platform::Host().Sleep(40000);
  core::MarkProgramStart();
  platform::Host().Sleep(125400);
  std::string line1, line2;
  core::RunningTimeLines(line1, line2);
  EXPECT_EQ(line1, core::LanguageText(3019, -29) + ": 0h : 02min : 05sec");
  EXPECT_EQ(line2, core::LanguageText(3020, -39) + ": 1h : 02min : 05sec");
  // The English text set is loaded, so the first line begins with its English label.
  EXPECT_EQ(line1.rfind("Running time now: ", 0), 0u) << line1;
  platform::Host().Sleep(60000);
  core::RunningTimeLines(line1, line2);
  EXPECT_EQ(line1, core::LanguageText(3019, -29) + ": 0h : 03min : 05sec");
  core::ResetSoundsState();
  core::ResetLanguageTextsState();
  core::ResetParamStoreState();
  core::WorkFolder.clear();
  fs::remove_all(folder);
}

}  // namespace
