#pragma once
// The text-line file "VS01.TMP" in the work folder: its head with the
// defaults, sanity checks and repair, reading and writing it, the offset of
// a line behind it, the journal lines about it, and the text parameters of
// a new line (settings block 38). (The lines are laid out in
// drawing/text_layout.)
#include <cstdint>
#include <string>

#include "core/text_lines_head.hpp"

namespace drawing {

inline constexpr int kTextParamBlock = 38;
inline constexpr int kMaxTextLength = 100;
// "A 4001st text line does not fit": shown when a line beyond the last
// possible one would be added.
inline constexpr int16_t kTextLinesFullMessage = 4850;

std::string TextLinesFileName();  // "VS01.TMP" in the work folder

// The defaults: work area and margins from the current ones, the control
// code percentages, Nr 1, version 8. Then the note lines of TextLinesHead
// are cleared and the head saved (ClearTextNote); CurrentTextLine := 1.
void InitTextLinesHeader(core::TTextLinesHead& head);
// The defaults alone, for a head written into a file of its own: the
// program's text-line file and its note lines stay as they are.
void FillTextLinesHeaderDefaults(core::TTextLinesHead& head);
// The head of "VS01.TMP" (created when missing); a file shorter than the
// head gets the defaults of InitTextLinesHeader written.
void ReadTextLinesHeader(core::TTextLinesHead& head);
void LoadTextLinesHeader();  // ReadTextLinesHeader into TextLinesHead
// Raises the head's line count to n when it is below, then writes the head
// over the first bytes of "VS01.TMP"; the file must exist. No count above
// 4000 is written: an n above 4000 is refused with a warning (the head
// keeps its count) and false is returned; a count above 4000 already in
// the head is written as 4000.
bool SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n);
// The four note lines of TextLinesHead emptied and the head saved.
void ClearTextNote();
// A new drawing: the bare head with the current work area and no lines,
// an empty "VekAR2.TMP", fresh TextParams and TextPlacement.
void ClearTextLines();
// Block 38 into TextParams; an invalid block is reset and read again.
void LoadTextParams();
// A new line's parameters: block 38 (reset when invalid) placed in the
// middle of the work area, below its top margin, with an empty text on the
// active layer.
void InitNewTextParams(core::TTextParams& params);
bool TextParamsInvalid(const core::TTextParams& params);  // the range check
bool TextParamsEmptyOrInvalid(const core::TTextParams& params);
// True when the text is not empty; a text longer than 100 characters is
// cut to 100.
bool ClampTextLength(core::ShortString<100>& text);
// The sign number becomes 1 when it is 0 or its magnitude is above 100000.
void ValidateTextHeaderNumber(core::TTextLinesHead& head);
// Byte offset of line k + 1 behind the head: 0 for k <= 0, else
// min(k, 4000) x 219. A k beyond the line count + 1 is warned about and
// journalled, and the line after the last is taken instead.
int32_t TextLineOffset(int16_t k);
// Checks head and lines of "VS01.TMP" and writes back what it replaced;
// count = number of values replaced. A line count that does not fit is
// replaced by the number of whole lines the file holds (at most 4000).
void RepairTextLinesFile(int32_t& count);
// Reads the head into TextLinesHead when the file holds one; true when
// there are lines.
bool TextLinesPresent();
void ClearTextPlacement(core::TTextPlacement& placement);

}  // namespace drawing
