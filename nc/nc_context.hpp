#pragma once
// The state of one NC run: everything the writers of a program share, from
// the run's arguments and its copy of the NC settings to the output buffer,
// the pre-scan's results, the position last written and the tool in use.
// WriteNcProgram creates it, passes it by reference to every writer and
// drops it when it returns.
//
// Z values are depths: positive into the material, the NC program's Z word
// is their negation. -9999.999 in an output position marks an axis that has
// not been written yet, so the next move writes its word.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"
#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "ui/path_drawing.hpp"

namespace nc {

inline constexpr int kOutputBufferSize = 5000;
inline constexpr int kToolTableSize = 200;
inline constexpr int16_t kMaxToolCount = 199;
inline constexpr float kNotWritten = -9999.999f;

struct TNcDialect;
class TNcSink;

struct TPostProcessorContext {
  // ---- Run arguments and files ----
  uint8_t ControllerType = 0;
  bool AutomaticRun = false;
  std::string PathFileName;    // replaced by the pre-pass's scratch file
  std::string SourcePathFile;  // the caller's path file
  // The arc pre-pass's path in memory, snapped, with the tolerance it is
  // fitted to: the body fits and writes it in place of PathFileName.
  std::vector<core::TPathRecord> PathToFit;
  float FitTolerance = 0.0f;
  bool PathInMemory = false;
  std::string NcFileName;
  std::string ProgramName;
  core::TNcSettings Settings{};  // the run's copy of settings block 14
  const TNcDialect* Dialect = nullptr;

  // ---- Output buffer and block numbers ----
  char OutputBuffer[kOutputBufferSize + 32];  // the lines are copied in chunks that may pass the fill
  uint16_t OutputBufferFill = 0;
  bool OutputFailed = false;  // once set it stays set
  TNcSink* Sink = nullptr;
  int32_t NextBlockNumber = 1;
  int32_t BlockNumberLimit = 99999;
  bool BlockNumberAtRapid = true;
  bool BlockNumberAtToolCall = false;

  // ---- Pre-scan results ----
  std::vector<core::TToolRecord> ToolTable;  // kToolTableSize entries
  int16_t ToolCount = 0;
  core::TBox3D PathBox{};
  core::TPathRecord FirstContourStart{0, kNotWritten, kNotWritten, 0.0f};
  float EntryZ = 0.0f;
  float FirstToolRetract = 0.0f;
  float FirstToolSpindleSpeed = 1000.0f;
  int16_t FirstToolNumber = 0;
  std::string ToolName;
  float ToolExtraValue = 0.0f;
  bool HasRotaryTriples = false;
  // Three points in a row in one plane: only such runs can become arcs, so
  // without one the arc pre-pass is skipped (point rasters are plunges).
  bool HasPlanarFeedRuns = false;
  // More than one tool number, or a spare tool that may take over: the tool
  // calls then change tools.
  bool ToolsChange = false;
  // The path file ends in a part of a record: the program says it was cut.
  bool PathCut = false;
  int64_t PathRecordCount = 0;  // whole records
  // The first tool of the path that would start its spindle without a
  // speed, move without a feed, or cut above the surface ("T2 Name"; empty
  // while none does). The run asks before it writes such a program.
  std::string ToolWithoutSpeed, ToolWithoutFeed, ToolAboveSurface, ToolWithoutRetract;

  // ---- Rotary axis ----
  float RotaryFactor = 1.0f;  // degrees per millimetre of the replaced axis
  bool RotaryOutput = false;
  bool RotaryOutputAtEnd = false;  // RotaryOutput as the program end found it
  bool RotaryAxisUsed = false;
  uint8_t RotaryAxisLetter = 1;  // 1 A, 2 B, 3 C, 4 none
  uint8_t ReplacedAxis = 2;      // 1 X, 2 Y, 3 none
  float AFactor = 1.0f, BFactor = 1.0f, CFactor = 1.0f;
  core::TPathRecord RotaryTriple{};
  core::TPathRecord RotaryValues{};
  core::TPathRecord LastRotaryOutput{};
  float RotaryYOrigin = 0.0f;
  bool AxisCWarning = false;
  bool MazakRotary = false;
  uint8_t MazakTurretMode = 0;

  // ---- Position, depths and lifting ----
  core::TPathRecord CurrentPosition{0, kNotWritten, kNotWritten, 0.0f};  // its z is the current depth
  core::TPathRecord LastOutputPosition{0, kNotWritten, kNotWritten, 0.0f};
  // The last value of each axis rounded to the controller's resolution, and
  // what it gave: the moves along a row keep their Y, and a depth often
  // stays for a few moves.
  struct TRoundedValue {
    float from = std::numeric_limits<float>::quiet_NaN();
    float to = 0.0f;
    double resolution = 0.0;
  };
  std::array<TRoundedValue, 3> LastRounded{};
  float SurfaceZ = 0.0f;
  float CutDepth = 0.0f;
  float RetractHeight = 0.0f;
  float DepthOffset = 0.0f;
  bool ToolLifted = false;
  bool ZMoveDone = false;
  bool LiftUnderWay = false;  // the rapid being written lifts the tool: its X and Y are no target

  // ---- Tool, spindle and feed ----
  int16_t ToolIndex = 0;
  int32_t ToolNumber = 0;
  int32_t ActiveToolNumber = 0;
  float ToolSpindleSpeed = 1000.0f;
  float ActiveSpindleSpeed = 1000.0f;
  float XyFeed = 1.0f;  // m/min
  float ZFeed = 1.0f;
  int16_t ZFeedActive = 0;
  float LastFeedWritten = 0.0f;
  double ToolPathLength = 0.0;
  double ToolLifeLength = 1.0e9;
  bool ToolLifeExpired = false;
  int16_t LastToolCall = 0;
  bool ToolCallFlag = true;
  bool ToolCallWarned = false;
  bool SpindleLimitAsked = false;

  // ---- Controller-specific switches ----
  uint8_t CoolantState = 255;
  bool CoolantPending = true;
  uint8_t CompensationSide = 1;
  bool CompensationActive = false;
  bool CompensationWanted = false;
  bool CompensationForTool = false;
  bool FirstRapidPending = true;
  bool FirstToolChangePending = true;
  bool SafeHeightWritten = false;  // no XY move of the program before the safe height
  bool M12Written = false;
  bool HciPending = false;
  uint8_t M15State = 255;
  int16_t PanelCopyCounter = 0;
  bool CobalmOption = false;

  // ---- Body loop ----
  uint16_t ChunkCount = 0;
  uint16_t ChunkIndex = 0;
  core::TPathRecord ArcCentreRecord{};  // the pending arc's centre (kind 19)
  bool ArcPending = false;
  ui::TWorldPolylinePen PathPen;  // draws the path in the view as it is written

  // ---- Run outcome ----
  bool Cancelled = false;      // the user stopped the body with Esc
  bool InvalidNumber = false;  // a number that cannot be written reached the output
};

// The options record of a controller in the run's settings (slot 112 for
// numbers outside 0..112). Returned by value: the record is packed.
core::TNcControllerOptions ControllerOptionsOf(const TPostProcessorContext& c, int controller);
// The options record of the controller the run writes for: its tool-change
// word, rotary letter, cutter compensation and header choices.
core::TNcControllerOptions RunControllerOptions(const TPostProcessorContext& c);

}  // namespace nc
