#pragma once
// The window title and the status line: the program, its version and what
// is being worked on.
#include <cstdint>

namespace core {

// version: the version number times 1000 (7036 is 7.036).
void UpdateMainWindowTitle(int16_t version);

}  // namespace core
