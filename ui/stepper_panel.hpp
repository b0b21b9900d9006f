#pragma once
// A panel of several stepping values, one row each (caption, "StepMinus",
// white value box, "StepPlus"), with "Abbruch" and "OK" in the header. Every
// row is a stepping-value dialog and polls like one; the poll returns as
// soon as one value changes so that the caller can show its effect.
// Usual order: layout once, then open, poll, close (CloseWindow), use.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/info_dialogs.hpp"

namespace ui {

struct TStepperEntry {
  float value = 0;  // in/out
  float minimum = 0, maximum = 0;
  float step = 1;
  std::string caption;  // up to 20 characters, written above the row
  TStepValueDialog dialog;
  int16_t decimals = 0;  // its low byte is used
  uint8_t flag = 0;      // cleared by the layout
};

void LayoutStepperPanel(int16_t leftColumn, int16_t stepperColumn, int16_t topRow, int16_t count,
                        TStepperEntry* entries, TScreenWindow& window, std::string_view caption);
void OpenStepperPanel(int16_t count, TStepperEntry* entries, TScreenWindow& window, std::string_view caption);
// Exit 0 an entry's value changed (already stored), 2 "OK", 3 cancelled.
void PollStepperPanel(int16_t count, TStepperEntry* entries, std::string_view caption, uint8_t& exitCode);

}  // namespace ui
