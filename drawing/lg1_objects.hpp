#pragma once
// LG1 object files: the preparation of a path file before it leaves as an
// object file or a 2D path file.
#include <string>

namespace drawing {

// Asks whether the pen records (kind 128) are to be removed (the answer of
// last time is offered and kept in settings block 21); on yes the file is
// written again without them. A cancelled question or a failed rewrite
// leaves the file as it was.
void StripPenRecordsForLg1(const std::string& fileName);

}  // namespace drawing
