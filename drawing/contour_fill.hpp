#pragma once
// Closed contours shown filled: the areas an engraving will clear, drawn
// with horizontal scan lines one pixel apart in the layer's colour. A layer
// file is read contour by contour (a long contour waits in the scratch file
// "VekAR4.TMP"), its closed contours gathered in a RAM file and filled band
// by band, so that no more than 5000 records are scanned at once. A path in
// memory (the photo-engraving preview, the contour hatching) is filled in
// one go by DrawScanLineFill. Every point is in world coordinates and drawn
// through the world pen, which clips to the view.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/ram_files.hpp"
#include "core/work_file_names.hpp"
#include "drawing/vector_arrays.hpp"

namespace drawing {

inline constexpr const char* kContourStageFile = core::kPathWorkFile4;  // in the work folder
inline constexpr float kClosedContourGap = 0.001f;  // mm between start and end of a closed contour
inline constexpr int kScanLineTries = 6;  // moves of a scan line through a point before it gives up

// Why the last band fill stopped: 0 done, 3 Esc, 23 bands of 250 records
// still too full.
enum : uint8_t { kFillDone = 0, kFillCancelled = 3, kFillTooDense = 23 };
extern uint8_t ContourFillErrorCode;

// The closed contours of the active layer filled, when the layer holds
// records, the fill is switched on (bit 4 of byte 100 of settings block 0)
// and the layer is a plain 2D drawing (no 3D points, no tool records).
void FillActiveLayerContours();
// Every contour of the path file drawn in colour and every closed one (end
// within 0.001 mm of its start; one closing record added when the end is
// not exactly the start) appended to the RAM file. error := 1 when a file
// cannot be opened or a write fails (error text 8 shown), or on Esc.
void CollectClosedContours(uint8_t& error, const std::string& fileName, core::TRamFile& ram, int16_t colour);
// Fills the contours of the RAM file, within the view, with scan lines
// spacing apart, band by band. error := 1 on Esc or when the contours are
// too dense for bands (ContourFillErrorCode says which).
void FillContoursInBands(uint8_t& error, core::TRamFile& ram, int16_t colour, float spacing);
// Fills the closed contours of records (kind 11 starts a contour, each kind
// 10 is a segment from the record before it) with scan lines spacing apart,
// from the top down. False when cancelled with Esc.
bool DrawScanLineFill(std::span<const core::TPathRecord> records, int16_t colour, float spacing);
bool DrawScanLineFill(const TVectorArray& arr, int16_t colour, float spacing);

// The crossings of the scan line at height y with the segments of records,
// ascending in x, ready to be paired into strokes. A line through a point or
// with an odd number of crossings moves up by nudge (y keeps the moved
// height) and is tried again; false when the sixth try failed too.
bool FindScanLineCrossings(std::span<const core::TPathRecord> records, float& y, float nudge,
                           std::vector<float>& xs);

// Horizontal lines y1..y2 from x1 to x2 inclusive in the current pen, in
// screen pixels; nothing when y2 < y1.
void FillRectByLines(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

void ResetContourFillState();

}  // namespace drawing
