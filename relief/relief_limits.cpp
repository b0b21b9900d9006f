#include "relief/relief_limits.hpp"

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "relief/relief_crop.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/view_transform.hpp"

namespace relief {

namespace {

constexpr uint8_t kModeReliefView = 7;
constexpr uint16_t kTextWriteError = 8;
constexpr float kTitleVersion = 7036;

// The work area from the relief's extents, stored; false when they are not valid.
bool TakeReliefAsWorkArea() {
  core::TBox3D box;
  ReliefWorkFileExtents(box, false);
  if (box.min.kind != 10) return false;
  // The kind bytes stay: the first one is the frame option.
  core::WorkAreaBox.min.x = box.min.x, core::WorkAreaBox.min.y = box.min.y;
  core::WorkAreaBox.max.x = box.max.x, core::WorkAreaBox.max.y = box.max.y;
  core::StoreWorkAreaInSettings();
  core::UpdateMainWindowTitle(kTitleVersion);
  return true;
}

}  // namespace

void FitWorkAreaToRelief() { SetWorkAreaToRelief(true); }

void SetWorkAreaToRelief(bool redraw) {
  if (!TakeReliefAsWorkArea()) return;
  if (redraw) core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
  else ui::FitViewToRect(core::WorkAreaBox);
}

void ReplaceReliefWorkHeader(const core::TReliefHeader& header) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  const bool copied = core::CopyWholeFile(ReliefFilePath(ReliefWorkFileName()), ReliefFilePath(kReliefBackupName));
  if (!copied) {
    core::ShowErrorText(kTextWriteError);
    return;
  }
  core::IoErrorCode = before;
  TReliefChannel file;
  if (file.Open(ReliefWorkFileName(), core::kAccessReadWrite)) file.WriteHeader(header);
}

bool AddReliefBorder(char kind, const std::string& source, const std::string& target, float width, float level) {
  if (core::ReliefZOffsetMode != 0) {
    core::TReliefHeader h;
    ReadReliefFileHeader(source, h);
    level -= h.ZOffset;
  }
  return AddReliefBorderInt16(source, target, kind, width, level);
}

}  // namespace relief
