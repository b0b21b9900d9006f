/*
 * Writes small relief files into a work folder of their own, draws them through the relief and
 * picture previews on a headless 640 x 480 screen, and checks each drawn pixel against a colour
 * computed here from the same cells. Before each preview the whole screen is filled with kMarker,
 * so any pixel still holding it was not drawn; that is how the tests find the right and bottom
 * edges of a preview. The relief builders put each head field at its byte offset with Put and
 * append rows with ReliefFile::AddRows. ReliefPreviewHooks is cleared in SetUp and TearDown, so
 * only WorkFolderStaysByteIdentical installs conversions, and the current directory is the work
 * folder so that bare file names resolve inside it.
 */
#include "ui/relief_previews.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/height_palette.hpp"
#include "core/work_area.hpp"
#include "headless_screen.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "platform/pcx_image.hpp"
#include "ui/picture_archive.hpp"
#include "ui/picture_grids.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Fixture pictures and their netpbm reference decodes, found under the fixtures directory the
// build passes in.
const std::string kPictures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";
// Previews are expected to leave every pixel outside their drawn area at this value.
constexpr uint32_t kMarker = 0x123456;  // the screen before a preview

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before any preview opens it.
void Spill(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Copies the raw bytes of v in host byte order; memcpy does not grow the vector, so at + sizeof v
// must lie inside it, which holds for every head offset used here (all below 128).
template <typename T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// A relief file: 128-byte head, then rows of `stride` cells (stride >= columns).
struct ReliefFile {
  // Head fields that no builder writes stay zero.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(128, 0);
  // Appends rows * stride cells in row order, calling cell for every column below stride, so
  // padding cells past the real columns get generated values too.
  template <typename Cell>
  void AddRows(int rows, int stride, const std::function<Cell(int, int)>& cell) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < stride; ++c) {
        const Cell v = cell(r, c);
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
      }
  }
};

// Head: rows at 2, columns at 4, lowest at 6, highest at 8. A non-zero headRows goes into the head
// instead of rows while only rows rows are stored, e.g. 65535 claimed over 40 stored.
std::vector<uint8_t> Vrl(uint16_t rows, uint16_t columns, int16_t lowest, int16_t highest,
                         const std::function<int16_t(int, int)>& cell, uint16_t headRows = 0) {
  ReliefFile f;
  Put(f.bytes, 2, headRows ? headRows : rows), Put(f.bytes, 4, columns), Put(f.bytes, 6, lowest), Put(f.bytes, 8, highest);
  f.AddRows<int16_t>(rows, columns, cell);
  return f.bytes;
}

// LANG layout: rows at 9, columns at 11, range at 29 and 31; rows padded to `stride` cells.
std::vector<uint8_t> Lang(uint16_t rows, uint16_t columns, int16_t lowest, int16_t highest, int stride,
                          const std::function<int16_t(int, int)>& cell) {
  // Same writes, in the LANG offsets, as in the comment above; the head's column count may be
  // below stride.
  ReliefFile f;
  Put(f.bytes, 9, rows), Put(f.bytes, 11, columns), Put(f.bytes, 29, lowest), Put(f.bytes, 31, highest);
  f.AddRows<int16_t>(rows, stride, cell);
  return f.bytes;
}

// Head: rows at 2, columns at 4, float range at 34 and 38. Cell (r, c) holds (3r + c) / 10, so row
// 1 column 2 is 0.5; storedRows may be fewer than the head's rows.
std::vector<uint8_t> Vrs(uint16_t rows, uint16_t columns, float lowest, float highest, int storedRows) {
  ReliefFile f;
  Put(f.bytes, 2, rows), Put(f.bytes, 4, columns), Put(f.bytes, 34, lowest), Put(f.bytes, 38, highest);
  f.AddRows<float>(storedRows, columns, [](int r, int c) { return float(r * 3 + c) / 10.0f; });
  return f.bytes;
}

// Repeats the level in all three channels, e.g. 128 gives 0x808080.
uint32_t Grey(long level) { return uint32_t(level) * 0x010101u; }

// The colour a 16-bit relief cell gets: the entry of the program's one height
// table (palette ramp from entry 32) for its offset above the lowest value,
// seen through the indexed images' colour table.
uint32_t HeightColour(int cell, int lowest, int highest) {
  // The table is rebuilt for the given range on every call. An offset below the lowest value
  // becomes 0, so a cell under the head's range takes the colour of the lowest entry.
  static core::THeightTable table;
  core::BuildHeightPaletteTable(int16_t(highest), int16_t(lowest), table);
  const core::TRgbQuad q = core::IndexedImageHeader.colors[table[size_t(std::clamp(cell - lowest, 0, 65535))]];
  return platform::Rgb(q.red, q.green, q.blue);
}

class ReliefPreviews : public test_support::WorkFolderTest {
 protected:
  // The work folder for this fixture is created under the name "rprev".
  ReliefPreviews() : WorkFolderTest("rprev") {}

  void SetUp() override {
    // A 640 x 480 headless screen that the previews draw on through core::DrawDC.
    ui_test::StartHeadlessScreen("wait 100\nwait 2000000000\n", 640, 480);
    Screen().px.assign(Screen().px.size(), kMarker);
    // With no hooks set, PreviewPackedRelief and PreviewTiff draw nothing, as checked at the start
    // of WorkFolderStaysByteIdentical.
    ui::ReliefPreviewHooks = {};
    work_ = folder;
    // Lets the tests pass bare names such as "p.VRP" or "missing.VRL".
    fs::current_path(work_);
  }
  void TearDown() override {
    ui::ReliefPreviewHooks = {};
  }
  static platform::Surface& Screen() { return core::DrawDC->Target(); }
  static uint32_t At(int x, int y) { return Screen().At(x, y); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Spill(work_ / name, bytes);
    return (work_ / name).string();
  }
  fs::path work_, kept_;
};

TEST_F(ReliefPreviews, SixteenBitReliefFitsBoxNeverEnlarged) {
  struct Case {
    const char* what;
    uint16_t rows, columns, headRows;
    int16_t lowest, highest;
    int16_t x1, y1, x2, y2;
    bool framed;
    // With scale s a preview draws rows / s rows and columns / s + 1 columns. The extra column
    // repeats the last source column: "halved" puts 40 x 20 cells into a 10 x 30 box as 20 rows of
    // 11 pixels.
    int scaleDown;  // source cells per drawn pixel
  };
  const Case cases[] = {
      {"smaller than the box: scale 1, top left", 9, 8, 0, 0, 71, 0, 0, 100, 100, false, 1},
      {"framed: inside the frame", 9, 8, 0, 0, 71, 50, 60, 150, 160, true, 1},
      {"halved", 40, 20, 0, 0, 799, 0, 0, 10, 30, false, 2},
      {"head claims rows the file lacks", 40, 20, 65535, 0, 799, 0, 0, 10, 30, false, 2},
      {"cells outside the head's range are clamped", 9, 8, 0, 30, 40, 0, 0, 100, 100, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen().px.assign(Screen().px.size(), kMarker);
    const auto cell = [&](int r, int col) { return int16_t(r * c.columns + col); };
    // The same cell generator feeds the file and the expected colours below.
    const std::string name = Write("r.VRL", Vrl(c.rows, c.columns, c.lowest, c.highest, cell, c.headRows));
    if (c.framed)
      ui::PreviewReliefFramed(name, c.x1, c.y1, c.x2, c.y2);
    else
      ui::PreviewRelief(name, c.x1, c.y1, c.x2, c.y2);
    // A framed preview starts one pixel inside x1, y1, past the frame.
    const int ox = c.framed ? c.x1 + 1 : 0, oy = c.framed ? c.y1 + 1 : 0;
    const int drawnColumns = c.columns / c.scaleDown + 1, drawnRows = c.rows / c.scaleDown;
    for (int y = 0; y < drawnRows; ++y) {
      for (int k = 0; k < drawnColumns; ++k) {
        // For k * s beyond the last column, the column index is clamped to columns - 1.
        const int col = std::min(k * c.scaleDown, c.columns - 1);  // the last drawn column repeats
        ASSERT_EQ(At(ox + k, oy + y), HeightColour(cell(y * c.scaleDown, col), c.lowest, c.highest)) << k << "," << y;
      }
      // The pixel right of the last drawn column must be untouched.
      ASSERT_EQ(At(ox + drawnColumns, oy + y), kMarker) << y;
    }
    // The row below the last drawn row must be untouched, including the extra column.
    for (int k = 0; k <= drawnColumns; ++k) ASSERT_EQ(At(ox + k, oy + drawnRows), kMarker) << k;
  }
}

// Cases: an extension that is not a relief kind, a file no larger than twice its 128-byte head,
// and a head with zero columns.
TEST_F(ReliefPreviews, ReliefsThatDrawNothing) {
  const auto cell = [](int r, int c) { return int16_t(r + c); };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a.TXT", Vrl(9, 8, 0, 20, cell)},
      {"short.VRL", Vrl(8, 8, 0, 20, cell)},  // 256 bytes: not more than the head's double
      {"nocolumns.VRL", Vrl(9, 0, 0, 20, cell, 200)},
  };
  for (const auto& c : cases) {
    // Each file is tried by full path and by bare name, which resolves in the work folder.
    ui::PreviewRelief(Write(c.name, c.bytes), 0, 0, 100, 100);
    ui::PreviewRelief(c.name, 0, 0, 100, 100);
    EXPECT_EQ(At(0, 0), kMarker) << c.name;
  }
  // A name with no file behind it draws nothing either.
  ui::PreviewRelief("missing.VRL", 0, 0, 100, 100);
  EXPECT_EQ(At(0, 0), kMarker);
}

TEST_F(ReliefPreviews, LangReliefReadsRowsPaddedToEightCells) {
  // 13 columns are stored as rows of 16 cells; the padding cells hold values
  // of their own, and the column table may reach into them.
  const auto cell = [](int r, int c) { return int16_t(r * 100 + c * 7); };
  // Five rows of 13 columns, each stored as 16 cells, with a height range of 0 to 500.
  const std::string name = Write("lang.RLF", Lang(5, 13, 0, 500, 16, cell));
  ui::PreviewLangRelief(name, 400, 300, 500, 400);
  // Maps the 0 to 500 range onto the palette entries from 32 up. The expected grey is the rounded
  // scaled cell plus 32, cut to its low byte.
  const double factor = double(core::PaletteColorCount - 32) / 500;
  for (int y = 0; y < 5; ++y) {
    for (int k = 0; k < 14; ++k)
      ASSERT_EQ(At(401 + k, 301 + y), Grey((std::lrint(cell(y, k) * factor) + 32) & 0xFF)) << k << "," << y;
    // 14 columns are drawn: column 13 comes from the first padding cell, not from a repeat of
    // column 12.
    ASSERT_EQ(At(401 + 14, 301 + y), kMarker);
  }
  EXPECT_EQ(At(401, 306), kMarker);

  // A flat relief (no height range) is one grey.
  Screen().px.assign(Screen().px.size(), kMarker);
  // A name without an extension is still read by the LANG preview; lowest equals highest, so every
  // pixel gets grey 128.
  ui::PreviewLangRelief(Write("flat", Lang(5, 13, 7, 7, 16, cell)), 400, 300, 500, 400);
  EXPECT_EQ(At(401, 301), Grey(128));
  EXPECT_EQ(At(413, 305), Grey(128));
}

TEST_F(ReliefPreviews, FloatReliefInGrey) {
  // Four rows of three float cells between 0 and 1.1, drawn one pixel inside the box at 400, 300.
  ui::PreviewFloatRelief(Write("f.VRS", Vrs(4, 3, 0.0f, 1.1f, 4)), 400, 300, 500, 400);
  // No offset of 32 here, unlike the LANG preview: cell 0.5 at row 1 column 2 gives grey lrint(0.5
  // * factor).
  const double factor = (double(core::PaletteColorCount) - 32) / (double(1.1f) - 0.0);
  for (int y = 0; y < 4; ++y)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(At(401 + k, 301 + y), Grey(std::lrint(double(float(y * 3 + k) / 10.0f) * factor))) << k << "," << y;
  EXPECT_EQ(At(401, 305), kMarker);

  // Equal or inverted ranges give grey 128; a row too wide for the row buffer draws nothing; a
  // head claiming 60000 rows over two stored rows still draws the first cell, 0.0, as grey 0.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t first;  // colour at the first pixel
  } cases[] = {
      {"flat range", Vrs(4, 3, 0.5f, 0.5f, 4), Grey(128)},
      {"inverted range", Vrs(4, 3, 1.0f, 0.0f, 4), Grey(128)},
      {"more columns than a row buffer holds", Vrs(1, 40000, 0, 1, 1), kMarker},
      {"head claims more rows than stored", Vrs(60000, 3, 0.0f, 1.1f, 2), Grey(0)},
  };
  for (const auto& c : cases) {
    Screen().px.assign(Screen().px.size(), kMarker);
    ui::PreviewFloatRelief(Write("c.VRS", c.bytes), 400, 300, 500, 400);
    EXPECT_EQ(At(401, 301), c.first) << c.what;
  }
}

TEST_F(ReliefPreviews, DialogRlfPreview) {
  const auto cell = [](int r, int c) { return int16_t(r * 1000 + c * 50); };
  // A white 174 x 130 surface that stands for the file dialog's preview box.
  platform::Surface box(174, 130, 0xFFFFFF);
  platform::Canvas dc(box);
  core::InitDrawContext(dc);  // as the file dialog sets up its preview canvas
  const auto reset = [&] { box.px.assign(box.px.size(), 0xFFFFFF); };
  // The error mark counts as shown when any pixel in the area 15..99 x 25..59 is black and the
  // lower right corner at 150, 110 is still white.
  const auto hasErrorMark = [&] {
    bool dark = false;
    for (int y = 25; y < 60; ++y)
      for (int x = 15; x < 100; ++x) dark |= box.At(x, y) == 0;
    return dark && box.At(150, 110) == 0xFFFFFF;
  };

  // 3 rows of 13 cells, stored in rows of 16 cells (32 bytes): centred vertically.
  ui::PreviewRlfFile(dc, 174, 130, Write("ok.rlf", Lang(3, 13, 0, 2600, 16, cell)));
  // The 13 columns fill all 174 pixels, so each pixel advances 13/174 of a cell. The height is
  // lrint(3 * 174 / 13) = lrint(40.15) = 40 rows, centred at top = (130 - 40) / 2 = 45.
  const double step = 13.0 / 174;
  const int height = int(std::lrint(3.0 * 174 / 13)), top = (130 - height) / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 174; ++x) {
      const int v = cell(int(y * step), int(x * step));
      // Grey is v * 255 / 2600 in integer arithmetic: cell (2, 12) = 2600 gives 255, cell (0, 1) =
      // 50 gives 4.
      ASSERT_EQ(box.At(x, top + y), Grey(v * 255 / 2600)) << x << "," << y;
    }
  // The rows just above and below the centred picture stay white.
  EXPECT_EQ(box.At(0, top - 1), 0xFFFFFFu);
  EXPECT_EQ(box.At(0, top + height), 0xFFFFFFu);

  reset();
  ui::PreviewRlfFile(dc, 174, 130, Write("flat.rlf", Lang(3, 13, 5, 5, 16, cell)));
  // A flat range draws grey 128; 10, 64 lies inside rows 45..84.
  EXPECT_EQ(box.At(10, 64), Grey(128));

  std::vector<uint8_t> cut = Lang(3, 13, 0, 2600, 16, cell);
  // One byte short of the last stored row.
  cut.pop_back();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } errors[] = {
      {"1 column", Lang(40, 1, 0, 10, 8, cell)},
      {"32,001 rows", Lang(2, 2, 0, 10, 8, cell)},
      {"cut short", cut},
      {"no head", std::vector<uint8_t>(100, 0)},
  };
  for (const auto& e : errors) {
    reset();
    std::vector<uint8_t> bytes = e.bytes;
    // Lang takes the row count as a 16-bit value, so this case builds two rows and then overwrites
    // the head's row field with 32001.
    if (std::string(e.what) == "32,001 rows") Put(bytes, 9, uint16_t(32001));
    ui::PreviewRlfFile(dc, 174, 130, Write("bad.rlf", bytes));
    EXPECT_TRUE(hasErrorMark()) << e.what;
  }
  reset();
  // A missing file shows the same error mark.
  ui::PreviewRlfFile(dc, 174, 130, "missing.rlf");
  EXPECT_TRUE(hasErrorMark());
}

TEST_F(ReliefPreviews, PcxOneBitInBlackAndWhiteFromRowZero) {
  // A one-bit PCX 13 pixels wide, drawn at scale 1 from the top left corner.
  ui::PreviewPcx(kPictures + "pcx1_w13.pcx", 0, 0, 100, 100);
  const std::vector<uint8_t> ppm = test_support::ReadFileBytes(kPictures + "ref/pcx1_w13.pcx.ppm");
  // The raw RGB triples are the last 13 * 10 * 3 bytes of the PPM, so their start is its size less
  // that count.
  const size_t pixels = ppm.size() - 13 * 10 * 3;  // netpbm's decode after its text head
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 17; ++x) {  // 16 decoded pixels, the last drawn column repeats pixel 15
      // Columns 13 to 16 lie past the picture's width and must be black.
      const bool white = x < 13 && ppm[pixels + (size_t(y) * 13 + size_t(x)) * 3] == 255;
      ASSERT_EQ(At(x, y), Grey(white ? 255 : 0)) << x << "," << y;
    }
    ASSERT_EQ(At(17, y), kMarker);
  }
  // Only 10 rows are drawn; row 10 stays untouched.
  EXPECT_EQ(At(0, 10), kMarker);
}

TEST_F(ReliefPreviews, PcxEightBitByPixelValue) {
  const std::vector<uint8_t> file = test_support::ReadFileBytes(kPictures + "pcx8.pcx");
  platform::PcxHeader head;
  // The expected pixel values come from decoding the same file line by line here.
  ASSERT_TRUE(platform::ParsePcxHeader(file, head));
  ASSERT_EQ(head.width, 40);
  ASSERT_EQ(head.height, 30);
  platform::PcxLineDecoder decoder(head, std::span(file).subspan(platform::kPcxHeadSize));
  std::vector<std::vector<uint8_t>> lines(30);
  for (auto& line : lines) ASSERT_TRUE(decoder.DecodeLine(line));

  // The framed box less its frame, less 2 again for the fit: 20 x 15, half
  // scale; drawn row j from line 2j, column k from 2k.
  ui::PreviewPcxFramed(kPictures + "pcx8.pcx", 300, 200, 324, 219);
  for (int j = 0; j < 15; ++j) {
    for (int k = 0; k < 21; ++k)
      ASSERT_EQ(At(301 + k, 201 + j), Grey(lines[size_t(2 * j)][size_t(std::min(2 * k, 39))])) << k << "," << j;
    ASSERT_EQ(At(301 + 21, 201 + j), kMarker);
  }
  // Row 15, below the 15 drawn rows, stays untouched.
  EXPECT_EQ(At(301, 216), kMarker);
}

TEST_F(ReliefPreviews, PcxThatDrawsNothing) {
  std::vector<uint8_t> pcx = test_support::ReadFileBytes(kPictures + "pcx8.pcx");
  const struct {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {{"two planes", 65, 2}, {"24 bits", 3, 24}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = pcx;
    bad[c.at] = c.value;
    ui::PreviewPcx(Write("bad.pcx", bad), 0, 0, 100, 100);
    EXPECT_EQ(At(0, 0), kMarker) << c.what;
  }
  // A file cut to 127 bytes draws nothing.
  ui::PreviewPcx(Write("head.pcx", std::vector<uint8_t>(pcx.begin(), pcx.begin() + 127)), 0, 0, 100, 100);
  EXPECT_EQ(At(0, 0), kMarker);
}

TEST_F(ReliefPreviews, PictureLeavesDrawnRowZeroEmpty) {
  int32_t width = 0, height = 0;
  ui::TPictureGrid grid;
  // The expected grey values come from the same picture loaded as a grid.
  ui::LoadBmpGreyGrid(kPictures + "bmp8.bmp", false, width, height, grid);
  ASSERT_GT(width, 20);
  // Fit to half the picture.
  const int16_t x2 = int16_t(width / 2 + 2), y2 = int16_t(height / 2 + 2);
  // The box of width / 2 + 2 by height / 2 + 2 fits the picture at half scale.
  ui::PreviewPicture(kPictures + "bmp8.bmp", 0, 0, 0, x2, y2);
  const int drawnColumns = width / 2 + 1;
  // Drawn row 0 is left at the marker, both at its start and halfway along.
  EXPECT_EQ(At(0, 0), kMarker);
  EXPECT_EQ(At(drawnColumns / 2, 0), kMarker);
  for (int j = 1; j < height / 2; ++j) {
    for (int k = 0; k < drawnColumns; ++k) {
      // Drawn row j takes grid row 2j and column k takes grid column 2k, clamped to the last
      // column; the grey is the value clamped to 0..255.
      const int16_t v = grid.At(std::min(2 * k, width - 1), 2 * j);
      ASSERT_EQ(At(k, j), Grey(std::clamp<int>(v, 0, 255))) << k << "," << j;
    }
    ASSERT_EQ(At(drawnColumns, j), kMarker);
  }
  Screen().px.assign(Screen().px.size(), kMarker);
  // Picture mode 3, and the framed call with mode 1, must both leave 1, 2 untouched.
  ui::PreviewPicture(kPictures + "bmp8.bmp", 3, 0, 0, x2, y2);
  ui::PreviewPictureFramed(kPictures + "bmp8.bmp", 1, 0, 0, x2, y2);  // not a GIF
  EXPECT_EQ(At(1, 2), kMarker);
}

TEST_F(ReliefPreviews, WorkFolderStaysByteIdentical) {
  // Static, so the hook lambdas below reach it without capturing anything.
  static std::vector<std::string> handed;
  handed.clear();
  const std::vector<uint8_t> relief = Vrl(9, 8, 0, 71, [](int r, int c) { return int16_t(r * 8 + c); });
  static std::vector<uint8_t> converted;
  converted = relief;
  // Work files of the same names a converter once used, and files of every kind.
  Write("RELAR1.BAK", {1, 2, 3});
  Write("RELARh.TMR", {4, 5});
  Write("RELAR0.TMR", relief);
  Write("p.VRL", relief);
  Write("p.VRS", Vrs(4, 3, 0, 1, 4));
  Write("p.RLF", Lang(5, 13, 0, 500, 16, [](int r, int c) { return int16_t(r + c); }));
  Write("p.VRP", {9, 9, 9});
  Write("p.TIF", {7, 7});
  Write("p.pcx", test_support::ReadFileBytes(kPictures + "pcx8.pcx"));
  Write("p.bmp", test_support::ReadFileBytes(kPictures + "bmp8.bmp"));
  Write("p.DAT", ui::EncodePictureArchive({{"A.GIF", test_support::ReadFileBytes(kPictures + "gif_grey.gif")}}));
  // Maps each file name in the work folder to its bytes, for a byte-by-byte comparison at the end.
  const auto snapshot = [&] {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(work_)) files[e.path().filename().string()] = test_support::ReadFileBytes(e.path());
    return files;
  };
  const auto before = snapshot();

  // Without the relief engine's conversions the two previews draw nothing.
  ui::PreviewPackedRelief("p.VRP", 0, 0, 100, 100);
  ui::PreviewTiff("p.TIF", 0, 0, 100, 100);
  EXPECT_EQ(At(1, 1), kMarker);

  // Records the source and target names and writes the prepared relief to the target.
  ui::ReliefPreviewHooks.unpackReliefFile = [](const std::string& from, const std::string& to) {
    handed.push_back(from), handed.push_back(to);
    Spill(to, converted);
  };
  ui::ReliefPreviewHooks.imageToRelief = [](const std::string& from, const std::string& to, int16_t mode,
                                            int16_t& status) {
    handed.push_back(from), handed.push_back(to);
    Spill(to, converted);
    // Reports the requested mode as status, except -3 for a source name containing "bad".
    status = from.find("bad") == std::string::npos ? mode : -3;
  };
  const std::function<void(int16_t, int16_t, int16_t, int16_t)> previews[] = {
      [](auto a, auto b, auto c, auto d) { ui::PreviewPackedRelief("p.VRP", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewTiff("p.TIF", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewPackedRelief("p.VRL", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewPackedRelief("p.VRS", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewPackedRelief("p.RLF", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewReliefFramed("RELAR0.TMR", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewPcxFramed("p.pcx", a, b, c, d); },
      [](auto a, auto b, auto c, auto d) { ui::PreviewPictureFramed("p.bmp", 0, a, b, c, d); },
  };
  // Each preview must draw at 302, 202; the index in the message names the failing entry.
  for (const auto& preview : previews) {
    Screen().px.assign(Screen().px.size(), kMarker);
    preview(300, 200, 400, 300);
    EXPECT_NE(At(302, 202), kMarker) << &preview - previews;
  }
  platform::Surface box(174, 130, 0xFFFFFF);
  platform::Canvas dc(box);
  ui::PreviewRlfFile(dc, 174, 130, "p.RLF");
  core::TBitmap whole;
  ui::TBannerColumns columns;
  ui::LoadPictureFromArchive("p.DAT", "A.GIF", whole, columns);
  EXPECT_TRUE(whole);

  // Only the .VRP and .TIF previews call a hook, one call each, so four names are recorded; the
  // other reliefs are read directly.
  ASSERT_EQ(handed.size(), 4u);
  for (size_t i : {1u, 3u}) {
    const fs::path scratch = fs::path(handed[i]).parent_path();
    // Each conversion target lies in a scratch folder other than the work folder, and that folder
    // is gone once the preview returns.
    EXPECT_NE(fs::absolute(scratch), fs::absolute(work_)) << handed[i];
    EXPECT_FALSE(fs::exists(scratch)) << "scratch folder left behind: " << scratch;
  }
  // The targets use the same file names as the work files written above, yet those files stay
  // unchanged.
  EXPECT_EQ(fs::path(handed[1]).filename(), "RELAR1.BAK");
  EXPECT_EQ(fs::path(handed[3]).filename(), "RELARh.TMR");

  // A conversion that reports a failure draws nothing.
  Write("bad.TIF", {1});
  Screen().px.assign(Screen().px.size(), kMarker);
  // Status -3 from the hook means nothing is drawn.
  ui::PreviewTiff("bad.TIF", 300, 200, 400, 300);
  EXPECT_EQ(At(302, 202), kMarker);
  // Removes the one file added after the snapshot, so the folder must match it exactly.
  fs::remove(work_ / "bad.TIF");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReliefPreviews, ArchivePicturesDecodeInMemory) {
  const std::vector<uint8_t> gif = test_support::ReadFileBytes(kPictures + "gif_grey.gif");
  const std::vector<uint8_t> bmp = test_support::ReadFileBytes(kPictures + "bmp8.bmp");
  // Three members in one archive; the text member holds bitmap bytes under a .TXT name.
  Write("pics.DAT", ui::EncodePictureArchive({{"LOGO.GIF", gif}, {"BILD.BMP", bmp}, {"NOTE.TXT", bmp}}));
  const struct {
    const char* member;
    uint8_t pictureMode;
    const std::vector<uint8_t>* source;  // null: nothing is loaded
  } cases[] = {
      {"logo.gif", 0, &gif}, {"BILD.BMP", 1, &bmp}, {"BILD.BMP", 0, nullptr},
      {"NOTE.TXT", 1, nullptr}, {"NONE.GIF", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    core::PictureMode = c.pictureMode;
    core::TBitmap whole;
    ui::TBannerColumns columns;
    ui::LoadPictureFromArchive("pics.DAT", c.member, whole, columns);
    if (!c.source) {
      EXPECT_FALSE(whole);
      EXPECT_TRUE(columns.empty());
      continue;
    }
    platform::Image image;
    // The expected pixels come from decoding the same bytes directly.
    ASSERT_EQ(platform::ReadImage(*c.source, image), platform::ImageError::None);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->width, image.width);
    ASSERT_EQ(whole->height, image.height);
    // One column bitmap per picture column plus a final empty entry; column x holds picture column
    // x at its own x = 0.
    ASSERT_EQ(columns.size(), size_t(image.width) + 1);
    EXPECT_FALSE(columns.back());
    for (int y = 0; y < image.height; y += 7)
      for (int x = 0; x < image.width; x += 5) {
        ASSERT_EQ(whole->At(x, y), image.PixelRgb(x, y)) << x << "," << y;
        ASSERT_EQ(columns[size_t(x)]->At(0, y), image.PixelRgb(x, y));
      }
  }
  // PictureMode is global state, so it is put back for the tests that follow.
  core::PictureMode = 0;
  // Only the archive itself is in the folder: the members were decoded from memory.
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);  // nothing extracted
}

}  // namespace
