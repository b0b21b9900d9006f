#pragma once
// Machine plot files of the 3D plotter output back into a tool path
// (command 3030): "GA" moves become kind 27 records, "PA" feed points kind
// 12 (micrometres in the file, mm in the path), each tool number opens an
// object with a tool definition and "/" comment lines set that tool.
#include <string>

namespace exchange {

// Rewrites the target path file with the plot file's tool path. The target
// is replaced only when the whole path was written; false otherwise (the
// target keeps what it held).
bool ReadPlotFile(const std::string& plotFile, const std::string& targetPathFile);

// The import of a named plot file: a file that yields no path leaves the
// target as it was and says so; a target that holds records is replaced
// only when the user agrees. True when the target took the path.
bool ImportPlotFileNamed(const std::string& plotFile, const std::string& targetPathFile);

// Command 3030: the file dialog (plot files, from the import folder), then
// the import into the target file.
void ImportPlotFile(const std::string& targetPathFile);

}  // namespace exchange
