// The dilation's row loop with AVX2: sixteen cells a vector. This file is
// compiled for AVX2 and is called only where the processor has it.
#include <immintrin.h>

#include "relief/offset_block_row.hpp"

namespace relief {

namespace {

struct TAvx2 {
  using T = __m256i;
  static constexpr int32_t kLanes = 16;
  static T Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(int16_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static T Set1(int16_t k) { return _mm256_set1_epi16(k); }
  static T Max(T a, T b) { return _mm256_max_epi16(a, b); }
  static T Min(T a, T b) { return _mm256_min_epi16(a, b); }
  static T SubSat(T a, T b) { return _mm256_subs_epi16(a, b); }
  static int32_t Lowest(T m) {
    __m128i h = _mm_min_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
    // minpos finds the least unsigned word: move the signed range onto it.
    h = _mm_xor_si128(h, _mm_set1_epi16(INT16_MIN));
    return int16_t(uint16_t(_mm_cvtsi128_si32(_mm_minpos_epu16(h))) ^ 0x8000u);
  }
};

}  // namespace

void DilateRowAvx2(const int16_t* own, const TBlockSource* sources, size_t count, const int16_t* reachMax,
                   int32_t columns, int16_t* out) {
  DilateRowWith<TAvx2>(own, sources, count, reachMax, columns, out);
}

}  // namespace relief
