#pragma once
// The drawing fixture with the engraving font state put back, the program
// folder in the test's own folder, the test fonts made from
// tests/fixtures/fonts/ at hand, and glyphs rendered into records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing_fixture.hpp"

namespace drawing_test {

inline std::string TestFontPath(const std::string& name) { return std::string(HOLVANE_TEST_FONTS) + "/" + name; }

class FontFixture : public DrawingFixture {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    core::ProgramFolder = folder;
    drawing::ResetEngravingFontState();
  }
  void TearDown() override {
    drawing::ResetEngravingFontState();
    core::ProgramFolder.clear();
    DrawingFixture::TearDown();
  }

  // A test font copied into the program folder under a name.
  void PutFont(const std::string& testFont, const std::string& as) const {
    std::filesystem::copy_file(TestFontPath(testFont), Path(as), std::filesystem::copy_options::overwrite_existing);
  }

  static drawing::TGlyphRenderParams Params(uint16_t code, float scale = 1.0f) {
    return drawing::TGlyphRenderParams{0, code, 0.0f, 0.0f, scale, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0};
  }

  // The records a glyph renders into, through a channel as the layout uses it.
  Records Render(drawing::TGlyphRenderParams p) const {
    int16_t channel = 0;
    core::OpenChannel(Path("glyph.TMP"), core::kChannelPathNew, channel, core::kAccessReadWrite);
    EXPECT_NE(channel, 0);
    core::RecordBuffers(core::kChannelPath, true);
    p.channel = uint16_t(channel);
    drawing::RenderGlyph(p);
    core::RecordBuffers(core::kChannelPath, false);
    core::CloseChannel(channel);
    return ReadPath(Path("glyph.TMP"));
  }
};

}  // namespace drawing_test
