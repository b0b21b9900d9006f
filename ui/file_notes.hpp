#pragma once
// The file note: four lines of at most 50 characters that documents
// (".sld", bytes 175..378), tool libraries (".wzb") and ".akv" files
// (bytes 0..203) carry as four string[50] at a pitch of 51 bytes. Reading
// it for the file dialog's memo, and the note form that edits it.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/buttons.hpp"

namespace ui {

inline constexpr int kNoteLines = 4, kNoteLineLength = 50, kNoteLinePitch = 51;

// The note of an existing ".sld", ".akv" or ".wzb" file (extension given
// lower-case with its dot) as four lines joined by CR LF; "" when the file
// is of another kind, cannot be read whole or a length byte exceeds 50.
std::string ReadFileNote(const std::string& fileName, const std::string& extension);
// The same from 204 note bytes (nullptr or a bad length byte: "").
std::string NoteTextOfBytes(const uint8_t* note);
// Stores the first four lines of the text (split at CR LF or LF), each cut to
// 50 characters, into 204 bytes cleared first.
void StoreNoteBytes(const std::string& text, uint8_t* note);
// The text split into lines at CR LF, LF or CR.
std::vector<std::string> SplitNoteLines(const std::string& text);

// The note form: a memo of the text, OK and Cancel. Its defaults are used
// for every caption given as nullptr.
struct TKTextForm {
  std::string caption = "Dateinotiz-Eingabe - maximal 4 x 50 Zeichen";
  std::string okCaption = "OK";
  std::string cancelCaption = "Abbrechen";
  std::string questionCaption = "Abfrage";
  std::string questionText =
      "Die Dateinotiz ist auf 4 x 50 Zeichen beschr\x84nkt. \x9A" "bersch\x81ssige Zeichen entfernen?";
  std::vector<std::string> lines{""};  // the memo
  int caretLine = 0, caretColumn = 0;
  int16_t left = 0, top = 0;           // screen position of the form
};
inline constexpr int16_t kNoteFormWidth = 442, kNoteFormHeight = 178 + 22;
// The form's OK and Cancel buttons on the current screen (the form is centred).
void NoteFormButtonRects(TButtonRect& ok, TButtonRect& cancel);

// What closing with OK does to the memo: false when the memo has more than
// four lines (after empty lines at its end are dropped) or a line longer than
// 50 and the question was answered No; else the memo becomes exactly four
// lines of at most 50 characters.
bool NoteFormCloseQuery(TKTextForm& form);
// The memo as its text, lines joined by CR LF.
std::string NoteFormText(const TKTextForm& form);

// Shows the note form modally with the text; true and the edited text when
// closed with OK.
bool EditFileNote(std::string& noteText, const char* okCaption, const char* cancelCaption,
                  const char* questionCaption, const char* formCaption, const char* questionText);

}  // namespace ui

namespace ui {

// One pass of the own loops of the file dialog and the note form: pumps the
// queue and reports one key without the key-to-button mapping of the
// toolkit polls, so that letters can be typed. Keys: DOS code, or
// kExtendedKey + scan code (Up 72, Down 80, PgUp 73, PgDn 81, Home 71,
// End 79, Left 75, Right 77, Del 83); -1 none. Presses are edges.
inline constexpr int kExtendedKey = 0x100;
struct TDialogInput {
  int key = -1;
  bool leftPress = false, rightPress = false;
  bool closeRequested = false;  // the window is to close: the dialog cancels
  int16_t x = 0, y = 0;
  int wheel = 0;                // notches, up positive
  uint8_t lastButtons = 0;      // kept between passes
};
void PollDialogInput(TDialogInput& in);

// Editing keys of a one-line text; true when the key was used.
bool EditTextKey(std::string& text, int& caret, int key, size_t maxLength);

}  // namespace ui
