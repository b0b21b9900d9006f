#include "core/program_entry.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_switch.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/sounds.hpp"
#include "core/system_helpers.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "platform/backend.hpp"
#include "platform/files.hpp"
#include "platform/folder_names.hpp"
#include "platform/font_file_cache.hpp"
#include "platform/fonts.hpp"
#include "platform/process.hpp"

namespace core {

uint16_t WorkMode = 0;
uint16_t CommandCode = 0;
uint8_t ToolBarLayout = 1;
uint8_t ScreenControlFlags = 0;
bool ExitProcedureInstalled = false;
std::string MenuTextFileName;

namespace {

bool gExitRan = false;

constexpr int16_t kVersionTimes1000 = 7036;
constexpr int kStartPausePolls = 100;  // 101 polls of 20 ms: about two seconds
constexpr uint16_t kCmdExitProgram = 9999;

void ApplyDisplaySettings() {
  uint8_t block3[63];
  ReadParamBlock(3, block3, int(sizeof block3));
  int16_t paletteKind;
  std::memcpy(&paletteKind, block3 + 50, 2);
  CallHook(Hooks.SetPaletteKind, paletteKind);
  SetCrosshairPattern(block3[62]);
}

// Block 0: the running time of this run goes into the total (s at +52); the
// run's own field (ms at +48) is left at 0.
void AddRunningTime() {
  uint8_t block0[56];
  ReadParamBlock(0, block0, int(sizeof block0));
  int32_t totalS;
  std::memcpy(&totalS, block0 + 52, 4);
  totalS = int32_t(std::min<int64_t>(int64_t(std::max(totalS, 0)) + ProgramRunSeconds(), INT32_MAX));
  const int32_t runMs = 0;
  std::memcpy(block0 + 48, &runMs, 4);
  std::memcpy(block0 + 52, &totalS, 4);
  WriteParamBlock(0, block0, int(sizeof block0));
}

bool AskBeforeExitSave() {
  uint8_t block3[88];
  ReadParamBlock(3, block3, int(sizeof block3));
  return block3[87] == 0;
}

}  // namespace

void ProgramEntry() {
  platform::KeepFontFilesIn(platform::FontFileCachePath());
  platform::LoadFontConfigurationAhead();
  std::srand(unsigned(std::time(nullptr)));
  platform::InstallTerminationHandler();
  // Losing the display ends the program as SIGTERM does, in whatever state.
  platform::SetWindowSystemLostHandler(TerminateOnSignal);
  CallHook(Hooks.SetEditionIdentity, std::string(kProgramIdentification), uint8_t(0));
  EnterProgramFolder();
  MenuTextFileName = FolderJoin(ProgramFolder, "TRUV.TXT");
  CallHook(Hooks.StartUp, std::string(kProgramIdentification));
  if (ExitProcedureInstalled) ExitProcedure();
  std::exit(0);
}

void EnterProgramFolder() {
  const std::string exeFolder = platform::ExecutableFolder();
  if (!exeFolder.empty() && platform::FullPath("") != exeFolder) platform::SetCurrentFolder(exeFolder);
  InitFolders();
}

void InitFolders() {
  ProgramFolder = platform::FullPath("");
  WorkFolder = ProgramFolder;
}

void StartUpProgram(uint8_t options, int16_t showMode) {
  MarkProgramStart();
  InitImageColorTable();
  IoErrorCode = 0;
  DisplayMode = 254;
  ToolBarLayout = (options & 0x10) != 0 ? 2 : 1;
  ScreenControlFlags = 7;
  LastCursorMode = 0;
  // The settings are checked before the window and the texts exist: a
  // warning about them waits until the main screen stands.
  HoldWarnings();
  const bool firstStart = !platform::FileExists(platform::ResolveExistingPath(FolderJoin(WorkFolder, "TRUV.PAR")));
  CheckParamFile();
  // A first start speaks the user's language before any text or menu is read.
  if (firstStart) ChooseFirstStartLanguage();
  PaletteColorCount = 245;
  ImageRampBase = 42;
  ScreenDCState = 0;
  // The undo store lives from here to the exit; relief backups of an earlier
  // run are of no use to this one.
  AllocUndoStore();
  DeleteReliefBackups();
  RedrawHook = RedrawMainWindow;
  PrePaintHook = PrePaintCleanup;
  ViewRedrawHook = Hooks.RepaintWorkView;
  HelpHook = Hooks.ShowCommandHelp;
  CreateMainWindow(kWsMaximize, showMode);
  AcquireScreenDC();
  ApplyDisplaySettings();
  KeyCodeAvailable();
  OpenLanguageTextFile(FolderJoin(ProgramFolder, "TRUV.TX0"));
  LayoutMainScreen();
  TestWorkFolderWrite();
  // Only the program's own work and settings files lose a read-only mark;
  // the user's files, and the projects folder, stay as they are.
  NormaliseFileAttributes(WorkFolder);
  ExitProcedureInstalled = true;
  CaptureMouse();
  CrosshairShown = 0;
  CallHook(Hooks.FitViewToRect, WorkAreaBox);
  UpdateMainWindowTitle(kVersionTimes1000);
  CallHook(Hooks.FillPaletteGradientRect, int16_t(0), int16_t(ViewWindow.left + 1), int16_t(ViewWindow.top + 1),
           ViewWindow.right, ViewWindow.bottom);
  PlaySoundById(10);
  CallHook(Hooks.InitEngravingFontState);
  CallHook(Hooks.ResetEngravingFont);
  CallHook(Hooks.ResetCharacterView);
  if (!platform::FileExists(platform::ResolveExistingPath("TRUVVZE.PAR"))) CallHook(Hooks.BuildFontCatalogue, true);
  // The text lines of the last run are outside input by now: bad values are
  // replaced before anything lays them out; the journal, once started,
  // keeps how many.
  int32_t textRepairs = 0;
  if (Hooks.RepairTextLinesFile != nullptr) Hooks.RepairTextLinesFile(textRepairs);
  CallHook(Hooks.LoadTextLinesHeader);
  ResetChannelTable();
  StartMenuBar(options);
  CursorMode = 4;
  ClearKeyBuffer();
  CallHook(Hooks.ClearSelection);
  CallHook(Hooks.FreeClipUnitBuffer);
  CallHook(Hooks.ResetStartState);
  CallHook(Hooks.PollViewInput);
  CallHook(Hooks.WaitMouseRelease);
  ReleaseMouseCapture();
  StartJournal();
  if (textRepairs > 0) LogJournalText("VS01.TMP: " + std::to_string(textRepairs) + " Werte ersetzt");
  ShowHeldWarnings();
  if ((options & 1) == 0) StartPause();
}

void StartMenuBar(uint8_t options) {
  CallHook(Hooks.ClearMenuTablePointers);
  CallHook(Hooks.ShowMenuBlock, int16_t(-1));
  if ((options & 2) == 0) {
    CallHook(Hooks.LoadMenuHeaderLine, int16_t(0));
    CallHook(Hooks.ShowMenuBlock, int16_t(2));
  }
}

void ResetChannelTable() {
  for (int i = 1; i <= kChannelCount; ++i) ChannelKinds[i] = 0;
}

void StartPause() {
  ClearKeyBuffer();
  int count = 0;
  do {
    SleepMs(20);
    RefreshMouseState();
    ++count;
  } while (count <= kStartPausePolls && KeyBufferCount == 0 && MouseButtons() == 0);
  // A key that ended the pause must not reach the first dialog, nor the
  // second code of a two-code key (0 + scan code) the main loop, where it
  // would read as a letter and click a menu line.
  if (KeyBufferCount > 0 && ReadKeyCode() == 0 && KeyBufferCount > 0) ReadKeyCode();
}

void AskExitProgram() {
  CallHook(Hooks.WaitMouseRelease);
  ClearKeyBuffer();
  HideCrosshair();
  ExitQuestionShowing = true;
  const bool yes = AskYesNoByNumber(10);
  ExitQuestionShowing = false;
  // The answer answers every close request made until then, a second click
  // on the close button while the question stood too.
  CloseRequested = false;
  CommandCode = yes ? kCmdExitProgram : 0;
}

void ExitProcedure() {
  if (gExitRan) std::exit(0);
  gExitRan = true;
  platform::StopWatchingFolders();
  PlaySoundById(30);
  SleepMs(600);
  for (const char* name : {"RELAR0.BAK", "RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR", "RELAR2.BAK"})
    DeleteFileIfExists(name);
  ExitProcedureInstalled = false;
  if (Hooks.MergeSelection != nullptr && Hooks.CurrentLayerFileName != nullptr)
    Hooks.MergeSelection(Hooks.CurrentLayerFileName());
  StoreWorkAreaInSettings();
  AddRunningTime();
  if (AskBeforeExitSave()) SaveWorkPrompt(255, 2);
  CallHook(Hooks.LoadTextParams);
  LoadParamFile(false);
  CallHook(Hooks.FreeImageUnitBuffers);
  CallHook(Hooks.CloseComPort);
  LogJournalText("Ende: ");
  CreateEmptyFile("RELAR0.BAK");
  CloseAllChannels();
  CallHook(Hooks.FreeEngravingFont);
  CallHook(Hooks.FreeClipUnitBuffer);
  DeleteLayerToolFiles(0);
  DeleteScratchWorkFiles();
  CallHook(Hooks.ReleaseMcgDriverState);
  CloseLanguageTextFile();
  CallHook(Hooks.FreeMenuTables);
  FreeUndoStore();
  ReleaseMouseCapture();
  CloseMainWindow();
}

void CloseAllChannels() {
  for (int i = 1; i <= kChannelCount; ++i)
    if (ChannelKinds[i] != 0) CloseChannel(int16_t(i));
}

void TerminateOnSignal() {
  platform::ResetTerminationRequest();
  SaveParamFile();
  std::exit(255);
}

void ResetProgramEntryState() {
  WorkMode = 0;
  CommandCode = 0;
  ToolBarLayout = 1;
  ScreenControlFlags = 0;
  ExitProcedureInstalled = false;
  gExitRan = false;
}

}  // namespace core
