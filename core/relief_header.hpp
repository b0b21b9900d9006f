#pragma once
// The head of every relief file: 128 bytes, then Rows rows of Columns cells
// (int16 raw values, or f32 heights in mm when RowType is 10), top row first,
// no padding. The cell (r, k) lies at x = OriginX + k StepX,
// y = OriginY + (Rows - 1 - r) StepY; an int16 cell is ZOffset + ZScale raw mm.
//
// One size limit holds for every relief of the program, so that every reader
// can check a head against its file before it allocates anything.
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

#pragma pack(push, 1)
struct TReliefHeader {
  uint8_t FileKind;      // 2 made here or imported, 10 float writer, 1 float turned int16
  uint8_t RowType;       // 10: f32 cells; else int16; 255 marks a repaired range
  uint16_t Rows;
  uint16_t Columns;
  int16_t RawMin, RawMax;  // range of the raw cells (int16 reliefs)
  float StepX, StepY;      // cell spacing, mm
  float ZScale;            // mm per raw unit
  float OriginX, OriginY;  // centre of the lower-left cell, mm
  float ZOffset;           // height of raw 0, mm
  float ZMin, ZMax;        // height range, mm
  uint8_t Reserved[9];
  uint32_t RowTable;       // a pointer in memory once; meaningless in files
  uint8_t ShortName[9];    // string[8]: short source name of an imported PCX picture
  uint8_t Name[64];        // string[63]
};
#pragma pack(pop)
static_assert(sizeof(TReliefHeader) == 128);
static_assert(offsetof(TReliefHeader, RowType) == 1);
static_assert(offsetof(TReliefHeader, Rows) == 2);
static_assert(offsetof(TReliefHeader, Columns) == 4);
static_assert(offsetof(TReliefHeader, RawMin) == 6);
static_assert(offsetof(TReliefHeader, RawMax) == 8);
static_assert(offsetof(TReliefHeader, StepX) == 10);
static_assert(offsetof(TReliefHeader, StepY) == 14);
static_assert(offsetof(TReliefHeader, ZScale) == 18);
static_assert(offsetof(TReliefHeader, OriginX) == 22);
static_assert(offsetof(TReliefHeader, OriginY) == 26);
static_assert(offsetof(TReliefHeader, ZOffset) == 30);
static_assert(offsetof(TReliefHeader, ZMin) == 34);
static_assert(offsetof(TReliefHeader, ZMax) == 38);
static_assert(offsetof(TReliefHeader, Reserved) == 42);
static_assert(offsetof(TReliefHeader, RowTable) == 51);
static_assert(offsetof(TReliefHeader, ShortName) == 55);
static_assert(offsetof(TReliefHeader, Name) == 64);

inline constexpr int kReliefHeaderBytes = 128;
inline constexpr uint8_t kFloatRowType = 10;      // f32 cells in mm
inline constexpr uint8_t kRepairedRowType = 255;  // set where a head's range was repaired
inline constexpr int16_t kReliefHoleRaw = -32767;  // a cell without data
inline constexpr float kReliefHoleMm = -9999.999f;
inline constexpr int16_t kReliefRawLow = -32766;   // the lowest raw value that is a height
inline constexpr int16_t kReliefRawHigh = 32767;
inline constexpr int32_t kMaxReliefColumns = 32768;
inline constexpr int32_t kMaxReliefRows = 65535;

inline bool HasFloatRows(const TReliefHeader& h) { return h.RowType == kFloatRowType; }
inline int32_t ReliefCellBytes(const TReliefHeader& h) { return HasFloatRows(h) ? 4 : 2; }
// Header and rows, as the head promises them.
inline int64_t ReliefFileBytes(const TReliefHeader& h) {
  return kReliefHeaderBytes + int64_t(h.Rows) * h.Columns * ReliefCellBytes(h);
}
// The head describes a relief of the program's size (1..32768 columns,
// 1..65535 rows) that a file of fileSize bytes holds whole.
inline bool ReliefSizeFits(const TReliefHeader& h, int64_t fileSize) {
  return h.Columns >= 1 && h.Columns <= kMaxReliefColumns && h.Rows >= 1 && fileSize >= ReliefFileBytes(h);
}

// Steps and z scale that are NaN, infinite or negative become 0, the value
// every reader of a stored head already deals with: the head rules repair it
// to 1, the raster refuses it. Every reader of a stored head applies this.
void ClearUnusableReliefSteps(TReliefHeader& h);

// The two names as text (their length bytes limited to the field).
std::string ReliefHeaderName(const TReliefHeader& h);
std::string ReliefHeaderShortName(const TReliefHeader& h);
void SetReliefHeaderName(TReliefHeader& h, const std::string& name);  // cut to 63 characters

}  // namespace core
