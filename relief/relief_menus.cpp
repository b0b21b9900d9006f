/*
 * Runs a choice menu of relief operations at the mouse, filling its title, note lines, picture and
 * one line per operation from language texts, and returns the 1-based line chosen.
 */
#include "relief/relief_menus.hpp"

#include "core/language_texts.hpp"
#include "core/input_polling.hpp"
#include "relief/relief_files.hpp"
#include "ui/choice_menu.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextNoData = 42;

std::string Text(uint16_t n) { return core::LanguageText(n, -39); }

}  // namespace

int16_t RunReliefOperationMenu(const TReliefMenuLook& look, std::span<const TReliefMenuLine> lines) {
  if (!WorkReliefHasData()) {
    core::ShowErrorText(kTextNoData);
    return 0;
  }
  static ui::TChoiceNoteLines notes;  // the menu points at them while it runs
  notes = {};
  notes[0] = Text(look.note1), notes[1] = Text(look.note2);
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  // The menu's y is 32 above the mouse: a mouse at y 200 gives 168.
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = Text(look.title);
  menu.pictureName = look.picture, menu.pictureWidth = look.pictureWidth, menu.pictureHeight = look.pictureHeight;
  menu.noteLines = &notes;
  for (size_t i = 0; i < lines.size(); ++i) {
    menu.entries[i] = Text(lines[i].text);
    menu.pictureKeys[i] = lines[i].picture;
  }
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  // Any selection outside 1 to lines.size(), such as a cancelled menu, comes back as 0, the same
  // as having no relief.
  return menu.selection >= 1 && size_t(menu.selection) <= lines.size() ? menu.selection : 0;
}

}  // namespace relief
