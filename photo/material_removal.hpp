#pragma once
// What a tool path cuts: the cross-section of the cutter is swept along
// every feed move of a path file, and each cell of a depth grid keeps the
// deepest cut found (raw units of the grid's z scale, -32767 = untouched).
// The deepest cut wins whatever the order of the moves, so the result does
// not depend on how the moves are split or ordered.
//
// Depths are counted downwards: a tool centre at depth z with its tip H
// above the outer end of its profile cuts a cell at distance d from the axis
// to the depth g = P(d) - (H - z), where P falls from H at the axis to 0 at
// the cutting radius.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "drawing/profile_table.hpp"
#include "relief/relief_grids.hpp"

namespace photo {

inline constexpr int kMaxToolProfileRecords = 1001;
inline constexpr float kLeastCut = 0.0005f;         // shallower cuts are no cuts
inline constexpr float kFarthestCoordinate = 100000.0f;  // moves beyond this (or not finite) cut nothing
// Records cut in one batch: each batch starts the helper threads anew, and
// a batch holds 13 bytes a record (2.6 MB at this size).
inline constexpr size_t kRemovalBatchRecords = 200000;

// ---- The cutter --------------------------------------------------------------------------
// The cross-section as a polyline of (distance from the axis, height): a
// kind-11 point at the axis, then kind-10 points; heights fall from H at the
// axis to 0 at the cutting radius. Empty when the tool has no cutting radius
// or neither a cone, a tip nor a corner radius. The tip radius of the tool
// is cut to its cutting radius. The corner arc is flattened at 50 (the arc
// resolution for this call).
std::vector<core::TPathRecord> BuildToolProfile(core::TToolRecord& tool);
// A tool of the tool table cuts when its depth is not negative, it has a tip
// or corner radius and a tool number.
bool ToolProfileUsable(const core::TToolRecord& tool);

// The profile sampled into 10000 heights, with what the cuts look up.
struct TCutterProfile {
  drawing::TProfileTable table{};  // length D, step, end height, heights P(k step)
  float top = 0.0f;                // H, the largest height
  // reach[k]: the largest height at index k or beyond; the cut of a tool at
  // depth z cannot reach cells whose index has reach[k] <= H - z + least cut.
  std::array<float, drawing::kProfileHeights> reach{};
  // For the thresholds top * b / kLimitSteps: the count of leading indices
  // whose reach lies above (what narrows the search for any threshold
  // between two of them to a few indices).
  static constexpr int kLimitSteps = 4096;
  std::array<float, kLimitSteps + 1> stepThreshold{};
  std::array<int32_t, kLimitSteps + 1> limitAtStep{};
  double stepsPerHeight = 0.0;  // kLimitSteps / top
  bool usable = false;
};
// False (and the profile unusable) for an empty polyline or one of no length.
bool MakeCutterProfile(const std::vector<core::TPathRecord>& points, TCutterProfile& profile);

// ---- Cutting into a grid -------------------------------------------------------------------
// A bottom-up int16 grid (row k at y = OriginY + k StepY, column j at
// x = OriginX + j StepX) whose cells keep the deepest cut.
// The profile is read at every cut, so it may change between cuts (made
// anew by MakeCutterProfile).
// How many cells of a stamp's row are cut at once: 1, 4 (SSE2), 8 (AVX2)
// or 16 (AVX-512). The default is the widest the processor has; every width gives
// the very same grid, and a test compares them. A width the processor
// lacks cuts four at a time (or one by one).
extern int StampCellsAtOnce;
// The widest the processor has: 16, 8, 4 or 1.
int WidestStampCells();

class TDepthCutter {
 public:
  TDepthCutter(relief::TReliefGrid& grid, const TCutterProfile& profile);
  // The footprint disc of the tool at (x, y), depth z.
  void StampToolAt(float x, float y, float z);
  // The band a straight move cuts (each cell by the nearest point of the
  // move), then a stamp at its end (none with endStamp false). A move within
  // half a cell is one stamp at its start, at the deeper of its two depths.
  void SweepSegment(const core::TPathRecord& from, const core::TPathRecord& to, bool endStamp = true);
  // Whether the move is one stamp at its start (within half a cell).
  bool StampsAtStart(const core::TPathRecord& from, const core::TPathRecord& to) const;
  // Only rows first..last are cut (all of them by default): cutters of
  // disjoint row ranges may work on one grid at the same time. Set once the
  // profile is final: the rows out of reach follow from its length.
  void LimitRows(int32_t first, int32_t last);
  // Whether a cut of a point with its height (y) in low..high can reach the
  // rows of the cutter (never when low > high).
  bool MayCut(float low, float high) const { return low <= high && low <= yHigh_ && high >= yLow_; }

 private:
  bool Reaches(float z, int32_t& limit, double& radius, float& invStep) const;
  void CutCell(int16_t& cell, float g) const;
  void SweepAlongRows(int32_t firstRow, int32_t lastRow, double ax, double ay, double az, double dz, double ux,
                      double length, double invLength, double width, int32_t limit, float invStep);
  void CutAlongRow(int16_t* cells, int32_t first, int32_t last, float d, int32_t limit, float invStep, double az,
                   double dz, double ux, double sc, double length, double invLength) const;
  void RowRange(double lo, double hi, int32_t& first, int32_t& last) const;

  relief::TReliefGrid& grid_;
  const TCutterProfile& profile_;
  double ox_, oy_, sx_, sy_;
  float invZ_;
  int32_t rowFirst_ = 0, rowLast_ = INT32_MAX;
  // Tool centres outside yLow_..yHigh_ cannot reach the rows of the cutter.
  double yLow_ = -INFINITY, yHigh_ = INFINITY;
};

// Cancel check of the long loops: true ends the work. May be empty.
using TCancelCheck = std::function<bool()>;

// Walks records already prepared for cutting: 10 (z 0, then as 12), 12 a
// feed to its point, 11 a move (z 0), 13 and 27 points to move from. A feed
// after a move to another place stamps the tool at the move's point first.
// False when cancelled.
bool SimulatePathRecords(TDepthCutter& cutter, const core::TPathRecord* records, size_t count,
                         const TCancelCheck& cancel);
// The same walk with the grid's rows shared out among threads (`threads` 0:
// one per core, at most kMostRemovalThreads): bands of rows, a few for each
// thread, taken in turn, each cut by the records that reach its rows. Since
// each cell keeps the deepest cut, the grid comes out exactly as from one
// walk. The cancel check is asked on the calling thread only.
inline constexpr unsigned kMostRemovalThreads = 8;
bool SimulatePathRecordsShared(relief::TReliefGrid& grid, const TCutterProfile& profile,
                               const core::TPathRecord* records, size_t count, const TCancelCheck& cancel,
                               unsigned threads = 0);

// ---- A whole path file ---------------------------------------------------------------------
struct TRemovalOptions {
  uint8_t mode = 1;        // 1: kinds 13 and 27 are feed points; 0: moves
  float zOffset = 0.0f;    // added to the depth of every feed point
  bool toolUsable = false;  // the tool given may cut before the path defines one
  TCancelCheck cancel;     // asked per page read and in the walks
  // Shown once when a path must be cut without a usable tool (error 508).
  std::function<void()> noToolError;
  std::function<void(int32_t total)> progressStart;
  std::function<void(int32_t done)> progressStep;
};

// Cuts the path file into the grid with the tool, which the tool records
// 150-157 of the path change (a 157 record completes a tool and makes it
// usable; a kind-9 record ends the tool's use). Lines (11 then 10) are cut
// at the tool's engraving depth. An arc record 13 between two points is cut
// along the arc when it ends at the next point (within 0.01 mm); any other
// 13 keeps its meaning of a point. The profile of each tool is written to
// "VekAR2.TMP" and "SPVERL.TMP" in WorkFolder. True when the file was read
// to its end and nothing cancelled the work.
bool SimulateToolPathFile(relief::TReliefGrid& grid, core::TToolRecord& tool, const std::string& pathFile,
                          const TRemovalOptions& options);

}  // namespace photo
