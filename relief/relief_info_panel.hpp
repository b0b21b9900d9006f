#pragma once
// The relief info panel: size, raster, extents and steps of a relief file,
// in an own window at the top left that the full redraw repaints. One panel
// exists at a time.
#include <array>
#include <cstdint>
#include <string>

#include "core/relief_header.hpp"

namespace relief {

// The values of the panel's six lines: memory in kB; raster; size; lower
// left; upper right; steps. Line 1 has one value, the others x, y, z; the z
// values of the corners add ZOffset while ReliefZOffsetMode is on.
using TReliefInfoValues = std::array<std::array<std::string, 3>, 6>;
TReliefInfoValues ReliefInfoTexts(const core::TReliefHeader& header);

// The info command: the work relief's panel with a close box until it is
// closed; without a relief error box 42.
void ShowReliefInfoPanel();
void ShowWorkReliefInfo(bool closeBox);
void ShowReliefInfoFor(const std::string& name, bool closeBox);
void OpenReliefInfoPanel(const std::string& name, bool closeBox);
void CloseReliefInfoPanel();
void ReliefInfoDialog();  // draws the open panel
// Until a left click in the close box or the right button, then closes it.
void WaitReliefInfoPanelClose();
bool ReliefInfoPanelOpen();

void ResetReliefInfoPanelState();

}  // namespace relief
