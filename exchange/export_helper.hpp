#pragma once
// The export helper (command 3193): a menu of tools that prepare and check
// a tool path before it leaves: its tools (edit, report, sort), the start
// position and a single tool object, thinning and corner rounding, printing,
// the element listing, 3D and volume views, the view as a picture, help.
// Tools that belong to formats or views not built yet say so and do
// nothing else.
#include <cstdint>
#include <string>

#include "ui/choice_menu.hpp"

namespace exchange {

// Settings block 23: the thinning's point distance and the corner rounding
// distance (f32 each).
inline constexpr int kPointFilterBlock = 23;
inline constexpr int kPointFilterBytes = 28;
inline constexpr int kThinningDistanceOffset = 4;
inline constexpr int kRoundingDistanceOffset = 21;
inline constexpr int kExportHelperEntries = 14;

// What one call of the helper remembers between its actions.
struct TExportHelperState {
  bool viewPrepared = false;   // the work area and the path are drawn
  bool cornersRounded = false;  // corners are rounded at most once a call
  uint16_t helperCode = 0;     // CommandCode at the start, put back after each action
};

// Works on the dispatcher's path file; the start position, single object,
// thinning, rounding, listing and volume tools on "VekAR1.TMP".
void ExportHelper(const std::string& pathFile);

// The menu record as the helper shows it (notes: its three info lines).
ui::TChoiceMenu ExportHelperRecord(const ui::TChoiceNoteLines& notes);
ui::TChoiceNoteLines ExportHelperNotes();

// Entry 6: asks for the point distance (0.001 to 10 mm) and thins the tool
// path; a cancelled form changes nothing.
void ThinToolPath3D();
// Entry 7: asks for the distance (0.001 to 10 mm) and rounds the tool
// path's corners; the path is replaced only by a complete rounding, and
// only then counts as rounded. A second rounding in the same call only
// warns.
void RoundToolPathCorners(TExportHelperState& state);

}  // namespace exchange
