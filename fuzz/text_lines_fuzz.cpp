// Arbitrary bytes as the text-line file "VS01.TMP": repaired, drawn into the
// view, measured for the extents, counted per layer, scaled, and engraved
// into the layers with the list cleared. Counts past the file, lines cut
// short, NaN and huge values, layers outside 0..50, codes of every kind in
// the texts and names of missing fonts must all pass without a fault.
//
// The lines' font is a small one made here (every code a tent of two
// strokes), so the glyphs are really placed, rendered and written; any other
// font name reads as a missing font.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "fuzz_screen.hpp"
#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing/layers.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "drawing/text_lines.hpp"
#include "ui/view_transform.hpp"

namespace {

void PutShort(std::string& out, uint8_t op, int16_t x, int16_t y) {
  out += char(op);
  out.append(reinterpret_cast<const char*>(&x), 2);
  out.append(reinterpret_cast<const char*>(&y), 2);
}

// "G1500010.VZE": every code from 33 up a tent 10 units high and wide.
void WriteTentFont(const std::string& folder) {
  drawing::ResetEngravingFontState();
  drawing::DefaultFontHeader();
  drawing::TFontHeader h = drawing::FontHeader;
  std::string tent;
  PutShort(tent, drawing::kGlyphMove, 0, 0);
  PutShort(tent, drawing::kGlyphLine, 500, 1000);
  PutShort(tent, drawing::kGlyphLine, 1000, 0);
  tent += '\0';
  std::string glyphs;
  for (int code = drawing::kFirstGlyphCode; code <= 256; ++code) {
    drawing::TGlyphEntry& e = h.glyphs[code - drawing::kFirstGlyphCode];
    e.offset = int32_t(glyphs.size());
    e.advance = 1100;
    if (code > drawing::kFirstGlyphCode && code < 256) glyphs += tent;
  }
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  fuzz_files::WriteFile(folder + drawing::kDefaultFontName, reinterpret_cast<const uint8_t*>((bytes + glyphs).data()),
                        bytes.size() + glyphs.size());
  drawing::ResetEngravingFontState();
}

std::string SetUp() {
  core::ResetParamStoreState();
  core::ResetParamsToDefaults();
  const std::string folder = fuzz_files::PrivateFolder("text_lines_fuzz");
  WriteTentFont(folder);
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  // The clearing warns about lines it keeps: the script answers it.
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(4));
  ui::FitViewToRect({{1, -50, -50}, {5, 150, 150}});
  core::ProgramFolder = folder;
  fuzz_work::EnterWithEmptyLayers(folder);
  drawing::ResetTextLayoutState();
  fuzz_files::WriteFile(drawing::TextLinesFileName(), data, size);

  // Unrepaired first: the operations must stand bad lines on their own.
  drawing::DrawTextLines();
  core::TBox2D box{};
  drawing::TextLinesToVectors(-1, box);
  int32_t repaired = 0;
  drawing::RepairTextLinesFile(repaired);
  drawing::DrawTextLines();
  drawing::TLayerTextCounts counts{};
  drawing::CountTextPerLayer(counts);
  drawing::TransformTextLines(-1, {0, 10.0f, 20.0f}, {0, 1.5f, 0.5f}, drawing::kTextScale);
  drawing::TextLinesToVectors(3, box);
  drawing::TextLinesToLayers(true);
  return 0;
}
