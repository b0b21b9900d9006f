/*
 * Tests the thumbnail browser on a headless screen and a real temporary folder. SetUp makes a work
 * folder with a lib/ subfolder, a numbered language text file and an empty journal. Start installs
 * the script, resets module state, sets the screen layout globals and opens the language texts,
 * then makes F9 with a pending command copy the screen into gSnapshot. Tests cover pattern
 * parsing, sorting, listing, scrolling, selection and highlighting, the Esc menu, previews by
 * extension, wheel paging and refusal on small screens. When a test fails, TearDown writes the
 * last snapshot to a PNG.
 */
#include "ui/thumbnail_browser.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "platform/backend.hpp"
#include "platform/images.hpp"
#include "ui/choice_menu.hpp"
#include "ui/headless_screen.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "work_folder.hpp"

namespace {

// Screen copy taken by the help hook; width 0 means none was taken, which TearDown and the
// snapshot tests check.
platform::Surface gSnapshot;

class ThumbnailBrowser : public test_support::WorkFolderTest {
 protected:
  ThumbnailBrowser() : WorkFolderTest("thumbs") {}

  std::string work, lib;

  void SetUp() override {
    work = folder;
    lib = work + "lib/";
    std::filesystem::create_directory(lib);
    core::WorkFolder = work;
    // 3800 numbered texts, enough for Text 3722 and 3723 used by the small-screen warning.
    ui_test::WriteNumberedTexts(work + "TRUV.TX0", 3800);
    // Creates or truncates the journal to an empty file.
    std::ofstream(work + core::kJournalName, std::ios::binary | std::ios::trunc);
    // Gives tests that never call Start a host with an idle script.
    Start("wait 100000\n");
  }

  void TearDown() override {
    // Writes a PNG named after the test only on failure and only if a snapshot exists.
    if (HasFailure() && gSnapshot.width > 0)
      platform::SaveSurfacePng(gSnapshot, std::string("thumbnail_browser_failed_") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                              ".png");
    core::ResetMainWindowState();
    core::ResetLanguageTextsState();
    core::ResetCheckedFilesState();
    ui::ResetOwnWindowsState();
    ui::ResetInfoLinesState();
    ui::ResetThumbnailBrowserState();
    // Start set it to 1 for the F9 hook; cleared so it does not leak into other tests.
    ui::CommandPending = 0;
    core::WorkFolder.clear();
  }

  void Start(const std::string& script, int width = 1024, int height = 768) {
    ui_test::StartHeadlessScreen(script, width, height);
    core::ResetProgramEntryState();
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    ui::ResetInfoLinesState();
    ui::ResetThumbnailBrowserState();
    core::DrawingAreaTop = 51;
    // The side column begins 176 pixels left of the screen's last column, and the info text and
    // view window stop one pixel before it.
    core::SideColumnLeft = int16_t(core::ScreenMaxX - 176);
    core::InfoTextLimitX = int16_t(core::SideColumnLeft - 1);
    core::ViewWindow = {1, 0, 51, int16_t(core::SideColumnLeft - 1), core::ScreenMaxY};
    core::CursorMode = 2;
    core::DisplayMode = 3;
    ASSERT_TRUE(core::OpenLanguageTextFile(work + "TRUV.TX0"));
    // F9 inside a poll (with a command pending) calls the help hook: the
    // tests use it to look at the screen while the browser is open.
    gSnapshot = {};
    ui::CommandPending = 1;
    // Copies the whole screen at the moment F9 is polled.
    core::HelpHook = [] { gSnapshot = platform::Host().Screen(); };
  }

  void Touch(const std::string& name, const std::string& bytes = {}) const {
    // Creates or overwrites lib/name with the given bytes, none by default.
    std::ofstream(lib + name, std::ios::binary) << bytes;
  }
  // Empty documents: their preview draws nothing, so the cells stay plain.
  void MakeDocuments(int count) const {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      // Two digits (f01, f02, ...) keep name order equal to number order, so file 9 is f09.sld.
      std::snprintf(name, sizeof name, "f%02d.sld", i);
      Touch(name);
    }
  }

  static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  // A left click held over a few polls, after a move that puts the pointer there.
  static std::string Click(int x, int y) { return "move " + At(x, y) + "\ndrag " + At(x, y) + " " + At(x, y) + "\n"; }
  static std::string ClickCentre(const ui::TButtonRect& r) {
    const int x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    return Click((x1 + x2) / 2, (y1 + y2) / 2);
  }
  // The scroll bar's buttons 1..4 and OK (5), cancel (6) as the window lays them out.
  static ui::TButtonRect Button(int b) {
    const ui::TBrowserGeometry g = ui::BrowserGeometry();
    if (b == 5) return {1, int16_t(g.right - 224), int16_t(g.top + 464), int16_t(g.right - 132), int16_t(g.top + 492)};
    if (b == 6) return {1, int16_t(g.right - 124), int16_t(g.top + 464), int16_t(g.right - 32), int16_t(g.top + 492)};
    const int16_t x2 = int16_t(g.right - 8), y1 = int16_t(g.top + 32), y2 = int16_t(g.top + 448);
    const int16_t tops[] = {y1, int16_t(y1 + 17), int16_t(y2 - 34), int16_t(y2 - 17)};
    return {1, int16_t(x2 - 17), tops[b - 1], x2, int16_t(tops[b - 1] + 17)};
  }
  // Clicks 90 pixels right of cell k's left edge and `below` pixels under its frame, on the cell's
  // name line.
  static std::string CellNameLine(int k, int below) {
    int16_t x1, y1, x2, y2;
    ui::BrowserCellBox(k, x1, y1, x2, y2);
    return Click(x1 + 90, y2 + below);
  }
};

TEST_F(ThumbnailBrowser, PatternExtensions) {
  using E = ui::TBrowserExtensions;
  const struct {
    std::string pattern;
    E slots;
  } cases[] = {
      {"*.sld;*.Lg1", {".SLD", ".LG1"}},
      {"*.jpg;*.jpeg", {".JPG", ".JPEG"}},
      {"*.NC ", {".NC"}},  // padded filter texts
      {"", {}},
      {"*.a;*.b;*.c;*.d;*.e;*.f;*.g;*.h;*.i;*.j", {".A", ".B", ".C", ".D", ".E", ".F", ".G", ".H"}},
      {"*.tar.gz", {".TAR", ".GZ"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::ParsePatternExtensions(c.pattern), c.slots) << c.pattern;
}

TEST_F(ThumbnailBrowser, SortIsStableByUpperCase) {
  std::vector<std::string> names = {"b.SLD", "A.sld", "a.sld"};
  ui::SortFileNames(names);
  // Sorting ignores case and is stable: "A.sld" was listed before "a.sld" and stays there.
  EXPECT_EQ(names, (std::vector<std::string>{"A.sld", "a.sld", "b.SLD"}));
  // Windows-1252 umlauts compare as their capitals, after the ASCII letters.
  names = {"\xE4x.sld", "z.sld", "\xC4x.sld", "Z.sld"};
  ui::SortFileNames(names);
  // Each case pair keeps its listed order: z before Z, and ä before Ä.
  EXPECT_EQ(names, (std::vector<std::string>{"z.sld", "Z.sld", "\xE4x.sld", "\xC4x.sld"}));
  // Many equal keys keep their listed order: the case of ten letters spells
  // the listing position, the extension gives three keys.
  names.clear();
  // Bit b of i capitalises letter b, so all 1024 names differ only in case and compare equal.
  for (int i = 0; i < 1024; ++i) {
    std::string n = "abcdefghij";
    for (int bit = 0; bit < 10; ++bit)
      if (i >> bit & 1) n[size_t(bit)] = char(n[size_t(bit)] - 32);
    // i % 3 picks extension z, y or x; x sorts first, so keys run from 2 down to 0.
    names.push_back(n + "." + char('z' - i % 3));
  }
  std::vector<std::string> expected;
  for (int key = 2; key >= 0; --key)
    for (int i = 0; i < 1024; ++i)
      if (i % 3 == key) expected.push_back(names[size_t(i)]);
  ui::SortFileNames(names);
  ASSERT_EQ(names.size(), expected.size());
  EXPECT_EQ(names, expected);
}

TEST_F(ThumbnailBrowser, ListsMatchingFilesWithWholeNames) {
  const std::string longName = std::string(120, 'n') + ".Sld";
  // Only files whose extension matches ignoring case are listed: "noext", "sld" without a dot,
  // y.txt and the folder "folder.sld" are left out. The 120-letter name is kept whole and sorts
  // between B and P.
  for (const char* n : {"b.SLD", "x.lg1", "y.txt", "noext", "pic.JPEG", "sld"}) Touch(n);
  Touch(longName);
  std::filesystem::create_directory(lib + "folder.sld");
  std::vector<std::string> names;
  ui::ListFolderFiles(lib, ui::ParsePatternExtensions("*.sld;*.jpeg"), names);
  EXPECT_EQ(names, (std::vector<std::string>{"b.SLD", longName, "pic.JPEG"}));
}

TEST_F(ThumbnailBrowser, ListStopsAt9999Files) {
  // 12000 matching files, of which the list keeps 9999.
  for (int i = 0; i < 12000; ++i) Touch(std::string(1, 't').append(std::to_string(i)).append(".v2r"));
  std::vector<std::string> names;
  ui::ListFolderFiles(lib, ui::ParsePatternExtensions("*.V2R"), names);
  EXPECT_EQ(names.size(), 9999u);
}

TEST_F(ThumbnailBrowser, ScrollButtonsMoveTheFirstShownFile) {
  const struct {
    int files;
    std::vector<int> buttons;
    int32_t first;
  } cases[] = {
      {13, {3}, 6},           // page down stops at n - 7
      {13, {3, 4}, 10},       // then a row down stops at n - 3
      {13, {4}, 5},
      {13, {3, 4, 1}, 6},
      {13, {3, 4, 2}, 1},
      {5, {3}, 1},            // all on one page: nothing moves
      {5, {4}, 1},
      {30, {3, 3, 3}, 23},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(lib);
    std::filesystem::create_directory(lib);
    MakeDocuments(c.files);
    std::string script = "wait 100\n";
    for (int b : c.buttons) script += ClickCentre(Button(b));
    Start(script + ClickCentre(Button(6)) + "wait 100000\n");
    std::string name = "x";
    // Cancelling returns false and clears the name even though it held "x".
    EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.sld", name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(ui::BrowserState().firstShown, c.first) << c.files << " files, " << c.buttons.size() << " clicks";
  }
}

TEST_F(ThumbnailBrowser, ClickOnTheNameLineSelectsAndOkReturnsIt) {
  MakeDocuments(14);
  const struct {
    int below;  // pixels under the frame
    bool chosen;
  } cases[] = {{12, true}, {13, false}};
  for (const auto& c : cases) {
    // Page down to 7 first: cell 2 then shows file 9.
    Start("wait 100\n" + ClickCentre(Button(3)) + CellNameLine(2, c.below) + ClickCentre(Button(5)) +
          (c.chosen ? "" : ClickCentre(Button(6))) + "wait 100000\n");
    const platform::Surface before = platform::Host().Screen();
    std::string name;
    // The folder's separator is added when the caller leaves it out.
    EXPECT_EQ(ui::BrowseThumbnails(lib.substr(0, lib.size() - 1), "*.SLD", name), c.chosen) << c.below;
    EXPECT_EQ(name, c.chosen ? lib + "f09.sld" : "") << c.below;
    // The selection is the file's 1-based list number, here 9 for f09.sld.
    EXPECT_EQ(ui::BrowserState().selection, c.chosen ? 9 : 0);
    // The screen under the window is put back (the info area above it is cleared).
    const platform::Surface& after = platform::Host().Screen();
    int changed = 0;
    // Rows from 52 down, below the drawing area's top at 51.
    for (int y = 52; y < after.height; ++y)
      for (int x = 0; x < after.width; ++x) changed += after.At(x, y) != before.At(x, y);
    EXPECT_EQ(changed, 0) << c.below;
    // The browser leaves the display mode it found.
    EXPECT_EQ(+core::DisplayMode, 3);
  }
}

TEST_F(ThumbnailBrowser, SelectedNameIsHighlightedAndItsNoteShown) {
  // A 379-byte header whose note is a length byte 5 at offset 175 followed by "Notiz".
  std::string head(379, '\0');
  head[175] = 5;
  head.replace(176, 5, "Notiz");
  Touch("a.sld", head);
  Touch("b.sld");
  int16_t x1, y1, x2, y2;
  ui::BrowserCellBox(0, x1, y1, x2, y2);
  Start("wait 100\n" + CellNameLine(0, 8) + "key F9\n" + ClickCentre(Button(6)) + "wait 100000\n");
  const uint8_t blueAndRed[] = {0, 0, 255, 255, 0, 0};
  // Colour 1 becomes pure blue and colour 12 pure red, so the two highlights can be told apart by
  // hue.
  core::SetPaletteColors(blueAndRed, 1, 1);
  core::SetPaletteColors(blueAndRed + 3, 12, 1);
  std::string name;
  EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.sld", name));
  ASSERT_GT(gSnapshot.width, 0);
  // Text is anti-aliased: count pixels leaning towards red (colour 12) or blue (colour 1).
  const auto count = [](int xa, int ya, int xb, int yb, bool red) {
    int n = 0;
    for (int y = ya; y <= yb; ++y)
      for (int x = xa; x <= xb; ++x) {
        const uint32_t p = gSnapshot.At(x, y);
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        n += red ? r - g > 80 && r - b > 80 : b - g > 80 && b - r > 80;
      }
    return n;
  };
  // Cell 0's name line (the selection) shows red and no blue.
  EXPECT_GT(count(x1, y2 + 1, x2, y2 + 13, true), 0);
  EXPECT_EQ(count(x1, y2 + 1, x2, y2 + 13, false), 0);
  // Cell 1, 184 pixels to the right, shows blue and no red.
  EXPECT_EQ(count(x1 + 184, y2 + 1, x2 + 184, y2 + 13, true), 0);
  EXPECT_GT(count(x1 + 184, y2 + 1, x2 + 184, y2 + 13, false), 0);
  // The note's first line in the info area at character cell (1, 2), on white.
  EXPECT_GT(count(8, 32, 8 + 5 * 8, 47, false), 0);
  // The pixel just right of the five note characters stays white.
  EXPECT_EQ(gSnapshot.At(8 + 5 * 8 + 4, 34), platform::Rgb(255, 255, 255));
}

TEST_F(ThumbnailBrowser, EscOpensTheContextMenu) {
  MakeDocuments(3);
  // The same menu the browser is expected to open at the pointer (400, 300), laid out here only to
  // find its entry rectangles.
  ui::TChoiceMenu menu;
  menu.x = 400;
  menu.y = 300 - 32;
  menu.title = "Bibliothek";
  menu.entries[0] = "OK";
  menu.pictureKeys[0] = "OK";
  menu.entries[1] = "Abbruch";
  menu.pictureKeys[1] = "Abbruch";
  const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 21, 2, 0);
  const struct {
    std::string afterEsc;
    bool chosen;
  } cases[] = {
      {"key Esc\n", false},                   // Esc again cancels
      {ClickCentre(l.entryRects[1]), false},  // "Abbruch"
      {ClickCentre(l.entryRects[0]), true},   // "OK" with a file selected
  };
  for (const auto& c : cases) {
    Start("wait 100\n" + CellNameLine(1, 5) + "move 400 300\nkey Esc\nwait 10\n" + c.afterEsc + "wait 100000\n");
    std::string name;
    EXPECT_EQ(ui::BrowseThumbnails(lib, "*.sld", name), c.chosen);
    EXPECT_EQ(name, c.chosen ? lib + "f02.sld" : "");
    // Result 1 for OK, 3 when cancelled.
    EXPECT_EQ(+ui::BrowserState().result, c.chosen ? 1 : 3);
  }
}

TEST_F(ThumbnailBrowser, ExtensionsChooseThePreviewWithoutCase) {
  const std::string jpeg = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_grey.jpg";
  // One JPEG under three extensions, so all three cells should show identical previews.
  for (const char* n : {"a.jpg", "b.JPEG", "c.Jpeg"}) std::filesystem::copy_file(jpeg, lib + n);
  // The long wait lets the previews be drawn before F9 copies the screen; the two Esc keys then
  // close the menu and the browser.
  Start("wait 5000\nkey F9\nwait 10\nkey Esc\nwait 10\nkey Esc\nwait 100000\n");
  std::string name;
  EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.jpg;*.jpeg", name));
  ASSERT_GT(gSnapshot.width, 0);
  int16_t x1, y1, x2, y2;
  ui::BrowserCellBox(0, x1, y1, x2, y2);
  int differing = 0, shades = 0;
  for (int y = y1 + 1; y < y2; ++y)
    for (int x = x1 + 1; x < x2; ++x) {
      const uint32_t p = gSnapshot.At(x, y);
      // Compares each pixel of cell 0 with cells 1 and 2, 184 and 368 pixels to the right.
      differing += p != gSnapshot.At(x + 184, y) || p != gSnapshot.At(x + 368, y);
      shades += p != gSnapshot.At(x1 + 1, y1 + 1);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(shades, 100);  // a picture, not an empty cell
}

TEST_F(ThumbnailBrowser, WheelTurnsPages) {
  MakeDocuments(40);
  Start("wait 100\nmove 300 300\nwheel -1\nwait 10\nwheel -1\nwait 10\nwheel 1\nwait 10\n" + ClickCentre(Button(6)) +
        "wait 100000\n");
  std::string name;
  EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.sld", name));
  // With 40 files a page is 12: wheel -1 twice goes 1, 13, 25, and wheel 1 goes back to 13.
  EXPECT_EQ(ui::BrowserState().firstShown, 13);
}

TEST_F(ThumbnailBrowser, SmallScreenWarnsAndOpensNothing) {
  const struct {
    int width, height;
    bool fits;
  } sizes[] = {{773, 553, true}, {772, 553, false}, {773, 552, false}, {640, 480, false}};
  for (const auto& s : sizes) {
    Start("wait 100000\n", s.width, s.height);
    EXPECT_EQ(ui::BrowserFitsScreen(), s.fits) << s.width << " x " << s.height;
  }
  EXPECT_EQ(ui::ScreenTooSmallText(), "Text 3722\r\nText 3723");
  MakeDocuments(2);
  // The scripted OK answers the warning box; the browser must then return without drawing
  // anything.
  Start("wait 100\nanswer ok\nwait 100000\n", 772, 553);
  const std::vector<uint32_t> before = platform::Host().Screen().px;
  testing::internal::CaptureStderr();
  std::string name = "x";
  EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.sld", name));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("message box answered"), std::string::npos) << err;
  EXPECT_EQ(name, "");
  EXPECT_TRUE(platform::Host().Screen().px == before);
}

TEST_F(ThumbnailBrowser, NoMatchingFileOpensNoWindow) {
  Touch("a.txt");
  std::string name = "x";
  EXPECT_FALSE(ui::BrowseThumbnails(lib, "*.sld", name));
  EXPECT_EQ(name, "");
  // No name list is held when nothing matched.
  EXPECT_EQ(ui::BrowserState().names, nullptr);
}

}  // namespace
