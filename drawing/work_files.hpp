#pragma once
// Deleting or emptying the work files of a finished job, by kind bits.
#include <cstdint>

namespace drawing {

// 2 drawing layers, 8 selection, 0x100 tool-path layers, 0x200 layer tool
// files, 0x800 relief, background and clipboard files; 0xFFFF every kind.
void DeleteWorkFiles(uint16_t kinds);

}  // namespace drawing
