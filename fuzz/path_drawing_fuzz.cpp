// Arbitrary bytes as a path file drawn into the view: by the fast path, by
// the record-by-record path (with rapid moves, line markers and point
// markers), streamed record by record, and as the work area's frame file.
// NaN and infinite coordinates, far points, unknown kinds and a trailing
// partial record must all be drawn (or left out) without a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_files.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/main_window.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() {
  // No message box is expected: one without an answer ends the run loudly.
  // The slow path polls for Esc after every page, and every poll moves the
  // virtual clock on: the script lasts for billions of polls.
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 2000000000\n"));
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 20, 10, 310, 230};
  ui::LayerCountHook = [] { return uint8_t(15); };
  return fuzz_files::PrivateFolder("path_drawing_fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::RepaintFlag = 0;
  core::WorkAreaBox = {{1, 0, 0}, {5, 200, 100}};
  ui::PointMarkerMode = size > 0 ? data[0] % 3 : 0;
  const std::string path = folder + "in.TMP";
  fuzz_files::WriteFile(path, data, size);

  ui::FitViewToRect(core::WorkAreaBox);  // the fast path
  ui::DrawVectorFile(path, 13, 274, 0);
  ui::FitViewToRect({{1, 90, 45}, {5, 91, 46}});  // zoomed far in: the work area leaves the device range
  ui::DrawVectorFile(path, 13, 12, 0);
  ui::DrawVectorFile(path, 13, 12, ui::kDrawRapidMoves | ui::kDrawLineMarkers | 0x01);

  core::SetDrawColor(4);
  for (size_t at = 0; at + sizeof(core::TPathRecord) <= size; at += sizeof(core::TPathRecord)) {
    core::TPathRecord r;
    std::memcpy(&r, data + at, sizeof r);
    ui::DrawVectorRecord(r);
    ui::DrawRecordMarker(r);
  }
  ui::FlushPathPolyline();

  fuzz_files::WriteFile(folder + ui::kFrameFileName, data, size);
  ui::DrawFrameFile();
  return 0;
}
