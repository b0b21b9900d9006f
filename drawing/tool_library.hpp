#pragma once
// Tool libraries (".WZB"): the whole tool table saved under a name and
// loaded again. A library is 28204 bytes with no header of its own: the
// 204-byte file note (four string[50] at a pitch of 51, the note the file
// dialog shows) and the 28000 bytes of the table, entry 0 first.
#include <cstdint>
#include <string>

#include "core/tool_record.hpp"

namespace drawing {

inline constexpr int32_t kToolLibraryNoteBytes = 204;
inline constexpr int32_t kToolLibraryBytes = kToolLibraryNoteBytes + int32_t(sizeof(core::TToolTable));
inline constexpr int kToolFolderBlock = 61;  // start folder of the library dialogs, string[255]

enum class TToolLibraryRead : uint8_t {
  kRead,        // the table holds the library, older records upgraded
  kUnreadable,  // the file could not be opened or read (reported by the file operations)
  kWrongSize,   // not 28204 bytes: no library, the table untouched
};

// The note and the table written through a temporary file; false (reported,
// IoErrorCode set) when it failed, an older file of that name unchanged.
bool WriteToolLibrary(const std::string& name, const uint8_t* note, const core::TToolTable& table);
// The table of a library file, every entry upgraded; on any other result
// the table is as it was.
TToolLibraryRead ReadToolLibrary(const std::string& name, core::TToolTable& table);

// Command 3095: the save dialog (its note starts empty and becomes the new
// file's), then the tool table into the chosen file; a failed write says
// "Write error!" with the file's name. The document's own note is the same
// afterwards.
void SaveToolLibraryFile();
// Command 3096: the open dialog, then the chosen library becomes the tool
// table; a file that is no library is refused with a warning.
void LoadToolLibraryFile();

}  // namespace drawing
