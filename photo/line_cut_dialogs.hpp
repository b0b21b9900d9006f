#pragma once
// The settings page of the line hatch: an info panel with the relief's size
// and depth, the line spacing, the number of lines and of passes that follow
// from the settings, and a choice menu at the right edge of the view with
// the tool, spacing, angle, pattern, depth per pass, tone curve, inversion,
// help and OK. A second menu with a picture of each of the ten patterns
// chooses the pattern. The page works on a copy of settings block 27 and
// stores it only with OK.
#include <cstdint>
#include <string>

#include "core/param_records.hpp"

namespace photo {

inline constexpr uint8_t kLineCutAccepted = 2, kLineCutCancelled = 3;

// The page; kLineCutAccepted when OK stored the settings, else
// kLineCutCancelled (block 27 as it was).
uint8_t LineCutDialog();

// ---- The page's arithmetic --------------------------------------------------------------
// The copy the page starts from: a tool index outside the table (the
// built-in tool 1001 included) becomes 0.
void PrepareLineCutSettings(core::TPhotoEngravingParams& p);
// The lines of a relief width x height hatched at the angle (degrees) with
// spacing s: the bounding box height of the rectangle turned by the angle,
// divided by s, truncated, less one; 0 when s < 0.001; doubled for the
// cross hatch (pattern 1).
int32_t LineCutLineCount(float width, float height, float angleDegrees, float spacing, int16_t pattern);
// Trunc(range / depthPerPass) + 1, at most 99; 0 for a depth per pass that
// is not a positive number.
int32_t LineCutPassCount(float range, float depthPerPass);
// The name of a pattern 0..9 (empty for any other).
std::string LinePatternName(int16_t pattern);
// The picture keyword of a pattern 0..9.
const char* LinePatternPicture(int16_t pattern);

// The pattern chooser: 0..9, or -1 when it was left without a choice.
int16_t ChooseLinePattern();

}  // namespace photo
