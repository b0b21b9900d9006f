// The pictures of the commands for relief operations, surfaces, photo methods.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddReliefIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
