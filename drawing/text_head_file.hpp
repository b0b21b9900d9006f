#pragma once
// The head of the text-line file "VS01.TMP": its sanity check, reading it
// and writing it back in place; the offset of a line behind it and the
// record of a new line. (The text lines themselves are laid out and edited
// elsewhere.)
#include <cstdint>

#include "core/text_lines_head.hpp"

namespace drawing {

// The sign number becomes 1 when it is 0 or its magnitude is above 100000.
void ValidateTextHeaderNumber(core::TTextLinesHead& head);
// Raises the head's line count to n when it is below, then writes the head
// over the first bytes of "VS01.TMP" in the work folder; the file must exist.
void SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n);
// The head of "VS01.TMP" (created when missing) into TextLinesHead; a file
// shorter than the head gets a fresh head with the current work area.
void LoadTextLinesHeader();
// Byte offset of line k + 1 behind the head: 0 for k <= 0, else
// min(k, 4000) x 219. A k beyond the line count + 1 is warned about and
// journalled, and the line after the last is taken instead.
int32_t TextLineOffset(int16_t k);
// A new line's parameters: the settings' text parameters (block 38) placed
// in the middle of the work area, below its top margin, with an empty text
// on the active layer.
void InitNewTextParams(uint8_t (&params)[core::kTextParamsSize]);
void ClearTextPlacement(uint8_t (&placement)[core::kTextPlacementSize]);

}  // namespace drawing
