#pragma once
// The small palette bar of the top line and the dialogs in which the user
// picks a height ramp or edits the eight user palettes. Changing the ramp
// does not recolour what is on the screen: the caller's redraw procedure
// (may be empty) draws its picture again after each change.
#include <cstdint>
#include <functional>

#include "core/app_shell.hpp"
#include "ui/choice_menu.hpp"
#include "relief/display_palette.hpp"

namespace relief {

using TPaletteRedraw = std::function<void()>;

// At ui::PaletteBarX of the top line, when it has room and the palette more than 16 colours.
void DrawPaletteBar();
// Rows 0..h from the top of the ramp down to entry 32, each w pixels wide,
// ticks at the quarters and the labels "0" and "1" left of it.
void DrawPaletteBarAt(int16_t x, int16_t y, int16_t height, int16_t width);

// The choice menu of the nine ramps at the mouse; entries 1-8 load their
// ramp, draw the palette bar and store the code in the settings, entry 9
// runs the user-palette editor. Leaving without a choice changes nothing.
void RunPaletteMenu(const TPaletteRedraw& redraw);
// The menu RunPaletteMenu runs, placed at the mouse.
ui::TChoiceMenu PaletteChoiceMenu();

// Where the user-palette editor lies for a mouse position: the window and,
// per palette row, its bar, invert and edit buttons.
struct TUserPaletteEditorLayout {
  core::TScreenRect window{};
  core::TScreenRect ok{}, cancel{};
  core::TScreenRect bar[kUserPaletteCount]{}, invert[kUserPaletteCount]{}, edit[kUserPaletteCount]{};
};
TUserPaletteEditorLayout LayoutUserPaletteEditor(int16_t mouseX, int16_t mouseY);
// The eight user palettes of settings block 74: a click on a row's bar
// applies it, its buttons invert or edit it. OK (true) stores the palettes
// and, when a row was chosen, code 1010 + row, and applies it; cancel or
// the right button (false) keeps the stored palettes and ramp.
bool RunUserPaletteEditor(const TPaletteRedraw& redraw);
// The five controls of one palette in a stepper panel (-127..127); OK keeps
// them and clears the spare field and the invert flag, cancel keeps the record.
bool EditUserPalette(TUserPalette& palette, int16_t besideLeft, int16_t top, const TPaletteRedraw& redraw);

}  // namespace relief
