// The dilation's row loop with AVX-512 (BW): thirty-two cells a vector. This
// file is compiled for AVX-512 and is called only where the processor has it.
#include <immintrin.h>

#include "relief/offset_block_row.hpp"

namespace relief {

namespace {

// Word indices that rotate a vector by half, quarter, ... of its lanes.
struct TRotation {
  alignas(64) int16_t w[32];
};
constexpr TRotation Rotation(int32_t by) {
  TRotation r{};
  for (int32_t w = 0; w < 32; ++w) r.w[w] = int16_t((w + by) % 32);
  return r;
}
constexpr TRotation kRotations[5] = {Rotation(16), Rotation(8), Rotation(4), Rotation(2), Rotation(1)};

struct TAvx512 {
  using T = __m512i;
  static constexpr int32_t kLanes = 32;
  static T Load(const int16_t* p) { return _mm512_loadu_si512(p); }
  static void Store(int16_t* p, T v) { _mm512_storeu_si512(p, v); }
  static T Set1(int16_t k) { return _mm512_set1_epi16(k); }
  static T Max(T a, T b) { return _mm512_max_epi16(a, b); }
  static T Min(T a, T b) { return _mm512_min_epi16(a, b); }
  static T SubSat(T a, T b) { return _mm512_subs_epi16(a, b); }
  // Word permutes halve the vector five times (GCC 12's 512-bit extracts
  // warn about their own undefined operands).
  static int32_t Lowest(T m) {
    for (const TRotation& r : kRotations) m = _mm512_min_epi16(m, _mm512_permutexvar_epi16(_mm512_load_si512(r.w), m));
    alignas(64) int16_t lanes[32];
    _mm512_store_si512(lanes, m);
    return lanes[0];
  }
};

}  // namespace

void DilateRowAvx512(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                     int32_t columns, int16_t* out) {
  DilateRowWith<TAvx512>(own, sources, count, reachMax, columns, out);
}

}  // namespace relief
