#include "photo/contour_hatch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/work_file_names.hpp"
#include "drawing/contour_fill.hpp"
#include "drawing/hatching.hpp"
#include "drawing/layers.hpp"
#include "drawing/lg1_objects.hpp"
#include "drawing/path_errors.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/work_view.hpp"
#include "photo/cut_checks.hpp"
#include "photo/raster_cut.hpp"
#include "relief/outline_tracer.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/relief_slice.hpp"
#include "relief/scan_bitmap.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace photo {

void (*PhotoCutLevelSeam)(int level, float depth) = nullptr;

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr uint8_t kMirrorHeights = 3;
constexpr uint8_t kModeToolPaths = 4;
constexpr uint8_t kFormCancelled = 3;
constexpr int16_t kHatchColour = 13, kContourColour = 4;
constexpr int32_t kLeastOutlineRecords = 4;
constexpr float kObjectValue = 40.0f;
constexpr const char* kOutlineFile = core::kPathWorkFile2;
constexpr const char* kScratchRelief = "FotoRel.TMR";

enum : int16_t {
  kMsgTools = 1509, kMsgFlatPicture = 2359, kMsgFormTitle = 3280, kMsgFirstLabel = 3281, kMsgStopped = 5201,
};

std::string Work(const char* name) { return core::FolderJoin(core::WorkFolder, name); }
std::string OutlineFile() { return Work(kOutlineFile); }
std::string BandFile() { return Work(drawing::kHatchSourceFile); }
std::string HatchFile() { return Work(drawing::kHatchResultFile); }
std::string ResultFile() { return drawing::ToolPathLayerFileName(0); }

bool Finite(float v) { return std::isfinite(v); }

void ShowPendingPathError() {
  if (core::Hooks.ShowPathError != nullptr) core::Hooks.ShowPathError();
  else drawing::ShowPathError();
}

// Marks the run as stopped when the failing step left no code of its own.
bool Stop() {
  if (core::IoErrorCode == 0) core::IoErrorCode = 1;
  return false;
}

// ---- The levels ----------------------------------------------------------------------

// One level sliced at a depth below the scratch relief's top, grown and
// traced; its outline becomes the level file when it holds a contour.
// False when the level stopped the run.
bool CutLevel(int level, float depth, const core::TReliefHeader& h, const core::TBox3D& box) {
  if (PhotoCutLevelSeam != nullptr) PhotoCutLevelSeam(level, depth);
  const int16_t colour = int16_t(ui::LayerColor(int16_t(level)));
  core::IoErrorCode = 0;
  const int16_t sliced = relief::SliceReliefToBitmap(PhotoCutScratchReliefName(), relief::ScanBitmapPath(), false, depth);
  if (sliced <= 0 || core::IoErrorCode >= 1) return Stop();
  if (!relief::ScanBitmapPresent()) return true;  // nothing to trace: an empty level
  if (!relief::GrowScanBitmap()) return Stop();
  const float stepX = h.StepX, stepY = h.StepY;
  const float minX = box.min.x, minY = box.min.y;
  relief::TraceBitmapOutlines(1, 0, 0, stepX, stepY, minX - 3.0f * stepX, minY - 2.0f * stepY, OutlineFile());
  if (core::IoErrorCode > 0) return false;
  std::vector<core::TPathRecord> outline;
  if (!drawing::LoadPathRecords(OutlineFile(), outline)) return Stop();
  if (int32_t(outline.size()) < kLeastOutlineRecords) return true;
  const float scale = ui::ViewScaleY;
  if (scale > 0.0f && !drawing::DrawScanLineFill(outline, colour, 1.0f / scale)) {
    core::IoErrorCode = 1;  // Esc
    return false;
  }
  core::RenameFileReplacing(OutlineFile(), PhotoCutLevelFileName(level));
  core::CreateEmptyFile(OutlineFile());
  return core::IoErrorCode == 0 || Stop();
}

bool CutLevels(int count, const core::TReliefHeader& h, const core::TBox3D& box) {
  const float zMin = box.min.z, zMax = box.max.z;
  const float dz = (zMax - zMin) / float(count);
  ui::ProgressStart(count);
  bool ok = true;
  for (int i = 1; i <= count && ok; ++i) {
    // Slicing takes a depth below the relief's top: the level's height
    // above the lowest point of the mirrored relief.
    ok = CutLevel(i, LevelHeight(zMax, dz, i) - zMin, h, box);
    ui::ProgressStep(i);
  }
  ui::ProgressEnd();
  return ok;
}

// ---- The bands ---------------------------------------------------------------------

// The band of level i: its outline and the next level's, a missing level
// file counting as an empty outline. False when the band is empty.
bool BuildBand(int level, int count) {
  const std::string band = BandFile();
  const std::string own = PhotoCutLevelFileName(level);
  if (core::FileExists(own)) core::CopyVectorFile(own, band, core::kCopyCreate | core::kCopyDraw, kHatchColour);
  else core::CreateEmptyFile(band);
  if (level < count) {
    const std::string next = PhotoCutLevelFileName(level + 1);
    if (core::FileExists(next)) core::CopyVectorFile(next, band, core::kCopyDraw, kHatchColour);
  }
  return core::FileSizeByName(band) > 0;
}

bool HatchBands(const TPhotoCutParams& p, int count, const core::TReliefHeader& h, const core::TBox3D& box) {
  const float stepX = h.StepX, stepY = h.StepY;
  drawing::THatchParams base{};
  base.xmin = box.min.x - 0.01f - 2.0f * stepX, base.xmax = box.max.x + 0.01f;
  base.ymin = box.min.y - 0.01f - 2.0f * stepY, base.ymax = box.max.y + 0.01f + 2.0f * stepY;
  base.boxFromData = 1, base.spare = 1, base.fixedDirection = 0;
  base.connect = p.MeanderHatching == 'J' ? 1 : 0;
  const int directions = std::clamp<int>(p.HatchDirections, 1, 6);
  const float percent = p.SecondHatchPercent;
  ui::ProgressStart(count);
  for (int i = 1; i <= count && core::IoErrorCode == 0; ++i) {
    const float spacing = LevelSpacing(p, i), angle = LevelAngle(p.LevelAngleMode, i, count);
    for (int k = 0; k < directions && core::IoErrorCode == 0; ++k) {
      // The hatching turns its source in place: each direction starts from
      // the band afresh.
      if (!BuildBand(i, count)) break;
      if (core::IoErrorCode != 0) break;
      drawing::THatchParams params = base;
      params.spacing = spacing;
      params.inset = spacing * percent / 100.0f;
      params.angle = (angle + float(k) * 180.0f / float(directions)) * kDegreesToRadians;
      uint8_t error = 0;
      drawing::HatchArea(BandFile(), HatchFile(), kHatchColour, params, error);
      if (error != drawing::kHatchDone) {
        core::IoErrorCode = int32_t(error) + 20;
        break;
      }
      if (!core::CopyVectorFile(HatchFile(), ResultFile(), core::kCopyDraw, kHatchColour)) Stop();
    }
    const std::string own = PhotoCutLevelFileName(i);
    if (core::IoErrorCode == 0 && p.AddLevelContours == 'J' && core::FileExists(own) &&
        !core::CopyVectorFile(own, ResultFile(), core::kCopyDraw, kContourColour))
      Stop();
    ui::ProgressStep(i);
  }
  ui::ProgressEnd();
  return core::IoErrorCode == 0;
}

// ---- The result object ----------------------------------------------------------------

bool BeginResult(const core::TToolRecord& tool, drawing::TObjectHeader& header, int32_t& start) {
  int16_t channel = 0;
  core::OpenChannel(ResultFile(), core::kChannelPathNew, channel, core::kAccessReadWrite);
  if (channel == 0) return Stop();
  int32_t position = 0;
  const bool ok = drawing::BeginLayerObject(0, channel, tool, start, position, header, kObjectValue);
  core::CloseChannel(channel);
  return (ok && core::IoErrorCode == 0) || Stop();
}

bool EndResult(const core::TBox3D& box, drawing::TObjectHeader& header, int32_t start) {
  int16_t channel = 0;
  core::OpenChannel(ResultFile(), core::kChannelPath, channel, core::kAccessReadWrite);
  if (channel == 0) return Stop();
  core::SeekChannelEnd(channel);
  const int32_t end = core::FileRecordPos(core::ChannelFiles[channel]);
  core::TBox2D area{};
  area.min = {0, box.min.x, box.min.y};
  area.max = {0, box.max.x, box.max.y};
  const bool ok = drawing::EndLayerObject(channel, area, header, end, start);
  core::CloseChannel(channel);
  return (ok && core::IoErrorCode == 0) || Stop();
}

// The result object holds a line (kind 10): a hatch line or a level's outline.
bool ResultHasLines() {
  std::vector<core::TPathRecord> records;
  if (!drawing::LoadPathRecords(ResultFile(), records)) return false;
  return std::any_of(records.begin(), records.end(), [](const core::TPathRecord& r) { return r.kind == 10; });
}

void RemoveScratchFiles(int count) {
  core::CreateEmptyFile(relief::ScanBitmapPath());
  core::CreateEmptyFile(OutlineFile());
  core::DeleteFileIfExists2(BandFile());
  core::DeleteFileIfExists2(HatchFile());
  core::DeleteFileIfExists2(PhotoCutScratchReliefName());
  for (int i = 1; i <= std::max(count, kMostPhotoCutLevels); ++i) core::DeleteFileIfExists2(PhotoCutLevelFileName(i));
}

}  // namespace

TPhotoCutParams ReadPhotoCutParams() {
  TPhotoCutParams p{};
  core::ReadParamBlock(kPhotoCutBlock, &p, int(sizeof p));
  p.LevelCount = int16_t(std::clamp<int>(p.LevelCount, 1, kMostPhotoCutLevels));
  p.HatchDirections = int16_t(std::clamp<int>(p.HatchDirections, 1, 6));
  return p;
}

float LevelSpacing(const TPhotoCutParams& p, int level) {
  const float b = p.SpacingDensity, g = p.SpacingScale, w = p.PhotoCutTool.TipWidth;
  const float n = float(p.LevelCount);
  return 25.0f / (b + 25.0f) * n / float(level) * w * (g / 20.0f + 2.0f);
}

float LevelAngle(int16_t mode, int level, int count) {
  const float turned = (1.0f - float(level) / float(count)) * 180.0f;
  if (mode == -2) return turned;
  if (mode == -1) return level % 2 == 1 ? 180.0f - turned : turned;
  return float(mode);
}

float LevelHeight(float zMaximum, float dz, int level) { return zMaximum - (float(level) - 0.5f) * dz; }

std::string PhotoCutLevelFileName(int level) {
  char name[16];
  std::snprintf(name, sizeof name, "FotoSch%02d.TMP", std::clamp(level, 0, 99));
  return Work(name);
}

std::string PhotoCutScratchReliefName() { return Work(kScratchRelief); }

bool PhotoCutForm(TPhotoCutParams& p) {
  ui::TFormFields f;
  struct TRow {
    char type;
    float value, minimum, maximum;
    uint8_t width, decimals;
  };
  const TRow rows[8] = {
      {'I', float(p.LevelCount), 1, 32, 8, 0},
      {'S', p.SpacingDensity, -20, 100, 8, 3},
      {'S', p.SpacingScale, -20, 100, 8, 3},
      {'S', p.SecondHatchPercent, 0, 100, 8, 3},
      {'I', float(p.LevelAngleMode), -2, 180, 8, 0},
      {'I', float(p.HatchDirections), 1, 6, 8, 0},
      {'B', p.MeanderHatching == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0},
      {'B', p.AddLevelContours == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0},
  };
  for (size_t i = 0; i < 8; ++i) {
    ui::TFormField& field = f[i];
    field.label = core::LanguageText(int16_t(kMsgFirstLabel + int16_t(i)), 39);
    field.type = rows[i].type;
    field.value = Finite(rows[i].value) ? std::clamp(rows[i].value, rows[i].minimum, rows[i].maximum) : rows[i].minimum;
    field.minimum = rows[i].minimum, field.maximum = rows[i].maximum;
    field.width = rows[i].width, field.decimals = rows[i].decimals;
  }
  ui::RunInputForm(core::LanguageText(kMsgFormTitle, 39), f, 8);
  if (f[ui::kFormRecords - 1].decimals == kFormCancelled) return false;
  auto whole = [&](size_t i) { return int16_t(std::clamp(std::nearbyint(f[i].value), rows[i].minimum, rows[i].maximum)); };
  p.LevelCount = whole(0);
  p.SpacingDensity = f[1].value, p.SpacingScale = f[2].value, p.SecondHatchPercent = f[3].value;
  p.LevelAngleMode = whole(4);
  p.HatchDirections = whole(5);
  p.MeanderHatching = f[6].value == 1.0f ? 'J' : 'N';
  p.AddLevelContours = f[7].value == 1.0f ? 'J' : 'N';
  return true;
}

bool ChoosePhotoCutTool(TPhotoCutParams& p) {
  std::vector<core::TToolRecord> table(core::kToolTableEntries);
  for (size_t n = 0; n < table.size(); ++n) core::InitToolRecord(table[n], int16_t(ui::LayerColor(int16_t(n))));
  table[0] = p.PhotoCutTool;
  int16_t index = 0;
  const bool ok = drawing::ChooseTool(core::LanguageText(kMsgTools, 39), table, index, 0, 0);
  core::ClearKeyBuffer();
  if (!ok) return false;
  p.PhotoCutTool = table[size_t(std::clamp<int>(index, 0, core::kToolTableEntries - 1))];
  return true;
}

bool PhotoCutGenerate(const TPhotoCutParams& settings) {
  TPhotoCutParams p = settings;
  // Refused before anything is emptied: a picture of one grey has no
  // levels, and the hatch is cut at the tool's depth.
  if (RefuseFlatRelief() || !drawing::CheckToolValues(p.PhotoCutTool, drawing::kToolNeedsDepth)) return false;
  const int count = std::clamp<int>(p.LevelCount, 1, kMostPhotoCutLevels);
  p.LevelCount = int16_t(count);
  core::IoErrorCode = 0;
  ClearToolPathLayers();
  RemoveScratchFiles(count);
  core::TReliefHeader h{};
  core::TBox3D box{};
  bool ok = relief::MirrorReliefFile(relief::ReliefWorkFileName(), PhotoCutScratchReliefName(), kMirrorHeights) ||
            Stop();
  if (ok) {
    relief::RecomputeReliefMinMax(PhotoCutScratchReliefName());
    relief::ReadReliefFileHeader(PhotoCutScratchReliefName(), h);
    relief::ScaledReliefHeaderExtents(h, box, false);
    ok = CutLevels(count, h, box);
  }
  drawing::TObjectHeader header{};
  int32_t start = 0;
  ok = ok && BeginResult(p.PhotoCutTool, header, start);
  ok = ok && HatchBands(p, count, h, box);
  ok = ok && EndResult(box, header, start);
  // Bands that hold no hatch line (a spacing wider than the picture's
  // levels) leave an object without a single cut, which is no result.
  const bool cuts = ok && ResultHasLines();
  const int32_t error = core::IoErrorCode;
  RemoveScratchFiles(count);
  // A stopped run leaves no partial object behind.
  if (!cuts) core::CreateEmptyFile(ResultFile());
  drawing::RedrawCurrentView("", kModeToolPaths);
  core::IoErrorCode = error;
  if (!ok) {
    if (error >= 20) ShowPendingPathError();
    else core::ShowWarning(core::LanguageText(kMsgStopped, -39));
  } else if (!cuts) {
    core::ShowErrorText(kMsgFlatPicture);
  }
  ui::ResetInfoArea();
  return cuts;
}

bool PhotoCutRun() {
  if (!relief::RequireReliefData()) return false;
  core::IoErrorCode = 0;
  TPhotoCutParams p = ReadPhotoCutParams();
  if (!PhotoCutForm(p) || !ChoosePhotoCutTool(p)) return false;
  core::WriteParamBlock(kPhotoCutBlock, &p, int(sizeof p));
  return PhotoCutGenerate(p);
}

}  // namespace photo
