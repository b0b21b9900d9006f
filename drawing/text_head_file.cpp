#include "drawing/text_head_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"

namespace drawing {

namespace {

constexpr int kTextParamBlock = 38;
constexpr size_t kTextOffset = 57, kLayerOffset = 158;

std::string TextLinesFile() { return core::FolderJoin(core::WorkFolder, core::kTextLinesFileName); }

}  // namespace

void ValidateTextHeaderNumber(core::TTextLinesHead& head) {
  const int32_t nr = head.runningNumber;
  if (nr == 0 || std::llabs(int64_t(nr)) > 100000) head.runningNumber = 1;
}

void SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n) {
  if (head.lineCount < n) head.lineCount = n;
  core::TFile f;
  core::FileAssign(f, TextLinesFile());
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return;  // already shown and journalled
  int32_t written = 0;
  core::FileBlockWriteLong(f, &head, core::kTextLinesHeadSize, written);
  core::FileClose(f);
}


void LoadTextLinesHeader() {
  core::TFile f;
  core::FileAssign(f, TextLinesFile());
  core::IoErrorCode = 0;
  if (core::FileNameExists(TextLinesFile())) core::FileReset(f, 1, core::kAccessReadWrite);
  else core::FileRewrite(f, 1);
  if (core::IoErrorCode != 0) return;  // already shown and journalled
  int32_t moved = 0;
  if (core::FileRecordCount(f) < core::kTextLinesHeadSize) {
    core::TTextLinesHead head{};
    head.workArea = core::WorkAreaBox;
    core::TextLinesHead = head;
    core::FileBlockWriteLong(f, &core::TextLinesHead, core::kTextLinesHeadSize, moved);
  } else {
    core::FileBlockReadLong(f, &core::TextLinesHead, core::kTextLinesHeadSize, moved);
  }
  core::FileClose(f);
}

int32_t TextLineOffset(int16_t k) {
  if (k <= 0) return 0;
  const int16_t count = core::TextLinesHead.lineCount;
  if (k > count + 1) {
    std::string warning = "Fehler: TextZeile #" + std::to_string(k) + "!";
    core::ShowWarning(warning.substr(0, 40));
    core::LogFileError(0, warning.substr(0, 40));
    k = int16_t(std::max<int>(count + 1, 0));
  }
  return int32_t(std::min<int16_t>(k, core::kMaxTextLines)) * core::kTextLineSize;
}

void InitNewTextParams(uint8_t (&params)[core::kTextParamsSize]) {
  core::ReadParamBlock(kTextParamBlock, params, core::kTextParamsSize);
  const core::TBox2D& box = core::WorkAreaBox;
  const float top = core::TextLinesHead.topMargin;
  const float margin = top >= 0.0f && top <= 100.0f ? top : 0.0f;
  const float x = (box.min.x + box.max.x) / 2.0f;
  const float y = box.min.y + (100.0f - margin) / 100.0f * (box.max.y - box.min.y) - 10.0f;
  std::memcpy(params, &x, 4);
  std::memcpy(params + 4, &y, 4);
  params[kTextOffset] = 0;
  const int16_t layer = ActiveLayer;
  std::memcpy(params + kLayerOffset, &layer, 2);
}

void ClearTextPlacement(uint8_t (&placement)[core::kTextPlacementSize]) { std::memset(placement, 0, sizeof placement); }

}  // namespace drawing
