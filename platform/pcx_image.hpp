#pragma once
// PCX pictures: the 128-byte head and the run-length coded lines that
// follow it. Only what a line-by-line reader needs: the palette is left to
// the caller. A line of one plane comes from DecodeLine; a whole pixel line
// of every plane (palette indices of 1-bit planes or of 4 or 8 bits in one
// plane, or the colours of 8-bit red, green and blue planes) from
// DecodeIndexLine and DecodeRgbLine.
//
// Run-length data (encoding byte 1): a byte whose two top bits are both set
// is a repeat count (its low 6 bits) for the data byte that follows; any
// other byte is one data byte. A run may carry over into the next line, as
// some writers emit. With encoding byte 0 every byte is a data byte.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

inline constexpr size_t kPcxHeadSize = 128;
// Longest line a decoder fills; pixels beyond it are dropped.
inline constexpr int32_t kPcxMaxLineValues = 65535;
// Bytes fetched from the source at a time.
inline constexpr size_t kPcxReadBlock = 2048;

struct PcxHeader {
  uint8_t encoding = 1;       // byte 2: 0 plain bytes, otherwise run-length coded
  uint8_t bitsPerPixel = 0;   // byte 3
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // bytes 4, 6, 8, 10 (unsigned 16 bits)
  uint16_t dpiX = 0, dpiY = 0;  // bytes 12, 14; 0 when the writer gave none
  uint8_t planes = 0;         // byte 65
  uint16_t bytesPerLine = 0;  // byte 66, of one plane
  int32_t width = 0;          // xMax - xMin + 1; 0 or less for a damaged head
  int32_t height = 0;         // yMax - yMin + 1
};

// False when fewer than kPcxHeadSize bytes are given.
bool ParsePcxHeader(std::span<const uint8_t> head, PcxHeader& out);

// Values a decoded line holds: the width rounded up to 8 (1 bit) or to even
// (4 bits), the width itself for 8 bits; 0 for any other depth, a width of 0
// or less, or a line longer than kPcxMaxLineValues.
int32_t PcxLineLength(const PcxHeader& head);

// How whole pixel lines of a picture are read: palette indices (1 bit in 1
// to 4 planes, or 4 or 8 bits in one plane) or colours (8 bits in three
// planes, red, green, blue). Unsupported for every other layout, a size of 0
// or less, more than kPcxMaxLineValues pixels a line, or planes whose
// bytesPerLine cannot hold the width.
enum class PcxLayout : uint8_t { Unsupported, Indexed, Rgb };
PcxLayout PcxPixelLayout(const PcxHeader& head);

// Decodes the lines of one plane, top line first, from a source that hands
// out the bytes after the head.
class PcxLineDecoder {
 public:
  // Fills up to `capacity` bytes and returns how many; 0 at the end.
  using Source = std::function<size_t(uint8_t* buffer, size_t capacity)>;

  PcxLineDecoder(const PcxHeader& head, Source source);
  // The data bytes of a file in memory (everything after the head).
  PcxLineDecoder(const PcxHeader& head, std::span<const uint8_t> data);

  // The next line as PcxLineLength values (0 or 1 for 1 bit, 0..15 for 4
  // bits, 0..255 for 8 bits); pixels the data leaves out stay 0. False when
  // the data ends inside the line or the depth is not 1, 4 or 8.
  bool DecodeLine(std::vector<uint8_t>& line);
  // Passes over the next line as DecodeLine would decode it, with the same
  // result, without storing it: the lines a scaled-down view leaves out.
  bool SkipLine();
  // The next line of every plane as `width` palette indices (Indexed
  // layouts): the value of one 4- or 8-bit plane, or the sum of bit x 2^p
  // over the 1-bit planes p = 0, 1, ... False when the data ends inside the
  // line or the layout is not Indexed.
  bool DecodeIndexLine(std::vector<uint8_t>& indices);
  // The next line of the three 8-bit planes as `width` colours 0x00RRGGBB
  // (the Rgb layout); false as above.
  bool DecodeRgbLine(std::vector<uint32_t>& colours);

 private:
  bool NextDataByte(uint8_t& value);
  bool NextRawByte(uint8_t& value);
  // The next `count` data bytes, the first `keep` of them stored into out
  // (which may be null when keep is 0).
  bool TakeDataBytes(uint8_t* out, int32_t count, int32_t keep);
  // Every plane's bytesPerLine bytes of the next line into planeBytes_.
  bool TakePlaneBytes();

  PcxHeader head_;
  Source source_;
  std::vector<uint8_t> block_;
  size_t blockPos_ = 0;
  size_t blockEnd_ = 0;
  uint8_t runValue_ = 0;
  uint32_t runLeft_ = 0;
  std::vector<uint8_t> planeBytes_;
};

}  // namespace platform
