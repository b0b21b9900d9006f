#pragma once
// Contour hatching of height levels (the photo cut): the relief is cut into
// N height levels, the outline of each level traced from a sliced and grown
// bitmap, and the band between one level's outline and the next one's
// hatched with parallel lines whose spacing and angle depend on the level:
// the highest level the widest spacing, the lowest the narrowest, so the
// picture's tones appear as hatch densities. The result is one object in
// tool-path layer file 0.
//
// The relief work file is never touched: the run mirrors it in height into
// a scratch relief and slices that. Its scratch files live in the work
// folder and are emptied or deleted at the end of every run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tool_record.hpp"

namespace photo {

inline constexpr int kPhotoCutBlock = 70;
inline constexpr int kMostPhotoCutLevels = 32;
inline constexpr uint16_t kCmdContourHatch = 1765;

#pragma pack(push, 1)
// Settings block 70.
struct TPhotoCutParams {
  int16_t LevelCount;        // N, 1..32
  float SpacingDensity;      // b of the spacing formula
  float SpacingScale;        // g of the spacing formula
  int16_t LevelAngleMode;    // -2 turning with the level, -1 alternating, else degrees
  float SecondHatchPercent;  // percent of the spacing kept between a line's end and the contour
  int16_t HatchDirections;   // 1..6 per band
  char MeanderHatching;      // 'J': lines joined into meanders
  char AddLevelContours;     // 'J': each level's outline goes into the result
  core::TToolRecord PhotoCutTool;
};
#pragma pack(pop)
static_assert(sizeof(TPhotoCutParams) == 160);
static_assert(offsetof(TPhotoCutParams, SecondHatchPercent) == 12 && offsetof(TPhotoCutParams, PhotoCutTool) == 20);

// Block 70 as stored, the level count and directions held to their ranges.
TPhotoCutParams ReadPhotoCutParams();

// s_i = 25 / (b + 25) x N / i x w x (g / 20 + 2), w the tool's tip width.
float LevelSpacing(const TPhotoCutParams& p, int level);
// a_i in degrees: mode -2 (1 - i/N) x 180; -1 the same for even levels and
// its supplement for odd ones; any other mode the mode itself.
float LevelAngle(int16_t mode, int level, int count);
// The height of level i (1..N): z maximum - (i - 1/2) dz, computed from i,
// so that no running sum can give N + 1 levels.
float LevelHeight(float zMaximum, float dz, int level);

// "FotoSch" + the level in two digits + ".TMP", in the work folder.
std::string PhotoCutLevelFileName(int level);
// The height-mirrored copy of the work relief that the run slices.
std::string PhotoCutScratchReliefName();

// The settings form (text 3280); false when cancelled. The values are
// taken into p, not stored.
bool PhotoCutForm(TPhotoCutParams& p);
// The tool dialog on the photo cut's tool; false when cancelled.
bool ChoosePhotoCutTool(TPhotoCutParams& p);

// The run on the settings given (stored by the caller): levels, bands,
// the result object. A picture of one grey and a tool without a depth that
// cuts are refused first, with nothing changed. False,
// after the reason was shown, when it refused, stopped with an error or
// drew no hatch line at all; after an error or without a line tool-path
// layer file 0 is left empty.
bool PhotoCutGenerate(const TPhotoCutParams& p);

// Command 1765 and entry 4 of the method chooser: form, tool, block 70
// stored, the run. True only when the result object was written.
bool PhotoCutRun();

// ---- Seam for tests -------------------------------------------------------------------
// Told of every level before it is sliced: its number and its depth below
// the relief's top. Null: nobody listens.
extern void (*PhotoCutLevelSeam)(int level, float depth);

}  // namespace photo
