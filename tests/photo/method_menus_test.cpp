#include "photo/method_menus.hpp"

#include <gtest/gtest.h>

#include "photo/direct_chain.hpp"
#include "photo/photo_fixture.hpp"
#include "relief/display_palette.hpp"

namespace {

struct TPreview {
  std::string file;
  bool show;
  float depth;
  int16_t palette;  // the palette kind while the preview ran
};
std::vector<TPreview> gPreviews;

// The preview menu opens 32 pixels above the pointer at (100, 132): its
// entries lie at y 128 + 21 (i - 1) .. + 21, below the caption.
class PreviewMenu : public photo_test::PhotoFixture {
 protected:
  static std::string Click(int entry, const char* button = "") {
    return "click 150 " + std::to_string(128 + 21 * (entry - 1) + 10) + button + "\nwait 300\n";
  }
  void Run(const std::string& clicks, uint16_t& kind, uint16_t& palette) {
    Start("wait 300\n" + clicks + "wait 100000000\n");
    gPreviews.clear();
    photo::ProductServices.PreviewPathMaterialRemoval = [](const std::string& file, bool show, float depth) {
      gPreviews.push_back({file, show, depth, relief::StoredPaletteCode()});
    };
    core::MouseX = 100, core::MouseY = 132;
    photo::ResultPreviewMenu(kind, palette, 20.0f);
  }
  std::vector<uint8_t> Block27() const {
    std::vector<uint8_t> b(341);
    core::ReadParamBlock(core::kPhotoEngravingBlock, b.data(), 341);
    return b;
  }
};

// Two palette toggles, then the right button: nothing stored, nothing shown.
TEST_F(PreviewMenu, PaletteTogglesStoreNothingUntilAKindIsChosen) {
  uint16_t kind = 1, palette = 1006;
  const std::vector<uint8_t> before = Block27();
  Run(Click(4) + Click(4) + Click(1, " right"), kind, palette);
  EXPECT_EQ(palette, 1006);
  EXPECT_EQ(Block27(), before);
  EXPECT_TRUE(gPreviews.empty());
}

// A palette the settings do not know is labelled grey (text 1740) and
// becomes 1007 at the first toggle; choosing "as relief" then stores kind 1
// with palette 1007 and shows the preview in it, the palette kind back at
// 1006 afterwards.
TEST_F(PreviewMenu, UnknownPaletteBecomesInvertedGreyAndIsStoredWithTheKind) {
  EXPECT_EQ(photo::PaletteKindLabel(1234), photo::PaletteKindLabel(1006));
  EXPECT_NE(photo::PaletteKindLabel(1007), photo::PaletteKindLabel(1006));
  uint16_t kind = 0, palette = 1234;
  Run(Click(4) + Click(2), kind, palette);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(palette, 1007);
  EXPECT_EQ(Params().ResultPreviewKind, 1);
  EXPECT_EQ(Params().ResultPreviewPalette, 1007);
  ASSERT_EQ(gPreviews.size(), 1u);
  EXPECT_EQ(gPreviews[0].file, drawing::ToolPathLayerFileName(0));
  EXPECT_FALSE(gPreviews[0].show);
  EXPECT_EQ(gPreviews[0].palette, 1007);
  EXPECT_EQ(relief::StoredPaletteCode(), 1006);
}

}  // namespace
