// The dilation's row loop with SSE2, which every x86-64 processor runs:
// eight cells a vector.
#include <emmintrin.h>

#include "relief/offset_block_row.hpp"

namespace relief {

namespace {

// Maps the vector operations DilateRowWith needs onto SSE2 intrinsics, with eight signed 16-bit
// lanes per register.
struct TSse2 {
  using T = __m128i;
  static constexpr int32_t kLanes = 8;
  static T Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(int16_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static T Set1(int16_t k) { return _mm_set1_epi16(k); }
  static T Max(T a, T b) { return _mm_max_epi16(a, b); }
  static T Min(T a, T b) { return _mm_min_epi16(a, b); }
  static T SubSat(T a, T b) { return _mm_subs_epi16(a, b); }
  static int32_t Lowest(T m) {
    // Folds by halves: swap the 64-bit halves, then adjacent dwords, then the low words, leaving
    // the least of all eight lanes in lane 0.
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_min_epi16(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_min_epi16(m, _mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 3, 0, 1)));
    // Only lane 0 matters; the cast to int16 drops the upper word and keeps the sign.
    return int16_t(_mm_cvtsi128_si32(m));
  }
};

}  // namespace

void DilateRowSse2(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                   int32_t columns, int16_t* out) {
  DilateRowWith<TSse2>(own, sources, count, reachMax, columns, out);
}

}  // namespace relief
