#pragma once
// The whole number nearest to a double, as std::nearbyint gives it in the
// processor's rounding mode (halves to even; nothing in the program changes
// the mode), a zero keeping its sign. Taken by the processor's conversion
// instead of a call of the library: the path passes and the NC writer
// round every coordinate of a path.
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

inline double NearestWhole(double v) {
#if defined(__SSE2__)
  // From 2^52 on every double is whole; NaN fails the test and goes to the library.
  if (std::fabs(v) < 0x1p52) return std::copysign(double(_mm_cvtsd_si64(_mm_set_sd(v))), v);
#endif
  return std::nearbyint(v);
}

}  // namespace core
