// The pictures of the commands for text lines, fonts, characters, scales, signs.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddTextIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
