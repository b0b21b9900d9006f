// Arbitrary bytes as a character file (".ZEI"): read as they come, and laid
// behind a slot table that hands every slot a share of them, so that the
// records themselves get fuzzed and not only the table. Every slot is
// rendered, centred and rotated, drawn and written to a record file; slot
// starts and record lengths past the bytes read, records of length 0 and
// spline groups of any size must give records or nothing, never a fault.
// The same bytes as a path file are written out as character files and
// read back, their glyphs whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/character_files.hpp"
#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "fuzz_screen.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_transform.hpp"

namespace {

std::vector<uint8_t> BehindASlotTable(const uint8_t* data, size_t size) {
  const size_t d = std::min<size_t>(size, drawing::kZeiMaxReadBytes - 628);
  std::vector<uint8_t> file(628 + d, 0);
  std::memcpy(file.data(), "ubu 86            200", 21);
  for (int s = 0; s <= drawing::kZeiSlots; ++s) {
    const uint16_t start = uint16_t(d * size_t(s) / drawing::kZeiSlots);
    std::memcpy(&file[size_t(21 + 6 * s + 4)], &start, 2);
    file[size_t(21 + 6 * s + 2)] = uint8_t(s % 20);
  }
  if (d > 0) std::memcpy(&file[627], data, d);
  return file;
}

void RenderEverySlot(const std::string& out, uint8_t steps) {
  int16_t channel = 0;
  core::OpenChannel(out, core::kChannelPathNew, channel, core::kAccessReadWrite);
  core::RecordBuffers(core::kChannelPath, true);
  for (int slot = 0; slot <= drawing::kZeiSlots; ++slot)
    drawing::RenderCharacterGlyph(channel, slot, slot % 2 == 0, 10, 5, 2, 0.8f, 0.2f, 0.1f, 0.5f, steps, 1);
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(channel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    fuzz_screen::StartScreen(320, 240, "");
    ui::FitViewToRect({{1, -50, -50}, {5, 150, 100}});
    // Buffers the drawing allocates once for the process (the export's info
    // line fonts, the collection of a contour below zero) are made here: an
    // input that made them would set off a leak check, which also counts
    // what the font library never frees.
    ui::DrawVectorRecord({11, 0, 0, -1});
    ui::DrawVectorRecord({11, 0, 0, 0});
    const std::string made = fuzz_files::PrivateFolder("zei_file_fuzz");
    core::WorkFolder = made;
    const core::TPathRecord line[2] = {{11, 1, 2, 0}, {10, 3, 4, 0}};
    fuzz_files::WriteFile(made + "warm.TMP", reinterpret_cast<const uint8_t*>(line), sizeof line);
    uint8_t number = 0;
    bool error = false;
    drawing::ExportVectorFileToZei(made + "warm.TMP", made + "W", number, error);
    return made;
  }();
  fuzz_work::EnterWorkFolder(folder);
  const uint8_t steps = size > 0 ? uint8_t(data[0] % 12) : 4;

  const std::string plain = folder + "in.ZEI", tabled = folder + "tab.ZEI", out = folder + "out.TMP";
  fuzz_files::WriteFile(plain, data, size);
  const std::vector<uint8_t> file = BehindASlotTable(data, size);
  fuzz_files::WriteFile(tabled, file.data(), file.size());
  for (const std::string& name : {plain, tabled}) {
    drawing::LoadCharacterFile(name);
    if (drawing::CharacterImageBytes > drawing::kZeiMaxReadBytes) std::abort();
    for (int slot = 0; slot < drawing::kZeiSlots; ++slot) drawing::ZeiGlyphWhole(slot);
    RenderEverySlot(out, steps);
  }

  // Bytes as a path file, written as character files and read back.
  const std::string path = folder + "path.TMP";
  fuzz_files::WriteFile(path, data, size);
  uint8_t number = 0;
  bool error = false;
  drawing::ExportVectorFileToZei(path, folder + "X", number, error);
  if (!error && number > 0) {
    drawing::LoadCharacterFile(folder + "X01.ZEI");
    // What the export writes, the imports take whole.
    for (int slot = 0; slot < drawing::kZeiSlots; ++slot)
      if (!drawing::ZeiGlyphWhole(slot)) std::abort();
    RenderEverySlot(out, steps);
  }
  drawing::FreeCharacterFile();
  return 0;
}
