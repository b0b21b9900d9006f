/*
 * Character view behaviour is tested here: the info line with no set and with a loaded font, glyph
 * paths drawn on screen, the picker's key steps over rows of 75 codes, scripted picks and the fit
 * of the preview panel. SetUp points ProgramFolder at the test folder and resets the font and the
 * view, so ShippedFont can copy a shipped font there and load it by bare name. TearDown resets the
 * view, character file and font states and clears the folder.
 */
#include "drawing/character_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "drawing/character_files.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing_fixture.hpp"
#include "platform/backend.hpp"

namespace drawing_test {
namespace {

class CharacterView : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    core::ProgramFolder = folder;
    drawing::InitEngravingFontState();
    drawing::ResetEngravingFont();
    drawing::ResetCharacterView();
  }
  void TearDown() override {
    drawing::ResetCharacterViewState();
    drawing::ResetCharacterFilesState();
    drawing::ResetEngravingFontState();
    core::ProgramFolder.clear();
    DrawingFixture::TearDown();
  }

  void ShippedFont(const std::string& name) {
    std::filesystem::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/" + name, Path(name));
    drawing::LoadEngravingFont(name);
  }

  static std::vector<uint32_t> Pixels() { return platform::Host().Screen().px; }
};

// Code 65 is shown as "A" and code 32 as "SPACE", and the width is the glyph's advance printed
// with %6.2f.
TEST_F(CharacterView, InfoLineNamesSetCharacterAndWidthOrSaysThereIsNone) {
  EXPECT_EQ(drawing::CharacterViewInfoText(), core::LanguageText(401, -39));
  ShippedFont("G1500010.VZE");
  drawing::CharacterViewState.setName.Set("G1500010.VZE");
  drawing::CharacterViewState.setType = drawing::kCharacterSetFont;
  char width[16];
  std::snprintf(width, sizeof width, "%6.2f", double(drawing::GlyphAdvance('A')));
  EXPECT_EQ(drawing::CharacterViewInfoText(),
            "G1500010.VZE " + drawing::FontHeader.description.Get() + " #065 \"A\"     >" + width);
  drawing::CharacterViewState.code = 32;
  EXPECT_NE(drawing::CharacterViewInfoText().find(" #032 \"SPACE\"     >"), std::string::npos);
}

// A segment 0.001 long on each axis leaves the screen unchanged, while one 0.01 along x draws, so
// the cut-off lies between those lengths.
TEST_F(CharacterView, ASegmentOfNoLengthDrawsNeitherLineNorArrow) {
  ui::FitViewToRect(core::TBox2D{{1, -3, -5}, {5, 24, 15.4f}});
  const std::vector<uint32_t> before = Pixels();
  WritePath(Path("G.TMP"), {{11, 5, 5, 0}, {10, 5.001f, 5.001f, 0}});
  drawing::DrawGlyphFile(Path("G.TMP"), 13, 12, true);
  EXPECT_EQ(Pixels(), before);
  WritePath(Path("G.TMP"), {{11, 5, 5, 0}, {10, 5.01f, 5, 0}});
  drawing::DrawGlyphFile(Path("G.TMP"), 13, 12, true);
  EXPECT_NE(Pixels(), before);
}

// Scan codes 72 and 73 step back 75 codes and 80 and 81 step forward 75, held within 32..255. For
// example, 100 back gives 25, raised to 32, and 179 forward gives 254. Codes 71 and 79 jump to 32
// and 255, 75 and 77 step by one, and an unhandled code such as 59 gives -1.
TEST_F(CharacterView, PickerKeysMoveThroughTheRowsOf75) {
  struct Case {
    int16_t from;
    uint8_t scan;
    int16_t to;
  };
  for (const Case& c : {Case{100, 72, 32}, Case{107, 72, 32}, Case{200, 73, 125}, Case{200, 80, 255},
                        Case{179, 81, 254}, Case{32, 75, 32}, Case{255, 77, 255}, Case{90, 71, 32},
                        Case{90, 79, 255}, Case{90, 77, 91}, Case{90, 59, -1}})
    EXPECT_EQ(drawing::CharacterPickerStep(c.from, c.scan), +c.to) << c.from << " " << int(c.scan);
}

TEST_F(CharacterView, ThePickerReturnsTheChosenCodeOrNothing) {
  ShippedFont("G1500010.VZE");
  struct Case {
    const char* script;
    int16_t start, chosen;
  };
  // Typed text selects that character, and one right step after J gives K. An upward step from 100
  // followed by the click at 20 20 yields 32. Esc or a right click leaves 0, and a start code of 7
  // picked with Enter gives 32.
  for (const Case& k : {Case{"text g\nkey Enter\n", 65, 'g'}, Case{"text J\nkey Right\nkey Enter\n", 65, 'K'},
                        Case{"key Up\nclick 20 20\n", 100, 32}, Case{"key Esc\n", 65, 0},
                        Case{"click 20 20 right\n", 65, 0}, Case{"key Enter\n", 7, 32}}) {
    ui_test::StartHeadlessScreen(std::string("wait 200\n") + k.script + "wait 100000\n", 1024, 768);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    int16_t code = k.start;
    drawing::PickCharacter(drawing::kCharacterSetFont, "G1500010.VZE", code);
    EXPECT_EQ(code, +k.chosen) << k.script;
  }
}

TEST_F(CharacterView, ACharacterFileGlyphIsFittedIntoThePreviewPanel) {
  ui_test::StartHeadlessScreen("wait 100000\n", 1024, 768);
  // A stroke 22.5 units high, beyond the font frame's 19.
  drawing::LoadCharacterFile(std::string(HOLVANE_TEST_FIXTURES) + "/zei/line.zei");
  const platform::Surface& screen = platform::Host().Screen();
  const std::vector<uint32_t> before = screen.px;
  drawing::DrawPreviewGlyph(drawing::kCharacterSetZei, drawing::kZeiFirstCode + 33);
  constexpr int kLeft = 616, kRight = 704, kBottom = 65;  // the panel
  int top = screen.height, bottom = -1, left = screen.width, right = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const uint32_t p = screen.px[size_t(y * screen.width + x)];
      // Pixels outside the panel, columns 616 to 704 and rows down to 65, must stay as they were.
      // Non-white pixels inside give the stroke's bounding box, compared on the low 24 bits only.
      if (x < kLeft || x > kRight || y > kBottom) {
        ASSERT_EQ(p, before[size_t(y * screen.width + x)]) << x << " " << y;
      } else if ((p & 0xFFFFFF) != 0xFFFFFF) {
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
      }
    }
  // The whole stroke shows, clear of every edge, and fills the panel's height.
  EXPECT_GT(top, 0);
  EXPECT_LT(bottom, kBottom);
  EXPECT_GT(left, kLeft);
  EXPECT_LT(right, kRight);
  EXPECT_GT(bottom - top, 50);
}

}  // namespace
}  // namespace drawing_test
