// How a run ends when something goes wrong or the user stops it, and the
// arc pre-pass's scratch files: a failed run keeps the old NC file and leaves
// no temporary file; a cancelled one still gets its end; the caller's path
// file is never written.
#include <array>
#include "nc_fixture.hpp"

#include "core/input_polling.hpp"
#include "nc/nc_dialects.hpp"

namespace {

using namespace nc_test;

const std::string kOldProgram = "(the program of yesterday)\r\nM30\r\n";

// The program's own sink with one step made to fail: write number
// gFailWrite (1-based; 0 none), or the close that puts the file in place.
int gFailWrite = 0;
bool gFailClose = false;
int gWrites = 0;

class TFailingSink final : public nc::TNcSink {
 public:
  bool Begin(const std::string& ncFile) override { return inner_->Begin(ncFile); }
  size_t Write(const char* data, size_t size) override {
    return ++gWrites == gFailWrite ? 0 : inner_->Write(data, size);
  }
  bool Finish(bool keep) override {
    if (keep && gFailClose) {
      inner_->Finish(false);
      return false;
    }
    return inner_->Finish(keep);
  }

 private:
  std::unique_ptr<nc::TNcSink> inner_ = nc::MakeNcFileSink();
};

std::vector<TPathRecord> LongPath(int points) {
  std::vector<TPathRecord> r = RasterHead(Tool(1, 0.1f, 18000));
  r.push_back({11, 0, 0, 0});
  for (int i = 1; i <= points; ++i) r.push_back({10, float(i % 100), float(i / 100) + 0.5f * float(i % 2), 0});
  return r;
}

class NcFailure : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    gFailWrite = 0, gFailClose = false, gWrites = 0;
  }

  nc::TNcRunStatus RunOver(const std::vector<TPathRecord>& records) {
    std::ofstream(Path("prog.ngc"), std::ios::binary) << kOldProgram;
    return nc::WriteNcProgram(WritePath(records), Path("prog.ngc"), "prog", true, 0);
  }

  // Only the files a run leaves on purpose, and no temporary file.
  void ExpectNoStrayFiles() {
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "path.tmp" || name == "prog.ngc" || name == "VekAR2.TMP" || name == "VekAR3.TMP" ||
                  name == "MENUREC.TXT")
          << name;
    }
  }
};

TEST_F(NcFailure, AFailedWriteOrCloseKeepsTheOldProgram) {
  nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TFailingSink>()); };
  const std::vector<TPathRecord> path = LongPath(1500);
  ASSERT_EQ(RunOver(path), nc::TNcRunStatus::Complete);
  const int writes = gWrites;
  ASSERT_GE(writes, 4);  // the header's flush, body flushes, the final flush
  const struct {
    const char* step;
    int failWrite;
    bool failClose;
  } cases[] = {{"header flush", 1, false}, {"mid-body", 2, false}, {"final flush", writes, false},
               {"close", 0, true}};
  for (const auto& tc : cases) {
    gFailWrite = tc.failWrite, gFailClose = tc.failClose, gWrites = 0;
    ShownErrors().clear();
    EXPECT_EQ(RunOver(path), nc::TNcRunStatus::Failed) << tc.step;
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{8}) << tc.step;
    EXPECT_EQ(test_support::ReadFile(Path("prog.ngc")), kOldProgram) << tc.step;
    ExpectNoStrayFiles();
  }
}

TEST_F(NcFailure, ANcFileThatCannotBeCreatedStopsTheRunAtOnce) {
  const std::string path = WritePath(LongPath(3));
  EXPECT_EQ(nc::WriteNcProgram(path, Path("no/such/folder/prog.ngc"), "prog", true, 0), nc::TNcRunStatus::Failed);
  EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{8});
}

TEST_F(NcFailure, AnUnreadablePathWritesNoProgram) {
  std::ofstream(Path("prog.ngc"), std::ios::binary) << kOldProgram;
  EXPECT_EQ(nc::WriteNcProgram(Path("missing.tmp"), Path("prog.ngc"), "prog", true, 0), nc::TNcRunStatus::Failed);
  EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{4251});
  EXPECT_EQ(test_support::ReadFile(Path("prog.ngc")), kOldProgram);
  EXPECT_EQ(nc::WriteNcProgram(Path("missing.tmp"), Path("new.ngc"), "new", true, 0), nc::TNcRunStatus::Failed);
  EXPECT_FALSE(fs::exists(Path("new.ngc")));
}

// A controller whose profile forms its numbers and words but has no
// writers of whole programs yet is refused; nothing is written.
// Every controller writes programs; a profile that lacks one of its writers
// (a dialect being added) is still refused before any file is touched.
const nc::TNcDialect* ProfileWithoutItsWriter(int n) {
  static std::array<nc::TNcDialect, 3> profiles = [] {
    std::array<nc::TNcDialect, 3> p{*nc::DialectOf(1), *nc::DialectOf(25), *nc::DialectOf(87)};
    p[0].WriteHeader = nullptr;
    p[1].WriteEndSwitchOff = nullptr;
    p[2].WriteEndClosing = nullptr;
    return p;
  }();
  return n >= 0 && n < 3 ? &profiles[size_t(n)] : nullptr;
}

TEST_F(NcFailure, AControllerWithoutItsWritersIsRefused) {
  const std::string path = WritePath(LongPath(10));
  nc::NcRunDialectOf = ProfileWithoutItsWriter;
  for (uint8_t controller : {0, 1, 2}) {
    ShownErrors().clear();
    EXPECT_EQ(nc::WriteNcProgram(path, Path("new.ngc"), "new", true, controller), nc::TNcRunStatus::Failed);
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{4252}) << int(controller);
    EXPECT_FALSE(fs::exists(Path("new.ngc"))) << int(controller);
  }
  nc::NcRunDialectOf = nc::DialectOf;
}

TEST_F(NcFailure, ANumberNoProgramCarriesEndsTheRun) {
  for (float bad : {std::nanf(""), 1e30f}) {
    std::vector<TPathRecord> path = LongPath(3);
    path.push_back({10, 4, bad, 0});
    ShownErrors().clear();
    EXPECT_EQ(RunOver(path), nc::TNcRunStatus::Failed);
    EXPECT_EQ(ShownErrors(), std::vector<uint16_t>{4250});
    EXPECT_EQ(test_support::ReadFile(Path("prog.ngc")), kOldProgram);
  }
}

// Esc waiting when the first 5000 records are done: the user confirms, the
// body stops there and the program still gets its end.
TEST_F(NcFailure, EscAfterTheFirstChunkCancelsWithTheEndWritten) {
  Start("answer yes\n");
  const std::vector<TPathRecord> path = LongPath(12000);
  core::PushKeyCode(27);
  const size_t boxes = test_support::MessageBoxesShown();
  EXPECT_EQ(RunOver(path), nc::TNcRunStatus::Cancelled);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);
  const std::string program = test_support::ReadFile(Path("prog.ngc"));
  size_t feeds = 0;
  for (const std::string& line : Lines(program)) feeds += line.rfind("G1 ", 0) == 0;
  EXPECT_EQ(feeds, 5000u - 13u + 1u);  // the lines of the first chunk and the plunge
  EXPECT_EQ(program.substr(program.size() - 18), "G0 X0 Y0\r\nM30\r\n%\r\n");
}

// Fake passes stand in for the drawing's: the snap changes its file, the
// fit turns the first line into an arc.
std::vector<TPathRecord> ReadRecords(const std::string& file) {
  const std::string bytes = test_support::ReadFile(file);
  std::vector<TPathRecord> r(bytes.size() / sizeof(TPathRecord));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TPathRecord));
  return r;
}

void WriteRecords(const std::string& file, const std::vector<TPathRecord>& r) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size() * 13));
}

std::vector<TPathRecord> ShortLine() {
  std::vector<TPathRecord> r = RasterHead(Tool(1, 0.1f, 18000));
  r.push_back({11, 2, 2, 0});
  r.push_back({10, 8, 2, 0});
  r.push_back({10, 9, 2, 0});  // two lines in a row: a run the fitter could bend
  return r;
}

std::string gSnapped;
float gGrid = 0, gSweep = 0, gTolerance = 0, gRadius = 0;

TEST_F(NcFailure, ArcPrepassWorksOnScratchCopies) {
  SetArcTolerance(0.01f);
  nc::ArcFitPasses.SnapVectorFileToGrid = [](const std::string& file, int16_t, float grid) {
    gSnapped = file, gGrid = grid;
    std::vector<TPathRecord> r = ReadRecords(file);
    r.push_back({10, 10, 2, 0});
    WriteRecords(file, r);
  };
  nc::ArcFitPasses.FitArcsInVectorFile = [](const std::string& source, const std::string& target, int16_t flags,
                                            float sweep, float tolerance, float radius) {
    EXPECT_EQ(flags, 1);
    gSweep = sweep, gTolerance = tolerance, gRadius = radius;
    std::vector<TPathRecord> r = ReadRecords(source);
    auto firstLine = std::find_if(r.begin(), r.end(), [](const TPathRecord& p) { return p.kind == 10; });
    r.insert(firstLine, {19, 5, 2, 1});  // (2, 2) to (8, 2) counter-clockwise about (5, 2)
    WriteRecords(target, r);
  };
  const std::string path = WritePath(ShortLine());
  const std::string before = test_support::ReadFile(path);
  ASSERT_EQ(nc::WriteNcProgram(path, Path("prog.ngc"), "prog", true, 0), nc::TNcRunStatus::Complete);
  const std::string program = test_support::ReadFile(Path("prog.ngc"));
  EXPECT_NE(program.find("\r\nG3 X8 I3.0000 J0.0000 F1200\r\nG1 X9\r\nG1 X10\r\n"), std::string::npos) << program;
  EXPECT_EQ(test_support::ReadFile(path), before);
  EXPECT_EQ(gSnapped, Path("VekAR3.TMP"));
  EXPECT_EQ(gGrid, 0.001f);
  EXPECT_EQ(gSweep, 6.2831855f);
  EXPECT_EQ(gTolerance, 0.01f);
  EXPECT_EQ(gRadius, 10000.0f);
  for (const char* scratch : {"VekAR2.TMP", "VekAR3.TMP"}) {
    EXPECT_TRUE(fs::exists(Path(scratch))) << scratch;
    EXPECT_EQ(fs::file_size(Path(scratch)), 0u) << scratch;
  }
}

}  // namespace
