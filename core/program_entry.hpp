#pragma once
// The spine of the program's life: entry, start-up, the exit question and
// the shut-down that saves everything and closes the window.
#include <cstdint>
#include <string>

namespace core {

extern uint16_t WorkMode;          // 6 in the command loop, 1 while a relief is shown
extern uint16_t CommandCode;       // the requested command; 9999 ends the program
extern uint8_t ToolBarLayout;      // 1 full, 2 short screen-button row
extern uint8_t ScreenControlFlags;
extern bool ExitProcedureInstalled;  // from start-up step 13 on, every end runs ExitProcedure
extern std::string MenuTextFileName;

// The build's identification text; the part before ";" is the build identity.
inline constexpr const char* kProgramIdentification = "Holvane 7.036;photo engraving CAM";

[[noreturn]] void ProgramEntry();
void EnterProgramFolder();
void InitFolders();
void StartUpProgram(uint8_t options, int16_t showMode);
void StartMenuBar(uint8_t options);
void ResetChannelTable();
void StartPause();
void AskExitProgram();
// Never returns: ends the program with exit code 0. Runs at most once.
[[noreturn]] void ExitProcedure();
void CloseAllChannels();
// A SIGTERM seen by a message pump: save the settings and end with code 255.
[[noreturn]] void TerminateOnSignal();

void ResetProgramEntryState();

}  // namespace core
