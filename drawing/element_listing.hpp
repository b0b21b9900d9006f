#pragma once
// The element listing: the records of a path file, one line each, in a
// column at the right edge of the screen. It steps through them while the
// current element is highlighted in the drawing, jumps to the element
// nearest a picked point, and lets the user retype the coordinates of a
// line, a move or a 3D point, written back in place.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

// The listing line of a record: its kind code and the x, y and z texts, at
// most 80 characters, in the DOS code page.
std::string ListingLineText(const core::TPathRecord& record);

// Lists the named file when it holds records; else the selection while
// there is one; else the active layer, which must hold two records at
// least (error text 42 otherwise).
void ShowElementListing(const std::string& fileName);
// The listing of one file drawn in the colour, until Esc, the right button
// or a full repaint.
void RunElementListing(const std::string& fileName, int16_t colour);

// What the last listing ended on, for the tests: the current record (-1
// before the first) and whether an edit was made.
int32_t LastListingIndex();
bool LastListingEdited();
void ResetElementListingState();

}  // namespace drawing
