#include "drawing/lg1_objects.hpp"

#include <algorithm>
#include <cstdint>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "drawing/vector_arrays.hpp"
#include "ui/input_forms.hpp"

namespace drawing {

namespace {

constexpr int kExportSettingsBlock = 21;
constexpr int kExportSettingsBytes = 560;
constexpr int kPenAnswerByte = 283;
constexpr int16_t kMsgRemovePenRecords = 2025, kMsgPenData = 2026;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kPenRecord = 128;

// The yes/no form; true for yes. Any exit but Esc keeps the answer.
bool AskStripPenRecords() {
  uint8_t block[kExportSettingsBytes];
  core::ReadParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  ui::TFormFields fields;
  ui::TFormField& f = fields[0];
  f.label = core::LanguageText(kMsgRemovePenRecords, -39);
  f.type = 'B';
  f.width = 5;
  f.value = block[kPenAnswerByte] != 0 ? 1.0f : 0.0f;
  f.minimum = 0.0f;
  f.maximum = 1.0f;
  ui::RunInputForm(core::LanguageText(kMsgPenData, -29), fields, 1);
  if (fields[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  block[kPenAnswerByte] = f.value >= 0.5f ? 1 : 0;
  core::WriteParamBlock(kExportSettingsBlock, block, kExportSettingsBytes);
  return block[kPenAnswerByte] != 0;
}

}  // namespace

void StripPenRecordsForLg1(const std::string& fileName) {
  if (!AskStripPenRecords()) return;
  TVectorArray arr;
  if (!LoadVectorArray(fileName, arr)) return;
  const auto end = std::remove_if(arr.items.begin(), arr.items.begin() + arr.count,
                                  [](const core::TPathRecord& r) { return r.kind == kPenRecord; });
  arr.count = int32_t(end - arr.items.begin());
  int32_t written = 0;
  SaveVectorArray(fileName, arr, written);
}

}  // namespace drawing
