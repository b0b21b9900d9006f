#pragma once
// The records of path files: every drawing, layer, selection, clipboard and
// tool-path file is a sequence of these, written and read as raw bytes.
#include <cstdint>

namespace core {

#pragma pack(push, 1)
struct TPathRecord {
  uint8_t kind;  // 1 box min / object start, 5 box max, 10 line to, 11 contour start, 13 arc, ...
  float x, y, z;  // millimetres; z carries a payload for some kinds
};

struct TPathRecord2D {
  uint8_t kind;
  float x, y;
};

// Extents: kind 1 the minimum, kind 5 the maximum; empty = +100000 / -100000.
struct TBox3D {
  TPathRecord min, max;
};

struct TBox2D {
  TPathRecord2D min, max;
};
#pragma pack(pop)

static_assert(sizeof(TPathRecord) == 13);
static_assert(sizeof(TPathRecord2D) == 9);
static_assert(sizeof(TBox3D) == 26);
static_assert(sizeof(TBox2D) == 18);

}  // namespace core
