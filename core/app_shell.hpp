#pragma once
// The services start-up and shut-down use to set up and leave the work
// place: the screen layout, the journal's start lines, the write test of the
// program folder, file attributes, the save question at exit, the clearing of
// the work files and the layer tool files.
#include <array>
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace core {

#pragma pack(push, 1)
// A screen area: shown flag, then the client rectangle, corners included.
struct TScreenRect {
  uint8_t shown;
  int16_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(TScreenRect) == 9);

extern TScreenRect ViewWindow;  // the drawing view; the flag is the rulers flag
extern TScreenRect LegendRect, TopRulerRect, LeftRulerRect, TopLineRect, SideMenuRect, TabMenuRect;
extern int16_t DrawingAreaTop;  // 51
extern int16_t SideColumnLeft;  // ScreenMaxX - 176
extern int16_t InfoTextLimitX;
extern uint8_t ProgressEnabled;
extern uint8_t HoverAreaMode;  // 1 side menu only, 2 tab menu only, 3 both

// Calls into the folders above core/ that the shell needs; app/main.cpp fills
// them. Every slot may stay empty (core runs alone in tests).
struct AppShellHooks {
  void (*LayoutScreenButtons)() = nullptr;
  // The document save (mode 1: under a new name) and the relief save-as;
  // each true when it saved something.
  bool (*SaveDocument)(uint8_t mode) = nullptr;
  bool (*SaveReliefAs)() = nullptr;
  void (*ClearActiveLayer)() = nullptr;          // ActiveLayer := 0
  void (*RefreshLayerContentFlags)() = nullptr;  // the menus' flags of layer kinds 1 and 2
  void (*CheckCurrentLayer3D)() = nullptr;
  void (*ResetInfoArea)() = nullptr;
  // The journal trim's rename of the temporary file over the journal; tests
  // put a failing one here. Empty: the platform rename.
  int (*RenameJournal)(const std::string &from, const std::string &to) = nullptr;
};
extern AppShellHooks ShellHooks;

inline constexpr int kJournalKeepLines = 800;
// Bits of what the exit question offers to save.
inline constexpr uint8_t kSaveDrawing = 1, kSaveTextLines = 2, kSaveRelief = 4;

void LayoutMainScreen();
void ApplyScreenLayout(bool legendShown, bool rulersShown);
void LoadScreenLayout();
void SetPlainScreenLayout();

// Trims the journal to its last 800 lines and writes the start lines.
void StartJournal();
// Keeps the last 800 lines: they go to a temporary file that is renamed over
// the journal, so a failure leaves the journal whole.
void TrimJournal();
void LogDisplayParams();     // codes 9800, 9801
void LogDrawingOptions();    // code 9802
void LogCorrectionParams();  // codes 9803, 9804
void LogTextHeaderParams();  // codes 9805, 9806
// A failed test warns and ends the program.
void TestWorkFolderWrite();
// Gives the owner write permission back on the program's own fixed-name work
// and settings files of the folder; every other file keeps its attributes.
void NormaliseFileAttributes(const std::string &folder);
bool IsOwnWorkFileName(const std::string &name);

// What there is to save (kSave* bits); the relief counts when its work file
// is larger than its 128-byte head.
uint8_t WorkToSave();
// The question's subject for those bits, e.g. "Grafik + Relief".
std::string SaveWorkSubject(uint8_t bits);
void SaveWorkPrompt(uint8_t mode, uint8_t flags);
void ClearWorkFiles(uint16_t kinds);

std::string ShortLayerToolFileName(int n);
void DeleteLayerToolFiles(int first);
// Deletes the scratch work files (kScratchWorkFiles) of the work folder.
void DeleteScratchWorkFiles();
using TToolRecords = std::array<TPathRecord, 12>;
void BuildToolRecords(int32_t toolNumber, const TToolRecord &tool, TToolRecords &records, float xOfRecord155);
// Quiet: a failure is left in FileErrorState.
void WriteToolRecordsFile(const TToolRecord &tool, int32_t toolNumber, const std::string &fileName);

void ResetAppShellState();

}  // namespace core
