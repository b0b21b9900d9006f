// Teach-in with a recording driver and a scripted jog panel: the points
// relative to the fixture in use and turned by the axis letters, repeated
// positions, the layer file extended and counted, the park question, the
// machine types refused, and the layer file missing, unwritable or failing
// while the points are written.
#include "machine/teach_in.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "drawing/layers.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;

// One position the scripted panel hands back through its x, y and z outputs, in machine
// coordinates before the fixture is taken off.
struct TPoint {
  float x, y, z;
};
std::deque<TPoint> positions;  // each panel accepts the next; none left: cancelled
// Every moveTo of the recording driver as "x y z" with each value cut to an int, so 300.0 becomes
// "300"; the park test compares the whole list.
std::vector<std::string> moves;
// Counts every panel call, including the last one that finds no position and cancels, so three
// positions give four calls.
int panels = 0;
bool withZ = true;
// Both the form's answer and the layer whose file Layer reads back and SetUp removes.
int16_t chosenLayer = 3;

// Cancels by setting core::IoErrorCode to 1 and leaving x, y and z untouched; otherwise it takes
// the front position and drops it from the queue.
void Panel(std::string_view, std::string_view, float& x, float& y, float& z, float&, core::TMachineRecord&, uint8_t,
           uint8_t) {
  ++panels;
  if (positions.empty()) {
    core::IoErrorCode = 1;
    return;
  }
  x = positions.front().x, y = positions.front().y, z = positions.front().z;
  positions.pop_front();
}

// Only moveTo records anything; open and close accept their calls and do nothing.
m::TMachineDriver Recording() {
  m::TMachineDriver d;
  d.open = [](m::TRec, const core::TToolRecord&, bool, bool) {};
  d.moveTo = [](m::TRec, bool, float x, float y, float z) {
    moves.push_back(std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(z)));
  };
  d.close = [](m::TRec, uint8_t) {};
  return d;
}

// The globals above live at namespace scope and outlive each test, so SetUp has to reset every one
// of them.
class TeachIn : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TMachineJob job;

  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    m::InstallMachineDriver(m::kLangMcg, Recording());
    positions.clear(), moves.clear(), panels = 0, withZ = true, chosenLayer = 3;
    m::TeachInIo.panel = Panel;
    m::TeachInIo.form = [](int16_t& layer, bool& z) {
      layer = chosenLayer, z = withZ;
      return true;
    };
    // The record is LANG MCG on fixture 3, whose offset sits at index 2 (10, 20, 0). A panel
    // position of 15, 20 is taught as 5, 0.
    rec = core::DefaultMachineRecord();
    rec.MachineType = m::kLangMcg;
    std::memcpy(rec.AxisLetters, "XYZA", 4);
    rec.CurrentFixture = 3;
    rec.Fixtures[2].X = 10, rec.Fixtures[2].Y = 20, rec.Fixtures[2].Z = 0;
    rec.LastX = 1, rec.LastY = 2;
    rec.ParkX = 300, rec.ParkY = 200, rec.ParkZ = 4;
    // Each test starts without a layer file unless it writes one itself; an existing file would be
    // extended, not replaced.
    std::filesystem::remove(drawing::LayerFileName(chosenLayer));
  }
  void TearDown() override {
    m::ResetTeachInState();
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
  // The default "answer no" answers the park question. boxes is cleared first, so only messages
  // from this run are checked.
  void Teach(const std::string& answers = "answer no\n") {
    Start(answers + "wait 100000000\n");
    boxes.clear();
    m::TeachInPoints(rec, job);
  }
  // Reads whole records until a read comes up short, so a trailing partial record is dropped.
  static std::vector<core::TPathRecord> Layer() {
    std::ifstream in(drawing::LayerFileName(chosenLayer), std::ios::binary);
    std::vector<core::TPathRecord> out;
    core::TPathRecord r{};
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) out.push_back(r);
    return out;
  }
  static void ExpectRecord(const core::TPathRecord& r, uint8_t kind, float x, float y, float z) {
    const core::TPathRecord c = r;
    EXPECT_EQ(c.kind, kind);
    EXPECT_FLOAT_EQ(c.x, x);
    EXPECT_FLOAT_EQ(c.y, y);
    EXPECT_FLOAT_EQ(c.z, z);
  }
};

// A lowercase axis letter turns that axis over: 15 - 10 gives 5 with "XYZA" and -5 with "xYZA".
// One taught point gives two records, the first at z 0 and the second at the taught z of 5.
TEST_F(TeachIn, PointsAreRelativeToTheFixtureAndTurnedByTheAxisLetters) {
  const struct {
    const char* letters;
    float dx;
  } cases[] = {{"XYZA", 5}, {"xYZA", -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    // Without this the second case would extend the first case's layer, and the file would hold
    // four records.
    std::filesystem::remove(drawing::LayerFileName(chosenLayer));
    std::memcpy(rec.AxisLetters, c.letters, 4);
    positions = {{15, 20, 5}};
    Teach();
    const auto layer = Layer();
    ASSERT_EQ(layer.size(), 2u);  // a missing layer file is made
    ExpectRecord(layer[0], 11, c.dx, 0, 0);
    ExpectRecord(layer[1], 12, c.dx, 0, 5);
  }
}

// The second 15, 20 is dropped, so two points give four records. With Z off, the second record of
// each pair has kind 10 and z 0.
TEST_F(TeachIn, ARepeatedPositionIsStoredOnceAndWithoutZTheSecondRecordIsALine) {
  withZ = false;
  positions = {{15, 20, 5}, {15, 20, 5}, {16, 20, 5}};
  Teach();
  EXPECT_EQ(panels, 4);
  const auto layer = Layer();
  ASSERT_EQ(layer.size(), 4u);
  ExpectRecord(layer[1], 10, 5, 0, 0);
  ExpectRecord(layer[3], 10, 6, 0, 0);
}

// The three old records stay byte for byte, the new pair follows them at indexes 3 and 4, and the
// layer's count goes from 3 to 5.
TEST_F(TeachIn, PointsFollowTheLayersRecordsAndTheCountFollows) {
  const core::TPathRecord old[3] = {{1, 0, 0, 0}, {11, 7, 7, 0}, {10, 8, 8, 0}};
  std::ofstream(drawing::LayerFileName(chosenLayer), std::ios::binary)
      .write(reinterpret_cast<const char*>(old), sizeof old);
  positions = {{15, 20, 5}};
  Teach();
  const auto layer = Layer();
  ASSERT_EQ(layer.size(), 5u);
  EXPECT_EQ(std::memcmp(layer.data(), old, sizeof old), 0);
  ExpectRecord(layer[3], 11, 5, 0, 0);
  EXPECT_EQ(drawing::LayerRecordCounts[size_t(chosenLayer)], 5);
}

// With "no" the head only goes to the last point at z 0. With "yes" it then goes to park X, Y at z
// 0 and down to park Z 4, and LastX, LastY become 300, 200 both in rec and in the stored machine
// block.
TEST_F(TeachIn, TheParkQuestionMovesAndLeavesTheParkPositionAsTheLastKnown) {
  const struct {
    const char* answer;
    float lastX, lastY;
    std::vector<std::string> moves;
  } cases[] = {{"answer no\n", 15, 20, {"15 20 0"}}, {"answer yes\n", 300, 200, {"15 20 0", "300 200 0", "300 200 4"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    moves.clear();
    positions = {{15, 20, 5}};
    Teach(c.answer);
    EXPECT_EQ(moves, c.moves);
    const float lx = rec.LastX, ly = rec.LastY;
    EXPECT_EQ(lx, c.lastX);
    EXPECT_EQ(ly, c.lastY);
    core::TMachineRecord stored{};
    core::ReadParamBlock(core::kMachineBlock, &stored, int(sizeof stored));
    const float sx = stored.LastX;
    EXPECT_EQ(sx, c.lastX);
  }
}

// kLangMcg is not in the list. Each refusal shows one box, which "answer ok" closes, and never
// calls the panel.
TEST_F(TeachIn, OtherMachineTypesAreRefused) {
  for (uint8_t type : {0, 1, 3, 4, 8, 9}) {
    rec.MachineType = type;
    Teach("answer ok\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error MaschTyp!");
    EXPECT_EQ(panels, 0);
  }
}

// A directory at the file's path means the layer can be neither opened nor made. remove_all clears
// it so later tests are not affected.
TEST_F(TeachIn, ALayerThatCannotBeMadeTeachesNothing) {
  std::filesystem::create_directories(drawing::LayerFileName(chosenLayer));  // a folder in the file's place
  positions = {{15, 20, 5}};
  Teach("answer ok\n");
  EXPECT_EQ(panels, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 8");
  std::filesystem::remove_all(drawing::LayerFileName(chosenLayer));
}

// The fault is armed after the first panel call, so the write of the second point fails. The third
// position is never asked for, and the first point's two records stay in the file.
TEST_F(TeachIn, AWriteFailureStopsWithItsMessageAndKeepsTheEarlierPoints) {
  positions = {{15, 20, 5}, {16, 20, 5}, {17, 20, 5}};
  m::TeachInIo.panel = [](std::string_view c, std::string_view p, float& x, float& y, float& z, float& a,
                          core::TMachineRecord& r, uint8_t mode, uint8_t flags) {
    if (panels == 1) core::InjectFileFault(core::FaultPoint::Write, 28);  // the second point's write
    Panel(c, p, x, y, z, a, r, mode, flags);
  };
  Teach("answer ok\nanswer no\n");
  EXPECT_EQ(panels, 2);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Text 8");
  const auto layer = Layer();
  ASSERT_EQ(layer.size(), 2u);
  ExpectRecord(layer[0], 11, 5, 0, 0);
}

}  // namespace
