// The text lines of a large sign: 1000 lines of 40 characters in our Roman
// simplex face "G1500010.VZE", 5 mm high, half of them straight and half on
// arcs, spread over a 1000 x 600 mm area fitted into a 1920 x 1080 view (the
// characters are about 9 pixels high, so every glyph is drawn). Drawn at a
// redraw, and engraved into the 16 drawing layers (the layer files emptied
// before each run, outside the timing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_support.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/layers.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_lines.hpp"
#include "ui/view_transform.hpp"

namespace {

constexpr int kLines = 1000;
constexpr int kCharacters = 40;
constexpr const char* kFont = "G1500010.VZE";

core::TTextParams RandomLine(std::mt19937& rng, int k) {
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-";
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  core::TTextParams p{};
  p.font.Set(kFont);
  p.caseMode = 'K', p.lengthMode = 'V', p.alignment = 90, p.side = 'P';
  p.height = 5.0f, p.widthFactor = 1.0f, p.length = 1.0f, p.spacing = 0.5f, p.value53 = 15.0f;
  p.layer = int16_t(k % 16);
  std::string text;
  for (int i = 0; i < kCharacters; ++i) text += kLetters[size_t(unit(rng) * float(kLetters.size() - 1))];
  p.text.Set(text);
  if (k % 2 == 0) {
    p.x = 100.0f + unit(rng) * 700.0f, p.y = 10.0f + unit(rng) * 580.0f;
    p.angle = unit(rng) * 40.0f - 20.0f;
  } else {
    // Arc text around its centre, so the whole circle stays on the area.
    p.radius = -(60.0f + unit(rng) * 30.0f);
    p.x = 100.0f + unit(rng) * 800.0f, p.y = 100.0f + unit(rng) * 400.0f;
    p.angle = unit(rng) * 360.0f - 180.0f;
  }
  return p;
}

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("text_lines");
  core::ProgramFolder = core::WorkFolder;
  std::filesystem::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/" + kFont, core::WorkFolder + kFont,
                             std::filesystem::copy_options::overwrite_existing);
  ui::FitViewToRect({{1, 0.0f, 0.0f}, {5, 1000.0f, 600.0f}});
  core::TTextLinesHead head{};
  drawing::InitTextLinesHeader(head);
  head.lineCount = kLines;
  std::mt19937 rng(11);
  std::ofstream out(drawing::TextLinesFileName(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&head), sizeof head);
  for (int k = 0; k < kLines; ++k) {
    core::TTextLine line{};
    line.params = RandomLine(rng, k);
    out.write(reinterpret_cast<const char*>(&line), sizeof line);
  }
}

void EmptyLayers() {
  for (int16_t n = 0; n <= drawing::LayerCount; ++n)
    std::ofstream(drawing::LayerFileName(n), std::ios::binary | std::ios::trunc);
}

void BM_DrawTextLines(benchmark::State& state) {
  SetUp();
  for (auto _ : state) drawing::DrawTextLines();
}
BENCHMARK(BM_DrawTextLines)->Unit(benchmark::kMillisecond);

void BM_TextLinesToLayers(benchmark::State& state) {
  SetUp();
  int64_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyLayers();
    state.ResumeTiming();
    drawing::TextLinesToLayers(false);
    state.PauseTiming();
    records = 0;
    for (int16_t n = 0; n <= drawing::LayerCount; ++n) records += drawing::PathFileRecords(drawing::LayerFileName(n));
    state.ResumeTiming();
  }
  state.counters["records"] = double(records);
}
BENCHMARK(BM_TextLinesToLayers)->Unit(benchmark::kMillisecond);

}  // namespace
