#include "drawing/path_tools.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/language_texts.hpp"
#include "core/record_channels.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"

namespace drawing {
namespace {

constexpr int16_t kTextReadingTools = 554;
constexpr size_t kFieldBytes = 12;  // x, y and z behind the kind byte
constexpr size_t kRecord155 = 5;

bool IsToolKind(uint8_t kind) { return kind >= core::kToolRecordFirstKind && kind < core::kToolRecordFirstKind + 8; }

}  // namespace

bool WriteToolAttributes(core::TFile& file, int32_t recordIndex, const core::TToolRecord& tool) {
  if (recordIndex < 0) return false;
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TToolPathRecords records{};
  int32_t done = 0;
  core::FileSeek(file, recordIndex);
  if (core::IoErrorCode == 0) core::FileBlockReadLong(file, records.data(), core::kToolRecordCount, done);
  if (core::IoErrorCode != 0 || done != core::kToolRecordCount) return false;
  const core::TToolPathRecords coded = core::ToolToPathRecords(tool);
  for (size_t i = 0; i < coded.size(); ++i) {
    // Only the fields change: the kinds as found, and 155 keeps its x and y.
    const size_t from = i == kRecord155 ? 9 : 1;
    std::memcpy(reinterpret_cast<uint8_t*>(&records[i]) + from, reinterpret_cast<const uint8_t*>(&coded[i]) + from,
                1 + kFieldBytes - from);
  }
  core::FileSeek(file, recordIndex);
  if (core::IoErrorCode == 0) core::FileBlockWriteLong(file, records.data(), core::kToolRecordCount, done);
  const bool written = core::IoErrorCode == 0 && done == core::kToolRecordCount;
  if (written) core::IoErrorCode = before;
  return written;
}

bool WriteToolAttributesOnChannel(int16_t channel, int32_t recordIndex, const core::TToolRecord& tool) {
  if (channel < 1 || channel > core::kChannelCount || core::ChannelKinds[channel] == 0) return false;
  return WriteToolAttributes(core::ChannelFiles[channel], recordIndex, tool);
}

int32_t ReadToolsFromVectorFile(std::vector<core::TToolRecord>& tools, std::vector<int32_t>& positions,
                                int16_t channel) {
  ui::StartInfoLineInput(core::LanguageText(kTextReadingTools, -39));
  tools.clear();
  positions.clear();
  // The tool being read sits behind the counted ones until its 157 record.
  core::TToolRecord current{};
  int32_t currentPosition = 0;
  const auto startTool = [&] {
    current = core::TToolRecord{};
    core::InitToolRecord(current, core::ToolLayerColor(int16_t(std::min<size_t>(tools.size(), 32767))));
    currentPosition = 0;
  };
  startTool();
  const auto page = std::make_unique<core::TPathRecord[]>(core::kPageRecords);
  int32_t index = 0;
  for (uint16_t read = core::kPageRecords; read == core::kPageRecords;) {
    if (!core::ReadRecordsInto(channel, page.get(), core::kPageRecords, read)) break;
    for (uint16_t i = 0; i < read; ++i, ++index) {
      const core::TPathRecord& r = page[i];
      const uint8_t kind = r.kind;
      if (!IsToolKind(kind)) continue;
      if (kind == core::kToolRecordFirstKind) currentPosition = index;
      core::DecodeToolAttribute(r, current);
      if (kind == core::kToolRecordFirstKind + 7) {
        tools.push_back(current);
        positions.push_back(currentPosition);
        startTool();
      }
    }
  }
  ui::ClearInfoArea();
  return int32_t(tools.size());
}

}  // namespace drawing
