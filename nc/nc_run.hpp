#pragma once
// The top of the NC output: WriteNcProgram turns one tool-path file into one
// NC program for a controller dialect, and the three export entries pick
// the controller and the output file before they call it.
//
// A run either completes, is cancelled by the user (the program still gets
// its end and is kept), or fails: the path file cannot be read, the NC file
// cannot be written, or the path holds a number no program can carry. A
// failed run shows its message and leaves the old NC file as it was.
#include <cstdint>
#include <string>

namespace nc {

enum class TNcRunStatus : uint8_t {
  Complete,
  Cancelled,
  Failed,
  NotRun,  // an entry stopped before the run: nothing chosen, nothing to write
};

// The NC file from the path file for the controller. automatic: no
// questions (the export entries' dialogs are not asked again).
TNcRunStatus WriteNcProgram(const std::string& pathFile, const std::string& ncFile, const std::string& programName,
                            bool automatic, uint8_t controllerType);
// Interactive output: the controller, then the output file.
TNcRunStatus ExportDinIsoMenu(const std::string& pathFile);
// Interactive output for the controller chosen last (the menu when none was).
TNcRunStatus ExportDinIsoLastController(const std::string& pathFile);
// Output without dialogs: the controller chosen last, the output file chosen
// last or, while none was chosen, the settings' automatic output file.
TNcRunStatus ExportDinIsoAutomatic(const std::string& pathFile);

// The controller of the selection dialog; below 0 when it was cancelled.
// Until the controller list is built it is the one chosen last.
int ControllerSelectionDialog();
// The program name of an output file: its name without folder and extension.
std::string ProgramNameOfFile(const std::string& ncFile);

// Where a run's error messages go (by text number); null: error boxes.
// Tests and the fuzz target count them instead of answering boxes.
extern void (*ShowNcError)(uint16_t textNumber);

}  // namespace nc
