#pragma once
// Restarting an interrupted job part-way: the user picks where in the
// job's tool path the run begins (by distance, record, contour, travelled
// length, nearest point, object, tool and depth pass, copy), or runs one
// tool's section only. Nothing moves on the machine here; only the start
// fields of the job change, which the job run then reads.
#include <cstdint>
#include <span>
#include <vector>

#include "core/machine_record.hpp"
#include "core/path_records.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// Moves of the start record.
inline constexpr uint8_t kBackByStep = 253, kBackToContour = 254, kBackOneRecord = 255, kForwardOneRecord = 1,
                         kForwardToContour = 2, kForwardByStep = 3;
// How far the moves read around the start record.
inline constexpr int32_t kRestartWindow = 5000;
// A tool section's path records begin this many records behind its first.
inline constexpr int32_t kSectionHead = 8;

// True when the job is to run from the chosen start (restart modes of the
// job run): the Roland 2D goes straight to the dialog, the others choose
// between the dialog and a run of one tool.
bool ChooseRestartPoint(core::TMachineRecord& rec, TMachineJob& job);
// The restart dialog on the job's path; true on OK (start fields set),
// false on cancel (start fields back at the saved start).
bool RunRestartDialog(TMachineJob& job);

// ---- The pieces, on the path file's records --------------------------------------
bool IsPathRecord(uint8_t kind);  // 10 line to, 11 contour start, 12 feed move with Z
// The start record after a move (code as above, step in mm for the step
// moves); the start tool's first path record is where "back by step" ends
// when it runs out of path in the first records it read.
int32_t MovedRestartRecord(std::span<const core::TPathRecord> path, int32_t start, uint8_t code, float step,
                           int32_t toolFirstPathRecord);
// The contour starts (followed by a path record) from the tool's first path
// record up to the one after the start; 1 when the start lies before it.
int32_t CountRestartObjects(std::span<const core::TPathRecord> path, int32_t start, int32_t toolFirstPathRecord);
// The first record at which the travelled length (contour plunges, XY
// lines, 3D feed moves) reaches `length`, with the objects counted so far;
// the last path record when the path is shorter.
void RestartAtPathLength(std::span<const core::TPathRecord> path, float length, int32_t& record, int32_t& objects);
// The path point nearest to (x, y) within records [from, to): the end of
// the nearest segment (mode 1) or its contour's start (mode 0), and the
// object it lies in. False when nothing lies within 9999 mm.
bool NearestPathPoint(std::span<const core::TPathRecord> path, int32_t from, int32_t to, float x, float y,
                      uint8_t mode, int32_t& record, int32_t& object);
// Depth passes of a tool (1-based): 1 plus each pass depth above its
// section's greatest depth.
int16_t CountDepthPasses(const TMachineJob& job, int16_t tool);
// The first path record of a tool section (1-based tool).
int32_t ToolFirstPathRecord(const TMachineJob& job, int16_t tool);
// A run of tool `index` (0-based) only: from its first path record to the
// next section's first record - 5, or to the end for the last tool.
void RestartWithOneTool(TMachineJob& job, int16_t index);
// Start fields back at the saved start; the end unlimited.
void ResetRestartPoint(TMachineJob& job);

}  // namespace machine
