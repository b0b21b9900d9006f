#pragma once
// The program's own pop-up list: a captioned panel with up to 26 entries
// in one column, each with an optional 16 x 16 picture and its own colours,
// an optional picture and note lines at its left and a close picture in
// its header. The caller fills a TChoiceMenu, runs it modally and reads the
// chosen entry from the record; the record is reused, and keeps the
// corrected (or dragged) position between runs.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/app_shell.hpp"
#include "ui/pictures.hpp"

namespace ui {

inline constexpr int kChoiceEntries = 26;
inline constexpr int kChoiceNoteLines = 11;
inline constexpr uint8_t kChoiceSeparator = 1;  // an entry text of this one character is a line
inline constexpr uint8_t kChoiceNoSplit = 136;  // a leading character that keeps "a:b" in one piece

using TChoiceNoteLines = std::array<std::string, kChoiceNoteLines>;  // each up to 39 characters

constexpr std::array<uint8_t, kChoiceEntries> AllAttributes(uint8_t a) {
  std::array<uint8_t, kChoiceEntries> all{};
  all.fill(a);
  return all;
}

// A TChoiceMenu made with {} is cleared as ClearChoiceMenu leaves it.
// Texts longer than the record's fields hold (title and entries 49, picture
// keys 16, picture name 255, note lines 39 characters) are cut when shown.
struct TChoiceMenu {
  int16_t x = 0, y = 0;  // requested top left; corrected in place
  std::string title;     // empty: no caption bar and no close picture
  std::array<std::string, kChoiceEntries> entries;
  std::array<std::string, kChoiceEntries> pictureKeys;  // bitmap keyword left of each entry
  // Low four bits the text colour code, high four bits the background code.
  std::array<uint8_t, kChoiceEntries> attributes = AllAttributes(1);
  // 1..26 the entry; 0 the close picture, the right button (Esc, "N"), a
  // close request of the window (left pending) or in mode 1 a click
  // outside; -1 a cursor key with cursorKeyClose; -2 a repaint request in
  // modes -1, -2; -3 a click outside in mode -3.
  int16_t selection = -1;
  uint8_t cursorKeyClose = 0;  // Home, Up, PgUp, End, Down, PgDn close the menu
  int16_t options = 1;         // bit 0: dragged by its top 22 pixels
  int16_t panelStyle = 8;      // DrawPanel style 0..12
  std::string pictureName;     // picture file (".JPG", ".GIF", ".BMP", ".VPX") or bitmap keyword
  int16_t pictureWidth = 0, pictureHeight = 0;  // shown when both > 0 and the name is set
  // A red frame over the picture, in the picture's pixels (shown 0: none):
  // marks a part of it, as the wizard marks the number of its current step.
  core::TScreenRect pictureMark{};
  std::span<const TFigureLabel> pictureLabels{};  // words drawn over the picture
  const TChoiceNoteLines* noteLines = nullptr;  // shown below the picture
};

// Where a run puts the menu. Rectangles are screen pixels, corners included.
struct TChoiceMenuLayout {
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // the window
  int16_t count = 1;        // rows shown: up to the last entry with a text
  int16_t cells = 0;        // width of the entry column in character cells
  int16_t sideWidth = 0, sideHeight = 0;  // picture and note area at the left; 0 wide: none
  core::TScreenRect picture{};  // where the picture is drawn (shown 0: no picture)
  bool iconColumn = false;  // some entry has a picture key
  std::array<core::TScreenRect, kChoiceEntries> entryRects{};  // entry i at [i - 1], i <= count
  core::TScreenRect closeRect{};  // the close picture (with a title)
};

// x, y 0; texts empty; attributes 1; selection -1; no cursor-key close;
// options 1; style 8; no picture; no note lines.
void ClearChoiceMenu(TChoiceMenu& menu);
void SetChoiceMenuEnabled(TChoiceMenu& menu, uint8_t attribute);  // all 26 attributes

// Row height 21, mode 0, font code 2, no minimum width.
void RunChoiceMenu(TChoiceMenu& menu);
// Font code 4: the small font; any other: the caption font, measured in the
// label font. Modes: 0 plain; 1 any left click ends; -1 and -2 a repaint
// request ends with -2; -3 a left click outside the entries ends with -3.
void RunChoiceMenuStyled(TChoiceMenu& menu, int16_t rowHeight, int16_t mode, int16_t fontCode, int16_t minWidth);
// The layout a run computes; corrects menu.x, menu.y in place as a run does
// (x at least 0, y at least 16, or 66 beside the side column). A window
// passing the screen's right or bottom edge is moved back in, the record
// keeping the corrected place.
TChoiceMenuLayout LayoutChoiceMenu(TChoiceMenu& menu, int16_t rowHeight, int16_t fontCode, int16_t minWidth);

}  // namespace ui
