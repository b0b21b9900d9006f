#include "relief/tool_offset.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "relief/offset_dilation.hpp"
#include "relief/picture_relief.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kNeverWins = 65535;  // an entry so large that o - k never beats a cell
constexpr int32_t kMostPasses = 4;
constexpr double kPassSplitSteps = 15.0;  // a ball pass of about this many steps of radius
constexpr int32_t kKernelEscRows = 256;   // building a large kernel asks for Esc this often
constexpr int16_t kMissingFile = 1102;
constexpr int16_t kBlockFailure = 1011;
constexpr uint8_t kResultFileKind = 255;
constexpr uint16_t kReadErrorText = 28, kInvalidDataText = 58;

double Radians(double degrees) { return degrees * (kPi / 180.0); }

bool Usable(float v) { return std::isfinite(v) && v >= 0; }

// Steps and z scale must be positive numbers: the kernel divides by them.
bool HeadUsable(const core::TReliefHeader& h) {
  const auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  return positive(h.StepX) && positive(h.StepY) && positive(h.ZScale) && h.Rows >= 1 && h.Columns >= 1;
}

// trunc(2 reach / step), made odd; a kernel wider than twice the relief
// reaches nothing more, so it stops at 2 count + 1.
int32_t KernelSize(double reach, float step, int32_t count) {
  const double n = std::trunc(2.0 * reach / double(step));
  if (!(n < 2.0 * count)) return 2 * count + 1;
  const int32_t m = int32_t(n);
  return m % 2 == 0 ? m + 1 : m;
}

double KernelDistance(const core::TReliefHeader& h, int32_t a, int32_t b) {
  const double y = double(a) * double(h.StepY), x = double(b) * double(h.StepX);
  return std::sqrt(y * y + x * x);
}

// Cancels on a confirmed Esc: FileErrorState 1.
bool Cancelled(bool interactive) {
  if (!interactive || !ui::CheckEscCancel()) return false;
  core::FileErrorState = 1;
  return true;
}

// Every entry of the window: rows and columns of the kernel out to the reach.
bool AddFullWindow(TDilationSet& set, const TCutterShape& cutter, const TToolOffsetPlan& plan,
                   const core::TReliefHeader& h, bool interactive) {
  for (int32_t a = 0; a <= plan.HalfY(); ++a) {
    if (KernelDistance(h, a, 0) > plan.reach) break;
    for (int32_t b = 0; b <= plan.HalfX(); ++b) {
      const int32_t k = ToolKernelEntry(cutter, plan.reach, h, a, b);
      if (k == kKernelUnreachable && KernelDistance(h, a, b) > plan.reach) break;
      set.Add(a, b, k);
    }
    if (a % kKernelEscRows == kKernelEscRows - 1 && Cancelled(interactive)) return false;
  }
  return true;
}

// The rays: s steps along the longer half size, the offsets along both axes
// scaled by single-precision ratios and rounded; code 1 adds the diagonals.
void AddRays(TDilationSet& set, const TCutterShape& cutter, const TToolOffsetPlan& plan,
             const core::TReliefHeader& h, bool diagonals) {
  const int32_t hx = plan.HalfX(), hy = plan.HalfY();
  const int32_t s = plan.nx < plan.ny ? hy : hx;
  if (s == 0) return;
  const float ratioY = float(hy) / float(s), ratioX = float(hx) / float(s);
  for (int32_t m = 1; m <= s; ++m) {
    const auto ro = int32_t(std::nearbyint(double(m) * double(ratioY)));
    const auto co = int32_t(std::nearbyint(double(m) * double(ratioX)));
    set.Add(ro, 0, ToolKernelEntry(cutter, plan.reach, h, ro, 0));
    set.Add(0, co, ToolKernelEntry(cutter, plan.reach, h, 0, co));
    if (diagonals) set.Add(ro, co, ToolKernelEntry(cutter, plan.reach, h, ro, co));
  }
}

// The axis column (the column pass) or the axis row (the row pass) of the kernel.
void AddAxis(TDilationSet& set, const TCutterShape& cutter, const TToolOffsetPlan& plan,
             const core::TReliefHeader& h, bool columnPass) {
  const int32_t half = columnPass ? plan.HalfY() : plan.HalfX();
  for (int32_t m = 1; m <= half; ++m) {
    const int32_t a = columnPass ? m : 0, b = columnPass ? 0 : m;
    set.Add(a, b, ToolKernelEntry(cutter, plan.reach, h, a, b));
  }
}

// The progress bar and Esc of a run: one step per row of a pass.
struct TRunProgress {
  bool interactive = false;
  int32_t base = 0;  // steps done before the current dilation
  int32_t scale = 1, per = 1;  // a dilation's rows count scale / per steps each

  TDilationRowDone RowDone() const {
    if (!interactive) return {};
    return [this](int32_t rows) {
      ui::ProgressStep(base + int32_t(int64_t(rows) * scale / per));
      return !Cancelled(true);
    };
  }
};

bool Dilate(const TRawCells& from, TRawCells& to, const core::TReliefHeader& h,
            const TDilationSet& set, const TRunProgress& progress) {
  switch (DilateInt16Grid(from.data(), to.data(), h.Rows, h.Columns, set, progress.RowDone())) {
    case TDilationResult::Done: return true;
    case TDilationResult::NoMemory: core::FileErrorState = kGridNoMemory; return false;
    default: return false;
  }
}

// The column pass, then the row pass over its result, both in place.
bool RunSeparable(TReliefGrid& grid, const TCutterShape& cutter, const TToolOffsetPlan& plan, bool interactive) {
  const core::TReliefHeader& h = grid.header;
  TDilationSet columns, rows;
  AddAxis(columns, cutter, plan, h, true);
  AddAxis(rows, cutter, plan, h, false);
  columns.Finish(), rows.Finish();
  TRunProgress progress{interactive, 0, h.Columns, h.Rows};
  if (interactive) ui::ProgressStart(int32_t(h.Rows) + h.Columns);
  if (!Dilate(grid.raw, grid.raw, h, columns, progress)) return false;
  progress = {interactive, h.Columns, 1, 1};
  return Dilate(grid.raw, grid.raw, h, rows, progress);
}

// The passes of a window or ray scan, each over the result of the one before.
bool RunPasses(TReliefGrid& grid, uint8_t code, const TCutterShape& cutter, const TToolOffsetPlan& plan,
               bool interactive) {
  const core::TReliefHeader& h = grid.header;
  TDilationSet set;
  if (code <= kOffsetAllRays) {
    AddRays(set, cutter, plan, h, code == kOffsetAllRays);
  } else if (!AddFullWindow(set, cutter, plan, h, interactive)) {
    return false;
  }
  set.Finish();
  if (interactive) ui::ProgressStart(plan.passes * int32_t(h.Rows));
  for (int32_t pass = 0; pass < plan.passes; ++pass) {
    const TRunProgress progress{interactive, pass * int32_t(h.Rows), 1, 1};
    if (!Dilate(grid.raw, grid.raw, h, set, progress)) return false;
  }
  return true;
}

}  // namespace

bool CutterShapeValid(const TCutterShape& c) {
  return Usable(c.FrS) && Usable(c.FWi) && Usable(c.FrK) && Usable(c.SnR) && c.FWi < 90.0f;
}

double ReliefHeightRange(const core::TReliefHeader& h) {
  const double range = (double(h.RawMax) - double(h.RawMin)) * double(h.ZScale);
  return range > 0 ? range : 0.0;
}

double ToolReachRadius(const TCutterShape& cutter, double heightRange) {
  const double c = cutter.FrS, r = cutter.FrK, snr = cutter.SnR, H = heightRange;
  double a = Radians(90.0 - double(cutter.FWi));
  double zb = 0, reach = c;
  if (r > 0) {
    const double q = std::max(0.0, (snr - c) / r);
    if (q < 1) a = std::min(a, std::asin(q));
    zb = (1.0 - std::cos(a)) * r;
    // The rounding alone reaches above the relief: its circle at height H.
    if (zb > H) return std::min(c + std::sqrt(r * r - (r - H) * (r - H)), snr);
    reach = c + r * std::sin(a);
  }
  if (cutter.FWi > 0) reach += std::tan(Radians(cutter.FWi)) * (H - zb);
  return std::min(reach, snr);
}

double ToolProfileHeight(const TCutterShape& cutter, double reach, double d) {
  const double c = cutter.FrS, r = cutter.FrK;
  if (d <= c) return 0;
  if (d > reach) return -1;
  if (r > 0) {
    double a = Radians(90.0 - double(cutter.FWi));
    const double q = std::max(0.0, (reach - c) / r);
    if (q < 1) a = std::min(a, std::asin(q));
    if (d <= c + r * std::sin(a)) return r - std::sqrt(std::max(0.0, r * r - (d - c) * (d - c)));
    if (cutter.FWi == 0) return -1;  // a vertical flank: nothing beyond the rounding
    const double t = r + std::tan(a) * (d - c) - r / std::cos(a);
    return t < 0 ? -1 : t;
  }
  if (cutter.FWi == 0) return 0;
  return (d - c) / std::tan(Radians(cutter.FWi));
}

int32_t ToolKernelEntry(const TCutterShape& cutter, double reach, const core::TReliefHeader& h, int32_t a,
                        int32_t b) {
  const double t = ToolProfileHeight(cutter, reach, KernelDistance(h, a, b));
  if (t < 0) return kKernelUnreachable;
  const double v = t / double(h.ZScale);
  if (!(v < kNeverWins)) return kNeverWins;
  return int32_t(std::nearbyint(v));
}

TToolOffsetPlan PlanToolOffset(const core::TReliefHeader& h, uint8_t code, TOffsetEngine engine,
                               const TCutterShape& cutter) {
  TToolOffsetPlan plan;
  plan.passFrK = cutter.FrK;
  // A ball of radius R dilated n times with radius R / n covers the ball of
  // radius R, at a fraction of the kernel's area.
  if (engine == TOffsetEngine::Int16 && code <= kOffsetSeparable && cutter.FrS == 0 && cutter.FWi == 0) {
    const double n = std::nearbyint(double(cutter.FrK) / double(h.StepX) / kPassSplitSteps);
    plan.passes = n < 1 ? 1 : n > kMostPasses ? kMostPasses : int32_t(n);
    plan.passFrK = cutter.FrK / float(plan.passes);
  }
  TCutterShape pass = cutter;
  pass.FrK = plan.passFrK;
  plan.reach = ToolReachRadius(pass, ReliefHeightRange(h));
  plan.nx = KernelSize(plan.reach, h.StepX, h.Columns);
  plan.ny = KernelSize(plan.reach, h.StepY, h.Rows);
  return plan;
}

core::TReliefHeader ToolOffsetResultHeader(const core::TReliefHeader& source, const TCutterShape& cutter,
                                           double reach) {
  core::TReliefHeader h = source;
  h.FileKind = kResultFileKind;
  h.ZMin = float(h.RawMin) * h.ZScale;
  h.ZMax = float(h.RawMax) * h.ZScale;
  const auto number = [](double v) { return ui::FloatText(0, 2, float(v)); };
  core::SetReliefHeaderName(h, "WZ: FrS=" + number(cutter.FrS) + "mm FrK=" + number(cutter.FrK) + "mm FWi=" +
                                   number(cutter.FWi) + "\xB0 Snr=" + number(reach) + "mm");
  return h;
}

bool OffsetReliefGridInPlace(TReliefGrid& grid, uint8_t code, TOffsetEngine engine, const TCutterShape& cutter,
                             bool interactive) {
  core::FileErrorState = 0;
  const core::TReliefHeader h = grid.header;
  if (code > kOffsetSeparable || !CutterShapeValid(cutter) || !HeadUsable(h) || grid.IsFloat() ||
      grid.raw.size() != size_t(h.Rows) * h.Columns) {
    core::FileErrorState = kToolOffsetRefused;
    return false;
  }
  const TToolOffsetPlan plan = PlanToolOffset(h, code, engine, cutter);
  TCutterShape pass = cutter;
  pass.FrK = plan.passFrK;
  bool ok = false;
  try {
    const bool separable = engine == TOffsetEngine::Converting && code == kOffsetSeparable;
    ok = separable ? RunSeparable(grid, pass, plan, interactive) : RunPasses(grid, code, pass, plan, interactive);
  } catch (const std::bad_alloc&) {  // a kernel too large for the memory
    core::FileErrorState = kGridNoMemory;
  }
  if (ok) grid.header = ToolOffsetResultHeader(h, cutter, plan.reach);
  return ok;
}

bool OffsetReliefGridByToolShape(const TReliefGrid& source, TReliefGrid& target, uint8_t code, TOffsetEngine engine,
                                 const TCutterShape& cutter, bool interactive) {
  try {
    target = source;
  } catch (const std::bad_alloc&) {
    FreeReliefGrid(target);
    core::FileErrorState = kGridNoMemory;
    return false;
  }
  if (OffsetReliefGridInPlace(target, code, engine, cutter, interactive)) return true;
  FreeReliefGrid(target);
  return false;
}

bool OffsetReliefFileIntoGrid(const std::string& source, TReliefGrid& grid, uint8_t code, float FrS, float FWi,
                              float FrK, float SnR) {
  FreeReliefGrid(grid);
  core::FileErrorState = 0;
  const TCutterShape cutter{FrS, FWi, FrK, SnR};
  if (code > kOffsetSeparable || !CutterShapeValid(cutter)) {
    core::FileErrorState = kToolOffsetRefused;
    return false;
  }
  const bool floatRows = ReliefFileHasFloatRows(source);
  core::FileErrorState = 0;
  if (floatRows) {
    LoadFloatReliefAsInt16Grid(source, grid);
  } else {
    LoadInt16ReliefGrid(source, grid);
  }
  if (core::FileErrorState == 0 && grid.raw.empty()) core::FileErrorState = kMissingFile;
  const TOffsetEngine engine = floatRows ? TOffsetEngine::Converting : TOffsetEngine::Int16;
  if (core::FileErrorState != 0 || !OffsetReliefGridInPlace(grid, code, engine, cutter, true)) {
    FreeReliefGrid(grid);
    return false;
  }
  return true;
}

void OffsetReliefByToolShape(const std::string& source, const std::string& target, uint8_t code, float FrS,
                             float FWi, float FrK, float SnR) {
  TReliefGrid grid;
  // The sampler that follows loads the result at once: the cells stay kept.
  if (OffsetReliefFileIntoGrid(source, grid, code, FrS, FWi, FrK, SnR) && !SaveInt16ReliefRowsAndKeep(grid, target) &&
      core::FileErrorState == 0)
    core::FileErrorState = kBlockFailure;
}

uint8_t ReliefToolOffsetResultCode() {
  const int16_t state = core::FileErrorState;
  core::FileErrorState = 0;
  switch (state) {
    case 0: return 0;
    case kBlockFailure: return 1;
    case kToolOffsetRefused: return 3;
    case kGridNoMemory: return kOffsetNoMemory;
    default: return 4;
  }
}

void ShowReliefToolOffsetError(uint8_t code) {
  if (code == 1) core::ShowErrorText(kReadErrorText);
  if (code == 2 || code == 3) core::ShowErrorText(kInvalidDataText);
  if (code == kOffsetNoMemory) ShowPictureTooLargeForMemory();
}

}  // namespace relief
