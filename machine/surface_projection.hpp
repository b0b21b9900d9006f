#pragma once
// Engraving a flat drawing onto an uneven surface: a LANG MCG machine
// probes the real surface with a probe in the spindle, and every point of
// the job's tool path gets the measured surface depth added to its own Z,
// so the engraving follows the surface at constant depth.
//
// Each engraving object of the job is projected one of two ways:
//  - by grid: the nodes of a grid next to the object's path are probed and
//    the depth between them is interpolated bilinearly; the probed grid
//    then replaces the relief work file (whole, with an undo point);
//  - by profile: the surface is taken as turned about a reference point,
//    the machine probes along a drawn probe line running outwards from it,
//    and a point's depth is the profile's depth at its distance.
//
// Depths are positive downwards, as machine Z. Anything that makes the
// result unusable (a machine error, a confirmed Esc, an object refused for
// its size) ends the run with MachineErrorCode non-zero; an object that was
// not probed completely is neither projected nor is its grid saved.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/machine_record.hpp"
#include "core/path_records.hpp"
#include "core/work_file_names.hpp"
#include "machine/probing.hpp"
#include "relief/relief_grids.hpp"

namespace machine {

inline constexpr int kMaxProbePoints = 10000;
inline constexpr int kMaxRowNodes = 1001;
inline constexpr int kMaxProjectionEntries = 100;  // engraving objects, and probe lines
inline constexpr int16_t kDefaultProbeLine = 999;
inline constexpr int16_t kUnmeasuredNode = -32768;
inline constexpr const char* kProjectionTarget = core::kPathWorkFile10;
inline constexpr const char* kProjectionIndexName = core::kProjectionIndexWorkFile;

#pragma pack(push, 1)
// A list of points to probe; the probed depth of point i goes into z[i].
struct TProbePointList {
  int16_t count;
  float x[kMaxProbePoints], y[kMaxProbePoints], z[kMaxProbePoints];
};
#pragma pack(pop)
static_assert(sizeof(TProbePointList) == 120002);

// ---- The objects of a job ------------------------------------------------------------
// The Z of a kind-157 record as a tool code: 9000 and above a probe line
// (9999 the default line 999), else tool c mod 100 on probe line c div 100.
struct TToolCode {
  bool probeLine = false;
  int16_t line = 0;
  int16_t tool = 0;
};
TToolCode DecodeToolCode(float z);

struct TEngravingObject {
  int16_t line;
  int32_t first, last;  // record indices of its kind-1 and kind-9 records
};
struct TProbeLineEntry {
  int16_t line;
  int16_t first, end;  // into TProjectionIndex::points
};
struct TProjectionIndex {
  std::vector<TEngravingObject> objects;
  std::vector<TProbeLineEntry> lines;
  std::vector<core::TPathRecord> points;  // kinds 10, 11, 12 of every probe line
};

// Reads the job in pages, enters its objects and probe lines and writes
// every page to `indexed` with the tool codes of engraving objects
// replaced by their tool numbers. False (a message shown) when a file
// could not be read or written.
bool IndexProjectionObjects(const std::string& job, const std::string& indexed, TProjectionIndex& index);
// The probe line of an object's line number: the first line of that
// number, else the last default line; -1 when none.
int FindProbeLine(const TProjectionIndex& index, int16_t line);

// ---- Grid projection ----------------------------------------------------------------
// X and Y extremes of kinds 10, 11, 12, 17, 18; Z extremes of kind 12; the
// largest Y of a kind-156 record raises the Z maximum. Starts empty, Z 0..0.
core::TBox3D ProjectionObjectBox(const core::TPathRecord* records, size_t count);
// The surface grid "TastRel" around the box with node spacing `step`: the
// origin one step below the smallest X and Y, every cell unmeasured, the
// z scale for the box's height range (at least 100). False (grid left
// without cells) when the box is empty, the step unusable or the grid
// larger than a relief can be.
bool LayOutSurfaceGrid(const core::TBox3D& box, float step, relief::TReliefGrid& grid);
// Marks the up to four nodes around (x, y) with 1; a point within 0.05 mm
// of a column (row) takes only that column (row).
void MarkGridPoint(relief::TReliefGrid& grid, float x, float y);
// Marks the nodes along every drawn segment of the object. False after a
// confirmed Esc (IoErrorCode 1).
bool MarkObjectOnGrid(relief::TReliefGrid& grid, const core::TPathRecord* records, size_t count);
enum class TCollectResult : uint8_t { Done, RowTooLong, TooManyPoints };
// The marked nodes row by row, every other row backwards, into the list
// (Z 0). Too many points set IoErrorCode 1.
TCollectResult CollectGridPoints(const relief::TReliefGrid& grid, TProbePointList& list);
// The probed depths into the grid: each point's node and its edge, then its
// diagonal neighbours where still unmeasured; the rest becomes 0 and the
// head takes the raw range (including 0).
void EnterGridHeights(relief::TReliefGrid& grid, const TProbePointList& list);
// Bilinear between the nodes; 0 outside the grid.
float GridDepthAt(const relief::TReliefGrid& grid, float x, float y);

// ---- Profile projection ----------------------------------------------------------------
enum class TResampleResult : uint8_t { Done, BrokenLine, TooShort, TooManyPoints, BadResolution };
// The probe line's points (kinds 10, 11, 12) at equal spacing of about
// `resolution` along the line; `parts` and `spacing` tell the division.
TResampleResult ResampleProbeLine(const core::TPathRecord* points, size_t count, float resolution,
                                  TProbePointList& list, int32_t& parts, float& spacing);
// Whether the distances from (refX, refY) never shrink along the list.
bool ProbeLineRunsOutwards(const TProbePointList& list, float refX, float refY);
// The radial profile of a probed list: X the distance from the reference
// point, Y the height below the highest point (which goes to `highest`, at
// most 0), densified by an Akima spline when the list is short enough.
std::vector<core::TPathRecord> BuildRadialProfile(const TProbePointList& list, float refX, float refY,
                                                  float& highest);
struct TProfileSurface {
  std::vector<core::TPathRecord> profile;
  core::TBox2D usable{};
  float refX = 0, refY = 0;
};
// The depth at (x, y); 0 outside the usable area and beyond the profile.
float ProfileDepthAt(const TProfileSurface& surface, float x, float y);

// ---- Projecting an object ---------------------------------------------------------------
using TDepthAt = std::function<float(float x, float y)>;
struct TProjectionMode {
  float step = 1;          // subdivision
  bool largerAxis = true;  // grid: by the larger of the X and Y differences; profile: by the distance
  float toolMark = 33;     // the X given to kind-155 records (33 grid, 32 profile)
  uint16_t bufferRecords = 5000;
};
// Where projected records go: appended to the channel's file when the
// buffer is full and at Flush, or (channel 0) kept in `records`.
struct TProjectionWriter {
  int16_t channel = 0;
  uint16_t capacity = 5000;
  std::vector<core::TPathRecord> records;
  bool failed = false;
  void Put(const core::TPathRecord& r);
  void Flush();
};
// The object's records with the surface depth added to every drawn point,
// long segments divided. False when a confirmed Esc ended it.
bool ProjectObjectRecords(const core::TPathRecord* records, size_t count, const TDepthAt& depthAt,
                          const TProjectionMode& mode, TProjectionWriter& out);

// ---- The run on the machine --------------------------------------------------------------
struct TProjectionRun {
  core::TMachineRecord* rec = nullptr;
  TProbeSettings settings{};
  float margin = 0.1f;
  core::TBox2D usable{};
  std::string source;  // the indexed copy of the job
  TProjectionWriter out;
  float highest = 0;
  bool reliefSaved = false;  // a grid replaced the relief work file in this run
  uint16_t failure = 0;  // the machine error code that ends the run; 0 while it goes on
};
// Probes every point of the list (Z: depths); stops at a machine error.
void ProbePointList(core::TMachineRecord& rec, TProbeSettings& settings, TProbePointList& list);
bool ProjectObjectByGrid(TProjectionRun& run, int32_t first, int32_t last);
bool ProjectObjectByProfile(TProjectionRun& run, const TProjectionIndex& index, int32_t first, int32_t last,
                            int32_t firstPoint, int32_t endPoint);
void ProbeAndProjectObjects(TProjectionRun& run, const TProjectionIndex& index);

// The whole operation on the job's path file. On return `jobFile` names the
// projected path file "VekAR10.TMP" in the work folder and `highest` holds
// the smallest (most negative) depth of the last profile probed, at most 0;
// MachineErrorCode tells the caller whether to go on (non-zero: probing
// failed, was cancelled or refused, and nothing is to be run).
void ProjectEngravingOntoSurface(std::string& jobFile, core::TMachineRecord& rec, float& highest);

}  // namespace machine
