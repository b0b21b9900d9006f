#pragma once
// The controller table's file extensions and the question for the NC
// output file that the export entries ask before a run.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nc {

inline constexpr int kLastExportFolderBlock = 11;  // the folder of the last export

// The extension (with its point) of the controller's NC files; controller
// 0 gives UserNcExtension, a controller without one "". Outside 0..111 the
// extension stays as the caller passed it.
void ControllerFileExtension(int controller, std::string& extension);
// "." + UserExtension of the NC settings, at most 4 characters.
std::string UserNcExtension();
// The save dialog for the controller's NC file, starting in the folder of
// the last export. On a chosen name the folder (with its trailing "/") and
// NcOutputFile are stored; fileName is the name, or "" when none was chosen
// or the name is longer than maxLength (warned). A name too long for
// NcOutputFile is used all the same; the field keeps its old value (warned).
void AskNcOutputFile(std::string& fileName, size_t maxLength, uint8_t controller);

}  // namespace nc
