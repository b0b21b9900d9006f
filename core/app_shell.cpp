#include "core/app_shell.hpp"

#include <cstring>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace core {

TScreenRect ViewWindow{};
TScreenRect LegendRect{}, TopRulerRect{}, LeftRulerRect{}, TopLineRect{}, SideMenuRect{}, TabMenuRect{};
int16_t DrawingAreaTop = 51;
int16_t SideColumnLeft = 0;
int16_t InfoTextLimitX = 0;
uint8_t ProgressEnabled = 0;
uint8_t HoverAreaMode = 1;

namespace {

constexpr uint32_t kScreenBackground = 0xDCDCFF;  // red 220, green 220, blue 255
constexpr int kJournalKeepLines = 800;
constexpr int kTabMenuHeight = 672;
constexpr int kSideMenuHeight = 478;

// The write test's text: 35 characters with a double quote and a paragraph
// sign (0x15 in the DOS code page, as the program's texts hold it).
const std::string kWriteTestText = std::string("TestStringZqs:0123456789!\"") + "\x15" + "$%&/()=?";

TScreenRect MakeRect(bool shown, int l, int t, int r, int b) {
  return {uint8_t(shown ? 1 : 0), int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

uint8_t Block3Byte(int offset) {
  uint8_t block3[120];
  ReadParamBlock(3, block3, int(sizeof block3));
  return block3[offset];
}

std::string JournalPath() { return FolderJoin(WorkFolder, kJournalName); }

// Keeps only the last 800 lines of the journal.
void TrimJournal() {
  std::string bytes;
  if (platform::ReadWholeFile(JournalPath(), bytes) != 0) return;
  int lines = 0;
  for (char c : bytes)
    if (c == '\n') ++lines;
  if (!bytes.empty() && bytes.back() != '\n') ++lines;
  if (lines <= kJournalKeepLines) return;
  size_t cut = 0;
  for (int skip = lines - kJournalKeepLines; skip > 0; --skip) cut = bytes.find('\n', cut) + 1;
  if (platform::WriteFileReplacing(JournalPath(), std::string_view(bytes).substr(cut)) != 0)
    LogFileError(0, "\" -> Rewrite() MENUREC.TXT");
}

}  // namespace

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
  if (WorkMode == 0 || WorkMode == 1 || WorkMode == 5) LoadScreenLayout();
  else SetPlainScreenLayout();
  FillBar(0, 0, ScreenMaxX, int16_t(DrawingAreaTop - 2), kScreenBackground);
  TopLineRect = MakeRect(true, 0, 0, ScreenMaxX, 24);
  SideMenuRect = MakeRect(true, SideColumnLeft, DrawingAreaTop, ScreenMaxX,
                          std::min<int>(DrawingAreaTop + kSideMenuHeight, ScreenMaxY));
  int tabTop = ScreenMaxY - kTabMenuHeight;
  if (tabTop <= SideMenuRect.top + 16) tabTop = SideMenuRect.top + 17;
  int tabBottom = ScreenMaxY;
  if (SideMenuRect.bottom < tabTop) {
    tabTop = SideMenuRect.bottom;
    tabBottom = tabTop + kTabMenuHeight;
  }
  if (HoverAreaMode == 2) tabTop = SideMenuRect.top + 16, tabBottom = ScreenMaxY;
  TabMenuRect = MakeRect(true, SideColumnLeft, tabTop, ScreenMaxX, tabBottom);
  SetDrawMode(13, 274);
  DrawLine(0, int16_t(DrawingAreaTop - 1), ScreenMaxX, int16_t(DrawingAreaTop - 1));
  ProgressEnabled = 1;
}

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

void LoadScreenLayout() { ApplyScreenLayout(Block3Byte(86) != 0, Block3Byte(85) != 0); }

void SetPlainScreenLayout() {
  LegendRect = MakeRect(false, 0, DrawingAreaTop, 0, DrawingAreaTop);
  ViewWindow = MakeRect(false, 0, DrawingAreaTop, SideColumnLeft - 1, ScreenMaxY);
}

void StartJournal() {
  if (!platform::FileExists(platform::ResolveExistingPath(JournalPath()))) CreateEmptyFile(JournalPath());
  TrimJournal();
  LogJournalText("Start Holvane 7.036: ");
  LogFileError(0, "AktVerz=" + WorkFolder);
}

void TestWorkFolderWrite() {
  IoErrorCode = 0;
  const std::string path = "TV-TestNam.bak";
  bool ok = false;
  {
    platform::FileStream f;
    int err = 0;
    if (f.Open(path, platform::OpenMode::Create) == 0 &&
        f.Write(kWriteTestText.data(), kWriteTestText.size(), err) == kWriteTestText.size() && f.Close() == 0 &&
        f.Open(path, platform::OpenMode::ReadWrite) == 0) {
      char buf[1000];
      const size_t n = f.Read(buf, sizeof buf, err);
      ok = err == 0 && std::string(buf, n) == kWriteTestText;
    }
  }
  platform::DeleteFile(path);
  IoErrorCode = 0;
  if (ok) return;
  ShowWarning(LanguageText(4021, -39) + "\r\n" + LanguageText(4022, -39));
  CommandCode = 9999;
  ExitProcedure();
}

void NormaliseFileAttributes(const std::string& folder) {
  platform::FindState state;
  platform::FindEntry entry;
  for (int r = platform::FindFirst(FolderJoin(folder, "*.*"), platform::kFileAttrArchive, state, entry); r == 0;
       r = platform::FindNext(state, entry)) {
    if (entry.isFolder || entry.attributes == platform::kFileAttrArchive) continue;
    if (platform::SetFileAttributes(FolderJoin(folder, entry.name), platform::kFileAttrArchive) != 0) {
      IoErrorCode = 1009;
      LogFileError(0, "\" -> SetFAttr() " + entry.name);
    }
  }
  platform::FindClose(state);
}

void SaveWorkPrompt(uint8_t, uint8_t) {
  if (Hooks.MergeSelection != nullptr && Hooks.CurrentLayerFileName != nullptr)
    Hooks.MergeSelection(Hooks.CurrentLayerFileName());
  const bool drawing = Hooks.AnyLayerFileHasData != nullptr && Hooks.AnyLayerFileHasData(0);
  const bool textLines = Hooks.TextLineCount != nullptr && Hooks.TextLineCount() > 0;
  const bool relief = platform::FileSize(platform::ResolveExistingPath("RELAR0.TMR")) > 64;
  if (!drawing && !textLines && !relief) return;
  std::string subject;
  auto add = [&](int16_t n, size_t len, const char* sep) {
    std::string t = LanguageText(n, -39);
    if (t.size() > len) t.resize(len);
    subject += (subject.empty() ? "" : sep) + t;
  };
  if (drawing) add(738, 12, "");
  if (textLines) add(2885, 19, drawing && relief ? ", " : " + ");
  if (relief) add(697, 19, " + ");
  // Saving the work comes with the document and relief commands; until then
  // "no" clears the work files as the question says.
  if (!AskYesNo(subject + "\r\n" + LanguageText(40, -39))) CallHook(Hooks.DeleteWorkFiles, uint16_t(0xFFFF));
}

std::string ShortLayerToolFileName(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }

void DeleteLayerToolFiles(int first) {
  for (int n = first; n <= 11; ++n) {
    const std::string path = platform::ResolveExistingPath(ShortLayerToolFileName(n));
    if (platform::FileExists(path)) platform::DeleteFile(path);
  }
}

void ResetAppShellState() {
  ViewWindow = LegendRect = TopRulerRect = LeftRulerRect = TopLineRect = SideMenuRect = TabMenuRect = {};
  DrawingAreaTop = 51;
  SideColumnLeft = InfoTextLimitX = 0;
  ProgressEnabled = 0;
  HoverAreaMode = 1;
}

}  // namespace core
