#pragma once
// Character files (".ZEI"): the older stroke format, a set of up to 100
// glyphs (slot g is character 32 + g) whose strokes are decimal fixed-point
// records. One set is held in memory at a time; its glyphs are rendered into
// path records, and a drawing is written out as a series of such files.
//
// File layout (little-endian): the 20-character head "ubu 86            20",
// '0', a table of 101 six-byte slot entries (entry 100 only ends slot 99),
// then the glyph data. A file is 628 + D bytes, D the data length.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr int32_t kZeiImageBytes = 50628;
inline constexpr int32_t kZeiMaxReadBytes = 50000;  // the most of a file that is read
inline constexpr int32_t kZeiDataStart = 627;
inline constexpr int kZeiSlots = 100;
inline constexpr int kZeiFirstCode = 32;
inline constexpr int kZeiExportSlot = 33;  // 'A': an exported drawing goes wholly there

// Opcodes of the glyph records.
enum : uint8_t {
  kZeiRelative = 1,
  kZeiAbsolute = 2,
  kZeiArc = 3,
  kZeiSkip = 4,
  kZeiTool = 24,
  kZeiGroupStart = 26,
  kZeiGroupEnd = 27,
  kZeiRelative3D = 101,
};

#pragma pack(push, 1)
struct TZeiSlotEntry {
  uint8_t unused;
  uint8_t widthHundredths;
  uint16_t widthWhole;
  uint16_t start;  // of the slot's records, relative to the data
};
struct TZeiCharacterFile {
  char head[20];
  char zero;
  TZeiSlotEntry slots[kZeiSlots + 1];
  uint8_t data[kZeiImageBytes - kZeiDataStart];
};
#pragma pack(pop)
static_assert(sizeof(TZeiSlotEntry) == 6);
static_assert(offsetof(TZeiCharacterFile, slots) == 21);
static_assert(offsetof(TZeiCharacterFile, data) == kZeiDataStart);
static_assert(sizeof(TZeiCharacterFile) == kZeiImageBytes);

// The loaded set; null while none is allocated.
extern std::unique_ptr<TZeiCharacterFile> CharacterImage;
// Bytes of the image that came from the file (the head and table of an
// empty set otherwise): a glyph exists only inside them.
extern int32_t CharacterImageBytes;

// Allocates the image when needed, empties it and reads up to 50000 bytes
// of the file into it; a missing file leaves the set empty.
void LoadCharacterFile(const std::string& name);
void ResetCharacterImage();  // the head, '0' and every slot empty
void FreeCharacterFile();
bool ZeiGlyphDefined(int slot);
// False when the slot's records do not hold together: an unknown opcode, a
// record shorter than its layout, or one that runs past the slot's end
// (unless the read limit cut the file there). A slot without a glyph is whole.
bool ZeiGlyphWhole(int slot);
float ZeiGlyphWidth(int slot);  // font units; 0 for a slot without an entry
// The box of the slot's drawn strokes in font units (splines at 4 points a
// span, as the picker draws them); false when nothing is drawn.
bool ZeiGlyphBox(int slot, core::TBox2D& box);

// A signed number as whole part and hundredths byte: a byte of 100 and more
// is negative, -(whole + (byte - 100) / 100).
float DecodeZeiNumber(uint16_t whole, uint8_t hundredths);
// Written towards zero: -2.5 is (2, 150). Magnitudes beyond 65535.99 are held there.
void EncodeZeiNumber(float value, uint16_t& whole, uint8_t& hundredths);

// Writes the slot's glyph as path records to the channel (0: none) through
// the page buffer, which the caller allocates: font units times scale,
// width factor, slant (x gains y x slant), shear (y gains x x shear) and
// rotation (radians) as engraving glyphs are placed; with the centre flag
// rotation and shear act about half the glyph's width. steps = points per
// spline span; draw = also draw each record on the screen.
void RenderCharacterGlyph(int16_t channel, int slot, bool centre, float x0, float y0, float scale, float widthFactor,
                          float slant, float shear, float rotation, uint8_t steps, uint8_t draw);

// Writes the drawing of a path file as character files stem01.ZEI,
// stem02.ZEI, ... (all in slot 33), starting a new file before one grows
// past what a reader takes. number ends at the last file written (0: none,
// as for a drawing without records); error is
// set when a file could not be written (no room and the user declined, a
// failed write, a 100th file). The loaded set is gone afterwards.
void ExportVectorFileToZei(const std::string& vectorFile, const std::string& stem, uint8_t& number, bool& error);

void ResetCharacterFilesState();

}  // namespace drawing
