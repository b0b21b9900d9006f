#include "relief/picture_orientation.hpp"

#include <cstring>
#include <new>

namespace relief {

namespace {

// A turned picture is held whole once; beyond this it is refused rather
// than taking the machine's memory. No relief has more rows or columns.
constexpr uint64_t kMaxHeldBytes = uint64_t(1) << 30;
constexpr uint32_t kMaxSide = 65535;

}  // namespace

uint16_t KnownOrientation(uint32_t tag) { return tag >= 1 && tag <= 8 ? uint16_t(tag) : 1; }

bool OrientationExchangesSides(uint16_t orientation) { return orientation >= 5 && orientation <= 8; }

// A picture held whole may ask more of the memory than there is: that is
// the picture's failure, told by Fits, never the program's end.
template <typename Grow>
void TTurnedPicture::TakeRoom(Grow grow) {
  try {
    grow();
  } catch (const std::bad_alloc&) {
    fits_ = false;
    std::vector<std::vector<uint8_t>>().swap(stored_);
  }
}

TTurnedPicture::TTurnedPicture(uint32_t width, uint32_t height, size_t pixelBytes, uint16_t orientation)
    : width_(width), height_(height), pixelBytes_(pixelBytes), orientation_(KnownOrientation(orientation)) {
  const uint64_t bytes = uint64_t(width) * height * pixelBytes;
  fits_ = bytes > 0 && bytes <= kMaxHeldBytes && width <= kMaxSide && height <= kMaxSide;
  if (fits_) TakeRoom([&] { stored_.resize(height); });
}

uint8_t* TTurnedPicture::StoredRow(uint32_t r) {
  if (!fits_ || r >= stored_.size()) return nullptr;
  std::vector<uint8_t>& row = stored_[r];
  TakeRoom([&] { row.resize(size_t(width_) * pixelBytes_); });
  return fits_ ? row.data() : nullptr;
}

void TTurnedPicture::ShownRow(uint32_t r, uint8_t* out) const {
  const uint32_t shownWidth = ShownWidth(), w = width_, h = height_;
  // The stored pixel (sx, sy) shown at (x, r).
  for (uint32_t x = 0; x < shownWidth; ++x) {
    uint32_t sx = x, sy = r;
    switch (orientation_) {
      case 2: sx = w - 1 - x; break;
      case 3: sx = w - 1 - x, sy = h - 1 - r; break;
      case 4: sy = h - 1 - r; break;
      case 5: sx = r, sy = x; break;
      case 6: sx = r, sy = h - 1 - x; break;
      case 7: sx = w - 1 - r, sy = h - 1 - x; break;
      case 8: sx = w - 1 - r, sy = x; break;
      default: break;
    }
    const std::vector<uint8_t>& row = stored_[sy];
    if (row.empty()) std::memset(out + size_t(x) * pixelBytes_, 0, pixelBytes_);  // never taken
    else std::memcpy(out + size_t(x) * pixelBytes_, &row[size_t(sx) * pixelBytes_], pixelBytes_);
  }
}

}  // namespace relief
