#pragma once
// The dialog in which the user sets a height level on the relief work file
// with a live picture of the cut: a panel at the right screen edge with the
// relief's highest and lowest height, and a stepper of the level.
#include <cstdint>

#include "core/relief_header.hpp"

namespace relief {

// Where the dialog lies on the current screen: its window and the parts of
// the stepper (corners included).
struct TLevelDialogPlace {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t minusLeft = 0, plusLeft = 0, stepTop = 0, stepBottom = 0;  // buttons 28 x 25
  int16_t valueColumn = 0, valueRow = 0;  // the value's character cell
};
TLevelDialogPlace LevelDialogPlace();

// side 0: an upper limit (the preview shows the cells above it cut), 1: a
// lower limit. Exit code 2: accepted, the level returned; 3: cancelled, the
// level as it was. The level stays within minimum .. maximum (mm).
void RunReliefLevelDialog(float& level, int16_t side, const core::TReliefHeader& header, float maximum,
                          float minimum, uint8_t& exitCode);

}  // namespace relief
