/*
 * Lays out and draws the toolbar row under the top line, plus the hover hints and the layer info
 * popup. LayoutScreenButtons picks a full or short arrangement by ToolBarLayout. The screen
 * buttons (0 is the layer button) and the named buttons keep their rectangles in two global
 * arrays. These arrays drive both drawing and hit tests: a hint item looks up its rectangle there,
 * or uses a fixed status-picture spot in the top line. Hints and the layer popup open in one
 * shared window record, so each closes the other before opening. The hooks installed here let
 * other code lay out, flag and redraw screen buttons.
 */
#include "ui/screen_buttons.hpp"

#include <algorithm>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/program_entry.hpp"
#include "core/tool_record.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "platform/surface.hpp"
#include "ui/info_lines.hpp"
#include "ui/top_line.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace ui {

// Indexed by screen button number; entry 0 is the layer button.
std::array<TButtonRect, kScreenButtonCount> ScreenButtons{};
std::array<TButtonRect, kNamedButtonCount> NamedButtons{};
TScreenWindow ButtonHintWindow;

namespace {

// Vertical extent of the toolbar row.
constexpr int16_t kRowTop = 26, kRowBottom = 51;
constexpr int16_t kTextEnabled = 274, kTextDisabled = 260;
constexpr uint32_t kTopBandRgb = 0xDCDCFF;  // (220, 220, 255)

// Indexed by the NamedButton value, so the order must match that enum's order.
constexpr std::string_view kNamedKeywords[kNamedButtonCount] = {
    "GRAFIKNEU", "GRAFIKALLES", "HANDVERSCH", "GRAFIKAUSW", "GrafikHintG", "KHilfe1",
    "Parameter", "UnDo",        "ReDo",       "SPEICHE",    "EXPORTFR",    "Printer16"};

// The captions of screen buttons 1..7 are single control characters that
// DrawButton turns into the standard pictures of the view commands.
constexpr char kScreenCaptions[kScreenButtonCount] = {0, 14, 13, 12, 11, 10, 7, 15};

// Where a hint item's rectangle comes from: a screen button, a named
// button, or a status picture of the top line (a fixed offset from the right).
struct THintItem {
  enum Source : uint8_t { Screen, Named, Picture } source;
  // For Picture, column 1 is the rightmost picture.
  int8_t index;  // screen button, NamedButton, or picture column 1..3
  // The language text number of the hint; chars is its width, passed negated to LanguageText.
  int16_t text;
  int16_t chars;
};
// Hint item n is entry n - 1. When rectangles overlap, the earlier entry wins, because
// ButtonHintItemAt returns the first match.
constexpr THintItem kHintItems[22] = {
    {THintItem::Screen, 0, 2927, 39},
    {THintItem::Named, int8_t(NamedButton::KHilfe1), 2928, 39},
    {THintItem::Named, int8_t(NamedButton::Parameter), 287, 29},
    {THintItem::Named, int8_t(NamedButton::GrafikHintG), 2028, 29},
    {THintItem::Named, int8_t(NamedButton::GrafikAusw), 1459, 20},
    {THintItem::Named, int8_t(NamedButton::HandVersch), 2779, 29},
    {THintItem::Named, int8_t(NamedButton::GrafikAlles), 2929, 39},
    {THintItem::Named, int8_t(NamedButton::GrafikNeu), 2930, 39},
    {THintItem::Screen, 2, 2776, 29},
    {THintItem::Screen, 3, 2778, 29},
    {THintItem::Screen, 4, 2777, 29},
    {THintItem::Screen, 7, 1667, 20},
    {THintItem::Screen, 5, 2931, 39},
    {THintItem::Screen, 6, 2932, 39},
    {THintItem::Named, int8_t(NamedButton::ExportFr), 2933, 39},
    {THintItem::Named, int8_t(NamedButton::Printer16), 756, 29},
    {THintItem::Named, int8_t(NamedButton::Speiche), 1686, 20},
    {THintItem::Named, int8_t(NamedButton::ReDo), 2934, 39},
    {THintItem::Named, int8_t(NamedButton::UnDo), 2935, 39},
    {THintItem::Picture, 1, 2936, 39},
    {THintItem::Picture, 2, 2937, 39},
    {THintItem::Picture, 3, 2938, 39},
};

// A record never laid out (all zero) is no target.
bool Inside(const TButtonRect& r, int16_t x, int16_t y) {
  // Bounds are inclusive on all four sides.
  if (r.right == 0 && r.bottom == 0) return false;
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// A hidden button gets column 0 and shown 0, and is still drawn there; the F2 mark goes only on
// shown buttons.
void PlaceNamed(NamedButton b, int column, bool shown, bool f2Mark) {
  const int16_t x = shown ? ButtonColumnX(column) : ButtonColumnX(0);
  SetNamedButton(x, shown, NamedButtonKeyword(b), NamedButtonRect(b));
  if (shown && f2Mark) DrawF2Mark(x);
}

void PlaceLayerButton(bool f2Mark) {
  // The layer button runs from column 3 to the screen's right edge. DrawLayerButton then draws it
  // with the active layer, or 0 when the hook is empty.
  SetScreenButton(ButtonColumnX(3), core::ScreenMaxX, 0, false);
  const uint8_t active = core::UndoHooks.ActiveLayer ? core::UndoHooks.ActiveLayer() : 0;
  DrawLayerButton(active, false);
  if (f2Mark) DrawF2Mark(ButtonColumnX(3));
}

void LayoutFullRow() {
  PlaceLayerButton(true);
  PlaceNamed(NamedButton::KHilfe1, 4, true, true);
  PlaceNamed(NamedButton::Parameter, 5, true, true);
  FillButtonGap(ButtonColumnX(6), ButtonColumnX(5));
  PlaceNamed(NamedButton::GrafikHintG, 7, true, false);
  PlaceNamed(NamedButton::GrafikAusw, 8, true, false);
  PlaceNamed(NamedButton::HandVersch, 9, true, false);
  PlaceNamed(NamedButton::GrafikAlles, 10, true, false);
  PlaceNamed(NamedButton::GrafikNeu, 11, true, false);
  // Screen buttons in columns 12..18, with column 15 left free.
  const int columns[][2] = {{2, 12}, {3, 13}, {4, 14}, {7, 16}, {5, 17}, {6, 18}};
  // Each screen button spans from its column's x to the x of the next lower column, which makes
  // columns 15 and 19 gaps.
  for (const auto& [button, column] : columns)
    SetScreenButton(ButtonColumnX(column), ButtonColumnX(column - 1), int16_t(button), true);
  PlaceNamed(NamedButton::ExportFr, 20, true, true);
  PlaceNamed(NamedButton::Printer16, 21, true, false);
  PlaceNamed(NamedButton::Speiche, 22, true, true);
  PlaceNamed(NamedButton::ReDo, 23, true, false);
  PlaceNamed(NamedButton::UnDo, 24, true, false);
}

void LayoutShortRow() {
  PlaceLayerButton(false);
  PlaceNamed(NamedButton::KHilfe1, 4, true, true);
  PlaceNamed(NamedButton::Parameter, 5, true, false);
  PlaceNamed(NamedButton::GrafikAlles, 6, true, false);
  PlaceNamed(NamedButton::GrafikNeu, 7, true, false);
  for (int16_t button = 2; button <= 4; ++button)
    SetScreenButton(ButtonColumnX(button + 6), ButtonColumnX(button + 5), button, true);
  // These three get zero width, so DrawScreenButtonState's width test leaves them undrawn.
  for (int16_t button : {7, 5, 6}) SetScreenButton(ButtonColumnX(0), ButtonColumnX(0), button, false);
  for (NamedButton b : {NamedButton::GrafikHintG, NamedButton::GrafikAusw, NamedButton::HandVersch,
                        NamedButton::ExportFr, NamedButton::Printer16, NamedButton::Speiche, NamedButton::ReDo,
                        NamedButton::UnDo})
    PlaceNamed(b, 0, false, false);
}

// The hint window and the layer popup share one window record: whichever
// opens closes the other first, so a pointer jumping from a button straight
// onto the legend never stacks two windows on one saved background.
int16_t gPopupLayerOpen = -1;

// Closes the shared window once, whichever of the two owns it, and clears both markers.
void CloseSharedWindow() {
  if (HoverHintItem >= 0 || gPopupLayerOpen >= 0) CloseWindow(ButtonHintWindow);
  HoverHintItem = -1;
  gPopupLayerOpen = -1;
}

void OpenLabelWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const std::string& text) {
  // Starts from an empty record so nothing from the previous hint or popup is carried over.
  ButtonHintWindow = TScreenWindow{};
  ButtonHintWindow.left = x1;
  ButtonHintWindow.right = x2;
  ButtonHintWindow.top = y1;
  ButtonHintWindow.bottom = y2;
  ButtonHintWindow.lines = 2;
  OpenWindow(ButtonHintWindow);
  DrawInputFieldBox(x1, y1, x2, y2);
  core::SetDrawMode(13, kTextEnabled);
  core::DrawLabelText(int16_t(x1 + 5), int16_t(y1 + 7), text);
}

std::string LayerWord() { return core::LanguageText(1511, -10); }

}  // namespace

TButtonRect& NamedButtonRect(NamedButton b) { return NamedButtons[size_t(b)]; }
std::string_view NamedButtonKeyword(NamedButton b) { return kNamedKeywords[size_t(b)]; }

// Button 1's flag is cleared before either layout. Any other layout value returns before the
// info-text limit is moved left of column 10.
void LayoutScreenButtons() {
  ScreenButtons[1].shown = 0;
  if (core::ToolBarLayout == 1)
    LayoutFullRow();
  else if (core::ToolBarLayout == 2)
    LayoutShortRow();
  else
    return;
  core::InfoTextLimitX = int16_t(ButtonColumnX(10) - 1);
}

void SetScreenButton(int16_t x1, int16_t x2, int16_t button, bool enabled) {
  if (button < 0 || button >= kScreenButtonCount) return;
  // The record is marked shown even for a disabled button.
  ScreenButtons[size_t(button)] = {1, x1, kRowTop, x2, kRowBottom};
  DrawScreenButtonState(button, enabled, false);
}

void SetNamedButton(int16_t x, bool shown, std::string_view keyword, TButtonRect& record) {
  // A fixed 25-pixel-wide rectangle in the row.
  record = {uint8_t(shown ? 1 : 0), x, kRowTop, int16_t(x + 25), kRowBottom};
  DrawButton(" ", keyword, record, kButtonFace, kButtonFace, false);
}

// Fills only to y 49, not to the row's bottom at 51.
void FillButtonGap(int16_t x1, int16_t x2) { core::FillBar(x1, kRowTop, x2, 49, kTopBandRgb); }

void ClearButtonRecord(TButtonRect& record) { record = TButtonRect{}; }

void DrawScreenButtonState(int16_t button, bool enabled, bool pressed) {
  if (button < 0 || button >= kScreenButtonCount) return;
  const TButtonRect& r = ScreenButtons[size_t(button)];
  // Skips records narrower than 16 pixels, such as zero-width or never-laid-out ones.
  if (r.right - r.left < 16) return;
  core::HideCrosshair();
  // Button 0 gets a fixed caption here; DrawLayerButton draws the real layer number.
  const std::string caption = button == 0 ? std::string("Layer: 0") : std::string(1, kScreenCaptions[button]);
  // Shows the pressed state only on an enabled button.
  DrawButton(caption, "", r, kButtonFace, enabled ? kTextEnabled : kTextDisabled, enabled && pressed);
}

void DrawLayerButton(int16_t layer, bool pressed) {
  // The shown number is clamped to 0..999; a layer reported as hidden is drawn in colours 15 and 7
  // instead of its own.
  const std::string caption = LayerWord() + std::to_string(std::clamp<int>(layer, 0, 999));
  const TButtonRect& r = ScreenButtons[0];
  const bool visible = LayerVisibleHook ? LayerVisibleHook(layer) : true;
  if (visible)
    DrawTextButton(caption, r, LayerColor(layer), LayerLabelColor(layer), pressed);
  else
    DrawTextButton(caption, r, 15, 7, pressed);
  if (core::ToolBarLayout == 1) DrawF2Mark(r.left);
}

void DrawF2Mark(int16_t x) { core::DrawBitmapResource(int16_t(x + 3), 43, 5, 5, "MarkF2", platform::kSrcCopy); }

void ReleaseScreenButtons() {
  // Buttons 1..7 that are shown get their shown flag cleared. Only buttons 1..4 are redrawn
  // unpressed, unless bit 2 of ScreenControlFlags is set.
  for (int16_t n = 1; n < kScreenButtonCount; ++n) {
    TButtonRect& r = ScreenButtons[size_t(n)];
    if (!r.shown) continue;
    if (n < 5 || (core::ScreenControlFlags & 2)) DrawScreenButtonState(n, true, false);
    r.shown = 0;
  }
  for (NamedButton b : {NamedButton::GrafikHintG, NamedButton::GrafikAusw, NamedButton::HandVersch,
                        NamedButton::GrafikAlles, NamedButton::GrafikNeu, NamedButton::KHilfe1,
                        NamedButton::Parameter}) {
    const TButtonRect& r = NamedButtonRect(b);
    if (!r.shown) continue;
    DrawButton(" ", NamedButtonKeyword(b), r, kButtonFace, kButtonFace, false);
    // Puts back the same F2 marks the layouts draw: KHilfe1 always, Parameter only in the full
    // row.
    if (b == NamedButton::KHilfe1 || (b == NamedButton::Parameter && core::ToolBarLayout == 1))
      DrawF2Mark(r.left);
  }
}

bool PointerOnLayerKindPicture() {
  // The second 25-pixel picture from the right in the top 25 rows.
  const TButtonRect r{0, int16_t(core::ScreenMaxX - 50), 0, int16_t(core::ScreenMaxX - 25), 25};
  return Inside(r, core::MouseX, core::MouseY);
}

bool ButtonHintItemRect(int16_t item, TButtonRect& rect) {
  // Items 1..22 only.
  if (item < 1 || item > 22) return false;
  const THintItem& h = kHintItems[item - 1];
  switch (h.source) {
    case THintItem::Screen:
      rect = ScreenButtons[size_t(h.index)];
      return true;
    case THintItem::Named:
      rect = NamedButtons[size_t(h.index)];
      return true;
    case THintItem::Picture: {
      // The third picture counts only while bit value 8 of TopLineStatusFlags is set.
      if (h.index == 3 && !(TopLineStatusFlags & 8)) return false;
      // The tool-path picture sits one pixel further left than the grid of 25.
      const int16_t right = int16_t(core::ScreenMaxX - 25 * (h.index - 1) - (h.index == 3 ? 1 : 0));
      rect = {0, int16_t(right - 25), 0, right, 25};
      return true;
    }
  }
  return false;
}

// Returns 0 when the point is over no item; records never laid out are all zero and never match.
int16_t ButtonHintItemAt(int16_t x, int16_t y) {
  TButtonRect r{};
  for (int16_t item = 1; item <= 22; ++item)
    if (ButtonHintItemRect(item, r) && Inside(r, x, y)) return item;
  return 0;
}

void UpdateButtonHints(bool helpMode) {
  const int16_t item = ButtonHintItemAt(core::MouseX, core::MouseY);
  // Help mode and empty spots close any hint; the same item as before keeps the open hint.
  if (item == 0 || helpMode) {
    CloseButtonHint();
    return;
  }
  if (item == HoverHintItem) return;
  // Also closes a layer popup occupying the shared window.
  CloseSharedWindow();
  TButtonRect r{};
  ButtonHintItemRect(item, r);
  const THintItem& h = kHintItems[item - 1];
  const std::string hint = core::LanguageText(h.text, int16_t(-h.chars));
  const int16_t width = core::LabelTextWidth(hint);
  // The hint sits 2 pixels right of and below the item, 22 high and 10 wider than the text. It is
  // pushed left to end at the screen edge when it would overrun: with r.right 600, text width 80
  // and ScreenMaxX 639, it becomes 549..639.
  int16_t x1 = int16_t(r.right + 2), x2 = int16_t(x1 + width + 10);
  const int16_t y1 = int16_t(r.bottom + 2), y2 = int16_t(y1 + 22);
  if (x2 > core::ScreenMaxX) {
    x1 = int16_t(core::ScreenMaxX - width - 10);
    x2 = core::ScreenMaxX;
  }
  OpenLabelWindow(x1, y1, x2, y2, hint);
  HoverHintItem = item;
}

void CloseButtonHint() {
  // Touches only a hint; a popup in the shared window is left open.
  if (HoverHintItem < 0) return;
  CloseWindow(ButtonHintWindow);
  HoverHintItem = -1;
}

void ShowLayerInfoPopup(int16_t& popupLayer) {
  const core::TScreenRect& legend = core::LegendRect;
  // Outside the legend's columns nothing changes, and an open popup stays.
  if (core::MouseX < legend.left || core::MouseX > legend.right) return;
  const int dy = core::MouseY - legend.top;
  // Rows are 20 pixels high. Above the top the row is -1, because integer division of -5 by 20
  // would give row 0.
  const int d = dy < 0 ? -1 : dy / 20;
  const int layerCount = core::UndoHooks.LayerCount ? core::UndoHooks.LayerCount() : 0;
  // Rows 0..layerCount are valid; any other row closes the popup.
  if (d < 0 || d > layerCount) {
    CloseLayerInfoPopup(popupLayer);
    return;
  }
  if (d == popupLayer) return;
  const int active = core::UndoHooks.ActiveLayer ? core::UndoHooks.ActiveLayer() : 0;
  int32_t records = core::UndoHooks.LayerRecordCount ? core::UndoHooks.LayerRecordCount(int16_t(d)) : 0;
  // The active layer also counts the records of the selection work file while a selection exists.
  if (d == active && core::UndoHooks.HasSelection && core::UndoHooks.HasSelection())
    records += core::RecordCountOfFile(core::kSelectionWorkFile);
  core::TToolTable tools{};
  core::ReadParamBlock(core::kToolTableBlock, tools.data(), int(sizeof tools));
  // Reads as "AktLayer" or the layer word with its number, then the tool name without trailing
  // spaces, then the record count.
  std::string text = d == active ? std::string("AktLayer, ") : LayerWord() + SmallIntText(int16_t(d), 0) + ", ";
  std::string tool = tools[size_t(d)].Name.Get();
  while (!tool.empty() && tool.back() == ' ') tool.pop_back();
  text += tool + ", " + LongIntText(records, 0);
  CloseLayerInfoPopup(popupLayer);
  CloseSharedWindow();
  const int16_t x1 = int16_t(legend.right + 1), x2 = int16_t(x1 + core::LabelTextWidth(text) + 10);
  // Aligned with the row: for legend.top 100 and MouseY 145, d = 2 and the window spans 139..161.
  OpenLabelWindow(x1, int16_t(legend.top + 20 * d - 1), x2, int16_t(legend.top + 20 * d + 21), text);
  popupLayer = int16_t(d);
  gPopupLayerOpen = popupLayer;
}

void CloseLayerInfoPopup(int16_t& popupLayer) {
  // The window is closed only while the popup still owns it. If a hint has taken it over,
  // gPopupLayerOpen is -1 and the hint stays.
  if (popupLayer >= 0 && gPopupLayerOpen >= 0) {
    CloseWindow(ButtonHintWindow);
    gPopupLayerOpen = -1;
  }
  popupLayer = -1;
}

namespace {
void SetScreenButtonFlag(int16_t button, uint8_t flag) {
  if (button >= 0 && button < kScreenButtonCount) ScreenButtons[size_t(button)].shown = flag;
}
}  // namespace

void InstallScreenButtonHooks() {
  LayoutScreenButtonsHook = LayoutScreenButtons;
  SetScreenButtonFlagHook = SetScreenButtonFlag;
  DrawScreenButtonStateHook = DrawScreenButtonState;
}

// Clears records and markers without closing any window.
void ResetScreenButtonsState() {
  ScreenButtons = {};
  NamedButtons = {};
  ButtonHintWindow = TScreenWindow{};
  HoverHintItem = -1;
  gPopupLayerOpen = -1;
}

}  // namespace ui
