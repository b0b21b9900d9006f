/*
 * Builds and runs two choice menus: the method chooser beside the view window, and the result
 * preview menu at the mouse. Each menu is filled again from its entry table before every run, so
 * its labels and styles follow the current state, such as the palette name. The chooser sets the
 * global command code before it starts a method, and reports a result kind only when that method
 * reports success. The preview menu writes kind and palette into the photo-engraving settings
 * block and shows the result again. Selections are 1-based; any selection outside the table, such
 * as leaving the menu, ends the loop.
 */
#include "photo/method_menus.hpp"

#include "core/app_shell.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/program_entry.hpp"
#include "photo/direct_chain.hpp"
#include "photo/product_services.hpp"
#include "photo/raster_dialogs.hpp"
#include "ui/help_topics.hpp"
#include "ui/menu_table.hpp"

namespace photo {

namespace {

constexpr uint16_t kCmdLineCut = 1790, kCmdRasterCut = 1763, kCmdDitherCut = 1764, kCmdPhotoCut = 1765;
constexpr uint16_t kCmdMethodHelp = 1766, kCmdRasterMethods = 9923;
constexpr int16_t kMsgLineHatching = 3941, kMsgHelp = 1154;
constexpr int16_t kMsgPreviewTitle = 3903, kMsgAsPaths = 3904, kMsgAsRelief = 3905, kMsgShaded = 3906;
constexpr int16_t kMsgColours = 3935, kMsgGreyInverted = 3936, kMsgGreyScale = 1740;
constexpr uint8_t kStyleCurrent = 1, kStyleOther = 2;

// Fills a label for the command code through the menu table; the unsigned code is cast to the
// table's int16 codes.
std::string Label(uint16_t code) {
  std::string label;
  ui::CommandMenuLabel(int16_t(code), label);
  return label;
}

}  // namespace

void BuildRasterMethodMenu(ui::TChoiceMenu& menu) {
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 128);
  menu.title = Label(kCmdRasterMethods);
  // Slot i of the menu gets entry i. The dither entry reuses the raster-cut picture key, so both
  // show the same picture.
  const std::pair<std::string, const char*> entries[] = {
      {core::LanguageText(kMsgLineHatching, 19), "_KREUZSCHRAFFUR"},
      {Label(kCmdRasterCut), "RasterCut"},
      {Label(kCmdDitherCut), "RasterCut"},
      {Label(kCmdPhotoCut), "_PHOTOCUTSCHRAFF"},
      {core::LanguageText(kMsgHelp, 29), "HILFE_W"},
  };
  for (size_t i = 0; i < std::size(entries); ++i) {
    menu.entries[i] = entries[i].first;
    menu.pictureKeys[i] = entries[i].second;
  }
  // Only slot 4, the help entry, is given the other style. The method slots keep whatever
  // attributes the menu already had.
  menu.attributes[4] = kStyleOther;
}

void RasterMethodMenu(uint16_t& resultKind, float& previewDepth) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  // The loop repeats only after help, whose case breaks out of the switch but not the loop. Every
  // method entry returns, whether or not its method succeeded.
  for (;;) {
    BuildRasterMethodMenu(menu);
    // Reset to 1 before each run; afterwards it holds the chosen entry.
    menu.selection = 1;
    ui::RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1:
        core::CommandCode = kCmdLineCut;
        if (ProductServices.LineCutRun(previewDepth, 0)) resultKind = kResultHatch;
        return;
      case 2:
        core::CommandCode = kCmdRasterCut;
        if (RasterCutRun(kRasterDialog)) resultKind = kResultPointRaster;
        return;
      case 3:
        core::CommandCode = kCmdDitherCut;
        if (RasterCutRun(kDitherDialog)) resultKind = kResultDither;
        return;
      case 4:
        core::CommandCode = kCmdPhotoCut;
        if (ProductServices.PhotoCutRun()) resultKind = kResultHatch;
        return;
      case 5:
        core::CommandCode = kCmdMethodHelp;
        ui::ShowHelpPage(int16_t(kCmdMethodHelp));
        break;
      default: return;
    }
  }
}

std::string PaletteKindLabel(uint16_t palette) {
  // Only the inverted grey palette has its own text. Every other value, plain grey included, shows
  // the grey-scale text.
  return palette == uint16_t(kPaletteGreyInverted) ? core::LanguageText(kMsgGreyInverted, 16)
                                                   : core::LanguageText(kMsgGreyScale, 20);
}

uint16_t TogglePreviewPalette(uint16_t palette) {
  // An unknown palette goes to inverted grey, so a second toggle reaches plain grey.
  return palette == uint16_t(kPaletteGrey) ? uint16_t(kPaletteGreyInverted)
         : palette == uint16_t(kPaletteGreyInverted) ? uint16_t(kPaletteGrey)
                                                     : uint16_t(kPaletteGreyInverted);
}

void StoreResultPreviewSettings(uint16_t previewKind, uint16_t previewPalette, float previewDepth) {
  core::TPhotoEngravingParams p;
  // Read, change and write back the whole block, so the other photo-engraving settings are kept.
  // The preview depth is not stored; it is only passed on to the display.
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  p.ResultPreviewKind = previewKind;
  p.ResultPreviewPalette = previewPalette;
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  ShowRasterResult(previewKind, previewPalette, previewDepth);
}

void BuildResultPreviewMenu(ui::TChoiceMenu& menu, uint16_t previewKind, uint16_t previewPalette) {
  menu.title = core::LanguageText(kMsgPreviewTitle, 29);
  const std::pair<std::string, const char*> entries[] = {
      {core::LanguageText(kMsgAsPaths, 29), "RasterCut"},
      {core::LanguageText(kMsgAsRelief, 29), "Relief"},
      {core::LanguageText(kMsgShaded, 29), "RenderLicht"},
      {core::LanguageText(kMsgColours, 29) + ": " + PaletteKindLabel(previewPalette), "_GRAFINVERS"},
  };
  for (size_t i = 0; i < std::size(entries); ++i) {
    menu.entries[i] = entries[i].first;
    menu.pictureKeys[i] = entries[i].second;
    // Kinds 0-2 match entries 1-3. For example, preview kind 1 marks the relief entry as current.
    // The palette entry always gets the other style.
    menu.attributes[i] = i < 3 && previewKind == i ? kStyleCurrent : kStyleOther;
  }
}

void ResultPreviewMenu(uint16_t& previewKind, uint16_t& previewPalette, float previewDepth) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  // The preview menu opens at the mouse, 32 pixels above it.
  menu.y = int16_t(core::MouseY - 32);
  for (;;) {
    BuildResultPreviewMenu(menu, previewKind, previewPalette);
    menu.selection = 1;
    ui::RunChoiceMenu(menu);
    const int16_t chosen = menu.selection;
    // A kind is stored and shown at once. Any selection except 4 then ends the menu, so choosing a
    // kind also closes it.
    if (chosen >= 1 && chosen <= 3) {
      previewKind = uint16_t(chosen - 1);
      StoreResultPreviewSettings(previewKind, previewPalette, previewDepth);
    }
    if (chosen != 4) return;
    // Only the caller's value changes here; nothing is written to the settings until a kind is
    // chosen.
    previewPalette = TogglePreviewPalette(previewPalette);
  }
}

}  // namespace photo
