#include "drawing/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/dos_charset.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/engraving_font.hpp"
#include "drawing/glyph_render.hpp"
#include "drawing/text_head_file.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

bool ShowTextFrames = true;

namespace {
// The font and characters last warned about, so that laying the same text
// out again does not warn again.
std::string gMissingWarned;
}  // namespace

void ResetTextLayoutState() {
  ShowTextFrames = true;
  gMissingWarned.clear();
}

bool IsTextControlCode(uint8_t code) {
  switch (code) {
    case kTextShear:
    case kTextExtraSlant:
    case kTextSpacing:
    case kTextSizeUp:
    case kTextSizeDown:
    case kTextNudgeRight:
    case kTextNudgeLeft:
    case kTextWiden:
    case kTextRaise:
    case kTextLower: return true;
    default: return false;
  }
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr const char* kMirrorScratchName = core::kPathWorkFile4;
constexpr int16_t kTextMissingGlyphs = 6222;

// Capitals of the small-capital mode: a..z and the lower-case letters of
// code page 437 that have a capital there.
uint8_t CapitalOf(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  switch (c) {
    case 0x81: return 0x9A;
    case 0x82: return 0x90;
    case 0x84: return 0x8E;
    case 0x86: return 0x8F;
    case 0x91: return 0x92;
    case 0x94: return 0x99;
    default: return c;
  }
}

// One printable character of the run, as measuring and placing see it.
struct TRunGlyph {
  uint8_t code;
  double advance;  // t: mm along the baseline
  double gap;      // g: kerning and spacing to the next printable character
  float scale;     // mm per font unit of this character
  float width;     // the width factor in force
  float slant;     // tangent
  float shear;     // tangent
  double offset;   // raise / lower of the baseline, mm
};

// The character run shared by measuring and placing, so that both follow
// the same rules: the control codes' toggles, small capitals, advances,
// kerning and spacing. onGlyph gets every printable character, onNudge the
// moves of codes 26 and 27 along the baseline.
template <typename OnGlyph, typename OnNudge>
void RunText(const core::TTextLinesHead& head, const core::TTextParams& params, float baseWidth, OnGlyph onGlyph,
             OnNudge onNudge) {
  const std::string text = params.text.Get();
  const float height = params.height;
  float scale = height / 10.0f;
  float width = baseWidth;
  const float baseSlant = float(std::tan(params.slant * kDegree));
  float slant = baseSlant, shear = 0.0f;
  float spacing = params.spacing;
  double offset = 0.0;
  bool on[32] = {};
  const bool capitals = params.caseMode == 'G';
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    if (IsTextControlCode(c)) {
      const bool now = on[c] = !on[c];
      switch (c) {
        case kTextShear: shear = now ? float(std::tan(head.shearAngle * kDegree)) : 0.0f; break;
        case kTextExtraSlant:
          slant = now ? float(std::tan((params.slant + head.extraSlant) * kDegree)) : baseSlant;
          break;
        case kTextSpacing:
          // The rule of the emphasis: the gap formula multiplies by scale and
          // width factor once more.
          spacing = params.spacing * scale * baseWidth * (now ? head.widenPercent / 100.0f : 1.0f);
          break;
        case kTextSizeUp: scale = now ? scale * head.sizeUpPercent / 100.0f : scale / (head.sizeUpPercent / 100.0f); break;
        case kTextSizeDown:
          scale = now ? scale * head.sizeDownPercent / 100.0f : scale / (head.sizeDownPercent / 100.0f);
          break;
        case kTextNudgeRight: on[c] = false; onNudge(0.5 * scale * width); break;
        case kTextNudgeLeft: on[c] = false; onNudge(-0.5 * scale * width); break;
        case kTextWiden: width = now ? baseWidth * head.widenPercent / 100.0f : baseWidth; break;
        case kTextRaise: offset += (now ? 1.0 : -1.0) * height * head.raisePercent / 100.0; break;
        case kTextLower: offset -= (now ? 1.0 : -1.0) * height * head.lowerPercent / 100.0; break;
        default: break;
      }
      continue;
    }
    if (c < 32) continue;  // other codes take no room
    uint8_t ch = c;
    float charScale = scale;
    if (capitals && CapitalOf(c) != c) {
      ch = CapitalOf(c);
      charScale = scale * head.sizeDownPercent / 100.0f;
    }
    double t = double(GlyphAdvance(ch)) * charScale * width;
    if (ch == ' ') t *= head.wordSpaceFactor;
    // The next character that takes room; no spacing after the last one.
    size_t j = i + 1;
    while (j < text.size() && uint8_t(text[j]) < 32) ++j;
    double g = 0.0;
    if (j < text.size()) {
      const uint8_t n = capitals ? CapitalOf(uint8_t(text[j])) : uint8_t(text[j]);
      g = (KerningAmount(ch, n) / 10.0 + spacing) * charScale * width;
    }
    onGlyph(TRunGlyph{ch, t, g, charScale, width, slant, shear, offset});
  }
}

bool TextRenders(const core::TTextParams& params) {
  return params.text.length > 0 && params.text.length <= kMaxTextLength;
}

struct TPoint {
  double x, y;
};

TPoint RotateAbout(TPoint p, TPoint c, double angle) {
  const double dx = p.x - c.x, dy = p.y - c.y, cs = std::cos(angle), sn = std::sin(angle);
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

void SetCorner(core::TTextPlacement& pl, int n, TPoint p) {
  pl.corners[n][0] = float(p.x);
  pl.corners[n][1] = float(p.y);
}

TPoint Corner(const core::TTextPlacement& pl, int n) { return {pl.corners[n][0], pl.corners[n][1]}; }

// The frame of a measured line; false when there is none.
bool Frame(const core::TTextParams& p, double h, double l, core::TTextPlacement& pl) {
  const uint8_t horizontal = p.alignment & 0x3F, vertical = p.alignment & 0xC0;
  if ((horizontal != 12 && horizontal != 18 && horizontal != 26) || vertical == 0) return false;
  const double a = p.angle * kDegree;
  const double reduction = vertical == 0x80 ? h / 2.0 : vertical == 0xC0 ? h : 0.0;
  double r = std::fabs(p.radius);
  TPoint c{p.x, p.y};
  const bool sideN = p.side == 'N';
  if (p.radius < 0.0f) {
    // The reference point is the centre: the text's foot lies r away, and
    // an alignment above the baseline brings the foot inward. A circle
    // smaller than that reduction leaves no room for the text.
    if (r <= reduction) return false;
    const double rr = sideN ? r : p.radius;
    r -= reduction;
    c = {p.x - std::sin(a) * rr, p.y + std::cos(a) * rr};
  }
  const bool arc = p.radius != 0.0f;
  const double d = (arc ? !sideN : sideN) ? -reduction : reduction;
  c = {c.x + std::sin(a) * d, c.y - std::cos(a) * d};
  const double shift = horizontal == 12 ? 0.0 : horizontal == 26 ? 0.5 : 1.0;
  if (arc) {
    const double sweep = l / r;
    const double b = sideN ? a + kPi / 2 : a - kPi / 2;
    const TPoint centre{c.x - r * std::cos(b), c.y - r * std::sin(b)};
    const double r1 = sideN ? r : r + h, r2 = sideN ? r + h : r;
    const double s1 = sideN ? -sweep : sweep;
    const double start1 = b - shift * s1;
    const TPoint foot = sideN ? c : TPoint{c.x + h * std::cos(b), c.y + h * std::sin(b)};
    const double start2 = start1 + s1;
    pl.arc1Radius = float(r1), pl.arc1Start = float(start1), pl.arc1Sweep = float(s1);
    pl.arc2Radius = float(r2), pl.arc2Start = float(start2), pl.arc2Sweep = float(-s1);
    SetCorner(pl, 0, RotateAbout(foot, centre, start1 - b));
    SetCorner(pl, 1, {centre.x + r1 * std::cos(start2), centre.y + r1 * std::sin(start2)});
    SetCorner(pl, 2, {centre.x + r2 * std::cos(start2), centre.y + r2 * std::sin(start2)});
    SetCorner(pl, 3, {centre.x + r2 * std::cos(start1), centre.y + r2 * std::sin(start1)});
    pl.arcFlag = 1;
    return true;
  }
  const double lean = std::tan(p.slant * kDegree) * h;
  const TPoint c1{c.x - shift * l, c.y};
  TPoint corners[4] = {c1, {c1.x + l, c1.y}, {c1.x + l + lean, c1.y + h}, {c1.x + lean, c1.y + h}};
  const double turn = a + (sideN ? kPi : 0.0);
  for (int n = 0; n < 4; ++n) SetCorner(pl, n, a != 0.0 || sideN ? RotateAbout(corners[n], c, turn) : corners[n]);
  pl.arcFlag = 0;
  return true;
}

// Places the glyphs of a laid-out line through RenderGlyph.
void PlaceGlyphs(const core::TTextLinesHead& head, const core::TTextParams& p, const core::TTextPlacement& pl,
                 uint16_t channel) {
  LoadEngravingFont(p.font.Get());
  const bool arc = pl.arcFlag != 0;
  const bool sideN = p.side == 'N';
  const TPoint c1 = Corner(pl, 0);
  const double turn = p.angle * kDegree + (sideN ? kPi : 0.0);
  const double cs = std::cos(turn), sn = std::sin(turn);
  TGlyphRenderParams g{channel, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, float(turn), uint8_t(arc ? 1 : 0), 1};
  double e = 0.0;  // along the baseline (straight) or the arc (arc text), mm
  const double a1 = pl.arc1Start, s1 = pl.arc1Sweep, r1 = pl.arc1Radius, lineLength = p.length;
  auto onGlyph = [&](const TRunGlyph& run) {
    g.code = run.code;
    g.scale = run.scale;
    g.widthFactor = run.width;
    g.slant = run.slant;
    g.shear = run.shear;
    if (!arc) {
      g.x0 = float(c1.x + e * cs - run.offset * sn);
      g.y0 = float(c1.y + e * sn + run.offset * cs);
    } else {
      const double angle = a1 + (e + run.advance / 2.0) * s1 / lineLength;
      const TPoint foot{c1.x + r1 * (std::cos(angle) - std::cos(a1)), c1.y + r1 * (std::sin(angle) - std::sin(a1))};
      const double rotation = angle + (sideN ? -kPi / 2 : kPi / 2);
      const double rc = std::cos(rotation), rs = std::sin(rotation), dx = -run.advance / 2.0;
      g.rotation = float(rotation);
      g.x0 = float(foot.x + dx * rc - run.offset * rs);
      g.y0 = float(foot.y + dx * rs + run.offset * rc);
    }
    RenderGlyph(g);
    e += run.advance + run.gap;
  };
  RunText(head, p, p.widthFactor, onGlyph, [&](double d) { e += d; });
}

// The records of a file read back whole, through a buffer of our own (the
// page buffer belongs to the caller).
std::vector<core::TPathRecord> ReadAllRecords(int16_t channel) {
  std::vector<core::TPathRecord> all;
  core::SeekChannel(channel, 0);
  for (;;) {
    const size_t at = all.size();
    all.resize(at + core::kPageRecords);
    uint16_t read = 0;
    const bool ok = core::ReadRecordsInto(channel, all.data() + at, core::kPageRecords, read);
    all.resize(at + read);
    if (!ok || read == 0) break;
  }
  return all;
}

// Every contour reversed: lines (10) and kind 12 kept with z 0, a contour
// start (11) kept as a point, everything else dropped; each reversed
// contour starts with a move to its former last point.
std::vector<core::TPathRecord> ReverseContours(const std::vector<core::TPathRecord>& in) {
  std::vector<core::TPathRecord> out, contour;
  out.reserve(in.size());
  auto flush = [&] {
    if (contour.empty()) return;
    out.push_back(core::TPathRecord{11, contour.back().x, contour.back().y, 0.0f});
    for (size_t i = contour.size() - 1; i-- > 0;) out.push_back(contour[i]);
    contour.clear();
  };
  for (core::TPathRecord r : in) {
    if (r.kind == 11) {
      flush();
      r.kind = 10;
    } else if (r.kind != 10 && r.kind != 12) {
      continue;
    }
    r.z = 0.0f;
    contour.push_back(r);
  }
  flush();
  return out;
}

// Mirrored text is placed into a scratch file first and then written to the
// channel contour by contour in reverse, so that the cutter runs each
// stroke in the direction of unmirrored text.
void PlaceMirrored(const core::TTextLinesHead& head, const core::TTextParams& p, const core::TTextPlacement& pl,
                   uint16_t channel) {
  int16_t scratch = 0;
  core::OpenChannel(core::FolderJoin(core::WorkFolder, kMirrorScratchName), core::kChannelPathNew, scratch,
                    core::kAccessReadWrite);
  if (scratch == 0) return;  // reported by OpenChannel
  PlaceGlyphs(head, p, pl, uint16_t(scratch));
  const std::vector<core::TPathRecord> reversed = ReverseContours(ReadAllRecords(scratch));
  core::CloseChannel(scratch);
  for (size_t at = 0; at < reversed.size(); at += core::kPageRecords) {
    const uint16_t n = uint16_t(std::min<size_t>(core::kPageRecords, reversed.size() - at));
    uint16_t written = 0;
    if (!core::WriteRecordsFrom(int16_t(channel), reversed.data() + at, n, written)) return;
  }
}

// Characters of the text that the loaded font has no glyph for would take
// no room and draw nothing: an engraved sign must not miss letters
// silently. An empty font (no font file) is no font to name them against.
void WarnMissingGlyphs(const core::TTextParams& params) {
  bool anyGlyph = false;
  for (int code = kFirstGlyphCode; code < 256 && !anyGlyph; ++code) anyGlyph = GlyphDefined(uint8_t(code));
  if (!anyGlyph) return;
  const std::string text = params.text.Get();
  const bool capitals = params.caseMode == 'G';
  std::string missing;
  int count = 0;
  for (const char c : text) {
    uint8_t ch = uint8_t(c);
    if (ch < 32) continue;
    if (capitals) ch = CapitalOf(ch);
    if (GlyphDefined(ch) || GlyphAdvance(ch) != 0.0f) continue;
    ++count;
    if (missing.find(char(ch)) == std::string::npos) missing += char(ch);
  }
  if (count == 0) return;
  std::string key = LoadedFontName;
  key.push_back('\0');
  key.append(missing);
  if (key == gMissingWarned) return;
  gMissingWarned = key;
  // The box shows Windows 1252 as it stands: the message's own text from
  // the DOS code page, the characters from the fonts' 437 (what 1252 lacks
  // by its number).
  std::string shown;
  for (const char c : missing) {
    if (!shown.empty()) shown.push_back(' ');
    const uint8_t win = core::Dos437ToWinChar(uint8_t(c));
    if (win != 0) shown.push_back(char(win));
    else shown.append("#").append(std::to_string(uint8_t(c)));
  }
  if (shown.size() > 39) shown.resize(39);
  std::string message = core::LanguageText(kTextMissingGlyphs, -39);
  for (char& c : message) c = char(core::DosToWinChar(uint8_t(c)));
  message.append(" ").append(std::to_string(count)).append("\r\n").append(shown);
  core::CallHook(core::Hooks.WaitMouseRelease);
  core::ShowMessageBoxZ(core::EditionName(), message, core::kMbOk);
}

bool PlacementCleared(const core::TTextPlacement& pl) {
  static const core::TTextPlacement kCleared{};
  return std::memcmp(&pl, &kCleared, sizeof pl) == 0;
}

}  // namespace

void MeasureTextLine(const core::TTextLinesHead& head, core::TTextParams& params, float& height, float& length) {
  height = params.height;
  LoadEngravingFont(params.font.Get());
  const float baseWidth = params.lengthMode == 'B' ? 1.0f : params.widthFactor;
  double measured = 0.0;
  if (TextRenders(params))
    RunText(
        head, params, baseWidth, [&](const TRunGlyph& g) { measured += g.advance + g.gap; },
        [&](double d) { measured += d; });
  float m = float(measured);
  if (!(std::fabs(m) >= 0.01f)) m = 0.01f;
  switch (params.lengthMode) {
    case 'B':
      params.widthFactor = m > 0.0f ? params.length / m : 1.0f;
      length = params.length;
      break;
    case 'T':
      if (m > params.length) params.widthFactor = params.widthFactor * params.length / m;
      length = params.length;
      break;
    case 'V':
      params.length = m;
      length = m;
      break;
    default: length = m; break;
  }
}

bool LayoutTextLine(const core::TTextLinesHead& head, core::TTextParams& params, core::TTextPlacement& placement,
                    int16_t rop, int16_t colour, bool draw) {
  float h = 0.0f, l = 0.0f;
  MeasureTextLine(head, params, h, l);
  if (TextRenders(params)) WarnMissingGlyphs(params);
  const core::TTextPlacement old = placement;
  core::TTextPlacement frame{};
  const bool laidOut = Frame(params, h, l, frame);
  placement = laidOut ? frame : core::TTextPlacement{};
  if (draw) {
    DrawTextFrame(old, rop, colour);
    DrawTextFrame(placement, rop, colour);
  }
  return laidOut;
}

void RenderTextLine(const core::TTextLinesHead& head, core::TTextParams& params, core::TTextPlacement& placement,
                    uint16_t channel) {
  if (!TextRenders(params) || params.length == 0.0f) return;
  const core::TTextParams saved = params;
  bool laidOut = !PlacementCleared(placement);
  if (params.lengthMode == 'T') {
    // Shrunk text is placed at its natural length, so the frame fits it.
    params.lengthMode = 'V';
    laidOut = LayoutTextLine(head, params, placement, 0, 0, false);
  }
  if (laidOut) {
    if (params.widthFactor >= 0.0f || channel == 0) PlaceGlyphs(head, params, placement, channel);
    else PlaceMirrored(head, params, placement, channel);
  }
  params = saved;
}

void DrawTextFrame(const core::TTextPlacement& pl, int16_t rop, int16_t colour) {
  if (!ShowTextFrames) return;
  core::SetDrawMode(rop, colour);
  const TPoint c1 = Corner(pl, 0), c2 = Corner(pl, 1), c3 = Corner(pl, 2), c4 = Corner(pl, 3);
  if (pl.arcFlag != 0) {
    DrawArcOutline(pl.arc1Radius, pl.arc1Start, pl.arc1Sweep, float(c1.x), float(c1.y));
    ui::WorldLineTo(float(c3.x), float(c3.y));
    DrawArcOutline(pl.arc2Radius, pl.arc2Start, pl.arc2Sweep, float(c3.x), float(c3.y));
    ui::WorldLineTo(float(c1.x), float(c1.y));
    return;
  }
  if (c1.x == c2.x && c1.y == c2.y) return;
  ui::WorldMoveTo(float(c1.x), float(c1.y));
  for (const TPoint& p : {c2, c3, c4, c1}) ui::WorldLineTo(float(p.x), float(p.y));
}

void DrawArcOutline(float r, float a0, float s, float startX, float startY) {
  const double k = std::clamp(double(r) * ui::ViewScaleX / 30.0, double(core::ArcMinDensity),
                              double(core::ArcMaxDensity));
  const double n = s * k;
  const double cx = startX - r * std::cos(a0), cy = startY - r * std::sin(a0);
  auto at = [&](double angle) { ui::WorldLineTo(float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle))); };
  ui::WorldMoveTo(startX, startY);
  if (std::fabs(n) > 2.0) {
    // A sweep of more than a turn draws the same circle again: one turn of
    // points is enough, and the end point lies on it.
    const long steps = std::lround(std::min(std::fabs(n), 2.0 * kPi * k + 1.0)) - 1;
    const double step = (s < 0.0f ? -1.0 : 1.0) / k;
    for (long i = 1; i <= steps; ++i) at(a0 + double(i) * step);
  } else if (std::isfinite(n)) {
    at(a0 + s / 2.0);
  }
  at(double(a0) + s);
}

bool TextFrameOutsideView(const core::TTextPlacement& pl) {
  float minX = pl.corners[0][0], maxX = minX, minY = pl.corners[0][1], maxY = minY;
  for (int i = 1; i < 4; ++i) {
    const float x = pl.corners[i][0], y = pl.corners[i][1];  // copies: the record is packed
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return maxX < ui::ViewOriginX || minX > ui::ViewEndX || maxY < ui::ViewOriginY || minY > ui::ViewEndY;
}

}  // namespace drawing
