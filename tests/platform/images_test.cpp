#include "platform/images.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string kPictures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

// A reference decode: ImageMagick's pixels, kept as PNG and read with libpng.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

RgbPicture ReadPng(const std::string& path) {
  RgbPicture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  image.format = PNG_FORMAT_RGB;
  pic.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) return RgbPicture{};
  pic.width = int(image.width);
  pic.height = int(image.height);
  return pic;
}

// Every pixel of `img` equals the reference in the bits of `mask` (15/16-bit
// pixels keep only the top bits of each channel).
::testing::AssertionResult SamePixels(const Image& img, const RgbPicture& ref, uint32_t mask = 0xFFFFFF) {
  if (img.width != ref.width || img.height != ref.height)
    return ::testing::AssertionFailure() << "size " << img.width << "x" << img.height << ", reference "
                                         << ref.width << "x" << ref.height;
  int wrong = 0;
  std::string first;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t got = img.PixelRgb(x, y), want = ref.At(x, y) & mask;
      if (got == want) continue;
      if (wrong++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d,%d): %06X, reference %06X", x, y, got, want);
        first = text;
      }
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, first at " << first;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "holvane_images_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const char* name) const { return (path / name).string(); }
};

using test_support::RunCommand;

bool HaveImageMagick() {
  static const bool have = std::system("identify -version >/dev/null 2>&1") == 0 &&
                           std::system("convert -version >/dev/null 2>&1") == 0;
  return have;
}

// ImageMagick's own decode of a file we wrote, as an RGB picture of our size.
RgbPicture DecodeWithImageMagick(const std::string& path, int width, int height) {
  RgbPicture pic;
  const std::string raw = RunCommand("convert '" + path + "' -depth 8 rgb:- 2>/dev/null");
  if (raw.size() != size_t(width) * size_t(height) * 3) return pic;
  pic.width = width;
  pic.height = height;
  pic.rgb.assign(raw.begin(), raw.end());
  return pic;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v;
  std::memcpy(&v, &d[at], 4);
  return v;
}
void SetLe32(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); }

TEST(ImageRead, FixturesDecodeToReferencePixelsInTheirOwnFormat) {
  struct Case {
    const char* file;
    const char* ref;
    int bits;
    uint32_t mask;
  };
  const Case cases[] = {
      {"bmp1.bmp", "bmp1.bmp", 1, 0xFFFFFF},
      {"bmp4.bmp", "bmp4.bmp", 4, 0xFFFFFF},
      {"bmp4_os2.bmp", "bmp4_os2.bmp", 4, 0xFFFFFF},
      {"bmp8.bmp", "bmp8.bmp", 8, 0xFFFFFF},
      {"bmp8_rle.bmp", "bmp8.bmp", 8, 0xFFFFFF},
      {"bmp16_555.bmp", "bmp16_555.bmp", 15, 0xF8F8F8},
      {"bmp16_565.bmp", "bmp16_565.bmp", 16, 0xF8FCF8},
      {"bmp24.bmp", "bmp24.bmp", 24, 0xFFFFFF},
      {"bmp32.bmp", "bmp32.bmp", 32, 0xFFFFFF},
      {"bmp32_v5.bmp", "bmp32.bmp", 32, 0xFFFFFF},
      {"gif_colour.gif", "bmp8.bmp", 8, 0xFFFFFF},
      {"gif_grey.gif", "gif_grey.gif", 8, 0xFFFFFF},
      {"gif_interlaced.gif", "gif_interlaced.gif", 8, 0xFFFFFF},
      {"jpeg_baseline.jpg", "jpeg_baseline.jpg", 24, 0xFFFFFF},
      {"jpeg_progressive.jpg", "jpeg_baseline.jpg", 24, 0xFFFFFF},
      {"jpeg_grey.jpg", "jpeg_grey.jpg", 8, 0xFFFFFF},
      {"jpeg_cmyk.jpg", "jpeg_cmyk.jpg", 24, 0xFFFFFF},  // inverted inks (Adobe marker) as ImageMagick takes them
      {"jpeg_ycck.jpg", "jpeg_ycck.jpg", 24, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kPictures + c.file;
    Image img;
    ASSERT_EQ(ReadImageFile(path, img), ImageError::None);
    EXPECT_EQ(img.bitsPerPixel, c.bits);
    EXPECT_TRUE(IsValidImage(img));
    const RgbPicture ref = ReadPng(kPictures + "ref/" + c.ref + ".png");
    ASSERT_GT(ref.width, 0);
    EXPECT_TRUE(SamePixels(img, ref, c.mask));
    ImageInfo info;
    ASSERT_EQ(ReadImageInfoFile(path, info), ImageError::None);
    EXPECT_EQ(info.width, img.width);
    EXPECT_EQ(info.height, img.height);
    EXPECT_EQ(info.bitsPerPixel, img.bitsPerPixel);
  }
}

// The same pixels in other header layouts, made from the fixtures.
std::vector<uint8_t> TopDown(std::vector<uint8_t> d) {
  const int width = int(Le32(d, 18)), height = int(Le32(d, 22));
  const size_t stride = ImageStride(width, 24), off = Le32(d, 10);
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(d.begin() + long(off + y * stride), d.begin() + long(off + (y + 1) * stride),
                     d.begin() + long(off + (height - 1 - y) * stride));
  SetLe32(d, 22, uint32_t(-height));
  return d;
}

// A V5 bit-field file cut down to a 40-byte header, with or without the
// masks after it, and the given compression.
std::vector<uint8_t> InfoHeaderOf(const std::vector<uint8_t>& v5, uint32_t compression, bool masks) {
  const size_t off = masks ? 66 : 54, pixels = Le32(v5, 10);
  std::vector<uint8_t> d(off + (v5.size() - pixels));
  std::copy(v5.begin(), v5.begin() + long(off), d.begin());
  std::copy(v5.begin() + long(pixels), v5.end(), d.begin() + long(off));
  SetLe32(d, 10, uint32_t(off));
  SetLe32(d, 14, 40);
  SetLe32(d, 30, compression);
  return d;
}

TEST(ImageRead, BmpHeaderVariantsGiveTheSamePixels) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    const char* ref;
    int bits;
    uint32_t mask;
  };
  const auto fixture = [](const char* f) { return test_support::ReadFileBytes(kPictures + f); };
  const Case cases[] = {
      {"top-down 24", [&] { return TopDown(fixture("bmp24.bmp")); }, "bmp24.bmp", 24, 0xFFFFFF},
      {"BI_RGB 16", [&] { return InfoHeaderOf(fixture("bmp16_555.bmp"), 0, false); }, "bmp16_555.bmp", 15, 0xF8F8F8},
      {"masks after header", [&] { return InfoHeaderOf(fixture("bmp16_565.bmp"), 3, true); }, "bmp16_565.bmp", 16,
       0xF8FCF8},
      {"zero data offset", [&] { auto d = fixture("bmp8.bmp"); SetLe32(d, 10, 0); return d; }, "bmp8.bmp", 8, 0xFFFFFF},
      {"huge colour count", [&] { auto d = fixture("bmp8.bmp"); SetLe32(d, 46, 0xFFFFFFFF); return d; }, "bmp8.bmp", 8,
       0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    ASSERT_EQ(ReadBmp(c.make(), img), ImageError::None);
    EXPECT_EQ(img.bitsPerPixel, c.bits);
    EXPECT_TRUE(SamePixels(img, ReadPng(kPictures + "ref/" + c.ref + ".png"), c.mask));
  }
}

// Tiny RLE files written by hand: runs, literals, deltas, clipping.
std::vector<uint8_t> RleBmp(int width, int height, int bits, std::vector<uint8_t> codes) {
  const int colours = 1 << bits;
  std::vector<uint8_t> d(54 + 4 * size_t(colours), 0);
  d[0] = 'B';
  d[1] = 'M';
  SetLe32(d, 10, uint32_t(d.size()));
  SetLe32(d, 14, 40);
  SetLe32(d, 18, uint32_t(width));
  SetLe32(d, 22, uint32_t(height));
  d[26] = 1;
  d[28] = uint8_t(bits);
  SetLe32(d, 30, bits == 8 ? 1 : 2);
  for (int i = 0; i < colours; ++i) SetLe32(d, 54 + 4 * size_t(i), uint32_t(i) * 0x10101);
  d.insert(d.end(), codes.begin(), codes.end());
  SetLe32(d, 2, uint32_t(d.size()));
  return d;
}

TEST(ImageRead, RleRunsLiteralsAndDeltas) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<std::vector<uint8_t>> rows;  // expected indices, top row first
  };
  const Case cases[] = {
      {"rle8",
       RleBmp(4, 3, 8,
              {3, 5, 0, 0,              // bottom row: three 5s, end of line
               0, 3, 1, 2, 3, 0,        // literal 1 2 3, padded to a word
               6, 7, 0, 0,              // a run of six clipped at the row end, never wrapping
               0, 2, 2, 0, 1, 9, 0, 1}),  // delta right by 2, one 9, end of bitmap
       {{0, 0, 9, 0}, {1, 2, 3, 7}, {5, 5, 5, 0}}},
      {"rle4",
       RleBmp(5, 2, 4,
              {5, 0x12, 0, 0,         // alternating nibbles 1 2 1 2 1
               0, 3, 0x34, 0x50,      // literal of three nibbles in two bytes
               0, 1}),
       {{3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}}},
      {"delta past the top ends the picture",
       RleBmp(2, 2, 8, {2, 4, 0, 2, 0, 9, 7, 7, 7, 7}), {{0, 0}, {4, 4}}},
      {"no end marker after the last pixel", RleBmp(2, 1, 8, {2, 6}), {{6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    ASSERT_EQ(ReadBmp(c.file, img), ImageError::None);
    ASSERT_EQ(img.height, int(c.rows.size()));
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) EXPECT_EQ(img.PixelIndex(x, y), c.rows[size_t(y)][size_t(x)]) << x << "," << y;
  }
}

TEST(ImageRead, DirectPixelsScaleLikeGdi) {
  Image img;
  ASSERT_EQ(CreateImage(img, 2, 1, 15), ImageError::None);
  img.bits = {0xFF, 0x7F, 0x1F, 0x00, 0, 0, 0, 0};  // white, pure blue
  EXPECT_EQ(img.PixelRgb(0, 0), 0xF8F8F8u);
  EXPECT_EQ(img.PixelRgb(1, 0), 0x0000F8u);
  img.bitsPerPixel = 16;
  img.bits = {0xFF, 0xFF, 0xE0, 0x07, 0, 0, 0, 0};  // white, pure green
  EXPECT_EQ(img.PixelRgb(0, 0), 0xF8FCF8u);
  EXPECT_EQ(img.PixelRgb(1, 0), 0x00FC00u);
}

TEST(ImageRead, DamagedFilesGiveACleanError) {
  const auto fixture = [](const char* f) { return test_support::ReadFileBytes(kPictures + f); };
  const auto patched = [&](const char* f, size_t at, uint32_t v) {
    auto d = fixture(f);
    SetLe32(d, at, v);
    return d;
  };
  // The first frame header (SOF) of the baseline JPEG, to make it lie about its size.
  auto hugeJpeg = fixture("jpeg_baseline.jpg");
  for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      hugeJpeg[i + 7] = 0xFD;  // width 0xFDxx
      break;
    }
  auto hugeGif = fixture("gif_colour.gif");
  hugeGif[6] = hugeGif[7] = 0xFF;  // logical screen 65535 wide
  auto noFrameGif = fixture("gif_colour.gif");
  noFrameGif.resize(13 + 3 * 256);
  noFrameGif.push_back(';');
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    ImageError want;
  };
  const Case cases[] = {
      {"not a picture", {'h', 'e', 'l', 'l', 'o'}, ImageError::BadFormat},
      {"empty", {}, ImageError::BadFormat},
      {"height beyond the data", patched("bmp24.bmp", 22, 2400), ImageError::BadFormat},
      {"width zero", patched("bmp24.bmp", 18, 0), ImageError::BadFormat},
      {"width too large", patched("bmp24.bmp", 18, 40000), ImageError::TooLarge},
      {"top-down height too large", patched("bmp24.bmp", 22, uint32_t(-40000)), ImageError::TooLarge},
      {"most negative height", patched("bmp24.bmp", 22, 0x80000000u), ImageError::TooLarge},
      {"pixel bytes too many", [&] { auto d = patched("bmp24.bmp", 18, 30000); SetLe32(d, 22, 30000); return d; }(),
       ImageError::TooLarge},
      {"data offset past the end", patched("bmp24.bmp", 10, 1u << 30), ImageError::BadFormat},
      {"header size unknown", patched("bmp24.bmp", 14, 41), ImageError::BadFormat},
      {"seven bits per pixel", patched("bmp24.bmp", 28, 7), ImageError::BadFormat},
      {"embedded JPEG", patched("bmp24.bmp", 30, 4), ImageError::Unsupported},
      {"RLE8 on 24 bits", patched("bmp24.bmp", 30, 1), ImageError::BadFormat},
      {"RLE literal past the data", RleBmp(4, 2, 8, {0, 200, 1, 2}), ImageError::BadFormat},
      {"RLE delta cut short", RleBmp(4, 2, 8, {0, 2, 1}), ImageError::BadFormat},
      {"RLE stops before the last row", RleBmp(4, 2, 8, {4, 1, 0, 0}), ImageError::BadFormat},
      {"GIF screen too large", hugeGif, ImageError::TooLarge},
      {"GIF without a frame", noFrameGif, ImageError::BadFormat},
      {"JPEG too large", hugeJpeg, ImageError::TooLarge},
      {"JPEG cut in the scan", [&] { auto d = fixture("jpeg_baseline.jpg"); d.resize(5000); return d; }(),
       ImageError::BadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image img;
    img.width = 7;  // must be cleared on failure
    EXPECT_EQ(ReadImage(c.data, img), c.want);
    EXPECT_TRUE(img.Empty() && img.bits.empty());
    ImageInfo info;
    const ImageError peek = ReadImageInfo(c.data, info);
    if (peek != ImageError::None) {
      EXPECT_EQ(info.width, 0);
    }
  }
}

TEST(ImageRead, TruncatedFilesFailWithoutReadingPastTheEnd) {
  const char* files[] = {"bmp1.bmp",     "bmp4_os2.bmp",      "bmp8_rle.bmp",     "bmp16_565.bmp",
                         "bmp32_v5.bmp", "gif_interlaced.gif", "gif_grey.gif",     "jpeg_baseline.jpg",
                         "jpeg_progressive.jpg", "jpeg_grey.jpg"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const std::vector<uint8_t> whole = test_support::ReadFileBytes(kPictures + f);
    ASSERT_FALSE(whole.empty());
    const size_t n = whole.size();
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(5), size_t(13), size_t(14), size_t(20), size_t(60),
                       n / 4, n / 2, n * 3 / 4}) {
      // A copy of exactly `cut` bytes, so ASan sees any read past it.
      const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
      Image img;
      EXPECT_NE(ReadImage(part, img), ImageError::None) << "cut at " << cut;
      EXPECT_TRUE(img.bits.empty());
    }
  }
}

TEST(ImageRead, FileErrors) {
  TempDir dir;
  Image img;
  EXPECT_EQ(ReadImageFile(dir / "missing.bmp", img), ImageError::OpenFailed);
  EXPECT_EQ(ReadImageFile(dir.path.string(), img), ImageError::OpenFailed);
  ImageInfo info;
  EXPECT_EQ(ReadImageInfoFile(dir / "missing.bmp", info), ImageError::OpenFailed);
}

TEST(ImageRead, JpegRowsMatchTheWholeDecodeAndStopWhereAsked) {
  // Tall pictures decode on a thread of their own a batch ahead of the sink;
  // short ones row by row: the sink sees the same rows either way.
  for (const auto& [rows, bits] : {std::pair{40, 8}, std::pair{300, 8}, std::pair{301, 24}}) {
    const int height = rows;  // a plain name for the lambdas below to take
    SCOPED_TRACE(std::to_string(height) + " rows, " + std::to_string(bits) + " bits");
    Image src;
    ASSERT_EQ(CreateImage(src, 97, height, bits), ImageError::None);
    for (size_t i = 0; i < src.bits.size(); ++i) src.bits[i] = uint8_t((i * 7) ^ (i >> 9));
    if (bits == 8)
      for (uint32_t i = 0; i < 256; ++i) src.palette[i] = i * 0x010101u;
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(EncodeJpeg(src, 90, jpeg), ImageError::None);
    Image whole;
    ASSERT_EQ(ReadJpeg(jpeg, whole), ImageError::None);
    const size_t stride = ImageStride(whole.width, whole.bitsPerPixel);

    int next = 0, stopAt = -1;
    bool same = true;
    JpegRowSink sink;
    sink.head = [&](const ImageInfo& info) { return info.width == 97 && info.height == height; };
    sink.row = [&](int y, const uint8_t* row) {
      same = same && y == next && std::memcmp(row, whole.Row(y), stride) == 0;
      ++next;
      return y != stopAt;
    };
    EXPECT_EQ(ReadJpegRows(jpeg, sink), ImageError::None);
    EXPECT_TRUE(same);
    EXPECT_EQ(next, height);

    next = 0, stopAt = height / 3;
    EXPECT_EQ(ReadJpegRows(jpeg, sink), ImageError::None);
    EXPECT_EQ(next, stopAt + 1);

    // A file cut short: the rows before the cut, in order, then the failure.
    const std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 3 / 4));
    next = 0, stopAt = -1;
    EXPECT_EQ(ReadJpegRows(part, sink), ImageError::BadFormat);
    if (height > 100) {
      EXPECT_GT(next, height / 2);
    }
    EXPECT_LT(next, height);
  }
}

TEST(ImageWrite, BmpRoundTripKeepsFormatPaletteAndPixels) {
  TempDir dir;
  for (const char* f : {"bmp1.bmp", "bmp4.bmp", "bmp8.bmp", "bmp16_555.bmp", "bmp16_565.bmp", "bmp24.bmp",
                        "bmp32.bmp"}) {
    SCOPED_TRACE(f);
    Image src, back;
    ASSERT_EQ(ReadImageFile(kPictures + f, src), ImageError::None);
    const std::string out = dir / "out.bmp";
    ASSERT_EQ(WriteBmp(src, out), ImageError::None);
    ASSERT_EQ(ReadImageFile(out, back), ImageError::None);
    EXPECT_EQ(back.bitsPerPixel, src.bitsPerPixel);
    EXPECT_EQ(back.palette, src.palette);
    EXPECT_EQ(back.bits, src.bits);
  }
}

// ImageMagick reads what we write, at the right size, with the pixels we meant.
TEST(ImageWrite, ImageMagickReadsWhatWeWrite) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  TempDir dir;
  Image bmp8, gif8, rgb24, grey8;
  ASSERT_EQ(ReadImageFile(kPictures + "bmp8.bmp", bmp8), ImageError::None);
  ASSERT_EQ(ReadImageFile(kPictures + "gif_grey.gif", gif8), ImageError::None);
  ASSERT_EQ(ReadImageFile(kPictures + "bmp24.bmp", rgb24), ImageError::None);
  ASSERT_EQ(ReadImageFile(kPictures + "jpeg_grey.jpg", grey8), ImageError::None);
  Surface shot(64, 32, 0x123456);
  for (int x = 0; x < 64; ++x) shot.px[size_t(x)] = uint32_t(x) * 0x040201;

  struct Case {
    const char* name;
    std::function<ImageError(const std::string&)> write;
    const char* format;
    int width, height;
    const Image* exact;  // pixels ImageMagick must decode exactly; null for lossy output
  };
  const Case cases[] = {
      {"out8.bmp", [&](const std::string& p) { return WriteBmp(bmp8, p); }, "BMP", 320, 240, &bmp8},
      {"out24.bmp", [&](const std::string& p) { return WriteBmp(rgb24, p); }, "BMP", 320, 240, &rgb24},
      {"out8.gif", [&](const std::string& p) { return WriteGif(gif8, p); }, "GIF", 320, 240, &gif8},
      {"out24.gif", [&](const std::string& p) { return WriteGif(rgb24, p); }, "GIF", 320, 240, nullptr},
      {"out24.jpg", [&](const std::string& p) { return WriteJpeg(rgb24, p, 90); }, "JPEG", 320, 240, nullptr},
      {"out8.jpg", [&](const std::string& p) { return WriteJpeg(grey8, p, 75); }, "JPEG", 320, 240, nullptr},
      {"shot.png", [&](const std::string& p) { return SaveSurfacePng(shot, p); }, "PNG", 64, 32, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    ASSERT_EQ(c.write(path), ImageError::None);
    const std::string id = RunCommand("identify -format '%m %w %h' '" + path + "' 2>&1");
    // "BMP3" is ImageMagick's name for the 40-byte header kind.
    EXPECT_EQ(id.substr(0, id.find(' ')).substr(0, std::strlen(c.format)), c.format) << id;
    EXPECT_EQ(id.substr(id.find(' ') + 1), std::to_string(c.width) + " " + std::to_string(c.height)) << id;
    if (c.exact != nullptr) {
      EXPECT_TRUE(SamePixels(*c.exact, DecodeWithImageMagick(path, c.width, c.height)));
    }
  }
  // The shot is lossless 8-bit RGB.
  const RgbPicture png = ReadPng(dir / "shot.png");
  ASSERT_EQ(png.width, 64);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(png.At(x, y), shot.At(x, y)) << x << "," << y;
}

TEST(ImageWrite, OurReadersReadWhatWeWrite) {
  TempDir dir;
  Image gif, rgb, grey, back;
  ASSERT_EQ(ReadImageFile(kPictures + "gif_colour.gif", gif), ImageError::None);
  ASSERT_EQ(ReadImageFile(kPictures + "bmp24.bmp", rgb), ImageError::None);
  ASSERT_EQ(ReadImageFile(kPictures + "jpeg_grey.jpg", grey), ImageError::None);

  ASSERT_EQ(WriteGif(gif, dir / "a.gif"), ImageError::None);
  ASSERT_EQ(ReadImageFile(dir / "a.gif", back), ImageError::None);
  EXPECT_EQ(back.palette, gif.palette);
  EXPECT_EQ(back.bits, gif.bits);

  // A direct image goes to GIF through the 6x6x6 cube: each channel off by at most half a step.
  ASSERT_EQ(WriteGif(rgb, dir / "b.gif"), ImageError::None);
  ASSERT_EQ(ReadImageFile(dir / "b.gif", back), ImageError::None);
  int worst = 0;
  for (int y = 0; y < rgb.height; ++y)
    for (int x = 0; x < rgb.width; ++x)
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(int((rgb.PixelRgb(x, y) >> s) & 255) - int((back.PixelRgb(x, y) >> s) & 255)));
  EXPECT_LE(worst, 25);

  for (const Image* src : {&rgb, &grey}) {
    ASSERT_EQ(WriteJpeg(*src, dir / "c.jpg", 95), ImageError::None);
    ASSERT_EQ(ReadImageFile(dir / "c.jpg", back), ImageError::None);
    EXPECT_EQ(back.bitsPerPixel, 24);
    long sum = 0;
    for (int y = 0; y < src->height; ++y)
      for (int x = 0; x < src->width; ++x)
        for (int s = 0; s < 24; s += 8)
          sum += std::abs(int((src->PixelRgb(x, y) >> s) & 255) - int((back.PixelRgb(x, y) >> s) & 255));
    EXPECT_LT(double(sum) / (src->width * src->height * 3), 2.0);
  }
}

TEST(ImageWrite, FailuresLeaveNoFileBehind) {
  TempDir dir;
  Image img;
  ASSERT_EQ(CreateImage(img, 4, 4, 24), ImageError::None);
  const std::string target = dir / "keep.bmp";
  { std::ofstream(target) << "old"; }
  EXPECT_EQ(WriteBmp(Image{}, target), ImageError::BadFormat);
  EXPECT_EQ(WriteGif(Image{}, target), ImageError::BadFormat);
  EXPECT_EQ(WriteJpeg(Image{}, target, 90), ImageError::BadFormat);
  EXPECT_EQ(SaveSurfacePng(Surface{}, target), ImageError::BadFormat);
  EXPECT_EQ(WriteBmp(img, dir / "no/such/folder/x.bmp"), ImageError::WriteFailed);
  EXPECT_EQ(test_support::ReadFileBytes(target).size(), 3u);  // untouched
  ASSERT_EQ(WriteBmp(img, target), ImageError::None);  // replaced whole
  EXPECT_EQ(test_support::ReadFileBytes(target).size(), 54u + 4 * 12);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, 1);  // no temporary file left over
}

}  // namespace
}  // namespace platform
