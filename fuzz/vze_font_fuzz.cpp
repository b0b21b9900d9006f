// Arbitrary bytes as an engraving font (".VZE"): loaded, every code
// measured (definedness, advance, kerning with its neighbour) and rendered
// into the page buffer, drawn rotated about the glyph's middle, and once
// more sheared and slanted without drawing. A glyph table that does not fit
// the file is refused (with a warning); records cut at a glyph's end, NaN
// and huge coordinates must all render (or end the glyph) without a fault.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() { return fuzz_files::PrivateFolder("vze_font_fuzz"); }

void RenderAll(bool draw) {
  for (int code = 32; code < 256; ++code) {
    const auto c = uint8_t(code);
    volatile float measured = drawing::GlyphAdvance(c) + float(drawing::KerningAmount(c, uint8_t(code + 1)));
    (void)measured;
    if (!drawing::GlyphDefined(c)) continue;
    drawing::TGlyphRenderParams p{0, c, 1.0f, 2.0f, 0.7f, 1.2f, draw ? 0.0f : 0.3f, draw ? 0.0f : -0.2f,
                                  draw ? 0.8f : 0.0f, uint8_t(draw ? 1 : 0), uint8_t(draw ? 1 : 0)};
    drawing::RenderGlyph(p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  core::ProgramFolder = folder;
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  // A font that does not hold together is refused with a warning: a fresh
  // screen answers it.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(2));
  ui::FitViewToRect({{1, -20, -20}, {5, 40, 40}});
  fuzz_files::WriteFile(folder + "FUZZ.VZE", data, size);
  drawing::FreeEngravingFont();
  drawing::LoadEngravingFont("FUZZ.VZE");
  core::RecordBuffers(core::kChannelPath, true);
  RenderAll(true);
  RenderAll(false);
  core::RecordBuffers(core::kChannelPath, false);
  return 0;
}
