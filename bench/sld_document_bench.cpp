// A large sign document: 1,000,000 path records in 10 drawing layers (a
// contour start, then lines), saved as a document and opened again as a new
// drawing. Goal: under a second each in a Release build.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "core/path_records.hpp"
#include "drawing/layers.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/text_head_file.hpp"

namespace {

// 10 layers of 100000 records give the 1,000,000 records of the document.
constexpr int kLayers = 10;
constexpr int kRecordsPerLayer = 100000;

// The work folder's path with the document name appended, as one string.
std::string DocumentName() { return core::WorkFolder + "large.SLD"; }

void WriteLayers() {
  // One buffer of 100000 records is refilled for each layer.
  std::vector<core::TPathRecord> records(kRecordsPerLayer);
  for (int n = 0; n < kLayers; ++n) {
    for (int i = 0; i < kRecordsPerLayer; ++i) {
      // Every 50th record, starting with the first, has kind 11 and the rest kind 10. x = (i %
      // 1000) * 0.5 spans 0 to 499.5, and y = n * 40 + i / 1000, e.g. i 1234 in layer 3 gives x
      // 117, y 121.
      records[size_t(i)] = {uint8_t(i % 50 == 0 ? 11 : 10), float(i % 1000) * 0.5f, float(n * 40 + i / 1000), 0.0f};
    }
    std::ofstream out(drawing::LayerFileName(int16_t(n)), std::ios::binary | std::ios::trunc);
    // The records' bytes are written exactly as they lie in memory, 100000 per file.
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof records[0]));
  }
}

void SetUp() {
  // The static flag lets both benchmarks share one setup.
  static bool done = false;
  if (done) return;
  done = true;
  bench_support::SetUpHeadlessScreen("sld_document");
  core::TTextLinesHead head{};
  drawing::InitTextLinesHeader(head);
  // The text lines file gets only the initialised head, with no line records.
  std::ofstream(drawing::TextLinesFileName(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(&head), sizeof head);
  WriteLayers();
}

void BM_SaveDocument(benchmark::State& state) {
  SetUp();
  for (auto _ : state) drawing::WriteSldDocument("", DocumentName(), drawing::kWriteEverything);
  state.counters["records"] = double(kLayers) * kRecordsPerLayer;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
  SetUp();
  // Saved once outside the timing, so the opening benchmark has a document to read.
  drawing::WriteSldDocument("", DocumentName(), drawing::kWriteEverything);
  bool loaded = true;
  // A single failed load leaves loaded false, and the run is then marked as an error.
  for (auto _ : state) loaded = drawing::LoadSldDocument(DocumentName(), drawing::kLoadNew) && loaded;
  int64_t records = 0;
  // Layers 0 to LayerCount, inclusive, after the last load.
  for (int16_t n = 0; n <= drawing::LayerCount; ++n) records += drawing::PathFileRecords(drawing::LayerFileName(n));
  state.counters["records"] = double(records);
  if (!loaded) state.SkipWithError("the document was not loaded");
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

}  // namespace
