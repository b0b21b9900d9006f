#pragma once
// Error-checking file operations and the journal "MENUREC.TXT". Every failed
// operation stores its code in IoErrorCode (1001 open .. 1011 block read or
// write) and writes journal lines; nothing here throws or stops the program.
#include <cstdint>
#include <string>

namespace core {

extern uint16_t IoErrorCode;
extern uint16_t FileErrorState;  // the quiet set: codes only, no journal

inline constexpr const char* kJournalName = "MENUREC.TXT";

// Appends "#" + code (four digits) + " : " + text + CR LF, cut to 80 bytes.
void LogFileError(uint16_t code, const std::string& text);
// LogFileError (0, text + " " + date + time).
void LogJournalText(const std::string& text);
// The journal line as LogFileError writes it.
std::string JournalLine(uint16_t code, const std::string& text);

// Creates the file empty (replacing it); 1008 on failure.
bool CreateEmptyFile(const std::string& name);
// Deletes the file when it exists; 1005 on failure.
void DeleteFileIfExists(const std::string& name);

void ResetCheckedFilesState();

}  // namespace core
