/*
 * Tools live in a vector file as records of eight kinds starting at kToolRecordFirstKind, and the
 * last kind completes a tool. ReadToolsFromVectorFile decodes them through a channel, returning
 * each tool with the file index of its first record. Editing hands the tools to the dialog in
 * ChooseToolSlot and writes the fields back at those indices. Sorting cuts the file into one block
 * per tool, orders the blocks by a chosen key and writes the whole file anew. ChooseToolSlot must
 * be set before editing, and ResetPathToolsState clears it.
 */
#include "drawing/path_tools.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/record_channels.hpp"
#include "platform/files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"

namespace drawing {
namespace {

constexpr int16_t kTextReadingTools = 554;
constexpr size_t kFieldBytes = 12;  // x, y and z behind the kind byte
// Index of the tool record whose x and y are kept when attributes are written back.
constexpr size_t kRecord155 = 5;

constexpr int16_t kTextNoData = 42, kTextWriteError = 8;
constexpr int kIoErrorTextBase = 10000;  // ShowErrorText shows the number above it as a file error
constexpr int16_t kTextToolsCaption = 1509;
constexpr int16_t kTextFirst200Tools = 5060, kTextNoToolDialog = 5061;
constexpr int16_t kTextSortTitle = 2622, kTextNoTools = 2625, kTextOneTool = 2626;
constexpr int16_t kTextAttention = 1505, kTextToolPlace = 1608, kTextDifferentValues = 1496,
                  kTextCheckTools = 1497;
constexpr int16_t kSortNoteTexts[] = {2619, 2620, 2621};
constexpr size_t kHeaderRecords = 4;  // kinds 1, 5, 6, 7 before the tool records
constexpr int16_t kMenuAboveMouse = 48;

struct TSortKeyEntry {
  int16_t text;
  const char* picture;
};
// Menu texts and picture keys, in the order the sort menu shows them.
constexpr TSortKeyEntry kSortKeys[kSortKeyReverse] = {
    {2623, "_WZTYPAUSW"}, {2624, "_WZTYPAUSW"}, {542, "WerkzNam"},  {2901, "WERKZSNR"}, {2902, "WerkzFrS"},
    {2903, "WerkzFrK"},   {2904, "WerkzFWi"},   {2905, "WerkzOff"}, {2906, "WerkzFEt"}, {2907, "WerkzVXY"},
    {2908, "WerkzEVZ"},   {2909, "WerkzSpd"},   {2910, "WerkzStZ"}, {1502, "SchiebeXY"},
};

bool IsToolKind(uint8_t kind) { return kind >= core::kToolRecordFirstKind && kind < core::kToolRecordFirstKind + 8; }

std::vector<core::TToolRecord> ReadToolsOfFile(const std::string& fileName, std::vector<int32_t>& positions,
                                               uint8_t access, int16_t& channel) {
  std::vector<core::TToolRecord> tools;
  channel = 0;
  core::OpenChannel(fileName, core::kChannelPath, channel, access);
  // A channel of 0 after the open means it failed: the tools stay empty and positions are left
  // untouched.
  if (channel != 0) ReadToolsFromVectorFile(tools, positions, channel);
  return tools;
}

// The value a key sorts by; the name key compares bytes instead.
float SortValue(const core::TToolRecord& t, int16_t key) {
  switch (key) {
    // Keys 1 and 2 both sort by tool number, and CompareByKey reverses key 2.
    case 1: case 2: return float(t.ToolNumber);
    case 4: return t.CuttingRadius;
    case 5: return t.TipWidth;
    case 6: return t.CornerRadius;
    case 7: return t.ConeAngle;
    case 8: return t.RetractHeight;
    case 9: return t.EngravingDepth;
    case 10: return t.FeedXY;
    case 11: return t.FeedZ;
    case 12: return t.SpindleSpeed;
    case 13: return t.ToolLife;
    // Any other key makes every tool compare equal, so the stable sort keeps the reversed order.
    default: return 0.0f;
  }
}

// Negative, 0 or positive as a sorts before, with or after b by the key;
// NaN values sort last so that the order stays strict.
int CompareByKey(const core::TToolRecord& a, const core::TToolRecord& b, int16_t key) {
  if (key == 3) {
    const std::string x = a.Name.Get(), y = b.Name.Get();
    return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;  // std::string compares bytes as unsigned
  }
  const float x = SortValue(a, key), y = SortValue(b, key);
  // Example: NaN against 2.0 gives 1 - 0 = 1, so the NaN goes after, and two NaNs are equal. This
  // check comes before the key-2 negation, so NaNs also stay last in descending order.
  if (std::isnan(x) || std::isnan(y)) return int(std::isnan(x)) - int(std::isnan(y));
  const int c = x < y ? -1 : x > y ? 1 : 0;
  return key == 2 ? -c : c;
}

// Where each tool's block begins: four records before its kind-150 record,
// never before the file, the block before, or the end of that block's tool
// records (when they lie before this tool's), and never past the end.
std::vector<size_t> BlockStarts(const std::vector<int32_t>& positions, size_t recordCount) {
  std::vector<size_t> starts(positions.size());
  size_t lowest = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    // Negative positions count as 0.
    const size_t position = size_t(std::max(positions[i], 0));
    if (i > 0) {
      const size_t previousEnd = size_t(std::max(positions[i - 1], 0)) + core::kToolRecordCount;
      // The previous tool's record end lifts the floor only when it lies at or before this tool's
      // first record.
      if (previousEnd <= position) lowest = std::max(lowest, previousEnd);
    }
    const size_t wanted = position >= kHeaderRecords ? position - kHeaderRecords : 0;
    // Example: a first record at index 10 wants a start at 6, and one at index 2 wants 0. Starts
    // never decrease and never pass recordCount, so each block ends where the next begins.
    starts[i] = std::min(std::max(wanted, lowest), recordCount);
    lowest = starts[i];
  }
  return starts;
}

std::string SortedFileBytes(const std::string& bytes, const std::vector<int32_t>& positions,
                            const std::vector<size_t>& order) {
  const size_t recordCount = bytes.size() / sizeof(core::TPathRecord);
  const std::vector<size_t> starts = BlockStarts(positions, recordCount);
  const auto blockEnd = [&](size_t i) { return i + 1 < starts.size() ? starts[i + 1] : recordCount; };
  std::string out;
  out.reserve(bytes.size());
  const auto copyRecords = [&](size_t from, size_t to) {
    out.append(bytes, from * sizeof(core::TPathRecord), (to - from) * sizeof(core::TPathRecord));
  };
  // Records before the first block stay at the front. Records after the last block's start move
  // with that block.
  copyRecords(0, starts.empty() ? recordCount : starts[0]);
  for (size_t i : order) copyRecords(starts[i], blockEnd(i));
  // Appending from recordCount * sizeof keeps the bytes of a partial last record, if any, at the
  // very end.
  out.append(bytes, recordCount * sizeof(core::TPathRecord));  // a partial last record
  return out;
}

}  // namespace

TChooseToolFn ChooseToolSlot = nullptr;

void ResetPathToolsState() { ChooseToolSlot = nullptr; }

bool WriteToolAttributes(core::TFile& file, int32_t recordIndex, const core::TToolRecord& tool) {
  if (recordIndex < 0) return false;
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TToolPathRecords records{};
  int32_t done = 0;
  core::FileSeek(file, recordIndex);
  // The tool's records are read first so that the kind bytes and the kept coordinates come from
  // the file.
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
  // On success the caller's earlier code is put back. On failure the new code stays; a negative
  // index returns false before the code is touched.
  if (written) core::IoErrorCode = before;
  return written;
}

bool WriteToolAttributesOnChannel(int16_t channel, int32_t recordIndex, const core::TToolRecord& tool) {
  // Rejects channel numbers out of range and channels with no kind set, before ChannelFiles is
  // indexed.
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
    // Each tool starts from defaults with the layer colour of its index, capped at 32767 to fit
    // int16_t.
    core::InitToolRecord(current, core::ToolLayerColor(int16_t(std::min<size_t>(tools.size(), 32767))));
    currentPosition = 0;
  };
  startTool();
  const auto page = std::make_unique<core::TPathRecord[]>(core::kPageRecords);
  int32_t index = 0;
  // Pages are read while each comes back full, so a short page is the last. A failed read stops at
  // once and keeps what was collected.
  for (uint16_t read = core::kPageRecords; read == core::kPageRecords;) {
    if (!core::ReadRecordsInto(channel, page.get(), core::kPageRecords, read)) break;
    // index counts records across pages, so a position is the record's place in the whole file.
    for (uint16_t i = 0; i < read; ++i, ++index) {
      const core::TPathRecord& r = page[i];
      const uint8_t kind = r.kind;
      if (!IsToolKind(kind)) continue;
      // A tool without a first-kind record keeps position 0. A tool still open when the file ends
      // is dropped.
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

void EditToolsInVectorFile(const std::string& fileName) {
  // Without the dialog hook there is no way to edit the tools.
  if (ChooseToolSlot == nullptr) {
    core::ShowWarning(core::LanguageText(kTextNoToolDialog, -39));
    return;
  }
  std::vector<int32_t> positions;
  int16_t channel = 0;
  const std::vector<core::TToolRecord> tools = ReadToolsOfFile(fileName, positions, core::kAccessReadWrite, channel);
  if (channel == 0) return;  // the open reported its error
  if (tools.empty()) {
    core::ShowErrorText(kTextNoData);
  } else {
    if (tools.size() > core::kToolTableEntries) core::ShowWarning(core::LanguageText(kTextFirst200Tools, -39));
    const size_t count = std::min<size_t>(tools.size(), core::kToolTableEntries);
    // The table is filled with default tools coloured by slot, and the read tools are then copied
    // over its start. Only the first count slots are written back.
    auto table = std::make_unique<core::TToolTable>();
    for (size_t i = 0; i < table->size(); ++i)
      core::InitToolRecord((*table)[i], core::ToolLayerColor(int16_t(i)));
    std::copy_n(tools.begin(), count, table->begin());
    int16_t index = 0;
    // count is at least 1 here. On true every slot from 0 to count - 1 is written back at its
    // record position, stopping at the first failed write.
    if (ChooseToolSlot(core::LanguageText(kTextToolsCaption, -39), *table, index, 0, int16_t(count - 1))) {
      for (size_t i = 0; i < count; ++i)
        if (!WriteToolAttributesOnChannel(channel, positions[i], (*table)[i])) break;
    }
  }
  core::CloseChannel(channel);
  // Every path after a successful open closes the channel.
  core::ClearKeyBuffer();
}

ui::TChoiceMenu ToolSortKeyMenu(const ui::TChoiceNoteLines& notes) {
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - kMenuAboveMouse);
  menu.title = core::LanguageText(kTextSortTitle, -39);
  for (size_t i = 0; i < std::size(kSortKeys); ++i) {
    menu.entries[i] = core::LanguageText(kSortKeys[i].text, -39);
    menu.pictureKeys[i] = kSortKeys[i].picture;
  }
  // The menu keeps a pointer to notes, so notes must outlive every use of the menu, as in
  // AskToolSortKey.
  menu.noteLines = &notes;
  return menu;
}

ui::TChoiceNoteLines ToolSortKeyNotes() {
  ui::TChoiceNoteLines notes{};
  for (size_t i = 0; i < std::size(kSortNoteTexts); ++i) notes[i] = core::LanguageText(kSortNoteTexts[i], -39);
  return notes;
}

int16_t AskToolSortKey() {
  const ui::TChoiceNoteLines notes = ToolSortKeyNotes();
  ui::TChoiceMenu menu = ToolSortKeyMenu(notes);
  ui::RunChoiceMenu(menu);
  return menu.selection;
}

void WarnDuplicateToolNumbers(const std::vector<core::TToolRecord>& tools) {
  // lastWarned holds only the number warned most recently, which suppresses the further pairs of
  // that number that follow.
  int32_t lastWarned = 0;
  for (size_t i = 0; i < tools.size(); ++i) {
    for (size_t j = i + 1; j < tools.size(); ++j) {
      const core::TToolRecord &a = tools[i], &b = tools[j];
      // Number 0 is "no tool number": tools without one may differ freely.
      if (a.ToolNumber != b.ToolNumber || a.ToolNumber == 0 || a.ToolNumber == lastWarned) continue;
      if (a.TipWidth == b.TipWidth && a.ConeAngle == b.ConeAngle && a.CornerRadius == b.CornerRadius) continue;
      lastWarned = a.ToolNumber;
      core::ShowWarning(core::LanguageText(kTextAttention, -39) + "\r\n" + core::LanguageText(kTextToolPlace, -39) +
                        " " + core::ToolNumberText(a.ToolNumber) + "\r\n" +
                        core::LanguageText(kTextDifferentValues, -39) + "\r\n" +
                        core::LanguageText(kTextCheckTools, -39));
    }
  }
}

std::vector<size_t> ToolSortOrder(const std::vector<core::TToolRecord>& tools, int16_t key) {
  std::vector<size_t> order(tools.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The reverse key only flips the file order, and no value is compared.
  if (key == kSortKeyReverse) {
    std::reverse(order.begin(), order.end());
    return order;
  }
  // Reversed first, then a stable sort: among equal values the later tool leads.
  std::reverse(order.begin(), order.end());
  // Example: tool numbers 3, 1, 3 under key 1 reverse to 2, 1, 0 and sort to 1, 2, 0, so the later
  // 3 leads.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CompareByKey(tools[a], tools[b], key) < 0; });
  return order;
}

bool SortToolBlocks(const std::string& fileName, int16_t key) {
  // Keys outside the menu's range sort nothing and return false without a message.
  if (key < 1 || key > kSortKeyReverse) return false;
  std::vector<int32_t> positions;
  int16_t channel = 0;
  const std::vector<core::TToolRecord> tools = ReadToolsOfFile(fileName, positions, core::kAccessRead, channel);
  if (channel == 0) return false;
  // The channel serves only the tool scan. The bytes are read again whole below, and the positions
  // found here are used to cut them.
  core::CloseChannel(channel);
  if (tools.size() < 2) {
    core::ShowWarning(core::LanguageText(tools.empty() ? kTextNoTools : kTextOneTool, -39));
    return false;
  }
  WarnDuplicateToolNumbers(tools);
  std::string bytes;
  if (const int err = platform::ReadWholeFile(fileName, bytes); err != 0) {
    // Error numbers are capped at 999, so the text number is at most 10999.
    core::ShowErrorText(uint16_t(kIoErrorTextBase + std::min(err, 999)));
    return false;
  }
  // The new file takes the old one's place in one step, so an error leaves it whole.
  if (core::WriteWholeFile(fileName, SortedFileBytes(bytes, positions, ToolSortOrder(tools, key)))) return true;
  core::ShowErrorText(kTextWriteError);
  return false;
}

void SortToolsInVectorFile(const std::string& fileName) {
  const int16_t key = AskToolSortKey();
  // A selection of 0 or below sorts nothing.
  if (key > 0) SortToolBlocks(fileName, key);
}

}  // namespace drawing
