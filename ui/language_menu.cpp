/*
 * Builds the language menu and the menu-variant menu from the core tables. Each function first
 * filters its table into a vector of pointers, fills a TChoiceMenu's entries and picture keys in
 * that same order, runs RunChoiceMenu, and maps the 1-based selection back into the vector before
 * handing the chosen record to core::ChooseLanguage or core::ChooseMenuVariant. A selection
 * outside the offered range changes nothing.
 */
#include "ui/language_menu.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "core/input_polling.hpp"
#include "core/language_switch.hpp"
#include "core/language_texts.hpp"
#include "core/work_area.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"

namespace ui {
namespace {

constexpr int16_t kTextLanguageTitle = 1716, kTextNote1 = 2188, kTextLanguageNote2 = 3185,
                  kTextLanguageNote3 = 3186, kTextNoVariants = 3542, kTextVariantTitle = 3530,
                  kTextVariantNote1 = 3539, kTextVariantNote2 = 3540, kTextVariantNote3 = 3541, kTextHelp = 1154;
constexpr int16_t kVariantHelpTopic = 7913;

// Codes that make the language menu appear ("E1", "Pt" and "ES" alone do not).
bool OpensTheMenu(const std::string& code) { return code != "E1" && code != "Pt" && code != "ES"; }

}  // namespace

// Returns the picture key of the first table record whose languageNumber equals
// core::LanguageIndex; with no match it falls back to the key of record 0.
std::string SessionLanguageFlag() {
  for (const core::TLanguageCode& l : core::LanguageCodes)
    if (l.languageNumber == core::LanguageIndex) return l.pictureKey;
  return core::LanguageCodes[0].pictureKey;
}

void LanguageMenu() {
  std::vector<const core::TLanguageCode*> offered;
  // The menu opens only if at least one offered code is something other than "E1", "Pt" or "ES";
  // if only those are present, nothing is shown.
  bool any = false;
  for (const core::TLanguageCode& l : core::LanguageCodes) {
    if (!core::LanguageAvailable(l.code)) continue;
    offered.push_back(&l);
    any = any || OpensTheMenu(l.code);
  }
  if (!any) return;
  TChoiceMenu menu;
  ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextLanguageTitle, -29);
  TChoiceNoteLines notes{};
  notes[0] = core::LanguageText(kTextNote1, -20);
  notes[1] = core::LanguageText(kTextLanguageNote2, -20);
  notes[2] = core::LanguageText(kTextLanguageNote3, -20);
  menu.noteLines = &notes;
  // Entries past kChoiceEntries are not shown, so only the first kChoiceEntries offered languages
  // can be picked.
  for (size_t i = 0; i < offered.size() && i < size_t(kChoiceEntries); ++i) {
    const core::TLanguageCode& l = *offered[i];
    // A textNumber of 0 means the entry is the bare label; otherwise the language text is put in
    // front of the label.
    menu.entries[i] = l.textNumber != 0 ? core::LanguageText(l.textNumber, -20) + l.label : std::string(l.label);
    menu.pictureKeys[i] = l.pictureKey;
  }
  RunChoiceMenu(menu);
  // Selection is 1-based, and anything below 1 counts as cancelled; for example, selection 2 picks
  // offered[1].
  if (menu.selection < 1 || size_t(menu.selection) > offered.size()) return;
  core::ChooseLanguage(*offered[size_t(menu.selection - 1)]);
}

void MenuVariantMenu() {
  std::vector<const core::TMenuVariant*> offered;
  bool beyondBase = false;
  for (size_t i = 0; i < core::MenuVariants.size(); ++i) {
    if (core::MenuVariantCode(core::MenuVariants[i]).empty()) continue;
    offered.push_back(&core::MenuVariants[i]);
    // The warning is shown unless some variant after table index 0 has a code, so a lone base
    // variant is not offered as a choice.
    beyondBase = beyondBase || i > 0;
  }
  if (!beyondBase) {
    core::ShowWarning(core::LanguageText(kTextNoVariants, -39));
    return;
  }
  TChoiceMenu menu;
  ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 48);
  menu.panelStyle = 2;
  menu.title = core::LanguageText(kTextVariantTitle, -39);
  TChoiceNoteLines notes{};
  notes[0] = core::LanguageText(kTextVariantNote1, -20);
  notes[1] = core::LanguageText(kTextVariantNote2, -20);
  notes[2] = core::LanguageText(kTextVariantNote3, -20);
  menu.noteLines = &notes;
  for (size_t i = 0; i < offered.size(); ++i) {
    menu.entries[i] = core::LanguageText(offered[i]->textNumber, -29).substr(0, 40);
    // The base variant is the menus of the language spoken now.
    menu.pictureKeys[i] = offered[i]->underscoreCode == std::string_view("DE") ? SessionLanguageFlag()
                                                                                : offered[i]->pictureKey;
  }
  // The help entry follows the last variant, so with three variants it is entry 4 and comes back
  // as selection 4.
  menu.entries[offered.size()] = core::LanguageText(kTextHelp, -29);
  menu.pictureKeys[offered.size()] = "HILFE_W";
  RunChoiceMenu(menu);
  if (menu.selection < 1) return;
  if (size_t(menu.selection) == offered.size() + 1) {
    ShowHelpPage(kVariantHelpTopic);
    return;
  }
  // Selections past the help entry are ignored.
  if (size_t(menu.selection) > offered.size()) return;
  core::ChooseMenuVariant(*offered[size_t(menu.selection - 1)]);
}

}  // namespace ui
