#include "ui/file_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/base_drawing.hpp"
#include "core/text_lines_head.hpp"
#include "platform/codepage.hpp"
#include "platform/fonts.hpp"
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
// Names the code page cannot spell (Polish, Czech, Cyrillic, CJK) are shown
// in the list, the folder line and the name field with the grid font's own
// glyphs, one cell each (CJK, which the face lacks, as its sign for a
// missing glyph); the caret stands after the last of them.
TEST_F(FileDialog, NamesBeyondTheCodePageShowTheirGlyphs) {
  const std::string base = docs + "Zdj\xC4\x99" "cia/";
  for (const char* n : {"\xC5\x98" "ezy", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE", "\xE5\x86\x99\xE7\x9C\x9F"})
    std::filesystem::create_directories(base + n);
  Touch(base + "zdj\xC4\x99" "cie.sld");
  const std::string texts = folder + "texts.txt", shot = folder + "shot.png";
  Run("key End\nkey Tab\ntexts " + texts + "\nshot " + shot + "\nkey Esc\n", platform::FromOsName(base), 4, 0);
  const int width = platform::Host().Screen().width, height = platform::Host().Screen().height;
  const std::string rgb = test_support::RunCommand("convert '" + shot + "' -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), size_t(width) * size_t(height) * 3);
  auto at = [&](int x, int y) {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  };
  const auto font = platform::GetFont(core::GridFont);
  // Each text the screen shows that ends with one of these: its cell box is
  // eight pixels a character, and its pixels are inked exactly where the
  // glyphs of its code points cover them.
  const std::vector<std::string> wanted = {"[\xC5\x98" "ezy]", "[\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE]",
                                           "[\xE5\x86\x99\xE7\x9C\x9F]", "zdj\xC4\x99" "cie.sld",
                                           "Zdj\xC4\x99" "cia/"};
  std::map<std::string, int> found;
  for (const test_support::TShownText& shown : test_support::ShownTexts(texts)) {
    const int left = shown.left, top = shown.top, right = shown.right, bottom = shown.bottom;
    const std::string& text = shown.text;
    const auto end = std::find_if(wanted.begin(), wanted.end(), [&](const std::string& w) {
      return text.size() >= w.size() && text.compare(text.size() - w.size(), w.size(), w) == 0;
    });
    if (end == wanted.end()) continue;
    SCOPED_TRACE(text);
    ++found[*end];
    std::vector<uint32_t> codePoints;
    for (size_t i = 0; i < text.size();) codePoints.push_back(platform::NextUtf8CodePoint(text, i));
    EXPECT_EQ(right - left, 8 * int(codePoints.size()));
    std::map<uint32_t, int> colours;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ++colours[at(x, y)];
    const uint32_t back =
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<int> cover(size_t(right - left) * size_t(bottom - top), 0);
    for (size_t k = 0; k < codePoints.size(); ++k) {
      const platform::GlyphBitmap& g = font->Glyph(codePoints[k]);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          const int cx = 8 * int(k) + g.left + x, cy = font->Ascent() + g.top + y;
          if (cx < 0 || cy < 0 || cx >= right - left || cy >= bottom - top) continue;
          int& v = cover[size_t(cy) * size_t(right - left) + size_t(cx)];
          v = std::max<int>(v, g.coverage[size_t(y) * size_t(g.width) + size_t(x)]);
        }
    }
    int wrong = 0, inked = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const int v = cover[size_t(y - top) * size_t(right - left) + size_t(x - left)];
        inked += v >= 128;
        wrong += (v >= 128 && at(x, y) == back) || (v == 0 && at(x, y) != back);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 4 * int(codePoints.size()));
  }
  // The file's name in its list row and in the name field, the folder's at the end of the folder line.
  EXPECT_EQ(found, (std::map<std::string, int>{
                       {wanted[0], 1}, {wanted[1], 1}, {wanted[2], 1}, {wanted[3], 2}, {wanted[4], 1}}));
  // The caret after the eleventh character of "zdjęcie.sld", not after its fifteenth byte.
  const ui::TButtonRect& field = G().nameField;
  EXPECT_EQ(at(field.left + 3 + 8 * 11, field.top + 8), 0u);
  EXPECT_EQ(at(field.left + 3 + 8 * 15, field.top + 8), 0xFFFFFFu);
}

// The name the dialog shows leads to the file listed under it: taken from
// the list, edited in the name field by keys that step over and delete the
// character beyond the code page whole, or named by a script in UTF-8.
TEST_F(FileDialog, NamesBeyondTheCodePageOpenTheFileListed) {
  const std::string base = docs + "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE/";  // "Фото"
  std::filesystem::create_directories(base);
  Touch(base + "zdj\xC4\x99" "cie.sld", "with");
  Touch(base + "zdjcie.sld", "without");
  const std::string start = platform::FromOsName(base);
  const struct {
    std::string script, contents;
  } cases[] = {
      {"key End\nkey Enter\n", "with"},  // the list: "..", "zdjcie.sld", "zdjęcie.sld"
      {"key End\nkey Tab\nkey Home\nkey Right\nkey Right\nkey Right\nkey Right\nkey Backspace\nkey Enter\n",
       "without"},
      {"key End\nkey Tab\nkey Home\nkey Right\nkey Right\nkey Right\nkey Delete\nkey Enter\n", "without"},
      {"key End\nkey Tab\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Backspace\n"
       "key Enter\n",
       "without"},
      {"file-dialog " + base + "zdj\xC4\x99" "cie.sld\n", "with"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string name = Run(c.script, start, 4, 0);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.substr(0, start.size()), start);
    EXPECT_EQ(test_support::ReadFile(platform::OsPath(name)), c.contents);
  }
}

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
