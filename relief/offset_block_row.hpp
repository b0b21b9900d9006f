#pragma once
// The body of every version of TDilateRow, written once over a vector type V
// that each instruction set's file defines in its own anonymous namespace:
//   V::T, V::kLanes, V::Load, V::Store, V::Set1, V::Max, V::Min, V::SubSat
//   (saturating int16 subtraction) and V::Lowest (least lane).
// It calls no function shared with files compiled for other instruction
// sets: each instantiation stays inside its own file.
#include <cstdint>

#include "relief/offset_blocks.hpp"

namespace relief {
namespace {

template <class V>
struct TBlockAcc {
  static constexpr int32_t kVectors = kOffsetBlock / V::kLanes;
  typename V::T v[kVectors];

  void Load(const int16_t* p) {
    for (int32_t q = 0; q < kVectors; ++q) v[q] = V::Load(p + q * V::kLanes);
  }
  void Store(int16_t* p) const {
    for (int32_t q = 0; q < kVectors; ++q) V::Store(p + q * V::kLanes, v[q]);
  }
  // A saturated difference is -32768, which never raises a cell: saturation
  // gives exactly the result of the comparison in 32 bits.
  void Raise(const int16_t* row, typename V::T k) {
    for (int32_t q = 0; q < kVectors; ++q) v[q] = V::Max(v[q], V::SubSat(V::Load(row + q * V::kLanes), k));
  }
  // An entry above 32767, subtracted in two saturating steps.
  void RaiseTwice(const int16_t* row, typename V::T k1, typename V::T k2) {
    for (int32_t q = 0; q < kVectors; ++q)
      v[q] = V::Max(v[q], V::SubSat(V::SubSat(V::Load(row + q * V::kLanes), k1), k2));
  }
  // The flat stretch: the larger of two runs, less k.
  void RaiseWindow(const int16_t* near, const int16_t* far, typename V::T k) {
    for (int32_t q = 0; q < kVectors; ++q)
      v[q] = V::Max(v[q], V::SubSat(V::Max(V::Load(near + q * V::kLanes), V::Load(far + q * V::kLanes)), k));
  }
  int32_t Lowest() const {
    typename V::T m = v[0];
    for (int32_t q = 1; q < kVectors; ++q) m = V::Min(m, v[q]);
    return V::Lowest(m);
  }
  void Apply(const int16_t* at, const TDilationEntry* e, const TDilationEntry* end, int32_t limit) {
    for (; e != end && e->k < limit; ++e) {
      if (e->k <= INT16_MAX) {
        const typename V::T k = V::Set1(int16_t(e->k));
        Raise(at + e->dx, k);
        if (e->dx != 0) Raise(at - e->dx, k);
      } else {
        const typename V::T k1 = V::Set1(INT16_MAX), k2 = V::Set1(int16_t(e->k - INT16_MAX));
        RaiseTwice(at + e->dx, k1, k2);
        if (e->dx != 0) RaiseTwice(at - e->dx, k1, k2);
      }
    }
  }
};

template <class V>
void DilateRowWith(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                   int32_t columns, int16_t* out) {
  for (int32_t j0 = 0, b = 0; j0 < columns; j0 += kOffsetBlock, ++b) {
    // The last block's cells past the row's end start at the highest value,
    // so that they never hold the lowest cell.
    const int32_t n = columns - j0 < kOffsetBlock ? columns - j0 : kOffsetBlock;
    alignas(64) int16_t edge[kOffsetBlock];
    TBlockAcc<V> acc;
    if (n == kOffsetBlock) {
      acc.Load(own + j0);
    } else {
      for (int32_t c = 0; c < kOffsetBlock; ++c) edge[c] = c < n ? own[j0 + c] : INT16_MAX;
      acc.Load(edge);
    }
    int32_t lowest = acc.Lowest();
    for (size_t s = 0; s < count; ++s) {
      const TBlockSource& src = sources[s];
      if (src.least >= reachMax[b] - lowest) break;  // no later source can raise the lowest cell
      const int32_t limit = src.blockMax[b] - lowest;
      const bool window = src.flatK < limit;
      const bool entries = src.first != src.end && src.first->k < limit;
      if (!window && !entries) continue;
      if (window) acc.RaiseWindow(src.flatNear + j0, src.flatFar + j0, V::Set1(int16_t(src.flatK)));
      if (entries) acc.Apply(src.row + j0, src.first, src.end, limit);
      lowest = acc.Lowest();
    }
    if (n == kOffsetBlock) {
      acc.Store(out + j0);
    } else {
      acc.Store(edge);
      for (int32_t c = 0; c < n; ++c) out[j0 + c] = edge[c];
    }
  }
}

}  // namespace
}  // namespace relief
