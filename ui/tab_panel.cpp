/*
 * Keeps a single modal tab panel in the file-local gPanel. OpenTabPanel copies the caller's state
 * with title and labels cut short, lays the frame out centred on the screen, registers
 * DrawTabPanel as the window's repaint routine and draws it. SelectTabPanelPage then polls input
 * until a labelled tab is clicked or the panel is cancelled, and writes the result both into
 * gPanel and into the caller's state. CloseTabPanel restores the screen and resets gPanel, after
 * which the rectangle getters return zeroed rectangles.
 */
#include "ui/tab_panel.hpp"

#include <algorithm>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {

namespace {

constexpr int16_t kPanelWidth = 576;
constexpr int16_t kPageHeight = 404;   // from the content top to the bottom
constexpr int16_t kTitleStrip = 24;    // above the content top
constexpr int16_t kTabHeight = 32;
constexpr uint32_t kPageRgb = 0xD2D2FF;    // (210, 210, 255)
constexpr uint32_t kShadowRgb = 0x6B3D04;  // (107, 61, 4)
constexpr uint32_t kLightRgb = 0xE6E6D2;   // (230, 230, 210)
constexpr int16_t kUnderlineColor = 15;
constexpr int16_t kButtonFill = 260;
constexpr int16_t kBlackColor = 274;
constexpr uint8_t kF1Key = 59;

// Geometry set by Layout. lastTab is the last labelled tab, so drawing and hit-testing stop there,
// while HasTab skips unlabelled gaps before it.
struct TPanel {
  bool open = false;
  TTabPanelState state;
  TScreenWindow window;
  TButtonRect cancel{};
  TButtonRect tabs[kTabPanelTabs]{};
  int16_t contentTop = 0, rowY = 0, lineY = 0, rowLeft = 0, rowRight = 0, pageBottom = 0;
  int lastTab = 0;
};

TPanel gPanel;

void Layout(TPanel& p) {
  // Centred horizontally, floored to a multiple of 8 and never negative. Example: ScreenMaxX 1023
  // gives 512 - 288 = 224.
  const int16_t left = int16_t(std::max(0, ((core::ScreenMaxX + 1) / 2 - kPanelWidth / 2) / 8 * 8));
  // Half the screen height floored to 16, less 224. Example: ScreenMaxY 767 gives 384 - 224 = 160,
  // so the top is 136 and the bottom 564.
  int16_t contentTop = int16_t((core::ScreenMaxY + 1) / 2 / 16 * 16 - 224);
  int16_t top = int16_t(contentTop - kTitleStrip);
  // On a short screen the title strip is pinned to the top and the content starts 24 pixels down.
  if (top < 0) top = 0, contentTop = kTitleStrip;
  TScreenWindow& w = p.window;
  w.left = left, w.top = top, w.right = int16_t(left + kPanelWidth), w.bottom = int16_t(contentTop + kPageHeight);
  // The saved area starts one line above the window and must reach its bottom.
  w.lines = int16_t((w.bottom - w.top + 2 + 15) / 16);
  // Example: a height of 564 - 136 = 428 gives (428 + 17) / 16 = 27 saved lines.
  p.contentTop = contentTop;
  p.cancel = {1, int16_t(w.right - 26), int16_t(top + 4), int16_t(w.right - 3), int16_t(top + 26)};
  // Six equal tabs share the width less 14 pixels: (576 - 14) / 6 = 93, which leaves a few pixels
  // unused at the right.
  const int16_t tabWidth = int16_t((w.right - w.left - 14) / kTabPanelTabs);
  p.rowLeft = int16_t(left + 9);
  p.rowY = int16_t(contentTop + 7);
  p.rowRight = int16_t(p.rowLeft + kTabPanelTabs * tabWidth);
  p.lineY = int16_t(p.rowY + kTabHeight);
  p.pageBottom = int16_t(w.bottom - 6);
  p.lastTab = 0;
  for (int k = 0; k < kTabPanelTabs; ++k) {
    const int16_t x1 = int16_t(p.rowLeft + k * tabWidth);
    p.tabs[k] = {0, x1, p.rowY, int16_t(x1 + tabWidth), p.lineY};
    // With every label empty, lastTab stays 0.
    if (!p.state.labels[size_t(k)].empty()) p.lastTab = k;
  }
}

// Bounds are checked here, so callers can pass the stored selection, including 255, without
// testing it first.
bool HasTab(const TPanel& p, int k) { return k >= 0 && k < kTabPanelTabs && !p.state.labels[size_t(k)].empty(); }

void DrawUnderline(const TPanel& p) {
  core::SetDrawColor(kUnderlineColor);
  core::DrawLine(p.rowLeft, p.lineY, p.rowRight, p.lineY);
}

// Only the right and top edges are drawn. A tab's left edge is its neighbour's right edge, or the
// frame's light edge for the first tab.
void DrawTabEdges(const TPanel& p, int k) {
  const TButtonRect& t = p.tabs[k];
  core::SetDrawColorRGB(kShadowRgb);
  core::DrawLine(t.right, t.top, t.right, t.bottom);
  core::DrawLine(t.left, t.top, t.right, t.top);
}

void DrawTab(const TPanel& p, int k) {
  DrawTabEdges(p, k);
  const TButtonRect& t = p.tabs[k];
  const std::string& label = p.state.labels[size_t(k)];
  // The label is centred horizontally. Its top lies 11 pixels above the tab's middle, 5 pixels
  // below its top for the 32-pixel tab height.
  const int16_t cx = int16_t((t.left + t.right) / 2), cy = int16_t((t.top + t.bottom) / 2 - 4);
  core::SetDrawColor(kBlackColor);
  core::DrawSmallText(int16_t(cx - core::SmallTextWidth(label) / 2), int16_t(cy - 7), label);
}

// The selected tab opens into the page: the line under it is painted over.
void HighlightTab(const TPanel& p, int k) {
  if (!HasTab(p, k)) return;
  const TButtonRect& t = p.tabs[k];
  // The bar runs from one pixel above to one pixel below the tab's bottom, which is the
  // underline's y, so the underline under that tab is covered in page colour.
  core::FillBar(int16_t(t.left + 1), int16_t(t.bottom - 1), int16_t(t.right - 1), int16_t(t.bottom + 1), kPageRgb);
}

void DrawFrameEdges(const TPanel& p) {
  const int16_t x1 = p.rowLeft, y1 = p.lineY, x2 = p.rowRight, y2 = p.pageBottom;
  // Two-pixel frame: shadow on the right and at the bottom, light on the left. The underline drawn
  // last serves as the top edge.
  for (int16_t d = 0; d < 2; ++d) {
    core::SetDrawColorRGB(kShadowRgb);
    core::DrawLine(int16_t(x2 - d), y1, int16_t(x2 - d), int16_t(y2 + 1));
    core::DrawLine(x1, int16_t(y2 - d), int16_t(x2 + 1), int16_t(y2 - d));
    core::SetDrawColorRGB(kLightRgb);
    core::DrawLine(int16_t(x1 + d), y1, int16_t(x1 + d), y2);
  }
  DrawUnderline(p);
}

void DrawTabPanel() {
  TPanel& p = gPanel;
  const TScreenWindow& w = p.window;
  // Also the repaint routine of the window, so it draws the whole panel from gPanel alone. The
  // order matters: page fill and logo before the frame, the tabs after, and the highlight last so
  // that it covers the underline.
  DrawPanel(w.left, w.top, w.right, w.bottom, p.state.title, 2);
  DrawIconButton("Abbruch", p.cancel, kButtonFill, kBlackColor, false);
  core::FillBar(p.rowLeft, p.lineY, p.rowRight, p.pageBottom, kPageRgb);
  DrawPanelLogo(p.rowLeft, p.lineY, p.rowRight, p.pageBottom, 1.4f);
  DrawFrameEdges(p);
  for (int k = 0; k <= p.lastTab; ++k)
    if (HasTab(p, k)) DrawTab(p, k);
  HighlightTab(p, p.state.selected);
}

// The tab under the pointer, -1 none.
int TabAtPointer(const TPanel& p) {
  // Returns the first labelled tab holding the pointer.
  for (int k = 0; k <= p.lastTab; ++k)
    if (HasTab(p, k) && MouseInButton(p.tabs[k])) return k;
  return -1;
}

}  // namespace

void OpenTabPanel(TTabPanelState& state) {
  core::HideCrosshair();
  core::CursorMode = 4;
  // An open panel is closed before gPanel is reset, since restoring its screen needs the old
  // window.
  if (gPanel.open) CloseTabPanel();
  gPanel = TPanel{};
  gPanel.state = state;
  // Titles are cut at 40 characters and labels at 10, so the labels fit the 93-pixel tabs.
  gPanel.state.title = gPanel.state.title.substr(0, 40);
  for (std::string& l : gPanel.state.labels) l = l.substr(0, 10);
  gPanel.state.selected = 0;
  Layout(gPanel);
  gPanel.open = true;
  // Registered before the first drawing, so a repaint during the dialog draws the panel again
  // through DrawTabPanel.
  OpenRepaintWindow(DrawTabPanel, gPanel.window);
  DrawTabPanel();
  state.selected = 0;
}

void SelectTabPanelPage(TTabPanelState& state) {
  TPanel& p = gPanel;
  // A closed panel answers at once as cancelled.
  if (!p.open) {
    state.selected = kTabPanelCancelled;
    return;
  }
  // The caller may preset the selected page, which is then highlighted before waiting.
  p.state.selected = state.selected;
  HighlightTab(p, p.state.selected);
  for (;;) {
    PollScreenInput();
    const int16_t buttons = core::MouseButtons();
    // The panel is cancelled by button state 4, Esc (27), or F1 as an extended key.
    if (buttons == 4 || LastKeyCode == 27 || (LastKeyExtended != 0 && LastKeyCode == kF1Key)) break;
    // Only button state 2 selects or cancels; other states keep polling.
    if (buttons != 2) continue;
    if (MouseInButton(p.cancel)) break;
    const int k = TabAtPointer(p);
    if (k < 0) continue;
    // Waits for the release so that the click does not reach the page the caller draws next.
    WaitMouseRelease();
    // The label stays as it is: drawing it again over itself would thicken it.
    if (HasTab(p, p.state.selected)) DrawTabEdges(p, p.state.selected);
    // Redrawing the whole underline closes the opening under the previous tab; the highlight then
    // reopens it under the new one.
    DrawUnderline(p);
    p.state.selected = uint8_t(k);
    HighlightTab(p, k);
    state.selected = p.state.selected;
    return;
  }
  // The cancel path also waits for the release before reporting 255 in both states.
  WaitMouseRelease();
  p.state.selected = kTabPanelCancelled;
  state.selected = kTabPanelCancelled;
}

void CloseTabPanel() {
  // Closing a closed panel does nothing.
  if (!gPanel.open) return;
  CloseRepaintWindow(gPanel.window);
  gPanel = TPanel{};
}

bool TabPanelOpen() { return gPanel.open; }
TButtonRect TabPanelRect() {
  const TScreenWindow& w = gPanel.window;
  return gPanel.open ? TButtonRect{1, w.left, w.top, w.right, w.bottom} : TButtonRect{};
}
TButtonRect TabPanelCancelButton() { return gPanel.open ? gPanel.cancel : TButtonRect{}; }
TButtonRect TabRect(int tab) {
  // An out-of-range index gives a zeroed rectangle, but an unlabelled tab still yields its layout
  // rectangle.
  return gPanel.open && tab >= 0 && tab < kTabPanelTabs ? gPanel.tabs[tab] : TButtonRect{};
}

// Drops the panel without restoring the screen or unregistering its repaint window.
void ResetTabPanelState() { gPanel = TPanel{}; }

}  // namespace ui
