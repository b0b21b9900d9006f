/*
 * Writes the NC program's auxiliary lines into the context's output. The first tool call makes the
 * first tool the active one and marks coolant as pending. The header lines are read from their
 * parameter block, offered to the dialog hook outside automatic runs, and written if non-empty.
 * The Siemens header names the program by the file name and extension, and the workpiece by the
 * folder.
 */
#include "nc/nc_aux_lines.hpp"

#include "core/checked_files.hpp"
#include "core/string_helpers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"

namespace nc {

namespace {

constexpr std::string_view kFallbackWorkpiece = "NC";

bool IsIdentifierChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

}  // namespace

void WriteFirstToolCall(TPostProcessorContext& c, std::string_view middle, std::string_view end) {
  // The first tool's number and speed become the active ones before the call line is built.
  c.ActiveToolNumber = c.FirstToolNumber;
  c.ActiveSpindleSpeed = c.FirstToolSpindleSpeed;
  TNcText line = NcToolCallWord(c);
  line += middle;
  line += NcSpindleWord(c);
  line += end;
  WriteNcLine(c, line);
  c.CoolantPending = true;
}

// Null until a hook installs it; while null, the header lines from the block are written unedited.
void (*NcHeaderLinesDialog)(const std::string& controllerName, TNcHeaderLines& lines) = nullptr;

void WriteNcHeaderLines(TPostProcessorContext& c) {
  TNcHeaderLines lines{};
  core::ReadParamBlock(kNcHeaderLinesBlock, &lines, int(sizeof lines));
  // The bound on ControllerType keeps the ControllerNames index in range; out of range, the dialog
  // is skipped.
  if (!c.AutomaticRun && NcHeaderLinesDialog != nullptr && c.ControllerType < core::kControllerSlots)
    NcHeaderLinesDialog(c.Settings.ControllerNames[c.ControllerType].Get(), lines);
  for (int i = 0; i < kNcHeaderLineCount; ++i) {
    const std::string line = lines.Lines[i].Get();
    // Empty entries write no line.
    if (!line.empty()) WriteNcTextLine(c, line);
  }
}

// A folder of "C:\jobs\part 1\" loses its trailing separator, keeps "part 1", drops the blank and
// gives "part1". A name with no identifier characters gives "NC".
std::string SiemensWorkpieceName(const std::string& folder) {
  size_t end = folder.size();
  while (end > 0 && (folder[end - 1] == '/' || folder[end - 1] == '\\')) --end;
  size_t start = end;
  while (start > 0 && folder[start - 1] != '/' && folder[start - 1] != '\\') --start;
  std::string name;
  for (size_t i = start; i < end; ++i)
    if (IsIdentifierChar(folder[i])) name += folder[i];
  return name.empty() ? std::string(kFallbackWorkpiece) : name;
}

// The control's workpiece directory takes identifiers only: a folder of
// this computer (separators, blanks, a home folder) would name none.
void WriteSiemensProgramHeader(TPostProcessorContext& c) {
  std::string folder, name, ext;
  core::SplitPathComponents(c.NcFileName, folder, name, ext);
  // A leading dot is dropped, so "PART" with ".MPF" gives "%_N_PART_MPF".
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  WriteNcTextLine(c, "%_N_" + name + "_" + ext);
  WriteNcTextLine(c, ";$PATH=/_N_WKS_DIR/_N_" + SiemensWorkpieceName(folder) + "_WPD");
}

void WriteNcLineUpper(TPostProcessorContext& c, std::string_view text) {
  std::string upper(text);
  core::UpperCaseGerman(upper);
  WriteNcLine(c, upper);
}

}  // namespace nc
