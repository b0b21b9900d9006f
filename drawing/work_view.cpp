#include "drawing/work_view.hpp"

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "drawing/layers.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

constexpr int16_t kRopCopy = 13;

bool LayerShown(int16_t layer) { return ui::LayerVisibleHook == nullptr || ui::LayerVisibleHook(layer); }

void DrawPathFileIfPresent(const std::string& name, int16_t colour) {
  if (core::FileNameExists(name)) ui::DrawVectorFile(name, kRopCopy, colour, 0);
}

}  // namespace

void RedrawDrawing(uint8_t) {
  ui::ClearView();
  for (int16_t n = 0; n <= int16_t(LayerCount); ++n)
    if (LayerShown(n)) DrawPathFileIfPresent(LayerFileName(n), ui::LayerColor(n));
  if (HasSelection != 0) DrawPathFileIfPresent(core::FolderJoin(core::WorkFolder, kSelectionFileName), kSelectionColor);
  core::SetCopyMode();
}

void RedrawCurrentView(const std::string& fileName, uint8_t kind) {
  RedrawDrawing(kind);
  if (fileName.empty()) return;
  DrawPathFileIfPresent(core::FolderJoin(core::WorkFolder, fileName), kSelectionColor);
  core::SetCopyMode();
}

}  // namespace drawing
