#include "drawing/engraving_font.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/program_folders.hpp"
#include "drawing/glyph_render.hpp"
#include "platform/files.hpp"

namespace drawing {

TFontHeader FontHeader{};
std::vector<uint8_t> GlyphDataBuffer;
std::vector<uint8_t> KerningTable;
std::string LoadedFontName;

namespace {

constexpr size_t kMaxFontNameChars = 12;
constexpr int16_t kTextDamagedFont = 6220, kTextFontInstead = 6221;
constexpr int32_t kClassBytes = kGlyphEntries;  // the matrix follows the classes
constexpr int32_t kMatrixFlagAt = kClassBytes + kKerningMatrixBytes;
static_assert(kMatrixFlagAt + 1 == kKerningTableBytes);

constexpr uint8_t kDefaultScaleReal[6] = {0x9C, 0x00, 0x00, 0x0A, 0x85, 0x2C};  // 180900000.0

// Codes that kern by a matrix, in class order 1..80; every other code is
// class 0.
constexpr std::string_view kClassCodes =
    "!,./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\x81\x84\x8E\x94\x99\x9A\xE1";
static_assert(kClassCodes.size() == 77);

constexpr std::array<uint8_t, 256> MakeClassTable() {
  std::array<uint8_t, 256> t{};
  for (size_t i = 0; i < kClassCodes.size(); ++i) t[uint8_t(kClassCodes[i])] = uint8_t(i + 1);
  return t;
}
constexpr std::array<uint8_t, 256> kClassOfCode = MakeClassTable();
static_assert(kClassOfCode['V'] == 40 && kClassOfCode['a'] == 45 && kClassOfCode[0xE1] == 77);

// The built-in pairs: the pair number is the base of the first character
// plus the 1-based position of the second in its list.
struct TPairList {
  char first;
  int8_t base;
  std::string_view seconds;
};
constexpr TPairList kPairLists[] = {
    {'A', -1, "'TVWYvwy"}, {'F', 7, ",.A"},  {'L', 10, "'TVWYy"},
    {'O', 16, "T"},        {'P', 17, ",.A"}, {'R', 20, "TVWY"},
    {'T', 24, ",-.:;AOacejorsuwy"},          {'V', 41, ",-.:;Aaejoruy"},
    {'W', 54, ",-.Aaejoruy"},                {'Y', 65, ",-.:;Aaejopquv"},
    {'f', 79, "'"},        {'r', 80, "',-."}, {'v', 84, ",."},
    {'w', 86, ",."},       {'y', 88, ",."},  {'\'', 90, "s"},
};
static_assert(kPairLists[15].base + int(kPairLists[15].seconds.size()) == kKerningPairs - 1);

void SetGlyphTableEmpty() {
  std::memset(&FontHeader.glyphs, 0, sizeof FontHeader.glyphs);
  std::memset(&FontHeader.pairKerning, 0, sizeof FontHeader.pairKerning);
}

void ClearKerningMatrix() {
  KerningTable.assign(size_t(kKerningTableBytes), 0);
  for (int c = kFirstGlyphCode; c < 256; ++c) KerningTable[size_t(c - kFirstGlyphCode)] = kClassOfCode[size_t(c)];
}

// A font that is not there or cannot be used: nothing to draw, nothing to
// kern, and no byte of the font before it left behind.
void HoldEmptyFont() {
  DefaultFontHeader();
  GlyphDataBuffer.clear();
  ClearKerningMatrix();
}

std::string FontPath(const std::string& fileName) { return core::FolderJoin(core::ProgramFolder, fileName); }

// The matrix behind the glyph data, when the file holds all of it.
void ReadKerningMatrix(core::TFile& f, int64_t fileBytes, int32_t glyphBytes) {
  ClearKerningMatrix();
  const int64_t at = int64_t(kFontHeaderBytes) + glyphBytes;
  if (glyphBytes < 0 || fileBytes - at < kKerningMatrixBytes || at > INT32_MAX) return;
  core::FileSeek(f, int32_t(at));
  int32_t read = 0;
  core::FileBlockReadLong(f, KerningTable.data() + kClassBytes, kKerningMatrixBytes, read);
  if (read == kKerningMatrixBytes && core::IoErrorCode == 0) {
    KerningTable[size_t(kMatrixFlagAt)] = 1;
  } else {
    ClearKerningMatrix();
  }
}

// Header, glyph data and matrix of an open font file; false when the header
// could not be read whole or its glyph table does not fit the file.
bool ReadFontFile(core::TFile& f) {
  TFontHeader header{};
  int32_t read = 0;
  core::FileBlockReadLong(f, &header, kFontHeaderBytes, read);
  if (read != kFontHeaderBytes || core::IoErrorCode != 0) return false;
  if (!GlyphTableFits(header, core::FileRecordCount(f))) return false;
  std::memcpy(&FontHeader, &header, sizeof header);
  const int32_t glyphBytes = GlyphOffset(256);
  const int64_t fileBytes = core::FileRecordCount(f);
  // Only the bytes the file holds are taken, so an L past the end neither
  // allocates for it nor keeps anything of the font loaded before.
  const int64_t available = std::clamp<int64_t>(fileBytes - kFontHeaderBytes, 0, std::max(glyphBytes, 0));
  GlyphDataBuffer.assign(size_t(available), 0);
  read = 0;
  if (available > 0) core::FileBlockReadLong(f, GlyphDataBuffer.data(), int32_t(available), read);
  GlyphDataBuffer.resize(size_t(std::max(read, 0)));
  if (!GlyphsHoldTogether(header, GlyphDataBuffer.data(), int64_t(GlyphDataBuffer.size()))) return false;
  ReadKerningMatrix(f, fileBytes, glyphBytes);
  return true;
}

uint64_t LowBits(uint64_t v, int bits) { return v & ((uint64_t(1) << bits) - 1); }

// The warning of a font that does not hold together, and the font used in
// its place.
void WarnDamagedFont(const std::string& fileName, const std::string& instead) {
  std::string text = core::LanguageText(kTextDamagedFont, -39) + "\r\n" + fileName;
  if (!instead.empty()) text += "\r\n" + core::LanguageText(kTextFontInstead, -39) + " " + instead;
  core::ShowWarning(text);
}

// Reads the font file at path into the loaded-font state; false (an empty
// font held) when it is not there or does not hold together.
bool ReadFontAt(const std::string& path, bool& damaged) {
  damaged = false;
  if (!core::FileNameExists(path)) {
    HoldEmptyFont();
    return false;
  }
  const int32_t before = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::TFile f;
  core::FileAssign(f, path);
  core::FileReset(f, 1, core::kAccessRead);
  const bool opened = core::IoErrorCode == 0;
  const bool whole = opened && ReadFontFile(f);
  if (opened) core::FileClose(f);
  damaged = opened && !whole;
  if (!whole) HoldEmptyFont();
  if (core::IoErrorCode == 0) core::IoErrorCode = before;
  return whole;
}

}  // namespace

bool GlyphTableFits(const TFontHeader& header, int64_t fileBytes) {
  int64_t previous = 0;
  for (const TGlyphEntry& entry : header.glyphs) {
    const int64_t offset = entry.offset;  // a copy: the record is packed
    if (offset < previous) return false;
    previous = offset;
  }
  return fileBytes >= kFontHeaderBytes && previous <= fileBytes - kFontHeaderBytes;
}

bool GlyphsHoldTogether(const TFontHeader& header, const uint8_t* data, int64_t size) {
  for (int i = 0; i + 1 < kGlyphEntries; ++i) {
    const int64_t start = header.glyphs[i].offset, end = header.glyphs[i + 1].offset;  // copies: packed
    if (start < 0 || end > size) return false;
    if (end > start && !GlyphRecordsHoldTogether(data + start, int32_t(end - start))) return false;
  }
  return true;
}

bool FontFileFits(const std::string& path) {
  TFontHeader header{};
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != 0 || bytes.size() < sizeof header) return false;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (!GlyphTableFits(header, int64_t(bytes.size()))) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + kFontHeaderBytes;
  return GlyphsHoldTogether(header, data, int64_t(bytes.size()) - kFontHeaderBytes);
}

void InitEngravingFontState() {
  GlyphDataBuffer = {};
  KerningTable = {};
  LoadedFontName.clear();
}

void ResetEngravingFont() {
  LoadedFontName.clear();
  DefaultFontHeader();
}

void DefaultFontHeader() {
  FontHeader.maker.Set("Quorvel");
  std::memcpy(FontHeader.scaleReal, kDefaultScaleReal, 6);
  FontHeader.flag14 = 1;
  FontHeader.description.Set("KeinName");
  SetGlyphTableEmpty();
  FontHeader.flag1654 = 0;
  DoubleToReal48(1.0 / Real48ToDouble(FontHeader.scaleReal), FontHeader.reciprocalReal);
}

void FreeEngravingFont() {
  GlyphDataBuffer = {};
  KerningTable = {};
  LoadedFontName.clear();
}

std::string FontFileName(const std::string& name) {
  std::string folder, base, ext;
  core::SplitPathComponents(name, folder, base, ext);
  return base.empty() ? std::string(kDefaultFontName) : base + ext;
}

void LoadEngravingFont(const std::string& name) {
  const std::string fileName = FontFileName(name);
  if (fileName == LoadedFontName) return;
  LoadedFontName = fileName.substr(0, kMaxFontNameChars);
  const std::string path = FontPath(fileName);
  if (!core::FileNameExists(path)) {
    NoteMissingFontFile();
    HoldEmptyFont();
    // Only a font file name keeps its (empty) font; anything else is not a
    // font, and the next load tries again.
    if (core::UpperFileExtension(fileName) != kFontExtension) LoadedFontName.clear();
    return;
  }
  bool damaged = false;
  if (ReadFontAt(path, damaged)) return;
  NoteMissingFontFile();
  if (!damaged) return;
  // A font cut short or with a garbled glyph table would drop letters or
  // draw strokes far from their frame: the default font draws instead,
  // under the loaded name, so the warning comes once.
  bool fallbackDamaged = false;
  const bool fallback = fileName != kDefaultFontName && ReadFontAt(FontPath(kDefaultFontName), fallbackDamaged);
  WarnDamagedFont(fileName, fallback ? kDefaultFontName : "");
}

int32_t GlyphOffset(int code) {
  if (code < kFirstGlyphCode || code > 256) return 0;
  return FontHeader.glyphs[code - kFirstGlyphCode].offset;
}

bool GlyphBytes(uint8_t code, const uint8_t*& data, int32_t& size) {
  data = nullptr;
  size = 0;
  if (code < kFirstGlyphCode) return false;
  const int64_t start = GlyphOffset(code);
  const int64_t end = std::min<int64_t>(GlyphOffset(code + 1), int64_t(GlyphDataBuffer.size()));
  if (start < 0 || end <= start) return false;
  data = GlyphDataBuffer.data() + start;
  size = int32_t(end - start);
  return true;
}

bool GlyphDefined(uint8_t code) {
  const uint8_t* data;
  int32_t size;
  return GlyphBytes(code, data, size);
}

float GlyphAdvance(uint8_t code) {
  if (code < kFirstGlyphCode) return 0.0f;
  return float(FontHeader.glyphs[code - kFirstGlyphCode].advance) / 100.0f;
}

uint8_t KerningClass(uint8_t code) { return kClassOfCode[code]; }

int16_t KerningPairNumber(uint8_t first, uint8_t second) {
  for (const TPairList& list : kPairLists) {
    if (uint8_t(list.first) != first) continue;
    const size_t at = list.seconds.find(char(second));
    return at == std::string_view::npos ? int16_t(-1) : int16_t(list.base + int(at) + 1);
  }
  return -1;
}

int16_t KerningAmount(uint8_t first, uint8_t second) {
  if (KerningTable.size() == size_t(kKerningTableBytes) && KerningTable[size_t(kMatrixFlagAt)] == 1) {
    const uint8_t k1 = kClassOfCode[first], k2 = kClassOfCode[second];
    if (k1 == 0 || k2 == 0) return 0;
    return int8_t(KerningTable[size_t(kClassBytes + KerningMatrixIndex(k1, k2))]);
  }
  const int16_t pair = KerningPairNumber(first, second);
  return pair < 0 ? int16_t(0) : int16_t(FontHeader.pairKerning[pair]);
}

void NoteMissingFontFile() {}

bool WriteEmptyFontFile(const std::string& name) {
  if (name.empty()) return true;
  std::string folder, base, ext;
  core::SplitPathComponents(name, folder, base, ext);
  const std::string_view bytes(reinterpret_cast<const char*>(&FontHeader), sizeof FontHeader);
  return core::WriteWholeFile(FontPath(base + ext), bytes);
}

double Real48ToDouble(const uint8_t (&b)[6]) {
  if (b[0] == 0) return 0.0;
  uint64_t mantissa = 0;
  for (int i = 5; i >= 1; --i) mantissa = (mantissa << 8) | b[i];
  const bool negative = (b[5] & 0x80) != 0;
  const double fraction = 1.0 + double(LowBits(mantissa, 39)) / double(uint64_t(1) << 39);
  const double v = std::ldexp(fraction, int(b[0]) - 129);
  return negative ? -v : v;
}

void DoubleToReal48(double value, uint8_t (&b)[6]) {
  std::memset(b, 0, 6);
  if (value == 0.0 || !std::isfinite(value)) return;
  int exponent = 0;
  const double fraction = std::frexp(std::abs(value), &exponent);  // 0.5 <= fraction < 1
  uint64_t mantissa = uint64_t(std::llround(std::ldexp(fraction, 40)));  // 1 bit + 39 bits
  if (mantissa >> 40) mantissa >>= 1, ++exponent;  // rounding carried into a new bit
  const int biased = exponent - 1 + 129;
  if (biased <= 0) return;  // too small: zero
  if (biased > 255) {
    b[0] = 255, b[1] = b[2] = b[3] = b[4] = 0xFF, b[5] = 0x7F;  // too large: the largest value
  } else {
    b[0] = uint8_t(biased);
    for (int i = 1; i <= 5; ++i) b[i] = uint8_t(mantissa >> (8 * (i - 1)));
    b[5] &= 0x7F;  // the implicit leading 1 is not stored
  }
  if (value < 0) b[5] |= 0x80;
}

void ResetEngravingFontState() {
  FontHeader = TFontHeader{};
  InitEngravingFontState();
  ResetEngravingFont();
}

}  // namespace drawing
