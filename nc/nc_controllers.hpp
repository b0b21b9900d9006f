#pragma once
// The controller table's file extensions and the question for the NC
// output file that the export entries ask before a run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"

namespace nc {

// The rule an NC file's name must follow for a controller.
enum class TNameRule : uint8_t {
  Any,      // any name
  Digits,   // the name part all digits
  ONumber,  // "O" and up to four digits, else a warning (the name is kept)
};

// The option page the controller dialog opens for a controller.
enum class TOptionPage : uint8_t { General, FiveAxis, Lathe, None };

inline constexpr int kLastExportFolderBlock = 11;  // the folder of the last export

// The extension (with its point) of the controller's NC files; controller
// 0 gives UserNcExtension, a controller without one "". Outside 0..111 the
// extension stays as the caller passed it.
void ControllerFileExtension(int controller, std::string& extension);
// The file types the NC output dialog offers, in order: the controller's
// own extension ("" for a controller without one: any name), the common
// ones, and any name at all.
std::vector<std::string> NcFileTypes(int controller);
// "." + UserExtension of the NC settings, at most 4 characters.
std::string UserNcExtension();
TNameRule ControllerNameRule(int controller);
// The page of the controller; a set FiveAxisPage byte of its options
// chooses the five-axis page for any controller.
TOptionPage ControllerOptionPage(int controller, const core::TNcControllerOptions& options);

// The name part of a file: without its folder, up to its last point (a name
// without any point is taken whole). "/nc/4711.A.TXT" gives "4711.A".
std::string ProgramNamePart(const std::string& fileName);
// true when the name part is all digits '0'..'9' and not empty; otherwise
// the warning with an example, and false.
bool CheckNumericProgramName(const std::string& fileName);
// A warning when the name part is not "O" (either case) and up to four
// digits; true in every case, the name stays in use.
bool CheckOProgramName(const std::string& fileName);

// The save dialog for the controller's NC file (the types of NcFileTypes),
// starting in the folder of the last export. On a chosen name the folder
// (with its trailing "/") and NcOutputFile are stored; fileName is the name, or "" when none was chosen,
// the name is longer than maxLength or the controller's name rule refuses it
// (warned; nothing is stored then). A name too long for
// NcOutputFile is used all the same; the field keeps its old value (warned).
void AskNcOutputFile(std::string& fileName, size_t maxLength, uint8_t controller);

}  // namespace nc
