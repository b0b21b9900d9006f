#pragma once
// The tool of a drawing layer: one 140-byte record, kept 200 times in the
// tool table (settings block 15, entry n = the tool of layer n), in tool
// libraries and, coded as eight path records of kinds 150-157, in path files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/param_store.hpp"
#include "core/path_records.hpp"

namespace core {

inline constexpr int kToolTableBlock = 15;
inline constexpr int kToolTableEntries = 200;
inline constexpr uint8_t kToolRecordVersion = 53;
inline constexpr uint8_t kToolRecordFirstKind = 150;  // kinds 150..157 carry a tool
inline constexpr int kToolRecordCount = 8;

#pragma pack(push, 1)
struct TToolRecord {
  uint8_t Version;             // 53
  ShortString<40> Name;
  float EngravingDepth;        // "FEt", mm
  float RetractHeight;         // "Off", mm
  float TipWidth;              // "FrS", mm from the axis to the edge of the flat tip
  float ConeAngle;             // "FWi", degrees between flank and axis
  float CornerRadius;          // "FrK", mm
  float CuttingRadius;         // "SnR", mm from the axis to the outer edge
  float FeedXY;                // "VXY"
  float FeedZ;                 // "EVZ"
  float SpindleSpeed;          // "Spd"
  float ToolLife;              // "StZ", a length
  int16_t ToolNumber;          // "WSt"; 0 none
  int16_t ColorNumber;         // colour number of the layer
  float StepDepths[5];         // each at least the one before
  uint8_t StepFlags;           // bit k-1: yes/no of step depth k
  uint8_t Byte107;             // cleared when older records are raised
  float Value108;              // a whole number shown read-only
  float StepDepth;             // "STi"
  float StepValue2;            // "BrZ"
  float StepValue3;            // "Sof", 0..99
  float ChipEntryAngle;        // degrees, 0..90
  float Value128;              // cleared when older records are raised
  uint8_t OperationCode;       // machining strategy 0..80 (0 none)
  uint8_t PassCode;            // infeed mode: 0 none, 1 by chip depth
  uint8_t Reserved134[4];      // kept by InitToolRecord
  uint8_t FlagByte;
  uint8_t CutWidthCapped;      // 1 when the cut width was limited to SnR
};
#pragma pack(pop)

static_assert(sizeof(TToolRecord) == 140);
static_assert(offsetof(TToolRecord, EngravingDepth) == 42 && offsetof(TToolRecord, ToolNumber) == 82);
static_assert(offsetof(TToolRecord, StepDepths) == 86 && offsetof(TToolRecord, OperationCode) == 132);
static_assert(kToolTableEntries * sizeof(TToolRecord) == kParamBlockSizes[kToolTableBlock]);

using TToolTable = std::array<TToolRecord, kToolTableEntries>;
using TToolPathRecords = std::array<TPathRecord, kToolRecordCount>;

// Every field to its factory value and the colour number to colour; the four
// reserved bytes at 134 keep what they held.
void InitToolRecord(TToolRecord& tool, int16_t colour);
// Records of version 52 or older: version 53 and the fields that version
// added (107, 124, 128) cleared; newer records stay as they are.
void UpgradeToolRecord(TToolRecord& tool);
// The colour number of a drawing layer: the view's, through ParamHooks, or
// the one it gives with a light work area.
int16_t ToolLayerColor(int16_t layer);
// The factory tool table into block 15: entry n gets the colour of layer n.
void WriteToolTableDefaults();

// A number as the tool texts show it: decimals < width: right-aligned in a
// field of width (wider when needed; cut to 8 characters when width is 8);
// otherwise in a field of 10, and with 3 decimals and a width below 3 the
// trailing zeros go (2.000 -> "2", 2.500 -> "2.5", 0.250 -> "0.25"); leading
// blanks removed.
std::string FormatToolValue(int width, int decimals, float value);
// The tool number as a signed 16-bit value, no leading blanks.
std::string ToolNumberText(int32_t number);
// The text form of tool lists: "T" + number, " FrS=", " FrK=" (only when
// the corner radius is above 0, its trailing zeros dropped), " FWi=",
// " SnR=", " FEt=", two blanks and the name. The trailing blanks of the
// name are removed in the caller's record first.
std::string ToolDescriptionText(TToolRecord& tool);

// The eight records of kinds 150-157 that carry the tool in path files
// (record 154 repeats the values of 150; readers ignore it).
// layerToolFile: the per-layer tool files store the strategy as 40.0.
TToolPathRecords ToolToPathRecords(const TToolRecord& tool, bool layerToolFile = false);
// Applies one record of kinds 150-157 to the tool; other kinds change nothing.
void DecodeToolAttribute(const TPathRecord& record, TToolRecord& tool);

}  // namespace core
