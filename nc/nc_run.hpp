#pragma once
// The top of the NC output: WriteNcProgram turns one tool-path file into one
// NC program for a controller dialect, and the three export entries pick
// the controller and the output file before they call it.
//
// A run either completes, is cancelled by the user (the program still gets
// its end and is kept), or fails: the path file cannot be read or holds no
// record, the NC file cannot be written, or the path holds a number no
// program can carry. A failed run shows its message and leaves the old NC
// file as it was. A path file that ends in a part of a record is written up
// to its last whole record, with a warning and a note in the program.
#include <cstdint>
#include <string>

#include "core/nc_settings.hpp"

namespace nc {

enum class TNcRunStatus : uint8_t {
  Complete,
  Cancelled,
  Failed,
  NotRun,  // an entry stopped before the run: nothing chosen, nothing to write
};

// The NC file from the path file for the controller. automatic: no
// dialogs (the export entries' dialogs are not asked again, a controller's
// stored choices stand); the yes/no questions below are still asked.
TNcRunStatus WriteNcProgram(const std::string& pathFile, const std::string& ncFile, const std::string& programName,
                            bool automatic, uint8_t controllerType);
// Interactive output: the controller, then the output file.
TNcRunStatus ExportDinIsoMenu(const std::string& pathFile);
// Interactive output for the controller chosen last (the menu when none was).
TNcRunStatus ExportDinIsoLastController(const std::string& pathFile);
// Output without dialogs: the controller chosen last, the output file chosen
// last or, while none was chosen, the settings' automatic output file. A
// file there that the automatic output did not write in this run of the
// program (a program the user saved) is replaced only when the user agrees.
TNcRunStatus ExportDinIsoAutomatic(const std::string& pathFile);
// The menu's "DIN/ISO automatic" and the end of "Picture to NC": before any
// output file was chosen, while the automatic file is still the factory's
// one in this program's folder, the file is asked for as the interactive
// export asks (and kept as the output file, which later runs then replace
// without a question); a cancel writes nothing and the message line says
// so. Afterwards as ExportDinIsoAutomatic.
TNcRunStatus ExportDinIsoAutomaticCommand(const std::string& pathFile);
// Forgets which files the automatic output wrote (for tests).
void ForgetAutomaticOutputFiles();

// The program name of an output file: its name without folder and extension.
std::string ProgramNameOfFile(const std::string& ncFile);

// Where a run's error and warning messages go (by text number); null:
// error and warning boxes. Tests and the fuzz target count them instead of
// answering boxes.
extern void (*ShowNcError)(uint16_t textNumber);
extern void (*ShowNcWarning)(uint16_t textNumber);
// Where a run's yes/no questions go (lines joined by CR LF); null: the
// question box. The questions of a controller's options and the doubts
// about a tool (no speed, no feed, above the surface) are asked in every
// run, automatic ones too: the user started it and is there to answer.
extern bool (*AskNcQuestion)(const std::string& question);
// The turret form of controller 32 in an interactive run (AskMazakTurret):
// it may change the settings' turret mode, and returns its exit code (3 Esc).
extern uint8_t (*AskNcMazakTurret)(core::TNcSettings& settings);

// Where WriteNcProgram takes a controller's profile from (DialectOf); tests
// put profiles of their own in its place.
struct TNcDialect;
extern const TNcDialect* (*NcRunDialectOf)(int controller);

}  // namespace nc
