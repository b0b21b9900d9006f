/*
 * Tests the vector-record file functions on files written into the fixture's own work folder: kind
 * by extension, measured extents, filtered copies, point transforms and rotation, failures during
 * writing or renaming, and small name and file helpers. SetUp writes a text file of twenty
 * numbered texts for the error boxes, creates the journal and installs a host whose script only
 * waits, so any box a test does not expect ends the run. Tests that expect boxes install one
 * "answer ok" per box. Write and Read move raw arrays of 13-byte or 9-byte records, and Files
 * shows anything left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "platform/backend.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;
using core::TPathRecord;
using core::TPathRecord2D;

class PathFiles : public test_support::WorkFolderTest {
 protected:
  PathFiles() : WorkFolderTest("pathfiles") {}

  void SetUp() override {
    folder_ = folder;
    // The previous global work folder is kept and put back in TearDown, so tests that run
    // afterwards see it unchanged.
    savedWorkFolder_ = core::WorkFolder;
    core::WorkFolder = folder_;
    std::ofstream(folder_ + core::kJournalName);  // the journal exists from start-up on
    // The error boxes read their texts by number.
    std::string texts;
    // The padding is 34 spaces before a one-digit number and 33 before a two-digit one, so every
    // line is 40 characters before its CRLF.
    for (int n = 0; n < 20; ++n) texts += "Text " + std::string(34 - (n > 9), ' ') + std::to_string(n) + "\r\n";
    std::ofstream(folder_ + "TRUV.TX0", std::ios::binary) << texts;
    core::OpenLanguageTextFile(folder_ + "TRUV.TX0");
    UseScript("wait 100000\n");  // an unexpected message box ends the run
    core::ResetCheckedFilesState();
    core::ResetRecordChannelsState();
    // Clearing the hooks keeps a progress or draw callback set by an earlier test from firing.
    core::PathHooks = {};
  }
  void TearDown() override {
    core::CloseLanguageTextFile();
    core::PathHooks = {};
    core::ResetRecordChannelsState();
    core::ResetCheckedFilesState();
    core::WorkFolder = savedWorkFolder_;
  }

  static void UseScript(const char* script) {
    platform::SetHost(platform::CreateHeadlessBackend(640, 480, script));
  }

  std::string Path(const std::string& name) const { return folder_ + name; }

  template <typename Rec>
  void Write(const std::string& name, const std::vector<Rec>& recs) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(recs.data()), std::streamsize(recs.size() * sizeof(Rec)));
  }
  template <typename Rec>
  std::vector<Rec> Read(const std::string& name) const {
    const std::string bytes = Bytes(name);
    // Integer division drops any trailing bytes short of a whole record, e.g. a 40-byte file read
    // as 13-byte records gives 3 records.
    std::vector<Rec> recs(bytes.size() / sizeof(Rec));
    std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(Rec));
    return recs;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files of the folder other than the journal: a left temporary file shows.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().filename() != core::kJournalName && e.path().filename() != "TRUV.TX0") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_, savedWorkFolder_;
};

// Counts the "message box answered" lines the headless host writes; the search restarts one
// character past each hit.
size_t BoxesAnswered(const std::string& err) {
  size_t n = 0;
  for (size_t at = err.find("message box answered"); at != std::string::npos;
       at = err.find("message box answered", at + 1))
    ++n;
  return n;
}

std::vector<TPathRecord> Points(int count) {
  std::vector<TPathRecord> recs(static_cast<size_t>(count));
  // Every record is kind 10 with x = i mod 97, y = i mod 13 and z = 1; record 4999, for example,
  // is at x 52, y 7.
  for (int i = 0; i < count; ++i) recs[size_t(i)] = TPathRecord{10, float(i % 97), float(i % 13), 1.0f};
  return recs;
}

TEST_F(PathFiles, RecordKindByTheLastExtension) {
  struct Case {
    const char* name;
    uint8_t kind;
  };
  // Only the last extension counts, in any letter case, so a dotted folder name or an inner .tmp
  // is ignored; A.DXF and README give kind 0.
  const Case cases[] = {{"Layer3.tmp", 1},     {"a.v2r", 3},     {"x.tmp.d/a.V2R", 3}, {"a.TMP.RLF", 9},
                        {"obj.lg1", 1},        {"r.Rlf", 9},     {"r.vrl", 11},        {"RELAR0.TMR", 9},
                        {"doc.sld", 5},        {"p.PLI", 3},     {"A.DXF", 0},         {"x.tmp.d/README", 0}};
  UseScript("answer ok\nanswer ok\nwait 100000\n");  // one box for each name of kind 0
  testing::internal::CaptureStderr();
  // The unary plus promotes the uint8_t, so a failure prints a number rather than a character.
  for (const Case& c : cases) EXPECT_EQ(core::RecordKindOfFile(c.name), +c.kind) << c.name;
  EXPECT_EQ(BoxesAnswered(testing::internal::GetCapturedStderr()), 2u);
}

TEST_F(PathFiles, ExtentsTakeAWideLeadingBoxAndMeasureOtherwise) {
  struct Case {
    const char* what;
    std::vector<TPathRecord> recs;
    TPathRecord min, max;
  };
  const TPathRecord far{13, 900.0f, 900.0f, 900.0f};  // not a point kind: never measured
  // A leading box of kinds 1 and 5 is kept when it spans both axes, as in "wide box". The flat
  // box, only 0.05 high, is measured instead from kinds 11, 12 and 18, giving min (-4, 1, -1) and
  // max (2, 7, 2). A lone box record yields zeros. With no point records the empty start box of
  // ±100000 in x and y and ±10000 in z remains.
  const Case cases[] = {
      {"wide box", {{1, 0, 0, -1}, {5, 10, 10, 0}, {10, 50, 50, 5}}, {1, 0, 0, -1}, {5, 10, 10, 0}},
      {"flat box", {{1, 0, 0, 0}, {5, 10, 0.05f, 0}, {11, 2, 3, -1}, far, {12, -4, 7, 2}, {18, 1, 1, 0}},
       {1, -4, 1, -1}, {5, 2, 7, 2}},
      {"no box", {{11, 5, 6, 7}, {10, 8, 2, -3}}, {1, 5, 2, -3}, {5, 8, 6, 7}},
      {"one record", {{1, 3, 3, 3}}, {1, 0, 0, 0}, {5, 0, 0, 0}},
      {"no points", {far, far}, {1, 100000, 100000, 10000}, {5, -100000, -100000, -10000}},
  };
  for (const Case& c : cases) {
    Write("e.tmp", c.recs);
    core::TBox3D box;
    core::RecordFileExtents(Path("e.tmp"), box);
    // The 13 raw bytes (kind and three floats) are compared, so the kind bytes must match as well
    // as the coordinates.
    EXPECT_EQ(std::memcmp(&box.min, &c.min, 13), 0) << c.what << " min " << box.min.x << " " << box.min.y;
    EXPECT_EQ(std::memcmp(&box.max, &c.max, 13), 0) << c.what << " max " << box.max.x << " " << box.max.y;
  }
  // 9-byte files: x and y only, kind 12 is not measured, z stays 0.
  Write<TPathRecord2D>("e.v2r", {{11, 1, 2}, {12, 99, 99}, {10, -3, 4}});
  core::TBox3D box;
  core::RecordFileExtents(Path("e.v2r"), box);
  EXPECT_EQ(+box.min.x, -3.0f);
  EXPECT_EQ(+box.max.y, 4.0f);
  EXPECT_EQ(+box.max.x, 1.0f);
  EXPECT_EQ(+box.min.z, 0.0f);
  EXPECT_EQ(core::ChannelKinds[1], 0);  // closed again
}

TEST_F(PathFiles, ExtentsOfAFileThatCannotBeOpenedAreEmpty) {
  UseScript("answer ok\nwait 100000\n");
  core::TBox3D box;
  core::RecordFileExtents(Path("missing.tmp"), box);
  // A file that cannot be opened leaves the box at its empty start values, sets IoErrorCode to 1
  // and raises the one box the script answers.
  EXPECT_EQ(+box.min.x, 100000.0f);
  EXPECT_EQ(+box.max.x, -100000.0f);
  EXPECT_EQ(core::IoErrorCode, 1);
}

TEST_F(PathFiles, CopyFiltersRecordsForTheTargetForm) {
  const std::vector<TPathRecord> source = {
      {1, 0, 0, 0}, {5, 9, 9, 0}, {0, 1, 1, 1}, {10, 4, 5, 6}, {128, 2, 0, 0}, {157, 0, 0, 3}, {6, 0, 0, 0}};
  Write("s.tmp", source);

  // 13 -> 9 bytes: box, attribute and tool records go, 157 becomes pen 3.
  core::CopyVectorFile(Path("s.tmp"), Path("t.v2r"), core::kCopyCreate, 12);
  const auto t2 = Read<TPathRecord2D>("t.v2r");
  ASSERT_EQ(t2.size(), 3u);
  // The first kept record is {10, 4, 5, 6} narrowed to x and y, and the two later ones are both
  // kind 128.
  EXPECT_EQ(+t2[0].kind, 10);
  EXPECT_EQ(+t2[0].y, 5.0f);
  EXPECT_EQ(+t2[1].kind, 128);
  EXPECT_EQ(+t2[2].kind, 128);
  EXPECT_EQ(+t2[2].x, 3.0f);
  EXPECT_EQ(+t2[2].y, 0.0f);

  // 13 -> 13 bytes without options keeps all but kind 0; options 8 and 16 drop objects and pens.
  core::CopyVectorFile(Path("s.tmp"), Path("all.tmp"), core::kCopyCreate, 12);
  EXPECT_EQ(Read<TPathRecord>("all.tmp").size(), 6u);
  core::CopyVectorFile(Path("s.tmp"), Path("few.tmp"), core::kCopyCreate | core::kCopyNoObjects | core::kCopyNoPens,
                       12);
  const auto few = Read<TPathRecord>("few.tmp");
  ASSERT_EQ(few.size(), 1u);
  // The single survivor is the kind 10 record, its z of 6 unchanged by a 13 -> 13 copy.
  EXPECT_EQ(+few[0].z, 6.0f);

  // 9 -> 13 bytes appended to an existing file: z is 0.
  core::CopyVectorFile(Path("t.v2r"), Path("few.tmp"), 0, 12);
  const auto appended = Read<TPathRecord>("few.tmp");
  ASSERT_EQ(appended.size(), 4u);
  EXPECT_EQ(+appended[1].kind, 10);
  EXPECT_EQ(+appended[1].z, 0.0f);
  EXPECT_EQ(+appended[3].x, 3.0f);
  // No temporary file remains from any of the four copies.
  EXPECT_EQ(Files(), (std::vector<std::string>{"all.tmp", "few.tmp", "s.tmp", "t.v2r"}));
}

TEST_F(PathFiles, CopyRunsTheProgressBarOrDraws) {
  // These are static because the hooks are set with captureless lambdas, which can reach static
  // locals but not ordinary ones.
  static std::vector<int32_t> calls;
  static int drawn = 0;
  calls.clear();
  drawn = 0;
  // The total is stored negated so a start call can be told apart from a step in the list.
  core::PathHooks.ProgressStart = [](int32_t total) { calls.push_back(-total); };
  core::PathHooks.ProgressStepPlain = [](int32_t done) { calls.push_back(done); };
  core::PathHooks.DrawVectorRecord = [](const TPathRecord&) { ++drawn; };
  core::PathHooks.FlushPathPolyline = [] { drawn += 1000000; };
  Write("s.tmp", Points(7000));
  core::CopyVectorFile(Path("s.tmp"), Path("t.tmp"), core::kCopyCreate, 12);
  // Seven thousand records give the start with the total, a step at 5000 and a final step at 7000.
  EXPECT_EQ(calls, (std::vector<int32_t>{-7000, 5000, 7000}));
  EXPECT_EQ(drawn, 0);
  core::CopyVectorFile(Path("s.tmp"), Path("t.tmp"), core::kCopyCreate | core::kCopyDraw, 12);
  // With kCopyDraw, each of the 7000 records is drawn once and the polyline is flushed once,
  // giving 7000 + 1000000.
  EXPECT_EQ(drawn, 1007000);
  EXPECT_EQ(Bytes("t.tmp"), Bytes("s.tmp"));
}

TEST_F(PathFiles, TransformChangesPointsAndTheBoxByMode) {
  struct Case {
    uint8_t mode;
    TPathRecord2D parameter;
    float x, y, boxX;  // the point and the box's minimum x afterwards
  };
  const TPathRecord2D centre{0, 10, 10};
  // Mode 1 adds the parameter (30+5=35, 20-1=19). Mode 2 subtracts x from the parameter's x
  // (100-30=70), and mode 3 subtracts y from its y (100-20=80). Mode 4 scales about the centre:
  // 10+2*(30-10)=50 and 10+0.5*(20-10)=15, which moves the box's minimum x from 0 to -10.
  const Case cases[] = {{1, {0, 5, -1}, 35, 19, 5}, {2, {0, 100, 0}, 70, 20, 0},
                        {3, {0, 0, 100}, 30, 80, 0}, {4, {0, 2, 0.5f}, 50, 15, -10}};
  for (const Case& c : cases) {
    // Kinds 10 and 27 are moved like points, while kind 13 keeps its coordinates.
    Write<TPathRecord>("m.tmp", {{1, 0, 0, 0}, {5, 40, 40, 0}, {10, 30, 20, 4}, {13, 30, 20, 4}, {27, 30, 20, 4}});
    core::TransformVectorFile(Path("m.tmp"), centre, c.parameter, c.mode);
    const auto r = Read<TPathRecord>("m.tmp");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(+r[2].x, +c.x) << int(c.mode);
    EXPECT_EQ(+r[2].y, +c.y) << int(c.mode);
    EXPECT_EQ(+r[2].z, 4.0f);
    EXPECT_EQ(+r[3].x, 30.0f) << "arcs are not points";
    EXPECT_EQ(+r[4].x, +c.x) << int(c.mode);
    EXPECT_EQ(+r[0].x, c.boxX) << int(c.mode);
  }
  // 9-byte files leave kind 27 alone.
  Write<TPathRecord2D>("m.v2r", {{27, 30, 20}, {12, 30, 20}});
  // In a 9-byte file, kind 12 is mirrored (100-30=70) while kind 27 is left as it was.
  core::TransformVectorFile(Path("m.v2r"), centre, {0, 100, 0}, 2);
  const auto r2 = Read<TPathRecord2D>("m.v2r");
  EXPECT_EQ(+r2[0].x, 30.0f);
  EXPECT_EQ(+r2[1].x, 70.0f);
  // Exactly one full page: no error box (an unexpected box would end the run).
  Write("p.tmp", Points(5000));
  core::TransformVectorFile(Path("p.tmp"), centre, {0, 1, 1}, 1);
  // Mode 1 with parameter (1, 1) shifts record 4999 from x 52 to 53.
  EXPECT_EQ(Read<TPathRecord>("p.tmp")[4999].x, float(4999 % 97) + 1.0f);
  EXPECT_EQ(Files(), (std::vector<std::string>{"m.tmp", "m.v2r", "p.tmp"}));
}

TEST_F(PathFiles, RotateTurnsPointsAndRecomputesTheBox) {
  // A quarter turn takes (10, 0) to (0, 10) and (0, -4) to (4, 0). The box is rebuilt from those
  // two points as min (0, 0) and max (4, 10), rather than by turning its own corners.
  Write<TPathRecord>("r.tmp", {{1, -50, -50, 0}, {5, 50, 50, 0}, {11, 10, 0, 2}, {10, 0, -4, 1}, {13, 10, 0, 0}});
  core::RotateVectorFile(Path("r.tmp"), {0, 0, 0}, float(M_PI / 2));
  const auto r = Read<TPathRecord>("r.tmp");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_NEAR(+r[2].x, 0.0, 1e-5);
  EXPECT_NEAR(+r[2].y, 10.0, 1e-5);
  EXPECT_EQ(+r[2].z, 2.0f);
  EXPECT_NEAR(+r[3].x, 4.0, 1e-5);
  EXPECT_NEAR(+r[3].y, 0.0, 1e-5);
  EXPECT_EQ(+r[4].x, 10.0f);  // not a point kind
  EXPECT_EQ(+r[0].kind, 1);
  EXPECT_NEAR(+r[0].x, 0.0, 1e-5);
  EXPECT_NEAR(+r[0].y, 0.0, 1e-5);
  EXPECT_EQ(+r[1].kind, 5);
  EXPECT_NEAR(+r[1].x, 4.0, 1e-5);
  EXPECT_NEAR(+r[1].y, 10.0, 1e-5);
  // A file without a leading box gets none; about another centre.
  Write<TPathRecord2D>("r.v2r", {{11, 3, 1}, {12, 3, 1}});
  // A half turn about (1, 1) takes (3, 1) to (-1, 1).
  core::RotateVectorFile(Path("r.v2r"), {0, 1, 1}, float(M_PI));
  const auto r2 = Read<TPathRecord2D>("r.v2r");
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_NEAR(+r2[0].x, -1.0, 1e-5);
  EXPECT_NEAR(+r2[0].y, 1.0, 1e-5);
  EXPECT_EQ(+r2[1].x, 3.0f);  // kind 12 is not turned in 9-byte files
}

// A failure while the new contents are written, or when they replace the
// file, leaves the file byte for byte as it was and no temporary file.
TEST_F(PathFiles, FailuresLeaveTheOriginalUnchanged) {
  // It is static so the captureless progress lambda below can count into it.
  static int steps = 0;
  struct Case {
    const char* what;
    core::FaultPoint fault;
    bool midway;  // inject after the first page was written
    int32_t code;
  };
  const Case cases[] = {{"write mid-transform", core::FaultPoint::Write, true, 1011},
                        {"first write", core::FaultPoint::Write, false, 1011},
                        {"rename", core::FaultPoint::Rename, false, 1006}};
  // With 12345 records there is a second progress step at which the midway case injects its write
  // fault.
  Write("big.tmp", Points(12345));
  const std::string before = Bytes("big.tmp");
  for (const Case& c : cases) {
    UseScript("answer ok\nwait 100000\n");
    // Resetting the checked-file state clears any fault left over from the previous case.
    core::ResetCheckedFilesState();
    steps = 0;
    core::PathHooks.ProgressStep = nullptr;
    if (c.midway) {
      core::PathHooks.ProgressStep = [](int32_t) {
        if (++steps == 2) core::InjectFileFault(core::FaultPoint::Write, 28);
      };
    } else {
      core::InjectFileFault(c.fault, 28);
    }
    testing::internal::CaptureStderr();
    core::TransformVectorFile(Path("big.tmp"), {0, 0, 0}, {0, 1, 1}, 1);
    EXPECT_EQ(BoxesAnswered(testing::internal::GetCapturedStderr()), 1u) << c.what;  // text 8
    EXPECT_EQ(core::IoErrorCode, c.code) << c.what;
    if (c.midway) {
      EXPECT_EQ(steps, 2);
    }
    // Operator == is used so a mismatch does not print the whole file contents.
    EXPECT_TRUE(Bytes("big.tmp") == before) << c.what;
    EXPECT_EQ(Files(), std::vector<std::string>{"big.tmp"}) << c.what;
    // Every record channel is closed again after the failure.
    for (int i = 1; i <= core::kChannelCount; ++i) EXPECT_EQ(core::ChannelKinds[i], 0) << c.what;
  }

  // Rotating and copying over a file keep the old file alike.
  core::PathHooks.ProgressStep = nullptr;
  UseScript("wait 100000\n");
  core::ResetCheckedFilesState();
  core::InjectFileFault(core::FaultPoint::Write, 28);
  core::RotateVectorFile(Path("big.tmp"), {0, 0, 0}, 1.0f);  // no box
  EXPECT_TRUE(Bytes("big.tmp") == before);
  Write("s.tmp", Points(3));
  UseScript("answer ok\nwait 100000\n");
  core::InjectFileFault(core::FaultPoint::Write, 28);
  // A failed copy over an existing file with kCopyCreate shows one box and keeps the target as it
  // was.
  core::CopyVectorFile(Path("s.tmp"), Path("big.tmp"), core::kCopyCreate, 12);
  EXPECT_TRUE(Bytes("big.tmp") == before);
  EXPECT_EQ(Files(), (std::vector<std::string>{"big.tmp", "s.tmp"}));
}

TEST_F(PathFiles, NameHelpers) {
  const std::pair<const char*, const char*> changed[] = {
      {"/A/B.TMP", "/A/B.BAK"}, {"/A/README", "/A/.BAK"}, {"/A/B.C.TMP", "/A/B.C.BAK"}, {"x.tmp", "x.BAK"}};
  for (auto [name, expected] : changed) EXPECT_EQ(core::BackupNameOfFile(name), expected) << name;

  Write("one.tmp", Points(3));
  fs::create_directory(Path("sub"));
  // The upper-case patterns match the lower-case file one.tmp.
  EXPECT_TRUE(core::FileExists(Path("*.TMP")));
  EXPECT_FALSE(core::FileExists(Path("*.V2R")));
  EXPECT_TRUE(core::FileExists(Path("sub.*")));  // folders count in a search
  EXPECT_FALSE(core::FileExists(Path("sub")));   // but not in the plain test
  EXPECT_FALSE(core::FileExists(Path("*")));     // no base name "*": the plain test
  EXPECT_TRUE(core::FileExists(Path("ONE.TMP")));
  // Three 13-byte records make 39 bytes, and RecordCountOfFile divides them back into 3.
  EXPECT_EQ(core::FileSizeByName(Path("one.tmp")), 39);
  EXPECT_EQ(core::FileSizeByName(""), 0);
  EXPECT_EQ(core::RecordCountOfFile(Path("one.tmp")), 3);
  EXPECT_TRUE(core::FolderOfFileExists(Path("sub/new.tmp")));
  EXPECT_FALSE(core::FolderOfFileExists(Path("nope/new.tmp")));
  EXPECT_FALSE(core::FolderOfFileExists(""));

  // An existing file keeps its contents, and a missing one is created empty.
  core::CreateFileIfMissing(Path("one.tmp"));
  EXPECT_EQ(fs::file_size(Path("one.tmp")), 39u);
  core::CreateFileIfMissing(Path("new.tmp"));
  EXPECT_EQ(fs::file_size(Path("new.tmp")), 0u);
  // The target new.tmp already exists and is replaced by the 39-byte file.
  core::RenameFileReplacing(Path("one.tmp"), Path("new.tmp"));
  EXPECT_EQ(fs::file_size(Path("new.tmp")), 39u);
  EXPECT_FALSE(fs::exists(Path("one.tmp")));
  EXPECT_EQ(core::IoErrorCode, 0);

  TPathRecord r{10, 1, 2, 3};
  core::ClearVectorRecord(r);
  EXPECT_EQ(r.kind + r.x + r.y + r.z, 0.0f);
  core::TBox2D b;
  // The empty 2D box starts with min at 100000 and max at -100000, so the first measured point
  // replaces both.
  core::InitBoundingBox2D(b);
  EXPECT_EQ(+b.min.kind, 1);
  EXPECT_EQ(+b.min.y, 100000.0f);
  EXPECT_EQ(+b.max.kind, 5);
  EXPECT_EQ(+b.max.x, -100000.0f);
}

}  // namespace
