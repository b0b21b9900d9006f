// The probing primitives (axis mapping, start-height tracking) and the
// tool-length check before probing.
#include "machine/probing.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/param_store.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;

class Probing : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  void SetUp() override {
    MachineFixture::SetUp();
    m::ResetMachineDriverState();
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    rec.MachineType = m::kLangMcg;
    rec.CurrentFixture = 1;
    rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
    rec.SpindleTool = 1;
    rec.ToolPlaces[0].ToolLengthOffset = 0;
  }
  void TearDown() override {
    m::ResetMachineDriverState();
    MachineFixture::TearDown();
  }
};

TEST_F(Probing, WorkpiecePointsMapToMachineAxes) {
  struct Case {
    const char* letters;
    float fx, fy, fz, tool;
    float x, y, z;
    float wantX, wantY, wantZ;
  };
  const std::vector<Case> cases = {
      {"YxZ", 100, 50, 5, 30, 10, 20, 1, 120, 40, -24},
      {"yXZ", 0, 0, 0, 0, 1, 2, 3, -2, 1, 3},
      {"XYZ", 0, 0, 0, 0, 1, 2, 3, 1, 2, 3},
      {"xyz", 0, 0, 0, 0, 1, 2, 3, -1, -2, -3},
      {"?YZ", 0, 0, 0, 0, 1, 2, 3, 1, 2, 3},  // an unknown letter keeps its coordinate
  };
  for (const Case& c : cases) {
    std::memcpy(rec.AxisLetters, c.letters, 3);
    rec.Fixtures[0].X = c.fx, rec.Fixtures[0].Y = c.fy, rec.Fixtures[0].Z = c.fz;
    rec.ToolPlaces[0].ToolLengthOffset = c.tool;
    float x = c.x, y = c.y, z = c.z;
    m::MapToMachineAxes(rec, x, y, z);
    EXPECT_FLOAT_EQ(x, c.wantX) << c.letters;
    EXPECT_FLOAT_EQ(y, c.wantY) << c.letters;
    EXPECT_FLOAT_EQ(z, c.wantZ) << c.letters;
  }
  std::memcpy(rec.AxisLetters, "xyz", 3);
  m::StoreLastProbeXY(rec, 10, 20);
  const float lastX = rec.LastX, lastY = rec.LastY;
  EXPECT_FLOAT_EQ(lastX, -10);
  EXPECT_FLOAT_EQ(lastY, -20);
}

TEST_F(Probing, StartHeightFollowsTheTravelWindow) {
  m::TProbeSettings s{};
  s.minTravel = 3, s.maxTravel = 10;
  struct Case {
    float travel, startMoves;
  };
  for (const Case& c : std::vector<Case>{{1, -2}, {12, 2}, {5, 0}, {3, 0}, {10, 0}}) {
    m::TStartHeight h{4, 4};
    const float depth = m::TrackStartHeight(h, c.travel, s);
    EXPECT_FLOAT_EQ(h.start - 4, c.startMoves) << c.travel;  // Z counts down: -2 starts higher
    EXPECT_FLOAT_EQ(depth, c.travel) << c.travel;
  }
  const float z0 = s.z0, z1 = s.z1;
  EXPECT_FLOAT_EQ(z0, 0) << "the values held before take part";
  EXPECT_FLOAT_EQ(z1, 12);
  // A second reading from the raised start: its depth is below the first start.
  m::TStartHeight h{4, 4};
  m::TrackStartHeight(h, 1, s);
  EXPECT_FLOAT_EQ(m::TrackStartHeight(h, 5, s), 3);
}

TEST_F(Probing, OnlyALangMcgMachineProbes) {
  EXPECT_TRUE(m::IsProbeMachine(rec));
  rec.MachineType = m::kDinIso;
  EXPECT_FALSE(m::IsProbeMachine(rec));
  m::OpenProbeMachine(rec);  // nothing for another machine
  EXPECT_EQ(m::MachineErrorCode, 0);
}

TEST_F(Probing, TeachCancelledKeepsThePoint) {
  float x = 1, y = 2, z = 3;
  Start("answer yes\nwait 100\nkey Escape\n");  // Esc, and yes to the question whether to leave
  m::TeachProbePosition(rec, x, y, z);
  EXPECT_TRUE(x == 1 && y == 2 && z == 3);
}

TEST_F(Probing, ToolLengthIsCheckedBeforeProbing) {
  struct Case {
    uint8_t method;
    float reference, offset;
    const char* script;
    size_t boxes;
    uint16_t error;
  };
  const std::vector<Case> cases = {
      {3, 10, 50, "wait 100000000\n", 0, 0},
      {1, 100, 50, "answer no\nwait 100000000\n", 1, 0},
      {1, 50, 50, "answer ok\nwait 100000000\n", 1, m::kErrToolLengthCheck},
      {2, 40, 50, "answer ok\nwait 100000000\n", 1, m::kErrToolLengthCheck},
  };
  m::TMachineJob job;
  core::TToolRecord t{};
  t.ToolNumber = 7;
  job.tools.assign(1, t);
  rec.CurrentToolNumber = 2, rec.SpindleTool = 4;
  for (const Case& c : cases) {
    Start(c.script);
    boxes.clear();
    m::MachineErrorCode = 0;
    rec.ToolLengthMethod = c.method, rec.ReferenceLength = c.reference, rec.ToolPlaces[1].ToolLengthOffset = c.offset;
    m::CheckToolLengthBeforeProbing(job, rec, false);
    ASSERT_EQ(boxes.size(), c.boxes) << c.reference;
    EXPECT_EQ(m::MachineErrorCode, c.error) << c.reference;
    if (c.boxes == 1 && c.error == 0) {
      EXPECT_NE(boxes[0].find("Text 1789 4"), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find("Text 1790 7"), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find("2 !"), std::string::npos) << boxes[0];
    }
    if (c.error != 0) {
      EXPECT_NE(boxes[0].find("Text 1242"), std::string::npos);
    }
  }
}

}  // namespace
