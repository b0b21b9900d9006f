#pragma once
// Command 3113: the tool path handed to a PC control program that runs
// beside this one. The hand-over mode of the NC settings (block 14) says
// in which form the job is written to the data file (an NC program for the
// program's controller, or a plot file) and which program is started with
// which arguments. The program gets an argument vector, never a shell
// line, and is started only when its full path names an existing
// executable file: the name is resolved once, through every link, and the
// file checked is the file started. A data file named "-..." is passed as
// "./-...". Where the program gets the data file's bare name (mode 1), it
// starts in the data file's folder, so that the name leads to the file. The program is not waited for and nothing is read back from it.
#include <cstdint>
#include <string>
#include <vector>

#include "nc/nc_run.hpp"

namespace exchange {

// Lies in the WinPC-NC program's folder while that program runs: then it
// is not started a second time.
inline constexpr const char* kWinPcNcRunningFile = "winpcnc.fil";

// How the hand-over writes the NC program and starts the outside program.
// Tests and the fuzz target put fakes here; ResetHandOverState puts back
// the NC writer and core::RunProgram.
struct THandOverServices {
  nc::TNcRunStatus (*WriteNcProgram)(const std::string& pathFile, const std::string& ncFile,
                                     const std::string& programName, bool automatic, uint8_t controller);
  // argv started in the folder given (empty: this program's folder).
  bool (*RunProgram)(const std::vector<std::string>& argv, const std::string& folder);
};
extern THandOverServices HandOverServices;

// Works on the dispatcher's path file.
void MachineSoftwareHandOver(const std::string& pathFile);

// Command 3116: the hand-over's settings of block 14 (mode, data file, the
// programs of the modes and the NC output file of mode 7) in a menu; each
// file is chosen with the file dialog and stored at once.
void HandOverSettingsMenu();

void ResetHandOverState();

}  // namespace exchange
