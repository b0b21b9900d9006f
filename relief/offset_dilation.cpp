#include "relief/offset_dilation.hpp"

#include <algorithm>
#include <climits>
#include <new>

#include "relief/offset_blocks.hpp"

namespace relief {

namespace {

constexpr int32_t kUnreachable = 31767;   // the kernel's mark of a neighbour out of reach
constexpr int32_t kNeverWins = 65535;     // o - k <= -32768 for every int16 o: no cell can rise
constexpr int32_t kChunk = 16;            // cells of the row maxima that bound a scan
constexpr int16_t kOutside = INT16_MIN;   // padding: o - k never exceeds any cell
constexpr int32_t kShortestFlat = 2;      // the narrowest flat stretch read as a window maximum
constexpr size_t kMostFlatCells = size_t(1) << 25;  // the window tables' limit (64 MB)

TDilateRow gDilateRow = nullptr;          // the widest row loop the processor runs

bool Runs(TDilationIsa isa) {
  __builtin_cpu_init();
  switch (isa) {
    case TDilationIsa::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case TDilationIsa::Avx2: return __builtin_cpu_supports("avx2");
    default: return true;
  }
}

TDilateRow RowLoopFor(TDilationIsa isa) {
  switch (isa) {
    case TDilationIsa::Avx512: return DilateRowAvx512;
    case TDilationIsa::Avx2: return DilateRowAvx2;
    default: return DilateRowSse2;
  }
}

TDilateRow BestRowLoop() {
  for (TDilationIsa isa : {TDilationIsa::Avx512, TDilationIsa::Avx2})
    if (Runs(isa)) return RowLoopFor(isa);
  return DilateRowSse2;
}

TDilateRow RowLoop() {
  if (gDilateRow == nullptr) gDilateRow = BestRowLoop();
  return gDilateRow;
}

// The source rows that a target row reads, in a ring of padded rows: row r
// in slot r mod size, kOutside columns on both sides (so that a block reads
// every column offset without a bounds test), and for the bounds the
// largest cell of each block's window (the block and `widest` columns on
// either side). The ring holds only the rows in reach, so it stays in the
// cache and the target may be the source itself.
class TRowRing {
 public:
  // flatWidest: the widest flat stretch of the set (0: none), for which each
  // row gets its table of run maxima, unless the tables would take too much
  // memory (Levels() then stays 0 and the stretches are read entry by entry).
  bool Init(int32_t rows, int32_t columns, int32_t reachRows, int32_t widest, int32_t flatWidest) {
    size_ = std::min(rows, 2 * reachRows + 1);
    columns_ = columns, pad_ = widest, widest_ = widest;
    stride_ = (columns + 2 * widest + kOffsetBlock + kChunk - 1) / kChunk * kChunk;
    blocks_ = (columns + kOffsetBlock - 1) / kOffsetBlock;
    levels_ = flatWidest > 0 ? FloorLog2(2 * flatWidest + 1) : 0;
    if (size_t(size_) * size_t(stride_) * size_t(levels_) > kMostFlatCells) levels_ = 0;
    try {
      cells_.assign(size_t(size_) * size_t(stride_), kOutside);
      runMax_.assign(size_t(size_) * size_t(stride_) * size_t(levels_), kOutside);
      chunkMax_.resize(size_t(stride_ / kChunk));
      runStart_.resize(chunkMax_.size());
      runRest_.resize(chunkMax_.size());
      blockMax_.assign(size_t(size_) * size_t(blocks_), kOutside);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Load(int32_t r, const int16_t* source) {
    const size_t slot = size_t(r % size_);
    int16_t* row = cells_.data() + slot * size_t(stride_);
    std::copy_n(source, columns_, row + pad_);
    WindowMaxima(row, blockMax_.data() + slot * size_t(blocks_));
    RunMaxima(row, slot);
  }

  const int16_t* Row(int32_t r) const { return cells_.data() + size_t(r % size_) * size_t(stride_) + size_t(pad_); }
  const int16_t* BlockMax(int32_t r) const { return blockMax_.data() + size_t(r % size_) * size_t(blocks_); }
  int32_t Blocks() const { return blocks_; }
  int32_t Levels() const { return levels_; }
  // Level 1..Levels() of row r at column 0: cell j the largest of the
  // 2^level cells from j on (kOutside past the padded row).
  const int16_t* RunMax(int32_t r, int32_t level) const {
    if (level == 0) return Row(r);
    const size_t slot = size_t(r % size_);
    return runMax_.data() + (slot * size_t(levels_) + size_t(level - 1)) * size_t(stride_) + size_t(pad_);
  }

  static int32_t FloorLog2(int32_t n) { return 31 - __builtin_clz(uint32_t(n)); }

 private:
  // Each level from the one below: two overlapping runs of half the length.
  void RunMaxima(const int16_t* row, size_t slot) {
    const size_t stride = size_t(stride_);
    for (int32_t level = 1; level <= levels_; ++level) {
      int16_t* to = runMax_.data() + (slot * size_t(levels_) + size_t(level - 1)) * stride;
      const int16_t* from = level == 1 ? row : to - stride;
      const size_t half = size_t(1) << (level - 1);
      const size_t paired = stride > half ? stride - half : 0;
      for (size_t j = 0; j < paired; ++j) to[j] = std::max(from[j], from[j + half]);
      for (size_t j = paired; j < stride; ++j) to[j] = from[j];
    }
  }

  // Block b's window is the padded columns 64 b .. 64 b + 63 + 2 widest:
  // `span` chunks from chunk 4 b. The largest chunk of every window comes
  // from the chunk maxima in runs of `span` (van Herk): the rest of the run
  // a window starts in, and the start of the run it ends in.
  void WindowMaxima(const int16_t* row, int16_t* blockMax) {
    const size_t chunks = chunkMax_.size();
    const size_t span = size_t((kOffsetBlock - 1 + 2 * widest_) / kChunk + 1);
    for (size_t c = 0; c < chunks; ++c) chunkMax_[c] = *std::max_element(row + c * kChunk, row + (c + 1) * kChunk);
    for (size_t c = 0; c < chunks; ++c)
      runStart_[c] = c % span == 0 ? chunkMax_[c] : std::max(runStart_[c - 1], chunkMax_[c]);
    for (size_t c = chunks; c-- > 0;)
      runRest_[c] = (c + 1) % span == 0 || c + 1 == chunks ? chunkMax_[c] : std::max(runRest_[c + 1], chunkMax_[c]);
    for (int32_t b = 0; b < blocks_; ++b) {
      const size_t first = size_t(b) * (kOffsetBlock / kChunk);
      blockMax[b] = std::max(runRest_[first], runStart_[first + span - 1]);
    }
  }

  int32_t size_ = 0, columns_ = 0, pad_ = 0, widest_ = 0, stride_ = 0, blocks_ = 0, levels_ = 0;
  std::vector<int16_t> cells_, runMax_, chunkMax_, runStart_, runRest_, blockMax_;
};

// One dilation, row by row.
class TDilationRun {
 public:
  TDilationRun(const int16_t* source, int32_t rows, int32_t columns, const TDilationSet& set)
      : source_(source), rows_(rows), columns_(columns), set_(set), tallest_(set.Tallest()) {}

  bool Init() {
    const std::vector<TDilationRow>& setRows = set_.Rows();
    try {
      reachMax_.resize(size_t((columns_ + kOffsetBlock - 1) / kOffsetBlock));
      sources_.reserve(2 * setRows.size());
      leastFrom_.resize(setRows.size());
    } catch (const std::bad_alloc&) {
      return false;
    }
    int32_t flatWidest = 0;
    for (const TDilationRow& row : setRows) flatWidest = std::max(flatWidest, row.flatWidth);
    if (!ring_.Init(rows_, columns_, tallest_, set_.Widest(), flatWidest)) return false;
    int32_t least = INT32_MAX;
    for (size_t g = setRows.size(); g-- > 0;) leastFrom_[g] = least = std::min(least, setRows[g].entries.front().k);
    for (int32_t r = 0; r < std::min(rows_, tallest_); ++r) Load(r);
    dilateRow_ = RowLoop();
    return true;
  }

  // Row i + tallest comes into the ring before row i is written, so the
  // target may be the source.
  void Row(int32_t i, int16_t* out) {
    if (i + tallest_ < rows_) Load(i + tallest_);
    GatherSources(i);
    dilateRow_(ring_.Row(i), sources_.data(), sources_.size(), reachMax_.data(), columns_, out);
  }

 private:
  void Load(int32_t r) { ring_.Load(r, source_ + size_t(r) * size_t(columns_)); }

  // The rows in reach of target row i, nearest first, and per block the
  // largest cell of all of them.
  void GatherSources(int32_t i) {
    std::fill(reachMax_.begin(), reachMax_.end(), kOutside);
    for (int32_t r = std::max(0, i - tallest_); r <= std::min(rows_ - 1, i + tallest_); ++r) {
      const int16_t* blockMax = ring_.BlockMax(r);
      for (size_t b = 0; b < reachMax_.size(); ++b) reachMax_[b] = std::max(reachMax_[b], blockMax[b]);
    }
    sources_.clear();
    const std::vector<TDilationRow>& setRows = set_.Rows();
    for (size_t g = 0; g < setRows.size(); ++g) {
      const TDilationRow& row = setRows[g];
      const bool flat = row.flatWidth > 0 && ring_.Levels() > 0;
      const std::vector<TDilationEntry>& entries = flat ? row.beyondFlat : row.entries;
      const TDilationEntry* first = entries.data();
      // A window 2w + 1 wide is the larger of two runs of 2^level cells.
      const int32_t level = flat ? TRowRing::FloorLog2(2 * row.flatWidth + 1) : 0;
      const int32_t far = flat ? row.flatWidth - (1 << level) + 1 : 0;
      for (int32_t r : {i + row.dy, i - row.dy}) {
        if (r >= 0 && r < rows_) {
          TBlockSource src{ring_.Row(r), ring_.BlockMax(r), first, first + entries.size(), leastFrom_[g]};
          if (flat) {
            const int16_t* runs = ring_.RunMax(r, level);
            src.flatNear = runs - row.flatWidth, src.flatFar = runs + far, src.flatK = row.flatK;
          }
          sources_.push_back(src);
        }
        if (row.dy == 0) break;
      }
    }
  }

  const int16_t* source_;
  int32_t rows_, columns_;
  const TDilationSet& set_;
  int32_t tallest_;
  TRowRing ring_;
  std::vector<int16_t> reachMax_;
  std::vector<TBlockSource> sources_;
  std::vector<int32_t> leastFrom_;  // the least first entry of the set's rows from each on
  TDilateRow dilateRow_ = nullptr;
};

// The flat stretch of a row whose entries lie by rising dx: columns from the
// centre on (row 0 from column 1), each one further out, with one entry
// small enough for a single saturating subtraction. Shorter stretches stay
// single entries: they cost no more that way.
void FindFlatStretch(TDilationRow& row) {
  const std::vector<TDilationEntry>& e = row.entries;
  const int32_t start = row.dy == 0 ? 1 : 0;
  size_t n = 0;
  while (n < e.size() && e[n].dx == start + int32_t(n) && e[n].k == e[0].k) ++n;
  if (n == 0 || e[0].k > INT16_MAX || e[n - 1].dx < kShortestFlat) return;
  row.flatWidth = e[n - 1].dx;
  row.flatK = e[0].k;
  row.beyondFlat.assign(e.begin() + std::ptrdiff_t(n), e.end());
}

}  // namespace

void TDilationSet::Add(int32_t dy, int32_t dx, int32_t k) {
  dy = std::abs(dy), dx = std::abs(dx);
  if ((dy == 0 && dx == 0) || k == kUnreachable || k >= kNeverWins || k < 0) return;
  added_.push_back({dy, dx, k});
}

void TDilationSet::Finish() {
  std::sort(added_.begin(), added_.end(), [](const TAdded& a, const TAdded& b) {
    return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
  });
  rows_.clear();
  widest_ = 0;
  for (size_t at = 0; at < added_.size(); ++at) {
    const TAdded& c = added_[at];
    if (at > 0 && added_[at - 1].dy == c.dy && added_[at - 1].dx == c.dx) continue;  // a repeat
    if (rows_.empty() || rows_.back().dy != c.dy) rows_.push_back({c.dy, 0, {}});
    rows_.back().entries.push_back({c.dx, c.k});
    rows_.back().widest = std::max(rows_.back().widest, c.dx);
    widest_ = std::max(widest_, c.dx);
  }
  std::vector<TAdded>().swap(added_);
  const auto byK = [](const TDilationEntry& a, const TDilationEntry& b) { return a.k != b.k ? a.k < b.k : a.dx < b.dx; };
  for (TDilationRow& row : rows_) {
    FindFlatStretch(row);
    std::sort(row.entries.begin(), row.entries.end(), byK);
    std::sort(row.beyondFlat.begin(), row.beyondFlat.end(), byK);
  }
}

TDilationResult DilateInt16Grid(const int16_t* source, int16_t* target, int32_t rows, int32_t columns,
                                const TDilationSet& set, const TDilationRowDone& rowDone) {
  if (set.Empty()) {
    if (source != target) std::copy_n(source, size_t(rows) * size_t(columns), target);
    for (int32_t i = 0; i < rows; ++i)
      if (rowDone && !rowDone(i + 1)) return TDilationResult::Stopped;
    return TDilationResult::Done;
  }
  TDilationRun run(source, rows, columns, set);
  if (!run.Init()) return TDilationResult::NoMemory;
  for (int32_t i = 0; i < rows; ++i) {
    run.Row(i, target + size_t(i) * size_t(columns));
    if (rowDone && !rowDone(i + 1)) return TDilationResult::Stopped;
  }
  return TDilationResult::Done;
}

bool UseDilationIsa(TDilationIsa isa) {
  if (!Runs(isa)) return false;
  gDilateRow = RowLoopFor(isa);
  return true;
}

void ResetDilationState() { gDilateRow = BestRowLoop(); }

}  // namespace relief
