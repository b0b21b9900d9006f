// Arbitrary bytes as 13-byte and 9-byte path files through every path
// pass: grid rounding and the 3D filter, arc fitting in each form, contour
// order and joining, corner rounding, circles and Beziers, clipping,
// hatching (pieces and joined) and the profile table. NaN and huge
// coordinates, partial records and any record kinds must be taken without a
// fault, a hang or a read out of bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "drawing/arc_fitting.hpp"
#include "drawing/contour_joining.hpp"
#include "drawing/contour_order.hpp"
#include "drawing/curve_passes.hpp"
#include "drawing/hatching.hpp"
#include "drawing/path_clipping.hpp"
#include "drawing/path_finish.hpp"
#include "drawing/profile_table.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"

namespace {

// A spacing that lays some fifty lines over the points of a 2D file, so
// that any extent is hatched in a bounded time.
float SpacingFor(const uint8_t* data, size_t size) {
  float lo = INFINITY, hi = -INFINITY, left = INFINITY, right = -INFINITY;
  for (size_t i = 0; i + sizeof(core::TPathRecord2D) <= size; i += sizeof(core::TPathRecord2D)) {
    core::TPathRecord2D r;
    std::copy(data + i, data + i + sizeof r, reinterpret_cast<uint8_t*>(&r));
    if ((r.kind != 10 && r.kind != 12) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    const float x = r.x, y = r.y;  // packed fields: no references to them
    lo = std::min(lo, y), hi = std::max(hi, y), left = std::min(left, x), right = std::max(right, x);
  }
  const double extent = std::hypot(double(hi) - lo, double(right) - left) + 0.05;
  return std::isfinite(extent) ? float(extent / 50.0) : 1.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    // No message box is expected: one without an answer ends the run loudly.
    // The passes poll for Esc, and each poll moves the virtual clock on: a
    // script that waits long enough for every run.
    platform::SetHost(platform::CreateHeadlessBackend(64, 64, "wait 2000000000\n"));
    core::ResetParamsToDefaults();
    return fuzz_files::PrivateFolder("passes_fuzz");
  }();
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  const uint8_t choice = size > 0 ? data[0] : 0;
  const std::string in = folder + "in.tmp", work = folder + "work.tmp", out = folder + "out.tmp";
  const std::string in2D = folder + "in.V2R", out2D = folder + "out.V2R";
  fuzz_files::WriteFile(in, data, size);
  auto fresh = [&] { fuzz_files::WriteFile(work, data, size); };

  fresh(), drawing::SnapVectorFileToGrid(work, choice & 0x40, 0.001f);
  fresh(), drawing::ThinVectorFile3D(work, 0.1f);
  const int32_t flags = int32_t(0x80000000u) | (choice & (drawing::kArcModeMask | drawing::kArcFeedByRadius | 0x40));
  drawing::FitArcsInVectorFile(in, out, flags, 0.5f, 0.01f, 1000.0f);
  drawing::FitArcsInVectorFile(in, out, int32_t(0x80000000u) | 7, 0.5f, 0.5f, 1000.0f);
  fresh(), drawing::FinishToolPathFile(work, out, int32_t(0x80000001u), 0.3f, 0.01f, 1000.0f);
  fresh(), drawing::ReverseVectorFilePath(work);
  fresh(), drawing::ReverseContourDirections(work, -1);
  drawing::OrientContours(in, out, 1, 0, choice & 1);
  fresh(), drawing::JoinOpenContours(work);
  int32_t open = 0;
  drawing::JoinContoursPass(in, out, choice & 1, 0.05f, open, 0);
  drawing::SplitClosedAndOpenContours(in, out, folder + "open.tmp", 0);
  drawing::RoundVectorFileCorners(in, out, int16_t(int8_t(choice)) % 10, 0.5f);
  fresh(), drawing::RecogniseCirclesInVectorFile(work, 0.01f);
  fresh(), drawing::ArcsToBezierInVectorFile(work);
  drawing::ClipVectorFile(in, out, 0, -10, -10, 10, 10, 1, 1);
  fresh(), drawing::RemoveEmptyObjects(work);
  drawing::TextFileLineEnds(in);

  fuzz_files::WriteFile(in2D, data, size);
  drawing::THatchParams p{};
  p.spacing = SpacingFor(data, size);
  p.inset = p.spacing / 10;
  p.angle = float(choice % 7) * 0.5f;
  p.boxFromData = 1;
  p.connect = choice & 1;
  p.fixedDirection = (choice >> 1) & 1;
  uint8_t error = 0;
  drawing::HatchArea(in2D, out2D, -1, p, error);
  drawing::Expand2DRecordFile(out2D, out, false);

  auto heights = std::make_unique<drawing::TProfileHeights>();
  float length = 0, step = 0, end = 0;
  drawing::LoadProfileTable(in2D, *heights, length, step, end);
  fuzz_files::WriteFile(folder + "in.TMP", data, size);
  drawing::LoadProfileTable(folder + "in.TMP", *heights, length, step, end);

  for (int i = 1; i <= core::kChannelCount; ++i)
    if (core::ChannelKinds[i] != 0) std::abort();  // a channel left open
  core::ResetRecordChannelsState();
  return 0;
}
