/*
 * Decodes one glyph's stroke records from the loaded font into placed path records. RenderGlyph
 * builds a TGlyphPlacement, then a TGlyphDecoder walks the records in order and turns moves,
 * lines, arcs, Bezier pieces, curve segments and splines into straight line records. Each record
 * is placed, stored in the shared page buffer, written to the channel whenever the buffer fills
 * and once more at the end, and drawn when asked. Every glyph shares the flattening buffers and
 * curve state held by CurveWork, so decoders must not run at the same time.
 */
#include "drawing/glyph_render.hpp"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/curves.hpp"
#include "drawing/engraving_font.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// An arc that ends this close to its contour's start (font units) closes
// on the start itself: stored angles in hundredths of a degree rarely land
// exactly there, and a visible notch would be engraved.
constexpr float kArcSnapDistance = 0.02f;
constexpr float kPi = 3.14159265358979f;
constexpr float kRadiansPerDegree = kPi / 180.0f;

// The flattening buffers are large; one set serves every glyph.
struct TCurveWork {
  // Flattened points of one arc or Bezier piece, reused by each call.
  TCurvePoints points;
  TCurveState curve;
  // Points produced by the spline window, turned into lines and cleared after each use.
  std::vector<core::TPathRecord> spline;
};
// Allocated on first use and kept for the program's life; the constructor of each decoder resets
// the curve state and empties the spline buffer.
TCurveWork& CurveWork() {
  static const auto work = std::make_unique<TCurveWork>();
  return *work;
}

// memcpy reads the bytes unaligned, since records follow each other with no padding.
int16_t ReadShort(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint16_t ReadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
float ReadF32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Besides returning the placement, this shifts params.x0 and params.y0 in place when the centre
// flag is set. Example: pivot 5 and a 90° rotation give ix = 5 - 5·0 = 5 and iy = -5·1 = -5, so
// the origin moves by (-5, +5).
TGlyphPlacement MakePlacement(TGlyphRenderParams& p) {
  TGlyphPlacement t{p.scale, p.widthFactor, p.slant, p.shear, 0.0f, 0.0f, 0.0f, p.rotation != 0.0f,
               std::cos(p.rotation), std::sin(p.rotation)};
  if (p.centre != 0) {
    // The pivot depends on the glyph's advance, so each character gets its own.
    t.pivot = GlyphAdvance(uint8_t(p.code)) / 2.0f;
    // The image of (0, 0) under the rotation about (c, 0).
    const float ix = t.rotate ? t.pivot - t.pivot * t.cosR : 0.0f;
    const float iy = t.rotate ? -t.pivot * t.sinR : 0.0f;
    p.x0 -= ix;
    p.y0 -= iy;
  }
  t.x0 = p.x0;
  t.y0 = p.y0;
  return t;
}

// One glyph's stroke records, interpreted in order.
class TGlyphDecoder {
 public:
  TGlyphDecoder(const TGlyphRenderParams& p, const TGlyphPlacement& t)
      : place_(t), channel_(int16_t(p.channel)), draw_(p.draw != 0) {
    // Degree 3 at the current curve resolution; this runs before any CurveControl record can add
    // points.
    InitBSpline(CurveWork().curve, 3, int16_t(core::CurveResolution));
    CurveWork().spline.clear();
  }

  // A record that does not fit wholly inside the glyph's bytes ends it, as
  // an end record does.
  void Run(const uint8_t* data, int32_t size) {
    for (int32_t at = 0; at < size;) {
      const int length = GlyphRecordLength(data[at]);
      // A length of 0 covers both the end record 0 and an unknown opcode.
      if (length == 0 || length > size - at) break;
      Record(data + at);
      at += length;
    }
    // Sends records still in the buffer, which can be fewer than a page.
    FlushPage();
  }

 private:
  void Record(const uint8_t* r) {
    const uint8_t op = GlyphShortForm(r[0]);
    // Arc records carry no end point, so they are dispatched before the point layout is read.
    if (op == kGlyphArcCcw || op == kGlyphArcCw || op == kGlyphArcRadians) return Arc(r);
    if (r[0] == kGlyphPen) {
      // Pen records pass as they are stored: not placed, not drawn.
      Store(core::TPathRecord{kGlyphPen, ReadShort(r + 1) / 100.0f, ReadShort(r + 3) / 100.0f, 0.0f});
      return;
    }
    const bool isLong = r[0] >= kGlyphLongFirst;
    // Short forms hold hundredths of a font unit as int16, so 250 reads as 2.5; long forms hold
    // f32 font units.
    const float x = isLong ? ReadF32(r + 1) : ReadShort(r + 1) / 100.0f;
    const float y = isLong ? ReadF32(r + 5) : ReadShort(r + 3) / 100.0f;
    Point(op, x, y);
  }

  void Point(uint8_t op, float x, float y) {
    const core::TPathRecord p{10, x, y, 0.0f};
    switch (op) {
      // A move only marks the place, because consecutive moves must not reach the output.
      case kGlyphMove:
        current_ = core::TPathRecord{11, x, y, 0.0f};
        contourStart_ = current_;
        hasContourStart_ = true;
        pendingMove_ = true;
        break;
      case kGlyphLine: Line(x, y); break;
      // The first control point ends any pending move; the second control point and the end point
      // follow in their own records.
      case kGlyphBezier1: FlushMove(); bezier1_ = p; break;
      case kGlyphBezier2: bezier2_ = p; break;
      case kGlyphBezierEnd: Bezier(p); break;
      case kGlyphCurveControl: FlushMove(); AddCurveControlPoint(CurveWork().curve, p); break;
      case kGlyphCurveEnd: CurveSegment(p); break;
      case kGlyphSplineEnd: SplineEnd(p); break;
      case kGlyphSplinePoint: SplinePoint(p); break;
      default: break;
    }
  }

  // Every segment, including each flattened piece, passes through here, so current_ always holds
  // the last point that was emitted.
  void Line(float x, float y) {
    FlushMove();
    Emit(kGlyphLine, x, y);
    current_ = core::TPathRecord{10, x, y, 0.0f};
  }

  void Arc(const uint8_t* r) {
    float radius, start, sweep;
    if (r[0] == kGlyphArcRadians) {
      radius = ReadF32(r + 1), start = ReadF32(r + 5), sweep = ReadF32(r + 9);
    } else {
      radius = ReadU16(r + 1) / 100.0f;
      // Stored as hundredths of a degree: 9000 gives 90°, that is π/2 radians.
      start = ReadU16(r + 3) / 100.0f * kRadiansPerDegree;
      sweep = ReadU16(r + 5) / 100.0f * kRadiansPerDegree;
      if (r[0] == kGlyphArcCw) sweep = -sweep;
    }
    FlushMove();
    TCurvePoints& pts = CurveWork().points;
    uint16_t n = 0;
    // The arc is taken to begin at the current point.
    FlattenArc(pts, n, current_.x, current_.y, 0.0f, radius, radius, start, sweep);
    if (n == 0) return;
    // All points but the last become lines; the last one may be snapped below.
    for (uint16_t i = 0; i + 1 < n; ++i) Line(pts[i].x, pts[i].y);
    const core::TPathRecord& last = pts[n - 1u];
    const float d = std::hypot(last.x - contourStart_.x, last.y - contourStart_.y);
    // With d exactly 0 the last point already lies on the start, and the else branch draws the
    // same line.
    if (hasContourStart_ && d > 0.0f && d < kArcSnapDistance) {
      Line(contourStart_.x, contourStart_.y);
    } else {
      Line(last.x, last.y);
    }
  }

  void Bezier(const core::TPathRecord& end) {
    FlushMove();
    TCurvePoints& pts = CurveWork().points;
    uint16_t n = 0;
    FlattenCubicBezier(current_, bezier1_, bezier2_, end, int16_t(core::CurveResolution), pts, n);
    for (uint16_t i = 0; i < n; ++i) Line(pts[i].x, pts[i].y);
    // Whatever the last flattened point was, the piece leaves current_ exactly on its stored end.
    current_ = core::TPathRecord{10, end.x, end.y, 0.0f};
  }

  void CurveSegment(const core::TPathRecord& end) {
    FlushMove();
    TCurveState& curve = CurveWork().curve;
    // The segment runs from current_ to end through the control points collected so far.
    EvaluateCurveSegment(curve, current_, end);
    for (int16_t i = 0; i < curve.outputCount; ++i) Line(curve.output[size_t(i)].x, curve.output[size_t(i)].y);
  }

  // The opening record's point is a handle: the curve leaves the start
  // towards it, so the window starts with the handle mirrored through the
  // start. The closing record's point gives the direction at the end.
  void SplineEnd(const core::TPathRecord& handle) {
    TCurveWork& w = CurveWork();
    if (!inSpline_) {
      FlushMove();
      StartSplineWindow(window_, false, int16_t(core::CurveResolution), 0.0f);
      inSpline_ = true;
      startPending_ = true;
      // A handle on the start gives no direction: the first point that
      // leaves the start gives it instead, or the start would only be a
      // direction point itself and the curve would not begin there.
      if (handle.x != current_.x || handle.y != current_.y) StartSpline(handle);
      return;
    }
    if (startPending_) StartSpline(handle);
    CloseSplineWindow(window_, handle, w.spline);
    EmitSpline();
    inSpline_ = false;
  }

  void StartSpline(const core::TPathRecord& toward) {
    const core::TPathRecord c{10, current_.x, current_.y, 0.0f};
    // Example: current (1, 1) and handle (2, 1) feed (0, 1) and then (1, 1) into the window.
    AddSplinePoint(window_, core::TPathRecord{10, 2 * c.x - toward.x, 2 * c.y - toward.y, 0.0f}, CurveWork().spline);
    AddSplinePoint(window_, c, CurveWork().spline);
    startPending_ = false;
  }

  void SplinePoint(const core::TPathRecord& p) {
    if (!inSpline_) return;  // a through-point outside a spline has no curve to join
    if (startPending_) {
      // A point lying on the start gives no direction either, so it waits for a later one.
      if (p.x == current_.x && p.y == current_.y) return;
      StartSpline(p);
    }
    AddSplinePoint(window_, p, CurveWork().spline);
    EmitSpline();
  }

  void EmitSpline() {
    std::vector<core::TPathRecord>& s = CurveWork().spline;
    for (const core::TPathRecord& p : s) Line(p.x, p.y);
    s.clear();
  }

  // A move is written only when a drawing record follows it.
  void FlushMove() {
    if (!pendingMove_) return;
    pendingMove_ = false;
    Emit(kGlyphMove, current_.x, current_.y);
  }

  // Placement happens here, so stored and drawn records are both in millimetres.
  void Emit(uint8_t kind, float x, float y) {
    const core::TPathRecord r = place_.Place(kind, x, y);
    Store(r);
    if (draw_) Draw(r);
  }

  void Draw(const core::TPathRecord& r) {
    if (r.kind != kGlyphLine) {
      ui::WorldMoveTo(r.x, r.y);
      lastMove_ = r;
      lastDrawnWasMove_ = true;
      return;
    }
    // The first line after a move marks the move's point with marker 11, then goes back there
    // before drawing.
    if (lastDrawnWasMove_) {
      ui::DrawWorldMarker(11, lastMove_.x, lastMove_.y);
      ui::WorldMoveTo(lastMove_.x, lastMove_.y);
    }
    ui::WorldLineTo(r.x, r.y);
    lastDrawnWasMove_ = false;
  }

  // With no page buffer the records are only drawn.
  void Store(const core::TPathRecord& r) {
    if (core::PathPageBuffer == nullptr) return;
    core::PathPageBuffer[pending_++] = r;
    // A full page is written at once, so pending_ never runs past kPageRecords.
    if (pending_ >= core::kPageRecords) FlushPage();
  }

  void FlushPage() {
    // On channel 0 the collected records are dropped, matching "drawn only".
    if (channel_ != 0 && pending_ > 0) {
      uint16_t written = 0;
      core::WriteRecords(channel_, pending_, written);
    }
    pending_ = 0;
  }

  // Refers to RenderGlyph's local placement, which lives longer than the decoder.
  const TGlyphPlacement& place_;
  const int16_t channel_;
  const bool draw_;
  uint16_t pending_ = 0;
  // Until a move arrives, arcs and curves start at the glyph origin.
  core::TPathRecord current_{11, 0.0f, 0.0f, 0.0f};
  core::TPathRecord contourStart_{};
  bool hasContourStart_ = false;
  bool pendingMove_ = false;
  core::TPathRecord bezier1_{}, bezier2_{};
  TSplineWindow window_;
  bool inSpline_ = false;
  bool startPending_ = false;  // the window waits for a direction at the start
  core::TPathRecord lastMove_{};
  bool lastDrawnWasMove_ = false;
};

}  // namespace

// The length includes the opcode byte: a degree arc is 1 + 3·2 = 7, a radians arc 1 + 3·4 = 13,
// and a point record 1 + 2·4 = 9 in long form or 1 + 2·2 = 5 in short form.
int GlyphRecordLength(uint8_t opcode) {
  switch (GlyphShortForm(opcode)) {
    case kGlyphArcCcw:
    case kGlyphArcCw: return 7;
    case kGlyphArcRadians: return 13;
    case kGlyphLine:
    case kGlyphMove:
    case kGlyphBezier1:
    case kGlyphBezier2:
    case kGlyphBezierEnd:
    case kGlyphSplineEnd:
    case kGlyphSplinePoint:
    case kGlyphCurveControl:
    case kGlyphCurveEnd:
    // Pen (128) is outside 119..127 and so always takes 5 bytes.
    case kGlyphPen: return opcode >= kGlyphLongFirst && opcode <= kGlyphLongLast ? 9 : 5;
    default: return 0;
  }
}

bool GlyphRecordsHoldTogether(const uint8_t* data, int32_t size) {
  const auto within = [](float v) { return std::isfinite(v) && std::fabs(v) <= kGlyphCoordinateLimit; };
  for (int32_t at = 0; at < size;) {
    const uint8_t* r = data + at;
    // Bytes that run out without an end record also count as holding together.
    if (r[0] == 0) return true;  // the glyph's end
    const int length = GlyphRecordLength(r[0]);
    if (length == 0 || length > size - at) return false;
    const uint8_t op = GlyphShortForm(r[0]);
    bool ok = true;
    if (op == kGlyphArcCcw || op == kGlyphArcCw) {
      // Only the radius is checked, because u16 angles are always finite.
      ok = within(ReadU16(r + 1) / 100.0f);
    } else if (op == kGlyphArcRadians) {
      ok = within(ReadF32(r + 1)) && std::isfinite(ReadF32(r + 5)) && std::isfinite(ReadF32(r + 9));
    } else if (r[0] >= kGlyphLongFirst) {
      ok = within(ReadF32(r + 1)) && within(ReadF32(r + 5));
    } else if (r[0] != kGlyphPen) {
      // Pen records are not checked at all.
      ok = within(ReadShort(r + 1) / 100.0f) && within(ReadShort(r + 3) / 100.0f);
    }
    if (!ok) return false;
    at += length;
  }
  return true;
}

uint8_t GlyphShortForm(uint8_t opcode) {
  static constexpr uint8_t kShort[] = {kGlyphCurveEnd,  kGlyphCurveControl, kGlyphSplinePoint,
                                       kGlyphSplineEnd, kGlyphBezierEnd,    kGlyphBezier2,
                                       kGlyphBezier1,   kGlyphMove,         kGlyphLine};
  if (opcode < kGlyphLongFirst || opcode > kGlyphLongLast) return opcode;
  // Example: 126 stands for kGlyphMove (11), and 127 for kGlyphLine (10).
  return kShort[opcode - kGlyphLongFirst];
}

void RenderGlyph(TGlyphRenderParams& params) {
  if (params.code < kFirstGlyphCode || params.code > 255) return;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  // Rendering goes on after the note, and GlyphBytes decides whether there is data.
  if (LoadedFontName.empty()) NoteMissingFontFile();
  if (!GlyphBytes(uint8_t(params.code), data, size)) return;
  const TGlyphPlacement place = MakePlacement(params);
  // Puts the view pen at the placed origin before the first record is drawn.
  if (params.draw != 0) ui::WorldMoveTo(place.x0, place.y0);
  // A temporary decoder per glyph, so the spline, move and page state start fresh each time.
  TGlyphDecoder(params, place).Run(data, size);
}

}  // namespace drawing
