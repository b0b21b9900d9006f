#pragma once
// The options dialog (five pages on a tab panel) and the quick options form:
// they edit the display and program settings of parameter blocks 0, 3 and 71,
// the text-line head and the correction parameters, and apply them at once.
#include <cstdint>
#include <string>

#include "core/text_lines_head.hpp"
#include "ui/input_forms.hpp"

namespace ui {

// Services of the drawing that the pages use; app/main.cpp fills them.
// Every call tolerates an empty slot.
struct TOptionsHooks {
  // Creates the empty layer files up to layer n - 1 and raises LayerCount.
  void (*RaiseLayerCount)(int16_t n) = nullptr;
  // The contour-correction form (form flags, placement).
  void (*CorrectionParamsDialog)(uint8_t formFlags, int16_t placement) = nullptr;
  void (*ValidateTextHeaderNumber)(core::TTextLinesHead& head) = nullptr;
  void (*SaveTextLinesHeader)(core::TTextLinesHead& head, int16_t lineCount) = nullptr;
};
extern TOptionsHooks OptionsHooks;

void OptionsDialog();
void QuickOptionsDialog();

// The pages of the options dialog by their tab, and the quick options form.
enum TOptionsPage : int { kScreenPage, kDrawingPage, kProgramPage, kCorrectionPage, kTextPage, kQuickOptions };
// The fields and title of a page (not the correction page, which is the
// drawing's own form) as the dialog fills them from the settings now; the
// number of fields, 0 for a page without fields here.
uint8_t OptionsPageFields(int page, TFormFields& fields, std::string& title);

// The pages; each runs one input form and takes its values over unless it
// was cancelled.
void ScreenSettingsPage(uint8_t& crosshairBefore, uint8_t& crosshairAfter, uint8_t formFlags, bool& changed);
bool DrawingSettingsPage(uint8_t formFlags);  // true when the point marker mode changed
bool ProgramSettingsPage();                   // true when the screen must be rebuilt
void TextSettingsPage(bool& changed);

// Changes the number of layers to n; false (nothing deleted) when a layer
// to be dropped still holds records.
bool ApplyLayerCount(int16_t n);

// Puts OptionsDialog, QuickOptionsDialog and the screen services the full
// redraw of core/ asks for (hover hint, info area, coordinate box, view
// background, world pen, file dialog state) into the core hook table.
void InstallOptionsHooks();

void ResetOptionsDialogState();  // clears OptionsHooks

}  // namespace ui
