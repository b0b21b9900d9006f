#include "relief/relief_grids.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/record_channels.hpp"
#include "platform/files.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace relief {

namespace {

constexpr int16_t kMissingFile = 1102;
constexpr int32_t kReadChunkBytes = 1 << 22;  // bytes of cells read by one call
constexpr float kFlatFloatSpan = 0.01f;       // mm: the range of a flat float relief
constexpr int32_t kCombineEscRows = 4;        // Esc is asked every fourth row

using core::kReliefHoleRaw;

// round() of a value into lo..hi; NaN gives lo.
int32_t RoundInto(double v, int32_t lo, int32_t hi) {
  if (v >= hi) return hi;
  if (!(v > lo)) return lo;
  return std::clamp(int32_t(std::nearbyint(v)), lo, hi);
}

// The raw value of a height: holes (-9999.999 and less, NaN) -32767, else
// round((mm - ZOffset) / ZScale) in -32766..32767.
int16_t RawOfHeight(float mm, const core::TReliefHeader& h) {
  if (!(mm > core::kReliefHoleMm)) return kReliefHoleRaw;
  const double q = (double(mm) - h.ZOffset) / h.ZScale;
  return int16_t(RoundInto(q, core::kReliefRawLow, core::kReliefRawHigh));
}

float HeightOfRaw(int16_t raw, const core::TReliefHeader& h) {
  return raw == kReliefHoleRaw ? core::kReliefHoleMm : h.ZOffset + h.ZScale * float(raw);
}

// Allocates count cells (zero, or with `forRead` as the vector sizes them:
// int16 cells unwritten, for a read to fill); false when they cannot be had.
template <typename V>
bool Allocate(V& cells, size_t count, bool forRead = false) {
  using T = typename V::value_type;
  try {
    if (forRead) {
      cells.clear();
      cells.resize(count);
    } else {
      cells.assign(count, T{});
    }
    return true;
  } catch (const std::bad_alloc&) {
    cells.clear();
    cells.shrink_to_fit();
    core::FileErrorState = kGridNoMemory;
    return false;
  }
}

size_t CellCount(const core::TReliefHeader& h) { return size_t(h.Rows) * h.Columns; }

// The cells of the int16 grid saved last by SaveInt16ReliefRowsAndKeep and
// the identity its file had then: the file's cells, for the next load.
struct TKeptCells {
  std::string path;
  platform::FileIdentity file;
  TRawCells raw;
};

TKeptCells& KeptCells() {
  static TKeptCells kept;
  return kept;
}

// The kept cells when they are name's cells as the file holds them now;
// empty otherwise. The keeping ends either way.
TRawCells TakeKeptCells(const std::string& name) {
  TKeptCells kept = std::move(KeptCells());
  KeptCells() = TKeptCells{};
  platform::FileIdentity now;
  if (kept.raw.empty() || kept.path != ReliefFilePath(name) || !platform::ReadFileIdentity(kept.path, now) ||
      !(now == kept.file))
    return {};
  return std::move(kept.raw);
}

// Reads `bytes` bytes through the quiet operations in blocks; false on a short read.
bool ReadBytes(core::TFile& f, void* buffer, int64_t bytes) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (bytes > 0) {
    const int32_t chunk = int32_t(std::min<int64_t>(bytes, kReadChunkBytes));
    int32_t read = 0;
    core::BlockReadChecked(f, p, chunk / f.recordSize, read);
    if (int64_t(read) * f.recordSize != chunk) return false;
    p += chunk;
    bytes -= chunk;
  }
  return true;
}

// A read of this many bytes or more is parted among a few threads, each
// reading its share at its own place in the file: the fresh cells' page
// faults and the copies then run side by side.
constexpr int64_t kSharedReadFrom = 4 << 20;
constexpr int64_t kLeastSharedPart = 1 << 20;
constexpr unsigned kMostReadThreads = 4;

// `bytes` bytes from f's position on, in shares read at once; true with f
// moved behind them. False (f where it was) when the read is too small to
// part or any share came short: the caller reads the whole again through
// the quiet operations, which report what went wrong.
bool ReadShared(core::TFile& f, void* buffer, int64_t bytes) {
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (bytes < kSharedReadFrom || cores < 2) return false;
  const unsigned n = unsigned(std::clamp<int64_t>(bytes / kLeastSharedPart, 1, std::min(cores, kMostReadThreads)));
  const int64_t start = f.stream.Position();
  auto* out = static_cast<uint8_t*>(buffer);
  std::atomic<bool> whole{true};
  // Shares part on the memory's page boundaries, so that no page is
  // faulted in by two threads (a share is a megabyte at least).
  const auto bound = [&](unsigned part) -> int64_t {
    if (part == 0 || part == n) return part == 0 ? 0 : bytes;
    const uintptr_t base = reinterpret_cast<uintptr_t>(out);
    const uintptr_t at = (base + uintptr_t(bytes * part / n)) & ~uintptr_t(4095);
    return int64_t(at - base);
  };
  const auto readPart = [&](unsigned part) {
    const int64_t from = bound(part), to = bound(part + 1);
    int err = 0;
    const size_t want = size_t(to - from);
    if (f.stream.ReadAt(out + from, want, start + from, err) != want || err != 0) whole = false;
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned part = 1; part < n; ++part) {
      try {
        helpers.emplace_back(readPart, part);
      } catch (const std::system_error&) {
        readPart(part);  // no thread to spare: this one reads the share
      }
    }
    readPart(0);
  }  // the helpers are joined here
  return whole && f.stream.Seek(start + bytes) == 0;
}

// An open relief file read through the quiet operations, closed on leaving.
struct TQuietFile {
  core::TFile f;
  TQuietFile(const std::string& name, int32_t recordSize) {
    core::FileAssign(f, ReliefFilePath(name));
    core::ResetChecked(f, recordSize, core::kAccessRead);
  }
  ~TQuietFile() {
    if (f.stream.IsOpen()) core::CloseChecked(f);
  }
  bool IsOpen() const { return f.stream.IsOpen(); }
  int64_t Size() const {
    int err = 0;
    const int64_t size = f.stream.Size(err);
    return err == 0 ? size : 0;
  }
  // The head as stored (unusable steps as 0); false for a file shorter than a head.
  bool ReadHeader(core::TReliefHeader& h) {
    core::TReliefHeader read{};
    if (!ReadBytes(f, &read, sizeof read)) return false;
    core::ClearUnusableReliefSteps(read);
    h = read;
    return true;
  }
};

// The cells of a head already in the grid, from the open file: checked
// against the file's size, allocated and read; the grid without cells otherwise.
template <typename V>
bool ReadGridCells(TQuietFile& file, TReliefGrid& grid, V& cells) {
  using T = typename V::value_type;
  grid.raw.clear(), grid.mm.clear();
  core::TReliefHeader sized = grid.header;
  sized.RowType = sizeof(T) == 4 ? core::kFloatRowType : 0;
  if (!core::ReliefSizeFits(sized, file.Size())) {
    core::FileErrorState = kReliefFileRefused;
    return false;
  }
  if (!Allocate(cells, CellCount(grid.header), true)) return false;
  const int64_t bytes = int64_t(cells.size()) * int64_t(sizeof(T));
  if (ReadShared(file.f, cells.data(), bytes) || ReadBytes(file.f, cells.data(), bytes)) return true;
  cells.clear();
  return false;
}

// Float cells whose head has no height range take it from the cells: the
// lowest and highest height (holes left out), or a 0.01 mm span at a flat one.
void RangeFromCells(TReliefGrid& grid) {
  float low = 0, high = 0;
  bool any = false;
  for (float v : grid.mm) {
    if (!(v > core::kReliefHoleMm) || !std::isfinite(v)) continue;
    if (!any) low = high = v, any = true;
    low = std::min(low, v), high = std::max(high, v);
  }
  grid.header.ZMin = low;
  grid.header.ZMax = high > low ? high : low + kFlatFloatSpan;
}

// A file too short for a head holds no relief: the grid is left without cells.
void Refuse(TReliefGrid& grid) {
  grid.raw.clear(), grid.mm.clear();
  core::FileErrorState = kReliefFileRefused;
}

bool EmptyRange(const core::TReliefHeader& h) { return !(double(h.ZMax) - double(h.ZMin) > 0); }

// An int16 relief wanted as heights: its rows converted into a float grid.
void LoadInt16AsFloat(const std::string& name, TReliefGrid& grid) {
  TReliefGrid cells;
  LoadInt16ReliefGrid(name, cells);
  grid.header = cells.header;
  grid.raw.clear(), grid.mm.clear();
  if (cells.raw.empty() || !Allocate(grid.mm, cells.raw.size())) return;
  grid.header.RowType = core::kFloatRowType;
  for (int32_t r = 0; r < cells.Rows(); ++r) RawRowToFloat(cells.RawRow(r), grid.MmRow(r), cells.header);
  RangeFromCells(grid);
}

// The float loaders: the stored head (repaired when asked) and the f32 rows.
void LoadFloatRows(const std::string& name, TReliefGrid& grid, bool repair) {
  TQuietFile file(name, 4);
  if (!file.IsOpen()) return;
  core::TReliefHeader h{};
  if (!file.ReadHeader(h)) return Refuse(grid);
  if (!core::HasFloatRows(h)) {
    LoadInt16AsFloat(name, grid);
    if (repair) RepairReliefHeader(grid.header);
    return;
  }
  const bool empty = EmptyRange(h);
  if (repair) RepairReliefHeader(h);
  grid.header = h;
  if (ReadGridCells(file, grid, grid.mm) && empty) RangeFromCells(grid);
}

// Mode functions of the combination: the new work cell of w and a grid cell.
int16_t Saturated(int32_t v) { return int16_t(std::clamp<int32_t>(v, core::kReliefRawLow, core::kReliefRawHigh)); }

// Every cell is written (with itself where the grid has a hole), so that
// the loop runs many cells at a time.
template <typename Cell>
void CombineRow(int16_t* w, const int16_t* g, int32_t n, Cell cell) {
  for (int32_t k = 0; k < n; ++k) {
    const int16_t a = w[k], b = g[k];
    w[k] = b != kReliefHoleRaw ? cell(a, b) : a;
  }
}

void ApplyMode(int16_t mode, int16_t* w, int16_t* g, int32_t n, int16_t rawMax, float zScale) {
  switch (mode) {
    case 0: CombineRow(w, g, n, [](int16_t, int16_t b) { return b; }); break;
    case 1: CombineRow(w, g, n, [](int16_t a, int16_t b) { return std::max(a, b); }); break;
    case 2: CombineRow(w, g, n, [](int16_t a, int16_t b) { return std::min(a, b); }); break;
    case 3: CombineRow(w, g, n, [](int16_t, int16_t b) { return int16_t(-b); }); break;
    case 4: CombineRow(w, g, n, [](int16_t a, int16_t b) { return Saturated(int32_t(a) + b); }); break;
    case 5: CombineRow(w, g, n, [](int16_t a, int16_t b) { return Saturated(int32_t(a) - b); }); break;
    case 6: CombineRow(w, g, n, [rawMax](int16_t a, int16_t) { return Saturated(int32_t(rawMax) - a); }); break;
    case 7:
      CombineRow(w, g, n, [zScale](int16_t a, int16_t b) {
        return int16_t(RoundInto(double(a) * b * zScale, kReliefHoleRaw, core::kReliefRawHigh));
      });
      break;
    case 8: CombineRow(w, g, n, [](int16_t a, int16_t b) { return std::min<int16_t>(a, int16_t(-b)); }); break;
    default:
      if (mode < 20) break;
      for (int32_t k = 0; k < n; ++k) {
        if (g[k] == kReliefHoleRaw) g[k] = 0;
        w[k] = std::min(w[k], g[k]);
      }
      break;
  }
}

}  // namespace

// ---- Allocation, filling, freeing ----------------------------------------------------------

bool AllocReliefGrid(TReliefGrid& grid) {
  grid.raw.clear(), grid.mm.clear();
  return grid.IsFloat() ? Allocate(grid.mm, CellCount(grid.header)) : Allocate(grid.raw, CellCount(grid.header));
}

bool AllocInt16ReliefGrid(TReliefGrid& grid) {
  if (grid.IsFloat()) grid.header.RowType = 0;
  return AllocReliefGrid(grid);
}

void FillReliefGrid(TReliefGrid& grid, float value) {
  if (grid.IsFloat()) {
    std::fill(grid.mm.begin(), grid.mm.end(), value);
  } else {
    std::fill(grid.raw.begin(), grid.raw.end(), int16_t(RoundInto(value, INT16_MIN, INT16_MAX)));
  }
}

void FillInt16ReliefGrid(TReliefGrid& grid, int16_t value) { std::fill(grid.raw.begin(), grid.raw.end(), value); }

bool NewHoleGridLikeWorkRelief(TReliefGrid& grid, int32_t& counter) {
  core::IoErrorCode = 0;
  counter = 0;
  FreeReliefGrid(grid);
  ReadReliefWorkHeader(grid.header);
  if (grid.header.Columns > core::kMaxReliefColumns || !AllocInt16ReliefGrid(grid)) return false;
  FillInt16ReliefGrid(grid, kReliefHoleRaw);
  return grid.HasCells();
}

void FreeReliefGrid(TReliefGrid& grid) {
  TRawCells().swap(grid.raw);
  std::vector<float>().swap(grid.mm);
}

// ---- Loading -------------------------------------------------------------------------------

void LoadReliefGrid(const std::string& name, TReliefGrid& grid) {
  core::FileErrorState = 0;
  core::TReliefHeader h;
  ReadRepairedReliefHeader(name, h);
  if (core::HasFloatRows(h)) {
    LoadFloatReliefGrid(name, grid);
  } else {
    LoadInt16ReliefGrid(name, grid);
  }
}

void LoadInt16ReliefGrid(const std::string& name, TReliefGrid& grid) {
  // Taken before the file is opened: a change after it shows next time.
  TRawCells kept = TakeKeptCells(name);
  if (!core::FileNameExists(ReliefFilePath(name))) {
    core::FileErrorState = kMissingFile;
    return;
  }
  TQuietFile file(name, 2);
  if (!file.IsOpen()) return;
  core::TReliefHeader h{};
  if (file.Size() <= core::kReliefHeaderBytes || !file.ReadHeader(h)) return Refuse(grid);
  if (core::HasFloatRows(h)) {  // the caller wants int16 cells: convert them
    LoadFloatReliefAsInt16Grid(name, grid);
    return;
  }
  grid.header = h;
  core::TReliefHeader sized = h;
  sized.RowType = 0;
  if (!kept.empty() && kept.size() == CellCount(h) && core::ReliefSizeFits(sized, file.Size())) {
    grid.mm.clear();
    grid.raw = std::move(kept);
    return;
  }
  ReadGridCells(file, grid, grid.raw);
}

void LoadFloatReliefGrid(const std::string& name, TReliefGrid& grid) { LoadFloatRows(name, grid, false); }

void LoadRepairedFloatReliefGrid(const std::string& name, TReliefGrid& grid) { LoadFloatRows(name, grid, true); }

void LoadFloatReliefAsInt16Grid(const std::string& name, TReliefGrid& grid) {
  core::FileErrorState = 0;
  TQuietFile file(name, 4);
  if (!file.IsOpen()) return;
  core::TReliefHeader h{};
  if (!file.ReadHeader(h)) return Refuse(grid);
  if (!core::HasFloatRows(h)) {  // already int16 rows
    LoadInt16ReliefGrid(name, grid);
    return;
  }
  // The float cells are needed once; the int16 grid takes their place.
  TReliefGrid floats;
  floats.header = h;
  if (!ReadGridCells(file, floats, floats.mm)) return;
  const float low = std::isfinite(h.ZMin) ? h.ZMin : 0.0f;
  float range = h.ZMax - low;
  if (!(range >= kFlatFloatSpan) || !std::isfinite(range)) range = kFlatFloatSpan;
  h.ZMin = low;
  h.ZScale = range / 32766.0f;
  h.ZOffset = low + 16383.0f * h.ZScale;
  h.RawMin = -16383, h.RawMax = 16383;
  h.FileKind = 1, h.RowType = 1;
  grid.header = h;
  grid.mm.clear();
  if (!Allocate(grid.raw, CellCount(h))) return;
  for (int32_t r = 0; r < h.Rows; ++r) FloatRowToRaw(floats.MmRow(r), grid.RawRow(r), grid.header);
}

void ReadInt16ReliefGrid(const std::string& name, TReliefGrid& grid) {
  core::TFile f;
  core::FileAssign(f, ReliefFilePath(name));
  core::FileReset(f, 2, core::kAccessRead);
  if (!f.stream.IsOpen()) return;
  int err = 0;
  const int64_t size = f.stream.Size(err);
  core::TReliefHeader h{};
  int32_t read = 0;
  if (err == 0 && size > 2 * core::kReliefHeaderBytes) core::FileBlockReadLong(f, &h, 64, read);
  if (read == 64 && !core::HasFloatRows(h)) {
    core::ClearUnusableReliefSteps(h);
    grid.header = h;
    grid.mm.clear();
    if (!core::ReliefSizeFits(h, size)) {
      grid.raw.clear();
      core::FileErrorState = kReliefFileRefused;
    } else if (Allocate(grid.raw, CellCount(h))) {
      const int64_t cells = int64_t(grid.raw.size());
      for (int64_t at = 0; at < cells; at += kReadChunkBytes / 2) {
        const int32_t n = int32_t(std::min<int64_t>(cells - at, kReadChunkBytes / 2));
        core::FileBlockReadLong(f, grid.raw.data() + at, n, read);
      }
    }
  }
  core::FileClose(f);
}

bool ReliefFileHasFloatRows(const std::string& name) {
  core::TReliefHeader h;
  ReadRepairedReliefHeader(name, h);
  return core::HasFloatRows(h);
}

int16_t CurrentFileErrorState() { return core::FileErrorState; }

// ---- Saving ----------------------------------------------------------------------------

bool SaveReliefGrid(const TReliefGrid& grid, const std::string& name, bool reverse) {
  return grid.IsFloat() ? SaveFloatReliefRows(grid, name, reverse) : SaveInt16ReliefRows(grid, name, reverse);
}

namespace {

template <typename V>
bool SaveRows(const core::TReliefHeader& header, const V& cells, const std::string& name,
              bool reverse) {
  using T = typename V::value_type;
  if (cells.size() != CellCount(header)) return false;
  core::TReliefHeader h = header;
  h.RowTable = 0;
  TReliefFileWriter writer(name);
  if (!writer.WriteHeader(h)) return false;
  const int64_t rowBytes = int64_t(h.Columns) * int64_t(sizeof(T));
  if (!reverse) {  // the rows as they lie: one piece, written straight from the cells
    return writer.Write(cells.data(), rowBytes * h.Rows) && writer.Commit();
  }
  for (int32_t r = 0; r < h.Rows; ++r) {
    const int32_t i = reverse ? h.Rows - 1 - r : r;
    if (!writer.Write(cells.data() + size_t(i) * h.Columns, rowBytes)) return false;
  }
  return writer.Commit();
}

}  // namespace

bool SaveInt16ReliefRows(const TReliefGrid& grid, const std::string& name, bool reverse) {
  return !grid.IsFloat() && SaveRows(grid.header, grid.raw, name, reverse);
}

bool SaveInt16ReliefRowsAndKeep(TReliefGrid& grid, const std::string& name) {
  TKeptCells& kept = KeptCells();
  kept = TKeptCells{};
  const bool saved = SaveInt16ReliefRows(grid, name, false);
  if (saved && platform::ReadFileIdentity(ReliefFilePath(name), kept.file)) {
    kept.path = ReliefFilePath(name);
    kept.raw = std::move(grid.raw);
  }
  FreeReliefGrid(grid);
  return saved;
}

bool SaveFloatReliefRows(const TReliefGrid& grid, const std::string& name, bool reverse) {
  return grid.IsFloat() && SaveRows(grid.header, grid.mm, name, reverse);
}

bool SaveGridAsFloatRelief(TReliefGrid& grid, const std::string& name, bool reverse) {
  if (grid.IsFloat()) return SaveFloatReliefRows(grid, name, reverse);
  core::TReliefHeader& h = grid.header;
  h.ZMax = float(h.RawMax) * h.ZScale + h.ZOffset;
  h.ZMin = float(h.RawMin) * h.ZScale + h.ZOffset;
  core::TReliefHeader out = h;
  out.FileKind = out.RowType = core::kFloatRowType;
  std::vector<float> cells;
  if (grid.raw.size() != CellCount(h) || !Allocate(cells, grid.raw.size())) return false;
  core::TReliefHeader widened = out;  // the conversion's widening stays out of the written head
  for (int32_t r = 0; r < h.Rows; ++r) RawRowToFloat(grid.RawRow(r), cells.data() + size_t(r) * h.Columns, widened);
  return SaveRows(out, cells, name, reverse);
}

// ---- Conversions and access --------------------------------------------------------------

void FloatRowToRaw(const float* row, int16_t* out, core::TReliefHeader& h) {
  int16_t low = h.RawMin, high = h.RawMax;
  for (int32_t k = 0; k < h.Columns; ++k) {
    const int16_t raw = RawOfHeight(row[k], h);
    out[k] = raw;
    if (raw == kReliefHoleRaw) continue;
    low = std::min(low, raw), high = std::max(high, raw);
  }
  h.RawMin = low, h.RawMax = high;
}

void RawRowToFloat(const int16_t* row, float* out, core::TReliefHeader& h) {
  float low = h.ZMin, high = h.ZMax;
  for (int32_t k = 0; k < h.Columns; ++k) {
    out[k] = HeightOfRaw(row[k], h);
    if (row[k] == kReliefHoleRaw) continue;
    low = std::min(low, out[k]), high = std::max(high, out[k]);
  }
  h.ZMin = low, h.ZMax = high;
}

void GetGridRowMm(TReliefGrid& grid, int32_t row, float* out) {
  if (row < 0 || row >= grid.Rows() || !grid.HasCells()) return;
  if (grid.IsFloat()) {
    std::copy_n(grid.MmRow(row), grid.Columns(), out);
  } else {
    RawRowToFloat(grid.RawRow(row), out, grid.header);
  }
}

void PutGridRowMm(TReliefGrid& grid, int32_t row, const float* in) {
  if (row < 0 || row >= grid.Rows() || !grid.HasCells()) return;
  if (grid.IsFloat()) {
    std::copy_n(in, grid.Columns(), grid.MmRow(row));
  } else {
    FloatRowToRaw(in, grid.RawRow(row), grid.header);
  }
}

float GridHeightAt(const TReliefGrid& grid, int32_t column, int32_t row) {
  if (column < 0 || column >= grid.Columns() || row < 0 || row >= grid.Rows() || !grid.HasCells()) return 0;
  const size_t at = size_t(row) * grid.Columns() + size_t(column);
  return grid.IsFloat() ? grid.mm[at] : float(grid.raw[at]) * grid.header.ZScale + grid.header.ZOffset;
}

void SetGridHeightAt(TReliefGrid& grid, int32_t column, int32_t row, float height) {
  if (column < 0 || column >= grid.Columns() || row < 0 || row >= grid.Rows() || !grid.HasCells()) return;
  const size_t at = size_t(row) * grid.Columns() + size_t(column);
  if (grid.IsFloat()) {
    grid.mm[at] = height;
  } else {
    grid.raw[at] = RawOfHeight(height, grid.header);
  }
}

float GridLowestHeight(const TReliefGrid& grid) {
  const core::TReliefHeader& h = grid.header;
  return grid.IsFloat() ? h.ZMin : float(h.RawMin) * h.ZScale + h.ZOffset;
}

float GridHighestHeight(const TReliefGrid& grid) {
  const core::TReliefHeader& h = grid.header;
  return grid.IsFloat() ? h.ZMax : float(h.RawMax) * h.ZScale + h.ZOffset;
}

void RecomputeGridRange(TReliefGrid& grid) {
  core::TReliefHeader& h = grid.header;
  if (grid.IsFloat()) {
    float low = 10000, high = -10000;
    for (float v : grid.mm) low = std::min(low, v), high = std::max(high, v);
    h.ZMin = low, h.ZMax = high;
    h.ZScale = 1, h.RawMin = 0, h.RawMax = 1;
    return;
  }
  int16_t low = INT16_MAX, high = INT16_MIN;
  if (!grid.raw.empty()) {
    const auto [lo, hi] = std::minmax_element(grid.raw.begin(), grid.raw.end());
    low = *lo, high = *hi;
  }
  h.RawMin = low, h.RawMax = high;
  h.ZMin = float(low) * h.ZScale, h.ZMax = float(high) * h.ZScale;
}

// ---- World and grid ----------------------------------------------------------------------

TCellRect HeaderCellRectOfBox(const core::TReliefHeader& h, const core::TBox2D& box) {
  TCellRect r;
  if (h.Rows == 0 || h.Columns == 0) return r;
  const auto column = [&](float x) { return RoundInto((double(x) - h.OriginX) / h.StepX, 0, h.Columns - 1); };
  // Counted as the rows of the bottom-up grids are, from the top.
  const auto row = [&](float y) {
    const int32_t k = RoundInto((double(y) - h.OriginY) / h.StepY, -h.Rows, h.Rows);
    return std::clamp<int32_t>(h.Rows - k, 0, h.Rows - 1);
  };
  r.firstColumn = column(box.min.x), r.lastColumn = column(box.max.x);
  r.firstRow = row(box.max.y), r.lastRow = row(box.min.y);
  return r;
}

TCellRect GridCellRectOfBox(const TReliefGrid& grid, const core::TBox2D& box) {
  return HeaderCellRectOfBox(grid.header, box);
}

TCellRect FileCellRectOfBox(const std::string& name, const core::TBox2D& box) {
  core::TReliefHeader h;
  ReadReliefFileHeader(name, h);
  return HeaderCellRectOfBox(h, box);
}

TCellRect WorkCellRectOfBox(const core::TBox2D& box) { return FileCellRectOfBox(ReliefWorkFileName(), box); }

namespace {

int32_t GridRowAtY(const TReliefGrid& grid, float y) {
  const core::TReliefHeader& h = grid.header;
  return RoundInto((double(y) - h.OriginY) / h.StepY, 0, std::max(0, h.Rows - 1));
}

}  // namespace

float SnapYToGridRow(const TReliefGrid& grid, float y) {
  return grid.header.OriginY + grid.header.StepY * float(GridRowAtY(grid, y));
}

int16_t* SelectGridRowAtY(TReliefGrid& grid, int32_t& row, float y) {
  row = GridRowAtY(grid, y);
  return grid.IsFloat() || grid.raw.empty() ? nullptr : grid.RawRow(row);
}

void GridRowRangeForBox(float& top, float& bottom, const TReliefGrid& grid, const core::TBox3D& box) {
  const core::TReliefHeader& h = grid.header;
  const float m = 0.1f * h.StepY;
  top = SnapYToGridRow(grid, box.max.y) + m;
  bottom = box.min.y - m;
  if (bottom < h.OriginY - m) bottom = h.OriginY - m;
  if (bottom > h.OriginY + float(h.Rows) * h.StepY) bottom = top;
}

void DrawGridSpanLine(const TReliefGrid& grid, int32_t firstColumn, int32_t lastColumn, int16_t screenY) {
  const core::TReliefHeader& h = grid.header;
  const auto x = [&](int32_t k) {
    const float px = (h.OriginX - ui::ViewOriginX + float(k) * h.StepX) * ui::ViewScaleX;
    return int16_t(std::clamp(core::ViewWindow.left + ui::RoundPixel(px), -32000, 32000));
  };
  core::SetDrawColor(7);
  core::DrawLine(x(firstColumn), screenY, x(lastColumn), screenY);
}

// ---- Combination ---------------------------------------------------------------------------

void CombineReliefFile(TReliefGrid& grid, int16_t mode) {
  const std::string work = ReliefWorkFileName();
  TReliefChannel in;
  core::TReliefHeader h;
  if (!in.Open(work, core::kAccessRead) || !in.ReadHeader(h)) return;
  if (core::HasFloatRows(h) || grid.IsFloat() || grid.raw.size() != CellCount(grid.header)) return;
  if (!core::ReliefSizeFits(h, in.ByteSize())) {
    core::FileErrorState = kReliefFileRefused;
    return;
  }
  const int32_t columns = h.Columns, n = std::min(grid.Columns(), columns);
  const int16_t rawMax = h.RawMax;
  TReliefFileWriter out(work);
  if (!out.WriteHeader(h)) return;
  std::vector<int16_t> row(static_cast<size_t>(columns));
  TCellRange range;
  for (int32_t j = 0; j < h.Rows; ++j) {
    if (!in.ReadCells(j, columns, 0, columns, row.data())) return;
    const int32_t i = grid.Rows() - 1 - j;  // bottom-up grid rows; a shorter grid ends early
    if (i >= 0) ApplyMode(mode, row.data(), grid.RawRow(i), n, rawMax, h.ZScale);
    range.Take(row.data(), row.size());
    if (!out.Write(row.data(), int64_t(columns) * 2)) return;
    if (j % kCombineEscRows == 0 && ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      return;  // the temporary file goes, the work file stays as it was
    }
  }
  in.Close();
  // No rows: the range stays empty, as 32767 .. -32767.
  h.RawMin = int16_t(std::clamp<int32_t>(range.low, INT16_MIN, INT16_MAX));
  h.RawMax = int16_t(std::clamp<int32_t>(range.high, -INT16_MAX, INT16_MAX));
  out.RewriteHeader(h);
  out.Commit();
}

void TCellRange::Take(const int16_t* cells, size_t n) {
  if (n == 0) return;
  int16_t lo = cells[0], hi = cells[0];
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 8) {
    __m128i vlo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)), vhi = vlo;
    for (i = 8; i + 8 <= n; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
      vlo = _mm_min_epi16(vlo, v), vhi = _mm_max_epi16(vhi, v);
    }
    alignas(16) int16_t l[8], h[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), vlo);
    _mm_store_si128(reinterpret_cast<__m128i*>(h), vhi);
    for (int k = 0; k < 8; ++k) lo = std::min(lo, l[k]), hi = std::max(hi, h[k]);
  }
#endif
  for (; i < n; ++i) lo = std::min(lo, cells[i]), hi = std::max(hi, cells[i]);
  low = std::min<int32_t>(low, lo), high = std::max<int32_t>(high, hi);
}

void WriteGridSafetyCopy(const TReliefGrid& grid) { SaveReliefGrid(grid, kReliefSafetyCopyName, false); }

void CombineAndFreeReliefGrid(TReliefGrid& grid, int32_t copyFlag, int16_t mode) {
  if (core::IoErrorCode == 0) {
    CombineReliefFile(grid, mode);
    if (copyFlag >= 0) WriteGridSafetyCopy(grid);
  }
  FreeReliefGrid(grid);
}

}  // namespace relief
