#include "ui/work_report.hpp"

#include <algorithm>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace ui {

namespace {

constexpr int16_t kMsgWorkCancelled = 4700;
constexpr int16_t kMsgFileWritten = 4701;
constexpr int16_t kMsgWorkDone = 4702;
constexpr int16_t kMsgNothingWritten = 6170;
constexpr int16_t kMsgNoFileChosen = 6034;
constexpr int16_t kMessageBackground = 261;  // as the export's own info line
constexpr int16_t kMessageText = 12;
constexpr std::string_view kCut = "...";

bool gCancelled = false;
bool gFailed = false;
int16_t gNothingWritten = 0;  // the text that says why, 0 while something may have been
std::string gWritten;
uint32_t gErrorBoxesSeen = 0;  // the error boxes shown up to the last report

// A failed step has said so in its own box (or noted it): its bar only leaves.
bool WorkFailed() { return gFailed || core::IoErrorCode != 0 || core::ErrorBoxesShown() != gErrorBoxesSeen; }

// The end of a path that fits `room` characters, marked as cut.
std::string PathTail(const std::string& path, size_t room) {
  if (path.size() <= room) return path;
  if (room <= kCut.size()) return std::string(kCut.substr(0, room));
  return std::string(kCut) + path.substr(path.size() - (room - kCut.size()));
}

}  // namespace

void NoteWorkCancelled() { gCancelled = true; }

void NoteFileWritten(std::string_view path) { gWritten.assign(path); }

void NoteNothingWritten() { gNothingWritten = kMsgNothingWritten; }

void NoteNoFileChosen() { gNothingWritten = kMsgNoFileChosen; }

void NoteWorkFailed() { gFailed = true; }

std::string WorkEndMessage(size_t width) {
  std::string text;
  if (gCancelled) {
    text = core::LanguageText(kMsgWorkCancelled, -39);
  } else if (!gWritten.empty()) {
    text = core::LanguageText(kMsgFileWritten, -39) + " ";
    text += PathTail(gWritten, width > text.size() ? width - text.size() : 0);
  } else if (gNothingWritten != 0) {
    text = core::LanguageText(gNothingWritten, -39);
  } else if (ProgressShown() && !WorkFailed()) {
    text = core::LanguageText(kMsgWorkDone, -39);
  }
  return text.substr(0, width);
}

void ReportWorkEnd() {
  if (!gCancelled && gNothingWritten == 0 && gWritten.empty() && !ProgressShown()) {
    ResetWorkReportState();  // a box of work without a bar is no failure of the next
    return;
  }
  const size_t width = size_t(std::max(0, core::InfoTextLimitX / 8 - 1));
  const std::string text = WorkEndMessage(width);
  ProgressEnd();
  ResetWorkReportState();
  if (!text.empty()) WriteInfoLine(-1, text, kMessageBackground, kMessageText);
}

void ResetWorkReportState() {
  gCancelled = false;
  gFailed = false;
  gNothingWritten = 0;
  gWritten.clear();
  gErrorBoxesSeen = core::ErrorBoxesShown();
}

}  // namespace ui
