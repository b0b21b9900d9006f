#pragma once
// Object headers and LG1 object files. A layer object is 12 header records
// (box, layer and the whole tool), its drawing records and a closing kind-9
// record; generators and imports write their layer files in this form, and
// an ".LG1" file is such a file written for outside machines.
#include <array>
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"

namespace drawing {

inline constexpr int kObjectHeaderRecords = 13;  // the 12 leading records and the closing kind 9
using TObjectHeader = std::array<core::TPathRecord, kObjectHeaderRecords>;

// The header of layer a with tool t, an empty box and the value v in the
// x of record 155.
void BuildObjectHeader(int16_t layer, const core::TToolRecord& tool, TObjectHeader& header, float value);
// Writes the first 12 header records to the channel at its current
// position (start = position = that record index). false when the layer is
// above LayerCount (nothing written) or the write failed.
bool BeginLayerObject(int16_t layer, int16_t channel, const core::TToolRecord& tool, int32_t& start,
                      int32_t& position, TObjectHeader& header, float value);
// The box and the record count (end - start + 1) into the header at start,
// the closing kind-9 record at end; the channel is left after it.
bool EndLayerObject(int16_t channel, const core::TBox2D& box, TObjectHeader& header, int32_t end, int32_t start);
// The same completion in the header alone, for writers that hold the whole
// object in memory: header[0..3] go at start, header[12] at end.
void CompleteObjectHeader(const core::TBox2D& box, TObjectHeader& header, int32_t end, int32_t start);

// In place: every kind 1 gets the work-area minimum and, at its kind 9, the
// object's record count; kind 5 the work-area maximum; kind 151 y := 0; kind
// 155 x, y := 0. The tool's Z feed in the z of 155 stays: a reader takes a
// Z feed of 0 for a tool that lacks one. false when the file could not be
// read or rewritten (it is then unchanged).
bool SetLg1ObjectHeaders(const std::string& fileName);

// Asks whether the pen records (kind 128) are to be removed (the answer of
// last time is offered and kept in settings block 21); on yes the file is
// written again without them. A cancelled question or a failed rewrite
// leaves the file as it was.
void StripPenRecordsForLg1(const std::string& fileName);

// Turns a tool path into 3D moves for an outside machine: lines below a
// tool's depth plunge and cut at it, moves (and Z-resetting starts) lift
// to the lowest point minus the lift distance. A plain 2D file only loses
// its pens (on request); a file of tool records alone stays as it is.
bool ConvertVectorFileForLg1(const std::string& fileName, bool liftMoves, float liftDistance);

// Command "LG1 export": asks for the target, converts a scratch copy of the
// path file and copies it there; the path file itself is never changed.
void ExportLg1File(const std::string& fileName);

// Copies the path file to the target, written beside it under a temporary
// name and renamed. A file system without room for it gives the message of
// texts 717/718 with the size and no file; a failed write text 8. true when
// the target is complete.
bool CopyToTargetDrive(const std::string& source, const std::string& target);

// An object file: kinds 1, 5, 6, 7, 150, 151, 152 in a row from record k
// (0..4), or from k + 1 after a leading kind-132 record.
bool IsLg1ObjectFile(const std::string& fileName);

}  // namespace drawing
