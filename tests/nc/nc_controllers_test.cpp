// The controller table (names, extensions, name rules, option pages and the
// factory's option bytes) against a fixture of all 112 rows, and the
// question for the NC output file with its name rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "nc/nc_controllers.hpp"
#include "nc_fixture.hpp"
#include "platform/backend.hpp"
#include "platform/codepage.hpp"
#include "platform/script.hpp"
#include "test_support.hpp"
#include "ui/file_dialog.hpp"

namespace {

using nc_test::NcRun;

// Text 382 in German, as message boxes get it (DOS code page).
const std::string kInvalidName = "Programmname ung\x81ltig, Beispiel:";

// The list is a function-local static so that the captureless observer lambda can reach it; Begin
// clears it for each scenario.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

// Splits on tabs; getline drops an empty cell after a trailing tab, so such a row fails the
// six-cell check.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// These are the spellings the fixture's rule column uses; "?" marks a value outside the enum,
// which never matches a row.
const char* RuleName(nc::TNameRule r) {
  switch (r) {
    case nc::TNameRule::Any: return "any";
    case nc::TNameRule::Digits: return "digits";
    case nc::TNameRule::ONumber: return "O";
  }
  return "?";
}

const char* PageName(nc::TOptionPage p) {
  switch (p) {
    case nc::TOptionPage::General: return "general";
    case nc::TOptionPage::FiveAxis: return "five-axis";
    case nc::TOptionPage::Lathe: return "lathe";
    case nc::TOptionPage::None: return "none";
  }
  return "?";
}

// The NC fixture's settings and German texts; every message box is noted,
// and the script answers each one the test expects.
class NcControllers : public NcRun {
 protected:
  // The script is loaded before the observer is installed, and from then on every message box's
  // text is recorded in order.
  void Begin(const std::string& script) {
    Start(script);
    Shown().clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Shown().push_back(text); };
  }
  void TearDown() override {
    // The observer is cleared so that later tests no longer push into the shared list.
    core::MessageBoxObserver = nullptr;
    NcRun::TearDown();
  }
  static std::vector<uint8_t> Block(int n) {
    // The whole block is read at its stored size, so that before and after copies can be compared
    // byte for byte.
    std::vector<uint8_t> b(size_t(core::ParamBlockSize(n)));
    core::ReadParamBlock(n, b.data(), int(b.size()));
    return b;
  }
  // True once the script has been used up, i.e. every answer the test provided has been consumed
  // by a dialog or a box.
  static bool AnswersTaken() { return platform::Host().Script()->Exhausted(); }
};

TEST_F(NcControllers, TableOfAllControllers) {
  std::ifstream in(std::string(HOLVANE_TEST_FIXTURES) + "/nc/controllers.tsv");
  ASSERT_TRUE(in.good());
  const core::TNcSettings s = core::DefaultNcSettings();
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cell = Split(line);
    ASSERT_EQ(cell.size(), 6u) << line;
    // Rows must be numbered 0, 1, 2, ... with none skipped; blank and "#" lines do not count, and
    // the final count must equal kControllerCount.
    const int n = std::stoi(cell[0]);
    ASSERT_EQ(n, rows) << "rows in order";
    ++rows;
    std::string stored = s.ControllerNames[n].Get();
    // Stored names are padded with spaces to their fixed length; they are trimmed and turned from
    // Windows-1252 into UTF-8 to match the fixture's text.
    EXPECT_EQ(stored.size(), size_t(core::kControllerNameLength)) << n;
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
    EXPECT_EQ(platform::Cp1252ToUtf8(stored), cell[1]) << n;
    // ControllerName must return the trimmed name, not the padded bytes.
    EXPECT_EQ(core::ControllerName(n), stored) << n;
    // The preset value shows whether the call wrote anything; "USER" rows expect the default user
    // extension ".TXT", and "none" rows expect an empty one.
    std::string extension = "unchanged";
    nc::ControllerFileExtension(n, extension);
    EXPECT_EQ(extension, cell[2] == "USER" ? ".TXT" : cell[2] == "none" ? "" : cell[2]) << n;
    EXPECT_EQ(RuleName(nc::ControllerNameRule(n)), cell[3]) << n;
    const core::TNcControllerOptions o = s.ControllerOptions[n];
    EXPECT_EQ(PageName(nc::ControllerOptionPage(n, o)), cell[4]) << n;
    EXPECT_EQ(std::to_string(o.ToolChangeWord), cell[5]) << n;
  }
  EXPECT_EQ(rows, core::kControllerCount);
}

TEST_F(NcControllers, NameBytesAndTheEmptySlot) {
  const core::TNcSettings s = core::DefaultNcSettings();
  EXPECT_EQ(uint8_t(s.ControllerNames[2].Get()[1]), 0xD6);  // KÖRNER in Windows-1252
  EXPECT_EQ(uint8_t(s.ControllerNames[16].Get()[1]), 0xE9);  // Mécanuméric
  // Slot 112 lies past the last controller and is empty; a negative index also yields an empty
  // name.
  EXPECT_EQ(s.ControllerNames[112].Get(), "");
  EXPECT_EQ(core::ControllerName(112), "");
  EXPECT_EQ(core::ControllerName(-1), "");
}

TEST_F(NcControllers, OptionBytesOfTheFactory) {
  const core::TNcSettings s = core::DefaultNcSettings();
  for (int n = 0; n < core::kControllerCount; ++n) {
    const core::TNcControllerOptions o = s.ControllerOptions[n];
    // Only 39, 108 and 109 count as five-axis here; their defaults differ from the rest, and 8 and
    // 60 each differ in one byte.
    const bool fiveAxis = n == 39 || n == 108 || n == 109;
    EXPECT_EQ(o.RotaryLetter, n == 8 ? 3 : fiveAxis ? 4 : 1) << n;
    EXPECT_EQ(o.RotaryReplacesAxis, fiveAxis ? 3 : n == 60 ? 4 : 2) << n;
    EXPECT_EQ(o.FiveAxisPage, n == 39 || n == 108 ? 1 : 0) << n;
  }
  // A set five-axis byte opens the five-axis page for any controller.
  core::TNcControllerOptions o = s.ControllerOptions[3];
  o.FiveAxisPage = 1;
  EXPECT_EQ(nc::ControllerOptionPage(3, o), nc::TOptionPage::FiveAxis);
}

TEST_F(NcControllers, ExtensionOfTheUsersOwnAndOutsideTheTable) {
  const struct {
    const char* user;
    const char* want;
  } cases[] = {{"TXT", ".TXT"}, {"", "."}, {"NC", ".NC"}};
  for (const auto& tc : cases) {
    Settings([&](core::TNcSettings& s) { s.UserExtension.Set(tc.user); });
    std::string e;
    nc::ControllerFileExtension(0, e);
    EXPECT_EQ(e, tc.want);
    EXPECT_EQ(nc::UserNcExtension(), tc.want);
  }
  // Numbers outside the table leave the caller's string untouched.
  for (int n : {112, -1, 1000}) {
    std::string e = "kept";
    nc::ControllerFileExtension(n, e);
    EXPECT_EQ(e, "kept") << n;
  }
}

// The part is the file's own name without its last extension, wherever dots appear in the folders;
// the digits rule needs digits only, and the O rule needs O followed by at most four digits.
TEST_F(NcControllers, NameChecks) {
  const struct {
    const char* file;
    const char* part;
    bool digits, oNumber;
  } cases[] = {
      {"/nc/00815.TXT", "00815", true, false}, {"4711", "4711", true, false},
      {"/nc/4711.A.TXT", "4711.A", false, false}, {"/nc/PART1.EIA", "PART1", false, false},
      {"12.5.EIA", "12.5", false, false},      {"/nc/.EIA", "", false, false},
      {"/nc/O", "O", false, true},             {"/nc/o12.TXT", "o12", false, true},
      {"O1234", "O1234", false, true},         {"O12345", "O12345", false, false},
      {"P1234", "P1234", false, false},        {"O12A", "O12A", false, false},
      // the name is the file's own: a dot in a folder is no extension
      {"/jobs.2026/O100", "O100", false, true}, {"/jobs.2026/4711", "4711", true, false},
      {"jobs.2026\\4711", "4711", true, false}, {"/jobs.2026/.nc", "", false, false},
      {"/jobs.2026/P1.A.nc", "P1.A", false, false},
  };
  int warnings = 0;
  // Each failed check shows exactly one box, so the script gets exactly one "ok" per expected
  // failure; AnswersTaken at the end proves none was left over.
  for (const auto& tc : cases) warnings += (tc.digits ? 0 : 1) + (tc.oNumber ? 0 : 1);
  std::string script;
  for (int i = 0; i < warnings; ++i) script += "answer ok\n";
  Begin(script);
  for (const auto& tc : cases) {
    EXPECT_EQ(nc::ProgramNamePart(tc.file), tc.part) << tc.file;
    EXPECT_EQ(nc::ProgramNameOfFile(tc.file), tc.part) << tc.file;
    const size_t before = Shown().size();
    EXPECT_EQ(nc::CheckNumericProgramName(tc.file), tc.digits) << tc.file;
    // The count is checked right after each call, so a box shown by the wrong check or shown twice
    // fails at that case.
    ASSERT_EQ(Shown().size(), before + (tc.digits ? 0 : 1)) << tc.file;
    if (!tc.digits) {
      EXPECT_EQ(Shown().back(), kInvalidName + "\r\n12345678  !");
    }
    // The O check only warns: it returns true even for names that fail, unlike the numeric check.
    EXPECT_TRUE(nc::CheckOProgramName(tc.file)) << tc.file;
    ASSERT_EQ(Shown().size(), before + (tc.digits ? 0 : 1) + (tc.oNumber ? 0 : 1)) << tc.file;
    if (!tc.oNumber) {
      EXPECT_EQ(Shown().back(), "Achtung!\r\n" + kInvalidName + "\r\n\"O1234\"") << tc.file;
    }
  }
  EXPECT_TRUE(AnswersTaken());
}

TEST_F(NcControllers, OutputFileAcceptedIsStored) {
  const std::string folder = Path("nc/");
  std::filesystem::create_directories(folder);
  // Controller 14 follows the digits rule, so "00815" passes without a box.
  Begin("file-dialog " + folder + "00815.TXT\n");
  std::string name = "old";
  nc::AskNcOutputFile(name, 255, 14);
  EXPECT_EQ(name, folder + "00815.TXT");
  const std::vector<uint8_t> b11 = Block(nc::kLastExportFolderBlock);
  // The first byte of the folder block holds the length, and the folder follows it.
  EXPECT_EQ(std::string(b11.begin() + 1, b11.begin() + 1 + b11[0]), folder);
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  EXPECT_EQ(s.NcOutputFile.Get(), folder + "00815.TXT");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(NcControllers, OutputFileRefusedByItsNameStoresNothing) {
  const std::string folder = Path("nc/");
  std::filesystem::create_directories(folder);
  // Controller 32 refuses both names: one box is answered, the name comes back empty, and neither
  // stored block changes.
  for (const char* file : {"PART1.EIA", "12.5.EIA"}) {
    Begin("file-dialog " + folder + file + "\nanswer ok\n");
    const std::vector<uint8_t> b11 = Block(nc::kLastExportFolderBlock), b14 = Block(core::kNcSettingsBlock);
    std::string name;
    nc::AskNcOutputFile(name, 255, 32);
    EXPECT_EQ(name, "") << file;
    ASSERT_EQ(Shown().size(), 1u) << file;
    EXPECT_EQ(Block(nc::kLastExportFolderBlock), b11) << file;
    EXPECT_EQ(Block(core::kNcSettingsBlock), b14) << file;
    EXPECT_TRUE(AnswersTaken());
  }
}

TEST_F(NcControllers, OutputFileWithoutONumberIsUsedAfterTheWarning) {
  const std::string folder = Path("nc/");
  std::filesystem::create_directories(folder);
  Begin("file-dialog " + folder + "P100\nanswer ok\n");
  std::string name;
  // Controller 62 warns that P100 is no O number, but the file is still returned and stored.
  nc::AskNcOutputFile(name, 255, 62);
  EXPECT_EQ(name, folder + "P100");
  ASSERT_EQ(Shown().size(), 1u);
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  EXPECT_EQ(s.NcOutputFile.Get(), folder + "P100");
  EXPECT_TRUE(AnswersTaken());
}

// The NC file dialog offers the controller's own type first, then the
// common ones and any name; a name typed without an extension takes the
// chosen type's, one typed with another offered extension keeps it.
TEST_F(NcControllers, OutputFileTypesAndTheExtensionOfATypedName) {
  using Types = std::vector<std::string>;
  // The controller's own type is moved to the front and not repeated later; for 62 the "any name"
  // type comes first.
  EXPECT_EQ(nc::NcFileTypes(1), (Types{".DNC", ".NC", ".NGC", ".TAP", ".CNC", ".TXT", ""}));
  EXPECT_EQ(nc::NcFileTypes(86), (Types{".TAP", ".NC", ".NGC", ".CNC", ".TXT", ""}));
  EXPECT_EQ(nc::NcFileTypes(62), (Types{"", ".NC", ".NGC", ".TAP", ".CNC", ".TXT"}));
  const std::string home = Path("home/");
  std::filesystem::create_directories(home);
  // HOME points at a fresh folder so that the dialog opens there, and each typed name is expected
  // inside it.
  const test_support::ScopedEnv env("HOME", home);
  const ui::TFileDialogGeometry g = ui::FileDialogGeometry();
  const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  const std::string nameField = "click " + at((g.nameField.left + g.nameField.right) / 2,
                                              (g.nameField.top + g.nameField.bottom) / 2) + "\n";
  const struct {
    int controller, typeRow;  // the row of the type list picked, -1: the first type kept
    const char *typed, *file;
  } cases[] = {
      {0, -1, "part", "part.txt"}, {0, 2, "part", "part.ngc"}, {0, 3, "part", "part.tap"},
      {0, -1, "part.ngc", "part.ngc"}, {0, 5, "part.iso", "part.iso"}, {86, -1, "part", "part.tap"},
      {62, -1, "O100", "O100"},
  };
  for (const auto& c : cases) {
    std::string pick;
    if (c.typeRow >= 0)
      pick = "click " + at((g.filterField.left + g.filterField.right) / 2,
                           (g.filterField.top + g.filterField.bottom) / 2) + "\nclick " +
             at(g.filterField.left + 20, g.filterField.bottom + 1 + c.typeRow * 16 + 8) + "\n";
    // The first wait lets the dialog open, the Enter accepts the typed name, and the long wait
    // gives it time to close before the answer is read.
    Begin("wait 100\n" + pick + nameField + "text " + c.typed + "\nkey Enter\nwait 100000\n");
    std::string name;
    nc::AskNcOutputFile(name, 255, uint8_t(c.controller));
    EXPECT_EQ(name, home + c.file) << c.controller << " " << c.typed;
    EXPECT_TRUE(Shown().empty()) << c.controller << " " << c.typed;
  }
}

// A program without an extension in a folder whose name holds a dot, as the
// export asks for it and writes it: the name rules read the file's own name
// and take it without a word, and the program carries that name.
TEST_F(NcControllers, ANameWithoutExtensionInADottedFolderIsTheFilesOwn) {
  const std::string folder = Path("jobs.2026/");
  std::filesystem::create_directories(folder);
  std::vector<core::TPathRecord> records = nc_test::RasterHead(nc_test::Tool(1, 0.1f, 12000));
  records.insert(records.end(), {{11, 1, 2, 0}, {10, 8, 2, 0}});
  const std::string path = WritePath(records);
  const struct {
    int controller;
    const char* file;
    // These controllers use the O, digits, digits and any-name rules, each with a name that has no
    // extension.
    const char* named;  // a line of the program naming it; null: the dialect writes no name
  } cases[] = {{62, "O100", nullptr}, {14, "4711", nullptr}, {32, "4711", nullptr}, {102, "PART7", "\r\nPART7\r\n"}};
  // 32's turret form keeps its stored mode.
  uint8_t (*const keptTurret)(core::TNcSettings&) = nc::AskNcMazakTurret;
  // 32 would otherwise ask about its turret; the stub returns 0 and is restored after the loop.
  nc::AskNcMazakTurret = [](core::TNcSettings&) -> uint8_t { return 0; };
  for (const auto& c : cases) {
    // The script answers only the file dialog, so any warning box would remain unanswered and be
    // caught by the checks below.
    Begin(std::string("file-dialog ") + folder + c.file + "\n");
    Settings([&](core::TNcSettings& s) {
      s.CurrentController = int16_t(c.controller);
      s.RotaryDiameter = 50.0f;
    });
    EXPECT_EQ(nc::ExportDinIsoLastController(path), nc::TNcRunStatus::Complete) << c.controller;
    EXPECT_TRUE(Shown().empty()) << c.controller << ": " << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_TRUE(AnswersTaken()) << c.controller;
    const std::string program = test_support::ReadFile(folder + c.file);
    EXPECT_FALSE(program.empty()) << c.controller;
    if (c.named != nullptr) {
      EXPECT_NE(program.find(c.named), std::string::npos) << c.controller << "\n" << program;
    }
  }
  nc::AskNcMazakTurret = keptTurret;
}

TEST_F(NcControllers, CancelledQuestionShowsAndStoresNothing) {
  for (int controller : {14, 32, 62}) {
    // Esc closes the dialog without a name, for each of the three name rules.
    Begin("wait 100\nkey Esc\nwait 100000\n");
    const std::vector<uint8_t> b11 = Block(nc::kLastExportFolderBlock), b14 = Block(core::kNcSettingsBlock);
    std::string name = "old";
    nc::AskNcOutputFile(name, 255, uint8_t(controller));
    // The old name is cleared, not kept, when the question is cancelled.
    EXPECT_EQ(name, "") << controller;
    EXPECT_TRUE(Shown().empty()) << controller;
    EXPECT_EQ(Block(nc::kLastExportFolderBlock), b11) << controller;
    EXPECT_EQ(Block(core::kNcSettingsBlock), b14) << controller;
  }
}

}  // namespace
