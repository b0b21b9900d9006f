#pragma once
// What makes one controller dialect different from another: its profile.
// Where dialects differ by a value (line end, block-number form, output
// resolution, the words of rapid, linear and arc moves, coolant and
// tool-change words) the profile holds the value and the shared writers read
// it; where they differ by the order and shape of whole lines (comment
// header and start block, tool-change sequence, arc centre words, program
// end, number syntax) the profile names the writer. A dialect is added by a
// profile, never by a new switch in the shared writers.
#include <cstdint>
#include <string_view>

#include "core/path_records.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_text.hpp"

namespace nc {

// How the value of a spindle or feed word is written after its prefix.
enum class TWordValue : uint8_t {
  None,    // no word at all
  Number,  // the dialect's number syntax
  Whole,   // the nearest whole number, halves to even
  Fixed,   // the prefix alone is the word
};

// The tool number of a tool call.
enum class TToolDigits : uint8_t {
  None,            // the dialect calls no tools
  Plain,           // decimal digits
  TwoDigits,       // a single digit gets a leading 0
  TwoDigitsTwice,  // the two-digit form twice: tool 5 is 0505
};

// Tool call: prefix + number + suffix, or the dialect's own builder.
struct TToolCallWords {
  std::string_view prefix = "T";
  TToolDigits digits = TToolDigits::Plain;
  std::string_view suffix = "";
  bool setsToolCallFlag = false;  // the next feed word reports the tool call
  bool callsNextTool = false;     // the tool after this one is named ahead
  TNcText (*Build)(TPostProcessorContext& c) = nullptr;
};

// Spindle word of a speed v: prefix + value(v) + suffix, or the dialect's
// own builder (clamps, percentages, variables).
struct TSpindleWords {
  std::string_view prefix = "S";
  TWordValue value = TWordValue::Number;
  std::string_view suffix = "";
  void (*Build)(TPostProcessorContext& c, TNcText& out) = nullptr;
};

// Feed word of F m/min: prefix + value(F x multiplier / divisor).
struct TFeedWords {
  std::string_view prefix = " F";
  TWordValue value = TWordValue::Number;
  double multiplier = 1000.0;  // mm/min
  double divisor = 1.0;
  void (*Build)(TPostProcessorContext& c, TNcText& out) = nullptr;
};

// Coolant words of the settings' switch, or the dialect's own builder
// (choices of the settings, the isel line state).
struct TCoolantWords {
  std::string_view on = "M8";
  std::string_view off = "M9";
  TNcText (*Build)(TPostProcessorContext& c, bool on) = nullptr;
};

// How a block number is framed in front of the block.
enum class TBlockNumberFrame : uint8_t {
  Letter,  // "N" + number + " "
  Bare,    // number + " "
  None,    // nothing; numbers are still consumed
  Colon,   // ":" + number + "0 " (":" + number + " " in steps of ten)
};

// How the number of "every block" numbering is written.
enum class TBlockNumberForm : uint8_t {
  Plain,      // decimal
  SixDigits,  // six digits with leading zeros
  Deckel,     // four digits with leading zeros, also in the other modes
  Skipped,    // no number and none consumed
};

// How a run turns the rotary diameter D into degrees per millimetre.
// The Spinner lathes turn the part in the control's own cylinder form
// (TRACYL, G07.1) or face form (G112): the program's lengths are
// circumference and the machine's rotary words are the dialect's own, so the
// run writes no rotary words in place of an axis.
enum class TRotaryStep : uint8_t {
  Plain,        // 360 / (pi D)
  IselScaled,   // the same times the isel option's scale
  ControlTurns, // no rotary words; the rotary axis stays in use (74)
  CylinderC,    // -360 / (pi D) for the dialect's C words, no rotary words (102)
  FaceC,        // factor 1, no rotary words (103)
};

// Whether the settings' numbering mode holds for a controller.
enum class TBlockNumbering : uint8_t {
  AsSettings,
  Never,   // a robot's program has no block numbers
  Always,  // the control reads numbered blocks only: "none" numbers every block
};

// A number rule that writes the value right-aligned in a field of
// `field` characters with `decimals` decimals, then drops trailing zeros
// of the decimals down to `minDecimals`: the syntax of most controllers.
// A number longer than its field keeps its whole part and as many decimals
// as the field still has room for. `keepPoint` keeps a point with no
// decimals behind it ("12."); `limit`, when not 0, is the most characters
// a number may take, decimals giving way first; the value is written in
// units of `millimetresPerUnit` (25.4 for the inch dialects).
struct TNcNumberRule {
  uint8_t field = 9;
  uint8_t decimals = 3;
  uint8_t minDecimals = 0;
  bool keepPoint = false;
  uint8_t limit = 0;
  double millimetresPerUnit = 1.0;
};

// The word of one axis: its letters (with the blank in front) and the
// factor the value is written with. `timesRotaryFactor`: the value is a
// length around the rotary axis, written in degrees.
struct TNcAxisForm {
  std::string_view letter;
  float factor = 1.0f;
  bool timesRotaryFactor = false;
};

// What the Z word of a move carries.
enum class TNcDepthWord : uint8_t {
  Axis,          // the zAxis form: letter and factor (-1: the depth negated)
  None,          // no word; the depth is still remembered
  FromDiameter,  // the distance from the axis: rotary diameter minus depth
  Spindle,       // the depth as the spindle or laser power (DepthSpindleWord)
};

// Which axes a move writes.
enum class TNcModalAxes : uint8_t {
  Changed,              // only the axes that changed since the last output
  All,                  // all three on every move
  AllUnlessSamePoint,   // all three, nothing when the point did not move
};

// ---- Rapids, tool changes, infeed and retract ----

// Lines a rapid writes in front of its own, or words it adds: the
// dialect's pending switches that a positioning move settles.
enum class TRapidLead : uint8_t {
  None,
  CompensationOff,         // "G40" as a block while compensation is on
  CoolantAndCompensation,  // the pending coolant word, then " G40" in the rapid block
  CuttingOff,              // "HCI" while the cutting mode is on
  SafeAndPosition,         // "G0 Z" safe and both X and Y before the rapid
  NcMindPosition,          // as SafeAndPosition when the NCMind option is 1
  M15,                     // "M15" while the M14 state is 1
  IselCoolantOff,          // the isel coolant-off line
};

// The moves of the infeed between the retract and the plunge.
enum class TInfeedForm : uint8_t {
  Plain,                // retract, rapid to the start
  CompensationInFront,  // " G41"/" G42" by the compensation side in front of the axes
  CompensationForTool,  // " G41" in front when the tool asks for compensation
  AngleWords,           // the rapid carries the five-axis angle words
  CompensationBlock,    // " G41"/" G42" as a block of its own after the rapid
  Lathe,                // rapid at Y 0, then a feed to the start
  RapidFirst,           // at a tool change the rapid comes before the retract
};

// How the lift to the retract height is written.
enum class TRetractForm : uint8_t {
  Rapid,      // a rapid with the retract letter and the height
  None,       // nothing is written
  SpindleOff, // the line "S0"
};

// Words after the retract height.
enum class TRetractExtra : uint8_t {
  None,
  AngleWords,  // the five-axis angle words
  DRegister,   // the D word of the tool
  M22,         // "M22" as a block when "M12" was written
};

// "M12" before a plunge (a separate hold-down of the MultiCam machines).
enum class TPlungeHold : uint8_t {
  None,
  UpToTool1000,  // only for tools of the spindle (numbers up to 1000)
  Always,
};

// The tool-change sequence of controller 0; every profile starts with it.
inline constexpr std::string_view kDinIsoToolChange = "G0 Z{safe}\n{T}{M6}\n{S} M3\nG0{axes}\n{P}";

// ---- Feed moves, arcs and the body's controller steps ----

// Where a changed spindle or feed word of a feed move goes.
enum class TWordPlace : uint8_t {
  Append,  // into the move block: before + word + after
  Block,   // a block of its own in front of the move: before + word + after
  Slot,    // the slot of the Heidenhain straight-line block
  Drop,    // nowhere; the new value counts as written
};

// Every text has a place in memory, also when empty: texts are copied
// from them without a test for length.
struct TWordPlacement {
  TWordPlace place = TWordPlace::Append;
  std::string_view before = "";
  std::string_view after = "";
};

// Where a pending coolant word of a feed move goes.
enum class TCoolantPlace : uint8_t {
  Append,       // " " + C into the move block
  Block,        // C as a block of its own
  BlockWhenOn,  // a block while the settings switch coolant on; else it stays pending
  Slot,         // " " + C into the coolant slot
  Drop,         // no word; the pending coolant counts as done
  Keep,         // no word; it stays pending for the rapid and tool-change writers
  RapidBlock,   // "G0 " + C, then the move block at once (the feed is modal there)
};

// The slots of the Heidenhain straight-line block "L" + axes + slots.
enum class TFeedSlots : uint8_t {
  None,
  Plain,   // feed, coolant, spindle where they changed
  WithR,   // " R" first; an unchanged feed and coolant still write " F" and " M"
};

struct TFeedBlockForm {
  TWordPlacement spindle{TWordPlace::Append, " ", ""};
  TWordPlacement feed{TWordPlace::Append, "", ""};
  TCoolantPlace coolant = TCoolantPlace::Append;
  TFeedSlots slots = TFeedSlots::None;
  std::string_view close = "";     // after the words ("}" of a robot's position list)
  bool toolCallMarkOnFeed = false; // " G27" on the first feed word after a tool call
  bool cuttingOnBlock = false;     // "SCI" before the first cut after a rapid (also arcs)
  bool m14BeforeCut = false;       // "M14" before the first cut after a rapid (also arcs)
  // Lines of the dialect's own just before the move block.
  void (*BeforeMove)(TPostProcessorContext& c) = nullptr;
};

// How an arc's centre and feed are written by the shared arc writer.
enum class TArcNumber : uint8_t {
  Nc,        // the dialect's number syntax
  Fixed4,    // four decimals, all kept
  Trimmed3,  // three decimals, trailing zeros and a bare point dropped
};

enum class TArcFeed : uint8_t {
  Append,       // the feed word where it changed
  Block,        // the feed word as a block of its own in front
  Drop,         // never written
  AppendWithM,  // feed word + " M" where it changed, " F M" where not (Heidenhain with R)
};

struct TArcForm {
  bool centreFirst = true;  // centre words before the end words
  bool relative = false;    // centre minus the start, else the centre itself
  TArcNumber number = TArcNumber::Fixed4;
  float scale = 1.0f;  // inch dialects write centres in inches
  std::string_view iOpen = " I", iClose = "", jOpen = " J", jClose = "";
  float iSign = 1.0f, jSign = 1.0f;
  bool bothEndWords = false;  // the end's X and Y even when unchanged
  TArcFeed feed = TArcFeed::Append;
};

// ---- Comment header, start block and program end ----

// The writer of a header line.
enum class THeaderWriter : uint8_t {
  Text,   // the characters and CR LF, never numbered
  Block,  // a block: number, words, the dialect's line end
  Upper,  // a block upper-cased
};

// Where the rotary diameter of the comment group goes.
enum class THeaderRotary : uint8_t {
  WhenRotary,            // a text line in opener2/closer2 when the rotary axis is written
  AlwaysText,            // a text line in opener2/closer2, also without rotary words
  BlockWhenRotary,       // a block in "(" ")" when the rotary axis is written
  BlockWhenRotary2,      // a block in opener2/closer2 when the rotary axis is written
  TextAndBlock,          // a text line in "[" "]", then also a block in "(" ")"
  AlwaysUpper,           // always, an upper-cased block in "(" ")"
  None,
};

// The comment group that identifies a program: title line, export line,
// rotary diameter and tool list, in the dialect's comment syntax.
struct THeaderComments {
  std::string_view opener = "(", closer = ")";
  THeaderWriter writer = THeaderWriter::Text;
  std::string_view opener2 = "(", closer2 = ")";  // rotary line and tool list
  THeaderRotary rotary = THeaderRotary::WhenRotary;
  bool toolList = true;
  bool toolListNumbered = false;
};

// A transform of the path file before the run reads it.
enum class TPathTransform : uint8_t {
  None,
  QuarterTurn,     // the path turned by a quarter turn onto the other axis
  ContourMarkers,  // rotary contours framed by marker records (with C-axis contours on)
};

struct TNcDialect {
  // ---- Values ----
  std::string_view lineEnd = "\r\n";
  TBlockNumberFrame blockFrame = TBlockNumberFrame::Letter;
  TBlockNumberForm everyBlockForm = TBlockNumberForm::Plain;
  int32_t firstBlockNumber = 1;
  int32_t blockNumberLimit = 99999;
  TBlockNumbering numbering = TBlockNumbering::AsSettings;
  float resolution = 1000.0f;      // output steps per millimetre
  float arcResolution = 10000.0f;  // steps per millimetre of arc end points
  // The tool-change M word by the options' choice 1..4; other choices none.
  std::string_view toolChangeWords[5] = {"", " M6", " M66", "", " M00"};
  // The word when the options choose none and the path changes tools: a
  // tool call alone changes no tool on such a controller.
  std::string_view toolChangeWordWhenToolsChange = "";
  std::string_view commentOpener = "(";
  std::string_view commentCloser = ")";
  std::string_view rapidWord = "G0";
  std::string_view linearWord = "G1";
  std::string_view arcClockwiseWord = "G2";
  std::string_view arcCounterClockwiseWord = "G3";
  std::string_view retractLetter = " Z";
  // The arc-fitting pre-pass: whether the dialect takes arcs from it, the
  // grid the path is snapped to first, the largest sweep of one arc.
  bool arcFitPrepass = true;
  float arcFitGrid = 0.001f;
  float arcFitLargestSweep = 6.2831855f;  // 2 pi as a 32-bit float
  // numbers and axis words
  TNcNumberRule numberRule{};            // for NumberText = AppendRuleNumber
  std::string_view numberPointSuffix;    // for a default-syntax number without a point
  TNcAxisForm xAxis{" X"};
  TNcAxisForm yAxis{" Y"};
  TNcAxisForm zAxis{" Z", -1.0f};
  TNcDepthWord depthWord = TNcDepthWord::Axis;
  TNcModalAxes modalAxes = TNcModalAxes::Changed;
  // The words of a move joined by "," and the first without its blank
  // ("X 1.5, Y 2, Z -0.5"): robot controllers take a position list.
  bool commaSeparatedAxes = false;
  bool yEveryMoveWithRotary = false;  // the rotary word is repeated on every move
  bool zBeforeYWithRotary = false;    // Z is set before the rotary axis turns
  bool toolRegisterAfterZ = false;    // the Z word ends in the D word of the tool
  bool mazakRotary = false;           // rotary runs turn the part on the lathe's axes
  bool angleWords = false;            // five-axis: A, B, C angle words
  // Set from the fields above: the common " X", " Y", " Z" words, which the
  // writer takes a shorter road to.
  bool plainAxisWords = true;
  // tool, spindle, feed and coolant words
  TToolCallWords toolCall;
  TSpindleWords spindle;
  TFeedWords feed;
  TCoolantWords coolant;

  // ---- Writers of whole pieces ----
  // A number in the dialect's own syntax; null: the default syntax.
  void (*NumberText)(TPostProcessorContext& c, float x, TNcText& out) = nullptr;
  // The program's first lines: comment header and start block. Its first
  // positioning goes through WriteSafeMove or WriteFirstXyMove, which reach
  // the safe height before any XY move.
  void (*WriteHeader)(TPostProcessorContext& c) = nullptr;
  // The lines of a tool change at a rapid move to `axes`.
  void (*WriteToolChange)(TPostProcessorContext& c, const TNcText& axes) = nullptr;
  // Centre and end words of an arc block after its arc word.
  void (*AppendArcWords)(TPostProcessorContext& c, core::TPathRecord& end, TNcText& words) = nullptr;
  // The program end's switch-off lines (coolant, spindle), written after
  // the retract to the safe height (WriteNcEnd keeps that order for all).
  void (*WriteEndSwitchOff)(TPostProcessorContext& c) = nullptr;
  // The program's last lines after the move to the end position.
  void (*WriteEndClosing)(TPostProcessorContext& c) = nullptr;

  // ---- Rapids, tool changes, infeed and retract ----
  // The plain rapid: lead + rapidWord + axes + rapidSuffix.
  std::string_view rapidSuffix = "";  // a literal: texts copy from its characters
  TRapidLead rapidLead = TRapidLead::None;
  bool rapidResetsFeed = false;  // the next feed move writes its feed word again
  // The approach line of a rotary contour: lead + approachWord + rotary word + approachSuffix;
  // none without an approach word.
  std::string_view approachWord = "G0";
  std::string_view approachSuffix = "";
  // The lines of a tool change as a template (nc_tool_change.hpp).
  std::string_view toolChangeSequence = kDinIsoToolChange;
  TInfeedForm infeed = TInfeedForm::Plain;
  TRetractForm retract = TRetractForm::Rapid;
  bool retractNegated = false;  // the height written as a negative Z
  TRetractExtra retractExtra = TRetractExtra::None;
  bool retractAddsDiameter = false;  // the lathe's X: height plus the rotary diameter
  TPlungeHold plungeHold = TPlungeHold::None;
  bool plungeResetsFeed = false;  // the plunge writes its feed word again
  // ---- Feed moves, arcs, path transforms and the body's steps ----
  TFeedBlockForm feedBlock;
  TArcForm arc;
  TPathTransform pathTransform = TPathTransform::None;
  bool fiveAxisBody = false;      // contour starts and depth points carry the angle words
  bool latheFeed = false;         // a feed keeps its Z (the lathe's depth is the infeed)
  bool depthOffset = false;       // depths less the settings' depth offset
  bool stationOffsets = false;    // tools above 1000 cut at a station's offset
  bool rotaryContours = false;    // C-axis contours: Y origin per contour, include files
  bool drillCycleInclude = false; // a cut on its own start point is a drilling cycle
  bool skipRepeatedPoint = false; // a cut to the point written last writes nothing
  bool warnsOnAxisC = false;      // the head holds C: a path that turns it is warned about
  bool toolListUpperCase = false; // the control reads upper case only
  bool toolListFeedVariables = false;  // the tool list may set feed and speed variables
  // The run asks whether to write the cutter compensation (12) or the
  // Cobalm option (31); the answer holds for the run.
  bool asksCompensation = false;
  bool asksCobalmOption = false;
  // The control has no tool change and no program stop the writer could
  // name a tool in: a path that changes tools is refused.
  bool refusesToolChanges = false;
  // The part turns under the tool and the program's lengths are around its
  // circumference: without a diameter it would cut through the axis.
  bool needsRotaryDiameter = false;
  // How the run takes the rotary diameter (the rotary step).
  TRotaryStep rotaryStep = TRotaryStep::Plain;
  // ---- Comment header, start block and program end (line templates of
  // nc_tool_change.hpp, read by nc_program_frames.hpp) ----
  THeaderComments headerComments;
  std::string_view headerSequence = "";  // the comment header
  std::string_view startSequence = "";   // the start block
  std::string_view endRetract = "{rapid}";  // the rapid of the retract words
  std::string_view endSwitchOff = "";
  std::string_view endMove = "{endmove}";
  std::string_view endClosing = "M30";
};

// The controllers whose profile starts as the plain DIN/ISO one, controller
// 0's: its own start block (the user's start words, the first tool's call
// with M6, the spindle on), the program end (M9, S0, M30 and the user's end
// words), arc centres as the settings say and no coolant-off word. Each
// area's tables then set only what such a controller does differently. A
// new controller is best added here first: it writes a sound program at once.
inline constexpr int kDinIsoControllers[] = {0};
inline bool StartsFromDinIso(int controller) {
  for (const int n : kDinIsoControllers)
    if (n == controller) return true;
  return false;
}

// The profile of a controller 0..111; null outside. A profile without its
// writers (WriteHeader null) cannot write a program yet, but its numbers
// and words can be formed.
const TNcDialect* DialectOf(int controller);
// Whether the dialect writes whole programs: all its writers are there.
bool DialectWritesPrograms(const TNcDialect& d);

}  // namespace nc
