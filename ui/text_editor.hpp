#pragma once
// The text editor: a modal window of its own with a menu bar ("Datei",
// "Bearbeiten" and their 15 commands with shortcuts), a multi-line text with
// selection, undo and the clipboard, find and replace dialogs, and open and
// save-as through the program's file dialog. It edits the one file its
// caller names and, when closed with a changed text, asks whether to store
// the text into that file. Every caption and message can be given by the
// caller, so that the editor speaks the program's language; without them
// the editor's own German texts stay.
//
// The file's bytes are shown as Windows-1252, or, for the program's own
// files in the DOS code page (dosCodePage), in that code page; either way
// bytes that were not edited are written back as they were. Storing writes a temporary file beside the
// target and renames it over, so a failed store leaves the old file whole.
#include <array>
#include <cstdint>
#include <string>

namespace ui {

// The 17 menu captions, in the order the set-up record gives them.
enum TEditorMenuItem : uint8_t {
  kMiDatei, kMiNeu, kMiOeffnen, kMiSpeichernUnter, kMiDruckeinrichtung, kMiDrucken, kMiBeenden,
  kMiBearbeiten, kMiRueckgaengig, kMiAusschneiden, kMiKopieren, kMiEinfuegen, kMiLoeschen,
  kMiSuchen, kMiWeitersuchen, kMiErsetzen, kMiAllesMarkieren, kEditorMenuItems
};

// The caller's set-up; texts are zero-terminated Windows-1252, nullptr
// keeping the editor's own. The record must live until RunTextEditor returns.
struct TTextEditorSetup {
  const char* caption = nullptr;
  const char* fileName = nullptr;   // loaded when the editor opens, stored on closing with Yes
  const char* fontName = nullptr;   // used when longer than 2 characters
  int32_t fontSize = 0;             // points, used only between 8 and 99
  int32_t left = 0, top = 0, width = 0, height = 0;  // used only when they fit the screen
  std::array<const char*, kEditorMenuItems> menuCaptions{};
  const char* questionCaption = nullptr;  // the close question; used only with its text
  const char* questionText = nullptr;
  const char* errorCaption = nullptr;     // first line of the error messages, with their text
  const char* loadErrorText = nullptr;
  const char* writeErrorText = nullptr;
  const char* fileFilter = nullptr;
  const char* defaultExtension = nullptr;  // appended by save-as to a name without one
  const char* printTitle = nullptr;
  // The file is in the program's DOS code page ("MENUREC.TXT", help as
  // text): its letters are shown and typed as Windows-1252 and go back to
  // the file in the DOS code page.
  bool dosCodePage = false;
};

// "Print..." and "Printer set-up..." reach the printing of a layer above
// this one through these slots: the text as the editor shows it (Windows-
// 1252, lines ended by CR LF or LF) and a title for the pages' head. Empty
// slots keep the note that printing is not available.
struct TTextEditorPrinting {
  bool (*PrinterSetup)() = nullptr;
  bool (*PrintText)(const std::string& text, const std::string& title) = nullptr;
};
extern TTextEditorPrinting TextEditorPrinting;

// The record of the editor that is open; nullptr otherwise.
extern TTextEditorSetup* TextEditorSetup;

// Shows the editor modally; true when its text was marked modified when it
// closed (also when it was stored or the changes were discarded).
bool RunTextEditor(TTextEditorSetup& setup);

void ShowLoadError(const std::string& fileName);
void ShowWriteError(const std::string& fileName);

// What the editor held when it closed last, for the caller's checks.
struct TTextEditorView {
  std::string text;
  bool modified = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the window, corners included
  bool findDialogOpened = false, replaceDialogOpened = false;
  int32_t replacements = 0;  // by the last replace-all
};
const TTextEditorView& LastTextEditorView();

void ResetTextEditorState();

}  // namespace ui
