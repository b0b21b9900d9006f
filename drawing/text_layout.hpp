#pragma once
// One text line: measured, laid out straight or on an arc (its frame),
// rendered glyph by glyph into path records on a channel and on the screen,
// and its frame drawn. Inline control codes in the text switch size, width,
// slant, spacing and baseline offsets.
#include <cstdint>

#include "core/text_lines_head.hpp"

namespace drawing {

// The inline control codes of a text; each toggles a state that starts off
// for every line. Any other code below 32 is skipped and takes no room.
enum : uint8_t {
  kTextShear = 4,       // vertical shear by the head's shear angle
  kTextExtraSlant = 15,  // the head's extra slant added
  kTextSpacing = 19,    // spacing emphasis
  kTextSizeUp = 24,     // height scale x size-up %
  kTextSizeDown = 25,   // height scale x size-down %
  kTextNudgeRight = 26,  // half a font unit forward (no state)
  kTextNudgeLeft = 27,   // half a font unit back (no state)
  kTextWiden = 29,      // width factor x widening %
  kTextRaise = 30,      // baseline raised by height x raise %
  kTextLower = 31,      // baseline lowered by height x lower %
};
bool IsTextControlCode(uint8_t code);  // one of the ten above

// Frames are drawn by DrawTextFrame while this is set (from start-up on).
extern bool ShowTextFrames;
void ResetTextLayoutState();

// height := params' height; length: the line's length in mm by its length
// mode ('B' fits the width factor to the params' length, 'T' shrinks it
// when the text is longer, 'V' writes the natural length into params).
void MeasureTextLine(const core::TTextLinesHead& head, core::TTextParams& params, float& height, float& length);
// Measures the line and computes its frame into placement. Characters the
// loaded font has no glyph for are named in one warning (once for the same
// font and characters). With draw set,
// the old frame (placement as passed) and then the new one are drawn with
// the raster operation and colour, so XOR drawing moves the frame. False,
// with the placement cleared, when there is nothing to lay out: an
// alignment code that is not one of the nine, or a negative radius smaller
// than the alignment's reduction.
bool LayoutTextLine(const core::TTextLinesHead& head, core::TTextParams& params, core::TTextPlacement& placement,
                    int16_t rop, int16_t colour, bool draw);
// Renders the line into records on the channel (0 = the screen only); the
// caller sets the draw mode and allocates the page buffer (kind 1).
// Mirrored text (negative width factor) on a channel comes out with every
// contour reversed, each starting with a move. params are as before on
// return.
void RenderTextLine(const core::TTextLinesHead& head, core::TTextParams& params, core::TTextPlacement& placement,
                    uint16_t channel);
// The frame in the view: two arcs joined by lines, or the quadrilateral of
// the four corners (nothing when corners 1 and 2 coincide).
void DrawTextFrame(const core::TTextPlacement& placement, int16_t rop, int16_t colour);
// An arc of radius r from the start point (at angle a0 on it) through the
// sweep s, as a polyline in the view with the arc density of the work area.
void DrawArcOutline(float r, float a0, float s, float startX, float startY);
// The bounding box of the four corners lies wholly outside the view.
bool TextFrameOutsideView(const core::TTextPlacement& placement);

}  // namespace drawing
