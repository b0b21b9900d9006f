#pragma once
// The tool table: settings block 15 seen as 200 tool records, entry n the
// tool of drawing layer n (so the active layer is also the index of the
// current tool). Every change reads the whole block into a heap copy and
// writes the copy back. Also the checks of a tool's values and the test for
// a tool nobody has set up.
#include <cstdint>
#include <memory>

#include "core/tool_record.hpp"

namespace drawing {

// The least depth that cuts: programs write depths to 0.001 mm, so a
// shallower one comes out as 0 and cuts nothing.
inline constexpr float kLeastCuttingDepth = 0.001f;

// Check bits of ToolValueFlags.
enum : uint8_t {
  kToolNeedsDepth = 1,      // FEt below kLeastCuttingDepth
  kToolNeedsWidth = 2,      // FrS <= 0 and FrK <= 0: the tool cuts no width
  kToolNeedsFeedXY = 4,     // VXY <= 0
  kToolNeedsFeedZ = 8,      // EVZ <= 0
  kToolNeedsNumber = 16,    // tool number 0
  kToolAllChecks = 31,
};

// Block 15 into a heap copy, and back.
std::unique_ptr<core::TToolTable> ReadToolTable();
void WriteToolTable(const core::TToolTable& table);

// Entry index of the table; an index outside 0..199 gives the factory tool
// of that layer's colour.
void CopyToolFromTable(core::TToolRecord& tool, int16_t index);
// The tool of the active layer.
void ActiveLayerTool(core::TToolRecord& tool);

// A tool as InitToolRecord leaves it, whatever its colour, version and the
// fields no check reads.
bool IsBlankTool(const core::TToolRecord& tool);
// True as soon as one of the entries 0..lastIndex is not blank.
bool AnyToolDefined(int16_t lastIndex);

// The failed checks among those asked for.
uint8_t ToolValueFlags(const core::TToolRecord& tool, uint8_t checks);
bool ToolIsComplete(const core::TToolRecord& tool);
// Warns with the text of the first failed check only (1031 depth, with the
// least depth, 1032 width, 1033 a feed, 1034 tool number); true when
// nothing failed.
bool CheckToolValues(const core::TToolRecord& tool, uint8_t checks);

}  // namespace drawing
