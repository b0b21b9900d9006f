/*
 * Holds the program's working values for the work area, the display and the screen.
 * ApplyLoadedSettings reads the work-area record of block 3 and passes it through two appliers. It
 * then reads the leading bytes of block 0 and block 1. Along the way every non-finite float is
 * replaced and every count or index is clamped into its range. The other entry points move only
 * the work-area box or one field between the working values and block 3. ResetWorkAreaState
 * repeats the initial values given at the definitions here, so the two must be changed together.
 */
#include "core/work_area.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app_shell.hpp"
#include "core/crosshair.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"

namespace core {

// The same values come back from ResetWorkAreaState. The loading fallbacks use 0 in the first
// field of each corner instead.
TBox2D WorkAreaBox{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
TBox2D LayoutMargins{};
float SnapGridStepX = 0.0f, SnapGridStepY = 0.0f;
uint8_t SnapGridShown = 0;
int16_t ArcResolution = 26;
uint8_t CurveResolution = 10;
// These two are always reset to the constants and are never taken from the settings.
float ArcMinDensity = kArcMinDensity, ArcMaxDensity = kArcMaxDensity;
uint8_t DisplayModeFlags = 0;
int16_t ReliefContrast = 5;
uint8_t SoundSetting = 2;
int16_t MarkedLayer = -1;
uint8_t ReliefZOffsetMode = 0;
uint8_t PointDisplayOption = 1;
uint8_t ScreenOption = 1;
uint8_t HandleDragOption = 1;
int16_t OverlayLayerNumber = 15;
uint8_t PointMarkerMode = 0;
uint8_t PictureMode = 2;
uint8_t AuxLineSnapOn = 0;
int32_t FastDrawLimit = 16000;
int16_t LanguageIndex = 0;

namespace {

constexpr int kGuideLinesBlock = 1;
constexpr int kGuideSwitchAt = 440;  // two switches; both on shows the lines
constexpr int kGeneralBlock = 0;
constexpr int kFastDrawLimitAt = 95;
constexpr int kLanguageIndexAt = 150;
constexpr int16_t kLastLanguage = 11;
constexpr uint8_t kTransientDisplayBits = 0x30;  // bits that describe the last run's screen
constexpr float kMaxCursorCircleRadius = 99.99f;
constexpr uint8_t kMaxCursorSquareHalf = 50;

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Only the four coordinates are checked. The first field of each corner is kept as stored.
TBox2D SaneBox(TBox2D box, const TBox2D& fallback) {
  box.min.x = Finite(box.min.x, fallback.min.x), box.min.y = Finite(box.min.y, fallback.min.y);
  box.max.x = Finite(box.max.x, fallback.max.x), box.max.y = Finite(box.max.y, fallback.max.y);
  return box;
}

// The highest layer number from the stored number of layers.
uint8_t HighestLayer(int16_t layers) { return uint8_t(std::clamp<int>(layers - 1, 0, kMaxLayerNumber)); }

void ApplyViewAndDrawing(const TWorkAreaParams& w) {
  SnapGridStepX = Finite(w.SnapGridStepX, 0.0f), SnapGridStepY = Finite(w.SnapGridStepY, 0.0f);
  // The next redraw sets this flag; it is never taken from the settings.
  SnapGridShown = 0;  // the next redraw decides
  // A stored 2 becomes 3 and a stored 200 becomes 80.
  ArcResolution = std::clamp<int16_t>(int16_t(w.ArcResolution), 3, 80);
  CurveResolution = std::clamp<uint8_t>(uint8_t(w.CurveResolution), 2, 80);
  ArcMinDensity = kArcMinDensity, ArcMaxDensity = kArcMaxDensity;
  // Clears bits 0x30 so that a loaded image never starts with them set.
  DisplayModeFlags = uint8_t(w.DisplayModeFlags & ~kTransientDisplayBits);
  ReliefContrast = w.ReliefContrast;
  SoundSetting = w.SoundSetting;
  // Fallback values apply per coordinate, only where the stored one is not finite.
  WorkAreaBox = SaneBox(w.WorkAreaBox, {{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}});
  LayoutMargins = SaneBox(w.LayoutMargins, {});
}

void ApplyScreen(const TWorkAreaParams& w) {
  // A non-finite radius becomes 0, and the result is then held to 0 through 99.99.
  const float radius = std::clamp(Finite(w.CursorCircleRadius, 0.0f), 0.0f, kMaxCursorCircleRadius);
  if (ParamHooks.SetCursorCircleRadius != nullptr) ParamHooks.SetCursorCircleRadius(radius);
  CursorSquareHalf = std::min(uint8_t(w.CursorSquareHalf), kMaxCursorSquareHalf);
  const uint8_t highest = HighestLayer(w.LayerCount);
  if (ParamHooks.SetLayerCount != nullptr) ParamHooks.SetLayerCount(highest);
  const int16_t marked = w.MarkedLayer, overlay = w.OverlayLayerNumber;  // copies, not packed references
  // -1 (none) survives. With highest layer 9, a stored 30 becomes 9.
  MarkedLayer = std::clamp<int16_t>(marked, -1, highest);
  // Any menu style outside 1 through 3 becomes 1.
  HoverAreaMode = w.MenuStyle >= 1 && w.MenuStyle <= 3 ? w.MenuStyle : 1;
  ReliefZOffsetMode = w.ReliefZOriginMode;
  PointDisplayOption = w.PointDisplayOption;
  ScreenOption = w.ScreenOption;
  HandleDragOption = w.HandleDragOption;
  // Kept within 0 through 50 so it can index the 51-entry per-layer tables.
  OverlayLayerNumber = std::clamp<int16_t>(overlay, 0, kMaxLayerNumber);
  PointMarkerMode = w.PointMarkerMode;
  PictureMode = w.PictureMode;
}

void ApplyGeneralAndGuides() {
  // 152 bytes are read, enough for the 32-bit limit at offset 95 and the 16-bit language number at
  // 150.
  uint8_t general[kLanguageIndexAt + 2];
  ReadParamBlock(kGeneralBlock, general, int(sizeof general));
  std::memcpy(&FastDrawLimit, general + kFastDrawLimitAt, sizeof FastDrawLimit);
  int16_t language;
  std::memcpy(&language, general + kLanguageIndexAt, sizeof language);
  // An out-of-range language such as 12 or -1 falls back to 0.
  LanguageIndex = language >= 0 && language <= kLastLanguage ? language : 0;
  uint8_t guides[kGuideSwitchAt + 2];
  ReadParamBlock(kGuideLinesBlock, guides, int(sizeof guides));
  // Both switch bytes, 440 and 441, must be non-zero.
  AuxLineSnapOn = guides[kGuideSwitchAt] != 0 && guides[kGuideSwitchAt + 1] != 0;
}

}  // namespace

void ApplyLoadedSettings() {
  TWorkAreaParams w;
  ReadParamBlock(kWorkAreaBlock, &w, int(sizeof w));
  ApplyViewAndDrawing(w);
  ApplyScreen(w);
  ApplyGeneralAndGuides();
}

void ApplyWorkAreaFromSettings() {
  TWorkAreaParams w;
  ReadParamBlock(kWorkAreaBlock, &w, int(sizeof w));
  // Uses the same fallback box as the full load.
  WorkAreaBox = SaneBox(w.WorkAreaBox, {{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}});
}

void StoreWorkAreaInSettings() {
  TWorkAreaParams w;
  // The whole record is read first so that its other fields are written back unchanged.
  ReadParamBlock(kWorkAreaBlock, &w, int(sizeof w));
  w.WorkAreaBox = WorkAreaBox;
  WriteParamBlock(kWorkAreaBlock, &w, int(sizeof w));
}

void SetReliefZOriginMode(uint8_t mode) {
  ReliefZOffsetMode = mode;
  TWorkAreaParams w;
  ReadParamBlock(kWorkAreaBlock, &w, int(sizeof w));
  w.ReliefZOriginMode = mode;
  WriteParamBlock(kWorkAreaBlock, &w, int(sizeof w));
}

void ResetWorkAreaState() {
  // These must match the initial values at the definitions above.
  WorkAreaBox = {{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};
  LayoutMargins = {};
  SnapGridStepX = SnapGridStepY = 0.0f;
  SnapGridShown = 0;
  ArcResolution = 26, CurveResolution = 10;
  ArcMinDensity = kArcMinDensity, ArcMaxDensity = kArcMaxDensity;
  DisplayModeFlags = 0, ReliefContrast = 5, SoundSetting = 2, MarkedLayer = -1;
  ReliefZOffsetMode = 0, PointDisplayOption = 1, ScreenOption = 1, HandleDragOption = 1;
  OverlayLayerNumber = 15, PointMarkerMode = 0, PictureMode = 2, AuxLineSnapOn = 0;
  FastDrawLimit = 16000, LanguageIndex = 0;
}

}  // namespace core
