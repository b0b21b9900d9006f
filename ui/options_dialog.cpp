#include "ui/options_dialog.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/tab_panel.hpp"
#include "ui/view_background.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace ui {

TOptionsHooks OptionsHooks;

namespace {

constexpr int kGeneralBlock = 0;
constexpr int kGeneralSize = 152;
constexpr int kProgramBlock = 71;
constexpr int kProgramSize = 6;
constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kLeftButton = 2;
constexpr int kResult = kFormRecords - 1;
constexpr int16_t kOptionsTitle = 287;
// Each page's form is titled as its tab.
constexpr int16_t kScreenTitle = 816, kDrawingTitle = 1086, kProgramTitle = 625, kTextTitle = 339;
constexpr uint8_t kScreenFields = 14, kDrawingFields = 8, kProgramFields = 11, kTextFields = 10, kQuickFields = 5;
constexpr uint16_t kLayersRefusedText = 626;
constexpr float kMinSnapStep = 0.0001f;
constexpr int16_t kMinLayers = 16, kMaxLayers = 51;
constexpr size_t kValueWidthMax = kFormMaxValueWidth;
// The seven screen colour schemes: white, white with the grid, light grey,
// black, and the first three with the view's background in their colour.
constexpr int16_t kSchemeNames = 4820;

// Block 0 and block 71 as bytes: few of their fields have a record of their own.
using TGeneralBlock = std::array<uint8_t, kGeneralSize>;
using TProgramBlock = std::array<uint8_t, kProgramSize>;

template <typename T>
T Get(const uint8_t* bytes, size_t at) {
  T v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}
template <typename T>
void Put(uint8_t* bytes, size_t at, T v) {
  std::memcpy(bytes + at, &v, sizeof v);
}

bool Bit(uint8_t byte, int bit) { return (byte >> bit & 1) != 0; }
uint8_t WithBit(uint8_t byte, int bit, bool on) {
  return uint8_t(on ? byte | 1 << bit : byte & ~(1 << bit));
}

TGeneralBlock ReadGeneral() {
  TGeneralBlock b{};
  core::ReadParamBlock(kGeneralBlock, b.data(), kGeneralSize);
  return b;
}
core::TWorkAreaParams ReadWorkArea() {
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  return w;
}
void WriteWorkArea(const core::TWorkAreaParams& w) { core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w)); }
void WriteGeneral(const TGeneralBlock& b) { core::WriteParamBlock(kGeneralBlock, b.data(), kGeneralSize); }

// ---- Field builders --------------------------------------------------------------

std::string Label(int16_t n) { return core::LanguageText(n, -39); }

// Characters of a value as a number field writes it.
size_t NumberLength(float v, uint8_t decimals) { return FloatText(1, decimals, v).size(); }

// A number field wide enough for every value of its range (8 at least).
void Number(TFormField& f, int16_t text, float value, float lo, float hi, uint8_t decimals) {
  f.label = Label(text);
  f.type = 'S';
  f.value = value;
  f.minimum = lo;
  f.maximum = hi;
  f.decimals = decimals;
  const size_t longest = std::max(NumberLength(lo, decimals), NumberLength(hi, decimals));
  f.width = uint8_t(std::clamp<size_t>(longest, 8, kValueWidthMax));
}

void Whole(TFormField& f, int16_t text, int value, int lo, int hi) {
  Number(f, text, float(value), float(lo), float(hi), 0);
  f.type = 'I';
}

void YesNo(TFormField& f, int16_t text, bool on) {
  f.label = Label(text);
  f.type = 'B';
  f.value = on ? 1.0f : 0.0f;
  f.minimum = 0.0f;
  f.maximum = 1.0f;
}

// A choice list; entries are the program's own words or text numbers. The
// field is as wide as its longest entry (10 at least), so that no entry is
// cut in the field or in its list.
void Choice(TFormField& f, int16_t text, int value, std::initializer_list<std::string> entries) {
  f.label = Label(text);
  f.type = 'A';
  f.list = NewDropDownList();
  int k = 0;
  size_t longest = 10;
  for (const std::string& e : entries) {
    f.list->entries[k++].Set(e);
    longest = std::max(longest, e.size());
  }
  f.minimum = 1.0f;
  f.maximum = float(k);
  f.value = float(std::clamp(value, 1, k));
  f.width = uint8_t(std::min(longest, kValueWidthMax));
}

std::string Entry(int16_t n) { return core::LanguageText(n, -int16_t(kValueWidthMax)); }

bool Yes(const TFormField& f) { return f.value > 0.5f; }
int WholeOf(const TFormField& f) { return int(std::lround(f.value)); }

// Runs a page's form; false when it was cancelled.
bool RunPage(int16_t titleText, TFormFields& fields, uint8_t count, uint8_t formFlags) {
  RunInputFormWithPicture(Label(titleText), fields, uint8_t(count | formFlags), "", 0, 0, 0);
  return fields[kResult].decimals != kExitCancel;
}
bool Changed(const TFormFields& fields) { return fields[kResult].width == 1; }

uint8_t HighestLayer() { return core::UndoHooks.LayerCount != nullptr ? core::UndoHooks.LayerCount() : 0; }

std::string LayerFile(int16_t n) {
  if (core::UndoHooks.LayerFileName != nullptr) return core::UndoHooks.LayerFileName(n);
  return "Layer" + std::to_string(n) + ".TMP";
}

// ---- Screen page -------------------------------------------------------------------

void BuildScreenFields(TFormFields& f, const core::TWorkAreaParams& w, const TGeneralBlock& g) {
  const float snapX = w.SnapGridStepX, snapY = w.SnapGridStepY, radius = w.CursorCircleRadius;
  const int16_t marked = w.MarkedLayer;
  Whole(f[0], 201, w.ArcResolution, 3, 80);
  Whole(f[1], 202, w.CurveResolution, 2, 80);
  Choice(f[2], 288, w.ColorScheme,
         {Entry(kSchemeNames), Entry(kSchemeNames + 1), Entry(kSchemeNames + 2), Entry(kSchemeNames + 3),
          Entry(kSchemeNames + 4), Entry(kSchemeNames + 5), Entry(kSchemeNames + 6)});
  Number(f[3], 586, snapX, 0, 100, 3);
  Number(f[4], 587, snapY, 0, 100, 3);
  Number(f[5], 438, radius, 0, 99.99f, 3);
  Whole(f[6], 416, w.CursorSquareHalf, 0, 50);
  Whole(f[7], 427, marked, -1, HighestLayer());
  Number(f[8], 314, Get<float>(g.data(), 27), 0, 1, 3);
  Choice(f[9], 627, w.CrosshairSetting + 1, {Entry(2940), Entry(2941), Entry(3206)});
  Choice(f[10], 2001, w.SoundSetting, {Entry(363), Entry(2002), Entry(364)});
  YesNo(f[11], 1013, w.PointDisplayOption != 0);
  YesNo(f[12], 1014, w.ScreenOption != 0);
  YesNo(f[13], 2840, w.HandleDragOption != 0);
}

void TakeOverCursor(const TFormFields& f, core::TWorkAreaParams& w) {
  const float radius = f[5].value;
  w.CursorCircleRadius = radius;
  CursorCircleRadius = radius;
  core::CursorCirclePixels = uint16_t(std::nearbyint(radius * ViewScaleX));
  BuildCircleTemplate();
  w.CursorSquareHalf = uint8_t(WholeOf(f[6]));
  core::CursorSquareHalf = w.CursorSquareHalf;
  w.MarkedLayer = int16_t(WholeOf(f[7]));
  core::MarkedLayer = int16_t(WholeOf(f[7]));
}

// Returns true when the colour scheme or a snap step changed.
bool TakeOverScreen(const TFormFields& f, core::TWorkAreaParams& w, TGeneralBlock& g) {
  bool changed = false;
  w.ArcResolution = uint8_t(WholeOf(f[0]));
  w.CurveResolution = uint8_t(WholeOf(f[1]));
  core::ArcResolution = w.ArcResolution;
  core::CurveResolution = w.CurveResolution;
  core::ArcMinDensity = core::kArcMinDensity;
  core::ArcMaxDensity = core::kArcMaxDensity;
  changed |= w.ColorScheme != uint8_t(WholeOf(f[2]));
  w.ColorScheme = uint8_t(WholeOf(f[2]));
  const float snapX = std::max(f[3].value, kMinSnapStep), snapY = std::max(f[4].value, kMinSnapStep);
  changed |= snapX != w.SnapGridStepX || snapY != w.SnapGridStepY;
  w.SnapGridStepX = core::SnapGridStepX = snapX;
  w.SnapGridStepY = core::SnapGridStepY = snapY;
  TakeOverCursor(f, w);
  Put<float>(g.data(), 27, f[8].value);
  core::DisplayModeFlags = uint8_t((core::DisplayModeFlags & 0x20) | w.DisplayModeFlags);
  if (core::DisplayMode == 5 && !Bit(w.DisplayModeFlags, 1)) core::DisplayMode = 2;
  w.CrosshairSetting = uint8_t(WholeOf(f[9]) - 1);
  w.SoundSetting = core::SoundSetting = uint8_t(WholeOf(f[10]));
  w.PointDisplayOption = core::PointDisplayOption = Yes(f[11]) ? 1 : 0;
  w.ScreenOption = core::ScreenOption = Yes(f[12]) ? 1 : 0;
  w.HandleDragOption = core::HandleDragOption = Yes(f[13]) ? 1 : 0;
  return changed;
}

// ---- Drawing page ------------------------------------------------------------------

void BuildDrawingFields(TFormFields& f, const core::TWorkAreaParams& w, const TGeneralBlock& g) {
  YesNo(f[0], 1084, Bit(g[99], 3));
  YesNo(f[1], 1099, Bit(g[100], 2));
  YesNo(f[2], 1100, Bit(g[100], 3));
  YesNo(f[3], 1853, Bit(g[100], 4));
  YesNo(f[4], 2329, Bit(g[99], 2));
  Number(f[5], 2884, float(Get<int32_t>(g.data(), 95)), 1000.0f, 2147483648.0f, 0);
  Choice(f[6], 3136, w.PointMarkerMode + 1, {Entry(269), Entry(3137), Entry(3138)});
  Choice(f[7], 3212, w.PictureMode + 1, {Entry(3884), Entry(3885), Entry(3886)});
}

// ---- Program page ------------------------------------------------------------------

void BuildProgramFields(TFormFields& f, const core::TWorkAreaParams& w, const TGeneralBlock& g,
                        const TProgramBlock& p) {
  const int16_t layers = w.LayerCount, whole = w.WholeNumberOption, dos = w.DosCharConversion,
                opening = w.OpenDrawingOption;
  Whole(f[0], 624, std::clamp<int16_t>(layers, kMinLayers, kMaxLayers), kMinLayers, kMaxLayers);
  Choice(f[1], 2226, w.MenuStyle, {"    Text", "    ICON", "Txt+ICON"});
  YesNo(f[2], 2577, w.RulersShown != 0);
  YesNo(f[3], 2578, w.LegendShown != 0);
  YesNo(f[4], 2792, Bit(g[102], 0));
  YesNo(f[5], 2795, g[103] != 0);
  YesNo(f[6], 2886, w.NoExitQuestion == 1);
  Whole(f[7], 3112, std::clamp<int16_t>(whole, 0, 100), 0, 100);
  YesNo(f[8], 3158, dos == 1);
  YesNo(f[9], 3480, opening != 0);
  YesNo(f[10], 377, p[5] != 0);
}

void TakeOverLayerCount(int16_t layers, core::TWorkAreaParams& w) {
  w.LayerCount = layers;
  const uint8_t highest = uint8_t(layers - 1);
  if (core::ParamHooks.SetLayerCount != nullptr) core::ParamHooks.SetLayerCount(highest);
  // The active layer stays when it still exists, the highest one included.
  const uint8_t active = core::UndoHooks.ActiveLayer != nullptr ? core::UndoHooks.ActiveLayer() : 0;
  if (active > highest) core::CallHook(core::ShellHooks.ClearActiveLayer);
}

void TakeOverProgram(const TFormFields& f, core::TWorkAreaParams& w, TGeneralBlock& g, TProgramBlock& p) {
  w.MenuStyle = uint8_t(WholeOf(f[1]));
  w.RulersShown = Yes(f[2]) ? 1 : 0;
  w.LegendShown = Yes(f[3]) ? 1 : 0;
  g[102] = WithBit(g[102], 0, Yes(f[4]));
  g[103] = Yes(f[5]) ? 1 : 0;
  w.NoExitQuestion = Yes(f[6]) ? 1 : 0;
  w.WholeNumberOption = int16_t(WholeOf(f[7]));
  w.DosCharConversion = int16_t(Yes(f[8]) ? 1 : 0);
  w.OpenDrawingOption = int16_t(Yes(f[9]) ? 1 : 0);
  p[5] = Yes(f[10]) ? 1 : 0;
  core::DosCharConversion = Yes(f[8]) ? 1 : 0;
  core::HoverAreaMode = w.MenuStyle;
}

// ---- Quick options ----------------------------------------------------------------------

void BuildQuickFields(TFormFields& f, const core::TWorkAreaParams& w, const TGeneralBlock& g) {
  const int16_t whole = w.WholeNumberOption;
  YesNo(f[0], 2577, w.RulersShown != 0);
  Whole(f[1], 3112, std::clamp<int16_t>(whole, 0, 100), 0, 100);
  Number(f[2], 314, Get<float>(g.data(), 27), 0, 1, 3);
  YesNo(f[3], 2886, w.NoExitQuestion == 1);
  Choice(f[4], 3212, w.PictureMode + 1, {Entry(3884), Entry(3885), Entry(3886)});
}

// ---- Text-line page ------------------------------------------------------------------

void BuildTextFields(TFormFields& f, const core::TTextLinesHead& h) {
  Number(f[0], 340, h.sizeUpPercent, 10, 1000, 3);
  Number(f[1], 341, h.sizeDownPercent, 10, 1000, 3);
  Number(f[2], 342, h.raisePercent, -100, 100, 3);
  Number(f[3], 343, h.lowerPercent, -100, 100, 3);
  Number(f[4], 344, h.widenPercent, 10, 1000, 3);
  Number(f[5], 345, h.extraSlant, -45, 45, 3);
  Number(f[6], 346, h.percent69, 10, 300, 3);
  Number(f[7], 347, h.shearAngle, -45, 45, 3);
  Number(f[8], 1512, h.wordSpaceFactor * 100.0f, 0, 10000, 3);
  Whole(f[9], 1909, h.runningNumber, -99999, 99999);
}

void TakeOverText(const TFormFields& f, core::TTextLinesHead& h) {
  h.sizeUpPercent = f[0].value;
  h.sizeDownPercent = f[1].value;
  h.raisePercent = f[2].value;
  h.lowerPercent = f[3].value;
  h.widenPercent = f[4].value;
  h.extraSlant = f[5].value;
  h.percent69 = f[6].value;
  h.shearAngle = f[7].value;
  h.wordSpaceFactor = f[8].value / 100.0f;
  h.runningNumber = int32_t(std::lround(f[9].value));
}

// ---- The dialog ------------------------------------------------------------------------

// How a page's form ended decides what follows it. A click outside the
// form on a tab or the panel's close box goes on to the panel, as does the
// right button (which cancels the panel); Esc and a close request close the
// dialog; anything else (the form's own OK or cancel button, Enter through
// its last field) shows the page again, so that the panel's body is never
// left empty.
enum class AfterPage { ToPanel, Again, Close };

// The pointer of the last mouse message (the form read it last) in the rectangle.
bool PointerIn(const TButtonRect& r) {
  const int x = core::MouseMessageX, y = core::MouseMessageY;
  return r.right > r.left && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

AfterPage WhatFollowsThePage() {
  if (core::RepaintFlag > 2) return AfterPage::ToPanel;
  if (core::CloseRequested) return AfterPage::Close;
  const uint8_t buttons = core::MouseButtonState;
  if (buttons == kLeftButton) {
    for (int k = 0; k < kTabPanelTabs; ++k)
      if (PointerIn(TabRect(k))) return AfterPage::ToPanel;
    if (PointerIn(TabPanelCancelButton())) return AfterPage::ToPanel;
    WaitMouseRelease();
    return AfterPage::Again;
  }
  if (buttons != 0) return AfterPage::ToPanel;
  return LastFormExitCode == kExitCancel ? AfterPage::Close : AfterPage::Again;
}

void RunOptionsPage(uint8_t page, uint8_t& crosshairBefore, uint8_t& crosshairAfter, bool& changed) {
  constexpr uint8_t kFlags = kFormClickOutside;
  switch (page) {
    case 0: ScreenSettingsPage(crosshairBefore, crosshairAfter, kFlags, changed); break;
    case 1: DrawingSettingsPage(kFlags); break;
    case 2: ProgramSettingsPage(); break;
    case 3: core::CallHook(OptionsHooks.CorrectionParamsDialog, kFlags, int16_t(0)); break;
    case 4: TextSettingsPage(changed); break;
    default: break;
  }
}

}  // namespace

void ScreenSettingsPage(uint8_t& crosshairBefore, uint8_t& crosshairAfter, uint8_t formFlags, bool& changed) {
  core::TWorkAreaParams w = ReadWorkArea();
  TGeneralBlock g = ReadGeneral();
  crosshairBefore = w.CrosshairSetting;
  crosshairAfter = crosshairBefore;
  TFormFields f;
  BuildScreenFields(f, w, g);
  if (!RunPage(kScreenTitle, f, kScreenFields, formFlags)) return;
  if (TakeOverScreen(f, w, g)) changed = true;
  crosshairAfter = w.CrosshairSetting;
  if (!Changed(f)) return;
  WriteWorkArea(w);
  WriteGeneral(g);
  core::CallHook(core::Hooks.ResetDisplayPalette);
  core::LogDisplayParams();
}

bool DrawingSettingsPage(uint8_t formFlags) {
  core::TWorkAreaParams w = ReadWorkArea();
  TGeneralBlock g = ReadGeneral();
  TFormFields f;
  BuildDrawingFields(f, w, g);
  if (!RunPage(kDrawingTitle, f, kDrawingFields, formFlags)) return false;
  // Bits 0 and 4-7 of +99 belong to no option any more and are cleared.
  g[99] = uint8_t((Yes(f[0]) ? 8 : 0) | (Yes(f[4]) ? 4 : 0));
  g[100] = WithBit(WithBit(WithBit(g[100], 2, Yes(f[1])), 3, Yes(f[2])), 4, Yes(f[3]));
  const double limit = std::clamp(std::nearbyint(double(f[5].value)), 1000.0, 2147483647.0);
  core::FastDrawLimit = int32_t(limit);
  Put<int32_t>(g.data(), 95, core::FastDrawLimit);
  const uint8_t marker = uint8_t(WholeOf(f[6]) - 1);
  const bool markerChanged = marker != core::PointMarkerMode;
  w.PointMarkerMode = core::PointMarkerMode = marker;
  w.PictureMode = core::PictureMode = uint8_t(WholeOf(f[7]) - 1);
  WriteGeneral(g);
  WriteWorkArea(w);
  core::LogDrawingOptions();
  return markerChanged;
}

bool ProgramSettingsPage() {
  core::TWorkAreaParams w = ReadWorkArea();
  TGeneralBlock g = ReadGeneral();
  TProgramBlock p{};
  core::ReadParamBlock(kProgramBlock, p.data(), kProgramSize);
  TFormFields f;
  BuildProgramFields(f, w, g, p);
  if (!RunPage(kProgramTitle, f, kProgramFields, kFormClickOutside) || !Changed(f)) return false;
  const int16_t layers = int16_t(WholeOf(f[0])), oldLayers = w.LayerCount;
  if (!ApplyLayerCount(layers)) {
    core::ShowErrorText(kLayersRefusedText);
    return false;
  }
  const uint8_t style = w.MenuStyle, rulers = w.RulersShown, legend = w.LegendShown;
  // The layer count may have written block 3 already; ours is written last.
  TakeOverLayerCount(layers, w);
  TakeOverProgram(f, w, g, p);
  WriteGeneral(g);
  WriteWorkArea(w);
  core::WriteParamBlock(kProgramBlock, p.data(), kProgramSize);
  const bool layoutChanged = rulers != w.RulersShown || legend != w.LegendShown;
  if (layoutChanged) core::LoadScreenLayout();
  return layers != oldLayers || style != w.MenuStyle || layoutChanged;
}

void TextSettingsPage(bool& changed) {
  core::TTextLinesHead& h = core::TextLinesHead;
  if (OptionsHooks.ValidateTextHeaderNumber != nullptr) OptionsHooks.ValidateTextHeaderNumber(h);
  TFormFields f;
  BuildTextFields(f, h);
  if (!RunPage(kTextTitle, f, kTextFields, kFormClickOutside) || !Changed(f)) return;
  TakeOverText(f, h);
  // Saved once with no lines, so that the head alone is written, then with
  // the line count back in place.
  const int16_t lines = h.lineCount;
  h.lineCount = 0;
  if (OptionsHooks.SaveTextLinesHeader != nullptr) OptionsHooks.SaveTextLinesHeader(h, 0);
  h.lineCount = lines;
  if (OptionsHooks.SaveTextLinesHeader != nullptr) OptionsHooks.SaveTextLinesHeader(h, lines);
  changed = true;
  core::LogTextHeaderParams();
}

bool ApplyLayerCount(int16_t n) {
  const int16_t highest = HighestLayer();
  if (n > highest) {
    core::CallHook(OptionsHooks.RaiseLayerCount, n);
    return true;
  }
  for (int16_t k = std::max<int16_t>(n, 0); k <= highest; ++k)
    if (core::RecordCountOfFile(LayerFile(k)) > 0) return false;
  for (int16_t k = std::max<int16_t>(n, 0); k <= highest; ++k) core::DeleteFileIfPresent(LayerFile(k));
  return true;
}

void OptionsDialog() {
  core::HideCrosshair();
  core::CursorMode = 4;
  PollViewInput();
  TTabPanelState state;
  state.title = Label(kOptionsTitle);
  const int16_t tabs[] = {816, 738, 817, 818, 819};
  for (size_t k = 0; k < std::size(tabs); ++k) state.labels[k] = core::LanguageText(tabs[k], -10);
  OpenTabPanel(state);
  uint8_t crosshairBefore = 0, crosshairAfter = 0;
  bool changed = false;
  state.selected = 0;
  do {
    LastFormExitCode = 0;
    RunOptionsPage(state.selected, crosshairBefore, crosshairAfter, changed);
    const AfterPage next = WhatFollowsThePage();
    if (next == AfterPage::Close) break;
    if (next == AfterPage::Again) continue;
    SelectTabPanelPage(state);
  } while (state.selected != kTabPanelCancelled && core::RepaintFlag <= 2);
  CloseTabPanel();
  if (crosshairAfter != crosshairBefore) core::SetCrosshairPattern(crosshairAfter);
  core::RedrawMainWindow();
  core::CommandCode = 0;
}

void QuickOptionsDialog() {
  core::TWorkAreaParams w = ReadWorkArea();
  TGeneralBlock g = ReadGeneral();
  TFormFields f;
  BuildQuickFields(f, w, g);
  if (!RunPage(kOptionsTitle, f, kQuickFields, 0) || !Changed(f)) return;
  const uint8_t rulers = w.RulersShown;
  w.RulersShown = Yes(f[0]) ? 1 : 0;
  w.WholeNumberOption = int16_t(WholeOf(f[1]));
  Put<float>(g.data(), 27, f[2].value);
  w.NoExitQuestion = Yes(f[3]) ? 1 : 0;
  w.PictureMode = core::PictureMode = uint8_t(WholeOf(f[4]) - 1);
  WriteGeneral(g);
  WriteWorkArea(w);
  if (rulers == w.RulersShown) return;
  core::LoadScreenLayout();
  core::RedrawMainWindow();
}

uint8_t OptionsPageFields(int page, TFormFields& fields, std::string& title) {
  const core::TWorkAreaParams w = ReadWorkArea();
  const TGeneralBlock g = ReadGeneral();
  TProgramBlock p{};
  core::ReadParamBlock(kProgramBlock, p.data(), kProgramSize);
  switch (page) {
    case kScreenPage: BuildScreenFields(fields, w, g); title = Label(kScreenTitle); return kScreenFields;
    case kDrawingPage: BuildDrawingFields(fields, w, g); title = Label(kDrawingTitle); return kDrawingFields;
    case kProgramPage: BuildProgramFields(fields, w, g, p); title = Label(kProgramTitle); return kProgramFields;
    case kTextPage: BuildTextFields(fields, core::TextLinesHead); title = Label(kTextTitle); return kTextFields;
    case kQuickOptions: BuildQuickFields(fields, w, g); title = Label(kOptionsTitle); return kQuickFields;
    default: return 0;
  }
}

void InstallOptionsHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.OptionsDialog = OptionsDialog;
  h.QuickOptionsDialog = QuickOptionsDialog;
  h.ClearHoverHint = [] { HoverHintItem = -1; };
  h.PaintIdleInfoArea = [] { PaintIdleInfoArea(0); };
  h.DrawCoordinateBox = DrawCoordinateBox;
  h.ClearView = ClearView;
  h.ClearInfoArea = ClearInfoArea;
  h.FileDialogOpen = [] { return FileDialogOpen != 0; };
  h.GetWorldPen = [](float& x, float& y) { x = WorldPenX, y = WorldPenY; };
  h.WorldMoveTo = WorldMoveTo;
}

void ResetOptionsDialogState() { OptionsHooks = TOptionsHooks{}; }

}  // namespace ui
