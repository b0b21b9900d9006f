#include "relief/outline_tracer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/path_records.hpp"
#include "relief/relief_stream.hpp"
#include "relief/scan_bitmap.hpp"
#include "ui/info_lines.hpp"

namespace relief {

namespace {

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr size_t kShortOutline = 6;   // points of an outline that gives nothing
constexpr size_t kLongestChainA = 126;
constexpr size_t kLongestChainD = 64;
constexpr int32_t kRecordBlock = 500;
constexpr uint16_t kTextDiskFull = 59, kTextWriteError = 8;

enum class TSimplify : uint8_t { A, B, C, D };

// Writes a point: a contour start (move) or a line to it; false ends the trace.
using TPointSink = std::function<bool(const TTracePoint&, bool move)>;

// ---- The bitmap and its marks ----------------------------------------------------------

class TTraceBitmap {
 public:
  TTraceBitmap(std::vector<uint8_t> bits, int32_t width, int32_t height)
      : bits_(std::move(bits)), marks_(bits_.size(), 0), width_(width), height_(height), rowBytes_(width / 8) {
    // The frame is ignored: first and last row, first and last pixel of every row.
    std::fill_n(bits_.begin(), rowBytes_, uint8_t(0));
    std::fill_n(bits_.end() - rowBytes_, rowBytes_, uint8_t(0));
    for (int32_t y = 0; y < height_; ++y) {
      Row(y)[0] &= 0x7F;
      Row(y)[rowBytes_ - 1] &= 0xFE;
    }
  }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t RowBytes() const { return rowBytes_; }
  const uint8_t* Row(int32_t y) const { return bits_.data() + size_t(y) * size_t(rowBytes_); }
  uint8_t* Row(int32_t y) { return bits_.data() + size_t(y) * size_t(rowBytes_); }
  bool Set(int32_t x, int32_t y) const { return Bit(bits_, x, y); }
  bool Marked(int32_t x, int32_t y) const { return Bit(marks_, x, y); }
  void Mark(int32_t x, int32_t y) { marks_[Index(x, y)] |= uint8_t(0x80 >> (x & 7)); }

 private:
  size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(rowBytes_) + size_t(x >> 3); }
  bool Bit(const std::vector<uint8_t>& b, int32_t x, int32_t y) const {
    return (b[Index(x, y)] & (0x80 >> (x & 7))) != 0;
  }
  std::vector<uint8_t> bits_, marks_;
  int32_t width_, height_, rowBytes_;
};

struct TPixel {
  int32_t x = 0, y = 0;
  bool operator==(const TPixel&) const = default;
};

// The Moore-neighbour walk around the region of pixel s, starting to look
// in direction d; empty when s has no set, unmarked neighbour.
std::vector<TPixel> WalkOutline(TTraceBitmap& b, TPixel s, int d) {
  std::vector<TPixel> walk;
  bool found = false;
  for (int i = 0; i < 7 && !found; ++i) {
    d = (d + 7) % 8;
    found = b.Set(s.x + kDx[d], s.y + kDy[d]) && !b.Marked(s.x + kDx[d], s.y + kDy[d]);
  }
  if (!found) return walk;
  walk.push_back(s);
  TPixel cur{s.x + kDx[d], s.y + kDy[d]};
  b.Mark(cur.x, cur.y);
  walk.push_back(cur);
  // S is finished once two of its set neighbours are marked, or none is left unmarked.
  const auto finished = [&] {
    int marked = 0, open = 0;
    for (int k = 0; k < 8; ++k) {
      const int32_t x = s.x + kDx[k], y = s.y + kDy[k];
      if (!b.Set(x, y)) continue;
      (b.Marked(x, y) ? marked : open) += 1;
    }
    return !(marked < 2 && open >= 1);
  };
  // Each step visits a boundary pixel; no walk takes more than eight per pixel.
  const int64_t guard = 8 * int64_t(b.Width()) * b.Height();
  for (int64_t steps = 0; steps < guard; ++steps) {
    d = (d + 4) % 8;
    for (int k = 0; k < 8; ++k) {
      d = (d + 7) % 8;
      if (b.Set(cur.x + kDx[d], cur.y + kDy[d])) break;
    }
    cur = {cur.x + kDx[d], cur.y + kDy[d]};
    b.Mark(cur.x, cur.y);
    walk.push_back(cur);
    if (cur == s && finished()) break;
  }
  return walk;
}

// ---- Half-pixel vertices ----------------------------------------------------------------

struct TVertex {
  TTracePoint p;
  bool corner = false;  // the walk turned at this point
};

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// B moved out by half a pixel: the intersection of the lines A-B and B-C,
// each moved by (dy, -dx) / 2 of its unit direction.
TTracePoint HalfPixelVertex(TPixel a, TPixel b, TPixel c) {
  if (c == a) return {float(b.x), float(b.y)};
  const float d1x = float(b.x - a.x), d1y = float(b.y - a.y), d2x = float(c.x - b.x), d2y = float(c.y - b.y);
  const float l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
  const float n1x = d1y * 0.5f / l1, n1y = -d1x * 0.5f / l1, n2x = d2y * 0.5f / l2, n2y = -d2x * 0.5f / l2;
  const float denominator = Cross(d1x, d1y, d2x, d2y);
  if (std::fabs(denominator) < 1e-6f) return {float(b.x) + n1x, float(b.y) + n1y};
  // b + n1 + s d1 = b + n2 + u d2
  const float s = Cross(n2x - n1x, n2y - n1y, d2x, d2y) / denominator;
  return {float(b.x) + n1x + s * d1x, float(b.y) + n1y + s * d1y};
}

// The vertices of a closed walk: one for each walked point after the start,
// the last one (the start again) from the wrap, then the first one again.
std::vector<TVertex> OutlineVertices(const std::vector<TPixel>& walk) {
  std::vector<TPixel> q;
  for (const TPixel& p : walk)
    if (q.empty() || !(q.back() == p)) q.push_back(p);
  std::vector<TVertex> v;
  const size_t m = q.size();
  if (m < 3) return v;
  const bool closed = q.back() == q.front();
  for (size_t i = 1; i < m; ++i) {
    if (i + 1 == m && !closed) break;
    const TPixel a = q[i - 1], b = q[i], c = i + 1 < m ? q[i + 1] : q[1];
    const bool corner = !(TPixel{b.x - a.x, b.y - a.y} == TPixel{c.x - b.x, c.y - b.y});
    v.push_back({HalfPixelVertex(a, b, c), corner});
  }
  if (!v.empty()) v.push_back({v.front().p, true});
  return v;
}

// ---- Simplification -------------------------------------------------------------------

float LineDistance(const TTracePoint& p, const TTracePoint& a, const TTracePoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs(Cross(dx, dy, p.x - a.x, p.y - a.y)) / length;
}

// The farthest inner point of chain[0..last] from the line chain[0]-chain[last].
float FarthestInner(const std::vector<TTracePoint>& chain, size_t last) {
  float most = 0;
  for (size_t i = 1; i < last; ++i) most = std::max(most, LineDistance(chain[i], chain[0], chain[last]));
  return most;
}

// Points between corners pass through a chain whose first point was the
// last written one; each mode writes what its chain cannot hold.
class TChain {
 public:
  TChain(TSimplify mode, float t, float ti, const TPointSink& write) : mode_(mode), t_(t), ti_(ti), write_(write) {}

  void Start(const TTracePoint& p) { chain_.assign(1, p); }

  bool Add(const TTracePoint& p) {
    if (mode_ == TSimplify::D) return AddD(p);
    chain_.push_back(p);
    const size_t n = chain_.size() - 1;
    if (n < 2) return true;
    const bool fails = chain_.size() > kLongestChainA || p == chain_[0] || FarthestInner(chain_, n) > t_;
    if (!fails) return true;
    switch (mode_) {
      case TSimplify::B: return FailB(n);
      case TSimplify::C:
        if (n > 3) {
          if (!Line(chain_[1])) return false;
          chain_.erase(chain_.begin(), chain_.begin() + ptrdiff_t(n - 2));
          return Line(chain_[0]);
        }
        if (n == 3 && !Line(chain_[1])) return false;
        return Restart(n);
      default:
        if (n > 2 && !Line(chain_[n / 2])) return false;
        return Restart(n);
    }
  }

  // The outline's end: what the chain still holds.
  bool End() {
    const size_t count = chain_.size();
    bool ok = true;
    if (mode_ == TSimplify::B) {
      ok = Greedy();
    } else if (mode_ == TSimplify::D) {
      if (count >= 2) ok = Line(chain_.back());
    } else {
      if (count > 2) ok = Line(chain_[count - 2]);
      if (ok && count >= 2) ok = Line(chain_[count - 1]);
    }
    chain_.clear();
    return ok;
  }

 private:
  bool Line(const TTracePoint& p) { return write_(p, false); }

  // The chain (chain[n - 1], chain[n]), its first point written.
  bool Restart(size_t n) {
    chain_ = {chain_[n - 1], chain_[n]};
    return Line(chain_[0]);
  }

  bool FailB(size_t n) {
    size_t j = 1;
    while (j < n - 1 && LineDistance(chain_[j], chain_[0], chain_[n]) < t_) ++j;
    chain_.erase(chain_.begin(), chain_.begin() + ptrdiff_t(j));
    return Line(chain_[0]);
  }

  bool AddD(const TTracePoint& p) {
    if (chain_.size() >= kLongestChainD) {
      const TTracePoint last = chain_.back();
      chain_.assign(1, last);
      return Line(last);
    }
    chain_.push_back(p);
    const size_t n = chain_.size() - 1;
    if (n < 2 || FarthestInner(chain_, n) <= ti_) return true;
    return Restart(n);
  }

  // From each written point the farthest point whose run lies within t.
  bool Greedy() {
    size_t at = 0;
    const size_t last = chain_.size() - 1;
    while (at < last) {
      size_t k = at + 1;
      for (size_t next = k + 1; next <= last; ++next) {
        bool within = true;
        for (size_t i = at + 1; i < next && within; ++i) within = LineDistance(chain_[i], chain_[at], chain_[next]) <= t_;
        if (within) k = next;
      }
      if (!Line(chain_[k])) return false;
      at = k;
    }
    return true;
  }

  TSimplify mode_;
  float t_, ti_;
  const TPointSink& write_;
  std::vector<TTracePoint> chain_;
};

// ---- The outline's stages ---------------------------------------------------------------

struct TTraceSettings {
  TSimplify mode = TSimplify::A;
  bool everyPoint = true;
  float t = 0.25f, ti = 0;
};

TTraceSettings SettingsOf(uint8_t tolerance, uint8_t mode) {
  TTraceSettings s;
  s.t = float(tolerance) / 4, s.ti = float(tolerance / 2);
  if (mode >= 1 && mode <= 3) s.mode = TSimplify::B, s.everyPoint = tolerance < 5;
  else if (mode == 4) s.mode = TSimplify::C, s.everyPoint = false;
  else if (mode == 5) s.mode = TSimplify::D;
  return s;
}

// One outline's vertices through the corner filter and the chain: points
// close to the start are dropped until one lies farther; then each vertex
// passes when the walk turned there, or always with the every-point flag;
// the last one always. False when a write failed.
bool EmitOutline(const std::vector<TVertex>& vertices, const TTraceSettings& s, const TPointSink& write) {
  if (vertices.empty()) return true;
  const TTracePoint move = vertices.front().p;
  TChain chain(s.mode, s.t, s.ti, write);
  bool started = false;
  const TVertex* pending = nullptr;
  for (size_t i = 1; i < vertices.size(); ++i) {
    const TVertex& v = vertices[i];
    if (!started) {
      if (std::fabs(v.p.x - move.x) <= 1 && std::fabs(v.p.y - move.y) <= 1) continue;
      if (!write(move, true)) return false;
      chain.Start(move);
      started = true;
    } else if (s.everyPoint || pending->corner) {
      if (!chain.Add(pending->p)) return false;
    }
    pending = &v;
  }
  if (!started) return true;
  return chain.Add(pending->p) && chain.End();
}

// ---- The scan ----------------------------------------------------------------------------

// Every outline of the bitmap, top to bottom: regions where a row enters a
// set pixel that no walk has marked, holes where it leaves one.
bool ScanOutlines(TTraceBitmap& b, const TTraceSettings& s, const TPointSink& write, bool& cancelled) {
  cancelled = false;
  const auto trace = [&](int32_t x, int32_t y, int d) {
    const std::vector<TPixel> walk = WalkOutline(b, {x, y}, d);
    if (walk.size() <= kShortOutline) return true;
    return EmitOutline(OutlineVertices(walk), s, write);
  };
  for (int32_t y = 1; y + 1 < b.Height(); ++y) {
    if (ui::CheckEscCancel()) {
      cancelled = true;
      return false;
    }
    bool inside = false;
    const uint8_t* row = b.Row(y);
    for (int32_t i = 0; i < b.RowBytes(); ++i) {
      if ((!inside && row[i] == 0) || (inside && row[i] == 0xFF)) continue;
      for (int32_t x = 8 * i; x < 8 * i + 8; ++x) {
        const bool set = b.Set(x, y);
        if (set && !inside) {
          if (!b.Marked(x, y) && !trace(x, y, 4)) return false;
          inside = true;
        } else if (!set && inside) {
          if (!b.Marked(x - 1, y) && !trace(x - 1, y, 0)) return false;
          inside = false;
        }
      }
    }
  }
  return true;
}

// The vector file's records, written in blocks of 500 to a temporary file.
class TRecordWriter {
 public:
  explicit TRecordWriter(const std::string& path) : path_(path), temp_(path + "~") {
    core::FileAssign(file_, temp_);
    core::RewriteChecked(file_, int32_t(sizeof(core::TPathRecord)));
    failed_ = !file_.stream.IsOpen();
  }
  ~TRecordWriter() {
    if (file_.stream.IsOpen()) core::CloseChecked(file_);
    if (!committed_) core::DeleteFileIfPresent(temp_);
  }
  bool Put(const core::TPathRecord& r) {
    block_.push_back(r);
    return block_.size() < size_t(kRecordBlock) || Flush();
  }
  bool Flush() {
    if (failed_ || block_.empty()) return !failed_;
    int32_t written = 0;
    core::BlockWriteChecked(file_, block_.data(), int32_t(block_.size()), written);
    failed_ = written != int32_t(block_.size());
    block_.clear();
    if (failed_) core::ShowErrorText(kTextWriteError);
    return !failed_;
  }
  bool Commit() {
    if (!Flush()) return false;
    core::CloseChecked(file_);
    const int32_t io = core::IoErrorCode;
    core::IoErrorCode = 0;
    core::RenameFileReplacing(temp_, path_);
    committed_ = core::IoErrorCode == 0;
    if (committed_) core::IoErrorCode = io;
    return committed_;
  }

 private:
  std::string path_, temp_;
  core::TFile file_;
  std::vector<core::TPathRecord> block_;
  bool failed_ = false, committed_ = false;
};

}  // namespace

bool TraceBitmap(std::vector<uint8_t> bits, int32_t width, int32_t height, uint8_t tolerance, uint8_t mode,
                 std::vector<std::vector<TTracePoint>>& contours) {
  contours.clear();
  if (width < 8 || height < 3 || bits.size() < size_t(width / 8) * size_t(height)) return true;
  bits.resize(size_t(width / 8) * size_t(height));
  TTraceBitmap b(std::move(bits), width, height);
  const TPointSink sink = [&](const TTracePoint& p, bool move) {
    if (move) contours.emplace_back();
    contours.back().push_back(p);
    return true;
  };
  bool cancelled = false;
  ScanOutlines(b, SettingsOf(tolerance, mode), sink, cancelled);
  return !cancelled;
}

void TraceBitmapOutlines(int32_t previewScale, int32_t previewOffset, uint8_t previewDivide, float pixelSizeX,
                         float pixelSizeY, float originX, float originY, const std::string& vectorFileName) {
  core::IoErrorCode = 0;
  std::vector<uint8_t> bits;
  const int64_t size = core::FileByteSize(ScanBitmapPath());
  const int64_t free = core::DiskFreeBytes(0);
  if (free >= 0 && free <= 2 * size) {
    core::ShowErrorText(kTextDiskFull);
    core::IoErrorCode = 1;
    return;
  }
  if (!ReadScanBitmap(bits)) return;
  TTraceBitmap b(std::move(bits), ScanBitmapWidth, ScanBitmapHeight);
  TRecordWriter out(ReliefFilePath(vectorFileName));
  const float height = float(ScanBitmapHeight);
  const float scale = float(std::max(1, previewScale));
  core::SetViewportToView();
  core::SetDrawMode(13, 1);
  const TPointSink sink = [&](const TTracePoint& p, bool move) {
    const float sx = previewDivide != 0 ? p.x / scale : p.x * scale;
    const float sy = previewDivide != 0 ? (p.y - float(previewOffset)) / scale : (p.y - float(previewOffset)) * scale;
    const auto pixel = [](float v) { return int16_t(std::clamp(v, -32000.0f, 32000.0f)); };
    if (move) core::ScreenMoveTo(pixel(sx), pixel(sy));
    else core::ScreenLineTo(pixel(sx), pixel(sy));
    core::TPathRecord r{};
    r.kind = move ? 11 : 10;
    r.x = p.x * pixelSizeX + originX, r.y = (height - p.y) * pixelSizeY + originY, r.z = 0;
    return out.Put(r);
  };
  bool cancelled = false;
  const bool done = ScanOutlines(b, SettingsOf(ScanTraceTolerance, ScanTraceMode), sink, cancelled) && out.Commit();
  core::SetViewportToScreen();
  if (!done) core::IoErrorCode = 1;
}

}  // namespace relief
