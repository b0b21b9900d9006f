#pragma once
// One glyph of the loaded engraving font turned into path records: its
// stroke records (lines, arcs, Bezier pieces, curve segments, splines, pen
// records) are flattened, placed through the caller's transform and
// collected in the shared page buffer, which goes to a record channel in
// blocks of 5000; optionally drawn in the view as they are made.
#include <cstdint>

#include "core/path_records.hpp"

namespace drawing {

#pragma pack(push, 1)
struct TGlyphRenderParams {
  uint16_t channel;   // record channel of the output; 0 = drawn only
  uint16_t code;      // character, code page 437
  float x0, y0;       // mm: where the glyph origin (baseline, left) goes
  float scale;        // mm per font unit (character height / 10)
  float widthFactor;  // horizontal factor
  float slant;        // tangent of the slant angle: x gains y x slant
  float shear;        // tangent of the vertical shear: y gains x x shear
  float rotation;     // radians, counter-clockwise
  uint8_t centre;     // non-zero: shear about the glyph's middle, see RenderGlyph
  uint8_t draw;       // non-zero: draw the records while they are made
};
#pragma pack(pop)
static_assert(sizeof(TGlyphRenderParams) == 34);

// Opcodes of the glyph data and the length of their records (0: the end of
// the glyph). 119..127 are the long forms of 26, 25, 18, 17, 16, 15, 14, 11
// and 10, with f32 coordinates in font units.
enum : uint8_t {
  kGlyphArcCcw = 8,
  kGlyphArcCw = 9,
  kGlyphLine = 10,
  kGlyphMove = 11,
  kGlyphArcRadians = 13,
  kGlyphBezier1 = 14,
  kGlyphBezier2 = 15,
  kGlyphBezierEnd = 16,
  kGlyphSplineEnd = 17,
  kGlyphSplinePoint = 18,
  kGlyphCurveControl = 25,
  kGlyphCurveEnd = 26,
  kGlyphLongFirst = 119,
  kGlyphLongLast = 127,
  kGlyphPen = 128,
};
int GlyphRecordLength(uint8_t opcode);
// Strokes of a glyph lie within this many font units of its origin (ten
// character heights; the shipped fonts stay within 16).
inline constexpr float kGlyphCoordinateLimit = 100.0f;
// The records of one glyph hold together: each opcode known and its record
// whole inside the bytes, up to an end record (0) or the last byte, every
// coordinate and radius finite and within kGlyphCoordinateLimit. A glyph
// table pointing into the middle of records fails this.
bool GlyphRecordsHoldTogether(const uint8_t* data, int32_t size);
// The short opcode a long form stands for; other opcodes unchanged.
uint8_t GlyphShortForm(uint8_t opcode);

// Renders the glyph of params.code (nothing below 32 or without data). Needs
// a loaded font and, for records, the page buffer (core::RecordBuffers).
// With the centre flag the pivot c is half the glyph's advance (font units)
// and params' origin is moved, in place, by minus the image of (0, 0) under
// the rotation about (c, 0): the rotation then acts about the origin, and
// only the shear depends on c. Every record has z = 0.
void RenderGlyph(TGlyphRenderParams& params);

// Font units to millimetres: scale and width, slant, shear about the pivot,
// rotation about (pivot, 0), origin. The engraving fonts and the character
// files place their points alike.
struct TGlyphPlacement {
  float scale, width, slant, shear, pivot, x0, y0;
  bool rotate;
  float cosR, sinR;

  core::TPathRecord Place(uint8_t kind, float x, float y, float z = 0.0f) const {
    float px = x * scale * width, py = y * scale;
    px += py * slant;
    py += (px - pivot) * shear;
    if (rotate) {
      const float dx = px - pivot;
      px = pivot + dx * cosR - py * sinR;
      py = dx * sinR + py * cosR;
    }
    return core::TPathRecord{kind, px + x0, py + y0, z};
  }
};

}  // namespace drawing
