/*
 * Runs the file dialog for a kind number or an extension list. RunFileDialog or
 * RunFileDialogOfTypes builds a filter string and an allowed-extension list, and RunWithFilter
 * passes them to ShowFileDialog, which fills the platform parameters and calls ExecuteFileDialog.
 * The returned name is then given its on-disk spelling and checked against the allowed list, and a
 * name that fails the check is cleared. While the dialog runs, FileDialogOpen is 1.
 * FilePreviewCallback points core::DrawDC at the dialog's canvas for each preview and uses
 * PreviewBusy to drop requests that arrive during a draw. The start-folder helpers choose a folder
 * of the user's own rather than the program's folders.
 */
#include "ui/file_dialog.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/string_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "platform/files.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/relief_previews.hpp"
#include "ui/thumbnail_browser.hpp"
#include "ui/view_input.hpp"

namespace ui {

// 1 only while ExecuteFileDialog runs inside ShowFileDialog.
uint8_t FileDialogOpen = 0;
// Nonzero while FilePreviewCallback draws; a request that arrives meanwhile is ignored, not
// queued.
uint8_t PreviewBusy = 0;

namespace {

// filter is the dialog's "label|patterns|" pairs. allowed holds dot-led extensions in the layout
// AllowedExtensions reads (4-character entries padded with blanks, such as ".AI "). previews
// decides whether the preview box starts ticked.
struct TKindEntry {
  const char* filter;
  const char* allowed;
  bool previews;
};

// Kinds 1..28; kinds 0 and 10 are built from the caller's extension.
const std::array<TKindEntry, 29> kKinds = {{
    {"", "", false},
    {"Quorvel-Data LG1, V2R|*.lg1;*.v2r|LG1|*.lg1|V2R|*.v2r|", ".LG1.V2R", true},
    {"LG1|*.lg1|", ".LG1", true},
    {"V2R|*.v2r|", ".V2R", true},
    {"Quorvel-Data SLD, LG1, V2R|*.sld;*.lg1;*.v2r|SLD|*.sld|LG1|*.lg1|V2R|*.v2r|", ".SLD.LG1.V2R", true},
    {"PLI|*.pli|", ".PLI", true},
    {"VRL|*.vrl|", ".VRL", true},
    {"PCX|*.pcx|", ".PCX", true},
    {"PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP", true},
    {"Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI ", false},
    {"", "", false},
    {"WZB|*.wzb|", ".WZB", false},
    {"PFB|*.pfb|", ".PFB", false},
    {"Quorvel Relief VRP(packed), VRL(unpackep)|*.vrp;*.vrl|VRP|*.vrp|VRl|*.vrl|", ".VRP.VRL", true},
    {"Quorvel Project PRO, SLD, LG1, V2R|*.pro;*.sld;*.lg1;*.v2r|PRO|*.pro|SLD|*.sld|LG1|*.lg1|V2R|*.v2r|",
     ".PRO.SLD.LG1.V2R", true},
    {"PCX, BMP, GIF, JPG, JPEG, TIF, TIFF|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff|PCX|*.pcx|BMP|*.bmp|"
     "GIF|*.gif|JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|",
     ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF", true},
    {"VRL, VRP, PCX, BMP, GIF, JPG, JPEG|*.vrl;*.vrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|VRL|*.vrl|VRP|*.vrp|"
     "PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".VRL.VRP.PCX.BMP.GIF.JPG.JPEG", true},
    {"AKV|*.akv|", ".AKV", false},
    {"Relief VRL, VRP, VRS, RLF|*.vrl;*.vrp;*.vrs;*.rlf|VRL|*.vrl|VRP|*.vrp|VRS|*.vrs|RLF|*.rlf|",
     ".VRL.VRP.VRS.RLF", true},
    // HP-GL files carry any of these names.
    {"HPGL PLT, HPG, HP, HPGL, HGL|*.plt;*.hpg;*.hp;*.hpgl;*.hgl|PLT|*.plt|HPG|*.hpg|HP|*.hp|HPGL|*.hpgl|"
     "HGL|*.hgl|",
     ".PLT.HPG.HPGL.HGL.HP ", false},
    {"Prograv SOR|*.sor|", ".SOR", true},
    // PCX is accepted although the filter does not offer it.
    {"BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|", ".PCX.BMP.GIF.JPG", false},
    {"BMP, GIF, JPG, JPEG, PCX, STL, DXF, VRL, VRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.pcx;*.stl;*.dxf;*.vrl;*.vrp;"
     "*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|"
     "PCX - Paintbrush Bitmap|*.pcx|STL - Stereolithographie|*.stl|DXF - AutoCAD 3D-Face|*.dxf|"
     "VRL - Quorvel Relief unpackt|*.vrl|VRP - Quorvel Relief packt|*.vrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.PCX.STL.DXF.VRL.VRP.VRS.RLF", true},
    {"CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|*.mes|", ".CNC.MES", false},
    {"NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO-St\x81tzp.|*.nc |DXF - NCGraf DXF-St\x81tzp.|*.dxf|", ".NC .DXF",
     false},
    {"ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII-St\x81tzp.|*.asc|DXF - DXF-St\x81tzpkt.|*.dxf|"
     "IBL - St\x81tzpunkte|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF ", false},
    {"JPG, JPEG, AVI, mpg, MOV|*.jpg;*.jpeg;*.avi;*.mpg;*.mov|JPG - JPEG Bitmap|*.jpg;*.jpeg|AVI - AVI-Movie|"
     "*.avi|mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|",
     ".JPG.JPEG.AVI.MPG.MOV", false},
    {"BMP, GIF, JPG, JPEG, PCX, VRL, VRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.pcx;*.vrl;*.vrp;*.rlf|"
     "BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|"
     "PCX - Paintbrush Bitmap|*.pcx|VRL - Quorvel Relief unpackt|*.vrl|VRP - Quorvel Relief packt|*.vrp|"
     "RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.PCX.VRL.VRP.VRS.RLF", true},
    {"SLD, LG1, V2R, AI, EPS, PLT, DXF, WMF|*.sld;*.lg1;*.v2r;*.ai;*.eps;*.plt;*.dxf;*.wmf|SLD - Quorvel|*.sld|"
     "LG1 - LANG|*.lg1|V2R - Quorvel|*.v2r|AI  - Adobe Illustrator|*.ai|EPS - Adobe Illustrator|*.eps|"
     "PLT - HP-GL|*.plt|DXF - AutoCAD|*.dxf|WMF - Windows|*.wmf|",
     ".SLD.LG1.V2R.AI .EPS.PLT.DXF.WMF", false},
}};

// Lower-case extensions passed to the dialog as the ones that get a preview box.
constexpr const char* kPreviewExtensions = ".v2r.pli.sld.vrl.vrp.vrs.sor.pcx.bmp.gif.jpg.jpeg.stl.pro.tif.tiff";
constexpr int16_t kPreviewBackground = 261;
constexpr int kCaptionLimit = 40;
constexpr int16_t kTextNotAllowed = 1091;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Text n (read as `length` characters, trailing blanks removed) cut to 40.
std::string CaptionText(int16_t n, int16_t length) {
  std::string s = core::LanguageText(n, int16_t(-length));
  if (s.size() > size_t(kCaptionLimit)) s.resize(kCaptionLimit);
  return s;
}

// Holds the caption strings so their c_str pointers stay valid until ExecuteFileDialog returns.
struct TCaptionSet {
  std::array<std::string, kDialogCaptionCount> texts;
};

// Each pair is a text number and its length, in caption-slot order; slots 1 and 6 use the same
// text.
void FillCaptions(TCaptionSet& c) {
  const std::pair<int16_t, int16_t> numbers[kDialogCaptionCount] = {
      {598, 29}, {739, 12}, {668, 12}, {3295, 12}, {3296, 12}, {3304, 12}, {739, 12}, {2824, 29},
      {3297, 12}, {3298, 12}, {3299, 12}, {2044, 20}, {192, 8}, {1170, 39}, {3305, 39}, {3306, 39}};
  for (int i = 0; i < kDialogCaptionCount; ++i) c.texts[size_t(i)] = CaptionText(numbers[i].first, numbers[i].second);
}

// Exact comparison, so a filter that lists several types gets no note field.
bool NoteFilter(const std::string& filter) {
  return filter == "SLD|*.SLD|" || filter == "WZB|*.wzb|" || filter == "AKV|*.akv|";
}

// The name buffer has room for kFileNameBufferSize bytes plus a zero; the default name is cut to
// fit, and the dialog writes its choice there. Every pointer in p refers to a local that outlives
// ExecuteFileDialog. A cancel returns "", and in either case the work folder becomes current again
// afterwards.
std::string ShowFileDialog(const std::string& defaultName, const std::string& filter, bool previews, bool save,
                           const std::string& title) {
  std::vector<char> nameBuffer(size_t(kFileNameBufferSize) + 1, '\0');
  std::memcpy(nameBuffer.data(), defaultName.data(), std::min<size_t>(defaultName.size(), kFileNameBufferSize));
  TCaptionSet captions;
  FillCaptions(captions);
  const std::string projectFolder = core::FolderJoin(core::WorkFolder, "PROJECT/");
  TFileDialogParams p;
  p.title = title.c_str();
  p.mode = save ? 1 : 0;
  p.fileName = nameBuffer.data();
  p.filter = filter.c_str();
  p.filterIndex = 1;
  p.previewTicked = previews ? 1 : 0;
  p.previewEnabled = p.previewTicked;
  p.previewExtensions = kPreviewExtensions;
  p.previewCallback = FilePreviewCallback;
  p.libraryCallback = LibraryBrowseCallback;
  p.projectFolder = projectFolder.c_str();
  // The note typed in the save dialog is the current document's, which the
  // save commands then store in the file they write.
  if (save && NoteFilter(filter)) p.note = reinterpret_cast<uint8_t*>(&core::TextLinesHead) + 175;
  for (int i = 0; i < kDialogCaptionCount; ++i) p.captions[i] = captions.texts[size_t(i)].c_str();
  FileDialogOpen = 1;
  std::string result;
  if (ExecuteFileDialog(p)) result.assign(nameBuffer.data());  // whole: a cut path names another file
  FileDialogOpen = 0;
  core::ChangeFolder(core::WorkFolder);
  return result;
}

// For kind 0 the extension must equal one of these exactly, dot and case included.
bool KindZeroPreview(const std::string& e) {
  for (const char* x : {".SLD", ".LG1", ".V2R", ".VRL", ".VRP", ".VRS", ".RLF", ".SOR", ".STL"})
    if (e == x) return true;
  return false;
}

// The flag is set to 1; the preview code does not read it.
TPreviewBox BoxOf(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return {1, x1, y1, x2, y2}; }

// ext arrives in upper case. An extension not listed here draws nothing; ".LG1" is not among the
// branches.
void DispatchPreview(const std::string& name, const std::string& ext, int16_t x1, int16_t y1, int16_t x2,
                     int16_t y2) {
  const TPreviewBox box = BoxOf(x1, y1, x2, y2);
  if (ext == ".SLD") PreviewDocument(name, box, kPreviewBackground, false);
  else if (ext == ".V2R" || ext == ".PLI") PreviewPathFile(name, box, kPreviewBackground, false);
  else if (ext == ".VRL") PreviewRelief(name, x1, y1, x2, y2);
  else if (ext == ".VRP") PreviewPackedRelief(name, x1, y1, x2, y2);
  else if (ext == ".VRS") PreviewFloatRelief(name, x1, y1, x2, y2);
  else if (ext == ".PRO") PreviewProject(name, box);
  else if (ext == ".SOR") PreviewSor(name, box);
  else if (ext == ".PCX") PreviewPcx(name, x1, y1, x2, y2);
  else if (ext == ".BMP") PreviewPicture(name, 0, x1, y1, x2, y2);
  else if (ext == ".GIF") PreviewPicture(name, 1, x1, y1, x2, y2);
  else if (ext == ".JPG" || ext == ".JPEG") PreviewPicture(name, 2, x1, y1, x2, y2);
  else if (ext == ".STL") PreviewStl(name, box, kPreviewBackground, false);
  else if (ext == ".TIF" || ext == ".TIFF") PreviewTiff(name, x1, y1, x2, y2);
}

}  // namespace

// ---- Filters and the extension check ---------------------------------------------------
void FileDialogFilter(const std::string& extension, uint8_t kind, std::string& filter, std::string& allowed) {
  // A kind above 28 is treated as kind 10.
  if (kind > 28) kind = 10;
  if (kind == 10 && (extension.empty() || extension == ".*")) {
    filter = "*.*|*.*|";
    // Read back as ".*", which CheckFileDialogResult accepts for any extension.
    allowed = ".*  ";
  } else if (kind == 0 || kind == 10) {
    filter = core::CopySubstring(extension, 2, 3) + "|*" + extension + "|";
    allowed = extension;
  } else {
    filter = kKinds[kind].filter;
    allowed = kKinds[kind].allowed;
  }
}

// Never offered for mode 1 (save), for kind 10 or for a kind out of range.
bool FilePreviewsOffered(const std::string& extension, uint8_t kind, uint8_t mode) {
  if (mode == 1 || kind == 10 || kind > 28) return false;
  if (kind == 0) return KindZeroPreview(extension);
  return kKinds[kind].previews;
}

// Reads 5 bytes at a time. If a dot follows the first byte, the entry ends before that dot;
// otherwise all 5 bytes are the entry. ".LG1.V2R" gives ".LG1" and then ".V2R", ".AI .EPS" gives
// ".AI" once trimmed, and ".JPEG.TIF" gives ".JPEG" and then ".TIF".
std::vector<std::string> AllowedExtensions(const std::string& allowed) {
  std::vector<std::string> entries;
  size_t i = 0;  // 0-based: the list's position i + 1
  while (i < allowed.size()) {
    const std::string five = allowed.substr(i, 5);
    const size_t dot = five.find('.', 1);
    std::string entry;
    if (dot == std::string::npos) {
      entry = five;
      i += 5;
    } else {
      if (dot == 1) break;  // two dots in a row end the list
      entry = five.substr(0, dot);
      i += dot;
    }
    entry = TrimRight(entry);
    // Upper case, so the entries compare against UpperFileExtension.
    core::UpperCaseGerman(entry);
    entries.push_back(entry);
  }
  return entries;
}

// An empty name stays empty with no warning. A rejected name shows the warning and is cleared,
// which the caller sees the same way as a cancel.
void CheckFileDialogResult(std::string& fileName, const std::string& allowed) {
  if (fileName.empty()) return;
  const std::string ext = core::UpperFileExtension(fileName);
  for (const std::string& e : AllowedExtensions(allowed))
    if (e == ext || (e.size() > 1 && e[1] == '*') || e == ".???") return;
  core::ShowWarning(core::LanguageText(kTextNotAllowed, -29));
  fileName.clear();
}

// ---- Start folders --------------------------------------------------------------------
namespace {

std::string SlashEnded(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The folder as it exists on disk, or "" when it does not.
std::string ExistingFolder(const std::string& folder) {
  if (folder.empty() || !platform::FolderExists(folder)) return {};
  // The full path with its on-disk spelling, so UserFilesStartFolder can compare folders however
  // they were written.
  return SlashEnded(platform::ResolveExistingPath(platform::FullPath(folder)));
}

}  // namespace

// Tries HOME, then the user's passwd entry, then the current folder; each of the first two is used
// only if the folder exists.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  const std::string found = home != nullptr ? ExistingFolder(home) : std::string();
  return found.empty() ? SlashEnded(platform::CurrentFolder()) : found;
}

// The last used folder, unless it is missing or is the work or program folder; in those cases the
// home folder.
std::string UserFilesStartFolder(const std::string& lastUsed) {
  const std::string folder = ExistingFolder(lastUsed);
  if (folder.empty()) return HomeFolder();
  for (const std::string& own : {core::WorkFolder, core::ProgramFolder})
    if (!own.empty() && folder == ExistingFolder(own)) return HomeFolder();
  return folder;
}

// ---- The front end ------------------------------------------------------------------
namespace {

// In mode 1 (save) a non-empty fileName is offered as the default instead of defaultName. After
// the dialog closes, the caller starts with the key buffer cleared and the mouse released; the
// release is waited for both before and after a 20 ms pause.
void RunWithFilter(const std::string& defaultName, const std::string& filter, const std::string& allowed,
                   bool previews, uint8_t mode, std::string& fileName) {
  const std::string name = mode == 1 && !fileName.empty() ? fileName : defaultName;
  int16_t titleText = 598, titleLength = 29;
  if (mode == 1) titleText = 739, titleLength = 12;
  else if (mode == 2) titleText = 3375, titleLength = 20;
  else if (mode == 3) titleText = 3373, titleLength = 20;
  const std::string title = core::LanguageText(titleText, int16_t(-titleLength));
  fileName = ShowFileDialog(name, filter, previews, mode == 1, title);
  // The name comes back as the file is spelled on disk; a new file keeps
  // the spelling it was given.
  if (!fileName.empty()) fileName = platform::ResolveExistingPath(fileName);
  CheckFileDialogResult(fileName, allowed);
  WaitMouseRelease();
  core::ClearKeyBuffer();
  core::SleepMs(20);
  WaitMouseRelease();
}

}  // namespace

void RunFileDialog(const std::string& defaultName, const std::string& extension, uint8_t kind, uint8_t mode,
                   std::string& fileName) {
  std::string filter, allowed;
  FileDialogFilter(extension, kind, filter, allowed);
  RunWithFilter(defaultName, filter, allowed, FilePreviewsOffered(extension, kind, mode), mode, fileName);
}

// One pair per extension; an empty entry or ".*" adds the all-files pair, which
// CheckFileDialogResult accepts for any extension.
void FileTypesFilter(const std::vector<std::string>& extensions, std::string& filter, std::string& allowed) {
  filter.clear();
  allowed.clear();
  for (const std::string& e : extensions) {
    if (e.empty() || e == ".*") {
      filter += "*.*|*.*|";
      allowed += ".*  ";
    } else {
      filter += core::CopySubstring(e, 2, 4) + "|*" + e + "|";
      allowed += e;
    }
  }
}

// Previews are never offered for a list of types.
void RunFileDialogOfTypes(const std::string& defaultName, const std::vector<std::string>& extensions, uint8_t mode,
                          std::string& fileName) {
  std::string filter, allowed;
  FileTypesFilter(extensions, filter, allowed);
  RunWithFilter(defaultName, filter, allowed, false, mode, fileName);
}

// ---- Callbacks ------------------------------------------------------------------------
void FilePreviewCallback(platform::Canvas* dc, const int32_t* rect, const char* fileName) {
  // Every preview starts with the work folder current.
  core::ChangeFolder(core::WorkFolder);
  std::string name;
  if (fileName != nullptr) core::CopyZeroTerminatedText(fileName, name);
  // rect is read as left, top, right, bottom and narrowed to int16_t.
  if (name.empty() || PreviewBusy != 0 || dc == nullptr || rect == nullptr) return;
  PreviewBusy = 1;
  const std::string ext = core::UpperFileExtension(name);
  // The preview routines draw on core::DrawDC, so it points at the dialog's canvas only for this
  // call.
  platform::Canvas* saved = core::DrawDC;
  core::DrawDC = dc;
  DispatchPreview(name, ext, int16_t(rect[0]), int16_t(rect[1]), int16_t(rect[2]), int16_t(rect[3]));
  core::DrawDC = saved;
  PreviewBusy = 0;
}

// result must hold kFileNameBufferSize + 1 bytes. It receives the chosen name cut to that size and
// zero-terminated, or "" when nothing was chosen.
bool LibraryBrowseCallback(const char* folder, const char* patterns, char* result) {
  WaitMouseRelease();
  core::ChangeFolder(core::WorkFolder);
  std::string name;
  const bool chosen = BrowseThumbnails(folder != nullptr ? folder : "", patterns != nullptr ? patterns : "", name);
  if (!chosen) name.clear();
  if (result != nullptr) {
    const size_t n = std::min<size_t>(name.size(), kFileNameBufferSize);
    std::memcpy(result, name.data(), n);
    result[n] = '\0';
  }
  return chosen;
}

}  // namespace ui
