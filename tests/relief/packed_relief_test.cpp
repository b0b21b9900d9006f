#include "relief/packed_relief.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "relief/hooks.hpp"
#include "relief/picture_fixture.hpp"
#include "ui/relief_previews.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::ReadRelief;
using relief_test::THead;
using relief_test::TReliefFile;
using Bytes = std::vector<uint8_t>;

class PackedRelief : public relief_test::PictureFixture {};

Bytes Coded(const std::vector<int16_t>& row) {
  Bytes out;
  relief::PackReliefRow(row, out);
  return out;
}

TEST_F(PackedRelief, RowCodes) {
  const struct {
    const char* what;
    std::vector<int16_t> row;
    Bytes codes;
  } cases[] = {
      {"three equal, then +2", {10, 10, 10, 10, 12}, {0, 10, 0, 130, 64, 2}},
      {"127 is a difference", {0, 127}, {0, 0, 0, 64, 127}},
      {"-127 is a difference", {0, -127}, {0, 0, 0, 64, 0x81}},
      {"128 is a cell", {0, 128}, {0, 0, 0, 63, 128, 0}},
      {"-128 is a cell", {0, -128}, {0, 0, 0, 63, 0x80, 0xFF}},
      {"a difference run gives back the first of two equal cells", {0, 1, 2, 2, 2, 5},
       {0, 0, 0, 65, 1, 1, 129, 64, 3}},
      {"64 cells a run at most", std::vector<int16_t>(66, 7), {0, 7, 0, 191, 128}},
      {"one cell", {-2}, {0, 0xFE, 0xFF}},
  };
  for (const auto& c : cases) EXPECT_EQ(Coded(c.row), c.codes) << c.what;
}

TEST_F(PackedRelief, FilesPackAsDocumented) {
  Begin("wait 100000\n");
  // A constant relief: the head, one coded row, then 11 for each equal row.
  Write("c.TMR", Int16Relief({3, 130, 0, 0, 0.5f, 0.25f, 0.01f, 0, 2.5f}, [](int, int) { return int16_t(300); }));
  ASSERT_TRUE(relief::PackReliefFile("c.TMR", Path("c.VRP")));
  Bytes head = {1, 2, 0, 3, 3, 0, 4, 130, 0, 6, 0, 0};
  const auto f32 = [&](uint8_t tag, float v) {
    head.push_back(tag);
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    head.insert(head.end(), b, b + 4);
  };
  f32(7, 0.5f), f32(8, 0.25f), f32(9, 0.01f), f32(11, 2.5f);
  head.push_back(60);
  Bytes want = head;
  want.insert(want.end(), {0, 44, 1, 191, 191, 128, 11, 11});
  EXPECT_EQ(Read("c.VRP"), want);

  // A row whose codes would be longer than the row itself is stored raw.
  Write("r.TMR", Int16Relief({1, 4, -1000, 1000, 1, 1, 0.01f}, [](int, int k) { return int16_t(k % 2 ? 1000 : -1000); }));
  ASSERT_TRUE(relief::PackReliefFile("r.TMR", Path("r.VRP")));
  const Bytes packed = Read("r.VRP");
  const Bytes raw = {10, 0x18, 0xFC, 0xE8, 0x03, 0x18, 0xFC, 0xE8, 0x03};
  ASSERT_GE(packed.size(), raw.size());
  EXPECT_EQ(Bytes(packed.end() - long(raw.size()), packed.end()), raw);
}

TEST_F(PackedRelief, RandomReliefsComeBackCellForCell) {
  Begin("wait 100000\n");
  std::mt19937 random(7);
  for (const int columns : {1, 2, 63, 64, 65, 129, 1000, 32768}) {
    const int rows = columns > 1000 ? 3 : 9;
    std::vector<int16_t> cells(size_t(rows) * columns);
    int16_t v = 0;
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < columns; ++k) {
        // Walks of small steps, flat stretches, jumps, and a repeated row.
        const uint32_t kind = random() % 10;
        v = kind < 4 ? int16_t(v + int(random() % 255) - 127) : kind < 7 ? v : int16_t(random());
        cells[size_t(r) * columns + size_t(k)] = r == 4 ? cells[size_t(3) * columns + size_t(k)] : v;
      }
    THead h{uint16_t(rows), uint16_t(columns), -32000, 32000, 0.1f, 0.2f, 0.001f, -5, 7, 1.5f};
    Bytes file = Int16Relief(h, [&](int r, int k) { return cells[size_t(r) * columns + size_t(k)]; });
    file[55] = 3, file[56] = 'P', file[57] = 'C', file[58] = 'X';  // short name
    Write("in.TMR", file);
    ASSERT_TRUE(relief::PackReliefFile("in.TMR", Path("in.VRP"))) << columns;
    ASSERT_TRUE(relief::UnpackReliefFile(Path("in.VRP"), "out.TMR")) << columns;
    const TReliefFile in = ReadRelief(Path("in.TMR")), out = ReadRelief(Path("out.TMR"));
    ASSERT_TRUE(out.Valid()) << columns;
    EXPECT_EQ(out.cells, in.cells) << columns;
    // Every stored field comes back; ZMin, ZMax and the reserved bytes are not stored.
    EXPECT_EQ(std::memcmp(&out.head, &in.head, 34), 0) << columns;
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&out.head) + 55,
                          reinterpret_cast<const uint8_t*>(&in.head) + 55, 73), 0)
        << columns;
  }
}

TEST_F(PackedRelief, DamagedStreams) {
  // Head of a 2 x 3 relief; RawMax below 0 without RawMin: the range is taken from the cells.
  const Bytes head = {3, 2, 0, 4, 3, 0, 6, 0xFB, 0xFF, 60};
  const auto stream = [&](const Bytes& rows) {
    Bytes b = head;
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
  };
  const struct {
    const char* what;
    Bytes file;
    std::vector<std::string> messages;
    int rows;
    std::vector<int16_t> cells;
  } cases[] = {
      {"codes 192 and more change nothing",
       stream({0, 5, 0, 200, 129, 255, 0, 9, 0, 64, 0xFE, 63, 1, 0}), {"Text 697 - Text 58"}, 2, {5, 5, 5, 9, 7, 1}},
      {"an incomplete row", stream({0, 5, 0, 129, 0, 9, 0, 0, 1, 0, 129}),
       {"Text 697 - Text 58", "Fehler!"}, 1, {5, 5, 5}},
      {"cut inside the last row", stream({0, 5, 0, 129, 10, 1, 0, 2}), {"Text 697 - Text 58", "Fehler!"}, 1,
       {5, 5, 5}},
      {"an equal row", stream({0, 2, 0, 65, 1, 1, 11}), {"Text 697 - Text 58"}, 2, {2, 3, 4, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    Begin("answer ok\nanswer ok\n");
    Write("d.VRP", c.file);
    std::filesystem::remove(Path("d.TMR"));
    EXPECT_TRUE(relief::UnpackReliefFile(Path("d.VRP"), "d.TMR")) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
    const TReliefFile r = ReadRelief(Path("d.TMR"));
    EXPECT_EQ(+r.head.Rows, c.rows) << c.what;
    EXPECT_EQ(r.cells, c.cells) << c.what;  // the file holds what its head promises
    EXPECT_EQ(+r.head.RawMin, *std::min_element(c.cells.begin(), c.cells.end())) << c.what;
    EXPECT_EQ(+r.head.RawMax, *std::max_element(c.cells.begin(), c.cells.end())) << c.what;
  }
  // Sizes beyond the largest relief are refused.
  Begin("answer ok\n");
  Write("big.VRP", Bytes{3, 1, 0, 4, 1, 0x80, 60, 0, 0, 0});
  EXPECT_FALSE(relief::UnpackReliefFile(Path("big.VRP"), "big.TMR"));
  EXPECT_FALSE(std::filesystem::exists(Path("big.TMR")));
}

// The file dialog's previews of packed reliefs and TIFF pictures draw
// through the relief engine's conversions and leave the work files alone.
TEST_F(PackedRelief, FileDialogPreviewsConvertThroughTheEngine) {
  Begin("wait 100000\n");
  relief::InstallHooks();
  Write("RELAR0.TMR", Int16Relief({40, 60, 0, 99, 1, 1, 0.01f}, [](int r, int k) { return int16_t((r + k) % 100); }));
  ASSERT_TRUE(relief::PackReliefFile("RELAR0.TMR", Path("p.VRP")));
  const std::vector<uint8_t> work = Read("RELAR0.TMR");
  platform::Surface& screen = core::DrawDC->Target();
  const uint32_t marker = 0x123456;
  for (const std::string& name : {Path("p.VRP"), relief_test::kPictures + "tiff8_lzw.tif"}) {
    screen.px.assign(screen.px.size(), marker);
    if (name.ends_with(".VRP")) ui::PreviewPackedRelief(name, 300, 200, 400, 300);
    else ui::PreviewTiff(name, 300, 200, 400, 300);
    EXPECT_NE(screen.Row(210)[310], marker) << name;
  }
  EXPECT_EQ(Read("RELAR0.TMR"), work);
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));
  ui::ReliefPreviewHooks = {};
}

}  // namespace
