#pragma once
// Four settings records that several areas read: the output port, plotter
// and laser settings (block 2), the work area with the screen and display
// settings (block 3), the path correction parameters (block 7) and the
// photo-engraving settings (block 27). Each is read and written whole with
// ReadParamBlock/WriteParamBlock; the writers here make the factory records.
#include <cstddef>
#include <cstdint>

#include "core/param_store.hpp"
#include "core/path_records.hpp"

namespace core {

inline constexpr int kPortBlock = 2;
inline constexpr int kWorkAreaBlock = 3;
inline constexpr int kCorrectionBlock = 7;
inline constexpr int kPhotoEngravingBlock = 27;

#pragma pack(push, 1)

// The parameters of one laser pen; the comments name the command each field
// is written as.
struct TLaserPenParams {
  float SpeedVL;     // "VL", m/s
  float SpeedVS;     // "VS", m/s
  int16_t ValueAV;   // "AV"
  int16_t ValueAC;   // "AC"
  float ValueCA;     // "CA"
  uint8_t FlagCM;    // "CM" when set, else "CO"
  float ValueLC;     // "LC"
  int16_t ValueLF;   // "LF"
  float ValueLP;     // "LP"
  int16_t ValueTA;   // "TA"
  int16_t ValueTB;   // "TB"
  float ValueTC;     // "TC"
  uint8_t FlagED3;   // "ED3" / "EO3"
  uint8_t FlagED4;   // "ED4" / "EO4"
  uint8_t FlagED13;  // "ED13" / "EO13" (laser type 2)
  uint8_t FlagED14;  // "ED14" / "EO14" (laser type 2)
};

// Block 2: the serial output port, the plotter, the printer and the laser.
struct TPortSettings {
  uint8_t ComPort;    // 1..4
  int32_t BaudRate;
  char Parity;        // 'E', 'N', 'O'
  uint8_t StopBits;
  uint8_t DataBits;
  uint8_t Handshake;  // 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF, 4 none
  uint8_t ByteDelay;  // ms before each byte
  float PlotterUnit;  // mm per plotter step
  float PenSpeed;
  int16_t PlotOffsetX, PlotOffsetY;  // plotter steps
  uint8_t CoordSeparator;
  ShortString<3> PlotExtension;
  float PlotParkX, PlotParkY;  // mm
  float PlotLiftHeight;        // mm
  char OutputTarget;           // 'J' file, 'N' serial port, 'D' printer queue
  char DialectOption1, DialectOption2, DialectOption3;
  int16_t ZundSdValue;
  int16_t ZundAsValue;
  int16_t PortatecNsChoice;
  uint8_t PortatecBtForm;
  char MultiCamToolByNumber;
  char ZundToolChangeSequence;
  int16_t LastPlotterDialect;
  ShortString<127> PrinterName;
  int16_t LaserType;
  float LaserFixtureX, LaserFixtureY;  // mm
  int16_t LastLaserPen;
  TLaserPenParams LaserPens[16];
};

// Block 3: the work area, the layout margins, screen and display settings.
struct TWorkAreaParams {
  float SnapGridStepX, SnapGridStepY;  // mm
  uint8_t ArcResolution;
  uint8_t CurveResolution;
  uint8_t DisplayModeFlags;
  int16_t ReliefContrast;    // tenths; negative: inverted ramp
  uint8_t SoundSetting;      // 1 beep, 2 warning beep, 3 silent
  TBox2D WorkAreaBox;        // the first kind byte is also the frame option
  TBox2D LayoutMargins;      // flags in the first kind byte; left, bottom, -, right, top
  int16_t PaletteKind;       // display palette code 1001..1017
  uint8_t ColorScheme;       // bits 0-2
  float CursorCircleRadius;  // mm
  uint8_t CursorSquareHalf;  // pixels
  int16_t MarkedLayer;       // journal "KT="; -1 none
  int16_t LayerCount;        // number of drawing layers (not the highest number)
  uint8_t CrosshairSetting;  // low two bits: line pattern
  uint8_t MenuStyle;         // HoverAreaMode
  char PrintFitToPage;       // 'J' fit, 'N' 1:1
  char PrintDrawingStyle;    // 'N' outlines, 'J' filled, 'B' tool track
  char PrintFrame;
  char PrintLabel;
  float PrintMargin;  // mm
  char PrintPenColours;
  int16_t PrintPenWidth;
  int16_t BitmapWidth, BitmapHeight;
  int16_t JpegQuality;
  uint8_t ReliefZOriginMode;   // 1 heights include the relief's Z origin
  uint8_t PointDisplayOption;  // single path points reported and shown
  uint8_t ScreenOption;        // yes/no of the screen settings
  uint8_t HandleDragOption;    // yes/no read by the dragging of selection handles
  uint8_t RulersShown;
  uint8_t LegendShown;
  uint8_t NoExitQuestion;      // 1: do not ask at exit whether to save the work
  int16_t OverlayLayerNumber;
  uint8_t Option90;
  char Option91;
  float Value92, Value96;
  int16_t WholeNumberOption;  // 0..100 of the options dialogs
  uint8_t PointMarkerMode;
  int16_t DosCharConversion;  // 1: screen text converted from the DOS code page
  uint8_t PictureMode;        // 0 off, 1 animated, 2 still
  int16_t OpenDrawingOption;  // yes/no read when drawings are opened
  int16_t JobType;            // 1 label .. 7 relief
  int16_t Word110, Word112, Word114, Word116, Word118;
};

// Block 7: the path correction pass and the display of the tool-path layers.
// The field names are the journal's keys.
struct TCorrectionParams {
  float A2, A3;      // angles
  float UeZ, UeO;    // "ÜZ", "ÜO"
  float Value16;
  uint8_t GL;
  uint8_t PN;
  uint8_t DC;
  uint8_t BL;
  uint8_t SI;
  uint8_t AZ;  // 0: the correction of the tool-path layers adds 16 to its mode
  uint8_t AV;
  uint8_t AN;
  uint8_t Switch13;
  uint8_t Switch14;
  float Value30;
  int32_t Value34;
  int32_t Value38;
  float Value42;
  uint8_t Bytes46[6];
  uint8_t PathDrawMode;     // passed to the drawing of the tool-path layers
  uint8_t LayersTopDown;    // not 0: tool-path layers drawn from 15 down to 0
  uint8_t LayerShown[16];   // a tool-path layer file is drawn only when not 0
  float Value70;
  uint8_t Byte74;
  int16_t Word75;
  float Value77, Value81, Value85;
  int16_t Word89;
  float Value91;
  int32_t Value95;
  float Value99;
  char Letter103;
  uint8_t Byte104, Byte105;
  char Letter106;
};

// Block 27: the raster methods of photo engraving.
struct TPhotoEngravingParams {
  float TipWidth;       // mm
  float ToolAngle;      // degrees
  float PointMatrix;
  uint16_t RasterPattern;
  float DepthCorrection;  // percent
  float RetractHeight;    // mm
  float MaxDepth;         // mm
  int16_t WhiteClip;
  PathString<255> ImageFileName;
  float ImageWidth, ImageHeight;  // mm
  char MirrorZOnImport;
  char SmoothOnImport;
  uint16_t ResultPreviewKind;
  uint16_t ResultPreviewPalette;
  float DitherDensity;
  float DitherScatter;
  float DitherBrightness;
  float DitherGradation;  // -0.5..+0.5
  uint8_t Invert;
  int16_t ToolIndex;      // 0..199, 1001 and 1002 built-in tools
  float LineSpacingPercent;
  float HatchAngle;       // degrees
  int16_t HatchPattern;
  float DepthPerPass;     // mm
  float Value331, Value335;
  int16_t PointRasterDirection;  // 0 by rows, 1 by columns
};

#pragma pack(pop)

static_assert(sizeof(TLaserPenParams) == 39);
static_assert(sizeof(TPortSettings) == 818);
static_assert(sizeof(TWorkAreaParams) == 120);
static_assert(sizeof(TCorrectionParams) == 107);
static_assert(sizeof(TPhotoEngravingParams) == 341);
static_assert(offsetof(TPortSettings, PrinterName) == 54 && offsetof(TPortSettings, LaserPens) == 194);
static_assert(offsetof(TWorkAreaParams, WorkAreaBox) == 14 && offsetof(TWorkAreaParams, LayoutMargins) == 32);
static_assert(offsetof(TWorkAreaParams, LayerCount) == 60 && offsetof(TWorkAreaParams, PointMarkerMode) == 102);
static_assert(offsetof(TCorrectionParams, LayerShown) == 54 && offsetof(TCorrectionParams, Letter106) == 106);
static_assert(offsetof(TPhotoEngravingParams, ImageWidth) == 284 && offsetof(TPhotoEngravingParams, ToolIndex) == 315);

// Every field of the correction parameters to its factory value.
void InitCorrectionParams(TCorrectionParams& params);

// Block 2, read or written whole.
TPortSettings ReadPortSettings();
void WritePortSettings(const TPortSettings& p);

// The factory records, each written whole into its block.
void WritePortSettingsDefaults();
void WriteWorkAreaDefaults();
void WriteCorrectionDefaults();
void WritePhotoEngravingDefaults();

}  // namespace core
