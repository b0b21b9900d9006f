/*
 * Carries out the relief limits menu on the relief work file: cutting out a picked rectangle,
 * adding a border, and cutting the heights at an upper or lower level. It also takes the relief's
 * extents as the work area and writes a new header over the work file. Each menu command reads the
 * work header and asks for its values (a rectangle pick, the border dialog or form, or a measured
 * point followed by the level dialog). It then saves an undo copy and lets ReplaceWorkRelief run a
 * source-to-target transform before the view is redrawn. Heights are offered in mm as shown, with
 * ZOffset only in offset mode, and are converted back to raw terms before they reach the cells.
 */
#include "relief/relief_limits.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_crop.hpp"
#include "relief/relief_display.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_level_dialog.hpp"
#include "relief/relief_measure.hpp"
#include "relief/relief_menus.hpp"
#include "relief/relief_stream.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace relief {

namespace {

constexpr uint8_t kModeReliefView = 7;
constexpr uint16_t kTextWriteError = 8;
constexpr float kTitleVersion = 7036;
constexpr uint16_t kTextTitle = 959, kTextNote1 = 2186, kTextNote2 = 2187;
constexpr uint16_t kTextBorder = 1750, kTextWidth = 1751, kTextKind = 1752, kTextLevel = 1753;
constexpr int16_t kWhite = 261, kBlack = 274, kPanelGrey = 260, kSkippedColour = 7;
constexpr int16_t kBorderColumns = 56, kBorderRows = 10;  // 448 pixels wide
constexpr uint8_t kFormCancelled = 3;
// The border dialog's exit codes; RunBorderFields sets them and AddBorderCommand compares against
// kBorderOk.
constexpr uint8_t kBorderOk = 8, kBorderCancel = 3;

// The menu entries and the journal names are in the same order; ReliefLimitsMenu indexes
// kJournalNames with choice - 1, so both arrays must change together.
constexpr TReliefMenuLine kEntries[] = {
    {1211, "Auszug"}, {1212, "RandAdd"}, {1213, "GrenzeOben"}, {1214, "GrenzeUnten"}};
constexpr const char* kJournalNames[] = {"Auszug XY", "Rand addieren", "Grenze Oben", "Grenze Unten"};

std::string Text(uint16_t n, int width = -39) { return core::LanguageText(n, int16_t(width)); }

void RedrawWorkArea() { core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView); }

// Clamped to ±1e6 before the int32 conversion; NaN fails the first test and gives -1000000. Under
// the default rounding mode, 3.5 rounds to 4 and 2.5 to 2.
int32_t RoundCell(double v) {
  if (!(v > -1e6)) return -1000000;
  if (v > 1e6) return 1000000;
  return int32_t(std::nearbyint(v));
}

// Added to raw-derived heights for display and subtracted from entered levels, so both directions
// must use this same rule.
float OffsetShown(const core::TReliefHeader& h) { return core::ReliefZOffsetMode != 0 ? h.ZOffset : 0.0f; }

// ---- The border dialog ------------------------------------------------------------------

struct TBorderDialog {
  TBorderDialogPlace place;
  ui::TScreenWindow window;
  ui::TButtonRect ok{}, cancel{};
  // Values in mm as shown. kind holds the letter the kind field edits; any yes letter means repeat
  // the edge.
  float width = 0, level = 0, minimum = 0, maximum = 0;
  char kind = 'N';
  // Field 0 is width, 1 kind, 2 level, in consecutive text rows.
  int16_t Row(int field) const { return int16_t(place.firstFieldRow + field); }
};

// Both 'J' and 'Y' show the yes text, so either letter is accepted; the three unused slots are
// value-initialised.
const std::array<ui::TLetterOption, 6>& YesNoOptions() {
  static const std::array<ui::TLetterOption, 6> options = {
      {{'J', ui::YesNoText('J')}, {'Y', ui::YesNoText('J')}, {'N', ui::YesNoText('N')}}};
  return options;
}

bool Repeats(char kind) { return kind == 'J' || kind == 'Y'; }

// While the kind repeats the edge, the level is drawn in kSkippedColour to show that it is not
// asked.
void DrawBorderField(const TBorderDialog& d, int field) {
  const int16_t column = d.place.fieldColumn;
  if (field == 0) ui::GridText(column, d.Row(0), ui::FloatText(8, 3, d.width), kWhite, kBlack, false);
  else if (field == 1) ui::GridText(column, d.Row(1), ui::YesNoText(d.kind), kWhite, kBlack, false);
  else
    ui::GridText(column, d.Row(2), ui::FloatText(8, 3, d.level), kWhite, Repeats(d.kind) ? kSkippedColour : kBlack,
                 false);
  core::SetCopyMode();
}

void DrawBorderDialog(TBorderDialog& d) {
  const TBorderDialogPlace& p = d.place;
  ui::DrawOkCancelPanel(p.left, p.top, p.right, p.bottom, Text(kTextBorder), d.ok, d.cancel);
  core::DrawBitmapResource(int16_t(p.left + 16), int16_t(p.top + 32), 192, 63, "RelRandBild", platform::kSrcCopy);
  const int16_t labelColumn = int16_t(p.left / ui::kCellWidth + 2);
  for (int f = 0; f < 3; ++f) {
    // The three labels are consecutive text numbers starting at kTextWidth, drawn 26 characters
    // wide.
    ui::GridText(labelColumn, d.Row(f), Text(uint16_t(kTextWidth + f), -26), kPanelGrey, kBlack, false);
    DrawBorderField(d, f);
  }
}

// A click that ended a field: the buttons end the dialog, a field row
// becomes the active field.
void TakeBorderClick(const TBorderDialog& d, int& active, uint8_t& exitCode) {
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  const auto in = [&](const ui::TButtonRect& b) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; };
  // Field rows are text rows, so a click's pixel y is tested against row × cell height; the level
  // row cannot be chosen while the kind repeats.
  if (in(d.ok)) exitCode = kBorderOk;
  else if (in(d.cancel)) exitCode = kBorderCancel;
  else if (x >= d.place.left && x <= d.place.right)
    for (int f = 0; f < 3; ++f)
      if (y >= d.Row(f) * ui::kCellHeight && y < (d.Row(f) + 1) * ui::kCellHeight && !(f == 2 && Repeats(d.kind)))
        active = f;
  // Waiting for release keeps the click from reaching the next field editor.
  ui::WaitMouseRelease();
}

// Editor codes: 3 cancels; 2 with button state 2 is a click; 2 otherwise or 5 moves to the next
// field; 4 moves to the previous one. The loop ends only through cancel or a click on OK or
// Cancel; moving past the last field stays on it.
void RunBorderFields(TBorderDialog& d, uint8_t& exitCode) {
  int active = 0;
  exitCode = 0;
  while (exitCode == 0) {
    uint8_t code = 0;
    const int16_t column = d.place.fieldColumn;
    if (active == 0) ui::EditFloatField(d.width, column, d.Row(0), 10000, 0, 3, code);
    else if (active == 1) ui::EditLetterChoiceField(d.kind, YesNoOptions(), column, d.Row(1), code);
    else ui::EditFloatField(d.level, column, d.Row(2), d.maximum, d.minimum, 3, code);
    // The level is redrawn after every edit so that its colour follows a kind just changed.
    DrawBorderField(d, 2);
    // The last reachable field is the kind while repeating, so the level is skipped.
    const int last = Repeats(d.kind) ? 1 : 2;
    const bool click = code == 2 && core::MouseButtons() == 2;
    if (code == 3) exitCode = kBorderCancel;
    else if (click) TakeBorderClick(d, active, exitCode);
    else if (code == 2 || code == 5) active = std::min(active + 1, last);
    else if (code == 4) active = std::max(active - 1, 0);
  }
}

// The border form of the option: width, repeat (yes/no), level.
bool RunBorderForm(float& width, char& kind, float& level, float minimum, float maximum) {
  ui::TFormFields form;
  form[0].label = Text(kTextWidth), form[0].type = 'S', form[0].decimals = 3;
  form[0].value = width, form[0].minimum = 0, form[0].maximum = 9999.999f;
  form[1].label = Text(kTextKind), form[1].type = 'B', form[1].width = 5, form[1].value = Repeats(kind) ? 1 : 0;
  form[2].label = Text(kTextLevel), form[2].type = 'S', form[2].decimals = 3;
  form[2].value = level, form[2].minimum = minimum, form[2].maximum = maximum;
  ui::RunPicturedInputForm(Text(kTextBorder), form, 3, "RelRandBild", 192, 63);
  // A cancelled form is reported through the decimals of the form's last record.
  if (form[ui::kFormRecords - 1].decimals == kFormCancelled) return false;
  width = form[0].value, level = form[2].value;
  kind = form[1].value == 1 ? 'J' : 'N';
  // A width of 0 or less counts as not confirmed even when the form was accepted, matching the
  // border dialog.
  return width > 0;
}

// The work area from the relief's extents, stored; false when they are not valid.
bool TakeReliefAsWorkArea() {
  core::TBox3D box;
  ReliefWorkFileExtents(box, false);
  // Kind 10 on the lower corner marks valid extents; otherwise the work area is left untouched.
  if (box.min.kind != 10) return false;
  // The kind bytes stay: the first one is the frame option.
  core::WorkAreaBox.min.x = box.min.x, core::WorkAreaBox.min.y = box.min.y;
  core::WorkAreaBox.max.x = box.max.x, core::WorkAreaBox.max.y = box.max.y;
  // The new area is stored and the title line refreshed before any redraw.
  core::StoreWorkAreaInSettings();
  core::UpdateMainWindowTitle(kTitleVersion);
  return true;
}

}  // namespace

// The result is ignored; invalid extents simply change nothing.
void FitWorkAreaToRelief() { SetWorkAreaToRelief(true); }

bool SetWorkAreaToRelief(bool redraw) {
  if (!TakeReliefAsWorkArea()) return false;
  // The redraw goes through the hook with the relief view mode; without redraw the view is only
  // fitted to the new area.
  if (redraw) core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
  else ui::FitViewToRect(core::WorkAreaBox);
  return true;
}

void ReplaceReliefWorkHeader(const core::TReliefHeader& header) {
  // The earlier I/O error code is set aside and cleared so the copy's own outcome can be seen.
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  // The backup of the whole file is made before anything is written; when it fails, error text 8
  // is shown and the work file stays as it was.
  const bool copied = core::CopyWholeFile(ReliefFilePath(ReliefWorkFileName()), ReliefFilePath(kReliefBackupName));
  if (!copied) {
    core::ShowErrorText(kTextWriteError);
    return;
  }
  // After a good copy the earlier code is restored. If the file cannot be opened read-write,
  // nothing is written and no message follows.
  core::IoErrorCode = before;
  TReliefChannel file;
  if (file.Open(ReliefWorkFileName(), core::kAccessReadWrite)) file.WriteHeader(header);
}


// ---- The limits menu ----------------------------------------------------------------------

void ReliefLimitsMenu(bool option) {
  const int16_t choice =
      RunReliefOperationMenu({kTextTitle, kTextNote1, kTextNote2, "ReliefGrenzen", 40, 40}, kEntries);
  // No choice means no command and no journal line.
  if (choice == 0) return;
  switch (choice) {
    case 1: ExtractReliefPart(); break;
    case 2: AddBorderCommand(option); break;
    case 3: CutReliefAtLevel(0); break;
    default: CutReliefAtLevel(1); break;
  }
  // The journal line, the time followed by the entry's fixed name, is written after the command
  // returns, whether or not it changed anything.
  core::LogFileError(core::CommandCode, core::TimeText() + " " + kJournalNames[size_t(choice - 1)]);
}

TCellRect ExtractCellRectOfBox(const core::TReliefHeader& h, const core::TBox2D& box) {
  TCellRect r;
  // Column = round((x − OriginX) / StepX). Rows count from the top, so the row is Rows − 1 −
  // round((y − OriginY) / StepY). Nothing here clamps to the raster.
  const auto column = [&](float x) { return RoundCell((double(x) - h.OriginX) / h.StepX); };
  const auto row = [&](float y) { return int32_t(h.Rows) - 1 - RoundCell((double(y) - h.OriginY) / h.StepY); };
  // Copies of the packed record's fields: std::min takes references.
  const float x1 = box.min.x, x2 = box.max.x, y1 = box.min.y, y2 = box.max.y;
  r.firstColumn = column(std::min(x1, x2)), r.lastColumn = column(std::max(x1, x2));
  // The higher y gives the first row. Example: Rows 100, OriginY 0, StepY 0.5, y from 10 to 20
  // gives firstRow 100 − 1 − 40 = 59 and lastRow 79.
  r.firstRow = row(std::max(y1, y2)), r.lastRow = row(std::min(y1, y2));
  return r;
}

void ExtractReliefPart() {
  core::TBox2D box{};
  bool ok = false;
  // The snapping picker from the hooks is used when one is set; otherwise the plain rectangle
  // pick.
  if (core::Hooks.PickRectangleWithSnap != nullptr) core::Hooks.PickRectangleWithSnap(box, ok);
  else ui::PickRectangle(box, ok);
  if (!ok) return;
  // The picked box is outlined in the view before the crop runs.
  ui::DrawWorldRect(box);
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  TCellRect cells = ExtractCellRectOfBox(h, box);
  // The crop keeps its box's ends out: the last column and row go one on.
  cells.lastColumn += 1, cells.lastRow += 1;
  // The undo copy is taken and the safety files dropped before the work file is replaced.
  core::SaveReliefUndoCopy();
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  // The view is redrawn only when the crop succeeded.
  if (ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
        return CropReliefToBox(source, target, cells, kCropFillBelow, 0);
      }))
    RedrawWorkArea();
}

// ---- Border ----------------------------------------------------------------------------------

void AddBorderCommand(bool option) {
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  const float z0 = OffsetShown(h);
  // Lowest and highest heights in mm as the user sees them.
  const float minimum = float(h.RawMin) * h.ZScale + z0, maximum = float(h.RawMax) * h.ZScale + z0;
  // The level starts at the lowest height; the clamp only orders the bounds.
  float width = 0, level = std::clamp(minimum, std::min(minimum, maximum), std::max(minimum, maximum));
  char kind = 'N';
  bool confirmed = false;
  // option selects the pictured input form; otherwise the border dialog runs.
  if (option) {
    confirmed = RunBorderForm(width, kind, level, minimum, maximum);
  } else {
    uint8_t exitCode = 0;
    RunReliefBorderDialog(width, kind, level, minimum, maximum, exitCode);
    confirmed = exitCode == kBorderOk;
  }
  if (!confirmed) return;
  core::SaveReliefUndoCopy();
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  // Cleared because AddBorderToWorkFile does nothing while an I/O error code is set.
  core::IoErrorCode = 0;
  AddBorderToWorkFile(kind, width, level);
}

bool AddBorderToWorkFile(char kind, float width, float level) {
  if (core::IoErrorCode != 0) return false;
  const bool done = ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
    return AddReliefBorder(kind, source, target, width, level);
  });
  // The view is redrawn even when the transform failed.
  RedrawWorkArea();
  return done;
}

bool AddReliefBorder(char kind, const std::string& source, const std::string& target, float width, float level) {
  if (core::ReliefZOffsetMode != 0) {
    core::TReliefHeader h;
    ReadReliefFileHeader(source, h);
    // The source's ZOffset is removed so that AddReliefBorderInt16 gets the level without it.
    // Example: 15 mm shown with ZOffset 10 gives 5.
    level -= h.ZOffset;
  }
  return AddReliefBorderInt16(source, target, kind, width, level);
}

TBorderDialogPlace BorderDialogPlace() {
  int16_t cx = 0, cy = 0;
  ui::ScreenCentreCell(cx, cy);
  // A 56 × 10 cell box centred on the screen's centre cell, never starting left of or above cell
  // 0.
  const int16_t column = int16_t(std::max(0, cx / ui::kCellWidth - kBorderColumns / 2));
  const int16_t row = int16_t(std::max(0, cy / ui::kCellHeight - kBorderRows / 2));
  TBorderDialogPlace p;
  // With 8-pixel cells and a centre x of 320, the column is 40 − 28 = 12, so left is 96 and right
  // is 543.
  p.left = int16_t(column * ui::kCellWidth), p.right = int16_t(p.left + kBorderColumns * ui::kCellWidth - 1);
  p.top = int16_t(row * ui::kCellHeight), p.bottom = int16_t(p.top + kBorderRows * ui::kCellHeight - 1);
  // The fields begin 32 cells right of the box's left edge and 6 rows below its top.
  p.fieldColumn = int16_t(column + 32), p.firstFieldRow = int16_t(row + 6);
  return p;
}

void RunReliefBorderDialog(float& width, char& kind, float& level, float minimum, float maximum, uint8_t& exitCode) {
  TBorderDialog d;
  d.place = BorderDialogPlace();
  d.width = width, d.kind = kind, d.level = level;
  // The bounds are ordered so that the level editor gets the maximum and minimum the right way
  // round.
  d.minimum = std::min(minimum, maximum), d.maximum = std::max(minimum, maximum);
  ui::TScreenWindow& w = d.window;
  w.left = d.place.left, w.right = d.place.right, w.top = d.place.top, w.bottom = d.place.bottom;
  // One text line more than the box's rows.
  w.lines = kBorderRows + 1;
  core::HideCrosshair();
  ui::OpenWindow(w);
  DrawBorderDialog(d);
  ui::WaitMouseRelease();
  RunBorderFields(d, exitCode);
  ui::CloseWindow(w);
  // An OK with a width of 0 or less, or NaN, is turned into a cancel.
  if (exitCode == kBorderOk && !(d.width > 0)) exitCode = kBorderCancel;
  if (exitCode != kBorderOk) return;
  // Any yes letter comes back as 'J'; the caller's values change only on OK.
  width = d.width, kind = Repeats(d.kind) ? 'J' : 'N', level = d.level;
}

// ---- Level cut -----------------------------------------------------------------------------

void CutReliefAtLevel(int16_t side) {
  int32_t raw = 0, palette = 0;
  // False unless a cell was measured and the left button ended the measurement; the info area is
  // cleared on every path.
  if (!RunReliefPointMeasure(raw, palette, core::ReliefZOffsetMode)) {
    ui::ClearInfoArea();
    return;
  }
  core::TReliefHeader h;
  ReadReliefWorkHeader(h);
  const float z0 = OffsetShown(h);
  // The level starts one raw unit above the picked cell. Example: raw 500, ZScale 0.01, no offset
  // gives 5.01 mm.
  float level = float(raw + 1) * h.ZScale + z0;
  uint8_t exitCode = 0;
  ui::WaitMouseRelease();
  RunReliefLevelDialog(level, side, h, z0 + h.ZScale * float(h.RawMax), z0 + h.ZScale * float(h.RawMin), exitCode);
  if (exitCode != 2) {
    // On cancel the relief is redrawn to remove the preview.
    RedrawRelief();
  } else {
    // Back to raw units without the offset: 5.01 mm with ZScale 0.01 gives 501. Side 0 keeps
    // RawMin .. cut, side 1 keeps cut .. RawMax.
    const int32_t cut = RoundCell((double(level) - z0) / h.ZScale);
    const int32_t lower = side == 0 ? h.RawMin : cut, upper = side == 0 ? cut : h.RawMax;
    core::HideCrosshair();
    core::SaveReliefUndoCopy();
    ReplaceWorkRelief([&](const std::string& source, const std::string& target) {
      return LimitReliefBand(source, target, lower, upper, 0);
    });
    RedrawWorkArea();
  }
  ui::ClearInfoArea();
}

}  // namespace relief
