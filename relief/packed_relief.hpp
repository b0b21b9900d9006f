#pragma once
// Packed relief files (".VRP"): the head as tagged items, then each row
// coded against its own previous cell. A byte stream, little-endian.
//
// Head items: a tag byte and its payload, ended by tag 60: 1 FileKind,
// 2 RowType, 3 Rows, 4 Columns (u16), 5 RawMin, 6 RawMax (i16), 7 StepX,
// 8 StepY, 9 ZScale, 10 OriginX, 11 OriginY, 12 ZOffset (f32), 13 ShortName,
// 14 Name (a length byte and the characters). Items 2, 5, 10, 11, 12, 13 and
// 14 are left out when their field is 0 or empty.
//
// Row codes; "the value" carries from cell to cell and row to row:
//   0 + i16 x          a row begins, its first cell x
//   10 + Columns i16   a row stored raw
//   11                 a row equal to the previous one
//   1-9, 12-63 + i16   the next cell is x (the writer uses 63)
//   64-127             n = code - 63 cells, each the value plus a signed byte
//   128-191            n = code - 127 cells equal to the value
//   192-255            ignored
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace relief {

// Codes of one row (cells after its first, against their predecessor),
// appended to out: 0 and the first cell, then runs of equal cells, of small
// differences, or single cells.
void PackReliefRow(std::span<const int16_t> row, std::vector<uint8_t>& out);

// The packed form of an int16 relief file; the target is replaced only when
// complete. A float relief is refused with a message. False when nothing
// was written.
bool PackReliefFile(const std::string& reliefName, const std::string& packedName);
// A plain relief file from a packed one. A row with fewer cells than
// Columns shows "Fehler!" and ends the decoding; the rows before it stay and
// the head says how many there are. An inverted raw range in the packed head
// is replaced by the range of the cells. False when no relief was written.
bool UnpackReliefFile(const std::string& packedName, const std::string& reliefName);

}  // namespace relief
