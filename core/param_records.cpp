/*
 * Builds the factory records of the port, work-area, correction and photo-engraving blocks and
 * stores each one whole with WriteParamBlock. Each record starts value-initialised, so every field
 * the defaults leave out stays 0. The port settings can also be read or written whole at any time.
 * One default laser pen record is copied into all 16 pen slots.
 */
#include "core/param_records.hpp"

#include <algorithm>

namespace core {

namespace {

// Writes all of the packed record's bytes in one call. The static_assert keeps the record's size
// at or below 65535 bytes when it is converted to the int count.
template <typename Record>
void StoreRecord(int block, const Record& record) {
  static_assert(sizeof(Record) <= 65535);
  WriteParamBlock(block, &record, int(sizeof record));
}

// Starts zero-filled, so LaserFixture-style values and any field not named here stay 0.
TLaserPenParams DefaultLaserPen() {
  TLaserPenParams p{};
  p.SpeedVL = 1.0f, p.SpeedVS = 1.0f;
  p.ValueAV = 1, p.ValueAC = 1;
  p.ValueCA = 15.0f;
  p.FlagCM = 1;
  p.ValueLC = 0.0f;
  p.ValueLF = 3000;
  p.ValueLP = 50.0f;
  p.ValueTA = 100, p.ValueTB = 5000;
  p.ValueTC = 0.5f;
  p.FlagED3 = 1;
  p.FlagED4 = 1, p.FlagED13 = 0;  // bytes 36-37, also read as one 16-bit 1
  p.FlagED14 = 0;
  return p;
}

}  // namespace

// The record starts zeroed. If no image is loaded, ReadParamBlock fills it with zeros, so the
// caller gets an all-zero record rather than stale data.
TPortSettings ReadPortSettings() {
  TPortSettings p{};
  ReadParamBlock(kPortBlock, &p, int(sizeof p));
  return p;
}

void WritePortSettings(const TPortSettings& p) { WriteParamBlock(kPortBlock, &p, int(sizeof p)); }

// Fields not set here keep the 0 from value-initialisation, for example PlotOffsetX/Y, the park
// position and the laser fixture.
void WritePortSettingsDefaults() {
  TPortSettings p{};
  p.ComPort = 2;
  p.BaudRate = 9600;
  p.Parity = 'N';
  p.StopBits = 2, p.DataBits = 8, p.Handshake = 2, p.ByteDelay = 0;
  p.PlotterUnit = 0.025f;
  p.PenSpeed = 38.1f;
  p.CoordSeparator = ' ';
  p.PlotExtension.Set("PLT");
  p.OutputTarget = 'J';
  p.DialectOption1 = 'J', p.DialectOption2 = 'J', p.DialectOption3 = 'N';
  p.ZundSdValue = 0, p.ZundAsValue = 11, p.PortatecNsChoice = 11;
  p.PortatecBtForm = 1;
  p.MultiCamToolByNumber = 'J', p.ZundToolChangeSequence = 'N';
  p.LastPlotterDialect = -999;
  p.PrinterName.Set("Roland EGX-350");
  p.LaserType = 1;
  p.LastLaserPen = 1;
  // All 16 pens get identical defaults. LastLaserPen 1 selects one of them.
  std::fill(std::begin(p.LaserPens), std::end(p.LaserPens), DefaultLaserPen());
  StoreRecord(kPortBlock, p);
}

void WriteWorkAreaDefaults() {
  TWorkAreaParams w{};
  w.ArcResolution = 26, w.CurveResolution = 10, w.DisplayModeFlags = 0;
  w.ReliefContrast = 5;
  w.SoundSetting = 2;
  // This is the same 0..100 box that LoadParamDefaults puts in the global WorkAreaBox before
  // blocks 5 and 21 are derived from it.
  w.WorkAreaBox = {{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
  w.LayoutMargins = {{7, 10.0f, 11.0f}, {0, 10.0f, 9.0f}};
  w.PaletteKind = 1006;
  w.ColorScheme = 2;
  w.CursorCircleRadius = 0.0f, w.CursorSquareHalf = 0;
  w.MarkedLayer = -1;
  w.LayerCount = 32;
  w.CrosshairSetting = 1, w.MenuStyle = 1;
  w.PrintFitToPage = 'J', w.PrintDrawingStyle = 'N', w.PrintFrame = 'N', w.PrintLabel = 'N';
  w.PrintPenColours = 'J', w.PrintPenWidth = 1;
  w.BitmapWidth = 1024, w.BitmapHeight = 768, w.JpegQuality = 50;
  w.PointDisplayOption = 1, w.ScreenOption = 1, w.HandleDragOption = 1;
  w.RulersShown = 1, w.LegendShown = 0, w.NoExitQuestion = 1;
  w.OverlayLayerNumber = 15;
  w.Option90 = 1, w.Option91 = 'L';
  w.Value92 = 10.0f, w.Value96 = 10.0f;
  w.WholeNumberOption = 10;
  w.PointMarkerMode = 1;
  w.DosCharConversion = 1;
  w.PictureMode = 2;
  w.OpenDrawingOption = 1;
  w.Word116 = 2;
  StoreRecord(kWorkAreaBlock, w);
}

// The first assignment clears every field, so a caller can reuse a record and still get exactly
// the factory state.
void InitCorrectionParams(TCorrectionParams& c) {
  c = TCorrectionParams{};
  c.A2 = 25.0f, c.A3 = 25.0f, c.UeZ = 30.0f, c.UeO = 10.0f, c.Value16 = 1.0f;
  c.GL = 0, c.PN = 1, c.DC = 1, c.BL = 2, c.SI = 2, c.AZ = 1, c.AV = 1, c.AN = 0;
  c.Switch13 = 0, c.Switch14 = 1;
  c.Value30 = 0.2f, c.Value34 = 0, c.Value38 = 3, c.Value42 = 1.0f;
  const uint8_t bytes46[6] = {1, 20, 1, 30, 1, 50};
  std::copy(std::begin(bytes46), std::end(bytes46), c.Bytes46);
  c.PathDrawMode = 0, c.LayersTopDown = 0;
  // All 16 tool-path layer files are drawn by default.
  std::fill(std::begin(c.LayerShown), std::end(c.LayerShown), uint8_t(1));
  c.Value70 = 0.5f, c.Byte74 = 1, c.Word75 = 0;
  c.Value77 = 10.0f, c.Value81 = 10.0f, c.Value85 = 2.5f;
  c.Word89 = 4, c.Value91 = 1.0f, c.Value95 = 0, c.Value99 = 90.0f;
  c.Letter103 = 'Z', c.Byte104 = 2, c.Byte105 = 1, c.Letter106 = 'V';
}

void WriteCorrectionDefaults() {
  // No initialiser is needed, because InitCorrectionParams overwrites the whole record.
  TCorrectionParams c;
  InitCorrectionParams(c);
  StoreRecord(kCorrectionBlock, c);
}

// ImageFileName stays an empty, zeroed string.
void WritePhotoEngravingDefaults() {
  TPhotoEngravingParams p{};
  p.TipWidth = 0.05f, p.ToolAngle = 45.0f, p.PointMatrix = 32.0f;
  p.RasterPattern = 1;
  p.RetractHeight = 0.5f, p.MaxDepth = 0.1f;
  p.ImageWidth = 100.0f, p.ImageHeight = 100.0f;  // the direct chain's width; the height follows its picture
  p.MirrorZOnImport = 'N', p.SmoothOnImport = 'N';
  p.ResultPreviewKind = 1, p.ResultPreviewPalette = 1006;
  p.DitherScatter = 0.3f;
  p.LineSpacingPercent = 150.0f, p.HatchAngle = 45.0f;
  p.DepthPerPass = 1.0f;
  p.Value331 = 0.01f, p.Value335 = 1.0f;
  StoreRecord(kPhotoEngravingBlock, p);
}

}  // namespace core
