#include "drawing/text_head_file.hpp"

#include <cstdlib>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"

namespace drawing {

void ValidateTextHeaderNumber(core::TTextLinesHead& head) {
  const int32_t nr = head.runningNumber;
  if (nr == 0 || std::llabs(int64_t(nr)) > 100000) head.runningNumber = 1;
}

void SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n) {
  if (head.lineCount < n) head.lineCount = n;
  core::TFile f;
  core::FileAssign(f, core::FolderJoin(core::WorkFolder, core::kTextLinesFileName));
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return;  // already shown and journalled
  int32_t written = 0;
  core::FileBlockWriteLong(f, &head, core::kTextLinesHeadSize, written);
  core::FileClose(f);
}

}  // namespace drawing
