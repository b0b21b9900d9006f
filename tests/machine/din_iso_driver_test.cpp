// The file driver against its written program: words and numbers of each
// dialect, the whole program of one job per dialect byte for byte, LinuxCNC's
// interpreter on the dialects it reads, and a file that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/path_records.hpp"
#include "machine/din_iso_driver.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine_fixture.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using machine::TDinOutput;

// What reached the sink, and the size of every write.
struct TSinkLog {
  std::string bytes;
  std::vector<size_t> writes;
  int failAfter = -1;  // writes that succeed before one fails; -1 never
  bool finished = false;
};
TSinkLog* sinkLog = nullptr;

struct TMemoryOutput final : TDinOutput {
  bool Write(std::string_view b) override {
    if (sinkLog->failAfter >= 0 && int(sinkLog->writes.size()) >= sinkLog->failAfter) return false;
    sinkLog->bytes.append(b), sinkLog->writes.push_back(b.size());
    return true;
  }
  bool Finish() override { return sinkLog->finished = true; }
};
std::unique_ptr<TDinOutput> MemoryOutput(const std::string&) { return std::make_unique<TMemoryOutput>(); }

// A file output whose n-th write fails, as a full disk would.
int failingWrite = -1;
struct TFailingFile final : TDinOutput {
  std::unique_ptr<TDinOutput> file;
  int count = 0;
  bool Write(std::string_view b) override { return count++ != failingWrite && file->Write(b); }
  bool Finish() override { return file->Finish(); }
};
std::unique_ptr<TDinOutput> FailingFile(const std::string& path) {
  auto out = std::make_unique<TFailingFile>();
  out->file = machine::MakeDinFileOutput(path);
  return out->file == nullptr ? nullptr : std::move(out);
}

core::TToolRecord Tool(int number, float speed, const char* name) {
  core::TToolRecord t;
  core::InitToolRecord(t, 7);
  t.Name.Set(name);
  t.EngravingDepth = 0.2f;
  t.SpindleSpeed = speed;
  t.ToolNumber = int16_t(number);
  return t;
}

class DinIsoDriver : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  std::vector<core::TToolRecord> tools;
  TSinkLog log;

  void SetUp() override {
    MachineFixture::SetUp();
    machine::ResetMachineDriverState();
    machine::InstallDinIsoDriver();
    machine::DinDateTimeText = [] { return std::string("05.03.24  14:22:10 h"); };
    rec.MachineType = machine::kDinIso;
    core::SetPathField(rec.OutputFile, "AUSGABE.TXT", "OutputFile");
    rec.TravelX = 600, rec.TravelY = 400, rec.TravelZ = 100;
    rec.ParkX = 5, rec.ParkY = 7, rec.ParkZ = 10;
    rec.Spray = 'J', rec.SwitchSpindle = 'J', rec.AutoToolChanger = 'J';
    rec.CurrentFixture = 1;
    rec.Fixtures[0].X = 0, rec.Fixtures[0].Y = 0;
    tools = {Tool(1, 20000, "V-Stichel"), Tool(2, 12000, "Fr\xe4ser 2mm"), Tool(0, 0, "")};
    machine::SetDinIsoToolTable(&tools);
    sinkLog = &log;
  }
  void TearDown() override {
    machine::ResetDinIsoDriverState();
    machine::ResetMachineDriverState();
    sinkLog = nullptr;
    MachineFixture::TearDown();
  }

  void UseMemory() { machine::DinOutputFactory = MemoryOutput; }
  static void m_run(core::TMachineRecord& r, machine::TMachineJob& job) {
    machine::RunMachineJob(r, job, machine::kRunJob);
  }

  // One job: tool 1 engraves a square, a programmed stop, tool 2 drills a
  // point, the end. Speeds in mm/s (20 mm/s = 1.2 m/min).
  void RunJob(int dialect) {
    rec.OutputVariant = int16_t(dialect);
    machine::OpenMachine(rec, tools[0]);
    machine::SetMachineXYSpeed(rec, 20.0f);
    machine::SetMachineSpindleSpeed(rec, 20000.0f);
    machine::MachineMoveTo(rec, true, 10.0f, 10.0f, -1.0f);
    machine::MachineMoveTo(rec, false, 10.0f, 10.0f, 0.2f);
    machine::MachineMoveTo(rec, false, 30.5f, 10.0f, 0.2f);
    machine::MachineMoveTo(rec, false, 30.5f, 20.25f, 0.2f);
    machine::MachineMoveTo(rec, false, 10.0f, 20.25f, 0.2f);
    machine::MachineMoveTo(rec, false, 10.0f, 10.0f, 0.2f);
    machine::MachineMoveTo(rec, true, 10.0f, 10.0f, -1.0f);
    machine::MachineEndBlock(rec);
    machine::MachineProgramStop(rec);
    machine::MachineToolChange(2, rec);
    machine::SetMachineSpindleSpeed(rec, 12000.0f);
    machine::SetMachineZSpeed(rec, 5.0f);
    machine::MachineMoveTo(rec, true, 40.125f, 15.0f, -1.0f);
    machine::MachineMoveTo(rec, false, 40.125f, 15.0f, 2.5f);
    machine::MachineMoveTo(rec, true, 40.125f, 15.0f, -1.0f);
    machine::MachineEndBlock(rec);
    machine::CloseMachineNormal(rec);
  }

  std::string OutFile() const { return folder + "AUSGABE.TXT"; }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST(DinNumber, FormatsByDialect) {
  struct Case { int dialect; float x; const char* text; };
  const Case cases[] = {
      {0, 10.0f, "10"},      {0, 10.5f, "10.5"},   {0, 10.25f, "10.25"},  {0, 10.125f, "10.125"},
      {4, 10.0f, "10."},     {4, 10.5f, "10.5"},   {9, 10.0f, "10000"},   {9, 10.5f, "10500"},
      {9, 10.25f, "10250"},  {9, 10.125f, "10125"}, {0, -2.5f, "-2.5"},   {0, -0.0001f, "0"},
      {0, 0.0f, "0"},        {4, 0.0f, "0."},      {13, 1234.5678f, "1234.568"},
  };
  for (const Case& c : cases) EXPECT_EQ(machine::DinNumber(uint16_t(c.dialect), c.x), c.text) << c.dialect << " " << c.x;
}

// The words of the job in one dialect, found in its lines.
TEST_F(DinIsoDriver, WordsOfTheDialects) {
  struct Case { int dialect; float feedMmS; float speed; int tool; const char* word; };
  const Case cases[] = {
      {0, 20.0f, 20000, 1, "G1 Z-0.2 F1200 M8"}, {3, 20.0f, 20000, 1, "G1 Z-0.2 F1.2 M8"},
      {13, 20.0f, 20000, 1, "G1 Z-0.2 F20 M8"},  {9, 20.0f, 20000, 1, "VEL 20000"},
      {0, 0.0f, 20000, 1, "G1 Z-0.2 F10 M8"},    {4, 20.0f, 60000, 1, "S100"},
      {4, 20.0f, 27000, 1, "S50"},               {6, 20.0f, 20000, 1005, "TT5"},
      {0, 20.0f, 20000, 1, "Z-0.2"},             {11, 20.0f, 20000, 1, "G1 Y-0.2 F1200 M8"},
  };
  for (const Case& c : cases) {
    log = {};
    UseMemory();
    tools[0].ToolNumber = int16_t(c.tool);
    rec.OutputVariant = int16_t(c.dialect);
    machine::OpenMachine(rec, tools[0]);
    machine::SetMachineXYSpeed(rec, c.feedMmS);
    machine::SetMachineSpindleSpeed(rec, c.speed);
    machine::MachineToolChange(int16_t(c.tool), rec);
    machine::MachineMoveTo(rec, true, 1.0f, 1.0f, -1.0f);
    machine::MachineMoveTo(rec, false, 1.0f, 1.0f, 0.2f);
    machine::CloseMachineNormal(rec);
    EXPECT_NE(log.bytes.find(c.word), std::string::npos) << "dialect " << c.dialect << ": " << c.word << "\n"
                                                         << log.bytes;
    EXPECT_EQ(machine::MachineErrorCode, 0);
  }
}

TEST_F(DinIsoDriver, TargetDepthIsNegatedZ) {
  UseMemory();
  for (int dialect : {0, 11}) {
    log = {};
    rec.OutputVariant = int16_t(dialect);
    machine::OpenMachine(rec, tools[0]);
    machine::MachineMoveTo(rec, true, 0.0f, 0.0f, 2.5f);
    machine::CloseMachineNormal(rec);
    EXPECT_NE(log.bytes.find(dialect == 11 ? "G0 Y-2.5\r\n" : "G0 Z-2.5\r\n"), std::string::npos) << log.bytes;
  }
}

// A move to the position already written writes nothing, not even the feed
// and speed that changed since.
TEST_F(DinIsoDriver, MoveToWrittenPositionWritesNothing) {
  UseMemory();
  rec.OutputVariant = 0;
  machine::OpenMachine(rec, tools[0]);
  machine::MachineMoveTo(rec, false, 3.0f, 4.0f, 0.5f);
  const std::string before = log.bytes;
  machine::SetMachineXYSpeed(rec, 50.0f);
  machine::SetMachineSpindleSpeed(rec, 9000.0f);
  machine::MachineMoveTo(rec, false, 3.0f, 4.0f, 0.5f);
  machine::MachineMoveTo(rec, false, 3.0001f, 4.0f, 0.5f);  // rounds to the written 0.001 mm
  machine::MachineFlush(rec);
  machine::CloseMachineNormal(rec);
  const std::string after = log.bytes.substr(before.size());
  EXPECT_EQ(after.find("F3000"), std::string::npos) << after;
  EXPECT_EQ(after.find("S9000"), std::string::npos) << after;
}

// Lines go out in blocks below 5120 bytes, and all of them in order.
TEST_F(DinIsoDriver, BufferFlushesBeforeItFills) {
  UseMemory();
  rec.OutputVariant = 0;
  machine::OpenMachine(rec, tools[0]);
  std::string expected;
  for (int i = 1; i <= 3000; ++i) machine::MachineMoveTo(rec, false, float(i), 0.0f, 0.0f);
  machine::CloseMachineNormal(rec);
  ASSERT_GT(log.writes.size(), 5u);
  for (size_t w : log.writes) EXPECT_LT(w, 5120u);
  size_t at = 0;
  for (int i = 1; i <= 3000; ++i) {
    const std::string line = "G1 X" + std::to_string(i) + (i == 1 ? " F10 M8\r\n" : "\r\n");
    const size_t found = log.bytes.find(line, at);
    ASSERT_NE(found, std::string::npos) << i;
    at = found + line.size();
  }
  EXPECT_TRUE(log.finished);
}

// The whole program of the job per dialect, against the reviewed file.
TEST_F(DinIsoDriver, GoldenProgramPerDialect) {
  for (int dialect = 0; dialect < machine::kDinDialectCount; ++dialect) {
    RunJob(dialect);
    ASSERT_EQ(machine::MachineErrorCode, 0);
    const std::string written = test_support::ReadFile(OutFile());
    const std::string golden =
        std::string(HOLVANE_TEST_FIXTURES) + "/machine/din_iso/dialect" + std::to_string(dialect) + ".txt";
    if (test_support::WriteGoldens()) std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, test_support::ReadFile(golden)) << "dialect " << dialect;
    const std::string end = dialect == 1 ? " *\r\n" : "\r\n";
    EXPECT_EQ(written.substr(written.size() - end.size()), end);
  }
}

// LinuxCNC's interpreter on the output file: its exit code and canon text.
int Rs274(const std::string& folder, const std::string& program, std::string& canon) {
  std::ofstream(folder + "tool.tbl") << "T1 P1 Z0 D3.0\nT2 P2 Z0 D3.0\n";
  const int exitCode = test_support::Rs274(folder, program, canon);
  EXPECT_NE(exitCode, -1) << "rs274 did not run";
  return exitCode;
}

// A whole job run on the file driver: LinuxCNC reads the program and cuts
// the contour and the point at their depths.
TEST_F(DinIsoDriver, JobRunEndToEnd) {
  core::TToolRecord t = Tool(1, 18000, "V-Stichel");
  t.RetractHeight = 0.5f, t.FeedXY = 1.2f, t.FeedZ = 0.6f;
  std::vector<core::TPathRecord> path = {{1, 0, 0, 0}, {5, 40, 30, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(t)) path.push_back(r);
  const std::vector<core::TPathRecord> body = {{11, 10, 10, 0}, {10, 30, 10, 0}, {10, 30, 20, 0}, {11, 35, 25, 0},
                                               {12, 35, 25, 0.4f}};
  path.insert(path.end(), body.begin(), body.end());
  std::string bytes(path.size() * sizeof(core::TPathRecord), '\0');
  std::memcpy(bytes.data(), path.data(), bytes.size());
  std::ofstream(folder + "job.tmp", std::ios::binary) << bytes;
  machine::TMachineJob job;
  job.pathFile = folder + "job.tmp";
  machine::LoadMachineJob(job, false, 0);
  ASSERT_EQ(job.status, machine::kJobLoaded);
  core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  rec.MachineType = machine::kDinIso, rec.OutputVariant = 0, rec.CheckTravel = 'N', rec.ArrayRun = 'N';
  rec.Repetitions = 0, rec.ZeroOnSurface = 'N', rec.ParkZ = 10, rec.ShowRunIn3D = 'N';
  rec.CurrentFixture = 1, rec.Fixtures[0].X = rec.Fixtures[0].Y = rec.Fixtures[0].Z = 0;
  m_run(rec, job);
  ASSERT_EQ(machine::MachineErrorCode, 0);
  std::string canon;
  EXPECT_EQ(Rs274(folder, OutFile(), canon), 0);
  static const std::regex feed(R"(STRAIGHT_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  std::vector<std::string> feeds;
  for (std::sregex_iterator it(canon.begin(), canon.end(), feed), end; it != end; ++it)
    feeds.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]) + " " + std::string((*it)[3]));
  // Down to the tool's depth under its retract, along the contour; the
  // point at its own depth.
  EXPECT_EQ(feeds, (std::vector<std::string>{"10.0000 10.0000 -0.7000", "30.0000 10.0000 -0.7000",
                                             "30.0000 20.0000 -0.7000", "35.0000 25.0000 -0.9000"}));
  machine::FreeMachineJob(job);
}

// LinuxCNC's interpreter reads the program and moves as the driver was told.
TEST_F(DinIsoDriver, LinuxCncFollowsTheMoves) {
  struct Move { bool rapid; double x, y, z; };
  const std::vector<Move> told = {
      {true, 10, 10, -1}, {false, 10, 10, 0.2},    {false, 30.5, 10, 0.2}, {false, 30.5, 20.25, 0.2},
      {false, 10, 20.25, 0.2}, {false, 10, 10, 0.2}, {true, 10, 10, -1},    {true, 10, 10, -10},
      {true, 10, 10, -10},  // the stop lifts, then the tool change lifts again
      {true, 40.125, 15, -1},  {false, 40.125, 15, 2.5}, {true, 40.125, 15, -1}, {true, 40.125, 15, -10},
      {true, 5, 7, -10},
  };
  for (int dialect : {0, 13}) {
    RunJob(dialect);
    std::ofstream(folder + "tool.tbl") << "T1 P1 Z0 D3.0\nT2 P2 Z0 D3.0\n";
    std::string canon;
    EXPECT_EQ(test_support::Rs274(folder, OutFile(), canon), 0) << "dialect " << dialect;
    static const std::regex move(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
    std::vector<Move> seen;
    for (std::sregex_iterator it(canon.begin(), canon.end(), move), end; it != end; ++it)
      seen.push_back({(*it)[1] == "STRAIGHT_TRAVERSE", std::stod((*it)[2]), std::stod((*it)[3]), -std::stod((*it)[4])});
    // The header's move to the start point comes first.
    ASSERT_EQ(seen.size(), told.size() + 1) << canon;
    for (size_t i = 0; i < told.size(); ++i) {
      const Move& a = seen[i + 1];
      const Move& b = told[i];
      EXPECT_EQ(a.rapid, b.rapid) << i;
      EXPECT_NEAR(a.x, b.x, 0.001) << i;
      EXPECT_NEAR(a.y, b.y, 0.001) << i;
      EXPECT_NEAR(a.z, b.z, 0.001) << i;
    }
  }
}

// A folder that cannot take the file: error 12 shown as write error 8, no
// file and no temporary left.
TEST_F(DinIsoDriver, UnwritableFolderStopsWithWriteError) {
  core::SetPathField(rec.OutputFile, folder + "missing/AUSGABE.TXT", "OutputFile");
  RunJob(0);
  EXPECT_EQ(machine::MachineErrorCode, machine::MachineError(machine::kErrOutputFile, 0));
  Start("answer ok\nwait 100000000\n");
  machine::ReportMachineError();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Text 8");
  EXPECT_FALSE(fs::exists(folder + "missing"));
}

// A write failing in the middle of the run keeps the old file and leaves
// no temporary beside it.
TEST_F(DinIsoDriver, FailedWriteKeepsTheOldFile) {
  std::ofstream(OutFile(), std::ios::binary) << "old program\r\n";
  const std::vector<std::string> before = FilesInFolder();
  failingWrite = 1;
  machine::DinOutputFactory = FailingFile;
  rec.OutputVariant = 0;
  machine::OpenMachine(rec, tools[0]);
  for (int i = 1; i <= 2000 && machine::MachineErrorCode == 0; ++i) machine::MachineMoveTo(rec, false, float(i), 0, 0);
  EXPECT_EQ(machine::MachineErrorCode, machine::MachineError(machine::kErrOutputFile, 0));
  machine::CloseMachineNormal(rec);
  failingWrite = -1;
  EXPECT_EQ(test_support::ReadFile(OutFile()), "old program\r\n");
  EXPECT_EQ(FilesInFolder(), before);
  EXPECT_EQ(machine::MachineDriverState(), nullptr);
}

}  // namespace
