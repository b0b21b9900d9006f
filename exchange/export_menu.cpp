#include "exchange/export_menu.hpp"

#include <array>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "drawing/path_errors.hpp"
#include "nc/nc_run.hpp"
#include "ui/choice_menu.hpp"
#include "ui/command_icons.hpp"
#include "ui/info_lines.hpp"

namespace exchange {

namespace {

constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgDinIsoAutomatic = 2880;

struct TExportEntry {
  uint16_t code;
  std::string label;
};

// The NC entries of the export list: "DIN/ISO" as the list stores it, the
// automatic output under its text.
std::array<TExportEntry, 2> ExportEntries() {
  return {{{kCmdExportDinIso, "DIN/ISO"}, {kCmdExportDinIsoAutomatic, core::LanguageText(kMsgDinIsoAutomatic, -19)}}};
}

std::string IconOf(uint16_t code) {
  int16_t c = int16_t(code);
  std::string keyword;
  ui::CommandIconName(c, keyword);
  return keyword;
}

}  // namespace

void ExportMenu(const std::string& pathFile) {
  const auto entries = ExportEntries();
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::ScreenMaxX;
  menu.y = int16_t(core::MouseY - 32);
  menu.pictureName = "ExportBild";
  menu.pictureWidth = 60;
  menu.pictureHeight = 36;
  menu.title = core::LanguageText(kMsgExport, -8);
  for (size_t i = 0; i < entries.size(); ++i) {
    menu.entries[i] = entries[i].label;
    menu.pictureKeys[i] = IconOf(entries[i].code);
  }
  for (;;) {
    ui::RunChoiceMenu(menu);
    if (menu.selection < 1 || menu.selection > int16_t(entries.size())) break;
    core::CommandCode = entries[size_t(menu.selection - 1)].code;
    ImportExportDispatch(pathFile, false);
    ui::ResetInfoArea();
  }
  core::CommandCode = 0;
}

void ImportExportDispatch(const std::string& pathFile, bool quick) {
  switch (core::CommandCode) {
    case kCmdExportDinIso:
      if (quick) nc::ExportDinIsoLastController(pathFile);
      else nc::ExportDinIsoMenu(pathFile);
      break;
    case kCmdExportDinIsoAutomatic: nc::ExportDinIsoAutomatic(pathFile); break;
    default: break;
  }
  drawing::ShowPathError();
}

}  // namespace exchange
