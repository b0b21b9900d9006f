#pragma once
// A 32-bit pixel surface and the software rasterizer that draws on it with
// GDI semantics (exact pixels: end pixel of lines left out, XOR that restores).
#include <cstdint>
#include <vector>

namespace platform {

struct Point {
  int32_t x, y;
};

// right/bottom exclusive unless a caller says so
struct Rect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// 0x00RRGGBB per pixel, row 0 at the top, no padding between rows.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> px;

  Surface() = default;
  Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint32_t* Row(int y) { return px.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int y) const { return px.data() + size_t(y) * size_t(width); }
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace platform
