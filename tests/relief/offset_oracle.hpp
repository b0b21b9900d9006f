#pragma once
// The relief offset by a cutter's shape written the plain way, as a judge
// of the fast engine: reach, profile, a whole kernel table of rounded int32
// entries (31767 out of reach), the split of ball cutters into passes, and
// per cell a loop over every candidate of its neighbourhood code. Candidates
// outside the grid are skipped on every side. Shared by the tests, the
// differential fuzz target and the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/relief_header.hpp"

namespace offset_oracle {

constexpr int32_t kUnreachable = 31767;
constexpr double kPi = 3.14159265358979323846;

struct TCutter {
  float frs = 0, fwi = 0, frk = 0, snr = 0;
};

struct TResult {
  std::vector<int16_t> cells;  // rows x columns, file order
  int32_t passes = 1;
  double reach = 0;
  int32_t nx = 1, ny = 1;
};

inline double Rad(double degrees) { return degrees * (kPi / 180.0); }

inline double Reach(const TCutter& k, double H) {
  const double c = k.frs, R = k.frk;
  double a = Rad(90.0 - double(k.fwi));
  double zb = 0, reach = 0;
  if (R > 0) {
    double q = (double(k.snr) - c) / R;
    if (q < 0) q = 0;
    if (q < 1) a = std::min(a, std::asin(q));
    zb = (1.0 - std::cos(a)) * R;
    if (zb > H) return std::min(c + std::sqrt(R * R - (R - H) * (R - H)), double(k.snr));
    reach = c + R * std::sin(a);
  } else {
    reach = c;
  }
  if (k.fwi > 0) reach = reach + std::tan(Rad(k.fwi)) * (H - zb);
  return std::min(reach, double(k.snr));
}

// t(d) with the reach as cutting radius; negative: unreachable.
inline double Profile(const TCutter& k, double snr, double d) {
  const double c = k.frs, R = k.frk;
  if (d <= c) return 0;
  if (d > snr) return -1;
  if (R > 0) {
    double q = (snr - c) / R;
    if (q < 0) q = 0;
    double a = Rad(90.0 - double(k.fwi));
    if (q < 1) a = std::min(a, std::asin(q));
    if (d <= c + R * std::sin(a)) return R - std::sqrt(std::max(0.0, R * R - (d - c) * (d - c)));
    if (k.fwi == 0) return -1;
    const double t = R + std::tan(a) * (d - c) - R / std::cos(a);
    return t < 0 ? -1 : t;
  }
  if (k.fwi == 0) return 0;
  return (d - c) / std::tan(Rad(k.fwi));
}

inline int32_t Size(double reach, float step, int32_t count) {
  const double n = std::trunc(2.0 * reach / double(step));
  if (n >= 2.0 * count) return 2 * count + 1;
  const auto m = int32_t(n);
  return m % 2 == 0 ? m + 1 : m;
}

// The table: entry (row, column), centre (ny / 2, nx / 2).
struct TKernel {
  int32_t nx = 1, ny = 1;
  std::vector<int32_t> e;
  int32_t At(int32_t dy, int32_t dx) const { return e[size_t(dy + ny / 2) * nx + size_t(dx + nx / 2)]; }
};

inline TKernel BuildKernel(const TCutter& k, double reach, const core::TReliefHeader& h) {
  TKernel kernel;
  kernel.nx = Size(reach, h.StepX, h.Columns);
  kernel.ny = Size(reach, h.StepY, h.Rows);
  kernel.e.resize(size_t(kernel.nx) * kernel.ny);
  const int32_t cx = kernel.nx / 2, cy = kernel.ny / 2;
  for (int32_t row = 0; row < kernel.ny; ++row)
    for (int32_t col = 0; col < kernel.nx; ++col) {
      const double y = double(cy - row) * double(h.StepY), x = double(cx - col) * double(h.StepX);
      const double t = Profile(k, reach, std::sqrt(y * y + x * x));
      int32_t v = kUnreachable;
      if (t >= 0) {
        const double z = t / double(h.ZScale);
        v = z < 65535 ? int32_t(std::nearbyint(z)) : 65535;
      }
      kernel.e[size_t(row) * kernel.nx + size_t(col)] = v;
    }
  return kernel;
}

// One candidate: raises v when it lies in the grid, is reachable and wins.
struct TScan {
  const std::vector<int16_t>& src;
  int32_t rows, cols;
  void Try(int32_t& v, int32_t r, int32_t c, int32_t k) const {
    if (r < 0 || r >= rows || c < 0 || c >= cols || k == kUnreachable) return;
    const int32_t o = src[size_t(r) * cols + size_t(c)];
    if (o - k > v) v = o - k;
  }
};

inline void Window(const TScan& s, const TKernel& k, std::vector<int16_t>& out) {
  for (int32_t i = 0; i < s.rows; ++i)
    for (int32_t j = 0; j < s.cols; ++j) {
      int32_t v = s.src[size_t(i) * s.cols + size_t(j)];
      for (int32_t dy = -(k.ny / 2); dy <= k.ny / 2; ++dy)
        for (int32_t dx = -(k.nx / 2); dx <= k.nx / 2; ++dx) s.Try(v, i + dy, j + dx, k.At(dy, dx));
      out[size_t(i) * s.cols + size_t(j)] = int16_t(v);
    }
}

inline void Rays(const TScan& s, const TKernel& k, bool diagonals, std::vector<int16_t>& out) {
  const int32_t hx = k.nx / 2, hy = k.ny / 2;
  const int32_t steps = k.nx < k.ny ? hy : hx;
  const float ry = steps > 0 ? float(hy) / float(steps) : 0.0f, rx = steps > 0 ? float(hx) / float(steps) : 0.0f;
  for (int32_t i = 0; i < s.rows; ++i)
    for (int32_t j = 0; j < s.cols; ++j) {
      int32_t v = s.src[size_t(i) * s.cols + size_t(j)];
      for (int32_t m = 1; m <= steps; ++m) {
        const auto ro = int32_t(std::nearbyint(double(m) * double(ry)));
        const auto co = int32_t(std::nearbyint(double(m) * double(rx)));
        s.Try(v, i - ro, j, k.At(ro, 0)), s.Try(v, i + ro, j, k.At(ro, 0));
        s.Try(v, i, j - co, k.At(0, co)), s.Try(v, i, j + co, k.At(0, co));
        if (!diagonals) continue;
        for (int32_t sr : {-1, 1})
          for (int32_t sc : {-1, 1}) s.Try(v, i + sr * ro, j + sc * co, k.At(ro, co));
      }
      out[size_t(i) * s.cols + size_t(j)] = int16_t(v);
    }
}

// Column pass (each column from its unchanged cells), then the row pass.
inline void Separable(const TScan& s, const TKernel& k, std::vector<int16_t>& out) {
  std::vector<int16_t> mid(s.src.size());
  for (int32_t j = 0; j < s.cols; ++j)
    for (int32_t i = 0; i < s.rows; ++i) {
      int32_t v = s.src[size_t(i) * s.cols + size_t(j)];
      for (int32_t m = 1; m <= k.ny / 2; ++m) s.Try(v, i - m, j, k.At(m, 0)), s.Try(v, i + m, j, k.At(m, 0));
      mid[size_t(i) * s.cols + size_t(j)] = int16_t(v);
    }
  const TScan second{mid, s.rows, s.cols};
  for (int32_t i = 0; i < s.rows; ++i)
    for (int32_t j = 0; j < s.cols; ++j) {
      int32_t v = mid[size_t(i) * s.cols + size_t(j)];
      for (int32_t m = 1; m <= k.nx / 2; ++m) second.Try(v, i, j - m, k.At(0, m)), second.Try(v, i, j + m, k.At(0, m));
      out[size_t(i) * s.cols + size_t(j)] = int16_t(v);
    }
}

// The offset of int16 cells under head h; `converting` picks the converting
// engine (no pass splitting, code 3 separable).
template <typename Cells>
TResult Offset(const core::TReliefHeader& h, const Cells& cells, int code, bool converting, TCutter k) {
  TResult r;
  const double H = std::max(0.0, (double(h.RawMax) - double(h.RawMin)) * double(h.ZScale));
  if (!converting && code <= 3 && k.frs == 0 && k.fwi == 0) {
    const double n = std::nearbyint(double(k.frk) / double(h.StepX) / 15.0);
    r.passes = n < 1 ? 1 : n > 4 ? 4 : int32_t(n);
    k.frk = k.frk / float(r.passes);
  }
  r.reach = Reach(k, H);
  const TKernel kernel = BuildKernel(k, r.reach, h);
  r.nx = kernel.nx, r.ny = kernel.ny;
  std::vector<int16_t> current(cells.begin(), cells.end());
  r.cells.resize(cells.size());
  for (int32_t pass = 0; pass < r.passes; ++pass) {
    const TScan scan{current, h.Rows, h.Columns};
    if (code <= 1) {
      Rays(scan, kernel, code == 1, r.cells);
    } else if (code == 3 && converting) {
      Separable(scan, kernel, r.cells);
    } else {
      Window(scan, kernel, r.cells);
    }
    current = r.cells;
  }
  return r;
}

}  // namespace offset_oracle
