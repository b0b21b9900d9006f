#pragma once
// The choice menus of the language switch: the languages whose files are
// present, and the menu variants for kinds of job.
#include <string>

namespace ui {

// The picture key of the flag of the language the program speaks now (its
// language number), the German flag for an unknown number.
std::string SessionLanguageFlag();

// Shows the languages that have files; switches to the chosen one. Nothing
// is shown when none has.
void LanguageMenu();
// Shows the menu variants that have files, and a help entry; warns when
// there is no variant beside the base.
void MenuVariantMenu();

}  // namespace ui
