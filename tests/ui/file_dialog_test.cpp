#include "ui/file_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/text_lines_head.hpp"
#include "platform/images.hpp"
#include "platform/files.hpp"
#include "platform/script.hpp"
#include "ui/edit_fixture.hpp"
#include "ui/file_notes.hpp"
#include "test_support.hpp"

namespace {

// Every answer step of the script was taken: each question was asked once.
bool AnswersTaken() { return platform::Host().Script()->Exhausted(); }

std::string At(const ui::TButtonRect& r) {
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}
std::string Click(const ui::TButtonRect& r) { return "click " + At(r) + "\n"; }

class FileDialog : public edit_test::EditFixture {
 protected:
  std::string docs;

  std::filesystem::path keptCurrent;  // the dialog moves the current folder into the test's folders

  void SetUp() override {
    keptCurrent = std::filesystem::current_path();
    EditFixture::SetUp();
    // Texts up to the highest number the dialog reads.
    ui_test::WriteNumberedTexts(folder + "TRUV.TX0", 3400);
    docs = folder + "docs/";
    std::filesystem::create_directories(docs + "sub");
    for (const char* n : {"a.sld", "B.SLD", "x.txt", "sub/c.sld"}) Touch(docs + n);
    ui::ResetFileDialogState();
    core::TextLinesHead = {};
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("file_dialog_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    ui::ResetFileDialogState();
    core::TextLinesHead = {};
    EditFixture::TearDown();
    std::filesystem::current_path(keptCurrent);
  }

  static void Touch(const std::string& path, const std::string& bytes = {}) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Row i of the shown page of the file list.
  static std::string Row(int i, const char* how = "") {
    const ui::TFileDialogGeometry g = ui::FileDialogGeometry();
    return "click " + std::to_string(g.list.left + 40) + " " + std::to_string(g.list.top + 2 + i * g.rowHeight + 8) +
           how + "\n";
  }

  static ui::TFileDialogGeometry G() { return ui::FileDialogGeometry(); }

  std::string Run(const std::string& script, const std::string& defaultName, uint8_t kind, uint8_t mode,
                  std::string name = {}) {
    // A file-dialog step must come first: it answers the dialog opening now.
    Start(script.rfind("file-dialog", 0) == 0 ? script : "wait 100\n" + script);
    ui::RunFileDialog(defaultName, "", kind, mode, name);
    EXPECT_EQ(platform::CurrentFolder() + "/", core::WorkFolder);
    return name;
  }
};

TEST_F(FileDialog, FiltersAndAllowedExtensions) {
  struct Case {
    uint8_t kind;
    const char* ext;
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {0, ".TIFF", "/d/p.tiff", true}, {0, ".TIFF", "/d/p.tif", false}, {10, "", "/d/p.xyz", true},
      {10, ".*", "/d/p", true},        {10, ".APT", "/d/p.apt", true},  {10, ".APT", "/d/p.APT", true},
      {10, ".APT", "/d/p.apx", false}, {9, "", "/d/x.ai", true},        {9, "", "/d/x.pdf", false},
      {21, "", "/d/x.pcx", true},      {22, "", "/d/x.VRS", true},      {24, "", "/d/x.nc", true},
      {24, "", "/d/x.ncx", false},     {4, "", "/d/plan.sld", true},    {40, "", "/d/any.q", true},
      // HP-GL by every name it carries.
      {19, "", "/d/p.plt", true},      {19, "", "/d/p.hpg", true},      {19, "", "/d/p.hp", true},
      {19, "", "/d/p.HPGL", true},     {19, "", "/d/p.hgl", true},      {19, "", "/d/p.hpx", false},
  };
  std::string script;
  for (const Case& c : cases) script += c.accepted ? "" : "answer ok\n";
  Start("wait 100\n" + script);
  for (const Case& c : cases) {
    std::string filter, allowed, name = c.name;
    ui::FileDialogFilter(c.ext, c.kind, filter, allowed);
    ui::CheckFileDialogResult(name, allowed);
    // Accepted names come back unchanged, refused ones empty after a warning.
    EXPECT_EQ(name, c.accepted ? std::string(c.name) : std::string()) << int(c.kind) << " " << c.name;
  }
  EXPECT_TRUE(AnswersTaken());
  std::string filter, allowed;
  ui::FileDialogFilter(".TIFF", 0, filter, allowed);
  EXPECT_EQ(filter, "TIF|*.TIFF|");
  ui::FileDialogFilter(".3", 0, filter, allowed);
  EXPECT_EQ(filter, "3|*.3|");
  ui::FileDialogFilter("", 10, filter, allowed);
  EXPECT_EQ(filter, "*.*|*.*|");
  EXPECT_EQ(allowed, ".*  ");
  EXPECT_EQ(ui::AllowedExtensions(".ASC.DXF.IBL.MF "),
            (std::vector<std::string>{".ASC", ".DXF", ".IBL", ".MF"}));
  EXPECT_TRUE(ui::FilePreviewsOffered(".SLD", 0, 0));
  EXPECT_FALSE(ui::FilePreviewsOffered(".sld", 0, 0));
  EXPECT_FALSE(ui::FilePreviewsOffered("", 4, 1));
  EXPECT_FALSE(ui::FilePreviewsOffered(".SLD", 10, 0));
  EXPECT_TRUE(ui::FilePreviewsOffered("", 22, 0));
}

TEST_F(FileDialog, ScriptedNameComesBackAsSpelledOnDisk) {
  Touch(docs + "plan.sld");
  const std::string name = Run("file-dialog " + docs + "PLAN.SLD\n", docs, 4, 0);
  EXPECT_EQ(name, docs + "plan.sld");
  // A refused extension: warning and no name.
  EXPECT_EQ(Run("file-dialog " + docs + "x.pdf\nanswer ok\n", docs, 9, 0), "");
  EXPECT_TRUE(AnswersTaken());
}

// A file in a folder deeper than 255 characters comes back whole.
TEST_F(FileDialog, LongPathComesBackWhole) {
  std::string deep = docs;
  while (deep.size() < 300) deep += std::string(100, 'd') + "/";
  std::filesystem::create_directories(deep);
  Touch(deep + "plan.sld");
  EXPECT_EQ(Run("file-dialog " + deep + "plan.sld\n", docs, 4, 0), deep + "plan.sld");
}

TEST_F(FileDialog, KeysNavigateFoldersAndPick) {
  // Down Down: "sub"; Enter: into it; Backspace: back with "sub" selected;
  // Enter: into it again; Down Down: "c.sld"; Enter takes it.
  const std::string keys = "key Down\nkey Down\nkey Enter\nkey Backspace\nkey Enter\nkey Down\nkey Down\nkey Enter\n";
  EXPECT_EQ(Run(keys, docs, 4, 0), docs + "sub/c.sld");
  EXPECT_EQ(ui::LastFileDialogView().folder, docs + "sub/");
  // Type-ahead finds "B.SLD" (the filter ignores case; "x.txt" is not listed).
  EXPECT_EQ(Run("text b\nkey Enter\n", docs, 4, 0), docs + "B.SLD");
  EXPECT_EQ(ui::LastFileDialogView().entries, (std::vector<std::string>{"..", "sub/", "a.sld", "B.SLD"}));
  EXPECT_EQ(Run("key Esc\n", docs, 4, 0), "");
}

TEST_F(FileDialog, ClicksPickAndOpenFolders) {
  EXPECT_EQ(Run(Row(2) + Click(G().okButton), docs, 4, 0), docs + "a.sld");
  // A double click on "sub", then on "c.sld".
  EXPECT_EQ(Run(Row(1) + Row(1) + Row(1) + Row(1), docs, 4, 0), docs + "sub/c.sld");
  // The same as the window sends a double click (its second press a
  // double-click message), and as quick taps whose press and release the
  // dialog finds waiting together.
  for (const char* how : {" double", " double quick"})
    EXPECT_EQ(Run(Row(1, how) + Row(1, how), docs, 4, 0), docs + "sub/c.sld") << how;
  // The parent button, then a double click on "docs".
  const int docsRow = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_directory() && e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return 1 + int(std::find(names.begin(), names.end(), "docs") - names.begin());
  }();
  Run(Click(G().upButton) + Row(docsRow) + Row(docsRow) + "key Esc\n", docs, 4, 0);
  EXPECT_EQ(ui::LastFileDialogView().folder, docs);
}

TEST_F(FileDialog, SaveFilterChangeSwapsExtension) {
  const ui::TFileDialogGeometry g = G();
  // Entries: all three kinds, SLD, LG1, V2R; LG1 is the third row of the open list.
  const std::string pick = "click " + std::to_string(g.filterField.left + 20) + " " +
                           std::to_string(g.filterField.bottom + 1 + 2 * 16 + 8) + "\n";
  EXPECT_EQ(Run(Click(g.filterField) + pick + "key Esc\n", docs + "plan.sld", 4, 1), "");
  EXPECT_EQ(ui::LastFileDialogView().nameField, "plan.lg1");
  EXPECT_EQ(ui::LastFileDialogView().filterIndex, 3);
  EXPECT_FALSE(ui::LastFileDialogView().noteEditable);  // kind 4 offers no note
}

TEST_F(FileDialog, SaveAsksBeforeOverwriting) {
  // "a.sld" is selected as the proposed name: No keeps the dialog, Yes takes it.
  EXPECT_EQ(Run("key Enter\nanswer no\nkey Enter\nanswer yes\n", docs + "a.sld", 4, 1), docs + "a.sld");
  EXPECT_TRUE(AnswersTaken());
}

TEST_F(FileDialog, SaveWithToolLibraryEditsTheNote) {
  ui::StoreNoteBytes("Hallo\r\nWelt", reinterpret_cast<uint8_t*>(&core::TextLinesHead) + 175);
  ui::TButtonRect ok, cancel;
  Start("wait 100\n");
  ui::NoteFormButtonRects(ok, cancel);
  const std::string script = Click(G().editButton) + "text X\n" + Click(ok) + Click(G().nameField) + "text tools\nkey Enter\n";
  EXPECT_EQ(Run(script, docs, 11, 1), docs + "tools.wzb");
  EXPECT_EQ(ui::LastFileDialogView().nameField, "tools");
  EXPECT_TRUE(ui::LastFileDialogView().noteEditable);
  EXPECT_EQ(ui::LastFileDialogView().memo, (std::vector<std::string>{"XHallo", "Welt", "", ""}));
  EXPECT_EQ(ui::NoteTextOfBytes(reinterpret_cast<const uint8_t*>(&core::TextLinesHead) + 175),
            "XHallo\r\nWelt\r\n\r\n");
}

std::string gBrowsedFolder, gBrowsedPatterns;
bool gBrowseResult = false;
bool FakeBrowser(const char* folder, const char* patterns, char* result) {
  gBrowsedFolder = folder;
  gBrowsedPatterns = patterns;
  std::strcpy(result, gBrowseResult ? "/lib/pick.sld" : "");
  return gBrowseResult;
}

TEST_F(FileDialog, LibraryButtonReturnsToTheFolderWhenCancelled) {
  for (bool chosen : {false, true}) {
    gBrowseResult = chosen;
    Start("wait 100\nkey Down\nkey Down\nkey Enter\n" + Click(G().libraryButton) + "key Esc\n");
    std::vector<char> buffer(ui::kFileNameBufferSize + 1, '\0');
    std::strcpy(buffer.data(), docs.c_str());
    ui::TFileDialogParams p;
    p.fileName = buffer.data();
    p.filter = "Quorvel-Data SLD, LG1, V2R|*.sld;*.lg1;*.v2r|SLD|*.sld|";
    p.libraryCallback = FakeBrowser;
    EXPECT_EQ(ui::ExecuteFileDialog(p), chosen);
    EXPECT_EQ(gBrowsedFolder, docs + "sub/");
    EXPECT_EQ(gBrowsedPatterns, "*.sld;*.lg1;*.v2r");
    if (chosen) {
      EXPECT_STREQ(buffer.data(), "/lib/pick.sld");
    } else {
      EXPECT_EQ(ui::LastFileDialogView().foldersShown, (std::vector<std::string>{docs, docs + "sub/"}));
    }
  }
}

TEST_F(FileDialog, ProjectButtonShowsTheProjectFolder) {
  std::filesystem::create_directories(folder + "PROJECT");
  EXPECT_EQ(Run(Click(G().projectButton) + "key Esc\n", docs, 4, 0), "");
  EXPECT_EQ(ui::LastFileDialogView().foldersShown, (std::vector<std::string>{docs, folder + "PROJECT/"}));
}

TEST_F(FileDialog, OtherModesShowNothing) {
  Start("wait 100\n");
  char buffer[ui::kFileNameBufferSize + 1] = "x";
  ui::TFileDialogParams p;
  p.fileName = buffer;
  p.mode = 2;
  EXPECT_FALSE(ui::ExecuteFileDialog(p));
  EXPECT_TRUE(ui::LastFileDialogView().foldersShown.empty());
}

}  // namespace

namespace {

TEST_F(FileDialog, PreviewCallbackTurnsAwayASecondCallAndRestoresTheTarget) {
  Start("wait 100\n");
  // A picture whose preview paints pixels: a BMP with an upper-case extension.
  std::filesystem::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/pictures/bmp24.bmp", docs + "p.BMP");
  platform::Surface box(ui::kPreviewBoxWidth, ui::kPreviewBoxHeight, 0xFFFFFF);
  platform::Canvas canvas(box);
  core::InitDrawContext(canvas);
  const int32_t rect[4] = {0, 0, ui::kPreviewBoxWidth, ui::kPreviewBoxHeight};
  platform::Canvas* screen = core::DrawDC;
  const std::string name = docs + "p.BMP";
  ui::PreviewBusy = 1;
  ui::FilePreviewCallback(&canvas, rect, name.c_str());
  EXPECT_EQ(std::count(box.px.begin(), box.px.end(), 0xFFFFFFu), ptrdiff_t(box.px.size()));
  ui::PreviewBusy = 0;
  ui::FilePreviewCallback(&canvas, rect, name.c_str());
  EXPECT_LT(std::count(box.px.begin(), box.px.end(), 0xFFFFFFu), ptrdiff_t(box.px.size()));
  EXPECT_EQ(core::DrawDC, screen);
  EXPECT_EQ(ui::PreviewBusy, 0);
  EXPECT_EQ(platform::CurrentFolder() + "/", core::WorkFolder);
}

// The dialogs for the user's own files start where that kind was last taken
// from, and at home while there is no such folder, or only the program's own.
TEST_F(FileDialog, UserFilesStartAtTheLastFolderElseAtHome) {
  const std::string home = folder + "home/";
  std::filesystem::create_directories(home);
  const test_support::ScopedEnv env("HOME", home);
  const std::string program = core::WorkFolder;
  const struct {
    std::string lastUsed, start;
  } cases[] = {
      {"", home},
      {program, home},
      {program.substr(0, program.size() - 1), home},
      {folder + "gone/", home},
      {docs, docs},
      {docs + "sub", docs + "sub/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::UserFilesStartFolder(c.lastUsed), c.start) << c.lastUsed;
}

}  // namespace
