#pragma once
// Selected elements are not flags on records: they leave their layer for
// the selection file "VekAR1.TMP" and go back when the selection ends. The
// vector clipboard is the file "VekArZwC.TMP"; other operations gather
// elements for a new selection in "VekArZw.TMP". Records move between these
// files and the layers with core::CopyVectorFile; a move that fails leaves
// both files as they were (nothing is lost, nothing doubled).
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/work_file_names.hpp"

namespace drawing {

inline constexpr const char* kSelectionFileName = core::kSelectionWorkFile;
inline constexpr const char* kClipboardFileName = core::kClipboardWorkFile;
inline constexpr const char* kGatheredFileName = core::kGatheredWorkFile;
inline constexpr int16_t kSelectionColor = 12;  // the selection's colour on screen

extern uint8_t HasSelection;  // 1 while "VekAR1.TMP" holds selected elements

void ClearSelection();
// Appends the selection to the path file, drawn in the active layer's
// colour, and ends the selection. Without a selection only ClearSelection.
// False when the append failed: the selection is kept.
bool MergeSelection(const std::string& fileName);
// MergeSelection into the active layer, whose record count is refreshed.
void MergeSelectionIntoLayer();
// The gathered elements become the selection; "VekArZw.TMP" is emptied.
void AdoptSelectionResult();
void ClearClipboard();
void CutSelectionToClipboard();   // paints the selection out of the view
void CopySelectionToClipboard();
void PasteClipboard();            // appends the clipboard to the selection
void SelectAllOfLayer();          // the whole active layer into the selection
// An undo point, then the selection is dropped; the view is redrawn, or
// with very large drawings only the selection painted out.
void DeleteSelection();

// Flag bits of FindNearestElement.
enum : uint8_t {
  kNearestSegment = 1,  // the nearest segment (its end is the result), else the nearest point
  kNearestMark = 2,     // a square marks the point found
  kNearestMovesEven = 4,  // moves compete on equal terms (else they lose near-ties by 0.0002 mm)
};
// point holds the query on entry and the point found on return (kind 0 when
// nothing was found); index the found record's number in the file.
void FindNearestElement(const std::string& fileName, core::TPathRecord2D& point, int32_t& index, uint8_t flags);

void ResetSelectionState();

}  // namespace drawing
