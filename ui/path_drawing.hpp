#pragma once
// Drawing path records and whole path files in the view: one record at a
// time for callers that stream records themselves, or a file page by page
// with pen colours taken from its records. Contours whose start lies below
// zero (z < 0) are shown dashed: the solid line first, then the same line
// again with a dotted pen in the work-area colour, whose gaps let the solid
// line show through.
//
// Path files are outside input: coordinates are limited before they become
// pixels, a missing coordinate (NaN, infinity) lifts the pen, unknown kinds
// are ignored and every page loop is bounded by the file's record count.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "platform/canvas.hpp"

namespace ui {

// Option bits of DrawVectorFile. The other bits (0x01, 0x02, 0x20, 0x80)
// belong to the callers; here they only keep the file off the fast path.
enum : uint8_t {
  kDrawRapidMoves = 0x04,     // moves after the first drawn as lines in colour 7
  kDrawNoColorRecords = 0x08, // kind-151 colour records ignored
  kDrawLineMarkers = 0x10,    // a marker 11 at the start of every line
  kDrawNoPenRecords = 0x40,   // kind-128 pen records ignored
};

inline constexpr const char* kFrameFileName = core::kFrameWorkFile;  // in the work folder

// The number of the highest layer in use (kept by the drawing layer above);
// pen records are limited to it. Null: no limit below 50.
extern uint8_t (*LayerCountHook)();
// Bit 0: the start point of every contour (record 11) is marked as a dot,
// so that single points of a raster result can be seen.
extern int16_t DotMarkerFlag;
// The attention sound played before the "Cancel the running work?" question
// (text 29). Null: silent.
extern void (*AlertBeepHook)();

// One record with the current pen and colour.
void DrawVectorRecord(const core::TPathRecord& record);
// DrawVectorRecord for every record in turn, with the same pixels and
// state; runs of lines go to the world pen as chains.
void DrawVectorRecords(const core::TPathRecord* records, size_t count);
// Lines and moves only, without markers or dashing.
void DrawVectorRecordPlain(const core::TPathRecord& record);
// Draws the dashing of the collected contour and releases it; callers that
// stream records call it after their last record.
void FlushPathPolyline();
// A whole path file of 13-byte records in the raster op and colour. Esc
// between pages asks "Cancel the running work?" (text 29); yes stops and
// leaves IoErrorCode at least 1.
void DrawVectorFile(const std::string& name, int16_t rop, int16_t colour, uint8_t options);
// The frame file of the work folder, always dashed, when it exists.
void DrawFrameFile();

// World lines drawn as device polylines in the current pen, for writers that
// draw a path point by point while they work (the NC output): far cheaper
// than a clipped world line per point, and the same pixels. A line whose
// pixels would leave the range the rasterizer takes goes through the world
// pen instead. Flush before any other drawing that must lie above the lines.
class TWorldPolylinePen {
 public:
  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void Flush();  // draws what was collected; the world pen then stands at the last point

 private:
  bool Pixel(float x, float y, platform::Point& p) const;
  std::vector<platform::Point> points_;
  float penX_ = 0.0f, penY_ = 0.0f;
  bool placed_ = false;  // the pen has been moved since the last flush
};

// True while a dashed contour is being collected.
bool CollectingDashedContour();

void ResetPathDrawingState();

}  // namespace ui
