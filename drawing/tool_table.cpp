#include "drawing/tool_table.hpp"

#include <algorithm>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "drawing/layers.hpp"

namespace drawing {
namespace {

constexpr int16_t kTextNoDepth = 1031, kTextNoWidth = 1032, kTextNoFeed = 1033, kTextNoNumber = 1034;
constexpr int16_t kTextLeastDepth = 6041;

void Warn(int16_t text) { core::ShowWarning(core::LanguageText(text, -39)); }

}  // namespace

std::unique_ptr<core::TToolTable> ReadToolTable() {
  auto table = std::make_unique<core::TToolTable>();
  core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  return table;
}

void WriteToolTable(const core::TToolTable& table) {
  core::WriteParamBlock(core::kToolTableBlock, table.data(), int(sizeof(core::TToolTable)));
}

void CopyToolFromTable(core::TToolRecord& tool, int16_t index) {
  if (index < 0 || index >= core::kToolTableEntries) {
    core::InitToolRecord(tool, core::ToolLayerColor(index));
    return;
  }
  tool = (*ReadToolTable())[size_t(index)];
}

void ActiveLayerTool(core::TToolRecord& tool) { CopyToolFromTable(tool, ActiveLayer); }

bool IsBlankTool(const core::TToolRecord& tool) {
  // Fields copied out of the packed record before they are compared.
  const float depth = tool.EngravingDepth, retract = tool.RetractHeight, tip = tool.TipWidth;
  const float cone = tool.ConeAngle, corner = tool.CornerRadius, radius = tool.CuttingRadius;
  const float feedXY = tool.FeedXY, feedZ = tool.FeedZ, speed = tool.SpindleSpeed, life = tool.ToolLife;
  const float step = tool.StepDepth, value2 = tool.StepValue2, value3 = tool.StepValue3;
  const int16_t number = tool.ToolNumber;
  return tool.Name.length == 0 && depth == 0.0f && retract == 0.5f && tip == 0.0f && cone == 0.0f &&
         corner == 0.0f && radius == 2.0f && feedXY == 2.0f && feedZ == 1.0f && speed == 0.0f && life == 0.0f &&
         number == 0 && step == 0.0f && value2 == 0.0f && value3 == 0.0f;
}

bool AnyToolDefined(int16_t lastIndex) {
  const auto table = ReadToolTable();
  const int last = std::min<int>(lastIndex, core::kToolTableEntries - 1);
  for (int n = 0; n <= last; ++n)
    if (!IsBlankTool((*table)[size_t(n)])) return true;
  return false;
}

uint8_t ToolValueFlags(const core::TToolRecord& tool, uint8_t checks) {
  const float depth = tool.EngravingDepth, tip = tool.TipWidth, corner = tool.CornerRadius;
  const float feedXY = tool.FeedXY, feedZ = tool.FeedZ;
  uint8_t failed = 0;
  // Written as "not at least" so that a NaN fails as well.
  if ((checks & kToolNeedsDepth) && !(depth >= kLeastCuttingDepth)) failed |= kToolNeedsDepth;
  if ((checks & kToolNeedsWidth) && !(tip > 0.0f) && !(corner > 0.0f)) failed |= kToolNeedsWidth;
  if ((checks & kToolNeedsFeedXY) && !(feedXY > 0.0f)) failed |= kToolNeedsFeedXY;
  if ((checks & kToolNeedsFeedZ) && !(feedZ > 0.0f)) failed |= kToolNeedsFeedZ;
  if ((checks & kToolNeedsNumber) && tool.ToolNumber == 0) failed |= kToolNeedsNumber;
  return failed;
}

bool ToolIsComplete(const core::TToolRecord& tool) { return ToolValueFlags(tool, kToolAllChecks) == 0; }

bool CheckToolValues(const core::TToolRecord& tool, uint8_t checks) {
  const uint8_t failed = ToolValueFlags(tool, checks);
  if (failed == 0) return true;
  if (failed & kToolNeedsDepth)
    core::ShowWarning(core::LanguageText(kTextNoDepth, -39) + "\r\n" + core::LanguageText(kTextLeastDepth, -39));
  else if (failed & kToolNeedsWidth) Warn(kTextNoWidth);
  else if (failed & (kToolNeedsFeedXY | kToolNeedsFeedZ)) Warn(kTextNoFeed);
  else Warn(kTextNoNumber);
  return false;
}

}  // namespace drawing
