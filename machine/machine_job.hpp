#pragma once
// A tool-path file loaded for a run on the machine: the tools it defines
// (from the tool records in the head of each object), per tool where its
// part of the file starts, how many contours it cuts and how deep it goes,
// the job's extents, a load status and the restart fields that say where a
// run begins and ends.
//
// Record numbers are 0-based indices into the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace machine {

inline constexpr int kJobToolLimit = 200;
inline constexpr int32_t kJobToEnd = 2147483647;  // end record: to the end of the file
inline constexpr int32_t kJobDefaultStart = 12;   // the first drawing record behind one object head

// Load status.
inline constexpr int16_t kJobLoaded = 0;
inline constexpr int16_t kJobRestartFailed = -1;  // never set by the loader; the restart dialog tests it
inline constexpr int16_t kJobEmpty = -2;          // no XY extent
inline constexpr int16_t kJobNoTool = -3;         // no tool definition
inline constexpr int16_t kJobDamaged = -4;        // a coordinate or feed that is no number or lies beyond 1 km

// One entry per tool section.
struct TToolStatistics {
  int32_t firstRecord = 0;  // the tool's kind-150 record
  int32_t contourCount = 0;
  float deepestZ = 0.0f;
};

struct TMachineJob {
  std::vector<core::TToolRecord> tools;      // kJobToolLimit entries while loaded
  std::vector<TToolStatistics> toolStats;    // kJobToolLimit entries while loaded
  int16_t toolCount = 0;
  int16_t probeLineCount = 0;  // tools whose kind-157 z is 9000 or more
  core::TBox3D extents{};
  int16_t status = kJobLoaded;
  std::string pathFile;       // set by the caller before loading
  std::string plainPathFile;  // a second name of the file, kept for the caller; loading does not read it
  int16_t startRepetition = 0;
  // The first record a run reads (0-based). FindFirstPathRecord gives the
  // 1-based number of the first kind-157 record, which is the same record:
  // the first one behind the head of the first object.
  int32_t startRecord = kJobDefaultStart;
  int32_t endRecord = kJobToEnd;
  int16_t startTool = 1;  // 1-based index into tools
  int16_t startPass = 1;
  int32_t startObject = 1;
  // The first copy of an array run (the restart dialog's start copy).
  int16_t startColumn = 1, startRow = 1;
  // Written only by ResetJobRestart; the restart dialog copies them back.
  int32_t savedStartRecord = kJobDefaultStart;
  int16_t savedStartTool = 1, savedStartPass = 1;
  int32_t savedStartObject = 1;
  int16_t savedStartColumn = 1, savedStartRow = 1;
};

// Loads the file named in job.pathFile. With computeExtents the object
// boxes (kinds 1 and 5) widen the extents as well. A retract override
// above 0 replaces every tool's retract.
//
// A file without a tool definition asks whether a default tool is to be
// used; on yes and an accepted tool dialog the tool is written into the
// head of the file (PrependDefaultTool) and the job is loaded (status 0);
// otherwise the status stays -3. No XY extent gives status -2 and an error
// box. At most kJobToolLimit tools are loaded; a file with more says that
// the rest was not loaded. A record whose coordinate is no number (see
// DamagedValue) ends the load with status -4 and an error box naming it.
void LoadMachineJob(TMachineJob& job, bool computeExtents, float retractOverride);

// Why a value of a record cannot be run (the detail of error kind 14).
inline constexpr uint8_t kDamageNoNumber = 0, kDamageBeyondLimit = 1, kDamageBeyondProtocol = 2;
// No machine table is a kilometre long, and the imports refuse points
// farther out: a value beyond it comes from a damaged file.
inline constexpr float kJobValueLimit = 1.0e6f;  // mm (and m/min for feeds)
struct TDamagedValue {
  char axis = 0;  // 'X', 'Y' or 'Z'; 0: the record is sound
  uint8_t why = kDamageNoNumber;
};
// The first value of the record that the run would use as a position,
// depth or feed and that is no finite number or lies beyond
// kJobValueLimit. Such a record would move the machine to a place the job
// does not hold (a NaN becomes step 0 on the way out, 1e30 the largest
// number the protocol carries).
TDamagedValue DamagedValue(const core::TPathRecord& r);
// Which of x, y and z of a record of the kind the run takes: positions
// (points, depths, retracts) and, unless positionsOnly, feeds.
std::array<bool, 3> RunValuesOf(uint8_t kind, bool positionsOnly);

// Restart fields for a whole run.
void ResetJobRestart(TMachineJob& job);
// The 1-based number of the first kind-157 record among the first 5000
// records of the file, or 12 when there is none.
int32_t FindFirstPathRecord(const TMachineJob& job);
// Writes the object head of tool 0 (12 records) in front of the file's
// records and its closing record behind them, through a temporary file that
// replaces the file only when complete. false (a message shown) when the
// file could not be read or written: it is then as it was.
bool PrependDefaultTool(const TMachineJob& job);
void FreeMachineJob(TMachineJob& job);

// The default tool of a file that defines none.
core::TToolRecord DefaultJobTool();

}  // namespace machine
