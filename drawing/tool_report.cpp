#include "drawing/tool_report.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/record_channels.hpp"
#include "core/sounds.hpp"
#include "core/string_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "core/tool_record.hpp"
#include "drawing/path_tools.hpp"
#include "ui/info_lines.hpp"
#include "ui/text_windows.hpp"

namespace drawing {
namespace {

constexpr int kDocumentNameBlock = 26;
constexpr int16_t kTextDocument = 3345, kTextWorkArea = 3008, kTextNote = 2824, kTextTools = 1683;
constexpr int16_t kTextTool = 501, kTextToolName = 127, kTextWriteError = 8;
constexpr int kLabelWidth = 20, kNameLabelWidth = 27;
constexpr uint8_t kReportEditorKind = 2;  // EditProgramTextFile's "LAYERINH.TXT"
constexpr const char* kEnd = "\r\n";

// The value lines of a tool: label (a text of the session's language,
// its unit within it) and field.
struct TValueLine {
  int16_t label;
  float (*value)(const core::TToolRecord&);
};
constexpr TValueLine kValueLines[] = {
    {6510, [](const core::TToolRecord& t) { return t.CuttingRadius; }},
    {6511, [](const core::TToolRecord& t) { return t.TipWidth; }},
    {6512, [](const core::TToolRecord& t) { return t.ConeAngle; }},
    {6513, [](const core::TToolRecord& t) { return t.CornerRadius; }},
    {6514, [](const core::TToolRecord& t) { return t.EngravingDepth; }},
    {6515, [](const core::TToolRecord& t) { return t.RetractHeight; }},
    {6516, [](const core::TToolRecord& t) { return t.FeedXY; }},
    {6517, [](const core::TToolRecord& t) { return t.FeedZ; }},
    {6518, [](const core::TToolRecord& t) { return t.SpindleSpeed; }},
    {6519, [](const core::TToolRecord& t) { return t.ToolLife; }},
    {6520, [](const core::TToolRecord& t) { return float(t.ToolNumber); }},
};
constexpr int kValueLabelWidth = 21;
constexpr int16_t kTextNoDocument = 6521;

std::string Text(int16_t n) { return core::LanguageText(n, -39); }
// A number right-aligned in the width with the decimals, wider when it needs
// more: a report never cuts a value (the tool texts' formatter does).
std::string Fixed(int width, float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.3f", width, double(v));
  return buf;
}
std::string Millimetres(float v) { return Fixed(0, v) + "mm"; }

std::string NoteLine(size_t n) {
  const uint8_t* s = core::TextLinesHead.noteLines[n];
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], sizeof core::TextLinesHead.noteLines[n] - 1));
}

std::string HeadingLines() {
  core::ShortString<255> document{};
  core::ReadParamBlock(kDocumentNameBlock, &document, sizeof document);
  core::TWorkAreaParams area{};
  core::ReadParamBlock(core::kWorkAreaBlock, &area, sizeof area);
  const core::TBox2D box = area.WorkAreaBox;
  std::string out = core::ProgramTitleText() + kEnd + core::VersionText() + kEnd + ui::CurrentDateTimeText() + kEnd + kEnd;
  // No document open: the name block may hold a folder, which is no document.
  std::string name = document.Get();
  if (name.empty() || name.back() == '/' || name.back() == '\\' || core::FolderExists(name)) name = Text(kTextNoDocument);
  out += core::PadTextRight(Text(kTextDocument) + ":", kLabelWidth) + name + kEnd;
  out += core::PadTextRight(Text(kTextWorkArea) + ":", kLabelWidth) + "X0=" + Millimetres(box.min.x) +
         "  Y0=" + Millimetres(box.min.y) + "  X1=" + Millimetres(box.max.x) + "  Y1=" + Millimetres(box.max.y) + kEnd;
  out += core::PadTextRight(Text(kTextNote), kLabelWidth) + NoteLine(0) + kEnd;
  for (size_t n = 1; n < 4 && !NoteLine(n).empty(); ++n) out += core::BlankString(kLabelWidth) + NoteLine(n) + kEnd;
  return out + kEnd + Text(kTextTools) + ":" + kEnd;
}

std::string ToolLines(size_t number, const core::TToolRecord& tool) {
  std::string out = "  " + Text(kTextTool) + " " + std::to_string(number) + kEnd;
  out += "    " + core::PadTextRight(Text(kTextToolName), kNameLabelWidth) + tool.Name.Get() + kEnd;
  for (const TValueLine& line : kValueLines)
    out += "    " + core::PadTextRight(Text(line.label), kValueLabelWidth) + ": " + Fixed(8, line.value(tool)) + kEnd;
  return out + kEnd;
}

}  // namespace

std::string ToolReportText(const std::string& toolPathFile) {
  std::string out = HeadingLines();
  std::vector<core::TToolRecord> tools;
  std::vector<int32_t> positions;
  int16_t channel = 0;
  core::OpenChannel(toolPathFile, core::kChannelPath, channel, core::kAccessRead);
  if (channel == 0) return out;
  ReadToolsFromVectorFile(tools, positions, channel);
  core::CloseChannel(channel);
  for (size_t n = 0; n < tools.size(); ++n) out += ToolLines(n, tools[n]);
  return out;
}

void WriteToolReport(const std::string& toolPathFile) {
  if (!core::WriteWholeFile(core::ExpandToFullPath(kToolReportName), ToolReportText(toolPathFile))) {
    core::ShowErrorText(kTextWriteError);
    return;
  }
  ui::EditProgramTextFile(kReportEditorKind);
}

}  // namespace drawing
