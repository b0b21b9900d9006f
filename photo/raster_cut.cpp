#include "photo/raster_cut.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/record_channels.hpp"
#include "core/relief_header.hpp"
#include "core/app_shell.hpp"
#include "drawing/curves.hpp"
#include "drawing/layers.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace photo {

float (*RasterRandomSource)() = nullptr;
int32_t RasterBatchCapacity = core::kPageRecords;

namespace {

using core::TPathRecord;

constexpr int kToolPathLayers = 16;
constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr float kLeastDepth = 0.01f;  // a cell shallower than this gives no point
constexpr uint16_t kMsgNoData = 42, kMsgFlatPicture = 2359;
constexpr uint16_t kMsgBadToolValues = 4600, kMsgFloatRelief = 4601, kMsgRasterTooFine = 4602,
                   kMsgBadReliefSteps = 4603;
// The arrays of one band hold a cell per entry; a finer raster would not fit.
constexpr int32_t kMostCells = 65535;
// A band closes per pitch of picture height; beyond this many the relief's
// rows are so coarse for the pitch that the run would not end in any time.
constexpr double kMostBands = 4.0e6;
constexpr uint32_t kColourDarkBlue = 0x00800000;  // red 0, green 0, blue 128
constexpr const char* kToolName = "RasterCut2";
constexpr int32_t kHeadRecords = 12;

bool Finite(float v) { return std::isfinite(v); }

// ---- Geometry ---------------------------------------------------------------------

struct TRasterGeometry {
  int pattern = 1;
  float c = 1.0f;   // depth factor cos(a) / sin(a), corrected for patterns 1-4
  float s = 0.0f;   // half cell
  float r = 0.0f;   // cell pitch = band height
  float A = 0.0f, B = 0.0f;  // sub-steps in x and y
};

bool IsDither(int pattern) { return pattern >= 8 && pattern <= 10; }
bool IsCluster(int pattern) { return pattern >= 5 && pattern <= 7; }

// False when the values would give infinite sizes or a run that never ends.
bool ComputeGeometry(const core::TPhotoEngravingParams& p, TRasterGeometry& g) {
  const float tip = p.TipWidth, angle = p.ToolAngle, depth = p.MaxDepth, density = p.DitherDensity;
  const float matrix = p.PointMatrix, correction = p.DepthCorrection;
  if (!Finite(tip) || tip <= 0.0f || !Finite(angle) || angle <= 0.0f || angle >= 90.0f) return false;
  for (float v : {depth, density, matrix, correction, p.RetractHeight, p.DitherScatter, p.DitherBrightness,
                  p.DitherGradation})
    if (!Finite(v)) return false;
  const float a = angle * kDegreesToRadians;
  g.pattern = p.RasterPattern;
  g.c = std::cos(a) / std::sin(a);
  const float k = depth / g.c + tip;
  switch (g.pattern) {
    case 5: g.s = k * 1.55f; break;
    case 6: g.s = k * 2.4f; break;
    case 7: g.s = k * 0.9f; break;
    case 8: g.s = k * 1.5f * (density + 1.0f); break;
    case 9: g.s = k * 2.0f * (density + 1.0f); break;
    case 10: g.s = k * 2.5f * (density + 1.0f); break;
    default: {
      const float m = std::nearbyint(std::min(matrix, 1.0e9f));
      g.s = std::sqrt(std::max(m, 0.0f)) * tip;
      g.c = g.c * (correction / 100.0f + 1.0f);
      break;
    }
  }
  g.r = 2.0f * g.s;
  switch (g.pattern) {
    case 5: g.A = g.r / 2.0f, g.B = g.r / 3.0f; break;
    case 6: g.A = g.r / 4.0f, g.B = g.r / 3.0f; break;
    case 8: g.A = g.r / 3.0f, g.B = g.r / 3.0f; break;
    case 9: g.A = g.r / 4.0f, g.B = g.r / 4.0f; break;
    case 10: g.A = g.r / 5.0f, g.B = g.r / 5.0f; break;
    default: g.A = g.r, g.B = g.r; break;
  }
  return Finite(g.c) && Finite(g.s) && Finite(g.r) && g.r > 0.0f && Finite(g.A) && Finite(g.B);
}

// The relief's head, or the message that refuses it.
bool CheckRelief(const core::TReliefHeader& h, const TRasterGeometry& g, uint16_t& message) {
  const float stepX = h.StepX, stepY = h.StepY;
  if (core::HasFloatRows(h)) {
    message = kMsgFloatRelief;
    return false;
  }
  if (h.Rows == 0 || h.Columns == 0 || h.RawMax <= h.RawMin) {
    message = kMsgFlatPicture;
    return false;
  }
  if (!Finite(stepX) || !Finite(stepY) || stepX <= 0.0f || stepY <= 0.0f) {
    message = kMsgBadReliefSteps;
    return false;
  }
  const double cells = double(h.Columns) * double(stepX) / double(g.r);
  const double bands = double(h.Rows) * double(stepY) / double(g.r);
  if (cells > double(kMostCells) || bands > kMostBands) {
    message = kMsgRasterTooFine;
    return false;
  }
  return true;
}

// ---- Random numbers of the dither scatter -------------------------------------------

std::minstd_rand gClockRandom;

float ClockRandom() { return float(gClockRandom() - gClockRandom.min()) / float(gClockRandom.max() - gClockRandom.min() + 1.0); }

// ---- The run --------------------------------------------------------------------------

// Sub-positions of the dither patterns, in placing order.
constexpr std::array<std::array<float, 2>, 9> kDither3{
    {{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}}};
constexpr std::array<std::array<float, 2>, 16> kDither4{{{-0.5f, 0.5f},
                                                         {1.5f, -1.5f},
                                                         {-1.5f, -1.5f},
                                                         {1.5f, 1.5f},
                                                         {-1.5f, 1.5f},
                                                         {0.5f, -0.5f},
                                                         {-1.5f, -0.5f},
                                                         {1.5f, 0.5f},
                                                         {-0.5f, -1.5f},
                                                         {-0.5f, 1.5f},
                                                         {-0.5f, -0.5f},
                                                         {0.5f, 0.5f},
                                                         {-1.5f, 0.5f},
                                                         {0.5f, 1.5f},
                                                         {1.5f, -0.5f},
                                                         {0.5f, -1.5f}}};
constexpr std::array<std::array<float, 2>, 25> kDither5{
    {{-1, 1}, {1, 0},  {0, -2}, {-2, -1}, {1, 2},  {2, -2},  {-1, 0}, {-2, 2}, {2, 1},
     {1, -1}, {-2, -2}, {-2, 1}, {0, 2},   {2, 0},  {0, -1},  {-1, -2}, {0, 1},  {2, 2},
     {2, -1}, {-1, -1}, {0, 0},  {1, 1},   {1, -2}, {-2, 0},  {-1, 2}}};

// The dots of the clusters in multiples of (A, B), by pattern and count,
// left-to-right and right-to-left.
struct TClusterDots {
  int count;
  std::array<std::array<int8_t, 2>, 6> dots;
};
constexpr TClusterDots kCluster5[2][3] = {
    {{1, {{{0, 0}}}}, {2, {{{0, 0}, {1, -1}}}}, {3, {{{0, 0}, {0, -2}, {1, -1}}}}},
    {{1, {{{1, 0}}}}, {2, {{{2, -1}, {1, 0}}}}, {3, {{{2, -1}, {1, -2}, {1, 0}}}}}};
constexpr TClusterDots kCluster6[2][6] = {
    {{1, {{{0, 0}}}},
     {2, {{{-1, 1}, {1, -1}}}},
     {3, {{{-1, 1}, {-1, -1}, {2, 0}}}},
     {4, {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}},
     {5, {{{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}}}},
     {6, {{{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}, {2, 0}}}}},
    {{1, {{{1, 0}}}},
     {2, {{{2, -1}, {0, 1}}}},
     {3, {{{3, 0}, {0, -1}, {0, 1}}}},
     {4, {{{2, -1}, {0, -1}, {2, 1}, {0, 1}}}},
     {5, {{{2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}}},
     {6, {{{3, 0}, {2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}}}}};

class TRasterRun {
 public:
  TRasterRun(const core::TPhotoEngravingParams& p, const TRasterGeometry& g, const core::TReliefHeader& h)
      : p_(p), g_(g), columns_(h.Columns), rows_(h.Rows), rawMin_(h.RawMin), rawMax_(h.RawMax),
        stepX_(h.StepX), stepY_(h.StepY) {
    capacity_ = std::max<int32_t>(RasterBatchCapacity, kHeadRecords);
    batch_.resize(size_t(capacity_));
    sums_.assign(size_t(columns_), 0);
    holes_.assign(size_t(columns_), 0);
    lastSums_.assign(size_t(columns_), 0);
    lastHoles_.assign(size_t(columns_), 0);
    cells_.assign(size_t(kMostCells) + 1, -1.0f);
    if (IsDither(g_.pattern)) BuildToneCurve(*tone_, 1.8f * float(p_.DitherGradation));
  }

  TRasterStatus Run(int16_t output, relief::TReliefChannel& relief);
  // Plunges and cuts written (the head's records aside).
  int64_t Cuts() const { return cuts_; }

 private:
  // ---- Output -----------------------------------------------------------------
  void Add(uint8_t kind, float x, float y, float z) {
    batch_[size_t(count_++)] = TPathRecord{kind, x, y, z};
    cuts_ += kind == 10 || kind == 12;
  }
  // Writes the batch out when fewer than `room` records fit behind it.
  void MakeRoom(int room) {
    if (count_ >= capacity_ - room) Flush();
  }
  void Flush() {
    if (count_ == 0 || failed_) {
      count_ = 0;
      return;
    }
    // A channel moves at most a page per call.
    for (int32_t at = 0; at < count_ && !failed_; at += core::kPageRecords) {
      const uint16_t n = uint16_t(std::min<int32_t>(count_ - at, core::kPageRecords));
      uint16_t written = 0;
      if (!core::WriteRecordsFrom(output_, batch_.data() + at, n, written) || written != n) failed_ = true;
    }
    count_ = 0;
  }
  void WriteHead();
  void WriteMove(float x, float y) {
    MakeRoom(1);
    Add(11, g_.pattern == 4 ? x - half_ : x, y, 0.0f);
  }
  void WriteDot(float x, float y) {
    MakeRoom(2);
    Add(11, x, y, 0.0f);
    Add(10, x, y, 0.0f);
  }
  void WritePoint(float v, float y, float x);
  void PlaceDither(int n, float x, float y);
  void PlaceCluster(int n, float x, float y);
  float ToneValue(float v) const;
  float Random() { return RasterRandomSource != nullptr ? RasterRandomSource() : ClockRandom(); }

  // ---- Bands -------------------------------------------------------------------
  // The sums of a band's rows by column.
  struct TBand {
    const int64_t* sums;
    const int32_t* holes;
    int32_t rows;
  };
  void AddRow(const int16_t* row);
  void CloseBand(float y, int32_t n);
  void ProcessBand(const TBand& band, float y);
  void ProcessBandDiffusion(const TBand& band, float y);
  void CloseCell(int32_t k, int64_t sum, int64_t valid, float xb, float y);
  void EmitCell(int32_t k, float y);
  void DrawCellMarker(float x, float y, int a) const;

  const core::TPhotoEngravingParams& p_;
  const TRasterGeometry g_;
  const int32_t columns_, rows_;
  const int32_t rawMin_, rawMax_;
  const float stepX_, stepY_;
  int32_t capacity_ = 0, count_ = 0;
  int64_t cuts_ = 0;
  int16_t output_ = 0;
  bool failed_ = false;
  std::vector<TPathRecord> batch_;
  std::vector<int64_t> sums_;   // raw values of each column over the band's rows (holes left out)
  std::vector<int32_t> holes_;  // cells without data of each column in the band
  std::vector<int64_t> lastSums_;   // the last band that held rows, kept for the bands
  std::vector<int32_t> lastHoles_;  // between its rows and the next ones
  int32_t lastRows_ = 0;
  std::vector<float> cells_;    // value of each closed cell; -1 no point
  std::unique_ptr<drawing::TProfileTable> tone_ = std::make_unique<drawing::TProfileTable>();
  bool leftToRight_ = true;
  float half_ = 0.0f;  // +s left to right, -s right to left
  bool runStart_ = true;
  int rotation_ = 0;
};

// The deepest cut of the run: points of patterns 1-4 go to their own
// depths, at most a black cell's; every dot goes to the tool's depth.
float DeepestCut(const core::TPhotoEngravingParams& p, const TRasterGeometry& g) {
  return g.pattern >= 1 && g.pattern <= 4 ? g.s * g.c : float(p.MaxDepth);
}

void TRasterRun::WriteHead() {
  const float s = g_.s, c = g_.c;
  Add(1, 0.0f, 0.0f, 0.0f);
  Add(5, float(columns_) * stepX_, float(rows_) * stepY_, s * c);
  Add(6, 1.0f, 0.0f, 0.0f);
  Add(7, 1.0f, 0.0f, 0.0f);
  Add(150, 2.0f, p_.TipWidth, p_.ToolAngle);
  TPathRecord colour{151, 0.0f, 0.0f, 0.0f};
  std::memcpy(&colour.z, &kColourDarkBlue, 4);
  batch_[size_t(count_++)] = colour;
  // The tool's name in two records: a short string at the start of each payload.
  uint8_t payload[13] = {152};
  payload[1] = uint8_t(std::strlen(kToolName));
  std::memcpy(payload + 2, kToolName, payload[1]);
  std::memcpy(&batch_[size_t(count_++)], payload, 13);
  const std::string pitch = ui::FloatText(8, 3, g_.r);
  std::memset(payload, 0, sizeof payload);
  payload[0] = 153;
  payload[1] = uint8_t(std::min<size_t>(pitch.size(), 11));
  std::memcpy(payload + 2, pitch.data(), payload[1]);
  std::memcpy(&batch_[size_t(count_++)], payload, 13);
  Add(154, 0.0f, 0.0f, 0.0f);
  Add(155, 0.0f, 0.0f, 5.0f);
  Add(156, 5.0f, DeepestCut(p_, g_), p_.RetractHeight);
  Add(157, 30000.0f, 0.0f, 1.0f);
}

float TRasterRun::ToneValue(float v) const {
  const float u = std::min(v / g_.s, 1.0f);
  const int i = std::clamp(int(std::nearbyint(u * 9999.0f)), 0, drawing::kProfileHeights - 1);
  float t = tone_->heights[size_t(i)];
  if (p_.Invert != 0) t = 1.0f - t;
  return t - float(p_.DitherBrightness);
}

void TRasterRun::PlaceDither(int n, float x, float y) {
  float sx = 1.0f, sy = 1.0f;
  switch (rotation_) {
    case 0: sx = 1.0f, sy = 1.0f, rotation_ = 1; break;
    case 1: sx = -1.0f, sy = 1.0f, rotation_ = 2; break;
    case 2: sx = 1.0f, sy = -1.0f, rotation_ = 3; break;
    default: sx = -1.0f, sy = -1.0f, rotation_ = 0; break;
  }
  const std::array<float, 2>* list = kDither3.data();
  int size = 9;
  if (g_.pattern == 9) list = kDither4.data(), size = 16;
  if (g_.pattern == 10) list = kDither5.data(), size = 25;
  const float sigma = p_.DitherScatter, A = g_.A, B = g_.B;
  for (int k = 0; k < std::min(n, size); ++k) {
    const float r1 = Random();
    const float r2 = Random();
    const float u = list[k][0], w = list[k][1];
    WriteDot(x + (2.0f * sigma * r1 + u * sx - sigma) * A, y + (2.0f * sigma * r2 + w * sy - sigma) * B);
  }
}

void TRasterRun::PlaceCluster(int n, float x, float y) {
  if (n <= 0) return;
  const int way = leftToRight_ ? 0 : 1;
  const TClusterDots& d = g_.pattern == 5 ? kCluster5[way][std::min(n, 3) - 1] : kCluster6[way][std::min(n, 6) - 1];
  for (int k = 0; k < d.count; ++k) {
    const int u = d.dots[size_t(k)][0], w = d.dots[size_t(k)][1];
    WriteDot(u == 0 ? x : x + float(u) * g_.A, w == 0 ? y : y + float(w) * g_.B);
  }
}

void TRasterRun::WritePoint(float v, float y, float x) {
  const float s = g_.s;
  switch (g_.pattern) {
    case 1:
      MakeRoom(3);
      Add(11, x, y, 0.0f);
      Add(12, x, y, v);
      break;
    case 2: {
      MakeRoom(3);
      const float t = v * g_.c, rise = -p_.RetractHeight;
      Add(12, leftToRight_ ? x - t : x + t, y, rise);
      Add(12, x, y, v);
      Add(12, leftToRight_ ? x + t : x - t, y, rise);
      break;
    }
    case 3:
      MakeRoom(3);
      Add(12, x, y, v);
      break;
    case 4:
      MakeRoom(3);
      Add(12, x, y, v);
      Add(12, x + half_, y, v);
      break;
    case 5: PlaceCluster(int(std::nearbyint(std::min(v / s * 3.0f, 1.0e6f))), x, y); break;
    case 6: PlaceCluster(int(std::nearbyint(std::min(v / s * 6.0f, 1.0e6f))), x, y); break;
    case 8: PlaceDither(int(std::nearbyint(std::clamp(ToneValue(v) * 9.0f, -1.0e6f, 1.0e6f))), x, y); break;
    case 9: PlaceDither(int(std::nearbyint(std::clamp(ToneValue(v) * 16.0f, -1.0e6f, 1.0e6f))), x, y); break;
    case 10: PlaceDither(int(std::nearbyint(std::clamp(ToneValue(v) * 25.0f, -1.0e6f, 1.0e6f))), x, y); break;
    default: break;
  }
}

void TRasterRun::DrawCellMarker(float x, float y, int a) const {
  if (!(x > ui::ViewOriginX && y > ui::ViewOriginY && x < ui::ViewEndX && y < ui::ViewEndY)) return;
  const int sx = int(std::nearbyint((x - ui::ViewOriginX) * ui::ViewScaleX)) + core::ViewWindow.left;
  const int sy = core::ViewWindow.bottom - int(std::nearbyint((y - ui::ViewOriginY) * ui::ViewScaleY));
  const int h = std::clamp(a, 0, 2000);
  if (h == 0) core::DrawLine(int16_t(sx), int16_t(sy), int16_t(sx + 1), int16_t(sy));
  else core::DrawRectOutline(int16_t(sx - h), int16_t(sy - h), int16_t(sx + h), int16_t(sy + h));
}

void TRasterRun::AddRow(const int16_t* row) {
  const bool clip = IsCluster(g_.pattern);
  const int32_t clipAbove = rawMax_ - p_.WhiteClip;
  int64_t* sums = sums_.data();
  for (int32_t k = 0; k < columns_; ++k) {
    int32_t v = row[k];
    if (v == core::kReliefHoleRaw) {
      ++holes_[size_t(k)];
      continue;
    }
    if (clip && v > clipAbove) v = rawMax_;
    sums[k] += v;
  }
}

void TRasterRun::CloseCell(int32_t k, int64_t sum, int64_t valid, float xb, float y) {
  float value = -1.0f;
  if (valid > 0) {
    const float mean = float(sum) / float(valid);
    // Darkness within the relief's own range: a picture whose darkest grey
    // is not black still cuts its darkest cells the full depth (measured
    // from 0, a light picture of greys 110-209 gave no point at all).
    const float d = (1.0f - (mean - float(rawMin_)) / float(rawMax_ - rawMin_)) * g_.s;
    if (d >= kLeastDepth) {
      const float s = g_.s;
      const int pattern = g_.pattern;
      const int marker = int(std::nearbyint(std::min(d * ui::ViewScaleX, 1.0e6f)));
      if (pattern >= 1 && pattern <= 4) {
        value = d * g_.c;
        DrawCellMarker(xb - s, y, marker);
      } else if (pattern == 5 || pattern == 6 || IsDither(pattern)) {
        value = d;
        const float parts = pattern == 5 ? 3.0f : pattern == 6 ? 6.0f : 16.0f;
        if (std::nearbyint(std::min(d / s * parts, 1.0e6f)) > 0.0f) DrawCellMarker(xb - s, y, marker);
      }
    }
  }
  cells_[size_t(k)] = value;
}

void TRasterRun::EmitCell(int32_t k, float y) {
  const float v = cells_[size_t(k)];
  if (v <= 0.0f) {
    runStart_ = true;
    return;
  }
  const float x = float(k) * g_.r + g_.s;
  if (runStart_) {
    runStart_ = false;
    WriteMove(x, y);
  }
  WritePoint(v, y, x);
}

void TRasterRun::ProcessBand(const TBand& band, float y) {
  const int32_t n = band.rows;
  if (n <= 0) return;
  core::SetDrawMode(13, 13);
  const float r = g_.r;
  float xb = r;
  int64_t sum = 0, valid = 0;
  int32_t closed = 0, taken = 0;
  for (int32_t i = 0; i < columns_; ++i) {
    const float x = float(i) * stepX_;
    while (x > xb && closed < kMostCells) {
      // A cell no column falls in (picture pixels coarser than the pitch)
      // takes the column before it, the nearest: the raster keeps its pitch.
      if (taken == 0 && i > 0) sum = band.sums[i - 1], valid = n - band.holes[i - 1];
      CloseCell(closed++, sum, valid, xb, y);
      xb += r;
      sum = valid = 0;
      taken = 0;
    }
    sum += band.sums[i];
    valid += n - band.holes[i];
    ++taken;
  }
  rotation_ = 0;
  if (closed < 2) return;
  runStart_ = true;
  if (leftToRight_) {
    half_ = g_.s;
    for (int32_t k = 0; k < closed && !failed_; ++k) EmitCell(k, y);
  } else {
    half_ = -g_.s;
    for (int32_t k = closed - 1; k >= 0 && !failed_; --k) EmitCell(k, y);
  }
  leftToRight_ = !leftToRight_;
}

void TRasterRun::ProcessBandDiffusion(const TBand& band, float y) {
  const int32_t n = band.rows;
  if (n > 0) {
    core::SetDrawMode(13, 13);
    const int64_t threshold = 2 * int64_t(rawMax_) * n;
    int64_t acc = 0;
    const int32_t step = leftToRight_ ? 1 : -1;
    int32_t i = leftToRight_ ? 0 : columns_ - 1;
    const int32_t end = leftToRight_ ? columns_ : (columns_ > 1 ? 0 : -1);
    // A dot empties the accumulator and the same column is taken again; the
    // accumulator must be above 0 as well, or a relief whose heights lie
    // below 0 would place dots at one column for ever.
    while (i != end && !failed_) {
      if (acc > threshold && acc > 0) {
        WriteDot(float(i) * stepX_, y);
        DrawCellMarker(float(i) * stepX_, y, 1);
        acc = 0;
      } else {
        acc += int64_t(rawMax_) * (n - band.holes[i]) - band.sums[i];
        i += step;
      }
    }
  }
  leftToRight_ = !leftToRight_;
}

void TRasterRun::CloseBand(float y, int32_t n) {
  // A band no relief row falls in (rows coarser than the pitch) takes the
  // last band's rows, the nearest above it: the raster keeps its pitch.
  if (n > 0) {
    sums_.swap(lastSums_);
    holes_.swap(lastHoles_);
    lastRows_ = n;
  }
  const TBand band{lastSums_.data(), lastHoles_.data(), lastRows_};
  if (g_.pattern == 7) ProcessBandDiffusion(band, y);
  else ProcessBand(band, y);
  if (n == 0) return;
  std::fill(sums_.begin(), sums_.end(), 0);
  std::fill(holes_.begin(), holes_.end(), 0);
}

TRasterStatus TRasterRun::Run(int16_t output, relief::TReliefChannel& relief) {
  output_ = output;
  WriteHead();
  const float r = g_.r, s = g_.s, top = float(rows_) * stepY_;
  std::vector<int16_t> row(static_cast<size_t>(columns_));
  ui::ProgressStart(rows_);
  float bandEnd = r;
  int32_t rowsInBand = 0, rowsRead = 0;
  bool cancelled = false;
  for (;;) {
    if (float(rowsRead) * stepY_ > bandEnd) {
      CloseBand(top - (bandEnd - s), rowsInBand);
      bandEnd += r;
      rowsInBand = 0;
    } else {
      if (rowsRead >= rows_ || !relief.ReadCells(rowsRead, columns_, 0, columns_, row.data())) break;
      ++rowsRead;
      ui::ProgressStepPlain(rowsRead);
      ++rowsInBand;
      AddRow(row.data());
    }
    if (failed_) break;
    if (ui::CheckEscCancel()) {
      cancelled = true;
      break;
    }
  }
  Flush();
  if (failed_) return TRasterStatus::Failed;
  return cancelled ? TRasterStatus::Cancelled : TRasterStatus::Complete;
}

}  // namespace

void ClearToolPathLayers() {
  for (int16_t n = 0; n < kToolPathLayers; ++n) core::CreateEmptyFile(drawing::ToolPathLayerFileName(n));
}

void BuildToneCurve(drawing::TProfileTable& table, float g) {
  using core::TPathRecord2D;
  TPathRecord2D p0{10, 0.0f, 0.0f}, p1{}, p2{}, p3{10, 1.0f, 1.0f};
  if (g >= 0.0f) {
    p1 = {10, g, 0.0f};
    p2 = {10, 1.0f - g, 1.0f};
  } else {
    p1 = {10, 0.0f, -g};
    p2 = {10, 1.0f, 1.0f + g};
  }
  auto points = std::make_unique<drawing::TCurvePoints2D>();
  int32_t count = 0;
  drawing::FlattenCubicBezier2D(p0, p1, p2, p3, 20, *points, count);
  std::array<TPathRecord2D, 21> curve{};
  curve[0] = p0;
  for (int32_t i = 0; i < std::min<int32_t>(count, 20); ++i) curve[size_t(i) + 1] = (*points)[size_t(i)];
  drawing::BuildProfileTable(curve.data(), std::min<int32_t>(count, 20) + 1, table, 1.0f, 1.0f);
}

TRasterStatus RasterCutGenerate(const std::string& outputName, const core::TPhotoEngravingParams& params,
                                int64_t* cuts) {
  TRasterGeometry g;
  if (!ComputeGeometry(params, g)) {
    core::ShowErrorText(kMsgBadToolValues);
    return TRasterStatus::Refused;
  }
  relief::TReliefChannel relief;
  core::TReliefHeader header{};
  if (!relief.Open(relief::ReliefWorkFileName(), core::kAccessRead) || !relief.ReadHeader(header)) {
    core::ShowErrorText(kMsgNoData);
    return TRasterStatus::Refused;
  }
  uint16_t message = 0;
  if (!CheckRelief(header, g, message)) {
    core::ShowErrorText(message);
    return TRasterStatus::Refused;
  }
  ClearToolPathLayers();
  int16_t output = 0;
  core::OpenChannel(outputName, core::kChannelPath, output, core::kAccessReadWrite);
  if (output == 0) return TRasterStatus::Failed;
  core::SeekChannelEnd(output);
  if (IsDither(g.pattern) && RasterRandomSource == nullptr)
    gClockRandom.seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  TRasterStatus status = TRasterStatus::Failed;
  {
    TRasterRun run(params, g, header);
    status = run.Run(output, relief);
    if (cuts != nullptr) *cuts = run.Cuts();
  }
  core::CloseChannel(output);
  return status;
}

float RasterCellPitch(const core::TPhotoEngravingParams& params) {
  TRasterGeometry g;
  return ComputeGeometry(params, g) ? g.r : 0.0f;
}

float RasterCutDepth(const core::TPhotoEngravingParams& params) {
  TRasterGeometry g;
  return ComputeGeometry(params, g) ? DeepestCut(params, g) : 0.0f;
}

void ResetRasterCutState() {
  RasterRandomSource = nullptr;
  RasterBatchCapacity = core::kPageRecords;
}

}  // namespace photo
