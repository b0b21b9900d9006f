#pragma once
// Kuhlmann SOR engraving programs: plain text, one command a line, grouped
// into named subprograms ("PR name" ... "END") that call each other with
// scaling, rotation, mirroring and repetition, started from "MAIN".
// ImportSorProgram turns a program into a 13-byte path file of moves (11),
// lines (10), 3D points (12) and tool numbers (128).
#include <cstdint>
#include <string>

namespace exchange {

// Error codes of ImportSorProgram.
enum : int16_t {
  kSorOk = 0,
  kSorCancelled = 1,       // Esc, or an "O" line ends before its direction
  kSorOpenSubprogram = 2,  // "PR" before the "END" of the previous subprogram
  kSorTableFull = 3,       // more than 999 named subprograms
  kSorNoMain = 4,          // no "PR MAIN"
  kSorWriteFailed = 5,     // the path file could not be written in full
  kSorMissingNumber = 6,
  kSorBadNumber = 7,
  kSorCornerFailed = 8,    // a corner cannot be rounded
  kSorTooLong = 9,         // calls nested deeper than kSorMaxCallDepth, or more than
                           // SorStepLimit commands run and records written
  kSorCutShort = 10,       // the text ends before the last subprogram's "END"
};
inline constexpr int kSorMaxCallDepth = 64;
inline constexpr int32_t kSorDefaultStepLimit = 5000000;
// Commands plus records of one conversion; a preview of a hostile program must end.
extern int32_t SorStepLimit;

// The line work file, in the current folder unless workFolder is given: one
// 60-byte record per program line, deleted at the end of the conversion.
inline constexpr const char* kSorLineFileName = "SORTypD.SOR";

// Reads the program and rewrites the path file with its tool path. info
// collects the unknown command words, each followed by a blank, cut to
// infoCapacity characters (at most 255); with kSorCutShort it holds the
// subprogram without "END" ("PR name"). When the program cannot be opened
// FileErrorState is 1001, the error code 0 and the path file is not touched.
void ImportSorProgram(const std::string& sorName, const std::string& vectorName, std::string& info,
                      int16_t& errorCode, int infoCapacity = 255, const std::string& workFolder = "");

// Relays the Esc check of long work (asked after every line); null: never.
extern bool (*SorEscCheck)();

// Fills the SOR slot of ui::PreviewHooks; app/main.cpp calls it at start-up.
void InstallPreviewHooks();

}  // namespace exchange
