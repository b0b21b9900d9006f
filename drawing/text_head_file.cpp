/*
 * Manages the text-lines work file, a head of kTextLinesHeadSize bytes followed by fixed-size text
 * lines, together with the global head core::TextLinesHead and core::CurrentTextLine. Reading the
 * head creates or refills a file too short to hold one, and saving raises the stored line count
 * but writes at most kMaxTextLines. Repair reads the head and each whole line, replaces
 * out-of-range values with defaults, writes back only the changed lines and then the head, and
 * reports how many values it replaced. New text parameters come from a parameter block that is
 * reset and read again when invalid, then placed from the work area.
 */
#include "drawing/text_head_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_defaults.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"

namespace drawing {

namespace {

// Where a float is compared with a range, NaN must fail the check, so each
// test is written as "not inside".
bool Outside(float v, float limit) { return !(std::fabs(v) <= limit); }

// Only these nine codes pass; any other byte fails, and RepairLine replaces it with 90.
bool ValidAlignment(uint8_t code) {
  static constexpr uint8_t kValid[] = {76, 82, 90, 140, 146, 154, 204, 210, 218};
  return std::find(std::begin(kValid), std::end(kValid), code) != std::end(kValid);
}

// Opens "VS01.TMP" for reading and writing, made when missing. False when
// it could not be opened (reported by the checked operations).
bool OpenTextLinesFile(core::TFile& f) {
  const std::string name = TextLinesFileName();
  core::FileAssign(f, name);
  // Cleared first so the result reflects only this reset or rewrite.
  core::IoErrorCode = 0;
  // An existing file is opened without truncation so its head and lines survive; a missing one is
  // created empty with a record size of 1.
  if (core::FileNameExists(name)) core::FileReset(f, 1, core::kAccessReadWrite);
  else core::FileRewrite(f, 1);
  return core::IoErrorCode == 0;
}

// Left and bottom margins come from the min corner of the layout margins, right and top from the
// max corner.
void PutWorkArea(core::TTextLinesHead& head) {
  head.workArea = core::WorkAreaBox;
  head.leftMargin = core::LayoutMargins.min.x;
  head.bottomMargin = core::LayoutMargins.min.y;
  head.rightMargin = core::LayoutMargins.max.x;
  head.topMargin = core::LayoutMargins.max.y;
}

// ---- Repair -----------------------------------------------------------------------

// Counts the values a repair replaces. Fields of the packed records are
// taken and given back by value: a reference into them may be misaligned.
struct TRepair {
  // One TRepair is passed through the head and every line, so this ends as the total for the file.
  int32_t count = 0;

  template <typename T>
  T Fix(bool bad, T field, T value) {
    // A good field comes back unchanged, so callers assign the result back unconditionally.
    if (!bad) return field;
    ++count;
    return value;
  }
  // A float of a packed record, by its offset.
  template <typename Rec, typename Bad>
  void FloatAt(Rec& rec, size_t offset, Bad bad, float value) {
    // The float is copied out and in byte by byte, so no float is accessed at a possibly unaligned
    // address.
    uint8_t* at = reinterpret_cast<uint8_t*>(&rec) + offset;
    float v;
    std::memcpy(&v, at, sizeof v);
    // Only a bad value is overwritten and counted; the checks are written as negated ranges, so
    // NaN is always bad.
    if (bad(v)) std::memcpy(at, &value, sizeof value), ++count;
  }
};

bool RepairHead(core::TTextLinesHead& h, int16_t linesPresent, TRepair& r) {
  using H = core::TTextLinesHead;
  // Measured from the count at entry, so repairs done earlier with the same TRepair do not make
  // this return true.
  const int32_t before = r.count;
  // The work-area corners and the four margins must lie within ±10000; otherwise they become 0.
  for (size_t at : {offsetof(H, workArea.min.x), offsetof(H, workArea.min.y), offsetof(H, workArea.max.x),
                    offsetof(H, workArea.max.y), offsetof(H, leftMargin), offsetof(H, topMargin),
                    offsetof(H, rightMargin), offsetof(H, bottomMargin)})
    r.FloatAt(h, at, [](float v) { return Outside(v, 10000.0f); }, 0.0f);
  // A count the file cannot be meant to hold keeps the lines it does hold.
  h.lineCount = r.Fix(h.lineCount > core::kMaxTextLines || h.lineCount < 0, int16_t(h.lineCount), linesPresent);
  // These percentages must lie in 1..1000; otherwise they become 100.
  for (size_t at : {offsetof(H, sizeUpPercent), offsetof(H, sizeDownPercent), offsetof(H, raisePercent),
                    offsetof(H, lowerPercent), offsetof(H, widenPercent), offsetof(H, extraSlant),
                    offsetof(H, percent65), offsetof(H, percent69)})
    r.FloatAt(h, at, [](float v) { return !(v >= 1.0f && v <= 1000.0f); }, 100.0f);
  r.FloatAt(h, offsetof(H, wordSpaceFactor), [](float v) { return !(v >= 0.0f && v <= 100.0f); }, 1.0f);
  r.FloatAt(h, offsetof(H, shearAngle), [](float v) { return Outside(v, 45.0f); }, 0.0f);
  // Each negative section offset becomes 9999999; the word is copied because the array sits in a
  // packed record.
  for (size_t i = 0; i < sizeof h.sectionOffsets / sizeof(int32_t); ++i) {
    int32_t v;
    std::memcpy(&v, &h.sectionOffsets[i], sizeof v);
    v = r.Fix(v < 0, v, int32_t(9999999));
    std::memcpy(&h.sectionOffsets[i], &v, sizeof v);
  }
  const int32_t nr = h.runningNumber;
  // Zero or a magnitude above 999999 becomes 1; llabs works on int64 so that INT32_MIN cannot
  // overflow.
  h.runningNumber = r.Fix(nr == 0 || std::llabs(int64_t(nr)) > 999999, nr, int32_t(1));
  return r.count != before;
}

bool RepairLine(core::TTextParams& p, TRepair& r) {
  using P = core::TTextParams;
  const int32_t before = r.count;
  // A text too long keeps its first 100 characters: only its length byte changes.
  p.text.length = r.Fix(p.text.length > kMaxTextLength, p.text.length, uint8_t(kMaxTextLength));
  // The position must lie within ±10000 on each axis; otherwise it becomes 0.
  r.FloatAt(p, offsetof(P, x), [](float v) { return Outside(v, 10000.0f); }, 0.0f);
  r.FloatAt(p, offsetof(P, y), [](float v) { return Outside(v, 10000.0f); }, 0.0f);
  // Only the length byte is capped at 12, so the first 12 characters are kept.
  p.font.length = r.Fix(p.font.length > 12, p.font.length, uint8_t(12));
  r.FloatAt(p, offsetof(P, angle), [](float v) { return Outside(v, 360.0f); }, 0.0f);
  p.caseMode = r.Fix(p.caseMode != 'G' && p.caseMode != 'K', p.caseMode, uint8_t('K'));
  // The height must lie in 0.005..9999.99; otherwise it becomes 10.
  r.FloatAt(p, offsetof(P, height), [](float v) { return !(v >= 0.005f && v <= 9999.99f); }, 10.0f);
  // The width factor and length must lie within ±10000 and also be at least 0.001 in magnitude;
  // otherwise they become 1.
  r.FloatAt(p, offsetof(P, widthFactor), [](float v) { return Outside(v, 10000.0f) || std::fabs(v) < 0.001f; }, 1.0f);
  r.FloatAt(p, offsetof(P, length), [](float v) { return Outside(v, 10000.0f) || std::fabs(v) < 0.001f; }, 1.0f);
  p.lengthMode = r.Fix(p.lengthMode != 'B' && p.lengthMode != 'T' && p.lengthMode != 'V', p.lengthMode, uint8_t('V'));
  r.FloatAt(p, offsetof(P, slant), [](float v) { return Outside(v, 50.0f); }, 0.0f);
  r.FloatAt(p, offsetof(P, spacing), [](float v) { return !(v >= 0.0f && v <= 10000.0f); }, 2.5f);
  p.alignment = r.Fix(!ValidAlignment(p.alignment), p.alignment, uint8_t(90));
  // The radius is either 0 or between 1 and 10000 in magnitude; for example, 0.5 becomes 0.
  r.FloatAt(p, offsetof(P, radius), [](float v) { return Outside(v, 10000.0f) || (v != 0.0f && std::fabs(v) < 1.0f); }, 0.0f);
  r.FloatAt(p, offsetof(P, value53), [](float v) { return !(v >= 0.0f && v <= 10000.0f); }, 15.0f);
  p.side = r.Fix(p.side != 'N' && p.side != 'P', p.side, uint8_t('P'));
  // A negative layer would index the per-layer tables as badly as one above 50.
  p.layer = r.Fix(p.layer > core::kMaxLayerNumber || p.layer < 0, p.layer, int16_t(0));
  return r.count != before;
}

}  // namespace

std::string TextLinesFileName() { return core::FolderJoin(core::WorkFolder, core::kTextLinesFileName); }

// Sets fields in memory only, without touching any file; fields not named here keep what the
// caller passed in.
void FillTextLinesHeaderDefaults(core::TTextLinesHead& head) {
  PutWorkArea(head);
  head.workAreaBits = 7;
  head.lineCount = 0;
  head.sizeUpPercent = 150.0f;
  head.sizeDownPercent = 75.0f;
  head.raisePercent = 50.0f;
  head.lowerPercent = 50.0f;
  head.widenPercent = 150.0f;
  head.extraSlant = 10.0f;
  head.wordSpaceFactor = 1.0f;
  head.percent65 = 110.0f;
  head.percent69 = 150.0f;
  head.shearAngle = 10.0f;
  head.runningNumber = 1;
  std::memset(head.documentValues, 0, sizeof head.documentValues);
  head.textDefault169 = 3.0f;
  head.version = 8;
  std::memset(head.noteLines, 0, sizeof head.noteLines);
}

void InitTextLinesHeader(core::TTextLinesHead& head) {
  // Besides filling the defaults, this clears the note lines of the global head and, if the file
  // exists, writes the global head.
  FillTextLinesHeaderDefaults(head);
  // The note lines of the program's head go too, and it is written.
  ClearTextNote();
  core::CurrentTextLine = 1;
}

void ReadTextLinesHeader(core::TTextLinesHead& head) {
  core::TFile f;
  if (!OpenTextLinesFile(f)) return;  // already shown and journalled
  int32_t moved = 0;
  // The record size is 1, so this count is the file's length in bytes.
  const bool shortFile = core::FileRecordCount(f) < core::kTextLinesHeadSize;
  if (!shortFile) core::FileBlockReadLong(f, &head, core::kTextLinesHeadSize, moved);
  if (shortFile) {
    core::TTextLinesHead fresh{};
    // Closed before InitTextLinesHeader, which may open the same file through ClearTextNote.
    core::FileClose(f);
    InitTextLinesHeader(fresh);
    head = fresh;
    // ClearTextNote wrote the program's head; the file gets the fresh one.
    if (OpenTextLinesFile(f)) core::FileBlockWriteLong(f, &head, core::kTextLinesHeadSize, moved);
  }
  core::FileClose(f);
}

void LoadTextLinesHeader() { ReadTextLinesHeader(core::TextLinesHead); }

// n is the line count the caller needs; a count above kMaxTextLines warns and returns false, but
// the head is still written.
bool SaveTextLinesHeader(core::TTextLinesHead& head, int16_t n) {
  bool refused = false;
  if (n > core::kMaxTextLines) {
    core::ShowWarning(core::LanguageText(kTextLinesFullMessage, -39));
    refused = true;
  } else if (head.lineCount < n) {
    // The count is only ever raised, so n = 0 leaves it unchanged.
    head.lineCount = n;
  }
  core::TTextLinesHead out = head;
  // Only the written copy is capped; the caller's head keeps its count.
  if (out.lineCount > core::kMaxTextLines) out.lineCount = core::kMaxTextLines;
  core::TFile f;
  core::FileAssign(f, TextLinesFileName());
  core::IoErrorCode = 0;
  // Opened without creation, so a missing file fails here.
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return false;  // already shown and journalled
  int32_t written = 0;
  core::FileBlockWriteLong(f, &out, core::kTextLinesHeadSize, written);
  core::FileClose(f);
  return !refused && written == core::kTextLinesHeadSize;
}

void ClearTextNote() {
  std::memset(core::TextLinesHead.noteLines, 0, sizeof core::TextLinesHead.noteLines);
  // The head is written only when the file already exists, so clearing a note never creates the
  // file.
  if (core::FileNameExists(TextLinesFileName())) SaveTextLinesHeader(core::TextLinesHead, core::CurrentTextLine);
}

void ClearTextLines() {
  // Reading the head first creates the file, or refills it, when it is shorter than a head.
  ReadTextLinesHeader(core::TextLinesHead);
  PutWorkArea(core::TextLinesHead);
  core::TextLinesHead.lineCount = 0;
  core::CurrentTextLine = 0;
  const std::string head(reinterpret_cast<const char*>(&core::TextLinesHead), core::kTextLinesHeadSize);
  // The file is rewritten as the head alone, so every line is dropped.
  core::WriteWholeFile(TextLinesFileName(), head);
  core::CurrentTextLine = 1;
  core::CreateEmptyFile(core::FolderJoin(core::WorkFolder, core::kPathWorkFile2));
  InitNewTextParams(core::TextParams);
  ClearTextPlacement(core::TextPlacement);
}

void LoadTextParams() {
  core::ReadParamBlock(kTextParamBlock, &core::TextParams, core::kTextParamsSize);
  if (!TextParamsInvalid(core::TextParams)) return;
  core::ResetTextParamBlock();
  // The second read is not checked again.
  core::ReadParamBlock(kTextParamBlock, &core::TextParams, core::kTextParamsSize);
}

void InitNewTextParams(core::TTextParams& params) {
  core::ReadParamBlock(kTextParamBlock, &params, core::kTextParamsSize);
  if (TextParamsInvalid(params)) {
    core::ResetTextParamBlock();
    core::ReadParamBlock(kTextParamBlock, &params, core::kTextParamsSize);
  }
  const core::TBox2D& box = core::WorkAreaBox;
  const float top = core::TextLinesHead.topMargin;
  // A top margin outside 0..100 counts as 0.
  const float margin = top >= 0.0f && top <= 100.0f ? top : 0.0f;
  params.x = (box.min.x + box.max.x) / 2.0f;
  // For example, a box with y from 0 to 1000 and a top margin of 10 gives y = 0 + 0.9 × 1000 − 10
  // = 890.
  params.y = box.min.y + (100.0f - margin) / 100.0f * (box.max.y - box.min.y) - 10.0f;
  params.text.length = 0;
  params.layer = ActiveLayer;
}

// Checks fewer fields than RepairLine, with limits of its own: height must lie in 0.01..10000 here
// against 0.005..9999.99 there, and case mode, alignment, side and layer are not checked.
bool TextParamsInvalid(const core::TTextParams& p) {
  const float r = std::fabs(p.radius);
  return p.text.length > kMaxTextLength || Outside(p.x, 10000.0f) || Outside(p.y, 10000.0f) ||
         Outside(p.angle, 360.0f) || !(p.height >= 0.01f && p.height <= 10000.0f) ||
         Outside(p.widthFactor, 10000.0f) || std::fabs(p.widthFactor) < 0.01f || Outside(p.length, 10000.0f) ||
         std::fabs(p.length) < 0.001f || (p.lengthMode != 'B' && p.lengthMode != 'T' && p.lengthMode != 'V') ||
         Outside(p.slant, 50.0f) || Outside(p.spacing, 10000.0f) || Outside(p.radius, 10000.0f) ||
         (r > 0.0f && r < 1.0f);
}

bool TextParamsEmptyOrInvalid(const core::TTextParams& p) { return p.text.length == 0 || TextParamsInvalid(p); }

bool ClampTextLength(core::ShortString<100>& text) {
  if (text.length > kMaxTextLength) text.length = kMaxTextLength;
  // True when the text is non-empty after the cap.
  return text.length != 0;
}

void ValidateTextHeaderNumber(core::TTextLinesHead& head) {
  const int32_t nr = head.runningNumber;
  // Allows magnitudes up to 100000, whereas RepairHead allows up to 999999.
  if (nr == 0 || std::llabs(int64_t(nr)) > 100000) head.runningNumber = 1;
}

int32_t TextLineOffset(int16_t k) {
  // k of 0 or below gives offset 0.
  if (k <= 0) return 0;
  const int16_t count = core::TextLinesHead.lineCount;
  // For example, with count 5 and k 9, the warning is shown and journalled (cut to 40 characters)
  // and k becomes 6.
  if (k > count + 1) {
    std::string warning = "Fehler: TextZeile #" + std::to_string(k) + "!";
    core::ShowWarning(warning.substr(0, 40));
    core::LogFileError(0, warning.substr(0, 40));
    // The max with 0 keeps k from going negative when the count is negative.
    k = int16_t(std::max<int>(count + 1, 0));
  }
  // The result is k × kTextLineSize, with k capped at kMaxTextLines.
  return int32_t(std::min<int16_t>(k, core::kMaxTextLines)) * core::kTextLineSize;
}

void RepairTextLinesFile(int32_t& count) {
  // Stays 0 when the file is missing, cannot be opened, or is shorter than a head.
  count = 0;
  const std::string name = TextLinesFileName();
  if (!core::FileNameExists(name)) return;
  core::TFile f;
  core::FileAssign(f, name);
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return;  // already shown and journalled
  const int32_t size = core::FileRecordCount(f);
  if (size < core::kTextLinesHeadSize) {
    core::FileClose(f);
    return;
  }
  // Whole lines only: a file holding the head and 2.5 lines' worth of bytes gives 2.
  const int16_t present =
      int16_t(std::min<int32_t>((size - core::kTextLinesHeadSize) / core::kTextLineSize, core::kMaxTextLines));
  core::TTextLinesHead head{};
  int32_t moved = 0;
  core::FileBlockReadLong(f, &head, core::kTextLinesHeadSize, moved);
  TRepair repair;
  const bool headChanged = RepairHead(head, present, repair);
  // Only lines the file holds whole are looked at.
  const int16_t lines = std::min(int16_t(head.lineCount), present);
  // The loop stops at the first I/O error.
  for (int16_t k = 1; k <= lines && core::IoErrorCode == 0; ++k) {
    const int32_t at = core::kTextLinesHeadSize + int32_t(k - 1) * core::kTextLineSize;
    core::TTextParams p{};
    core::FileSeek(f, at);
    core::FileBlockReadLong(f, &p, core::kTextParamsSize, moved);
    // A line that was read short or needed no repair is not rewritten.
    if (moved != core::kTextParamsSize || !RepairLine(p, repair)) continue;
    core::FileSeek(f, at);
    core::FileBlockWriteLong(f, &p, core::kTextParamsSize, moved);
  }
  core::FileClose(f);
  // Saved after closing, because SaveTextLinesHeader opens the file itself; n = 0 keeps the
  // repaired count.
  if (headChanged) SaveTextLinesHeader(head, 0);
  count = repair.count;
}

bool TextLinesPresent() {
  const std::string name = TextLinesFileName();
  // When the file is smaller than a head, false is returned and the global head is not touched.
  if (core::FileByteSize(name) < core::kTextLinesHeadSize) return false;
  core::TFile f;
  core::FileAssign(f, name);
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  int32_t moved = 0;
  // Overwrites the global head with the file's head as a side effect.
  core::FileBlockReadLong(f, &core::TextLinesHead, core::kTextLinesHeadSize, moved);
  core::FileClose(f);
  return core::TextLinesHead.lineCount > 0;
}

void ClearTextPlacement(core::TTextPlacement& placement) { std::memset(&placement, 0, sizeof placement); }

}  // namespace drawing
