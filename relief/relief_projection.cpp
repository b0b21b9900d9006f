#include "relief/relief_projection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/height_palette.hpp"
#include "core/param_store.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_rows.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/progress_bar.hpp"
#include "ui/projection_pad.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace relief {

double SurfaceLeastQuadPixels = kSurfaceLeastQuadPixels;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr double kRowStepPixels = 6.0;  // drawn rows and columns lie about this far apart
constexpr int kSettingsBlock = 5;
constexpr size_t kTiltByte = 87, kRotationByte = 91, kLayoutByte = 115, kDisplayModeByte = 120, kKindByte = 125;
constexpr int16_t kCompactLayout = 1;
constexpr uint8_t kPadOk = 2, kPadCancel = 3, kPadOkWide = 92, kPadZoom = 99;

// A cell's place in the image: the relief turned about its centre by the
// rotation, then tilted (Y = y' cos tilt + h sin tilt), in view pixels.
struct TProjector {
  double cosA = 1, sinA = 0, cosT = 1, sinT = 0, cx = 0, cy = 0, stepX = 1, stepY = 1, zScale = 0;
  double originX = 0, originY = 0, scaleX = 1, scaleY = 1;
  int32_t rows = 0, imageHeight = 0;

  TProjector(const core::TReliefHeader& h, TProjectionAngles a)
      : cosA(std::cos(a.rotation * kDegree)), sinA(std::sin(a.rotation * kDegree)),
        cosT(std::cos(a.tilt * kDegree)), sinT(std::sin(a.tilt * kDegree)),
        cx((h.Columns - 1) * double(h.StepX) / 2), cy((h.Rows - 1) * double(h.StepY) / 2), stepX(h.StepX),
        stepY(h.StepY), zScale(h.ZScale), originX(ui::ViewOriginX), originY(ui::ViewOriginY),
        scaleX(ui::ViewScaleX), scaleY(ui::ViewScaleY), rows(h.Rows) {}

  // Plane point (x, y) at height z (mm) to world (X, Y) of the view.
  void World(double x, double y, double z, double& wx, double& wy) const {
    const double dx = x - cx, dy = y - cy;
    wx = cx + dx * cosA - dy * sinA;
    wy = (cy + dx * sinA + dy * cosA) * cosT + z * sinT;
  }
  // Cell (column k, row i) of raw value v, in pixels (rounded as the screen is).
  void Pixel(int32_t k, int32_t i, int32_t v, double& px, double& py) const {
    double wx, wy;
    World(k * stepX, (rows - i) * stepY, v * zScale, wx, wy);
    px = std::nearbyint((wx - originX) * scaleX);
    py = imageHeight - std::nearbyint((wy - originY) * scaleY);
  }
};

// One projected row: the pixel of every cell and its raw value.
struct TProjectedRow {
  std::vector<int16_t> raw;
  std::vector<double> x, y;
  explicit TProjectedRow(int32_t columns) : raw(size_t(columns)), x(size_t(columns)), y(size_t(columns)) {}
  void Project(const TProjector& p, int32_t i, int16_t floor) {
    for (size_t k = 0; k < raw.size(); ++k) {
      // A hole has no height: it lies on the relief's floor rather than far below it.
      if (raw[k] == core::kReliefHoleRaw) raw[k] = floor;
      p.Pixel(int32_t(k), i, raw[k], x[k], y[k]);
    }
  }
};

// ---- Drawing into the image --------------------------------------------------------

void PutPixel(TProjectionImage& im, double x, double y, uint8_t value) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  im.pixels[size_t(y) * size_t(im.width) + size_t(x)] = value;
}

// Clips the segment to the image (Liang-Barsky) before it is stepped, so a
// zoomed view never steps through millions of pixels outside it.
bool ClipToImage(const TProjectionImage& im, double& x0, double& y0, double& x1, double& y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, im.width - 1 - x0, y0, im.height - 1 - y0};
  for (int e = 0; e < 4; ++e) {
    if (p[e] == 0) {
      if (q[e] < 0) return false;
      continue;
    }
    const double t = q[e] / p[e];
    if (p[e] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x0, ay = y0;
  x0 = ax + t0 * dx, y0 = ay + t0 * dy, x1 = ax + t1 * dx, y1 = ay + t1 * dy;
  return true;
}

// A straight line by digital differential steps along the longer axis.
void DrawLine(TProjectionImage& im, double x0, double y0, double x1, double y1, uint8_t value) {
  if (!ClipToImage(im, x0, y0, x1, y1)) return;
  x0 = std::nearbyint(x0), y0 = std::nearbyint(y0), x1 = std::nearbyint(x1), y1 = std::nearbyint(y1);
  const double dx = x1 - x0, dy = y1 - y0;
  const int32_t steps = int32_t(std::max(std::fabs(dx), std::fabs(dy)));
  const double sx = steps > 0 ? dx / steps : 0, sy = steps > 0 ? dy / steps : 0;
  double x = x0, y = y0;
  for (int32_t s = 0; s <= steps; ++s, x += sx, y += sy) PutPixel(im, std::nearbyint(x), std::nearbyint(y), value);
}

struct TCorner {
  double x, y, value;
};

// Rounded to the nearest whole number, halves away from 0: the fills round
// every pixel, and std::nearbyint is a library call on the baseline target.
inline int32_t RoundToInt(double v) { return int32_t(v + (v < 0 ? -0.5 : 0.5)); }

// The crossings of a polygon's edges with the pixel row y, taken 0.001 above
// or below the row where the row itself runs through a corner.
template <size_t N>
int RowCrossings(const std::array<TCorner, N>& c, double y, double (&xs)[N], double (&vs)[N]) {
  int n = 0;
  for (const double at : {y, y + 0.001, y - 0.001}) {
    n = 0;
    for (size_t e = 0; e < N; ++e) {
      const TCorner &a = c[e], &b = c[(e + 1) % N];
      if ((a.y <= at && at < b.y) || (b.y <= at && at < a.y)) {
        const double t = (at - a.y) / (b.y - a.y);
        xs[n] = a.x + t * (b.x - a.x), vs[n] = a.value + t * (b.value - a.value), ++n;
      }
    }
    if (n >= 2 && n % 2 == 0) break;
  }
  return n;
}

// Fills a polygon by scan lines, each span widened by 0.4 pixel on each side
// and clipped to the image; `shade` gives the pixel of a value.
template <size_t N, typename Shade>
void FillPolygon(TProjectionImage& im, const std::array<TCorner, N>& c, Shade shade) {
  double top = c[0].y, bottom = c[0].y;
  for (const TCorner& p : c) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  const double first = std::max(0.0, std::ceil(top)), last = std::min(double(im.height - 1), std::floor(bottom));
  for (double y = first; y <= last; ++y) {
    double xs[N], vs[N];
    const int n = RowCrossings(c, y, xs, vs);
    if (n < 2) continue;
    // Sort the few crossings by x, carrying their values.
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]), std::swap(vs[j - 1], vs[j]);
    uint8_t* row = im.pixels.data() + size_t(y) * size_t(im.width);
    for (int s = 0; s + 1 < n; s += 2) {
      const double left = xs[s] - 0.4, right = xs[s + 1] + 0.4;
      if (right < -0.5 || left > im.width - 0.5) continue;
      const int32_t from = std::max(0, RoundToInt(std::max(left, -1.0)));
      const int32_t to = std::min(im.width - 1, RoundToInt(std::min(right, double(im.width))));
      const double span = xs[s + 1] - xs[s];
      const double dv = span > 0 ? (vs[s + 1] - vs[s]) / span : 0;
      for (int32_t x = from; x <= to; ++x)
        row[size_t(x)] = shade(vs[s] + (std::clamp(double(x), xs[s], xs[s + 1]) - xs[s]) * dv);
    }
  }
}

// ---- The modes ---------------------------------------------------------------------

struct TRun {
  TReliefRowReader& reader;
  const TProjector& projector;
  TProjectionImage& image;
  int32_t first, last;
  int16_t floor;
};

// Row lines (sub-mode 1) and row points (2), rows about six pixels apart.
bool DrawRowLinesOrPoints(TRun& run, int sub, const core::THeightTable& colours) {
  const core::TReliefHeader& h = run.reader.Header();
  const double f = ProjectionRowStepFactor(float(std::acos(run.projector.cosT) / kDegree));
  const int32_t rs = std::max(1, int32_t(std::nearbyint(kRowStepPixels / (f * 2 * h.StepY * run.projector.scaleY))));
  TProjectedRow row(h.Columns);
  for (int32_t i = 0, n = 0; i < h.Rows; i += rs, ++n) {
    if (!run.reader.Row(i, row.raw.data())) break;
    ui::ProgressStep(i);
    if (i > run.first && i <= run.last) {
      row.Project(run.projector, i, run.floor);
      if (sub == 1) {
        for (size_t k = 1; k < row.raw.size(); ++k)
          DrawLine(run.image, row.x[k - 1], row.y[k - 1], row.x[k], row.y[k], kProjectionLine);
      } else {
        for (size_t k = 0; k < row.raw.size(); ++k)
          PutPixel(run.image, row.x[k], row.y[k], colours[size_t(std::clamp(row.raw[k] - h.RawMin, 0, 65535))]);
      }
    }
    if (n % 4 == 3 && ui::CheckEscCancel()) return false;  // Esc is asked every fourth row
  }
  return true;
}

// The hidden-line surface (sub-mode 3): strips of quads from the far side
// forwards, each quad filled and then outlined, so nearer quads paint over
// farther ones. With a positive rotation the right end is nearer the
// viewer's side that is drawn last, so a row runs from there.
bool DrawHiddenLineQuads(TRun& run, float rotation) {
  const core::TReliefHeader& h = run.reader.Header();
  const double f = ProjectionRowStepFactor(float(std::acos(run.projector.cosT) / kDegree));
  const int32_t rs = std::max(1, int32_t(std::nearbyint(kRowStepPixels / (f * h.StepY * run.projector.scaleY))));
  const int32_t cs = std::max(1, int32_t(std::nearbyint(kRowStepPixels / (h.StepX * run.projector.scaleX))));
  TProjectedRow previous(h.Columns), current(h.Columns);
  bool havePrevious = false;
  const auto face = [](double) { return kProjectionFace; };
  for (int32_t i = 0, n = 0; i < h.Rows; i += rs, ++n) {
    if (!run.reader.Row(i, current.raw.data())) break;
    ui::ProgressStep(i);
    current.Project(run.projector, i, run.floor);
    if (havePrevious && i > run.first && i <= run.last) {
      const int32_t last = h.Columns - 1 - cs;
      for (int32_t j = 0; j <= last; ++j) {
        const size_t k = size_t(rotation > 0 ? last - j : j), m = k + size_t(cs);
        const std::array<TCorner, 4> q{TCorner{previous.x[k], previous.y[k], 0}, TCorner{previous.x[m], previous.y[m], 0},
                                       TCorner{current.x[m], current.y[m], 0}, TCorner{current.x[k], current.y[k], 0}};
        FillPolygon(run.image, q, face);
        for (int e = 0; e < 4; ++e)
          DrawLine(run.image, q[size_t(e)].x, q[size_t(e)].y, q[size_t(e + 1) % 4].x, q[size_t(e + 1) % 4].y,
                   kProjectionLine);
        j += cs - 1;
      }
    }
    std::swap(previous, current);
    havePrevious = true;
    if (n % 4 == 3 && ui::CheckEscCancel()) return false;  // Esc is asked every fourth row
  }
  return true;
}

// Every how many cells a surface strip takes along one direction, where
// the cells project smaller than a pixel (a big relief at a screen's size):
// drawn quads at least about a pixel and a half across, sampled at most
// kMostSurfaceStep cells apart; pixels per cell `perCell`.
constexpr int32_t kMostSurfaceStep = 6;
int32_t SurfaceStep(double perCell) {
  if (!(perCell > 0.0) || !(SurfaceLeastQuadPixels > 0.0)) return 1;
  return std::clamp(int32_t(SurfaceLeastQuadPixels / perCell), 1, kMostSurfaceStep);
}

// The sampled indices 0, step, 2 step, ... and always the last one.
std::vector<int32_t> SampledIndices(int32_t count, int32_t step) {
  std::vector<int32_t> at;
  for (int32_t k = 0; k < count; k += step) at.push_back(k);
  if (!at.empty() && at.back() != count - 1) at.push_back(count - 1);
  return at;
}

// The coloured surface: each pair of neighbouring rows forms a strip of
// quads, a run of columns flat in both rows merged into one quad; each quad
// is cut into two triangles filled with the colour of the height
// interpolated along its edges and spans. Cells that project smaller than
// a pixel are sampled (rows and columns SurfaceStep apart, the last ones
// always): the picture stays the same at the screen's resolution, and a
// big relief draws within a rotate button's repeat.
bool DrawSurface(TRun& run, const core::THeightTable& colours) {
  const core::TReliefHeader& h = run.reader.Header();
  const int32_t low = h.RawMin;
  const auto shade = [&](double v) { return colours[size_t(std::clamp(RoundToInt(v) - low, 0, 65535))]; };
  const TProjector& p = run.projector;
  const double alongRow = h.StepX * std::hypot(p.cosA * p.scaleX, p.sinA * p.cosT * p.scaleY);
  const double alongColumn = h.StepY * std::hypot(p.sinA * p.scaleX, p.cosA * p.cosT * p.scaleY);
  const std::vector<int32_t> columns = SampledIndices(h.Columns, SurfaceStep(alongRow));
  const std::vector<int32_t> rows = SampledIndices(h.Rows, SurfaceStep(alongColumn));
  const int32_t n = int32_t(columns.size());
  std::vector<int16_t> cells(size_t(h.Columns));
  TProjectedRow previous(n), current(n);
  int32_t previousRow = -1;
  for (const int32_t i : rows) {
    if (!run.reader.Row(i, cells.data())) break;
    ui::ProgressStep(i);
    if (ui::CheckEscCancel()) return false;
    for (int32_t c = 0; c < n; ++c) {
      int16_t v = cells[size_t(columns[size_t(c)])];
      // A hole has no height: it lies on the relief's floor rather than far below it.
      if (v == core::kReliefHoleRaw) v = run.floor;
      current.raw[size_t(c)] = v;
      p.Pixel(columns[size_t(c)], i, v, current.x[size_t(c)], current.y[size_t(c)]);
    }
    // The strip between two drawn rows belongs to the rows it spans: drawn
    // when any of them lies in the range asked for.
    if (previousRow >= 0 && i - 1 >= run.first && previousRow <= run.last) {
      for (int32_t k = 0; k + 1 < n;) {
        int32_t m = k + 1;
        const int16_t a = previous.raw[size_t(k)], b = current.raw[size_t(k)];
        if (previous.raw[size_t(m)] == a && current.raw[size_t(m)] == b)
          while (m + 1 < n && previous.raw[size_t(m + 1)] == a && current.raw[size_t(m + 1)] == b) ++m;
        const TCorner p0{previous.x[size_t(k)], previous.y[size_t(k)], double(a)};
        const TCorner p1{previous.x[size_t(m)], previous.y[size_t(m)], double(previous.raw[size_t(m)])};
        const TCorner c1{current.x[size_t(m)], current.y[size_t(m)], double(current.raw[size_t(m)])};
        const TCorner c0{current.x[size_t(k)], current.y[size_t(k)], double(b)};
        FillPolygon(run.image, std::array<TCorner, 3>{p0, p1, c1}, shade);
        FillPolygon(run.image, std::array<TCorner, 3>{p0, c1, c0}, shade);
        k = m;
      }
    }
    std::swap(previous, current);
    previousRow = i;
  }
  return true;
}

template <typename T>
T BlockValue(const uint8_t* b, size_t at) {
  T v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}

TProjectionAngles StoredAngles() {
  std::array<uint8_t, core::kParamBlockSizes[kSettingsBlock]> b{};
  core::ReadParamBlock(kSettingsBlock, b.data(), int(b.size()));
  const float r = BlockValue<float>(b.data(), kRotationByte), t = BlockValue<float>(b.data(), kTiltByte);
  // A stored angle that is not a number would spoil every picture.
  return {std::isfinite(r) ? std::clamp(r, -89.99f, 89.99f) : 0.0f, std::isfinite(t) ? std::clamp(t, 0.0f, 89.99f) : 0.0f};
}

}  // namespace

void TProjectionImage::Reset(int32_t w, int32_t h) {
  width = std::max(0, w), height = std::max(0, h);
  pixels.assign(size_t(width) * size_t(height), kProjectionBackground);
}

float ProjectionRowStepFactor(float tiltDegrees) {
  switch (int32_t(std::nearbyint(10 * std::cos(tiltDegrees * kDegree)))) {
    case 2: case 3: return 0.7f;
    case 4: case 5: return 0.8f;
    case 6: case 7: return 0.9f;
    case 8: case 9: return 0.95f;
    case 10: return 1.0f;
    default: return 0.6f;
  }
}

bool RenderReliefProjection(const std::string& reliefName, int16_t mode, TProjectionAngles angles, int32_t firstRow,
                            int32_t lastRow, TProjectionImage& image) {
  if (mode < kProjectionHiddenLines || mode > kProjectionSurface || image.width <= 0 || image.height <= 0) return false;
  TReliefRowReader reader;
  if (!reader.Open(reliefName, THeadRule::Repair, true)) return false;
  const core::TReliefHeader& h = reader.Header();
  if (h.Rows < 1 || h.Columns < 1) return false;
  TProjector projector(h, angles);
  projector.imageHeight = image.height;
  auto colours = std::make_unique<core::THeightTable>();
  core::BuildHeightPaletteTable(h.RawMax, h.RawMin, *colours);
  TRun run{reader, projector, image, firstRow, lastRow, h.RawMin};
  ui::ProgressStart(h.Rows);
  bool done = false;
  if (mode == kProjectionSurface) done = DrawSurface(run, *colours);
  else if (mode == kProjectionHiddenLines) done = DrawHiddenLineQuads(run, angles.rotation);
  else done = DrawRowLinesOrPoints(run, mode == kProjectionRowLines ? 1 : 2, *colours);
  ui::ProgressEnd();
  return done;
}

void FitProjectionToView(const core::TReliefHeader& h, TProjectionAngles angles) {
  const TProjector p(h, angles);
  const double xs[2] = {0, (h.Columns - 1) * double(h.StepX)}, ys[2] = {double(h.StepY), h.Rows * double(h.StepY)};
  const double zs[2] = {h.RawMin * double(h.ZScale), h.RawMax * double(h.ZScale)};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (double x : xs)
    for (double y : ys)
      for (double z : zs) {
        double wx, wy;
        p.World(x, y, z, wx, wy);
        x0 = std::min(x0, wx), x1 = std::max(x1, wx), y0 = std::min(y0, wy), y1 = std::max(y1, wy);
      }
  // The shorter side grows equally on both sides to the view's proportions.
  const core::TScreenRect& v = core::ViewWindow;
  const double aspect = std::max(1, v.right - v.left) / double(std::max(1, v.bottom - v.top));
  const double w = x1 - x0, hgt = y1 - y0;
  if (w < hgt * aspect) {
    const double grow = (hgt * aspect - w) / 2;
    x0 -= grow, x1 += grow;
  } else {
    const double grow = (w / aspect - hgt) / 2;
    y0 -= grow, y1 += grow;
  }
  core::TBox2D rect{};
  rect.min = core::TPathRecord2D{1, float(x0), float(y0)};
  rect.max = core::TPathRecord2D{5, float(x1), float(y1)};
  ui::FitViewToRect(rect);
}

void ProjectionRowRange(const core::TReliefHeader& h, TProjectionAngles angles, int32_t& first, int32_t& last) {
  const double hmax = std::max(h.RawMax * double(h.ZScale), 0.0), hmin = std::min(h.RawMin * double(h.ZScale), 0.0);
  const double cosT = std::max(std::cos(angles.tilt * kDegree), 1e-6), sinT = std::sin(angles.tilt * kDegree);
  const double top = (ui::ViewEndY - hmin) / cosT;
  const double bottom = (ui::ViewOriginY - hmin - (hmax - hmin) * sinT) / cosT;
  // The corners turned back by the rotation about the relief's centre.
  const double cx = (h.Columns - 1) * double(h.StepX) / 2, cy = (h.Rows - 1) * double(h.StepY) / 2;
  const double cosA = std::cos(-angles.rotation * kDegree), sinA = std::sin(-angles.rotation * kDegree);
  double lo = 1e300, hi = -1e300;
  for (double x : {double(ui::ViewOriginX), double(ui::ViewEndX)})
    for (double y : {top, bottom}) {
      const double ty = cy + (x - cx) * sinA + (y - cy) * cosA;
      lo = std::min(lo, ty), hi = std::max(hi, ty);
    }
  const double step = h.StepY > 0 ? h.StepY : 1.0;
  const auto row = [&](double y) {
    const double r = h.Rows - std::nearbyint(y / step);
    return int32_t(std::clamp(r, 0.0, double(std::max(0, h.Rows - 1))));
  };
  first = row(hi), last = row(lo);
}

void ShowProjectionImage(const TProjectionImage& image) {
  const size_t stride = (size_t(image.width) + 3) & ~size_t(3);
  std::vector<uint8_t> line(4 + stride, 0);
  line[0] = uint8_t(image.width), line[1] = uint8_t(image.width >> 8), line[2] = 1;
  const core::TScreenRect& v = core::ViewWindow;
  for (int32_t r = 0; r < image.height; ++r) {
    std::memcpy(line.data() + 4, image.pixels.data() + size_t(r) * size_t(image.width), size_t(image.width));
    core::DrawIndexedImage(int16_t(v.left + 2), int16_t(v.top + 2 + r), line.data(), line.size());
  }
}

bool DrawReliefProjection(bool fit, int16_t mode) {
  if (mode < kProjectionHiddenLines || mode > kProjectionSurface) return false;
  const std::string name = ReliefWorkFileName();
  TReliefRowReader reader;
  if (!reader.Open(name, THeadRule::Repair, true)) return false;
  const core::TReliefHeader h = reader.Header();
  reader.Close();
  const TProjectionAngles angles = StoredAngles();
  int32_t first = -1, last = h.Rows - 1;
  if (fit) {
    FitProjectionToView(h, angles);
  } else {
    core::TBox2D rect{};
    bool ok = false;
    ui::PickRectangle(rect, ok);
    if (!ok) return false;
    ui::FitViewToRect(rect);
    ProjectionRowRange(h, angles, first, last);
  }
  ui::ViewIsSet = 2;
  const core::TScreenRect& v = core::ViewWindow;
  TProjectionImage image;
  image.Reset(v.right - v.left - 4, v.bottom - v.top - 4);
  RenderReliefProjection(name, mode, angles, first, last, image);
  ShowProjectionImage(image);
  return true;
}

namespace {

using TBlock5 = std::array<uint8_t, core::kParamBlockSizes[kSettingsBlock]>;

TBlock5 ReadBlock5() {
  TBlock5 b{};
  core::ReadParamBlock(kSettingsBlock, b.data(), int(b.size()));
  return b;
}

}  // namespace

void RunReliefProjectionView() {
  if (!RequireReliefData()) return;
  TBlock5 b = ReadBlock5();
  const int16_t compact = kCompactLayout;
  std::memcpy(b.data() + kLayoutByte, &compact, sizeof compact);
  int16_t kind = BlockValue<int16_t>(b.data(), kKindByte);
  if (kind < kProjectionHiddenLines || kind > kProjectionSurface) kind = kProjectionHiddenLines;
  core::WriteParamBlock(kSettingsBlock, b.data(), int(b.size()));
  ui::WaitMouseRelease();
  bool drawn = false;
  for (uint8_t result = 0; result != kPadOk && result != kPadCancel && result != kPadOkWide && result != kPadZoom;) {
    TProjectionAngles a = StoredAngles();
    uint8_t displayMode = b[kDisplayModeByte];
    ui::RunProjectionViewPad(a.rotation, a.tilt, kind, displayMode, result);
    if (result == kPadCancel) break;
    b = ReadBlock5();
    std::memcpy(b.data() + kKindByte, &kind, sizeof kind);  // the kind chosen is the next view's kind
    core::WriteParamBlock(kSettingsBlock, b.data(), int(b.size()));
    if (result == kPadZoom) {
      if (BlockValue<int16_t>(b.data(), kLayoutByte) == kCompactLayout || !drawn) DrawReliefProjection(true, kind);
      DrawReliefProjection(false, kind);
    } else {
      DrawReliefProjection(true, kind);
    }
    drawn = true;
  }
}

}  // namespace relief
