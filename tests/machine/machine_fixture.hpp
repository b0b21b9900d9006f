#pragma once
// What the machine tests share: a private work folder with numbered texts
// (text n reads "Text n"), a headless screen driven by a script, the serial
// port closed and its status cleared before and after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "machine/serial_port.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"
#include "ui/headless_screen.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace machine_test {

class MachineFixture : public test_support::WorkFolderTest {
 protected:
  MachineFixture() : WorkFolderTest("machine") {}

  std::vector<std::string> boxes;  // the texts of the message boxes shown

  void SetUp() override {
    core::WorkFolder = core::ProgramFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    machine::ResetSerialPortState();
    core::IoErrorCode = 0;
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 6600);
    Start("wait 100000000\n");
    shown_ = &boxes;
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { shown_->push_back(text); };
  }

  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    machine::ResetSerialPortState();
    ui::ResetInputFormsState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoLinesState();
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::IoErrorCode = 0;
    core::WorkFolder.clear();
    core::ProgramFolder.clear();
  }

  // A fresh headless screen with the script.
  void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    ui::ResetInfoLinesState();
    core::ViewWindow = {1, 0, 56, core::ScreenMaxX, core::ScreenMaxY};
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
  }

 private:
  static inline std::vector<std::string>* shown_ = nullptr;
};

}  // namespace machine_test
