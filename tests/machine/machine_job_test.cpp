// Loading tool-path files as machine jobs, on path files built here: tool
// tables and statistics, extents and status, the default tool written into
// a file without one, the restart start and the end of the tool table.
#include "machine/machine_job.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "drawing/lg1_objects.hpp"
#include "machine_fixture.hpp"

namespace {

using core::TPathRecord;
using machine_test::MachineFixture;
namespace m = machine;
using Records = std::vector<TPathRecord>;

// The head of one object: box, then the tool records 150-157.
Records ToolHead(float depth, float retract, float toolZ) {
  // Depth and retract land in the 156 record's second and third values, and the tool Z in the 157
  // record's fourth. The tests read the tool number from that Z's last two digits and take depth
  // plus retract as the top of the Z extent. The other records carry fixed values.
  return {{1, 0, 0, 0},      {5, 0, 0, 0},     {150, 2, 0.1f, 10},       {151, 0, 0, 0},
          {152, 0, 0, 0},    {153, 0, 0, 0},   {154, 2, 0.1f, 10},       {155, 0, 0, 0.8f},
          {156, 1, depth, retract}, {157, 10000, 0, toolZ}};
}
// Takes the left side by value and appends to that copy, so a chain like ToolHead(...) +
// Records{...} never changes the caller's vectors.
Records operator+(Records a, const Records& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The job file is just the in-memory layout of the TPathRecord array written byte for byte, so the
// size is always a whole multiple of sizeof(TPathRecord).
std::string Bytes(const Records& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TPathRecord));
}

class MachineJob : public MachineFixture {
 protected:
  // TRUV.TX0 holds 5500 numbered texts, so message boxes read "Text N" and tests can compare them
  // literally. The default script only waits, so a test that expects a question calls Start again
  // with its own answers.
  void SetUp() override {
    MachineFixture::SetUp();
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 5500);
    Start("wait 100000000\n");
    job.pathFile = folder + "JOB.TMP";
  }
  void TearDown() override {
    // The injected fault is cleared before freeing the job and tearing down the fixture, so a test
    // that stops early does not make the cleanup's own file work fail.
    core::InjectFileFault(core::FaultPoint::None, 0);
    m::FreeMachineJob(job);
    MachineFixture::TearDown();
  }
  // Truncates and rewrites the job file on every call, so each case in a loop starts from exactly
  // the records it passes.
  void Write(const Records& r) const { std::ofstream(job.pathFile, std::ios::binary) << Bytes(r); }
  // boxes is cleared between writing and loading, so only this load's messages are seen. A
  // retractOverride of 0 keeps each tool head's own retract.
  void Load(const Records& r, float retractOverride = 0) {
    Write(r);
    boxes.clear();
    m::LoadMachineJob(job, true, retractOverride);
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    // Sorted because directory order is unspecified; comparing the lists before and after a load
    // proves no temporary file was left beside the job file.
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  m::TMachineJob job;
};

TEST_F(MachineJob, AContourOfTwoLinesCountsItsPlungeAndItsLength) {
  // The contour starts at (0,0) and runs to (3,0) then (3,3), so its length is 3 + 3 = 6; adding
  // the plunge of depth 1 gives Value108 = 7. firstRecord 2 is the zero-based index of record 150,
  // just after the box records 1 and 5.
  Load(ToolHead(1.0f, 2.0f, 1) + Records{{11, 0, 0, 0}, {10, 3, 0, 0}, {10, 3, 3, 0}});
  EXPECT_EQ(job.status, m::kJobLoaded);
  ASSERT_EQ(job.toolCount, 1);
  EXPECT_FLOAT_EQ(+job.tools[0].Value108, 7.0f);
  EXPECT_EQ(job.toolStats[0].contourCount, 1);
  EXPECT_EQ(job.toolStats[0].firstRecord, 2);
  EXPECT_FLOAT_EQ(+job.tools[0].StepDepths[4], 1.0f);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MachineJob, ToolNumbersAndProbeLinesComeFromTheLastTwoDigits) {
  // Tool Z 9003 gives tool number 9003 % 100 = 3 and 8904 gives 4; exactly one of the two heads is
  // counted as a probe line.
  Load(ToolHead(1, 2, 9003) + Records{{11, 0, 0, 0}, {10, 3, 3, 0}} + ToolHead(1, 2, 8904) +
       Records{{11, 0, 0, 0}, {10, 3, 3, 0}});
  ASSERT_EQ(job.toolCount, 2);
  EXPECT_EQ(+job.tools[0].ToolNumber, 3);
  EXPECT_EQ(+job.tools[1].ToolNumber, 4);
  EXPECT_EQ(job.probeLineCount, 1);
}

TEST_F(MachineJob, ARetractOverrideReplacesEveryRetract) {
  const Records body{{11, 0, 0, 0}, {12, 3, 3, 0.5f}};
  // The heads ask for retracts 5 and 7, but the override of 1.0 replaces both.
  Load(ToolHead(1, 5, 1) + body + ToolHead(1, 7, 2) + body, 1.0f);
  ASSERT_EQ(job.toolCount, 2);
  EXPECT_EQ(+job.tools[0].RetractHeight, 1.0f);
  EXPECT_EQ(+job.tools[1].RetractHeight, 1.0f);
  EXPECT_FLOAT_EQ(+job.extents.max.z, 2.0f);  // depth 1 + retract 1
}

TEST_F(MachineJob, NoXYExtentIsAnEmptyJob) {
  // The file holds only a tool head and no path point, so there is no XY extent; the single box
  // (text 42) is confirmed by the script's "answer ok".
  Start("answer ok\n");
  Load(ToolHead(1, 2, 1));
  EXPECT_EQ(job.status, m::kJobEmpty);
  EXPECT_EQ(boxes, std::vector<std::string>{"Text 42"});
}

TEST_F(MachineJob, AFileWithoutToolsMayTakeTheDefaultToolIntoItsHead) {
  const Records old{{11, 0, 0, 0}, {10, 3, 0, 0}, {10, 3, 3, 0}};
  struct Case {
    const char* what;
    const char* script;
    bool writeFault;
    int16_t status;
    bool rewritten;
  };
  // Each row is one way through the default-tool question. "no" and Esc in the tool dialog leave
  // the file alone. The click at 600,15 accepts and rewrites the file. An injected write fault
  // turns the accepted rewrite into a reported failure: extra boxes, the file unchanged and the
  // status still "no tool".
  const Case cases[] = {
      {"no", "answer no\n", false, m::kJobNoTool, false},
      {"yes, then cancel", "answer yes\nidle\nkey Esc\n", false, m::kJobNoTool, false},
      {"yes, then OK", "answer yes\nidle\nclick 600 15\n", false, m::kJobLoaded, true},
      {"yes, OK, the write fails", "answer yes\nidle\nclick 600 15\nanswer ok\nanswer ok\nanswer ok\n", true, m::kJobNoTool, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.script);
    // Written again for every case because the "yes, then OK" case rewrites the file that the next
    // case would otherwise start from.
    Write(old);
    const std::vector<std::string> before = FolderEntries();
    std::vector<std::string>& shown = boxes;
    shown.clear();
    // The fault is on only for the load itself and is cleared straight after, so the checks below
    // can read the folder and the file normally.
    if (c.writeFault) core::InjectFileFault(core::FaultPoint::Write, EIO);
    m::LoadMachineJob(job, true, 0);
    core::InjectFileFault(core::FaultPoint::None, 0);
    EXPECT_EQ(job.status, c.status);
    ASSERT_FALSE(shown.empty());
    // The question box joins texts 841 and 1925 with CR LF.
    EXPECT_EQ(shown[0], "Text 841\r\nText 1925");
    EXPECT_EQ(shown.size() > 1, c.writeFault);  // the failed write is reported
    EXPECT_EQ(FolderEntries(), before);         // nothing left beside the job file
    Records expected = old;
    if (c.rewritten) {
      drawing::TObjectHeader head{};
      drawing::BuildObjectHeader(0, m::DefaultJobTool(), head, 0);
      // The rewritten file is the default tool's object header without its last record, then the
      // old records, then that last header record at the very end.
      expected = Records(head.begin(), head.end() - 1) + old + Records{head.back()};
      EXPECT_EQ(job.toolCount, 1);
      EXPECT_EQ(+job.tools[0].StepDepths[0], 1.0f);
    }
    EXPECT_EQ(test_support::ReadFile(job.pathFile), Bytes(expected));
    if (c.rewritten) {
      // A second load of the rewritten file needs no more answers from the script and still finds
      // one tool.
      m::LoadMachineJob(job, true, 0);  // the file now loads on its own
      EXPECT_EQ(job.status, m::kJobLoaded);
      EXPECT_EQ(job.toolCount, 1);
    }
  }
}

TEST_F(MachineJob, PrependingThatFailsLeavesTheFileAsItWas) {
  // A failure at either the write or the rename must leave the original bytes and the folder
  // listing as they were, with exactly one box reporting it.
  for (core::FaultPoint fault : {core::FaultPoint::Write, core::FaultPoint::Rename}) {
    SCOPED_TRACE(int(fault));
    const Records old = ToolHead(1, 2, 1) + Records{{11, 0, 0, 0}, {10, 3, 0, 0}};
    Start("answer ok\nanswer ok\nanswer ok\n");
    Write(old);
    boxes.clear();
    const std::vector<std::string> before = FolderEntries();
    // PrependDefaultTool takes the tool to write from job.tools, so one default tool is placed
    // there first.
    job.tools.assign(1, m::DefaultJobTool());
    core::InjectFileFault(fault, EIO);
    EXPECT_FALSE(m::PrependDefaultTool(job));
    core::InjectFileFault(core::FaultPoint::None, 0);
    // IoErrorCode is cleared so the next fault point starts without the error left by this one.
    core::IoErrorCode = 0;
    EXPECT_EQ(test_support::ReadFile(job.pathFile), Bytes(old));
    EXPECT_EQ(FolderEntries(), before);
    EXPECT_EQ(boxes.size(), 1u);  // reported once
  }
}

TEST_F(MachineJob, ARunStartsBehindTheFirstToolHead) {
  struct Case {
    int32_t kind157At;  // -1 none
    int32_t start;
  };
  // The start is the record after the first kind-157 record, searched only in the first 5000
  // records: 157 at index 9 gives 10, at 4999 gives 5000. None at all, or one at 5000, gives 12.
  // That is also the start the restart keeps in savedStartRecord.
  const Case cases[] = {{-1, 12}, {9, 10}, {20, 21}, {4999, 5000}, {5000, 12}};
  for (const Case& c : cases) {
    // 5200 records so the file reaches past the first 5000-record page; the 157 at index 5000 lies
    // just beyond it.
    Records r(5200, TPathRecord{10, 1, 1, 0});
    if (c.kind157At >= 0) r[size_t(c.kind157At)].kind = 157;
    Write(r);
    EXPECT_EQ(m::FindFirstPathRecord(job), c.start) << c.kind157At;
    m::ResetJobRestart(job);
    EXPECT_EQ(job.startRecord, c.start);
    EXPECT_EQ(job.savedStartRecord, 12);
    EXPECT_EQ(job.endRecord, m::kJobToEnd);
  }
}

TEST_F(MachineJob, TheToolTableEndsAtTwoHundredTools) {
  Records r;
  // Each tool adds 10 head records and 2 path records, so 201 tools make 2412 records. Tool t's
  // line ends at x = t + 1, so the 200th tool (index 199) reaches x 200 and the 201st would reach
  // 201.
  for (int t = 0; t < 201; ++t) r = r + ToolHead(1, 2, float(t % 100)) + Records{{11, 0, 0, 0}, {10, float(t + 1), 1, 0}};
  ASSERT_LT(r.size(), 5000u);  // all in one page
  Start("answer ok\n");
  Load(r);
  EXPECT_EQ(job.toolCount, 200);
  EXPECT_EQ(job.status, m::kJobLoaded);
  // The table stops at 200 tools with the single message text 5440, and the load still counts as
  // loaded.
  EXPECT_EQ(boxes, std::vector<std::string>{"Text 5440"});
  EXPECT_EQ(job.toolStats[199].contourCount, 1);
  EXPECT_FLOAT_EQ(+job.extents.max.x, 200.0f);  // the 201st tool's line was not read
}

}  // namespace
