// The pictures of the commands for relief shapes, 3D projections, positions in space.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddProjectionIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
