// Relief scanning with a recording driver (grid sizes, the serpentine order
// in the scan file and the relief, the corners taught with turned axes, the
// limits form, Esc, the refusal of too large a grid, damaged scan files)
// and end to end on the simulated LANG MCG controller over a dome.
#include "machine/relief_scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "core/relief_header.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"
#include "mcg_peer.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/relief_header.hpp"

namespace {

namespace m = machine;

struct TProbe {
  float x, y, z;
};
std::vector<TProbe> probes;
std::vector<std::string> moves;
float (*travelAt)(float x, float y) = nullptr;

m::TMachineDriver Recording() {
  m::TMachineDriver d;
  d.open = [](m::TRec, const core::TToolRecord&, bool, bool) {};
  d.moveTo = [](m::TRec, bool, float x, float y, float z) {
    moves.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
  };
  d.probeAt = [](m::TRec, float x, float y, float z) {
    probes.push_back({x, y, z});
    return travelAt(x, y);
  };
  d.close = [](m::TRec, uint8_t) {};
  return d;
}

// What the user chooses in the menu, one entry a run; none left: closed.
std::deque<int16_t> choices;
TProbe taught{};
int escapeAfter = -1;  // the Esc confirmed after this many probes; -1 never

template <typename Bytes>
void WriteBytes(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::vector<float> ReadFloats(const std::string& path) {
  const std::string bytes = test_support::ReadFile(path);
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

class ReliefScan : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TProbeSettings settings{};

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    m::InstallMachineDriver(m::kLangMcg, Recording());
    probes.clear(), moves.clear(), choices.clear(), escapeAfter = -1;
    travelAt = [](float x, float y) { return 1 + x + 10 * y; };  // each point its own depth
    m::ReliefScanIo.menu = [](ui::TChoiceMenu& menu) {
      menu.selection = choices.empty() ? int16_t(0) : choices.front();
      if (!choices.empty()) choices.pop_front();
    };
    m::ReliefScanIo.teach = [](core::TMachineRecord&, float& x, float& y, float& z) {
      x = taught.x, y = taught.y, z = taught.z;
    };
    m::ReliefScanIo.escape = [] { return escapeAfter >= 0 && int(probes.size()) >= escapeAfter; };
    rec = core::DefaultMachineRecord();
    rec.MachineType = m::kLangMcg;
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.ParkX = 50, rec.ParkY = 60;
    settings.resolutionX = 1, settings.resolutionY = 1;
    settings.minTravel = 0.1f, settings.maxTravel = 1000;
  }
  void TearDown() override {
    m::ResetReliefScanState();
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
  void Limits(float x0, float y0, float x1, float y1) {
    settings.x0 = x0, settings.y0 = y0, settings.x1 = x1, settings.y1 = y1;
  }
  // The menu with the settings in block 16 and the given choices.
  void RunMenu(std::initializer_list<int16_t> chosen) {
    core::WriteParamBlock(m::kProbeBlock, &settings, int(sizeof settings));
    choices = chosen;
    m::RunReliefScanMenu(rec);
    core::ReadParamBlock(m::kProbeBlock, &settings, int(sizeof settings));
  }
  // A script that answers n message boxes.
  void Answering(int n) {
    std::string script;
    for (int i = 0; i < n; ++i) script += "answer ok\n";
    Start(script + "wait 100000000\n");
  }
  std::string Path(const std::string& name) const { return folder + name; }
  void WriteOldRelief() {
    WriteBytes(Path("RELAR0.TMR"),
                            relief_test::Int16Relief({2, 3, 0, 9}, [](int r, int k) { return int16_t(3 * r + k); }));
  }
  std::string Read(const std::string& name) const { return test_support::ReadFile(Path(name)); }
};

TEST_F(ReliefScan, GridSizesRoundTheSpanUpAndSortTheLimits) {
  const struct {
    float x0, x1, r;
    std::vector<float> xs;
  } cases[] = {
      {0, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {0, 10.5f, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {10, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {0, 0.3f, 0.1f, {0, 0.1f, 0.2f}},
      {3, 3, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + ".." + std::to_string(c.x1));
    probes.clear();
    Limits(c.x0, 5, c.x1, 6);
    settings.resolutionX = c.r;
    EXPECT_EQ(m::ScanAxisPointCount(c.x0, c.x1, c.r), int64_t(c.xs.size()));
    EXPECT_EQ(m::ScanProbeGrid(rec, settings), !c.xs.empty());
    ASSERT_EQ(probes.size(), c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_FLOAT_EQ(probes[i].x, c.xs[i]);
      EXPECT_FLOAT_EQ(probes[i].y, 5);
    }
  }
  for (const float r : {0.0f, -1.0f, NAN, INFINITY}) EXPECT_EQ(m::ScanAxisPointCount(0, 10, r), 0) << r;
}

// Three rows of four points: the file holds them in probing order, each row
// turning back; the relief holds them by position, row 1 from left to right.
TEST_F(ReliefScan, SerpentineFileOrderAndReliefRowsByPosition) {
  WriteOldRelief();
  const std::string old = Read("RELAR0.TMR");
  Limits(0, 0, 4, 3);
  RunMenu({4});
  const std::vector<std::pair<int, int>> order = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1},
                                                  {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  ASSERT_EQ(probes.size(), order.size());
  const std::vector<float> file = ReadFloats(m::ScanFilePath());
  ASSERT_EQ(file.size(), 15 + order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_FLOAT_EQ(probes[i].x, float(order[i].first)) << i;
    EXPECT_FLOAT_EQ(probes[i].y, float(order[i].second)) << i;
    EXPECT_FLOAT_EQ(file[15 + i], travelAt(float(order[i].first), float(order[i].second))) << i;
  }
  // The head at the end: grid size, smallest and largest depth.
  EXPECT_FLOAT_EQ(file[10], 4);
  EXPECT_FLOAT_EQ(file[11], 3);
  EXPECT_FLOAT_EQ(file[2], 0);   // z0: the taught corner lies above every point
  EXPECT_FLOAT_EQ(file[5], 24);  // z1: the depth of (3, 2)
  EXPECT_FLOAT_EQ(+settings.z1, 24);  // stored in block 16

  const std::string relief = Read("RELAR0.TMR");
  core::TReliefHeader h{};
  ASSERT_EQ(relief.size(), 128u + 3 * 4 * 2);
  std::memcpy(&h, relief.data(), 128);
  EXPECT_EQ(+h.Rows, 3);
  EXPECT_EQ(+h.Columns, 4);
  EXPECT_EQ(core::ReliefHeaderName(h), "RelTast");
  const float scale = h.ZScale, offset = h.ZOffset, ox = h.OriginX, oy = h.OriginY;
  EXPECT_FLOAT_EQ(scale, relief::ReliefZScaleForRange(24));
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 0);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      int16_t raw = 0;
      std::memcpy(&raw, relief.data() + 128 + 2 * (r * 4 + k), 2);
      // Row 0 is the top row: scan row 2.
      EXPECT_NEAR(offset + scale * raw, travelAt(float(k), float(2 - r)), scale) << r << " " << k;
    }
  EXPECT_EQ(Read("RELAR0.BAK"), old);  // the undo point
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReliefScan, TaughtCornersFollowTheAxisLetters) {
  const struct {
    const char* letters;
    int16_t entry;
    size_t x, y, z;  // where the taught values go
  } cases[] = {
      {"XYZA", 2, offsetof(m::TProbeSettings, x0), offsetof(m::TProbeSettings, y0), offsetof(m::TProbeSettings, z0)},
      {"xYZA", 2, offsetof(m::TProbeSettings, x1), offsetof(m::TProbeSettings, y0), offsetof(m::TProbeSettings, z0)},
      {"XyZA", 2, offsetof(m::TProbeSettings, x0), offsetof(m::TProbeSettings, y1), offsetof(m::TProbeSettings, z0)},
      {"XYZA", 3, offsetof(m::TProbeSettings, x1), offsetof(m::TProbeSettings, y1), offsetof(m::TProbeSettings, z1)},
      {"xyZA", 3, offsetof(m::TProbeSettings, x0), offsetof(m::TProbeSettings, y0), offsetof(m::TProbeSettings, z1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.letters) + " entry " + std::to_string(c.entry));
    std::memcpy(rec.AxisLetters, c.letters, 4);
    Limits(-1, -2, -3, -4);
    settings.z0 = -5, settings.z1 = -5;
    taught = {7, 8, 3};
    RunMenu({c.entry, 0});
    const auto field = [this](size_t at) {
      float v = 0;
      std::memcpy(&v, reinterpret_cast<const char*>(&settings) + at, sizeof v);
      return v;
    };
    const float x = field(c.x), y = field(c.y), z = field(c.z);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, 3);
    EXPECT_TRUE(probes.empty());
  }
}

TEST_F(ReliefScan, TheLimitsFormWidensTheTravelWindowAndKeepsACancel) {
  static uint8_t exitCode = 0, changed = 0;
  m::ReliefScanIo.form = [](const std::string& title, ui::TFormFields& f, uint8_t count) {
    EXPECT_EQ(title, "Tast-Grenzen");
    EXPECT_EQ(count, 8);
    EXPECT_EQ(f[4].label, "Tastaufl\xF6sung X [mm]");
    EXPECT_FLOAT_EQ(f[4].minimum, 0.01f);
    f[0].value = 2, f[6].value = 5, f[7].value = 4;
    f[ui::kFormRecords - 1].decimals = exitCode, f[ui::kFormRecords - 1].width = changed;
  };
  const struct {
    uint8_t exit, changed;
    float x0, maxTravel;
  } cases[] = {{8, 1, 2, 5.01f}, {3, 1, 0, 1000}, {8, 0, 0, 1000}};
  for (const auto& c : cases) {
    exitCode = c.exit, changed = c.changed;
    m::TProbeSettings s = settings;
    EXPECT_EQ(m::EditScanLimits(s), c.x0 == 2) << int(c.exit) << int(c.changed);
    EXPECT_FLOAT_EQ(+s.x0, c.x0);
    EXPECT_FLOAT_EQ(+s.maxTravel, c.maxTravel);
  }
}

// Esc after the fifth probe: nothing more is probed, the file holds the five
// depths under a head of the whole grid and their range, the probe goes to
// the park position, and the relief stays as it was.
TEST_F(ReliefScan, EscStopsTheScanWithACorrectHeadAndConvertsNothing) {
  WriteOldRelief();
  const std::string old = Read("RELAR0.TMR");
  Limits(0, 0, 4, 3);
  escapeAfter = 5;
  RunMenu({4});
  EXPECT_EQ(probes.size(), 5u);
  const std::vector<float> file = ReadFloats(m::ScanFilePath());
  ASSERT_EQ(file.size(), 20u);
  EXPECT_FLOAT_EQ(file[10], 4);
  EXPECT_FLOAT_EQ(file[11], 3);
  EXPECT_FLOAT_EQ(file[2], 0);
  EXPECT_FLOAT_EQ(file[5], travelAt(3, 1));  // the fifth point, (3, 1)
  EXPECT_FLOAT_EQ(file[19], travelAt(3, 1));
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), std::to_string(50.0f) + " " + std::to_string(60.0f) + " " + std::to_string(0.0f));
  EXPECT_EQ(Read("RELAR0.TMR"), old);
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));
}

TEST_F(ReliefScan, TooLargeAGridIsRefusedBeforeTheMachineMoves) {
  const struct {
    float x1, y1, r;
  } cases[] = {{1000, 1, 0.01f}, {1, 700, 0.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y1);
    Answering(1);
    boxes.clear(), moves.clear();
    std::filesystem::remove(m::ScanFilePath());
    Limits(0, 0, c.x1, c.y1);
    settings.resolutionX = c.r, settings.resolutionY = c.r;
    RunMenu({4});
    EXPECT_TRUE(probes.empty());
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(std::filesystem::exists(m::ScanFilePath()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Text 5416");
  }
}

// A scan file that cannot become a relief leaves the relief byte-identical.
TEST_F(ReliefScan, DamagedScanFilesLeaveTheReliefAlone) {
  m::TProbeSettings head{};
  head.x1 = 2, head.y1 = 2, head.resolutionX = 1, head.resolutionY = 1, head.columns = 2, head.rows = 2, head.z1 = 1;
  const auto fileOf = [](m::TProbeSettings s, size_t depths) {
    std::string b(reinterpret_cast<const char*>(&s), sizeof s);
    for (size_t i = 0; i < depths; ++i) {
      const float d = 0.5f;
      b.append(reinterpret_cast<const char*>(&d), 4);
    }
    return b;
  };
  auto with = [&](auto change) {
    m::TProbeSettings s = head;
    change(s);
    return fileOf(s, 4);
  };
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"short head", fileOf(head, 0).substr(0, 40)},
      {"no columns", with([](m::TProbeSettings& s) { s.columns = 0; })},
      {"too many columns", with([](m::TProbeSettings& s) { s.columns = 40000; })},
      {"too many rows", with([](m::TProbeSettings& s) { s.rows = 70000; })},
      {"spacing NaN", with([](m::TProbeSettings& s) { s.resolutionY = NAN; })},
      {"depth infinite", with([](m::TProbeSettings& s) { s.z1 = INFINITY; })},
      {"a row short", fileOf(head, 2)},
  };
  for (const auto& c : refused) {
    WriteOldRelief();
    const std::string old = Read("RELAR0.TMR");
    WriteBytes(m::ScanFilePath(), c.bytes);
    Answering(1);
    boxes.clear();
    EXPECT_FALSE(m::ConvertScanToRelief()) << c.what;
    EXPECT_EQ(Read("RELAR0.TMR"), old) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0], "Text 5417");
  }
}

// The whole road on the simulated controller: the probe measures a dome,
// and every relief cell holds the dome's depth at its probed point.
TEST_F(ReliefScan, ScansADomeOnTheSimulatedController) {
  m::ResetMachineDriverState();
  m::ResetReliefScanState();
  m::ReliefScanIo.menu = [](ui::TChoiceMenu& menu) {
    menu.selection = choices.empty() ? int16_t(0) : choices.front();
    if (!choices.empty()) choices.pop_front();
  };
  machine_test::McgPeer mcg{0.001f, 0.001f, 0.001f};
  core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  mcg.ConnectAsPort1(folder, rec);
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  rec.ParkX = 1, rec.ParkY = 1, rec.ParkZ = 0;
  mcg.AddDome(2, 0.5f, 6, 2);
  WriteOldRelief();
  const std::string old = Read("RELAR0.TMR");
  Limits(0, 0, 5, 4);
  settings.resolutionX = 1.25f, settings.resolutionY = 1;
  RunMenu({4});
  mcg.Sync();
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
  size_t runs = 0;
  for (const auto& f : mcg.Frames()) runs += f.cmd == '7';
  EXPECT_EQ(runs, 16u);  // one measuring run a point
  const std::string relief = Read("RELAR0.TMR");
  core::TReliefHeader h{};
  ASSERT_GE(relief.size(), 128u);
  std::memcpy(&h, relief.data(), 128);
  const int rows = h.Rows, columns = h.Columns;
  ASSERT_EQ(rows, 4);
  ASSERT_EQ(columns, 4);
  ASSERT_EQ(relief.size(), 128u + size_t(rows * columns) * 2);
  const float scale = h.ZScale, offset = h.ZOffset, sx = h.StepX, sy = h.StepY;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) {
      int16_t raw = 0;
      std::memcpy(&raw, relief.data() + 128 + 2 * (r * columns + k), 2);
      const float x = k * sx, y = float(rows - 1 - r) * sy;
      EXPECT_NEAR(offset + scale * raw, mcg.SurfaceAt(x, y), 0.001f + scale) << x << " " << y;
    }
  EXPECT_EQ(Read("RELAR0.BAK"), old);  // the undo point
  EXPECT_NEAR(mcg.PosMm(0), 1, 0.001);  // parked
  EXPECT_NEAR(mcg.PosMm(1), 1, 0.001);
  mcg.pty.Attach();
}

}  // namespace
