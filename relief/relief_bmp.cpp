/*
 * Writes 8-bit BMP pictures from a relief file or from a screen rectangle. The relief path streams
 * rows, maps each cell through Level onto 0..255 and uses the display palette's colours. The
 * screen path copies the screen palette and reads each pixel's palette index. Both start in
 * InitBmp8Header, take their name from AskBmpFileName and finish in WriteImage, which shows error
 * text 8 on failure.
 */
#include "relief/relief_bmp.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/work_area.hpp"
#include "relief/display_palette.hpp"
#include "relief/picture_import.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/choice_menu.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr uint16_t kTextViewTitle = 3342, kTextWorkFrame = 3343, kTextWholeView = 3344;
constexpr uint8_t kKindAnyExtension = 0;
// As a step it gives InitBmp8Header round(1000 / 0.08466667) = 11811 pixels per metre.
constexpr float kScreenPixelMm = 0.08466667f;  // 300 dpi
// A 54-byte head followed by 256 four-byte colour entries, which DisplayPaletteColours reads from
// offset 54.
constexpr size_t kBmpHeadWithTable = 1078;
constexpr int32_t kMostRecords = 65534;

// The colour table of the display palette, as the BMP head holds it.
std::vector<uint32_t> DisplayPaletteColours() {
  // A zeroed head is filled only to borrow its colour table; each entry is stored blue, green, red
  // and packed here as red << 16 | green << 8 | blue.
  std::vector<uint8_t> head(kBmpHeadWithTable, 0);
  FillBmpColourTable(head);
  std::vector<uint32_t> colours(256);
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint8_t* e = &head[54 + 4 * i];
    colours[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  return colours;
}

// One row of cells in 2-byte records (int16, or half a float each).
bool ReadRowRecords(TReliefChannel& file, int32_t row, int32_t records, int16_t* out) {
  // Reads in chunks of at most kMostRecords: 70000 records become 65534 from record 0, then 4466
  // from record 65534; any failed chunk fails the row.
  for (int32_t first = 0; first < records; first += kMostRecords)
    if (!file.ReadCells(row, records, first, std::min(kMostRecords, records - first), out + first)) return false;
  return true;
}

// An empty, negative or NaN range gives 0. Example: low 100, range 200, v 200 gives trunc(100 ×
// 255 / 200) = 127; values outside low..low + range clamp to 0 or 255.
uint8_t Level(double v, double low, double range) {
  if (!(range > 0)) return 0;
  return uint8_t(std::clamp<double>(std::trunc((v - low) * 255 / range), 0, 255));
}

bool WriteImage(const platform::Image& image, const std::string& bmpName) {
  if (platform::WriteBmp(image, bmpName) == platform::ImageError::None) return true;
  core::ShowErrorText(kTextWriteError);
  return false;
}

}  // namespace

// Steps are mm per pixel, so a step of 0.1 gives 10000 pixels per metre; a step of zero or less
// writes 0. The Y step comes before the X step.
bool InitBmp8Header(platform::Image& image, int32_t width, int32_t height, float stepY, float stepX) {
  if (platform::CreateImage(image, width, height, 8) != platform::ImageError::None) return false;
  const auto perMetre = [](float step) { return step > 0 ? int32_t(std::nearbyint(1000.0 / step)) : 0; };
  image.pixelsPerMetreX = perMetre(stepX), image.pixelsPerMetreY = perMetre(stepY);
  return true;
}

bool AskBmpFileName(std::string& name, uint8_t mode) {
  // Cleared first so an empty name after the dialog means none was chosen; only a chosen name
  // updates the stored folder.
  name.clear();
  ui::RunFileDialog(ui::UserFilesStartFolder(PictureFolderSetting()), ".BMP", kKindAnyExtension, mode, name);
  if (name.empty()) return false;
  StorePictureFolderSetting(name);
  return true;
}

void ExportReliefAsBmp() {
  std::string name;
  if (RequireReliefData() && AskBmpFileName(name, 1)) ReliefToGreyBmp(ReliefWorkFileName(), name);
}

bool ReliefToGreyBmp(const std::string& reliefName, const std::string& bmpName) {
  TReliefChannel file;
  core::TReliefHeader h{};
  platform::Image image;
  if (!file.Open(reliefName, core::kAccessRead) || !file.ReadHeader(h) || !ReliefFileFits(reliefName, h) ||
      !InitBmp8Header(image, h.Columns, h.Rows, h.StepY, h.StepX)) {
    core::ShowErrorText(kTextWriteError);
    return false;
  }
  image.palette = DisplayPaletteColours();
  const bool floats = core::HasFloatRows(h);
  const double low = floats ? h.ZMin : h.RawMin;
  const double range = floats ? double(h.ZMax) - h.ZMin : double(h.RawMax) - h.RawMin;
  // Sized for a float row: two int16 records per column, read back as floats through `heights`.
  std::vector<int16_t> records(size_t(h.Columns) * (floats ? 2 : 1));
  const auto* heights = reinterpret_cast<const float*>(records.data());
  ui::ProgressStart(h.Rows);
  for (int32_t r = 0; r < h.Rows; ++r) {
    if (!ReadRowRecords(file, r, int32_t(records.size()), records.data())) {
      core::ShowErrorText(kTextWriteError);
      return false;
    }
    uint8_t* line = image.Row(r);
    for (int32_t k = 0; k < h.Columns; ++k)
      line[k] = floats ? (heights[k] <= core::kReliefHoleMm ? 0 : Level(heights[k], low, range))
                       : Level(records[size_t(k)], low, range);
    ui::ProgressStep(r + 1);
    // Esc stops without writing the picture and without an error text.
    if (ui::CheckEscCancel()) return false;
  }
  return WriteImage(image, bmpName);
}

// ---- The view as a picture --------------------------------------------------------------

void SaveViewAsBmpMenu() {
  static ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextViewTitle, -39);
  menu.entries[0] = core::LanguageText(kTextWorkFrame, -39);
  menu.pictureKeys[0] = "_ARBEITSRAHMEN";
  menu.entries[1] = core::LanguageText(kTextWholeView, -39);
  menu.pictureKeys[1] = "GRENZEN";
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  // Only entries 1 and 2 save; any other result does nothing.
  if (menu.selection == 1 || menu.selection == 2) SaveViewAreaAsBmp(menu.selection);
}

void SaveViewAreaAsBmp(int16_t choice) {
  std::string name;
  // The name is asked before the area, so a cancelled dialog saves nothing.
  if (!AskBmpFileName(name, 1)) return;
  // Copies: the view's fields are packed.
  const int16_t left = core::ViewWindow.left, top = core::ViewWindow.top;
  const int16_t right = core::ViewWindow.right, bottom = core::ViewWindow.bottom;
  int16_t x1 = left, y1 = top, x2 = right, y2 = bottom;
  if (choice == 1) {
    // The work box's min-x/max-y corner gives the first screen point, its max-x/min-y corner the
    // second; both are then clamped into the view window.
    ui::WorldToScreen(core::WorkAreaBox.min.x, core::WorkAreaBox.max.y, x1, y1);
    ui::WorldToScreen(core::WorkAreaBox.max.x, core::WorkAreaBox.min.y, x2, y2);
    x1 = std::clamp(x1, left, right), x2 = std::clamp(x2, left, right);
    y1 = std::clamp(y1, top, bottom), y2 = std::clamp(y2, top, bottom);
    // A frame under 2 pixels wide or high after clamping saves nothing, silently.
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
  }
  SaveScreenRectAsBmp(name, x1, y1, x2, y2);
}

bool SaveScreenRectAsBmp(const std::string& bmpName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::Image image;
  // The rectangle is inclusive: x1 10, x2 19 gives a width of 10.
  if (!InitBmp8Header(image, x2 - x1 + 1, y2 - y1 + 1, kScreenPixelMm, kScreenPixelMm)) return false;
  core::TPaletteEntry entries[256] = {};
  // The picture takes the screen's current palette, so the indices read below keep their on-screen
  // colours.
  core::ReadScreenPaletteEntries(0, 256, entries);
  for (size_t i = 0; i < 256; ++i)
    image.palette[i] = uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 | entries[i].blue;
  // Hidden before the pixels are read so the crosshair is not captured.
  core::HideCrosshair();
  ui::ProgressStart(image.height);
  for (int32_t r = 0; r < image.height; ++r) {
    uint8_t* line = image.Row(r);
    for (int32_t k = 0; k < image.width; ++k) line[k] = uint8_t(core::PixelPaletteIndex(int16_t(x1 + k), int16_t(y1 + r)));
    ui::ProgressStep(r + 1);
    // Esc ends the capture with nothing written.
    if (ui::CheckEscCancel()) return false;
  }
  return WriteImage(image, bmpName);
}

}  // namespace relief
