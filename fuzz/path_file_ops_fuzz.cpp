// Arbitrary bytes as a path file handed to the drawing's whole-file passes:
// repaired in place, measured, flattened, split onto the layers (tool names
// taken), gathered as tool-path layers, and searched for the nearest point
// and segment. NaN and infinite values, huge sweeps and radii, unknown kinds,
// broken spline and curve sequences and a trailing partial record must all
// pass without a fault, a hang or a read beyond the records.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/selection.hpp"
#include "drawing/vector_files.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() {
  core::ResetParamsToDefaults();
  return fuzz_files::PrivateFolder("path_file_ops_fuzz");
}

// A fresh screen whose script answers one question: the split asks once
// whether to take tool names (when the file holds a kind-152 record). Every
// poll moves the virtual clock on, so the wait lasts for billions of polls.
void StartScreen() {
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, "answer yes\nwait 2000000000\n"));
  // The drawing context belonged to the screen before: let go of it first.
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::ResetCrosshairState();
  core::ResetInputState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 20, 10, 310, 230};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  fuzz_work::EnterWorkFolder(folder);
  drawing::ResetLayersState();
  drawing::LayerCount = size > 0 ? data[0] % 4 : 3;
  core::CurveResolution = uint8_t(2 + (size > 1 ? data[1] % 79 : 8));
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
  static bool screenReady = false;
  bool asks = false;
  for (size_t at = 0; at + sizeof(core::TPathRecord) <= size; at += sizeof(core::TPathRecord)) asks |= data[at] == 152;
  if (asks || !screenReady) StartScreen();
  screenReady = !asks;
  ui::FitViewToRect(core::WorkAreaBox);
  const std::string in = folder + "in.TMP";
  fuzz_files::WriteFile(in, data, size);

  core::TBox3D box;
  drawing::ScanVectorFileExtents(in, false, box);
  drawing::ScanVectorFileExtents(in, true, box);
  drawing::FlattenVectorFileCurves(in, folder + "out.TMP", 4, 0);
  drawing::FlattenVectorFileCurves(in, folder + "out3d.TMP", 4, drawing::kFlattenAs3D);
  drawing::SplitVectorFileToLayers(in);
  for (int16_t n : {int16_t(15), int16_t(10), int16_t(3)})
    fuzz_files::WriteFile(drawing::ToolPathLayerFileName(n), data, size);
  drawing::CollectToolPathLayers(folder + "VekAR1.TMP", drawing::kCollectToolPaths | drawing::kCollectLayer10Last);
  for (uint8_t flags : {uint8_t(0), uint8_t(drawing::kNearestSegment | drawing::kNearestMark)}) {
    core::TPathRecord2D p{0, 10, 20};
    int32_t index = 0;
    drawing::FindNearestElement(in, p, index, flags);
  }
  int32_t repaired = 0;
  drawing::RepairVectorFile(in, repaired);
  return 0;
}
