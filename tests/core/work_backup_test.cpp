/*
 * Exercises the undo store: SaveUndoState copies the work files chosen by its flag bits into slot
 * 0 as parts, each behind a 13-byte path-record header, and RestoreUndoPoint and RestoreRedoPoint
 * write a point back while filling the other list. The drawing module is replaced by UndoHooks
 * lambdas that record into gDrawing, and a headless host answers message boxes from a script.
 * Relief work files take a separate route through numbered RelSichU and RelSichR copies, checked
 * against free space first. Further tests probe path files for record kinds and their lowest z.
 */
#include "core/work_backup.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include "platform/script.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;

namespace {

// What the drawing module would answer through the hooks.
struct DrawingState {
  uint8_t layerCount = 0;
  uint8_t activeLayer = 0;
  bool selection = false;
  // Calls to the CountLayerRecords hook; one restore makes one call.
  int counted = 0;
  std::vector<std::pair<int16_t, std::string>> infoLines;
  int alerts = 0;
};
// The hooks are lambdas without captures, so they reach the test's state through this global;
// SetUp and several tests reset it with {}.
DrawingState gDrawing;

// Deterministic bytes from index and seed; the i / 251 term shifts the sequence every 251 bytes,
// so long files do not repeat every 256 bytes.
std::string Pattern(size_t size, int seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char((i * 31 + size_t(seed) * 97 + i / 251) & 0xFF);
  return s;
}

// records × 13 bytes, the size of one path record, so 1000 records give 13000 bytes.
std::string LayerBytes(int records, int seed) { return Pattern(size_t(records) * 13, seed); }

// A text-line file: a head counting `lines`, then lines of 219 bytes whose
// placements are not zero.
std::string TextFile(int16_t lines, int seed) {
  // A 379-byte head with the line count as int16 at byte 35; two lines give 379 + 438 = 817 bytes.
  std::string s = Pattern(379 + size_t(lines) * 219, seed);
  std::memcpy(s.data() + 35, &lines, 2);
  return s;
}

// The file as an undo point gives it back: placements zeroed.
std::string ZeroPlacements(std::string s) {
  // A point keeps only the first 160 bytes of each 219-byte line, so restored lines come back with
  // bytes 160 to 218 zero.
  for (size_t at = 379; at + 219 <= s.size(); at += 219) std::fill_n(s.begin() + std::ptrdiff_t(at + 160), 59, '\0');
  return s;
}

// Copies just the 13 packed bytes of a header and returns kind, x, y and z as floats, so a whole
// header compares in one array.
std::array<float, 4> Header(const std::string& b, size_t at) {
  core::TPathRecord r;
  std::memcpy(&r, b.data() + at, 13);
  return {float(r.kind), r.x, r.y, r.z};
}

std::string SlotBytes(const core::TUndoSlot& slot) {
  std::string s(size_t(slot.storedLength), '\0');
  // Checks that the read returns every stored byte.
  EXPECT_EQ(core::ReadSlotBytes(slot, 0, s.data(), slot.storedLength), slot.storedLength);
  return s;
}

// The 18 bytes of WorkAreaBox, so the box joins the file maps as one more entry.
std::string BoxBytes() { return std::string(reinterpret_cast<const char*>(&core::WorkAreaBox), 18); }

class WorkBackup : public test_support::WorkFolderTest {
 protected:
  WorkBackup() : WorkFolderTest("undo") {}

  void SetUp() override {
    // The folder is set first, before the resets and the store allocation; Host(0) scripts no
    // answers, so an unexpected message box ends the run.
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetWorkBackupState();
    core::WorkMode = 0;
    core::AllocUndoStore();
    Host(0);
    gDrawing = {};
    core::UndoHooks = {};
    core::UndoHooks.LayerCount = [] { return gDrawing.layerCount; };
    core::UndoHooks.ActiveLayer = [] { return gDrawing.activeLayer; };
    core::UndoHooks.HasSelection = [] { return gDrawing.selection; };
    core::UndoHooks.SetHasSelection = [](bool on) { gDrawing.selection = on; };
    core::UndoHooks.CountLayerRecords = [] { ++gDrawing.counted; };
    // Every info line must come with background 261 and colour 12; the line number and text are
    // kept for the tests.
    core::UndoHooks.WriteInfoLine = [](int16_t line, const std::string& text, int16_t background, int16_t color) {
      EXPECT_EQ(background, 261);
      EXPECT_EQ(color, 12);
      gDrawing.infoLines.emplace_back(line, text);
    };
    core::UndoHooks.AlertBeep = [] { ++gDrawing.alerts; };
  }
  void TearDown() override {
    core::ResetWorkBackupState();
    core::ResetWorkAreaState();
    core::UndoHooks = {};
    core::WorkMode = 0;
    core::WorkFolder.clear();
  }

  // Each message box takes one "answer ok"; a box too many ends the run.
  void Host(int boxes) {
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer ok\n";
    platform::SetHost(platform::CreateHeadlessBackend(320, 240, script));
  }
  // True when every scripted answer was used, or when there is no script.
  bool AllBoxesShown() { return platform::Host().Script() == nullptr || platform::Host().Script()->Exhausted(); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder + name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string Read(const std::string& name) {
    // A missing file reads as empty, so Read cannot tell absence from an empty file; Exists can.
    std::ifstream in(folder + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) { return fs::exists(folder + name); }
};

TEST_F(WorkBackup, UndoPointStoresTheFlaggedParts) {
  gDrawing.layerCount = 1;
  gDrawing.activeLayer = 1;
  const std::string layer = LayerBytes(1000, 1), text = TextFile(2, 2);
  Write("Layer1.TMP", layer);
  Write("VS01.TMP", text);
  // Flags 1 + 8 take the layer files and the text-line file.
  ASSERT_TRUE(core::UndoDataFits(1 + 8));
  core::SaveUndoState(1 + 8);

  const core::TUndoSlot& slot = (*core::UndoSlots)[0];
  // 13 for the point's header, 13 + 13000 for layer 1, 13 + 379 + 2 × 160 for the text file.
  EXPECT_EQ(slot.storedLength, 13 + 13 + 13000 + 13 + 379 + 320);
  EXPECT_EQ(slot.writePosition, 0);
  EXPECT_EQ(slot.error, 0);
  const std::string b = SlotBytes(slot);
  EXPECT_EQ(Header(b, 0), (std::array<float, 4>{128, -1, 1, 9}));
  EXPECT_EQ(Header(b, 13), (std::array<float, 4>{128, 1, 13000, 1}));
  EXPECT_EQ(b.substr(26, 13000), layer);
  // y holds the whole text file's 817 bytes, though only 379 + 320 of them follow.
  EXPECT_EQ(Header(b, 13026), (std::array<float, 4>{128, -2, 817, 8}));
  EXPECT_EQ(b.substr(13039, 379), text.substr(0, 379));
  EXPECT_EQ(b.substr(13418, 160), text.substr(379, 160));
  EXPECT_EQ(b.substr(13578, 160), text.substr(598, 160));
  // Saving also loads the text-line head from the file.
  EXPECT_EQ(std::memcmp(&core::TextLinesHead, text.data(), 379), 0);

  // Flag 2 with nothing selected records the header alone; the older point moves on.
  core::SaveUndoState(2);
  EXPECT_EQ((*core::UndoSlots)[0].storedLength, 13);
  // 13738 is the first point's length: 13 + 13 + 13000 + 13 + 699.
  EXPECT_EQ((*core::UndoSlots)[1].storedLength, 13738);
  // With a selection every part's z carries it: flag % 128 + 128.
  gDrawing.selection = true;
  Write("VekAR1.TMP", LayerBytes(2, 3));
  core::SaveUndoState(2 + 256);
  const std::string s = SlotBytes((*core::UndoSlots)[0]);
  // z 130 is 2 % 128 + 128; the 256 part below gets 256 % 128 + 128 = 128 and stores 18 bytes, the
  // size BoxBytes compares.
  EXPECT_EQ(Header(s, 13), (std::array<float, 4>{128, 1, 26, 130}));
  EXPECT_EQ(Header(s, 52), (std::array<float, 4>{128, -4, 2, 128}));
  EXPECT_EQ(s.size(), 13u + 13 + 26 + 13 + 18);
}

TEST_F(WorkBackup, UndoGivesTheRecordedFilesAndRedoTheChangedOnes) {
  gDrawing.layerCount = 2;
  gDrawing.activeLayer = 1;
  gDrawing.selection = true;
  core::OverlayLayerFile = "Layer2.TMP";
  core::OverlayLayerNumber = 2;
  const std::vector<std::string> names = {"Layer0.TMP", "Layer1.TMP", "Layer2.TMP", "VekAR1.TMP",
                                          "VS01.TMP",   "EIGENSCH.TMP", "VekArZw.TMP"};
  // Writes one full state and returns what a restore should give: the same files, except VS01.TMP
  // with its placements zeroed, plus the box bytes.
  auto makeState = [&](int seed, int16_t lines, core::TBox2D box) {
    std::map<std::string, std::string> files;
    for (int n = 0; n < 3; ++n) files["Layer" + std::to_string(n) + ".TMP"] = LayerBytes(n * 10 + seed, seed + n);
    files["VekAR1.TMP"] = LayerBytes(seed % 7 + 1, seed + 10);
    files["VS01.TMP"] = TextFile(lines, seed + 20);
    files["EIGENSCH.TMP"] = Pattern(size_t(100 + seed), seed + 30);
    files["VekArZw.TMP"] = LayerBytes(seed + 2, seed + 40);
    for (const auto& [name, bytes] : files) Write(name, bytes);
    core::WorkAreaBox = box;
    files["VS01.TMP"] = ZeroPlacements(files["VS01.TMP"]);
    files["box"] = BoxBytes();
    return files;
  };
  auto current = [&] {
    std::map<std::string, std::string> files;
    for (const std::string& n : names) files[n] = Read(n);
    files["box"] = BoxBytes();
    return files;
  };

  const auto recorded = makeState(5, 2, {{1, 0, 0}, {5, 100, 50}});
  // The point records state 5; state 9 is then only on disk, so undo must bring back 5 and keep 9
  // as the redo point.
  core::SaveUndoState(core::kUndoAllFlags);
  const auto changed = makeState(9, 3, {{1, -10, -5}, {5, 300, 200}});

  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(current(), recorded);
  EXPECT_TRUE(gDrawing.selection);
  // One restore calls CountLayerRecords once.
  EXPECT_EQ(gDrawing.counted, 1);
  EXPECT_EQ(int(core::TextLinesHead.lineCount), 2);
  EXPECT_TRUE(core::UndoSlotEmpty((*core::UndoSlots)[0]));
  EXPECT_FALSE(core::UndoSlotEmpty((*core::RedoSlots)[0]));

  ASSERT_TRUE(core::RestoreRedoPoint());
  // The redo point lost its placements too, which is why changed holds the zeroed text file.
  EXPECT_EQ(current(), changed);
  EXPECT_TRUE(core::UndoSlotEmpty((*core::RedoSlots)[0]));
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(current(), recorded);

  // No temporary file ending in '~' may be left in the folder, and nothing may have been reported.
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().string().back(), '~') << e.path();
  EXPECT_TRUE(gDrawing.infoLines.empty());
}

TEST_F(WorkBackup, SelectionFollowsTheRestoredPoint) {
  Write("Layer0.TMP", LayerBytes(4, 1));
  core::SaveUndoState(1 + 2);  // nothing selected
  gDrawing.selection = true;
  Write("VekAR1.TMP", LayerBytes(3, 2));
  // The point holds no selection file, so undo leaves VekAR1.TMP empty or gone and clears the
  // selection; redo brings both back.
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_FALSE(gDrawing.selection);
  EXPECT_EQ(Read("VekAR1.TMP"), "");
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_TRUE(gDrawing.selection);
  EXPECT_EQ(Read("VekAR1.TMP"), LayerBytes(3, 2));
}

TEST_F(WorkBackup, FivePointsAreKeptAndTwoRedoPoints) {
  // Six saves, one value each; only five points fit, so v1 is dropped.
  for (int i = 1; i <= 6; ++i) {
    Write("Layer0.TMP", "v" + std::to_string(i));
    core::SaveUndoState(1);
  }
  Write("Layer0.TMP", "v7");
  for (int i = 6; i >= 2; --i) {
    ASSERT_TRUE(core::RestoreUndoPoint());
    EXPECT_EQ(Read("Layer0.TMP"), "v" + std::to_string(i));
  }
  // The sixth-oldest point is gone: nothing left to undo, and the user is told.
  EXPECT_FALSE(core::RestoreUndoPoint());
  // A failed undo leaves the file alone and writes one info line with one alert.
  EXPECT_EQ(Read("Layer0.TMP"), "v2");
  using Lines = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(gDrawing.infoLines, (Lines{{1, "UnDo is not available!"}}));
  EXPECT_EQ(gDrawing.alerts, 1);

  // Only two redo points are kept, so after five undos redo reaches v3 and v4 and then fails.
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_EQ(Read("Layer0.TMP"), "v3");
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_EQ(Read("Layer0.TMP"), "v4");
  EXPECT_FALSE(core::RestoreRedoPoint());
  EXPECT_EQ(gDrawing.infoLines.back(), (std::pair<int16_t, std::string>{1, "ReDo is not available!"}));
  EXPECT_EQ(gDrawing.alerts, 2);

  // A new point drops the redo points.
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_FALSE(core::UndoSlotEmpty((*core::RedoSlots)[0]));
  core::SaveUndoState(1);
  EXPECT_TRUE(core::UndoSlotEmpty((*core::RedoSlots)[0]));

  // Without hooks the attention sound is the system's simple beep.
  core::FreeUndoStore();
  core::UndoHooks.AlertBeep = nullptr;
  const size_t beeps = platform::Host().Beeps().size();
  EXPECT_FALSE(core::RestoreUndoPoint());
  EXPECT_EQ(platform::Host().Beeps().size(), beeps + 1);
}

TEST_F(WorkBackup, DataAboveTheStoreLimitTakesNoPoint) {
  Write("Layer0.TMP", "kept");
  core::SaveUndoState(1);
  Write("VekArZw.TMP", "");
  struct Case {
    uintmax_t size;
    bool fits;
  };
  // The estimate is the file's size + 13 for its header, against 131,072,000.
  for (const Case c : {Case{131072000 - 14, true}, Case{131072000 - 13, false}}) {
    fs::resize_file(folder + "VekArZw.TMP", c.size);  // sparse: no disk space taken
    gDrawing = {};
    // size + 13 must stay below 131,072,000: 131071986 + 13 = 131071999 fits, 131071987 + 13 =
    // 131072000 does not, and each refusal beeps once.
    EXPECT_EQ(core::UndoDataFits(32), c.fits) << c.size;
    EXPECT_EQ(gDrawing.alerts, c.fits ? 0 : 1);
  }
  gDrawing = {};
  // Flag 33 includes the oversize file, so the save is refused with two info lines and no new
  // point.
  core::SaveUndoState(32 + 1);
  using Lines = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(gDrawing.infoLines,
            (Lines{{0, "Too little storage capacity for data back-up."}, {1, "UnDo is not available!"}}));
  EXPECT_EQ(gDrawing.alerts, 1);
  const std::string b = SlotBytes((*core::UndoSlots)[0]);
  EXPECT_EQ(Header(b, 0)[3], 1.0f);  // the earlier point is still the newest
  // Slot 1 stays empty because the refused save pushed nothing down.
  EXPECT_TRUE(core::UndoSlotEmpty((*core::UndoSlots)[1]));
}

TEST_F(WorkBackup, FilesLargerThanAFloatsExactRangeComeBackWhole) {
  // 2^24 + 13 is odd, so no float holds it.
  const std::string big = Pattern((size_t(1) << 24) + 13, 4);
  Write("Layer0.TMP", big);
  core::SaveUndoState(1);
  // Two parts of layer 0: 2^24 bytes, then the rest.
  const core::TUndoSlot& slot = (*core::UndoSlots)[0];
  // A part holds at most 2^24 bytes, so layer 0 needs two: 13 for the point, then 13 + 2^24 and 13
  // + 13.
  EXPECT_EQ(slot.storedLength, 13 + 13 + (1 << 24) + 13 + 13);
  std::string headers(26, '\0');
  core::ReadSlotBytes(slot, 13, headers.data(), 13);
  core::ReadSlotBytes(slot, 26 + (1 << 24), headers.data() + 13, 13);
  EXPECT_EQ(Header(headers, 0), (std::array<float, 4>{128, 0, 16777216, 1}));
  EXPECT_EQ(Header(headers, 13), (std::array<float, 4>{128, 0, 13, 1}));
  Write("Layer0.TMP", "small");
  ASSERT_TRUE(core::RestoreUndoPoint());
  // EXPECT_TRUE with == so that a failure does not print two 16 MB strings.
  EXPECT_TRUE(Read("Layer0.TMP") == big);
}

TEST_F(WorkBackup, ReliefBackupsKeepFiveAndSwapWithUndoAndRedo) {
  for (int i = 1; i <= 6; ++i) {
    Write("RELAR0.TMR", "relief-" + std::to_string(i));
    core::SaveReliefUndoCopy();
  }
  // The newest copy is RelSichU0; each save shifts the others up, and relief-1 falls off past
  // RelSichU4.
  for (int n = 0; n <= 4; ++n) EXPECT_EQ(Read("RelSichU" + std::to_string(n) + ".TMP"), "relief-" + std::to_string(6 - n));
  EXPECT_FALSE(Exists("RelSichU5.TMP"));

  // With the relief shown, UnDo and ReDo act on the relief work file.
  core::WorkMode = 1;
  Write("RELAR0.TMR", "relief-7");
  // Undo swaps files: the current relief goes to RelSichR0 and RelSichU0 comes back; redo reverses
  // the swap.
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(Read("RELAR0.TMR"), "relief-6");
  EXPECT_EQ(Read("RelSichR0.TMP"), "relief-7");
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_EQ(Read("RELAR0.TMR"), "relief-7");
  EXPECT_EQ(Read("RelSichU0.TMP"), "relief-6");

  // A new relief backup drops the redo copy.
  core::SaveReliefUndoCopy();
  EXPECT_FALSE(Exists("RelSichR0.TMP"));
  EXPECT_FALSE(core::RestoreRedoPoint());
  core::DeleteReliefBackups();
  for (int n = 0; n <= 4; ++n) EXPECT_FALSE(Exists("RelSichU" + std::to_string(n) + ".TMP"));
  // With the copies deleted, undo fails and RELAR0.TMR keeps relief-7; the messages come in the
  // order of the failures.
  EXPECT_FALSE(core::RestoreUndoPoint());
  EXPECT_EQ(Read("RELAR0.TMR"), "relief-7");
  using Lines = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(gDrawing.infoLines, (Lines{{1, "ReDo is not available!"}, {1, "UnDo is not available!"}}));
}

TEST_F(WorkBackup, ReliefLargerThanTheFreeSpaceIsNotBackedUp) {
  // With no work folder the free space is reported as 2147483647; the folder is put back right
  // after.
  EXPECT_EQ([] {
    core::WorkFolder.clear();
    return core::FreeSpaceOfWorkDrive();
  }(), 2147483647);
  core::WorkFolder = folder;
  EXPECT_GT(core::FreeSpaceOfWorkDrive(), 0);

  Write("RelSichU0.TMP", "old");
  Write("RELAR0.TMR", "");
  // Larger than the free space can ever be reported (sparse: takes no space).
  fs::resize_file(folder + "RELAR0.TMR", 2147483647);
  Host(1);
  // One message box is scripted; the relief is too large, so the old copy stays and nothing
  // rotates to RelSichU1.
  core::SaveReliefUndoCopy();
  EXPECT_TRUE(AllBoxesShown());  // "Laufwerk voll - keine Datensicherung!"
  EXPECT_EQ(Read("RelSichU0.TMP"), "old");
  EXPECT_FALSE(Exists("RelSichU1.TMP"));
  Write("small.TMR", "x");
  EXPECT_TRUE(core::ReliefBackupFits("small.TMR"));
}

TEST_F(WorkBackup, ProbesOfPathFiles) {
  // count records of kind 10 at (1, 2, 3), with the listed ones replaced, written as 13 bytes
  // each.
  auto file = [&](const std::string& name, int count, std::vector<std::pair<int, core::TPathRecord>> set) {
    std::vector<core::TPathRecord> r(size_t(count), core::TPathRecord{10, 1, 2, 3});
    for (auto& [at, rec] : set) r[size_t(at)] = rec;
    Write(name, std::string(reinterpret_cast<const char*>(r.data()), r.size() * 13));
  };
  file("tool500.TMP", 600, {{499, {157, 0, 0, 0}}});
  file("tool501.TMP", 600, {{500, {157, 0, 0, 0}}});
  file("k131.TMP", 5001, {{4999, {131, 0, 0, 0}}});
  file("k131late.TMP", 5001, {{5000, {131, 0, 0, 0}}});
  file("points.TMP", 20, {{3, {12, 0, 0, 2}}, {8, {12, 0, 0, -3}}, {9, {155, 0, 0, 0}}});
  file("plain.TMP", 20, {{4, {27, 0, 0, 0}}});
  file("highpoint.TMP", 2, {{1, {12, 0, 0, 10000}}});

  // Kind 157 at record 499 is found and at 500 is not; kind 131 at 4999 is found and at 5000 is
  // not; names without a folder are found in the work folder.
  EXPECT_EQ(core::VectorFileHasToolRecords("tool500.TMP"), 1);
  EXPECT_EQ(core::VectorFileHasToolRecords("tool501.TMP"), 0);
  EXPECT_EQ(core::VectorFileHasToolRecords(folder + "missing.TMP"), 0);
  EXPECT_TRUE(core::VectorFileHasKind131("k131.TMP"));
  EXPECT_FALSE(core::VectorFileHasKind131("k131late.TMP"));

  const std::pair<const char*, uint8_t> flags[] = {
      {"points.TMP", 3}, {"plain.TMP", 1}, {"tool501.TMP", 2}, {"k131.TMP", 0}, {"missing.TMP", 0}};
  for (auto [name, want] : flags) EXPECT_EQ(core::VectorFileContentFlags(name), want) << name;

  // Expected: the lowest of 0 and the kind-12 z values, less the offset; points gives −3 − 1.5 =
  // −4.5, plain 0 − 1.5, highpoint 0.
  const std::tuple<const char*, float, float> lowest[] = {
      {"plain.TMP", 1.5f, -1.5f}, {"points.TMP", 1.5f, -4.5f}, {"highpoint.TMP", 0.0f, 0.0f}};
  for (auto [name, offset, want] : lowest) {
    float z = 99;
    EXPECT_FLOAT_EQ(core::LowestPointZOfVectorFile(name, z, offset), want) << name;
    EXPECT_FLOAT_EQ(z, want) << name;
  }

  // Points count only while the point display is on.
  core::PointDisplayOption = 0;
  EXPECT_FALSE(core::VectorFileHasPoints("points.TMP"));
  core::PointDisplayOption = 1;
  EXPECT_TRUE(core::VectorFileHasPoints("points.TMP"));
  EXPECT_FALSE(core::VectorFileHasPoints("plain.TMP"));
  // The probes, the missing file among them, leave IoErrorCode at 0.
  EXPECT_EQ(core::IoErrorCode, 0);
}

}  // namespace
