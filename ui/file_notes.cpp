/*
 * Reads the four-line note that ".sld", ".akv" and ".wzb" files carry as 204 bytes, converts those
 * bytes to text and back, and runs the modal form that edits the note. EditFileNote splits the
 * text into memo lines, opens a window and loops: PollDialogInput gathers one key or mouse edge,
 * HandleFormInput turns it into cancel, OK or a memo edit, and the memo is repainted only after a
 * key or left press. OK passes through NoteFormCloseQuery, which can ask before trimming and
 * leaves exactly four lines of at most 50 characters. The lines are then joined with CR LF.
 */
#include "ui/file_notes.hpp"

#include <algorithm>
#include <cstring>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "platform/codepage.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace ui {

namespace {

constexpr int16_t kBlack = 274;  // a fixed colour, whatever the palette holds
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr int kMemoX = 8, kMemoY = 8, kMemoW = 425, kMemoH = 113;
constexpr int kFormCaption = kCaptionStripHeight;  // the client area starts below the caption bar
constexpr int kMemoRows = 7;                        // 16-pixel lines in the 113-pixel memo

// The comparison is exact, so the extension must already be lower case with its dot; ".SLD" yields
// no note.
bool KnownNoteKind(const std::string& ext) { return ext == ".sld" || ext == ".akv" || ext == ".wzb"; }

// A note whose length bytes are all at most 50; else "".
std::string NoteText(const uint8_t* note) {
  std::string text;
  for (int i = 0; i < kNoteLines; ++i) {
    const uint8_t len = note[i * kNoteLinePitch];
    if (len > kNoteLineLength) return {};
    if (i > 0) text += "\r\n";
    text.append(reinterpret_cast<const char*>(note + i * kNoteLinePitch + 1), len);
  }
  return text;
}

void PlaceForm(TKTextForm& f) {
  // ScreenMaxX is the last pixel, so the +1 gives the width; with 640 pixels the form starts at
  // (640 - 442) / 2 = 99, and it is pinned to 0 on a narrower screen.
  f.left = int16_t(std::max(0, (core::ScreenMaxX + 1 - kNoteFormWidth) / 2));
  f.top = int16_t(std::max(0, (core::ScreenMaxY + 1 - kNoteFormHeight) / 2));
}

TButtonRect FormButton(const TKTextForm& f, int x) {
  // Buttons sit 136 pixels below the client top and are 80 by 24 pixels; x is the offset from the
  // form's left edge (OK at 112, Cancel at 248).
  const int16_t top = int16_t(f.top + kFormCaption + 136);
  return {1, int16_t(f.left + x), top, int16_t(f.left + x + 80), int16_t(top + 24)};
}

void DrawMemo(const TKTextForm& f, int firstRow) {
  const int16_t x1 = int16_t(f.left + kMemoX), y1 = int16_t(f.top + kFormCaption + kMemoY);
  // The white fill erases the old text and the old caret, because the memo is repainted whole on
  // each change without redrawing the form.
  core::FillBar(x1, y1, int16_t(x1 + kMemoW - 1), int16_t(y1 + kMemoH - 1), kWhiteRgb);
  DrawSunkenFrame(int16_t(x1 - 1), int16_t(y1 - 1), int16_t(x1 + kMemoW), int16_t(y1 + kMemoH));
  core::SetDrawColorRGB(0);
  // At most seven rows from firstRow, 16 pixels apart; each line is cut to 52 characters so that a
  // long line, which editing allows up to 255, does not run past the memo.
  for (int r = 0; r < kMemoRows && firstRow + r < int(f.lines.size()); ++r) {
    const std::string& line = f.lines[size_t(firstRow + r)];
    core::DrawTextXYRaw(int16_t(x1 + 2), int16_t(y1 + 2 + 16 * r + 3), line.substr(0, 52));
  }
  // Characters are 8 pixels wide, so caretColumn 10 puts the caret bar at x1 + 82; nothing is
  // drawn when the caret row is scrolled out or past column 52.
  const int r = f.caretLine - firstRow;
  if (r >= 0 && r < kMemoRows && f.caretColumn <= 52) {
    const int16_t cx = int16_t(x1 + 2 + 8 * f.caretColumn), cy = int16_t(y1 + 2 + 16 * r);
    core::DrawLine(cx, cy, cx, int16_t(cy + 15));
  }
}

void DrawNoteForm(const TKTextForm& f) {
  DrawPanel(f.left, f.top, int16_t(f.left + kNoteFormWidth - 1), int16_t(f.top + kNoteFormHeight - 1),
            f.caption, 2);
  DrawTextButton(f.okCaption, FormButton(f, 112), kButtonFace, kBlack, false);
  DrawTextButton(f.cancelCaption, FormButton(f, 248), kButtonFace, kBlack, false);
}

// Scrolls just enough to show the caret: caretLine 9 with firstRow 0 gives 9 - 7 + 1 = 3, so rows
// 3 to 9 are shown.
int FirstShownRow(const TKTextForm& f, int firstRow) {
  if (f.caretLine < firstRow) return f.caretLine;
  if (f.caretLine >= firstRow + kMemoRows) return f.caretLine - kMemoRows + 1;
  return firstRow;
}

// The memo's keys: typing, Enter splits a line, Backspace and Del join them.
void MemoKey(TKTextForm& f, int key) {
  std::string& line = f.lines[size_t(f.caretLine)];
  // Up and Down change only the line, so the column kept from a longer line is clamped here before
  // it is used as an index.
  f.caretColumn = std::min<int>(f.caretColumn, int(line.size()));
  if (key == 13) {
    // Enter splits at the caret: "abcdef" with the caret at 2 leaves "ab" and inserts "cdef"
    // below, with the caret at its start.
    std::string rest = line.substr(size_t(f.caretColumn));
    line.resize(size_t(f.caretColumn));
    f.lines.insert(f.lines.begin() + f.caretLine + 1, rest);
    ++f.caretLine;
    f.caretColumn = 0;
  } else if (key == 8 && f.caretColumn == 0 && f.caretLine > 0) {
    // The rest is copied first because erase invalidates the reference `line`; the caret lands at
    // the join point, which is the old length of the previous line.
    std::string rest = line;
    f.lines.erase(f.lines.begin() + f.caretLine);
    --f.caretLine;
    f.caretColumn = int(f.lines[size_t(f.caretLine)].size());
    f.lines[size_t(f.caretLine)] += rest;
  } else if (key == kExtendedKey + 83 && f.caretColumn == int(line.size()) &&
             f.caretLine + 1 < int(f.lines.size())) {
    // Del at the end of a line pulls the next line up; Del inside a line goes to EditTextKey.
    line += f.lines[size_t(f.caretLine + 1)];
    f.lines.erase(f.lines.begin() + f.caretLine + 1);
  } else if (key == kExtendedKey + 72 && f.caretLine > 0) {
    --f.caretLine;
  } else if (key == kExtendedKey + 80 && f.caretLine + 1 < int(f.lines.size())) {
    ++f.caretLine;
  } else {
    // Lines may grow to 255 bytes and the memo to any number of lines while editing; only
    // NoteFormCloseQuery enforces 4 x 50.
    EditTextKey(line, f.caretColumn, key, 255);
  }
  f.caretColumn = std::min<int>(f.caretColumn, int(f.lines[size_t(f.caretLine)].size()));
}

bool AskTrimNote(const TKTextForm& f) {
  AlertBeep();
  // Yes returns true and allows trimming; the caption and question are shown as one message split
  // by CR LF.
  return core::AskYesNo(f.questionCaption + "\r\n" + f.questionText);
}

// 1 OK (closing allowed), 0 cancelled, -1 going on.
int HandleFormInput(TKTextForm& f, const TDialogInput& in) {
  // Escape, a right press or a close request cancel before anything else in the pass is looked at.
  if (in.closeRequested || in.key == 27 || in.rightPress) return 0;
  if (in.leftPress) {
    // A left press anywhere but the two buttons, the memo included, changes nothing; only the
    // keyboard moves the caret.
    if (MouseInButton(FormButton(f, 248))) return 0;
    // When the trim question is answered No, -1 keeps the form open with the over-long memo.
    if (MouseInButton(FormButton(f, 112))) return NoteFormCloseQuery(f) ? 1 : -1;
    return -1;
  }
  if (in.key == 10) return NoteFormCloseQuery(f) ? 1 : -1;  // Ctrl+Enter
  if (in.key >= 0) MemoKey(f, in.key);
  return -1;
}

}  // namespace

// ---- Note bytes --------------------------------------------------------------------
std::string NoteTextOfBytes(const uint8_t* note) { return note == nullptr ? std::string() : NoteText(note); }

std::vector<std::string> SplitNoteLines(const std::string& text) {
  // The vector starts with one empty line, so "" gives one line and a trailing break gives a
  // trailing empty line. "a\r\n\rb" gives "a", "" and "b", because CR LF counts as one break.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

void StoreNoteBytes(const std::string& text, uint8_t* note) {
  // All 204 bytes are cleared first, so unused lines have length 0 and no earlier bytes remain.
  // Lines past the fourth are dropped, and a 60-character line stores length 50 and its first 50
  // bytes.
  std::memset(note, 0, size_t(kNoteLines * kNoteLinePitch));
  const std::vector<std::string> lines = SplitNoteLines(text);
  for (int i = 0; i < kNoteLines && i < int(lines.size()); ++i) {
    const size_t len = std::min<size_t>(lines[size_t(i)].size(), kNoteLineLength);
    note[i * kNoteLinePitch] = uint8_t(len);
    std::memcpy(note + i * kNoteLinePitch + 1, lines[size_t(i)].data(), len);
  }
}

std::string ReadFileNote(const std::string& fileName, const std::string& extension) {
  // Other kinds and missing files return "" before any file is opened.
  if (!KnownNoteKind(extension) || !platform::FileExists(fileName)) return {};
  platform::FileStream file;
  if (file.Open(fileName, platform::OpenMode::Read) != 0) return {};
  // A document keeps its note at the end of its 379-byte head.
  if (extension == ".sld" && file.Seek(175) != 0) return {};
  // ".akv" and ".wzb" are read from offset 0.
  uint8_t note[kNoteLines * kNoteLinePitch];
  int err = 0;
  size_t got = 0;
  // Short reads are repeated until all 204 bytes are in; a zero read or an error stops the loop,
  // and a shorter file then yields "".
  while (got < sizeof note) {
    const size_t n = file.Read(note + got, sizeof note - got, err);
    if (n == 0 || err != 0) break;
    got += n;
  }
  if (got != sizeof note) return {};
  return NoteText(note);
}

// ---- The note form ---------------------------------------------------------------
std::string NoteFormText(const TKTextForm& form) {
  // Joins with CR LF, the reverse of SplitNoteLines, so a note read, edited and stored keeps its
  // line breaks.
  std::string text;
  for (size_t i = 0; i < form.lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += form.lines[i];
  }
  return text;
}

bool NoteFormCloseQuery(TKTextForm& form) {
  while (form.lines.size() > 1 && form.lines.back().empty()) form.lines.pop_back();
  bool overflow = form.lines.size() > size_t(kNoteLines);
  for (const std::string& line : form.lines) overflow = overflow || line.size() > size_t(kNoteLineLength);
  if (overflow && !AskTrimNote(form)) return false;
  // Pads a shorter memo with empty lines to exactly four, or drops the extra lines after a Yes.
  form.lines.resize(kNoteLines);
  for (std::string& line : form.lines)
    if (line.size() > size_t(kNoteLineLength)) line.resize(kNoteLineLength);
  // The caret may have been on a dropped line; its column is clamped by MemoKey on the next key.
  form.caretLine = std::min(form.caretLine, kNoteLines - 1);
  return true;
}

bool EditFileNote(std::string& noteText, const char* okCaption, const char* cancelCaption,
                  const char* questionCaption, const char* formCaption, const char* questionText) {
  TKTextForm f;
  f.lines = SplitNoteLines(noteText);
  if (okCaption != nullptr) f.okCaption = okCaption;
  if (cancelCaption != nullptr) f.cancelCaption = cancelCaption;
  if (questionCaption != nullptr) f.questionCaption = questionCaption;
  if (formCaption != nullptr) f.caption = formCaption;
  if (questionText != nullptr) f.questionText = questionText;
  PlaceForm(f);
  TScreenWindow w;
  w.left = f.left;
  w.top = f.top;
  w.right = int16_t(f.left + kNoteFormWidth - 1);
  w.bottom = int16_t(f.top + kNoteFormHeight - 1);
  w.lines = int16_t(kNoteFormHeight / 16 + 2);
  core::HideCrosshair();
  OpenWindow(w);
  DrawNoteForm(f);
  int firstRow = 0, result = -1;
  TDialogInput in;
  // Seeding lastButtons with the buttons already held keeps the click that opened the form from
  // counting as a press.
  in.lastButtons = uint8_t(core::MouseButtons());
  // True at the start so that the memo is drawn on the first pass.
  bool dirty = true;
  while (result < 0) {
    if (dirty) {
      firstRow = FirstShownRow(f, firstRow);
      DrawMemo(f, firstRow);
    }
    PollDialogInput(in);
    // Mouse moves, wheel turns and right presses do not repaint; a right press ends the loop
    // anyway.
    dirty = in.key >= 0 || in.leftPress;
    result = HandleFormInput(f, in);
  }
  CloseWindow(w);
  // The window is closed on both outcomes, but noteText changes only on OK.
  if (result == 1) noteText = NoteFormText(f);
  return result == 1;
}

void NoteFormButtonRects(TButtonRect& ok, TButtonRect& cancel) {
  // Placement depends only on the screen size, so a default form placed the same way gives the
  // same button rectangles as a shown form.
  TKTextForm f;
  PlaceForm(f);
  ok = FormButton(f, 112);
  cancel = FormButton(f, 248);
}

// ---- Dialog input ------------------------------------------------------------------
void PollDialogInput(TDialogInput& in) {
  // key and wheel describe only this pass; lastButtons carries over, which makes presses edges.
  in.key = -1;
  in.wheel = 0;
  core::ReadMousePosition(in.x, in.y);
  core::MouseX = in.x;
  core::MouseY = in.y;
  const uint8_t buttons = uint8_t(core::MouseButtons());
  // A press needs exactly button value 2 or 4 after a different value; holding both (6) counts as
  // neither, and a held button counts once.
  in.leftPress = buttons == 2 && in.lastButtons != 2;
  in.rightPress = buttons == 4 && in.lastButtons != 4;
  in.lastButtons = buttons;
  if (core::WheelDelta != 0) {
    // The wheel is reduced to its direction, and the shared delta is zeroed so that it is used
    // once.
    in.wheel = core::WheelDelta > 0 ? 1 : -1;
    core::WheelDelta = 0;
  }
  if (core::KeyBufferCount > 0) {
    const uint8_t c = core::ReadKeyCode();
    in.key = c;
    // A 0 code announces a scan code as the next byte; a 0 with nothing after it yields no key.
    if (c == 0) in.key = core::KeyBufferCount > 0 ? kExtendedKey + core::ReadKeyCode() : -1;
  }
  // Input that arrived before a close request is handled first.
  in.closeRequested = core::CloseRequested && in.key < 0 && !in.leftPress && core::KeyBufferCount == 0;
  // The 5 ms sleep happens only in idle passes, so the polling loops do not spin the processor.
  if (in.key < 0 && !in.leftPress && !in.rightPress && in.wheel == 0) core::SleepMs(5);
}

bool EditTextKey(std::string& text, int& caret, int key, size_t maxLength) {
  // A file name's character beyond the code page is an escape of several
  // bytes (platform/codepage.hpp): the caret steps over it and Backspace and
  // Del take it whole, so no half of one is left to stand for another name.
  caret = std::clamp(caret, 0, int(text.size()));
  const auto before = [&] { return int(platform::PreviousTextCharacter(text, size_t(caret))); };
  const auto after = [&] {
    size_t i = size_t(caret);
    if (i < text.size()) platform::NextTextCodePoint(text, i);
    return int(i);
  };
  if (key == 8) {
    // Backspace erases from the start of the previous character to the caret; at column 0 it
    // erases nothing but still reports the key as used.
    const int from = before();
    text.erase(size_t(from), size_t(caret - from));
    caret = from;
  } else if (key == kExtendedKey + 83) {
    text.erase(size_t(caret), size_t(after() - caret));
  } else if (key == kExtendedKey + 75) {
    caret = before();
  } else if (key == kExtendedKey + 77) {
    caret = after();
  } else if (key == kExtendedKey + 71) {
    caret = 0;
  } else if (key == kExtendedKey + 79) {
    caret = int(text.size());
  } else if (key >= 32 && key < kExtendedKey && key != 127) {
    // Any byte 32 to 255 except 127 is inserted as one character; at maxLength the key is
    // swallowed but still returns true.
    if (text.size() < maxLength) text.insert(size_t(caret++), 1, char(key));
  } else {
    // Unused keys such as Enter, Up or Down return false so that the caller can handle them.
    return false;
  }
  return true;
}

}  // namespace ui
