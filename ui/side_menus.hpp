#pragma once
// The menus of the right-hand column: the side menu (up to 26 text entries
// of one block of the menu file) and below it the tab menu (rows of icon
// buttons from MenuTable). HoverAreaMode picks them: 1 the side menu alone,
// 2 the tab menu alone, 3 both. Both follow the pointer, turn clicks into
// core::CommandCode with CommandPending, and a pointer resting on an item
// opens its help tip after the delay of the settings.
#include <array>
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "ui/own_windows.hpp"

namespace ui {

inline constexpr int kSideMenuEntries = 26;
inline constexpr int16_t kSideMenuRowPitch = 17;

// ---- Side menu (index 0-25) ----------------------------------------------------
extern std::array<int16_t, kSideMenuEntries> SideMenuCodes;   // 0: none (a labelled one is a heading)
extern std::array<uint8_t, kSideMenuEntries> SideMenuEnabled;  // 0 greyed
extern std::array<std::string, kSideMenuEntries> SideMenuLabels;  // up to 21 characters
extern std::array<char, kSideMenuEntries> SideMenuHotkeys;     // upper case; ' ' none
extern int8_t SideMenuLast;         // last entry with a label; -1 empty
extern int8_t SideMenuSelected;     // entry under the pointer; -1 none
extern int8_t SideMenuHighlighted;  // entry drawn highlighted; -1 none
extern int16_t CurrentMenuBlock;

// ---- Tab menu ------------------------------------------------------------------
using TMenuEntryRects = std::array<core::TScreenRect, 120>;  // entry n at [n - 1]
extern TMenuEntryRects MenuEntryRects;
extern uint8_t TabMenuShown;          // the tab menu is enabled
extern uint8_t TabMenuActive;         // drawn and owning the pointer
extern uint8_t MenuDrawnNoSelection;  // no selection when the entries were last drawn
extern uint8_t MenuRedrawPending;     // set by the screen rebuild
extern uint8_t TabMenuOverdrawn;      // something drew over it: redraw whole on entry

// ---- Help tips -----------------------------------------------------------------
struct THelpTipTimer {
  uint32_t startTick = 0;
  int16_t code = 0;
  int16_t context = 0;  // 1 top line, 2 side menu, 3 tab menu
  int16_t shown = 0;
  TScreenWindow window;
};
extern THelpTipTimer HelpTipTimer;
// Opens the tip of a command in the window; filled by the help module.
// Empty: no tip is drawn.
extern void (*ShowHelpTipHook)(int16_t code, TScreenWindow& window);

// ---- Side menu -----------------------------------------------------------------
void LoadSideMenuBlock(int16_t block);
void LoadSideMenu(int16_t block);
// The block in the side menu and the tab menu recomposed, drawn by layout;
// block 0 or less empties the side menu.
void ShowMenuBlock(int16_t block);
// The top menu line from a block (0, or 44 in work mode 1).
void LoadMenuHeaderLine(int16_t block);
void DrawSideMenu();
void DrawSideMenuEntry(int index, bool highlighted);
void DrawSideMenuLabel(int16_t x, int16_t y, const std::string& label);
void SetSideMenuEntryEnabled(int index, bool enabled);
void SetSideMenuEntryValue(int index, const std::string& value);
void ClearSideMenuColumn();
// The rectangle of the entries actually shown; overlap: it reaches the tab menu.
core::TScreenRect SideMenuArea(bool& overlap);
void TrackSideMenu();
void HotkeyToClick();

// ---- Tab menu ------------------------------------------------------------------
void LayoutMenuBarGrid();
void DrawTabMenu();
void DrawTabMenuEntries();
void DrawTabMenuEntry(int index, int state, bool inverted);  // 0 flat, 1 pressed, 2 raised
void ClearTabMenu();
void DrawTabMenuCaption(const std::string& text, bool highlighted, bool enabled);
void RedrawSelectionEntries();
void UnhoverTabEntry(int16_t& hovered);
void TabMenuMouse(int16_t& hovered);
// The pointer over the menus; true when it was taken.
bool MenuAreaMouse(int16_t& hovered);
void RedrawMenusIfFlagged();
bool PointerInRect(const core::TScreenRect& rect);
void MiddleButtonVariant();
bool TabMenuEnabled();

// ---- Help tips -----------------------------------------------------------------
void UpdateHelpTip(int16_t context, int16_t code);
// The clock time (TickCountMs) at which the waiting tip is due; false when
// no tip waits (none hovered, already shown, or tips switched off). A loop
// that sleeps until input wakes by then, so the tip appears while the
// pointer rests.
bool HelpTipDueTick(uint32_t& tick);
void CancelHoverHint();
void CancelHelpTipOutsideMenus();

// Fills the menu slots of core's hooks and the top line's hooks.
void InstallMenuHooks();

void ResetSideMenusState();

}  // namespace ui
