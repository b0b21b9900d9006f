// The tool-change writer and the sequences of the 112 dialects. A sequence
// runs once per change of tool number in most dialects, at every rapid in
// some: its template is read once into lines, conditions and pieces and
// kept by its text; the lines are assembled in fixed texts and, once a
// template is kept, never allocate.
#include "nc/nc_tool_change.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>
#include <cstdlib>

#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_aux_lines.hpp"
#include "nc/nc_program_frames.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_rapids.hpp"
#include "nc/nc_words.hpp"

namespace nc {

namespace {

constexpr int32_t kLastSpindleTool = 1000;  // MultiCam: above it a station of the changer
constexpr uint8_t kChoiceNoWord = 2;        // MultiCam's tool-change choice: the tool by name
constexpr uint8_t kChoiceM00 = 4;           // ROTEX: "M00" and the tool word apart
constexpr float kKoernerStartFeed = 0.85f;  // m/min
constexpr float kIselSafeTolerance = 0.01f;
constexpr float kEckelmannSafeTolerance = 0.001f;
constexpr int16_t kMsgToolChangeNote = 6004;

// The state of one sequence run: the rapid's words, whether the last
// conditional line was written (for "{:}") and the target the rapid
// recorded as written when its words were formed.
struct TSequenceRun {
  TPostProcessorContext& c;
  const TNcText& axes;
  bool lastConditionHeld = true;
  core::TPathRecord target = c.LastOutputPosition;
  core::TPathRecord targetAngles = c.LastRotaryOutput;
};

TNcText Number(TPostProcessorContext& c, float x) { return NcNumberText(c, x); }

void AdoptTool(TPostProcessorContext& c) { c.ActiveToolNumber = c.ToolNumber; }
void AdoptSpindle(TPostProcessorContext& c) { c.ActiveSpindleSpeed = c.ToolSpindleSpeed; }

// The contour start's X and Y rounded in place and stored as written.
TNcText StartXyWords(TPostProcessorContext& c) { return NcRapidXYWords(c, c.CurrentPosition); }

TNcText AxesWithStartY(TSequenceRun& run) {
  TNcText t;
  if (run.c.RotaryOutput) {
    t += " Y";
    t += Number(run.c, run.c.Settings.StartY);
  }
  t += run.axes;
  return t;
}

TNcText TrimmedToolName(const TPostProcessorContext& c) {
  size_t n = c.ToolName.size();
  while (n > 0 && c.ToolName[n - 1] == ' ') --n;
  return TNcText(std::string_view(c.ToolName).substr(0, n));
}

// The text of a stop for a tool change the control cannot make itself:
// what to do and which tool, as the tool list names it.
std::string ToolChangeNote(const TPostProcessorContext& c) {
  const TNcText name = TrimmedToolName(c);
  std::string note = core::LanguageText(kMsgToolChangeNote, -39);
  note.append(" T").append(std::to_string(c.ActiveToolNumber));
  if (!name.Empty()) note.append(1, ' ').append(name.View());
  return note;
}

TNcText WorkOffsetLine(const TPostProcessorContext& c) {
  switch (c.Settings.WorkOffsetForm) {
    case 1: return TNcText("G59 P3");
    case 3: return TNcText("G54 P1");
    default: return TNcText(";G59 P3");
  }
}

// The tool number's low 16 bits, as the tool registers take it.
int32_t ShortToolNumber(const TPostProcessorContext& c) { return int16_t(c.ActiveToolNumber & 0xFFFF); }

bool AwayFromSafe(const TPostProcessorContext& c, float tolerance) {
  const float safeZ = c.Settings.SafeZ;
  return std::fabs(c.LastOutputPosition.z + safeZ) > tolerance;
}

using TRun = TSequenceRun;

bool AxisReplacedByRotary(const TPostProcessorContext& c, uint8_t axis) {
  return c.RotaryOutput && c.ReplacedAxis == axis;
}

// The letter a rotary word in place of X or Y carries; 0 when none does.
char ReplacingRotaryLetter(const TPostProcessorContext& c) {
  if (!AxisReplacedByRotary(c, 1) && !AxisReplacedByRotary(c, 2)) return '\0';
  return c.RotaryAxisLetter >= 1 && c.RotaryAxisLetter <= 3 ? char('A' + c.RotaryAxisLetter - 1) : '\0';
}

// The fixed lines of a change that sent X and Y to the start position:
// the record of the written position follows the machine.
void HoldStartXy(TRun& r, TNcText&) {
  if (!AxisReplacedByRotary(r.c, 1)) r.c.LastOutputPosition.x = RoundToControllerResolution(r.c, r.c.Settings.StartX);
  if (!AxisReplacedByRotary(r.c, 2)) r.c.LastOutputPosition.y = RoundToControllerResolution(r.c, r.c.Settings.StartY);
}

// A rapid's words are a blank, a letter and a value each.
template <class TVisit>
void EachWord(std::string_view text, TVisit visit) {
  for (size_t begin = 0; begin < text.size();) {
    const size_t blank = text.find(' ', begin + 1);
    const size_t end = blank == std::string_view::npos ? text.size() : blank;
    const std::string_view word = text.substr(begin, end - begin);
    visit(word, word.size() > 1 && word[0] == ' ' ? word[1] : '\0');
    begin = end;
  }
}

std::string_view WordOf(const TNcText& words, char letter) {
  std::string_view found;
  EachWord(words.View(), [&](std::string_view word, char l) {
    if (l == letter && found.empty()) found = word;
  });
  return found;
}

TNcText WordsWithout(const TNcText& words, std::string_view letters) {
  TNcText kept;
  EachWord(words.View(), [&](std::string_view word, char l) {
    if (l == '\0' || letters.find(l) == std::string_view::npos) kept += word;
  });
  return kept;
}

// The rapid after fixed lines that moved X, Y, Z and the turning axes to
// the change position. The rapid's words were formed against the position
// before the change and leave out what had not changed, which the change
// has since moved: a word it left out of X, Y, B or C is written from the
// rapid's recorded target when that differs from where the fixed lines
// left the axis. A lift has no X and Y target (the next rapid writes them
// against the change position). Z is never brought down by a rapid of its
// own: without a Z word the record keeps the safe height, so the next move
// writes its depth at its feed.
void WriteRapidAfterChange(TRun& r, TNcText&) {
  TPostProcessorContext& c = r.c;
  core::TPathRecord& last = c.LastOutputPosition;
  const bool xy = !c.LiftUnderWay;
  const float x = r.target.x, y = r.target.y, z = r.target.z;
  TNcText words;
  if (const std::string_view w = WordOf(r.axes, 'X'); !w.empty()) words += w, last.x = x;
  else if (xy && !AxisReplacedByRotary(c, 1) && x != kNotWritten && x != last.x) words += NcXWord(c, x), last.x = x;
  if (const std::string_view w = WordOf(r.axes, 'Y'); !w.empty()) words += w, last.y = y;
  else if (xy && !AxisReplacedByRotary(c, 2) && y != kNotWritten && y != last.y) words += NcYWord(c, y), last.y = y;
  if (!WordOf(r.axes, 'Z').empty()) last.z = z;  // a lift sets its height once its rapid is out
  // B and C go out again as the angle words write them, unless a rotary
  // word in place of X or Y carries the letter.
  const char replacing = ReplacingRotaryLetter(c);
  const bool turnB = c.Dialect->angleWords && replacing != 'B';
  const bool turnC = c.Dialect->angleWords && replacing != 'C';
  words += WordsWithout(r.axes, turnB && turnC ? "XYBC" : turnB ? "XYB" : turnC ? "XYC" : "XY");
  core::TPathRecord angles = c.LastRotaryOutput;
  if (turnB) angles.y = r.targetAngles.y;
  if (turnC) angles.z = r.targetAngles.z;
  words += NcRotaryAngleWords(c, angles);
  if (!words.Empty()) WriteNcLine(c, TNcText("G0") + words);
}

// The conditions a line may carry, by name.
struct TCondition {
  std::string_view name;
  bool (*holds)(const TRun& run);
};

constexpr TCondition kConditions[] = {
    {"cool", [](const TRun& r) { return r.c.Settings.CoolantOn != 0; }},
    {"rot", [](const TRun& r) { return r.c.RotaryOutput; }},
    {"rotused", [](const TRun& r) { return r.c.RotaryAxisUsed; }},
    {"comp", [](const TRun& r) { return r.c.CompensationActive; }},
    {"axes", [](const TRun& r) { return !r.axes.Empty(); }},
    {"m6", [](const TRun& r) { return !ToolChangeMWord(r.c).empty(); }},
    {"first", [](const TRun& r) { return r.c.FirstRapidPending; }},
    {"firsttc", [](const TRun& r) { return r.c.FirstToolChangePending; }},
    {"mazak", [](const TRun& r) { return r.c.MazakRotary; }},
    {"triples", [](const TRun& r) { return r.c.HasRotaryTriples; }},
    {"nmf", [](const TRun& r) { return r.c.Settings.NcMindFlag == 1; }},
    {"hci", [](const TRun& r) { return r.c.HciPending; }},
    {"m15", [](const TRun& r) { return r.c.M15State == 1; }},
    {"tool1000", [](const TRun& r) { return r.c.ToolNumber <= kLastSpindleTool; }},
    {"tool1", [](const TRun& r) { return r.c.ActiveToolNumber == 1; }},
    {"tcw2", [](const TRun& r) { return RunControllerOptions(r.c).ToolChangeWord == kChoiceNoWord; }},
    {"tcw4", [](const TRun& r) { return RunControllerOptions(r.c).ToolChangeWord == kChoiceM00; }},
    {"aux1", [](const TRun& r) { return r.c.Settings.AuxDeviceChoice == 1; }},
    {"aux2", [](const TRun& r) { return r.c.Settings.AuxDeviceChoice == 2; }},
    {"ra1", [](const TRun& r) { return r.c.ReplacedAxis == 1; }},
    {"ra2", [](const TRun& r) { return r.c.ReplacedAxis == 2; }},
    {"away2", [](const TRun& r) { return AwayFromSafe(r.c, kIselSafeTolerance); }},
    {"away3", [](const TRun& r) { return AwayFromSafe(r.c, kEckelmannSafeTolerance); }},
    // the program's header, start block and end
    {"start", [](const TRun& r) { return StartPositionSet(r.c); }},
    {"title", [](const TRun& r) { return RunControllerOptions(r.c).HeaderTitleChoice == 1; }},
    {"aux3", [](const TRun& r) { return r.c.Settings.AuxDeviceChoice == 3; }},
    {"m15any", [](const TRun& r) { return r.c.M15State != 0; }},
    {"rl1", [](const TRun& r) { return r.c.RotaryAxisLetter == 1; }},
    {"rl2", [](const TRun& r) { return r.c.RotaryAxisLetter == 2; }},
    {"rl3", [](const TRun& r) { return r.c.RotaryAxisLetter == 3; }},
    {"cobalm", [](const TRun& r) { return r.c.CobalmOption; }},
    {"nmo0", [](const TRun& r) { return r.c.Settings.NcMindOption == 0; }},
    {"b0", [](const TRun& r) { return r.c.LastRotaryOutput.y != 0.0f; }},
    {"endset", [](const TRun& r) { return EndPositionSet(r.c); }},
    {"savedrot", [](const TRun& r) { return r.c.RotaryOutputAtEnd; }},
    {"pe2", [](const TRun& r) { return r.c.Settings.ProgramEndForm == 2; }},
    {"lastcall", [](const TRun& r) { return r.c.LastToolCall != 0; }},
    {"m12", [](const TRun& r) { return r.c.M12Written; }},
};

// The pieces of a line, by name: words appended to the line, whole lines
// of their own writer, or changes of the run state that write nothing.
struct TPiece {
  std::string_view name;
  void (*apply)(TRun& run, TNcText& line);
};

void AppendBlockLabel(TRun& r, TNcText& line) {
  if (r.c.Settings.BlockNumberMode != 0) return;
  line += 'N';
  AppendDecimal(line, ShortToolNumber(r.c));
  line += ' ';
}

void AppendStartDepth(TRun& r, TNcText& line) {
  r.c.CurrentPosition.z = RoundToControllerResolution(r.c, r.c.CurrentPosition.z);
  line += Number(r.c, -r.c.CurrentPosition.z);
}

void StartKoernerFeed(TRun& r, TNcText&) {
  r.c.LastOutputPosition.x = r.c.CurrentPosition.x;
  r.c.LastOutputPosition.y = r.c.CurrentPosition.y;
  r.c.LastFeedWritten = kKoernerStartFeed;
}

constexpr TPiece kPieces[] = {
    // words
    {"safe", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.SafeZ); }},
    {"-safe", [](TRun& r, TNcText& l) { l += Number(r.c, -r.c.Settings.SafeZ); }},
    {"T", [](TRun& r, TNcText& l) { l += NcToolCallWord(r.c); }},
    {"M6", [](TRun& r, TNcText& l) { l += ToolChangeMWord(r.c); }},
    {"S", [](TRun& r, TNcText& l) { l += NcSpindleWord(r.c); }},
    {"C", [](TRun& r, TNcText& l) { l += NcCoolantWord(r.c); }},
    {"F", [](TRun& r, TNcText& l) { l += NcFeedWord(r.c); }},
    {"n", [](TRun& r, TNcText& l) { AppendDecimal(l, ShortToolNumber(r.c)); }},
    {"n2", [](TRun& r, TNcText& l) { AppendZeroPadded(l, ShortToolNumber(r.c), 2); }},
    {"axes", [](TRun& r, TNcText& l) { l += r.axes; }},
    {"axesY", [](TRun& r, TNcText& l) { l += AxesWithStartY(r); }},
    {"XY", [](TRun& r, TNcText& l) { l += StartXyWords(r.c); }},
    {"XYraw", [](TRun& r, TNcText& l) { l += NcXWord(r.c, r.c.CurrentPosition.x) + NcYWord(r.c, r.c.CurrentPosition.y); }},
    {"cx", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.CurrentPosition.x); }},
    {"cy", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.CurrentPosition.y); }},
    {"tz", AppendStartDepth},
    {"cz", [](TRun& r, TNcText& l) { l += Number(r.c, -r.c.CurrentPosition.z); }},
    {"sx", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.StartX); }},
    {"sy", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.StartY); }},
    {"ex", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.EndX); }},
    {"ey", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.EndY); }},
    {"N", AppendBlockLabel},
    {"D", [](TRun& r, TNcText& l) { l += DRegisterWord(r.c.ActiveToolNumber); }},
    {"next", [](TRun& r, TNcText& l) { l += NextToolWord(r.c); }},
    {"name", [](TRun& r, TNcText& l) { l += TrimmedToolName(r.c); }},
    {"coolM", [](TRun& r, TNcText& l) { l += CoolantMWords(r.c, false); }},
    {"wof", [](TRun& r, TNcText& l) { l += WorkOffsetLine(r.c); }},
    {"rdabs", [](TRun& r, TNcText& l) { l += Number(r.c, std::fabs(r.c.Settings.RotaryDiameter)); }},
    {"rd3", [](TRun& r, TNcText& l) { AppendFixedDecimals(r.c, l, r.c.Settings.RotaryDiameter, 3); }},
    {"rdh3", [](TRun& r, TNcText& l) { AppendFixedDecimals(r.c, l, r.c.Settings.RotaryDiameter / 2.0f, 3); }},
    {"rdhalf", [](TRun& r, TNcText& l) { l += Number(r.c, std::fabs(r.c.Settings.RotaryDiameter) / 2.0f); }},
    {"safeRd", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.Settings.SafeZ + r.c.Settings.RotaryDiameter); }},
    {"tnote", [](TRun& r, TNcText& l) { AppendCommentText(l, ToolChangeNote(r.c)); }},
    {"lb", [](TRun&, TNcText& l) { l += '{'; }},
    {"rb", [](TRun&, TNcText& l) { l += '}'; }},
    // whole lines
    {"XYline", [](TRun& r, TNcText&) { WriteRapidXYLine(r.c, r.c.CurrentPosition); }},
    {"HXYline", [](TRun& r, TNcText&) { WriteHeidenhainRapidXYLine(r.c, r.c.CurrentPosition); }},
    {"dwell", [](TRun& r, TNcText&) { WriteDwell(r.c); }},
    {"cycle", [](TRun& r, TNcText&) { WriteCycleCall(r.c); }},
    {"spdwell", [](TRun& r, TNcText&) { WriteSpindleDwell(r.c); }},
    {"g115", [](TRun& r, TNcText&) { WriteG115Line(r.c); }},
    {"panel", [](TRun& r, TNcText&) { WritePanelCondition(r.c); }},
    {"toolvars", [](TRun& r, TNcText&) { WriteToolVariables(r.c); }},
    {"cooloff", [](TRun& r, TNcText&) { WriteCoolantOff(r.c); }},
    {"coolon", [](TRun& r, TNcText&) { WriteCoolantOn(r.c); }},
    // state
    {"P", [](TRun& r, TNcText&) { r.c.CoolantPending = true; }},
    {"P0", [](TRun& r, TNcText&) { r.c.CoolantPending = false; }},
    {"F0", [](TRun& r, TNcText&) { r.c.LastFeedWritten = 0.0f; }},
    {"F085", StartKoernerFeed},
    {"adopt", [](TRun& r, TNcText&) { AdoptTool(r.c), AdoptSpindle(r.c); }},
    {"adoptT", [](TRun& r, TNcText&) { AdoptTool(r.c); }},
    {"adoptS", [](TRun& r, TNcText&) { AdoptSpindle(r.c); }},
    {"noadopt", [](TRun&, TNcText&) {}},
    {"hold", [](TRun& r, TNcText&) { r.c.LastOutputPosition = r.c.CurrentPosition; }},
    {"XY0", [](TRun& r, TNcText&) { r.c.LastOutputPosition.x = r.c.LastOutputPosition.y = 0.0f; }},
    {"atS", HoldStartXy},
    {"atB0", [](TRun& r, TNcText&) { r.c.LastRotaryOutput.y = 0.0f; }},
    {"atC0", [](TRun& r, TNcText&) { r.c.LastRotaryOutput.z = 0.0f; }},
    {"rapidBack", WriteRapidAfterChange},
    {"comp1", [](TRun& r, TNcText&) { r.c.CompensationActive = true; }},
    {"comp0", [](TRun& r, TNcText&) { r.c.CompensationActive = false; }},
    {"zsafe", [](TRun& r, TNcText&) { r.c.LastOutputPosition.z = -r.c.Settings.SafeZ; }},
    {"first0", [](TRun& r, TNcText&) { r.c.FirstRapidPending = false; }},
    {"firsttc0", [](TRun& r, TNcText&) { r.c.FirstToolChangePending = false; }},
    {"hci0", [](TRun& r, TNcText&) { r.c.HciPending = false; }},
    {"m15z", [](TRun& r, TNcText&) { r.c.M15State = 0; }},
    // the program's header, start block and end (nc_program_frames.hpp)
    {"take", [](TRun& r, TNcText&) { TakeFirstTool(r.c); }},
    {"takeT", [](TRun& r, TNcText&) { r.c.ActiveToolNumber = r.c.FirstToolNumber; }},
    {"takeN", [](TRun& r, TNcText&) { r.c.ToolNumber = r.c.FirstToolNumber, r.c.ActiveSpindleSpeed = r.c.FirstToolSpindleSpeed; }},
    {"A0", [](TRun& r, TNcText&) { r.c.ActiveToolNumber = 0; }},
    {"ti0", [](TRun& r, TNcText&) { r.c.ToolIndex = 0; }},
    {"Y0", [](TRun& r, TNcText&) { r.c.LastOutputPosition.y = 0.0f; }},
    {"fx0", [](TRun& r, TNcText&) { HoldFirstContourStart(r.c), r.c.LastOutputPosition.y = 0.0f; }},
    {"zdone", [](TRun& r, TNcText&) { r.c.SafeHeightWritten = true; }},
    {"lf085", [](TRun& r, TNcText&) { r.c.LastFeedWritten = kKoernerStartFeed; }},
    {"lc0", [](TRun& r, TNcText&) { r.c.LastToolCall = 0; }},
    {"m120", [](TRun& r, TNcText&) { r.c.M12Written = false; }},
    {"bn9001", [](TRun& r, TNcText&) { r.c.NextBlockNumber = 9001; }},
    {"bn1", [](TRun& r, TNcText&) { r.c.NextBlockNumber = 1; }},
    {"0", [](TRun& r, TNcText& l) { l += Number(r.c, 0.0f); }},
    {"bx0", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.min.x); }},
    {"by0", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.min.y); }},
    {"bz0", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.min.z); }},
    {"bz0m5", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.min.z - 5.0f); }},
    {"bx1", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.max.x); }},
    {"by1", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.max.y); }},
    {"bz1", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.max.z); }},
    {"bdz", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.PathBox.max.z - r.c.PathBox.min.z); }},
    {"top", [](TRun& r, TNcText& l) { l += Number(r.c, BlankTop(r.c)); }},
    {"wx0", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().min.x); }},
    {"wy0", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().min.y); }},
    {"wx1", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().max.x); }},
    {"wy1", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().max.y); }},
    {"wdx", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().max.x - WorkArea().min.x); }},
    {"wdy", [](TRun& r, TNcText& l) { l += Number(r.c, WorkArea().max.y - WorkArea().min.y); }},
    {"retract", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.FirstToolRetract); }},
    {"zret", [](TRun& r, TNcText&) { r.c.LastOutputPosition.z = -r.c.FirstToolRetract; }},
    {"extra", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.ToolExtraValue); }},
    {"fx", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.FirstContourStart.x); }},
    {"fy", [](TRun& r, TNcText& l) { l += Number(r.c, r.c.FirstContourStart.y); }},
    {"fset", [](TRun& r, TNcText&) { HoldFirstContourStart(r.c); }},
    {"px", [](TRun& r, TNcText& l) { l += Number(r.c, FirstXyPoint(r.c).x); }},
    {"py", [](TRun& r, TNcText& l) { l += Number(r.c, FirstXyPoint(r.c).y); }},
    {"-px", [](TRun& r, TNcText& l) { l += Number(r.c, -FirstXyPoint(r.c).x); }},
    {"-py", [](TRun& r, TNcText& l) { l += Number(r.c, -FirstXyPoint(r.c).y); }},
    {"pset", [](TRun& r, TNcText&) { if (!StartPositionSet(r.c)) HoldFirstContourStart(r.c); }},
    {"sset", [](TRun& r, TNcText&) { r.c.LastOutputPosition.x = r.c.Settings.StartX, r.c.LastOutputPosition.y = r.c.Settings.StartY; }},
    {"rnd", [](TRun& r, TNcText&) { RoundLastXy(r.c); }},
    {"csy", [](TRun& r, TNcText& l) { l += Number(r.c, -r.c.RotaryFactor * r.c.Settings.StartY); }},
    {"f3rd", [](TRun& r, TNcText& l) { l += ShortNumberText(r.c.Settings.RotaryDiameter); }},
    {"f3rdh", [](TRun& r, TNcText& l) { l += ShortNumberText(r.c.Settings.RotaryDiameter / 2.0f); }},
    {"fastvel", [](TRun& r, TNcText& l) { AppendRoundedInteger(r.c, l, float(double(r.c.Settings.RapidSpeed) * 1.0e6 / 60.0)); }},
    {"mind3", [](TRun& r, TNcText& l) { AppendZeroPadded(l, r.c.Settings.NcMindNumber, 3); }},
    {"pname", [](TRun& r, TNcText& l) { l += ProgramNameText(r.c, TProgramNameForm::Plain); }},
    {"pgm", [](TRun& r, TNcText& l) { l += ProgramNameText(r.c, TProgramNameForm::NoBlanks); }},
    {"mpf", [](TRun& r, TNcText& l) { l += ProgramNameText(r.c, TProgramNameForm::Identifier); }},
    {"qname", [](TRun& r, TNcText& l) { l += ProgramNameText(r.c, TProgramNameForm::NoQuotes); }},
    {"cname", [](TRun& r, TNcText& l) { l += ProgramNameText(r.c, TProgramNameForm::InComment); }},
    {"date", [](TRun&, TNcText& l) { l += std::string_view(NcDateText()); }},
    {"eol", [](TRun& r, TNcText& l) { l += NcLineEnd(r.c); }},
    {"crlf", [](TRun&, TNcText& l) { l += "\r\n"; }},
    {"endwords", [](TRun& r, TNcText& l) { l += std::string_view(r.c.Settings.EndWords.Get()); }},
    {"firstxy", [](TRun& r, TNcText&) { WriteFirstXyMove(r.c, "G0 X", " Y"); }},
    {"safefirst", [](TRun& r, TNcText&) { if (!r.c.SafeHeightWritten) WriteSafeHeight(r.c); }},
    {"p2011", [](TRun& r, TNcText&) { WriteP2011Line(r.c); }},
    {"titleline", [](TRun& r, TNcText&) { WriteHeaderTitleLine(r.c); }},
    {"exportline", [](TRun& r, TNcText&) { WriteHeaderExportLine(r.c); }},
    {"rotline", [](TRun& r, TNcText&) { WriteHeaderRotaryLines(r.c); }},
    {"toollist", [](TRun& r, TNcText&) { WriteHeaderToolList(r.c); }},
    {"hlines", [](TRun& r, TNcText&) { WriteNcHeaderLines(r.c); }},
    {"siemens", [](TRun& r, TNcText&) { WriteSiemensProgramHeader(r.c); }},
    {"kopf", [](TRun& r, TNcText&) { IncludeTextFile(r.c, "ErgaenzKopf.PGM"); }},
    {"ende", [](TRun& r, TNcText&) { IncludeTextFile(r.c, "ErgaenzEnde.PGM"); }},
    {"endmove", [](TRun& r, TNcText&) { WriteEndPositionMove(r.c); }},
};

// Names are found through a hash table made when the program is built:
// some dialects run a sequence at every rapid (the robot's "PTP" line), and
// comparing a name with every name of the table would cost more than the
// line. A slot holds the entry's index + 1, 0 when empty; a table has at
// least twice the slots of its entries.
constexpr size_t NameSlot(std::string_view name, size_t slots) {
  uint32_t h = 2166136261u;
  for (const char ch : name) h = (h ^ uint8_t(ch)) * 16777619u;
  return h % slots;
}

template <size_t S, class T, size_t N>
constexpr std::array<uint8_t, S> NameTable(const T (&table)[N]) {
  static_assert(N < 255 && 2 * N <= S);
  std::array<uint8_t, S> slots{};
  for (size_t k = 0; k < N; ++k) {
    size_t i = NameSlot(table[k].name, S);
    while (slots[i] != 0) i = (i + 1) % S;
    slots[i] = uint8_t(k + 1);
  }
  return slots;
}

template <class T, size_t N>
constexpr bool NamesUnique(const T (&table)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (table[i].name == table[j].name) return false;
  return true;
}

// Names are a few characters: compared in place, not by a call.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

template <class T, size_t N, size_t S>
const T* FindByName(const T (&table)[N], const std::array<uint8_t, S>& slots, std::string_view name) {
  for (size_t i = NameSlot(name, S);; i = (i + 1) % S) {
    const uint8_t k = slots[i];
    if (k == 0) return nullptr;
    if (SameName(table[k - 1].name, name)) return &table[k - 1];
  }
}

constexpr std::array kConditionSlots = NameTable<128>(kConditions);
constexpr std::array kPieceSlots = NameTable<512>(kPieces);
static_assert(NamesUnique(kConditions) && NamesUnique(kPieces), "a name stands for one condition and one piece");

const TCondition* FindCondition(std::string_view name) { return FindByName(kConditions, kConditionSlots, name); }

const TPiece* FindPiece(std::string_view name) { return FindByName(kPieces, kPieceSlots, name); }

// How a composed line goes out: "{text}", "{raw}", "{upper}" or "{rapid}"
// in front of the line (after its conditions); a block when none.
enum class TLineWriter : uint8_t { Block, Text, Raw, Upper, Rapid };

TLineWriter TakeLineWriter(std::string_view& text) {
  constexpr std::pair<std::string_view, TLineWriter> kWriters[] = {{"{text}", TLineWriter::Text},
                                                                   {"{raw}", TLineWriter::Raw},
                                                                   {"{upper}", TLineWriter::Upper},
                                                                   {"{rapid}", TLineWriter::Rapid}};
  for (const auto& [prefix, writer] : kWriters) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    text.remove_prefix(prefix.size());
    return writer;
  }
  return TLineWriter::Block;
}

void WriteComposedLine(TSequenceRun& run, TLineWriter writer, const TNcText& line) {
  switch (writer) {
    case TLineWriter::Block: WriteNcLine(run.c, line); break;
    case TLineWriter::Text: WriteNcTextLine(run.c, line.View()); break;
    case TLineWriter::Raw: WriteNcText(run.c, line.View()); break;
    case TLineWriter::Upper: WriteNcLineUpper(run.c, line.View()); break;
    case TLineWriter::Rapid: WriteNcRapidMove(run.c, TNcText(run.axes).Append(line.View())); break;
  }
}

// ---- Templates taken apart once ----
// Some dialects run a template at every rapid (the robot's "PTP" line): a
// template is read into its lines, conditions and pieces the first time it
// runs, and kept by its text.

struct TLineCondition {
  const TCondition* condition;  // null: a name no condition has, which never holds
  bool negated;
};

// The end a raw line writes after its text: "{eol}", the dialect's line
// end, or "{crlf}".
enum class TRawEnd : uint8_t { None, LineEnd, CrLf };

struct TLinePart {
  std::string_view text;          // written as it stands when piece is null
  const TPiece* piece = nullptr;
};

struct TTemplateLine {
  bool otherwise = false;  // "{:}": written when the last conditional line was not
  std::vector<TLineCondition> conditions;
  TLineWriter writer = TLineWriter::Block;
  TRawEnd rawEnd = TRawEnd::None;
  std::vector<TLinePart> parts;
};

struct TTemplate {
  bool adopts = false;  // a piece "{adopt..." or "{noadopt}" decides about the tool
  std::vector<TTemplateLine> lines;
};

void ReadConditions(std::string_view& text, TTemplateLine& line) {
  if (text.substr(0, 3) == "{:}") {
    text.remove_prefix(3);
    line.otherwise = true;
    return;
  }
  while (text.substr(0, 2) == "{?") {
    const size_t close = text.find('}');
    if (close == std::string_view::npos) break;
    std::string_view name = text.substr(2, close - 2);
    const bool negated = !name.empty() && name[0] == '!';
    if (negated) name.remove_prefix(1);
    line.conditions.push_back({FindCondition(name), negated});
    text.remove_prefix(close + 1);
  }
}

// A raw line's end is written after its text, which a long program name
// may have cut at 255 characters: the line keeps its end.
void ReadRawEnd(std::string_view& text, TTemplateLine& line) {
  for (const std::string_view end : {std::string_view("{eol}"), std::string_view("{crlf}")}) {
    if (text.size() < end.size() || text.substr(text.size() - end.size()) != end) continue;
    text.remove_suffix(end.size());
    line.rawEnd = end == "{eol}" ? TRawEnd::LineEnd : TRawEnd::CrLf;
  }
}

TTemplateLine ReadTemplateLine(std::string_view text) {
  TTemplateLine line;
  ReadConditions(text, line);
  line.writer = TakeLineWriter(text);
  if (line.writer == TLineWriter::Raw) ReadRawEnd(text, line);
  while (!text.empty()) {
    const size_t open = text.find('{');
    if (open != 0) line.parts.push_back({text.substr(0, open)});
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) {
      line.parts.push_back({text.substr(open)});
      break;
    }
    const TPiece* piece = FindPiece(text.substr(open + 1, close - open - 1));
    if (piece != nullptr) line.parts.push_back({{}, piece});
    else line.parts.push_back({text.substr(open, close + 1 - open)});  // not a piece: the text as it stands
    text.remove_prefix(close + 1);
  }
  return line;
}

bool AdoptsInSequence(std::string_view sequence) {
  return sequence.find("{adopt") != std::string_view::npos || sequence.find("{noadopt}") != std::string_view::npos;
}

// The template of a sequence; the views of its parts point into the kept
// text, which a node of the map never moves.
const TTemplate& TemplateOf(std::string_view sequence) {
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static std::unordered_map<std::string, TTemplate, THash, std::equal_to<>> templates;
  auto it = templates.find(sequence);
  if (it != templates.end()) return it->second;
  it = templates.emplace(std::string(sequence), TTemplate{}).first;
  std::string_view text = it->first;
  TTemplate& t = it->second;
  t.adopts = AdoptsInSequence(text);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    t.lines.push_back(ReadTemplateLine(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return t;
}

// Whether the line is written; its conditions are asked in order, none
// after the first that fails.
bool LineHolds(TSequenceRun& run, const TTemplateLine& line) {
  if (line.otherwise) {
    const bool held = !run.lastConditionHeld;
    run.lastConditionHeld = true;
    return held;
  }
  bool held = true;
  for (const TLineCondition& k : line.conditions)
    held = held && ((k.condition != nullptr && k.condition->holds(run)) != k.negated);
  if (!line.conditions.empty()) run.lastConditionHeld = held;
  return held;
}

void RunTemplateLine(TSequenceRun& run, const TTemplateLine& line) {
  if (!LineHolds(run, line)) return;
  TNcText text;
  for (const TLinePart& part : line.parts) {
    if (part.piece != nullptr) part.piece->apply(run, text);
    else text += part.text;
  }
  WriteComposedLine(run, line.writer, text);
  if (line.rawEnd == TRawEnd::LineEnd) WriteNcText(run.c, NcLineEnd(run.c));
  if (line.rawEnd == TRawEnd::CrLf) WriteNcText(run.c, "\r\n");
}

void RunTemplate(TPostProcessorContext& c, const TTemplate& t, const TNcText& axes) {
  TSequenceRun run{c, axes};
  for (const TTemplateLine& line : t.lines) RunTemplateLine(run, line);
}

}  // namespace

void RunToolChangeTemplate(TPostProcessorContext& c, std::string_view sequence, const TNcText& axes) {
  const TTemplate& t = TemplateOf(sequence);
  if (!t.adopts) AdoptTool(c), AdoptSpindle(c);
  RunTemplate(c, t, axes);
}

void RunNcLineTemplate(TPostProcessorContext& c, std::string_view sequence, const TNcText& axes) {
  RunTemplate(c, TemplateOf(sequence), axes);
}

std::string_view UnknownToolChangePiece(std::string_view sequence) {
  for (size_t open = sequence.find('{'); open != std::string_view::npos; open = sequence.find('{', open + 1)) {
    const size_t close = sequence.find('}', open);
    if (close == std::string_view::npos) return sequence.substr(open);
    std::string_view name = sequence.substr(open + 1, close - open - 1);
    if (name == ":" || name == "text" || name == "raw" || name == "upper" || name == "rapid") continue;
    if (name.substr(0, 1) == "?") {
      name.remove_prefix(name.substr(0, 2) == "?!" ? 2 : 1);
      if (FindCondition(name) == nullptr) return name;
    } else if (FindPiece(name) == nullptr) {
      return name;
    }
  }
  return {};
}

void WriteToolChangeSequence(TPostProcessorContext& c, const TNcText& axes) {
  RunToolChangeTemplate(c, c.Dialect->toolChangeSequence, axes);
}

namespace {

struct TSequenceRow {
  std::initializer_list<int> controllers;
  std::string_view sequence;
};

// Where a sequence of the word-address dialects wrote no move to the next
// contour, it ends in the dialect's plain rapid of the axis words: without
// it the next plunge and cut would start where the last tool stopped.
// A spindle or coolant stop comes after the retract, in a block of its own:
// in the retract's block it acts before the move, with the tool in the cut.
const TSequenceRow kSequences[] = {
    {{1}, "G00 Z{safe}\n{T} G17{S}{M6}\nG00 G40 G90{axesY}\n{P}{F0}"},
    {{2, 78}, "G0 Z{safe}\n{T}\n{S}\n{?rot}G0 X{cx} Y{sy}\n{?rot}G0{XYraw}\n{:}G0 X{cx} Y{cy}\n{F085}G1{axes}{F}\n{P}"},
    {{3, 13}, "G0 Z{safe}\n{T} {S}\nG0{axes}\n{P}"},
    {{4}, "R Z10.\nM05\nG49 R\n{T} M06\nG48 R\nM03{S} R{axes}\n{P}"},
    {{5}, "{?comp}G40{comp0}\nG0 Z{safe}\n{T}{M6}\n{S} M3\n{dwell}\nG0{axes}\n{P}"},
    {{6}, "G0 Z{safe}\n{T}{S}{M6}\nG0{axes} M3\n{P}"},
    {{7}, "G0 Z{safe}\n{T}{M6}\n{cycle}\n{S} M3\n{?rot}G0 Y{sy}\nG0{XY}\nG0{axes}\n{P}"},
    {{8}, "G0 Z{safe}\n{T}{S} M3\nG0{axes}\n{P}"},
    {{9}, "{?away2}FASTABS Z{safe}{zsafe}\n{T}\n{S}\nFASTABS{XY}{hold}\nFASTABS Z{cz}\n{P}{F0}"},
    {{10}, "G0 Z{safe}\n{?first}{first0}\n{:}{M6}\n{T}{S} M3\nG0{axes}\n{P}"},
    {{11}, "G0 Y{safe}\n{T} {S}{M6}\nM3\nG0{axes}\n{P}"},
    {{12}, "{?comp}G0 G40 Z{safe}{comp0}\n{:}G0 Z{safe}\n{?cool}M37\nM5 S0\nh0\nG79 Z0\n{T}{M6}\nh{n}\nM3 {S}\n{P}{C}\n"
           "G0{axes}"},
    {{14}, "G0 Z{safe}\n{T} L31\nM3 {S}\nG0{axes}\n{P}"},
    {{16, 17}, "G0 Z{safe}\n{T}\n{S}\nG0{axes}\n{P}{C}"},
    {{18}, "G0 Z{safe}\n{T}\n{M6}\nG43\nG0{axes}\n{S} M3\n{P}"},
    {{19}, "G0 Z{safe}\n{M6} {T}\nM101 {T}{comp1}\nG56\n{S}\nG0{axes}\n{P}"},
    {{20}, "G0 Z{safe}\nM05\nM09\n{N}{T}{M6}\n{S} M03\n{spdwell}\n{?rotused}G0 X0 Y0\n{g115}\n{XYline}\nG0{axes}\n{P}{C}\n"
           "{F0}"},
    {{21}, "G0 Z{safe}\n{T}{M6}\n{P}{C}\n{S} M3\nG0{axes}"},
    {{22}, "L Z{safe} R FMAX M\n{T} {S}\nL R F{M6}\nL{axesY} R FMAX M\n{P}{F0}"},
    // The controls without a tool call stop the program at the safe height
    // with a comment naming the tool to put in: the next tool's work is never
    // cut with the last one.
    {{23}, "G0 Z{safe}\n({tnote})\nM0\nG0{axes}"},
    {{24}, "G0 Z{safe}\nM5\n{?cool}M9\nG49{M6} {T}\nG43 H{n} Z{safe}\n{P}\n{?cool}{C}\n{S} M3\nG0{XY} Z{tz}{hold}"},
    {{25}, "{adoptS}\n{?tool1000}{adoptT}G00 Z{-safe}\n{?tool1000}{?tcw2}G00 C{name}\n{?tool1000}{?!tcw2}{T}\n"
           "{?tool1000}G97 {S}\n{?tool1000}{P}{C}\nG0{axes}"},
    {{26}, "G0 Z{safe} G49\nM9\n{T}{M6}\nG43H{n}\n{S} M3\n{P}G0{axes} {C}\n{F0}"},
    {{27}, "G0 Z{safe}\nM5\n{?cool}M9\n{?tcw4}{M6}\n{?tcw4}{T}\n{:}{M6} {T}\nG43 H{n} Z{safe}\n{P}\n{?cool}{C}\n{S} M3\n"
           "G0{XY} Z{tz}{hold}"},
    {{28, 89}, "G0 Z{safe}\n{T} {S}{M6}\nM3\nG0 G90{axesY}\n{P}"},
    {{29, 30}, "{adoptT}\nG00 Z{safe}\n({tnote})\nM00\nG00{axes}"},
    {{31}, "{adoptT}\n{?hci}HCI{hci0}\nMOV{axes}"},
    {{32}, "{?mazak}G0 X{safe}\n{:}G0 Z{safe}\nM212\n{?mazak}G50 W0. H0. U0.\n{?mazak}G0 C0.\n{?!mazak}G13.1\nG28 U0.\n"
           "G28 W0.\n{T} {S} M203\n{?mazak}G50 W0. H0. U-{rdabs}\n{?mazak}G0 C0.\n{?mazak}G0 X{safe}\n{?!mazak}G0 Z{safe}\n"
           "{?!mazak}G50 H0.\n{?!mazak}G0 C0.\n{?!mazak}G12.1\n{?!mazak}M211\nG0{axes}\n{P}"},
    {{33}, "G00 Z{safe}\n{T}{M6}\n{P}{C}\n{S} M3\nG00{axes}"},
    {{34}, "G00 Z{safe}\n{T}{M6}\n{P}{C}\n{S} M3\nG0{axes}"},
    // The 8M subprogram writes no tool, speed or feed words: its change says
    // which tool to put in.
    {{35}, "G0 Z{safe}\n({tnote})\n{T}{M6}\n{P}{C}\n{S}\nG0{axes}"},
    // Siemens 840D as its start block calls the first tool.
    {{36}, "G00 Z{safe}\n{T}{M6}\n{S} M3\nG00{axes}\n{P}"},
    {{37}, "G0 Z{safe}\nM5\n{T}{M6}\n{S} M3\nG0{axes}\n{P}"},
    // The wire machine cuts its wire at a change and waits, naming what the
    // next contours need.
    {{38}, "{noadopt}M21M24\n{adoptT}({tnote})\nM0\nG0{axes}"},
    {{39}, "{?away3}G0 Z{safe}\nM05\nM09\n{N}{T}{M6}\nM114\n{S} M03\n{spdwell}\nG0 X{sx} Y{sy} C0{atS}{atC0}\n"
           "G0 Z{safe} B0{zsafe}{atB0}\n{rapidBack}\n{P}{C}\n{F0}"},
    {{40}, "G0 Z{safe}\n{?cool}M9\nXcall $kontroll\nEndIf\n{panel}\n{T}{M6}\n{S} M3\n{toolvars}\n"
           "IF (( $Dia_Diff_d1 != 0 ) or ($rad_Diff_l1 != 0 ))\n  Xcall $laenge\nENDIF\nSH\nG0{XY}\nG0{axes}\n{P}"},
    {{41, 110}, "G0 Z{safe}\n{T} {S}{M6}\nG0{axes} M3\n{P}"},
    {{42}, "G00 G91 G30Z0\n{?cool}M09\nG30X0Y0\nG00 Z{safe} M05\nM01\n{T}{M6}\nG90 G54\n"
           "G00{XY} Z{tz} {S} M03{hold}\nG43 H{n2} Z{safe}\n{P}\n{?cool}{C}"},
    {{43}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\nM3 {S}\nH{n} Z{safe}\nE1 G0{XY} Z{tz}\n{P}\n{?cool}{C}\n{hold}"},
    {{44}, "{?axes}{noadopt}PTP {lb}{axes}{rb}"},
    {{45}, "G00 Z{-safe}\nG00 {T}\n{S}\nG00{axes}"},
    {{46}, "G0 Z{safe}\n{T} {S} M3\nG0{axes}\n{P}"},
    {{47}, "L Z{safe} R FMAX M\nTOOL DEF {n} L0 R0\n{T} {S}\nL R F{M6}\nL{axesY} R FMAX M03\n{P}{F0}"},
    {{48}, "G0 Z{safe}\nM10 O6.0\nM10 O2.0\nM06 {T}\nM25 {S}\nM10 O6.1\nM10 O2.1\nG0{axes}\n{P}"},
    {{49}, "G0 Z{safe}\n{T}\n{M6}\n{S} M3\nG0{axes}\n{P}"},
    {{50}, "G0 Z{safe}\n{T}\n{M6}\n{S} M3\nG0{XY}\nG0{axes}\n{P}"},
    {{51}, "G00 Z{safe}\nS0\n{T}{M6}\n{P}{C}\n{S} M3\nG00{axes}"},
    {{52}, "G00 Z{safe}\n{T}{M6}\n{P}{C}\n{S} M3\nG00{axes}"},
    {{53, 97}, "G0 Z{safe}\n{T} {S}{M6}\nM3\n{XYline}\nG0{axes}\n{P}"},
    {{54}, "L Z{safe} R FMAX M\n{T} {S}\nL{axesY} R FMAX M03\n{P}{F0}"},
    {{55}, "G0 Z{safe}\nM05\nM09\n{T}{M6}\n{S} M03\n{?rotused}G0 X0 Y0\n{?!nmf}{g115}\n{XYline}\nG0{axes}\n{P}{C}\n{F0}"},
    {{56}, "G0 Z{safe}\nM9\n{T}{M6}\n{S} M3\nG0{axes}\n{P}{C}\n{F0}"},
    {{57}, "G0 Z{safe}\n{coolM}\n{T}{M6}\n{S} M3\nG0{axes}\n{P}{C}\n{F0}"},
    {{58, 100}, "G0 Z{safe}\n{T} {S}{M6}\nG0{axes} M3\n{P}{C}"},
    {{59}, "G0 Z{safe}\nG115\nM05\nM09\nM11\n{T}{M6}\nG0{S} M3\n{spdwell}\n{?rotused}G0 X0 Y0{XY0}\n{g115}\n{XYline}\n"
           "G0{axes}\n{P}{C}\nM10\n{F0}"},
    {{60}, "G0 Z{safe}\nM5\n({tnote})\nM0\n{S}{M6} M3\nG0 G90{axesY}\n{P}{C}"},
    {{61}, "G0 Z{safe}\nM9\nG00 G28 G91 Z0\n{M6}\nG40 G49 G80 G90\n{S} M3\n{P}{C}\nG00 G58 G43{axes} H{n} {next} {C}\n{F0}"},
    {{62}, "G0 G53 Z0\n{?cool}M9\nG0 X0 Y0{XY0}\nM5\n{T}\n{M6}\n{S} M3\nG0{axes}\n{F0}{P}{C}"},
    {{63}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{S} M3\n{XYline}\nG0{axes}\n{F0}{P}{C}\nM62"},
    {{64}, "G0 Z{safe}\n{?cool}M9\n{T} D1\nL06\n{S} M3\n{XYline}\nG0{axes}\n{F0}{P}{C}"},
    {{65}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{S} M3\nG0 X0 Y0\nG43 Z3 H{n}\n{P}{C}\n{XYline}\nG0{axes}\n{F0}"},
    {{66}, "G0 Z{safe}\n{T}{M6}\nG0{S} M3\n{spdwell}\n{?rotused}G0 X0 Y0{XY0}\n{XYline}\nG0{axes}\n{P}{C}\n{F0}"},
    {{67}, "G0 Z{safe}\nM5\n{T}{M6}\n{S} M3\n{XYline}\nG0{axes}\n{F0}{P}{C}"},
    {{68}, "L Z{safe} FMAX\n{T} {S}\nM3\n{HXYline}\nL{axesY} FMAX\n{P}{C}\n{F0}"},
    {{69}, "L Z{safe} F MAX\nTOOL DEF {n} L0 R0\n{T} {S}\nL{M6}\nL{axesY} F MAX M03\n{P}{C}\n{F0}"},
    {{70, 71}, "L Z{safe} F5000 M9\nTOOL DEF {n} L0 R0\nL{M6}\n{T} {S}\nL{axesY} F5000 M03\n{P}{C}\n{F0}"},
    {{72}, "G00 Z{safe}\nM9\nS0\n{T}\n{M6}\n{P}{C}\n{S} M3\nG00{axes}"},
    {{73}, "L Z{safe} F MAX\n{T} {S}\n{?m6}L{M6}\nL{XY} M13\nL{axesY} F MAX M03\n{P0}{F0}"},
    {{74}, "G0 X{safe}\nDIAMON\nTRANS\nTRAFOOF\nSETMS()\nG54\nG0 G95 X300 D0\nG0 Z150 D0\nG19 {T} D1 M7\nSPOS[1]=0\n"
           "TRACYL({rd3})\nG54\nTRANS X{rdh3}\nDIAMOF\nG0 G40 G90 G94 Z0 Y0 {S} M2=3\n{P}{C}\nG0{axes}"},
    {{75}, "G0 Z{safe}\nTRAFOOF\nTRANS\nDIAMON\nSETMS()\nG54\nG0 G95 X300 D0\nG0 Z150 D0\nG17 {T} D1 M7\nSPOS[1]=0\n"
           "DIAMOF\nTRANSMIT\nG54\nG0 G40 G90 G94 Z5 {S} M2=3\n{P}{C}\nG0{axes}"},
    {{76}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{S}\nG0{axes}\n{P}\n{?cool}{C}"},
    {{77}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{?aux1}G383\n{?aux1}G79\n{?aux1}{wof}\n{?aux2}G188\n{?aux2}G79\n{?aux2}{wof}\n"
           "{S} M3\n{?rot}G0 Y{sy}\nG0{XY}\nG0{axes}\n{P}"},
    {{79}, "G0 Z{safe}\nG67 P3\n{T} {S}\nG68 P3\nG0{axes}\n{P}"},
    {{80}, "G0 Z{safe}\nM21\n{T}\nM11\nG0{axes}\n{P}"},
    {{81}, "{?comp}G40{comp0}\nG00 Z{-safe}\n{?tcw2}G00 C{name}\n{:}{T}\nG97 {S}\n{P}{C}\nG0{axes}"},
    {{82}, "G00 Z{safe}\nM5\n{text}//{tnote}\nM0\n{S} M3\n{P}{C}\nG0{axes}"},
    {{83}, "G0 Z{safe}\n{?cool}M9\nM20\n{T}\n{M6}\nD1\nM46 M21\nM3 {S}\nG0{axes}\n{P}\n{?cool}{C}"},
    {{84}, "G53 Z100.\nM5\n{T}{M6}\n{S} M3\nG90 G0 X{sx} Y{sy} Z{safe}{atS}{zsafe}\nG0{axes}"},
    {{85}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{S} M3\n{XYline}\nG43 Z3 H{n}\n{P}{C}\nG0{axes}\n{F0}"},
    {{86}, "G0 Z{safe}\n{?cool}M9\n{T}{M6}\n{S} M3\n{P}{C}\nG0{axes}\n{F0}"},
    // The D word still names the tool that goes out.
    {{87}, "{adoptS}G00 Z{safe}{D}\n{adoptT}\n{?cool}M9\n{T}{M6}\n{S}\n{P}{C}\nG00{axes}\n{F0}"},
    {{88}, "G0 Z{safe}\nM9\n{T}{M6}\n{S} M3\nM13\n{?rotused}G0 X0 Y0\n{XYline}\nG0{axes}\n{P}{C}\n{F0}"},
    {{90}, "G0 Z{safe}\nM05\nM09\nG91 G28 Z0.\nG49\n{T}{M6}\n{S} M03\nG0 G43 G90 Z{safe} H{n}\nG0{axesY}\n{P}"},
    {{91}, "G0 Z{safe}\nG0 X{ex} Y{ey}\nG115\nM05\nM09\nM11\n{T}{M6}\nG17\nG60 X0\nG40\nG90\nG0{S} M3\n{P}{C}\n{spdwell}\n"
           "G0 X{sx} Y{sy}{atS}\nM10\nG0 Z{safe}\n{?rotused}G0 X0 Y0{XY0}\n{g115}\nG0{axes}\n{F0}"},
    {{92}, "G0 Z{safe}\n{?cool}M22\nM05\nG04 Q9\n{T}{M6}\n{S} M03\nG04 Q8\nG0{axes}\n{P}\n{?cool}{C}"},
    {{93}, "TOOL DEF {n} L0 R0\n{T} {S}\nL M06\n{P}{C}\nL{axes} F MAX\n{F0}"},
    {{98}, "G00 Z{safe}\n{?cool}M9\n{T}{M6}\nG00 Z{safe} {S}\n{P}{C}\nG00{axes}\n{F0}"},
    {{99}, "L Z{safe} FMAX\n{T} {S}\nM3\n{C}\n{?rot}{?ra1}L X0 FMAX\n{?rot}{?ra2}L Y0 FMAX\n{?rot}{?!ra1}{?!ra2}L X0 Y0 FMAX\n"
           "{HXYline}\nL{axes} FMAX\n{P}{F0}"},
    // The ExC66 calls its tool in the start block only: a later change stops
    // at the safe height naming the tool.
    {{101}, "{?m15}M15\n{m15z}G0 Z{safe}\n({tnote})\nM0\nG0{axes}"},
    {{102}, "{?!firsttc}G01 X{safeRd} F12000\n{?!firsttc}M61\n{?!firsttc}M9\n{?!firsttc}G107 C0\n"
            "{?!firsttc}G01 X250 T00 F12000\n{?!firsttc}G01 Z150\n{?!firsttc}M25\n{firsttc0}{T}\nG98\n{S} M23 {C}\nM60\n"
            "G107 C{rdhalf}\nG01{axes} F12000"},
    {{103}, "{?!firsttc}G01 Z{safe} F12000\n{?!firsttc}G113\n{?!firsttc}M61\n{?!firsttc}M9\n"
            "{?!firsttc}G01 X250 T00 F12000\n{?!firsttc}G01 Z150\n{?!firsttc}M25\n{firsttc0}{T}\nG98\n{S} M23 {C}\nM60\n"
            "G112\nG01{axes} F12000"},
    {{104}, "G0 Z{safe}\nM5\n({tnote})\nM0\n{S} M13\nG0{axes}\n{P}"},
    {{105}, "L Z{safe} F MAX\nTOOL DEF {n} L0 R0\n{T} {S}\nL{axesY} F MAX M03\n{P}{C}\n{F0}"},
    {{106}, "{?away2}FASTABS Z{safe}{zsafe}\n{cooloff}\n{T}\n{S}\nFASTABS{XY}{hold}\nFASTABS Z{cz}\n{coolon}\n{P}{F0}"},
    {{107}, "{T} {S}{M6}\nG0{axes} M3\n{P}{C}"},
    {{108}, "{?away3}G0 Z{safe}\nM05\n{?cool}M09\n{T}{M6}\n{?triples}G114 K=P781 B0 L2\n{S} M3\nG0 X{sx} Y{sy}{atS}\n"
            "G0 Z{safe} B0{zsafe}{atB0}\n{rapidBack}\n{P}{C}\n{F0}"},
    {{109}, "{?away3}G0 Z{safe}\nM05\n{?cool}M09\n{T}{M6}\n{S} M3\nG0 X{sx} Y{sy}{atS}\nG0 Z{safe} B0{zsafe}{atB0}\n"
            "{rapidBack}\n{P}{C}\n{F0}"},
    {{111}, "{T}{M6}\n{S} M3\n{P}{C}\nG0{axes}\n{F0}"},
};

}  // namespace

void FillToolChangeProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) profiles[n].WriteToolChange = WriteToolChangeSequence;
  for (const TSequenceRow& row : kSequences)
    for (int n : row.controllers)
      if (n >= 0 && n < count) profiles[n].toolChangeSequence = row.sequence;
}

}  // namespace nc
