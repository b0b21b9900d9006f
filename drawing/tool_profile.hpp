#pragma once
// The tool's cross-section as the user sees it cut into the material: the
// cutter's outline scaled into a box, the material with its surface at the
// engraving depth, the step-down levels and the tool's values as labelled
// numbers. The tool dialog, its template grid, the input forms and the
// machine dialogs draw it.
#include <cstdint>
#include <vector>

#include "core/tool_record.hpp"

namespace drawing {

struct TProfilePoint {
  double x = 0, y = 0;  // mm: x outward from the axis, y upward from the tip
};

// The outline in millimetres and the measures the picture is scaled by.
struct TToolProfile {
  bool empty = true;     // SnR <= 0: the box stays empty, without texts
  double cutWidth = 0;   // W: the cut's half-width at the depth FEt
  double radius = 0;     // R: the outline's outer radius
  double top = 0;        // the height the box must show
  std::vector<TProfilePoint> outline;  // one side up to the shaft, then mirrored back to the tip
};

// Picture modes: 0 and 1 plain, 2 with the step-down lines and STi, BrZ,
// Sof, 3 the short form of the template grid (no Off, no Res), 4 with VXY.
enum : uint8_t { kProfilePlain = 0, kProfileSteps = 2, kProfileShort = 3, kProfileFeed = 4 };

// The corner arc of radius r turning by sweep (below pi/2) about the point
// r above the outline's last point: one point per 0.1 radian, or the middle
// point for a short arc, and its end.
void AddArcPoints(double sweep, double radius, std::vector<TProfilePoint>& outline);
// The outline of a tool (worked on a copy: the cut width changes bytes).
TToolProfile ToolProfileOutline(const core::TToolRecord& tool);
// Depths above the tip of the step-down lines: FEt - STi, FEt - 2 STi, ...
// while above the tip; none unless 0 < STi < FEt.
std::vector<double> ToolProfileStepDepths(const core::TToolRecord& tool);

// The picture in the box (corners included).
void DrawToolProfile(int16_t left, int16_t top, int16_t right, int16_t bottom, const core::TToolRecord& tool,
                     uint8_t mode);
// The same on a copy of the caller's record bytes.
void DrawToolPicture(int16_t left, int16_t top, int16_t right, int16_t bottom, const core::TToolRecord& tool,
                     uint8_t mode);

}  // namespace drawing
