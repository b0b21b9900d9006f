#pragma once
// Engraving a flat drawing onto an uneven surface: a LANG MCG machine
// probes the real surface with a probe in the spindle, and every point of
// the job's tool path gets the measured surface depth added to its own Z,
// so the engraving follows the surface at constant depth.
#include <string>

#include "core/machine_record.hpp"

namespace machine {

// The whole operation on the job's path file. On return `jobFile` names the
// projected path file "VekAR10.TMP" in the work folder and `highest` holds
// the smallest (most negative) depth of the last profile probed, at most 0;
// MachineErrorCode tells the caller whether to go on (non-zero: probing
// failed, was cancelled or refused, and nothing is to be run).
void ProjectEngravingOntoSurface(std::string& jobFile, core::TMachineRecord& rec, float& highest);

}  // namespace machine
