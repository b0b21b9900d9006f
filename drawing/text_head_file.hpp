#pragma once
// The head of the text-line file "VS01.TMP": its sanity check and writing it
// back in place.
#include <cstdint>

#include "core/text_lines_head.hpp"

namespace drawing {

// The sign number becomes 1 when it is 0 or its magnitude is above 100000.
void ValidateTextHeaderNumber(core::TTextLinesHead& head);
// Raises the head's line count to n when it is below, then writes the head
// over the first bytes of "VS01.TMP" in the work folder; the file must exist.
void SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n);

}  // namespace drawing
