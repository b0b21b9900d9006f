#pragma once
// The tools a path file carries: before the paths of each tool stand eight
// records of kinds 150-157 holding its tool record (coded by
// core::ToolToPathRecords, read by core::DecodeToolAttribute). Here the
// tools of a whole file are read, and a tool is written back in place.
#include <cstdint>
#include <vector>

#include "core/checked_files.hpp"
#include "core/tool_record.hpp"

namespace drawing {

// The eight records at recordIndex of an open 13-byte record file read,
// their fields replaced from the tool, and written back; the kind bytes and
// the x and y of the 155 record stay as they were in the file. False when
// eight records could not be read or written (reported by the file
// operations; nothing is written after a short read).
bool WriteToolAttributes(core::TFile& file, int32_t recordIndex, const core::TToolRecord& tool);
// The same on the file of a record-file channel (1-8).
bool WriteToolAttributesOnChannel(int16_t channel, int32_t recordIndex, const core::TToolRecord& tool);

// Every tool of the file open on the channel (kind 1), in file order:
// tools[n] starts as the factory tool of layer n's colour and takes the
// records 150-157 met after the (n-1)th kind-157 record; positions[n] is the
// index of its kind-150 record (0 = the first record of the file). A tool
// counts once its 157 record was read; the lists hold exactly the counted
// tools. Returns their number.
int32_t ReadToolsFromVectorFile(std::vector<core::TToolRecord>& tools, std::vector<int32_t>& positions,
                                int16_t channel);

}  // namespace drawing
