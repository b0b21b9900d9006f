#include "photo/cut_checks.hpp"

#include <algorithm>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/relief_header.hpp"
#include "drawing/tool_table.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/info_lines.hpp"

namespace photo {

namespace {

constexpr uint16_t kMsgFlatPicture = 2359;
constexpr int16_t kMsgTooSmallForRaster = 4742;
constexpr int16_t kMsgTooShallow = 6040, kMsgLeastDepth = 6041;
constexpr int16_t kMsgDepthLabel = 2722, kMsgDotDepth = 2906;  // the fields of a raster's deepest cut

std::string Text(int16_t n) { return core::LanguageText(n, -39); }

// "Label [mm]: value", the label as the dialog shows it.
std::string DepthField(int16_t label, float depth) {
  std::string text = Text(label);
  if (!text.empty() && text.back() == ':') text.pop_back();
  if (text.find("[mm]") == std::string::npos) text += " [mm]";
  return text + ": " + ui::FloatText(0, 4, depth);
}

// The message of a raster without a point: a picture smaller than two
// cells across or one band high names its size, any other one is flat.
std::string EmptyRasterMessage(const core::TPhotoEngravingParams& p) {
  core::TReliefHeader h;
  relief::ReadReliefWorkHeader(h);
  const float pitch = RasterCellPitch(p);
  const float width = float(std::max(h.Columns - 1, 0)) * float(h.StepX);
  const float height = float(std::max(h.Rows - 1, 0)) * float(h.StepY);
  // The generator closes a cell or band only beyond its whole pitch.
  const bool noCells = !(width > 2.0f * pitch) || !(float(h.Rows) * float(h.StepY) > pitch);
  if (!noCells) return Text(kMsgFlatPicture);
  return Text(kMsgTooSmallForRaster) + " " + ui::FloatText(0, 2, width) + " x " + ui::FloatText(0, 2, height) + " mm";
}

}  // namespace

bool RefuseShallowDepth(float depth, int16_t fieldLabel) {
  if (depth >= drawing::kLeastCuttingDepth) return false;
  core::ShowErrorBox(Text(kMsgTooShallow) + "\r\n" + DepthField(fieldLabel, depth) + "\r\n" + Text(kMsgLeastDepth));
  return true;
}

bool RefuseFlatRelief() {
  if (relief::ReliefHasTones(relief::ReliefWorkFileName())) return false;
  core::ShowErrorText(kMsgFlatPicture);
  return true;
}

bool RefuseShallowRaster(const core::TPhotoEngravingParams& p) {
  // Dots go to the engraving depth, the points of patterns 1-4 to the depth
  // their panel shows.
  const int16_t depthField = p.RasterPattern >= 1 && p.RasterPattern <= 4 ? kMsgDepthLabel : kMsgDotDepth;
  return RasterCellPitch(p) > 0.0f && RefuseShallowDepth(RasterCutDepth(p), depthField);
}

TRasterStatus RasterForCommand(const std::string& outputName, const core::TPhotoEngravingParams& p) {
  if (RefuseShallowRaster(p) || RefuseFlatRelief()) return TRasterStatus::Refused;
  int64_t cuts = 0;
  const TRasterStatus status = RasterCutGenerate(outputName, p, &cuts);
  if (status != TRasterStatus::Complete || cuts > 0) return status;
  core::CreateEmptyFile(outputName);
  core::ShowErrorBox(EmptyRasterMessage(p));
  return TRasterStatus::Empty;
}

}  // namespace photo
