/*
 * Opens text files in the text editor window, with its captions, menu texts and messages taken
 * from the program's language texts. FillTextFileSetup first stores every string in the
 * TTextFileSetup record and then points the editor set-up's C-string fields into those strings, so
 * the record must outlive the RunTextEditor call that reads them; ShowTextFile keeps it on the
 * heap for just that span. EditProgramTextFile turns a kind number into a dialog choice or a fixed
 * file name, keeps the chosen folder in parameter block 11 and passes the file to
 * ShowTextFileStandard. FindWriteProgram tries three places under the Windows folder.
 */
#include "ui/text_windows.hpp"

#include <algorithm>
#include <cstring>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "core/work_file_names.hpp"
#include "platform/files.hpp"
#include "ui/file_dialog.hpp"
#include "ui/form_parts.hpp"

namespace ui {
namespace {

constexpr int16_t kTextCaption = 1651, kTextFile = 692, kTextNew = 747, kTextOpen = 598, kTextSaveAs = 597;
constexpr int16_t kTextPrinterSetup = 6223, kTextPrint = 6224;
constexpr int16_t kTextFirstEditCaption = 3369;  // "&Beenden" .. "Alles &markieren": 3369-3379
constexpr int16_t kTextQuestionCaption = 3380, kTextQuestion = 3381, kTextErrorCaption = 3382,
                  kTextLoadError = 3383, kTextWriteError = 3384, kTextTextFiles = 3385, kTextAllFiles = 3386;
constexpr int16_t kTextSerTxtNote = 6019;

// A language text as the editor shows it: Windows-1252, at most 39 characters.
std::string EditorText(int16_t n, int16_t length) { return DosToWinText(core::LanguageText(n, int16_t(-length))); }

// The pointer stays valid only while the string is neither changed nor destroyed, so the set-up
// fields depend on the strings of the same TTextFileSetup staying untouched until the editor
// closes.
const char* Ptr(const std::string& s) { return s.c_str(); }

}  // namespace

void FillTextFileSetup(TTextFileSetup& s, const std::string& fileName, int16_t columns, int16_t lines,
                       bool dosCodePage) {
  s.fileName = fileName;
  s.caption = EditorText(kTextCaption, 16) + " - [" + fileName + "]";
  s.fontName = "Courier New";
  s.menuCaptions[kMiDatei] = EditorText(kTextFile, 19);
  s.menuCaptions[kMiNeu] = EditorText(kTextNew, 8);
  s.menuCaptions[kMiOeffnen] = EditorText(kTextOpen, 29);
  s.menuCaptions[kMiSpeichernUnter] = EditorText(kTextSaveAs, 29);
  s.menuCaptions[kMiDruckeinrichtung] = EditorText(kTextPrinterSetup, 29);
  s.menuCaptions[kMiDrucken] = EditorText(kTextPrint, 29);
  // The edit-menu items take consecutive texts: item kMiBeenden gets 3369, and item kMiBeenden + 2
  // gets 3371.
  for (int i = kMiBeenden; i <= kMiAllesMarkieren; ++i)
    s.menuCaptions[size_t(i)] = EditorText(int16_t(kTextFirstEditCaption + i - kMiBeenden), 20);
  s.questionCaption = EditorText(kTextQuestionCaption, 20);
  s.questionText = EditorText(kTextQuestion, 39);
  s.errorCaption = EditorText(kTextErrorCaption, 20);
  s.loadError = EditorText(kTextLoadError, 20);
  s.writeError = EditorText(kTextWriteError, 20);
  s.filter = EditorText(kTextTextFiles, 20) + " (*.txt)|*.txt|" + EditorText(kTextAllFiles, 20) + "|*.*";

  TTextEditorSetup& e = s.setup;
  // Value-initialised first, so a field that is not set below never keeps a pointer from an
  // earlier fill of the same record.
  e = TTextEditorSetup{};
  e.caption = Ptr(s.caption);
  e.fileName = Ptr(s.fileName);
  e.fontName = Ptr(s.fontName);
  // Items with an empty caption are skipped, so their field keeps the value-initialised value.
  for (int i = 0; i < kEditorMenuItems; ++i)
    if (!s.menuCaptions[size_t(i)].empty()) e.menuCaptions[size_t(i)] = Ptr(s.menuCaptions[size_t(i)]);
  e.questionCaption = Ptr(s.questionCaption);
  e.questionText = Ptr(s.questionText);
  e.errorCaption = Ptr(s.errorCaption);
  e.loadErrorText = Ptr(s.loadError);
  e.writeErrorText = Ptr(s.writeError);
  e.fileFilter = Ptr(s.filter);
  e.dosCodePage = dosCodePage;

  // Beside the side-menu column, from the view's top down; the main window
  // lies at the screen's top left corner.
  const int32_t wl = 0, wt = 0;
  // Trace with columns = 75: the window is 600 pixels wide and its left edge is SideColumnLeft -
  // 601, raised to 0 when that would be negative; the outer max keeps it inside the main window at
  // wl.
  e.left = std::max<int32_t>(wl, std::max(0, core::SideColumnLeft - 1 - 8 * columns));
  e.width = std::min<int32_t>(8 * columns, core::ScreenMaxX);
  e.top = std::max<int32_t>(core::ViewWindow.top + 4, wt + 20);
  // With lines = 0, as ShowTextFileStandard passes, the window reaches 20 pixels below the view's
  // bottom; otherwise it gets 16 pixels per line, cut at the screen's bottom edge.
  e.height = lines > 0 ? std::min<int32_t>(core::ScreenMaxY - e.top, 16 * lines)
                       : core::ViewWindow.bottom + 20 + wt - e.top;
}

bool ShowTextFile(const std::string& fileName, int16_t columns, int16_t lines, bool dosCodePage) {
  auto s = std::make_unique<TTextFileSetup>();
  FillTextFileSetup(*s, fileName, columns, lines, dosCodePage);
  const bool changed = RunTextEditor(s->setup);
  // The mouse state is read again once the editor has closed, before control goes back to the
  // caller.
  core::RefreshMouseState();
  return changed;
}

bool ShowTextFileStandard(const std::string& fileName, bool dosCodePage) {
  return ShowTextFile(fileName, 75, 0, dosCodePage);
}

void ShowTextFileIfPresent(const std::string& fileName) {
  // A missing file is ignored; an existing one opens with its full path and without the DOS code
  // page.
  if (platform::FileExists(fileName)) ShowTextFileStandard(core::ExpandToFullPath(fileName));
}

void EditProgramTextFile(uint8_t kind) {
  // Indexed by kind - 2: kind 2 takes the first entry and kind 8 the seventh.
  static const char* const kFixed[] = {"LAYERINH.TXT", "ADRESSE.TXT", "SERTXT.TXT", core::kJournalName,
                                       core::kPropertiesWorkFile, "ReliefVTR.TXT", core::kTextWindowWorkFile};
  core::PathString<255> folder{};
  core::ReadParamBlock(11, &folder, int(sizeof folder));
  std::string name;
  // Kinds 0 and 1 go through the open dialog in the stored folder. A kind above 8 leaves name
  // empty, and so does a dialog that sets no name; both return on the next line.
  if (kind <= 1) RunFileDialog(folder.Get(), kind == 0 ? ".*" : ".SOR", 10, 0, name);
  else if (kind <= 8) name = kFixed[kind - 2];
  if (name.empty()) return;
  const std::string kept = core::FolderOfPath(name);
  if (kept.size() <= 255) {  // a deeper folder is not kept: the record holds 255 characters
    core::SetPathField(folder, kept, "TRUV.PAR, Block 11: Folder");
    core::WriteParamBlock(11, &folder, int(sizeof folder));
  }
  // Kind 1 only records the chosen program's folder and opens nothing.
  if (kind == 1) return;
  // Kind 4 shows a note in place of the file.
  if (kind == 4) {
    core::ShowWarning(core::LanguageText(kTextSerTxtNote, -39));
    return;
  }
  // A fixed file that does not exist is created empty so the editor has a file to open. kind != 0
  // selects the DOS code page, so only a file chosen in the dialog is shown byte for byte.
  if (kind != 0 && !platform::FileExists(name)) core::CreateEmptyFile(name);
  ShowTextFileStandard(core::ExpandToFullPath(name), kind != 0);
}

void FindWriteProgram(std::string& path) {
  std::string folder = core::WindowsFolder();
  if (folder.empty()) return;  // no Windows folder on this system
  // A '/' is added so the sub-paths join onto the folder.
  if (folder.back() != '/') folder += '/';
  // The candidates are tried in this order and the first existing one wins; when none exists, path
  // keeps its old value.
  for (const char* sub : {"WRITE.EXE", "SYSTEM32/WRITE.EXE", "SYSTEM/WRITE.EXE"}) {
    const std::string candidate = platform::ResolveExistingPath(folder + sub);
    if (platform::FileExists(candidate)) {
      path = candidate;
      return;
    }
  }
}

}  // namespace ui
