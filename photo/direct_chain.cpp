#include "photo/direct_chain.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/program_hooks.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_view.hpp"
#include "photo/cut_checks.hpp"
#include "photo/export_hooks.hpp"
#include "photo/product_services.hpp"
#include "photo/raster_cut.hpp"
#include "platform/files.hpp"
#include "relief/display_palette.hpp"
#include "relief/new_relief.hpp"
#include "relief/picture_import.hpp"
#include "relief/picture_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_limits.hpp"
#include "relief/relief_stream.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/menu_table.hpp"

namespace photo {

namespace {

constexpr int16_t kMsgNoPicture = 2357, kMsgFlatPicture = 2359, kMsgNoPictureType = 4605;
constexpr int16_t kMsgPictureNotFound = 4741;
constexpr int16_t kCmdDirectNcOptions = 1704, kMsgMirrorZ = 1944, kMsgSmooth = 1350;
constexpr int16_t kMsgWidthMm = 1742, kMsgHeightMm = 1743;
constexpr float kLeastPictureSize = 0.01f, kLargestPictureSize = 9999.0f;  // mm
// The width a picture is engraved at when the settings hold no usable one.
constexpr float kFactoryPictureWidth = 100.0f;  // mm
// The chain reads what the picture import reads, the types its file dialog offers.
constexpr uint8_t kPictureFileKind = 15;
constexpr uint8_t kModeReliefView = 7, kModeDrawingWithToolPaths = 4;
constexpr uint8_t kFormCancelled = 3;
// Where the relief from before the chain waits while the chain's own
// steps use "RELAR0.BAK" as their undo copy.
constexpr const char* kChainBackupName = "RELAR0.CHN";

int16_t gLastCode = kChainDone;

std::string InWorkFolder(const std::string& name) { return core::FolderJoin(core::WorkFolder, name); }

// Keeps the relief from before the chain as the undo copy: taken aside after
// the picture reader made it "RELAR0.BAK", put back when the chain ends.
class TChainUndoCopy {
 public:
  void TakeAside() {
    core::DeleteFileIfExists2(InWorkFolder(kChainBackupName));
    held_ = core::FileNameExists(InWorkFolder(relief::kReliefBackupName)) &&
            platform::RenameFile(InWorkFolder(relief::kReliefBackupName), InWorkFolder(kChainBackupName)) == 0;
    taken_ = true;
  }
  ~TChainUndoCopy() {
    if (!taken_) return;
    if (held_) platform::RenameFile(InWorkFolder(kChainBackupName), InWorkFolder(relief::kReliefBackupName));
    else core::DeleteFileIfExists2(InWorkFolder(relief::kReliefBackupName));
  }

 private:
  bool taken_ = false, held_ = false;
};

// The work file written new with the head and its old rows, through a
// temporary file: no backup is made, and a failure leaves the file as it was.
bool RewriteReliefWorkHeader(const core::TReliefHeader& header) {
  relief::TReliefChannel in;
  if (!in.Open(relief::ReliefWorkFileName(), core::kAccessRead)) return false;
  relief::TReliefFileWriter out(relief::ReliefWorkFileName());
  if (!out.IsOpen() || !out.WriteHeader(header)) return false;
  const int32_t columns = header.Columns, cellBytes = core::ReliefCellBytes(header);
  std::vector<int16_t> row(size_t(columns) * size_t(cellBytes / 2));
  const int32_t records = columns * (cellBytes / 2);
  for (int32_t r = 0; r < header.Rows; ++r) {
    if (!in.ReadCells(r, records, 0, records, row.data())) break;  // a short file keeps what it holds
    if (!out.Write(row.data(), int64_t(row.size()) * 2)) return false;
  }
  in.Close();
  return out.Commit();
}

bool IsChainPictureType(const std::string& extension) {
  std::string filter, allowed;
  ui::FileDialogFilter("", kPictureFileKind, filter, allowed);
  for (const std::string& e : ui::AllowedExtensions(allowed))
    if (e == extension) return true;
  return false;
}

// The picture into the relief work file by the import's readers; the code
// of a type the chain does not read.
int16_t ReadPicture(const std::string& name) {
  if (!IsChainPictureType(ImageFileExtension(name))) {
    core::ShowErrorBox(core::LanguageText(kMsgNoPictureType, -39));
    return kChainUnsupported;
  }
  drawing::DeleteReliefSafetyFiles();
  const bool read = relief::PictureToReliefByExtension(name);
  drawing::ZoomToExtents("", kModeReliefView);
  return read ? kChainDone : kChainStepFailed;
}

float UsableWidth(float width) {
  return std::isfinite(width) && width >= kLeastPictureSize ? std::min(width, kLargestPictureSize)
                                                             : kFactoryPictureWidth;
}

// Steps for the picture at the chain's width with its own aspect: the x step
// spreads the width over the columns, the y step keeps the ratio of the
// reader's own steps (its mm per pixel), so the height follows the picture.
// The z scale spreads over the grey range. -3 for a picture without size or
// range, or of one grey (the head is written all the same, so the relief
// stays loaded).
// The height used goes back into the settings, where the options form
// takes the aspect from.
int16_t SizeRelief(core::TPhotoEngravingParams& p) {
  core::TReliefHeader h;
  relief::ReadReliefWorkHeader(h);
  int16_t code = kChainDone;
  float dx = 1.0f, dy = 1.0f, dz = 1.0f;
  if (h.Columns > 1) dx = float(h.Columns - 1);
  else code = kChainFlatPicture;
  if (h.Rows > 1) dy = float(h.Rows - 1);
  else code = kChainFlatPicture;
  const int32_t range = int32_t(h.RawMax) - int32_t(h.RawMin);
  if (range > 1) dz = float(range - 1);
  else code = kChainFlatPicture;
  // A reader may give a picture of one grey a wider range than its cells
  // hold (PCX gives every picture 0 and up).
  if (code == kChainDone && !relief::ReliefHasTones(relief::ReliefWorkFileName())) code = kChainFlatPicture;
  const float ownX = h.StepX, ownY = h.StepY;
  const float ratio = std::isfinite(ownX) && std::isfinite(ownY) && ownX > 0.0f && ownY > 0.0f ? ownY / ownX : 1.0f;
  const float width = UsableWidth(p.ImageWidth);
  h.StepX = width / dx;
  h.StepY = h.StepX * ratio;
  h.ZScale = 1.0f / dz;
  if (!RewriteReliefWorkHeader(h)) return kChainStepFailed;
  const float height = float(h.StepY) * dy;
  if (code == kChainDone && (p.ImageWidth != width || p.ImageHeight != height)) {
    p.ImageWidth = width, p.ImageHeight = height;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  return code;
}

// Mirror and smoothing by the options, then the work area on the relief.
int16_t PrepareRelief(const core::TPhotoEngravingParams& p) {
  if (p.MirrorZOnImport == 'J' && !ProductServices.MirrorReliefInPlace(relief::ReliefWorkName, 3))
    return kChainStepFailed;
  if (p.SmoothOnImport == 'J' && !ProductServices.SmoothReliefWorkFile(7)) return kChainStepFailed;
  relief::SetWorkAreaToRelief(false);
  return kChainDone;
}

int16_t RasterAndExport(const core::TPhotoEngravingParams& p) {
  const std::string layer = drawing::ToolPathLayerFileName(0);
  // A picture of one grey, or too small for the cells, gives no raster
  // (said in a box): an empty program must not take the place of the last one.
  const TRasterStatus status = RasterForCommand(layer, p);
  if (status == TRasterStatus::Empty) return kChainFlatPicture;
  if (status != TRasterStatus::Complete) return kChainStepFailed;
  if (!GatherToolPathsForExport()) return kChainStepFailed;
  if (ExportHooks.ExportDinIsoAutomatic == nullptr) {
    ShowNotYetAvailable();
    return kChainStepFailed;
  }
  return ExportHooks.ExportDinIsoAutomatic(ToolPathSelectionFile()) == TExportResult::Complete ? kChainDone : kChainStepFailed;
}

// The user picks the picture at every run, starting at the last one, which
// the settings keep; a name that is not there (a moved picture) says so and
// is asked again. False when the dialog was cancelled.
bool AskChainPicture(core::TPhotoEngravingParams& p, std::string& picture) {
  picture = p.ImageFileName.Get();
  for (;;) {
    if (!relief::AskPictureFileName(picture)) return false;
    if (core::FileNameExists(picture)) break;
    core::ShowErrorBox(core::LanguageText(kMsgPictureNotFound, -39) + " " + picture);
  }
  // A name too long for the settings is warned about and not kept; the run
  // goes on with it.
  if (core::SetPathField(p.ImageFileName, picture, "TRUV.PAR, Block 27: ImageFileName"))
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  return true;
}

int16_t RunChain() {
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  // Settings whose raster cuts nothing are refused before any picture is
  // asked for or read: the relief and the view stay as they were.
  if (RefuseShallowRaster(p)) return kChainStepFailed;
  std::string picture;
  if (!AskChainPicture(p, picture)) {
    core::ShowErrorBox(core::LanguageText(kMsgNoPicture, -39));
    return kChainNoPicture;
  }
  TChainUndoCopy undo;
  const relief::TUndoPointOnChange undoPoint;  // UnDo brings back the relief the picture replaces
  int16_t code = ReadPicture(picture);
  if (code != kChainDone) return code;
  undo.TakeAside();
  code = SizeRelief(p);
  if (code == kChainFlatPicture) core::ShowErrorBox(core::LanguageText(kMsgFlatPicture, -39));
  if (code != kChainDone) return code;
  code = PrepareRelief(p);
  if (code != kChainDone) return code;
  return RasterAndExport(p);
}

}  // namespace

bool DirectImageToNc() {
  gLastCode = RunChain();
  return gLastCode == kChainDone;
}

int16_t LastDirectChainCode() { return gLastCode; }

std::string ImageFileExtension(const std::string& fileName) { return core::UpperFileExtension(fileName); }

namespace {

// The picture's size keeps its aspect (the stored pair's, which the last run
// took from its picture): a changed width sets the height, a changed height
// alone the width.
void KeepPictureAspect(float oldWidth, float oldHeight, float& width, float& height) {
  const bool known = std::isfinite(oldWidth) && std::isfinite(oldHeight) && oldWidth > 0.0f && oldHeight > 0.0f;
  if (!known) return;
  if (width != oldWidth) height = width * (oldHeight / oldWidth);
  else if (height != oldHeight) width = height * (oldWidth / oldHeight);
  width = std::clamp(width, kLeastPictureSize, kLargestPictureSize);
  height = std::clamp(height, kLeastPictureSize, kLargestPictureSize);
}

}  // namespace

// The two options, and the size the picture is engraved at: the chain has
// no other place where the user sets it. The chain engraves at the width;
// the height follows the picture.
void DirectChainOptionsDialog() {
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  ui::TFormFields f;
  const std::pair<int16_t, char> options[] = {{kMsgMirrorZ, p.MirrorZOnImport}, {kMsgSmooth, p.SmoothOnImport}};
  for (size_t i = 0; i < 2; ++i) {
    f[i].label = core::LanguageText(options[i].first, i == 0 ? 29 : 20);
    f[i].type = 'B';
    f[i].width = 5;
    f[i].minimum = 0.0f;
    f[i].maximum = 1.0f;
    f[i].value = options[i].second == 'J' ? 1.0f : 0.0f;
  }
  const std::pair<int16_t, float> sizes[] = {{kMsgWidthMm, p.ImageWidth}, {kMsgHeightMm, p.ImageHeight}};
  for (size_t i = 0; i < 2; ++i) {
    ui::TFormField& field = f[2 + i];
    field.label = core::LanguageText(sizes[i].first, 29);
    field.width = 8;
    field.decimals = 2;
    field.minimum = kLeastPictureSize;
    field.maximum = kLargestPictureSize;
    field.value = std::isfinite(sizes[i].second) ? sizes[i].second : kFactoryPictureWidth;
  }
  std::string title;
  ui::CommandMenuLabel(kCmdDirectNcOptions, title);
  ui::RunInputForm(title, f, 4);
  const ui::TFormField& result = f[ui::kFormRecords - 1];
  if (result.decimals == kFormCancelled || result.width != 1) return;
  p.MirrorZOnImport = f[0].value == 1.0f ? 'J' : 'N';
  p.SmoothOnImport = f[1].value == 1.0f ? 'J' : 'N';
  float width = f[2].value, height = f[3].value;
  KeepPictureAspect(p.ImageWidth, p.ImageHeight, width, height);
  p.ImageWidth = width, p.ImageHeight = height;
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
}

void SetReliefPaletteKind(int16_t kind) {
  relief::StorePaletteCode(kind == kPaletteGreyInverted ? kPaletteGreyInverted : kPaletteGrey);
  relief::ApplyPaletteFromSettings();
}

void ShowRasterResult(uint16_t kind, uint16_t palette, float previewDepth) {
  switch (kind) {
    case 0: drawing::RedrawView("", core::WorkAreaBox, kModeDrawingWithToolPaths); break;
    case 1:
    case 2:
      SetReliefPaletteKind(int16_t(palette));
      ProductServices.PreviewPathMaterialRemoval(drawing::ToolPathLayerFileName(0), kind == 2, previewDepth);
      SetReliefPaletteKind(kPaletteGrey);
      break;
    default: break;
  }
}

}  // namespace photo
