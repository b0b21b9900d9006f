#pragma once
// The menus read from "TRUV.TXT": the side menu, the tab menu and the top line.
#include <cstdint>

namespace ui {

void ClearMenuTablePointers();
void FreeMenuTables();
// -1 lays the menu column out empty; another number shows that block.
void ShowMenuBlock(int16_t block);
void LoadMenuHeaderLine(int16_t block);

}  // namespace ui
