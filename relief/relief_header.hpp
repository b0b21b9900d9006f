#pragma once
// Reading, writing, repairing and checking the head of a relief file, the
// extents a head describes and the making of new heads.
//
// Two repair rules: RepairReliefHeader (silent) for heads read to load a
// relief, CheckReliefHeader for heads whose rows are streamed. Out-of-range
// origins, steps and z scales that are not positive numbers and empty or
// inverted ranges are repaired, never rejected. A float relief (RowType 10)
// keeps its row type under both rules: its rows are always read as floats.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"

namespace relief {

// FileErrorState of a relief file whose head promises more than the file
// holds, or more than the largest relief (32768 columns, 65535 rows).
inline constexpr int16_t kReliefFileRefused = 1011;

// ---- Input and output ------------------------------------------------------------------
// The head through a channel, then CheckReliefHeader. A missing file, a
// failed open or a file shorter than a head leaves the zero head, unchecked.
void ReadReliefFileHeader(const std::string& name, core::TReliefHeader& header);
void ReadReliefWorkHeader(core::TReliefHeader& header);
// Over the head of an existing file; nothing for a missing file.
void WriteReliefFileHeader(const std::string& name, const core::TReliefHeader& header);
// The head through the quiet file operations (FileErrorState), then
// RepairReliefHeader; a file shorter than a head leaves the zero head.
void ReadRepairedReliefHeader(const std::string& name, core::TReliefHeader& header);
// Over the head of an existing file, through the quiet operations.
void RewriteReliefHeader(const std::string& name, const core::TReliefHeader& header);

// Whether the file holds the whole relief its head describes, of the
// program's size; when not, FileErrorState := kReliefFileRefused.
bool ReliefFileFits(const std::string& name, const core::TReliefHeader& header);

// ---- Repair --------------------------------------------------------------------------
// Origin outside +-10000 or z offset outside +-5000 (NaN included): all three
// 0. A step or z scale that is 0, negative, NaN or infinite: 1. An empty
// height range: an int16 relief gets -1000..1000 and RowType 255; a float relief keeps RowType 10 and gets a
// 0.01 mm span (its loaders take the true range from the rows). Columns
// above 32768: FileErrorState 1, the head unchanged.
void RepairReliefHeader(core::TReliefHeader& header);
// The origin and step rules; then an inverted raw range becomes
// -32767..32767 with the warning "Relief - invalid data" and RowType 255
// (a float relief keeps RowType 10).
void CheckReliefHeader(core::TReliefHeader& header);

// ---- Geometry ------------------------------------------------------------------------
// Box of the cell centres and heights (z with ZOffset). min.kind 10 when
// valid, 0 when a span was widened: x or y below 0.5 mm, z below 0.005 mm.
void ReliefHeaderExtents(const core::TReliefHeader& header, core::TBox3D& box);
// The same with z from the raw range (plus ZOffset when asked), x and y
// widened below 0.1 mm.
void ScaledReliefHeaderExtents(const core::TReliefHeader& header, core::TBox3D& box, bool addZOffset);
void ReliefWorkFileExtents(core::TBox3D& box, bool addZOffset);

// ---- New heads -----------------------------------------------------------------------
// FileKind 2, RowType 0, the given fields, ZMin/ZMax = raw range x z scale,
// reserved bytes and names cleared, the name cut to 63 characters. False,
// and the head untouched, for more than 32768 columns or 65535 rows.
bool InitReliefHeader(core::TReliefHeader& header, int32_t rows, int32_t columns, int16_t rawMin, int16_t rawMax,
                      float stepX, float stepY, float zScale, float originX, float originY, float zOffset,
                      const std::string& name);
// A round z scale for twice a height range: the range spans 7500..15000 raw steps.
float ReliefZScaleForRange(float value);

}  // namespace relief
