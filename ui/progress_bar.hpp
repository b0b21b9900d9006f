#pragma once
// The progress bar of long work: 175 x 16 pixels at the top of the right-hand
// column, over the coordinate read-out. One bar at a time: a bar started
// while one stands reuses its place. ProgressEnd puts back what the first
// bar covered (the end of work calls it, see work_report).
#include <cstdint>

namespace ui {

// Draws the empty bar and restarts it; total 0 or less counts as 1. For
// `ProgressPulse`, total is the number of calls per marker step.
void ProgressStart(int32_t total);
// Fills the bar to done/total and writes the percentage centred in it.
void ProgressStep(int32_t done);
// Fills the bar to done/total without text and without clearing to the right.
void ProgressStepPlain(int32_t done);
// Moves a thin XOR marker through the bar: for work of unknown length.
void ProgressPulse();

// Puts back what lay under the bar; nothing when no bar stands.
void ProgressEnd();
// A bar stands on the screen (started since the last ProgressEnd).
bool ProgressShown();

// The total of the last ProgressStart (1 for a total of 0 or less).
int32_t ProgressBarTotal();

void ResetProgressBarState();

}  // namespace ui
