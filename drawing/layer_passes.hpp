#pragma once
// Whole-file passes over the layer files: gathering the generated tool-path
// layers into one path file, and checking and repairing damaged layer files.
#include <cstdint>
#include <string>

namespace drawing {

// Flag bits of CollectToolPathLayers; the low three bits name the family.
enum : uint16_t {
  kCollectToolPaths = 1,      // "WLayer" n ".TMP"
  kCollectLayerTools = 2,     // "PLayer" n ".TMP"
  kCollectAscending = 0x08,   // 0..15 (default 15..0)
  kCollectLayer10Last = 0x10, // layer 10 leaves the walk and comes last
  kCollectAppend = 0x80,      // append to the target (default: rewrite it)
  kCollectKeepScreen = 0x100, // no ClearView first
};

// Each layer of more than 12 records becomes an object of the target: its
// header records patched with the box of its drawing records (kinds 10, 11,
// 12, 28) and the object's record count (an int32 in the z bytes of the
// first), closed by one kind-9 record. The records are drawn as they pass.
// A rewritten target is replaced only when complete; a failed append leaves
// it as it was. False when a layer could not be read or the target could
// not be written (the file operations have reported the error): the target
// then holds what it held before, never a part of the job.
bool CollectToolPathLayers(const std::string& fileName, uint16_t flags);

// Checks every value of the file against its record kind and repairs it in
// place (non-finite and out-of-range coordinates to 0, angles reduced into
// one turn, numbers out of their range to 0). count: the values repaired,
// -1 when cancelled with Esc, kRepairFailed when the file could not be read
// or the repaired one not written (IoErrorCode says why); in both cases the
// file is left as it was. The file is rewritten through a temporary file,
// and only when something was repaired.
inline constexpr int32_t kRepairFailed = -2;
void RepairVectorFile(const std::string& fileName, int32_t& count);
// RepairVectorFile of every drawing layer; a cancel stops the walk and total
// keeps the repairs of the layers done; a failure stops it with total
// kRepairFailed.
void RepairLayerFiles(int32_t& total);

}  // namespace drawing
