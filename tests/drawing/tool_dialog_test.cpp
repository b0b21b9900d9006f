/*
 * Drives the tool-choice dialog on the headless screen through scripted keys, clicks at fixed
 * pixel positions, typed text and screenshots, then checks the chosen index, the tool table, beeps
 * and shown messages. Each test starts from a table whose entries all have a name, depth, tip
 * width, number and a cutting radius rising by 0.01 per entry, and the dialog state is reset
 * before and after each test. Some tests call the step functions, the profile drawing and the
 * field menu directly instead of clicking. Two tests judge screenshots with ImageMagick commands
 * run through popen.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "core/language_texts.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_profile.hpp"
#include "drawing/tool_table.hpp"
#include "drawing_fixture.hpp"
#include "platform/images.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/choice_menu.hpp"
#include "ui/input_forms.hpp"
#include "test_support.hpp"

namespace {

using core::TToolRecord;
using core::TToolTable;
using drawing_test::DrawingFixture;

// Messages shown during a test, cleared in SetUp.
std::vector<std::string> gShown;
void Observe(const std::string&, const std::string& text) { gShown.push_back(text); }

// Pixel positions of the dialog's buttons and lines.
constexpr const char* kOk = "idle\nclick 600 15\n";  // once the keys before it are spent
constexpr const char* kPageUp = "click 533 138\n";
constexpr const char* kPageDown = "click 617 138\n";
constexpr const char* kTemplates = "click 440 155\n";
// Rows are 16 pixels high and the click lands in the middle of one, e.g. row 16 at y = 264; the
// optional button, such as "right", is appended.
std::string FieldLine(int row, const char* button = "") {
  return "click 100 " + std::to_string(16 * row + 8) + " " + button + "\n";
}

// Collects the command's standard output and strips trailing newlines and spaces, so it can be
// compared with "0" or "1"; if popen fails the result is empty.
std::string Command(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f) != nullptr) out += buf;
    pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Raw bytes, for byte-for-byte comparison of records and tables.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

class ToolDialog : public DrawingFixture {
 protected:
  TToolTable table{};

  void SetUp() override {
    DrawingFixture::SetUp();
    gShown.clear();
    core::MessageBoxObserver = Observe;
    core::SoundSetting = 1;
    drawing::ResetToolDialogState();
    // The second argument to InitToolRecord cycles from 1 to 14; radii differ per entry, e.g.
    // entry 3 gets 2.03.
    for (int n = 0; n < core::kToolTableEntries; ++n) {
      TToolRecord& t = table[size_t(n)];
      core::InitToolRecord(t, int16_t(1 + n % 14));
      t.Name.Set("T" + std::to_string(n));
      t.EngravingDepth = 0.5f, t.TipWidth = 0.5f, t.ToolNumber = int16_t(n + 1);
      t.CuttingRadius = 2.0f + 0.01f * float(n);
    }
  }
  void TearDown() override {
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("tool_dialog_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    // Reset again, so the dialog's state does not reach the next test.
    drawing::ResetToolDialogState();
    DrawingFixture::TearDown();
  }

  static size_t Beeps() { return platform::Host().Beeps().size(); }

  // The dialog on the test's table from index, mode 0x80: the field FEt first.
  bool Run(const std::string& script, int16_t& index, int16_t last = 199) {
    Start(script);
    return drawing::ChooseTool("Werkzeuge", table, index, drawing::kToolDialogStartAtDepth, last);
  }

  // The centre of entry n of the field menu opened with a click at (x, y).
  std::string MenuEntry(int16_t field, int16_t index, int x, int y, int n) {
    ui::TChoiceMenu menu;
    drawing::BuildToolFieldMenu(menu, field, index, 0, int16_t(x), int16_t(y));
    const ui::TChoiceMenuLayout l = ui::LayoutChoiceMenu(menu, 21, 2, 0);
    const core::TScreenRect& r = l.entryRects[size_t(n - 1)];
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
  }
};

// Enter on the last field moves to the next tool when the record is otherwise complete, as in case
// one where depth 0 and feed 2 go from 3 to 4 with no beep; with feed 0 the dialog stays on 3 and
// beeps.
TEST_F(ToolDialog, EnterOnTheLastFieldMovesOnUnlessAFeedIsMissing) {
  // Six Down keys reach the last field; Enter is pressed there.
  const std::string toLast = "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n";
  struct Case {
    const char* what;
    float depth, feed;
    int16_t expected;
    bool beeps;
  };
  const Case cases[] = {{"only FEt missing", 0, 2, 4, false}, {"no XY feed", 0.5f, 0, 3, true}};
  for (const Case& c : cases) {
    table[3].EngravingDepth = c.depth, table[3].FeedXY = c.feed;
    int16_t index = 3;
    const size_t before = Beeps();
    EXPECT_TRUE(Run(toLast + kOk, index)) << c.what;
    EXPECT_EQ(index, +c.expected) << c.what;
    EXPECT_EQ(Beeps() > before, c.beeps) << c.what;
  }
}

TEST_F(ToolDialog, PageButtonsStepByFives) {
  struct Case {
    const char* button;
    int16_t from, to;
    bool beeps;
  };
  // Pages move by five but stop at the ends: 197 goes to 199 with a beep, 12 goes back to 10, and
  // 0 stays with a beep.
  const Case cases[] = {{kPageDown, 7, 10, false}, {kPageDown, 197, 199, true}, {kPageUp, 12, 10, false},
                        {kPageUp, 10, 5, false},   {kPageUp, 0, 0, true}};
  for (const Case& c : cases) {
    int16_t index = c.from;
    const size_t before = Beeps();
    EXPECT_TRUE(Run(std::string(c.button) + kOk, index)) << c.from;
    EXPECT_EQ(index, +c.to) << c.from;
    EXPECT_EQ(Beeps() > before, c.beeps) << c.from;
  }
}

// The same edit, typing 7 into the field, is ended with Esc twice: through the library, where the
// table on disk must stay as it was, and through the caller's own table, where the edit stays in
// table[2].
TEST_F(ToolDialog, CancellingKeepsTheProgramTableButNotTheCallersEdits) {
  drawing::WriteToolTable(table);
  const std::string block = Bytes(drawing::ReadToolTable()->data(), sizeof(TToolTable));
  const std::string edit = "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\ntext 7\n"
                           "key Enter\nkey PgDn\nkey Esc\n";
  Start(edit);
  int16_t index = 2;
  EXPECT_FALSE(drawing::EditToolLibrary(index, 199, drawing::kToolDialogStartAtDepth));
  EXPECT_EQ(Bytes(drawing::ReadToolTable()->data(), sizeof(TToolTable)), block);

  index = 2;
  EXPECT_FALSE(Run(edit, index));
  EXPECT_EQ(index, 2);
  EXPECT_FLOAT_EQ(+table[2].EngravingDepth, 7.0f);
}

// A right click on row 16 opens the menu for field 14; entry 4 with "0-3" copies tool 2's depth to
// tools 0, 1 and 3, leaving tool 4 unchanged.
TEST_F(ToolDialog, FieldMenuCopiesIntoAListOfTools) {
  table[2].EngravingDepth = 3.25f;
  const std::string open = FieldLine(16, "right");
  const std::string entry4 = MenuEntry(14, 2, 100, 16 * 16 + 8, 4);
  int16_t index = 2;
  EXPECT_TRUE(Run(open + entry4 + "text 0-3\nkey F1\n" + kOk, index));
  for (int n : {0, 1, 3}) EXPECT_FLOAT_EQ(+table[size_t(n)].EngravingDepth, 3.25f) << n;
  EXPECT_FLOAT_EQ(+table[4].EngravingDepth, 0.5f);
  EXPECT_TRUE(gShown.empty());

  table[0].EngravingDepth = 0.5f;
  // The reversed range "5-2" copies nothing and ends with message 3640 followed by "!".
  EXPECT_TRUE(Run(open + entry4 + "text 5-2\nkey F1\nanswer ok\nanswer ok\n" + kOk, index));
  EXPECT_FLOAT_EQ(+table[0].EngravingDepth, 0.5f);
  ASSERT_FALSE(gShown.empty());
  EXPECT_EQ(gShown.back(), core::LanguageText(3640, -39) + "!");
}

// The tip width is copied from field 11 on tool 2, then pasted through field 14's menu on tool 3;
// the tip width arrives, while the depth, the field the paste was chosen in, stays 0.5.
TEST_F(ToolDialog, PasteInAnotherFieldPastesTheCopiedOne) {
  table[2].TipWidth = 0.125f;
  const std::string copy = FieldLine(12, "right") + MenuEntry(11, 2, 100, 16 * 12 + 8, 1);
  const std::string paste = FieldLine(16, "right") + MenuEntry(14, 3, 100, 16 * 16 + 8, 2);
  int16_t index = 2;
  EXPECT_TRUE(Run(copy + "key PgDn\n" + paste + kOk, index));
  EXPECT_EQ(index, 3);
  EXPECT_FLOAT_EQ(+table[3].TipWidth, 0.125f);
  EXPECT_FLOAT_EQ(+table[3].EngravingDepth, 0.5f);
}

TEST_F(ToolDialog, TemplateKeepsTheColourAndReplacesTheRest) {
  const int16_t colour = table[2].ColorNumber;
  // Row 2, column 1 of the grid at (154, 8): the first V cutter.
  int16_t index = 2;
  // The record equals template 5 except for the colour, which is kept from table[2]; the name is
  // language text 2892 with trailing spaces trimmed.
  EXPECT_TRUE(Run(std::string(kTemplates) + "click 207 193\n" + kOk, index));
  TToolRecord expected = drawing::ToolTemplates()[5];
  expected.ColorNumber = colour;
  EXPECT_EQ(Bytes(&table[2], sizeof(TToolRecord)), Bytes(&expected, sizeof(TToolRecord)));
  EXPECT_FLOAT_EQ(+table[2].ConeAngle, 20.0f);
  std::string name = core::LanguageText(2892, 15);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  EXPECT_EQ(table[2].Name.Get(), name);
}

TEST_F(ToolDialog, RedCaptionForACylinderDeeperThanTwiceItsTip) {
  // Cone angle 0 with depth 1.0 against tip 0.2: deeper than 2 × 0.2 = 0.4, so paging to it beeps
  // and the caption turns red.
  table[3].ConeAngle = 0, table[3].TipWidth = 0.2f, table[3].EngravingDepth = 1.0f;
  int16_t index = 2;
  const size_t before = Beeps();
  EXPECT_TRUE(Run("key PgDn\nidle\nshot " + Path("red.png") + "\n" + kOk, index));
  EXPECT_GT(Beeps(), before);
  EXPECT_TRUE(drawing::ToolTooDeepForItsTip(table[3]));
  EXPECT_FALSE(drawing::ToolTooDeepForItsTip(table[2]));
  // The caption bar in the shot: red over blue.
  EXPECT_EQ(Command("convert '" + Path("red.png") + "' -format '%[fx:p{300,12}.r>p{300,12}.b]' info:"), "1");
}

// F2 in the form opens the picker at tool 4; two PgDn move it to 6, ok confirms, and Enter closes
// the form, so the field gets 6.
TEST_F(ToolDialog, AFormsToolFieldGetsTheFinalIndexBack) {
  drawing::WriteToolTable(table);
  ui::ToolPickerHook = drawing::EditToolFromFormHook;
  Start(std::string("key F2\nkey PgDn\nkey PgDn\n") + kOk + "key Enter\n");
  ui::TFormFields fields;
  fields[0].label = "Werkzeug";
  fields[0].type = 'W';
  fields[0].value = 4;
  fields[0].minimum = 0, fields[0].maximum = 199;
  fields[0].toolFlags = 1;
  ui::InputFormDialog("Form", fields, 1, 0);
  EXPECT_EQ(+fields[0].value, 6.0f);
  ui::ToolPickerHook = nullptr;
}

// The box is filled with a known colour first; every interior pixel from (14, 14) to (146, 246)
// must then equal the pixel at (80, 130), so nothing is drawn inside.
TEST_F(ToolDialog, AToolWithoutCuttingRadiusLeavesAnEmptyBox) {
  TToolRecord t = table[0];
  t.CuttingRadius = 0;
  core::FillBar(0, 0, 300, 300, 0x123456);
  drawing::DrawToolProfile(10, 10, 150, 250, t, drawing::kProfilePlain);
  const platform::Surface& s = platform::Host().Screen();
  const uint32_t inside = s.At(80, 130);
  for (int y = 14; y <= 246; ++y)
    for (int x = 14; x <= 146; ++x) ASSERT_EQ(s.At(x, y), inside) << x << "," << y;
}

// The step functions are called directly; the return can be false while the index still moves,
// e.g. lastIndex 3 takes index 2 to 3, and NextTool from 4 with first 0 scrolls the first shown to
// 1.
TEST_F(ToolDialog, MovesBetweenTools) {
  struct Case {
    int16_t index, first, last;
    bool (*move)(drawing::TToolDialogPlace&);
    int16_t index2, first2;
    bool moved;
  };
  const Case cases[] = {
      {7, 5, 199, drawing::PageDownTools, 10, 10, true},   {197, 195, 199, drawing::PageDownTools, 199, 195, false},
      {12, 10, 199, drawing::PageUpTools, 10, 10, true},   {3, 0, 199, drawing::PageUpTools, 0, 0, true},
      {0, 0, 199, drawing::PageUpTools, 0, 0, false},      {4, 0, 199, drawing::NextTool, 5, 1, true},
      {199, 195, 199, drawing::NextTool, 199, 195, false}, {5, 5, 199, drawing::PreviousTool, 4, 4, true},
      {0, 0, 199, drawing::PreviousTool, 0, 0, false},     {2, 0, 3, drawing::PageDownTools, 3, 0, false},
  };
  for (const Case& c : cases) {
    drawing::TToolDialogPlace p;
    p.index = c.index, p.firstShown = c.first, p.lastIndex = c.last;
    EXPECT_EQ(c.move(p), +c.moved) << c.index;
    EXPECT_EQ(+p.index, +c.index2) << c.index;
    EXPECT_EQ(+p.firstShown, +c.first2) << c.index;
  }
}

// The first 16 colours as the program's palette holds them.
void SetStandardColours() {
  const uint8_t rgb[16 * 3] = {0,   0,   0,   0,   0,   128, 0,   128, 0,   0,   128, 128, 128, 0,   0,   128,
                               0,   128, 128, 128, 0,   192, 192, 192, 128, 128, 128, 0,   0,   255, 0,   255,
                               0,   0,   255, 255, 255, 0,   0,   255, 0,   255, 255, 255, 0,   255, 255, 255};
  core::SetPaletteColors(rgb, 0, 16);
}

// Six templates, entries 1, 4, 7, 10, 13 and 16, get colours 9 to 14; the 11 × 42 bytes from
// offset 6570 × 42 are copied from the German text file into the test's text file.
TEST_F(ToolDialog, GoldenPicture) {
  SetStandardColours();
  ui::LoadBitmapStore();
  for (int n = 0; n < 6; ++n) {
    table[size_t(n)] = drawing::ToolTemplates()[size_t(3 * n + 1)];
    table[size_t(n)].ColorNumber = int16_t(n + 9);
  }
  table[1].OperationCode = 70, table[1].PassCode = 1;
  // The figure's short labels and the type button as the German set has
  // them: "Text nnnn" would cover the values they label.
  {
    const std::string de = test_support::ReadFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_DE.TX0");
    std::fstream texts(Path("TRUV.TX0"), std::ios::in | std::ios::out | std::ios::binary);
    texts.seekp(6570 * 42);
    texts.write(de.data() + 6570 * 42, 11 * 42);
  }
  const std::string shot = Path("dialog.png");
  int16_t index = 1;
  Start("shot " + shot + "\nkey Esc\n");
  // The standard colours are set again after Start, just before the dialog draws.
  SetStandardColours();
  EXPECT_FALSE(drawing::ChooseTool("Werkzeuge", table, index, 2, 199));
  const std::string golden = std::string(HOLVANE_TEST_FIXTURES) + "/tools/tool_dialog.png";
  // In golden-writing mode the shot replaces the golden, so the comparison that follows finds no
  // difference.
  if (test_support::WriteGoldens())
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
  // compare with the AE metric writes the count of differing pixels to stderr, which is
  // redirected; "0" means identical pictures.
  const std::string out = Command("compare -metric AE '" + shot + "' '" + golden + "' null: 2>&1");
  EXPECT_EQ(out, "0") << out;
  // Releases the bitmap resources used with LoadBitmapStore above.
  core::ClearBitmapResources();
}

}  // namespace
