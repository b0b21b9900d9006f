// Arbitrary bytes as a TIFF picture through our own reader: the directory,
// the strip tables (inline or not), the resolutions and the rows at their
// strips' offsets. Nothing may be read past the file. Pictures of more than
// four million pixels are left out: strips may share their bytes, so a small
// file may rightly stand for a relief of hundreds of megabytes.
#include "conversion_fuzz_setup.hpp"
#include "relief/tiff_relief.hpp"

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

// Width x length of the first directory; 0 when they cannot be found.
uint64_t Pixels(const uint8_t* d, size_t size) {
  if (size < 8) return 0;
  const uint64_t ifd = U32(d + 4);
  if (ifd + 2 > size) return 0;
  uint64_t width = 0, length = 0;
  const uint32_t count = d[ifd] | d[ifd + 1] << 8;
  for (uint64_t i = 0, at = ifd + 2; i < count && at + 12 <= size; ++i, at += 12) {
    const uint32_t tag = d[at] | d[at + 1] << 8, type = d[at + 2] | d[at + 3] << 8;
    const uint32_t value = type == 3 ? uint32_t(d[at + 8] | d[at + 9] << 8) : U32(d + at + 8);
    if (tag == 256) width = value;
    if (tag == 257) length = value;
  }
  return width * length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Pixels(data, size) > (uint64_t(1) << 22)) return 0;
  const std::string path = conversion_fuzz::Start("in.tif", data, size);
  int16_t status = 0;
  relief::ImageToRelief(path, conversion_fuzz::Folder() + "out.TMR", 1, status);
  return 0;
}
