/*
 * Lets the user pick one file of a folder by looking at previews of its files. BrowseThumbnails
 * lists and sorts the matching names. RunThumbnailBrowser saves the display mode, opens its own
 * window and draws the first page, then BrowserLoop polls the wheel, the mouse and repaint
 * requests until OK, cancel or mouse state 4 ends the run. Every step shares gState: folder,
 * pattern, a pointer to the caller's name table, the 1-based positions of the first cell and of
 * the selection, and the result code. gButtons holds the six button rectangles, laid out again
 * each time the frame is drawn.
 */
#include "ui/thumbnail_browser.hpp"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <string_view>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/string_helpers.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/relief_previews.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace ui {

namespace {

constexpr int16_t kWindowRight = 772;
constexpr int16_t kWindowHeight = 501;
constexpr int16_t kSavedLines = 32;
constexpr int16_t kThumbWidth = 180, kThumbHeight = 124;
// The pitch is the 180x124 frame plus 4 pixels across and 20 down, which leaves room for the
// 13-pixel name line under each cell.
constexpr int16_t kCellPitchX = 184, kCellPitchY = 144;
constexpr int16_t kNameLineHeight = 13;  // below the frame, filled with the cell
constexpr int16_t kLabelCharWidth = 4, kLabelCharHeight = 12;
// A name is first cut to 35 characters, then shortened further until it fits the frame's width.
constexpr size_t kLabelMaxChars = 35;
constexpr int16_t kTextTitle = 2044, kTextTooSmall1 = 3722, kTextTooSmall2 = 3723;
constexpr int16_t kNameColor = 1, kSelectedNameColor = 12;
// kContentThreeD is the display mode for the whole run; kContentNone is set only while the
// previews draw.
constexpr uint8_t kContentThreeD = 6, kContentNone = 254;
// A document's head: the first note line is a string[50] at byte 175.
constexpr int64_t kDocumentHeadBytes = 379;
// The byte at offset 175 holds the note's length and its characters follow from 176; the length is
// capped at 50 so the read stays inside the 379-byte head.
constexpr size_t kNoteLineOffset = 175, kNoteLineMax = 50;

// Valid only during RunThumbnailBrowser, which attaches the caller's name table and detaches it
// before it returns.
TBrowserState gState;
TButtonRect gButtons[6] = {};  // 1..4 scroll bar, 5 OK, 6 cancel

// 0 with no table attached, so the page loops draw no names outside a run.
int32_t FileCount() { return gState.names ? int32_t(gState.names->size()) : 0; }

// Takes its argument by value so that std::transform can use it directly on each name.
std::string UpperCopy(std::string s) {
  core::UpperCaseGerman(s);
  return s;
}

// ---- Drawing -------------------------------------------------------------------

void LayoutButtons() {
  // The scroll bar runs from 32 to 448 pixels below the window's top at its right edge. OK and
  // cancel are 92x28 boxes at 464, with their left edges 224 and 124 pixels in from the right.
  const TBrowserGeometry g = BrowserGeometry();
  DrawScrollBarButtons(int16_t(g.right - 8), int16_t(g.top + 32), int16_t(g.top + 448), 17, gButtons[0],
                       gButtons[1], gButtons[2], gButtons[3]);
  const int16_t y = int16_t(g.top + 464);
  gButtons[4] = {1, int16_t(g.right - 224), y, int16_t(g.right - 224 + 92), int16_t(y + 28)};
  gButtons[5] = {1, int16_t(g.right - 124), y, int16_t(g.right - 124 + 92), int16_t(y + 28)};
}

void DrawOkButton(bool pressed) { DrawButton("OK", "OK", gButtons[4], kButtonFace, 274, pressed); }
void DrawCancelButton(bool pressed) { DrawButton("Esc", "Abbruch", gButtons[5], kButtonFace, 274, pressed); }

void DrawFrameAndButtons() {
  const TBrowserGeometry g = BrowserGeometry();
  const std::string title = core::LanguageText(kTextTitle, -20) + " [" + gState.folder + "] " + gState.pattern;
  DrawStandardPanel(g.left, g.top, g.right, int16_t(g.top + kWindowHeight), title);
  LayoutButtons();  // the scroll bar is drawn with its layout
  DrawOkButton(false);
  DrawCancelButton(false);
}

// The fill reaches 13 pixels below the frame, so it also blanks the name line of the previous
// page.
void DrawEmptyCell(int k) {
  int16_t x1, y1, x2, y2;
  BrowserCellBox(k, x1, y1, x2, y2);
  core::FillBar(x1, y1, x2, int16_t(y2 + kNameLineHeight), core::ColorOfNumber(kButtonFace));
  DrawSunkenFrame(x1, y1, x2, y2);
}

// The name line under cell k: the line is filled first, so that a name
// written again in another colour leaves nothing of the old one.
void DrawNameLabel(int k, const std::string& name, int16_t color) {
  int16_t x1, y1, x2, y2;
  BrowserCellBox(k, x1, y1, x2, y2);
  core::FillBar(x1, int16_t(y2 + 1), x2, int16_t(y2 + kNameLineHeight), core::ColorOfNumber(kButtonFace));
  // Characters are dropped from the end until the label is at most 180 pixels wide at the 4x12
  // size; an empty label ends the loop.
  std::string label = name.substr(0, kLabelMaxChars);
  while (!label.empty() && core::LabelTextWidthSized(label, kLabelCharWidth, kLabelCharHeight) > kThumbWidth)
    label.pop_back();
  core::SetDrawColor(color);
  core::DrawLabelTextSized(x1, int16_t(y2 + 4), label, kLabelCharWidth, kLabelCharHeight);
}

enum class PreviewKind { None, PathFile, Document, Project, Relief, Packed, Float, Lang, Sor, Pcx, Bmp, Gif, Jpeg, Stl, Tiff };

// Compares the upper-cased extension exactly; any other extension gives None, and that cell keeps
// its empty frame.
PreviewKind PreviewKindOf(const std::string& name) {
  static const std::pair<std::string_view, PreviewKind> kinds[] = {
      {".V2R", PreviewKind::PathFile}, {".LG1", PreviewKind::PathFile}, {".PLI", PreviewKind::PathFile},
      {".SLD", PreviewKind::Document}, {".PRO", PreviewKind::Project},  {".VRL", PreviewKind::Relief},
      {".VRP", PreviewKind::Packed},   {".VRS", PreviewKind::Float},    {".RLF", PreviewKind::Lang},
      {".SOR", PreviewKind::Sor},      {".PCX", PreviewKind::Pcx},      {".BMP", PreviewKind::Bmp},
      {".GIF", PreviewKind::Gif},      {".JPG", PreviewKind::Jpeg},     {".JPEG", PreviewKind::Jpeg},
      {".STL", PreviewKind::Stl},      {".TIF", PreviewKind::Tiff},     {".TIFF", PreviewKind::Tiff}};
  const std::string ext = core::UpperFileExtension(name);
  for (const auto& [e, kind] : kinds)
    if (ext == e) return kind;
  return PreviewKind::None;
}

void DrawCellPreview(int k, const std::string& fullName) {
  int16_t x1, y1, x2, y2;
  BrowserCellBox(k, x1, y1, x2, y2);
  const TPreviewBox box{1, x1, y1, x2, y2};
  switch (PreviewKindOf(fullName)) {
    case PreviewKind::PathFile: PreviewPathFileFramed(fullName, box); break;
    case PreviewKind::Document: PreviewDocumentFramed(fullName, box); break;
    case PreviewKind::Project: PreviewProject(fullName, box); break;
    case PreviewKind::Relief: PreviewReliefFramed(fullName, x1, y1, x2, y2); break;
    case PreviewKind::Packed: PreviewPackedRelief(fullName, x1, y1, x2, y2); break;
    case PreviewKind::Float: PreviewFloatRelief(fullName, x1, y1, x2, y2); break;
    case PreviewKind::Lang: PreviewLangRelief(fullName, x1, y1, x2, y2); break;
    case PreviewKind::Sor: PreviewSorFramed(fullName, box); break;
    case PreviewKind::Pcx: PreviewPcxFramed(fullName, x1, y1, x2, y2); break;
    case PreviewKind::Bmp: PreviewPictureFramed(fullName, 0, x1, y1, x2, y2); break;
    case PreviewKind::Gif: PreviewPictureFramed(fullName, 1, x1, y1, x2, y2); break;
    case PreviewKind::Jpeg: PreviewPictureFramed(fullName, 2, x1, y1, x2, y2); break;
    case PreviewKind::Stl: PreviewStlFramed(fullName, box); break;
    case PreviewKind::Tiff: PreviewTiff(fullName, x1, y1, x2, y2); break;
    case PreviewKind::None: break;
  }
  core::SetViewportToScreen();  // a preview may leave its own viewport behind
}

// first is a 1-based position, and cell k shows names[first + k - 1]. With 14 files and first = 5,
// cells 0 to 9 show files 5 to 14 and cells 10 and 11 stay empty.
void DrawThumbnailPage(int32_t first) {
  DrawFrameAndButtons();
  for (int k = 0; k < kBrowserCells; ++k) DrawEmptyCell(k);
  // Paint messages pumped by a preview must not redraw the screen under us.
  core::DisplayMode = kContentNone;
  // Cleared so that a repaint request raised before this draw does not make BrowserLoop draw the
  // page again.
  core::RepaintFlag = 0;
  const int32_t n = FileCount();
  for (int k = 0; k < kBrowserCells && first + k <= n; ++k) {
    const std::string& name = (*gState.names)[size_t(first + k - 1)];
    DrawCellPreview(k, gState.folder + name);
    DrawNameLabel(k, name, kNameColor);
  }
  core::DisplayMode = 0;
}

void RedrawPageNames(int16_t color) {
  const int32_t n = FileCount();
  for (int k = 0; k < kBrowserCells && gState.firstShown + k <= n; ++k)
    DrawNameLabel(k, (*gState.names)[size_t(gState.firstShown + k - 1)], color);
}

// Only .SLD files of at least 379 bytes qualify; a failed read shows nothing.
void ShowDocumentNoteLine(const std::string& fullName) {
  if (core::UpperFileExtension(fullName) != ".SLD" || platform::FileSize(fullName) < kDocumentHeadBytes) return;
  std::ifstream in(platform::OsPath(fullName), std::ios::binary);
  char head[kDocumentHeadBytes];
  if (!in.read(head, kDocumentHeadBytes)) return;
  // The length byte is read unsigned, so a value above 127 is not negative before the cap of 50
  // applies.
  const size_t length = std::min<size_t>(uint8_t(head[kNoteLineOffset]), kNoteLineMax);
  GridText(1, 2, std::string_view(head + kNoteLineOffset + 1, length), 261, 1, false);
}

// ---- Input -----------------------------------------------------------------------

void MoveFirstShown(int32_t value) {
  // The selection is dropped because the new page draws every name in the normal colour.
  ClearInfoArea();
  gState.firstShown = value;
  DrawThumbnailPage(value);
  gState.selection = 0;
}

// Positions count from 1; 0 means no selection, and any value past the list counts as none.
bool FileSelected() { return gState.selection > 0 && gState.selection <= FileCount(); }

void SelectCellUnderMouse() {
  const int32_t n = FileCount();
  for (int k = 0; k < kBrowserCells && gState.firstShown + k <= n; ++k) {
    int16_t x1, y1, x2, y2;
    BrowserCellBox(k, x1, y1, x2, y2);
    // The hit box reaches 12 pixels below the frame, so a click on a name line selects that cell
    // too.
    if (core::MouseX < x1 || core::MouseX > x2 || core::MouseY < y1 || core::MouseY > y2 + 12) continue;
    const int32_t position = gState.firstShown + k;
    // A click on the cell that is already selected changes nothing.
    if (position == gState.selection) return;
    // Redrawing every name of the page in the normal colour also removes the old highlight.
    if (gState.selection != 0) RedrawPageNames(kNameColor);
    ClearInfoArea();
    gState.selection = position;
    const std::string& name = (*gState.names)[size_t(position - 1)];
    DrawNameLabel(k, name, kSelectedNameColor);
    ShowDocumentNoteLine(gState.folder + name);
    return;
  }
}

void HandleLeftButton() {
  // The buttons are tested before the cells; button b is gButtons[b - 1].
  for (int b = 1; b <= 6; ++b)
    if (MouseInButton(gButtons[b - 1])) {
      BrowserButtonAction(b);
      return;
    }
  SelectCellUnderMouse();
}

void BrowserContextMenu() {
  TChoiceMenu menu;
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  menu.title = "Bibliothek";
  menu.entries[0] = "OK";
  menu.pictureKeys[0] = "OK";
  menu.attributes[0] = FileSelected() ? 1 : 3;
  menu.entries[1] = "Abbruch";
  menu.pictureKeys[1] = "Abbruch";
  menu.selection = 1;
  RunChoiceMenu(menu);
  // Selection 1 is the OK entry; any other value sets cancelled. OK with no file selected leaves
  // the result at running, so the loop goes on.
  if (menu.selection != 1)
    gState.result = kBrowserCancelled;
  else if (FileSelected())
    gState.result = kBrowserOk;
}

void BrowserLoop() {
  const TBrowserGeometry g = BrowserGeometry();
  do {
    // A negative wheel delta scrolls a page forward through button 3, a positive one a page back
    // through button 2. The delta is set to 0 so that each reading scrolls once.
    if (core::WheelDelta < 0) BrowserButtonAction(3);
    if (core::WheelDelta > 0) BrowserButtonAction(2);
    core::WheelDelta = 0;
    PollScreenInput();
    // State 2 is handled as a left press. State 4 opens the context menu and also ends the loop
    // through the while condition.
    if (core::MouseButtons() == 2) HandleLeftButton();
    if (core::MouseButtons() == 4) BrowserContextMenu();
    // Only when the repaint request touches the window: the page is drawn again, and k finds the
    // selected cell so its name is highlighted again if it lies on this page.
    if (core::RepaintFlag != 0 && core::RectNeedsRepaint(g.left, g.top, g.right, int16_t(g.top + kWindowHeight))) {
      DrawThumbnailPage(gState.firstShown);
      const int32_t k = gState.selection - gState.firstShown;
      if (FileSelected() && k >= 0 && k < kBrowserCells)
        DrawNameLabel(int(k), (*gState.names)[size_t(gState.selection - 1)], kSelectedNameColor);
    }
  } while (core::MouseButtons() != 4 && gState.result == kBrowserRunning);
}

}  // namespace

// ---- Public --------------------------------------------------------------------------

const TBrowserState& BrowserState() { return gState; }

// Left 1, top one pixel below the drawing area's top, right 772.
TBrowserGeometry BrowserGeometry() { return {1, int16_t(core::DrawingAreaTop + 1), kWindowRight}; }

void BrowserCellBox(int k, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  const TBrowserGeometry g = BrowserGeometry();
  // Four cells to a row. For k = 5 (column 1, row 1) this gives x1 = left + 192 and y1 = top +
  // 176.
  x1 = int16_t(g.left + 8 + kCellPitchX * (k % 4));
  y1 = int16_t(g.top + 32 + kCellPitchY * (k / 4));
  x2 = int16_t(x1 + kThumbWidth);
  y2 = int16_t(y1 + kThumbHeight);
}

// Trace with "*.SLD;*.LG1": '*' closes nothing, '.' opens slot 0 and "SLD" follows, ';' and '*'
// close it, and the next '.' opens slot 1 for "LG1", giving {".SLD", ".LG1", "", ...}.
TBrowserExtensions ParsePatternExtensions(const std::string& pattern) {
  TBrowserExtensions slots;
  const std::string upper = UpperCopy(pattern);
  size_t used = 0;
  std::string* current = nullptr;  // the slot being filled, none outside an extension
  for (const char c : upper) {
    if (c == '.') {
      // When all eight slots are used, a dot opens nothing, so the letters of that extension are
      // dropped.
      current = used < slots.size() ? &slots[used++] : nullptr;
      if (current) current->assign(1, '.');
    } else if (c == ';' || c == '*') {
      current = nullptr;
    } else if (current) {
      current->push_back(c);
    }
  }
  // Filter texts pad some patterns with blanks (".NC "); no file name ends so.
  for (std::string& s : slots)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  return slots;
}

// Sorts an index array by the upper-cased keys and then moves the names into that order, so each
// name is compared by its key but keeps its own spelling.
void SortFileNames(std::vector<std::string>& names) {
  if (names.size() < 2) return;
  std::vector<std::string> keys(names.size());
  std::transform(names.begin(), names.end(), keys.begin(), UpperCopy);
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Equal keys ("A.sld", "a.sld") keep the order they were listed in.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  // The moved-from strings are left in names only until the whole vector is replaced on the next
  // line.
  for (const size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

void ListFolderFiles(const std::string& folder, const TBrowserExtensions& extensions,
                     std::vector<std::string>& names) {
  names.clear();
  core::TSearchRecord search;
  platform::FindEntry entry;
  // Every entry matching "*.*" under mask 31 is read, and the filtering happens here. Listing
  // stops at the first non-zero return code or once 9999 names are kept; names with no extension
  // are skipped.
  for (int rc = core::FileSearchFirst(folder + "*.*", 31, search, entry);
       rc == 0 && names.size() < size_t(kBrowserMaxFiles); rc = core::FileSearchNext(search, entry)) {
    if (entry.isFolder) continue;  // a folder has no preview and cannot be opened as a file
    const std::string ext = core::UpperFileExtension(entry.name);
    if (ext.empty()) continue;
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) names.push_back(entry.name);
  }
  // The search is closed however the loop ended, whether at the search's end or at the count
  // limit.
  core::FileSearchClose(search);
  SortFileNames(names);
}

bool BrowserFitsScreen() {
  // The window needs 772 pixels across and DrawingAreaTop + 501 down.
  return core::ScreenMaxX >= kWindowRight && core::ScreenMaxY >= core::DrawingAreaTop + kWindowHeight;
}

std::string ScreenTooSmallText() {
  return core::LanguageText(kTextTooSmall1, -39) + "\r\n" + core::LanguageText(kTextTooSmall2, -39);
}

void BrowserButtonAction(int button) {
  const int32_t n = FileCount(), first = gState.firstShown;
  // A folder whose files all fit on the first page has nothing to scroll.
  const bool scrolls = n > kBrowserCells;
  switch (button) {
    case 1:
    case 2: {
      // Button 1 goes back one row (4 files) and button 2 a page (12), never below position 1.
      // Trace: first = 9 with button 2 gives max(-3, 1) = 1.
      const int32_t value = std::max<int32_t>(first - (button == 1 ? 4 : 12), 1);
      if (value < first) MoveFirstShown(value);
      WaitMouseRelease();
      break;
    }
    case 3:
    case 4: {
      // Button 3 moves a page, button 4 a row. Trace: n = 30 and first = 13 give min(25, 23) = 23
      // for button 3, which shows files 23 to 30 in cells 0 to 7, and min(17, 27) = 17 for button
      // 4.
      const int32_t value = button == 3 ? std::min(first + 12, n - 7) : std::min(first + 4, n - 3);
      // scrolls keeps a list of 12 or fewer still. Trace: n = 10 and first = 1 would otherwise
      // give n - 7 = 3 > 1 for button 3.
      if (scrolls && value > first) MoveFirstShown(value);
      WaitMouseRelease();
      break;
    }
    case 5:
      DrawOkButton(true);
      // OK with no file selected only draws the button pressed and released.
      if (FileSelected()) gState.result = kBrowserOk;
      WaitMouseRelease();
      DrawOkButton(false);
      break;
    case 6:
      DrawCancelButton(true);
      gState.result = kBrowserCancelled;
      WaitMouseRelease();
      DrawCancelButton(false);
      break;
    default:
      break;
  }
}

void RunThumbnailBrowser(const std::string& folder, const std::string& pattern,
                         const std::vector<std::string>& names, uint8_t& result, int32_t& selection) {
  // The outputs start as running with no selection, and an empty list or a screen that is too
  // small returns them unchanged.
  result = kBrowserRunning;
  selection = 0;
  if (names.empty()) return;
  if (!BrowserFitsScreen()) {
    core::ShowWarning(ScreenTooSmallText());
    return;
  }
  // The caller's display mode is restored after the window closes.
  const uint8_t savedContent = core::DisplayMode;
  core::DisplayMode = kContentThreeD;
  core::RefreshMouseState();
  core::RepaintFlag = 0;
  ClearInfoArea();
  // The run starts at position 1 with nothing selected, and names points at the caller's vector
  // until the end of the run.
  gState = TBrowserState{folder, pattern, &names, 1, 0, kBrowserRunning};

  const TBrowserGeometry g = BrowserGeometry();
  TScreenWindow window;
  window.left = g.left;
  window.right = g.right;
  window.top = g.top;
  window.bottom = int16_t(g.top + kWindowHeight);
  window.lines = kSavedLines;
  OpenWindow(window);
  DrawThumbnailPage(1);
  BrowserLoop();
  CloseWindow(window);

  core::DisplayMode = savedContent;
  // Waits until the press that ended the run has been released before the outputs are set.
  WaitMouseRelease();
  result = gState.result;
  selection = gState.selection;
  gState.names = nullptr;  // the table belongs to the caller
}

bool BrowseThumbnails(const std::string& folderIn, const std::string& pattern, std::string& fullName) {
  // The name handed back is folder + file name, so the separator must be there.
  std::string folder = folderIn;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  EnterArrowCursorMode();
  std::vector<std::string> names;
  names.reserve(256);
  ListFolderFiles(folder, ParsePatternExtensions(pattern), names);
  uint8_t result = kBrowserRunning;
  int32_t selection = 0;
  // An empty list skips the run, so result stays at running and the function returns false.
  if (!names.empty()) RunThumbnailBrowser(folder, pattern, names, result, selection);
  // The selection is checked against the table once more before it is used as an index.
  if (result == kBrowserOk && selection >= 1 && selection <= int32_t(names.size())) {
    fullName = folder + names[size_t(selection - 1)];
    return true;
  }
  fullName.clear();
  return false;
}

// Detaches any name table as well, and clears the button rectangles, which are laid out again the
// next time the frame is drawn.
void ResetThumbnailBrowserState() {
  gState = TBrowserState{};
  for (TButtonRect& b : gButtons) b = {};
}

}  // namespace ui
