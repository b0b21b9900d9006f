/*
 * Checks the PCX reader against reference decodes and hand-built files. ParsePcxHeader fills a
 * PcxHeader, and a PcxLineDecoder built from that header and the bytes after kPcxHeadSize (or from
 * a read callback) hands out one line per call to DecodeLine, DecodeIndexLine, DecodeRgbLine or
 * SkipLine. Each of these returns false once the data cannot complete a line. Fixture lines are
 * compared pixel by pixel with reference files, while synthetic heads from Head pin down the
 * run-length, padding, plane and layout rules. PcxLineLength and PcxPixelLayout are checked on
 * their own from header fields.
 */
#include "platform/pcx_image.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// The fixture folder comes from the HOLVANE_TEST_FIXTURES macro given at build time; reference
// decodes sit below it in ref/.
const std::string kPictures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

// netpbm's decode (pcxtoppm) of a fixture, binary PPM.
struct Ppm {
  // Zero width and height mark a file ReadPpm could not parse, so the size assertions that follow
  // catch a bad reference.
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Packs the pixel as 0xRRGGBB to compare with palette lookups. The offset is (y * width + x) *
  // 3, so at width 13 the pixel (2, 1) starts at byte 45. Coordinates are not checked.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Only the text head is parsed: sscanf reads magic, width, height and maximum value from at most
// the first 40 bytes, and %n records how many bytes that took, which is where the samples begin.
Ppm ReadPpm(const std::string& path) {
  const std::vector<uint8_t> b = test_support::ReadFileBytes(path);
  Ppm ppm;
  int maxValue = 0, consumed = 0;
  const std::string text(b.begin(), b.begin() + std::min<size_t>(b.size(), 40));
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &ppm.width, &ppm.height, &maxValue, &consumed) != 3) return {};
  // The + 1 steps over the single whitespace byte that ends a PPM head; everything after it is
  // taken as one byte per sample.
  ppm.rgb.assign(b.begin() + consumed + 1, b.end());
  return ppm;
}

// Builds a head with only the fields these tests vary, all else zero. Byte 0 is the PCX
// manufacturer mark, byte 2 the encoding (1 for run-length), byte 3 bits per pixel, bytes 8 to 11
// xmax and ymax little-endian, byte 65 planes, and bytes 66 to 67 bytes per line. xmin and ymin
// stay 0, so xmax is width - 1; width 13 stores 12.
std::vector<uint8_t> Head(int bits, int width, int height, int bytesPerLine, int planes = 1) {
  std::vector<uint8_t> h(kPcxHeadSize, 0);
  h[0] = 10, h[2] = 1, h[3] = uint8_t(bits);
  h[8] = uint8_t(width - 1), h[9] = uint8_t((width - 1) >> 8);
  h[10] = uint8_t(height - 1), h[11] = uint8_t((height - 1) >> 8);
  h[65] = uint8_t(planes);
  h[66] = uint8_t(bytesPerLine), h[67] = uint8_t(bytesPerLine >> 8);
  return h;
}

// EXPECT rather than ASSERT, so a helper returning a value can report a rejected head; the test
// then goes on with whatever the parser left in head.
PcxHeader Parse(const std::vector<uint8_t>& file) {
  PcxHeader head;
  EXPECT_TRUE(ParsePcxHeader(file, head));
  return head;
}

// A 1-bit picture 13 pixels wide. Lines come out as one 0/1 value per pixel, padded to the 16
// pixels of two whole bytes, and pixels that are white in the reference decode as 1.
TEST(PcxImage, OneBitFixtureMatchesNetpbm) {
  const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + "pcx1_w13.pcx");
  const PcxHeader head = Parse(file);
  EXPECT_EQ(+head.bitsPerPixel, 1);
  EXPECT_EQ(+head.planes, 1);
  EXPECT_EQ(head.width, 13);
  EXPECT_EQ(PcxLineLength(head), 16);  // a line of 13 pixels is decoded as 16
  const Ppm ref = ReadPpm(kPictures + "ref/pcx1_w13.pcx.ppm");
  ASSERT_EQ(ref.width, 13);
  ASSERT_EQ(ref.height, head.height);
  PcxLineDecoder decoder(head, std::span(file).subspan(kPcxHeadSize));
  std::vector<uint8_t> line;
  int whites = 0;
  for (int y = 0; y < head.height; ++y) {
    ASSERT_TRUE(decoder.DecodeLine(line)) << y;
    ASSERT_EQ(line.size(), 16u);
    for (int x = 0; x < 13; ++x) {
      EXPECT_EQ(line[size_t(x)], ref.At(x, y) == 0xFFFFFF ? 1 : 0) << x << "," << y;
      whites += line[size_t(x)];
    }
    // The three pixels past the width come from the unused low bits of the second byte and must
    // read 0.
    for (int x = 13; x < 16; ++x) EXPECT_EQ(line[size_t(x)], 0) << "padding " << x << "," << y;
  }
  // These bounds keep the per-pixel check meaningful: the picture must hold more than 10 pixels of
  // each value.
  EXPECT_GT(whites, 10);
  EXPECT_LT(whites, 13 * head.height - 10);
  EXPECT_FALSE(decoder.DecodeLine(line));  // the data ends with the last line
}

// The 256-colour palette is the file's last 768 bytes, 3 per entry, and the byte before it must be
// 0x0C; asking for 769 bytes after the head ensures both exist. Each decoded index is looked up
// there and compared with the reference colour.
TEST(PcxImage, EightBitFixtureIndexesItsPalette) {
  const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + "pcx8.pcx");
  const PcxHeader head = Parse(file);
  ASSERT_EQ(+head.bitsPerPixel, 8);
  ASSERT_GE(file.size(), kPcxHeadSize + 769);
  const uint8_t* palette = file.data() + file.size() - 768;  // after the 0x0C mark at the end
  ASSERT_EQ(palette[-1], 0x0C);
  const Ppm ref = ReadPpm(kPictures + "ref/pcx8.pcx.ppm");
  ASSERT_EQ(ref.width, head.width);
  PcxLineDecoder decoder(head, std::span(file).subspan(kPcxHeadSize));
  std::vector<uint8_t> line;
  for (int y = 0; y < head.height; ++y) {
    ASSERT_TRUE(decoder.DecodeLine(line)) << y;
    for (int x = 0; x < head.width; ++x) {
      const uint8_t* c = palette + 3 * line[size_t(x)];
      ASSERT_EQ(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2], ref.At(x, y)) << x << "," << y;
    }
  }
}

// Each case appends data to a built head, decodes the expected lines and then expects one more
// DecodeLine to fail. A second decoder then skips the first line and must decode the rest exactly
// as the first did, which shows that SkipLine consumes the same input.
TEST(PcxImage, SyntheticLines) {
  struct Case {
    const char* what;
    std::vector<uint8_t> head;
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> lines;  // expected; a missing line must fail
  };
  // In run-length data a byte with its top two bits set is a count, in its low six bits, for the
  // byte after it. Traces: 0x12 gives pixels 1 and 2, then 0xC1 repeats 0xAB once, giving 10 and
  // 11. 0xC3 7 yields three 7s, two for line one and one opening line two before 9. 0xC0 5 yields
  // nothing, so the line is 6 8. With 1 bit and 3 bytes per line, 0x81 gives 1 0 0 0 0 0 0 1 and
  // the other two bytes are dropped.
  const Case cases[] = {
      {"4 bits: high half first, width 3 rounded to 4", Head(4, 3, 1, 2), {0x12, 0xC1, 0xAB}, {{1, 2, 10, 11}}},
      {"a run carries over into the next line", Head(8, 2, 2, 2), {0xC3, 7, 9}, {{7, 7}, {7, 9}}},
      {"a count of 0 repeats nothing", Head(8, 2, 1, 2), {0xC0, 5, 6, 8}, {{6, 8}}},
      {"1 bit: bytes per line beyond the line are dropped", Head(1, 8, 1, 3), {0x81, 0x3F, 0x01}, {{1, 0, 0, 0, 0, 0, 0, 1}}},
      {"8 bits: bytes per line short of the width leave zeros", Head(8, 3, 1, 1), {4}, {{4, 0, 0}}},
      {"data ending inside a line", Head(8, 4, 2, 4), {1, 2, 3, 4, 5}, {{1, 2, 3, 4}}},
      {"a count as the last byte", Head(8, 1, 1, 1), {0xC2}, {}},
      {"2 bits per pixel are not decoded", Head(2, 4, 1, 1), {0}, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = c.head;
    file.insert(file.end(), c.data.begin(), c.data.end());
    const PcxHeader head = Parse(file);
    PcxLineDecoder decoder(head, std::span(file).subspan(kPcxHeadSize));
    std::vector<uint8_t> line;
    // Cases whose data ends early list fewer lines than the head's height; the first line not
    // listed is the one that must fail.
    for (const auto& expected : c.lines) {
      ASSERT_TRUE(decoder.DecodeLine(line)) << c.what;
      EXPECT_EQ(line, expected) << c.what;
    }
    EXPECT_FALSE(decoder.DecodeLine(line)) << c.what;
    // Skipping a line consumes exactly what decoding it would.
    PcxLineDecoder skipping(head, std::span(file).subspan(kPcxHeadSize));
    // When even the first line cannot be decoded, skipping it must fail too.
    if (c.lines.empty()) {
      EXPECT_FALSE(skipping.SkipLine()) << c.what;
      continue;
    }
    ASSERT_TRUE(skipping.SkipLine()) << c.what;
    for (size_t k = 1; k < c.lines.size(); ++k) {
      ASSERT_TRUE(skipping.DecodeLine(line)) << c.what;
      EXPECT_EQ(line, c.lines[k]) << c.what;
    }
    // Skipping one line and decoding the rest must leave the decoder at the same end as decoding
    // all of them.
    EXPECT_FALSE(skipping.SkipLine()) << c.what;
  }
}

// PcxLineLength rounds the width up to whole bytes of bitsPerPixel: 13 pixels take 16 at 1 bit
// (two bytes), 14 at 4 bits (seven bytes) and 13 at 8 bits. Width 65535 is accepted at 8 bits but
// gives 0 at 1 bit, where rounding up would reach 65536. Unsupported depths and width 0 also give
// 0. A 127-byte buffer is rejected as a head.
TEST(PcxImage, HeadsAndLineBounds) {
  PcxHeader head;
  EXPECT_FALSE(ParsePcxHeader(std::vector<uint8_t>(127, 0), head));
  const struct {
    int bits, width;
    int32_t length;
  } cases[] = {{1, 13, 16}, {4, 13, 14}, {8, 13, 13}, {8, 65535, 65535}, {1, 65535, 0}, {24, 10, 0}, {8, 0, 0}};
  for (const auto& c : cases) {
    PcxHeader h;
    h.bitsPerPixel = uint8_t(c.bits);
    h.width = c.width;
    EXPECT_EQ(PcxLineLength(h), c.length) << c.bits << " bits, width " << c.width;
  }
  // xmax below xmin: no line at all.
  std::vector<uint8_t> file = Head(8, 1, 1, 1);
  // Byte 4 is the low byte of xmin, so xmin 5 against xmax 0 gives a width of 0 or less.
  file[4] = 5;
  head = Parse(file);
  EXPECT_LE(head.width, 0);
  std::vector<uint8_t> line;
  // With no data and no width the decoder must refuse the first line.
  EXPECT_FALSE(PcxLineDecoder(head, std::span<const uint8_t>()).DecodeLine(line));
}

// ImageMagick's decode of a fixture as raw RGB bytes (make_pcx.sh).
uint32_t RgbAt(const std::vector<uint8_t>& rgb, size_t i) {
  // Pixel i of raw RGB data sits at byte 3 * i, packed here as 0xRRGGBB.
  return uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
}

TEST(PcxImage, WholeLinesOfEveryDepthMatchImageMagick) {
  // 16 colours in four 1-bit planes and packed, with the 16-entry palette
  // of the head (byte 16); 24 bits in three colour planes.
  for (const char* name : {"pcx4_planes.pcx", "pcx4_packed.pcx", "pcx24.pcx"}) {
    const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + name);
    const std::vector<uint8_t> ref = test_support::ReadFileBytes(kPictures + "ref/" + name + ".rgb");
    const PcxHeader head = Parse(file);
    // Of these fixtures only the 24-bit one has 8 bits per pixel, so it takes the RGB path; the
    // two 16-colour ones go through indices and the head's palette.
    const bool rgb = head.bitsPerPixel == 8;
    ASSERT_EQ(PcxPixelLayout(head), rgb ? PcxLayout::Rgb : PcxLayout::Indexed) << name;
    ASSERT_EQ(ref.size(), size_t(head.width) * size_t(head.height) * 3) << name;
    PcxLineDecoder decoder(head, std::span(file).subspan(kPcxHeadSize));
    std::vector<uint8_t> indices;
    std::vector<uint32_t> colours;
    std::set<uint8_t> used;
    for (int y = 0; y < head.height; ++y) {
      ASSERT_TRUE(rgb ? decoder.DecodeRgbLine(colours) : decoder.DecodeIndexLine(indices)) << name << " " << y;
      for (int x = 0; x < head.width; ++x) {
        const size_t i = size_t(y) * size_t(head.width) + size_t(x);
        if (rgb) {
          ASSERT_EQ(colours[size_t(x)], RgbAt(ref, i)) << name << " " << x << "," << y;
          continue;
        }
        // The head's palette starts at byte 16, three bytes per entry.
        const uint8_t* c = &file[16 + 3 * indices[size_t(x)]];
        ASSERT_EQ(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2], RgbAt(ref, i)) << name << " " << x << "," << y;
        used.insert(indices[size_t(x)]);
      }
    }
    if (!rgb) {
      EXPECT_GT(used.size(), 8u) << name;  // more than three planes' worth of colours
    }
  }
}

// Layout follows bits, planes and whether bytes per line hold the width. 17 pixels at 1 bit need 3
// bytes and 13 pixels at 4 bits need 7, so 2 and 6 are too short. 1 bit in 4 planes and packed 4
// bits index a palette, and 8 bits in 3 planes is RGB. 8 bits in 2 planes, 5 planes and 2 bits are
// refused.
TEST(PcxImage, PixelLayoutsAndPlaneSums) {
  const struct {
    const char* what;
    int bits, width, bytesPerLine, planes;
    PcxLayout layout;
  } cases[] = {
      {"1 bit, 4 planes", 1, 13, 2, 4, PcxLayout::Indexed},
      {"1 bit, 5 planes", 1, 13, 2, 5, PcxLayout::Unsupported},
      {"bytes per line too short", 1, 17, 2, 1, PcxLayout::Unsupported},
      {"4 bits packed", 4, 13, 7, 1, PcxLayout::Indexed},
      {"4 bits, 6 bytes for 13 pixels", 4, 13, 6, 1, PcxLayout::Unsupported},
      {"8 bits, 2 planes", 8, 4, 4, 2, PcxLayout::Unsupported},
      {"24 bits", 8, 4, 4, 3, PcxLayout::Rgb},
      {"2 bits", 2, 4, 1, 1, PcxLayout::Unsupported},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PcxPixelLayout(Parse(Head(c.bits, c.width, 1, c.bytesPerLine, c.planes))), c.layout) << c.what;
  }
  std::vector<uint8_t> reversed = Head(8, 1, 1, 1);
  reversed[4] = 5;  // xmin beyond xmax
  EXPECT_EQ(PcxPixelLayout(Parse(reversed)), PcxLayout::Unsupported);

  // Two 1-bit planes: bit x 2^p summed; one plane gives 0/1.
  std::vector<uint8_t> file = Head(1, 4, 1, 1, 2);
  file.insert(file.end(), {0xA0, 0x60});  // plane 0: 1 0 1 0, plane 1: 0 1 1 0
  PcxLineDecoder decoder(Parse(file), std::span(file).subspan(kPcxHeadSize));
  std::vector<uint8_t> line;
  ASSERT_TRUE(decoder.DecodeIndexLine(line));
  EXPECT_EQ(line, (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_FALSE(decoder.DecodeIndexLine(line));
  // Encoding 0: bytes of 192 and more are pixel values.
  std::vector<uint8_t> plain = Head(8, 2, 1, 2);
  // Byte 2 is the encoding. Under run-length encoding these two bytes would instead give two
  // pixels of 0xFF.
  plain[2] = 0;
  plain.insert(plain.end(), {0xC2, 0xFF});
  PcxLineDecoder plainDecoder(Parse(plain), std::span(plain).subspan(kPcxHeadSize));
  ASSERT_TRUE(plainDecoder.DecodeIndexLine(line));
  EXPECT_EQ(line, (std::vector<uint8_t>{0xC2, 0xFF}));
}

// The decoder can also pull bytes through a callback that fills up to capacity bytes and returns
// how many it gave. Values i % 0xB0 stay below 0xC0, so every byte is a literal pixel.
TEST(PcxImage, SourceIsReadInBlocks) {
  // One 8-bit line of 3000 plain bytes needs two refills of the block.
  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i % 0xB0);
  std::vector<size_t> asked;
  size_t at = 0;
  PcxLineDecoder decoder(Parse(Head(8, 3000, 1, 3000)), [&](uint8_t* buffer, size_t capacity) {
    asked.push_back(capacity);
    // Returns 0 once the data is used up.
    const size_t n = std::min(capacity, data.size() - at);
    std::copy_n(data.begin() + long(at), n, buffer);
    at += n;
    return n;
  });
  std::vector<uint8_t> line;
  ASSERT_TRUE(decoder.DecodeLine(line));
  EXPECT_EQ(line, data);
  ASSERT_EQ(asked.size(), 2u);
  // The first request asks for a whole block of kPcxReadBlock bytes.
  EXPECT_EQ(asked[0], kPcxReadBlock);
}

}  // namespace
}  // namespace platform
