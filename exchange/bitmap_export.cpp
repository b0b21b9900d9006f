/*
 * Saves a path file as a BMP, GIF or JPEG picture. ExportBitmap checks the extension of the chosen
 * name and then runs BitmapSettingsDialog, which reads and writes the work-area settings block. It
 * then rereads that block, and DrawPicture renders the path into an off-screen bitmap sized from
 * it. Drawing borrows the shared view window and screen height and restores them from a saved view
 * state.
 */
#include "exchange/bitmap_export.hpp"

#include <algorithm>
#include <cmath>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/printing.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/picture_grids.hpp"
#include "ui/view_transform.hpp"
#include "ui/work_report.hpp"

namespace exchange {
namespace {

constexpr uint8_t kPictureFileKind = 21, kExitCancelled = 27;
constexpr int16_t kTextExport = 193, kTextTitle = 3476, kTextStyle = 3348, kTextStyleFirst = 3349;
constexpr int16_t kTextPenWidth = 3352, kTextWidth = 3477, kTextHeight = 3478, kTextQuality = 3479;
constexpr int16_t kInfoBackground = 261, kInfoText = 12;
constexpr char kStyles[3] = {'N', 'J', 'B'};

// Language text n at the length most texts in this file use.
std::string Text(int16_t n, int16_t length = -39) { return core::LanguageText(n, length); }

// ".BMP", ".GIF" or ".JPG" of the name in any case; empty for any other.
std::string PictureType(const std::string& fileName) {
  const std::string ext = core::UpperFileExtension(fileName);
  // Example: "a.jpg" gives ".JPG", while "a.png" gives an empty string.
  return ext == ".BMP" || ext == ".GIF" || ext == ".JPG" ? ext : std::string();
}

void IntegerField(ui::TFormField& f, int16_t text, int16_t value, float least, float most) {
  f.label = Text(text);
  f.type = 'I';
  f.width = 6;
  f.minimum = least, f.maximum = most;
  // The shown value is clamped into range, so a stored width of 0 opens as 10.
  f.value = std::clamp(float(value), least, most);
}

void DrawPicture(const std::string& pathFile, const std::string& target, const core::TWorkAreaParams& s) {
  ui::TDrawingBitmapPtr bitmap;
  platform::Canvas* saved = nullptr;
  // saved receives the canvas that drawing was redirected from, for FinishBitmapDrawing to
  // restore.
  ui::BeginBitmapDrawing(bitmap, s.BitmapWidth, s.BitmapHeight, saved);
  if (bitmap) {
    // The bitmap starts white; the palette is the display's own.
    if (core::Hooks.ResetDisplayPalette != nullptr) core::Hooks.ResetDisplayPalette();
    ui::TViewState view{};
    // The view is saved before the window and screen height are set to the bitmap's size, so the
    // on-screen view comes back after drawing.
    ui::SaveViewState(view);
    core::ViewWindow.left = 0, core::ViewWindow.top = 0;
    core::ViewWindow.right = s.BitmapWidth, core::ViewWindow.bottom = s.BitmapHeight;
    core::ScreenMaxY = s.BitmapHeight;
    // The work-area box is fitted into the bitmap-sized window.
    FitViewForPrint(core::WorkAreaBox);
    DrawPathInStyle(pathFile, s);
    ui::RestoreViewState(view);
  }
  const int16_t quality = s.JpegQuality;
  // Quality is clamped to 1..100 whatever the type.
  ui::FinishBitmapDrawing(target, uint8_t(std::clamp<int16_t>(quality, 1, 100)), bitmap, saved);
}

}  // namespace

bool BitmapFormHasQuality(const std::string& fileName) { return PictureType(fileName) == ".JPG"; }

bool BitmapSettingsDialog(const std::string& fileName) {
  core::TWorkAreaParams s{};
  core::ReadParamBlock(core::kWorkAreaBlock, &s, int(sizeof s));
  ui::TFormFields f;
  f[0].label = Text(kTextStyle);
  f[0].type = 'A';
  f[0].width = 16;
  f[0].list = ui::NewDropDownList();
  for (int i = 0; i < 3; ++i) f[0].list->entries[i].Set(Text(int16_t(kTextStyleFirst + i), -20));
  // The stored style letter N, J or B becomes list entry 1, 2 or 3, and an unknown letter selects
  // entry 1.
  const char* style = std::find(std::begin(kStyles), std::end(kStyles), s.PrintDrawingStyle);
  f[0].value = float(style == std::end(kStyles) ? 1 : style - kStyles + 1);
  IntegerField(f[1], kTextPenWidth, s.PrintPenWidth, 1, 100);
  IntegerField(f[2], kTextWidth, s.BitmapWidth, 10, 10000);
  IntegerField(f[3], kTextHeight, s.BitmapHeight, 10, 10000);
  const bool jpeg = BitmapFormHasQuality(fileName);
  if (jpeg) IntegerField(f[4], kTextQuality, s.JpegQuality, 1, 100);
  ui::RunInputForm(Text(kTextTitle, -29), f, jpeg ? 5 : 4);
  // The form reports Esc in the last record's decimals, and then nothing is stored.
  if (f[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  // A rounded value outside 1..3 is clamped first; entry 2, for example, stores 'J'.
  s.PrintDrawingStyle = kStyles[std::clamp(int(std::lround(f[0].value)), 1, 3) - 1];
  s.PrintPenWidth = int16_t(std::lround(f[1].value));
  s.BitmapWidth = int16_t(std::lround(f[2].value));
  s.BitmapHeight = int16_t(std::lround(f[3].value));
  // For names other than ".JPG" the stored quality stays as it was.
  if (jpeg) s.JpegQuality = int16_t(std::lround(f[4].value));
  core::WriteParamBlock(core::kWorkAreaBlock, &s, int(sizeof s));
  return true;
}

void ExportBitmap(const std::string& pathFile) {
  if (core::RecordCountOfFile(pathFile) < 2) return;
  const std::string target = ChooseExchangeFile(std::string(), kPictureFileKind, true);
  if (target.empty()) return;
  ui::ClearInfoArea();
  const std::string type = PictureType(target);
  // An unknown extension is refused before the form is shown.
  if (type.empty()) {
    core::ShowWarning(Text(kUnknownPictureTypeText) + "\r\n" + target);
    return;
  }
  ui::WriteInfoLine(1, Text(kTextExport) + " Bitmap " + type.substr(1), kInfoBackground, kInfoText);
  if (!BitmapSettingsDialog(target)) return;
  core::TWorkAreaParams s{};
  // The block is read again so that drawing uses what the form just stored.
  core::ReadParamBlock(core::kWorkAreaBlock, &s, int(sizeof s));
  core::IoErrorCode = 0;
  DrawPicture(pathFile, target, s);
  // The file is noted as written only when no I/O error was set while drawing.
  if (core::IoErrorCode == 0) ui::NoteFileWritten(target);
}

}  // namespace exchange
