/*
 * Builds the main window's caption text from the settings blocks and the relief work file, and
 * hands it to the window. MainWindowTitleText turns the version into text and reads the edition
 * name. In relief mode it builds the relief caption, read from the relief file's header through a
 * record channel. Otherwise it builds the drawing caption from the work-area record, the document
 * name block and the active layer's entry in the tool table. SecondaryDrawingColor is separate and
 * only consults DrawingColorCodeHook.
 */
#include "core/title_line.hpp"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/relief_header.hpp"
#include "core/system_helpers.hpp"
#include "core/tool_record.hpp"
#include "core/work_backup.hpp"

namespace core {

int16_t (*DrawingColorCodeHook)() = nullptr;

namespace {

constexpr int kWorkAreaBlock = 3;
constexpr int kDocumentNameBlock = 26;
constexpr int16_t kTextNoTool = 6507;
constexpr uint16_t kReliefMode = 1;
constexpr uint16_t kReliefHeaderRecords = kReliefHeaderBytes / 2;

// Pascal's Str (value : width : decimals), cut to 10 characters.
std::string FixedText(double value, int width, int decimals) {
  // Width is only a minimum, so long values are cut: 1234567.891 with 3 decimals prints 11
  // characters and comes back as "1234567.89".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  std::string s(buf);
  if (s.size() > 10) s.resize(10);
  return s;
}

std::string JobTypeWord(int16_t jobType) {
  switch (jobType) {
    case 1: return " (label)";
    case 2: return " (plate)";
    case 3: return " (serial plate)";
    case 4: return " (panel)";
    case 5: return " (2D-mill)";
    case 6: return " (3D-stamp)";
    case 7: return " (relief)";
    default: return "";
  }
}

std::string CutTo(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// " - " and an opening double quote before the text. Appended piecewise:
// GCC 12 warns falsely about a literal added in front of a string.
std::string Quoted(const std::string& text) {
  std::string s;
  s.reserve(text.size() + 5);
  s.append(" - \"").append(text);
  return s;
}

std::string ToolPart() {
  const uint8_t layer = UndoHooks.ActiveLayer != nullptr ? UndoHooks.ActiveLayer() : 0;
  // Layers at or past the tool table's entry count give no tool part at all.
  if (layer >= kToolTableEntries) return "";
  // Only entries 0 through layer are read, which is just enough bytes from the start of the block
  // to reach the active layer's record.
  std::vector<TToolRecord> tools(size_t(layer) + 1);
  ReadParamBlock(kToolTableBlock, tools.data(), int(tools.size() * sizeof(TToolRecord)));
  TToolRecord tool;
  std::memcpy(&tool, &tools[layer], sizeof tool);
  std::string name = CutTo(tool.Name.Get(), 30);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const float depth = tool.EngravingDepth;
  // Tool number 0 together with depth 0 counts as no tool, and the catalogue text replaces
  // whatever name the record holds.
  if (tool.ToolNumber == 0 && depth == 0.0f) {
    name = LanguageText(kTextNoTool, -39);
    if (name.empty()) name = "NO TOOL!";  // before any text set is open
  }
  if (name.empty()) return "";
  // A 30-character name becomes 34 characters after the prefix and 35 with the closing quote, and
  // the final cut to 30 drops that quote and the name's last 5 characters. Short names keep both
  // quotes.
  return CutTo(CutTo(CutTo(Quoted(name), 34) + '"', 35), 30);
}

std::string DrawingCaption(const std::string& product, const std::string& version) {
  TWorkAreaParams area;
  ReadParamBlock(kWorkAreaBlock, &area, sizeof area);
  ShortString<255> document;
  ReadParamBlock(kDocumentNameBlock, &document, sizeof document);
  const TBox2D box = area.WorkAreaBox;
  // The default box from 0 to 100 on both axes gives "100.000" for each side.
  const std::string width = FixedText(double(box.max.x) - double(box.min.x), 3, 3);
  const std::string height = FixedText(double(box.max.y) - double(box.min.y), 3, 3);
  return product + JobTypeWord(area.JobType) + version + " - [" + document.Get() + "] - {" + width + "mm x " +
         height + "mm}" + ToolPart();
}

std::string ReliefFileName() {
  // A name that contains '/' is used as a path as it stands; any other name is placed in the work
  // folder.
  const std::string name = UndoHooks.ReliefWorkName != nullptr ? UndoHooks.ReliefWorkName() : "RELAR0.TMR";
  return name.find('/') != std::string::npos ? name : FolderJoin(WorkFolder, name);
}

std::string ReliefCaption(const std::string& product, const std::string& version) {
  std::string namePart, width = "0.0", height = "0.0";
  const std::string file = ReliefFileName();
  // Only a file beyond its header holds a relief; a bare header is left over.
  if (FileByteSize(file) > kReliefHeaderBytes) {
    int16_t channel = 0;
    // channel stays 0 when the open fails; the read and the close both test for that.
    OpenChannel(file, kChannelRelief, channel, kAccessRead);
    TReliefHeader header{};
    uint16_t read = 0;
    // The header is counted in 2-byte records. On a short read the caption keeps the "0.0" sizes
    // and shows no name.
    if (channel != 0 && ReadRecordsInto(channel, &header, kReliefHeaderRecords, read) &&
        read == kReliefHeaderRecords) {
      // The short name and " : " come first only when the short name is non-empty.
      namePart = ReliefHeaderShortName(header);
      if (!namePart.empty()) namePart += " : ";
      namePart += ReliefHeaderName(header);
      const int columns = header.Columns;
      const int rows = header.Rows;
      const double stepX = header.StepX, stepY = header.StepY;
      // The size spans one step fewer than the count: 101 columns at step 0.5 give 50 mm, shown as
      // "50.000".
      width = FixedText(columns > 0 ? (columns - 1) * stepX : 0.0, 3, 3);
      height = FixedText(rows > 0 ? (rows - 1) * stepY : 0.0, 3, 3);
    }
    if (channel != 0) CloseChannel(channel);
  }
  // Unlike the tool part, the relief name is quoted without any length cut.
  if (!namePart.empty()) namePart = Quoted(namePart) + '"';
  return product + version + " - {" + width + "mm x " + height + "mm}" + namePart;
}

}  // namespace

std::string MainWindowTitleText(float version) {
  std::string versionText(1, ' ');
  // 7036 becomes 7.036, printed as "7.036" and prefixed with a blank to give " 7.036". The cut to
  // 10 only limits very large versions.
  versionText = CutTo(versionText + FixedText(double(version) / 1000.0, 4, 3), 10);
  const std::string product = EditionName();
  return WorkMode == kReliefMode ? ReliefCaption(product, versionText) : DrawingCaption(product, versionText);
}

void UpdateMainWindowTitle(float version) { SetMainWindowTitle(MainWindowTitleText(version)); }

int16_t SecondaryDrawingColor() {
  // Without a hook the code is 261, which gives 8. Only 274 gives 15.
  const int16_t code = DrawingColorCodeHook != nullptr ? DrawingColorCodeHook() : 261;
  return code == 274 ? 15 : 8;
}

}  // namespace core
