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

uint8_t SchemeOptionFlag = 0;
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

int Nearest(double v) { return int(std::nearbyint(v)); }

// Loads entries 32 .. PaletteColorCount from a colour function of the entry.
template <typename Fn>
void LoadRamp(Fn colorOf) {
  const int n = core::PaletteColorCount;
  if (n < kRampFirst) return;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(n - kRampFirst + 1) * 3);
  for (int k = kRampFirst; k <= n; ++k) {
    const std::array<int, 3> c = colorOf(k, n);
    for (int v : c) rgb.push_back(uint8_t(std::clamp(v, 0, 255)));
  }
  core::SetPaletteColors(rgb.data(), kRampFirst, int16_t(n - kRampFirst + 1));
}

void GreyRamp(bool darkToLight) {
  LoadRamp([darkToLight](int k, int n) {
    const int kk = darkToLight ? k : n + kRampFirst - k;
    const int g = n == kRampFirst ? 0 : Nearest(255.0 * (kk - kRampFirst) / (n - kRampFirst));
    return std::array<int, 3>{g, g, g};
  });
}

// The four-segment colour ramps of 6-bit values; not stretched to the entry count.
void ColourRamp(int flags) {
  std::array<std::array<int, 3>, 256> t{};
  for (int i = 32; i < 256; ++i) {
    if (flags & 1) {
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
  LoadRamp([&](int k, int) {
    const std::array<int, 3>& v = t[size_t((flags & 4) ? 287 - k : k) & 255];
    return std::array<int, 3>{(v[0] & 63) * 4 + 3, (v[1] & 63) * 4 + 3, (v[2] & 63) * 4 + 3};
  });
}

// A user palette's curve of control value a at x (0..255), cut to 0..255.
double PaletteCurve(double a, double start, double x) {
  const double t = x / 256.0, f = 1.0 - t;
  const double base = start > 0 ? start * f * f : start;
  const double v = base + 2.0 * a * f * t + 255.0 * t * t;
  return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0;  // a damaged record draws black
}

void UserPaletteRamp(int index) {
  uint8_t block[kUserPaletteCount * sizeof(TUserPalette)];
  core::ReadParamBlock(74, block, int(sizeof block));
  TUserPalette palette;
  std::memcpy(&palette, block + size_t(index) * sizeof palette, sizeof palette);
  const TPaletteTable table = UserPaletteTable(palette);
  const bool invert = palette.invert != 0;
  LoadRamp([&](int k, int n) {
    const int h = n == kRampFirst ? 0 : Nearest(double(k - kRampFirst) * 255.0 / (n - kRampFirst));
    const auto& c = table[size_t(invert ? 255 - h : h)];
    return std::array<int, 3>{c[0], c[1], c[2]};
  });
}

uint8_t Block3Byte(int offset) {
  uint8_t b[120];
  core::ReadParamBlock(3, b, int(sizeof b));
  return b[offset];
}

}  // namespace

TPaletteTable UserPaletteTable(const TUserPalette& palette) {
  const double start = palette.start;
  const double master = double(palette.master) + 127.0;
  const double controls[3] = {double(palette.red) + 127.0, double(palette.green) + 127.0,
                              double(palette.blue) + 127.0};
  TPaletteTable table{};
  for (int i = 0; i < 256; ++i) {
    const double o = PaletteCurve(master, start, i);
    for (int c = 0; c < 3; ++c) table[size_t(i)][size_t(c)] = uint8_t(Nearest(PaletteCurve(controls[c], start, o)));
  }
  return table;
}

void SetPaletteKind(int16_t code) {
  if (code >= kFirstUserPaletteCode && code < kFirstUserPaletteCode + kUserPaletteCount) {
    UserPaletteRamp(code - kFirstUserPaletteCode);
    return;
  }
  switch (code) {
    case 1001: ColourRamp(1); break;
    case 1002: ColourRamp(2); break;
    case 1003: ColourRamp(5); break;
    case 1004: ColourRamp(6); break;
    case 1007: GreyRamp(false); break;
    case 1008:
      LoadRamp([](int k, int n) {
        const double t = double(k - kRampFirst) / (n - kRampFirst);
        return std::array<int, 3>{Nearest(170 * t), Nearest(85 * t), 0};
      });
      break;
    case 1009:
      LoadRamp([](int k, int n) {
        const double t = double(k - kRampFirst) / (n - kRampFirst);
        return std::array<int, 3>{Nearest(255 * t), Nearest(255 * t), 130 + Nearest(125 * t)};
      });
      break;
    default: GreyRamp(true); break;
  }
}

void ResetDisplayPalette() {
  const int n = core::PaletteColorCount;
  std::vector<uint8_t> rgb(size_t(n + 1) * 3);
  for (int i = 0; i < 32 && i <= n; ++i)
    for (int c = 0; c < 3; ++c) rgb[size_t(i) * 3 + size_t(c)] = kFixedColors[i][c];
  for (int k = kRampFirst; k <= n; ++k) {
    const auto g = uint8_t(n == kRampFirst ? 0 : Nearest(255.0 * (k - kRampFirst) / (n - kRampFirst)));
    rgb[size_t(k) * 3] = rgb[size_t(k) * 3 + 1] = rgb[size_t(k) * 3 + 2] = g;
  }
  core::SetPaletteColors(rgb.data(), 0, int16_t(n + 1));
  ApplyScreenColorScheme();
}

void ApplyScreenColorScheme() {
  using ui::ViewBackgroundRgb;
  using ui::WorkAreaColor;
  const int scheme = Block3Byte(52) & 7;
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
  ui::WorkAreaGridLines = (scheme == 0 || scheme == 2 || scheme == 6) ? 1 : 0;
}

void ApplyPaletteFromSettings() {
  uint8_t b[52];
  core::ReadParamBlock(3, b, int(sizeof b));
  int16_t code;
  std::memcpy(&code, b + 50, 2);
  SetPaletteKind(code);
}

void FillPaletteGradientRect(int16_t yOrigin, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  SetPaletteKind(1009);
  core::SetCopyMode();
  if (bottom < top || core::ScreenMaxY <= 0) return;
  const int n = core::PaletteColorCount;
  for (int y = top; y <= bottom; ++y) {
    const int r = Nearest(double(y - yOrigin) / core::ScreenMaxY * (n - kRampFirst));
    core::SetDrawColor(int16_t(n - r));
    core::DrawLine(left, int16_t(y), right, int16_t(y));
  }
}

void ResetDisplayPaletteState() {
  SchemeOptionFlag = 0;
  SchemeStyleByte = 5;
}

}  // namespace relief
