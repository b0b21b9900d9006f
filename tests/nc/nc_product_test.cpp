// The product's raster results as NC programs for controller 0, judged by
// LinuxCNC's interpreter: the golden record lists of the point matrix
// (patterns 1 and 3) and of the 4 x 4 dither (pattern 9), and the direct
// chain of command 1703 from a picture file to the program it writes.
#include <sstream>

#include "nc/hooks.hpp"
#include "nc_fixture.hpp"
#include "photo/command_loop.hpp"
#include "photo/contour_hatch.hpp"
#include "photo/dot_raster.hpp"
#include "photo/direct_chain.hpp"
#include "photo/photo_fixture.hpp"
#include "ui/work_report.hpp"

namespace {

using namespace nc_test;

// A golden list read back into records: kind and coordinates, or the
// payload bytes of the name and colour records.
std::vector<TPathRecord> GoldenRecords(const std::string& file) {
  std::vector<TPathRecord> records;
  std::istringstream in(test_support::ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    unsigned kind = 0;
    words >> kind;
    uint8_t bytes[sizeof(TPathRecord)] = {uint8_t(kind)};
    if (kind >= 151 && kind <= 153) {
      for (size_t i = 1; i < sizeof bytes; ++i) {
        unsigned b = 0;
        words >> std::hex >> b;
        bytes[i] = uint8_t(b);
      }
    } else {
      float v[3] = {};
      words >> v[0] >> v[1] >> v[2];
      std::memcpy(bytes + 1, v, sizeof v);
    }
    EXPECT_FALSE(words.fail()) << line;
    TPathRecord r;
    std::memcpy(&r, bytes, sizeof r);
    records.push_back(r);
  }
  return records;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

size_t Plunges(const std::vector<TPathRecord>& records) {
  size_t n = 0;
  for (size_t i = 12; i < records.size(); ++i) n += records[i].kind == 10 || records[i].kind == 12;
  return n;
}

// Every cut of the raster (a point at its own depth, a dot at the tool's)
// is reached by a feed, between rapids that stay above the material, and
// the program passes a machinist's check.
TEST_F(NcRun, RasterGoldensAreAcceptedAndFollowed) {
  for (int pattern : {1, 3, 9}) {
    SCOPED_TRACE("pattern " + std::to_string(pattern));
    const std::vector<TPathRecord> records = GoldenRecords(std::string(HOLVANE_TEST_FIXTURES) + "/raster/pattern" +
                                                           std::to_string(pattern) + ".txt");
    ASSERT_GT(Plunges(records), 10u);
    const std::string program = Program(records);
    const TJudgement j = Judge(program, {1});
    EXPECT_EQ(j.exitCode, 0) << program;
    EXPECT_NE(j.canon.find("PROGRAM_END()"), std::string::npos);
    ExpectCutsFollowPath(j.canon, records);
    machinist::ExpectMachinistAccepts(program, j.canon, LimitsOf(records));
  }
}

// Command 1703 on a picture file: the relief, the point raster and the NC
// program at the file of the NC settings, which LinuxCNC accepts and whose
// cuts are those of the gathered tool paths.
class DirectChainToNc : public photo_test::PhotoFixture {
 protected:
  void SetUp() override {
    PhotoFixture::SetUp();
    core::ProgramFolder = folder;
    nc::InstallHooks();
  }
  // A fresh screen with the script (the chain's file dialog, its boxes), the
  // NC output set to controller 0 and "chain.ngc".
  void Begin(const std::string& script) {
    Start(script + "wait 100000000\n");
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    s.CurrentController = 0;
    core::SetPathField(s.NcOutputFile, Path("chain.ngc"), "NcOutputFile");
    core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  }
  void TearDown() override {
    nc::ForgetAutomaticOutputFiles();
    core::ProgramFolder.clear();
    PhotoFixture::TearDown();
  }
  // The raster of the small test picture: 40 x 30 pixels at steps of 1 mm,
  // cells of 1 mm.
  void SmallRaster() {
    core::TPhotoEngravingParams p = Params();
    p.ImageWidth = 39.0f, p.PointMatrix = 4.0f, p.TipWidth = 0.25f;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  static core::TNcSettings NcSettings() {
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    return s;
  }
  // LinuxCNC accepts the program, which ends, cuts along the gathered tool
  // paths and passes a machinist's check.
  void ExpectAcceptedProgram(const std::string& ncFile, const std::vector<TPathRecord>& paths) {
    const std::string program = test_support::ReadFile(ncFile);
    std::ofstream(Path("tool.tbl")) << "T1 P1 Z0 D3.0\n";
    std::string canon;
    EXPECT_EQ(test_support::Rs274(folder, ncFile, canon), 0) << program.substr(0, 2000);
    EXPECT_NE(canon.find("PROGRAM_END()"), std::string::npos);
    ExpectCutsFollowPath(canon, paths);
    machinist::ExpectMachinistAccepts(program, canon, LimitsOf(paths));
    EXPECT_EQ(CountOf(canon, "STRAIGHT_FEED"), 2 * Plunges(paths));  // down to each point and up again
  }
  // Every file under the work folder (which is the program folder here).
  std::set<std::string> AllFiles() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (e.is_regular_file()) names.insert(e.path().string().substr(folder.size()));
    return names;
  }
};

TEST_F(DirectChainToNc, PictureBecomesAnAcceptedProgram) {
  Begin("file-dialog " + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/pcx8.pcx\n");
  core::TPhotoEngravingParams p = Params();
  p.ImageWidth = 39.0f;                          // 40 x 30 pixels: steps of 1 mm
  p.PointMatrix = 4.0f, p.TipWidth = 0.25f;      // cells of 1 mm
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));

  photo::ExecuteProductCommand(1703);
  ASSERT_EQ(photo::LastDirectChainCode(), photo::kChainDone);
  EXPECT_EQ(photo::CommandLoopState.LastResultKind, 1);
  const std::vector<TPathRecord> paths = Records("WLayer0.TMP");
  ASSERT_GT(Plunges(paths), 100u);
  ExpectAcceptedProgram(Path("chain.ngc"), paths);
}

// With the factory settings no NC file was chosen yet and the automatic
// file is "Default.TAP" in the program's own folder: the chain asks for the
// file. Cancelled, no program is written anywhere, no box is shown and the
// message line says that nothing was written. Chosen, the program lands
// there and is kept as the output file; the next run replaces it without a
// dialog or a question.
TEST_F(DirectChainToNc, WithoutAChosenFileTheChainAsksForItOnce) {
  const std::string picture = "file-dialog " + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/pcx8.pcx\n";
  std::filesystem::create_directory(Path("nc"));
  const std::string chosen = Path("nc/chain.ngc");
  // The last run's spare "file-dialog" cancels a dialog it must not show.
  Start(picture + "file-dialog\n" + picture + "file-dialog " + chosen + "\n" + picture + "file-dialog\nwait 100000000\n");
  SmallRaster();
  ASSERT_EQ(NcSettings().NcOutputFile.Get(), "");
  ASSERT_EQ(NcSettings().AutoNcOutputFile.Get(), Path("Default.TAP"));
  ui::ResetWorkReportState();
  const size_t boxes = Boxes();

  photo::ExecuteProductCommand(1703);
  EXPECT_NE(photo::LastDirectChainCode(), photo::kChainDone);
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_EQ(ui::WorkEndMessage(60), core::LanguageText(6034, -39));
  ui::ResetWorkReportState();
  ASSERT_GT(Plunges(Records("WLayer0.TMP")), 100u);  // the raster was made
  const std::regex workFile(R"(MENUREC\.TXT|TRUV\.TX0|[A-Za-z]+[0-9]*\.(TMP|TMR|BAK|CHN))");
  for (const std::string& name : AllFiles()) EXPECT_TRUE(std::regex_match(name, workFile)) << name;
  EXPECT_EQ(NcSettings().NcOutputFile.Get(), "");

  photo::ExecuteProductCommand(1703);
  ASSERT_EQ(photo::LastDirectChainCode(), photo::kChainDone);
  EXPECT_EQ(NcSettings().NcOutputFile.Get(), chosen);
  EXPECT_FALSE(std::filesystem::exists(Path("Default.TAP")));
  ExpectAcceptedProgram(chosen, Records("WLayer0.TMP"));

  std::ofstream(chosen, std::ios::trunc) << "(the program of the run before)\n";
  photo::ExecuteProductCommand(1703);
  ASSERT_EQ(photo::LastDirectChainCode(), photo::kChainDone);
  EXPECT_EQ(Boxes(), boxes);
  ExpectAcceptedProgram(chosen, Records("WLayer0.TMP"));
}

// A gather that cannot write its file (here its temporary file cannot be
// made) keeps the old "VekAR1.TMP" byte for byte, says so, and no NC
// program is written.
TEST_F(DirectChainToNc, FailedGatherExportsNothing) {
  Begin("file-dialog " + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/pcx8.pcx\nanswer ok\nanswer ok\n");
  core::TPhotoEngravingParams p = Params();
  p.ImageWidth = 39.0f, p.PointMatrix = 4.0f, p.TipWidth = 0.25f;
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  const std::vector<uint8_t> old(13 * 40, 7);
  Write("VekAR1.TMP", old);
  std::filesystem::create_directory(Path("VekAR1.TMP.~tmp"));
  ObserveBoxes();

  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainStepFailed);
  EXPECT_GT(Records("WLayer0.TMP").size(), 100u);  // the raster itself was made
  EXPECT_EQ(Read("VekAR1.TMP"), old);
  EXPECT_FALSE(std::filesystem::exists(Path("chain.ngc")));
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts().back().rfind("Text 4740", 0), 0u);
}

}  // namespace

namespace {

using namespace nc_test;

// A two-colour relief in the work folder: 0 around, 100 in a ring.
std::vector<uint8_t> RingRelief(int size) {
  photo_test::THead h;
  h.columns = h.rows = uint16_t(size), h.rawMax = 100, h.stepX = h.stepY = 0.5f;
  return photo_test::Int16Relief(h, [size](int r, int k) {
    const float d = std::hypot(float(r) - float(size) / 2, float(k) - float(size) / 2);
    return int16_t(d > float(size) / 6 && d < float(size) / 3 ? 100 : 0);
  });
}

std::vector<TPathRecord> ReadRecords(const std::string& file) {
  const std::string bytes = test_support::ReadFile(file);
  std::vector<TPathRecord> records(bytes.size() / sizeof(TPathRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TPathRecord));
  return records;
}

// The dot raster with the blasting tool and the contour hatching with the
// factory settings, each written by the DIN/ISO writer: LinuxCNC accepts
// both, and their cuts are those of the paths.
TEST_F(NcRun, DotRasterAndContourHatchingAreAcceptedAndFollowed) {
  const std::vector<uint8_t> relief = RingRelief(24);
  std::ofstream(Path("RELAR0.TMR"), std::ios::binary)
      .write(reinterpret_cast<const char*>(relief.data()), std::streamsize(relief.size()));

  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(Path("RELAR0.TMR"), grid);
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  p.ToolIndex = photo::kBlastingToolIndex;
  ASSERT_TRUE(photo::DotRasterGenerate(Path("dots.tmp"), grid, p));
  photo::TPhotoCutParams cut = photo::ReadPhotoCutParams();
  cut.LevelCount = 4, cut.MeanderHatching = 'J', cut.AddLevelContours = 'J';
  ASSERT_TRUE(photo::PhotoCutGenerate(cut));

  for (const char* file : {"dots.tmp", "WLayer0.TMP"}) {
    SCOPED_TRACE(file);
    const std::vector<TPathRecord> records = ReadRecords(Path(file));
    ASSERT_GT(Plunges(records), 10u);
    const std::string program = Program(records);
    const TJudgement j = Judge(program, {0, 1});
    EXPECT_EQ(j.exitCode, 0) << program;
    EXPECT_NE(j.canon.find("PROGRAM_END()"), std::string::npos);
    ExpectCutsFollowPath(j.canon, records);
  }
}

}  // namespace
