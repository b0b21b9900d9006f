#pragma once
// Property texts of contours: a contour start (kind 11) carries a property
// number n as z = -(1000 + n); the text of each number lives in the work
// file "EIGENSCH.TMP", a text file of entries "#" + six digits followed by
// one text line. Documents carry the texts of the numbers their drawing
// uses, and an import merges them under free numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "core/work_file_names.hpp"

namespace drawing {

inline constexpr const char* kPropertyFileName = core::kPropertiesWorkFile;
inline constexpr const char* kPropertyBackupName = "EIGENSCH.BAK";
inline constexpr const char* kPropertyImportName = "EIGENSCH.DAT";
inline constexpr int32_t kMaxCollectedProperties = 5000;
inline constexpr size_t kPropertyTextLength = 255;

// round(-(z + 1000)) when that lies strictly between 0 and 32000, else -1
// (NaN and infinities too).
int32_t PropertyNumberOfZ(float z);
// The number right-aligned in six digits with leading zeros: 42 -> "000042".
std::string PropertyNumberText(int32_t number);
std::string PropertyKeyLine(int32_t number);  // "#" + PropertyNumberText

// The text line after the first key line of the number in "EIGENSCH.TMP";
// empty when there is none, the next line is a key line, or the file
// cannot be read. At most 255 characters.
std::string ReadPropertyText(int32_t number);
bool CreatePropertyFile();
// The largest number of all key lines + 1 (1 for none or no file); creates
// the file when it is missing.
int32_t NextPropertyNumber();
// The text under the number: the old file is kept as "EIGENSCH.BAK", the new
// one replaces "EIGENSCH.TMP" whole. At an existing key line the old text
// lines up to the next key line give way to the new text (none when empty);
// a number not found is appended. false (error text 8) when the write
// failed; the old file then stays.
bool WritePropertyText(int32_t number, const std::string& text);

// The numbers collected from a drawing for a document, and on import the
// numbers the imported entries were stored under (same index). Only one
// table exists at a time; it lives between Begin and End.
struct TPropertyNumberTable {
  std::vector<int32_t> numbers;   // collected or imported numbers
  std::vector<int32_t> storedAs;  // import: the number each entry got
};
void BeginPropertyCollection();
void EndPropertyCollection();
const TPropertyNumberTable& PropertyNumbers();
// Lists the number of z when it has one, is not listed yet and fewer than
// 5000 numbers are listed.
void CollectPropertyNumber(float z);
// The document's property section for the collected numbers: each key line
// and, when the text is not empty, the text, every line + CR LF.
std::string PropertySectionText();
// Bytes first..last of the document (the read ends early at its end).
// Not import: they become "EIGENSCH.TMP" (the old file kept as ".BAK").
// Import: they go to "EIGENSCH.DAT" and each entry is merged: a number whose
// text is taken in the current file gets NextPropertyNumber(), else it keeps
// its own; the table lists both. false when a file could not be written.
bool ReadPropertySection(const std::string& document, int64_t first, int64_t last, bool import);
// After an import: the number an imported entry was stored under (n itself
// when the section did not list it).
int32_t ImportedPropertyNumber(int32_t number);
// An imported contour start keeps the text it had in its document: its
// property number is carried over to the number its entry was stored under.
void MapImportedPropertyNumber(core::TPathRecord& record);

void ResetPropertyTextsState();

}  // namespace drawing
