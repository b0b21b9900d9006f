#pragma once
// The work area in millimetres and the working values that the settings
// image gives the program when it is loaded: the screen and display
// settings of the work-area record (block 3), the auxiliary-lines switch
// (block 1) and the drawing and language settings of block 0.
//
// "TRUV.PAR" is outside input, so every value that could index a table or
// size a drawing is brought into its range here.
#include <cstdint>

#include "core/path_records.hpp"

namespace core {

inline constexpr int kMaxLayerNumber = 50;  // the per-layer tables hold 51 entries
inline constexpr float kArcMinDensity = 3.8197186f;  // 12/pi: a point every 15 degrees
inline constexpr float kArcMaxDensity = 80.0f;

extern TBox2D WorkAreaBox;
extern TBox2D LayoutMargins;  // flags and left, bottom; right, top (percent or -mm)
extern float SnapGridStepX, SnapGridStepY;  // mm
extern uint8_t SnapGridShown;               // 1 while the snap grid is drawn
extern int16_t ArcResolution;               // arc flattening factor, 3..80
extern uint8_t CurveResolution;             // segments per curve piece, 2..80
extern float ArcMinDensity, ArcMaxDensity;  // arc points per radian
extern uint8_t DisplayModeFlags;
extern int16_t ReliefContrast;      // tenths; negative: inverted ramp
extern uint8_t SoundSetting;        // 1 beep, 2 warning beep, 3 silent
extern int16_t MarkedLayer;         // journal "KT="; -1 none
extern uint8_t ReliefZOffsetMode;   // 1: relief heights shown and entered with the z offset
// Sets ReliefZOffsetMode and keeps it in the work-area settings (block 3), so
// the next start and every reader of the block agree with the running program.
void SetReliefZOriginMode(uint8_t mode);
extern uint8_t PointDisplayOption;  // single path points reported and shown
extern uint8_t ScreenOption;        // yes/no of the screen settings
extern uint8_t HandleDragOption;    // yes/no of the dragging of selection handles
extern int16_t OverlayLayerNumber;
extern uint8_t PointMarkerMode;
extern uint8_t PictureMode;         // 0 banners still and no BMP columns
extern uint8_t AuxLineSnapOn;       // auxiliary lines shown and caught
extern int32_t FastDrawLimit;       // pixels; the fast drawing of path files
extern int16_t LanguageIndex;       // 0..11

// Copies the settings image into the working values (and, through
// ParamHooks, into the layer count and the crosshair circle above core).
void ApplyLoadedSettings();
// Only the work-area box of block 3 into WorkAreaBox.
void ApplyWorkAreaFromSettings();
// WorkAreaBox back into block 3.
void StoreWorkAreaInSettings();

void ResetWorkAreaState();

}  // namespace core
