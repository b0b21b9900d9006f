#pragma once
// The text menu line in the first 26 pixel rows: up to 24 titles of one
// menu block with underlined hotkeys, the status pictures at its right end
// (busy, 2D/3D content of the current layer, tool-path layers) and the logo
// of the edition in the free space in front of them.
#include <array>
#include <cstdint>
#include <string>

#include "ui/pictures.hpp"

namespace ui {

#pragma pack(push, 1)
struct TTopTitle {
  uint8_t column;  // length of TopLineText before the title
  int16_t x;       // small-font width of TopLineText before the title
  int16_t code;    // 9900 + b opens block b
  char hotkey;     // upper case; ' ' none
};
#pragma pack(pop)
static_assert(sizeof(TTopTitle) == 6);

inline constexpr int kTopTitleCount = 25;  // 24 can be chosen; the 25th ends the title area
extern std::string TopLineText;            // at most 110 characters
extern std::array<std::string, kTopTitleCount + 1> TopTitleLabels;  // 1-based
extern std::array<TTopTitle, kTopTitleCount + 1> TopTitles;         // 1-based
extern uint8_t TopTitleHighlighted;
// The titles open their menu blocks (click, Alt + hotkey, F10) also while
// bit 0 of the screen control flags is clear: the product's main screen
// rests the rest of the line's controls but keeps its menus reachable.
extern uint8_t TopLineOpensMenus;
extern uint8_t TopLineStatusFlags;  // bit 0 layer 3D, 1 2D/3D picture, 2 activity, 3 tool-path layers
extern uint8_t ToolPathLayersShown, LayerToolsShown;
extern int32_t BusyStartTick;
extern int16_t MenuLogoX;
extern int16_t PaletteBarX;
extern TBannerColumns LogoColumns;  // the logo's columns while pictures are on
extern int16_t BannerPhase;

// The side menu lives in the menu module; null: no block counts as shown,
// so a click on a title always switches.
extern int16_t (*CurrentMenuBlockHook)();
// Called while the pointer rests on the line (help topic of the titles).
// Null: nothing.
extern void (*UpdateHelpTipHook)(int16_t area, int16_t topic);

int16_t TitleAreaWidth();  // x of title 25
// Builds and draws the line from menu block `block` (0, or 44 in work mode 1).
void LoadTopMenuLine(int16_t block);
// The same from the block's lines (40 columns each), read by the caller.
void BuildTopMenuLine(const std::array<std::string, 26>& lines);
void DrawTopMenuLine();
void SetScreenControlFlags(uint8_t flags);
void TrackTopMenuLine();
// The titles take the pointer and the keys (bit 0 of the control flags, or
// TopLineOpensMenus).
bool TopLineLive();
// Puts a left click on title k (1-based) for the next pointer dispatch;
// false when the line is not live or the title opens nothing.
bool ClickTopTitle(int k);
void DrawActivityPicture(bool busy);
void DrawLayerKindPicture();
void DrawToolPathLayerPicture();
void CheckCurrentLayer3D();
void DrawMenuLogo();
void ClearMenuLogo();

void ResetTopLineState();

}  // namespace ui
