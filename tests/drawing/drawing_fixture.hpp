#pragma once
// A work folder of its own with the factory settings, a numbered text file
// and an empty journal, a headless 640 x 480 screen driven by a script, and
// the drawing's state put back: for the tests of the layer files, the path
// passes, the selection and the work view.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/work_view.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"
#include "ui/headless_screen.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace drawing_test {

using core::TPathRecord;
using Records = std::vector<TPathRecord>;

inline void WritePath(const std::string& path, const Records& records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TPathRecord)));
}

inline Records ReadPath(const std::string& path) {
  const std::string bytes = test_support::ReadFile(path);
  Records out(bytes.size() / sizeof(TPathRecord));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TPathRecord));
  return out;
}

inline bool SameRecord(const TPathRecord& a, const TPathRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class DrawingFixture : public test_support::WorkFolderTest {
 protected:
  DrawingFixture() : WorkFolderTest("drawing") {}


  void SetUp() override {
    core::WorkFolder = folder;
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 6600);
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    core::ResetCheckedFilesState();
    core::ResetRecordChannelsState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    core::ResetWorkAreaState();
    drawing::ResetLayersState();
    drawing::ResetSelectionState();
    drawing::ResetWorkViewState();
    Start("wait 100000\n");
  }

  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    drawing::ResetLayersState();
    drawing::ResetSelectionState();
    drawing::ResetWorkViewState();
    ui::ResetViewTransformState();
    ui::ResetInfoLinesState();
    ui::ResetLineEditState();
    core::ResetRecordChannelsState();
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::ResetWorkAreaState();
    core::WorkFolder.clear();
  }

  // A fresh headless screen with the script; the view takes the left part
  // of the screen below the menus, and the work area is fitted into it.
  void Start(const std::string& script) {
    ui_test::StartHeadlessScreen(script);
    ui::ResetInfoLinesState();
    ui::ResetLineEditState();
    core::DrawingAreaTop = 51;
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::InfoTextLimitX = int16_t(core::SideColumnLeft - 1);
    core::ViewWindow = {0, 0, 51, int16_t(core::SideColumnLeft - 1), core::ScreenMaxY};
    core::LegendRect.shown = 0;
    ui::ClearViewHook = ui::ClearView;
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    ui::FitViewToRect(core::WorkAreaBox);
  }

  std::string Path(const std::string& name) const { return folder + name; }
  std::string Journal() const { return test_support::ReadFile(folder + core::kJournalName); }
};

}  // namespace drawing_test
