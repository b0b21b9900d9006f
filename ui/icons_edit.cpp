// The pictures of the commands for selection, moving and copying, layers, clipboard.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddEditIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
