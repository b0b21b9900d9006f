#pragma once
// The two folders the program works in. Both are full paths ending in "/";
// at start both are the folder of the program file, which is also made the
// current folder.
#include <string>

namespace core {

extern std::string ProgramFolder;  // text files, help pages, default NC output
extern std::string WorkFolder;     // settings, work files, journal, sounds, projects

// folder + name, with exactly one "/" between them.
std::string FolderJoin(const std::string& folder, const std::string& name);

}  // namespace core
