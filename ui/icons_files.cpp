// The pictures of the commands for files, formats, projects, program, help, scanning.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddFileIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
