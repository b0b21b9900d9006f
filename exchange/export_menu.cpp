#include "exchange/export_menu.hpp"

#include <cstring>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/string_helpers.hpp"
#include "exchange/dispatcher.hpp"
#include "ui/info_lines.hpp"

namespace exchange {

namespace {

constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgAll = 383;
constexpr uint16_t kFallbackExport = kCmdExportDinIso;
constexpr uint8_t kToolPathDisplay = 20;
constexpr size_t kCodeLength = 4;
constexpr int kLatestCount = 3;
constexpr int16_t kListEntry = 4;  // the entry behind which the list waits

// As stored; SetExportEntryLabel gives each entry its label in the
// user's language.
const char* const kExportList[] = {
    "LG1Obj *.LG1       3106", "HP-GL 2D/3D        3109", "Roland Drucker     3119",
    "DXF *.DXF          3104", "DIN/ISO            3107", "Exporthilfen       3193",
};

// The catalogue text of each code's label: the export helper's is its
// title, the automatic DIN/ISO output's its menu line.
struct TLabelText {
  uint16_t code;
  int16_t text;
};
constexpr TLabelText kLabelTexts[] = {
    {3106, 4800}, {3109, 4801}, {3119, 4802}, {3104, 4803}, {3107, 4804},
    {kCmdExportHelper, 1709}, {kCmdExportDinIsoAutomatic, 2880},
};

// No info lines beside the menus' picture.
const ui::TChoiceNoteLines kNoNoteLines{};

std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

ui::TChoiceMenu MenuFrame(int16_t x) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = x;
  menu.y = int16_t(core::MouseY - 32);
  menu.pictureName = "ExportBild";
  menu.pictureWidth = 60;
  menu.pictureHeight = 36;
  menu.noteLines = &kNoNoteLines;
  menu.title = core::LanguageText(kMsgExport, -8);
  return menu;
}

void FillLatestEntries(ui::TChoiceMenu& menu, const TExportList& list, const ui::TCommandIconArray& icons) {
  const std::array<uint16_t, 3> latest = LatestExportCommands();
  for (size_t i = 0; i < latest.size(); ++i) {
    menu.entries[i] = FindExportEntryLabel(list, latest[i]);
    menu.pictureKeys[i] = FindCommandIconKeyword(icons, latest[i]);
  }
  menu.entries[3] = core::StripLeadingBlanks(core::LanguageText(kMsgAll, -8));
  menu.pictureKeys[3] = "ALLEFUNKT";
}

// A format that is not built yet only says so: it does not become a latest
// export, or a few such tries would push every working one out of the menu.
void RunExport(uint16_t code, const std::string& pathFile) {
  core::CommandCode = code;
  if (ExportCodeWorks(code)) RememberLatestExport(code);
  ImportExportDispatch(pathFile, false);
  ui::ResetInfoArea();
}

void ExportFormatListMenu(const TExportList& list, const ui::TCommandIconArray& icons, const std::string& pathFile) {
  ui::TChoiceMenu menu = ExportFormatListRecord(list, icons);
  for (;;) {
    ui::RunChoiceMenu(menu);
    if (menu.selection < 1 || menu.selection > int16_t(list.size())) break;
    RunExport(ExportEntryCode(list[size_t(menu.selection - 1)]), pathFile);
  }
  core::CommandCode = 0;
}

}  // namespace

TExportList ExportList() {
  TExportList list(std::begin(kExportList), std::end(kExportList));
  for (std::string& entry : list) SetExportEntryLabel(entry);
  return list;
}

uint16_t ExportEntryCode(const std::string& entry) {
  if (entry.size() <= kExportLabelLength) return 0;
  int16_t errorPos = 0;
  const int32_t code = core::ParseInteger(entry.substr(kExportLabelLength, kCodeLength), errorPos);
  return errorPos == 0 && code >= 0 && code <= 0xFFFF ? uint16_t(code) : 0;
}

void SetExportEntryLabel(std::string& entry) {
  const uint16_t code = ExportEntryCode(entry);
  for (const TLabelText& t : kLabelTexts) {
    if (t.code != code) continue;
    const std::string label = core::LanguageText(t.text, 20);
    // A text set without the label keeps the stored one.
    if (label.find_first_not_of(' ') == std::string::npos) return;
    entry = Padded(label, kExportLabelLength) + entry.substr(kExportLabelLength, kCodeLength);
    return;
  }
}

std::string FindExportEntryLabel(const TExportList& list, uint16_t code) {
  for (const std::string& entry : list)
    if (ExportEntryCode(entry) == code) return entry.substr(0, kExportLabelLength);
  return {};
}

std::string FindCommandIconKeyword(const ui::TCommandIconArray& icons, uint16_t code) {
  int16_t c = int16_t(code);
  std::string keyword;
  ui::CommandIconName(icons, c, keyword);
  return keyword;
}

std::array<uint16_t, 3> LatestExportCommands() {
  uint8_t block[kExportSettingsBytes];
  core::ReadParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  std::array<uint16_t, 3> latest{};
  std::memcpy(latest.data(), block + kLatestExportsOffset, sizeof latest);
  for (const uint16_t code : latest)
    if (ExportCodeWorks(code)) return latest;
  // Nothing in the list can run (an older version remembered formats that
  // only said "not available yet"): DIN/ISO comes first, the third goes.
  latest = {kFallbackExport, latest[0], latest[1]};
  return latest;
}

uint16_t LatestExportCommand() { return LatestExportCommands()[0]; }

void RememberLatestExport(uint16_t code) {
  std::array<uint16_t, 3> latest = LatestExportCommands();
  int at = kLatestCount - 1;  // not among them: the third is dropped
  for (int i = 0; i < kLatestCount; ++i) {
    if (latest[size_t(i)] == code) {
      at = i;
      break;
    }
  }
  for (int i = at; i > 0; --i) latest[size_t(i)] = latest[size_t(i - 1)];
  latest[0] = code;
  uint8_t block[kExportSettingsBytes];
  core::ReadParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  std::memcpy(block + kLatestExportsOffset, latest.data(), sizeof latest);
  core::WriteParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
}

ui::TChoiceMenu ExportMenuRecord(const TExportList& list, const ui::TCommandIconArray& icons) {
  ui::TChoiceMenu menu = MenuFrame(core::ScreenMaxX);
  FillLatestEntries(menu, list, icons);
  return menu;
}

ui::TChoiceMenu ExportFormatListRecord(const TExportList& list, const ui::TCommandIconArray& icons) {
  ui::TChoiceMenu menu = MenuFrame(core::MouseX);
  for (size_t i = 0; i < list.size() && i < size_t(ui::kChoiceEntries); ++i) {
    menu.entries[i] = list[i].substr(0, kExportLabelLength);
    menu.pictureKeys[i] = FindCommandIconKeyword(icons, ExportEntryCode(list[i]));
  }
  return menu;
}

void ExportMenu(const std::string& pathFile) {
  core::DisplayMode = kToolPathDisplay;
  const TExportList list = ExportList();
  // The icon table is ours while the menu is open: the menus' own table may
  // not exist yet, and nothing the exports do may free it under us.
  const auto icons = std::make_unique<ui::TCommandIconArray>();
  ui::BuildCommandIconTable(*icons);
  ui::TChoiceMenu menu = ExportMenuRecord(list, *icons);
  for (;;) {
    ui::RunChoiceMenu(menu);
    const int16_t chosen = menu.selection;
    if (chosen >= 1 && chosen <= kLatestCount) {
      RunExport(LatestExportCommands()[size_t(chosen - 1)], pathFile);
    } else if (chosen == kListEntry) {
      ExportFormatListMenu(list, *icons, pathFile);
    } else {
      break;
    }
    FillLatestEntries(menu, list, *icons);  // in their new order
  }
  core::CommandCode = 0;
}

}  // namespace exchange
