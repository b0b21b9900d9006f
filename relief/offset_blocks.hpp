#pragma once
// The inner loop of the relief offset's dilation engine, once for each
// instruction set the processor may offer: one target row, computed in
// blocks of kOffsetBlock cells held in vector registers. Each version lives
// in a file of its own, compiled for its instruction set; the engine picks
// the widest one the processor runs. All of them give the same cells.
#include <cstddef>
#include <cstdint>

#include "relief/offset_dilation.hpp"

namespace relief {

inline constexpr int32_t kOffsetBlock = 64;

// One source row that a target row reads, with the entries of its row offset.
struct TBlockSource {
  const int16_t* row;       // the padded source row at column 0
  const int16_t* blockMax;  // per block: the largest cell the entries can reach
  const TDilationEntry* first;
  const TDilationEntry* end;  // entries by rising k
  int32_t least;              // the least entry of this source and all later ones
  // The flat stretch, when the source has one read as a window: the window
  // of cell j is the larger of flatNear[j] and flatFar[j] (two runs of the
  // table of run maxima), less flatK.
  const int16_t* flatNear = nullptr;
  const int16_t* flatFar = nullptr;
  int32_t flatK = INT32_MAX;  // INT32_MAX: no stretch
};

// out (columns cells) := own row raised by the sources in their order; a
// source stops at its first entry k with k >= blockMax - lowest cell, the
// block when no later source can raise its lowest cell (reachMax: per block
// the largest cell of all sources).
using TDilateRow = void (*)(const int16_t* own, const TBlockSource* sources, size_t count,
                            const int16_t* reachMax, int32_t columns, int16_t* out);

void DilateRowSse2(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                   int32_t columns, int16_t* out);
void DilateRowAvx2(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                   int32_t columns, int16_t* out);
void DilateRowAvx512(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                     int32_t columns, int16_t* out);

}  // namespace relief
