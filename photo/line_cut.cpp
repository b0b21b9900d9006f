#include "photo/line_cut.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/checked_files.hpp"
#include "core/app_shell.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "drawing/path_clipping.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/profile_table.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/work_view.hpp"
#include "photo/cut_checks.hpp"
#include "photo/hatch_patterns.hpp"
#include "photo/line_cut_dialogs.hpp"
#include "photo/raster_cut.hpp"
#include "photo/relief_depth_sampling.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/tool_offset.hpp"

namespace photo {

namespace {

constexpr uint16_t kMsgNoData = 42;
constexpr int16_t kMsgDepthLabel = 2722;  // the dialog's depth: the relief's depth range
constexpr int16_t kMsgConeTooSteep = 3948;
constexpr int16_t kMsgBadToolIndex = 5160;
constexpr uint8_t kModeReliefView = 7;
constexpr uint8_t kToolChecks = 30;
constexpr float kLeastConeAngle = 5.0f;
constexpr float kLeastPreviewDepth = 20.0f;
constexpr float kLeastGradation = 0.02f;
constexpr uint8_t kOffsetFullWindow = 2;
constexpr uint8_t kMirrorHeights = 3;
constexpr int kGeneralBlock = 0, kGeneralBlockBytes = 93, kToleranceAt = 89;
constexpr int kViewBlock = 5, kViewBlockBytes = 86, kSpiralStepAt = 82;

TLineCutStatus gLastStatus = TLineCutStatus::Refused;

std::string WorkFile(const char* name) { return drawing::WorkFilePath(name); }

// A failure of a step that left its reason in FileErrorState: 1 is a
// confirmed Esc, anything else an error.
TLineCutStatus StoppedBy() { return core::FileErrorState == 1 ? TLineCutStatus::Cancelled : TLineCutStatus::Failed; }

void InsideBox(const core::TBox3D& box, float sx, float sy, THatchArea& a) {
  a = {box.min.x + 0.8f * sx, box.min.y + 0.8f * sy, box.max.x - 0.8f * sx, box.max.y - 0.8f * sy};
}

void OutsideBox(const core::TBox3D& box, float sx, float sy, THatchArea& a) {
  a = {box.min.x - 2.0f * sx, box.min.y - 2.0f * sy, box.max.x + 2.0f * sx, box.max.y + 2.0f * sy};
}

// The pattern file cut to the area and copied back over itself.
bool ClipPattern(const THatchArea& a) {
  const std::string pattern = WorkFile(kHatchPatternFile), clipped = WorkFile(kHatchClipFile);
  core::IoErrorCode = 0;
  drawing::ClipVectorFile(pattern, clipped, 0, a.x0, a.y0, a.x1, a.y1, 0.0f, 0.0f);
  if (core::IoErrorCode != 0) return false;
  drawing::DuplicateVectorFile(clipped, pattern);
  return core::IoErrorCode == 0;
}

void BuiltInTool(core::TToolRecord& t) {
  t.Name.Set("");
  t.EngravingDepth = 0.0f;
  t.RetractHeight = 1.0f;
  t.TipWidth = 0.001f;
  t.ConeAngle = 45.0f;
  t.CornerRadius = 0.0f;
  t.CuttingRadius = 2.0f;
  t.FeedXY = 2.0f;
  t.FeedZ = 1.0f;
  t.SpindleSpeed = 20000.0f;
  t.ToolLife = 0.0f;
  t.ToolNumber = 1;
  t.ColorNumber = 7;
  t.StepDepth = 0.0f;
  t.StepValue2 = 0.0f;
  t.StepValue3 = 0.0f;
}

// The depth the relief's heights span, as the passes cut it (the extents
// of the head are widened to at least 0.005 mm for the view).
float ReliefDepthRange(const core::TReliefHeader& h) {
  if (core::HasFloatRows(h)) return h.ZMax - h.ZMin;
  return float(int32_t(h.RawMax) - int32_t(h.RawMin)) * h.ZScale;
}

// An error stop: layer file 0 emptied, so that neither its old content nor
// the tool records of this run are taken for a result.
void EmptyOutput(const std::string& output) {
  const int16_t state = core::FileErrorState;
  core::CreateEmptyFile(output);
  core::FileErrorState = state;
}

}  // namespace

char LinePatternCode(int16_t pattern) {
  static constexpr char kCodes[] = {'b', 'y', 'B', 'Y', 't', 'k', 'L', 'P', 'O', 'C'};
  return pattern >= 0 && pattern <= 9 ? kCodes[pattern] : 'b';
}

bool LoadLineCutTool(core::TToolRecord& tool, int16_t index) {
  if (index >= 0 && index < core::kToolTableEntries) {
    drawing::CopyToolFromTable(tool, index);
    return true;
  }
  BuiltInTool(tool);
  if (index == kLineCutBuiltInTool) return true;
  core::ShowWarning(core::LanguageText(kMsgBadToolIndex, -39) + " " + std::to_string(index));
  return false;
}

bool CheckLineCutTool(const core::TToolRecord& tool) {
  if (!drawing::CheckToolValues(tool, kToolChecks)) return false;
  const float cone = tool.ConeAngle;
  if (!(cone >= kLeastConeAngle)) {
    core::ShowWarning(core::LanguageText(kMsgConeTooSteep, -39));
    return false;
  }
  return true;
}

float LineSpacingOfTool(const core::TToolRecord& tool, float percent, float depth) {
  core::TToolRecord copy = tool;
  copy.EngravingDepth = depth;
  return drawing::ToolCutWidth(copy) * percent / 100.0f;
}

float SpiralAngleStep() {
  std::array<uint8_t, kViewBlockBytes> b{};
  core::ReadParamBlock(kViewBlock, b.data(), int(b.size()));
  return core::BlockValue<float>(b, kSpiralStepAt) * 3.14159265358979f / 180.0f;
}

float PathTolerance() {
  std::array<uint8_t, kGeneralBlockBytes> b{};
  core::ReadParamBlock(kGeneralBlock, b.data(), int(b.size()));
  return core::BlockValue<float>(b, kToleranceAt);
}

void ConvertBoxToDepthRange(core::TBox3D& box, uint8_t zOriginMode) {
  const float lo = box.min.z, hi = box.max.z;
  if (zOriginMode == 1) {
    box.min.z = -hi;
    box.max.z = -lo;
  } else {
    box.max.z = hi - lo;
    box.min.z = 0.0f;
  }
}

float GradedDepth(float depth, float largestDepth, const float* curve) {
  const float k = std::nearbyint(depth / largestDepth * float(drawing::kProfileHeights - 1));
  // A depth above the largest or below 0 (or no number) takes the end of
  // the curve it lies beyond.
  const int32_t i = k >= float(drawing::kProfileHeights - 1) ? drawing::kProfileHeights - 1 : k > 0.0f ? int32_t(k) : 0;
  return curve[i] * largestDepth;
}

bool ApplyDepthGradation(const std::string& fileName, float largestDepth, float gradation) {
  if (!(std::fabs(gradation) >= kLeastGradation) || !(largestDepth > 0.0f)) return true;
  auto table = std::make_unique<drawing::TProfileTable>();
  BuildToneCurve(*table, 1.8f * gradation);
  std::vector<core::TPathRecord> records;
  if (!drawing::LoadPathRecords(fileName, records)) return false;
  for (core::TPathRecord& r : records)
    if (r.kind == 12) r.z = GradedDepth(r.z, largestDepth, table->heights);
  return drawing::SavePathRecords(fileName, records);
}

bool GenerateHatchPattern(char code, const core::TBox3D& box, const core::TReliefHeader& header, float spacing,
                          float hatchAngle) {
  const std::string out = WorkFile(kHatchPatternFile);
  const float sx = header.StepX, sy = header.StepY;
  THatchArea relief{box.min.x, box.min.y, box.max.x, box.max.y}, inner, outer;
  InsideBox(box, sx, sy, inner);
  OutsideBox(box, sx, sy, outer);
  switch (code) {
    case 'B':
    case 'Y': return HatchParallelLines(out, code, outer, sx, sy, spacing, hatchAngle) && ClipPattern(inner);
    case 't': return ConcentricRectangles(out, inner, spacing);
    case 'k': return ConcentricCircles(out, inner, spacing);
    case 'L': return EllipticSpiral(out, inner, spacing, SpiralAngleStep());
    case 'P': return RadialRays(out, inner, spacing);
    case 'O': return RadialFan(out, outer, spacing) && ClipPattern(inner);
    case 'C': return RoundedRectSpiral(out, inner, spacing);
    case 'y': return HatchParallelLines(out, 'y', relief, sx, sy, spacing, hatchAngle);
    default: return HatchParallelLines(out, 'b', relief, sx, sy, spacing, hatchAngle);
  }
}

namespace {

// The pipeline after the relief's head: pattern, depths (by `sample`, into
// the sampled path file, with the largest depth), tone curve, passes.
template <typename Sample>
TLineCutStatus LineCutSteps(const core::TReliefHeader& header, const std::string& outputFile, char code,
                            const core::TToolRecord& tool, float spacingPercent, int32_t passCount, float hatchAngle,
                            uint8_t firstPass, float tolerance, float gradation, float& previewDepth,
                            const Sample& sample) {
  core::TBox3D box;
  relief::ReliefHeaderExtents(header, box);
  previewDepth = box.max.z - box.min.z;
  const float spacing = LineSpacingOfTool(tool, spacingPercent, previewDepth);
  if (!GenerateHatchPattern(code, box, header, spacing, hatchAngle)) {
    if (core::FileErrorState <= 0) core::FileErrorState = 1;
    return TLineCutStatus::Failed;
  }
  const std::string sampled = WorkFile(kSampledPathFile);
  float largest = 0.0f;
  if (!sample(WorkFile(kHatchPatternFile), sampled, largest)) return StoppedBy();
  if (!ApplyDepthGradation(sampled, largest, gradation)) {
    core::FileErrorState = 1011;
    return TLineCutStatus::Failed;
  }
  ConvertBoxToDepthRange(box, LineCutZOriginMode);
  if (!WriteDepthPasses(sampled, outputFile, box, passCount, firstPass, tolerance)) return StoppedBy();
  return core::FileErrorState > 0 ? StoppedBy() : TLineCutStatus::Complete;
}

// The head a relief file written from this head would give its readers:
// the row table is not written, and ReadReliefFileHeader checks the rest.
core::TReliefHeader HeadAsRead(const core::TReliefHeader& head) {
  core::TReliefHeader h = head;
  h.RowTable = 0;
  relief::CheckReliefHeader(h);
  return h;
}

// The offset relief as a load of its written file would give it to the
// sampler: the row table not written, unusable steps as 0.
void HeadAsLoaded(relief::TReliefGrid& grid) {
  grid.header.RowTable = 0;
  core::ClearUnusableReliefSteps(grid.header);
}

// The pipeline on the offset relief held in memory, as BuildLineCutPath
// runs it on the file the offset would have written.
TLineCutStatus BuildLineCutPathFromGrid(const relief::TReliefGrid& grid, const std::string& outputFile, char code,
                                        const core::TToolRecord& tool, float spacingPercent, int32_t passCount,
                                        float hatchAngle, uint8_t firstPass, float tolerance, float gradation,
                                        float& previewDepth) {
  if (core::FileErrorState > 0) return TLineCutStatus::Failed;
  const core::TReliefHeader header = HeadAsRead(grid.header);
  return LineCutSteps(header, outputFile, code, tool, spacingPercent, passCount, hatchAngle, firstPass, tolerance,
                      gradation, previewDepth,
                      [&](const std::string& pattern, const std::string& sampled, float& largest) {
                        return SampleReliefGridAlongPath(pattern, sampled, grid, tolerance, largest, header.StepX,
                                                         0.0f);
                      });
}

}  // namespace

TLineCutStatus BuildLineCutPath(const std::string& reliefFile, const std::string& outputFile, char code,
                                const core::TToolRecord& tool, float spacingPercent, int32_t passCount,
                                float hatchAngle, uint8_t firstPass, float tolerance, float gradation,
                                float& previewDepth) {
  if (core::FileErrorState > 0) return TLineCutStatus::Failed;
  core::TReliefHeader header;
  relief::ReadReliefFileHeader(reliefFile, header);
  return LineCutSteps(header, outputFile, code, tool, spacingPercent, passCount, hatchAngle, firstPass, tolerance,
                      gradation, previewDepth,
                      [&](const std::string& pattern, const std::string& sampled, float& largest) {
                        return SampleReliefAlongPath(pattern, sampled, reliefFile, tolerance, largest, header.StepX,
                                                     0.0f, header);
                      });
}

TLineCutStatus ExecuteLineCut(float& previewDepth) {
  previewDepth = kLeastPreviewDepth;
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  core::TToolRecord tool{};
  core::InitToolRecord(tool, 7);
  if (!LoadLineCutTool(tool, p.ToolIndex) || !CheckLineCutTool(tool)) return TLineCutStatus::Refused;
  // A depth per pass that cannot divide the range is refused before
  // anything is written.
  if (DepthPassCount(0.0f, p.DepthPerPass) <= 0) return TLineCutStatus::Refused;
  // A picture of one grey has no depths to follow: said as the point
  // raster says it, not as a missing relief. The passes go as deep as the
  // relief's depth range, which the dialog shows as its depth.
  if (RefuseFlatRelief()) return TLineCutStatus::Refused;
  core::TReliefHeader head{};
  relief::ReadReliefFileHeader(relief::ReliefFilePath(relief::ReliefWorkName), head);
  if (RefuseShallowDepth(ReliefDepthRange(head), kMsgDepthLabel)) return TLineCutStatus::Refused;
  core::FileErrorState = 0;

  // The offset reads a mirrored scratch copy when the picture is inverted;
  // the work file and its undo copy stay as they are. The offset relief is
  // held in memory for the sampler: written out, its 8 MB (at 2000 x 2000)
  // would only be read back by it and deleted.
  const std::string work = relief::ReliefFilePath(relief::ReliefWorkName);
  const std::string inverted = WorkFile(kInvertedReliefFile), offsetFile = WorkFile(kOffsetReliefFile);
  std::string source = work;
  bool mirrored = true;
  if (p.Invert != 0) {
    mirrored = relief::MirrorReliefFile(work, inverted, kMirrorHeights);
    source = inverted;
  }
  relief::TReliefGrid offset;
  uint8_t offsetCode = 1;
  if (mirrored) {
    relief::OffsetReliefFileIntoGrid(source, offset, kOffsetFullWindow, tool.TipWidth, 0.0f, tool.CornerRadius,
                                     tool.CuttingRadius);
    offsetCode = relief::ReliefToolOffsetResultCode();
    HeadAsLoaded(offset);
  }
  if (p.Invert != 0) core::DeleteFileIfExists2(inverted);
  core::DeleteFileIfExists2(offsetFile);  // a scratch relief of that name left by a stopped run
  // An offset that did not come about (a relief too large for the memory,
  // one that cannot be read, a cancel) has written nothing: the last result
  // stays as it was.
  if (offsetCode != 0) {
    relief::FreeReliefGrid(offset);
    core::FileErrorState = 1011;
    relief::ShowReliefToolOffsetError(offsetCode);
    return TLineCutStatus::Failed;
  }
  core::FileErrorState = 0;

  LineCutZOriginMode = core::ReliefZOffsetMode;
  const std::string output = drawing::ToolPathLayerFileName(0);
  core::WriteToolRecordsFile(tool, 0, output);

  TLineCutStatus status = TLineCutStatus::Failed;
  bool noMemory = false;
  core::TBox3D offsetRange;
  relief::ScaledReliefHeaderExtents(HeadAsRead(offset.header), offsetRange, true);
  const int32_t passes = DepthPassCount(offsetRange.max.z - offsetRange.min.z, p.DepthPerPass);
  try {
    status = BuildLineCutPathFromGrid(offset, output, LinePatternCode(p.HatchPattern), tool, p.LineSpacingPercent,
                                      passes, p.HatchAngle, 1, PathTolerance(), p.DitherGradation, previewDepth);
  } catch (const std::bad_alloc&) {  // the pattern or its depths beyond the memory: a failed run
    noMemory = true;
    core::FileErrorState = 1011;
  }
  relief::FreeReliefGrid(offset);
  if (status == TLineCutStatus::Failed) EmptyOutput(output);
  if (noMemory) relief::ShowReliefToolOffsetError(relief::kOffsetNoMemory);
  return status;
}

bool LineCutRun(float& previewDepth, int16_t /*mode*/) {
  previewDepth = kLeastPreviewDepth;
  gLastStatus = TLineCutStatus::Refused;
  if (!relief::ReliefFileHasData(relief::ReliefWorkName)) {
    core::ShowErrorText(kMsgNoData);
    return false;
  }
  drawing::RedrawView("", core::WorkAreaBox, kModeReliefView);
  if (LineCutDialog() != kLineCutAccepted) return false;
  gLastStatus = ExecuteLineCut(previewDepth);
  if (previewDepth < kLeastPreviewDepth) previewDepth = kLeastPreviewDepth;
  // After Esc the passes written so far are the user's result, as a run
  // that ended; refusals and failures are none.
  return gLastStatus == TLineCutStatus::Complete || gLastStatus == TLineCutStatus::Cancelled;
}

TLineCutStatus LastLineCutStatus() { return gLastStatus; }

void ResetLineCutState() { gLastStatus = TLineCutStatus::Refused; }

}  // namespace photo
