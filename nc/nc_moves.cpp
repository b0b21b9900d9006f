/*
 * Writes rapid moves, a retract and infeed, and the approach line that positions a rotary axis.
 * Every rapid goes through WriteNcRapidMove. When a tool change is pending, the dialect writes the
 * change together with the axes in place of the rapid line. The infeed retracts and rapids to the
 * start when the tool is up, then plunges with a feed move when deeper or when a depth move is
 * pending.
 */
#include "nc/nc_moves.hpp"

#include <cmath>

#include "core/base_drawing.hpp"
#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_transform.hpp"

namespace nc {

void WriteNcRapidMove(TPostProcessorContext& c, const TNcText& axes) {
  c.BlockNumberAtRapid = true;
  // A pending tool change takes the axes with it, so no separate rapid line is written.
  if (c.ActiveToolNumber != c.ToolNumber) {
    c.Dialect->WriteToolChange(c, axes);
    return;
  }
  // Empty axes write nothing, except through a tool change above.
  if (axes.Empty()) return;
  TNcText line(c.Dialect->rapidWord);
  line += axes;
  WriteNcLine(c, line);
}

void WriteNcRetract(TPostProcessorContext& c) {
  const float r = c.RetractHeight;
  if (c.LastOutputPosition.z != -r) {
    TNcText words(c.Dialect->retractLetter);
    AppendNcNumber(c, words, r);
    WriteNcRapidMove(c, words);
    c.LastOutputPosition.z = -r;
  }
  c.CurrentPosition.z = -r;
}

void WriteNcInfeed(TPostProcessorContext& c, float targetDepth) {
  if (!c.ToolLifted && !c.ZMoveDone) return;
  if (c.ToolLifted) {
    WriteNcRetract(c);
    WriteNcRapidMove(c, NcAxisWords(c, c.CurrentPosition));
  } else {
    c.CurrentPosition = c.LastOutputPosition;  // the plunge starts where the last cut ended
  }
  if (targetDepth > c.CurrentPosition.z || c.ZMoveDone) {
    c.CurrentPosition.z = targetDepth;
    AddPathLength(c, c.CurrentPosition);
    const bool belowSurface = targetDepth > c.SurfaceZ;
    c.ZFeedActive = belowSurface ? 1 : 0;
    EmitFeedMove(c, c.CurrentPosition, c.RotaryValues, belowSurface ? c.ZFeed : c.XyFeed);
    CheckToolLife(c);
  }
  c.ToolLifted = false;
  c.ZMoveDone = false;
  c.EntryZ = c.SurfaceZ;
}

void WriteNcApproach(TPostProcessorContext& c, const core::TPathRecord& marker) {
  if (c.RotaryOutput) return;
  static constexpr std::string_view kLetters[] = {"", " A", " B", " C"};
  TNcText rotary;
  // Letter index 1..3 selects A, B or C with marker.x as the angle; any other index writes the
  // rapid word alone.
  if (c.RotaryAxisLetter >= 1 && c.RotaryAxisLetter <= 3) {
    rotary += kLetters[c.RotaryAxisLetter];
    AppendNcNumber(c, rotary, marker.x);
  }
  rotary.CutTo(40);
  WriteNcLine(c, (TNcText(c.Dialect->rapidWord) + rotary).View());
}

}  // namespace nc
