#pragma once
// What the tests of the dispatcher, the export menu, the export helper and
// the hand-over share: a private work and program folder (also the current
// folder) with the factory settings, numbered texts (text n reads "Text n"
// unless a test gives it another), the drawing's layers and undo store, a
// headless screen driven by a script, and recording fakes in every slot of
// the format table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/work_view.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hand_over.hpp"
#include "platform/files.hpp"
#include "test_support.hpp"
#include "ui/headless_screen.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"
#include "work_folder.hpp"

namespace exchange_test {

namespace fs = std::filesystem;
using core::TPathRecord;
using Records = std::vector<TPathRecord>;
using exchange::TFormatEntry;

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

// One call of a reader or writer, with what the drawing held at that moment.
struct TEntryCall {
  TFormatEntry entry;
  std::string file;
  int16_t argument;
  int32_t layerRecords;  // records of the active layer's file
  uint8_t selection;     // drawing::HasSelection
};

inline std::vector<TEntryCall>& Calls() {
  static std::vector<TEntryCall> calls;
  return calls;
}
// What every fake leaves in IoErrorCode (0: nothing), and the records an
// import fake appends to the active layer.
inline int32_t FakeError = 0;
inline int32_t FakeImportRecords = 0;

template <size_t N>
void Recorder(const std::string& file, int16_t argument) {
  const std::string layer = drawing::CurrentLayerFileName();
  Calls().push_back({TFormatEntry(N), file, argument, drawing::PathFileRecords(layer), drawing::HasSelection});
  if (FakeImportRecords > 0 && N <= size_t(TFormatEntry::ImportPlotFile)) {
    std::ofstream out(layer, std::ios::binary | std::ios::app);
    const TPathRecord r{10, 1, 2, 0};
    for (int32_t i = 0; i < FakeImportRecords; ++i) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  if (FakeError != 0) core::IoErrorCode = FakeError;
}

inline void RegisterRecorders() {
  [&]<size_t... I>(std::index_sequence<I...>) {
    (exchange::RegisterFormatEntry(TFormatEntry(I), Recorder<I>), ...);
  }(std::make_index_sequence<exchange::kFormatEntryCount>());
}

// Texts of a numbered text file, some of them replaced.
inline void WriteTexts(const std::string& path, const std::map<int, std::string>& replaced) {
  std::string file;
  for (int n = 0; n < 7000; ++n) {
    const auto it = replaced.find(n);
    std::string line = it != replaced.end() ? it->second : "Text " + std::to_string(n);
    line.resize(40, ' ');
    file += line + "\r\n";
  }
  std::ofstream(path, std::ios::binary) << file;
}

class ExchangeFixture : public test_support::WorkFolderTest {
 protected:
  ExchangeFixture() : WorkFolderTest("exch") {}

  void SetUp() override {
    fs::current_path(folder);
    core::WorkFolder = core::ProgramFolder = folder;
    WriteTexts(folder + "TRUV.TX0", {});
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    core::ResetCheckedFilesState();
    core::ResetRecordChannelsState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    core::ResetWorkAreaState();
    drawing::ResetLayersState();
    drawing::ResetSelectionState();
    drawing::ResetWorkViewState();
    exchange::ResetFormatEntries();
    exchange::ResetHandOverState();
    Calls().clear();
    FakeError = FakeImportRecords = 0;
    WireUndoStore();
    core::AllocUndoStore();
    core::CommandCode = 0;
    Start("wait 100000\n");
  }

  void TearDown() override {
    exchange::ResetFormatEntries();
    exchange::ResetHandOverState();
    core::FreeUndoStore();
    core::UndoHooks = core::TUndoHooks{};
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
    core::CommandCode = 0;
    core::WorkFolder.clear();
    core::ProgramFolder.clear();
    core::MessageBoxObserver = nullptr;
  }

  // The texts of the message boxes shown from now on, until TearDown.
  static void WatchBoxes() {
    ShownBoxes().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { ShownBoxes().push_back(text); };
  }
  static std::vector<std::string>& ShownBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }

  // A fresh headless screen with the script; the view takes the left part
  // of the screen below the menus.
  void Start(const std::string& script, const std::map<int, std::string>& texts = {}) {
    ui_test::StartHeadlessScreen(script);
    ui::ResetInfoLinesState();
    ui::ResetLineEditState();
    core::DrawingAreaTop = 51;
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::InfoTextLimitX = int16_t(core::SideColumnLeft - 1);
    core::ViewWindow = {0, 0, 51, int16_t(core::SideColumnLeft - 1), core::ScreenMaxY};
    core::LegendRect.shown = 0;
    ui::ClearViewHook = ui::ClearView;
    core::CloseLanguageTextFile();
    if (!texts.empty()) WriteTexts(folder + "TRUV.TX0", texts);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    ui::FitViewToRect(core::WorkAreaBox);
  }

  std::string Path(const std::string& name) const { return folder + name; }

  template <typename Change>
  static void ChangeBlock(int block, int bytes, Change change) {
    std::vector<uint8_t> b(static_cast<size_t>(bytes));
    core::ReadParamBlock(block, b.data(), bytes);
    change(b.data());
    core::WriteParamBlock(block, b.data(), bytes);
  }

  static std::string Centre(const core::TScreenRect& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
  }

 private:
  static void WireUndoStore() {
    core::TUndoHooks& u = core::UndoHooks;
    u.LayerCount = [] { return drawing::LayerCount; };
    u.ActiveLayer = [] { return drawing::ActiveLayer; };
    u.LayerFileName = drawing::LayerFileName;
    u.LayerRecordCount = [](int16_t n) { return drawing::PathFileRecords(drawing::LayerFileName(n)); };
    u.HasSelection = [] { return drawing::HasSelection != 0; };
    u.SetHasSelection = [](bool on) { drawing::HasSelection = on ? 1 : 0; };
    u.CountLayerRecords = drawing::CountLayerRecords;
  }
};

}  // namespace exchange_test
