#pragma once
// The choice menus of the language switch: the languages whose files are
// present, and the menu variants for kinds of job.
namespace ui {

// Shows the languages that have files; switches to the chosen one. Nothing
// is shown when none has.
void LanguageMenu();
// Shows the menu variants that have files, and a help entry; warns when
// there is no variant beside the base.
void MenuVariantMenu();

}  // namespace ui
