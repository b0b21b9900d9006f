#pragma once
// A picture's orientation tag (TIFF tag 274, the same value in a JPEG's
// EXIF block): how the rows as stored are turned and mirrored to show the
// picture as a viewer does. 1 is as stored (also every value outside
// 1..8); 2 mirrored left to right; 3 turned half round; 4 mirrored top to
// bottom; 5 rows and columns exchanged; 6 turned a quarter clockwise; 7
// exchanged across the other diagonal; 8 turned a quarter anticlockwise.
//
// A turned picture is held whole (rows as stored), then handed on row by
// row as shown.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace relief {

// The orientation, 1 for every value that names none.
uint16_t KnownOrientation(uint32_t tag);
// Rows and columns exchanged (5..8): the shown picture is stored-height
// wide and its steps exchange too.
bool OrientationExchangesSides(uint16_t orientation);

// The whole picture as stored, width x height pixels of pixelBytes bytes.
// Rows are taken as they come, so a file that ends early never claims the
// memory of the size its head names.
class TTurnedPicture {
 public:
  TTurnedPicture(uint32_t width, uint32_t height, size_t pixelBytes, uint16_t orientation);
  // False when the picture is too large to hold: beyond 1 GiB or 65535 a
  // side, or the memory had no room for a row taken so far.
  bool Fits() const { return fits_; }
  // Stored row r (each row once, in any order) of width x pixelBytes bytes;
  // null when the memory has no room for it (the picture then no longer
  // fits, and the rows taken are given back).
  uint8_t* StoredRow(uint32_t r);
  // The shown size.
  uint32_t ShownWidth() const { return OrientationExchangesSides(orientation_) ? height_ : width_; }
  uint32_t ShownHeight() const { return OrientationExchangesSides(orientation_) ? width_ : height_; }
  // Shown row r, ShownWidth x pixelBytes bytes, into out.
  void ShownRow(uint32_t r, uint8_t* out) const;

 private:
  uint32_t width_, height_;
  size_t pixelBytes_;
  uint16_t orientation_;
  bool fits_ = false;
  std::vector<std::vector<uint8_t>> stored_;  // rows not taken yet are empty

  template <typename Grow>
  void TakeRoom(Grow grow);
};

}  // namespace relief
