/*
 * Holds the program and work folder paths and joins a folder and a name with one slash.
 */
#include "core/program_folders.hpp"

namespace core {

std::string ProgramFolder;
std::string WorkFolder;

std::string FolderJoin(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace core
