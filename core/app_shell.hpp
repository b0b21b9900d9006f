#pragma once
// The services start-up and shut-down use to set up and leave the work
// place: the screen layout, the journal's start lines, the write test of the
// program folder, file attributes, the save question at exit and the layer
// tool files.
#include <cstdint>
#include <string>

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

void LayoutMainScreen();
void ApplyScreenLayout(bool legendShown, bool rulersShown);
void LoadScreenLayout();
void SetPlainScreenLayout();

void StartJournal();
// False when the folder cannot be written; then the program has been ended.
void TestWorkFolderWrite();
void NormaliseFileAttributes(const std::string& folder);
void SaveWorkPrompt(uint8_t mode, uint8_t flags);
std::string ShortLayerToolFileName(int n);
void DeleteLayerToolFiles(int first);

void ResetAppShellState();

}  // namespace core
