#pragma once
// The head of the text-line file "VS01.TMP" and of every ".SLD" document:
// 379 bytes at the start of the file. In "VS01.TMP" the head is followed by
// up to 4000 text lines of 219 bytes (160 bytes of text parameters, then the
// 59-byte placement computed from them); a document stores only the 160
// parameter bytes of each line.
#include <cstddef>
#include <cstdint>

#include "core/path_records.hpp"

namespace core {

inline constexpr int32_t kTextLinesHeadSize = 379;
inline constexpr int32_t kTextLineSize = 219;       // one line in "VS01.TMP"
inline constexpr int32_t kTextParamsSize = 160;     // the part a document keeps
inline constexpr int32_t kTextPlacementSize = 59;   // recomputed when drawn
inline constexpr int16_t kMaxTextLines = 4000;
inline constexpr const char* kTextLinesFileName = "VS01.TMP";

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

// The head of "VS01.TMP" as the program holds it in memory.
inline TTextLinesHead TextLinesHead{};
// The line being edited (1-based) and its record: the text parameters and
// the placement computed from them.
inline int16_t CurrentTextLine = 1;
inline uint8_t TextParams[kTextParamsSize]{};
inline uint8_t TextPlacement[kTextPlacementSize]{};

}  // namespace core
