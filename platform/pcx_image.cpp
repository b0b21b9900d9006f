/*
 * Reads the fields a line-by-line PCX reader needs from the 128-byte head, checks and sizes pixel
 * lines, and decodes the run-length data after the head. ParsePcxHeader fills a PcxHeader, and
 * PcxLineLength and PcxPixelLayout judge it. A PcxLineDecoder built from that header pulls bytes
 * through NextRawByte, which refills a block from the Source. NextDataByte or TakeDataBytes expand
 * runs from those bytes, and DecodeLine, SkipLine, DecodeIndexLine and DecodeRgbLine turn one
 * line's data bytes into values. The run state (runValue_, runLeft_) and the block position live
 * in the decoder between calls, so lines must be read in order and a run may carry from one line
 * into the next.
 */
#include "platform/pcx_image.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Little-endian: bytes 0x80, 0x02 give 0x0280 = 640. The caller must keep at + 1 inside the span;
// ParsePcxHeader checks for 128 bytes first.
uint16_t U16At(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr uint8_t kRunMark = 0xC0;  // both top bits set: a repeat count

}  // namespace

bool ParsePcxHeader(std::span<const uint8_t> head, PcxHeader& out) {
  // Reset first, so a head that is too short leaves default fields (encoding 1) rather than those
  // of an earlier picture.
  out = PcxHeader{};
  if (head.size() < kPcxHeadSize) return false;
  out.encoding = head[2];
  out.bitsPerPixel = head[3];
  out.xMin = U16At(head, 4);
  out.yMin = U16At(head, 6);
  out.xMax = U16At(head, 8);
  out.yMax = U16At(head, 10);
  out.dpiX = U16At(head, 12);
  out.dpiY = U16At(head, 14);
  out.planes = head[65];
  out.bytesPerLine = U16At(head, 66);
  // The bounds are inclusive: xMin 0 and xMax 639 give 640. A head with xMax below xMin gives 0 or
  // less, which PcxLineLength and PcxPixelLayout reject.
  out.width = out.xMax - out.xMin + 1;
  out.height = out.yMax - out.yMin + 1;
  return true;
}

int32_t PcxLineLength(const PcxHeader& head) {
  if (head.width <= 0) return 0;
  int32_t length = 0;
  switch (head.bitsPerPixel) {
    // A width of 10 at 1 bit gives (10 + 7) / 8 * 8 = 16 values.
    case 1: length = (head.width + 7) / 8 * 8; break;
    // A width of 5 at 4 bits gives 6 values.
    case 4: length = (head.width + 1) / 2 * 2; break;
    case 8: length = head.width; break;
    default: return 0;
  }
  // The limit applies to the rounded length: a width of 65535 at 1 bit rounds to 65536 and gives
  // 0.
  return length <= kPcxMaxLineValues ? length : 0;
}

PcxLayout PcxPixelLayout(const PcxHeader& head) {
  // The cap here is on pixels, not on the rounded line length.
  if (head.width <= 0 || head.height <= 0 || head.width > kPcxMaxLineValues) return PcxLayout::Unsupported;
  // 64-bit arithmetic keeps bytesPerLine * 8 and width * depth from overflowing. A width of 640 at
  // 1 bit needs 640 bits, so bytesPerLine must be at least 80.
  const int64_t bits = int64_t(head.bytesPerLine) * 8;
  const int64_t needed = int64_t(head.width) * head.bitsPerPixel;
  if (bits < needed) return PcxLayout::Unsupported;
  // Up to four 1-bit planes give indices 0..15.
  if (head.bitsPerPixel == 1 && head.planes >= 1 && head.planes <= 4) return PcxLayout::Indexed;
  if ((head.bitsPerPixel == 4 || head.bitsPerPixel == 8) && head.planes == 1) return PcxLayout::Indexed;
  if (head.bitsPerPixel == 8 && head.planes == 3) return PcxLayout::Rgb;
  return PcxLayout::Unsupported;
}

PcxLineDecoder::PcxLineDecoder(const PcxHeader& head, Source source)
    : head_(head), source_(std::move(source)), block_(kPcxReadBlock) {}

PcxLineDecoder::PcxLineDecoder(const PcxHeader& head, std::span<const uint8_t> data)
    : head_(head), block_(kPcxReadBlock) {
  // The remaining data sits behind a shared_ptr, so every copy of the lambda inside std::function
  // advances one shared position. Each call copies up to capacity bytes and shrinks the span,
  // returning 0 once it is empty. The span does not own the bytes, so they must outlive the
  // decoder.
  auto rest = std::make_shared<std::span<const uint8_t>>(data);
  source_ = [rest](uint8_t* buffer, size_t capacity) {
    const size_t n = std::min(capacity, rest->size());
    std::copy_n(rest->begin(), n, buffer);
    *rest = rest->subspan(n);
    return n;
  };
}

bool PcxLineDecoder::NextRawByte(uint8_t& value) {
  // The block is refilled only once it is used up.
  if (blockPos_ == blockEnd_) {
    blockPos_ = 0;
    // The count a source reports is clamped to the block size; a decoder without a source sees the
    // end of the data at once.
    blockEnd_ = source_ ? std::min(source_(block_.data(), block_.size()), block_.size()) : 0;
    if (blockEnd_ == 0) return false;
  }
  value = block_[blockPos_++];
  return true;
}

bool PcxLineDecoder::NextDataByte(uint8_t& value) {
  if (head_.encoding == 0) return NextRawByte(value);
  // A count of 0 repeats nothing; the byte after it is still its data byte.
  while (runLeft_ == 0) {
    uint8_t b = 0;
    if (!NextRawByte(b)) return false;
    // Any byte below 0xC0 is a literal. 0xC5 0x10 gives five bytes 0x10; 0xC0 0x10 gives none, and
    // the loop reads on.
    if ((b & kRunMark) != kRunMark) {
      value = b;
      return true;
    }
    if (!NextRawByte(runValue_)) return false;
    runLeft_ = b & 0x3Fu;
  }
  // A run is spent one byte per call. What is left in runLeft_ at the end of a line is used by the
  // next line.
  --runLeft_;
  value = runValue_;
  return true;
}

// 8-bit lines and skipped lines of a big picture: whole runs are filled at
// once and literal bytes taken straight from the block, not byte by byte.
bool PcxLineDecoder::TakeDataBytes(uint8_t* out, int32_t count, int32_t keep) {
  int32_t i = 0;
  // This loop runs only for plain (encoding 0) data.
  while (i < count && head_.encoding == 0) {
    uint8_t b = 0;
    if (!NextRawByte(b)) return false;
    if (i < keep) out[i] = b;
    ++i;
  }
  while (i < count) {
    if (runLeft_ > 0) {
      // Takes the smaller of the run's remainder and the bytes still wanted. A run of 40 with 25
      // wanted fills 25 and leaves 15 for the next call.
      const int32_t n = int32_t(std::min<uint32_t>(runLeft_, uint32_t(count - i)));
      // Only the part that falls before keep is stored; skipped lines pass keep 0 and a null out.
      if (i < keep) std::memset(out + i, runValue_, size_t(std::min(n, keep - i)));
      runLeft_ -= uint32_t(n);
      i += n;
      continue;
    }
    uint8_t b = 0;
    if (!NextRawByte(b)) return false;
    if ((b & kRunMark) == kRunMark) {
      if (!NextRawByte(runValue_)) return false;
      runLeft_ = b & 0x3Fu;  // a count of 0 repeats nothing
      continue;
    }
    if (i < keep) out[i] = b;
    ++i;
    // The literal bytes that follow within the block, without the refill test.
    while (i < count && blockPos_ < blockEnd_ && (block_[blockPos_] & kRunMark) != kRunMark) {
      if (i < keep) out[i] = block_[blockPos_];
      ++blockPos_, ++i;
    }
  }
  return true;
}

bool PcxLineDecoder::DecodeLine(std::vector<uint8_t>& line) {
  const int32_t length = PcxLineLength(head_);
  if (length <= 0) return false;
  // Values the data does not reach, when bytesPerLine is too short for the width, stay 0.
  line.assign(size_t(length), 0);
  uint8_t b = 0;
  switch (head_.bitsPerPixel) {
    case 1:
      // bytesPerLine bytes of 8 pixels each, most significant bit first;
      // pixels past the line are decoded and dropped.
      for (int32_t i = 0; i < head_.bytesPerLine; ++i) {
        if (!NextDataByte(b)) return false;
        const int32_t x0 = i * 8;
        // The byte 0xA0 gives the pixels 1, 0, 1, 0, 0, 0, 0, 0.
        for (int32_t k = 0; k < 8 && x0 + k < length; ++k) line[size_t(x0 + k)] = uint8_t(b >> (7 - k) & 1);
      }
      return true;
    case 4:
      // bytesPerLine bytes of two pixels each, high half first; pixels past
      // the line are decoded and dropped.
      for (int32_t i = 0; i < head_.bytesPerLine; ++i) {
        if (!NextDataByte(b)) return false;
        const int32_t x = i * 2;
        if (x < length) line[size_t(x)] = uint8_t(b >> 4);
        if (x + 1 < length) line[size_t(x) + 1] = uint8_t(b & 0x0F);
      }
      return true;
    case 8:
      // Bytes past the line are decoded and dropped.
      return TakeDataBytes(line.data(), head_.bytesPerLine, std::min<int32_t>(head_.bytesPerLine, length));
    default:
      return false;
  }
}

bool PcxLineDecoder::SkipLine() {
  const int32_t length = PcxLineLength(head_);
  if (length <= 0) return false;
  switch (head_.bitsPerPixel) {
    case 1:
    case 4:
    // Every depth takes bytesPerLine data bytes, the same count DecodeLine takes, so the decoder
    // ends at the same position.
    case 8: return TakeDataBytes(nullptr, head_.bytesPerLine, 0);
    default: return false;
  }
}

bool PcxLineDecoder::TakePlaneBytes() {
  const size_t perPlane = head_.bytesPerLine;
  // The planes follow one another, bytesPerLine bytes each; the buffer is reused from line to
  // line.
  planeBytes_.resize(perPlane * head_.planes);
  return TakeDataBytes(planeBytes_.data(), int32_t(planeBytes_.size()), int32_t(planeBytes_.size()));
}

bool PcxLineDecoder::DecodeIndexLine(std::vector<uint8_t>& indices) {
  if (PcxPixelLayout(head_) != PcxLayout::Indexed || !TakePlaneBytes()) return false;
  const size_t width = size_t(head_.width), perPlane = head_.bytesPerLine;
  indices.assign(width, 0);
  const uint8_t* bytes = planeBytes_.data();
  switch (head_.bitsPerPixel) {
    case 1:
      for (size_t p = 0; p < head_.planes; ++p, bytes += perPlane)
        for (size_t x = 0; x < width; ++x) indices[x] |= uint8_t((bytes[x / 8] >> (7 - x % 8) & 1) << p);
      break;
    case 4:
      // The even pixel is the high half: the byte 0x3C gives 3, then 12.
      for (size_t x = 0; x < width; ++x) indices[x] = uint8_t(x % 2 == 0 ? bytes[x / 2] >> 4 : bytes[x / 2] & 0x0F);
      break;
    // Eight bits means one byte per pixel; PcxPixelLayout has ensured that bytesPerLine holds the
    // width.
    default: std::copy_n(bytes, width, indices.begin()); break;
  }
  return true;
}

bool PcxLineDecoder::DecodeRgbLine(std::vector<uint32_t>& colours) {
  if (PcxPixelLayout(head_) != PcxLayout::Rgb || !TakePlaneBytes()) return false;
  const size_t width = size_t(head_.width), perPlane = head_.bytesPerLine;
  colours.resize(width);
  const uint8_t *red = planeBytes_.data(), *green = red + perPlane, *blue = green + perPlane;
  // Red 0x12, green 0x34 and blue 0x56 give 0x00123456.
  for (size_t x = 0; x < width; ++x) colours[x] = uint32_t(red[x]) << 16 | uint32_t(green[x]) << 8 | blue[x];
  return true;
}

}  // namespace platform
