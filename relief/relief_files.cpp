#include "relief/relief_files.hpp"

namespace relief {

std::string ReliefWorkName = kDefaultReliefWorkName;

// The file dialog that names the target arrives with the dialogs; until then
// nothing can be chosen, so nothing is saved.
bool SaveReliefAs() { return false; }

}  // namespace relief
