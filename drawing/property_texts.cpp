/*
 * Reads, writes and merges the property-text file, a list of key lines ("#" and six digits), each
 * optionally followed by one text line. Every change reads the whole file into lines, builds the
 * new lines, writes the previous contents under the backup name and only then writes the new file
 * whole. One file-scope table gathers numbers from contour z values for a document section. On
 * import, it pairs each imported number with the number it was stored under, and
 * ImportedPropertyNumber and MapImportedPropertyNumber read those pairs afterwards. The table
 * lives from BeginPropertyCollection until EndPropertyCollection or ResetPropertyTextsState.
 */
#include "drawing/property_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "drawing/layers.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"

namespace drawing {

namespace {

constexpr uint16_t kMsgWriteError = 8;
// z values at or above this carry no property number; PropertyNumberOfZ rejects them before
// rounding.
constexpr float kNoPropertyAbove = -1000.0f;
constexpr int32_t kLargestProperty = 32000;  // exclusive
// The section is read in pieces of at most this many bytes.
constexpr int64_t kSectionBlock = 10000;

// Null outside a collection or import; PropertyNumbers then hands out an empty table.
std::unique_ptr<TPropertyNumberTable> Table;

using TLines = std::vector<std::string>;

// The lines of a text file; CR LF or a lone LF ends a line, and a last line
// without an ending still counts.
TLines ReadLines(const std::string& name) {
  std::string bytes;
  TLines lines;
  // A missing or unreadable file gives no lines, so callers treat it as empty.
  if (platform::ReadWholeFile(WorkFilePath(name), bytes) != 0) return lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    size_t cut = end;
    // Only one CR directly before the LF is dropped; "a\r\r\n" gives the line "a\r".
    if (cut > start && bytes[cut - 1] == '\r') --cut;
    lines.emplace_back(bytes, start, cut - start);
    // "A\r\nB" gives "A" and then "B"; a final LF ends the loop without adding an empty line.
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const TLines& lines) {
  std::string out;
  // Every line, the last included, gets CR LF, so lines without CR or LF come back unchanged
  // through ReadLines.
  for (const std::string& l : lines) out.append(l).append("\r\n");
  return out;
}

bool IsKeyLine(const std::string& line) { return !line.empty() && line[0] == '#'; }

// The number of a key line: characters 2-7 read as one integer (leading
// blanks allowed); -1 when they do not parse.
int32_t KeyNumberOf(const std::string& line) {
  if (!IsKeyLine(line)) return -1;
  // At most six characters after '#': "#000042x" reads "000042", and "#  42" skips the blanks.
  std::string digits = line.substr(1, 6);
  const size_t lead = digits.find_first_not_of(' ');
  if (lead == std::string::npos) return -1;
  const char* begin = digits.data() + lead;
  const char* end = digits.data() + digits.size();
  int32_t n = -1;
  const auto [p, ec] = std::from_chars(begin, end, n);
  // The parse must use every remaining character, so "#12 34" gives -1.
  return ec == std::errc() && p == end ? n : -1;
}

std::string CutText(std::string text) {
  if (text.size() > kPropertyTextLength) text.resize(kPropertyTextLength);
  return text;
}

std::string TextOf(const TLines& lines, int32_t number) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only the first key line of the number counts; when a key line or the end of the file follows
    // it, the text is empty even if a later duplicate has one.
    if (KeyNumberOf(lines[i]) != number) continue;
    if (i + 1 < lines.size() && !IsKeyLine(lines[i + 1])) return CutText(lines[i + 1]);
    return {};
  }
  return {};
}

bool WriteFileOrWarn(const std::string& name, std::string_view bytes) {
  if (core::WriteWholeFile(WorkFilePath(name), bytes)) return true;
  // Shows error text 8; callers stop at the first false.
  core::ShowErrorText(kMsgWriteError);
  return false;
}

// The lines with the entry of the number replaced by the text.
TLines ReplaceEntry(const TLines& old, int32_t number, const std::string& text) {
  TLines out;
  bool found = false;
  size_t i = 0;
  // Copies lines up to and including the first key line of the number.
  for (; i < old.size() && !found; ++i) {
    out.push_back(old[i]);
    found = KeyNumberOf(old[i]) == number;
  }
  // Without that key line every old line is already copied, so the new entry goes at the end.
  if (!found) out.push_back(PropertyKeyLine(number));
  if (!text.empty()) out.push_back(CutText(text));
  while (i < old.size() && !IsKeyLine(old[i])) ++i;
  out.insert(out.end(), old.begin() + ptrdiff_t(i), old.end());
  return out;
}

// The bytes first..last of the document, fewer at its end.
std::string SectionBytes(const std::string& document, int64_t first, int64_t last) {
  std::string out;
  platform::FileStream in;
  // A negative start, an end before the start or a document that cannot be opened gives no bytes.
  if (first < 0 || last < first || in.Open(document, platform::OpenMode::Read) != 0) return out;
  if (in.Seek(first) != 0) return out;
  std::string block;
  // The range is inclusive: first 0 and last 24999 read blocks of 10000, 10000 and 5000 bytes.
  for (int64_t left = last - first + 1; left > 0;) {
    block.resize(size_t(std::min(left, kSectionBlock)));
    int err = 0;
    const size_t got = in.Read(block.data(), block.size(), err);
    // A read error or the end of the document stops the loop, keeping what was read so far.
    if (err != 0 || got == 0) break;
    out.append(block, 0, got);
    left -= int64_t(got);
  }
  return out;
}

// The property file in memory while a section is merged: one read and
// one write however many entries come in.
struct TPropertyFile {
  TLines lines;
  // Here an empty text line counts as no text, while MergeImportedSection counts any non-key line
  // as the imported text.
  std::unordered_map<int32_t, bool> hasText;  // the first key line of each number
  // The largest number seen; a moved entry gets largest + 1.
  int32_t largest = 0;

  explicit TPropertyFile(TLines l) : lines(std::move(l)) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const int32_t n = KeyNumberOf(lines[i]);
      if (n < 0 || hasText.count(n) != 0) continue;
      hasText[n] = i + 1 < lines.size() && !IsKeyLine(lines[i + 1]) && !lines[i + 1].empty();
      largest = std::max(largest, n);
    }
  }
  void Store(int32_t n, const std::string& text) {
    if (hasText.count(n) != 0) {
      // An existing number is rewritten in place, and each call rescans all lines; a new number is
      // appended at the end.
      lines = ReplaceEntry(lines, n, text);
    } else {
      lines.push_back(PropertyKeyLine(n));
      if (!text.empty()) lines.push_back(text);
    }
    // An entry stored without text leaves its number free for a later entry with the same number.
    hasText[n] = !text.empty();
    largest = std::max(largest, n);
  }
};

bool MergeImportedSection(const std::string& bytes) {
  // The bytes go to the import file and are read back, so they are split into lines exactly as the
  // property file is.
  if (!WriteFileOrWarn(kPropertyImportName, bytes)) return false;
  const TLines imported = ReadLines(kPropertyImportName);
  // The table is not ended here, so the pairs stay for ImportedPropertyNumber after the merge.
  if (!Table) BeginPropertyCollection();
  // Collected numbers are dropped; both vectors grow together, so index i pairs them.
  Table->numbers.clear();
  Table->storedAs.clear();
  const TLines old = ReadLines(kPropertyFileName);
  TPropertyFile file(old);
  for (size_t i = 0; i < imported.size(); ++i) {
    const int32_t n = KeyNumberOf(imported[i]);
    if (n < 0) continue;
    const bool hasText = i + 1 < imported.size() && !IsKeyLine(imported[i + 1]);
    const auto taken = file.hasText.find(n);
    // A number whose current entry has text moves to largest + 1. With keys 1 (text "a") and 5, an
    // imported #000001 "b" is stored as 6, and a second clash gets 7. A number that is absent or
    // has no text keeps its own.
    const int32_t storedAs = taken != file.hasText.end() && taken->second ? file.largest + 1 : n;
    Table->numbers.push_back(n);
    Table->storedAs.push_back(storedAs);
    file.Store(storedAs, hasText ? CutText(imported[i + 1]) : std::string());
  }
  // The backup holds the lines as read before the merge, rewritten with CR LF; the property file
  // is written only after the backup succeeded.
  return WriteFileOrWarn(kPropertyBackupName, JoinLines(old)) &&
         WriteFileOrWarn(kPropertyFileName, JoinLines(file.lines));
}

}  // namespace

int32_t PropertyNumberOfZ(float z) {
  // NaN and infinities are rejected here as well.
  if (!std::isfinite(z) || z >= kNoPropertyAbove) return -1;
  // z = -1042.3 gives round(42.3) = 42; z = -1000.4 gives 0, which the next check rejects.
  const double n = std::round(-(double(z) + 1000.0));
  return n > 0.0 && n < double(kLargestProperty) ? int32_t(n) : -1;
}

std::string PropertyNumberText(int32_t number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", int(number));
  return buf;
}

std::string PropertyKeyLine(int32_t number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06d", int(number));
  return buf;
}

// The whole file is read for each call.
std::string ReadPropertyText(int32_t number) { return TextOf(ReadLines(kPropertyFileName), number); }

bool CreatePropertyFile() { return core::CreateEmptyFile(WorkFilePath(kPropertyFileName)); }

int32_t NextPropertyNumber() {
  // If creating fails, no lines are read and the result is 1.
  if (!platform::FileExists(WorkFilePath(kPropertyFileName))) CreatePropertyFile();
  int32_t largest = 0;
  // Non-key lines give -1 and cannot lower the maximum, which starts at 0.
  for (const std::string& line : ReadLines(kPropertyFileName)) largest = std::max(largest, KeyNumberOf(line));
  return largest + 1;
}

bool WritePropertyText(int32_t number, const std::string& text) {
  // A missing file gives no lines, so the backup is written empty and the new file holds only the
  // new entry.
  const TLines old = ReadLines(kPropertyFileName);
  const std::string oldBytes = JoinLines(old);
  // The previous state stays as the backup; it is written first, so a
  // failure of either write leaves "EIGENSCH.TMP" as it was.
  if (!WriteFileOrWarn(kPropertyBackupName, oldBytes)) return false;
  return WriteFileOrWarn(kPropertyFileName, JoinLines(ReplaceEntry(old, number, text)));
}

void BeginPropertyCollection() {
  // Replaces any earlier table, dropping its numbers and import pairs.
  Table = std::make_unique<TPropertyNumberTable>();
  Table->numbers.reserve(kMaxCollectedProperties);
}

void EndPropertyCollection() { Table.reset(); }

const TPropertyNumberTable& PropertyNumbers() {
  static const TPropertyNumberTable kEmpty;
  // Without a table, lookups see no numbers and fall through.
  return Table ? *Table : kEmpty;
}

void CollectPropertyNumber(float z) {
  const int32_t n = PropertyNumberOfZ(z);
  // A z without a number, no running collection, or a table already holding 5000 numbers adds
  // nothing.
  if (n < 1 || !Table || Table->numbers.size() >= size_t(kMaxCollectedProperties)) return;
  // The linear search keeps the first-seen order, which becomes the order of the section.
  if (std::find(Table->numbers.begin(), Table->numbers.end(), n) == Table->numbers.end()) Table->numbers.push_back(n);
}

std::string PropertySectionText() {
  const TLines lines = ReadLines(kPropertyFileName);
  std::string out;
  for (const int32_t n : PropertyNumbers().numbers) {
    out.append(PropertyKeyLine(n)).append("\r\n");
    const std::string text = TextOf(lines, n);
    // A number without text still gets its key line, so an import learns of it.
    if (!text.empty()) out.append(text).append("\r\n");
  }
  return out;
}

bool ReadPropertySection(const std::string& document, int64_t first, int64_t last, bool import) {
  const std::string bytes = SectionBytes(document, first, last);
  if (import) return MergeImportedSection(bytes);
  std::string old;
  // The old bytes go to the backup as they are; the read's result is not checked.
  platform::ReadWholeFile(WorkFilePath(kPropertyFileName), old);
  if (!WriteFileOrWarn(kPropertyBackupName, old)) return false;
  // The section bytes replace the property file whole, even when they are empty.
  return WriteFileOrWarn(kPropertyFileName, bytes);
}

int32_t ImportedPropertyNumber(int32_t number) {
  const TPropertyNumberTable& t = PropertyNumbers();
  // After a plain collection storedAs is empty, so every number maps to itself.
  for (size_t i = 0; i < t.numbers.size() && i < t.storedAs.size(); ++i)
    if (t.numbers[i] == number) return t.storedAs[i];
  return number;
}

void MapImportedPropertyNumber(core::TPathRecord& record) {
  // Only contour starts (kind 11) carry property numbers.
  if (record.kind != 11) return;
  const int32_t n = PropertyNumberOfZ(record.z);
  if (n < 1) return;
  const int32_t to = ImportedPropertyNumber(n);
  // For example, z = -1003 with 3 stored as 8 becomes -1008; an unmoved number leaves z, and any
  // fraction in it, unchanged.
  if (to != n) record.z = -(1000.0f + float(to));
}

void ResetPropertyTextsState() { Table.reset(); }

}  // namespace drawing
