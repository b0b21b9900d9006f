#include "nc/nc_program_lines.hpp"

#include "core/dos_charset.hpp"
#include "core/sounds.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/system_helpers.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "ui/info_lines.hpp"

namespace nc {

namespace {

constexpr int16_t kMsgRotaryDiameter = 222;
constexpr int kIncludeLineLength = 255;
constexpr size_t kControllerNameShown = 40;

void TrimTrailing(std::string& s) { s.erase(s.find_last_not_of(' ') + 1); }

std::string DefaultDateTimeText() { return ui::CurrentDateTimeText(); }

}  // namespace

std::string (*NcDateTimeText)() = DefaultDateTimeText;

void AppendCommentText(TNcText& out, std::string_view text) {
  for (const char ch : text) {
    const auto b = uint8_t(ch);
    if (b < 32 || b == 127) continue;
    out += ch == '(' ? '[' : ch == ')' ? ']' : ch;
  }
}

TNcText CommentLine(std::string_view opener, std::string_view text, std::string_view closer) {
  TNcText inner;
  AppendCommentText(inner, text);
  inner.CutTo(kNcTextCapacity - opener.size() - closer.size());
  TNcText line(opener);
  return line.Append(inner).Append(closer);
}

// The title is kept in the DOS code page of the texts; NC files carry Windows-1252.
std::string NcTitleText() {
  std::string title = core::ProgramTitleText();
  for (char& c : title) c = char(core::DosToWinChar(uint8_t(c)));
  return title;
}

std::string QuotedControllerName(const TPostProcessorContext& c) {
  const int n = c.ControllerType;
  std::string name = n < core::kControllerSlots ? c.Settings.ControllerNames[n].Get() : std::string();
  if (name.size() > kControllerNameShown) name.resize(kControllerNameShown);
  TrimTrailing(name);
  std::string quoted(1, '"');
  quoted += name;
  quoted += "\"  ";
  return quoted;
}

std::string NcExportText(const TPostProcessorContext& c) {
  std::string text = "Export ";
  text += QuotedControllerName(c);
  text += NcDateTimeText();
  return text;
}

std::string RotaryDiameterText(const TPostProcessorContext& c) {
  return core::LanguageText(kMsgRotaryDiameter, -29) + ui::FloatText(8, 3, c.Settings.RotaryDiameter);
}

std::string NcToolListText(const core::TToolRecord& tool) {
  std::string name = tool.Name.Get();
  TrimTrailing(name);
  std::string text = "T";
  text += ui::SmallIntText(tool.ToolNumber, 0);
  text += " FrS=";
  text += ui::FloatText(0, 3, tool.TipWidth);
  if (tool.CornerRadius > 0.0f) text += " FrK=" + ui::FloatText(0, 3, tool.CornerRadius);
  text += " FWi=" + ui::FloatText(0, 3, tool.ConeAngle) + " SnR=" + ui::FloatText(0, 3, tool.CuttingRadius);
  text += " FEt=" + ui::FloatText(0, 3, tool.EngravingDepth) + "  " + name;
  return text;
}

void WriteRotaryDiameterLine(TPostProcessorContext& c, std::string_view opener, std::string_view closer) {
  if (!c.RotaryOutput) return;
  WriteNcTextLine(c, CommentLine(opener, RotaryDiameterText(c), closer).View());
}

void WriteNcToolList(TPostProcessorContext& c, std::string_view opener, std::string_view closer, bool asBlocks) {
  for (int i = 0; i < c.ToolCount; ++i) {
    core::TToolRecord& tool = c.ToolTable[size_t(i)];
    std::string name = tool.Name.Get();
    TrimTrailing(name);
    tool.Name.Set(name);
    const TNcText line = CommentLine(opener, NcToolListText(tool), closer);
    if (asBlocks) WriteNcLine(c, line.View());
    else WriteNcTextLine(c, line.View());
  }
}

void WriteSafeMove(TPostProcessorContext& c, int mode) {
  const auto safeLine = [&c] {
    TNcText t("G0 Z");
    AppendNcNumber(c, t, c.Settings.SafeZ);
    WriteNcLine(c, t.View());
  };
  if (mode == 1) safeLine();
  TNcText xy("G0 X");
  const float sx = c.Settings.StartX, sy = c.Settings.StartY;
  if (sx > -9999.0f && sy > -9999.0f) {
    AppendNcNumber(c, xy, sx);
    xy += " Y";
    AppendNcNumber(c, xy, sy);
    WriteNcLine(c, xy.View());
  } else {
    const float fx = c.FirstContourStart.x, fy = c.FirstContourStart.y;
    AppendNcNumber(c, xy, fx);
    xy += " Y";
    AppendNcNumber(c, xy, fy);
    WriteNcLine(c, xy.View());
    c.LastOutputPosition.x = RoundToControllerResolution(c, fx);
    c.LastOutputPosition.y = RoundToControllerResolution(c, fy);
  }
  if (mode == 2) safeLine();
}

void IncludeTextFile(TPostProcessorContext& c, const std::string& name) {
  const std::string path = core::FolderJoin(core::ProgramFolder, name);
  if (!core::FileExistsPlain(path)) return;
  core::TTextFile file;
  core::TextFileAssign(file, path);
  if (!core::TextFileReset(file)) return;
  std::string line;
  while (!core::TextFileEof(file)) {
    core::TextReadLine(file, line, kIncludeLineLength);
    WriteNcLine(c, line);
  }
  core::TextFileClose(file);
}

void WriteNcHeader(TPostProcessorContext& c) {
  core::TPathRecord& last = c.LastOutputPosition;
  last.x = c.Settings.StartX;
  last.y = c.Settings.StartY;
  last.z = -c.Settings.SafeZ;
  if (c.RotaryOutput && c.ReplacedAxis == 1) last.x = kNotWritten;
  if (c.RotaryOutput && c.ReplacedAxis == 2) last.y = kNotWritten;
  c.Dialect->WriteHeader(c);
  c.ToolNumber = c.ActiveToolNumber;
  c.RetractHeight = c.Settings.SafeZ;
}

void WriteNcEnd(TPostProcessorContext& c) { c.Dialect->WriteEnd(c); }

void StopRotaryOutput(TPostProcessorContext& c) { c.RotaryOutput = false; }

core::TPathRecord EndMoveStart(TPostProcessorContext& c) {
  c.ActiveToolNumber = c.ToolNumber;
  core::TPathRecord endMove = c.LastOutputPosition;
  endMove.z = -c.Settings.SafeZ;
  return endMove;
}

void WriteEndRetract(TPostProcessorContext& c, core::TPathRecord& endMove) {
  WriteNcRapidMove(c, NcAxisWords(c, endMove));
}

void WriteEndPositionMove(TPostProcessorContext& c, core::TPathRecord& endMove) {
  if (!(c.Settings.EndX >= 0.0f || c.Settings.EndY >= 0.0f)) return;
  endMove.x = c.Settings.EndX;
  endMove.y = c.Settings.EndY;
  WriteNcRapidMove(c, NcAxisWords(c, endMove));
}

}  // namespace nc
