#pragma once
// Runs a loaded tool-path job on the machine through the driver operations:
// per tool and per depth pass one walk of the path file that turns contour
// starts, lines and depth points into rapid and feed moves, with
// repetitions, array cells, sister tools, outputs and parking around it.
// The preview walks the same way with the machine closed: nothing is sent.
#include <cstdint>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

// Modes of RunMachineJob.
inline constexpr uint8_t kRunJob = 1, kRunRestart = 2, kRunPreview = 3, kRunRestartPreview = 4, kRunToolSetUp = 5;

// rec is the caller's copy of settings block 22; modes 1 and 5 store it
// back. Modes 2 and 4 start from a restart point chosen by the user.
void RunMachineJob(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode);

// x, y or z for an axis letter 'X', 'Y', 'Z', negated for 'x', 'y', 'z',
// `own` for any other letter.
float AxisByLetter(float x, float y, float z, char letter, float own);
// AxisByLetter of the point, 0 for any other letter.
float MachineAxisValue(const core::TPathRecord& point, char letter);
// f32 294 when byte 293 is 'J', else 0.
float SurfaceClearance(const core::TMachineRecord& rec);

// The point where the line from (p, 0) to (r, z) reaches depth d; r itself
// when z is 0.
void SegmentPlaneCrossing(float px, float py, float rx, float ry, float z, float d, float& cx, float& cy);

// The restart dialog of modes 2 and 4: the user picks where in the job the
// run begins (the job's start, end, tool, pass and copy fields); true when
// the run is to go ahead from there. The restart module fills it at
// start-up; empty, the restart modes run nothing.
using ChooseRestartPointFn = bool (*)(core::TMachineRecord& rec, TMachineJob& job);
extern ChooseRestartPointFn ChooseRestartPointHook;

// The walk's record budget for a run: a bound on how many records a run
// may handle (the fuzz target keeps runs short); 0 unlimited.
extern int64_t JobRunRecordBudget;

}  // namespace machine

namespace machine {

// The tool number the user names, minimum (0 or 1) to 99; false when the
// form was cancelled (the number is then unchanged).
bool AskToolNumber(int16_t& tool, int16_t minimum, const core::TMachineRecord& rec);
// The tool set-up of the machine screen, by machine type (RunMachineJob
// mode 5): names the tool now in the spindle, changes to it and measures it.
void SetUpToolAndMeasure(const TMachineJob& job, core::TMachineRecord& rec, bool ask, bool park);
void SetUpToolVhf(const TMachineJob& job, core::TMachineRecord& rec, bool park);
void SetToolNumberOnly(core::TMachineRecord& rec);

}  // namespace machine

namespace machine {

// Before a probing cycle: the probe's length must be known against the
// reference tool. Nothing with the table-only method (3). When the
// reference length exceeds the stored length of the reference tool the
// user may measure now (SetUpToolAndMeasure); otherwise a warning and
// MachineErrorCode kind 11 stop the cycle.
void CheckToolLengthBeforeProbing(const TMachineJob& job, core::TMachineRecord& rec, bool park);

}  // namespace machine
