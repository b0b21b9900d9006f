/*
 * Runs the export helper. ExportHelper builds a choice menu from kHelperItems and hands each
 * chosen item to RunHelperItem until a selection outside 1 to 14 ends the loop. RunHelperItem
 * first checks that a module entry is registered. It then draws the empty work area and the path
 * at most once until an item marks the view stale, sets CommandCode for help, picks the path file
 * or the tool path file, and dispatches on the item's step. One TExportHelperState lives for the
 * whole call and carries the view flag, the rounding flag and the CommandCode to restore. Thinning
 * and rounding read settings block 23, ask for a distance and write the block back.
 */
#include "exchange/export_helper.hpp"

#include <cstring>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/curve_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/work_view.hpp"
#include "exchange/format_entries.hpp"
#include "ui/help_topics.hpp"
#include "ui/input_forms.hpp"
#include "ui/path_drawing.hpp"
#include "ui/side_menus.hpp"

namespace exchange {

namespace {

using E = TFormatEntry;

constexpr int16_t kMsgExportHelpers = 1709;
constexpr int16_t kMsgCornersRounded = 3102;
constexpr int16_t kMsgThinPath = 3103, kMsgPointDistance = 3104;
constexpr int16_t kMsgRoundCorners = 2617, kMsgRoundingDistance = 643;
constexpr int16_t kMsgNoToolRecords = 508;
constexpr int16_t kMsgNote1 = 2192, kMsgNote2 = 2193, kMsgNote3 = 2194;
constexpr uint8_t kEmptyWorkAreaMode = 127;
constexpr int16_t kCopyPen = 13;
constexpr uint8_t kHelperDrawOptions = 65;
constexpr uint8_t kArrowCursor = 4;
constexpr uint8_t kHighlighted = 33;  // enabled, background style 0x20
constexpr uint8_t kExitCancelled = 3;
constexpr float kLeastDistance = 0.001f, kLargestDistance = 10.0f;
// Thinning, rounding and the items with toolPath set work on this work file, not on the caller's
// path file; RoundToolPathCorners writes its result to the second file and renames it over the
// first.
constexpr const char* kToolPathFile = core::kSelectionWorkFile;
constexpr const char* kRoundedFile = core::kPathWorkFile2;

enum class TStep : uint8_t { Entry, Thin, Round, Listing, Volume, Help };

// One line of the menu and what it does. helpCode: CommandCode while the
// action runs, so that the help key shows its topic.
struct THelperItem {
  int16_t text;
  int16_t length;  // characters read; negative: trailing blanks removed
  const char* picture;
  TStep step;
  E entry;           // the tool of another module (Count: none)
  int16_t argument;
  bool prepareView;
  uint16_t helpCode;
  bool toolPath;     // works on "VekAR1.TMP" instead of the path file
  bool redrawAfter;  // the view is drawn afresh before the next tool
};

// Menu entry i+1 runs item i, so this order is the menu's: entry 6 thins, entry 7 rounds, and the
// last entry, help, is the one ExportHelperRecord highlights. Items with entry Count skip the
// registration check.
constexpr THelperItem kHelperItems[kExportHelperEntries] = {
    {1710, -20, "Werkzeug", TStep::Entry, E::EditToolsInVectorFile, 0, false, 0, false, false},
    {3341, -20, "Parameter", TStep::Entry, E::WriteToolReport, 0, false, 0, false, false},
    {2622, -29, "Werkzeug", TStep::Entry, E::SortToolsInVectorFile, 0, false, 0, false, false},
    {854, 17, "AbPosition", TStep::Entry, E::StartPositionNavigator, 0, true, 0, true, false},
    {2438, -20, "WERKZEUGOBJ", TStep::Entry, E::KeepSingleToolObject, 0, true, 0, true, false},
    {3103, -20, "BAHNGLAE", TStep::Thin, E::Count, 0, true, 0, true, true},
    {2617, -29, "BAHNGLAE", TStep::Round, E::Count, 0, true, 0, true, true},
    {756, -29, "Printer16", TStep::Entry, E::PrintDrawing, 0, true, 3232, false, true},
    {1713, -20, "ObjektInspektor", TStep::Listing, E::ShowElementListing, 0, true, 5, true, true},
    {1671, -20, "ProjNormZoom", TStep::Entry, E::ProjectionView3D, 8, false, 1201, false, true},
    {1672, -20, "ProjNZoom", TStep::Entry, E::ProjectionView3D, 9, false, 1202, false, true},
    {1055, -16, "ProjVolumen", TStep::Volume, E::MaterialRemovalPreview, 0, true, 1203, true, true},
    {3342, -20, "EXPGRAFI", TStep::Entry, E::SaveViewAsBmpMenu, 0, true, 0, false, true},
    {1251, -29, "HilfeText", TStep::Help, E::Count, 0, false, 0, false, false},
};

std::string ItemText(const THelperItem& item) { return core::LanguageText(item.text, item.length); }
std::string ToolPathFile() { return drawing::WorkFilePath(kToolPathFile); }

// Copies the bytes instead of casting, since offsets such as 21 are not aligned for a float; the
// value is read in native byte order.
float BlockFloat(const uint8_t* block, int offset) {
  float v;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

// One distance field of 0.001 to 10 mm; false when the form was cancelled.
bool AskDistance(const std::string& title, const std::string& label, float& value) {
  ui::TFormFields fields;
  ui::TFormField& f = fields[0];
  f.label = label;
  f.value = value;
  f.maximum = kLargestDistance;
  f.minimum = kLeastDistance;
  f.type = 'S';
  f.width = 8;
  f.decimals = 3;
  ui::RunInputForm(title, fields, 1);
  // The form reports a cancel in the decimals field of its last record; value is left untouched
  // then.
  if (fields[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  value = f.value;
  return true;
}

// A cancel leaves block 23 as it was.
bool AskCornerRoundingDistance(float& distance) {
  uint8_t block[kPointFilterBytes];
  core::ReadParamBlock(kPointFilterBlock, block, kPointFilterBytes);
  distance = BlockFloat(block, kRoundingDistanceOffset);
  if (!AskDistance(core::LanguageText(kMsgRoundCorners, -29), core::LanguageText(kMsgRoundingDistance, 39),
                   distance))
    return false;
  std::memcpy(block + kRoundingDistanceOffset, &distance, sizeof distance);
  core::WriteParamBlock(kPointFilterBlock, block, kPointFilterBytes);
  return true;
}

// The work area without anything on it, and the path over it, once until
// an action draws something else.
void PrepareExportHelperView(TExportHelperState& state, const std::string& pathFile) {
  // Set here and cleared by RunHelperItem after any item with redrawAfter, so consecutive items
  // that need the view draw it only once.
  if (state.viewPrepared) return;
  drawing::RedrawView(std::string(), core::WorkAreaBox, kEmptyWorkAreaMode);
  ui::DrawVectorFile(pathFile, kCopyPen, drawing::CurrentLayerColor(), kHelperDrawOptions);
  state.viewPrepared = true;
}

void RunHelperItem(const THelperItem& item, TExportHelperState& state, const std::string& pathFile) {
  // A missing module is named by the item's menu line, since FormatEntryName is empty for the
  // helper's tools.
  if (item.entry != E::Count && !FormatEntryBuilt(item.entry)) {
    ShowFormatMissing(ItemText(item));
    return;
  }
  if (item.prepareView) PrepareExportHelperView(state, pathFile);
  // Only the print, listing, 3D view and volume items carry a help code; the others keep the
  // helper's own code while they run.
  if (item.helpCode != 0) core::CommandCode = item.helpCode;
  const std::string file = item.toolPath ? ToolPathFile() : pathFile;
  switch (item.step) {
    case TStep::Entry: RunFormatEntry(item.entry, file, item.argument); break;
    case TStep::Thin: ThinToolPath3D(); break;
    case TStep::Round: RoundToolPathCorners(state); break;
    case TStep::Listing:
      RunFormatEntry(item.entry, file, item.argument);
      ui::ClearSideMenuColumn();
      break;
    case TStep::Volume:
      // The material removal preview runs only on a file with tool records; otherwise warning 508
      // is shown and nothing runs.
      if (core::VectorFileHasToolRecords(file) != 0) RunFormatEntry(item.entry, file, item.argument);
      else core::ShowWarning(core::LanguageText(kMsgNoToolRecords, -39));
      break;
    case TStep::Help:
      // Help shows the helper's topic, whatever an earlier action left in CommandCode.
      core::CommandCode = state.helperCode;
      ui::ShowCommandHelp();
      break;
  }
  // Puts back the code captured at ExportHelper's start, so help after this action again shows the
  // helper's topic.
  if (item.helpCode != 0) core::CommandCode = state.helperCode;
  if (item.redrawAfter) state.viewPrepared = false;
}

}  // namespace

// Only the first three note lines get text; the value-initialised rest stay empty.
ui::TChoiceNoteLines ExportHelperNotes() {
  ui::TChoiceNoteLines notes{};
  notes[0] = core::LanguageText(kMsgNote1, -20);
  notes[1] = core::LanguageText(kMsgNote2, -20);
  notes[2] = core::LanguageText(kMsgNote3, -20);
  return notes;
}

ui::TChoiceMenu ExportHelperRecord(const ui::TChoiceNoteLines& notes) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::ScreenMaxX;
  menu.y = core::MouseY;
  menu.pictureName = "Exporthilfe";
  menu.pictureWidth = 50;
  menu.pictureHeight = 40;
  // The menu keeps only a pointer, so notes must outlive the returned record; ExportHelper keeps
  // both as locals around its loop.
  menu.noteLines = &notes;
  menu.title = core::LanguageText(kMsgExportHelpers, -20);
  for (size_t i = 0; i < size_t(kExportHelperEntries); ++i) {
    menu.entries[i] = ItemText(kHelperItems[i]);
    menu.pictureKeys[i] = kHelperItems[i].picture;
  }
  menu.attributes[kExportHelperEntries - 1] = kHighlighted;
  menu.selection = 1;
  return menu;
}

void ExportHelper(const std::string& pathFile) {
  // A fresh state per call: the view counts as undrawn and corners may be rounded once again.
  TExportHelperState state;
  core::HideCrosshair();
  core::CursorMode = kArrowCursor;
  state.helperCode = core::CommandCode;
  const ui::TChoiceNoteLines notes = ExportHelperNotes();
  ui::TChoiceMenu menu = ExportHelperRecord(notes);
  for (;;) {
    ui::RunChoiceMenu(menu);
    if (menu.selection < 1 || menu.selection > kExportHelperEntries) break;
    RunHelperItem(kHelperItems[size_t(menu.selection - 1)], state, pathFile);
    // Each reopening of the menu starts on the first entry, not on the one just run.
    menu.selection = 1;
  }
}

void ThinToolPath3D() {
  uint8_t block[kPointFilterBytes];
  core::ReadParamBlock(kPointFilterBlock, block, kPointFilterBytes);
  float distance = BlockFloat(block, kThinningDistanceOffset);
  if (!AskDistance(core::LanguageText(kMsgThinPath, -20), core::LanguageText(kMsgPointDistance, -39), distance))
    return;
  std::memcpy(block + kThinningDistanceOffset, &distance, sizeof distance);
  // The path is thinned before the block is saved, and the new distance is stored whatever the
  // thinning did.
  drawing::ThinVectorFile3D(ToolPathFile(), distance);
  core::WriteParamBlock(kPointFilterBlock, block, kPointFilterBytes);
}

void RoundToolPathCorners(TExportHelperState& state) {
  if (state.cornersRounded) {
    core::ShowWarning(core::LanguageText(kMsgCornersRounded, -39));
    return;
  }
  float distance = 0.0f;
  if (!AskCornerRoundingDistance(distance)) return;
  const std::string rounded = drawing::WorkFilePath(kRoundedFile);
  core::CreateEmptyFile(rounded);
  // A failed or partial rounding must not replace the tool path.
  if (!drawing::RoundVectorFileCorners(ToolPathFile(), rounded, 0, distance)) return;
  // A pending IoErrorCode is set aside so that a nonzero code afterwards can only come from the
  // rename. Example: pending 7 and a successful rename leave 0, the corners count as rounded and 7
  // is restored; a failed rename keeps its own code and allows a later try.
  const int32_t pending = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::RenameFileReplacing(rounded, ToolPathFile());
  state.cornersRounded = core::IoErrorCode == 0;
  if (state.cornersRounded) core::IoErrorCode = pending;
}

}  // namespace exchange
