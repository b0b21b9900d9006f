#pragma once
// Whole-file operations on 13-byte path files that the view, the selection,
// the importers and the tool-path generators share: the extents of a file,
// the Z shift that puts a tool path's lowest point at 0, the distribution of
// an imported file over the drawing layers by its pen records, and a plain
// copy. Each streams its input in blocks of 5000 records through a buffer of
// its own, so it may run while another operation holds the shared page
// buffer. A file that cannot be opened reads as empty.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

// ---- Extents ---------------------------------------------------------------------
// The file's own box when its first two records are kinds 1 and 5 and no
// scan is forced; otherwise the box of its records (kinds 10, 11, 17, 18 in
// x and y; 12 in x, y and z; the y of 156 raises the maximum z), starting
// from the empty box with z 0 (after a leading box pair when the scan is
// forced). A file without records gives the all-zero box.
void ScanVectorFileExtents(const std::string& fileName, bool forceScan, core::TBox3D& box);
// Always scans from the first record.
void ToolPathFileExtents(const std::string& fileName, core::TBox3D& box);
void VectorFileExtents(const std::string& fileName, bool forceScan, core::TBox3D& box);
void VectorFileBox2D(const std::string& fileName, bool forceScan, core::TBox2D& box);
void VectorFileBox2DBuffered(const std::string& fileName, bool forceScan, core::TBox2D& box);
// out takes a's first kind byte, the smaller minima and the larger maxima.
void MergeBoxes2D(const core::TBox2D& a, const core::TBox2D& b, core::TBox2D& out);
void UnionExtents(const core::TBox3D& a, const core::TBox3D& b, core::TBox3D& out);

// ---- Z shift ---------------------------------------------------------------------
// Rewrites the file with its Z lowered by shift: lines become 3D points at
// the engraving depth of the tool (entry tool of block 15, then the depth of
// the file's own kind-156 records) minus shift, moves stay at or above 0.
// The new file replaces the old only when complete; a failure keeps the old
// file (reported through IoErrorCode).
void ShiftVectorFileZ(const std::string& fileName, int16_t tool, float shift);
// Asks (texts 1673, the shift, 1674) and shifts on yes.
void AskShiftVectorFileZ(const std::string& fileName, int16_t tool, float shift);
// Offers to move the lowest point to 0 when it lies more than 0.01 away.
void OfferZeroVectorFileZ(const std::string& fileName, int16_t tool);

// ---- Layers and copies -------------------------------------------------------------
// The pen of a pen record for the drawing's layers: round(x) mod LayerCount,
// 0 when there is only layer 0.
int16_t PenLayer(float x);
// Appends the drawing records (kinds 10-12) of the file to the drawing
// layers, starting on the active layer and switching at each pen record;
// tool names the file carries (kinds 152, 153) go to the layers' tools when
// the user agrees (asked once).
void SplitVectorFileToLayers(const std::string& fileName);
// The target rewritten with all records of the source.
void DuplicateVectorFile(const std::string& source, const std::string& target);

}  // namespace drawing
