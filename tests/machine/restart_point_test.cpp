// Moving the restart point along a path of two tools: the moves that stay
// put at the ends, the step walk that stops at a tool's head, the contour
// search window, the travelled-length walk, one tool's section, cancel.
#include "machine/restart_point.hpp"

#include <cstring>
#include <fstream>

#include "machine_fixture.hpp"

namespace {

namespace m = machine;
using core::TPathRecord;

// Records 0-3 an object head, 4-11 tool 1 (kind 156 carries the plunge
// 0.5), its path 12-16; 17-20 the next head, 21-28 tool 2, its path 29-31.
std::vector<TPathRecord> TwoTools() {
  std::vector<TPathRecord> p;
  auto head = [&p](float plunge) {
    for (const uint8_t k : {1, 5, 6, 7}) p.push_back({k, 0, 0, 0});
    for (const uint8_t k : {150, 151, 152, 153, 154, 155, 156, 157}) p.push_back({k, 0, k == 156 ? plunge : 0, 0});
  };
  head(0.5f);
  for (const TPathRecord& r : {TPathRecord{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {11, 20, 0, 0}, {10, 30, 0, 0}})
    p.push_back(r);
  head(0.5f);
  for (const TPathRecord& r : {TPathRecord{11, 0, 20, 0}, {10, 50, 20, 0}, {10, 50, 40, 0}}) p.push_back(r);
  return p;
}

m::TMachineJob TwoToolJob() {
  m::TMachineJob job;
  job.tools.assign(m::kJobToolLimit, core::TToolRecord{});
  job.toolStats.assign(m::kJobToolLimit, m::TToolStatistics{});
  job.toolStats[0] = {4, 2, 0.2f};
  job.toolStats[1] = {21, 1, 0.2f};
  job.toolCount = 2;
  return job;
}

TEST(RestartPoint, MovesStayPutWhereThePathEnds) {
  const std::vector<TPathRecord> path = TwoTools();
  struct Case {
    const char* what;
    int32_t start;
    uint8_t code;
    float step;
    int32_t toolFirst;
    int32_t expected;
  };
  const Case cases[] = {
      {"+ Pos onto the next head", 16, m::kForwardOneRecord, 0, 12, 16},
      {"+ Pos on the last record", 31, m::kForwardOneRecord, 0, 29, 31},
      {"+ Pos onto a path record", 12, m::kForwardOneRecord, 0, 12, 13},
      {"- Pos onto the tool's head", 29, m::kBackOneRecord, 0, 29, 29},
      {"- mm beyond the start, first tool", 16, m::kBackByStep, 1000, 12, 12},
      {"- mm beyond the start, later tool", 31, m::kBackByStep, 1000, 29, 31},
      {"- mm by 15 over two lines", 14, m::kBackByStep, 15, 12, 12},
      {"- mm by 5", 14, m::kBackByStep, 5, 12, 13},
      {"+ mm beyond the end", 29, m::kForwardByStep, 1000, 29, 29},
      {"+ mm by 40", 29, m::kForwardByStep, 40, 29, 30},
      {"+ Kont to the next contour", 13, m::kForwardToContour, 0, 12, 15},
      {"- Kont to the previous contour", 16, m::kBackToContour, 0, 12, 15},
      {"- Kont into the head", 12, m::kBackToContour, 0, 12, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m::MovedRestartRecord(path, c.start, c.code, c.step, c.toolFirst), c.expected) << c.what;
}

TEST(RestartPoint, NextContourLooksAtMostFiveThousandRecordsAhead) {
  std::vector<TPathRecord> path(12, TPathRecord{150, 0, 0, 0});
  path.push_back({11, 0, 0, 0});
  for (int i = 0; i < 6000; ++i) path.push_back({10, float(i), 0, 0});
  EXPECT_EQ(m::MovedRestartRecord(path, 12, m::kForwardToContour, 0, 12), 12 + 5000);
  // Near the end of the file: the last record.
  EXPECT_EQ(m::MovedRestartRecord(path, 5000, m::kForwardToContour, 0, 12), int32_t(path.size()) - 1);
}

TEST(RestartPoint, ThePathLengthWalkAddsThePlunge) {
  const std::vector<TPathRecord> path = TwoTools();
  struct Case {
    float length;
    int32_t record, objects;
  };
  // Plunge 0.5 then 10 mm to record 13: 10.5.
  for (const Case& c : {Case{10.2f, 13, 1}, Case{10.5f, 13, 1}, Case{10.6f, 14, 1}, Case{21.0f, 16, 2},
                        Case{1e6f, 31, 3}}) {
    int32_t record = 0, objects = 0;
    m::RestartAtPathLength(path, c.length, record, objects);
    EXPECT_EQ(record, c.record) << c.length;
    EXPECT_EQ(objects, c.objects) << c.length;
  }
}

TEST(RestartPoint, ObjectsAndTheNearestPoint) {
  const std::vector<TPathRecord> path = TwoTools();
  EXPECT_EQ(m::CountRestartObjects(path, 13, 12), 1);
  EXPECT_EQ(m::CountRestartObjects(path, 15, 12), 2);
  EXPECT_EQ(m::CountRestartObjects(path, 10, 12), 1);
  int32_t record = 0, object = 0;
  ASSERT_TRUE(m::NearestPathPoint(path, 12, 17, 29, 1, 1, record, object));
  EXPECT_EQ(record, 16);
  EXPECT_EQ(object, 2);
  ASSERT_TRUE(m::NearestPathPoint(path, 12, 17, 29, 1, 0, record, object));
  EXPECT_EQ(record, 15) << "the start of its contour";
}

TEST(RestartPoint, OneToolRunsToTheNextSectionOrTheEnd) {
  m::TMachineJob job = TwoToolJob();
  m::RestartWithOneTool(job, 0);
  EXPECT_EQ(job.startTool, 1);
  EXPECT_EQ(job.startRecord, 12);
  EXPECT_EQ(job.endRecord, 21 - 5);
  m::RestartWithOneTool(job, 1);
  EXPECT_EQ(job.startTool, 2);
  EXPECT_EQ(job.startRecord, 29);
  EXPECT_EQ(job.endRecord, m::kJobToEnd);
}

TEST(RestartPoint, DepthPassesCountThePassDepthsAboveTheDeepest) {
  m::TMachineJob job = TwoToolJob();
  job.toolStats[0].deepestZ = 1.5f;
  struct Case {
    float depths[5];
    int16_t passes;
  };
  for (const Case& c : {Case{{0.5f, 1.0f, 1.5f, 2.0f, 0.0f}, 3}, Case{{0, 0, 0, 0, 0}, 1}, Case{{0.5f, 0.5f, 1.0f, 0, 0}, 3},
                        Case{{1.0f, 0.5f, 0, 0, 0}, 2}}) {
    std::memcpy(job.tools[0].StepDepths, c.depths, sizeof c.depths);
    EXPECT_EQ(m::CountDepthPasses(job, 1), c.passes) << c.depths[0] << " " << c.depths[1] << " " << c.depths[2];
  }
  EXPECT_EQ(m::CountDepthPasses(job, 9), 1);
}

class RestartDialog : public machine_test::MachineFixture {};

TEST_F(RestartDialog, CancelRestoresTheSavedStart) {
  const std::vector<TPathRecord> path = TwoTools();
  std::string bytes(path.size() * sizeof(TPathRecord), '\0');
  std::memcpy(bytes.data(), path.data(), bytes.size());
  std::ofstream(folder + "job.tmp", std::ios::binary) << bytes;
  m::TMachineJob job = TwoToolJob();
  job.pathFile = folder + "job.tmp";
  job.extents.min = {1, 0, 0, 0};
  job.extents.max = {5, 50, 40, 0};
  job.savedStartRecord = 13, job.savedStartTool = 1;
  job.startRecord = 30, job.startTool = 2, job.endRecord = 20;
  // "+ Pos" by key, then Esc and yes to the question.
  Start("text +\nkey Esc\nanswer yes\nwait 100000000\n");
  EXPECT_FALSE(m::RunRestartDialog(job));
  EXPECT_EQ(job.startRecord, 13);
  EXPECT_EQ(job.startTool, 1);
  EXPECT_EQ(job.endRecord, m::kJobToEnd);
}

}  // namespace
