// Writing an NC program for controller 0 from a large engraving path of two
// kinds: rows of depth points (kind 12) behind a contour start each, and the
// point raster's pairs of contour start and plunge, 1,000,000 and 5,000,000
// records. The whole run is measured as the program runs it headless:
// pre-scan, header, body with the path drawn in a 1920 x 1080 view and the
// progress bar, end; the arc pre-pass off, or at the factory's tolerance
// (neither path holds a run it could bend, so it is left out).
// The NC text goes to a sink that only counts it, so the figure is the
// writer's, not the disk's: bytes/s is NC text per second.
//
// The moves of every dialect: for each of the 112 controllers a run context
// in memory writes contours of rapid, plunge and cut after one tool change;
// "allocations" counts the heap allocations of those moves over all
// dialects, which must stay 0.
//
// Memory: a counting allocator reports the peak of live heap bytes during a
// run above what lived before it ("peak_heap_MB") and the allocations of a
// run ("allocations"); neither may grow with the path's length.
#include <benchmark/benchmark.h>

// The counting allocator below hands out malloc'ed blocks for new; GCC sees
// its inlined free() as mismatched with new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_run.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

std::atomic<int64_t> gLive{0}, gPeak{0}, gAllocations{0};

void Count(void* p) {
  if (p == nullptr) return;
  gAllocations.fetch_add(1);
  const int64_t now = gLive.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
  int64_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Count(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p != nullptr) gLive.fetch_sub(int64_t(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kRowPoints = 999;

class TCountingSink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char*, size_t size) override {
    gBytes += int64_t(size);
    return size;
  }
  bool Finish(bool) override { return true; }
  static inline int64_t gBytes = 0;
};

std::string Folder() { return bench_support::WorkFolder("nc_bench"); }

enum TPathKind : int { kDepthRows = 0, kPointRaster = 1 };

float WaveDepth(float x, float y) { return 0.05f + 0.05f * std::sin(0.05f * x + 0.3f * y) * std::cos(0.11f * x); }

// Rows 0.1 mm apart over 200 mm. Depth rows: a contour start and depth
// points whose depth follows a picture-like wave. Point raster: every point
// a contour start at the surface and a plunge to its depth.
std::string WritePath(int records, int kind) {
  const std::string name = Folder() + "path" + std::to_string(records) + "_" + std::to_string(kind) + ".tmp";
  std::ofstream out(name, std::ios::binary);
  core::TToolRecord tool;
  core::InitToolRecord(tool, 7);
  tool.EngravingDepth = 0.1f, tool.SpindleSpeed = 18000, tool.ToolNumber = 1, tool.FeedXY = 1.2f, tool.FeedZ = 0.4f;
  std::vector<core::TPathRecord> page = {{1, 0, 0, 0}, {5, 200, 100, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (const core::TPathRecord& r : core::ToolToPathRecords(tool)) page.push_back(r);
  int written = 0;
  for (int row = 0; written + int(page.size()) < records; ++row) {
    const float y = 0.1f * float(row % 1000);
    if (kind == kDepthRows) page.push_back({11, 0.0f, y, 0.0f});
    for (int i = 1; i <= kRowPoints && written + int(page.size()) + 1 < records; ++i) {
      const float x = 0.2f * float(i);
      if (kind == kPointRaster) page.push_back({11, x, y, 0.0f});
      page.push_back({12, x, y, WaveDepth(x, y)});
    }
    out.write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size() * sizeof(core::TPathRecord)));
    written += int(page.size());
    page.clear();
  }
  return name;
}

const std::string& PathFile(int records, int kind) {
  static std::map<std::pair<int, int>, std::string> files;
  std::string& name = files[{records, kind}];
  if (name.empty()) name = WritePath(records, kind);
  return name;
}

float gFactoryArcTolerance = 0.0f;

void SetArcTolerance(float tolerance) {
  uint8_t general[152];
  core::ReadParamBlock(0, general, int(sizeof general));
  std::memcpy(general + 27, &tolerance, sizeof tolerance);
  core::WriteParamBlock(0, general, int(sizeof general));
}

void SetUpRun() {
  static bool ready = false;
  if (ready) return;
  platform::SetHost(platform::CreateHeadlessBackend(kW, kH, "wait 100000\n"));
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {0, 0, 0, kW - 1, kH - 1};
  ui::FitViewToRect({{1, 0, 0}, {5, 200, 100}});
  core::ResetParamsToDefaults();
  core::EditionCode = 18;
  core::WorkFolder = core::ProgramFolder = Folder();
  uint8_t general[152];
  core::ReadParamBlock(0, general, int(sizeof general));
  std::memcpy(&gFactoryArcTolerance, general + 27, sizeof gFactoryArcTolerance);
  nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TCountingSink>()); };
  ready = true;
}

// Arguments: records, path kind, arc pre-pass (0 off, 1 the factory's tolerance).
void BM_NcWriterDinIso(benchmark::State& state) {
  SetUpRun();
  SetArcTolerance(state.range(2) != 0 ? gFactoryArcTolerance : 0.0f);
  const std::string& path = PathFile(int(state.range(0)), int(state.range(1)));
  int64_t peakAbove = 0, allocations = 0;
  for (auto _ : state) {
    const int64_t allocationsBefore = gAllocations.load();
    TCountingSink::gBytes = 0;
    const int64_t before = gLive.load();
    gPeak = before;
    const nc::TNcRunStatus status = nc::WriteNcProgram(path, Folder() + "prog.ngc", "prog", true, 0);
    if (status != nc::TNcRunStatus::Complete) state.SkipWithError("the run did not complete");
    peakAbove = std::max(peakAbove, gPeak.load() - before);
    allocations = gAllocations.load() - allocationsBefore;
  }
  state.SetBytesProcessed(state.iterations() * TCountingSink::gBytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["nc_MB"] = double(TCountingSink::gBytes) / 1e6;
  state.counters["peak_heap_MB"] = double(peakAbove) / 1e6;
  state.counters["allocations"] = double(allocations);  // per run; must not grow with the path
}
BENCHMARK(BM_NcWriterDinIso)
    ->ArgNames({"records", "kind", "arcs"})
    ->Args({1000000, kDepthRows, 0})
    ->Args({5000000, kDepthRows, 0})
    ->Args({1000000, kDepthRows, 1})
    ->Args({1000000, kPointRaster, 1})
    ->Args({5000000, kPointRaster, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

constexpr int kDialectContours = 20000;

// Contours of one dialect after its first tool change; the allocations of
// the contours are added to `allocations`.
void WriteDialectContours(int controller, int64_t& allocations) {
  auto c = std::make_unique<nc::TPostProcessorContext>();
  TCountingSink sink;
  c->ControllerType = uint8_t(controller);
  c->Dialect = nc::DialectOf(controller);
  c->Settings = core::DefaultNcSettings();
  c->Sink = &sink;
  c->ToolTable.resize(size_t(nc::kToolTableSize));
  c->ToolName.push_back('V');  // the dialects that call tools by name have one
  c->ActiveToolNumber = 1, c->ToolNumber = 2, c->ToolSpindleSpeed = 100.0f;
  c->RetractHeight = 0.5f, c->XyFeed = 1.2f, c->ZFeed = 0.4f;
  const auto contour = [&](int i) {
    const float x = 0.2f * float(i % 1000), y = 0.1f * float(i / 1000);
    c->CurrentPosition = {11, x, y, -0.5f};
    c->ToolLifted = true;
    nc::WriteNcInfeed(*c, 0.1f);
    core::TPathRecord cut{10, x + 0.1f, y, 0.1f};
    nc::EmitFeedMove(*c, cut, c->RotaryValues, c->XyFeed);
  };
  contour(0);
  const int64_t before = gAllocations.load();
  for (int i = 1; i <= kDialectContours; ++i) contour(i);
  allocations += gAllocations.load() - before;
  nc::FlushNcBuffer(*c);
}

void BM_NcDialectMoves(benchmark::State& state) {
  SetUpRun();
  int64_t allocations = 0;
  for (auto _ : state) {
    allocations = 0;
    TCountingSink::gBytes = 0;
    for (int n = 0; n < core::kControllerCount; ++n) WriteDialectContours(n, allocations);
  }
  if (allocations != 0) state.SkipWithError("a dialect allocates per move");
  state.SetBytesProcessed(state.iterations() * TCountingSink::gBytes);
  state.SetItemsProcessed(state.iterations() * int64_t(core::kControllerCount) * kDialectContours);
  state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_NcDialectMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
