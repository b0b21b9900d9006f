#pragma once
// A private program folder (also the work and the current folder) with an
// empty journal, the built German texts open, the settings at their factory
// values and a headless screen driven by the test's script: for the tests of
// the help, the text editor and the program menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace ui_test {

class ProgramFolderTest : public test_support::WorkFolderTest {
 protected:
  ProgramFolderTest() : WorkFolderTest("prog") {}

  void SetUp() override {
    std::filesystem::current_path(folder);
    core::ProgramFolder = core::WorkFolder = folder;
    core::EditionCode = 18;
    std::ofstream(folder + core::kJournalName);
    Start("wait 100000\n");
  }
  void TearDown() override {
    if (HasFailure()) platform::SaveSurfacePng(platform::Host().Screen(), FailureShot());
    ResetMainScreenModules();
    core::ResetParamStoreState();
    core::ResetWorkAreaState();
    core::ResetLanguageTextsState();
    core::EditionCode = 0;
    core::ProgramFolder.clear();
    core::WorkFolder.clear();
  }

  // A fresh screen (640 x 480) for the script, the texts open and the settings loaded.
  void Start(const std::string& script) {
    ResetMainScreenModules();
    StartHeadlessScreen(script);
    core::ResetParamStoreState();
    core::ResetWorkAreaState();
    core::CheckParamFile();
    core::DrawingAreaTop = 51;
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::ViewWindow = {1, 0, 51, int16_t(core::SideColumnLeft - 1), core::ScreenMaxY};
    core::CursorMode = 2;
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_DE.TX0"));
  }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const { return test_support::ReadFile(folder + name); }

  static std::string FailureShot() {
    return std::string("failed_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
  }
};

}  // namespace ui_test
