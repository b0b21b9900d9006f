/*
 * Tests the application shell in a work folder of its own with a headless host: how the journal is
 * trimmed to its last 800 lines and which start lines it gets, the main screen layout at several
 * heights, which saves and clears the exit prompt chooses, how file attributes are normalised, and
 * the byte form of the layer tool files. The fixture resets the checked-file, language-text and
 * shell state, the global hooks and the text-line settings before and after each test. Stub hooks
 * report through a shared global record that each case resets, and a test that needs a message box
 * answered installs its own host script.
 */
#include "core/app_shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/text_lines_head.hpp"
#include "platform/backend.hpp"
#include "work_folder.hpp"

namespace fs = std::filesystem;
using namespace core;

namespace {

// A work folder of its own with an empty journal; a headless host whose
// script answers message boxes as the test says.
class AppShell : public test_support::WorkFolderTest {
 protected:
  AppShell() : WorkFolderTest("shell") {}

  // The resets come first so that a folder, texts or hooks left by an earlier test cannot leak in.
  // The journal is then truncated to empty, and the default host script only waits.
  void SetUp() override {
    WorkFolder = folder;
    ResetCheckedFilesState();
    ResetLanguageTextsState();
    ResetAppShellState();
    Hooks = {};
    TextLinesHead = {};
    std::ofstream(folder + kJournalName, std::ios::binary);
    Host("wait 100000\n");
  }
  // Resets again and empties the work folder so that no later code writes into this test's folder.
  void TearDown() override {
    ResetAppShellState();
    ResetLanguageTextsState();
    ResetCheckedFilesState();
    Hooks = {};
    TextLinesHead = {};
    WorkFolder.clear();
  }
  // Replaces the global host on each call. The script drives the headless backend, and the width
  // and height set the screen size that the layout code reads.
  static void Host(const std::string &script, int w = 1024, int h = 768) {
    platform::SetHost(platform::CreateHeadlessBackend(w, h, script));
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::string &name) const {
    std::ifstream in(folder + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string &name, const std::string &bytes) const {
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  // Splits on LF only, so each line keeps its CR, which is why every expected journal line ends in
  // a carriage return.
  std::vector<std::string> JournalLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Read(kJournalName));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // A numbered text file: line n holds text n, 40 columns and CR LF.
  void OpenTexts(const std::vector<std::pair<int, std::string>> &texts) const {
    // 4100 slots let any text number used here (up to 2885) have its own line. Each slot is padded
    // or cut to exactly 40 columns, so the file is 4100 × 42 bytes.
    std::vector<std::string> lines(4100, std::string(40, ' '));
    for (const auto &[n, t] : texts) lines[size_t(n)] = (t + std::string(40, ' ')).substr(0, 40);
    std::string file;
    for (const auto &l : lines) file += l + "\r\n";
    Write("TRUV.TX0", file);
    ASSERT_TRUE(OpenLanguageTextFile(folder + "TRUV.TX0"));
  }
};

std::string NumberedLines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// Always reports EACCES, which sends the journal trim down its failure path.
int FailingRename(const std::string &, const std::string &) { return EACCES; }

TEST_F(AppShell, JournalKeepsItsLast800LinesAndSurvivesAFailedRename) {
  struct Case {
    int lines;
    bool failRename;
    int kept;
    const char *first;
  };
  const Case cases[] = {{800, false, 800, "line 0\r"}, {801, false, 800, "line 1\r"}, {801, true, 801, "line 0\r"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    Write(kJournalName, NumberedLines(c.lines));
    // nullptr puts the default rename back, so the failing stub from one case cannot carry over
    // into the next.
    ShellHooks.RenameJournal = c.failRename ? FailingRename : nullptr;
    TrimJournal();
    const auto lines = JournalLines();
    if (c.failRename) {
      // The whole journal plus the line about the failed rename.
      ASSERT_EQ(int(lines.size()), c.kept + 1);
      EXPECT_NE(lines.back().find("Rename"), std::string::npos);
      // The original bytes must still stand unchanged at the front of the journal after a failed
      // rename.
      EXPECT_EQ(Read(kJournalName).substr(0, NumberedLines(801).size()), NumberedLines(801));
    } else {
      ASSERT_EQ(int(lines.size()), c.kept);
    }
    EXPECT_EQ(lines.front(), c.first);
    // Whatever is dropped, the last kept line is always the last numbered line written.
    EXPECT_EQ(lines[size_t(c.kept) - 1], "line " + std::to_string(c.lines - 1) + "\r");
    // No MENUREC.NEW may be left behind, whether the rename worked or not.
    EXPECT_FALSE(fs::exists(folder + "MENUREC.NEW"));
  }
}

TEST_F(AppShell, StartJournalWritesTheStartLines) {
  Write(kJournalName, NumberedLines(900));
  // These settings show up in the #9805 and #9806 lines: 150 percent as Gr=150, 0.25 as Wa=25 and
  // the running number as Nr=7.
  TextLinesHead.sizeUpPercent = 150.0f;
  TextLinesHead.wordSpaceFactor = 0.25f;
  TextLinesHead.runningNumber = 7;
  StartJournal();
  const auto lines = JournalLines();
  // The work folder's lines: one, or more for a long temp folder.
  const size_t folderLines = (folder.size() + 61) / 62;
  ASSERT_EQ(lines.size(), 800u + 8u + folderLines);
  EXPECT_EQ(lines[0], "line 100\r");
  EXPECT_EQ(lines[800].rfind("#0000 : Start ", 0), 0u);
  EXPECT_EQ(lines[801].rfind("#0000 : AktVerz=", 0), 0u) << lines[801];
  const size_t first = 801 + folderLines;
  const char *codes[] = {"#9800 : EPar KA=", "#9801 : EPar FR=", "#9802 : FPar LF=", "#9803 : AKor A2=",
                         "#9804 : AKor DC=", "#9805 : SPar Gr=", "#9806 : SPar Ne="};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(lines[first + i].rfind(codes[i], 0), 0u) << lines[first + i];
  // Without a settings image every block reads as zeros.
  EXPECT_EQ(lines[first], "#9800 : EPar KA=0 SA=0 EX=0 EY=0 CK=0\r");
  EXPECT_EQ(lines[first + 2], "#9802 : FPar LF=0 FS=0 FK=0 KF=0\r");
  EXPECT_EQ(lines[first + 3], "#9803 : AKor A2=0 A3=0 GL=0 \x9aZ=0 \x9aO=0\r");
  // Only the first 21 characters are compared; the rest of the line is not pinned here.
  EXPECT_EQ(lines[first + 5].substr(0, 21), "#9805 : SPar Gr=150 K");
  EXPECT_NE(lines[first + 6].find(" Wa=25 Nr=7"), std::string::npos) << lines[first + 6];
}

// A user's folder longer than a journal line is named whole, over lines of
// the journal's width that go on with "AktVerz+".
TEST_F(AppShell, StartJournalNamesALongWorkFolderWhole) {
  // Lengths of the folder's name below the test's folder.
  for (const size_t length : {4, 61, 62, 150}) {
    SCOPED_TRACE(length);
    // Lengths 61, 62 and 150 put the whole path near or across the 62-character limit of one
    // folder line.
    const std::string user = folder + std::string(length, 'v') + "/";
    fs::create_directories(user);
    WorkFolder = user;
    StartJournal();
    std::istringstream in(test_support::ReadFile(user + kJournalName));
    std::string named;
    size_t folderLines = 0;
    for (std::string l; std::getline(in, l);) {
      // The +1 counts the LF that getline removed, so every journal line, CR included, stays
      // within 80 columns.
      ASSERT_LE(l.size() + 1, 80u) << l;
      if (l.rfind("#0000 : AktVerz", 0) != 0) continue;
      // Column 15 follows "#0000 : AktVerz". It holds '=' on the first folder line and '+' on each
      // continuation.
      EXPECT_EQ(l[15], folderLines == 0 ? '=' : '+') << l;
      // Takes the text from column 16 up to, but not including, the trailing CR, so joining the
      // pieces rebuilds the path.
      named += l.substr(16, l.size() - 17);
      ++folderLines;
    }
    EXPECT_EQ(named, user);
    EXPECT_EQ(folderLines, (user.size() + 61) / 62);
  }
  // Puts the fixture's folder back so that TearDown and later tests do not use the long folder.
  WorkFolder = folder;
}

TEST_F(AppShell, LayoutAt1024x768AndOtherHeights) {
  struct Case {
    int height;
    uint8_t hover;
    int sideBottom, tabTop, tabBottom;
  };
  // At height 1301 the tab menu starts right under the side menu (top 529) and ends at 1201
  // instead of the screen bottom. At 768, hover mode 2 raises its top from 95 to 67.
  const Case cases[] = {
      {768, 1, 529, 95, 767}, {1301, 1, 529, 529, 1201}, {701, 1, 529, 68, 700}, {768, 2, 529, 67, 767}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.height);
    // A new host is made for each case because the screen size is fixed when the host is created.
    Host("wait 100000\n", 1024, c.height);
    HoverAreaMode = c.hover;
    LayoutMainScreen();
    EXPECT_EQ(ScreenMaxX, 1023);
    EXPECT_EQ(SideColumnLeft, 847);
    EXPECT_EQ(InfoTextLimitX, 846);
    // The unary plus promotes the field to int for the comparison and for printing on failure.
    EXPECT_EQ(+SideMenuRect.left, 847);
    EXPECT_EQ(+SideMenuRect.top, 51);
    EXPECT_EQ(+SideMenuRect.bottom, c.sideBottom);
    EXPECT_EQ(+TabMenuRect.top, c.tabTop);
    EXPECT_EQ(+TabMenuRect.bottom, c.tabBottom);
    EXPECT_EQ(ProgressEnabled, 1);
  }
  // With both flags set, the view window starts at 35,65 and the legend ends at 21. With both
  // cleared, it starts at 0,51 and is not shown.
  ApplyScreenLayout(true, true);
  EXPECT_EQ(+ViewWindow.left, 35);
  EXPECT_EQ(+ViewWindow.top, 65);
  EXPECT_EQ(+LegendRect.right, 21);
  ApplyScreenLayout(false, false);
  EXPECT_EQ(+ViewWindow.left, 0);
  EXPECT_EQ(+ViewWindow.top, 51);
  EXPECT_EQ(+ViewWindow.shown, 0);
}

// What the exit question's stubs saw.
struct ExitRun {
  // Plain counters and switches, because the hook stubs below capture nothing and so can only
  // reach this global.
  int documentSaves = 0, reliefSaves = 0, clears = 0;
  bool documentResult = true, reliefResult = true, drawing = false;
};
ExitRun gRun;

TEST_F(AppShell, ExitPromptOffersOnlyWhatIsThereAndClearsOnlyWhenAllIsSaved) {
  OpenTexts({{40, "Speichern?"}, {697, "Relief"}, {738, "Grafik-Zeichnung"}, {2885, "Textzeilen-und-mehrfach"}});
  // The drawing and text-line names are shortened to 12 and 19 characters and joined with ", ".
  // The relief is added with " + ".
  EXPECT_EQ(SaveWorkSubject(kSaveDrawing | kSaveTextLines | kSaveRelief), "Grafik-Zeich, Textzeilen-und-mehr + Relief");
  EXPECT_EQ(SaveWorkSubject(kSaveDrawing | kSaveRelief), "Grafik-Zeich + Relief");
  EXPECT_EQ(SaveWorkSubject(kSaveTextLines), "Textzeilen-und-mehr");

  // Reports data only for layer kind 0, and only when the case says a drawing is present.
  Hooks.AnyLayerFileHasData = [](uint8_t kind) { return kind == 0 && gRun.drawing; };
  // A full clear with every kind bit set adds 1, and any other mask adds 100, so a wrong mask
  // shows up as a large count.
  Hooks.DeleteWorkFiles = [](uint16_t kinds) { gRun.clears += kinds == 0xFFFF ? 1 : 100; };
  // The comma operator counts the call first. A save then counts as successful only in mode 1 when
  // the case allows it.
  ShellHooks.SaveDocument = [](uint8_t mode) { return ++gRun.documentSaves, mode == 1 && gRun.documentResult; };
  ShellHooks.SaveReliefAs = [] { return ++gRun.reliefSaves, gRun.reliefResult; };
  struct Case {
    const char *what;
    bool drawing;
    int reliefBytes;  // -1: no relief file
    const char *answer;
    bool documentResult, reliefResult;
    int questions, documentSaves, reliefSaves, clears;
  };
  // A 128-byte relief file counts as nothing to save, while 129 bytes count as a relief. Work
  // files are cleared only when everything offered was saved or the answer was no. When the
  // document save fails, the relief is never offered.
  const Case cases[] = {
      {"nothing there", false, 128, nullptr, true, true, 0, 0, 0, 0},
      {"only a relief", false, 129, "yes", true, true, 1, 0, 1, 1},
      {"drawing saved, relief cancelled", true, 500, "yes", true, false, 1, 1, 1, 0},
      {"drawing and relief saved", true, 500, "yes", true, true, 1, 1, 1, 1},
      {"drawing dialog cancelled", true, -1, "yes", false, true, 1, 1, 0, 0},
      {"no clears", true, 500, "no", true, true, 1, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gRun = {};
    gRun.drawing = c.drawing;
    gRun.documentResult = c.documentResult;
    gRun.reliefResult = c.reliefResult;
    // Removed first so that a relief file from the previous case cannot count in this one.
    fs::remove(folder + "RELAR0.TMR");
    if (c.reliefBytes >= 0) Write("RELAR0.TMR", std::string(size_t(c.reliefBytes), '\0'));
    // An answer is scripted only when a question is expected. The host's beeps are then used as
    // the count of questions shown.
    Host(c.answer != nullptr ? std::string("answer ") + c.answer + "\nwait 100000\n" : "wait 100000\n");
    SaveWorkPrompt(255, 2);
    EXPECT_EQ(int(platform::Host().Beeps().size()), c.questions);
    EXPECT_EQ(gRun.documentSaves, c.documentSaves);
    EXPECT_EQ(gRun.reliefSaves, c.reliefSaves);
    EXPECT_EQ(gRun.clears, c.clears);
  }
}

// Also checks that the attributes could be read at all, then returns only the read-only bit.
bool ReadOnly(const std::string &path) {
  uint32_t attributes = 0;
  EXPECT_EQ(platform::GetFileAttributes(path, attributes), 0);
  return (attributes & platform::kFileAttrReadOnly) != 0;
}

// Read-only is lifted only from the program's own files at the top of the work folder. A foreign
// name and anything in a subfolder stay read-only, even under a program file name.
TEST_F(AppShell, AttributesAreSetRightOnlyOnTheProgramsOwnFiles) {
  fs::create_directory(folder + "PROJECT");
  const char *files[] = {"Layer0.TMP", "TRUV.PAR",          "PLayer11.TMP",
                         "Kunde.SLD",  "PROJECT/Kunde.SLD", "PROJECT/Layer0.TMP"};
  for (const char *f : files) {
    Write(f, "x");
    ASSERT_EQ(platform::SetFileAttributes(folder + f, platform::kFileAttrReadOnly | platform::kFileAttrArchive), 0);
  }
  NormaliseFileAttributes(WorkFolder);
  EXPECT_FALSE(ReadOnly(folder + "Layer0.TMP"));
  EXPECT_FALSE(ReadOnly(folder + "TRUV.PAR"));
  EXPECT_FALSE(ReadOnly(folder + "PLayer11.TMP"));
  EXPECT_TRUE(ReadOnly(folder + "Kunde.SLD"));
  EXPECT_TRUE(ReadOnly(folder + "PROJECT/Kunde.SLD"));
  EXPECT_TRUE(ReadOnly(folder + "PROJECT/Layer0.TMP"));
  // Clears read-only so that the files can be removed after the test.
  for (const char *f : files) platform::SetFileAttributes(folder + f, platform::kFileAttrArchive);
}

// The layer tool files keep their own form of the name pieces (a length
// byte of 11 and a closing zero), record 154 empty and 155 without the
// infeed mode: their bytes, built here field by field, stay as they are.
TEST_F(AppShell, LayerToolFileBytesAreTheLayerForm) {
  // Colour 12 is given here, and the expected record 151 shows how it is stored.
  TToolRecord tool{};
  InitToolRecord(tool, 12);
  tool.Name.Set("Kegelfraeser 30 Grad lang");
  tool.CuttingRadius = 1.5f, tool.TipWidth = 0.1f, tool.ConeAngle = 30.0f, tool.CornerRadius = 0.25f;
  tool.FeedXY = 3.5f, tool.FeedZ = 0.75f, tool.RetractHeight = 2.0f, tool.EngravingDepth = 0.3f;
  tool.SpindleSpeed = 18000.0f, tool.ToolLife = 1200.0f, tool.ToolNumber = 17;
  tool.OperationCode = 7, tool.PassCode = 1;
  // The 9 passed here is stored in the third field of record 7.
  WriteToolRecordsFile(tool, 9, folder + "PLayer3.TMP");

  std::string expected;
  // Each record is 13 bytes: one kind byte and three 4-byte fields copied in memory order. The
  // fields are float or int32_t, so each is 4 bytes.
  const auto put = [&](uint8_t kind, auto x, auto y, auto z) {
    expected += char(kind);
    expected.append(reinterpret_cast<const char *>(&x), 4);
    expected.append(reinterpret_cast<const char *>(&y), 4);
    expected.append(reinterpret_cast<const char *>(&z), 4);
  };
  // Each name piece takes 10 characters of the tool name after the length byte 11, then a closing
  // zero. The two pieces hold the first 20 characters of the name.
  const auto name = [&](uint8_t kind, const char *ten) {
    expected += char(kind);
    expected += char(11);
    expected.append(ten, 10);
    expected += '\0';
  };
  put(1, 0.0f, 0.0f, int32_t(1));
  put(5, 0.0f, 0.0f, 0.0f);
  put(6, 1.0f, 0.0f, 0.0f);
  put(7, 1.0f, 0.0f, int32_t(9));
  put(150, 1.5f, 0.1f, 30.0f);
  put(151, 0.25f, 0.0f, int32_t(0x0000FF));  // colour 12: red
  name(152, "Kegelfraes");
  name(153, "er 30 Grad");
  put(154, 0.0f, 0.0f, 0.0f);
  put(155, 40.0f, 0.0f, 0.75f);
  put(156, 3.5f, 0.3f, 2.0f);
  // The tool number 17 is stored as the float 17.0.
  put(157, 18000.0f, 1200.0f, 17.0f);
  EXPECT_EQ(Read("PLayer3.TMP"), expected);
}

// Twelve 13-byte records make 156 bytes. Record i starts at 13·i, and its fields start at +1, +5
// and +9.
TEST_F(AppShell, LayerToolFileHoldsTwelveRecords) {
  TToolRecord tool{};
  tool.Name.Set("Stichel-30-Grad-spitz-lang");
  tool.CuttingRadius = 3.0f;
  tool.TipWidth = 0.2f;
  tool.ConeAngle = 15.0f;
  tool.FeedZ = 1.5f;
  tool.ToolNumber = 4;
  WriteToolRecordsFile(tool, 9, folder + ShortLayerToolFileName(2));
  const std::string bytes = Read("PLayer2.TMP");
  ASSERT_EQ(bytes.size(), 156u);
  const auto kindAt = [&](int i) { return uint8_t(bytes[size_t(i) * 13]); };
  const uint8_t kinds[] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(kindAt(i), kinds[i]);
  int32_t z = 0;
  // Record 3 (kind 7) starts at 39, and its third field holds the 9 passed to the writer.
  std::memcpy(&z, bytes.data() + 39 + 9, 4);
  EXPECT_EQ(z, 9);
  float f = 0;
  std::memcpy(&f, bytes.data() + 52 + 1, 4);
  EXPECT_EQ(f, 3.0f);
  std::memcpy(&f, bytes.data() + 117 + 1, 4);
  EXPECT_EQ(f, 40.0f);
  // Record 11 starts at 143, and its third field holds tool number 4 as a float.
  std::memcpy(&f, bytes.data() + 143 + 9, 4);
  EXPECT_EQ(f, 4.0f);
  // Records 6 and 7 start at 78 and 91 and hold the first and second ten characters of the name.
  EXPECT_EQ(bytes.substr(78 + 1, 12), std::string("\x0bStichel-30") + '\0');
  EXPECT_EQ(bytes.substr(91 + 1, 12), std::string("\x0b-Grad-spit") + '\0');
  // The layer tool files lie in the current folder, the work folder of a run.
  const fs::path before = fs::current_path();
  // The delete works on names relative to the current folder, so the test switches into its own
  // folder and then switches back.
  fs::current_path(folder);
  DeleteLayerToolFiles(0);
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(folder + "PLayer2.TMP"));
}

}  // namespace
