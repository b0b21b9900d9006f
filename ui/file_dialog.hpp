#pragma once
// The one file dialog of the program. `RunFileDialog` turns a data kind (and
// for kinds 0 and 10 the caller's extension) into the filter list, the list
// of extensions a chosen name may carry, the title and the captions, runs
// `ExecuteFileDialog` and checks the extension of the chosen name.
// `ExecuteFileDialog` is a modal dialog of the toolkit: the file list of the
// current folder by the chosen filter, folder navigation, the filter
// drop-down, the name field, and below them the file note memo, the preview
// check box, the preview box and the project and library buttons.
//
// In a scripted run a pending `file-dialog` step answers the next dialog
// without showing it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.hpp"
#include "ui/buttons.hpp"

namespace ui {

inline constexpr int kFileNameBufferSize = 4096;  // characters (the longest path the system opens), a zero byte follows
inline constexpr int kFileNoteSize = 204;         // four string[50] at a pitch of 51
inline constexpr int kPreviewBoxWidth = 174, kPreviewBoxHeight = 130;
inline constexpr int kDialogCaptionCount = 16;

// Draws the preview of the named file into rect (left, top, right, bottom) of dc.
using TFilePreviewProc = void (*)(platform::Canvas* dc, const int32_t* rect, const char* fileName);
// Browses folder with the patterns ("*.sld;*.lg1"); the chosen full name, or
// "", goes into result (kFileNameBufferSize + 1 bytes).
using TLibraryBrowseProc = bool (*)(const char* folder, const char* patterns, char* result);

// Caption slots of TFileDialogParams::captions; nullptr keeps the default.
enum TDialogCaption : uint8_t {
  kCapOkOpen, kCapOkSave, kCapCancel, kCapFileType, kCapFileName, kCapFolderOpen, kCapFolderSave,
  kCapNoteLabel, kCapPreviewBox, kCapEditButton, kCapProjectButton, kCapLibraryButton,
  kCapNoteOk, kCapNoteQuestionCaption, kCapNoteFormCaption, kCapNoteQuestionText
};

// One dialog's parameters, filled by the caller. Held in memory only, so it
// is a plain record (never written to a file).
struct TFileDialogParams {
  uint32_t ownerWindow = 0;       // not read by the dialog
  const char* title = nullptr;
  int32_t mode = 0;               // 0 open, 1 save; anything else shows nothing
  char* fileName = nullptr;       // kFileNameBufferSize + 1 bytes: initial name in, chosen name out
  const char* filter = nullptr;   // "desc|pattern|desc|pattern|"
  int32_t filterIndex = 1;        // 1-based
  int32_t previewBorderWidth = 0;
  uint8_t previewTicked = 0;
  uint8_t previewEnabled = 0;
  const char* previewExtensions = nullptr;  // ".v2r.sld..." for which previewCallback is called
  TFilePreviewProc previewCallback = nullptr;
  TLibraryBrowseProc libraryCallback = nullptr;
  const char* projectFolder = nullptr;
  uint8_t* note = nullptr;        // kFileNoteSize bytes, or none
  uint8_t reserved = 0;
  const char* captions[kDialogCaptionCount] = {};
};

// ---- Module state ------------------------------------------------------------
extern uint8_t FileDialogOpen;  // 1 while the dialog is on the screen
extern uint8_t PreviewBusy;     // 1 while FilePreviewCallback draws
extern TFileDialogParams* CurrentFileDialogParams;

// ---- Front end -----------------------------------------------------------------
// fileName: in save mode a non-empty value is proposed instead of defaultName;
// on return the chosen full path as it exists on disk, or "" (cancelled or an
// extension that is not allowed).
void RunFileDialog(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                   std::string& fileName);
void FileDialogFilter(const std::string& extension, uint8_t kind, std::string& filter, std::string& allowed);
// A dialog offering several types of file, one filter entry per extension
// (".NGC"; "" offers all files) in the given order, the first chosen at the
// start. A name typed without an extension takes the chosen entry's; a name
// carrying any of the extensions is accepted (any name, with "" among them).
void RunFileDialogOfTypes(const std::string& defaultName, const std::vector<std::string>& extensions, uint8_t mode,
                          std::string& fileName);
void FileTypesFilter(const std::vector<std::string>& extensions, std::string& filter, std::string& allowed);
// The folder a dialog for the user's own files (pictures, documents, tool
// libraries, imports, exports, NC programs) starts in: lastUsed, the folder
// that kind was last taken from, while it exists; the user's home folder the
// first time (an empty lastUsed, or the program's own folders, which the
// factory settings name and which hold the program's work and text files,
// not the user's).
// Ends in "/".
std::string UserFilesStartFolder(const std::string& lastUsed);
// The user's home folder ($HOME, else the password entry), ending in "/".
std::string HomeFolder();
// Whether the preview check box is offered for kind, extension and mode.
bool FilePreviewsOffered(const std::string& extension, uint8_t kind, uint8_t mode);
// Empties the name (after warning 1091) when its extension, compared without
// case, is not in the allowed list; the name itself is never changed otherwise.
void CheckFileDialogResult(std::string& fileName, const std::string& allowed);
// The entries of an allowed list, trimmed and upper-cased.
std::vector<std::string> AllowedExtensions(const std::string& allowed);

void FilePreviewCallback(platform::Canvas* dc, const int32_t* rect, const char* fileName);
bool LibraryBrowseCallback(const char* folder, const char* patterns, char* result);

// ---- The dialog ------------------------------------------------------------------
// Runs the dialog the block describes (again after the project button, or
// after the library button when the browser was cancelled); true when a file
// was chosen, its full path in params.fileName.
bool ExecuteFileDialog(TFileDialogParams& params);

// Where the dialog's parts lie on the current screen (corners included):
// the dialog is centred on the client area.
struct TFileDialogGeometry {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  TButtonRect folderField{}, upButton{}, list{}, nameField{}, filterField{}, okButton{}, cancelButton{};
  TButtonRect memo{}, previewCheck{}, editButton{}, projectButton{}, libraryButton{}, previewBox{};
  int16_t listRows = 0;     // entries shown at once
  int16_t rowHeight = 16;   // entry i of the shown page lies at list.top + 2 + i * rowHeight
};
TFileDialogGeometry FileDialogGeometry();

// What the dialog showed, for the caller's checks after it closed.
struct TFileDialogView {
  std::vector<std::string> foldersShown;  // the folder of every showing, in order (ending in "/")
  std::string folder;                     // the folder shown last
  std::string nameField;                  // the name field as the dialog closed
  std::vector<std::string> memo;          // the memo lines as the dialog closed
  std::vector<std::string> entries;       // the list as the dialog closed: folders as "name/", ".." first
  int32_t filterIndex = 1;
  bool noteEditable = false;              // the note edit button was enabled
};
const TFileDialogView& LastFileDialogView();

void ResetFileDialogState();

}  // namespace ui
