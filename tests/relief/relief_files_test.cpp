#include "relief/relief_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "core/app_shell.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"

namespace {

using core::TReliefHeader;
using relief_test::HeadBytes;
using relief_test::Int16Relief;
using relief_test::FloatRelief;
using relief_test::THead;

class ReliefFiles : public relief_test::ReliefFixture {};

TReliefHeader HeaderOf(const THead& h) {
  TReliefHeader header;
  const std::vector<uint8_t> b = HeadBytes(h);
  std::memcpy(&header, b.data(), sizeof header);
  return header;
}

// A relief written through the program's writer equals, byte for byte, the
// one Python's struct module makes from the documented layout; ImageMagick
// reads its cells back in the same places (row 0 at the top).
TEST_F(ReliefFiles, LayoutAgreesWithPythonStructAndImageMagick) {
  TReliefHeader h{};
  ASSERT_TRUE(relief::InitReliefHeader(h, 3, 5, -7, 900, 0.25f, 0.5f, 0.01f, 10.5f, -3.25f, 1.5f, "Probe"));
  {
    relief::TReliefFileWriter writer("probe.TMR");
    ASSERT_TRUE(writer.WriteHeader(h));
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 5; ++k) {
        const int16_t v = int16_t(r == 1 && k == 2 ? -32767 : 100 * r + k - 7);
        ASSERT_TRUE(writer.Write(&v, 2));
      }
    ASSERT_TRUE(writer.Commit());
  }
  const std::string script =
      "import struct,sys\n"
      "f32=lambda x: struct.unpack('<f',struct.pack('<f',x))[0]\n"
      "h=struct.pack('<BBHHhhffffffff9sI9s64s',2,0,3,5,-7,900,0.25,0.5,0.01,10.5,-3.25,1.5,"
      "f32(-7*f32(0.01)),f32(900*f32(0.01)),bytes(9),0,bytes(9),bytes([5])+b'Probe'+bytes(58))\n"
      "cells=[-32767 if (r==1 and k==2) else 100*r+k-7 for r in range(3) for k in range(5)]\n"
      "sys.stdout.buffer.write(h+struct.pack('<15h',*cells))\n";
  std::ofstream(Path("make.py")) << script;
  std::ofstream(Path("python.bin"), std::ios::binary) << relief_test::Run("/usr/bin/python3 '" + Path("make.py") + "'");
  EXPECT_EQ(Read("probe.TMR"), Read("python.bin"));
  EXPECT_EQ(Read("probe.TMR").size(), 128u + 3 * 5 * 2);

  // ImageMagick's unsigned view of the int16 cells: "x,y: (v)" per pixel.
  std::istringstream lines(
      relief_test::Run("convert -size 5x3+128 -depth 16 -endian LSB 'gray:" + Path("probe.TMR") + "' txt:-"));
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    int x = 0, y = 0;
    unsigned v = 0;
    if (std::sscanf(line.c_str(), "%d,%d: (%u", &x, &y, &v) != 3) continue;
    const int16_t expected = int16_t(y == 1 && x == 2 ? -32767 : 100 * y + x - 7);
    EXPECT_EQ(v, unsigned(uint16_t(expected))) << x << "," << y;
    ++seen;
  }
  EXPECT_EQ(seen, 15);
}

TEST_F(ReliefFiles, RepairAndCheckRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    THead in;
    float originX, originY, zOffset, stepX, zScale;
    uint8_t repairedRowType;
  };
  const Case cases[] = {
      {"x origin 12000 zeroes all three", {.originX = 12000, .originY = 5, .zOffset = 3, .zMax = 1}, 0, 0, 0, 1, 0.01f, 0},
      {"NaN origin counts as outside", {.originY = nan, .zOffset = 2, .zMax = 1}, 0, 0, 0, 1, 0.01f, 0},
      {"z offset above 5000", {.originX = 7, .zOffset = 5001, .zMax = 1}, 0, 0, 0, 1, 0.01f, 0},
      {"in range stays", {.originX = -9999, .originY = 10000, .zOffset = -5000, .zMax = 1}, -9999, 10000, -5000, 1, 0.01f, 0},
      {"zero steps become 1", {.stepX = 0, .stepY = 0, .zScale = 0, .zMax = 1}, 0, 0, 0, 1, 1, 0},
      {"NaN steps and z scale become 1", {.stepX = nan, .stepY = nan, .zScale = nan, .zMax = 1}, 0, 0, 0, 1, 1, 0},
      {"infinite steps and z scale become 1", {.stepX = inf, .stepY = -inf, .zScale = inf, .zMax = 1}, 0, 0, 0, 1,
       1, 0},
      {"negative steps and z scale become 1", {.stepX = -0.1f, .stepY = -0.1f, .zScale = -0.01f, .zMax = 1}, 0, 0, 0, 1,
       1, 0},
      {"empty int16 range: -1000..1000, row type 255", {}, 0, 0, 0, 1, 0.01f, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool check : {false, true}) {
      TReliefHeader h = HeaderOf(c.in);
      check ? relief::CheckReliefHeader(h) : relief::RepairReliefHeader(h);
      EXPECT_EQ(+h.OriginX, c.originX);
      EXPECT_EQ(+h.OriginY, c.originY);
      EXPECT_EQ(+h.ZOffset, c.zOffset);
      EXPECT_EQ(+h.StepX, c.stepX);
      EXPECT_EQ(+h.StepY, c.stepX);
      EXPECT_EQ(+h.ZScale, c.zScale);
      // Only the silent repair looks at the z range.
      EXPECT_EQ(+h.RowType, check ? 0 : c.repairedRowType);
      if (!check && c.repairedRowType == 255) {
        EXPECT_EQ(+h.ZMin, -1000.0f);
        EXPECT_EQ(+h.ZMax, 1000.0f);
      }
    }
  }

  // A flat float relief keeps its row type and gets a 0.01 mm span.
  TReliefHeader flat = HeaderOf({.zMin = 2.5f, .zMax = 2.5f, .fileKind = 10, .rowType = 10});
  relief::RepairReliefHeader(flat);
  EXPECT_EQ(+flat.RowType, 10);
  EXPECT_NEAR(+flat.ZMax - flat.ZMin, 0.01, 1e-5);

  // An inverted raw range: the whole range and one warning; an equal one is left.
  Start("answer ok\nwait 100000\n");
  TReliefHeader inverted = HeaderOf({.rawMin = 5, .rawMax = 4, .zMax = 1});
  const size_t before = Boxes();
  relief::CheckReliefHeader(inverted);
  EXPECT_EQ(+inverted.RawMin, -32767);
  EXPECT_EQ(+inverted.RawMax, 32767);
  EXPECT_EQ(+inverted.RowType, 255);
  EXPECT_EQ(Boxes(), before + 1);
  TReliefHeader equal = HeaderOf({.rawMin = 4, .rawMax = 4, .zMax = 1});
  relief::CheckReliefHeader(equal);
  EXPECT_EQ(+equal.RawMin, 4);
  EXPECT_EQ(Boxes(), before + 1);
}

// One size for every reader: 32768 columns load, 32769 are refused, and so
// is a file shorter than its head says; nothing is allocated for them.
// A stored head whose steps or z scale are NaN, infinite or negative reaches
// no sizing, drawing or operation as it is: the readers take such a value as
// a 0 (the head rules then repair it to 1, as a stored 0), and the cells
// stay as stored.
TEST_F(ReliefFiles, EveryReaderRepairsStepsThatAreNoPositiveNumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const auto cell = [](int r, int k) { return int16_t(100 * r + k); };
  std::vector<int16_t> cells;
  for (int r = 0; r < 20; ++r)
    for (int k = 0; k < 30; ++k) cells.push_back(cell(r, k));
  const THead heads[] = {
      {.rows = 20, .columns = 30, .rawMax = 1929, .stepX = nan, .stepY = -0.5f, .zScale = inf, .zMax = 1},
      {.rows = 20, .columns = 30, .rawMax = 1929, .stepX = -inf, .stepY = nan, .zScale = -1, .zMax = 1}};
  for (const THead& head : heads) {
    Write("bad.TMR", Int16Relief(head, cell));
    // (head, repaired): by the head rules, else as stored with the unusable values as 0.
    std::vector<std::pair<TReliefHeader, bool>> seen(2, {TReliefHeader{}, true});
    relief::ReadReliefFileHeader("bad.TMR", seen[0].first);
    relief::ReadRepairedReliefHeader("bad.TMR", seen[1].first);
    relief::TReliefChannel channel;
    ASSERT_TRUE(channel.Open("bad.TMR", core::kAccessRead));
    seen.push_back({TReliefHeader{}, false});
    ASSERT_TRUE(channel.ReadHeader(seen.back().first));
    channel.Close();
    const std::pair<void (*)(const std::string&, relief::TReliefGrid&), bool> loads[] = {
        {relief::LoadReliefGrid, false}, {relief::LoadInt16ReliefGrid, false}, {relief::ReadInt16ReliefGrid, false}};
    for (const auto& [load, repaired] : loads) {
      relief::TReliefGrid grid;
      load("bad.TMR", grid);
      EXPECT_EQ(grid.raw, cells);
      seen.push_back({grid.header, repaired});
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(i);
      const float want = seen[i].second ? 1.0f : 0.0f;
      EXPECT_EQ(+seen[i].first.StepX, want);
      EXPECT_EQ(+seen[i].first.StepY, want);
      EXPECT_EQ(+seen[i].first.ZScale, want);
    }
  }
}

TEST_F(ReliefFiles, ReadersRefuseTooWideAndTruncatedFiles) {
  const auto row = [](int, int k) { return int16_t(k % 1000); };
  Write("wide.TMR", Int16Relief({.rows = 1, .columns = 32768, .rawMax = 999, .zMax = 1}, row));
  Write("wider.TMR", Int16Relief({.rows = 1, .columns = 32769, .rawMax = 999, .zMax = 1}, row));
  std::vector<uint8_t> cut = Int16Relief({.rows = 4, .columns = 10, .rawMax = 9, .zMax = 1}, row);
  cut.pop_back(), cut.pop_back();  // (resize(size - 2) trips a false overflow warning of GCC 12 under the sanitizers)
  Write("cut.TMR", cut);

  relief::TReliefGrid grid;
  core::FileErrorState = 0;
  relief::LoadReliefGrid("wide.TMR", grid);
  EXPECT_EQ(core::FileErrorState, 0);
  ASSERT_EQ(grid.raw.size(), 32768u);
  EXPECT_EQ(grid.raw[32767], 32767 % 1000);

  for (const char* name : {"wider.TMR", "cut.TMR"}) {
    SCOPED_TRACE(name);
    relief::TReliefGrid refused;
    for (auto load : {relief::LoadReliefGrid, relief::LoadInt16ReliefGrid, relief::LoadRepairedFloatReliefGrid,
                      relief::LoadFloatReliefAsInt16Grid}) {
      core::FileErrorState = 0;
      load(name, refused);
      EXPECT_NE(core::FileErrorState, 0);
      EXPECT_FALSE(refused.HasCells());
    }
  }
  TReliefHeader h;
  core::FileErrorState = 0;
  relief::ReadRepairedReliefHeader("wider.TMR", h);
  EXPECT_EQ(core::FileErrorState, 1);
  core::FileErrorState = 0;
  relief::ReadRepairedReliefHeader("wide.TMR", h);
  EXPECT_EQ(core::FileErrorState, 0);
}

TEST_F(ReliefFiles, NewHeadsScalesAndExtents) {
  const std::pair<float, float> scales[] = {{3, 0.0001f}, {3.01f, 0.0002f}, {3000, 0.1f}, {6000, 0.2f}};
  for (auto [v, scale] : scales) EXPECT_FLOAT_EQ(relief::ReliefZScaleForRange(v), scale) << v;

  TReliefHeader h = HeaderOf({.rows = 9});
  EXPECT_FALSE(relief::InitReliefHeader(h, 10, 65535, 0, 1, 1, 1, 1, 0, 0, 0, "x"));
  EXPECT_EQ(+h.Rows, 9);  // untouched
  EXPECT_TRUE(relief::InitReliefHeader(h, 10, 32768, -3, 40, 1, 2, 0.5f, 0, 0, 7, std::string(80, 'n')));
  EXPECT_EQ(+h.FileKind, 2);
  EXPECT_EQ(+h.ZMin, -1.5f);  // raw range times z scale, without the z offset
  EXPECT_EQ(+h.ZMax, 20.0f);
  EXPECT_EQ(core::ReliefHeaderName(h).size(), 63u);

  // One cell: zero spans, widened to 0.5 mm (0.1 mm scaled) and marked invalid.
  const TReliefHeader one = HeaderOf({.rows = 1, .columns = 1, .rawMin = 3, .rawMax = 3, .originX = 2, .originY = 4});
  core::TBox3D box;
  relief::ReliefHeaderExtents(one, box);
  EXPECT_EQ(+box.min.kind, 0);
  EXPECT_NEAR(box.max.x - box.min.x, 0.5, 1e-5);
  EXPECT_NEAR(box.max.y - box.min.y, 0.5, 1e-5);
  EXPECT_NEAR(box.max.z - box.min.z, 0.005, 1e-5);
  relief::ScaledReliefHeaderExtents(one, box, false);
  EXPECT_EQ(+box.min.kind, 0);
  EXPECT_NEAR(box.max.x - box.min.x, 0.1, 1e-5);
  const TReliefHeader wide = HeaderOf({.rows = 11, .columns = 21, .rawMin = 0, .rawMax = 100, .zScale = 0.01f});
  relief::ReliefHeaderExtents(wide, box);
  EXPECT_EQ(+box.min.kind, 10);
  EXPECT_EQ(+box.max.x, 20.0f);
  EXPECT_EQ(+box.max.y, 10.0f);
}

// An empty relief over a box: a cell spans `factor` pixels of the view.
TEST_F(ReliefFiles, EmptyReliefFollowsTheView) {
  core::ViewWindow = {1, 0, 50, 400, 250};  // 400 x 200 pixels
  core::TBox3D box{{1, 10, 20, 0}, {5, 110, 60, 3}};  // 100 x 40 x 3 mm
  ASSERT_TRUE(relief::CreateEmptyRelief(box, 2.0f));
  TReliefHeader h;
  relief::ReadReliefWorkHeader(h);
  // x: 100 mm / 400 px x 2 = 0.5 mm; y: 40 / 200 x 2 = 0.4 mm; both take the larger.
  EXPECT_FLOAT_EQ(+h.StepX, 0.5f);
  EXPECT_FLOAT_EQ(+h.StepY, 0.5f);
  EXPECT_EQ(+h.Columns, 201);
  EXPECT_EQ(+h.Rows, 81);
  EXPECT_FLOAT_EQ(+h.ZScale, 0.0002f);  // for twice the 3 mm height
  EXPECT_EQ(+h.RawMax, 15000);
  EXPECT_EQ(+h.OriginX, 10.0f);
  EXPECT_EQ(core::ReliefHeaderName(h), "DEFREL");
  const std::vector<uint8_t> bytes = Read("RELAR0.TMR");
  ASSERT_EQ(bytes.size(), 128u + 201 * 81 * 2);
  EXPECT_TRUE(std::all_of(bytes.begin() + 128, bytes.end(), [](uint8_t b) { return b == 0; }));

  // Too many columns for the program: nothing written, the relief stays.
  core::ViewWindow = {1, 0, 0, 32000, 16000};
  EXPECT_FALSE(relief::CreateEmptyRelief(box, 0.5f));  // 64001 columns
  EXPECT_EQ(Read("RELAR0.TMR"), bytes);
}

// The backup, parking and undo of the work file.
TEST_F(ReliefFiles, BackupParkingAndUndo) {
  const auto cells = [](int r, int k) { return int16_t(r * 10 + k); };
  const std::vector<uint8_t> first = Int16Relief({.rows = 2, .columns = 3, .rawMax = 12, .zMax = 1}, cells);
  const std::vector<uint8_t> second = Int16Relief({.rows = 3, .columns = 2, .rawMax = 21, .zMax = 1}, cells);
  Write("RELAR0.TMR", first);
  relief::MoveReliefToBackup();
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.TMR")));
  EXPECT_EQ(Read("RELAR0.BAK"), first);
  Write("RELAR0.TMR", second);

  // A backup of only a head holds no relief: nothing is restored.
  Write("RELAR0.BAK", HeadBytes({}));
  relief::RestoreReliefFromBackup();
  EXPECT_EQ(Read("RELAR0.TMR"), second);
  Write("RELAR0.BAK", first);
  relief::RestoreReliefFromBackup();
  EXPECT_EQ(Read("RELAR0.TMR"), first);
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));

  relief::ParkReliefWorkFile();
  EXPECT_EQ(Read("RELAR00.BAK"), first);
  relief::UnparkReliefWorkFile();
  EXPECT_EQ(Read("RELAR0.TMR"), first);

  // The undo command asks, puts the backup back and redraws the relief view.
  static int redrawMode = -1;
  core::Hooks.RedrawCurrentView = [](const std::string&, uint8_t mode) { redrawMode = mode; };
  Start("answer yes\nanswer ok\nwait 100000\n");
  Write("RELAR0.BAK", second);
  relief::AskRestoreReliefBackup();
  EXPECT_EQ(Read("RELAR0.TMR"), second);
  EXPECT_EQ(redrawMode, 7);
  const size_t boxes = Boxes();
  relief::AskRestoreReliefBackup();  // no backup left: error box 42
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(Read("RELAR0.TMR"), second);

  // The true range, holes included.
  Write("holes.TMR", Int16Relief({.rows = 10, .columns = 10, .rawMin = 0, .rawMax = 1, .zMax = 1},
                                 [](int r, int k) { return int16_t(r == 1 && k == 1 ? -32767 : 50 + r + k); }));
  relief::RecomputeReliefMinMax("holes.TMR");
  TReliefHeader h;
  relief::ReadReliefFileHeader("holes.TMR", h);
  EXPECT_EQ(+h.RawMin, -32767);
  EXPECT_EQ(+h.RawMax, 68);
}

// Whether the cells with data hold more than one value: a picture of one
// grey does not, whatever range its head claims (a PCX reader gives every
// picture the range from 0 up); holes are no value.
TEST_F(ReliefFiles, TonesAreTheCellsOwnNotTheHeads) {
  const THead head{.rows = 3, .columns = 4, .rawMin = 0, .rawMax = 255, .zMax = 2.55f};
  const auto hole = [](int r, int k) { return r == 1 && k == 2; };
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    bool tones;
  } cases[] = {
      {"one grey under a wide range", Int16Relief(head, [](int, int) { return int16_t(128); }), false},
      {"all black", Int16Relief(head, [](int, int) { return int16_t(0); }), false},
      {"one grey and a hole", Int16Relief(head, [&](int r, int k) { return int16_t(hole(r, k) ? -32767 : 7); }),
       false},
      {"holes only", Int16Relief(head, [](int, int) { return int16_t(-32767); }), false},
      {"one cell apart, in the last row", Int16Relief(head, [](int r, int k) { return int16_t(r == 2 && k == 3); }),
       true},
      {"float: one height and a hole",
       FloatRelief(head, [&](int r, int k) { return hole(r, k) ? -9999.999f : 1.25f; }), false},
      {"float: two heights", FloatRelief(head, [](int r, int) { return r == 0 ? 0.5f : 1.25f; }), true},
      {"no cells", Int16Relief(THead{.rows = 0, .columns = 4}, [](int, int) { return int16_t(1); }), false},
  };
  for (const auto& c : cases) {
    Write("tones.TMR", c.file);
    EXPECT_EQ(relief::ReliefHasTones("tones.TMR"), c.tones) << c.what;
  }
  EXPECT_FALSE(relief::ReliefHasTones("missing.TMR"));
}

}  // namespace
