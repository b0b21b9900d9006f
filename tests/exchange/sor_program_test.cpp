/*
 * Drives exchange::ImportSorProgram end to end. Each case writes a SOR program into the test's
 * work folder, imports it into a path file and reads that file back as 13-byte path records, along
 * with the returned info text and error code. The cases cover plain drawing commands, error codes,
 * circles and three-point arcs, rounded corners, and subprogram calls with transforms and
 * repetitions. SetUp resets the work-area state, the file error state and the SOR step limit, so
 * no case inherits another's settings. A second group checks that the file dialog's preview
 * functions leave a work folder and the temporary scratch folders as they found them.
 */
#include "exchange/sor_program.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/canvas.hpp"
#include "platform/surface.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/headless_screen.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;
using core::TPathRecord;

// What one import hands back. The error starts at -1, so a value the importer never wrote stands
// out.
struct Result {
  std::vector<TPathRecord> records;
  std::string info;
  int16_t error = -1;
};

class SorProgram : public test_support::WorkFolderTest {
 protected:
  SorProgram() : WorkFolderTest("sor") {}

  void SetUp() override {
    dir_ = folder;
    core::ResetWorkAreaState();
    core::FileErrorState = 0;
    // The recursion case below needs the default step limit to stop with kSorTooLong.
    exchange::SorStepLimit = exchange::kSorDefaultStepLimit;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  Result Run(const std::string& program) {
    // The temporary stream closes at the end of this statement, so the program is on disk before
    // the import opens it.
    std::ofstream(Path("p.sor"), std::ios::binary) << program;
    Result r;
    exchange::ImportSorProgram(Path("p.sor"), Path("out.tmp"), r.info, r.error, 255, dir_.string());
    std::ifstream in(Path("out.tmp"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The path file holds 13 bytes per record, copied straight into TPathRecord storage. A
    // trailing partial record is dropped here and caught by the size check below.
    r.records.resize(bytes.size() / 13);
    if (!r.records.empty()) std::memcpy(r.records.data(), bytes.data(), r.records.size() * 13);
    EXPECT_EQ(bytes.size() % 13, 0u);
    // Whatever the outcome, the importer must not leave its line file behind.
    EXPECT_FALSE(fs::exists(dir_ / exchange::kSorLineFileName));
    return r;
  }

  fs::path dir_;
};

// Wraps the body as the MAIN subprogram; without MAIN nothing is drawn.
std::string Main(const std::string& body) { return "PR MAIN\n" + body + "END\n"; }

// One expected record: its kind and point, each coordinate compared within 1e-4.
struct Rec {
  int kind;
  float x, y, z;
};

void ExpectRecords(const Result& r, const std::vector<Rec>& want, const std::string& what) {
  // A count mismatch returns at once, so the loop below never indexes past the shorter list.
  ASSERT_EQ(r.records.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const TPathRecord got = r.records[i];
    // Unary plus promotes the stored kind to an integer, so it compares and prints as a number.
    EXPECT_EQ(+got.kind, want[i].kind) << what << " record " << i;
    EXPECT_NEAR(got.x, want[i].x, 1e-4) << what << " record " << i;
    EXPECT_NEAR(got.y, want[i].y, 1e-4) << what << " record " << i;
    EXPECT_NEAR(got.z, want[i].z, 1e-4) << what << " record " << i;
  }
}

// RQ 1 2 3 4 adds a width and height to (1, 2) and reaches (4, 6), while RQA takes (3, 4) as the
// opposite corner; both close at the start. WZ 2.6 writes a kind 128 record with x 3, and PIK
// writes a move and a line at one point.
TEST_F(SorProgram, StraightCommandsGiveTheirRecords) {
  // M writes kind 11 and D kind 10, and a pending move is written only before the next drawing.
  // D3A writes kind 12 with its depth negated, so 1.5 becomes z -1.5. Lowercase commands, relative
  // steps (DR 2 3 from (1, 1) ends at (3, 4)) and a comma as decimal point are read. Text after a
  // semicolon, blank lines, RA and RE write nothing.
  const struct {
    std::string body;
    std::vector<Rec> want;
  } cases[] = {
      {"M 0 0\nD 10 0\n", {{11, 0, 0, 0}, {10, 10, 0, 0}}},
      // Moves collapse; a move never followed by drawing is not written.
      {"M 1 1\nM 2 2\nD 3 3\nM 7 7\n", {{11, 2, 2, 0}, {10, 3, 3, 0}}},
      {"M 0 0\nD 10 0\nM 0 0\nD 0 10\n", {{11, 0, 0, 0}, {10, 10, 0, 0}, {11, 0, 0, 0}, {10, 0, 10, 0}}},
      {"D3A 5 5 1.5\n", {{12, 5, 5, -1.5f}}},
      // Lines after a 3D point stay at its depth, until a move.
      {"D3A 5 5 1.5\nD 6 5\nDR 0 1\nM 0 0\nD 1 0\n",
       {{12, 5, 5, -1.5f}, {12, 6, 5, -1.5f}, {12, 6, 6, -1.5f}, {11, 0, 0, 0}, {10, 1, 0, 0}}},
      {"m 1 1\ndr 2 3\nMR 1 0\nD 1,5 -2\n", {{11, 1, 1, 0}, {10, 3, 4, 0}, {11, 4, 4, 0}, {10, 1.5f, -2, 0}}},
      {"M 1 1\nWZ 2.6\nPIK 4 4\n", {{11, 1, 1, 0}, {128, 3, 0, 0}, {11, 4, 4, 0}, {10, 4, 4, 0}}},
      {"RQ 1 2 3 4\n", {{11, 1, 2, 0}, {10, 4, 2, 0}, {10, 4, 6, 0}, {10, 1, 6, 0}, {10, 1, 2, 0}}},
      {"RQA 1 2 3 4\n", {{11, 1, 2, 0}, {10, 3, 2, 0}, {10, 3, 4, 0}, {10, 1, 4, 0}, {10, 1, 2, 0}}},
      {"M 0 0 ; a comment 99\n;D 5 5\n\nRA\nRE\nD 1 1\n", {{11, 0, 0, 0}, {10, 1, 1, 0}}},
  };
  for (const auto& c : cases) {
    const Result r = Run(Main(c.body));
    EXPECT_EQ(r.error, 0) << c.body;
    EXPECT_EQ(r.info, "") << c.body;
    ExpectRecords(r, c.want, c.body);
  }
}

// Unknown words are no error: each is cut to nine characters and listed in info with a trailing
// space, so FOO and BARBAZQUUX give "FOO BARBAZQUU ".
TEST_F(SorProgram, ErrorsAndUnknownWords) {
  std::string full;
  // S1 to S999, together with MAIN and X, make 1001 subprograms, which gives error 3.
  for (int i = 1; i <= 999; ++i) full += "PR S" + std::to_string(i) + "\nEND\n";
  const struct {
    std::string program;
    int error;
    std::string info;
  } cases[] = {
      {Main("D 5\n"), 6, ""},
      {Main("D 5 x\n"), 6, ""},
      {Main("D 5 1-2\n"), 7, ""},
      {Main("M 0 0\nO 1 0 1 2 0\n"), 1, ""},  // no direction character
      {Main("FOO 1 2\nBARBAZQUUX 3\n"), 0, "FOO BARBAZQUU "},
      {"PR MAIN\nPR SUB\nEND\n", 2, ""},
      {Main("") + full + "PR X\nEND\n", 3, ""},
      {"PR SUB\nD 1 1\nEND\n", 4, ""},
      {Main("M 0 0\nD 10 0\nR 20\nD 10 10\n"), 8, ""},  // tangent longer than the segments
      {Main("M 0 0\nD 10 0\nR 1\nD 0 0\n"), 8, ""},     // the path turns back on itself
      {Main("CALL SUB 1 1 0 0 X 0\n") + "PR SUB\nCALL SUB 1 1 0 0 X 0\nEND\n", exchange::kSorTooLong, ""},
      // Cut short: the last subprogram has no END.
      {Main("CALL SUB 1 1 0 0 X 0\n") + "PR SUB\nM 0 0\nD 1", exchange::kSorCutShort, "PR SUB"},
      {"PR SUB\nD 1 1\nEND\nPR MAIN\nM 0 0\nD 5 5\n", exchange::kSorCutShort, "PR MAIN"},
  };
  // A missing or non-numeric argument gives 6 and the value 1-2 gives 7. A PR before the previous
  // END gives 2, a program without MAIN gives 4, and a rounded corner that cannot fit gives 8. A
  // subprogram calling itself runs into the step limit. A program ending inside a subprogram
  // reports kSorCutShort, with that subprogram's PR line as info.
  for (const auto& c : cases) {
    const Result r = Run(c.program);
    EXPECT_EQ(r.error, c.error) << c.program.substr(0, 60);
    EXPECT_EQ(r.info, c.info) << c.program.substr(0, 60);
  }
  // Without MAIN nothing is drawn, but the path file is written empty.
  EXPECT_TRUE(Run("PR SUB\nD 1 1\nEND\n").records.empty());
  // Error 4 still writes the output file, as an empty one.
  EXPECT_TRUE(fs::exists(dir_ / "out.tmp"));
}

// A missing program file leaves error at 0 and info untouched, sets core::FileErrorState to 1001,
// and keeps the existing 4-byte output file as it was.
TEST_F(SorProgram, MissingProgramLeavesThePathFileAlone) {
  std::ofstream(Path("out.tmp"), std::ios::binary) << "keep";
  std::string info = "before";
  int16_t error = -1;
  exchange::ImportSorProgram(Path("none.sor"), Path("out.tmp"), info, error, 255, dir_.string());
  EXPECT_EQ(error, 0);
  EXPECT_EQ(core::FileErrorState, 1001);
  EXPECT_EQ(info, "before");
  EXPECT_EQ(fs::file_size(dir_ / "out.tmp"), 4u);
}

// Every point of an arc lies on its circle; returns the largest distance error.
float WorstRadiusError(const std::vector<TPathRecord>& rs, size_t from, size_t to, float cx, float cy, float r) {
  // Covers the records from index from up to, but not including, index to.
  float worst = 0;
  for (size_t i = from; i < to; ++i) {
    const TPathRecord p = rs[i];
    worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
  }
  return worst;
}

TEST_F(SorProgram, CirclesAndArcs) {
  // OK 10 draws a full circle of radius 10 about the pen at (0, 0). It opens with a move to (10,
  // 0) and closes at the same point.
  const Result full = Run(Main("M 0 0\nOK 10\n"));
  ASSERT_GT(full.records.size(), 10u);
  EXPECT_EQ(+full.records[0].kind, 11);
  EXPECT_NEAR(+full.records[0].x, 10, 1e-5);
  EXPECT_LT(WorstRadiusError(full.records, 0, full.records.size(), 0, 0, 10), 1e-4);
  EXPECT_NEAR(+full.records.back().x, 10, 1e-4);
  EXPECT_NEAR(+full.records.back().y, 0, 1e-4);
  // 32.5 points a radian at radius 10: 203 points between start and end.
  EXPECT_EQ(full.records.size(), 205u);

  // A clockwise half circle about (5, 0) through (5, 5).
  // The pen stands at its start already: no move, the arc is drawn on.
  const Result half = Run(Main("OP 0 0 5 5 10 0\n"));
  // (0, 0), (5, 5) and (10, 0) lie on the circle of radius 5 about (5, 0).
  ASSERT_GT(half.records.size(), 3u);
  EXPECT_EQ(+half.records[0].kind, 10);
  EXPECT_LT(WorstRadiusError(half.records, 0, half.records.size(), 5, 0, 5), 2e-3);
  float top = -1;
  for (const TPathRecord& p : half.records) {
    // Every point stays on or above the chord, so the arc takes the upper half through (5, 5).
    EXPECT_GT(+p.y, -2e-3);
    top = std::max(top, +p.y);
  }
  EXPECT_NEAR(top, 5, 1e-2);
  EXPECT_NEAR(+half.records.back().x, 10, 1e-3);
  // (0, 0), (5, 5) and (10, 10) lie on one line, so no circle passes through them and nothing is
  // written.
  EXPECT_TRUE(Run(Main("OP 0 0 5 5 10 10\n")).records.empty());
  // A horizontal chord far from the origin, where a float step is about
  // 0.004: the same half circle, from its start.
  const Result far = Run(Main("OP 0 40000 5 40005 10 40000\n"));
  ASSERT_GT(far.records.size(), 3u);
  // The pen is not at the start (0, 40000) here, so the arc opens with a move. The wider
  // tolerances below allow for the float spacing at this size.
  EXPECT_EQ(+far.records[0].kind, 11);
  EXPECT_EQ(+far.records[0].y, 40000.0f);
  EXPECT_LT(WorstRadiusError(far.records, 0, far.records.size(), 5, 40000, 5), 0.01);
  float farTop = 0;
  for (const TPathRecord& p : far.records) farTop = std::max(farTop, +p.y);
  EXPECT_NEAR(farTop, 40005, 0.01);
  // The end angle at a diameter's end is off by the shared angle routine's
  // few thousandths of a radian.
  EXPECT_NEAR(+far.records.back().x, 10, 0.02);
  EXPECT_NEAR(+far.records.back().y, 40000, 0.02);

  // From (10, 0) counter-clockwise to (0, 10) about the origin: a quarter.
  const Result quarter = Run(Main("M 10 0\nO 0 0 10 0 10 +\n"));
  ASSERT_GT(quarter.records.size(), 2u);
  EXPECT_LT(WorstRadiusError(quarter.records, 0, quarter.records.size(), 0, 0, 10), 1e-3);
  // Staying at x >= 0 shows the arc took the short counter-clockwise way; a clockwise sweep from
  // (10, 0) to (0, 10) would pass through negative x.
  for (const TPathRecord& p : quarter.records) EXPECT_GT(+p.x, -1e-3);
  EXPECT_NEAR(+quarter.records.back().y, 10, 1e-3);
}

TEST_F(SorProgram, RoundedCornerReplacesTheCorner) {
  // R 2 at the corner (10, 0) shortens the first line to (8, 0). A quarter circle of radius 2
  // about (8, 2) then replaces the corner, ending at (10, 2), and the second line runs on to (10,
  // 10).
  const Result r = Run(Main("M 0 0\nD 10 0\nR 2\nD 10 10\n"));
  ASSERT_EQ(r.error, 0);
  ASSERT_GT(r.records.size(), 4u);
  ExpectRecords({{r.records.begin(), r.records.begin() + 2}}, {{11, 0, 0, 0}, {10, 8, 0, 0}}, "start");
  const size_t n = r.records.size();
  // The range leaves out the opening move and the final line's end, neither of which lies on the
  // arc.
  EXPECT_LT(WorstRadiusError(r.records, 1, n - 1, 8, 2, 2), 1e-4);
  EXPECT_NEAR(+r.records[n - 2].x, 10, 1e-4);
  EXPECT_NEAR(+r.records[n - 2].y, 2, 1e-4);
  EXPECT_NEAR(+r.records[n - 1].y, 10, 1e-6);
  for (const TPathRecord& p : r.records) EXPECT_FALSE(p.x > 9.99f && p.y < 1.9f);  // the corner is gone
}

// SUB draws from (0, 0) to (10, 0), and each call places it at the pen, (5, 5). With X 2 it runs
// three times, each run starting where the previous one ended, so the ends reach y 25, 45 and 65.
// Calling an unknown name or MAIN draws nothing and is no error.
TEST_F(SorProgram, CallsTransformAndChainRepetitions) {
  const std::string sub = "PR SUB\nM 0 0\nD 10 0\nEND\n";
  const struct {
    std::string call;
    std::vector<Rec> want;
  } cases[] = {
      {"CALL SUB 2 1 90 0 X 0", {{11, 5, 5, 0}, {10, 5, 25, 0}}},
      {"CALL SUB 2 1 90 0 X 2",
       {{11, 5, 5, 0}, {10, 5, 25, 0}, {11, 5, 25, 0}, {10, 5, 45, 0}, {11, 5, 45, 0}, {10, 5, 65, 0}}},
      {"CALL SUB 1 2 0 90 N 1", {{11, 5, 5, 0}, {10, 15, 5, 0}, {11, 15, 5, 0}, {10, 15, 25, 0}}},
      {"CALL SUB 1 1 0 0 Y", {{11, 5, 5, 0}, {10, 15, 5, 0}}},  // missing repetitions count as 0
      {"CALL NOPE 1 1 0 0 X 0", {}},
      {"CALL MAIN 1 1 0 0 X 0", {}},
  };
  for (const auto& c : cases) {
    // SUB follows MAIN in the file, so a call may name a subprogram defined later.
    const Result r = Run(Main("M 5 5\n" + c.call + "\n") + sub);
    EXPECT_EQ(r.error, 0) << c.call;
    ExpectRecords(r, c.want, c.call);
  }
  // After the call the pen stands at the end of the last run.
  ExpectRecords(Run(Main("M 5 5\nCALL SUB 1 1 0 0 N 0\nD 0 0\n") + sub),
                {{11, 5, 5, 0}, {10, 15, 5, 0}, {10, 0, 0, 0}}, "after the call");
}

}  // namespace

// ---- The file dialog's SOR preview ----------------------------------------------------

namespace {

// Maps each file name in the folder, not its subfolders, to its full contents, so two snapshots
// compare by name and bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Counts entries in the temporary directory whose names start with the scratch prefix; rfind from
// position 0 acts as a prefix test.
int ScratchFolders() {
  int n = 0;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    n += e.path().filename().string().rfind("holvane-scratch-", 0) == 0;
  return n;
}

TEST_F(SorProgram, PreviewsLeaveTheWorkFolderAlone) {
  // The script only waits, so nothing answers a dialog during the previews.
  ui_test::StartHeadlessScreen("wait 100000\n");
  exchange::InstallPreviewHooks();
  const fs::path work = dir_ / "work";
  fs::create_directories(work);
  // Work files under names the program uses, snapshotted before any preview runs.
  for (const char* name : {"VekAR2.TMP", "RELAR0.TMR", "RELAR00.BAK", "SORTypD.SOR"})
    std::ofstream(work / name, std::ios::binary) << "work file " << name;
  const auto before = FolderBytes(work);
  const fs::path kept = fs::current_path();
  // With the work folder current, a preview writing through a relative path would change it and
  // fail the comparison below.
  fs::current_path(work);
  // The scratch folders of this test alone: tests running beside it make
  // and remove theirs in the system's temporary folder.
  const char* systemTemp = std::getenv("TMPDIR");
  const bool hadTemp = systemTemp != nullptr;
  const std::string savedTemp = hadTemp ? systemTemp : "";
  fs::create_directories(dir_ / "temp");
  // On POSIX, std::filesystem::temp_directory_path reads TMPDIR, so this points the scratch count
  // at the test's own folder.
  setenv("TMPDIR", (dir_ / "temp").c_str(), 1);
  const int scratchBefore = ScratchFolders();

  std::ofstream(Path("plan.sor"), std::ios::binary) << Main("M 0 0\nD 40 30\nOK 5\n");
  std::ofstream(Path("mesh.stl"), std::ios::binary) << "solid s\nvertex 0 0 0\nvertex 9 0 1\nvertex 0 9 2\nendsolid\n";
  platform::Surface& screen = platform::Host().Screen();
  const ui::TPreviewBox box{0, 0, 0, 174, 130};
  // The screen is filled with a non-black colour, so every black pixel counted below comes from
  // the preview.
  screen.px.assign(screen.px.size(), 0x123456);
  ui::PreviewSor(Path("plan.sor"), box);
  int black = 0;
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 174; ++x) black += (screen.px[size_t(y * screen.width + x)] & 0xFFFFFF) == 0;
  EXPECT_GT(black, 40);
  ui::PreviewSorFramed(Path("plan.sor"), box);
  ui::PreviewStl(Path("mesh.stl"), box, 261, true);
  ui::PreviewStlFramed(Path("mesh.stl"), box);
  const std::string fixtures = std::string(HOLVANE_TEST_FIXTURES) + "/previews/";
  ui::PreviewPathFileFramed(fixtures + "line.v2r", box);
  ui::PreviewDocumentFramed(fixtures + "doc.sld", box);
  ui::PreviewProject(fixtures + "note.pro", box);
  ui::PreviewStl(fixtures + "ramp.stl", box, 261, false);
  // The pen-file preview draws through a canvas onto its own surface, not onto the screen.
  platform::Surface dialogBox(174, 130, 0xFFFFFF);
  platform::Canvas dc(dialogBox);
  ui::PreviewLg1File(dc, 174, 130, fixtures + "pens.lg1");

  // The original folder is restored first, so later tests run from where they started.
  fs::current_path(kept);
  EXPECT_EQ(FolderBytes(work), before);
  EXPECT_EQ(ScratchFolders(), scratchBefore);
  if (hadTemp) setenv("TMPDIR", savedTemp.c_str(), 1);
  else unsetenv("TMPDIR");
  // Clears the hooks installed at the start, so later tests run without them.
  ui::PreviewHooks = {};
}

}  // namespace
