// Arbitrary bytes as the tool-path file "VekAR1.TMP" drawn by the 3D
// projection view: in space with travel moves and the tool axis (display
// mode 2, where kind-131 records turn the axis on), and as the plan
// coloured by depth. NaN and infinite coordinates and depths, far points,
// unknown kinds and a trailing partial record must be drawn or left out
// without a fault and without a hang.
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "photo/projection_view.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() {
  // Esc is polled after every block, and every poll moves the virtual clock on.
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 2000000000\n"));
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 20, 10, 310, 230};
  return fuzz_files::PrivateFolder("projection_view_fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::RepaintFlag = 0;
  const std::string path = folder + "VekAR1.TMP";
  fuzz_files::WriteFile(path, data, size);
  ui::TProjectionViewSettings s;
  s.rotation = 30, s.tilt = 60, s.displayMode = 2;
  photo::DrawProjectionPicture(path, 1, s, true, true);
  s.rotation = 0, s.tilt = 0;
  photo::DrawProjectionPicture(path, 1, s, true, true);
  return 0;
}
