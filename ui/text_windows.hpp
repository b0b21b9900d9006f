#pragma once
// Text files in the text editor window, dressed in the program's language:
// the window placed beside the side-menu column, the program's own text
// files opened by number, and the Windows word processor looked for by the
// machine dialogs (there is none here).
#include <cstdint>
#include <string>

#include "ui/text_editor.hpp"

namespace ui {

// The set-up record of one ShowTextFile call with the texts it points to.
struct TTextFileSetup {
  TTextEditorSetup setup;
  std::string caption, fileName, fontName, questionCaption, questionText, errorCaption, loadError, writeError,
      filter;
  std::array<std::string, kEditorMenuItems> menuCaptions;
};
// Fills the record for a file: language texts (Windows-1252), the window's
// place for `columns` columns and `lines` lines (0: down to the view's bottom).
// dosCodePage: the file is one of the program's own in the DOS code page.
void FillTextFileSetup(TTextFileSetup& s, const std::string& fileName, int16_t columns, int16_t lines,
                       bool dosCodePage = false);

// Shows the file in the text editor and returns when it is closed; true
// when the text was changed in the editor.
bool ShowTextFile(const std::string& fileName, int16_t columns, int16_t lines, bool dosCodePage = false);
// 75 columns, down to the view's bottom.
bool ShowTextFileStandard(const std::string& fileName, bool dosCodePage = false);
void ShowTextFileIfPresent(const std::string& fileName);

// The program's text files by kind: 0 any file and 1 a ".SOR" program
// (chosen in the open dialog; 1 is only chosen), 2 "LAYERINH.TXT",
// 3 "ADRESSE.TXT", 4 "SERTXT.TXT" (only a note), 5 the journal, 6
// "EIGENSCH.TMP", 7 "ReliefVTR.TXT", 8 "VS05.TMP". A missing fixed file is
// created empty first. The fixed files are the program's own, in its DOS
// code page; a file chosen in the dialog is shown byte for byte. Settings block 11 keeps the folder of the last one.
void EditProgramTextFile(uint8_t kind);

// The full name of "WRITE.EXE" in the Windows folder or its "SYSTEM32" or
// "SYSTEM" folder; the path stays as it was when none is found.
void FindWriteProgram(std::string& path);

}  // namespace ui
