#include "photo/relief_depth_sampling.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "drawing/layers.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace photo {

uint8_t LineCutZOriginMode = 0;
unsigned SamplingThreads = 0;

namespace {

using core::TPathRecord;

constexpr uint16_t kMsgBadDepthPerPass = 5141;
constexpr uint16_t kMsgReliefWithoutStep = 5143;
constexpr int16_t kMissingRelief = 1102;
constexpr int16_t kShortBlock = 1011;
constexpr size_t kSampleBlock = 5000;  // input records between two Esc checks
constexpr int32_t kMaxPasses = 100;
constexpr int32_t kMaxPassesOfRun = 99;
constexpr size_t kOutputBlock = 100000;  // records collected before each block write
// Room reserved for a block at once: the records of one more input line or
// read block fit behind a full block, and memory reserved but never
// reached costs nothing. Grown step by step instead, the block would copy
// itself into fresh memory (page faults and all) again and again.
constexpr size_t kOutputRoom = 2 * kOutputBlock;
constexpr int32_t kReadBlock = 100000;
// The sampling is shared among threads in pieces parted at line starts:
// at most this many at once, none of less work than kLeastPieceWork samples
// (a thread costs about as much as that here), and a helper's piece, held
// in memory until its turn to be written, of at most kMostPieceWork (a
// few megabytes of records, far fewer where the thinning drops samples).
constexpr unsigned kMostSamplingThreads = 8;
constexpr double kLeastPieceWork = 20000.0;
constexpr double kMostPieceWork = 400000.0;

// A path file written or read in blocks through the quiet file operations
// (FileErrorState), so that neither the sampled path nor a pass is ever
// held whole in memory.
class TRecordBlocks {
 public:
  explicit TRecordBlocks(const std::string& name) {
    file_.name = name;
    file_.assigned = true;
  }
  ~TRecordBlocks() { Close(); }
  bool Create() {
    core::RewriteChecked(file_, int32_t(sizeof(TPathRecord)));
    open_ = core::FileErrorState <= 0;
    return open_;
  }
  // Writes go behind the file's records.
  bool OpenToAppend() {
    core::ResetChecked(file_, int32_t(sizeof(TPathRecord)), core::kAccessReadWrite);
    open_ = core::FileErrorState <= 0;
    if (!open_) return false;
    int err = 0;
    const int64_t size = file_.stream.Size(err);
    if (err == 0) err = file_.stream.Seek(size);
    if (err != 0) {
      core::FileErrorState = 1010;
      written_ok_ = false;
    }
    return written_ok_;
  }
  bool OpenToRead() {
    core::ResetChecked(file_, int32_t(sizeof(TPathRecord)), core::kAccessRead);
    open_ = core::FileErrorState <= 0;
    return open_;
  }
  // Records the open file holds (0 when its size cannot be had).
  int64_t Records() const {
    int err = 0;
    const int64_t bytes = open_ ? file_.stream.Size(err) : 0;
    return err == 0 ? bytes / int64_t(sizeof(TPathRecord)) : 0;
  }
  // Writes the records and empties the list; false when not all were written.
  bool Put(std::vector<TPathRecord>& records) {
    if (records.empty()) return written_ok_;
    int32_t written = 0;
    if (open_ && written_ok_) core::BlockWriteChecked(file_, records.data(), int32_t(records.size()), written);
    if (size_t(written) != records.size()) {
      if (core::FileErrorState <= 0) core::FileErrorState = kShortBlock;
      written_ok_ = false;
    }
    count_ += int64_t(records.size());
    records.clear();
    return written_ok_;
  }
  // Up to `count` records; 0 at the end or on failure.
  int32_t Get(TPathRecord* buffer, int32_t count) {
    if (!open_) return 0;
    int32_t read = 0;
    core::BlockReadChecked(file_, buffer, count, read);
    return read;
  }
  bool Close() {
    if (open_) core::CloseChecked(file_);
    open_ = false;
    return written_ok_ && core::FileErrorState <= 0;
  }
  int64_t Count() const { return count_; }
  bool WrittenWhole() const { return written_ok_; }

 private:
  core::TFile file_;
  bool open_ = false;
  bool written_ok_ = true;
  int64_t count_ = 0;
};

// The depth of one sample: the hot loop of the line hatch, tens of
// millions of times a run, so it is inlined into the sampler.
// The row part of a depth lookup: the same for every point of a row, so a
// segment along a row works it out once.
struct TDepthRow {
  bool inside = false;  // 1 <= row <= rows - 1 (row 0 is the top)
  double fy = 0.0;
  size_t below = 0, above = 0;  // first cells of rows r and r - 1
};

[[gnu::always_inline]] inline TDepthRow DepthRowAt(const TReliefDepthField& f, float y) {
  TDepthRow row;
  const double gy = (double(y) - f.originY) * f.invStepY;
  row.inside = gy >= 0.0 && gy < double(f.rows - 1);
  if (!row.inside) return row;
  const int32_t k = int32_t(gy);
  row.fy = gy - k;
  row.below = size_t(f.rows - 1 - k) * size_t(f.columns);
  row.above = row.below - size_t(f.columns);
  return row;
}

[[gnu::always_inline]] inline float DepthInRow(const TReliefDepthField& f, const TDepthRow& row, float x,
                                               bool& counted) {
  counted = false;
  const double gx = (double(x) - f.originX) * f.invStepX;
  // Inside: 0 <= column < columns - 1, in a row inside.
  if (!(row.inside && gx >= 0.0 && gx < double(f.columns - 1))) return 0.0f;
  const int32_t c = int32_t(gx);
  const double fx = gx - c, fy = row.fy;
  const size_t below = row.below + size_t(c);  // row r
  const size_t above = row.above + size_t(c);  // row r - 1
  double v00, v01, v10, v11;
  if (f.isFloat) {
    const float* m = f.grid->mm.data();
    v00 = m[below], v01 = m[below + 1], v10 = m[above], v11 = m[above + 1];
    if (!(v00 > core::kReliefHoleMm && v01 > core::kReliefHoleMm && v10 > core::kReliefHoleMm &&
          v11 > core::kReliefHoleMm))
      return 0.0f;
  } else {
    const int16_t* raw = f.grid->raw.data();
    const int16_t a = raw[below], b = raw[below + 1], cc = raw[above], d = raw[above + 1];
    if (a == core::kReliefHoleRaw || b == core::kReliefHoleRaw || cc == core::kReliefHoleRaw ||
        d == core::kReliefHoleRaw)
      return 0.0f;
    v00 = a, v01 = b, v10 = cc, v11 = d;
  }
  const double lowRow = v00 + (v01 - v00) * fx;
  const double highRow = v10 + (v11 - v10) * fx;
  const double v = lowRow + (highRow - lowRow) * fy;
  const float depth = float(f.base - f.scale * v);
  if (!std::isfinite(depth)) return 0.0f;
  counted = true;
  return depth;
}

[[gnu::always_inline]] inline float DepthAt(const TReliefDepthField& f, float x, float y, bool& counted) {
  return DepthInRow(f, DepthRowAt(f, y), x, counted);
}

// ---- The thinning run ---------------------------------------------------------------
struct TThinPoint {
  float x, y, z;
};

// Whether any of the points 1..m-1 of the run lies further than the
// tolerance (squared) from its place on the line from point 0 at the step
// (sx, sy, sz) per point. The same sums as one point at a time, four points
// in one go: every lane computes what the single test computes, in the
// same order, and lanes outside 1..m-1 are masked off.
inline bool RunStrays(const float* xs, const float* ys, const float* zs, int m, float sx, float sy, float sz,
                      float tol2) {
#if defined(__SSE2__)
  const __m128 x0 = _mm_set1_ps(xs[0]), y0 = _mm_set1_ps(ys[0]), z0 = _mm_set1_ps(zs[0]);
  const __m128 vx = _mm_set1_ps(sx), vy = _mm_set1_ps(sy), vz = _mm_set1_ps(sz), limit = _mm_set1_ps(tol2);
  __m128 at = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
  const __m128 four = _mm_set1_ps(4.0f);
  unsigned over = 0;
  for (int k = 0; k < m; k += 4) {
    const __m128 ex = _mm_sub_ps(_mm_load_ps(xs + k), _mm_add_ps(x0, _mm_mul_ps(at, vx)));
    const __m128 ey = _mm_sub_ps(_mm_load_ps(ys + k), _mm_add_ps(y0, _mm_mul_ps(at, vy)));
    const __m128 ez = _mm_sub_ps(_mm_load_ps(zs + k), _mm_add_ps(z0, _mm_mul_ps(at, vz)));
    const __m128 e2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    over |= unsigned(_mm_movemask_ps(_mm_cmpgt_ps(e2, limit))) << k;
    at = _mm_add_ps(at, four);
  }
  return (over & ((1u << m) - 2u)) != 0;
#else
  for (int i = 1; i < m; ++i) {
    const float ex = xs[i] - (xs[0] + float(i) * sx), ey = ys[i] - (ys[0] + float(i) * sy),
                ez = zs[i] - (zs[0] + float(i) * sz);
    if (ex * ex + ey * ey + ez * ez > tol2) return true;
  }
  return false;
#endif
}

struct TThinRun {
  // The buffered points by coordinate, room for three blocks of four:
  // lanes behind the run hold old values that are never used.
  alignas(16) std::array<float, 12> xs{}, ys{}, zs{};
  int n = 0;

  TThinPoint At(size_t k) const { return {xs[k], ys[k], zs[k]}; }
  void Put(size_t k, const TThinPoint& p) {
    xs[k] = p.x;
    ys[k] = p.y;
    zs[k] = p.z;
  }

  void Start(float x, float y, float z) {
    Put(0, {x, y, z});
    n = 1;
  }

  // True with the point to write in p.
  bool Add(TThinPoint& p, float tolerance) {
    const float tol = n >= 10 ? tolerance * 0.2f : n >= 6 ? tolerance * 0.5f : tolerance;
    if (n < 2) {
      Put(size_t(n++), p);
      return false;
    }
    if (n <= 10) {
      Put(size_t(n), p);
      const int m = n++;
      const float inv = 1.0f / float(m);
      const float sx = (xs[size_t(m)] - xs[0]) * inv, sy = (ys[size_t(m)] - ys[0]) * inv,
                  sz = (zs[size_t(m)] - zs[0]) * inv;
      if (RunStrays(xs.data(), ys.data(), zs.data(), m, sx, sy, sz, tol * tol)) {
        const TThinPoint keep = At(size_t(m - 1)), last = At(size_t(m));
        Put(0, keep);
        Put(1, last);
        n = 2;
        p = keep;
        return true;
      }
      return false;
    }
    // Eleven points: the z of the new point against the line b0 - b9.
    const TThinPoint b0 = At(0), b9 = At(9);
    const float ax = p.x - b0.x, ay = p.y - b0.y, bx = b9.x - b0.x, by = b9.y - b0.y;
    const float d1 = std::sqrt(ax * ax + ay * ay);
    const float d2 = std::sqrt(bx * bx + by * by);
    const float expected = d2 > 0 ? b0.z + (b9.z - b0.z) * d1 / d2 : b0.z;
    if (std::fabs(p.z - expected) > tol) {
      const TThinPoint keep = At(10);
      Put(0, keep);
      Put(1, p);
      n = 2;
      p = keep;
      return true;
    }
    Put(10, p);
    return false;
  }
};

TThinRun gThin;

// ---- Sampling ---------------------------------------------------------------------------
class TSampler {
 public:
  TSampler(const TReliefDepthField& field, float step, float tolerance, float offset, float& largest,
           std::vector<TPathRecord>& out)
      : field_(field), step_(step), tol_(tolerance), offset_(offset), largest_(largest), out_(out),
        gridCells_(2.0 * (double(field.columns) + field.rows)) {}

  // The record written last before this sampler's first: a first record of
  // the same kind at the same place is not written again.
  void After(const TPathRecord& written) { last_ = written; }
  const TPathRecord& LastWritten() const { return last_; }

  void Feed(const TPathRecord& in) {
    TPathRecord r = in;
    if (r.kind == 10 && !havePrev_) r.kind = 11;  // a line without a start begins there
    if (r.kind == 10) {
      if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
      Line(r);
    } else if (r.kind == 11) {
      newLine_ = true;
    }
    prev_ = r;
    havePrev_ = true;
  }

 private:
  float Depth(float x, float y) { return Depth(DepthRowAt(field_, y), x); }
  float Depth(const TDepthRow& row, float x) {
    bool counted = false;
    const float h = DepthInRow(field_, row, x, counted);
    if (counted && h > largest_) largest_ = h;
    return h;
  }

  // The samples 1 .. m-1 of the segment from (px, py) by (dx, dy).
  void Samples(float px, float py, double dx, double dy, int64_t m) {
    const double inv = 1.0 / double(m);
    if (dy == 0.0) {  // along a row: the row is looked up once
      const float y = float(py + 0.0);  // py + t * dy, a negative zero made positive as there
      const TDepthRow row = DepthRowAt(field_, y);
      for (int64_t i = 1; i < m; ++i) {
        const double t = double(i) * inv;
        TThinPoint p{float(px + t * dx), y, 0.0f};
        p.z = Depth(row, p.x);
        if (thin_.Add(p, tol_)) Write(12, p.x, p.y, p.z - offset_);
      }
      return;
    }
    for (int64_t i = 1; i < m; ++i) {
      const double t = double(i) * inv;
      TThinPoint p{float(px + t * dx), float(py + t * dy), 0.0f};
      p.z = Depth(p.x, p.y);
      if (thin_.Add(p, tol_)) Write(12, p.x, p.y, p.z - offset_);
    }
  }

  void Write(uint8_t kind, float x, float y, float z) {
    if (last_.kind == kind && last_.x == x && last_.y == y) return;
    last_ = TPathRecord{kind, x, y, z};
    out_.push_back(last_);
  }

  void Line(const TPathRecord& r) {
    const float prevX = prev_.x, prevY = prev_.y, rx = r.x, ry = r.y;
    const float px = std::isfinite(prevX) ? prevX : rx, py = std::isfinite(prevY) ? prevY : ry;
    if (newLine_) {
      Write(11, px, py, 0.0f);
      newLine_ = false;
      const float h = Depth(px, py);
      thin_.Start(px, py, h);
      Write(12, px, py, h - offset_);
    }
    const double ex = std::fabs(double(r.x) - px), ey = std::fabs(double(r.y) - py);
    if (ex + ey == 0) return;
    // At most eight samples per grid cell the segment crosses, and a
    // segment far longer than the grid no more than one across it: beyond
    // the grid every depth is 0, and a damaged pattern or a grid of very
    // unequal steps must not make the run endless.
    const double cells = std::min(ex * field_.invStepX + ey * field_.invStepY, gridCells_);
    const double steps = std::min(std::trunc(std::max(ex, ey) / step_) + 1.0, 8.0 * cells + 16.0);
    const int64_t m = int64_t(steps);
    if (m <= 1) {
      const float h = Depth(r.x, r.y);
      thin_.Start(r.x, r.y, h);
      Write(12, r.x, r.y, h - offset_);
      return;
    }
    Samples(px, py, double(r.x) - px, double(r.y) - py, m);
    // The segment's end is always written, after the point the run still
    // needs before it, and the next segment's run starts from it: every
    // dropped sample then lies within the tolerance of the written line.
    const float h = Depth(r.x, r.y);
    TThinPoint end{r.x, r.y, h};
    if (thin_.Add(end, tol_)) Write(12, end.x, end.y, end.z - offset_);
    Write(12, r.x, r.y, h - offset_);
    thin_.Start(r.x, r.y, h);
  }

  const TReliefDepthField& field_;
  float step_, tol_, offset_;
  float& largest_;
  std::vector<TPathRecord>& out_;
  double gridCells_;
  // The sampler's own thinning run: kept apart from the module's, so that
  // the compiler can hold it close while records are being written.
  TThinRun thin_{};
  TPathRecord last_{};  // written last (kind 0: nothing yet)
  TPathRecord prev_{11, -10000.0f, -10000.0f, 0.0f};
  bool havePrev_ = false;
  bool newLine_ = true;
};

bool UsableSteps(const core::TReliefHeader& h) {
  const float sx = h.StepX, sy = h.StepY;
  return sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy);
}

float SamplingStep(const core::TReliefHeader& h, float minimumStep) {
  const float sx = h.StepX, sy = h.StepY;
  const float low = std::isfinite(minimumStep) ? minimumStep / 8 : 0.0f;
  return std::max(std::min(sx, sy), low);
}

// Where the pattern parts into pieces of about `target` samples each: at
// line starts, where a sampler forgets everything but the record written
// last. The work of a record is one sample per step along its line (held
// as the sampler holds it), enough to share the work out evenly.
std::vector<size_t> PieceStarts(const std::vector<TPathRecord>& pattern, const TReliefDepthField& field, float step,
                                double target, double& total) {
  std::vector<size_t> starts{0};
  const double most = 16.0 * (double(field.columns) + field.rows) + 16.0;
  double work = 0.0;
  total = 0.0;
  float px = NAN, py = NAN;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const TPathRecord r = pattern[i];
    if (r.kind == 11 && i > 0 && work >= target) {
      starts.push_back(i);
      work = 0.0;
    }
    double cost = 1.0;
    const bool finite = std::isfinite(r.x) && std::isfinite(r.y);
    if (r.kind == 10 && finite && std::isfinite(px))
      cost += std::min(std::max(std::fabs(double(r.x) - px), std::fabs(double(r.y) - py)) / step, most);
    if (finite) px = r.x, py = r.y;
    work += cost;
    total += cost;
  }
  return starts;
}

// Records of a helper's piece behind those written: a first record of the
// same kind at the place written last is left out, as one sampler would.
void AppendPiece(std::vector<TPathRecord>& out, const std::vector<TPathRecord>& piece, TPathRecord& last) {
  if (piece.empty()) return;
  const TPathRecord first = piece.front();
  const size_t skip = first.kind == last.kind && first.x == last.x && first.y == last.y ? 1 : 0;
  out.insert(out.end(), piece.begin() + std::ptrdiff_t(skip), piece.end());
  if (piece.size() > skip) last = piece.back();
}

class TSampledFile {
 public:
  TSampledFile(const std::vector<TPathRecord>& pattern, const TReliefDepthField& field, float step, float tolerance,
               float offset, float& largest, TRecordBlocks& file)
      : pattern_(pattern), field_(field), step_(step), tol_(tolerance), offset_(offset), largest_(largest),
        file_(file) {
    out_.reserve(kOutputRoom);
  }

  // The records begin..end on this thread, written as they come; false when
  // Esc stopped it or a block could not be written.
  bool SampleHere(size_t begin, size_t end) {
    float largest = largest_;
    TSampler sampler(field_, step_, tol_, offset_, largest, out_);
    sampler.After(last_);
    bool going = true;
    for (size_t i = begin; i < end && going; ++i) {
      sampler.Feed(pattern_[i]);
      if (out_.size() >= kOutputBlock && !file_.Put(out_)) going = false;
      if (going && (i + 1) % kSampleBlock == 0) {
        ui::ProgressStepPlain(int32_t(std::min(i + 1, size_t(INT32_MAX))));
        if (ui::CheckEscCancel()) {
          core::FileErrorState = 1;  // what was sampled so far is still written
          going = false;
        }
      }
    }
    last_ = sampler.LastWritten();
    Take(largest);
    return going;
  }

  // The pieces from `first` on, as many as there are threads: the first on
  // this thread, the others each on a helper into a list of its own; false
  // as SampleHere.
  bool SampleRound(const std::vector<size_t>& starts, size_t first, unsigned threads, double target) {
    const size_t count = std::min(size_t(threads), starts.size() - first);
    const auto endOf = [&](size_t k) { return k + 1 < starts.size() ? starts[k + 1] : pattern_.size(); };
    std::vector<std::vector<TPathRecord>> pieces(count);
    // The largest depth before the round: this thread's piece raises
    // largest_ while the helpers may still be starting.
    const float before = largest_;
    std::vector<float> largest(count, before);
    std::vector<uint8_t> started(count, 0);
    std::atomic<bool> stop{false};
    // The list and the largest depth are the helper's own while it works:
    // side by side with the others' they would share cache lines, and every
    // record written would pull them from core to core. Its room is taken
    // by the helper too, so that the helpers bring their fresh pages in side
    // by side; a third of the samples holds what the thinning leaves of most
    // pictures, and the list grows beyond it.
    const auto sample = [&](size_t k) {
      const size_t begin = starts[first + k], end = endOf(first + k);
      std::vector<TPathRecord> records;
      records.reserve(size_t(target / 3) + (end - begin) * 2 + 16);
      float deepest = before;
      TSampler sampler(field_, step_, tol_, offset_, deepest, records);
      for (size_t i = begin; i < end && !stop.load(std::memory_order_relaxed); ++i) sampler.Feed(pattern_[i]);
      pieces[k] = std::move(records);
      largest[k] = deepest;
    };
    bool going = true;
    {
      std::vector<std::jthread> helpers;
      helpers.reserve(count);
      for (size_t k = 1; k < count; ++k) {
        try {
          helpers.emplace_back(sample, k);
          started[k] = 1;
        } catch (const std::system_error&) {
          // No thread to spare: this thread samples the piece after its own.
        }
      }
      going = SampleHere(starts[first], endOf(first));
      if (!going) stop = true;
      for (size_t k = 1; k < count && going; ++k)
        if (started[k] == 0) sample(k);
    }  // the helpers are joined here
    if (!going) return false;
    for (size_t k = 1; k < count; ++k) {
      AppendPiece(out_, pieces[k], last_);
      Take(largest[k]);
      if (out_.size() >= kOutputBlock && !file_.Put(out_)) return false;
    }
    ui::ProgressStepPlain(int32_t(std::min(endOf(first + count - 1), size_t(INT32_MAX))));
    return true;
  }

  void Finish() { file_.Put(out_); }

 private:
  // The largest depth as one sampler keeps it: a later piece's only when deeper.
  void Take(float largest) {
    if (largest > largest_) largest_ = largest;
  }

  const std::vector<TPathRecord>& pattern_;
  const TReliefDepthField& field_;
  float step_, tol_, offset_;
  float& largest_;
  TRecordBlocks& file_;
  std::vector<TPathRecord> out_;
  TPathRecord last_{};  // written last (kind 0: nothing yet)
};

bool SampleGrid(const std::string& input, const std::string& output, const relief::TReliefGrid& grid,
                float tolerance, float& largestDepth, float minimumStep, float depthOffset) {
  if (!UsableSteps(grid.header)) {
    core::ShowErrorText(kMsgReliefWithoutStep);
    core::FileErrorState = 1;
    return false;
  }
  std::vector<TPathRecord> pattern;
  if (!drawing::LoadPathRecords(input, pattern)) {
    core::FileErrorState = int16_t(core::IoErrorCode > 0 ? core::IoErrorCode : kShortBlock);
    return false;
  }
  const TReliefDepthField field = MakeReliefDepthField(grid, LineCutZOriginMode);
  TRecordBlocks file(output);
  if (!file.Create()) return false;
  const float step = SamplingStep(grid.header, minimumStep);
  TSampledFile sampled(pattern, field, step, tolerance, std::max(depthOffset, 0.0f), largestDepth, file);
  ui::ProgressStart(int32_t(std::min(pattern.size(), size_t(INT32_MAX))));
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = std::min(SamplingThreads != 0 ? SamplingThreads : cores, kMostSamplingThreads);
  double total = 0.0;
  PieceStarts(pattern, field, step, INFINITY, total);  // the whole work first
  const double target = std::clamp(total / threads, kLeastPieceWork, kMostPieceWork);
  const std::vector<size_t> starts = threads > 1 ? PieceStarts(pattern, field, step, target, total)
                                                 : std::vector<size_t>{0};
  if (starts.size() == 1) {
    sampled.SampleHere(0, pattern.size());
  } else {
    for (size_t first = 0; first < starts.size(); first += threads)
      if (!sampled.SampleRound(starts, first, threads, target)) break;
  }
  sampled.Finish();
  return file.Close();
}

bool LoadFailed(const relief::TReliefGrid& grid) {
  if (core::FileErrorState > 0) return true;
  if (grid.HasCells()) return false;
  core::FileErrorState = kMissingRelief;
  return true;
}

// ---- Passes -----------------------------------------------------------------------------
class TPassWriter {
 public:
  TPassWriter(float boxZMax, float lower, float upper, std::vector<TPathRecord>& out)
      : zmax_(boxZMax), lo_(lower), hi_(upper), out_(out) {}

  void Feed(const TPathRecord& r) {
    if (r.kind == 12 || r.kind == 10) Cut(r);
    prev_ = r;
    if (prev_.kind == 10) prev_ = TPathRecord{12, r.x, r.y, zmax_};
  }

  void Finish() {
    if (L_.kind == 12 && (L_.x != P_.x || L_.y != P_.y || L_.z != P_.z)) Write(L_);
  }

 private:
  void Write(const TPathRecord& r) {
    if (last_.kind == r.kind && last_.x == r.x && last_.y == r.y && last_.z == r.z) return;
    last_ = r;
    out_.push_back(r);
  }

  void Cut(const TPathRecord& in) {
    const float z = in.z;
    const float depth = in.kind == 10 ? zmax_ : z;
    if (!(depth >= lo_)) return;  // above the band (or no number): this pass leaves it
    const TPathRecord r{12, in.x, in.y, std::min(depth, hi_)};
    if (prev_.kind != 11 && prev_.z >= lo_) {
      Merge(r);
      return;
    }
    if (L_.kind == 12) Write(L_);
    Write(TPathRecord{11, prev_.x, prev_.y, 0.0f});
    if (prev_.kind == 11) {
      Write(TPathRecord{12, prev_.x, prev_.y, r.z});
      Write(r);
    } else {
      Write(TPathRecord{12, prev_.x, prev_.y, prev_.z});
    }
    P_ = TPathRecord{};
    L_ = prev_;
    Merge(r);
  }

  void Merge(const TPathRecord& r) {
    if (r.kind == L_.kind && r.x == L_.x && r.y == L_.y && r.z == L_.z) return;
    if (P_.kind == 12 && L_.kind == 12 && r.kind == 12) {
      const double ax = double(L_.x) - P_.x, ay = double(L_.y) - P_.y, az = double(L_.z) - P_.z;
      const double bx = double(r.x) - L_.x, by = double(r.y) - L_.y, bz = double(r.z) - L_.z;
      const bool collinear = ax * by - ay * bx == 0 && ax * bz - az * bx == 0 && ay * bz - az * by == 0;
      if (!collinear) Write(L_);
    }
    P_ = L_;
    L_ = r;
  }

  float zmax_, lo_, hi_;
  std::vector<TPathRecord>& out_;
  TPathRecord prev_{11, -10.0f, -10.0f, 0.0f};
  TPathRecord P_{}, L_{};
  TPathRecord last_{};
};

// One band of the sampled path (read in blocks) into the pass file, or
// behind the records of the output; false on a file error or a confirmed
// Esc (FileErrorState 1), the records made so far written in either case.
bool StreamPass(const std::string& input, TRecordBlocks& pass, float boxZMax, float lower, float upper) {
  TRecordBlocks in(input);
  if (!in.OpenToRead()) return false;
  // A small path needs no large buffer.
  const int32_t blockRecords = int32_t(std::clamp<int64_t>(in.Records() + 1, 1, kReadBlock));
  std::vector<TPathRecord> block(static_cast<size_t>(blockRecords));
  std::vector<TPathRecord> out;
  out.reserve(std::min(kOutputRoom, size_t(blockRecords) + kOutputBlock));
  TPassWriter writer(boxZMax, lower, upper, out);
  bool going = true;
  while (going) {
    const int32_t n = in.Get(block.data(), blockRecords);
    for (int32_t i = 0; i < n; ++i) writer.Feed(block[size_t(i)]);
    if (out.size() >= kOutputBlock && !pass.Put(out)) going = false;
    if (n < blockRecords || core::FileErrorState > 0) going = false;
    if (going && ui::CheckEscCancel()) {
      core::FileErrorState = 1;
      going = false;
    }
  }
  writer.Finish();
  pass.Put(out);
  return in.Close() && pass.WrittenWhole();
}

}  // namespace

// ---- Depth at a point ---------------------------------------------------------------------
TReliefDepthField MakeReliefDepthField(const relief::TReliefGrid& grid, uint8_t zOriginMode) {
  TReliefDepthField f;
  const core::TReliefHeader& h = grid.header;
  f.grid = &grid;
  const float ox = h.OriginX, oy = h.OriginY, sx = h.StepX, sy = h.StepY;
  f.originX = ox;
  f.originY = oy;
  f.invStepX = sx > 0 && std::isfinite(sx) ? 1.0 / sx : 0.0;
  f.invStepY = sy > 0 && std::isfinite(sy) ? 1.0 / sy : 0.0;
  f.isFloat = grid.IsFloat();
  // Cells the grid does not hold are never read.
  const bool whole = f.isFloat ? grid.mm.size() >= size_t(grid.Rows()) * size_t(grid.Columns())
                               : grid.raw.size() >= size_t(grid.Rows()) * size_t(grid.Columns());
  f.rows = whole ? grid.Rows() : 0;
  f.columns = whole ? grid.Columns() : 0;
  f.absolute = zOriginMode == 1;
  const float zscale = h.ZScale, zoffset = h.ZOffset, zmax = h.ZMax;
  const int16_t rawMax = h.RawMax;
  if (f.isFloat) {
    // Absolute heights lie below the Z origin: their depth is the height
    // turned round, as the depth range of the box is.
    f.base = f.absolute ? 0.0 : double(zmax);
    f.scale = 1.0;
  } else {
    f.base = f.absolute ? std::max(0.0, -double(zoffset)) : double(rawMax) * zscale;
    f.scale = zscale;
  }
  return f;
}

float ReliefDepthAt(const TReliefDepthField& f, float x, float y, bool& counted) {
  return DepthAt(f, x, y, counted);
}

// ---- Thinning -------------------------------------------------------------------------------
bool ThinSampledPoint(float& x, float& y, float& z, float tolerance) {
  TThinPoint p{x, y, z};
  if (!gThin.Add(p, tolerance)) return false;
  x = p.x, y = p.y, z = p.z;
  return true;
}

void StartThinningRun(float x, float y, float z) { gThin.Start(x, y, z); }

void ClearThinningRun() { gThin.n = 0; }

// ---- Sampling -----------------------------------------------------------------------------
bool SampleReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                           float tolerance, float& largestDepth, float minimumStep, float depthOffset,
                           const core::TReliefHeader& header) {
  if (core::HasFloatRows(header))
    return SampleFloatReliefAlongPath(input, output, reliefFile, tolerance, largestDepth, minimumStep, depthOffset);
  return SampleInt16ReliefAlongPath(input, output, reliefFile, tolerance, largestDepth, minimumStep, depthOffset);
}

bool SampleFloatReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                                float tolerance, float& largestDepth, float minimumStep, float depthOffset) {
  largestDepth = 0;
  if (core::FileErrorState > 0) return false;
  relief::TReliefGrid grid;
  relief::LoadFloatReliefGrid(reliefFile, grid);
  return SampleReliefGridAlongPath(input, output, grid, tolerance, largestDepth, minimumStep, depthOffset);
}

bool SampleInt16ReliefAlongPath(const std::string& input, const std::string& output, const std::string& reliefFile,
                                float tolerance, float& largestDepth, float minimumStep, float depthOffset) {
  largestDepth = 0;
  // A grid that failed to load stops the sampling before any of the
  // pattern is read: its cells would be no relief at all.
  if (core::FileErrorState > 0) return false;
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(reliefFile, grid);
  return SampleReliefGridAlongPath(input, output, grid, tolerance, largestDepth, minimumStep, depthOffset);
}

bool SampleReliefGridAlongPath(const std::string& input, const std::string& output, const relief::TReliefGrid& grid,
                               float tolerance, float& largestDepth, float minimumStep, float depthOffset) {
  largestDepth = 0;
  if (LoadFailed(grid)) return false;
  ClearThinningRun();
  return SampleGrid(input, output, grid, tolerance, largestDepth, minimumStep, depthOffset);
}

void SamplePathRecords(const core::TPathRecord* records, size_t count, const TReliefDepthField& field, float step,
                       float tolerance, float depthOffset, float& largestDepth, std::vector<core::TPathRecord>& out) {
  if (!(step > 0) || !std::isfinite(step)) return;
  TSampler sampler(field, step, tolerance, std::max(depthOffset, 0.0f), largestDepth, out);
  for (size_t i = 0; i < count; ++i) sampler.Feed(records[i]);
}

// ---- Passes -------------------------------------------------------------------------------
int32_t DepthPassCount(float range, float depthPerPass) {
  if (!(depthPerPass > 0) || !std::isfinite(depthPerPass)) {
    core::ShowErrorText(kMsgBadDepthPerPass);
    return 0;
  }
  const double q = double(range) / depthPerPass;
  if (!(q >= 0)) return 1;
  return int32_t(std::min(std::trunc(q) + 1.0, double(kMaxPassesOfRun)));
}

void DepthPassBand(float zmin, float zmax, int32_t passCount, int32_t k, uint8_t firstPassFlag, float tolerance,
                   float& lower, float& upper) {
  const int32_t n = std::clamp(passCount, 1, kMaxPasses);
  zmin = std::min(zmin, 0.0f);
  const float step = (zmax - zmin) / float(n);
  float first = 0.0f;
  if (firstPassFlag != 0) first = tolerance < 0.00005f ? 0.0002f : tolerance + 0.0002f;
  if (k == 1) lower = zmin < 0 ? zmin + first : first;
  else lower = zmin + float(k - 1) * step;
  upper = zmin + float(k) * step + 0.01f;
}

void DepthPassRecords(const core::TPathRecord* records, size_t count, float boxZMax, float lower, float upper,
                      std::vector<core::TPathRecord>& out) {
  TPassWriter writer(boxZMax, lower, upper, out);
  for (size_t i = 0; i < count; ++i) writer.Feed(records[i]);
  writer.Finish();
}

bool WriteDepthPass(const std::string& input, const std::string& passFile, const core::TBox3D& depthBox, float lower,
                    float upper) {
  TRecordBlocks pass(passFile);
  if (!pass.Create()) return false;
  const bool complete = StreamPass(input, pass, depthBox.max.z, lower, upper);
  return pass.Close() && complete;
}

bool WriteDepthPasses(const std::string& input, const std::string& output, const core::TBox3D& depthBox,
                      int32_t passCount, uint8_t firstPassFlag, float tolerance) {
  if (core::FileErrorState > 0) return false;
  if (!core::FileNameExists(output)) {
    core::FileErrorState = 1001;
    return false;
  }
  const int32_t n = std::clamp(passCount, 1, kMaxPasses);
  const float zmin = depthBox.min.z, zmax = depthBox.max.z;
  // The passes go straight behind the output's records: a copy through a
  // pass file would move every record of the engraving twice more.
  TRecordBlocks out(output);
  if (!out.OpenToAppend()) return false;
  bool complete = true;
  ui::ProgressStart(n);
  for (int32_t k = 1; k <= n && complete; ++k) {
    float lower = 0, upper = 0;
    DepthPassBand(zmin, zmax, n, k, firstPassFlag, tolerance, lower, upper);
    complete = StreamPass(input, out, zmax, lower, upper);
    ui::ProgressStep(k);
  }
  return out.Close() && complete;
}

void ResetReliefDepthSamplingState() {
  LineCutZOriginMode = 0;
  SamplingThreads = 0;
  gThin = TThinRun{};
}

}  // namespace photo
