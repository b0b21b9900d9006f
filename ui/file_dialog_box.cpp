// The file dialog itself: a modal window of the toolkit with the file list
// of one folder, the folder and name fields, the filter list, and below them
// the note memo, the preview check box, the preview box and the note,
// project and library buttons.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/dos_charset.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/string_helpers.hpp"
#include "core/system_helpers.hpp"
#include "platform/backend.hpp"
#include "platform/codepage.hpp"
#include "platform/files.hpp"
#include "platform/script.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/file_dialog.hpp"
#include "ui/file_notes.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/relief_previews.hpp"
#include "ui/view_input.hpp"

namespace ui {

// Set at the start of every ExecuteFileDialog call, including calls that return at once for a bad
// mode or a missing buffer. It points into the caller's block, and only ResetFileDialogState
// clears it again.
TFileDialogParams* CurrentFileDialogParams = nullptr;

namespace {

// Dialog size in pixels. Layout centres it and clamps left and top at 0, so on a screen smaller
// than this the top-left corner stays visible and the rest runs off to the right and bottom.
constexpr int16_t kWidth = 520, kHeight = 420;
// kListRows also sets the paging step (kListRows - 1 in ListKey), the scroll limits in
// KeepSelectionShown and the wheel clamp. kRowHeight is shared by the list and the open filter
// list.
constexpr int16_t kListRows = 10, kRowHeight = 16;
// Every panel position in Layout and DrawFrameParts is measured from this offset below the
// dialog's top.
constexpr int16_t kPanelTop = 284;  // the note and preview panel below the standard part
// Colour indices for DrawTextButton. DrawButtonIf passes kBlack for an enabled caption and
// kGreyText for a disabled one.
constexpr int16_t kBlack = 274, kGreyText = 272;  // fixed colours, whatever the palette holds
constexpr uint32_t kWhiteRgb = 0xFFFFFF, kFaceRgb = 0xC0C0C8;
constexpr uint32_t kSelectionRgb = 0x000080, kMemoTextRgb = 0x0000FF, kGreyTextRgb = 0x808080;
// Both are compared with an unsigned difference of millisecond clocks, so a clock that wraps
// around still gives the right gap.
constexpr uint32_t kDoubleClickMs = 500, kTypeAheadMs = 1000;
// Text number passed to core::LanguageText for the question that ConfirmOverwrite asks.
constexpr int16_t kTextOverwrite = 3300;

// Tab moves through these in this order. kFocusCount only closes the cycle back to the list.
enum Focus : uint8_t { kFocusList, kFocusName, kFocusFilter, kFocusFolder, kFocusCount };

// Emptied at the start of each shown (not scripted) ExecuteFileDialog call. RunDialog adds to
// foldersShown once per showing, and NoteView overwrites the other fields when a showing closes.
TFileDialogView gView;
// Copies of the block's callbacks made by LoadDialogParams. They stay set after the dialog closes,
// until the next load or ResetFileDialogState.
TLibraryBrowseProc gLibraryProc = nullptr;
TFilePreviewProc gPreviewProc = nullptr;

struct TEntry {
  std::string name;
  bool folder = false;
};

// State of one showing. ExecuteFileDialog builds a fresh one for each showing, so selection,
// focus, typed folder text and a typed wildcard pattern do not survive a reopening after the
// project or library button.
struct TDialog {
  // The caller's block. Captions, the note, the projectFolder and the fileName buffer are all read
  // or written through it.
  TFileDialogParams* p = nullptr;
  bool save = false;
  // name is the name field; folderText is the editable copy in the folder field, which ListFolder
  // resets to folder.
  std::string folder;  // ends with "/"
  std::string name, folderText;
  // Carets are byte offsets into name and folderText; DrawField turns them into character counts.
  int nameCaret = 0, folderCaret = 0;
  // Parallel vectors with one slot per filter entry, indexed by filterIndex - 1.
  std::vector<std::string> descriptions, patterns, defaultExts;
  int filterIndex = 1;  // 1-based
  // selectedPattern is normally patterns[filterIndex - 1], but Accept swaps in a typed wildcard
  // until a filter entry is chosen again.
  std::string selectedPattern, defaultExt;
  std::vector<TEntry> entries;
  // selected is -1 while nothing is selected. firstShown is the entry index of the top visible
  // row.
  int selected = -1, firstShown = 0;
  uint8_t focus = kFocusList;
  bool filterOpen = false;
  std::vector<std::string> memo;
  bool previewTicked = false, previewEnabled = false;
  bool editEnabled = false, projectEnabled = false, libraryEnabled = false;
  // Set by PressButton just before it returns kClosedByButton. ExecuteFileDialog reads them to
  // decide whether to show the dialog again.
  bool libraryPressed = false, projectPressed = false;
  std::string typeAhead;
  uint32_t typeAheadClock = 0, clickClock = 0;
  // Entry of the last single click. It is reset to -1 after a double click, so a third quick click
  // starts a new pair.
  int clickEntry = -1;
  // Lower-cased, each with its leading dot, compared with the file's extension in DrawPreviewOf.
  std::vector<std::string> previewExts;
  TFileDialogGeometry g;
};

// A null slot falls back to the built-in text.
std::string Caption(const TDialog& d, int slot, const char* fallback) {
  const char* c = d.p->captions[slot];
  return c != nullptr ? std::string(c) : std::string(fallback);
}

// Only ASCII letters are changed; bytes above 127 pass through. Upper, by contrast, uses the
// German upper-casing helper.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string s) {
  core::UpperCaseGerman(s);
  return s;
}

// The folder keeps its trailing slash: "a/b.nc" gives "a/", and "b.nc" gives "".
std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An empty folder becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

uint32_t Now() { return core::TickCountMs(); }

// ---- Loading the block ---------------------------------------------------------------
void SplitFilter(TDialog& d) {
  // The string is cut at every '|'. A trailing '|' adds no empty piece, because i then equals the
  // size and the loop ends.
  const std::string filter = d.p->filter != nullptr ? d.p->filter : "";
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < filter.size()) {
    const size_t bar = filter.find('|', i);
    pieces.push_back(filter.substr(i, bar == std::string::npos ? std::string::npos : bar - i));
    if (bar == std::string::npos) break;
    i = bar + 1;
  }
  // Pieces are taken in description/pattern pairs. A last description without a pattern is
  // dropped.
  for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
    d.descriptions.push_back(pieces[k]);
    const std::string pattern = Lower(pieces[k + 1]);
    d.patterns.push_back(pattern);
    // The default extension is the first pattern from its third character on, up to the first ';'.
    // For "*.txt;*.asc" that is "txt", and for "*.*" the "*" becomes no default.
    std::string ext = core::CopySubstring(pattern, 3, 255);
    ext = ext.substr(0, ext.find(';'));
    d.defaultExts.push_back(ext == "*" ? std::string() : ext);
  }
}

// Without filter entries the list shows every file and no extension is added. Otherwise the index
// is clamped, so a block with filterIndex 0 or 99 opens on the first or last entry.
void SelectFilter(TDialog& d, int index) {
  if (d.patterns.empty()) {
    d.filterIndex = 1;
    d.selectedPattern = "*";
    d.defaultExt.clear();
    return;
  }
  d.filterIndex = std::clamp(index, 1, int(d.patterns.size()));
  d.selectedPattern = d.patterns[size_t(d.filterIndex - 1)];
  d.defaultExt = d.defaultExts[size_t(d.filterIndex - 1)];
}

// ".v2r.sld" splits into ".v2r" and ".sld". Text before the first dot is ignored.
void SplitPreviewExtensions(TDialog& d) {
  const std::string list = d.p->previewExtensions != nullptr ? d.p->previewExtensions : "";
  size_t i = list.find('.');
  while (i != std::string::npos) {
    const size_t next = list.find('.', i + 1);
    d.previewExts.push_back(Lower(list.substr(i, next == std::string::npos ? std::string::npos : next - i)));
    i = next;
  }
}

// The given name is split into folder and name. A name holding '*' is a pattern, not a name, and
// is dropped. Its folder is used only when it exists; otherwise the dialog starts in the current
// folder.
void InitialFolder(TDialog& d) {
  const std::string given = d.p->fileName != nullptr ? d.p->fileName : "";
  const std::string folderPart = FolderPart(given);
  d.name = given.substr(folderPart.size());
  if (d.name.find('*') != std::string::npos) d.name.clear();
  std::string folder = platform::CurrentFolder();
  if (!folderPart.empty() && platform::FolderExists(folderPart))
    folder = platform::ResolveExistingPath(platform::FullPath(folderPart));
  d.folder = WithSlash(folder);
  d.nameCaret = int(d.name.size());
}

bool ProjectFolderExists(const char* projectFolder) {
  // Null or empty means no project button.
  if (projectFolder == nullptr || *projectFolder == '\0') return false;
  std::string f = projectFolder;
  // A trailing slash is removed before the check, except on paths of three characters or fewer.
  if (f.size() > 3 && f.back() == '/') f.pop_back();
  return platform::FolderExists(f);
}

// SplitFilter must run before SelectFilter, which indexes the split vectors. The preview tick is
// kept only when the preview is enabled, and the note can be edited only in save mode with a note
// buffer.
void LoadDialogParams(TDialog& d, TFileDialogParams& p) {
  d.p = &p;
  d.save = p.mode == 1;
  d.previewEnabled = p.previewEnabled != 0;
  d.previewTicked = d.previewEnabled && p.previewTicked != 0;
  gPreviewProc = p.previewCallback;
  gLibraryProc = p.libraryCallback;
  InitialFolder(d);
  SplitPreviewExtensions(d);
  SplitFilter(d);
  SelectFilter(d, p.filterIndex);
  d.editEnabled = d.save && p.note != nullptr;
  d.projectEnabled = ProjectFolderExists(p.projectFolder);
  d.libraryEnabled = p.libraryCallback != nullptr;
  // The memo always ends up with exactly kNoteLines lines: blank without a note, otherwise padded
  // or cut to that count.
  d.memo.assign(kNoteLines, std::string());
  if (p.note != nullptr) d.memo = SplitNoteLines(NoteTextOfBytes(p.note));
  d.memo.resize(kNoteLines);
}

// ---- The file list ---------------------------------------------------------------------
bool MatchesPattern(const std::string& pattern, const std::string& name) {
  size_t i = 0;
  while (i <= pattern.size()) {
    const size_t semi = pattern.find(';', i);
    std::string one = pattern.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
    while (!one.empty() && one.back() == ' ') one.pop_back();  // "*.nc " is padded
    if (!one.empty() && platform::WildcardMatch(one, name)) return true;
    if (semi == std::string::npos) break;
    i = semi + 1;
  }
  return false;
}

// The comparison ignores case first, then falls back to raw bytes on a tie. "b" and "B" thus get a
// fixed order, and folder "Apps" sorts before "bin".
bool ByName(const TEntry& a, const TEntry& b) {
  const std::string ua = Upper(a.name), ub = Upper(b.name);
  return ua != ub ? ua < ub : a.name < b.name;
}

// Folders are never filtered; files must match selectedPattern. The new listing clears the
// selection, scrolls to the top and puts the folder back into the folder field.
void ListFolder(TDialog& d) {
  std::vector<TEntry> folders, files;
  platform::FindState state;
  platform::FindEntry e;
  for (int r = platform::FindFirst(d.folder + "*", platform::kFileAttrAny, state, e); r == 0;
       r = platform::FindNext(state, e)) {
    // Names starting with '.' are skipped, which drops "." and "..", and hidden entries too.
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.isFolder) folders.push_back({e.name, true});
    else if (MatchesPattern(d.selectedPattern, e.name)) files.push_back({e.name, false});
  }
  platform::FindClose(state);
  std::stable_sort(folders.begin(), folders.end(), ByName);
  std::stable_sort(files.begin(), files.end(), ByName);
  d.entries.clear();
  // ".." is listed first in every folder but the root.
  if (d.folder != "/") d.entries.push_back({"..", true});
  d.entries.insert(d.entries.end(), folders.begin(), folders.end());
  d.entries.insert(d.entries.end(), files.begin(), files.end());
  d.selected = -1;
  d.firstShown = 0;
  d.folderText = d.folder;
  d.folderCaret = int(d.folderText.size());
}

// Scrolls only as far as needed: with 10 rows, firstShown 0 and selected 12, firstShown becomes 3.
void KeepSelectionShown(TDialog& d) {
  if (d.selected < 0) return;
  if (d.selected < d.firstShown) d.firstShown = d.selected;
  if (d.selected >= d.firstShown + kListRows) d.firstShown = d.selected - kListRows + 1;
}

// Selects entry i (clamped); a file's name goes into the name field.
void Select(TDialog& d, int i) {
  // Clamping lets callers pass -1 or a number past the end, as PgUp and End do.
  if (d.entries.empty()) return;
  d.selected = std::clamp(i, 0, int(d.entries.size()) - 1);
  const TEntry& e = d.entries[size_t(d.selected)];
  // Selecting a folder leaves the name field as it was.
  if (!e.folder) {
    d.name = e.name;
    d.nameCaret = int(d.name.size());
  }
  KeepSelectionShown(d);
}

// The target is made absolute and resolved on disk before listing.
void EnterFolder(TDialog& d, const std::string& folder) {
  const std::string from = d.folder;
  d.folder = WithSlash(platform::ResolveExistingPath(platform::FullPath(folder)));
  ListFolder(d);
  // Going up selects the folder we came from, as file managers do.
  if (from.size() > d.folder.size() && from.compare(0, d.folder.size(), d.folder) == 0) {
    const std::string child = from.substr(d.folder.size(), from.size() - d.folder.size() - 1);
    for (size_t k = 0; k < d.entries.size(); ++k)
      if (d.entries[k].folder && d.entries[k].name == child) Select(d, int(k));
  }
}

void ParentFolder(TDialog& d) {
  // The root has no parent; elsewhere the ".." is resolved by EnterFolder.
  if (d.folder != "/") EnterFolder(d, d.folder + "..");
}

// ---- Drawing ------------------------------------------------------------------------------
TButtonRect At(const TDialog& d, int x1, int y1, int x2, int y2) {
  return {1, int16_t(d.g.left + x1), int16_t(d.g.top + y1), int16_t(d.g.left + x2), int16_t(d.g.top + y2)};
}

// y is the top of a row, and the text goes 3 pixels lower. dosText picks DrawTextXY over the raw
// variant.
void Text(int16_t x, int16_t y, const std::string& s, uint32_t rgb, bool dosText) {
  core::SetDrawColorRGB(rgb);
  if (dosText) core::DrawTextXY(x, int16_t(y + 3), s);
  else core::DrawTextXYRaw(x, int16_t(y + 3), s);
}

// The first n characters of a text; a file name's character beyond the code
// page (an escape of several bytes, see platform/codepage.hpp) is one.
std::string FirstCharacters(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) platform::NextTextCodePoint(s, i);
  return s.substr(0, i);
}

void Label(const TDialog& d, int x, int y, const std::string& s) {
  core::SetDrawColorRGB(0);
  core::DrawLabelText(int16_t(d.g.left + x), int16_t(d.g.top + y + 3), s);
}

// A one-line field; the text is cut at the left to what fits, with a caret when focused.
void DrawField(const TButtonRect& r, const std::string& text, int caret, bool focused, bool dosText) {
  core::FillBar(r.left, r.top, r.right, r.bottom, kWhiteRgb);
  DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
  const int fit = std::max(1, (r.right - r.left - 6) / 8);
  // In characters, each one grid cell: a file name's escape is one.
  const int caretAt = int(platform::TextCharacterCount(text, size_t(std::max(caret, 0))));
  const int from = std::max(0, caretAt - fit + 1);
  const std::string shown = text.substr(FirstCharacters(text, size_t(from)).size());
  Text(int16_t(r.left + 3), int16_t(r.top + 2), FirstCharacters(shown, size_t(fit)), 0, dosText);
  if (!focused) return;
  const int16_t cx = int16_t(r.left + 3 + 8 * (caretAt - from));
  core::SetDrawColorRGB(0);
  core::DrawLine(cx, int16_t(r.top + 2), cx, int16_t(r.top + 17));
}

// Folders are shown in brackets. Each row is cut to the characters that fit, 8 pixels each, after
// an 8-pixel margin.
void DrawList(const TDialog& d) {
  const TButtonRect& r = d.g.list;
  core::FillBar(r.left, r.top, r.right, r.bottom, kWhiteRgb);
  DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
  const int fit = (r.right - r.left - 8) / 8;
  for (int row = 0; row < kListRows && d.firstShown + row < int(d.entries.size()); ++row) {
    const int i = d.firstShown + row;
    const TEntry& e = d.entries[size_t(i)];
    const int16_t y = int16_t(r.top + 2 + row * kRowHeight);
    uint32_t rgb = 0;
    if (i == d.selected) {
      core::FillBar(int16_t(r.left + 2), y, int16_t(r.right - 2), int16_t(y + kRowHeight - 1), kSelectionRgb);
      rgb = 0xFFFFFF;
    }
    const std::string shown = e.folder ? "[" + e.name + "]" : e.name;
    Text(int16_t(r.left + 4), y, FirstCharacters(shown, size_t(fit)), rgb, false);
  }
}

void DrawButtonIf(const std::string& caption, const TButtonRect& r, bool enabled) {
  DrawTextButton(caption, r, kButtonFace, enabled ? kBlack : kGreyText, false);
}

// The 14-pixel box is white while the preview can be switched and face-coloured while it cannot.
// The label greys out in the same case.
void DrawCheckBox(const TDialog& d) {
  const TButtonRect& r = d.g.previewCheck;
  core::FillBar(r.left, r.top, int16_t(r.left + 13), int16_t(r.top + 13),
                d.previewEnabled ? kWhiteRgb : kFaceRgb);
  DrawSunkenFrame(r.left, r.top, int16_t(r.left + 13), int16_t(r.top + 13));
  if (d.previewTicked) {
    core::SetDrawColorRGB(0);
    core::DrawLine(int16_t(r.left + 3), int16_t(r.top + 6), int16_t(r.left + 6), int16_t(r.top + 10));
    core::DrawLine(int16_t(r.left + 6), int16_t(r.top + 10), int16_t(r.left + 11), int16_t(r.top + 2));
  }
  core::SetDrawColorRGB(d.previewEnabled ? 0 : kGreyTextRgb);
  core::DrawLabelText(int16_t(r.left + 18), int16_t(r.top + 3), Caption(d, kCapPreviewBox, "Vorschau"));
}

// At most kNoteLines lines, each cut to 52 bytes for display only; the memo text itself keeps its
// full length.
void DrawMemo(const TDialog& d) {
  const TButtonRect& r = d.g.memo;
  core::FillBar(r.left, r.top, r.right, r.bottom, kWhiteRgb);
  DrawSunkenFrame(r.left, r.top, r.right, r.bottom);
  core::SetDrawColorRGB(kMemoTextRgb);
  for (size_t i = 0; i < d.memo.size() && i < size_t(kNoteLines); ++i)
    core::DrawLabelText(int16_t(r.left + 4), int16_t(r.top + 4 + 16 * int(i) + 3), d.memo[i].substr(0, 52));
}

void DrawFilterField(const TDialog& d) {
  // filterIndex - 1 is in range here, because SelectFilter clamps it whenever descriptions exist.
  const std::string text = d.descriptions.empty() ? std::string() : d.descriptions[size_t(d.filterIndex - 1)];
  DrawField(d.g.filterField, text, 0, false, true);
  const TButtonRect& r = d.g.filterField;
  core::SetDrawColorRGB(0);
  if (d.focus == kFocusFilter) core::DrawRectOutline(int16_t(r.left + 1), int16_t(r.top + 1), int16_t(r.right - 1), int16_t(r.bottom - 1));
  const int16_t ax = int16_t(r.right - 12), ay = int16_t(r.top + 8);
  // Four shrinking lines draw the drop-down triangle near the right end of the field.
  for (int k = 0; k < 4; ++k) core::DrawLine(int16_t(ax - 3 + k), int16_t(ay + k), int16_t(ax + 4 - k), int16_t(ay + k));
}

// The open filter list: one row per entry below the filter field.
TButtonRect FilterRow(const TDialog& d, int k) {
  const TButtonRect& f = d.g.filterField;
  const int16_t y = int16_t(f.bottom + 1 + k * kRowHeight);
  return {1, f.left, y, f.right, int16_t(y + kRowHeight - 1)};
}

void DrawFilterList(const TDialog& d) {
  for (int k = 0; k < int(d.descriptions.size()); ++k) {
    const TButtonRect r = FilterRow(d, k);
    const bool sel = k == d.filterIndex - 1;
    core::FillBar(r.left, r.top, r.right, r.bottom, sel ? kSelectionRgb : 0xFFFFFF);
    Text(int16_t(r.left + 3), r.top, d.descriptions[size_t(k)].substr(0, size_t((r.right - r.left - 6) / 8)),
         sel ? 0xFFFFFF : 0, true);
  }
  // The outline spans from the field's bottom to the last row.
  if (d.descriptions.empty()) return;
  const TButtonRect last = FilterRow(d, int(d.descriptions.size()) - 1);
  core::SetDrawColorRGB(0);
  core::DrawRectOutline(d.g.filterField.left, int16_t(d.g.filterField.bottom), last.right, last.bottom);
}

// The current file: the selected list entry when it is a file.
std::string CurrentFile(const TDialog& d) {
  if (d.selected < 0 || d.entries[size_t(d.selected)].folder) return {};
  return d.folder + d.entries[size_t(d.selected)].name;
}

bool InList(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Only names longer than 4 bytes get an extension. The block's callback wins for its listed
// extensions; otherwise .lg1 and .rlf files use the built-in previews. core::DrawDC points at the
// off-screen canvas while drawing and is then restored, so other drawing helpers land in the
// preview too.
void DrawPreviewOf(const TDialog& d, const std::string& file, platform::Canvas& canvas) {
  int32_t rect[4] = {0, 0, kPreviewBoxWidth, kPreviewBoxHeight};
  const std::string ext = file.size() > 4 ? Lower(core::PathComponent(file, 'E')) : std::string();
  platform::Canvas* saved = core::DrawDC;
  core::DrawDC = &canvas;
  if (InList(d.previewExts, ext) && gPreviewProc != nullptr) gPreviewProc(&canvas, rect, file.c_str());
  else if (ext == ".lg1" && platform::FileExists(file)) PreviewLg1File(canvas, rect[2], rect[3], file);
  else if (ext == ".rlf" && platform::FileExists(file)) PreviewRlfFile(canvas, rect[2], rect[3], file);
  core::DrawDC = saved;
}

// The preview box: white, then the preview of the current file into an
// off-screen canvas made the drawing target for the time. In open mode the
// memo shows the file's note.
void PaintPreview(TDialog& d) {
  const std::string file = CurrentFile(d);
  platform::Surface surface(kPreviewBoxWidth, kPreviewBoxHeight, 0xFFFFFF);
  if (d.previewTicked && !file.empty()) {
    platform::Canvas canvas(surface);
    core::InitDrawContext(canvas);
    DrawPreviewOf(d, file, canvas);
  }
  const TButtonRect& b = d.g.previewBox;
  // Nothing is shown while no drawing target is set, but the memo is still updated below.
  if (core::DrawDC != nullptr) core::DrawDC->Blit(b.left, b.top, kPreviewBoxWidth, kPreviewBoxHeight, surface, 0, 0);
  if (d.save) return;
  // The memo follows the selection even when the preview is unticked.
  d.memo = SplitNoteLines(ReadFileNote(file, Lower(core::PathComponent(file, 'E'))));
  d.memo.resize(kNoteLines);
  DrawMemo(d);
}

// The ".." button is greyed out at the root.
void DrawFrameParts(const TDialog& d) {
  const TFileDialogGeometry& g = d.g;
  DrawPanel(g.left, g.top, g.right, g.bottom, d.p->title != nullptr ? d.p->title : " ", 2);
  Label(d, 8, 30, Caption(d, d.save ? kCapFolderSave : kCapFolderOpen, "Ordner:"));
  Label(d, 8, 226, Caption(d, kCapFileName, "Dateiname:"));
  Label(d, 8, 254, Caption(d, kCapFileType, "Dateityp:"));
  Label(d, 8, kPanelTop + 2, Caption(d, kCapNoteLabel, "Notiz:"));
  DrawButtonIf("..", g.upButton, d.folder != "/");
  DrawButtonIf(Caption(d, d.save ? kCapOkSave : kCapOkOpen, d.save ? "Speichern" : "\x99" "ffnen"), g.okButton, true);
  DrawButtonIf(Caption(d, kCapCancel, "Abbrechen"), g.cancelButton, true);
  DrawButtonIf(Caption(d, kCapEditButton, "\x8E" "ndern"), g.editButton, d.editEnabled);
  DrawButtonIf(Caption(d, kCapProjectButton, "Projekt"), g.projectButton, d.projectEnabled);
  DrawButtonIf(Caption(d, kCapLibraryButton, "Bibliothek"), g.libraryButton, d.libraryEnabled);
  const TButtonRect& b = g.previewBox;
  core::SetDrawColorRGB(0);
  core::DrawRectOutline(int16_t(b.left - 1), int16_t(b.top - 1), int16_t(b.left + kPreviewBoxWidth),
                        int16_t(b.top + kPreviewBoxHeight));
}

void DrawFields(const TDialog& d) {
  DrawField(d.g.folderField, d.folderText, d.folderCaret, d.focus == kFocusFolder, false);
  DrawField(d.g.nameField, d.name, d.nameCaret, d.focus == kFocusName, false);
  DrawFilterField(d);
  DrawList(d);
  DrawCheckBox(d);
  DrawMemo(d);
  // Drawn last, so the open filter list lies over the name field and panel below it.
  if (d.filterOpen) DrawFilterList(d);
}

// ---- Geometry --------------------------------------------------------------------------
TFileDialogGeometry Layout() {
  TFileDialogGeometry g;
  g.left = int16_t(std::max(0, (core::ScreenMaxX + 1 - kWidth) / 2));
  g.top = int16_t(std::max(0, (core::ScreenMaxY + 1 - kHeight) / 2));
  g.right = int16_t(g.left + kWidth - 1);
  g.bottom = int16_t(g.top + kHeight - 1);
  // A throwaway dialog only carries g, so that At can offset every part by left and top.
  TDialog d;
  d.g = g;
  g.folderField = At(d, 96, 28, kWidth - 52, 47);
  g.upButton = At(d, kWidth - 46, 26, kWidth - 9, 49);
  // The list's 4 + 10 × 16 = 164 pixels hold exactly kListRows rows, with the 2-pixel frame above
  // and below.
  g.list = At(d, 8, 54, kWidth - 9, 54 + 4 + kListRows * kRowHeight - 1);
  g.nameField = At(d, 96, 224, kWidth - 122, 243);
  g.filterField = At(d, 96, 252, kWidth - 122, 271);
  g.okButton = At(d, kWidth - 112, 221, kWidth - 9, 245);
  g.cancelButton = At(d, kWidth - 112, 249, kWidth - 9, 273);
  // The panel: memo 320 x 80 at (6, 20), the check box at 3/5 of the memo's
  // width above it, the buttons 5 pixels below it, the preview box to its right.
  const int pt = kPanelTop;
  g.memo = At(d, 6, pt + 20, 6 + 320 - 1, pt + 20 + 80 - 1);
  g.previewCheck = At(d, 6 + 192, pt + 2, 6 + 192 + 199, pt + 15);
  g.editButton = At(d, 6, pt + 105, 6 + 102, pt + 129);
  g.projectButton = At(d, 6 + 108, pt + 105, 6 + 108 + 102, pt + 129);
  g.libraryButton = At(d, 6 + 216, pt + 105, 6 + 216 + 102, pt + 129);
  g.previewBox = At(d, 6 + 320 + 5, pt, 6 + 320 + 5 + kPreviewBoxWidth - 1, pt + kPreviewBoxHeight - 1);
  g.listRows = kListRows;
  g.rowHeight = kRowHeight;
  return g;
}

// ---- Choosing -----------------------------------------------------------------------------
void StoreName(TFileDialogParams& p, const std::string& path) {
  // Longer paths are cut to kFileNameBufferSize bytes. The terminating zero is always written, so
  // the buffer needs kFileNameBufferSize + 1 bytes.
  const size_t n = std::min<size_t>(path.size(), kFileNameBufferSize);
  std::memcpy(p.fileName, path.data(), n);
  p.fileName[n] = '\0';
}

// Only a name taken with OK carries the memo back as the note.
void StoreChosenName(TDialog& d, const std::string& path) {
  StoreName(*d.p, path);
  // Memo lines are joined with CR LF, the form that SplitNoteLines splits again.
  if (d.save && d.p->note != nullptr) {
    std::string text;
    for (size_t i = 0; i < d.memo.size(); ++i) text += (i > 0 ? "\r\n" : "") + d.memo[i];
    StoreNoteBytes(text, d.p->note);
  }
}

// A name without extension gets the default one; "x." gets it after the dot.
std::string WithDefaultExtension(const TDialog& d, const std::string& name) {
  // With default "nc", "part" becomes "part.nc", "part." becomes "part.nc", and "part.txt" is
  // kept. It is applied to the whole typed path.
  if (d.defaultExt.empty()) return name;
  if (!name.empty() && name.back() == '.') return name + d.defaultExt;
  if (core::PathComponent(name, 'E').empty()) return name + "." + d.defaultExt;
  return name;
}

bool ConfirmOverwrite(const std::string& path) {
  // Only the name part is asked about, converted to the DOS character set used by the question
  // box.
  std::string shown = path.substr(FolderPart(path).size());
  for (char& c : shown) c = char(core::WinToDosChar(uint8_t(c)));
  return core::AskYesNo(shown + "\r\n" + core::LanguageText(kTextOverwrite, -39));
}

// OK: a folder is entered, a pattern filters the list, a file name ends the
// dialog (true) when it may be taken in this mode.
bool Accept(TDialog& d) {
  if (d.name.empty()) {
    // With an empty name, OK on a selected folder enters it. Anything else does nothing.
    if (d.selected >= 0 && d.entries[size_t(d.selected)].folder)
      EnterFolder(d, d.folder + d.entries[size_t(d.selected)].name);
    return false;
  }
  // A name starting with "/" is taken as absolute, otherwise relative to the shown folder.
  const std::string typed = d.name[0] == '/' ? d.name : d.folder + d.name;
  if (platform::FolderExists(typed)) {
    d.name.clear();
    d.nameCaret = 0;
    EnterFolder(d, typed);
    return false;
  }
  const std::string base = typed.substr(FolderPart(typed).size());
  // A typed wildcard becomes the list's pattern and stays in the name field. The filter entry is
  // left as it was.
  if (base.find_first_of("*?") != std::string::npos) {
    d.selectedPattern = Lower(base);
    ListFolder(d);
    return false;
  }
  const std::string path = platform::ResolveExistingPath(WithDefaultExtension(d, typed));
  const bool exists = platform::FileExists(path);
  // Refused with a beep when the folder does not exist, when an open names no existing file, or
  // when a save onto an existing file is not confirmed.
  if (!platform::FolderExists(FolderPart(path)) || (!d.save && !exists) ||
      (d.save && exists && !ConfirmOverwrite(path))) {
    BeepBySetting(1);
    return false;
  }
  StoreChosenName(d, path);
  return true;
}

// The filter entry k (0-based) chosen: in save mode the name takes its extension.
void ChangeFilter(TDialog& d, int k) {
  SelectFilter(d, k + 1);
  if (d.save && !d.name.empty() && !d.defaultExt.empty()) {
    const std::string ext = core::PathComponent(d.name, 'E');
    // The extension from PathComponent includes its dot: "part.txt" with default "nc" keeps
    // "part." and becomes "part.nc", and "part" becomes "part.nc". In open mode the name is never
    // touched.
    d.name = (ext.empty() ? d.name + "." : d.name.substr(0, d.name.size() - ext.size() + 1)) + d.defaultExt;
    d.nameCaret = int(d.name.size());
  }
  ListFolder(d);
}

// ---- Input ------------------------------------------------------------------------------
enum Outcome : uint8_t { kGoingOn, kChosen, kCancelled, kClosedByButton };

// all redraws frame, fields and preview; fields the fields, list, check box and memo; preview the
// preview box and, in open mode, the memo with the file's note.
struct TRedraw {
  bool fields = false, preview = false, all = false;
};

void MoveSelection(TDialog& d, int to, TRedraw& r) {
  // Nothing to select in an empty folder, and no redraw is asked for.
  if (d.entries.empty()) return;
  Select(d, to);
  r.fields = r.preview = true;
}

// Type-ahead: the first entry whose name starts with what was typed lately.
void TypeAhead(TDialog& d, char c, TRedraw& r) {
  // Keys within a second of each other build one prefix, and a longer pause starts a new one.
  // Typing "d" then "o" quickly searches "DO".
  if (Now() - d.typeAheadClock > kTypeAheadMs) d.typeAhead.clear();
  d.typeAheadClock = Now();
  // Keys arrive in the DOS character set and names are in the program's text set, so each key is
  // converted before comparing.
  d.typeAhead += char(core::DosToWinChar(uint8_t(c)));
  const std::string prefix = Upper(d.typeAhead);
  for (size_t k = 0; k < d.entries.size(); ++k)
    if (Upper(d.entries[k].name).compare(0, prefix.size(), prefix) == 0) return MoveSelection(d, int(k), r);
}

// A selected folder (or "..") is entered. Otherwise OK is judged on the name field, which Select
// filled from a selected file.
Outcome Activate(TDialog& d, TRedraw& r) {
  r.all = true;
  if (d.selected >= 0 && d.entries[size_t(d.selected)].folder) {
    const std::string& n = d.entries[size_t(d.selected)].name;
    if (n == "..") ParentFolder(d);
    else EnterFolder(d, d.folder + n);
    return kGoingOn;
  }
  return Accept(d) ? kChosen : kGoingOn;
}

Outcome ListKey(TDialog& d, int key, TRedraw& r) {
  // One row stays in view when paging.
  const int page = kListRows - 1;
  switch (key) {
    // Scan codes after kExtendedKey: 72/80 move one row, 73/81 a page, 71/79 to the ends. Up with
    // nothing selected picks the first entry.
    case kExtendedKey + 72: MoveSelection(d, d.selected < 0 ? 0 : d.selected - 1, r); break;
    case kExtendedKey + 80: MoveSelection(d, d.selected + 1, r); break;
    case kExtendedKey + 73: MoveSelection(d, d.selected - page, r); break;
    case kExtendedKey + 81: MoveSelection(d, std::max(d.selected, 0) + page, r); break;
    case kExtendedKey + 71: MoveSelection(d, 0, r); break;
    case kExtendedKey + 79: MoveSelection(d, int(d.entries.size()) - 1, r); break;
    case 13: return Activate(d, r);
    // Backspace goes to the parent folder.
    case 8: ParentFolder(d); r.all = true; break;
    default:
      // Space and control keys are excluded from the prefix.
      if (key > 32 && key < kExtendedKey) TypeAhead(d, char(key), r);
      break;
  }
  return kGoingOn;
}

Outcome FieldKey(TDialog& d, int key, TRedraw& r) {
  r.fields = true;
  // The filter field only reacts to up and down, and stops at the first and last entries.
  if (d.focus == kFocusFilter) {
    if (key == kExtendedKey + 72 && d.filterIndex > 1) ChangeFilter(d, d.filterIndex - 2);
    if (key == kExtendedKey + 80 && d.filterIndex < int(d.descriptions.size())) ChangeFilter(d, d.filterIndex);
    return kGoingOn;
  }
  std::string& text = d.focus == kFocusName ? d.name : d.folderText;
  int& caret = d.focus == kFocusName ? d.nameCaret : d.folderCaret;
  if (key == 13) {
    r.all = true;
    if (d.focus == kFocusName) return Accept(d) ? kChosen : kGoingOn;
    // A folder typed in the folder field is entered only when it exists; else a beep sounds and
    // the text stays.
    if (platform::FolderExists(d.folderText)) EnterFolder(d, d.folderText);
    else BeepBySetting(1);
    return kGoingOn;
  }
  // Keys from 128 up to kExtendedKey arrive in the DOS set and are converted before editing;
  // extended keys pass through unchanged.
  const int typed = key >= 128 && key < kExtendedKey ? core::DosToWinChar(uint8_t(key)) : key;
  EditTextKey(text, caret, typed, kFileNameBufferSize);
  return kGoingOn;
}

Outcome HandleKey(TDialog& d, int key, TRedraw& r) {
  // The first Esc closes an open filter list, and only the next one cancels the dialog.
  if (key == 27 && d.filterOpen) {
    d.filterOpen = false;
    r.all = true;
    return kGoingOn;
  }
  if (key == 27) return kCancelled;
  // Tab also closes the filter list.
  if (key == 9) {
    d.focus = uint8_t((d.focus + 1) % kFocusCount);
    d.filterOpen = false;
    r.fields = true;
    return kGoingOn;
  }
  return d.focus == kFocusList ? ListKey(d, key, r) : FieldKey(d, key, r);
}

Outcome ClickList(TDialog& d, int16_t y, TRedraw& r) {
  d.focus = kFocusList;
  r.fields = true;
  // The row is computed from y. A click above the first row or below the last entry only moves the
  // focus.
  const int i = d.firstShown + (y - d.g.list.top - 2) / kRowHeight;
  if (y < d.g.list.top + 2 || i >= int(d.entries.size())) return kGoingOn;
  // A second click on the same entry soon after the first opens it; the
  // presses are timed as they happened, not as the loop found them (a
  // preview drawn after the first may take longer than the gap).
  const uint32_t pressed = platform::Host().LeftPressTime();
  // Unsigned difference, so the clock wrapping between the presses still times correctly.
  const bool second = i == d.clickEntry && pressed - d.clickClock <= kDoubleClickMs;
  d.clickEntry = i;
  d.clickClock = pressed;
  MoveSelection(d, i, r);
  if (!second) return kGoingOn;
  // Reset so a third click is not taken as another double click.
  d.clickEntry = -1;
  return Activate(d, r);
}

void EditNote(TDialog& d, TRedraw& r) {
  std::string text;
  for (size_t i = 0; i < d.memo.size(); ++i) text += (i > 0 ? "\r\n" : "") + d.memo[i];
  // Captions are passed as they are in the block, null where the caller set none.
  if (EditFileNote(text, d.p->captions[kCapNoteOk], d.p->captions[kCapCancel], d.p->captions[kCapNoteQuestionCaption],
                   d.p->captions[kCapNoteFormCaption], d.p->captions[kCapNoteQuestionText])) {
    d.memo = SplitNoteLines(text);
    d.memo.resize(kNoteLines);
  }
  r.fields = true;
}

Outcome PressButton(TDialog& d, TRedraw& r) {
  const TFileDialogGeometry& g = d.g;
  // A refused OK redraws everything, because Accept may have relisted the folder or asked a
  // question over the dialog.
  if (MouseInButton(g.okButton)) return Accept(d) ? kChosen : (r.all = true, kGoingOn);
  if (MouseInButton(g.cancelButton)) return kCancelled;
  if (MouseInButton(g.upButton)) {
    ParentFolder(d);
    r.all = true;
  } else if (MouseInButton(g.editButton) && d.editEnabled) {
    EditNote(d, r);
  } else if (MouseInButton(g.projectButton) && d.projectEnabled) {
    // The project folder goes into the name buffer, where the next showing's InitialFolder reads
    // it.
    StoreName(*d.p, d.p->projectFolder);
    d.projectPressed = true;
    return kClosedByButton;
  } else if (MouseInButton(g.libraryButton) && d.libraryEnabled) {
    // The shown folder is handed to ExecuteFileDialog for the library browser.
    StoreName(*d.p, d.folder);
    d.libraryPressed = true;
    return kClosedByButton;
  } else if (MouseInButton(g.previewCheck) && d.previewEnabled) {
    d.previewTicked = !d.previewTicked;
    r.fields = r.preview = true;
  }
  return kGoingOn;
}

Outcome HandleClick(TDialog& d, TRedraw& r) {
  const TFileDialogGeometry& g = d.g;
  // While the filter list is open, any click closes it; a click on one of its rows also chooses
  // that entry.
  if (d.filterOpen) {
    d.filterOpen = false;
    r.all = true;
    for (int k = 0; k < int(d.descriptions.size()); ++k)
      if (MouseInButton(FilterRow(d, k))) ChangeFilter(d, k);
    return kGoingOn;
  }
  if (MouseInButton(g.list)) return ClickList(d, core::MouseY, r);
  const std::pair<const TButtonRect*, uint8_t> fields[] = {
      {&g.nameField, kFocusName}, {&g.folderField, kFocusFolder}, {&g.filterField, kFocusFilter}};
  for (auto [rect, focus] : fields)
    if (MouseInButton(*rect)) {
      d.focus = focus;
      // Clicking the filter field opens its list; clicking another field closes it.
      d.filterOpen = focus == kFocusFilter;
      r.fields = true;
      return kGoingOn;
    }
  return PressButton(d, r);
}

Outcome HandleInput(TDialog& d, const TDialogInput& in, TRedraw& r) {
  // Input is checked in this order: close, key, click, then wheel over the list.
  if (in.closeRequested) return kCancelled;
  if (in.key >= 0) return HandleKey(d, in.key, r);
  if (in.leftPress) return HandleClick(d, r);
  if (in.wheel != 0 && MouseInButton(d.g.list)) {
    const int last = std::max(0, int(d.entries.size()) - kListRows);
    // Each wheel step scrolls 3 rows, clamped so that the last page stays full: 25 entries allow
    // firstShown 0 to 15.
    d.firstShown = std::clamp(d.firstShown - 3 * in.wheel, 0, last);
    r.fields = true;
  }
  return kGoingOn;
}

// ---- One showing ---------------------------------------------------------------------------
void Redraw(TDialog& d, TRedraw& r) {
  if (r.all) DrawFrameParts(d);
  if (r.all || r.fields) DrawFields(d);
  if (r.all || r.preview) PaintPreview(d);
  // Requests are cleared once drawn, so each pass redraws only what the last input changed.
  r = TRedraw{};
}

void NoteView(const TDialog& d) {
  gView.folder = d.folder;
  gView.nameField = d.name;
  gView.memo = d.memo;
  gView.filterIndex = d.filterIndex;
  gView.noteEditable = d.editEnabled;
  gView.entries.clear();
  // Folders other than ".." get a trailing "/", files keep their name.
  for (const TEntry& e : d.entries) gView.entries.push_back(e.folder && e.name != ".." ? e.name + "/" : e.name);
}

Outcome RunDialog(TDialog& d) {
  TScreenWindow w;
  w.left = d.g.left;
  w.top = d.g.top;
  w.right = d.g.right;
  w.bottom = d.g.bottom;
  w.lines = int16_t(kHeight / 16 + 2);
  core::HideCrosshair();
  OpenWindow(w);
  ListFolder(d);
  // The entry matching the initial name is selected, which also scrolls to it and fills its
  // preview.
  for (size_t k = 0; k < d.entries.size(); ++k)
    if (!d.entries[k].folder && d.entries[k].name == d.name) Select(d, int(k));
  // Records the folder each showing starts in.
  gView.foldersShown.push_back(d.folder);
  TRedraw r;
  r.all = true;
  TDialogInput in;
  // The loop starts from the buttons' state at opening.
  in.lastButtons = uint8_t(core::MouseButtons());
  Outcome outcome = kGoingOn;
  uint32_t presses = platform::Host().LeftPresses();
  while (outcome == kGoingOn) {
    Redraw(d, r);
    PollDialogInput(in);
    // A press that came and went while a preview was drawn (its Esc checks
    // hand messages on) never shows in the buttons: it counts all the same.
    if (!in.leftPress && in.key < 0 && platform::Host().LeftPresses() != presses) in.leftPress = true, in.closeRequested = false;
    outcome = HandleInput(d, in, r);
    in.lastButtons = uint8_t(core::MouseButtons());  // a nested form may have taken the release
    presses = platform::Host().LeftPresses();
  }
  NoteView(d);
  CloseWindow(w);
  // The block keeps the check box and the filter entry of the last showing.
  d.p->previewTicked = d.previewTicked ? 1 : 0;
  d.p->filterIndex = d.filterIndex;
  return outcome;
}

// A pending "file-dialog" step of a scripted run answers without a dialog.
// The script names the file in UTF-8, as the file system does: it becomes
// the program's text as the dialog's own list makes it.
bool TakeScriptedName(TFileDialogParams& p, bool& chosen) {
  if (!platform::HostCreated() || platform::Host().Script() == nullptr) return false;
  const std::optional<std::string> given = platform::Host().Script()->TakeFileDialogName();
  if (!given) return false;
  const std::string name = platform::FromOsName(*given);
  const size_t n = std::min<size_t>(name.size(), kFileNameBufferSize);
  std::memcpy(p.fileName, name.data(), n);
  p.fileName[n] = '\0';
  chosen = n > 0;
  return true;
}

}  // namespace

// ---- The dialog's interface --------------------------------------------------------------
TFileDialogGeometry FileDialogGeometry() { return Layout(); }

const TFileDialogView& LastFileDialogView() { return gView; }

// A mode other than 0 or 1, or no name buffer, returns false with nothing shown. A pending script
// step answers without a dialog.
bool ExecuteFileDialog(TFileDialogParams& params) {
  CurrentFileDialogParams = &params;
  if ((params.mode != 0 && params.mode != 1) || params.fileName == nullptr) return false;
  bool chosen = false;
  if (TakeScriptedName(params, chosen)) return chosen;
  gView = TFileDialogView{};
  for (;;) {
    TDialog d;
    d.g = Layout();
    LoadDialogParams(d, params);
    const Outcome outcome = RunDialog(d);
    if (d.libraryPressed) {
      const std::string folder = d.folder;
      std::vector<char> result(size_t(kFileNameBufferSize) + 1, '\0');
      // The callback is set here, since the library button is enabled only when the block has one.
      // A name it returns is copied whole and taken without Accept's extension and existence
      // checks.
      if (gLibraryProc(folder.c_str(), d.selectedPattern.c_str(), result.data())) {
        std::memcpy(params.fileName, result.data(), size_t(kFileNameBufferSize) + 1);
        return true;
      }
      // The browser was cancelled, so the loop reopens the dialog there.
      StoreName(params, folder);  // the dialog comes back in the folder it showed
      continue;
    }
    // The project button reopens the dialog in the project folder that PressButton stored.
    if (d.projectPressed) continue;
    // Cancel, Esc or the window's close give false.
    return outcome == kChosen;
  }
}

// Clears the module state, so that no flag, callback, block pointer or view from an earlier dialog
// carries over.
void ResetFileDialogState() {
  FileDialogOpen = 0;
  PreviewBusy = 0;
  CurrentFileDialogParams = nullptr;
  gLibraryProc = nullptr;
  gPreviewProc = nullptr;
  gView = TFileDialogView{};
}

}  // namespace ui
