/*
 * Keeps the side-menu column and the tab menu of icon entries on screen, and turns pointer and key
 * activity over them into core::CommandCode, setting CommandPending for commands the caller is to
 * run. Side-menu rows are read from a menu block into the SideMenu arrays, which LoadSideMenu
 * fills and which DrawSideMenu, TrackSideMenu and SideMenuClick read. Tab entries come from
 * MenuTable and are drawn and hit-tested in MenuEntryRects, which LayoutMenuBarGrid fills.
 * core::HoverAreaMode picks the layout: 1 shows the side menu only, 2 the tab menu with the side
 * menu as fallback when tabs are hidden, and 3 both, with TabMenuActive recording which menu the
 * pointer works in. UpdateHelpTip times how long the pointer stays on one code and opens a help
 * tip after the delay in parameter block 3.
 */
#include "ui/side_menus.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "platform/surface.hpp"
#include "ui/buttons.hpp"
#include "ui/menu_table.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/screen_loop.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"

namespace ui {

// One slot per side-menu row, from 0. Code 0 marks a heading row, and codes from 9900 up mark link
// rows drawn in the link colour.
std::array<int16_t, kSideMenuEntries> SideMenuCodes{};
// A cleared flag draws the row greyed; clicking it still sets CommandPending, but with CommandCode
// 0.
std::array<uint8_t, kSideMenuEntries> SideMenuEnabled{};
// An empty label draws the row as a separator. A trailing '\0' shortens the row's bar so something
// else can be drawn at its right.
std::array<std::string, kSideMenuEntries> SideMenuLabels;
std::array<char, kSideMenuEntries> SideMenuHotkeys{};
// Index of the last row with a label, drawn and hit-tested down to it. It is 0 when only row 0 or
// no row has a label, and -1 after LoadSideMenu with no block.
int8_t SideMenuLast = -1;
// The row TrackSideMenu last found under the pointer, or -1; SideMenuClick takes its code.
int8_t SideMenuSelected = -1;
// The row currently drawn highlighted, so TrackSideMenu redraws only when the pointer reaches
// another row.
int8_t SideMenuHighlighted = -1;
int16_t CurrentMenuBlock = 0;

TMenuEntryRects MenuEntryRects{};
uint8_t TabMenuShown = 1;
// Set by DrawTabMenu and cleared by DrawSideMenu, so it follows whichever menu was drawn last.
uint8_t TabMenuActive = 0;
// 1 when the tab menu was last drawn while there was no selection. MenuAreaMouse compares it with
// the current selection state to decide whether the selection entries need a redraw.
uint8_t MenuDrawnNoSelection = 0;
// Set by the LoadSideMenuBlock hook; RedrawMenusIfFlagged draws the menus and clears it.
uint8_t MenuRedrawPending = 0;
// When set, the next time the pointer enters the tab menu it is redrawn in full; MenuAreaMouse
// clears it.
uint8_t TabMenuOverdrawn = 0;

THelpTipTimer HelpTipTimer;
// When null, UpdateHelpTip opens no window but still marks the tip as shown.
void (*ShowHelpTipHook)(int16_t code, TScreenWindow& window) = nullptr;

namespace {

constexpr uint32_t kColumnRgb = platform::Rgb(220, 220, 255);  // the menu column's background
constexpr uint32_t kTabRgb = platform::Rgb(192, 192, 255);     // the tab menu's face
constexpr uint32_t kSilverRgb = platform::Rgb(192, 192, 192);
constexpr int16_t kPanelGrey = 260, kWhite = 261, kBlack = 274, kGreyed = 7, kHeadingFill = 1, kLinkText = 1;
constexpr int16_t kFirstLinkCode = 9900;  // 9900 + b opens block b
constexpr int16_t kIconSize = 16;
// Tab entries are 26-pixel squares on a grid 26 pixels apart across and 32 down, six per row.
constexpr int16_t kEntrySize = 26, kEntryStepX = 26, kEntryStepY = 32;
constexpr size_t kLabelChars = 21;
constexpr int kHelpDelayOffset = 100;  // word in parameter block 3, tenths of a second
constexpr int16_t kCmdProgramEnding = 9998;
// Bit values of core::MouseButtonState. The left button is tested as a bit; the middle one counts
// only when it is the sole button down.
constexpr uint8_t kLeftButton = 2, kMiddleButton = 1;

const core::TScreenRect& SideRect() { return core::SideMenuRect; }
const core::TScreenRect& TabRect() { return core::TabMenuRect; }

// False when no drawing has set the HasSelection hook.
bool HasSelection() { return core::UndoHooks.HasSelection && core::UndoHooks.HasSelection(); }

void FillNumbered(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
  core::SetFillStyle(1, color);
  core::DrawFilledRect(x1, y1, x2, y2);
}

void LineNumbered(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color) {
  core::SetDrawMode(13, color);
  core::DrawLine(x1, y1, x2, y2);
}

// Row 0 starts one pitch below the column top, plus 1 pixel; the first pitch holds the column's
// header.
int16_t EntryTop(int i) { return int16_t(SideRect().top + kSideMenuRowPitch * (i + 1) + 1); }
int16_t ShownBottom(int last) { return int16_t(SideRect().top + (last + 2) * kSideMenuRowPitch); }

bool InRect(int16_t x, int16_t y, const core::TScreenRect& r) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool LayoutHasTabs() { return core::HoverAreaMode == 2 || core::HoverAreaMode == 3; }

// b counts from 1, so entry 1 is table element 0.
const TMenuEntry& Entry(int b) { return (*MenuTable)[size_t(b - 1)]; }

// An entry that answers the pointer: a plain command, or one that needs a
// selection while there is one.
bool EntryUsable(int b) {
  const int16_t code = Entry(b).code;
  // A code of 0 is never usable.
  return code > 0 || (code < 0 && HasSelection());
}

uint16_t HelpTipDelay() {
  // Reads at most 128 bytes of block 3 and takes the 16-bit word at byte 100 in host byte order.
  // Bytes the block does not have stay zero, and a delay of 0 turns tips off.
  uint8_t block[128] = {};
  core::ReadParamBlock(3, block, std::min<int>(int(sizeof block), core::ParamBlockSize(3)));
  uint16_t delay = 0;
  std::memcpy(&delay, block + kHelpDelayOffset, sizeof delay);
  return delay;
}

// An entry without a label: a grey bar with an etched line across.
void DrawSideMenuSeparator(int16_t y, int16_t barEnd) {
  const int16_t left = SideRect().left;
  FillNumbered(int16_t(left + 24), y, barEnd, int16_t(y + 16), kPanelGrey);
  // The etched line runs across the whole column, past barEnd: a dark line at y + 8 with a white
  // one below it.
  LineNumbered(int16_t(left + 3), int16_t(y + 8), int16_t(core::ScreenMaxX - 3), int16_t(y + 8), 8);
  LineNumbered(int16_t(left + 3), int16_t(y + 9), int16_t(core::ScreenMaxX - 3), int16_t(y + 9), kWhite);
}

// The first label character that equals the hotkey after upper-casing.
void UnderlineSideMenuHotkey(int16_t y, char hotkey, const std::string& label, int16_t color) {
  // Space, '-' and 0 mean the row has no hotkey.
  if (hotkey == ' ' || hotkey == '-' || hotkey == 0) return;
  for (size_t k = 0; k < label.size(); ++k) {
    // Label characters are upper-cased but the hotkey is not, so hotkey 'F' underlines the first
    // 'f' or 'F' in the label.
    if (std::toupper(uint8_t(label[k])) != uint8_t(hotkey)) continue;
    // x follows the drawn pixel width of the label before the matched character, so the underline
    // fits proportional text.
    const int16_t x1 = int16_t(SideRect().left + 25 + core::LabelTextWidth(label.substr(0, k)));
    const int16_t x2 = int16_t(x1 + core::LabelTextWidth(label.substr(k, 1)) - 1);
    LineNumbered(x1, int16_t(y + 14), x2, int16_t(y + 14), color);
    return;
  }
}

void DrawRowDecorations() {
  const core::TScreenRect& r = TabRect();
  for (int q = 1; q <= 19; ++q) {
    // The line for MenuRowKinds element q - 1 lies 3 pixels above grid row q - 1's entries. For q
    // = 1 it is at top + 26, and the first entries start at top + 29.
    if (MenuRowKinds[size_t(q - 1)] != 1) continue;
    DrawEtchedHLine(int16_t(r.left + 4), int16_t(r.top + (q - 1) * kEntryStepY + 26), int16_t(r.right - 4));
  }
}

// The click on the side menu: the entry under the pointer is taken when it
// has a code and the left button (or the middle one on a command that has a
// middle-button variant) is down. A greyed entry ends the pass with 0.
void SideMenuClick() {
  TrackSideMenu();
  if (SideMenuSelected < 0) return;
  const int16_t code = SideMenuCodes[size_t(SideMenuSelected)];
  if (code == 0) return;
  const uint8_t buttons = core::MouseButtonState;
  // The five codes that MiddleButtonVariant replaces with their middle-button codes.
  const bool middleVariant = code == 38 || code == 618 || code == 3187 || code == 8992 || code == 9927;
  // The left-button bit wins whenever it is set; otherwise only the middle button alone, on one of
  // those codes, takes the entry.
  if (!(buttons & kLeftButton) && !(buttons == kMiddleButton && middleVariant)) return;
  CommandPending = 1;
  // A disabled entry still ends the pass with CommandPending set, but with code 0.
  core::CommandCode = SideMenuEnabled[size_t(SideMenuSelected)] ? uint16_t(code) : 0;
  MiddleButtonVariant();
  WaitButtonsUp();
}

// The pointer off the tab menu: its hovered entry and caption back to plain.
void LeaveTabMenu(int16_t& hovered) {
  UpdateHelpTip(0, 0);
  UnhoverTabEntry(hovered);
}

// Draws b in state 2 and the entry hovered before back in state 0, each only if usable. Puts b's
// label in the caption, greyed when b is unusable; hovering the same entry again draws nothing.
void HoverTabEntry(int b, int16_t& hovered) {
  if (b == hovered) return;
  if (EntryUsable(b)) DrawTabMenuEntry(b, 2, false);
  if (hovered > 0 && EntryUsable(hovered)) DrawTabMenuEntry(hovered, 0, false);
  DrawTabMenuCaption(Entry(b).label, true, EntryUsable(b));
  hovered = int16_t(b);
}

// Draws the entry in state 1 until the button is released, then in state 0. The absolute code is
// used, so an entry stored negative because it needs a selection runs its positive command.
// Entries 1..6 are the tabs: below 9998 they recompose the table from their code instead of
// setting CommandPending.
void PressTabEntry(int b) {
  core::HideCrosshair();
  CancelHoverHint();
  DrawTabMenuEntry(b, 1, false);
  core::CommandCode = uint16_t(std::abs(Entry(b).code));
  MiddleButtonVariant();
  WaitMouseRelease();
  DrawTabMenuEntry(b, 0, false);
  if (b <= 6 && core::CommandCode < kCmdProgramEnding) {
    // A tab recomposes the table; the composition leaves 9948 pending,
    // which ends the loop's pass.
    ComposeMenuBar(int16_t(Entry(b).code), true);
    DrawTabMenuEntries();
    DrawRowDecorations();
  } else {
    CommandPending = 1;
  }
}

}  // namespace

// ---- Side menu -----------------------------------------------------------------

void LoadSideMenuBlock(int16_t block) {
  // Only copies the rows and re-enables each one. It neither draws nor updates SideMenuLast.
  CurrentMenuBlock = block;
  TMenuBlockLines lines;
  ReadMenuBlock(block, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    SideMenuCodes[i] = MenuLineCode(lines[i]);
    SideMenuEnabled[i] = 1;
    SideMenuHotkeys[i] = MenuLineHotkey(lines[i]);
    SideMenuLabels[i] = MenuLineLabel(lines[i]);
  }
}

void LoadSideMenu(int16_t block) {
  // Clears the selection and highlight, so nothing from the previous block stays marked.
  SideMenuSelected = -1;
  SideMenuHighlighted = -1;
  core::CommandCode = 0;
  // A block of 0 or less empties every row and marks the column as holding no block.
  if (block <= 0) {
    SideMenuCodes.fill(0);
    SideMenuHotkeys.fill(' ');
    SideMenuLabels.fill({});
    SideMenuLast = -1;
    return;
  }
  LoadSideMenuBlock(block);
  core::HideCrosshair();
  const core::TScreenRect& r = SideRect();
  // Uses the previous SideMenuLast, so the column colour covers the height of the menu being
  // replaced. Nothing new is drawn here.
  if (SideMenuLast > 0) {
    core::FillBar(int16_t(r.left + 1), int16_t(r.top + 18), core::ScreenMaxX,
                  int16_t(r.top + (SideMenuLast + 2) * kSideMenuRowPitch + 4), kColumnRgb);
    LineNumbered(r.left, r.top, r.left, r.bottom, 15);
  }
  SideMenuLast = 0;
  // Searches from the last slot down and stops at row 1, so row 0 alone gives 0.
  for (int i = kSideMenuEntries - 1; i >= 1; --i) {
    if (SideMenuLabels[size_t(i)].empty()) continue;
    SideMenuLast = int8_t(i);
    break;
  }
}

// Loads the block, then draws the menus the layout shows, as RedrawMenusIfFlagged does. It finally
// redraws the layer button for the active layer, or layer 0 without the hook.
void ShowMenuBlock(int16_t block) {
  LoadSideMenu(block);
  CurrentTabType = 0;
  switch (core::HoverAreaMode) {
    case 1:
      DrawSideMenu();
      break;
    case 2:
      ComposeMenuBarForBlock(block);
      DrawTabMenu();
      if (!TabMenuEnabled()) DrawSideMenu();
      break;
    case 3: {
      // Drawing either menu changes TabMenuActive: the order is decided once.
      const bool tabFirst = !(TabMenuActive && TabMenuEnabled());
      if (!tabFirst) DrawSideMenu();
      ComposeMenuBarForBlock(block);
      DrawTabMenu();
      if (tabFirst) DrawSideMenu();
      break;
    }
    default:
      break;
  }
  core::CommandCode = 0;
  DrawLayerButton(core::UndoHooks.ActiveLayer ? int16_t(core::UndoHooks.ActiveLayer()) : int16_t(0), false);
}

void LoadMenuHeaderLine(int16_t block) { LoadTopMenuLine(block); }

void DrawSideMenu() {
  const uint8_t mode = core::HoverAreaMode;
  // Draws in layouts 1 and 3, and in layout 2 only when the tab menu is hidden; any other layout
  // draws nothing.
  if (!(mode == 1 || mode == 3 || (mode == 2 && !TabMenuEnabled()))) return;
  core::HideCrosshair();
  const core::TScreenRect& r = SideRect();
  DrawStandardPanel(r.left, int16_t(r.top + kSideMenuRowPitch), int16_t(r.right - 1),
                    int16_t(r.top + (SideMenuLast + 2) * kSideMenuRowPitch + 4), "");
  // Every row is drawn plain first, then the selected row again highlighted, so the highlight is
  // never overdrawn.
  for (int i = 0; i <= SideMenuLast; ++i) DrawSideMenuEntry(i, false);
  if (SideMenuSelected >= 0 && !SideMenuLabels[size_t(SideMenuSelected)].empty())
    DrawSideMenuEntry(SideMenuSelected, true);
  TabMenuActive = 0;
}

// Colours are picked in order. A heading (code 0) is white on the heading fill, even when
// highlighted or disabled. Then comes the highlight, then link rows from code 9900 up. In every
// case but the heading, a disabled row keeps greyed text.
void DrawSideMenuEntry(int i, bool highlighted) {
  if (i < 0 || i >= kSideMenuEntries) return;
  const core::TScreenRect& r = SideRect();
  const int16_t y = EntryTop(i);
  const int16_t code = SideMenuCodes[size_t(i)];
  const bool enabled = SideMenuEnabled[size_t(i)] != 0;
  int16_t fill = kPanelGrey, text = enabled ? kBlack : kGreyed;
  if (code == 0) {
    fill = kHeadingFill, text = kWhite;
  } else if (highlighted) {
    fill = kBlack, text = enabled ? kWhite : kGreyed;
  } else if (code >= kFirstLinkCode) {
    text = enabled ? kLinkText : kGreyed;
  }
  std::string label = SideMenuLabels[size_t(i)];
  int16_t barEnd = int16_t(core::ScreenMaxX - 3);
  if (!label.empty() && label.back() == '\0') {
    label.pop_back();  // the caller draws something of its own at the right
    barEnd = int16_t(core::ScreenMaxX - 52);
  }
  // The test uses the stored label, so a label made only of '\0' draws an empty bar, not a
  // separator.
  if (SideMenuLabels[size_t(i)].empty()) {
    DrawSideMenuSeparator(y, barEnd);
    return;
  }
  FillNumbered(int16_t(r.left + 24), y, barEnd, int16_t(y + 16), fill);
  core::SetDrawMode(13, text);
  DrawSideMenuLabel(int16_t(r.left + 26), int16_t(y + 4), label);
  UnderlineSideMenuHotkey(y, SideMenuHotkeys[size_t(i)], label, text);
  std::string icon;
  // Rows without an icon leave the 24-pixel strip left of the bar untouched.
  MenuCommandIcon(code, icon);
  if (!icon.empty())
    core::DrawBitmapResource(int16_t(r.left + 4), int16_t(y + 1), kIconSize, kIconSize, icon, platform::kSrcCopy);
}

// A label with a colon is split. The text through the colon goes at x, and up to 12 characters
// after it are right-aligned 8 pixels inside the column. Example: "Width:12.5" shows "Width:" at
// the left and "12.5" at the right.
void DrawSideMenuLabel(int16_t x, int16_t y, const std::string& label) {
  const size_t colon = label.find(':');
  if (colon == std::string::npos) {
    core::DrawLabelText(x, y, label);
    return;
  }
  core::DrawLabelText(x, y, label.substr(0, colon + 1));
  const std::string value = label.substr(colon + 1, 12);
  core::DrawLabelText(int16_t(SideRect().right - 8 - core::LabelTextWidth(value)), y, value);
}

// Always redraws the row unhighlighted, even when it is the selected row.
void SetSideMenuEntryEnabled(int i, bool enabled) {
  if (i < 0 || i >= kSideMenuEntries) return;
  SideMenuEnabled[size_t(i)] = enabled ? 1 : 0;
  DrawSideMenuEntry(i, false);
}

void SetSideMenuEntryValue(int i, const std::string& value) {
  if (i < 0 || i >= kSideMenuEntries) return;
  std::string& label = SideMenuLabels[size_t(i)];
  size_t p = label.find(':');
  // A colon among the first 9 characters is kept with the text before it; otherwise the first 9
  // characters are kept. Example: "Size:3" with "10" gives "Size:10", while "Thickness:5" keeps
  // only "Thickness".
  p = (p == std::string::npos || p + 1 > 9) ? 9 : p + 1;  // characters kept in front of the value
  label = label.substr(0, p) + value;
  if (label.size() > kLabelChars) label.resize(kLabelChars);
  DrawSideMenuEntry(i, false);
}

void ClearSideMenuColumn() {
  // Paints from SideColumnLeft to the screen's bottom-right corner, starting at the top of the
  // side menu.
  core::FillBar(core::SideColumnLeft, SideRect().top, core::ScreenMaxX, core::ScreenMaxY, kColumnRgb);
}

core::TScreenRect SideMenuArea(bool& overlap) {
  core::TScreenRect area = SideRect();
  // Cut to the rows in use plus 2 pixels. overlap says it reaches the tab menu's top, and
  // MenuAreaMouse then redraws the menu the pointer enters.
  area.bottom = int16_t(area.top + (SideMenuLast + 2) * kSideMenuRowPitch + 2);
  overlap = area.bottom >= TabRect().top;
  return area;
}

// Above the first row or below the last shown row, it changes nothing. Otherwise the row is
// (MouseY - top) / pitch - 1, clamped to 0..SideMenuLast, so a pointer 2.5 pitches below the top
// gives row 1. The help-tip timer is fed on every call; the highlight is redrawn only when the row
// changes.
void TrackSideMenu() {
  const int16_t top = SideRect().top;
  if (core::MouseY < top + kSideMenuRowPitch || core::MouseY > ShownBottom(SideMenuLast)) return;
  const int selected = std::clamp((core::MouseY - top) / kSideMenuRowPitch - 1, 0, std::max<int>(SideMenuLast, 0));
  SideMenuSelected = int8_t(selected);
  UpdateHelpTip(2, SideMenuCodes[size_t(selected)]);
  if (selected == SideMenuHighlighted) return;
  core::HideCrosshair();
  if (SideMenuHighlighted >= 0 && !SideMenuLabels[size_t(SideMenuHighlighted)].empty())
    DrawSideMenuEntry(SideMenuHighlighted, false);
  if (!SideMenuLabels[size_t(selected)].empty()) DrawSideMenuEntry(selected, true);
  SideMenuHighlighted = int8_t(selected);
  core::DrawCrosshair(core::MouseX, core::MouseY);
}

void HotkeyToClick() {
  const uint8_t key = LastKeyCode;
  // 255 stands for no key.
  if (key == 255) return;
  if (key < 128) {
    // Cursor and page keys come as their scan codes, which are letters
    // (Up 'H', PgDn 'Q' ...): an extended key never clicks a line.
    if (LastKeyExtended != 0) return;
    // On a match, the pointer is moved 2 pixels into that row and the left button is set, so the
    // following SideMenuClick takes the row as if it were clicked.
    for (int i = 0; i <= SideMenuLast; ++i) {
      const char hotkey = SideMenuHotkeys[size_t(i)];
      if (hotkey == ' ' || hotkey == '-' || uint8_t(hotkey) != key) continue;
      core::HideCrosshair();
      core::MouseX = int16_t(core::SideColumnLeft + 2);
      core::MouseY = int16_t(SideRect().top + kSideMenuRowPitch * (i + 1) + 2);
      core::MouseButtonState = kLeftButton;
      return;
    }
    return;
  }
  // Keys of 128 and up have 128 removed, stored back in LastKeyCode, and are matched against the
  // top-line titles from index 1.
  LastKeyCode = uint8_t(key - 128);
  for (int k = 1; k < kTopTitleCount; ++k) {
    const char hotkey = TopTitles[size_t(k)].hotkey;
    if (hotkey == ' ' || uint8_t(hotkey) != LastKeyCode) continue;
    ClickTopTitle(k);
    return;
  }
}

// ---- Tab menu ------------------------------------------------------------------

bool TabMenuEnabled() { return TabMenuShown != 0; }

void LayoutMenuBarGrid() {
  TabMenuActive = 0;
  MenuDrawnNoSelection = 0;
  const core::TScreenRect& r = TabRect();
  for (int k = 1; k <= kMenuEntries; ++k) {
    // Example: entry 8 goes to column 1, row 1, which is rect (left + 35, top + 61)-(left + 61,
    // top + 87).
    const int col = (k - 1) % 6, row = (k - 1) / 6;
    const int16_t x1 = int16_t(r.left + 9 + kEntryStepX * col);
    const int16_t y1 = int16_t(r.top + 29 + kEntryStepY * row);
    MenuEntryRects[size_t(k - 1)] = {1, x1, y1, int16_t(x1 + kEntrySize), int16_t(y1 + kEntrySize)};
  }
}

void DrawTabMenu() {
  const core::TScreenRect& r = TabRect();
  // Layouts without tabs, or an empty tab rect, draw nothing. A hidden tab menu is only painted
  // over in the column colour.
  if (!LayoutHasTabs() || r.right <= r.left) return;
  if (!TabMenuEnabled()) {
    core::FillBar(r.left, r.top, r.right, r.bottom, kColumnRgb);
    MenuDrawnNoSelection = 0;
    return;
  }
  core::HideCrosshair();
  TabMenuActive = 1;
  ClearTabMenu();
  EnsureMenuTables();
  DrawTabMenuEntries();
  DrawRowDecorations();
  MenuDrawnNoSelection = HasSelection() ? 0 : 1;
}

void DrawTabMenuEntries() {
  EnsureMenuTables();
  const bool selection = HasSelection();
  int16_t lastTop = 0;
  for (int b = 1; b <= kMenuEntries; ++b) {
    const int16_t code = Entry(b).code;
    // Entries with code 0 or below draw inverted while there is no selection.
    DrawTabMenuEntry(b, 0, code <= 0 && !selection);
    if (code > 0) lastTop = MenuEntryRects[size_t(b - 1)].top;
  }
  const core::TScreenRect& r = TabRect();
  // lastTop ends at the top of the last entry with a positive code, and the logo fills from 16
  // pixels below it down to the bottom.
  DrawPanelLogo(r.left, int16_t(lastTop + 16), r.right, r.bottom, 3.0f);
}

void DrawTabMenuEntry(int b, int state, bool inverted) {
  if (b < 1 || b > kMenuEntries || !MenuTable) return;
  const TMenuEntry& e = Entry(b);
  const core::TScreenRect& rect = MenuEntryRects[size_t(b - 1)];
  // State 0 is plain: a tab-coloured square, skipped for code 0, with the icon recoloured from
  // silver to the tab colour. Any other state draws a grey button and copies the icon unchanged.
  // inverted draws the icon with an inverting copy in any state.
  if (state == 0) {
    if (e.code != 0) {
      core::SetPenRGB(kTabRgb);
      core::DrawRectOutline(rect.left, rect.top, rect.right, rect.bottom);
      core::FillBar(int16_t(rect.left + 1), int16_t(rect.top + 1), int16_t(rect.right - 1), int16_t(rect.bottom - 1),
                    kTabRgb);
    }
  } else {
    DrawTextButton("", rect, kPanelGrey, kBlack, state == 1);
  }
  if (e.icon.empty()) return;
  const int16_t x = int16_t(rect.left + 5), y = int16_t(rect.top + 5);
  if (inverted)
    core::DrawBitmapResource(x, y, kIconSize, kIconSize, e.icon, platform::kNotSrcCopy);
  else if (state != 0)
    core::DrawBitmapResource(x, y, kIconSize, kIconSize, e.icon, platform::kSrcCopy);
  else
    core::DrawRecoloredBitmap(x, y, kIconSize, kIconSize, e.icon, kSilverRgb, kTabRgb);
}

void ClearTabMenu() {
  const core::TScreenRect& r = TabRect();
  // Stops one pixel short of the right edge, then draws TabCaption plain.
  core::FillBar(r.left, r.top, int16_t(r.right - 1), r.bottom, kTabRgb);
  DrawTabMenuCaption(TabCaption, false, true);
}

void DrawTabMenuCaption(const std::string& text, bool highlighted, bool enabled) {
  // Skipped in the side-only layout and while the tab menu is hidden.
  if (core::HoverAreaMode == 1 || !TabMenuEnabled()) return;
  core::HideCrosshair();
  const core::TScreenRect& r = TabRect();
  if (highlighted) {
    DrawRaisedFrame(r.left, int16_t(r.top + 1), r.right, int16_t(r.bottom - 1));
    FillBlueGradientBar(int16_t(r.left + 4), int16_t(r.top + 4), int16_t(r.right - 4), int16_t(r.top + 24));
  } else {
    DrawSunkenFrame(r.left, int16_t(r.top + 1), r.right, int16_t(r.bottom - 1));
    core::FillBar(int16_t(r.left + 4), int16_t(r.top + 4), int16_t(r.right - 4), int16_t(r.top + 24), kTabRgb);
  }
  core::SetDrawMode(13, enabled ? kWhite : kPanelGrey);
  // Centred on the tab rect; the text is white when enabled and panel grey otherwise.
  const int16_t x = int16_t((r.left + r.right) / 2 - core::LabelTextWidth(text) / 2);
  core::DrawLabelText(x, int16_t(r.top + 12 - 7), text);
}

// Redraws only the entries with negative codes, those that need a selection, instead of the whole
// tab menu.
void RedrawSelectionEntries() {
  if (!LayoutHasTabs() || !TabMenuEnabled() || !TabMenuActive) return;
  core::HideCrosshair();
  EnsureMenuTables();
  const bool selection = HasSelection();
  for (int b = 1; b <= kMenuEntries; ++b)
    if (Entry(b).code < 0) DrawTabMenuEntry(b, 0, !selection);
  DrawRowDecorations();
  MenuDrawnNoSelection = selection ? 0 : 1;
}

void UnhoverTabEntry(int16_t& hovered) {
  // hovered 0 means no entry. With one hovered, the caption returns to TabCaption even if the
  // entry itself is unusable.
  if (hovered <= 0) return;
  if (MenuTable && hovered <= kMenuEntries && EntryUsable(hovered)) DrawTabMenuEntry(hovered, 0, false);
  DrawTabMenuCaption(TabCaption, false, true);
  hovered = 0;
}

void TabMenuMouse(int16_t& hovered) {
  if (!LayoutHasTabs() || !TabMenuEnabled()) return;
  int b = 0;
  // Takes the first entry rect holding the pointer.
  for (int k = 1; k <= kMenuEntries && b == 0; ++k)
    if (InRect(core::MouseX, core::MouseY, MenuEntryRects[size_t(k - 1)])) b = k;
  if (b == 0) {
    LeaveTabMenu(hovered);
    return;
  }
  EnsureMenuTables();
  const int16_t code = Entry(b).code;
  // Tabs 1..6 look up help for code + 9900, so a tab with code 5 shows help for 9905; other
  // entries use the absolute code.
  if (b <= 6)
    UpdateHelpTip(3, code != 0 ? int16_t(code + 9900) : int16_t(0));
  else
    UpdateHelpTip(3, int16_t(std::abs(code)));
  // A press acts only on usable entries; without a press the entry is hovered.
  if (core::MouseButtonState != 0) {
    if (EntryUsable(b)) PressTabEntry(b);
    return;
  }
  HoverTabEntry(b, hovered);
}

bool MenuAreaMouse(int16_t& hovered) {
  if (!LayoutHasTabs()) TabMenuActive = 0;
  bool overlap = false;
  // When the tab menu is active and the pointer leaves it, the hover ends. Outside layout 2,
  // entering the side area switches to the side menu, redrawing it on overlap, and handles the
  // click there. Returns true only when a menu took the pointer.
  if (TabMenuActive) {
    if (PointerInRect(TabRect())) {
      TabMenuMouse(hovered);
      return true;
    }
    LeaveTabMenu(hovered);
    const core::TScreenRect area = SideMenuArea(overlap);
    if (!PointerInRect(area) || core::HoverAreaMode == 2) return false;
    TabMenuActive = 0;
    DrawTabMenuCaption(TabCaption, false, true);
    if (overlap) DrawSideMenu();
    SideMenuClick();
    return true;
  }
  UnhoverTabEntry(hovered);
  const core::TScreenRect area = SideMenuArea(overlap);
  if (PointerInRect(area)) {
    // In layout 2 with tabs shown, the side area belongs to no menu.
    if (core::HoverAreaMode == 2 && TabMenuEnabled()) return false;
    SideMenuClick();
    return true;
  }
  UpdateHelpTip(0, 0);
  if (!PointerInRect(TabRect()) || !TabMenuEnabled() || !LayoutHasTabs()) return false;
  TabMenuActive = 1;
  // On entering the tab menu, it is redrawn in full after overlap or when flagged as overdrawn.
  // Otherwise only the selection entries are redrawn, and only if the selection state differs from
  // when it was drawn.
  if (overlap || TabMenuOverdrawn)
    DrawTabMenu();
  else if (MenuDrawnNoSelection != (HasSelection() ? 0 : 1))
    RedrawSelectionEntries();
  TabMenuOverdrawn = 0;
  DrawTabMenuCaption(TabCaption, false, true);
  TabMenuMouse(hovered);
  return true;
}

void RedrawMenusIfFlagged() {
  if (!MenuRedrawPending) return;
  switch (core::HoverAreaMode) {
    case 1:
      DrawSideMenu();
      break;
    case 2:
      DrawTabMenu();
      if (!TabMenuEnabled()) DrawSideMenu();
      break;
    case 3:
      // In layout 3 the active menu is drawn last, which also leaves TabMenuActive matching it.
      if (TabMenuActive && TabMenuEnabled()) {
        DrawSideMenu();
        DrawTabMenu();
      } else {
        DrawTabMenu();
        DrawSideMenu();
      }
      break;
    default:
      break;
  }
  MenuRedrawPending = 0;
}

bool PointerInRect(const core::TScreenRect& rect) {
  int16_t x = core::MouseX, y = core::MouseY;
  // Over a shown snap grid the loops' pointer is snapped; hit tests want
  // where the pointer really is.
  if (core::SnapGridShown && (core::CursorMode & 0x7F) != 4) core::ReadMousePosition(x, y);
  return InRect(x, y, rect);
}

void MiddleButtonVariant() {
  // Only when the middle button alone is down. Code 9927 maps to 3191, not to the next code.
  if (core::MouseButtonState != kMiddleButton) return;
  switch (core::CommandCode) {
    case 38: core::CommandCode = 39; break;
    case 618: core::CommandCode = 627; break;
    case 3187: core::CommandCode = 3188; break;
    case 8992: core::CommandCode = 8993; break;
    case 9927: core::CommandCode = 3191; break;
    default: break;
  }
}

// ---- Help tips -----------------------------------------------------------------

void UpdateHelpTip(int16_t context, int16_t code) {
  THelpTipTimer& t = HelpTipTimer;
  // A new (context, code) pair closes an open tip and restarts the timer without showing anything.
  if (code != t.code || context != t.context) {
    if (t.shown) CloseWindow(t.window);
    t.startTick = core::TickCountMs();
    t.code = code;
    t.context = context;
    t.shown = 0;
    return;
  }
  if (t.shown || code <= 0) return;
  const uint16_t delay = HelpTipDelay();
  // The same pair repeated shows the tip once the delay is exceeded: a delay of 8 tenths shows it
  // more than 800 ms after the start. Codes of 0 or less and a delay of 0 never show.
  if (delay == 0 || core::TickCountMs() - t.startTick <= uint32_t(delay) * 100u) return;
  if (ShowHelpTipHook) ShowHelpTipHook(code, t.window);
  t.shown = 1;
}

bool HelpTipDueTick(uint32_t& tick) {
  const THelpTipTimer& t = HelpTipTimer;
  // Gives the tick at which UpdateHelpTip would open the pending tip, or false when nothing is
  // pending, context is 0, or tips are off.
  if (t.shown || t.code <= 0 || t.context == 0) return false;
  const uint16_t delay = HelpTipDelay();
  if (delay == 0) return false;
  tick = t.startTick + uint32_t(delay) * 100u + 1u;  // UpdateHelpTip shows it once more than the delay passed
  return true;
}

void CancelHoverHint() {
  THelpTipTimer& t = HelpTipTimer;
  if (t.shown) CloseWindow(t.window);  // nothing when it is not open
  // Unlike UpdateHelpTip(0, 0) when the pair is already (0, 0), this always restarts the timer.
  t.startTick = core::TickCountMs();
  t.code = t.context = 0;
  t.shown = 0;
}

void CancelHelpTipOutsideMenus() {
  bool overlap = false;
  const bool top = PointerInRect(core::TopLineRect);
  const bool side = PointerInRect(SideMenuArea(overlap));
  const bool tab = PointerInRect(TabRect());
  bool inMenus = false;
  // Which areas count depends on the layout. Any layout but 1..3 always resets the tip to (0, 0).
  switch (core::HoverAreaMode) {
    case 1: inMenus = side || top; break;
    case 2: inMenus = tab || top; break;
    case 3: inMenus = side || tab || top; break;
    default: break;
  }
  if (!inMenus) UpdateHelpTip(0, 0);
}

// ---- Wiring --------------------------------------------------------------------

void InstallMenuHooks() {
  core::ProgramHooks& h = core::Hooks;
  h.ShowMenuBlock = ShowMenuBlock;
  h.LoadMenuHeaderLine = LoadMenuHeaderLine;
  h.FreeMenuTables = FreeMenuTables;
  h.ClearMenuTablePointers = ClearMenuTablePointers;
  h.LayoutMenuBarGrid = LayoutMenuBarGrid;
  // Recomposes for CurrentTabType; the LoadSideMenuBlock hook below reloads the current block
  // without drawing and leaves the redraw to RedrawMenusIfFlagged.
  h.ComposeMenuBar = [] { ComposeMenuBar(CurrentTabType, true); };
  h.LoadSideMenuBlock = [] {
    LoadSideMenuBlock(CurrentMenuBlock);
    MenuRedrawPending = 1;
  };
  h.RedrawMenusIfFlagged = RedrawMenusIfFlagged;
  CurrentMenuBlockHook = [] { return CurrentMenuBlock; };
  UpdateHelpTipHook = UpdateHelpTip;
}

void ResetSideMenusState() {
  // Returns every global here to its start value. Unlike LoadSideMenu(0), it also disables all
  // rows and drops ShowHelpTipHook, so tips open no window until the hook is set again.
  SideMenuCodes.fill(0);
  SideMenuEnabled.fill(0);
  SideMenuLabels.fill({});
  SideMenuHotkeys.fill(' ');
  SideMenuLast = -1;
  SideMenuSelected = SideMenuHighlighted = -1;
  CurrentMenuBlock = 0;
  MenuEntryRects = {};
  TabMenuShown = 1;
  TabMenuActive = MenuDrawnNoSelection = MenuRedrawPending = TabMenuOverdrawn = 0;
  HelpTipTimer.startTick = 0;
  HelpTipTimer.code = HelpTipTimer.context = HelpTipTimer.shown = 0;
  HelpTipTimer.window = TScreenWindow{};
  ShowHelpTipHook = nullptr;
}

}  // namespace ui
