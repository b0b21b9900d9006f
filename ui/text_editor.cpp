/*
 * A modal text editor drawn inside the program's window. RunTextEditor makes the caller's
 * TTextEditorSetup current, runs an EditorForm and leaves the outcome in gView (final text,
 * modified flag, opened dialogs, replacement count) for LastTextEditorView. EditorForm places a
 * frame with a two-menu bar, a text area and two scroll bars around a TEditText and runs its own
 * message loop. Handle routes keys, characters and clicks to KeyDown, Char, LeftDown and the
 * menus, each of which ends in Command or in caret moves, and a dirty_ flag makes the loop redraw
 * the whole form once per batch of messages. Search is a nested dialog with a second loop over the
 * editor that calls its find and replace methods back. Closing asks about changed text and stores
 * it through a temporary file.
 */
#include "ui/text_editor.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/dos_charset.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/codepage.hpp"
#include "platform/files.hpp"
#include "ui/edit_text.hpp"
#include "ui/file_dialog.hpp"
#include "ui/form_parts.hpp"
#include "ui/own_windows.hpp"

namespace ui {

// The set-up whose error texts ShowLoadError and ShowWriteError use. It is null outside
// RunTextEditor, which restores the previous value when it returns.
TTextEditorSetup* TextEditorSetup = nullptr;
// Printing hooks. An empty hook makes the print commands show a warning instead.
TTextEditorPrinting TextEditorPrinting;

namespace {

// The editor's own texts (Windows-1252), kept when the set-up gives none.
constexpr std::array<const char*, kEditorMenuItems> kOwnCaptions = {
    "&Datei", "&Neu", "\xD6&" "ffnen...", "Speichern &unter...", "Druck&einrichtung...", "&Drucken...", "&Beenden",
    "&Bearbeiten", "&R\xFC" "ckg\xE4ngig", "&Ausschneiden", "&Kopieren", "&Einf\xFCgen", "&L\xF6schen", "&Suchen",
    "&Weitersuchen", "Erset&zen", "Alles &markieren"};
// The frame caption used when the set-up's caption is null; the other own texts fall back the same
// way.
constexpr const char* kOwnCaption = "Texteditor - []";
constexpr const char* kOwnQuestion = "Ge\xE4nderten Text \xFC" "bernehmen?";
constexpr const char* kOwnQuestionCaption = "Abfrage";
constexpr const char* kOwnErrorCaption = "Fehler";
constexpr const char* kOwnLoadError = "Die Textdaten konnten nicht geladen werden!";
constexpr const char* kOwnWriteError = "Die Textdaten konnten nicht geschrieben werden!";
constexpr const char* kOwnExtension = ".txt";

// Texts of the shortcut names and of the find and replace dialogs.
constexpr int16_t kTextPrintingMissing = 4301, kTextCtrl = 4303, kTextDel = 4304, kTextFindWhat = 4305,
                  kTextReplaceWith = 4306, kTextMatchCase = 4307, kTextReplaceAll = 4308, kTextCancel = 4309;

// The text is drawn in fixed 8 by 16 cells, so lines and columns convert to pixels by plain
// multiplication.
constexpr int16_t kLineHeight = 16, kCharWidth = 8, kMenuBarHeight = 20, kMenuRowHeight = 18;
// The client size used when the set-up's place fails the checks in Place, cut to the screen.
constexpr int16_t kResourceClientWidth = 536, kResourceClientHeight = 351;
constexpr int16_t kBlack = 274, kWhite = 261;
constexpr uint32_t kDisabledGrey = 0x808080, kTextWhite = 0xFFFFFF, kSelectionBlue = 0x000080, kMenuGrey = 0xD4D0C8, kMenuBlue = 0x0A246A;

// Reset at each RunTextEditor call, filled as dialogs open and when Run ends.
TTextEditorView gView;

// One entry of a drop-down menu: an item, or a separator (kEditorMenuItems).
struct TMenuRow {
  // An index into captions_, or kSeparator.
  uint8_t item;
  uint32_t key;  // the shortcut's virtual key; 0 none
  bool ctrl;
};
// Equal to the item count, so it can never be a valid index into captions_.
constexpr uint8_t kSeparator = kEditorMenuItems;
// Menu 0 is the file menu and any other value the edit menu. Letter shortcuts hold the upper-case
// letter, which equals its virtual key, and F3 is stored as kVkF1 + 2.
const std::vector<TMenuRow>& MenuRows(int menu) {
  static const std::vector<TMenuRow> file = {
      {kMiNeu, 'N', true},         {kSeparator, 0, false},   {kMiOeffnen, 'O', true},
      {kMiSpeichernUnter, 'S', true}, {kSeparator, 0, false}, {kMiDruckeinrichtung, 0, false},
      {kMiDrucken, 'P', true},     {kSeparator, 0, false},   {kMiBeenden, 0, false}};
  static const std::vector<TMenuRow> edit = {
      {kMiRueckgaengig, 'Z', true}, {kSeparator, 0, false},   {kMiAusschneiden, 'X', true},
      {kMiKopieren, 'C', true},     {kMiEinfuegen, 'V', true}, {kMiLoeschen, platform::kVkDelete, true},
      {kSeparator, 0, false},       {kMiSuchen, 'F', true},    {kMiWeitersuchen, platform::kVkF1 + 2, false},
      {kMiErsetzen, 'R', true},     {kSeparator, 0, false},    {kMiAllesMarkieren, 'A', true}};
  return menu == 0 ? file : edit;
}

// A null given text falls back to the editor's own.
std::string Text(const char* given, const char* own) { return given != nullptr ? given : own; }

// The letter after "&", upper case; 0 when there is none.
uint8_t Accelerator(const std::string& caption) {
  // A trailing "&" has no letter after it and gives 0. Only ASCII lower-case letters are raised:
  // "s&ave" gives 'A'.
  const size_t amp = caption.find('&');
  if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
  const auto c = uint8_t(caption[amp + 1]);
  return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

// Removes every "&", not only the first one.
std::string WithoutAmpersand(const std::string& caption) {
  std::string s;
  for (char c : caption)
    if (c != '&') s += c;
  return s;
}

std::string Lang(int16_t n) { return core::LanguageText(n, -39); }  // DOS code page

// Clamps to the int16_t range so that sums near the limits saturate instead of wrapping.
int16_t C16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// A caption with "&": drawn without it, the letter after it underlined.
void DrawAccelText(int16_t x, int16_t y, const std::string& caption1252) {
  // With the first "&" removed, its index in the caption is the index of the letter to underline.
  // Example: "S&ave" measures "S" for x1 and "a" for the underline width, drawn 13 pixels below y.
  const std::string dos = WinToDosText(WithoutAmpersand(caption1252));
  core::DrawLabelText(x, y, dos);
  const size_t amp = caption1252.find('&');
  if (amp == std::string::npos || amp + 1 >= caption1252.size()) return;
  const int16_t x1 = C16(x + core::LabelTextWidth(dos.substr(0, amp)));
  const int16_t x2 = C16(x1 + core::LabelTextWidth(dos.substr(amp, 1)));
  core::DrawLine(x1, C16(y + 13), x2, C16(y + 13));
}

// A dialog button: a caption with "&", pressed by its letter with Alt.
struct TDialogButton {
  core::TScreenRect rect{};
  std::string caption;  // DOS code page, may hold "&"
};

void DrawDialogButton(const TDialogButton& b, bool isDefault) {
  core::FillBar(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, kMenuGrey);
  DrawRaisedFrame(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom);
  core::SetDrawMode(13, kBlack);
  // The default button gets an extra outline one pixel outside its frame.
  if (isDefault) core::DrawRectOutline(C16(b.rect.left - 1), C16(b.rect.top - 1), C16(b.rect.right + 1), C16(b.rect.bottom + 1));
  const std::string plain = WithoutAmpersand(b.caption);
  // Centred by the width without "&". The caption is kept in the DOS code page and converted to
  // Windows-1252 here, because DrawAccelText converts back.
  const int16_t w = core::LabelTextWidth(plain);
  core::SetDrawColor(kBlack);
  DrawAccelText(C16((b.rect.left + b.rect.right - w) / 2), C16(b.rect.top + 4), DosToWinText(b.caption));
}

std::string ShortcutText(const TMenuRow& r) {
  if (r.key == 0) return {};
  // Function keys from F1 to F12 read as "F" plus their number, so kVkF1 + 2 gives "F3".
  if (r.key >= platform::kVkF1 && r.key < platform::kVkF1 + 12) {
    std::string f(1, 'F');
    return f.append(std::to_string(r.key - platform::kVkF1 + 1));
  }
  // Delete is named by a language text, any other key by its letter. A Ctrl shortcut is prefixed
  // with the language's Ctrl name and "+".
  const std::string key = r.key == platform::kVkDelete ? Lang(kTextDel) : std::string(1, char(r.key));
  return r.ctrl ? Lang(kTextCtrl) + "+" + key : key;
}

// One editor session: the constructor resolves captions and places the parts, and Run owns the
// message loop until the form closes. Search, nested inside it, reaches its private state.
class EditorForm {
 public:
  explicit EditorForm(TTextEditorSetup& s) : setup_(s) {
    // Each caption is resolved once, from the set-up or the editor's own list at the same index.
    for (int i = 0; i < kEditorMenuItems; ++i) captions_[size_t(i)] = Text(s.menuCaptions[size_t(i)], kOwnCaptions[size_t(i)]);
    Place();
  }

  bool Run() {
    // Saves the screen under the frame before anything is drawn; CloseWindow restores it at the
    // end. Pending keys from before are dropped so they don't reach the editor.
    OpenWindow(saved_);
    core::ClearKeyBuffer();
    Load();
    Draw();
    // Only close requests counted after this point raise the question.
    closesAnswered_ = core::CloseRequestCount;
    while (!closed_) {
      // The whole form is redrawn only when something marked it dirty since the last pass.
      if (dirty_) Draw();
      platform::Host().Present();
      core::WaitForMessage();
      if (platform::TerminationRequested()) core::TerminateOnSignal();
      platform::Message m;
      while (!closed_ && platform::Host().PeekMessage(m)) Handle(m);
      // A close request counted elsewhere, for example while a command's message box ran its own
      // loop, is answered here.
      if (!closed_ && core::CloseRequestCount != closesAnswered_) TryCloseOnRequest();
    }
    // The result goes into gView before the window below is restored.
    gView.text = text_.Text();
    gView.modified = text_.modified;
    CloseWindow(saved_);
    core::ClearKeyBuffer();
    // True after any change, even when the text was stored on closing, and also after New or Open.
    return text_.modified;
  }

 private:
  // ---- Place and parts ----------------------------------------------------------------
  void Place() {
    const int32_t sw = core::ScreenMaxX + 1, sh = core::ScreenMaxY + 1;
    const TTextEditorSetup& s = setup_;
    // The set-up's place is used only when every check passes; otherwise a default size is centred
    // on the screen.
    if (s.left >= 0 && s.left < sw - 50 && s.top >= 0 && s.top < sh - 50 && s.width > 50 && s.width <= sw &&
        s.height > 50 && s.height <= sh) {
      // A place that reaches past the screen's edge is cut there: the editor's
      // bars and scroll bars must stay in sight.
      frame_ = {C16(s.left), C16(s.top), C16(std::min(s.left + s.width - 1, sw - 1)),
                C16(std::min(s.top + s.height - 1, sh - 1))};
    } else {
      const int32_t w = std::min(sw, kResourceClientWidth + 2 * kFormBorder);
      const int32_t h = std::min(sh, kResourceClientHeight + 2 * kFormBorder + kFormCaptionHeight + kMenuBarHeight);
      frame_ = {C16((sw - w) / 2), C16((sh - h) / 2), C16((sw - w) / 2 + w - 1), C16((sh - h) / 2 + h - 1)};
    }
    // Inside the client area: a 20-pixel menu bar on top, the vertical bar at the right and the
    // horizontal bar at the bottom. Draw fills the corner square between the bars.
    const core::TScreenRect c = FormClientRect(frame_);
    menuBar_ = {1, c.left, c.top, c.right, C16(c.top + kMenuBarHeight - 1)};
    textRect_ = {1, c.left, C16(c.top + kMenuBarHeight), C16(c.right - kScrollBarSize), C16(c.bottom - kScrollBarSize)};
    vbar_.rect = {1, C16(c.right - kScrollBarSize + 1), textRect_.top, c.right, textRect_.bottom};
    hbar_.rect = {1, c.left, C16(c.bottom - kScrollBarSize + 1), textRect_.right, c.bottom};
    hbar_.vertical = false;
    saved_.left = frame_.left;
    saved_.top = frame_.top;
    saved_.right = frame_.right;
    saved_.bottom = frame_.bottom;
    saved_.lines = C16((frame_.bottom - frame_.top + 1) / 16 + 2);
    // gView reports the frame's bounds to callers.
    gView.left = frame_.left, gView.top = frame_.top, gView.right = frame_.right, gView.bottom = frame_.bottom;
    // Menu titles run left to right from 4 pixels in, each as wide as its label plus 14.
    int16_t x = C16(menuBar_.left + 4);
    for (int menu = 0; menu < 2; ++menu) {
      const std::string label = WinToDosText(WithoutAmpersand(captions_[menu == 0 ? kMiDatei : kMiBearbeiten]));
      const int16_t w = C16(core::LabelTextWidth(label) + 14);
      menuTitles_[size_t(menu)] = {1, x, C16(menuBar_.top + 1), C16(x + w - 1), C16(menuBar_.bottom - 1)};
      x = C16(x + w);
    }
  }

  // The inner height less 3 frame pixels, at least 1, so paging and scrolling never use a zero
  // page. Example: a text area 300 pixels high gives 18 lines.
  int32_t VisibleLines() const { return std::max(1, (textRect_.bottom - textRect_.top - 3) / kLineHeight); }
  int32_t VisibleColumns() const { return std::max(1, (textRect_.right - textRect_.left - 5) / kCharWidth); }
  // The text starts 3 pixels inside the sunken frame, horizontally; TextY is 2 pixels down.
  int16_t TextX() const { return C16(textRect_.left + 3); }
  int16_t TextY() const { return C16(textRect_.top + 2); }

  // A menu title without "&" opens with its first letter.
  uint8_t TitleAccelerator(int menu) const {
    const std::string& caption = captions_[menu == 0 ? kMiDatei : kMiBearbeiten];
    if (const uint8_t a = Accelerator(caption); a != 0) return a;
    const uint8_t c = caption.empty() ? 0 : uint8_t(caption[0]);
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
  }

  // ---- Files --------------------------------------------------------------------------
  std::string FileName() const { return setup_.fileName != nullptr ? setup_.fileName : ""; }
  // The caller's print title, else the file's name without its folder.
  std::string PrintTitle() const {
    // Example: "dir\\a.txt" or "dir/a.txt" gives "a.txt". A name without a separator is kept
    // whole.
    if (setup_.printTitle != nullptr) return setup_.printTitle;
    const std::string name = FileName();
    return name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  }

  // The file's bytes as the editor holds them, and back; the swap undoes
  // itself, so unedited bytes go back unchanged.
  std::string FileToText(std::string bytes) const {
    // Bytes are swapped only for a set-up using the DOS code page; otherwise they pass through as
    // they are.
    if (setup_.dosCodePage)
      for (char& c : bytes) c = char(core::SwapDosWinChar(uint8_t(c)));
    return bytes;
  }
  std::string TextToFile() const { return FileToText(text_.Text()); }

  void Load() {
    std::string bytes;
    // An empty name or a failed read gives an empty text and an error message naming the file,
    // even when that name is empty.
    if (!FileName().empty() && platform::ReadWholeFile(FileName(), bytes) == 0) {
      text_.SetText(FileToText(std::move(bytes)));
    } else {
      text_.SetText({});
      ShowLoadError(FileName());
    }
    // Cleared in both cases, so closing without an edit asks nothing.
    text_.modified = false;
  }

  // The text into the edited file through a temporary file beside it: a
  // failure leaves the old file whole.
  bool Store() {
    const std::string target = platform::ResolveExistingPath(FileName());
    const std::string temp = core::PathComponent(target, 'D') + "~" + core::FileBaseName(target) + ".$$$";
    // Cleared first, so only a failure of the move is seen after it.
    core::IoErrorCode = 0;
    if (platform::WriteFileReplacing(temp, TextToFile()) != 0) {
      ShowWriteError(FileName());
      return false;
    }
    // The temporary file replaces the target only after it was written whole. If the move fails,
    // the temporary file is deleted and the old file stays.
    core::MoveFileReplacing(temp, target);
    if (core::IoErrorCode != 0) {
      platform::DeleteFile(temp);
      ShowWriteError(FileName());
      return false;
    }
    return true;
  }

  void Open() {
    std::string name;
    RunFileDialog("", ".*", 10, 0, name);
    // Marked dirty before the early return, because the file dialog drew over the editor even when
    // cancelled.
    dirty_ = true;
    if (name.empty()) return;
    std::string bytes;
    // A failed read keeps the current text.
    if (platform::ReadWholeFile(name, bytes) != 0) {
      ShowLoadError(name);
      return;
    }
    text_.SetText(FileToText(std::move(bytes)));
    text_.modified = true;  // the edited file stays the set-up's: closing offers to store this text there
    // The view returns to the top left of the new text.
    topLine_ = leftColumn_ = 0;
  }

  void SaveAs() {
    std::string name;
    RunFileDialog("", ".*", 10, 1, name);
    dirty_ = true;
    if (name.empty()) return;
    // A name without extension gets the set-up's default, or the editor's own, and a dot is added
    // when it has none. Example: "notes" with "txt" becomes "notes.txt".
    if (core::PathComponent(name, 'E').empty()) {
      std::string ext = Text(setup_.defaultExtension, kOwnExtension);
      if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
      name += ext;
    }
    // A copy only: the edited file and the modified flag stay as they were.
    if (platform::WriteFileReplacing(name, TextToFile()) != 0) ShowWriteError(name);
  }

  // Closing: a changed text asks whether to store it into the edited file,
  // naming that file (after "Öffnen..." it is not the one the text came from).
  // The window's close button, also when a message box of a command took it.
  void TryCloseOnRequest() {
    closesAnswered_ = core::CloseRequestCount;
    TryClose();
  }

  // The question answers every close request made until it is answered,
  // those made while it stands too: the editor closing hands them on to the
  // program's exit question; the editor staying open (Cancel, or a failed
  // store) takes them back, and none comes again later.
  void TryClose() {
    // Unchanged text closes at once without a question.
    if (!text_.modified) {
      closed_ = true;
      return;
    }
    // The set-up's question is used only when both its caption and its text are given; otherwise
    // both own texts are used.
    const bool own = setup_.questionCaption != nullptr && setup_.questionText != nullptr;
    const std::string caption = own ? setup_.questionCaption : kOwnQuestionCaption;
    const std::string question = (own ? setup_.questionText : kOwnQuestion) + std::string("\r\n") + FileName();
    const int16_t answer = core::ShowMessageBoxButton(WinToDosText(caption), WinToDosText(question), core::kMbYesNoCancel);
    dirty_ = true;
    closesAnswered_ = core::CloseRequestCount;
    // Yes closes only when Store succeeds; No closes without storing.
    closed_ = answer == core::kIdNo || (answer == core::kIdYes && Store());  // else: save elsewhere or discard
    // A Cancel or a failed store keeps the editor open and clears the program's pending close, so
    // no exit follows.
    if (!closed_) core::CloseRequested = false;
  }

  // ---- Commands -----------------------------------------------------------------------
  bool Enabled(uint8_t item) const {
    // Serves both the grey items of the drop-down and the gate in Command, so a shortcut of a
    // disabled item does nothing.
    switch (item) {
      case kMiRueckgaengig: return text_.CanUndo();
      case kMiAusschneiden:
      case kMiKopieren:
      case kMiLoeschen: return text_.HasSelection();
      case kMiEinfuegen: return !platform::Host().Clipboard().empty();
      case kMiAllesMarkieren: return !text_.Text().empty();
      default: return true;
    }
  }

  void Command(uint8_t item) {
    if (!Enabled(item)) return;
    dirty_ = true;
    switch (item) {
      case kMiNeu:
        text_.SetText({});
        text_.modified = true;
        topLine_ = leftColumn_ = 0;
        break;
      case kMiOeffnen: Open(); break;
      case kMiSpeichernUnter: SaveAs(); break;
      case kMiDruckeinrichtung:
        if (TextEditorPrinting.PrinterSetup != nullptr) TextEditorPrinting.PrinterSetup();
        else core::ShowWarning(Lang(kTextPrintingMissing));
        break;
      case kMiDrucken:
        if (TextEditorPrinting.PrintText != nullptr) TextEditorPrinting.PrintText(text_.Text(), PrintTitle());
        else core::ShowWarning(Lang(kTextPrintingMissing));
        break;
      case kMiBeenden: TryClose(); break;
      case kMiRueckgaengig: text_.Undo(); break;
      case kMiAusschneiden:
        CopySelection();
        text_.ReplaceSelection({});
        break;
      case kMiKopieren: CopySelection(); break;
      // The clipboard holds UTF-8 and the text Windows-1252; copying converts the other way.
      case kMiEinfuegen: text_.ReplaceSelection(platform::Utf8ToCp1252(platform::Host().Clipboard())); break;
      case kMiLoeschen: text_.ReplaceSelection({}); break;
      case kMiSuchen: SearchDialog(false); break;
      case kMiWeitersuchen:
        // With no search text yet, find-next opens the find dialog instead.
        if (findText_.empty()) SearchDialog(false);
        else FindNext();
        break;
      case kMiErsetzen: SearchDialog(true); break;
      case kMiAllesMarkieren: text_.Select(0, text_.Text().size()); break;
      default: break;
    }
    // A dialog or message box took the keys released meanwhile.
    if (item == kMiOeffnen || item == kMiSpeichernUnter || item == kMiDruckeinrichtung ||
        item == kMiDrucken || item == kMiSuchen || item == kMiWeitersuchen || item == kMiErsetzen) {
      // Key releases during a dialog never reached the editor, so the Ctrl state is read again and
      // Shift is assumed released.
      ctrl_ = !core::CtrlKeyReleased();
      shift_ = false;
    }
    // After every command the caret is scrolled into view.
    ShowCaret();
  }

  void CopySelection() {
    if (text_.HasSelection()) platform::Host().SetClipboard(platform::Cp1252ToUtf8(text_.SelectedText()));
  }

  // ---- Find and replace ----------------------------------------------------------------
  // Downward only, from the end of the selection, or from the start when
  // nothing is selected (not from the caret).
  bool FindNext() {
    // Example: selection 10..14 searches from 14, so repeated calls walk down the text. There is
    // no wrap-around: past the last match it returns false and the selection stays.
    const size_t start = text_.HasSelection() ? text_.SelEnd() : 0;
    const int64_t at = FindTextFrom(text_.Text(), findText_, int64_t(start), matchCase_);
    if (at < 0) return false;
    text_.Select(size_t(at), size_t(at) + findText_.size());
    ShowCaret();
    dirty_ = true;
    return true;
  }

  void ReplaceOnce() {
    // The replaced match is the one FindNext finds after the current selection.
    if (!FindNext()) return;
    const size_t at = text_.SelStart();
    text_.ReplaceSelection(withText_);
    // The replacement is selected, so the next search starts after it.
    text_.Select(at, at + withText_.size());
  }

  // Every occurrence from the start; each search goes on after the text put
  // in, so a replacement that holds the pattern ends after one pass.
  void ReplaceAll() {
    int32_t count = 0;
    size_t start = 0;
    // Example: text "aaaa", find "aa", replace with "a": a match at 0 gives "aaa" with start 1; a
    // match at 1 gives "aa" with start 2; nothing is found from 2, so the count is 2.
    for (int64_t at; (at = FindTextFrom(text_.Text(), findText_, int64_t(start), matchCase_)) >= 0; ++count) {
      text_.Select(size_t(at), size_t(at) + findText_.size());
      text_.ReplaceSelection(withText_);
      start = size_t(at) + withText_.size();
    }
    gView.replacements = count;
    ShowCaret();
    dirty_ = true;
  }

  class Search;
  void SearchDialog(bool replace);

  // ---- Caret and scrolling -----------------------------------------------------------------
  void ShowCaret() {
    // Vertically the view scrolls just enough to show the caret's line. Horizontally it jumps with
    // an 8-column margin. Example: 60 visible columns, left column 0 and caret column 60 give left
    // column 8; caret column 5 with left column 10 gives 0.
    const int32_t line = int32_t(text_.LineOf(text_.Caret())), col = int32_t(text_.ColumnOf(text_.Caret()));
    if (line < topLine_) topLine_ = line;
    if (line >= topLine_ + VisibleLines()) topLine_ = line - VisibleLines() + 1;
    if (col < leftColumn_) leftColumn_ = std::max(0, col - 8);
    if (col >= leftColumn_ + VisibleColumns()) leftColumn_ = col - VisibleColumns() + 8;
    dirty_ = true;
  }

  void MoveLines(int32_t delta, bool extend) {
    // The target line is clamped to the text, so Up on the first line stays there.
    const int32_t line = std::clamp<int32_t>(int32_t(text_.LineOf(text_.Caret())) + delta, 0,
                                             int32_t(text_.LineCount()) - 1);
    // The column wanted at the start of a run of vertical moves is kept, so passing through short
    // lines comes back to it. Other keys and edits reset it to -1.
    if (wantedColumn_ < 0) wantedColumn_ = int32_t(text_.ColumnOf(text_.Caret()));
    text_.MoveCaret(text_.PosAtColumn(size_t(line), size_t(wantedColumn_)), extend);
    ShowCaret();
  }

  size_t PosAtPoint(int x, int y) const {
    // Clicks below the last line hit the last line.
    const int32_t line = std::clamp<int32_t>(topLine_ + (y - TextY()) / kLineHeight, 0, int32_t(text_.LineCount()) - 1);
    // The half-cell offset rounds x to the nearest column boundary, so a click on a character's
    // right half lands after it.
    const int32_t col = std::max(0, leftColumn_ + (x - TextX() + kCharWidth / 2) / kCharWidth);
    return text_.PosAtColumn(size_t(line), size_t(col));
  }

  void Scroll(TScrollBar& bar, int32_t& first, int32_t delta) {
    // The limit is the maximum computed by the last Draw.
    first = std::clamp(first + delta, 0, std::max(0, bar.maximum));
    dirty_ = true;
  }

  // ---- Input ---------------------------------------------------------------------------------
  void Handle(const platform::Message& m);
  void KeyDown(uint32_t vk);
  void Char(uint8_t c);
  void LeftDown(const platform::Message& m);
  bool MenuKey(uint32_t vk);
  void MenuClick(int x, int y);

  // ---- Drawing -------------------------------------------------------------------------------
  void Draw();
  void DrawMenuBar();
  void DrawText();
  void DrawDropDown();
  core::TScreenRect DropDownRect() const;
  int DropDownRowAt(int x, int y) const;

  TTextEditorSetup& setup_;
  std::array<std::string, kEditorMenuItems> captions_;
  TEditText text_;
  TFormFrame frame_;
  TScreenWindow saved_;
  core::TScreenRect menuBar_{}, textRect_{};
  std::array<core::TScreenRect, 2> menuTitles_{};
  TScrollBar vbar_, hbar_;
  int32_t topLine_ = 0, leftColumn_ = 0, wantedColumn_ = -1;
  bool shift_ = false, ctrl_ = false, selecting_ = false, closed_ = false, dirty_ = true, swallowChar_ = false;
  int openMenu_ = -1, menuRow_ = -1;  // the drop-down shown and its highlighted row
  uint32_t closesAnswered_ = 0;       // of core::CloseRequestCount
  int dragBar_ = 0, grabOffset_ = 0;  // 1 vertical, 2 horizontal thumb held
  std::string findText_, withText_;
  bool matchCase_ = false;
};

// ---- Input -----------------------------------------------------------------------------------

void EditorForm::Handle(const platform::Message& m) {
  using namespace platform;
  switch (m.id) {
    // The main window repainted over the editor. Saving the new screen again keeps CloseWindow
    // from restoring an outdated background.
    case kMsgPaint:
      core::MainWindowProc(m);
      OpenWindow(saved_);  // the redraw changed what lies beneath
      dirty_ = true;
      break;
    case kMsgClose:
    case kMsgQuit:
      // Passed on and left pending for the program, while the editor asks about its own text
      // first.
      core::MainWindowProc(m);  // stays pending for the main loop
      TryCloseOnRequest();
      break;
    case kMsgKeyDown:
    case kMsgSysKeyDown:
      // Ctrl also goes to the main window so that the program's Ctrl state matches the editor's.
      if (m.wParam == kVkControl) core::MainWindowProc(m);  // the program's Ctrl state follows
      if (m.wParam == kVkShift) shift_ = true;
      else if (m.wParam == kVkControl) ctrl_ = true;
      else if (m.id == kMsgSysKeyDown && m.wParam == kVkF1 + 3) TryClose();  // Alt+F4
      else KeyDown(m.wParam);
      break;
    case kMsgKeyUp:
    case kMsgSysKeyUp:
      if (m.wParam == kVkControl) core::MainWindowProc(m);
      if (m.wParam == kVkShift) shift_ = false;
      if (m.wParam == kVkControl) ctrl_ = false;
      break;
    case kMsgChar: Char(uint8_t(m.wParam)); break;
    case kMsgSysChar: {
      // Alt with a letter opens the menu whose title has that accelerator.
      const uint8_t c = uint8_t(m.wParam >= 'a' && m.wParam <= 'z' ? m.wParam - 32 : m.wParam);
      for (int menu = 0; menu < 2; ++menu)
        if (c == TitleAccelerator(menu)) openMenu_ = menu, menuRow_ = -1, dirty_ = true;
      break;
    }
    case kMsgLButtonDown:
    case kMsgLButtonDblClk:
      // Shift is taken from the click's key flags, which are current even if a key release was
      // missed.
      shift_ = (m.wParam & kMkShift) != 0;
      LeftDown(m);
      break;
    case kMsgMouseMove:
      // With a menu open, hovering another title switches menus and hovering a row highlights it.
      // Leaving the rows keeps the last highlight.
      if (openMenu_ >= 0) {
        const int row = DropDownRowAt(MessageX(m), MessageY(m));
        for (int menu = 0; menu < 2; ++menu)
          if (PointIn(menuTitles_[size_t(menu)], MessageX(m), MessageY(m)) && menu != openMenu_) openMenu_ = menu, dirty_ = true;
        if (row != menuRow_ && row >= 0) menuRow_ = row, dirty_ = true;
      } else if ((m.wParam & kMkLButton) != 0 && selecting_) {
        text_.MoveCaret(PosAtPoint(MessageX(m), MessageY(m)), true);
        ShowCaret();
      } else if ((m.wParam & kMkLButton) != 0 && dragBar_ != 0) {
        TScrollBar& bar = dragBar_ == 1 ? vbar_ : hbar_;
        const int along = dragBar_ == 1 ? MessageY(m) - bar.rect.top : MessageX(m) - bar.rect.left;
        int32_t& first = dragBar_ == 1 ? topLine_ : leftColumn_;
        // The thumb position follows the pointer, less the arrow button at the bar's start and the
        // point where the thumb was grabbed, so it does not jump on the first move.
        first = ScrollPositionAt(bar, along - kScrollBarSize - grabOffset_);
        dirty_ = true;
      }
      break;
    case kMsgLButtonUp:
      selecting_ = false;
      dragBar_ = 0;
      break;
    case kMsgMouseWheel:
      // The sign of the wheel's high word picks the direction: a positive value scrolls 3 lines
      // up, any other 3 lines down.
      Scroll(vbar_, topLine_, int16_t(m.wParam >> 16) > 0 ? -3 : 3);
      break;
    default:
      core::MainWindowProc(m);
      break;
  }
}

void EditorForm::KeyDown(uint32_t vk) {
  using namespace platform;
  // An open menu takes its navigation keys first; other keys fall through.
  if (openMenu_ >= 0 && MenuKey(vk)) return;
  // The shortcuts of keys without a character (F3, Ctrl+Del); those of
  // letters come with their control character.
  if (vk < 'A' || vk > 'Z') {
    for (int menu = 0; menu < 2; ++menu)
      for (const TMenuRow& r : MenuRows(menu))
        if (r.item != kSeparator && r.key == vk && r.ctrl == ctrl_) {
          Command(r.item);
          return;
        }
  }
  // Only vertical moves keep the wanted column.
  if (vk != kVkUp && vk != kVkDown && vk != kVkPrior && vk != kVkNext) wantedColumn_ = -1;
  const size_t caret = text_.Caret();
  switch (vk) {
    case kVkLeft: text_.MoveCaret(ctrl_ ? text_.WordLeft(caret) : text_.PosLeft(caret), shift_); break;
    case kVkRight: text_.MoveCaret(ctrl_ ? text_.WordRight(caret) : text_.PosRight(caret), shift_); break;
    case kVkUp: MoveLines(-1, shift_); return;
    case kVkDown: MoveLines(1, shift_); return;
    case kVkPrior: MoveLines(-VisibleLines(), shift_); return;
    case kVkNext: MoveLines(VisibleLines(), shift_); return;
    case kVkHome:
      text_.MoveCaret(ctrl_ ? 0 : text_.LineStart(text_.LineOf(caret)), shift_);
      break;
    case kVkEnd:
      text_.MoveCaret(ctrl_ ? text_.Text().size() : text_.LineEnd(text_.LineOf(caret)), shift_);
      break;
    case kVkDelete:
      // Shift+Del cuts, Ctrl+Ins copies and Shift+Ins pastes, through Command so that the disabled
      // states apply.
      if (shift_) Command(kMiAusschneiden);
      else text_.DeleteForward();
      break;
    case kVkInsert:
      if (ctrl_) Command(kMiKopieren);
      else if (shift_) Command(kMiEinfuegen);
      break;
    // Other keys change nothing and leave the view where it is.
    default: return;
  }
  ShowCaret();
}

void EditorForm::Char(uint8_t c) {
  if (swallowChar_) {  // the character of a key that a menu took
    swallowChar_ = false;
    return;
  }
  // Commands run on the character, not on the key before it: a command that
  // closes the editor must not leave the character to the window below.
  if (openMenu_ >= 0) {
    // In an open menu a letter runs the item with that accelerator, and Enter, left by MenuKey,
    // runs the highlighted row. Any other character is swallowed.
    const auto& rows = MenuRows(openMenu_);
    for (size_t i = 0; i < rows.size(); ++i) {
      const bool byLetter = rows[i].item != kSeparator && Accelerator(captions_[rows[i].item]) == (c >= 'a' && c <= 'z' ? c - 32 : c);
      if (byLetter || (c == 13 && int(i) == menuRow_)) {
        openMenu_ = -1;
        Command(rows[i].item);
        return;
      }
    }
    return;
  }
  // Esc closes the editor, through the question when the text changed.
  if (c == 27) {
    TryClose();
    return;
  }
  // Ctrl with a letter arrives as a control character, 1 for A, so Ctrl+S gives 19 and finds 'S'.
  // An unmatched one is dropped, so no control byte enters the text.
  if (ctrl_ && c >= 1 && c <= 26) {  // Ctrl+letter
    for (int menu = 0; menu < 2; ++menu)
      for (const TMenuRow& r : MenuRows(menu))
        if (r.item != kSeparator && r.ctrl && r.key == uint32_t('A' + c - 1)) {
          Command(r.item);
          return;
        }
    return;
  }
  wantedColumn_ = -1;
  // 8 deletes backwards, 13 inserts the text's line break and 9 a tab. Other characters below 32
  // are ignored and leave the view as it is.
  if (c == 8) text_.DeleteBack();
  else if (c == 13) text_.ReplaceSelection(text_.NewLine());
  else if (c == 9) text_.ReplaceSelection("\t", true);
  else if (c >= 32) text_.ReplaceSelection(std::string(1, char(c)), true);
  else return;
  ShowCaret();
}

bool EditorForm::MenuKey(uint32_t vk) {
  using namespace platform;
  // Only Esc's character is swallowed, so closing a menu with Esc does not also close the editor.
  swallowChar_ = vk == kVkEscape;
  const auto& rows = MenuRows(openMenu_);
  // Steps to the next row that is not a separator, wrapping around. From no highlight (-1), Down
  // gives (-1 + 1 + 9) % 9 = 0 in the nine-row file menu.
  auto step = [&](int dir) {
    int r = menuRow_;
    for (size_t n = 0; n < rows.size(); ++n) {
      r = (r + dir + int(rows.size())) % int(rows.size());
      if (rows[size_t(r)].item != kSeparator) break;
    }
    menuRow_ = r;
  };
  dirty_ = true;
  switch (vk) {
    case kVkEscape: openMenu_ = -1; return true;
    case kVkUp: step(-1); return true;
    case kVkDown: step(1); return true;
    case kVkLeft:
    // Left and Right switch between the two menus with no row highlighted.
    case kVkRight: openMenu_ = 1 - openMenu_, menuRow_ = -1; return true;
    case kVkReturn: return true;  // the highlighted entry runs on the character
    default: return false;
  }
}

void EditorForm::LeftDown(const platform::Message& m) {
  const int x = MessageX(m), y = MessageY(m);
  // Order of hit tests: an open menu takes any click, then the close box, the scroll bars and the
  // text.
  if (openMenu_ >= 0 || PointIn(menuBar_, x, y)) {
    MenuClick(x, y);
    return;
  }
  if (PointIn(FormCloseBox(frame_), x, y)) {
    TryClose();
    return;
  }
  // which is 1 for the vertical bar and 2 for the horizontal one, the same codes as dragBar_.
  for (int which = 1; which <= 2; ++which) {
    TScrollBar& bar = which == 1 ? vbar_ : hbar_;
    int32_t& first = which == 1 ? topLine_ : leftColumn_;
    const int32_t page = which == 1 ? VisibleLines() : VisibleColumns();
    switch (HitScrollBar(bar, x, y)) {
      case ScrollPart::LineBack: Scroll(bar, first, -1); return;
      case ScrollPart::LineForward: Scroll(bar, first, 1); return;
      case ScrollPart::PageBack: Scroll(bar, first, -page); return;
      case ScrollPart::PageForward: Scroll(bar, first, page); return;
      case ScrollPart::Thumb: {
        const core::TScreenRect t = ScrollThumbRect(bar);
        dragBar_ = which;
        // The grab point inside the thumb is kept so that dragging moves the thumb by the
        // pointer's motion.
        grabOffset_ = which == 1 ? y - t.top : x - t.left;
        return;
      }
      default: break;
    }
  }
  if (!PointIn(textRect_, x, y)) return;
  wantedColumn_ = -1;
  const size_t pos = PosAtPoint(x, y);
  // A double click selects the word at the click; a single one places the caret, extends the
  // selection with Shift, and starts a drag selection.
  if (m.id == platform::kMsgLButtonDblClk) {
    size_t from = 0, to = 0;
    text_.WordAt(pos, from, to);
    text_.Select(from, to);
  } else {
    text_.MoveCaret(pos, shift_);
    selecting_ = true;
  }
  ShowCaret();
}

void EditorForm::MenuClick(int x, int y) {
  dirty_ = true;
  for (int menu = 0; menu < 2; ++menu)
    if (PointIn(menuTitles_[size_t(menu)], x, y)) {
      // Clicking a title toggles its menu.
      openMenu_ = openMenu_ == menu ? -1 : menu;
      menuRow_ = -1;
      return;
    }
  // Any other click closes the menu and runs the row under it unless that row is a separator; a
  // click outside only closes.
  const int row = openMenu_ >= 0 ? DropDownRowAt(x, y) : -1;
  const int menu = openMenu_;
  openMenu_ = -1;
  if (row >= 0 && MenuRows(menu)[size_t(row)].item != kSeparator) Command(MenuRows(menu)[size_t(row)].item);
}

// ---- Drawing ------------------------------------------------------------------------------------

void EditorForm::Draw() {
  // A full redraw in a fixed order: frame, menu bar, text, scroll bars, and the drop-down last so
  // that it lies over the text. The scroll ranges are set here, and Scroll and ShowCaret use them
  // until the next Draw.
  core::HideCrosshair();
  DrawFormFrame(frame_, WinToDosText(Text(setup_.caption, kOwnCaption)));
  DrawMenuBar();
  DrawText();
  // Example: 100 lines with 18 visible give a maximum of 82.
  vbar_.maximum = std::max<int32_t>(0, int32_t(text_.LineCount()) - VisibleLines());
  vbar_.page = VisibleLines();
  // The first line is clamped because the text may have shrunk since the last draw.
  vbar_.position = topLine_ = std::clamp(topLine_, 0, vbar_.maximum);
  // The caret may stand beyond the longest line's end: the range then reaches it.
  leftColumn_ = std::max(0, leftColumn_);
  hbar_.maximum = std::max<int32_t>({0, int32_t(text_.LongestLineColumns()) + 1 - VisibleColumns(), leftColumn_});
  hbar_.page = VisibleColumns();
  hbar_.position = leftColumn_;
  DrawScrollBar(vbar_);
  DrawScrollBar(hbar_);
  const core::TScreenRect c = FormClientRect(frame_);
  // The square where the two scroll bars meet.
  core::FillBar(vbar_.rect.left, hbar_.rect.top, c.right, c.bottom, kMenuGrey);
  if (openMenu_ >= 0) DrawDropDown();
  dirty_ = false;
}

void EditorForm::DrawMenuBar() {
  core::FillBar(menuBar_.left, menuBar_.top, menuBar_.right, menuBar_.bottom, kMenuGrey);
  core::SetTextAlignment(0, 2);
  for (int menu = 0; menu < 2; ++menu) {
    const core::TScreenRect& r = menuTitles_[size_t(menu)];
    if (menu == openMenu_) {
      core::FillBar(r.left, r.top, r.right, r.bottom, kMenuBlue);
      core::SetDrawColor(kWhite);
    } else {
      core::SetDrawColor(kBlack);
    }
    // A title's label starts 7 pixels inside its rectangle, and the open one is drawn white on
    // blue.
    DrawAccelText(C16(r.left + 7), C16(r.top + 3), captions_[menu == 0 ? kMiDatei : kMiBearbeiten]);
  }
}

void EditorForm::DrawText() {
  const core::TScreenRect& r = textRect_;
  core::FillBar(r.left, r.top, r.right, r.bottom, kTextWhite);
  DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
  // Without a drawing context, only the background and frame are drawn.
  if (core::DrawDC == nullptr) return;
  const platform::Rect keptClip = core::DrawDC->Clip();
  // Clipped to the inside of the frame, so long lines and selection bars stop at its edge. The old
  // clip is restored at the end.
  core::DrawDC->SetClip({r.left + 2, r.top + 2, r.right - 1, r.bottom - 1});
  core::SetTextAlignment(0, 2);
  const size_t selA = text_.SelStart(), selB = text_.SelEnd();
  const int32_t lines = int32_t(text_.LineCount());
  // One more line than fits, so a partly visible bottom line is drawn too.
  for (int32_t i = 0; i <= VisibleLines() && topLine_ + i < lines; ++i) {
    const size_t line = size_t(topLine_ + i), start = text_.LineStart(line), end = text_.LineEnd(line);
    std::string shown;  // tabs expanded, control characters as blanks
    std::vector<size_t> columnOf;  // column of each byte of the line
    for (size_t p = start; p < end; ++p) {
      // The display column of each byte lets selection and caret positions find their x after tab
      // expansion. The extra entry after the loop stands for the line's end.
      columnOf.push_back(shown.size());
      const char ch = text_.Text()[p];
      // A tab pads to the next multiple of kTabColumns.
      if (ch == '\t') shown.append(kTabColumns - shown.size() % kTabColumns, ' ');
      else shown += uint8_t(ch) < 32 ? ' ' : ch;
    }
    columnOf.push_back(shown.size());
    const int16_t y = C16(TextY() + kLineHeight * i);
    auto colX = [&](size_t col) { return C16(TextX() + kCharWidth * (int32_t(col) - leftColumn_)); };
    core::SetDrawColor(kBlack);
    // Columns left of the horizontal scroll position are cut off, and the rest starts at the
    // text's left edge.
    if (size_t(leftColumn_) < shown.size()) core::DrawTextXYRaw(TextX(), C16(y + 3), std::string_view(shown).substr(size_t(leftColumn_)));
    // The selected part of the line: white on blue (a selected line break as one blank).
    const size_t a = std::clamp(selA, start, end), b = std::clamp(selB, start, end);
    // A line break is selected when the selection runs past the line's end and the line is not the
    // last one.
    const bool breakSelected = selA <= end && selB > end && end < text_.Text().size();
    if (a < b || breakSelected) {
      // A selected break widens the bar by one column.
      const size_t ca = columnOf[a - start], cb = columnOf[b - start] + (breakSelected ? 1 : 0);
      core::FillBar(colX(ca), y, C16(colX(cb) - 1), C16(y + kLineHeight - 1), kSelectionBlue);
      core::SetDrawColor(kWhite);
      if (cb > ca && ca < shown.size()) core::DrawTextXYRaw(colX(ca), C16(y + 3), std::string_view(shown).substr(ca, cb - ca));
    }
    // The caret line is drawn only while no menu is open and nothing is selected; the min keeps
    // its position on this line.
    if (openMenu_ < 0 && !text_.HasSelection() && text_.LineOf(text_.Caret()) == line) {
      const int16_t cx = colX(columnOf[std::min(text_.Caret(), end) - start]);
      core::SetDrawMode(13, kBlack);
      core::DrawLine(cx, y, cx, C16(y + kLineHeight));
    }
  }
  core::DrawDC->SetClip(keptClip);
}

core::TScreenRect EditorForm::DropDownRect() const {
  const auto& rows = MenuRows(openMenu_);
  // Height: 4 pixels plus 18 per item and 8 per separator. Example: the file menu's 6 items and 3
  // separators give 136. Width: widest label plus widest shortcut plus 48.
  int32_t labelW = 0, keyW = 0, h = 4;
  for (const TMenuRow& r : rows) {
    if (r.item == kSeparator) {
      h += 8;
      continue;
    }
    h += kMenuRowHeight;
    labelW = std::max<int32_t>(labelW, core::LabelTextWidth(WinToDosText(WithoutAmpersand(captions_[r.item]))));
    keyW = std::max<int32_t>(keyW, core::LabelTextWidth(ShortcutText(r)));
  }
  const core::TScreenRect& t = menuTitles_[size_t(openMenu_)];
  return {1, t.left, C16(menuBar_.bottom + 1), C16(t.left + labelW + keyW + 48), C16(menuBar_.bottom + h)};
}

int EditorForm::DropDownRowAt(int x, int y) const {
  if (openMenu_ < 0) return -1;
  const core::TScreenRect r = DropDownRect();
  if (!PointIn(r, x, y)) return -1;
  // Rows start 2 pixels down with the same heights as in DrawDropDown, so hit tests match the
  // drawing.
  int32_t top = r.top + 2;
  const auto& rows = MenuRows(openMenu_);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t h = rows[i].item == kSeparator ? 8 : kMenuRowHeight;
    if (y >= top && y < top + h) return int(i);
    top += h;
  }
  return -1;
}

void EditorForm::DrawDropDown() {
  const core::TScreenRect r = DropDownRect();
  core::FillBar(r.left, r.top, r.right, r.bottom, kMenuGrey);
  DrawRaisedFrame(r.left, r.top, r.right, r.bottom);
  int32_t top = r.top + 2;
  const auto& rows = MenuRows(openMenu_);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TMenuRow& row = rows[i];
    if (row.item == kSeparator) {
      DrawEtchedHLine(C16(r.left + 3), C16(top + 3), C16(r.right - 3));
      top += 8;
      continue;
    }
    const bool enabled = Enabled(row.item), lit = int(i) == menuRow_;
    if (lit) core::FillBar(C16(r.left + 3), C16(top), C16(r.right - 3), C16(top + kMenuRowHeight - 1), kMenuBlue);
    // Disabled items are grey and keep their highlight bar without white text.
    if (enabled) core::SetDrawColor(lit ? kWhite : kBlack);
    else core::SetDrawColorRGB(kDisabledGrey);
    DrawAccelText(C16(r.left + 18), C16(top + 2), captions_[row.item]);
    const std::string key = ShortcutText(row);
    // Shortcuts are right-aligned 10 pixels from the menu's edge.
    core::DrawLabelText(C16(r.right - 10 - core::LabelTextWidth(key)), C16(top + 2), key);
    top += kMenuRowHeight;
  }
}

// ---- The find and replace dialogs ----------------------------------------------------------------

// The find dialog (one field) and the replace dialog (two), over the
// editor's top right corner. It stays open while its buttons act on the
// editor, which is drawn again beneath it after each.
class EditorForm::Search {
 public:
  // 380 pixels wide, 118 high or 150 with the replace field. It sits 20 pixels left of the
  // editor's client area's right edge and 40 below its top, clamped to the screen.
  Search(EditorForm& editor, bool replace) : e_(editor), replace_(replace), fieldCount_(replace ? 2 : 1) {
    const int16_t w = 380, h = replace ? 150 : 118;
    const core::TScreenRect c = FormClientRect(e_.frame_);
    const int16_t left = C16(std::clamp<int32_t>(c.right - w - 20, 0, core::ScreenMaxX - w));
    const int16_t top = C16(std::clamp<int32_t>(c.top + 40, 0, core::ScreenMaxY - h));
    frame_ = {left, top, C16(left + w - 1), C16(top + h - 1)};
    in_ = FormClientRect(frame_);
    // The fields start with the last search and replacement texts, caret at their end.
    fields_[0].text = e_.findText_;
    fields_[1].text = e_.withText_;
    for (int i = 0; i < 2; ++i) {
      fields_[i].caret = fields_[i].text.size();
      // The fields are 28 pixels apart, between the labels and the button column.
      fieldRects_[i] = {1, C16(in_.left + 120), C16(in_.top + 10 + 28 * i), C16(in_.right - 110),
                        C16(in_.top + 31 + 28 * i)};
    }
    checkY_ = C16(in_.top + 16 + 28 * fieldCount_);
    // Buttons stack from the top in this order: find-next, then replace and replace-all in replace
    // mode, then cancel. The first is drawn as the default.
    AddButton(WinToDosText(e_.captions_[kMiWeitersuchen]), kFind);
    if (replace) AddButton(WinToDosText(e_.captions_[kMiErsetzen]), kReplace), AddButton(Lang(kTextReplaceAll), kAll);
    AddButton(Lang(kTextCancel), kCancel);
    title_ = WinToDosText(WithoutAmpersand(e_.captions_[replace ? kMiErsetzen : kMiSuchen]));
    under_.left = frame_.left, under_.top = frame_.top, under_.right = frame_.right, under_.bottom = frame_.bottom;
    // The area saved under the dialog and restored when it ends.
    under_.lines = C16(h / 16 + 2);
  }

  // A loop of its own, ended by done_ or by any new close request, which the editor's loop then
  // answers.
  void Run() {
    OpenWindow(under_);
    Draw();
    const uint32_t closes = core::CloseRequestCount;
    while (!done_) {
      platform::Host().Present();
      core::WaitForMessage();
      if (platform::TerminationRequested()) core::TerminateOnSignal();
      platform::Message m;
      while (!done_ && platform::Host().PeekMessage(m)) Handle(m);
      done_ = done_ || core::CloseRequestCount != closes;  // the editor answers it
    }
    CloseWindow(under_);
  }

 private:
  enum Action { kFind, kReplace, kAll, kCancel };

  void AddButton(const std::string& caption, Action action) {
    const int16_t y = C16(in_.top + 8 + 28 * int(buttons_.size()));
    // Buttons are 90 by 23 pixels in the right column, 28 pixels apart.
    buttons_.push_back({{{1, C16(in_.right - 98), y, C16(in_.right - 8), C16(y + 23)}, caption}, action});
  }

  void Draw() {
    DrawFormFrame(frame_, title_);
    core::SetDrawColor(kBlack);
    core::SetTextAlignment(0, 2);
    core::DrawLabelText(C16(in_.left + 8), C16(in_.top + 14), Lang(kTextFindWhat));
    if (replace_) core::DrawLabelText(C16(in_.left + 8), C16(in_.top + 42), Lang(kTextReplaceWith));
    for (int i = 0; i < fieldCount_; ++i) DrawLineField(fields_[i], fieldRects_[i], focus_ == i);
    DrawCheckBox(C16(in_.left + 8), checkY_, "", e_.matchCase_);
    DrawAccelText(C16(in_.left + 27), C16(checkY_ + 1), DosToWinText(Lang(kTextMatchCase)));
    for (size_t i = 0; i < buttons_.size(); ++i) DrawDialogButton(buttons_[i].first, i == 0);
  }

  // The editor beneath first (it may have changed), then the dialog again.
  void RedrawBoth() {
    // The screen under the dialog is restored first, so the editor draws as a whole; then the new
    // screen is saved and the dialog drawn over it.
    CloseWindow(under_);
    e_.Draw();
    OpenWindow(under_);
    Draw();
  }

  void Act(Action action) {
    // The field texts go to the editor before each action, so they are kept after a cancel too.
    e_.findText_ = fields_[0].text;
    e_.withText_ = fields_[1].text;
    switch (action) {
      case kFind: e_.FindNext(); break;
      case kReplace: e_.ReplaceOnce(); break;
      case kAll: e_.ReplaceAll(); break;
      case kCancel: done_ = true; return;
    }
    // Redrawn only when the editor marked itself dirty; a search without a match leaves both as
    // they are.
    if (e_.dirty_) RedrawBoth();
  }

  void Click(int x, int y) {
    // The close box acts like Cancel.
    if (PointIn(FormCloseBox(frame_), x, y)) return Act(kCancel);
    for (int i = 0; i < fieldCount_; ++i)
      if (PointIn(fieldRects_[i], x, y)) focus_ = i;
    // The check box's 12 by 12 square at the left toggles matching case.
    if (x >= in_.left + 8 && x <= in_.left + 20 && y >= checkY_ && y <= checkY_ + 12) e_.matchCase_ = !e_.matchCase_;
    for (const auto& [b, action] : buttons_)
      if (!done_ && PointIn(b.rect, x, y)) Act(action);
  }

  void Handle(const platform::Message& m) {
    using namespace platform;
    switch (m.id) {
      case kMsgPaint:
        core::MainWindowProc(m);
        // The editor's saved area is saved again before both are redrawn over the repainted
        // window.
        OpenWindow(e_.saved_);
        RedrawBoth();
        break;
      case kMsgClose:
      case kMsgQuit:
        // Passed on; Run sees the raised count and ends so that the editor can ask.
        core::MainWindowProc(m);
        break;
      case kMsgKeyDown:
        if (fields_[focus_].HandleKey(m.wParam)) Draw();
        break;
      case kMsgChar:
        // Enter and Esc act on their character, so that none is left to the editor.
        if (m.wParam == 27) Act(kCancel);
        else if (m.wParam == 13) Act(kFind);
        else if (m.wParam == 9) focus_ = (focus_ + 1) % fieldCount_;
        else fields_[focus_].HandleChar(uint8_t(m.wParam));
        if (!done_) Draw();
        break;
      case kMsgSysChar: {
        const uint8_t c = uint8_t(m.wParam >= 'a' && m.wParam <= 'z' ? m.wParam - 32 : m.wParam);
        for (const auto& [b, action] : buttons_)
          if (!done_ && c == Accelerator(b.caption)) Act(action);
        // The match-case accelerator comes from the language text, like its label.
        if (c == Accelerator(Lang(kTextMatchCase))) e_.matchCase_ = !e_.matchCase_;
        if (!done_) Draw();
        break;
      }
      case kMsgLButtonDown:
      case kMsgLButtonDblClk:
        core::MainWindowProc(m);
        Click(MessageX(m), MessageY(m));
        if (!done_) Draw();
        break;
      case kMsgKeyUp:
      // System keys are ignored here, so Alt+F4 does not reach the editor while the dialog is
      // open.
      case kMsgSysKeyDown:
      case kMsgSysKeyUp:
        break;
      default:
        core::MainWindowProc(m);
        break;
    }
  }

  EditorForm& e_;
  bool replace_;
  int fieldCount_;
  TFormFrame frame_;
  core::TScreenRect in_{};
  TLineField fields_[2];
  core::TScreenRect fieldRects_[2]{};
  int16_t checkY_ = 0;
  std::vector<std::pair<TDialogButton, Action>> buttons_;
  std::string title_;
  TScreenWindow under_;
  int focus_ = 0;
  bool done_ = false;
};

void EditorForm::SearchDialog(bool replace) {
  (replace ? gView.replaceDialogOpened : gView.findDialogOpened) = true;
  Search dialog(*this, replace);
  dialog.Run();
  dirty_ = true;
}

// The error messages: the set-up's caption and text, or the editor's own.
void ShowFileError(const char* caption, const char* text, const char* ownText, const std::string& name) {
  // The set-up's texts are used only when caption and text are both given. The message reads
  // caption, colon, text, then the file name on its own line.
  const bool own = caption != nullptr && text != nullptr;
  const std::string message = own ? std::string(caption) + ":\r\n" + text + "\r\n" + name
                                  : std::string(kOwnErrorCaption) + ":\r\n" + ownText + "\r\n" + name;
  core::ShowMessageBox(core::EditionName(), WinToDosText(message), core::kMbOk);
}

}  // namespace

bool RunTextEditor(TTextEditorSetup& setup) {
  // The previous set-up is put back afterwards, so a nested call leaves the outer editor's error
  // texts in place.
  TTextEditorSetup* kept = TextEditorSetup;
  TextEditorSetup = &setup;
  gView = {};
  bool modified = false;
  {
    // The form lives in its own block, so it is destroyed before the set-up is restored.
    EditorForm form(setup);
    modified = form.Run();
  }
  TextEditorSetup = kept;
  return modified;
}

void ShowLoadError(const std::string& name) {
  const TTextEditorSetup* s = TextEditorSetup;
  // Callable outside the editor as well: with no current set-up, the own texts are used.
  ShowFileError(s ? s->errorCaption : nullptr, s ? s->loadErrorText : nullptr, kOwnLoadError, name);
}

void ShowWriteError(const std::string& name) {
  const TTextEditorSetup* s = TextEditorSetup;
  ShowFileError(s ? s->errorCaption : nullptr, s ? s->writeErrorText : nullptr, kOwnWriteError, name);
}

const TTextEditorView& LastTextEditorView() { return gView; }

void ResetTextEditorState() {
  // Clears the current set-up and the result; the printing hooks stay.
  TextEditorSetup = nullptr;
  gView = {};
}

}  // namespace ui
