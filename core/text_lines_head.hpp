#pragma once
// The head of the text-line file "VS01.TMP" and of every ".SLD" document:
// 379 bytes at the start of the file. In "VS01.TMP" the head is followed by
// up to 4000 text lines of 219 bytes (160 bytes of text parameters, then the
// 59-byte placement computed from them); a document stores only the 160
// parameter bytes of each line.
#include <cstddef>
#include <cstdint>

#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/work_file_names.hpp"

namespace core {

inline constexpr int32_t kTextLinesHeadSize = 379;
inline constexpr int32_t kTextLineSize = 219;       // one line in "VS01.TMP"
inline constexpr int32_t kTextParamsSize = 160;     // the part a document keeps
inline constexpr int32_t kTextPlacementSize = 59;   // recomputed when drawn
inline constexpr int16_t kMaxTextLines = 4000;
inline constexpr const char* kTextLinesFileName = core::kTextLinesWorkFile;

#pragma pack(push, 1)
struct TTextLinesHead {
  TBox2D workArea;           // 0: copy of the work area; first byte 0 = a document without frame
  float leftMargin;          // 18: margins of the work area: percent when positive, mm when negative
  float topMargin;           // 22
  float rightMargin;         // 26
  float bottomMargin;        // 30
  uint8_t workAreaBits;      // 34: work-area display bits (at most 7)
  int16_t lineCount;         // 35: number of text lines, 0..4000
  float sizeUpPercent;       // 37: control code 24 (journal label Gr)
  float sizeDownPercent;     // 41: control code 25 and small capitals (Kl)
  float raisePercent;        // 45: control code 30 (Ho)
  float lowerPercent;        // 49: control code 31 (Ti)
  float widenPercent;        // 53: control codes 29 and 19 (Ve)
  float extraSlant;          // 57: degrees, control code 15 (Ne)
  float wordSpaceFactor;     // 61: journalled times 100 (Wa)
  float percent65;           // 65: kept, not read by the layout
  float percent69;           // 69: kept, not read by the layout (Sp)
  float shearAngle;          // 73: degrees, control code 4 (Sv)
  int32_t sectionOffsets[4];  // 77: document: layer data, auxiliary lines, tool entries, frame
  int32_t runningNumber;     // 93: the sign number (Nr)
  int32_t documentValues[18];  // 97: document: property texts, their end, reserved
  float textDefault169;      // 169
  uint8_t reserved173;       // 173
  uint8_t version;           // 174: document version
  uint8_t noteLines[4][51];  // 175: four string[50] (length byte + 50 characters)
};
#pragma pack(pop)

static_assert(sizeof(TTextLinesHead) == kTextLinesHeadSize);
static_assert(offsetof(TTextLinesHead, lineCount) == 35);
static_assert(offsetof(TTextLinesHead, shearAngle) == 73);
static_assert(offsetof(TTextLinesHead, runningNumber) == 93);
static_assert(offsetof(TTextLinesHead, textDefault169) == 169);
static_assert(offsetof(TTextLinesHead, version) == 174);
static_assert(offsetof(TTextLinesHead, noteLines) == 175);
static_assert(kTextParamsSize + kTextPlacementSize == kTextLineSize);

// One text line's parameters: also the text parameters of the settings
// (block 38) and the first 160 bytes of every line of "VS01.TMP".
#pragma pack(push, 1)
struct TTextParams {
  float x, y;               // 0: reference point, mm
  ShortString<12> font;     // 8: font file name (".VZE")
  uint8_t caseMode;         // 21: 'K' as typed, 'G' capitals (small capitals for lower case)
  float height;             // 22: character height, mm
  uint8_t lengthMode;       // 26: 'B' fit to the length, 'T' shrink when longer, 'V' natural
  float widthFactor;        // 27: negative: mirrored text
  float length;             // 31: line length in mm (the frame's width); 'V' gets the measured one
  float slant;              // 35: degrees
  float spacing;            // 39: between characters, font units
  uint8_t alignment;        // 43: low six bits 12 left, 18 right, 26 centre; 0x40 baseline, 0x80 middle, 0xC0 top
  float radius;             // 44: 0 straight; > 0 reference point on the circle; < 0 it is the centre
  float angle;              // 48: degrees: direction of straight text, position of arc text
  uint8_t side;             // 52: 'N' outside of the arc, read clockwise (straight: turned 180 degrees); 'P'
  float value53;            // 53: kept with the line, not read by the layout
  ShortString<100> text;    // 57: code page 437, with the inline control codes
  int16_t layer;            // 158: 0..50
};
// The frame of a laid-out line. For arc text corner 1 is the start of arc
// 1 (on which the glyphs sit), corner 2 its end, corner 3 the start of
// arc 2, corner 4 its end.
struct TTextPlacement {
  float arc1Radius, arc1Start, arc1Sweep;  // 0: radians
  float arc2Radius, arc2Start, arc2Sweep;  // 12
  float corners[4][2];                     // 24: x, y of corners 1..4
  uint8_t arcFlag;                         // 56: 1 arc text, 0 straight
  uint8_t unused[2];                       // 57
};
struct TTextLine {
  TTextParams params;
  TTextPlacement placement;
};
#pragma pack(pop)
static_assert(offsetof(TTextParams, caseMode) == 21);
static_assert(offsetof(TTextParams, lengthMode) == 26);
static_assert(offsetof(TTextParams, alignment) == 43);
static_assert(offsetof(TTextParams, side) == 52);
static_assert(offsetof(TTextParams, text) == 57);
static_assert(offsetof(TTextParams, layer) == 158);
static_assert(sizeof(TTextParams) == kTextParamsSize);
static_assert(offsetof(TTextPlacement, corners) == 24);
static_assert(offsetof(TTextPlacement, arcFlag) == 56);
static_assert(sizeof(TTextPlacement) == kTextPlacementSize);
static_assert(sizeof(TTextLine) == kTextLineSize);

// The head of "VS01.TMP" as the program holds it in memory.
inline TTextLinesHead TextLinesHead{};
// The line being edited (1-based) and its record: the text parameters and
// the placement computed from them.
inline int16_t CurrentTextLine = 1;
inline TTextParams TextParams{};
inline TTextPlacement TextPlacement{};

}  // namespace core
