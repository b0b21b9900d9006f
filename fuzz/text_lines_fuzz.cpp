// Arbitrary bytes as the text-line file "VS01.TMP": the lines that pass the
// range check are laid out (frames drawn) and rendered as they stand; then
// the file is repaired, its head loaded, and every line it holds is laid
// out and rendered again, to the screen and into a record channel (mirrored
// text through its scratch file). NaN, infinities, huge radii and sweeps,
// counts past the file and control codes anywhere must not fault.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "fuzz_screen.hpp"
#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr const char* kFontName = "FUZZ.VZE";
constexpr int kGlyphBytes = 16;
constexpr int kMaxLinesPerInput = 64;  // enough to reach every path; keeps a run quick

// A font in which every code from 32 has a glyph: a move, two lines and
// the end record.
void WriteFont(const std::string& folder) {
  drawing::DefaultFontHeader();
  drawing::TFontHeader& h = drawing::FontHeader;
  std::string data;
  for (int i = 0; i < drawing::kGlyphEntries; ++i) {
    h.glyphs[i].offset = int32_t(data.size());
    h.glyphs[i].advance = uint16_t(300 + 25 * (i % 13));
    if (i == drawing::kGlyphEntries - 1) break;  // code 256 only marks the end
    const int16_t xs[3] = {0, int16_t(h.glyphs[i].advance), 50}, ys[3] = {0, 1000, 300};
    const uint8_t ops[3] = {drawing::kGlyphMove, drawing::kGlyphLine, drawing::kGlyphLine};
    for (int k = 0; k < 3; ++k) {
      data += char(ops[k]);
      data.append(reinterpret_cast<const char*>(&xs[k]), 2);
      data.append(reinterpret_cast<const char*>(&ys[k]), 2);
    }
    data += '\0';
  }
  static_assert(3 * 5 + 1 == kGlyphBytes);
  std::string file(reinterpret_cast<const char*>(&h), sizeof h);
  file += data;
  fuzz_files::WriteFile(folder + kFontName, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  drawing::ResetEngravingFontState();
}

std::string SetUp() {
  const std::string folder = fuzz_files::PrivateFolder("text_lines_fuzz");
  WriteFont(folder);
  return folder;
}

std::vector<core::TTextLine> LinesOf(const std::string& path, core::TTextLinesHead& head) {
  std::vector<core::TTextLine> lines;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return lines;
  if (std::fread(&head, sizeof head, 1, f) == 1) {
    core::TTextLine line;
    while (lines.size() < size_t(kMaxLinesPerInput) && std::fread(&line, sizeof line, 1, f) == 1)
      lines.push_back(line);
  }
  std::fclose(f);
  return lines;
}

void LayOutAndRender(const core::TTextLinesHead& head, core::TTextLine& line, int16_t channel) {
  line.params.font.Set(kFontName);
  core::TTextParams& p = line.params;
  core::TTextPlacement& pl = line.placement;
  drawing::TextFrameOutsideView(pl);
  if (!drawing::LayoutTextLine(head, p, pl, 7, 3, true)) return;
  drawing::TextFrameOutsideView(pl);
  drawing::RenderTextLine(head, p, pl, 0);
  drawing::RenderTextLine(head, p, pl, uint16_t(channel));
}

void RenderFile(const std::string& path, bool onlyValid) {
  core::TTextLinesHead head{};
  std::vector<core::TTextLine> lines = LinesOf(path, head);
  int16_t channel = 0;
  core::OpenChannel(core::FolderJoin(core::WorkFolder, "OUT.TMP"), core::kChannelPathNew, channel,
                    core::kAccessReadWrite);
  core::RecordBuffers(core::kChannelPath, true);
  for (core::TTextLine& line : lines)
    if (!onlyValid || !drawing::TextParamsInvalid(line.params)) LayOutAndRender(head, line, channel);
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(channel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  fuzz_screen::StartScreen(320, 240, fuzz_screen::Answers(20));
  ui::FitViewToRect({{1, -50, -50}, {5, 150, 150}});
  core::ProgramFolder = folder;
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  core::ResetRecordChannelsState();
  drawing::ResetTextLayoutState();
  const std::string path = folder + core::kTextLinesFileName;
  fuzz_files::WriteFile(path, data, size);
  RenderFile(path, true);
  int32_t repairs = 0;
  drawing::RepairTextLinesFile(repairs);
  drawing::LoadTextLinesHeader();
  drawing::TextLinesPresent();
  RenderFile(path, false);
  return 0;
}
