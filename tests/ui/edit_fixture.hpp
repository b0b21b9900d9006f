/*
 * SetUp points the work folder at the test's folder, writes the texts and an empty journal, then
 * calls Start, which tests call again with their own script. Start restarts the screen, clears the
 * modules' shared state, lays out the side column and view, opens the text file and installs a
 * help hook that records each call. TearDown clears that state again.
 */
#pragma once
// A headless 640 x 480 screen driven by a script, a work folder with a
// numbered text file (text n reads "Text n") and an empty journal, for the
// tests of the info lines and the line editors.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace edit_test {

// Shared by every file including this header; the hook counts its calls here and keeps the command
// code seen at the last one.
inline int gHelpCalls = 0;
inline uint16_t gHelpCommand = 0;

class EditFixture : public test_support::WorkFolderTest {
 protected:
  EditFixture() : WorkFolderTest("edit") {}


  void SetUp() override {
    core::WorkFolder = folder;
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 1900);
    // Opening with trunc and dropping the stream at once leaves the journal empty.
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    Start("wait 100000\n");
  }

  void TearDown() override {
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoLinesState();
    ui::ResetLineEditState();
    core::WorkFolder.clear();
  }

  void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    core::ResetProgramEntryState();
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    ui::ResetInfoLinesState();
    ui::ResetLineEditState();
    core::DrawingAreaTop = 51;
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::InfoTextLimitX = int16_t(core::SideColumnLeft - 1);
    core::ViewWindow = {1, 0, 51, int16_t(core::SideColumnLeft - 1), core::ScreenMaxY};
    core::CursorMode = 2;
    // ASSERT_TRUE in a void helper returns only from Start, so the calling test goes on unless it
    // checks for a failure.
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    gHelpCalls = 0;
    core::HelpHook = [] {
      ++gHelpCalls;
      gHelpCommand = core::CommandCode;
    };
  }

  // The rotary-axis diameter that turns "W" numbers from degrees into mm.
  static void SetRotaryDiameter(float d) {
    if (!core::ParamImage) core::ParamImage = std::make_unique<core::TParamImage>();
    uint8_t block[12] = {};
    // The diameter fills bytes 8 to 11 of the 12-byte block written as parameter block 14; the
    // image is created first when there is none.
    std::memcpy(block + 8, &d, sizeof d);
    core::WriteParamBlock(14, block, int(sizeof block));
  }

  std::string Journal() const {
    std::ifstream in(folder + core::kJournalName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace edit_test
