/*
 * Runs the photo-engraving and line-cut wizards as a step menu with a picture. Each selection goes
 * through WizardTransition, which maps the chosen entry, the current step, and whether a relief
 * and tool-path layers exist to a next step, an action, a beep and an end flag. TWizardRun::Run
 * loops: it fills the menu from the shared WizardStep, runs it, applies the transition, then
 * performs the action, which after import or the method step may set WizardStep again. WizardStep
 * is a namespace global, so the step lasts from one wizard run to the next until
 * ResetPhotoWizardState. The run returns the result kind of the last method that succeeded, or 0.
 */
#include "photo/photo_wizard.hpp"

#include <string>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/layers.hpp"
#include "drawing/work_view.hpp"
#include "photo/direct_chain.hpp"
#include "photo/export_hooks.hpp"
#include "photo/method_menus.hpp"
#include "photo/product_services.hpp"
#include "relief/picture_import.hpp"
#include "relief/relief_files.hpp"
#include "ui/help_topics.hpp"
#include "ui/menu_table.hpp"
#include "ui/picture_archive.hpp"
#include "ui/side_menus.hpp"
#include "ui/view_input.hpp"

namespace photo {

int8_t WizardStep = 0;

namespace {

constexpr uint16_t kCmdImport = 1755, kCmdFilter = 1741, kCmdMirror = 1738, kCmdRasterCut = 1763;
constexpr uint16_t kCmdExport = 9926, kCmdExport2 = 9927, kCmdRasterMethods = 9923, kCmdLineCut = 1790;
constexpr uint16_t kCmdPhotoWizard = 1753, kCmdLineCutWizard = 1754;
constexpr int16_t kMsgNext = 1566, kMsgBack = 1567, kMsgHelp = 1154, kMsgEnd = 1687, kMsgEndHatching = 601;
constexpr int16_t kMsgLineHatching = 3941;
constexpr int8_t kLastStep = 4;
constexpr uint8_t kStyleStep = 3, kStyleNavigation = 2, kStyleCurrent = 1;
constexpr uint8_t kModeReliefView = 7;
// A picture file shorter than this counts as missing and is extracted again.
constexpr int32_t kLeastPictureBytes = 50;
// The wizard-opened flag is mask 4 of byte 102 in the 152-byte general settings block.
constexpr int kGeneralBlock = 0, kGeneralBlockSize = 152, kWizardOpenedByte = 102;
constexpr uint8_t kWizardOpenedBit = 4;
constexpr const char* kWizardPicture = "_BildDat.gif";
// The frame around a step number of the wizard's picture (86 x 111, its
// numbers 5 pixels wide at x 20, 30, ..., 60, rows 98-105).
constexpr int16_t kFirstStepNumberX = 17, kStepNumberPitch = 10, kStepNumberWidth = 10;
constexpr int16_t kStepNumberTop = 95, kStepNumberBottom = 108;

std::string PictureFile() { return core::FolderJoin(core::WorkFolder, kWizardPicture); }

std::string Label(uint16_t code) {
  std::string label;
  ui::CommandMenuLabel(int16_t(code), label);
  return label;
}

bool ReliefPresent() { return relief::ReliefFileHasData(relief::ReliefWorkName); }
bool ToolPathsPresent() { return drawing::LayerKindHasData(1); }

// The picture beside the menu, taken out of the picture archive again
// whenever it went missing.
bool ExtractWizardPicture() {
  const std::string archive = core::FolderJoin(core::ProgramFolder, ui::kPictureArchiveName);
  // Extraction counts only when the archive member came out and the file reaches the least size.
  return ui::ExtractArchiveMember(archive, "RasterCut0.gif", PictureFile()) &&
         core::FileSizeByName(PictureFile()) >= kLeastPictureBytes;
}

void MarkWizardOpened() {
  uint8_t block[kGeneralBlockSize];
  core::ReadParamBlock(kGeneralBlock, block, kGeneralBlockSize);
  // The block is written only the first time the wizard opens; later openings leave it untouched.
  if ((block[kWizardOpenedByte] & kWizardOpenedBit) != 0) return;
  block[kWizardOpenedByte] = uint8_t(block[kWizardOpenedByte] | kWizardOpenedBit);
  core::WriteParamBlock(kGeneralBlock, block, kGeneralBlockSize);
}

void RunExportStep() {
  // Export stops quietly when the tool paths can't be gathered. The menu block in view is saved
  // and restored around the export hook, which may be unset.
  if (!GatherToolPathsForExport()) return;
  const int16_t saved = ui::CurrentMenuBlock;
  if (ExportHooks.ExportMenu != nullptr) ExportHooks.ExportMenu(ToolPathSelectionFile());
  ui::ShowMenuBlock(saved);
  core::CommandCode = 0;
  drawing::RedrawView("", core::WorkAreaBox, kModeReliefView);
}

class TWizardRun {
 public:
  // kind_ and palette_ are the preview settings used to show the result after the method step, and
  // they don't change during the run. depth_ starts at 20 and is handed by reference to the method
  // runs.
  TWizardRun(uint16_t kind, uint16_t palette, bool lineCut) : kind_(kind), palette_(palette), lineCut_(lineCut) {}
  uint16_t Run();

 private:
  // The method step: the chooser, or the line hatch directly.
  void RunMethod() {
    if (!lineCut_) {
      core::CommandCode = kCmdRasterCut;
      RasterMethodMenu(result_, depth_);
      return;
    }
    core::CommandCode = kCmdLineCut;
    if (ProductServices.LineCutRun(depth_, 0)) result_ = kResultHatch;
  }
  void Act(TWizardAction action);

  const uint16_t kind_, palette_;
  const bool lineCut_;
  uint16_t result_ = 0;
  float depth_ = 20.0f;
  bool picture_ = false;
};

void TWizardRun::Act(TWizardAction action) {
  switch (action) {
    case TWizardAction::Import:
      core::CommandCode = kCmdImport;
      relief::ImportImageAsRelief(true);
      // The step is worked out again as if entry 1 were chosen at step 0. It becomes 1 when a
      // relief now exists, else 0, overriding the step Run set before the import.
      WizardStep = WizardTransition(1, 0, ReliefPresent(), ToolPathsPresent()).step;
      break;
    case TWizardAction::Filter:
      core::CommandCode = kCmdFilter;
      ProductServices.ReliefFilterMenu();
      break;
    case TWizardAction::Mirror:
      core::CommandCode = kCmdMirror;
      ProductServices.ReliefMirrorRotateMenu();
      break;
    case TWizardAction::Method:
      RunMethod();
      // Relief is taken as present here. Step 4 follows when tool paths now exist, else the wizard
      // stays at step 3. The result is then shown with the wizard's preview settings.
      WizardStep = WizardTransition(4, 3, true, ToolPathsPresent()).step;
      ShowRasterResult(kind_, palette_, depth_);
      break;
    case TWizardAction::Export:
      core::CommandCode = kCmdExport;
      RunExportStep();
      break;
    case TWizardAction::Help:
      // The help page differs between the two wizards; the main window is redrawn after it.
      core::CommandCode = lineCut_ ? kCmdLineCutWizard : kCmdPhotoWizard;
      ui::ShowHelpPage(int16_t(core::CommandCode));
      core::RedrawMainWindow();
      break;
    default: break;
  }
}

uint16_t TWizardRun::Run() {
  core::HideCrosshair();
  core::CursorMode = 4;
  core::CommandCode = lineCut_ ? kCmdLineCutWizard : kCmdPhotoWizard;
  MarkWizardOpened();
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  picture_ = ExtractWizardPicture();
  for (;;) {
    // Checked each round: a picture that went missing is extracted again. If extraction fails, the
    // menu is shown without a picture.
    if (core::FileSizeByName(PictureFile()) < kLeastPictureBytes) picture_ = ExtractWizardPicture();
    BuildWizardMenu(menu, lineCut_);
    if (!picture_) menu.pictureName.clear();
    core::CommandCode = kCmdPhotoWizard;
    menu.selection = 1;
    ui::RunChoiceMenu(menu);
    // Relief and layer state are read fresh at each choice.
    const TWizardOutcome o = WizardTransition(menu.selection, WizardStep, ReliefPresent(), ToolPathsPresent());
    if (o.beep) ui::AlertBeep();
    WizardStep = o.step;
    Act(o.action);
    // Only leaving the menu (selection 0) or the end entry (9) ends the run. The action is
    // performed first; the End action does nothing in Act.
    if (o.ends) break;
  }
  // The picture is removed on every exit, and the next run extracts it again.
  core::DeleteFileIfExists2(PictureFile());
  return result_;
}

}  // namespace

// Uses no global state. Entries 2-4 act only at their own step, and fall back to step 0 when no
// relief exists. For example, entry 3 at step 2 with a relief gives Mirror and step 3; without a
// relief it gives step 0 and no action; at step 1 it changes nothing.
TWizardOutcome WizardTransition(int16_t chosen, int8_t step, bool relief, bool layers) {
  TWizardOutcome o;
  o.step = step;
  auto stepAction = [&](int8_t at, TWizardAction action, int8_t next) {
    if (step != at) return;
    if (!relief) {
      o.step = 0;
      return;
    }
    o.action = action;
    o.step = next;
  };
  switch (chosen) {
    case 1:
      // Import is only offered at step 0. Whether a relief existed before the import decides the
      // step here, and Act works it out again afterwards.
      if (step == 0) o.action = TWizardAction::Import, o.step = relief ? 1 : 0;
      break;
    case 2: stepAction(1, TWizardAction::Filter, 2); break;
    case 3: stepAction(2, TWizardAction::Mirror, 3); break;
    case 4: stepAction(3, TWizardAction::Method, layers ? 4 : 3); break;
    case 5:
      if (step != kLastStep) break;
      // Export needs both a relief and tool-path layers. Otherwise the wizard goes back to the
      // method step without acting.
      if (relief && layers) o.action = TWizardAction::Export, o.step = 0;
      else o.step = 3;
      break;
    case 6:
      // Next and back move one step within 0..4, and beep at either end.
      if (step < kLastStep) o.step = int8_t(step + 1);
      else o.beep = true;
      break;
    case 7:
      if (step > 0) o.step = int8_t(step - 1);
      else o.beep = true;
      break;
    case 8: o.action = TWizardAction::Help; break;
    case 9:
      o.action = TWizardAction::End;
      o.step = 0;
      o.ends = true;
      break;
    // Leaving the menu ends the run with no action and keeps the step.
    case 0: o.ends = true; break;
    default: break;
  }
  return o;
}

void BuildWizardMenu(ui::TChoiceMenu& menu, bool lineCut) {
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 128);
  menu.pictureName = PictureFile();
  menu.pictureWidth = 86;
  menu.pictureHeight = 111;
  ui::SetChoiceMenuEnabled(menu, kStyleStep);
  // The photo wizard is titled with the edition name.
  menu.title = lineCut ? Label(kCmdLineCutWizard) : core::EditionName();
  const std::pair<std::string, const char*> entries[] = {
      {Label(kCmdImport), "IMPORT"},
      {Label(kCmdFilter), "RelFiltern"},
      {Label(kCmdMirror), "Spiegeln"},
      lineCut ? std::pair<std::string, const char*>{core::LanguageText(kMsgLineHatching, 19), "_KREUZSCHRAFFUR"}
              : std::pair<std::string, const char*>{Label(kCmdRasterMethods), "RasterCut"},
      {Label(lineCut ? kCmdExport : kCmdExport2), "ExportFr"},
      {core::LanguageText(kMsgNext, 10), "weiterv"},
      {core::LanguageText(kMsgBack, 10), "zurueckv"},
      {core::LanguageText(kMsgHelp, 29), "HILFE_W"},
      {lineCut ? core::LanguageText(kMsgEndHatching, 29) : core::LanguageText(kMsgEnd, 20), "EndNavig"},
  };
  for (size_t i = 0; i < std::size(entries); ++i) {
    menu.entries[i] = entries[i].first;
    menu.pictureKeys[i] = entries[i].second;
  }
  // Next, back, help and end get the navigation style. Entries 0-4 keep the style set for steps.
  for (size_t i = 5; i < 9; ++i) menu.attributes[i] = kStyleNavigation;
  // Cleared first, so a step outside 0..4 shows no frame and no current entry.
  menu.pictureMark = {};
  if (WizardStep >= 0 && WizardStep <= kLastStep) {
    menu.attributes[size_t(WizardStep)] = kStyleCurrent;
    // The picture's step numbers "1 2 3 4 5" stand 10 pixels apart: the
    // current one framed.
    const int16_t left = int16_t(kFirstStepNumberX + kStepNumberPitch * WizardStep);
    // Entry s is the step's entry. For example, step 2 frames x 37 to 47 over rows 95-108.
    menu.pictureMark = {1, left, kStepNumberTop, int16_t(left + kStepNumberWidth), kStepNumberBottom};
  }
}

uint16_t PhotoEngravingWizard(uint16_t previewKind, uint16_t previewPalette) {
  return TWizardRun(previewKind, previewPalette, false).Run();
}

uint16_t LineCutWizard(uint16_t previewKind, uint16_t previewPalette) {
  return TWizardRun(previewKind, previewPalette, true).Run();
}

// The next wizard run starts again at the import step.
void ResetPhotoWizardState() { WizardStep = 0; }

}  // namespace photo
