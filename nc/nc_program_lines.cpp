/*
 * Writes the lines that frame an NC program: comment lines, the header's title, export, rotary and
 * tool-list lines, the safe-height and first XY moves, included text files and the program end.
 * Comment text is mapped by DosToWinChar, reduced to plain ASCII through kAsciiOfWin, and cleared
 * of the dialect's comment tokens before it is cut to fit a line. All writers share
 * TPostProcessorContext, whose LastOutputPosition, SafeHeightWritten, ToolNumber and
 * ActiveToolNumber carry state from call to call. WriteNcHeader seeds the last position before the
 * dialect's header runs, and WriteNcEnd runs retract, switch-off, end move and closing in that
 * order.
 */
#include "nc/nc_program_lines.hpp"

#include <algorithm>

#include "core/dos_charset.hpp"
#include "core/sounds.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "core/string_helpers.hpp"
#include "core/system_helpers.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_tool_change.hpp"
#include "ui/info_lines.hpp"

namespace nc {

namespace {

constexpr int16_t kMsgExport = 193;
constexpr int16_t kMsgRotaryDiameter = 222;
constexpr int16_t kMsgNcSubtitle = 4720;
constexpr int16_t kMsgToolLabels = 4721;
constexpr int16_t kMsgPathCut = 4722;
// At most this many characters are read from each line of an included file.
constexpr int kIncludeLineLength = 255;
// Controller names are cut to this length before they are quoted in the export line.
constexpr size_t kControllerNameShown = 40;

// An all-blank string is emptied: find_last_not_of returns npos, and npos + 1 wraps to 0.
void TrimTrailing(std::string& s) { s.erase(s.find_last_not_of(' ') + 1); }

std::string DefaultDateTimeText() { return ui::CurrentDateTimeText(); }

// Plain ASCII for the letters of Windows-1252 above 127 (index b - 128):
// many controllers and every UTF-8 tool break on other bytes.
constexpr const char* kAsciiOfWin[128] = {
    "E", "", ",", "f", ",,", "...", "+", "+", "^", "%o", "S", "<", "OE", "", "Z", "",     // 80
    "", "'", "'", "\"", "\"", "-", "-", "-", "~", "TM", "s", ">", "oe", "", "z", "Y",   // 90
    " ", "!", "c", "L", "", "Y", "|", "S", "", "(c)", "a", "<<", "", "-", "(R)", "-",  // A0
    "deg", "+-", "2", "3", "'", "u", "P", ".", ",", "1", "o", ">>", "1/4", "1/2", "3/4", "?",  // B0
    "A", "A", "A", "A", "Ae", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",  // C0
    "D", "N", "O", "O", "O", "O", "Oe", "x", "O", "U", "U", "U", "Ue", "Y", "Th", "ss",  // D0
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",  // E0
    "d", "n", "o", "o", "o", "o", "oe", ":", "o", "u", "u", "u", "ue", "y", "th", "y",  // F0
};

// The tool list's labels in the session's language, blank-separated in
// one text: tip width, corner radius, angle, cutting radius, depth.
struct TToolLabels {
  // These defaults stay in place for every slot that the language text leaves without a word.
  std::string tip = "FrS", corner = "FrK", angle = "FWi", radius = "SnR", depth = "FEt";
};

// Blank-separated words fill the slots in order. A text "A B" sets only tip and corner, and the
// other three keep their defaults.
TToolLabels ToolLabels() {
  TToolLabels labels;
  std::string* const slots[] = {&labels.tip, &labels.corner, &labels.angle, &labels.radius, &labels.depth};
  const std::string text = core::LanguageText(kMsgToolLabels, -39);
  size_t at = 0;
  for (std::string* slot : slots) {
    const size_t from = text.find_first_not_of(' ', at);
    if (from == std::string::npos) break;
    // When no blank follows, find gives npos and the min clamps it to the size, so the last word
    // runs to the end.
    at = std::min(text.find(' ', from), text.size());
    *slot = text.substr(from, at - from);
  }
  return labels;
}

}  // namespace

std::string (*NcDateTimeText)() = DefaultDateTimeText;

// Each byte above 127 becomes its table text, which may be empty and so drop the byte. Bytes below
// 32 and 127 are dropped, so a tab vanishes.
void AppendAsciiText(std::string& out, std::string_view text) {
  for (const char ch : text) {
    const uint8_t b = core::DosToWinChar(uint8_t(ch));
    if (b >= 128) out += kAsciiOfWin[b - 128];
    else if (b >= 32 && b != 127) out += char(b);
  }
}

// Parentheses become brackets so that the text cannot end or open a "( )" comment.
void AppendCommentText(TNcText& out, std::string_view text) {
  std::string ascii;
  AppendAsciiText(ascii, text);
  for (const char ch : ascii) out += ch == '(' ? '[' : ch == ')' ? ']' : ch;
}

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Drops every occurrence of the token, also those that dropping forms.
bool DropToken(std::string& s, std::string_view token) {
  bool dropped = false;
  if (token.empty()) return false;
  for (size_t at = s.find(token); at != std::string::npos; at = s.find(token)) {
    s.erase(at, token.size());
    dropped = true;
  }
  return dropped;
}

}  // namespace

void AppendCommentTextFor(TNcText& out, std::string_view text, std::string_view opener, std::string_view closer) {
  TNcText converted;
  AppendCommentText(converted, text);
  std::string s(converted.View());
  // A comment that has a closer ends at the first one inside the text, and
  // a nested opener breaks it on some controllers: both go ("*)" of
  // "(* *)", "]" of "[ ]", "*/" of "/* */"; the parentheses became
  // brackets above, which "[ ]" comments then drop too).
  const std::string_view close = TrimBlanks(closer), open = TrimBlanks(opener);
  // With no closer, the text stays as converted and opener tokens are kept.
  if (!close.empty()) {
    // Both tokens go in every pass (no short cut): a bitwise or of the two.
    while (int(DropToken(s, close)) | int(DropToken(s, open))) {
    }
    // With a "]" closer, any "[" left over goes whatever the opener is.
    if (close == "]") DropToken(s, "[");
  }
  out += std::string_view(s);
}

TNcText CommentLine(std::string_view opener, std::string_view text, std::string_view closer) {
  TNcText inner;
  AppendCommentTextFor(inner, text, opener, closer);
  // Only the text is cut, so the opener and closer always fit whole within kNcTextCapacity.
  inner.CutTo(kNcTextCapacity - opener.size() - closer.size());
  TNcText line(opener);
  return line.Append(inner).Append(closer);
}

std::string NcTitleText() { return core::EditionName() + " - " + core::LanguageText(kMsgNcSubtitle, -39); }

std::string QuotedControllerName(const TPostProcessorContext& c) {
  const int n = c.ControllerType;
  // A controller type outside the slots gives an empty name, so the result is two quotes and two
  // blanks.
  std::string name = n < core::kControllerSlots ? c.Settings.ControllerNames[n].Get() : std::string();
  if (name.size() > kControllerNameShown) name.resize(kControllerNameShown);
  TrimTrailing(name);
  std::string quoted(1, '"');
  quoted += name;
  // The two trailing blanks separate the name from the date and time that NcExportText appends.
  quoted += "\"  ";
  return quoted;
}

std::string NcExportText(const TPostProcessorContext& c) {
  std::string text = core::LanguageText(kMsgExport, -39) + " ";
  text += QuotedControllerName(c);
  text += NcDateTimeText();
  return text;
}

std::string RotaryDiameterText(const TPostProcessorContext& c) {
  return core::LanguageText(kMsgRotaryDiameter, -29) + ui::FloatText(8, 3, c.Settings.RotaryDiameter);
}

// The result is "T" and the number, then label=value pairs, then two blanks and the trimmed name.
// The corner radius appears only when it is above zero.
std::string NcToolListText(const core::TToolRecord& tool) {
  std::string name = tool.Name.Get();
  TrimTrailing(name);
  std::string text = "T";
  text += ui::SmallIntText(tool.ToolNumber, 0);
  const TToolLabels label = ToolLabels();
  text += " " + label.tip + "=" + ui::FloatText(0, 3, tool.TipWidth);
  if (tool.CornerRadius > 0.0f) text += " " + label.corner + "=" + ui::FloatText(0, 3, tool.CornerRadius);
  text += " " + label.angle + "=" + ui::FloatText(0, 3, tool.ConeAngle);
  text += " " + label.radius + "=" + ui::FloatText(0, 3, tool.CuttingRadius);
  text += " " + label.depth + "=" + ui::FloatText(0, 3, tool.EngravingDepth) + "  " + name;
  return text;
}

void WriteRotaryDiameterLine(TPostProcessorContext& c, std::string_view opener, std::string_view closer) {
  // Nothing is written while rotary output is off.
  if (!c.RotaryOutput) return;
  WriteNcTextLine(c, CommentLine(opener, RotaryDiameterText(c), closer).View());
}

namespace {

void WriteListLine(TPostProcessorContext& c, std::string_view line, bool asBlocks) {
  if (asBlocks) WriteNcLine(c, line);
  else WriteNcTextLine(c, line);
}

// ".VorschubXY1 = 1200": the tool's feeds (mm/min) and speed as variables.
void WriteToolVariableLines(TPostProcessorContext& c, const core::TToolRecord& tool, int index, bool asBlocks) {
  const std::string i = std::to_string(index);
  // Feeds are multiplied by 1000: a FeedXY of 1.2 gives ".VorschubXY1 = 1200" after
  // AppendRoundedInteger.
  const float feedXY = tool.FeedXY * 1000.0f, feedZ = tool.FeedZ * 1000.0f, speed = tool.SpindleSpeed;
  const std::pair<std::string, float> lines[] = {
      {".VorschubXY" + i + " = ", feedXY}, {".VorschubZ_" + i + " = ", feedZ}, {".SpdDrehz__" + i + " = ", speed}};
  for (const auto& [label, value] : lines) {
    TNcText line(label);
    AppendRoundedInteger(c, line, value);
    WriteListLine(c, line.View(), asBlocks);
  }
}

}  // namespace

void WriteNcToolList(TPostProcessorContext& c, std::string_view opener, std::string_view closer, bool asBlocks) {
  // Feed variables are written only when the dialect supports them and the run's ToolListChoice is
  // 1.
  const bool variables = c.Dialect->toolListFeedVariables && RunControllerOptions(c).ToolListChoice == 1;
  for (int i = 0; i < c.ToolCount; ++i) {
    core::TToolRecord& tool = c.ToolTable[size_t(i)];
    std::string name = tool.Name.Get();
    TrimTrailing(name);
    // The trimmed name is stored back into the tool table, so later users of the table see it
    // without trailing blanks.
    tool.Name.Set(name);
    std::string line = CommentLine(opener, NcToolListText(tool), closer).Str();
    // After the transliteration: an upper-case control reads "AE" for an umlaut.
    if (c.Dialect->toolListUpperCase) core::UpperCaseGerman(line);
    WriteListLine(c, line, asBlocks);
    // Variable indices count from 1, so the first tool gets suffix "1".
    if (variables) WriteToolVariableLines(c, tool, i + 1, asBlocks);
  }
}

void WriteSafeHeight(TPostProcessorContext& c) {
  TNcText t("G0 Z");
  // Controllers that count Z downwards reach the safe height at -safe.
  const float safeZ = c.Settings.SafeZ;
  AppendNcNumber(c, t, c.Dialect->retractNegated ? -safeZ : safeZ);
  WriteNcLine(c, t.View());
  // The flag stops WriteFirstXyMove and WriteSafeMove from writing a second Z line.
  c.SafeHeightWritten = true;
}

void WriteFirstXyMove(TPostProcessorContext& c, std::string_view xWord, std::string_view yWord) {
  if (!c.SafeHeightWritten) WriteSafeHeight(c);
  TNcText xy(xWord);
  const float sx = c.Settings.StartX, sy = c.Settings.StartY;
  // -9999 marks an unset coordinate, and both must lie above it for the start position to be used.
  const bool startSet = sx > -9999.0f && sy > -9999.0f;
  const float fx = c.FirstContourStart.x, fy = c.FirstContourStart.y;  // copies: the record is packed
  const float x = startSet ? sx : fx, y = startSet ? sy : fy;
  AppendNcNumber(c, xy, x);
  xy += yWord;
  AppendNcNumber(c, xy, y);
  WriteNcLine(c, xy.View());
  // A given start position is already in LastOutputPosition from WriteNcHeader. Only the contour
  // start is rounded into it, so later moves compare against what was written.
  if (startSet) return;
  c.LastOutputPosition.x = RoundToControllerResolution(c, x);
  c.LastOutputPosition.y = RoundToControllerResolution(c, y);
}

// Mode 2 once wrote the XY move first, at whatever height the machine
// stood: every mode now reaches the safe height first.
void WriteSafeMove(TPostProcessorContext& c, int mode) {
  // Mode 0 leaves the height to WriteFirstXyMove, which checks the same flag, so the safe Z line
  // is written at most once.
  if (mode != 0 && !c.SafeHeightWritten) WriteSafeHeight(c);
  WriteFirstXyMove(c, "G0 X", " Y");
}

// The file is read from the program folder, and a missing or unopenable file writes nothing. Each
// line goes out as a block.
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

// The last position is seeded before the dialect's header runs, with Z at -SafeZ, so header moves
// compare against the start position.
void WriteNcHeader(TPostProcessorContext& c) {
  core::TPathRecord& last = c.LastOutputPosition;
  last.x = c.Settings.StartX;
  last.y = c.Settings.StartY;
  last.z = -c.Settings.SafeZ;
  // The axis replaced by the rotary axis is marked kNotWritten, so the first move writes it.
  if (c.RotaryOutput && c.ReplacedAxis == 1) last.x = kNotWritten;
  if (c.RotaryOutput && c.ReplacedAxis == 2) last.y = kNotWritten;
  c.Dialect->WriteHeader(c);
  // After the header, the active tool becomes the program's tool and the retract height starts at
  // the safe height.
  c.ToolNumber = c.ActiveToolNumber;
  c.RetractHeight = c.Settings.SafeZ;
}

void WriteNcEnd(TPostProcessorContext& c) {
  // The path-cut note comes before any end move.
  if (c.PathCut) WriteNcComment(c, core::LanguageText(kMsgPathCut, -39));
  StopRotaryOutput(c);
  core::TPathRecord endMove = EndMoveStart(c);
  // The tool leaves the cut before coolant and spindle stop: a spindle
  // that stops in the material breaks the tool.
  const std::string_view retract = c.Dialect->endRetract;
  // Only a retract that writes the words marks them as written.
  const TNcText words = retract.find("{rapid}") != std::string_view::npos ? NcAxisWords(c, endMove) : TNcText();
  // LiftUnderWay is true only while the retract template runs.
  c.LiftUnderWay = true;
  RunNcLineTemplate(c, retract, words);
  c.LiftUnderWay = false;
  c.Dialect->WriteEndSwitchOff(c);
  // The switch-off may call a tool (tool 0): the end moves change none.
  c.ActiveToolNumber = c.ToolNumber;
  RunNcLineTemplate(c, c.Dialect->endMove);
  c.Dialect->WriteEndClosing(c);
}

void WriteNcComment(TPostProcessorContext& c, std::string_view text) {
  WriteNcLine(c, CommentLine(c.Dialect->commentOpener, text, c.Dialect->commentCloser).View());
}

void StopRotaryOutput(TPostProcessorContext& c) {
  // The rotary state is kept for the end templates before output switches off, so later moves
  // carry no rotary words.
  c.RotaryOutputAtEnd = c.RotaryOutput;
  c.RotaryOutput = false;
}

core::TPathRecord EndMoveStart(TPostProcessorContext& c) {
  // The active tool is reset to the program's tool. The end move starts from the last written
  // position, raised to -SafeZ to match the height WriteNcHeader seeds.
  c.ActiveToolNumber = c.ToolNumber;
  core::TPathRecord endMove = c.LastOutputPosition;
  endMove.z = -c.Settings.SafeZ;
  return endMove;
}

void WriteEndRetract(TPostProcessorContext& c, core::TPathRecord& endMove) {
  WriteNcRapidMove(c, NcAxisWords(c, endMove));
}

void WriteEndPositionMove(TPostProcessorContext& c) {
  // This overload builds the end record itself, from the last written position at safe height.
  core::TPathRecord endMove = c.LastOutputPosition;
  endMove.z = -c.Settings.SafeZ;
  WriteEndPositionMove(c, endMove);
}

void WriteEndPositionMove(TPostProcessorContext& c, core::TPathRecord& endMove) {
  // One coordinate at 0 or above is enough, and then both are written: EndX 0 with EndY -1 moves
  // to X0 Y-1.
  if (!(c.Settings.EndX >= 0.0f || c.Settings.EndY >= 0.0f)) return;
  endMove.x = c.Settings.EndX;
  endMove.y = c.Settings.EndY;
  WriteNcRapidMove(c, NcAxisWords(c, endMove));
}

}  // namespace nc
