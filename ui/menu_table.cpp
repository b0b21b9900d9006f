#include "ui/menu_table.hpp"

namespace ui {

// The menu table is composed from the menu text file together with the
// menus themselves; until then the menu column stays empty.
void ClearMenuTablePointers() {}
void FreeMenuTables() {}
void ShowMenuBlock(int16_t) {}
void LoadMenuHeaderLine(int16_t) {}

}  // namespace ui
