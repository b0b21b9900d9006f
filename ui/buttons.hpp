#pragma once
// The push buttons every dialog, panel and screen row draws: a flat face
// with a 3D frame (raised, or sunken while pressed), an optional 16 x 16
// picture and a centred caption. A caption that is a single control
// character 1..16 stands for one of the standard pictures of the view and
// marker commands. Also here: the grey arrow buttons of scroll bars, the
// drop-down list of the input forms and the graphics tool panel, a pop-up
// pad of view and pan buttons.
//
// A button is a core::TScreenRect: a flag byte that belongs to the caller
// (the drawing never looks at it), then x1, y1, x2, y2 in screen pixels,
// corners included. Colours are colour numbers unless named RGB (0x00RRGGBB).
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/app_shell.hpp"
#include "core/param_store.hpp"

namespace ui {

using TButtonRect = core::TScreenRect;

inline constexpr int16_t kButtonFace = 260;  // as a fill: RGB (192, 192, 200)

// ---- Buttons -------------------------------------------------------------------
// Nothing when x2 <= x1 or y2 <= y1; face and frame end one pixel inside the
// record's right and bottom. The picture (16 x 16) sits at x1 + 6 and moves
// the caption 12 pixels right of the centre.
void DrawButton(std::string_view caption, std::string_view iconKeyword, const TButtonRect& button, int16_t fill,
                int16_t textColor, bool pressed);
// DrawButton without a picture: the standard button of the dialogs.
void DrawTextButton(std::string_view caption, const TButtonRect& button, int16_t fill, int16_t textColor,
                    bool pressed);
// Face, frame and the picture centred; no caption (textColor is not used).
void DrawIconButton(std::string_view iconKeyword, const TButtonRect& button, int16_t fill, int16_t textColor,
                    bool pressed);
// Face in an RGB colour, frame, and the picture centred with its silver
// pixels (192, 192, 192) in the face colour.
void DrawColorIconButton(std::string_view iconKeyword, const TButtonRect& button, uint32_t fillRgb, bool pressed);
// Face RGB (192, 192, 200) over the whole rectangle and a black outline.
void DrawPlainBox(const TButtonRect& button);

// ---- Arrow patterns and scroll bars ------------------------------------------------
// 16 x 16 pixels row by row; a byte below 15 is black, any other silver.
using TArrowPattern = std::array<uint8_t, 256>;
const TArrowPattern& ArrowPattern();        // one arrow pointing down
const TArrowPattern& DoubleArrowPattern();  // two chevrons pointing up
// Steps of -1 mirror (columns) or turn upside down (rows).
void DrawArrowPattern(const TArrowPattern& pattern, int16_t columnStep, int16_t rowStep, int16_t x, int16_t y);
// The bar (x - size, y1)-(x, y2) with its four square buttons: line up,
// page up, page down, line down; each record gets flag 1.
void DrawScrollBarButtons(int16_t x, int16_t y1, int16_t y2, int16_t size, TButtonRect& top, TButtonRect& second,
                          TButtonRect& third, TButtonRect& bottom);

// ---- Drop-down list ------------------------------------------------------------------
inline constexpr int kDropDownEntries = 11;

#pragma pack(push, 1)
struct TDropDownList {
  int16_t column, row;  // character cells of 8 x 16 pixels
  int16_t width;        // in characters
  int16_t selected;     // 1-based
  uint8_t result;       // of the last RunDropDownList
  core::ShortString<20> entries[kDropDownEntries];  // the leading non-empty ones are in use
};
#pragma pack(pop)
static_assert(sizeof(TDropDownList) == 240);

// Column 0, row 0, width 1, selected 1, result 0, all entries empty.
std::unique_ptr<TDropDownList> NewDropDownList();
// Result codes: 1 an entry clicked (now selected); 2 left outside or middle;
// 3 right; 4 Up at the top (open) or Up (closed); 5 Tab, Down at the bottom
// (open), Down or a left/middle click (closed); 6 PgDn; 7 PgUp; 8..15 key
// codes 59..66 (F1..F8); 17 key code 68. An empty list returns at once.
void RunDropDownList(TDropDownList& list, bool open);

// ---- Graphics tool panel -------------------------------------------------------------
// The pop-up pad at the right edge: 0 closed (close button or right click),
// 1..9 the pan pad (16, 8, 9 / 4, 14, 6 / 1, 2, 3), 10 zoom in, 11 zoom
// out, 12 all, 13 normal.
void RunGraphicsToolPanel(int16_t& choice);

// The logo "_QuorvelG.GIF" of the picture archive (97 x 60) in the lower
// right corner of the rectangle, when it fits.
void DrawPanelLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float brightness);

// The screen-button row draws its button 1 pressed while the tool panel is
// open; that row lives above this module and sets the hook at start-up.
// Null: nothing drawn.
using ScreenButtonStateFn = void (*)(int16_t button, bool enabled, bool pressed);
extern ScreenButtonStateFn DrawScreenButtonStateHook;

void ResetButtonsState();

}  // namespace ui
