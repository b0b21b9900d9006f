/*
 * Tests for the tool record and the settings that start-up applies. A tool record is checked in
 * three ways: as its one-line text form, as the eight path records of kinds 150 to 157, and
 * decoded back from those records field by field. Further tests cover how a version 52 record is
 * raised and what the default records hold. The ApplySettings fixture fills the parameter image
 * with defaults and routes the layer-count and cursor-circle hooks into two globals. Each test
 * then edits a stored block, calls ApplyLoadedSettings and checks the globals it clamps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/app_shell.hpp"
#include "core/crosshair.hpp"
#include "core/machine_record.hpp"
#include "core/nc_settings.hpp"
#include "core/param_records.hpp"
#include "core/tool_record.hpp"
#include "param_test_support.hpp"

using namespace core;
using namespace param_test;

namespace {

// Starts from InitToolRecord with colour 8 and overwrites only the six fields and the name given,
// so every other field keeps its initial value.
TToolRecord Tool(int16_t number, float tip, float corner, float cone, float radius, float depth, const char* name) {
  TToolRecord t{};
  InitToolRecord(t, 8);
  t.ToolNumber = number, t.TipWidth = tip, t.CornerRadius = corner, t.ConeAngle = cone;
  t.CuttingRadius = radius, t.EngravingDepth = depth;
  t.Name.Set(name);
  return t;
}

// Each field prints with three decimals. The corner radius appears only when it is non-zero, so
// the cases with corner 0 have no FrK. Trailing blanks of the name are dropped, and a negative
// tool number keeps its sign.
TEST(ToolRecord, TextForm) {
  const std::pair<TToolRecord, const char*> cases[] = {
      {Tool(3, 0.2f, 0.0f, 30.0f, 3.0f, 0.5f, "V30"), "T3 FrS=0.200 FWi=30.000 SnR=3.000 FEt= 0.500  V30"},
      {Tool(12, 0.1f, 0.0f, 30.0f, 1.5f, 0.2f, "V-Fraeser  "), "T12 FrS=0.100 FWi=30.000 SnR=1.500 FEt= 0.200  V-Fraeser"},
      // The corner radius alone drops its trailing zeros.
      {Tool(3, 0.0f, 0.5f, 0.0f, 2.0f, 1.25f, "Kugel"), "T3 FrS=0.000 FrK=0.5 FWi=0.000 SnR=2.000 FEt= 1.250  Kugel"},
      {Tool(4, 0.0f, 2.5f, 0.0f, 3.0f, 1.0f, "R"), "T4 FrS=0.000 FrK=2.5 FWi=0.000 SnR=3.000 FEt= 1.000  R"},
      {Tool(5, 0.0f, 0.25f, 0.0f, 3.0f, 1.0f, "R"), "T5 FrS=0.000 FrK=0.25 FWi=0.000 SnR=3.000 FEt= 1.000  R"},
      {Tool(6, 0.0f, 2.0f, 0.0f, 3.0f, 1.0f, "R"), "T6 FrS=0.000 FrK=2 FWi=0.000 SnR=3.000 FEt= 1.000  R"},
      {Tool(0, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, ""), "T0 FrS=0.000 FWi=0.000 SnR=2.000 FEt= 0.000  "},
      {Tool(-2, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, ""), "T-2 FrS=0.000 FWi=0.000 SnR=2.000 FEt= 0.000  "},
  };
  for (auto [tool, text] : cases) EXPECT_EQ(ToolDescriptionText(tool), text);
  // The caller's record loses the trailing blanks of its name.
  TToolRecord t = Tool(1, 0, 0, 0, 2, 0, "Name   ");
  // Only the side effect on t is checked here, so the returned text is discarded.
  ToolDescriptionText(t);
  EXPECT_EQ(t.Name.Get(), "Name");
}

TEST(ToolRecord, InitKeepsTheReservedBytes) {
  TToolRecord t;
  // Filling with 0x77 shows which bytes InitToolRecord writes: the listed fields change, while
  // Reserved134 must still read 0x77.
  std::memset(&t, 0x77, sizeof t);
  InitToolRecord(t, 12);
  // Unary plus gives a plain value, promoted to int for byte fields, so EXPECT_EQ prints numbers
  // and does not bind a reference to the field.
  EXPECT_EQ(+t.Version, 53);
  EXPECT_EQ(+t.Name.length, 0);
  EXPECT_EQ(+t.RetractHeight, 0.5f);
  EXPECT_EQ(+t.CuttingRadius, 2.0f);
  // ColorNumber takes the second argument of InitToolRecord.
  EXPECT_EQ(+t.ColorNumber, 12);
  EXPECT_EQ(+t.StepFlags, 0);
  EXPECT_EQ(+t.CutWidthCapped, 0);
  for (uint8_t b : t.Reserved134) EXPECT_EQ(b, 0x77);
}

TEST(ToolRecord, PathRecordsCarryTheToolAndBack) {
  TToolRecord t = Tool(17, 0.1f, 0.25f, 30.0f, 1.5f, 0.3f, "Kegelfraeser 30 Grad lang");
  t.ColorNumber = 12;
  t.FeedXY = 3.5f, t.FeedZ = 0.75f, t.RetractHeight = 2.0f, t.SpindleSpeed = 18000.0f, t.ToolLife = 1200.0f;
  t.OperationCode = 7, t.PassCode = 1, t.CutWidthCapped = 1;
  const TToolPathRecords records = ToolToPathRecords(t);
  // The records come out in kind order, 150 first.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+records[size_t(i)].kind, 150 + i);
  uint8_t nameBytes[13];
  // Record 153 is read as 13 raw bytes: the kind byte, then a length byte, ten name characters and
  // a zero.
  std::memcpy(nameBytes, &records[3], 13);
  EXPECT_EQ(nameBytes[1], 10);
  // Characters 10 to 19 of "Kegelfraeser 30 Grad lang" are "er 30 Grad".
  EXPECT_EQ(std::string(reinterpret_cast<char*>(nameBytes + 2), 10), "er 30 Grad");
  EXPECT_EQ(nameBytes[12], 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&records[4]) + 1, reinterpret_cast<const char*>(&records[0]) + 1,
                        12), 0);  // 154 repeats 150

  TToolRecord back{};
  // The record is initialised with colour 0 and CutWidthCapped 1, so a colour of 12 and a flag of
  // 0 after decoding must both come from the records.
  InitToolRecord(back, 0);
  back.CutWidthCapped = 1;
  for (const TPathRecord& r : records) DecodeToolAttribute(r, back);
  // The name is 25 characters long, but only the first 20 come back.
  EXPECT_EQ(back.Name.Get(), "Kegelfraeser 30 Grad");  // 20 characters travel
  EXPECT_EQ(+back.CuttingRadius, 1.5f);
  EXPECT_EQ(+back.TipWidth, 0.1f);
  EXPECT_EQ(+back.ConeAngle, 30.0f);
  EXPECT_EQ(+back.CornerRadius, 0.25f);
  EXPECT_EQ(+back.ColorNumber, 12);
  EXPECT_EQ(+back.OperationCode, 7);
  EXPECT_EQ(+back.PassCode, 1);
  EXPECT_EQ(+back.FeedZ, 0.75f);
  EXPECT_EQ(+back.FeedXY, 3.5f);
  EXPECT_EQ(+back.EngravingDepth, 0.3f);
  EXPECT_EQ(+back.RetractHeight, 2.0f);
  EXPECT_EQ(+back.SpindleSpeed, 18000.0f);
  EXPECT_EQ(+back.ToolLife, 1200.0f);
  EXPECT_EQ(+back.ToolNumber, 17);
  // The source had CutWidthCapped 1, yet decoding leaves 0: this flag does not survive the round
  // trip.
  EXPECT_EQ(+back.CutWidthCapped, 0);

  // A short name comes back padded with blanks; the per-layer tool files
  // store the strategy as 40.
  const TToolPathRecords layer = ToolToPathRecords(Tool(1, 0, 0, 0, 2, 0, "V30"), true);
  // This record is zero-initialised and skips InitToolRecord, so the padding can only come from
  // the records.
  TToolRecord shortName{};
  for (const TPathRecord& r : layer) DecodeToolAttribute(r, shortName);
  // "V30" is padded with 17 blanks to the 20 characters a name carries.
  EXPECT_EQ(shortName.Name.Get(), "V30" + std::string(17, ' '));
  // Passing true makes record 155 carry 40 in x.
  EXPECT_EQ(+layer[5].x, 40.0f);
}

TEST(ToolRecord, StrategyAndInfeedOutsideAByteReadAsZero) {
  // Each case lists x, y, the expected OperationCode and the expected PassCode. Values in range
  // round to the nearest byte, so 255.4 gives 255 and 0.6 gives 1. Values outside 0 to 255, and
  // NaN, give 0.
  const std::tuple<float, float, uint8_t, uint8_t> cases[] = {
      {300.0f, 256.0f, 0, 0}, {255.4f, 0.6f, 255, 1}, {-1.0f, 2.0f, 0, 2},
      {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0, 0},
  };
  for (auto [x, y, op, pass] : cases) {
    TToolRecord t{};
    // The 9s show that every case overwrites both fields.
    t.OperationCode = 9, t.PassCode = 9;
    DecodeToolAttribute(TPathRecord{155, x, y, 1.0f}, t);
    EXPECT_EQ(+t.OperationCode, op) << x;
    EXPECT_EQ(+t.PassCode, pass) << y;
  }
  TToolRecord t{};
  // Kind 157 carries the tool number in its last float. A value of 1e9 does not fit int16_t and
  // reads as 0.
  DecodeToolAttribute(TPathRecord{157, 0.0f, 0.0f, 1e9f}, t);  // no overflow of the 16-bit number
  EXPECT_EQ(+t.ToolNumber, 0);
}

TEST(ToolRecord, OlderRecordsAreRaised) {
  TToolRecord t{};
  // StepDepth is set so the test can show that the upgrade leaves it alone while it zeroes the
  // other three fields.
  t.Version = 52, t.Byte107 = 4, t.ChipEntryAngle = 12.0f, t.Value128 = 3.0f, t.StepDepth = 0.5f;
  UpgradeToolRecord(t);
  EXPECT_EQ(+t.Version, 53);
  EXPECT_EQ(+t.Byte107, 0);
  EXPECT_EQ(+t.ChipEntryAngle, 0.0f);
  EXPECT_EQ(+t.Value128, 0.0f);
  EXPECT_EQ(+t.StepDepth, 0.5f);
}

TEST(Records, DefaultRecordsMatchTheirBlocks) {
  EXPECT_EQ(+DefaultMachineRecord().MachineType, 2);
  EXPECT_EQ(DefaultMachineRecord().OutputFile.Get(), "AUSGABE.TXT");
  EXPECT_EQ(ControllerName(58), "WinPC-NC / PC-NC");
  EXPECT_EQ(ControllerName(86), "Mach3");
  // An unknown controller number gives an empty name.
  EXPECT_EQ(ControllerName(112), "");
  TCorrectionParams c;
  InitCorrectionParams(c);
  EXPECT_EQ(+c.A2, 25.0f);
  EXPECT_EQ(+c.LayerShown[15], 1);
}

// ---- Applying the loaded settings ----------------------------------------------------

uint8_t gLayerCount = 255;
// Both globals hold the last value passed to a hook. The sentinels 255 and -1 show whether a hook
// ran at all.
float gCircleRadius = -1.0f;

class ApplySettings : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ResetParamsToDefaults();
    ParamHooks.SetLayerCount = [](uint8_t n) { gLayerCount = n; };
    ParamHooks.SetCursorCircleRadius = [](float mm) { gCircleRadius = mm; };
    gLayerCount = 255, gCircleRadius = -1.0f;
  }
  // These two globals are changed by ApplyLoadedSettings, so they are put back before the next
  // test runs.
  void TearDown() override {
    CursorSquareHalf = 0;
    HoverAreaMode = 1;
    SettingsTest::TearDown();
  }
  static TWorkAreaParams WorkArea() {
    TWorkAreaParams w;
    // The count equals the block size, since a count above it copies nothing.
    ReadParamBlock(kWorkAreaBlock, &w, int(sizeof w));
    return w;
  }
  static void Store(const TWorkAreaParams& w) { WriteParamBlock(kWorkAreaBlock, &w, int(sizeof w)); }
};

TEST_F(ApplySettings, FactoryValues) {
  ApplyLoadedSettings();
  // The stored LayerCount is 32, as WorkAreaGoesBackIntoItsBlock checks, while the hook receives
  // 31.
  EXPECT_EQ(gLayerCount, 31);
  EXPECT_EQ(gCircleRadius, 0.0f);
  EXPECT_EQ(+WorkAreaBox.min.x, 0.0f);
  EXPECT_EQ(+WorkAreaBox.max.y, 100.0f);
  EXPECT_EQ(+LayoutMargins.min.kind, 7);
  EXPECT_EQ(+LayoutMargins.min.x, 10.0f);
  EXPECT_EQ(+LayoutMargins.min.y, 11.0f);
  EXPECT_EQ(+LayoutMargins.max.x, 10.0f);
  EXPECT_EQ(+LayoutMargins.max.y, 9.0f);
  EXPECT_EQ(ArcResolution, 26);
  EXPECT_EQ(CurveResolution, 10);
  EXPECT_EQ(SoundSetting, 2);
  EXPECT_EQ(MarkedLayer, -1);
  EXPECT_EQ(OverlayLayerNumber, 15);
  EXPECT_EQ(PointMarkerMode, 1);
  EXPECT_EQ(PictureMode, 2);
  EXPECT_EQ(FastDrawLimit, 16000);
  EXPECT_EQ(LanguageIndex, 0);
  EXPECT_EQ(AuxLineSnapOn, 0);
}

TEST_F(ApplySettings, StoredValuesAreTakenWithinTheirRanges) {
  TWorkAreaParams w = WorkArea();
  w.DisplayModeFlags = 0xFF;
  w.ArcResolution = 200, w.CurveResolution = 0;
  w.LayerCount = 200, w.MarkedLayer = 99, w.OverlayLayerNumber = -5;
  w.CursorCircleRadius = std::numeric_limits<float>::quiet_NaN();
  w.CursorSquareHalf = 200;
  w.MenuStyle = 9;
  w.SnapGridStepX = std::numeric_limits<float>::infinity();
  Store(w);
  SnapGridShown = 1;
  // These values are preset so that the assertions below show ApplyLoadedSettings overwrites them.
  ArcMinDensity = 1.0f, ArcMaxDensity = 2.0f;
  ApplyLoadedSettings();
  // Of 0xFF, bits 0x10 and 0x20 are cleared.
  EXPECT_EQ(DisplayModeFlags, 0xCF);  // without 0x10 and 0x20
  // ArcResolution is capped at 80 and CurveResolution raised to 2. MarkedLayer and
  // OverlayLayerNumber are held to 0 to 50, a NaN radius becomes 0, and menu style 9 falls back to
  // hover mode 1.
  EXPECT_EQ(ArcResolution, 80);
  EXPECT_EQ(CurveResolution, 2);
  EXPECT_EQ(gLayerCount, 50);  // the per-layer tables hold 51 entries
  EXPECT_EQ(MarkedLayer, 50);
  EXPECT_EQ(OverlayLayerNumber, 0);
  EXPECT_EQ(gCircleRadius, 0.0f);
  EXPECT_EQ(CursorSquareHalf, 50);
  EXPECT_EQ(HoverAreaMode, 1);
  // An infinite grid step becomes 0, which also hides the grid.
  EXPECT_EQ(SnapGridStepX, 0.0f);
  EXPECT_EQ(SnapGridShown, 0);
  EXPECT_FLOAT_EQ(ArcMinDensity, 12.0f / 3.14159265f);  // whatever is stored
  EXPECT_EQ(ArcMaxDensity, 80.0f);

  w.LayerCount = 0, w.CursorCircleRadius = 500.0f, w.MenuStyle = 3;
  Store(w);
  ApplyLoadedSettings();
  EXPECT_EQ(gLayerCount, 0);
  // A radius of 500 is capped at 99.99, and menu style 3 is taken as hover mode 3.
  EXPECT_FLOAT_EQ(gCircleRadius, 99.99f);
  EXPECT_EQ(HoverAreaMode, 3);
}

TEST_F(ApplySettings, AuxLinesShownOnlyWithBothSwitches) {
  const std::tuple<uint8_t, uint8_t, uint8_t> cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {255, 7, 1}};
  for (auto [a, b, shown] : cases) {
    uint8_t guides[443];
    // Block 1 is 443 bytes long, and its bytes 440 and 441 are the two switches.
    ReadParamBlock(1, guides, 443);
    guides[440] = a, guides[441] = b;
    WriteParamBlock(1, guides, 443);
    ApplyLoadedSettings();
    // Snapping turns on only when both bytes are non-zero, whatever those values are, as the case
    // 255 and 7 shows.
    EXPECT_EQ(AuxLineSnapOn, shown) << int(a) << " " << int(b);
  }
}

TEST_F(ApplySettings, WorkAreaGoesBackIntoItsBlock) {
  WorkAreaBox = {{0, -5.0f, -6.0f}, {0, 250.0f, 120.0f}};
  StoreWorkAreaInSettings();
  const TWorkAreaParams w = WorkArea();
  EXPECT_EQ(+w.WorkAreaBox.max.x, 250.0f);
  EXPECT_EQ(+w.LayerCount, 32);  // the rest of the block as it was
  // Clearing the box proves the reloaded value comes from the block.
  WorkAreaBox = {};
  ApplyWorkAreaFromSettings();
  EXPECT_EQ(+WorkAreaBox.min.y, -6.0f);
}

// The relief Z origin mode set while running is the one the next start reads.
TEST_F(ApplySettings, ReliefZOriginModeGoesIntoItsBlock) {
  // Both modes are tried so the stored value changes in each pass.
  for (const uint8_t mode : {uint8_t(1), uint8_t(0)}) {
    SetReliefZOriginMode(mode);
    EXPECT_EQ(ReliefZOffsetMode, mode);
    EXPECT_EQ(+WorkArea().ReliefZOriginMode, mode);
    EXPECT_EQ(+WorkArea().LayerCount, 32);  // the rest of the block as it was
    // Setting 7 before reloading means the mode seen afterwards can only come from the block.
    ReliefZOffsetMode = 7;
    ApplyLoadedSettings();
    EXPECT_EQ(ReliefZOffsetMode, mode);
  }
}

}  // namespace
