#pragma once
// What the user sees of a job on the machine: the narrow progress window at
// the right screen edge while it runs (also the way to stop it), the summary
// panel of the machine screen, the outline of machine table and job after a
// travel error, and two helpers of the jog and restart dialogs.
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/app_shell.hpp"
#include "core/machine_record.hpp"
#include "core/path_records.hpp"
#include "machine/machine_job.hpp"
#include "ui/own_windows.hpp"

namespace machine {

// Rows of the progress window.
enum ProgressRow : uint8_t {
  kRowPiece, kRowContours, kRowPercent, kRowMillimetres, kRowToolTotal, kRowElapsed, kRowRemaining, kRowTotalTime,
  kRowFeedXY, kRowFeedZ, kRowSpindle, kProgressRowCount
};

// The run writes the values; the window keeps its bookkeeping beside them.
struct TJobProgress {
  int16_t piece = 0, pieceTotal = 0;
  float toolLengthDone = 0, toolLengthTotal = 0;  // mm of the current tool
  float toolLifeLimit = std::numeric_limits<float>::infinity();
  int16_t contoursDone = 0, contoursTotal = 0;
  float deepestZ = 0, reserved = 0;
  float feedXY = 0, feedZ = 0;  // m/min
  int32_t spindleSpeed = 0;
  uint8_t stopFlag = 0;  // the user confirmed the stop question

  // ---- the window's own ----
  int16_t shownPiece = 0;
  float shownToolTotal = 0, shownToolDone = 0, shownLifeLimit = 0, shownContours = 0;
  float shownFeedXY = 0, shownFeedZ = 0;
  int32_t shownSpindle = 0;
  int32_t refreshSlot = 0;  // clock / 2000 at the last refresh
  uint32_t startTick = 0;
  uint8_t pendingRefreshes = 0;
  ui::TScreenWindow window;
  int16_t fieldLeft = 0, fieldRight = 0;
  std::array<int16_t, kProgressRowCount> rowY{};
  int16_t shownPercent = 0;
  int16_t textColumn = 0, textRow = 0;
  int32_t refreshes = 0;                      // refreshes drawn since the window opened
  std::array<int32_t, 3> shownSeconds{-1, -1, -1};  // elapsed, remaining, total; -1 none yet
};

void OpenJobProgressWindow(TJobProgress& p);
// Polls for the user's stop (asks text 29), then refreshes the changed
// values at most once per 2-second slot of the clock unless forced.
// Nothing at all while the tool's path length is 0 or less.
void UpdateJobProgress(TJobProgress& p, bool force);
// The values as they are now, drawn at once without a look at the input:
// the run's last state before it waits for the machine to finish what was
// sent (a fast port takes a whole job within one 2-second slot).
void ShowJobProgressNow(TJobProgress& p);
void CloseJobProgressWindow(TJobProgress& p);

// The time estimate of a run: false while too little is done to tell
// (1/1000 or less). The share done is corrected early in the run, where
// the plunges and short contours of the start make it too small.
bool EstimateJobTime(float done, float total, uint32_t elapsedMs, int32_t& totalMs, int32_t& remainingMs);

void DrawProgressLabel(int16_t x, int16_t y, std::string_view text);
void DrawProgressValue(int16_t x1, int16_t x2, int16_t y, std::string_view text);
void DrawProgressIcon(int16_t x, int16_t y, std::string_view keyword);

// The label/value lines of the summary panel; false (nothing to show) for
// the machines whose screen shows none (types 4, 8 and 9).
bool JobSummaryLines(const core::TMachineRecord& rec, const TMachineJob& job, std::array<std::string, 7>& labels,
                     std::array<std::string, 7>& values);
void ShowJobSummary(const core::TMachineRecord& rec, const TMachineJob& job);

// The machine table and the job (shifted by the current fixture) in the
// view, after a run ended with a travel error.
void ShowTravelLimitOutline(const TMachineJob& job, const core::TMachineRecord& rec);
// Fills the box in the colour, only when it lies wholly in the view.
void FillBoxInView(const core::TBox2D& box, int16_t colour);
void DrawJobPathShifted(const TMachineJob& job, float shiftX, float shiftY);

// Steps of the jog dialog: 0.01 mm (0) up to 500 mm (14); any other index 1000.
float JogStepSize(int16_t index);
void DrawValueBar(const core::TScreenRect& rect, float total, float value);

}  // namespace machine
