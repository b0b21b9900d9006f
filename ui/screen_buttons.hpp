#pragma once
// The row of square picture buttons right of the info area (y 26..51),
// aligned to the right screen edge: layer button, help, parameters, the view
// and marker buttons and, in the full layout, save, print, export, undo and
// redo. Also the one-line hints next to the button under the pointer and
// the layer info popup beside the legend strip. What a click does is the
// graphic-screen loop's business.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/base_drawing.hpp"
#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Screen buttons 0..7: 0 layer, 1 graphics tool panel, 2 normal view,
// 3 zoom out, 4 zoom in, 5 start-point marking, 6 mark search, 7 tool track.
// The flag byte says "drawn by the row and still to be released".
inline constexpr int kScreenButtonCount = 8;
extern std::array<TButtonRect, kScreenButtonCount> ScreenButtons;

// The named picture buttons; their flag byte means "shown". A hidden one
// keeps a rectangle at x ScreenMaxX.
enum class NamedButton : uint8_t {
  GrafikNeu, GrafikAlles, HandVersch, GrafikAusw, GrafikHintG, KHilfe1, Parameter, UnDo, ReDo, Speiche,
  ExportFr, Printer16, Count
};
inline constexpr int kNamedButtonCount = int(NamedButton::Count);
extern std::array<TButtonRect, kNamedButtonCount> NamedButtons;
TButtonRect& NamedButtonRect(NamedButton b);
std::string_view NamedButtonKeyword(NamedButton b);  // "GRAFIKNEU", "KHilfe1", ...

extern TScreenWindow ButtonHintWindow;  // shared by the button hint and the layer popup
// HoverHintItem (ui/view_input.hpp) holds the hint item shown (1..22), -1 none.

// Column n of the row; a button at column n covers x X(n)..X(n) + 25.
inline int16_t ButtonColumnX(int n) { return int16_t(core::ScreenMaxX - 25 * n); }

void LayoutScreenButtons();
void SetScreenButton(int16_t x1, int16_t x2, int16_t button, bool enabled);
void SetNamedButton(int16_t x, bool shown, std::string_view keyword, TButtonRect& record);
void FillButtonGap(int16_t x1, int16_t x2);
void ClearButtonRecord(TButtonRect& record);
void DrawScreenButtonState(int16_t button, bool enabled, bool pressed);
void DrawLayerButton(int16_t layer, bool pressed);
void DrawF2Mark(int16_t x);
void ReleaseScreenButtons();
bool PointerOnLayerKindPicture();

// The hint text of an item (1..22) and its rectangle; false for no item.
bool ButtonHintItemRect(int16_t item, TButtonRect& rect);
int16_t ButtonHintItemAt(int16_t x, int16_t y);  // 0 for none
void UpdateButtonHints(bool helpMode);
void CloseButtonHint();
void ShowLayerInfoPopup(int16_t& popupLayer);
void CloseLayerInfoPopup(int16_t& popupLayer);

// Points the lower modules' hooks at this row.
void InstallScreenButtonHooks();

void ResetScreenButtonsState();

}  // namespace ui
