// The pictures of the commands for drawing elements, points and corners, dimensions.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddDrawingIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
