/*
 * Sets up and leaves the work place. It lays out the screen areas from the client size and
 * parameter block 3, keeps the journal to its last lines and logs start lines from parameter
 * blocks 0, 3 and 7 and the text lines head, tests writing in the current folder, restores write
 * permission on the program's own files, asks what to save at exit, and builds the records of
 * layer tool files. The area rectangles and ShellHooks are globals shared with the callers. Every
 * hook may be empty, and a call through an empty hook is skipped. LayoutMainScreen must run before
 * ApplyScreenLayout, because it sets DrawingAreaTop and SideColumnLeft, which ApplyScreenLayout
 * reads.
 */
#include "core/app_shell.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace core {

TScreenRect ViewWindow{};
TScreenRect LegendRect{}, TopRulerRect{}, LeftRulerRect{}, TopLineRect{}, SideMenuRect{}, TabMenuRect{};
// Start values; ResetAppShellState sets the same ones again.
int16_t DrawingAreaTop = 51;
int16_t SideColumnLeft = 0;
int16_t InfoTextLimitX = 0;
uint8_t ProgressEnabled = 0;
uint8_t HoverAreaMode = 1;
AppShellHooks ShellHooks;

namespace {

constexpr uint32_t kScreenBackground = 0xDCDCFF;  // red 220, green 220, blue 255
// Pixel heights of the tab menu and the side menu, used by LayoutMainScreen.
constexpr int kTabMenuHeight = 672;
constexpr int kSideMenuHeight = 478;

// The write test's text: 35 characters with a double quote and a paragraph
// sign (0x15 in the DOS code page, as the program's texts hold it).
const std::string kWriteTestText = std::string("TestStringZqs:0123456789!\"") + "\x15" + "$%&/()=?";

// The shown flag becomes 1 or 0, and the coordinates are narrowed to int16_t.
TScreenRect MakeRect(bool shown, int l, int t, int r, int b) {
  return {uint8_t(shown ? 1 : 0), int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

// Reads only the first 120 bytes of block 3 into a stack buffer, so offset must stay below 120;
// LoadScreenLayout asks for 85 and 86.
uint8_t Block3Byte(int offset) {
  uint8_t block3[120];
  ReadParamBlock(3, block3, int(sizeof block3));
  return block3[offset];
}

std::string JournalPath() { return FolderJoin(WorkFolder, kJournalName); }

// The vector is sized to the whole block, so that FieldAt can check each field against the real
// length.
std::vector<uint8_t> ParamBlockBytes(int block) {
  std::vector<uint8_t> bytes(size_t(ParamBlockSize(block)));
  ReadParamBlock(block, bytes.data(), int(bytes.size()));
  return bytes;
}

template <typename T>
T FieldAt(const std::vector<uint8_t> &bytes, size_t offset) {
  T value{};
  // A field that would run past the block's end stays zero. For example, the float at offset 53
  // needs at least 57 bytes.
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// A value with three decimals, trailing zeros (and a bare point) dropped.
std::string Decimals3(double x) {
  // Example: 2.5 becomes "2.500", then "2.5"; 3 becomes "3.000", then "3."; then "3". Zero gives
  // "0", because the loop stops at the point.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", x);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Gives "1" when the given bit of byte is set, "0" otherwise.
std::string Bit(uint8_t byte, int bit) { return ((byte >> bit) & 1) != 0 ? "1" : "0"; }

// The program's own files, whose attributes the start puts right: fixed
// names and the numbered families of the layers, tool-path layers, layer
// tool files, reliefs and their backups.
constexpr const char *kOwnFilePatterns[] = {
    "TRUV.PAR",     "TRUVBak.PAR", "TRUVAlt.PAR",   "TRUVVZE.PAR",   "MENUREC.TXT",  "VS01.TMP",
    "EIGENSCH.TMP", "RAHMEN.TMP",  "VekARH0.TMP",   "VekArZw.TMP",   "VekArZwC.TMP", "VekAR?.TMP",
    "Layer?.TMP",   "Layer??.TMP", "WLayer?.TMP",   "WLayer??.TMP",  "PLayer?.TMP",  "PLayer??.TMP",
    "RELAR?.TMR",   "RELAR?.BAK",  "RelSichU?.TMP", "RelSichR?.TMP", "VekJoin?.TMP",
};

std::string ReliefFilePath() {
  // Takes the name from the undo hook when one is filled, else the default relief work file.
  const std::string name = UndoHooks.ReliefWorkName != nullptr ? UndoHooks.ReliefWorkName() : "RELAR0.TMR";
  return platform::ResolveExistingPath(FolderJoin(WorkFolder, name));
}

// Writes the kept tail to a temporary file and renames it over the journal.
void ReplaceJournal(std::string_view tail) {
  const std::string temp = FolderJoin(WorkFolder, "MENUREC.NEW");
  platform::FileStream f;
  int err = f.Open(temp, platform::OpenMode::Create);
  // A short write that sets no error code still counts as a failure (EIO).
  if (err == 0 && f.Write(tail.data(), tail.size(), err) != tail.size() && err == 0) err = EIO;
  // The data goes to disk before the close and rename, so the journal is replaced only by a
  // complete copy.
  if (err == 0) err = f.Sync();
  const int closeErr = f.Close();
  // A close error counts only when no earlier step failed.
  if (err == 0) err = closeErr;
  if (err == 0) {
    const std::string target = platform::ResolveExistingPath(JournalPath());
    err = ShellHooks.RenameJournal != nullptr ? ShellHooks.RenameJournal(temp, target)
                                              : platform::RenameFile(temp, target);
  }
  if (err == 0) return;
  // On any failure the temporary file is removed, the journal keeps its old content, and the error
  // is logged with code 1006.
  platform::DeleteFile(temp);
  IoErrorCode = 1006;
  LogFileError(0, "\" -> Rename() MENUREC.TXT");
}

}  // namespace

// Reads the client size and fills the whole screen with the background colour. The side column
// then starts 176 pixels from the right edge, e.g. ScreenMaxX 1919 gives SideColumnLeft 1743 and
// InfoTextLimitX 1742.
void LayoutMainScreen() {
  CallHook(Hooks.ResetDisplayPalette);
  SetLineStyle(0, 0, 1);
  SetTextAlignment(0, 2);
  ReadClientSize(ScreenMaxX, ScreenMaxY);
  FillBar(0, 0, ScreenMaxX, ScreenMaxY, kScreenBackground);
  DrawingAreaTop = 51;
  SideColumnLeft = int16_t(ScreenMaxX - 176);
  InfoTextLimitX = int16_t(SideColumnLeft - 1);
  SetTextDirection(0, 0);
  // Only work modes 0, 1 and 5 take the legend and ruler flags from block 3; every other mode gets
  // the plain layout.
  if (WorkMode == 0 || WorkMode == 1 || WorkMode == 5)
    LoadScreenLayout();
  else
    SetPlainScreenLayout();
  // Fills the strip above the drawing area again after the layout step and before the buttons hook
  // draws into it.
  FillBar(0, 0, ScreenMaxX, int16_t(DrawingAreaTop - 2), kScreenBackground);
  CallHook(ShellHooks.LayoutScreenButtons);
  TopLineRect = MakeRect(true, 0, 0, ScreenMaxX, 24);
  // The side menu is 478 pixels high but is cut off at the screen's bottom.
  SideMenuRect = MakeRect(true, SideColumnLeft, DrawingAreaTop, ScreenMaxX,
                          std::min<int>(DrawingAreaTop + kSideMenuHeight, ScreenMaxY));
  // The tab menu normally ends at the screen's bottom and starts 672 pixels above it, but never
  // less than 17 pixels below the side menu's top. If the side menu ends above that start, the tab
  // menu moves up to the side menu's bottom and keeps its 672 pixels. Example: ScreenMaxY 1400 and
  // a side menu from 51 to 529 give tabTop 728, which becomes 529 to 1201.
  int tabTop = ScreenMaxY - kTabMenuHeight;
  if (tabTop <= SideMenuRect.top + 16) tabTop = SideMenuRect.top + 17;
  int tabBottom = ScreenMaxY;
  if (SideMenuRect.bottom < tabTop) {
    tabTop = SideMenuRect.bottom;
    tabBottom = tabTop + kTabMenuHeight;
  }
  // Hover mode 2 overrides both cases: the tab menu runs from 16 below the side menu's top to the
  // screen's bottom.
  if (HoverAreaMode == 2) tabTop = SideMenuRect.top + 16, tabBottom = ScreenMaxY;
  TabMenuRect = MakeRect(true, SideColumnLeft, tabTop, ScreenMaxX, tabBottom);
  SetDrawMode(13, 274);
  DrawLine(0, int16_t(DrawingAreaTop - 1), ScreenMaxX, int16_t(DrawingAreaTop - 1));
  ProgressEnabled = 1;
}

// The legend column is 21 pixels wide when shown, and the rulers are 14 pixels deep. Example with
// the legend and rulers shown and DrawingAreaTop 51: the view starts at x 35 and y 65. Without
// rulers the view's shown flag is 0, following the rulers flag.
void ApplyScreenLayout(bool legendShown, bool rulersShown) {
  const int a = legendShown ? 21 : 0;
  LegendRect = MakeRect(legendShown, 0, DrawingAreaTop, a, legendShown ? ScreenMaxY : DrawingAreaTop);
  if (rulersShown) {
    ViewWindow = MakeRect(true, a + 14, DrawingAreaTop + 14, SideColumnLeft - 1, ScreenMaxY);
    TopRulerRect = MakeRect(true, a, DrawingAreaTop, SideColumnLeft - 1, DrawingAreaTop + 14);
    LeftRulerRect = MakeRect(true, a, DrawingAreaTop + 1, a + 14, ScreenMaxY);
  } else {
    ViewWindow = MakeRect(false, a, DrawingAreaTop, SideColumnLeft - 1, ScreenMaxY);
    TopRulerRect.shown = 0;
    LeftRulerRect.shown = 0;
  }
}

// Byte 86 of block 3 holds the legend flag and byte 85 the rulers flag.
void LoadScreenLayout() { ApplyScreenLayout(Block3Byte(86) != 0, Block3Byte(85) != 0); }

void SetPlainScreenLayout() {
  LegendRect = MakeRect(false, 0, DrawingAreaTop, 0, DrawingAreaTop);
  ViewWindow = MakeRect(false, 0, DrawingAreaTop, SideColumnLeft - 1, ScreenMaxY);
}

void TrimJournal() {
  std::string bytes;
  // A journal that cannot be read is left as it is.
  if (platform::ReadWholeFile(platform::ResolveExistingPath(JournalPath()), bytes) != 0) return;
  int lines = int(std::count(bytes.begin(), bytes.end(), '\n'));
  // An unterminated last line counts as a line too.
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  if (lines <= kJournalKeepLines) return;
  size_t cut = 0;
  // Skips lines minus 800 newlines, e.g. 1000 lines cut after the 200th newline. An unterminated
  // last line also counts toward the 800 kept lines.
  for (int skip = lines - kJournalKeepLines; skip > 0; --skip) cut = bytes.find('\n', cut) + 1;
  ReplaceJournal(std::string_view(bytes).substr(cut));
}

namespace {

// The work folder's line: "AktVerz=" and the folder. A folder too long for
// one journal line goes on in lines of its own, "AktVerz+" and the next
// part, so that the journal names the whole folder.
void LogWorkFolder() {
  // room is the number of folder characters one journal line holds after its head and the
  // eight-character label. It is measured from JournalLine's output for an empty text and for 256
  // spaces.
  const size_t head = JournalLine(0, "").size();
  const size_t room = JournalLine(0, std::string(256, ' ')).size() - head - std::strlen("AktVerz=");
  std::string_view rest = WorkFolder;
  const char* label = "AktVerz=";
  // do/while: an empty work folder still writes one "AktVerz=" line.
  do {
    LogFileError(0, label + std::string(rest.substr(0, room)));
    rest.remove_prefix(std::min(room, rest.size()));
    label = "AktVerz+";
  } while (!rest.empty());
}

}  // namespace

void StartJournal() {
  // Creates the journal when it is missing, so the trim and the start lines have a file to work
  // on.
  if (!platform::FileExists(platform::ResolveExistingPath(JournalPath()))) CreateEmptyFile(JournalPath());
  TrimJournal();
  LogJournalText("Start Holvane 7.036: ");
  LogWorkFolder();
  LogDisplayParams();
  LogDrawingOptions();
  LogCorrectionParams();
  LogTextHeaderParams();
}

void LogDisplayParams() {
  // Reading both blocks through FieldAt gives zero for any field past a block's end.
  const std::vector<uint8_t> b3 = ParamBlockBytes(3);
  const std::vector<uint8_t> b0 = ParamBlockBytes(0);
  LogFileError(9800, "EPar KA=" + std::to_string(FieldAt<uint8_t>(b3, 8)) +
                         " SA=" + std::to_string(FieldAt<uint8_t>(b3, 9)) + " EX=" + Decimals3(FieldAt<float>(b3, 0)) +
                         " EY=" + Decimals3(FieldAt<float>(b3, 4)) + " CK=" + Decimals3(FieldAt<float>(b3, 53)));
  // FR is a byte, so Decimals3 prints it as a whole number.
  LogFileError(9801, "EPar FR=" + Decimals3(FieldAt<uint8_t>(b3, 57)) + " FL=" +
                         std::to_string(FieldAt<uint16_t>(b3, 58)) + " KT=" + Decimals3(FieldAt<float>(b0, 27)));
}

void LogDrawingOptions() {
  const std::vector<uint8_t> b0 = ParamBlockBytes(0);
  // Bits 3 of byte 99 and bits 2, 3 and 4 of byte 100 of block 0.
  const uint8_t b99 = FieldAt<uint8_t>(b0, 99), b100 = FieldAt<uint8_t>(b0, 100);
  LogFileError(9802, "FPar LF=" + Bit(b99, 3) + " FS=" + Bit(b100, 2) + " FK=" + Bit(b100, 3) + " KF=" + Bit(b100, 4));
}

void LogCorrectionParams() {
  TCorrectionParams c{};
  ReadParamBlock(7, &c, int(sizeof c));
  // "\x9a" is the DOS code page's capital U umlaut, as the journal holds it.
  LogFileError(9803, "AKor A2=" + Decimals3(c.A2) + " A3=" + Decimals3(c.A3) + " GL=" + Bit(c.GL != 0, 0) +
                         " \x9aZ=" + Decimals3(c.UeZ) + " \x9aO=" + Decimals3(c.UeO));
  // Bit(x != 0, 0) turns each flag value into "0" or "1".
  LogFileError(9804, "AKor DC=" + Bit(c.DC != 0, 0) + " AZ=" + Bit(c.AZ != 0, 0) + " AV=" + Bit(c.AV != 0, 0) +
                         " AN=" + Bit(c.AN != 0, 0) + " PN=" + std::to_string(c.PN) + " BL=" + std::to_string(c.BL) +
                         " SI=" + std::to_string(c.SI));
}

void LogTextHeaderParams() {
  const TTextLinesHead &h = TextLinesHead;
  LogFileError(9805, "SPar Gr=" + Decimals3(h.sizeUpPercent) + " Kl=" + Decimals3(h.sizeDownPercent) +
                         " Ho=" + Decimals3(h.raisePercent) + " Ti=" + Decimals3(h.lowerPercent) +
                         " Ve=" + Decimals3(h.widenPercent));
  // Wa is printed as a percentage: the factor times 100.
  LogFileError(9806, "SPar Ne=" + Decimals3(h.extraSlant) + " Sp=" + Decimals3(h.percent69) +
                         " Sv=" + Decimals3(h.shearAngle) + " Wa=" + Decimals3(double(h.wordSpaceFactor) * 100.0) +
                         " Nr=" + std::to_string(h.runningNumber));
}

void TestWorkFolderWrite() {
  IoErrorCode = 0;
  // A relative name: the test writes in the process's current folder.
  const std::string path = "TV-TestNam.bak";
  bool ok = false;
  {
    platform::FileStream f;
    int err = 0;
    // Writes the test text, closes the file, opens it again and reads back up to 1000 bytes. The
    // test passes only when every step succeeds and the bytes read equal the text.
    if (f.Open(path, platform::OpenMode::Create) == 0 &&
        f.Write(kWriteTestText.data(), kWriteTestText.size(), err) == kWriteTestText.size() && f.Close() == 0 &&
        f.Open(path, platform::OpenMode::ReadWrite) == 0) {
      char buf[1000];
      const size_t n = f.Read(buf, sizeof buf, err);
      ok = err == 0 && std::string(buf, n) == kWriteTestText;
    }
  }
  // The test file is deleted and IoErrorCode cleared whatever the outcome, so the test itself
  // leaves no error code.
  platform::DeleteFile(path);
  IoErrorCode = 0;
  if (ok) return;
  ShowWarning(LanguageText(4021, -39) + "\r\n" + LanguageText(4022, -39));
  // On failure, the warning is followed by command 9999 and ExitProcedure.
  CommandCode = 9999;
  ExitProcedure();
}

bool IsOwnWorkFileName(const std::string &name) {
  // The name matches when any of the patterns matches it.
  for (const char *pattern : kOwnFilePatterns)
    if (platform::WildcardMatch(pattern, name)) return true;
  return false;
}

void NormaliseFileAttributes(const std::string &folder) {
  platform::FindState state;
  platform::FindEntry entry;
  for (int r = platform::FindFirst(FolderJoin(folder, "*.*"), platform::kFileAttrArchive, state, entry); r == 0;
       r = platform::FindNext(state, entry)) {
    // Touches only read-only files, never folders, and only names on the own-file list.
    if (entry.isFolder || (entry.attributes & platform::kFileAttrReadOnly) == 0 || !IsOwnWorkFileName(entry.name))
      continue;
    // The attributes are set to the archive bit alone, which drops read-only. A failure is logged
    // with code 1009 and the search goes on.
    if (platform::SetFileAttributes(FolderJoin(folder, entry.name), platform::kFileAttrArchive) != 0) {
      IoErrorCode = 1009;
      LogFileError(0, "\" -> SetFAttr() " + entry.name);
    }
  }
  platform::FindClose(state);
}

uint8_t WorkToSave() {
  uint8_t bits = 0;
  // Without the layer hook the drawing never counts as work to save.
  if (Hooks.AnyLayerFileHasData != nullptr && Hooks.AnyLayerFileHasData(0)) bits |= kSaveDrawing;
  if (TextLinesHead.lineCount > 0) bits |= kSaveTextLines;
  // A relief work file holds its 128-byte head even when it holds no relief.
  if (platform::FileSize(ReliefFilePath()) > 128) bits |= kSaveRelief;
  return bits;
}

std::string SaveWorkSubject(uint8_t bits) {
  // Each part is cut to 12 or 19 characters before joining.
  const auto text = [](int16_t n, size_t len) {
    std::string t = LanguageText(n, -39);
    if (t.size() > len) t.resize(len);
    return t;
  };
  std::vector<std::string> parts;
  if (bits & kSaveDrawing) parts.push_back(text(738, 12));
  if (bits & kSaveTextLines) parts.push_back(text(2885, 19));
  if (bits & kSaveRelief) parts.push_back(text(697, 19));
  std::string subject;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The last two parts join with " + " and the others with ", ", e.g. three parts give "A, B +
    // C" and two give "A + B".
    if (i > 0) subject += i + 1 == parts.size() ? " + " : ", ";
    subject += parts[i];
  }
  return subject;
}

// Offers only the saves that apply, and clears the work files only when
// everything present was saved: a cancelled relief dialog must not cost the
// unsaved relief.
void SaveWorkPrompt(uint8_t, uint8_t) {
  // The selection is merged into the current layer file before WorkToSave runs, so the check sees
  // the merged file.
  if (Hooks.MergeSelection != nullptr && Hooks.CurrentLayerFileName != nullptr)
    Hooks.MergeSelection(Hooks.CurrentLayerFileName());
  const uint8_t bits = WorkToSave();
  if (bits != 0) {
    CallHook(Hooks.WaitMouseRelease);
    // Answering no clears the work files unsaved; answering yes saves first.
    if (AskYesNo(SaveWorkSubject(bits) + "\r\n" + LanguageText(40, -39))) {
      bool allSaved = true;
      if (bits & (kSaveDrawing | kSaveTextLines))
        allSaved = ShellHooks.SaveDocument != nullptr && ShellHooks.SaveDocument(1);
      if (bits & kSaveRelief) {
        std::string line = LanguageText(1042, -39);
        // The info line shows at most 16 characters.
        if (line.size() > 16) line.resize(16);
        if (UndoHooks.WriteInfoLine != nullptr) UndoHooks.WriteInfoLine(1, line, 261, 12);
        const bool reliefSaved = ShellHooks.SaveReliefAs != nullptr && ShellHooks.SaveReliefAs();
        allSaved = allSaved && reliefSaved;
      }
      // If either save fails, every work file stays.
      if (allSaved) ClearWorkFiles(0xFFFF);
    } else {
      ClearWorkFiles(0xFFFF);
    }
  }
  // Runs in every case, even when there was nothing to save.
  CallHook(ShellHooks.ResetInfoArea);
}

void ClearWorkFiles(uint16_t kinds) {
  // Clears the active layer, deletes the files of the given kinds, then refreshes the layer flags
  // and the 3D check; each step is skipped when its hook is empty.
  CallHook(ShellHooks.ClearActiveLayer);
  CallHook(Hooks.DeleteWorkFiles, kinds);
  CallHook(ShellHooks.RefreshLayerContentFlags);
  CallHook(ShellHooks.CheckCurrentLayer3D);
}

// Example: 3 gives "PLayer3.TMP", without a folder.
std::string ShortLayerToolFileName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }

void DeleteLayerToolFiles(int first) {
  // Deletes numbers first through 11; a first above 11 deletes nothing.
  for (int n = first; n <= 11; ++n) DeleteFileIfExists2(ShortLayerToolFileName(n));
}

void DeleteScratchWorkFiles() {
  for (const char *name : kScratchWorkFiles) DeleteFileIfExists2(FolderJoin(WorkFolder, name));
}

namespace {

TPathRecord Rec(uint8_t kind, float x, float y, float z) { return {kind, x, y, z}; }

// A record whose z carries a 32-bit integer, not a float.
TPathRecord RecInt(uint8_t kind, float x, float y, int32_t z) {
  // The integer's bits are copied unchanged into the float field.
  TPathRecord r{kind, x, y, 0};
  std::memcpy(&r.z, &z, sizeof z);
  return r;
}

// The layer tool files spell a name piece as a short string of length 11:
// the ten characters of the coder, then a zero byte.
void MakeLayerNamePiece(TPathRecord &r) {
  // Works on a byte copy. Byte 1 becomes the length 11, so the string covers bytes 2 to 12, and
  // byte 12 becomes the closing zero; all other bytes, the kind included, are kept.
  uint8_t bytes[sizeof(TPathRecord)];
  std::memcpy(bytes, &r, sizeof bytes);
  bytes[1] = 11;
  bytes[12] = 0;
  std::memcpy(&r, bytes, sizeof bytes);
}

}  // namespace

void BuildToolRecords(int32_t toolNumber, const TToolRecord &tool, TToolRecords &records, float xOfRecord155) {
  const TToolPathRecords coded = ToolToPathRecords(tool, true);
  // Four fixed head records; the last carries the tool number as an integer in z. The coder's
  // records follow from index 4, so records 6 to 9 edited below are coder records.
  records = {RecInt(1, 0, 0, 1), Rec(5, 0, 0, 0), Rec(6, 1.0f, 0, 0), RecInt(7, 1.0f, 0, toolNumber)};
  std::copy(coded.begin(), coded.end(), records.begin() + 4);
  // Where the layer tool files differ from the coder: the name pieces, an
  // empty 154 and a 155 with the caller's x and no infeed mode.
  MakeLayerNamePiece(records[6]);
  MakeLayerNamePiece(records[7]);
  records[8] = Rec(154, 0, 0, 0);
  records[9].x = xOfRecord155;
  records[9].y = 0.0f;
}

void WriteToolRecordsFile(const TToolRecord &tool, int32_t toolNumber, const std::string &fileName) {
  TToolRecords records;
  // The x of record 155 is 40 for these files.
  BuildToolRecords(toolNumber, tool, records, 40.0f);
  TFile f;
  FileAssign(f, fileName);
  RewriteChecked(f, 13);
  // A failed rewrite returns before writing, leaving its state in FileErrorState.
  if (FileErrorState > 0) return;
  int32_t written = 0;
  BlockWriteChecked(f, records.data(), int32_t(records.size()), written);
  CloseChecked(f);
}

void ResetAppShellState() {
  // Every area goes back to zero, the globals to their start values, and every hook to empty.
  ViewWindow = LegendRect = TopRulerRect = LeftRulerRect = TopLineRect = SideMenuRect = TabMenuRect = {};
  DrawingAreaTop = 51;
  SideColumnLeft = InfoTextLimitX = 0;
  ProgressEnabled = 0;
  HoverAreaMode = 1;
  ShellHooks = {};
}

}  // namespace core
