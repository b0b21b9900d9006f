/*
 * Draws the program's buttons and runs two small modal loops on top of them. A button is a filled
 * face with a raised or sunken frame, an optional 16 x 16 picture and a centred caption; a caption
 * whose first byte is 1 to 16 is replaced by a standard picture from a table. Scroll bars get four
 * square buttons painted from two 16 x 16 patterns, mirrored as needed. The drop-down list and the
 * graphics tool panel poll input until a choice is made, reading the mouse and key globals that
 * PollScreenInput leaves, and they set and restore the cursor mode.
 */
#include "ui/buttons.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "ui/own_windows.hpp"
#include "ui/pictures.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Null until the program sets it; the tool panel calls it to show screen button 1 pressed while
// the panel is open and released afterwards, and ResetButtonsState clears it.
ScreenButtonStateFn DrawScreenButtonStateHook = nullptr;

namespace {

constexpr uint32_t kFaceRgb = platform::Rgb(192, 192, 200);
constexpr uint32_t kSilverRgb = platform::Rgb(192, 192, 192);
constexpr int16_t kBlack = 274, kWhite = 261;
constexpr int16_t kSolidFill = 1;
constexpr int16_t kAlignLeft = 0, kAlignCentre = 1, kAlignTop = 2;
constexpr int16_t kIconSize = 16;
constexpr int16_t kF2MarkY = 43;  // the screen-button row's height
constexpr uint8_t kArrowCursor = 4, kArrowCursorFlagged = 132;

// Mouse button states of the polls.
constexpr uint8_t kMiddle = 1, kLeft = 2, kRight = 4;

// Key codes as the polls leave them; the typed characters with the same
// codes act alike.
constexpr uint8_t kKeyTab = 9, kKeyF1 = 59, kKeyF8 = 66, kKeyF10Scan = 68, kKeyUp = 72, kKeyPgUp = 73,
                  kKeyDown = 80, kKeyPgDn = 81;

// The standard pictures of captions 1..16: where the picture goes and when
// the button carries the F2 mark. Entry 5 has none: the character is the caption.
enum class F2Rule : uint8_t { Never, Always, UnlessWorkMode5, OnlyWorkMode1 };
struct StandardPicture {
  const char* keyword;
  bool centred;
  F2Rule f2;
};
// Indexed by a caption's first byte. Entry 0 is never read, since DrawButton only looks at 1 to
// 16; entries 7 and 16 share a picture but only 7 shows the F2 mark.
constexpr StandardPicture kStandardPictures[17] = {
    {nullptr, false, F2Rule::Never},           {"MarkAbLi", true, F2Rule::Never},
    {"MarkAb", true, F2Rule::Never},           {"MarkAbRe", true, F2Rule::Never},
    {"MarkLinks", true, F2Rule::Never},        {nullptr, false, F2Rule::Never},
    {"MarkRechts", true, F2Rule::Never},       {"MarkSuch", true, F2Rule::Always},
    {"MarkHoch", true, F2Rule::Never},         {"MarkHochR", true, F2Rule::Never},
    {"MarkStPkt", true, F2Rule::Never},        {"GrafikZoomP", false, F2Rule::UnlessWorkMode5},
    {"GrafikZoomM", false, F2Rule::UnlessWorkMode5}, {"GrafikNorm", false, F2Rule::OnlyWorkMode1},
    {"GrafikNeu", false, F2Rule::Never},       {"FRSpur", false, F2Rule::Always},
    {"MarkSuch", true, F2Rule::Never},
};

// Never falls to the default and shows no mark; the work-mode rules read core::WorkMode when the
// button is drawn, so a redraw after a mode change can add or drop the mark.
bool F2MarkShown(F2Rule rule) {
  switch (rule) {
    case F2Rule::Always: return true;
    case F2Rule::UnlessWorkMode5: return core::WorkMode != 5;
    case F2Rule::OnlyWorkMode1: return core::WorkMode == 1;
    default: return false;
  }
}

// The mark that tells a button also answers the middle button; it sits at
// the fixed height of the screen-button row.
void DrawF2Mark(int16_t x) { core::DrawBitmapResource(int16_t(x + 3), kF2MarkY, 5, 5, "MarkF2", platform::kSrcCopy); }

void DrawIcon(int16_t x, int16_t y, std::string_view keyword) {
  core::DrawBitmapResource(x, y, kIconSize, kIconSize, keyword, platform::kSrcCopy);
}

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool pressed) {
  core::SetCopyMode();
  if (pressed) DrawSunkenFrame(x1, y1, x2, y2);
  else DrawRaisedFrame(x1, y1, x2, y2);
}

// Face and frame one pixel inside the record's right and bottom; false (and
// nothing drawn) for an empty rectangle. x2, y2 come back as drawn.
bool DrawFace(const TButtonRect& b, int16_t fill, bool pressed, int16_t& x2, int16_t& y2) {
  if (b.right <= b.left || b.bottom <= b.top) return false;
  x2 = int16_t(b.right - 1);
  y2 = int16_t(b.bottom - 1);
  // kButtonFace is a marker that fills with the fixed face colour; any other value is taken as a
  // colour number for a solid fill style.
  if (fill == kButtonFace) {
    core::FillBar(b.left, b.top, x2, y2, kFaceRgb);
  } else {
    core::SetFillStyle(kSolidFill, fill);
    core::DrawFilledRect(b.left, b.top, x2, y2);
  }
  DrawFrame(b.left, b.top, x2, y2, pressed);
  return true;
}

// ---- Arrow patterns ----------------------------------------------------------

using PatternRows = std::array<uint16_t, 16>;  // bit 15 leftmost, 1 = black

// Row r, column c takes bit 15 - c of rows[r]: a set bit becomes 0 (black), a clear one 15. For
// row 0x0180 only columns 7 and 8 are 0. Both patterns below are built at compile time.
constexpr TArrowPattern PatternOf(const PatternRows& rows) {
  TArrowPattern p{};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) p[size_t(r * 16 + c)] = (rows[size_t(r)] >> (15 - c) & 1) ? 0 : 15;
  return p;
}

// As stored the stem is at the top and the tip, two pixels wide, in the last row;
// DrawScrollBarButtons flips it for the upper button.
constexpr TArrowPattern kArrow = PatternOf({0x03C0, 0x03C0, 0x03C0, 0x63C6, 0x73CE, 0x3BDC, 0x3FFC,
                                                       0x1FF8, 0x1FF8, 0x0FF0, 0x0FF0, 0x07E0, 0x07E0, 0x03C0,
                                                       0x03C0, 0x0180});
constexpr TArrowPattern kDoubleArrow = PatternOf({0x0000, 0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1E78,
                                                             0x3C3C, 0x799E, 0xF3CF, 0xE7E7, 0x0FF0, 0x1FF8,
                                                             0x3FFC, 0x7FFE, 0xFFFF, 0x0000});

// ---- Drop-down list ------------------------------------------------------------

int CountEntriesInUse(const TDropDownList& list) {
  // Counting stops at the first entry of length 0, so entries after a gap are neither drawn nor
  // chosen.
  int n = 0;
  while (n < kDropDownEntries && list.entries[n].length != 0) ++n;
  return n;
}

// The entries cut to the list's width; the record keeps the cut texts.
void CutEntriesToWidth(TDropDownList& list, int n) {
  // A negative width counts as 0 and empties every entry; with width 10 an entry of 14 characters
  // keeps its first 10.
  const int width = std::max<int>(list.width, 0);
  for (int j = 0; j < n; ++j)
    if (list.entries[j].length > width) list.entries[j].length = uint8_t(width);
}

std::string EntryText(const TDropDownList& list, int j) {  // j 1-based; empty outside 1..11
  if (j < 1 || j > kDropDownEntries) return {};
  return list.entries[j - 1].Get();
}

void DrawListEntry(const TDropDownList& list, int j, bool inverted) {
  // Entry j goes j grid rows below the list's row, the row where the closed list shows its
  // selected text.
  GridText(list.column, int16_t(list.row + j), EntryText(list, j), kWhite, kBlack, inverted);
}

// The result of the keys common to both list modes; 0 when none applies.
uint8_t KeyResult(uint8_t key) {
  // Tab gives 5, PgDn 6, PgUp 7, F1 to F8 give 8 to 15 (F3, code 61, gives 10), and F10 gives 17.
  if (key == kKeyTab) return 5;
  if (key == kKeyPgDn) return 6;
  if (key == kKeyPgUp) return 7;
  if (key >= kKeyF1 && key <= kKeyF8) return uint8_t(8 + key - kKeyF1);
  if (key == kKeyF10Scan) return 17;
  return 0;
}

// The first entry whose cell band holds the pointer, borders included; 0 none.
int EntryUnderPointer(const TDropDownList& list, int n) {
  // Cells are 8 pixels wide and 16 high; neighbouring bands share a border row, and since the loop
  // runs from the top, an edge pixel belongs to the upper entry.
  const int x = core::MouseX, y = core::MouseY;
  if (x < 8 * list.column || x > 8 * (list.column + list.width)) return 0;
  for (int j = 1; j <= n; ++j)
    if (y >= 16 * (list.row + j) && y <= 16 * (list.row + j + 1)) return j;
  return 0;
}

void MoveSelection(TDropDownList& list, int to) {
  DrawListEntry(list, list.selected, false);
  list.selected = int16_t(to);
  DrawListEntry(list, to, true);
}

// One pass of the open list: the result for this poll, 0 for none; hit
// tells whether a left click landed on an entry.
uint8_t OpenListPass(TDropDownList& list, int n, bool& hit) {
  // A left click on an entry moves the selection, yet the pass still ends with 2, because the
  // button check at the end overrides every key result; hit lets RunOpenList tell such a click
  // from one elsewhere.
  PollScreenInput();
  const uint8_t buttons = core::MouseButtonState;
  hit = false;
  if (buttons == kLeft) {
    const int j = EntryUnderPointer(list, n);
    if (j != 0) {
      if (j != list.selected) MoveSelection(list, j);
      hit = true;
    }
  }
  uint8_t result = KeyResult(LastKeyCode);
  // Up on the first entry or Down on the last leaves the list with 4 or 5 instead of moving the
  // selection.
  if (LastKeyCode == kKeyUp) {
    if (list.selected > 1 && list.selected <= n) MoveSelection(list, list.selected - 1);
    else result = 4;
  } else if (LastKeyCode == kKeyDown) {
    if (list.selected >= 1 && list.selected < n) MoveSelection(list, list.selected + 1);
    else result = 5;
  }
  if (buttons == kLeft || buttons == kMiddle) result = 2;
  else if (buttons == kRight) result = 3;
  return result;
}

void RunOpenList(TDropDownList& list, int n) {
  core::HideCrosshair();
  const uint8_t savedCursor = core::CursorMode;
  core::CursorMode = kArrowCursorFlagged;
  // Example: column 10, row 3, width 12 and four entries give x 75..181 and y 64..130; the saved
  // area then covers (130 - 64) / 16 + 1 = 5 rows of 16 pixels.
  const int16_t x1 = int16_t(8 * list.column - 5), y1 = int16_t(16 * (list.row + 1));
  const int16_t x2 = int16_t(x1 + 8 * list.width + 10), y2 = int16_t(16 * (list.row + 1 + n) + 2);
  core::TBitmap saved;
  SaveScreenArea(x1, x2, y1, int16_t((y2 - y1) / 16 + 1), saved);
  core::FillBar(x1, y1, x2, y2, core::ColorOfNumber(kWhite));
  for (int j = 1; j <= n; ++j) DrawListEntry(list, j, j == list.selected);
  core::SetDrawColor(kBlack);
  core::DrawRectOutline(x1, y1, x2, y2);
  // Waiting for release keeps the press that opened the list from counting at once as a choice.
  WaitMouseRelease();
  uint8_t result = 0;
  bool hit = false;
  do {
    result = OpenListPass(list, n, hit);
  } while (result == 0 && core::RepaintFlag == 0);
  if (hit) {
    WaitMouseRelease();
    // Only a left click can set hit, so 1 means an entry was clicked; a click elsewhere stays 2
    // and a right click 3.
    if (result == 2) result = 1;
  }
  list.result = result;
  core::HideCrosshair();
  core::CursorMode = savedCursor;
  RestoreScreenArea(x1, y1, saved);
}

// With the list closed, a left or middle click answers like Down (5), and Up and Down only report
// 4 and 5.
uint8_t ClosedListPass() {
  PollScreenInput();
  uint8_t result = KeyResult(LastKeyCode);
  if (LastKeyCode == kKeyUp) result = 4;
  else if (LastKeyCode == kKeyDown) result = 5;
  const uint8_t buttons = core::MouseButtonState;
  if (buttons == kLeft || buttons == kMiddle) result = 5;
  else if (buttons == kRight) result = 3;
  return result;
}

void RunClosedList(TDropDownList& list) {
  GridText(list.column, list.row, EntryText(list, list.selected), kWhite, kBlack, true);
  list.result = 0;
  WaitMouseRelease();
  uint8_t result = 0;
  do {
    result = ClosedListPass();
  } while (result == 0);
  list.result = result;
}

// ---- Graphics tool panel ---------------------------------------------------------

constexpr int kToolButtons = 14;

// buttons[0] is the close button, 1 to 9 the 3 x 3 pad and 10 to 13 the view buttons; the index is
// the choice the panel returns.
struct ToolPanel {
  TScreenWindow window;
  std::array<TButtonRect, kToolButtons> buttons{};
};

void DrawToolPad(ToolPanel& p) {
  // Caption bytes that DrawButton turns into standard pictures, row by row; the middle one, 14, is
  // GrafikNeu.
  static constexpr char kPadCaptions[9] = {16, 8, 9, 4, 14, 6, 1, 2, 3};
  const int16_t c = int16_t(core::ScreenMaxX - 136);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      TButtonRect& b = p.buttons[size_t(3 * r + k + 1)];
      // Squares of 40 pixels starting at x = ScreenMaxX - 136 and y = 114; the right edge of one
      // is the left edge of the next.
      b = {1, int16_t(c + 40 * k), int16_t(114 + 40 * r), int16_t(c + 40 * k + 40), int16_t(154 + 40 * r)};
      DrawTextButton(std::string_view(&kPadCaptions[3 * r + k], 1), b, kButtonFace, kBlack, false);
    }
  // Zoom in, zoom out, all, normal view: in the session's language.
  static constexpr int16_t kCaptions[4] = {4744, 4745, 4746, 4747};
  static constexpr const char* kIcons[4] = {"GRAFIKZOOMP", "GRAFIKZOOMM", "GRAFIKAlles", "GRAFIKNorm"};
  for (int i = 0; i < 4; ++i) {
    TButtonRect& b = p.buttons[size_t(10 + i)];
    b = {1, c, int16_t(234 + 40 * i), int16_t(c + 120), int16_t(274 + 40 * i)};
    DrawButton(core::LanguageText(kCaptions[i], -39), kIcons[i], b, kButtonFace, kBlack, false);
  }
}

void OpenToolPanel(ToolPanel& p) {
  const int16_t maxX = core::ScreenMaxX;
  p.window.left = int16_t(maxX - 149);
  p.window.top = 80;
  p.window.right = int16_t(maxX - 4);
  p.window.bottom = 404;
  p.window.lines = 21;
  OpenWindow(p.window);
  DrawStandardPanel(p.window.left, p.window.top, p.window.right, p.window.bottom, core::LanguageText(4743, -39));
  TButtonRect& close = p.buttons[0];
  // A 23 x 22 button at the top right; its picture is drawn over an empty text button.
  close = {1, int16_t(maxX - 30), 84, int16_t(maxX - 7), 106};
  DrawTextButton("", close, kButtonFace, kBlack, false);
  DrawIcon(int16_t(close.left + 3), int16_t(close.top + 3), "Abbruch");
  DrawToolPad(p);
}

// The first button whose rectangle, corners included, holds the pointer; -1 none.
int ToolButtonUnderPointer(const ToolPanel& p) {
  // Because shared edges go to the lower index, a click on the line between two pad buttons picks
  // the left or upper one.
  for (int i = 0; i < kToolButtons; ++i) {
    const TButtonRect& b = p.buttons[size_t(i)];
    if (core::MouseX >= b.left && core::MouseX <= b.right && core::MouseY >= b.top && core::MouseY <= b.bottom)
      return i;
  }
  return -1;
}

void SetScreenButton1(bool pressed) {
  if (DrawScreenButtonStateHook != nullptr) DrawScreenButtonStateHook(1, true, pressed);
}

}  // namespace

// ---- Buttons -------------------------------------------------------------------

void DrawButton(std::string_view caption, std::string_view iconKeyword, const TButtonRect& button, int16_t fill,
                int16_t textColor, bool pressed) {
  // Example for a centred standard picture on a button from x 0 to 41: x2 is 40 and cx 20, x1
  // becomes 6, the picture covers 12..27, the blank caption centres at 32 and the F2 mark sits at
  // x 9.
  int16_t x2 = 0, y2 = 0;
  if (!DrawFace(button, fill, pressed, x2, y2)) return;
  int16_t x1 = button.left;
  int16_t cx = int16_t((x1 + x2) / 2);
  const int16_t cy = int16_t((button.top + y2) / 2);
  // An empty caption draws the face only; the icon keyword is not drawn either.
  if (caption.empty()) return;
  std::string_view text = caption, keyword = iconKeyword;
  bool f2 = false;
  const uint8_t first = uint8_t(caption[0]);
  if (first >= 1 && first <= 16 && kStandardPictures[first].keyword != nullptr) {
    const StandardPicture& p = kStandardPictures[first];
    keyword = p.keyword;
    text = " ";
    if (p.centred) x1 = int16_t(cx - 14);  // puts the picture at cx - 8
    f2 = F2MarkShown(p.f2);
  }
  if (!keyword.empty()) {
    DrawIcon(int16_t(x1 + 6), int16_t(cy - 8), keyword);
    // With a picture, the caption's centre moves 12 pixels right to clear it.
    cx = int16_t(cx + 12);
  }
  core::SetDrawColor(textColor);
  core::SetTextAlignment(kAlignCentre, kAlignTop);
  core::DrawCaptionText(cx, int16_t(cy - 4), text);
  core::SetTextAlignment(kAlignLeft, kAlignTop);
  if (f2) DrawF2Mark(x1);
}

void DrawTextButton(std::string_view caption, const TButtonRect& button, int16_t fill, int16_t textColor,
                    bool pressed) {
  DrawButton(caption, "", button, fill, textColor, pressed);
}

// textColor is taken and ignored; the picture is centred on the face as drawn, one pixel inside
// right and bottom.
void DrawIconButton(std::string_view iconKeyword, const TButtonRect& button, int16_t fill, int16_t /*textColor*/,
                    bool pressed) {
  int16_t x2 = 0, y2 = 0;
  if (!DrawFace(button, fill, pressed, x2, y2)) return;
  DrawIcon(int16_t((button.left + x2) / 2 - 8), int16_t((button.top + y2) / 2 - 8), iconKeyword);
}

// The face and the icon's silver pixels get the same colour, so the icon's background blends into
// any fill.
void DrawColorIconButton(std::string_view iconKeyword, const TButtonRect& button, uint32_t fillRgb, bool pressed) {
  if (button.right <= button.left || button.bottom <= button.top) return;
  const int16_t x2 = int16_t(button.right - 1), y2 = int16_t(button.bottom - 1);
  core::FillBar(button.left, button.top, x2, y2, fillRgb);
  DrawFrame(button.left, button.top, x2, y2, pressed);
  const int16_t x = int16_t((button.left + button.right) / 2 - 8), y = int16_t((button.top + button.bottom) / 2 - 8);
  core::DrawRecoloredBitmap(x, y, kIconSize, kIconSize, iconKeyword, kSilverRgb, fillRgb);
}

// Fill and outline reach right and bottom themselves, and no raised or sunken frame is drawn.
void DrawPlainBox(const TButtonRect& button) {
  core::FillBar(button.left, button.top, button.right, button.bottom, kFaceRgb);
  core::SetDrawColor(kBlack);
  core::DrawRectOutline(button.left, button.top, button.right, button.bottom);
}

// ---- Arrow patterns and scroll bars ------------------------------------------------

const TArrowPattern& ArrowPattern() { return kArrow; }
const TArrowPattern& DoubleArrowPattern() { return kDoubleArrow; }

// A negative columnStep mirrors the pattern left to right and a negative rowStep top to bottom; a
// value below 15 gives black, any other grey 192. Each row goes out as its own image at y + i.
void DrawArrowPattern(const TArrowPattern& pattern, int16_t columnStep, int16_t rowStep, int16_t x, int16_t y) {
  // One 16 x 1 image of 32-bit pixels (blue, green, red, unused) per row.
  std::array<uint8_t, 4 + 16 * 4> line{16, 0, 1, 0};
  for (int i = 0; i < 16; ++i) {
    const int r = rowStep < 0 ? 15 - i : i;
    for (int j = 0; j < 16; ++j) {
      const int c = columnStep < 0 ? 15 - j : j;
      const uint8_t level = pattern[size_t(r * 16 + c)] < 15 ? 0 : 192;
      uint8_t* p = &line[size_t(4 + 4 * j)];
      p[0] = p[1] = p[2] = level;
      p[3] = 0;
    }
    core::DrawRgbImage(x, int16_t(y + i), line.data(), line.size());
  }
}

void DrawScrollBarButtons(int16_t x, int16_t y1, int16_t y2, int16_t size, TButtonRect& top, TButtonRect& second,
                          TButtonRect& third, TButtonRect& bottom) {
  core::SetDrawColor(kBlack);
  core::SetCopyMode();
  // Buttons are squares of size pixels, two at each end of the bar's column from x - size to x.
  core::DrawRectOutline(int16_t(x - size), y1, x, y2);
  const int16_t left = int16_t(x - size);
  top = {1, left, y1, x, int16_t(y1 + size)};
  second = {1, left, int16_t(y1 + size), x, int16_t(y1 + 2 * size)};
  third = {1, left, int16_t(y2 - 2 * size), x, int16_t(y2 - size)};
  bottom = {1, left, int16_t(y2 - size), x, y2};
  const struct {
    const TButtonRect& b;
    const TArrowPattern& pattern;
    int16_t rowStep;
  } parts[4] = {{top, ArrowPattern(), -1},
                {second, DoubleArrowPattern(), 1},
                {third, DoubleArrowPattern(), -1},
                {bottom, ArrowPattern(), 1}};
  // Each pattern starts one pixel inside its box; the top button flips the arrow so its tip points
  // up, while the bottom one draws it as stored.
  for (const auto& part : parts) {
    DrawPlainBox(part.b);
    DrawArrowPattern(part.pattern, -1, part.rowStep, int16_t(part.b.left + 1), int16_t(part.b.top + 1));
  }
}

// ---- Drop-down list ------------------------------------------------------------------

std::unique_ptr<TDropDownList> NewDropDownList() {
  auto list = std::make_unique<TDropDownList>();  // value-initialised: all zero
  list->width = 1;
  // A fresh list still has every entry empty, so running it does nothing until entries are filled.
  list->selected = 1;
  return list;
}

void RunDropDownList(TDropDownList& list, bool open) {
  const int n = CountEntriesInUse(list);
  // With no entry in use, nothing is drawn and result keeps its old value.
  if (n == 0) return;
  CutEntriesToWidth(list, n);
  if (open) RunOpenList(list, n);
  else RunClosedList(list);
}

// ---- Graphics tool panel -------------------------------------------------------------

void RunGraphicsToolPanel(int16_t& choice) {
  core::HideCrosshair();
  const uint8_t savedCursor = core::CursorMode;
  core::CursorMode = kArrowCursor;
  SetScreenButton1(true);
  ToolPanel panel;
  OpenToolPanel(panel);
  WaitMouseRelease();
  choice = -1;
  // A left click outside every button gives -1 and keeps the loop going; a right click gives 0,
  // the same choice as the close button.
  while (choice < 0) {
    PollScreenInput();
    const uint8_t buttons = core::MouseButtonState;
    if (buttons == kLeft) choice = int16_t(ToolButtonUnderPointer(panel));
    else if (buttons == kRight) choice = 0;
  }
  core::HideCrosshair();
  core::CursorMode = savedCursor;
  // The cursor mode is restored before the window closes, and screen button 1 is released last.
  CloseWindow(panel.window);
  SetScreenButton1(false);
}

void DrawPanelLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float brightness) {
  DrawArchivePicture(x1, y1, x2, y2, "_QuorvelG.GIF", kTransparentTopLeft, brightness, 97, 60, 0);
}

void ResetButtonsState() { DrawScreenButtonStateHook = nullptr; }

}  // namespace ui
