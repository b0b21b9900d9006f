/*
 * Builds the display palette: entries 0..31 are fixed drawing colours, and entries
 * 32..PaletteColorCount form a ramp that a palette code picks (grey either way, colour, brown,
 * tinted grey, contrast grey or a stored user palette). The same code drives both the live
 * palette, through LoadRamp, and the 256-entry colour table that FillBmpColourTable writes for
 * exported BMPs, so the two mappings from code to ramp must be kept in step. The palette code and
 * the screen colour scheme are read from settings block 3 (bytes 50..51 and 52), and user palettes
 * from block 74.
 */
#include "relief/display_palette.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/param_store.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace relief {

// Set by ApplyScreenColorScheme (1 for schemes 0, 2 and 6) and reset to 0 by
// ResetDisplayPaletteState.
uint8_t SchemeOptionFlag = 0;
// 5 by default, 7 under scheme 4; reset by the same two functions.
uint8_t SchemeStyleByte = 5;

namespace {

// The fixed drawing colours 0..31, stored as 6-bit values v and loaded as 4 v + 3.
constexpr uint8_t kFixedColors[32][3] = {
    {3, 3, 3},      {3, 3, 171},    {3, 171, 3},    {3, 171, 171},  {203, 11, 11},  {123, 3, 123},
    {171, 87, 3},   {159, 159, 159}, {19, 19, 19},  {87, 87, 255},  {87, 255, 87},  {87, 255, 255},
    {255, 35, 35},  {255, 87, 255}, {255, 255, 87}, {255, 255, 255}, {3, 3, 99},    {35, 3, 131},
    {67, 3, 163},   {99, 3, 195},   {3, 67, 99},    {35, 67, 131},  {67, 67, 163},  {99, 67, 195},
    {3, 131, 99},   {35, 131, 131}, {67, 131, 163}, {99, 131, 195}, {3, 195, 99},   {35, 195, 131},
    {67, 195, 163}, {99, 195, 195}};

constexpr int kRampFirst = 32;
constexpr int kWorkAreaBlock = 3;
constexpr int kPaletteCodeOffset = 50;  // i16 in the work-area settings
constexpr int kUserPaletteBlock = 74;
constexpr size_t kBmpColourTableAt = 54;  // after the file and info heads of a BMP

int Nearest(double v) { return int(std::nearbyint(v)); }

// Loads entries 32 .. PaletteColorCount from a colour function of the entry.
template <typename Fn>
void LoadRamp(Fn colorOf) {
  // Entries 32..n inclusive, so n - 31 entries are loaded; when n is below 32 no ramp is loaded at
  // all.
  const int n = core::PaletteColorCount;
  if (n < kRampFirst) return;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(n - kRampFirst + 1) * 3);
  for (int k = kRampFirst; k <= n; ++k) {
    const std::array<int, 3> c = colorOf(k, n);
    // Colour functions may return values outside 0..255 (the contrast ramp does); they are clamped
    // here, not wrapped.
    for (int v : c) rgb.push_back(uint8_t(std::clamp(v, 0, 255)));
  }
  core::SetPaletteColors(rgb.data(), kRampFirst, int16_t(n - kRampFirst + 1));
}

void GreyRamp(bool darkToLight) {
  LoadRamp([darkToLight](int k, int n) {
    // Reversed by mirroring the entry: with n = 255, k = 32 takes kk = 255 and comes out white.
    const int kk = darkToLight ? k : n + kRampFirst - k;
    // n = 255, kk = 143: 255 * 111 / 223 = 126.9, which rounds to 127.
    const int g = n == kRampFirst ? 0 : Nearest(255.0 * (kk - kRampFirst) / (n - kRampFirst));
    return std::array<int, 3>{g, g, g};
  });
}

// The four-segment table of 6-bit values behind the colour ramps; entries
// below 32 continue the first segment, so exported pictures start dark.
std::array<std::array<int, 3>, 256> ColourRampTable(int flags) {
  std::array<std::array<int, 3>, 256> t{};
  for (int i = 0; i < 256; ++i) {
    if (flags & 1) {
      // Flags bit 1 picks this table, whose first segment rises through magenta (i, 0, i); the
      // other table's first segment rises through blue. Every value stays within 0..63.
      t[size_t(i)] = i < 64 ? std::array<int, 3>{i, 0, i}
                   : i < 128 ? std::array<int, 3>{63, 0, 127 - i}
                   : i < 192 ? std::array<int, 3>{63, i - 128, 0}
                             : std::array<int, 3>{63, 63, i - 192};
    } else {
      t[size_t(i)] = i < 64 ? std::array<int, 3>{0, 0, i}
                   : i < 128 ? std::array<int, 3>{0, i - 64, 127 - i}
                   : i < 192 ? std::array<int, 3>{i - 128, 63, 0}
                             : std::array<int, 3>{63, 63, i - 192};
    }
  }
  return t;
}

// Colour of ramp entry k (32..255; below 32 for exported pictures) of a
// colour ramp: reversed with flags bit 2 (entry k takes table entry 287 - k).
std::array<int, 3> ColourRampEntry(const std::array<std::array<int, 3>, 256>& t, int flags, int k) {
  // Entries below 32 give 287 - k above 255 and take the last table entry, 255.
  const int at = (flags & 4) ? std::min(287 - k, 255) : k;
  const std::array<int, 3>& v = t[size_t(at)];
  // 6-bit values scale as 4 v + 3, so 0 gives 3 and 63 gives 255.
  return {(v[0] & 63) * 4 + 3, (v[1] & 63) * 4 + 3, (v[2] & 63) * 4 + 3};
}

// Not stretched to the entry count: with 245 entries the last ten table
// entries are not shown.
void ColourRamp(int flags) {
  const auto t = ColourRampTable(flags);
  LoadRamp([&](int k, int) { return ColourRampEntry(t, flags, k); });
}

// A user palette's curve of control value a at x (0..255), cut to 0..255.
double PaletteCurve(double a, double start, double x) {
  // A quadratic curve in t = x / 256: base, plus 2 a f t, plus 255 t squared. With a = 127, start
  // = 0 and x = 128 this is 0 + 63.5 + 63.75 = 127.25.
  const double t = x / 256.0, f = 1.0 - t;
  // A positive start fades out as x rises; zero or a negative start is added unchanged at every x.
  const double base = start > 0 ? start * f * f : start;
  const double v = base + 2.0 * a * f * t + 255.0 * t * t;
  return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0;  // a damaged record draws black
}

// Share t of the way up the ramp for entry k of n (0 for a ramp of one entry).
double RampShare(int k, int n) { return n == kRampFirst ? 0.0 : double(k - kRampFirst) / (n - kRampFirst); }

uint8_t Block3Byte(int offset) {
  uint8_t b[120];
  // The whole 120 bytes are read, so offset must be below 120.
  core::ReadParamBlock(3, b, int(sizeof b));
  return b[offset];
}

}  // namespace

TPaletteTable UserPaletteTable(const TUserPalette& palette) {
  const double start = palette.start;
  // Stored controls are offset by 127, so a stored 0 gives a control of 127.
  const double master = double(palette.master) + 127.0;
  const double controls[3] = {double(palette.red) + 127.0, double(palette.green) + 127.0,
                              double(palette.blue) + 127.0};
  TPaletteTable table{};
  for (int i = 0; i < 256; ++i) {
    // The master curve maps entry i to o, and each channel's curve is then applied to o; the two
    // curves are composed, not added.
    const double o = PaletteCurve(master, start, i);
    for (int c = 0; c < 3; ++c) table[size_t(i)][size_t(c)] = uint8_t(Nearest(PaletteCurve(controls[c], start, o)));
  }
  return table;
}

TUserPalettes ReadUserPalettes() {
  // The block is copied byte for byte into the palettes, so its layout is TUserPalette's in-memory
  // layout.
  uint8_t block[kUserPaletteCount * sizeof(TUserPalette)];
  core::ReadParamBlock(kUserPaletteBlock, block, int(sizeof block));
  TUserPalettes palettes;
  std::memcpy(palettes.data(), block, sizeof block);
  return palettes;
}

void WriteUserPalettes(const TUserPalettes& palettes) {
  uint8_t block[kUserPaletteCount * sizeof(TUserPalette)];
  std::memcpy(block, palettes.data(), sizeof block);
  core::WriteParamBlock(kUserPaletteBlock, block, int(sizeof block));
}

int16_t StoredPaletteCode() {
  uint8_t b[52];
  core::ReadParamBlock(kWorkAreaBlock, b, int(sizeof b));
  int16_t code;
  // The code is taken in the machine's byte order.
  std::memcpy(&code, b + kPaletteCodeOffset, 2);
  return code;
}

void StorePaletteCode(int16_t code) {
  uint8_t b[120];
  // Read, patch, write back, so the block's other settings (the screen scheme byte at 52 among
  // them) are kept.
  core::ReadParamBlock(kWorkAreaBlock, b, int(sizeof b));
  std::memcpy(b + kPaletteCodeOffset, &code, 2);
  core::WriteParamBlock(kWorkAreaBlock, b, int(sizeof b));
}

void SetPaletteKind(int16_t code) {
  if (code >= kFirstUserPaletteCode && code < kFirstUserPaletteCode + kUserPaletteCount) {
    SetUserPalette(code - kFirstUserPaletteCode);
    return;
  }
  switch (code) {
    // Codes 1001..1004 give flags 1, 2, 5 and 6 (bit 4 reverses the ramp); FillBmpColourTable's
    // kFlags must keep this order.
    case 1001: SetColourRampPalette(1); break;
    case 1002: SetColourRampPalette(2); break;
    case 1003: SetColourRampPalette(5); break;
    case 1004: SetColourRampPalette(6); break;
    case 1007: SetGreyRampPalette(0); break;
    case 1008: SetBrownRampPalette(); break;
    case 1009: SetTintedGreyPalette(); break;
    // Any unknown code, 1000 among them, falls back to the dark-to-light grey ramp.
    default: SetGreyRampPalette(1); break;
  }
}

void SetGreyRampPalette(int flags) { GreyRamp((flags & 1) != 0); }

void SetContrastGreyRamp() {
  const int s = core::ReliefContrast;
  if (s == 0) {  // no contrast set: the plain grey ramp
    SetGreyRampPalette(1);
  } else if (s < 0) {
    LoadRamp([](int k, int) {
      const int g = 255 - (k - kRampFirst);
      return std::array<int, 3>{g, g, g};
    });
  } else {
    // The ramp starts at (1 - x) * 255 and rises by 1 / x an entry: with s = 5 (x = 0.5), entry 32
    // gives 127.5, rounded to even as 128, and entry 96 reaches 255.
    const double x = s / 10.0;
    LoadRamp([x](int k, int) {
      const int g = Nearest(std::min((k - kRampFirst) / x + (1 - x) * 255, 255.0));
      return std::array<int, 3>{g, g, g};  // limited to 0..255 by the loader
    });
  }
}

void SetColourRampPalette(int flags) { ColourRamp(flags); }

void SetBrownRampPalette() {
  LoadRamp([](int k, int n) {
    const double t = RampShare(k, n);
    return std::array<int, 3>{Nearest(170 * t), Nearest(85 * t), 0};
  });
}

void SetTintedGreyPalette() {
  LoadRamp([](int k, int n) {
    const double t = RampShare(k, n);
    return std::array<int, 3>{Nearest(255 * t), Nearest(255 * t), 130 + Nearest(125 * t)};
  });
}

void SetUserPalette(int index) {
  // Every call reads all the user palettes again from block 74; an index out of range leaves the
  // palette as it was.
  if (index >= 0 && index < kUserPaletteCount) SetUserPaletteRamp(ReadUserPalettes()[size_t(index)]);
}

void SetUserPaletteRamp(const TUserPalette& palette) {
  const TPaletteTable table = UserPaletteTable(palette);
  const bool invert = palette.invert != 0;
  LoadRamp([&](int k, int n) {
    // The ramp is stretched over the table's 256 entries; when inverted, entry 32 takes table
    // entry 255.
    const int h = Nearest(RampShare(k, n) * 255.0);
    const auto& c = table[size_t(invert ? 255 - h : h)];
    return std::array<int, 3>{c[0], c[1], c[2]};
  });
}

void FillBmpColourTable(std::span<uint8_t> fileHead) {
  // A buffer too short for the heads and 256 four-byte entries is left untouched.
  if (fileHead.size() < kBmpColourTableAt + 4 * 256) return;
  uint8_t* q = fileHead.data() + kBmpColourTableAt;
  // Blue, green, red; the fourth byte is written for the tinted, colour and user tables.
  const auto put = [&](int i, std::array<int, 3> rgb, bool fourth) {
    uint8_t* e = q + 4 * i;
    e[0] = uint8_t(rgb[2]), e[1] = uint8_t(rgb[1]), e[2] = uint8_t(rgb[0]);
    if (fourth) e[3] = 0;
  };
  const int16_t code = StoredPaletteCode();
  if (code >= kFirstUserPaletteCode && code < kFirstUserPaletteCode + kUserPaletteCount) {
    const TPaletteTable t = UserPaletteTable(ReadUserPalettes()[size_t(code - kFirstUserPaletteCode)]);
    for (int i = 0; i < 256; ++i) put(i, {t[size_t(i)][0], t[size_t(i)][1], t[size_t(i)][2]}, true);
    return;
  }
  // All 256 entries come straight from the colour table, not stretched; entries below 32 continue
  // its first segment.
  if (code >= 1001 && code <= 1004) {
    static constexpr int kFlags[] = {1, 2, 5, 6};
    const int flags = kFlags[code - 1001];
    const auto t = ColourRampTable(flags);
    for (int i = 0; i < 256; ++i) put(i, ColourRampEntry(t, flags, i), true);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    switch (code) {
      case 1007: put(i, {255 - i, 255 - i, 255 - i}, false); break;
      // 2i/3 and i/3 follow the live brown ramp's 170 and 85 out of 255.
      case 1008: put(i, {Nearest(2 * i / 3.0), Nearest(i / 3.0), 0}, false); break;
      case 1009: put(i, {Nearest(i / 256.0 * 255), Nearest(i / 256.0 * 255), 130 + Nearest(i / 256.0 * 125)}, true); break;
      // Plain grey, dark to light, serves for every other code, as in SetPaletteKind.
      default: put(i, {i, i, i}, false); break;
    }
  }
}

void ResetDisplayPalette() {
  const int n = core::PaletteColorCount;
  std::vector<uint8_t> rgb(size_t(n + 1) * 3);
  // The fixed colours are stored ready to load; only those up to n are used when n is below 31.
  for (int i = 0; i < 32 && i <= n; ++i)
    for (int c = 0; c < 3; ++c) rgb[size_t(i) * 3 + size_t(c)] = kFixedColors[i][c];
  for (int k = kRampFirst; k <= n; ++k) {
    // The same dark-to-light grey as SetGreyRampPalette(1), loaded together with the fixed colours
    // in a single call.
    const auto g = uint8_t(n == kRampFirst ? 0 : Nearest(255.0 * (k - kRampFirst) / (n - kRampFirst)));
    rgb[size_t(k) * 3] = rgb[size_t(k) * 3 + 1] = rgb[size_t(k) * 3 + 2] = g;
  }
  core::SetPaletteColors(rgb.data(), 0, int16_t(n + 1));
  ApplyScreenColorScheme();
}

void ApplyScreenColorScheme() {
  using ui::ViewBackgroundRgb;
  using ui::WorkAreaColor;
  // Only the low three bits of the byte count, so any stored value selects one of schemes 0..7.
  const int scheme = Block3Byte(52) & 7;
  // The defaults are set first and the switch overrides only what a scheme changes; scheme 1 keeps
  // all of them.
  WorkAreaColor = 261;
  core::XorColorNumber = 261;
  ViewBackgroundRgb = 0xE1E1FF;
  SchemeOptionFlag = 0;
  SchemeStyleByte = 5;
  switch (scheme) {
    case 0: case 2: SchemeOptionFlag = 1; break;
    case 3: WorkAreaColor = core::XorColorNumber = 511; break;
    case 4: WorkAreaColor = 274, ViewBackgroundRgb = 0, SchemeStyleByte = 7; break;
    case 5: ViewBackgroundRgb = 0xFFFFFF; break;
    case 6: ViewBackgroundRgb = 0xFFFFFF, SchemeOptionFlag = 1; break;
    case 7: WorkAreaColor = core::XorColorNumber = 511, ViewBackgroundRgb = 0xEBEBEB; break;
    default: break;
  }
  // Schemes 0, 2 and 6 turn grid lines on; scheme 6, for example, also has a white background and
  // the option flag set.
  ui::WorkAreaGridLines = (scheme == 0 || scheme == 2 || scheme == 6) ? 1 : 0;
}

void ApplyPaletteFromSettings() { SetPaletteKind(StoredPaletteCode()); }

void FillPaletteGradientRect(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // The tinted palette is loaded and copy mode set even when the rectangle is empty.
  SetPaletteKind(1009);
  core::SetCopyMode();
  if (bottom < top || core::ScreenMaxY <= 0) return;
  const int n = core::PaletteColorCount;
  for (int y = top; y <= bottom; ++y) {
    // Rows from yOrigin down to yOrigin + ScreenMaxY run from colour n down to 32: with n = 255
    // and ScreenMaxY = 479, y - yOrigin = 479 gives r = 223 and colour 32.
    const int r = Nearest(double(y - yOrigin) / core::ScreenMaxY * (n - kRampFirst));
    core::SetDrawColor(int16_t(n - r));
    core::DrawLine(left, int16_t(y), right, int16_t(y));
  }
}

void ResetDisplayPaletteState() {
  // Only the two scheme globals are reset; the work-area colour, XOR colour and background keep
  // whatever ApplyScreenColorScheme last set.
  SchemeOptionFlag = 0;
  SchemeStyleByte = 5;
}

}  // namespace relief
