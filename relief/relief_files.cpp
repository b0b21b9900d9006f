#include "relief/relief_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/param_store.hpp"
#include "core/title_line.hpp"
#include "relief/packed_relief.hpp"
#include "relief/relief_header.hpp"
#include "ui/file_dialog.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

std::string ReliefWorkName = kDefaultReliefWorkName;

namespace {

constexpr uint16_t kTextNoRelief = 3178;
constexpr int16_t kTextUndoRelief = 38;
constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextWriteError = 8;
constexpr int32_t kProgressRows = 10000;  // more rows than this show a progress bar
constexpr uint8_t kModeReliefView = 7;
constexpr float kTitleVersion = 7036;
constexpr int kSavedReliefFolderBlock = 13;
constexpr int kReliefDisplayBlock = 58, kReliefKindByte = 5;
constexpr uint8_t kKindRelief = 6, kKindVrp = 13, kDialogSave = 1;

std::string WorkPath(const std::string& name) { return ReliefFilePath(name); }

// Renamed over the target when the source exists; nothing otherwise.
void RenameIfPresent(const std::string& from, const std::string& to) {
  if (core::FileNameExists(WorkPath(from))) core::RenameFileReplacing(WorkPath(from), WorkPath(to));
}

// round(), with halves to the even neighbour.
double Nearest(double v) { return std::nearbyint(v); }

}  // namespace

// ---- Names and presence ----------------------------------------------------------------

std::string ReliefWorkFileName() { return ReliefWorkName; }
std::string ReliefBackupFileName() { return kReliefBackupName; }

bool ReliefFileHasData(const std::string& name) {
  return core::FileSizeByName(WorkPath(name)) > core::kReliefHeaderBytes;
}

bool WorkReliefHasData() { return ReliefFileHasData(ReliefWorkFileName()); }

bool RequireReliefData() {
  if (WorkReliefHasData()) return true;
  core::ShowWarning(core::LanguageText(kTextNoRelief, -39));
  return false;
}

// ---- New reliefs ------------------------------------------------------------------------

bool WriteConstantReliefRows(const core::TReliefHeader& header, TReliefFileWriter& writer, int16_t value) {
  const std::vector<int16_t> row(header.Columns, value);
  const bool progress = header.Rows > kProgressRows;
  if (progress) ui::ProgressStart(header.Rows);
  bool ok = true;
  for (int32_t r = 0; r < header.Rows && ok; ++r) {
    if (progress) ui::ProgressStep(r);
    ok = writer.Write(row.data(), int64_t(row.size()) * 2);
  }
  return ok;
}

bool CreateEmptyRelief(const core::TBox3D& box, float factor) {
  const double dx = double(box.max.x) - box.min.x, dy = double(box.max.y) - box.min.y;
  const double dz = double(box.max.z) - box.min.z;
  const double pixelsX = core::ViewWindow.right - core::ViewWindow.left;
  const double pixelsY = core::ViewWindow.bottom - core::ViewWindow.top;
  if (!(dx > 0 && dy > 0 && dz >= 0 && factor > 0 && pixelsX > 0 && pixelsY > 0)) return false;
  // A cell spans `factor` pixels of the view; whole cells then fill the box.
  double stepX = dx / pixelsX * factor, stepY = dy / pixelsY * factor;
  stepX = dx / std::max(1.0, Nearest(dx / stepX));
  stepY = dy / std::max(1.0, Nearest(dy / stepY));
  const float step = float(std::max(stepX, stepY));
  const float zScale = ReliefZScaleForRange(float(2 * dz));
  const double rows = std::trunc(dy / step) + 1, columns = std::trunc(dx / step) + 1;
  const double rawMax = std::trunc(dz / zScale);
  if (!(rows <= core::kMaxReliefRows && columns <= core::kMaxReliefColumns && rawMax <= core::kReliefRawHigh))
    return false;
  core::TReliefHeader h{};
  if (!InitReliefHeader(h, int32_t(rows), int32_t(columns), 0, int16_t(rawMax), step, step, zScale, box.min.x,
                        box.min.y, 0, "DEFREL"))
    return false;
  TReliefFileWriter writer(ReliefWorkFileName());
  return writer.WriteHeader(h) && WriteConstantReliefRows(h, writer, 0) && writer.Commit();
}

// ---- Backup, undo and parking ---------------------------------------------------------

void BackupReliefWorkFile() { RenameIfPresent(ReliefWorkFileName(), kReliefBackupName); }

void MoveReliefToBackup() {
  core::DeleteFileIfExists(WorkPath(kReliefBackupName));
  RenameIfPresent(ReliefWorkFileName(), kReliefBackupName);
}

void RestoreReliefFromBackup() {
  if (ReliefFileHasData(kReliefBackupName)) RenameIfPresent(kReliefBackupName, ReliefWorkFileName());
}

void AskRestoreReliefBackup() {
  if (!ReliefFileHasData(kReliefBackupName)) {
    core::ShowErrorText(kTextNoData);
    return;
  }
  if (!core::AskYesNoByNumber(kTextUndoRelief)) return;
  RenameIfPresent(kReliefBackupName, ReliefWorkFileName());
  core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView);
  core::UpdateMainWindowTitle(kTitleVersion);
}

void ParkReliefWorkFile() { RenameIfPresent(ReliefWorkFileName(), kReliefParkName); }
void UnparkReliefWorkFile() { RenameIfPresent(kReliefParkName, ReliefWorkFileName()); }

// ---- Other ----------------------------------------------------------------------------

void RecomputeReliefMinMax(const std::string& name) {
  TReliefChannel file;
  if (!file.Open(name, core::kAccessReadWrite) || file.ByteSize() <= 2 * core::kReliefHeaderBytes) return;
  core::TReliefHeader h;
  if (!file.ReadHeader(h)) return;
  CheckReliefHeader(h);
  if (core::HasFloatRows(h) || h.Columns == 0 || h.Columns > core::kMaxReliefColumns) return;
  int32_t low = std::numeric_limits<int16_t>::max(), high = std::numeric_limits<int16_t>::min();
  std::vector<int16_t> row(h.Columns);
  for (int32_t r = 0; r < h.Rows && file.ReadCells(r, h.Columns, 0, h.Columns, row.data()); ++r) {
    const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
    low = std::min<int32_t>(low, *lo), high = std::max<int32_t>(high, *hi);
  }
  h.RawMin = int16_t(low), h.RawMax = int16_t(high);
  file.WriteHeader(h);
}

bool ReliefHasTones(const std::string& name) {
  TReliefChannel file;
  core::TReliefHeader h;
  if (!file.Open(name, core::kAccessRead) || !file.ReadHeader(h)) return false;
  if (h.Columns == 0 || h.Columns > core::kMaxReliefColumns) return false;
  // A float cell is two records; its holes are kReliefHoleMm.
  const bool floats = core::HasFloatRows(h);
  const int32_t records = h.Columns * (floats ? 2 : 1);
  std::vector<int16_t> row(static_cast<size_t>(records));
  bool seen = false;
  double first = 0;
  for (int32_t r = 0; r < h.Rows && file.ReadCells(r, records, 0, records, row.data()); ++r) {
    for (int32_t k = 0; k < h.Columns; ++k) {
      double v = row[size_t(k)];
      if (floats) {
        float mm = 0;
        std::memcpy(&mm, &row[size_t(2 * k)], sizeof mm);
        if (mm == core::kReliefHoleMm || !std::isfinite(mm)) continue;
        v = mm;
      } else if (row[size_t(k)] == core::kReliefHoleRaw) {
        continue;
      }
      if (seen && v != first) return true;
      seen = true, first = v;
    }
  }
  return false;
}

bool CopyFileBlockwise(const std::string& source, const std::string& target) {
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  const bool copied = core::CopyWholeFile(WorkPath(source), WorkPath(target));
  const bool writeFailed = !copied && core::IoErrorCode == 1011;
  if (copied) core::IoErrorCode = before;
  if (writeFailed) core::ShowErrorText(kTextWriteError);
  return writeFailed;
}

bool SaveReliefAs() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kSavedReliefFolderBlock, &folder, int(sizeof folder));
  uint8_t display[kReliefKindByte + 1] = {};
  core::ReadParamBlock(kReliefDisplayBlock, display, int(sizeof display));
  const uint8_t kind = display[kReliefKindByte] == 0 ? kKindRelief : display[kReliefKindByte] == 1 ? kKindVrp : 0;
  if (kind == 0) return false;
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), "", kind, kDialogSave, name);
  if (name.empty()) return false;
  core::SetPathField(folder, core::PathComponent(name, 'D'), "TRUV.PAR, Block 13: Folder");
  core::WriteParamBlock(kSavedReliefFolderBlock, &folder, int(sizeof folder));
  const std::string work = WorkPath(ReliefWorkFileName());
  // A relief that did not reach its file is not saved: the exit question
  // deletes the work files after a save, and the work file is then the
  // only copy.
  if (core::UpperFileExtension(name) == ".VRP") return PackReliefFile(work, name);
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  const bool writeFailed = CopyFileBlockwise(work, name);
  const bool copied = !writeFailed && core::IoErrorCode == 0;
  if (copied) core::IoErrorCode = before;
  else if (!writeFailed) core::ShowErrorText(kTextWriteError);  // the write error has told it already
  return copied;
}

}  // namespace relief
