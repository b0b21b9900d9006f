// The pictures of the commands for tool paths, cutter offsets, drilling, bridges, machine.
#include "ui/icon_kit.hpp"

namespace ui::icons {

void AddPathIcons(TRecipeList& out) { (void)out; }

}  // namespace ui::icons
