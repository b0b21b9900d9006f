// Writing an NC program from a large engraving path, 1,000,000 and
// 5,000,000 records, of four kinds: rows of depth points (kind 12) behind a
// contour start each; the point raster's pairs of contour start and plunge;
// rows of quarter arcs (a centre record and its end) turning left and right
// by turns; wavy lines (kind 10 points 0.1 mm apart) that the arc
// pre-pass bends into arcs where they follow a circle; and the same waves
// traced on a picture's pixels, which stay lines. The whole run is
// measured as the program runs it headless: pre-scan, the arc pre-pass at
// the factory's tolerance (or off), header, body with the path drawn in a
// 1920 x 1080 view and the progress bar, end. The pre-pass only runs on a
// path with runs of three or more points at one depth: of these paths, the
// wavy and traced lines. The controller is an argument: 0 (DIN/ISO), 44
// (the KUKA robot), 86 (Mach3), 87 (Deckel). The pre-pass shrinks the wavy
// lines' program to a seventh: their figure is records per second.
// The NC text goes to a sink that only counts it, so the figure is the
// writer's, not the disk's: bytes/s is NC text per second.
//
// The moves of every dialect: for each of the 112 controllers a run context
// in memory writes contours of rapid, plunge and cut after one tool change,
// and chains of arcs; "allocations" counts the heap allocations of those
// moves over all dialects, which must stay 0.
//
// Memory: a counting allocator reports the peak of live heap bytes during a
// run above what lived before it ("peak_heap_MB") and the allocations of a
// run ("allocations"); without the pre-pass neither may grow with the
// path's length (the pre-pass holds the path in memory).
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
#include "nc/nc_arc_moves.hpp"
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

enum TPathKind : int { kDepthRows = 0, kPointRaster = 1, kArcRows = 2, kWavyLines = 3, kTracedLines = 4 };

float WaveDepth(float x, float y) { return 0.05f + 0.05f * std::sin(0.05f * x + 0.3f * y) * std::cos(0.11f * x); }

// Depth rows: a contour start and depth points whose depth follows a
// picture-like wave. Point raster: every point a contour start at the
// surface and a plunge to its depth. Rows 0.1 mm apart, points 0.2 mm.
void DepthRow(std::vector<core::TPathRecord>& page, int row, int kind, int room) {
  const float y = 0.1f * float(row % 1000);
  if (kind == kDepthRows) page.push_back({11, 0.0f, y, 0.0f});
  for (int i = 1; i <= kRowPoints && int(page.size()) + 1 < room; ++i) {
    const float x = 0.2f * float(i);
    if (kind == kPointRaster) page.push_back({11, x, y, 0.0f});
    page.push_back({12, x, y, WaveDepth(x, y)});
  }
}

// Quarter arcs of radii 0.25 to 0.75 mm from a contour start, each a
// quarter turn about the centre right of its start, up and down by turns.
void ArcRow(std::vector<core::TPathRecord>& page, int row, int room) {
  float x = 0.0f, y = 0.5f * float(row % 200);
  page.push_back({11, x, y, 0.0f});
  for (int k = 0; x < 199.0f && int(page.size()) + 2 <= room; ++k) {
    const float r = 0.25f + 0.001f * float((k * 37 + row * 11) % 500);
    const bool up = k % 2 == 0;  // from 180 degrees to 90: clockwise; to 270: counter-clockwise
    page.push_back({19, x + r, y, up ? 0.0f : 1.0f});
    x += r;
    y += up ? r : -r;
    page.push_back({10, x, y, 0.0f});
  }
}

// A wavy line of kind 10 points 0.1 mm apart across the path; amplitude
// and wavelength change from row to row. Traced, the wave is a contour
// traced on a picture's 0.1 mm pixels: the same points with y on the pixel
// grid, straight steps that hardly an arc fits.
void WavyLine(std::vector<core::TPathRecord>& page, int row, int room, bool traced) {
  const float y0 = 0.5f * float(row % 200);
  const float amplitude = 0.3f + 0.01f * float(row % 50), stretch = 1.5f + 0.02f * float(row % 40);
  page.push_back({11, 0.0f, y0, 0.0f});
  for (int i = 1; i < 2000 && int(page.size()) < room; ++i) {
    const float x = 0.1f * float(i);
    const float wave = amplitude * std::sin(x / stretch);
    page.push_back({10, x, y0 + (traced ? 0.1f * std::round(wave * 10.0f) : wave), 0.0f});
  }
}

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
    const int room = records - written;
    if (kind == kArcRows) ArcRow(page, row, room);
    else if (kind == kWavyLines || kind == kTracedLines) WavyLine(page, row, room, kind == kTracedLines);
    else DepthRow(page, row, kind, room);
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

// Arguments: records, path kind, arc pre-pass (0 off, 1 the factory's
// tolerance), controller.
void BM_NcWriterRun(benchmark::State& state) {
  SetUpRun();
  SetArcTolerance(state.range(2) != 0 ? gFactoryArcTolerance : 0.0f);
  const std::string& path = PathFile(int(state.range(0)), int(state.range(1)));
  int64_t peakAbove = 0, allocations = 0;
  for (auto _ : state) {
    const int64_t allocationsBefore = gAllocations.load();
    TCountingSink::gBytes = 0;
    const int64_t before = gLive.load();
    gPeak = before;
    const nc::TNcRunStatus status = nc::WriteNcProgram(path, Folder() + "prog.ngc", "prog", true, uint8_t(state.range(3)));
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
BENCHMARK(BM_NcWriterRun)
    ->ArgNames({"records", "kind", "arcs", "controller"})
    ->Args({1000000, kDepthRows, 0, 0})
    ->Args({5000000, kDepthRows, 0, 0})
    ->Args({1000000, kDepthRows, 1, 0})
    ->Args({1000000, kPointRaster, 1, 0})
    ->Args({5000000, kPointRaster, 1, 0})
    ->Args({1000000, kPointRaster, 1, 44})
    ->Args({1000000, kArcRows, 1, 0})
    ->Args({1000000, kArcRows, 1, 86})
    ->Args({1000000, kArcRows, 1, 87})
    ->Args({1000000, kWavyLines, 0, 0})
    ->Args({1000000, kWavyLines, 1, 0})
    ->Args({1000000, kWavyLines, 1, 86})
    ->Args({1000000, kWavyLines, 1, 87})
    ->Args({1000000, kTracedLines, 0, 0})
    ->Args({1000000, kTracedLines, 1, 0})
    ->Args({1000000, kTracedLines, 1, 86})
    ->Args({1000000, kTracedLines, 1, 87})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The pre-pass fits in a worker thread beside the writing: its figure is
// per second of wall clock (give the run two cores).
BENCHMARK(BM_NcWriterRun)
    ->ArgNames({"records", "kind", "arcs", "controller"})
    ->Args({1000000, kWavyLines, 1, 0})
    ->Args({1000000, kTracedLines, 1, 0})
    ->Args({1000000, kTracedLines, 1, 86})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

constexpr int kDialectContours = 20000;

std::unique_ptr<nc::TPostProcessorContext> DialectContext(int controller, TCountingSink& sink) {
  auto c = std::make_unique<nc::TPostProcessorContext>();
  c->ControllerType = uint8_t(controller);
  c->Dialect = nc::DialectOf(controller);
  c->Settings = core::DefaultNcSettings();
  c->Sink = &sink;
  c->ToolTable.resize(size_t(nc::kToolTableSize));
  c->ToolName.push_back('V');  // the dialects that call tools by name have one
  c->ActiveToolNumber = 1, c->ToolNumber = 2, c->ToolSpindleSpeed = 100.0f;
  c->RetractHeight = 0.5f, c->XyFeed = 1.2f, c->ZFeed = 0.4f;
  return c;
}

// Contours of one dialect after its first tool change, or one chain of
// quarter arcs of changing radius after a contour; the allocations of the
// contours or arcs are added to `allocations`.
void WriteDialectMoves(int controller, bool arcs, int64_t& allocations) {
  TCountingSink sink;
  const auto c = DialectContext(controller, sink);
  const auto contour = [&](int i) {
    const float x = 0.2f * float(i % 1000), y = 0.1f * float(i / 1000);
    c->CurrentPosition = {11, x, y, -0.5f};
    c->ToolLifted = true;
    nc::WriteNcInfeed(*c, 0.1f);
    core::TPathRecord cut{10, x + 0.1f, y, 0.1f};
    nc::EmitFeedMove(*c, cut, c->RotaryValues, c->XyFeed);
  };
  float x = 0.0f, y = 0.0f;
  const auto arc = [&](int k) {
    const float r = 0.25f + 0.001f * float((k * 37) % 500);
    const bool up = k % 2 == 0;
    c->ArcCentreRecord = {19, x + r, y, up ? 0.0f : 1.0f};
    x += r, y += up ? r : -r;
    if (x > 199.0f) x -= 199.0f;  // an arc across the field now and then
    core::TPathRecord end{10, x, y, 0.1f};
    nc::WriteNcArc(*c, end, c->XyFeed);
  };
  contour(0);
  const int64_t before = gAllocations.load();
  for (int i = 1; i <= kDialectContours; ++i) arcs ? arc(i) : contour(i);
  allocations += gAllocations.load() - before;
  nc::FlushNcBuffer(*c);
}

// Argument: 0 contours, 1 arcs.
void BM_NcDialectMoves(benchmark::State& state) {
  SetUpRun();
  int64_t allocations = 0;
  for (auto _ : state) {
    allocations = 0;
    TCountingSink::gBytes = 0;
    for (int n = 0; n < core::kControllerCount; ++n) WriteDialectMoves(n, state.range(0) != 0, allocations);
  }
  if (allocations != 0) state.SkipWithError("a dialect allocates per move");
  state.SetBytesProcessed(state.iterations() * TCountingSink::gBytes);
  state.SetItemsProcessed(state.iterations() * int64_t(core::kControllerCount) * kDialectContours);
  state.counters["allocations"] = double(allocations);
}
BENCHMARK(BM_NcDialectMoves)->ArgName("arcs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
