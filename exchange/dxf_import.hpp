#pragma once
// Drawing exchange files (ASCII DXF, the group-code / value line pairs of
// releases up to R12) into the drawing. One forward pass turns the file
// into three work files: path records ("VekAR3.TMP"), 160-byte text records
// ("VekAR2.TMP") and the line types ("Linetype.TMP"); the import then
// flattens the curves, dashes by line type, optionally joins open contours
// and splits the result over the drawing layers. Later releases are read
// too; the entities the reader does not know are skipped and named.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/work_file_names.hpp"
#include "drawing/import_limits.hpp"
#include "exchange/dxf_line_types.hpp"

namespace exchange {

// Error codes of ParseDxfFile.
enum : uint8_t {
  kDxfOk = 0,
  kDxfCannotOpen = 1,
  kDxfCannotCreate = 2,
  kDxfCancelled = 3,
  kDxfWriteFailed = 4,
  kDxfNotANumber = 5,  // a group-code line, or a value the reader needs, is not a number
  kDxfTooLarge = 6,    // inserts would make more than DxfRecordLimit records
  kDxfRefused = 7,     // points not finite or beyond the drawing's limit (counted in refused)
  kDxfCutShort = 8,    // the file ends inside a section (before its ENDSEC)
};
// Warning flags of ParseDxfFile.
enum : uint8_t {
  kDxfMissingBlock = 1,
  kDxfMissingLayer = 2,
  kDxfMissingStyle = 4,
  kDxfSimplified3D = 8,  // 3DLINE, SOLID or TRACE read as outlines
  kDxfMissingLineType = 16,
  kDxfTableCut = 32,     // a table past 255 entries, or a line type past 12 elements
};

inline constexpr const char* kDxfPathFile = core::kPathWorkFile3;
inline constexpr const char* kDxfTextFile = core::kPathWorkFile2;
inline constexpr const char* kDxfLineTypeFile = core::kLineTypeWorkFile;

// Texts of the import's own messages.
enum : int16_t {
  kMsgDxfNotANumber = 5350,    // "... line N is not a number"
  kMsgDxfTableCut = 5351,      // tables cut
  kMsgDxfTextsDropped = 5352,  // "N texts do not fit"
  kMsgDxfTooLarge = 5353,
  kMsgDxfSkipped = 6200,       // "DXF: not read:" and the kinds with their counts
  kMsgDxfCharacters = 6201,    // "characters" (that have no place in the text lines)
};

struct TDxfParseResult {
  uint8_t error = kDxfOk;
  uint8_t warnings = 0;
  int32_t errorLine = 0;  // kDxfNotANumber: the 1-based line that is not a number
  std::string version;    // "$ACADVER" as read, empty without one
  // Entities of the drawing the reader does not read: kind and count.
  std::vector<std::pair<std::string, int32_t>> skipped;
  int32_t unmappedCharacters = 0;  // text characters code page 437 has no place for
  drawing::TRefusedValues refused;
};
// "HATCH 3, DIMENSION 1": what a result's skipped list names.
std::string SkippedEntitiesText(const TDxfParseResult& result);

// Records (kinds 10-13, 20-22 and pens) the inserts of one file may make
// at most; a hostile file of nested inserts ends with kDxfTooLarge.
extern int64_t DxfRecordLimit;
inline constexpr int64_t kDxfDefaultRecordLimit = 50000000;
// Asked every 4096 pairs; true cancels (kDxfCancelled). Null: never.
extern bool (*DxfEscCheck)();

// The reader: the work files are written whole or not at all (on error
// none is left in place of a good one, except after Esc).
TDxfParseResult ParseDxfFile(const std::string& dxfName, const std::string& pathOut, const std::string& textOut,
                             const std::string& lineTypeOut);
// The file's release ("$ACADVER" in its first 51 lines), shown in the info
// area; always true.
bool CheckDxfVersion(const std::string& fileName, std::string& version);

// The whole import of a file into the drawing (empty name: nothing).
void ImportDxfFile(const std::string& fileName, bool askJoin);
// Command 3026: asks for the file, then ImportDxfFile with the join question.
void ImportDxf();

// Steps after the parser, on the work folder's files.
// Dashes the selection work file by "Linetype.TMP", then deletes that.
void ApplyDxfLineTypes();
// Appends the text records of "VekAR2.TMP" to the text lines; returns how
// many did not fit.
int32_t AppendDxfTexts();

void ResetDxfImportState();

}  // namespace exchange
