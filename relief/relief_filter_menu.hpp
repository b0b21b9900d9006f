#pragma once
// The relief filter menu: spike removal, median, 5 x 5 and 7 x 7 smoothing,
// doubling with smoothing, curvature limit, ball offset and the correction
// filter, each replacing the relief work file by a filtered copy after an
// undo point, plus the menu's help page.
//
// Every filter writes its result beside the work file and puts it in place
// only when it is whole: a cancel or a failure leaves "RELAR0.TMR" and
// "RELAR0.BAK" as they were. A replaced work file becomes "RELAR0.BAK".
//
// The correction filter is a closing of the relief with the cutter's shape
// (border, offset, invert, offset, invert back, crop): every hollow
// narrower than the cutter is filled, so the relief keeps only what the
// cutter can cut.
#include <cstdint>
#include <string>

#include "ui/choice_menu.hpp"

namespace relief {

// Settings block 48; the fields this menu does not read keep their factory values.
#pragma pack(push, 1)
struct TReliefFilterSettings {
  float unused0;
  float unused4;
  int16_t unused8;
  int16_t correctionCode;  // neighbourhood code of the correction filter: 2 full window, 3 separable
  int16_t unused12;
  int16_t unused14;
  float correctionRadius;  // mm
  uint8_t cutterKind;      // 0 flat end mill, 1 ball cutter
};
#pragma pack(pop)
static_assert(sizeof(TReliefFilterSettings) == 21);
inline constexpr int kReliefFilterBlock = 48;

inline constexpr uint8_t kCutterFlat = 0, kCutterBall = 1;

// The menu; without relief data the warning of text 3178.
void ReliefFilterMenu();
// Title, entries, pictures, flags and the three info lines (kept in `notes`).
void FillReliefFilterMenu(ui::TChoiceMenu& menu, ui::TChoiceNoteLines& notes);

void SpikeRemovalCommand();
void MedianFilterCommand();
void DoubleAndSmoothCommand();
void CurvatureLimitCommand();
void BallOffsetCommand();
void ReliefCorrectionFilterCommand();

// The spike height the spike form takes: 0.01 .. 10 mm as typed.
bool SpikeHeightAccepted(float value);
// The curvature limit of the percentage v on a relief of x step stepX:
// (10 v + 2) x stepX / 2 (the circle's radius is its square).
float CurvatureLimitValue(float v, float stepX);
// The ball radius of the offset filter: (v + 2) x stepX / 2.
float BallOffsetRadius(float v, float stepX);

// The work relief limited in curvature; the view redrawn when asked. True
// when the work file was replaced.
bool CurvatureLimitWorkFile(bool redraw, float value);
// The work relief offset by a ball of radius r with neighbourhood `code`.
// A failure shows the offset's message (28 or 58; nothing after a cancel)
// and leaves the work relief as it was. True when it was replaced.
bool BallOffsetWorkFile(uint8_t code, float r);

// The correction filter's dialog: radius (0.01 .. 10 mm), cutter kind and
// neighbourhood. False when cancelled (nothing changed).
bool RunCorrectionFilterDialog(float& radius, int16_t& code, uint8_t& kind);
// A relief file offset by a flat end mill (kind 0) or a ball cutter (kind 1)
// of the radius. A failure shows the offset's message and sets IoErrorCode
// to 10. True when the target was written.
bool OffsetReliefWithCutter(uint8_t code, uint8_t kind, const std::string& source, const std::string& target,
                            float radius);
// The correction filter on the work relief: its result has the relief's
// size and origin. True when the work file was replaced (its old content
// then in "RELAR0.BAK"); otherwise IoErrorCode is above 0 and both files
// are as they were.
bool ApplyReliefCorrectionFilter(uint8_t code, uint8_t kind, bool redraw, float radius);

// The count, a blank and text 476 at the screen's character cell (1, 2),
// shown for half a second.
void ShowFilterCount(int32_t count);

// A seam for tests: the chosen step of the next correction filter fails.
enum class TCorrectionStep : uint8_t { None, Border, FirstOffset, Invert, SecondOffset, InvertBack, Crop, Install };
void InjectCorrectionFault(TCorrectionStep step);

void ResetReliefFilterMenuState();

}  // namespace relief
