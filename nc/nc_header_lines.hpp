#pragma once
// The window in which the user edits the four NC header lines (settings
// block 56) that some program headers carry.
#include <string>

#include "nc/nc_aux_lines.hpp"

namespace nc {

inline constexpr int kNcHeaderLineLength = 50;

// Shows the lines of block 56 under the controller's name (Windows-1252) for
// editing. OK writes them to block 56; cancel leaves the block as it was.
// Either way `lines` gets the lines the window showed when it closed.
void EditNcHeaderLines(const std::string& controllerName, TNcHeaderLines& lines);

}  // namespace nc
