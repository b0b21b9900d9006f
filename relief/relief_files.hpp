#pragma once
// Relief files: the work file "RELAR0.TMR" and saving it under another name.
#include <string>

namespace relief {

inline constexpr const char* kDefaultReliefWorkName = "RELAR0.TMR";
extern std::string ReliefWorkName;  // in the current folder

// Asks for the target and writes the relief work file there; false when
// nothing was saved.
bool SaveReliefAs();

}  // namespace relief
