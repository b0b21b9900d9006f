#pragma once
// The tool report "LAYERINH.TXT": the job's heading, work area and notes,
// and every tool that a tool-path file defines, as a text file in the
// program's DOS code page, opened in the text editor.
#include <string>

namespace drawing {

inline constexpr const char* kToolReportName = "LAYERINH.TXT";  // in the current (program) folder

// The report's text for the tool-path file, lines ending in CR LF.
std::string ToolReportText(const std::string& toolPathFile);
// The report written in place of the last one (a complete new file or none)
// and opened in the text editor; a write error is shown and nothing opened.
void WriteToolReport(const std::string& toolPathFile);

}  // namespace drawing
