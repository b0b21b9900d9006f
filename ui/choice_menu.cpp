/*
 * Lays out and runs the modal pop-up choice menu. Layout turns a TChoiceMenu record into a
 * TChoiceMenuLayout: it measures the entry texts and the picture-and-note area, clamps the
 * requested position, moves the window back inside the screen and computes every entry rectangle.
 * RunChoiceMenuStyled bundles record, layout, shown texts and window into a MenuRun, opens the
 * window, draws it and calls MenuPass until it returns true. Each pass writes its outcome into
 * menu.selection. Colours come from each entry's attribute byte: the low four bits pick the text
 * colour and the high four bits the background, each mapped by a table that also depends on the
 * panel style.
 */
#include "ui/choice_menu.hpp"

#include <algorithm>
#include <string_view>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "ui/buttons.hpp"
#include "ui/own_windows.hpp"
#include "ui/pictures.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/work_report.hpp"

namespace ui {

namespace {

// The lengths of the record's short strings.
constexpr size_t kTextMax = 49, kKeyMax = 16, kNoteMax = 39, kNameMax = 255;
// Colour numbers handed to SetDrawColor and SetFillStyle; kPaleFixed is used only for panel style
// 5, in both the text and the background table.
constexpr int16_t kBlack = 274, kLightGrey = 260, kPaleFixed = 509, kSeparatorColor = 7;
constexpr int16_t kSmallFontCode = 4;
constexpr int16_t kTitleBand = 24;   // a title moves the rows this far down
constexpr int16_t kDragStrip = 1;    // options bit: dragged by the caption strip
constexpr int16_t kSolidFill = 1;
constexpr int16_t kAlignLeft = 0, kAlignRight = 2, kAlignTop = 2;
// The cursor mode set for the whole run; RunChoiceMenuStyled restores the mode it found once the
// loop ends.
constexpr uint8_t kArrowCursorFlagged = 132;
constexpr uint32_t kMarkRgb = 0xD01010;  // the picture mark's red
// Values of MouseButtonState compared as a whole in MenuPass, so two buttons held together match
// none of its cases and neither select nor track hover.
constexpr uint8_t kMiddle = 1, kLeft = 2, kRight = 4;

// A colour of the attribute table: a colour number or an RGB value.
struct MenuColor {
  // Exactly one of number and rgb is meaningful, chosen by isRgb; UseColor and FillWith branch on
  // it.
  bool isRgb;
  int16_t number;
  uint32_t rgb;
};
constexpr MenuColor Number(int16_t n) { return {false, n, 0}; }
constexpr MenuColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {true, 0, platform::Rgb(r, g, b)}; }

// Maps the low four bits of an attribute. Code 0 and codes 9..15 fall to the default, the pale
// colour in style 5 and light grey otherwise; attribute 0x21 gives code 1, black text.
MenuColor TextColorOf(uint8_t code, int16_t style) {
  switch (code) {
    case 1: return Number(kBlack);
    case 2: return Number(1);
    case 3: return Number(7);
    case 4: return Number(12);
    case 5: return Number(13);
    case 6: return Number(3);
    case 7: return Number(8);
    case 8: return Rgb(100, 100, 180);
    default: return Number(style == 5 ? kPaleFixed : kLightGrey);
  }
}

// Maps the high four bits of an attribute. Codes 0 and 1 are the same colour, and codes 9..15 get
// the grey that codes 0 and 1 get outside style 5; attribute 0x21 gives code 2, colour number 27.
MenuColor BackColorOf(uint8_t code, int16_t style) {
  switch (code) {
    case 0:
    case 1: return style == 5 ? Number(kPaleFixed) : Rgb(192, 192, 200);
    case 2: return Number(27);
    case 3: return Number(28);
    case 4: return Number(3);
    case 5: return Number(12);
    case 6: return Rgb(210, 210, 255);
    case 7: return Rgb(220, 230, 238);
    case 8: return Rgb(235, 235, 235);
    default: return Rgb(192, 192, 200);
  }
}

void UseColor(const MenuColor& c) {
  if (c.isRgb) core::SetDrawColorRGB(c.rgb);
  else core::SetDrawColor(c.number);
}

// An RGB colour is filled directly by FillBar; a colour number first sets a solid fill style,
// which stays set for later fills.
void FillWith(const MenuColor& c, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (c.isRgb) {
    core::FillBar(x1, y1, x2, y2, c.rgb);
  } else {
    core::SetFillStyle(kSolidFill, c.number);
    core::DrawFilledRect(x1, y1, x2, y2);
  }
}

// The record keeps its full strings; cutting happens only when a text is measured or drawn.
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Font code 4 measures in the small font; every other code measures in the label font while
// WriteText draws in the caption font.
int16_t MeasureText(int16_t fontCode, std::string_view s) {
  return fontCode == kSmallFontCode ? core::SmallTextWidth(s) : core::LabelTextWidth(s);
}

void WriteText(int16_t fontCode, int16_t x, int16_t y, std::string_view s) {
  if (fontCode == kSmallFontCode) core::DrawSmallText(x, y, s);
  else core::DrawCaptionText(x, y, s);
}

// A picture needs a positive width, a positive height and a name; missing any one of them hides it
// and its mark and labels.
bool PictureShown(const TChoiceMenu& m) {
  return m.pictureWidth > 0 && m.pictureHeight > 0 && !m.pictureName.empty();
}

// Corners are included, matching the layout's rectangles.
bool Inside(const core::TScreenRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The texts as shown: cut to the record's length, rows up to the last
// entry with a text, their trailing blanks removed.
int16_t ShownTexts(const TChoiceMenu& menu, std::array<std::string, kChoiceEntries>& texts) {
  // Count starts at 1, so a menu with no texts still shows one row. Counting happens before
  // trimming, so an entry of only blanks still extends the rows shown, and is then drawn empty.
  int16_t count = 1;
  for (int i = 0; i < kChoiceEntries; ++i) {
    texts[size_t(i)] = Cut(menu.entries[size_t(i)], kTextMax);
    if (!texts[size_t(i)].empty()) count = int16_t(i + 1);
  }
  for (int i = 0; i < count; ++i) TrimTrailingBlanks(texts[size_t(i)]);
  return count;
}

// Width of the entry column in cells, from the widest text.
int16_t EntryCells(const TChoiceMenu& menu, const std::array<std::string, kChoiceEntries>& texts, bool icons,
                   int16_t fontCode) {
  // The title width plus 24 is the floor; entries add 22 when some entry has a picture key. The
  // result is w/8 rounded up plus one cell: w = 100 gives 14 cells, w = 96 gives 13.
  int w = MeasureText(fontCode, Cut(menu.title, kTextMax)) + 24;
  for (const std::string& t : texts) w = std::max(w, MeasureText(fontCode, t) + (icons ? 22 : 0));
  return int16_t(w % 8 != 0 ? w / 8 + 2 : w / 8 + 1);
}

// The picture and note area at the left: width and height, 0 wide for none.
void SideArea(const TChoiceMenu& menu, int16_t fontCode, int16_t& width, int16_t& height) {
  // The height always gets 8, so it is at least 8 even with no picture and no notes; the width
  // stays 0 then, which marks the area as absent.
  int w = 0, h = 0;
  if (PictureShown(menu)) {
    w = menu.pictureWidth + 4;
    h = menu.pictureHeight + 4;
  }
  h += 8;
  // Each non-empty note line adds 16 pixels of height and may widen the area. Empty lines add
  // nothing, although DrawSideArea still steps 16 pixels for every line index.
  if (menu.noteLines != nullptr)
    for (const std::string& line : *menu.noteLines) {
      if (line.empty()) continue;
      h += 16;
      w = std::max(w, MeasureText(fontCode, Cut(line, kNoteMax)) + 12);
    }
  // The 8-pixel margin is added only when the area shows something, so an empty area keeps width
  // 0.
  if (w > 0) w += 8;
  width = int16_t(w);
  height = int16_t(h);
}

TChoiceMenuLayout Layout(TChoiceMenu& menu, int16_t rowHeight, int16_t fontCode, int16_t minWidth,
                         std::array<std::string, kChoiceEntries>& texts) {
  TChoiceMenuLayout l;
  l.count = ShownTexts(menu, texts);
  l.iconColumn = std::any_of(menu.pictureKeys.begin(), menu.pictureKeys.end(),
                             [](const std::string& k) { return !k.empty(); });
  l.cells = EntryCells(menu, texts, l.iconColumn, fontCode);
  SideArea(menu, fontCode, l.sideWidth, l.sideHeight);
  // The corrected position is written back into the record, so later runs start from it.
  menu.x = std::max<int16_t>(menu.x, 0);
  // Example: x = 0 with SideColumnLeft far to the right raises any y below 16 to 16; an x whose x
  // + 10 reaches SideColumnLeft raises y to at least 66.
  menu.y = std::max<int16_t>(menu.y, menu.x + 10 >= core::SideColumnLeft ? 66 : 16);
  int width = (l.cells + 2) * 8 + l.sideWidth;
  // A minimum width recomputes the cell count from the space left beside the side area. Integer
  // division can land below the minimum: minWidth 300 with no side area gives 35 cells and a width
  // of 296.
  if (width < minWidth) {
    l.cells = int16_t((minWidth - l.sideWidth) / 8 - 2);
    width = (l.cells + 2) * 8 + l.sideWidth;
  }
  const bool titled = !menu.title.empty();
  const int height = std::max<int>(l.count * rowHeight + 8, l.sideHeight);
  int left = menu.x, top = menu.y, right = left + width, bottom = top + height + (titled ? kTitleBand : 0);
  // The right edge is pulled back to one pixel inside ScreenMaxX by shifting the whole window
  // left; the bottom edge is handled the same way against ScreenMaxY.
  if (right > core::ScreenMaxX - 1) {
    left -= right - (core::ScreenMaxX - 1);
    right = core::ScreenMaxX - 1;
  }
  if (bottom > core::ScreenMaxY) {
    top -= bottom - core::ScreenMaxY;
    bottom = core::ScreenMaxY;
  }
  l.left = int16_t(left), l.top = int16_t(top), l.right = int16_t(right), l.bottom = int16_t(bottom);
  // The entry column is anchored to the right edge, 5 pixels in, leaving room for the side area at
  // the left. Each row starts at top + 4, plus the title band when there is a title.
  const int16_t ex1 = int16_t(right - 5 - 8 * (l.cells + 1)), ex2 = int16_t(right - 5);
  for (int i = 0; i < l.count; ++i) {
    const int16_t ey = int16_t(top + 4 + i * rowHeight + (titled ? kTitleBand : 0));
    l.entryRects[size_t(i)] = {1, ex1, ey, ex2, int16_t(ey + rowHeight)};
  }
  // The close picture's box sits in the top right corner, inside the title band; HitTest uses it
  // only when there is a title.
  l.closeRect = {1, int16_t(right - 26), int16_t(top + 4), int16_t(right - 3), int16_t(top + 26)};
  if (PictureShown(menu)) {
    // The picture sits 6 pixels in from the left and 6 pixels below the top, or 30 pixels below
    // the top with a title.
    const int16_t px = int16_t(left + 6), py = int16_t(top + (titled ? 30 : 6));
    l.picture = {1, px, py, int16_t(px + menu.pictureWidth), int16_t(py + menu.pictureHeight)};
  }
  return l;
}

// ---- One run ---------------------------------------------------------------------

struct MenuRun {
  // The caller's record itself, so selection and dragged positions land in it directly.
  TChoiceMenu& menu;
  int16_t mode, fontCode;
  TChoiceMenuLayout layout;
  std::array<std::string, kChoiceEntries> texts;
  TScreenWindow window;
  int hover = 0;  // entry framed under the pointer; 0 none
};

// Where the side area's text column starts: 8 pixels below the top, or 32 with a title band.
int16_t TextTop(const MenuRun& r) { return int16_t(r.layout.top + (r.menu.title.empty() ? 8 : 32)); }

// A picture file scaled into the rectangle, an 8-bit ".VPX" picture file, or
// else a bitmap keyword.
void DrawSidePicture(const TChoiceMenu& m, int16_t x, int16_t y) {
  const std::string name = Cut(m.pictureName, kNameMax);
  // Only the last four characters count, upper-cased for ASCII letters; a name shorter than four
  // characters is drawn as a bitmap keyword.
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : ext) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  if (ext == ".JPG" || ext == ".GIF" || ext == ".BMP") {
    // The thumbnail stops at a repaint request; this one is drawn whole.
    const uint8_t kept = core::RepaintFlag;
    core::RepaintFlag = 0;
    const core::TScreenRect box{1, x, y, int16_t(x + m.pictureWidth), int16_t(y + m.pictureHeight)};
    DrawPictureThumbnail(name, box, 0);
    // Puts back the flag saved before the draw, so a repaint request pending before it still
    // reaches MenuPass.
    core::RepaintFlag = kept;
  } else if (ext == ".VPX") {
    DrawIndexedBmpFile(name, -1, x, 1.0f, y, m.pictureWidth, m.pictureHeight);
  } else {
    // Any other extension, or none, is taken as a bitmap resource keyword.
    core::DrawBitmapResource(x, y, m.pictureWidth, m.pictureHeight, name, platform::kSrcCopy);
  }
}

// Two pixels of red frame inside the mark's rectangle of the picture.
void DrawPictureMark(const core::TScreenRect& mark, const core::TScreenRect& picture) {
  // The mark is given in picture pixels and offset by the picture's screen corner. The two passes
  // draw nested outlines, the second one pixel further in.
  if (mark.shown == 0) return;
  core::SetCopyMode();
  core::SetDrawColorRGB(kMarkRgb);
  for (int16_t d = 0; d < 2; ++d)
    core::DrawRectOutline(int16_t(picture.left + mark.left + d), int16_t(picture.top + mark.top + d),
                          int16_t(picture.left + mark.right - d), int16_t(picture.top + mark.bottom - d));
}

void DrawPictureLabels(std::span<const TFigureLabel> labels, const core::TScreenRect& picture) {
  // Each label is placed relative to the picture's top left corner and drawn in its own RGB
  // colour.
  core::SetTextAlignment(kAlignLeft, kAlignTop);
  for (const TFigureLabel& f : labels) {
    core::SetDrawColorRGB(f.rgb);
    DrawFigureLabel(int16_t(picture.left + f.x), int16_t(picture.top + f.y), f.text);
  }
}

// "Label:value" shows the label at the left and the value at the right edge;
// a leading character 136 keeps the text whole (and is not shown).
void DrawEntryText(const MenuRun& r, const std::string& t, int16_t x, int16_t y) {
  // The marker character is dropped before drawing, and a colon after it stays inline.
  if (!t.empty() && uint8_t(t[0]) == kChoiceNoSplit) {
    WriteText(r.fontCode, x, y, std::string_view(t).substr(1));
    return;
  }
  // Only the first colon splits. "Size:12" draws "Size:" at x and "12" right-aligned to 10 pixels
  // inside the window's right edge; alignment then goes back to left and top, which the other text
  // draws assume.
  const size_t colon = t.find(':');
  if (colon == std::string::npos) {
    WriteText(r.fontCode, x, y, t);
    return;
  }
  WriteText(r.fontCode, x, y, std::string_view(t).substr(0, colon + 1));
  core::SetTextAlignment(kAlignRight, kAlignTop);
  WriteText(r.fontCode, int16_t(r.layout.right - 10), y, std::string_view(t).substr(colon + 1));
  core::SetTextAlignment(kAlignLeft, kAlignTop);
}

void DrawEntry(const MenuRun& r, int i) {
  // i is 1-based; entry i uses slot i - 1 of every array.
  const core::TScreenRect& e = r.layout.entryRects[size_t(i - 1)];
  const uint8_t a = r.menu.attributes[size_t(i - 1)];
  const int16_t style = r.menu.panelStyle;
  // The background fill stays one pixel inside the rectangle, so the outline remains free for the
  // hover frame.
  FillWith(BackColorOf(uint8_t(a >> 4), style), int16_t(e.left + 1), int16_t(e.top + 1), int16_t(e.right - 1),
           int16_t(e.bottom - 1));
  const int16_t mid = int16_t((e.top + e.bottom) / 2);
  const std::string key = Cut(r.menu.pictureKeys[size_t(i - 1)], kKeyMax);
  // The 16 x 16 icon is centred on the row; the icon column and the separator check are
  // independent of each other.
  if (!key.empty()) core::DrawBitmapResource(int16_t(e.left + 6), int16_t(mid - 8), 16, 16, key, platform::kSrcCopy);
  const std::string& t = r.texts[size_t(i - 1)];
  // A separator keeps its background and icon, but its text is replaced by a horizontal line.
  if (t.size() == 1 && uint8_t(t[0]) == kChoiceSeparator) {
    core::SetDrawColor(kSeparatorColor);
    core::DrawLine(int16_t(e.left + 1), mid, e.right, mid);
    return;
  }
  UseColor(TextColorOf(uint8_t(a & 0x0F), style));
  // Text moves right by 24 pixels when any entry has an icon, so all texts line up.
  DrawEntryText(r, t, int16_t(e.left + 6 + (r.layout.iconColumn ? 24 : 0)), int16_t(mid - 4));
}

void DrawSideArea(const MenuRun& r) {
  const TChoiceMenuLayout& l = r.layout;
  const int16_t textTop = TextTop(r);
  core::SetCopyMode();
  // An etched line separates the side area from the entries.
  if (l.sideWidth > 0) DrawEtchedVLine(int16_t(l.left + l.sideWidth - 2), int16_t(textTop - 4), int16_t(l.bottom - 4));
  const bool picture = l.picture.shown != 0;
  if (picture) {
    DrawSidePicture(r.menu, l.picture.left, l.picture.top);
    DrawPictureMark(r.menu.pictureMark, l.picture);
    DrawPictureLabels(r.menu.pictureLabels, l.picture);
  }
  if (r.menu.noteLines == nullptr) return;
  core::SetDrawColor(kBlack);
  // Notes start below the picture when one is shown. All eleven lines are drawn at 16-pixel steps,
  // and empty ones leave a gap.
  const int16_t y0 = int16_t(textTop + 2 + (picture ? r.menu.pictureHeight : 0));
  for (int i = 0; i < kChoiceNoteLines; ++i)
    WriteText(r.fontCode, int16_t(l.left + 12), int16_t(y0 + 16 * i), Cut((*r.menu.noteLines)[size_t(i)], kNoteMax));
}

void DrawMenu(MenuRun& r) {
  const TChoiceMenuLayout& l = r.layout;
  // Full repaint of the panel, side area, close picture and every shown entry.
  DrawPanel(l.left, l.top, l.right, l.bottom, Cut(r.menu.title, kTextMax), r.menu.panelStyle);
  DrawSideArea(r);
  if (!r.menu.title.empty()) {
    DrawTextButton("", l.closeRect, kButtonFace, kBlack, false);
    core::DrawBitmapResource(int16_t(l.closeRect.left + 3), int16_t(l.closeRect.top + 2), 16, 16, "Abbruch",
                             platform::kSrcCopy);
  }
  for (int i = 1; i <= l.count; ++i) DrawEntry(r, i);
  // Entries are redrawn without a frame, so TrackHover must start from no hovered entry.
  r.hover = 0;
  // Clearing the request here keeps MenuPass from redrawing again on the next pass.
  core::RepaintFlag = 0;
}

// ---- Hover and hits --------------------------------------------------------------

int EntryUnderPointer(const MenuRun& r) {
  // Adjacent rows share their border line, since each row's bottom is the next row's top; the loop
  // returns the upper entry for that line.
  for (int i = 1; i <= r.layout.count; ++i)
    if (Inside(r.layout.entryRects[size_t(i - 1)], core::MouseX, core::MouseY)) return i;
  return 0;
}

// Framed like a raised button: black along the bottom and right, white along the top and left.
void DrawHoverFrame(const core::TScreenRect& e) {
  // Drawn on the entry's outline, which DrawEntry's fill never covers.
  core::SetCopyMode();
  core::SetDrawColor(kBlack);
  core::ScreenMoveTo(e.left, e.bottom);
  core::ScreenLineTo(e.right, e.bottom);
  core::ScreenLineTo(e.right, e.top);
  core::SetDrawColorRGB(platform::Rgb(255, 255, 255));
  core::ScreenMoveTo(int16_t(e.right - 2), e.top);
  core::ScreenLineTo(e.left, e.top);
  core::ScreenLineTo(e.left, int16_t(e.bottom - 1));
}

// Paints the outline back in the entry's background colour, then redraws the entry.
void ClearHoverFrame(const MenuRun& r, int i) {
  const core::TScreenRect& e = r.layout.entryRects[size_t(i - 1)];
  core::SetCopyMode();
  UseColor(BackColorOf(uint8_t(r.menu.attributes[size_t(i - 1)] >> 4), r.menu.panelStyle));
  core::DrawRectOutline(e.left, e.top, e.right, e.bottom);
  DrawEntry(r, i);
}

// Work happens only when the hovered entry changes, and the crosshair is hidden before the frames
// are drawn over it.
void TrackHover(MenuRun& r) {
  const int h = EntryUnderPointer(r);
  if (h == r.hover) return;
  core::HideCrosshair();
  if (r.hover != 0) ClearHoverFrame(r, r.hover);
  if (h != 0) DrawHoverFrame(r.layout.entryRects[size_t(h - 1)]);
  r.hover = h;
}

// The close picture (0, with a title) or the entry (1..count) under the pointer; -1 none.
int HitTest(const MenuRun& r) {
  // The close picture is tested before the entries and reports 0, the same result as the right
  // button.
  if (!r.menu.title.empty() && Inside(r.layout.closeRect, core::MouseX, core::MouseY)) return 0;
  const int i = EntryUnderPointer(r);
  return i != 0 ? i : -1;
}

void ShiftRect(core::TScreenRect& b, int dx, int dy) {
  b.left = int16_t(b.left + dx), b.right = int16_t(b.right + dx);
  b.top = int16_t(b.top + dy), b.bottom = int16_t(b.bottom + dy);
}

// Only the window and the rectangles HitTest and hover use are shifted. The new corner is written
// back into the record, so the next run opens where the menu was dropped.
void DragMenu(MenuRun& r) {
  const int16_t left0 = r.window.left, top0 = r.window.top;
  DragWindow(r.window);
  const int dx = r.window.left - left0, dy = r.window.top - top0;
  if (dx == 0 && dy == 0) return;
  TChoiceMenuLayout& l = r.layout;
  l.left = r.window.left, l.top = r.window.top, l.right = r.window.right, l.bottom = r.window.bottom;
  for (core::TScreenRect& e : l.entryRects) ShiftRect(e, dx, dy);
  ShiftRect(l.closeRect, dx, dy);
  r.menu.x = l.left;
  r.menu.y = l.top;
}

// The scan codes of the six keys the header lists for cursorKeyClose.
bool IsCursorKey(uint8_t key) { return (key >= 71 && key <= 73) || (key >= 79 && key <= 81); }

// One poll of the running menu; true when it ends.
bool MenuPass(MenuRun& r) {
  // Later checks overwrite earlier ones. A cursor key overrides a click in the same pass, and in
  // modes -1 and -2 a repaint request overrides both with -2.
  PollScreenInput();
  TChoiceMenu& m = r.menu;
  const uint8_t buttons = core::MouseButtonState;
  bool end = false, hit = false;
  // A left or middle click on the close picture or an entry ends the menu. A left click elsewhere
  // drags the menu only when option bit 0 is set.
  if (buttons == kLeft || buttons == kMiddle) {
    const int h = HitTest(r);
    if (h >= 0) {
      m.selection = int16_t(h);
      end = hit = true;
    } else if (buttons == kLeft && (m.options & kDragStrip) != 0) {
      DragMenu(r);
    }
  } else if (buttons == kRight) {
    m.selection = 0;
    end = true;
  } else if (buttons == 0) {
    TrackHover(r);
  }
  // A close request of the window ends the menu like the right button and
  // stays pending, so that the loop outside asks the exit question.
  if (core::CloseRequested) {
    m.selection = 0;
    end = true;
  }
  if (m.cursorKeyClose != 0 && IsCursorKey(LastKeyCode)) {
    m.selection = -1;
    end = true;
  }
  // Outside modes -1 and -2, a repaint request redraws and keeps the menu open, even when this
  // pass already wrote a selection.
  if (core::RepaintFlag != 0) {
    if (r.mode == -1 || r.mode == -2) {
      m.selection = -2;
      end = true;
    } else {
      DrawMenu(r);
      end = false;
    }
  }
  if (r.mode == -3 && buttons == kLeft && !hit) {
    m.selection = -3;
    end = true;
  }
  // In mode 1 any left click ends the menu. A miss keeps the 0 that RunChoiceMenuStyled set,
  // unless an earlier check in the pass wrote another value.
  if (r.mode == 1 && buttons == kLeft) end = true;
  // Modes 0 and -1 wait for the release when they end; the others after
  // every pass in which a button was down, so that a held button acts once.
  // (Waiting after every pass would pump the next click's press inside the
  // wait and swallow it.)
  if (r.mode == 0 || r.mode == -1) {
    if (end) WaitMouseRelease();
  } else if (buttons != 0) {
    WaitMouseRelease();
  }
  return end;
}

}  // namespace

// Assigns a value-initialised record, giving the defaults the header lists.
void ClearChoiceMenu(TChoiceMenu& menu) { menu = TChoiceMenu{}; }

// Sets the same attribute byte on all 26 entries, shown or not.
void SetChoiceMenuEnabled(TChoiceMenu& menu, uint8_t attribute) { menu.attributes.fill(attribute); }

void RunChoiceMenu(TChoiceMenu& menu) { RunChoiceMenuStyled(menu, 21, 0, 2, 0); }

// Computes the layout without running the menu. It corrects the record's position just as a run
// does, and discards the shown texts.
TChoiceMenuLayout LayoutChoiceMenu(TChoiceMenu& menu, int16_t rowHeight, int16_t fontCode, int16_t minWidth) {
  std::array<std::string, kChoiceEntries> texts;
  return Layout(menu, rowHeight, fontCode, minWidth, texts);
}

void RunChoiceMenuStyled(TChoiceMenu& menu, int16_t rowHeight, int16_t mode, int16_t fontCode, int16_t minWidth) {
  ReportWorkEnd();  // the work chosen from the last menu has ended
  // The layout and texts are filled in by Layout on the next line; hover starts at none.
  MenuRun r{menu, mode, fontCode, {}, {}, {}, 0};
  r.layout = Layout(menu, rowHeight, fontCode, minWidth, r.texts);
  core::HideCrosshair();
  const uint8_t savedCursor = core::CursorMode;
  // The cursor mode in force before the run is saved so it can be restored afterwards.
  core::CursorMode = kArrowCursorFlagged;
  r.window.left = r.layout.left, r.window.top = r.layout.top;
  r.window.right = r.layout.right, r.window.bottom = r.layout.bottom;
  // The saved lines cover the whole window, its title band included.
  r.window.lines = int16_t((r.layout.bottom - r.layout.top) / 16 + 1);
  OpenWindow(r.window);
  DrawMenu(r);
  // Waits for the click that opened the menu to be released, so it cannot select an entry.
  WaitMouseRelease();
  // Reset before the loop so that exits which write no selection, such as a mode 1 miss, report 0.
  menu.selection = 0;
  while (!MenuPass(r)) {
  }
  core::HideCrosshair();
  // Restores the saved cursor mode before the window closes and its saved background returns.
  core::CursorMode = savedCursor;
  CloseWindow(r.window);
}

}  // namespace ui
