#include "relief/picture_import.hpp"

#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "relief/new_relief.hpp"
#include "relief/picture_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_limits.hpp"
#include "relief/relief_scale.hpp"
#include "relief/tiff_relief.hpp"
#include "ui/file_dialog.hpp"
#include "ui/form_parts.hpp"
#include "ui/work_report.hpp"

namespace relief {

namespace {

constexpr int kPictureFolderBlock = 10;
constexpr uint8_t kKindPictures = 15;
constexpr uint8_t kModeReliefView = 7;
constexpr int16_t kTextCannotOpen = 2042;  // "File cannot be opened!"
constexpr int32_t kCodeNoPicture = 200;
constexpr uint16_t kTextTiffNotRead = 4019;
constexpr uint16_t kTextReadError = 28;

// A code's message (ShowPathError), the code then cleared.
void ShowCodeMessage(int32_t code) {
  core::IoErrorCode = code;
  core::CallHook(core::Hooks.ShowPathError);
  core::IoErrorCode = 0;
}

bool TiffToWorkRelief(const std::string& name) {
  int16_t status = kTiffDone;
  ImageToRelief(name, ReliefWorkFileName(), 0, status);
  switch (status) {
    case kTiffCompressed:
    case kTiffUnsupported: core::ShowWarning(core::LanguageText(kTextTiffNotRead, -39)); break;
    case kTiffDamaged: core::ShowErrorText(kTextReadError); break;
    case kTiffTooLarge: ShowPictureTooLarge(); break;
    case kTiffNoMemory: ShowPictureTooLargeForMemory(); break;
    case kTiffDone:
      if (TransparentPixelsConverted) ShowSeeThroughWhite();
      break;
    default: break;
  }
  return status == kTiffDone;
}

}  // namespace

std::string PictureFolderSetting() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kPictureFolderBlock, &folder, int(sizeof folder));
  std::string text = folder.Get();
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

void StorePictureFolderSetting(const std::string& chosenName) {
  core::PathString<255> folder{};
  core::ReadParamBlock(kPictureFolderBlock, &folder, int(sizeof folder));
  if (core::SetPathField(folder, core::PathComponent(chosenName, 'D'), "TRUV.PAR, Block 10: Folder"))
    core::WriteParamBlock(kPictureFolderBlock, &folder, int(sizeof folder));
}

bool AskPictureFileName(std::string& name) {
  // A name given (the last picture of "Picture to NC") is where the dialog
  // starts; otherwise the folder of the user's pictures.
  const std::string start = name.empty() ? ui::UserFilesStartFolder(PictureFolderSetting()) : name;
  name.clear();
  ui::RunFileDialog(start, "", kKindPictures, 0, name);
  core::RepaintFlag = 0;
  if (name.empty()) return false;
  StorePictureFolderSetting(name);
  return true;
}

bool PictureToReliefByExtension(const std::string& name) {
  if (!core::FileNameExists(name)) {
    // In words, with the name, as the file system spells it.
    core::ShowErrorBox(core::LanguageText(kTextCannotOpen, -39) + "\r\n" + ui::WinToDosText(name));
    return false;
  }
  const std::string work = ReliefWorkFileName();
  const std::string ext = core::UpperFileExtension(name);
  if (ext == ".BMP") return GreyGridPictureToRelief(name, kGridBmp, work);
  if (ext == ".GIF") return GreyGridPictureToRelief(name, kGridGif, work);
  if (ext == ".JPG" || ext == ".JPEG") return GreyGridPictureToRelief(name, kGridJpeg, work);
  if (ext == ".PCX") return PcxToRelief(name, work);
  if (ext == ".TIF" || ext == ".TIFF") return TiffToWorkRelief(name);
  ShowCodeMessage(kCodeNoPicture);
  return false;
}

bool ImportPictureFile(const std::string& name, bool option) {
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  bool imported = false;
  {
    TUndoPointOnChange undoPoint;  // the relief the picture replaces can be undone
    imported = PictureToReliefByExtension(name);
  }
  core::CallHook(core::Hooks.ZoomToExtents, std::string(), kModeReliefView);
  if (!imported) return false;
  ui::ReportWorkEnd();  // the picture is the relief: its bar leaves before the size dialog
  // The scaled relief is drawn once, on the work area fitted to it: drawn
  // on the old work area first, it would be drawn over before anyone saw it.
  const bool scaled = ScaleImportedRelief(option);
  if (!SetWorkAreaToRelief(true) && scaled)
    core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
  return true;
}

bool ImportImageAsRelief(bool option) {
  std::string name;
  if (!AskPictureFileName(name)) return false;
  return ImportPictureFile(name, option);
}

}  // namespace relief
