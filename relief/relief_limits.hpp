#pragma once
// The relief limits menu (a part cut out, a border added, an upper or a
// lower height limit), the work area taken from the relief's extents, and
// a new head written over the relief work file's.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"
#include "relief/relief_grids.hpp"

namespace relief {

// Without relief data: error text 42. Each entry writes a journal line
// (also when cancelled) and takes an undo point once its input is
// confirmed. option: the border's values in an input form instead of the
// border dialog.
void ReliefLimitsMenu(bool option);

// A rectangle picked in the view (snapping to the auxiliary lines); the
// cells whose centres it holds (columns and rows rounded to the nearest
// cell) become the work relief, rebased (holes become -1).
void ExtractReliefPart();
// The inclusive cells of a box in a relief: first and last column, first
// and last row counted from the top.
TCellRect ExtractCellRectOfBox(const core::TReliefHeader& header, const core::TBox2D& box);

// The border's width, kind and level asked; then the border added.
void AddBorderCommand(bool option);
// Nothing when IoErrorCode is set; else the border added to the work file
// (width mm, kind 'J' repeat the edge or 'N' a level in mm as the user sees
// it) and the view redrawn.
bool AddBorderToWorkFile(char kind, float width, float level);
// The level taken as the user sees it (ZOffset added when ReliefZOffsetMode
// is on), then AddReliefBorderInt16.
bool AddReliefBorder(char kind, const std::string& source, const std::string& target, float width, float level);
// The border dialog: width 0 .. 10000 mm, kind 'J' or 'N', level within
// minimum .. maximum (skipped while the kind is 'J'). Exit code 8 OK, 3
// cancelled (also for a width of 0 or less).
void RunReliefBorderDialog(float& width, char& kind, float& level, float minimum, float maximum, uint8_t& exitCode);
struct TBorderDialogPlace {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t fieldColumn = 0, firstFieldRow = 0;  // width, kind and level in three rows
};
TBorderDialogPlace BorderDialogPlace();

// side 0: cells above a level cut to it, 1: cells below; the level starts
// at a point picked on the relief and is set in the level dialog.
void CutReliefAtLevel(int16_t side);

// When the work file's extents (without the z offset) are valid, they
// become the work area, which is stored in the settings, and the view is
// redrawn on it. Invalid extents (no relief, a span widened) change nothing.
void FitWorkAreaToRelief();
// The same; without redraw only the view is fitted to the new work area.
// False when the extents were invalid (nothing changed, nothing drawn).
bool SetWorkAreaToRelief(bool redraw);
// The work file is copied to "RELAR0.BAK", then the head is written over
// its first 128 bytes; the rows stay. When the copy fails: error 8 and the
// work file untouched.
void ReplaceReliefWorkHeader(const core::TReliefHeader& header);

}  // namespace relief
