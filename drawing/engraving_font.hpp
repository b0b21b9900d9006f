#pragma once
// The engraving font: one ".VZE" file of single-stroke glyphs loaded at a
// time from the program folder, its glyph metrics and its kerning.
//
// File layout (little-endian, no gaps):
//   0 .. 1660             TFontHeader
//   1661 .. 1661 + L - 1  glyph data, L = the offset of the entry for code 256
//   1661 + L ..           an optional kerning matrix of 6401 signed bytes
// Glyph coordinates and advances are in font units (one unit is a
// millimetre at a character height of 10 mm), stored as hundredths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/param_store.hpp"

namespace drawing {

inline constexpr int32_t kFontHeaderBytes = 1661;
inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kGlyphEntries = 225;  // codes 32..256; 256 only marks the end of 255
inline constexpr int kKerningPairs = 92;
inline constexpr int kKerningClasses = 80;
inline constexpr int32_t kKerningMatrixBytes = 6401;  // byte 0 unused, then 80 x 80 classes
inline constexpr int32_t kKerningTableBytes = 6627;   // classes of 32..256, the matrix, its flag
inline constexpr const char* kDefaultFontName = "G1500010.VZE";
inline constexpr const char* kFontExtension = ".VZE";

#pragma pack(push, 1)
struct TGlyphEntry {
  int32_t offset;    // start of the glyph's strokes within the glyph data
  uint16_t advance;  // hundredths of a font unit
};
struct TFontHeader {
  core::ShortString<7> maker;
  uint8_t scaleReal[6];  // a 48-bit real; stored and defaulted, read by nothing
  uint8_t flag14;
  core::ShortString<32> description;  // shown by the catalogue and the pickers
  TGlyphEntry glyphs[kGlyphEntries];
  int8_t pairKerning[256];  // tenths of a font unit for the built-in pairs 0..91
  uint8_t flag1654;
  uint8_t reciprocalReal[6];  // 1 / scaleReal
};
#pragma pack(pop)
static_assert(sizeof(TGlyphEntry) == 6);
static_assert(offsetof(TFontHeader, scaleReal) == 8);
static_assert(offsetof(TFontHeader, flag14) == 14);
static_assert(offsetof(TFontHeader, description) == 15);
static_assert(offsetof(TFontHeader, glyphs) == 48);
static_assert(offsetof(TFontHeader, glyphs) + (256 - kFirstGlyphCode) * sizeof(TGlyphEntry) == 1392);
static_assert(offsetof(TFontHeader, pairKerning) == 1398);
static_assert(offsetof(TFontHeader, flag1654) == 1654);
static_assert(offsetof(TFontHeader, reciprocalReal) == 1655);
static_assert(sizeof(TFontHeader) == kFontHeaderBytes);

// ---- Loaded-font state ----------------------------------------------------------
extern TFontHeader FontHeader;  // the header of the loaded font
// The glyph data read from the file: at most L bytes, fewer when the file is
// shorter. Empty when no font is held. Glyphs exist only inside these bytes.
extern std::vector<uint8_t> GlyphDataBuffer;
// Empty, or kKerningTableBytes: bytes 0..224 the class of codes 32..256,
// 225..6625 the matrix, 6626 = 1 when the font carries a matrix.
extern std::vector<uint8_t> KerningTable;
extern std::string LoadedFontName;  // file name of the loaded font; empty = none

void InitEngravingFontState();  // no buffers, no font name
void ResetEngravingFont();      // no font name, the header of an empty font
// Fills FontHeader with an empty font: maker, the reals, byte 14 = 1, the
// description "KeinName", no glyphs, no pair amounts. The bytes behind the
// description keep what they held.
void DefaultFontHeader();
// Frees the buffers and forgets the font name, so the next load reads again.
void FreeEngravingFont();
// Makes the font current. The folder part of the name is dropped; an empty
// name gives the default font. The file is looked up in the program folder,
// ignoring case. Loading the loaded name again does nothing. A font that is
// missing becomes an empty font in memory; one that does not hold together
// (shorter than its header, a glyph table that does not fit the file,
// glyphs whose records do not read whole or stray far from the glyph) is
// refused with a warning, and the default font is held under its name (an
// empty font when that fails too). The folder is never written.
void LoadEngravingFont(const std::string& name);
// The glyph table fits a file of fileBytes: offsets from 0 up, never
// falling, the last (the glyph data's length) within the file.
bool GlyphTableFits(const TFontHeader& header, int64_t fileBytes);
// Every glyph of a fitting table reads whole (GlyphRecordsHoldTogether)
// from the glyph data of size bytes.
bool GlyphsHoldTogether(const TFontHeader& header, const uint8_t* data, int64_t size);
// The file at path holds a header whose glyph table fits it and glyphs
// that hold together.
bool FontFileFits(const std::string& path);
// The file name LoadEngravingFont uses for a name: folder dropped, default
// for an empty name part.
std::string FontFileName(const std::string& name);

bool GlyphDefined(uint8_t code);
float GlyphAdvance(uint8_t code);  // font units; 0 below 32
// The bytes of a glyph inside GlyphDataBuffer; false (size 0) when the glyph
// is not defined.
bool GlyphBytes(uint8_t code, const uint8_t*& data, int32_t& size);
int32_t GlyphOffset(int code);  // the table's offset for code 32..256

// Tenths of a font unit between two characters: the matrix when the font
// has one (0 when either class is 0), else the built-in pair list.
int16_t KerningAmount(uint8_t first, uint8_t second);
// The built-in pair number 0..91 of two characters; -1 when not listed.
int16_t KerningPairNumber(uint8_t first, uint8_t second);
uint8_t KerningClass(uint8_t code);  // 1..80, or 0: never kerned by a matrix
// Byte index into the 6401-byte matrix of two classes 1..80.
inline int32_t KerningMatrixIndex(uint8_t class1, uint8_t class2) {
  return (int32_t(class1) - 1) * kKerningClasses + class2;
}

void NoteMissingFontFile();  // where a font file is missing or unreadable; does nothing
// Writes FontHeader (1661 bytes) as the named file in the program folder
// (its own folder part dropped) through a temporary file; an empty name
// does nothing. False when the write failed.
bool WriteEmptyFontFile(const std::string& name);

// The 48-bit real of the header: byte 0 the exponent with bias 129 (0 means
// zero), bytes 1-5 the mantissa, least significant first, with an implicit
// leading 1 and the sign in bit 7 of byte 5.
double Real48ToDouble(const uint8_t (&bytes)[6]);
void DoubleToReal48(double value, uint8_t (&bytes)[6]);

// Everything back to the state at start (tests).
void ResetEngravingFontState();

}  // namespace drawing
