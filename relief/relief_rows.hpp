#pragma once
// A relief file read row after row by the operations that stream a relief
// into another file: the head read and checked once, the file's size
// checked against it before any row is read, then any row by its number.
//
// A relief with float rows is handed to an int16 operation converted
// (LoadFloatReliefAsInt16Grid, held in memory), never read as int16 rows.
#include <cstdint>
#include <string>

#include "core/relief_header.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_stream.hpp"

namespace relief {

// FileErrorState of an operation refused for the relief's size: too few
// rows or columns for it, or a result larger than the program's largest relief.
inline constexpr int16_t kReliefTooSmall = 1107;
inline constexpr int16_t kReliefTooLarge = 1108;

// How the head is made sound: CheckReliefHeader (streamed rows; may warn)
// or RepairReliefHeader (silent).
enum class THeadRule : uint8_t { Check, Repair };

class TReliefRowReader {
 public:
  // False (FileErrorState 1102 for a missing file, kReliefFileRefused for a
  // head the file cannot hold) unless the head and every row are there.
  // int16Rows: a float relief is converted to int16 cells.
  bool Open(const std::string& name, THeadRule rule, bool int16Rows);
  void Close();
  const core::TReliefHeader& Header() const { return header_; }
  bool FloatRows() const { return core::HasFloatRows(header_); }
  int32_t Rows() const { return header_.Rows; }
  int32_t Columns() const { return header_.Columns; }
  // Row r (top first) whole; false when it could not be read.
  bool Row(int32_t r, int16_t* cells);
  bool FloatRow(int32_t r, float* cells);

 private:
  TReliefChannel channel_;
  TReliefGrid converted_;  // a float relief as int16 cells
  core::TReliefHeader header_{};
};

// Exactly Columns cells a row, Rows rows after the head: whether a written
// relief file is whole.
bool ReliefFileIsWhole(const std::string& name);

}  // namespace relief
