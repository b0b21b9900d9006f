#pragma once
// The exchange formats of Baublys laser-marking systems: the record format
// ".Zq3" (export 3126, import 3024), the point format ".DIG" (export 3122,
// import 3021) and the command stream ".3" (export 3128).
#include <cstddef>
#include <cstdint>
#include <string>

namespace exchange {

#pragma pack(push, 1)
// One ".Zq3" record, little-endian: kinds 0 (content type in x: 0 flat, 1
// with depth), 1 and 2 (the box's smallest and largest x, y, z), 10 move,
// 11 line, 20 point with depth, 5 tool geometry, 3 tool values, 4 tool number.
struct TZq3Record {
  uint8_t kind;
  float x, y, z;
};
// One ".DIG" record: "G" a point, "#" the end; x and y in hundredths of a
// millimetre; startsContour 1 = pen up to the point, 0 = draw to it.
struct TDigRecord {
  char tag;
  int32_t x, y;
  uint8_t unused[20];
  uint8_t startsContour;
};
#pragma pack(pop)
static_assert(sizeof(TZq3Record) == 13 && offsetof(TZq3Record, x) == 1 && offsetof(TZq3Record, z) == 9);
static_assert(sizeof(TDigRecord) == 30 && offsetof(TDigRecord, y) == 5 && offsetof(TDigRecord, startsContour) == 29);

// Whether a path is flat or has depth is PathHasDepthOrToolData's answer
// (exchange/sor_exchange.hpp).

// The writers replace the target only when it was written whole: false
// (the old file kept) when the path cannot be read or a write failed.
bool WriteZq3Records(const std::string& pathFile, const std::string& target);
// depthDropped: the path held points with depth, which the format lacks.
bool WriteDigFile(const std::string& pathFile, const std::string& target, bool& depthDropped);
enum class TBaublys3Variant : uint8_t { DC, SMAT };
bool WriteBaublys3File(const std::string& pathFile, const std::string& target, TBaublys3Variant variant);

// The readers append to the target path file, drawing as they go; false
// when the file cannot be read or a write to the target failed. A ZQ3 file
// with a point not finite or beyond the drawing's limit is refused whole
// (with the message of how many; nothing written).
bool ReadZq3File(const std::string& zq3File, const std::string& targetPathFile);
bool ReadDigFile(const std::string& digFile, const std::string& targetPathFile);

// The commands: file dialog, free-space check of the target's file system
// (text 59), writer or reader, messages.
void ExportZq3(const std::string& pathFile);
void ImportZq3(const std::string& targetPathFile);
void ExportDig(const std::string& pathFile);
void ImportDig(const std::string& targetPathFile);
// The variant menu ("DC", "SMAT"); false when nothing was chosen.
bool AskBaublys3Variant(TBaublys3Variant& variant);
void ExportBaublys3(const std::string& pathFile);

}  // namespace exchange
