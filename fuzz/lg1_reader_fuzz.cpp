// Arbitrary bytes as an ".LG1" file (13-byte records) and as a ".V2R" file
// (9-byte records) read into the layers, as a new drawing and as an import
// drawn while read: pens of any value, NaN boxes, arcs of any sweep, object
// variants cut short and a trailing partial record must pass without a
// fault, a hang or a read beyond the file.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/layer_import.hpp"
#include "drawing/layers.hpp"
#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

// A screen whose script answers every box the reader may show (the layer
// and depth warnings, a write error); the virtual clock runs on meanwhile.
void StartScreen() {
  platform::SetHost(platform::CreateHeadlessBackend(
      320, 240, "answer ok\nanswer ok\nanswer ok\nanswer ok\nanswer ok\nanswer ok\nwait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::ResetCrosshairState();
  core::ResetInputState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 20, 10, 310, 230};
}

std::string SetUp() {
  core::ResetParamsToDefaults();
  return fuzz_files::PrivateFolder("lg1_reader_fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  fuzz_work::EnterWorkFolder(folder);
  drawing::ResetLayersState();
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
  StartScreen();
  ui::FitViewToRect(core::WorkAreaBox);
  for (const char* name : {"in.LG1", "in.V2R"}) {
    fuzz_files::WriteFile(folder + name, data, size);
    drawing::ReadVectorFileIntoLayers(folder + name, drawing::kReadNewDrawing | drawing::kReadQuiet);
    drawing::ReadVectorFileIntoLayers(folder + name, drawing::kReadDrawing | drawing::kReadQuiet);
  }
  return 0;
}
