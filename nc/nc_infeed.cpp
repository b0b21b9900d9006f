/*
 * Writes the moves around a cut, driven by state flags in the context. WriteNcInfeed runs only
 * when the tool is lifted or a depth move is pending. When the tool is up, it retracts and moves
 * to CurrentPosition in the way the dialect's infeed form says, then plunges with a feed move.
 * Depths grow downward: a larger Z is deeper, and the retract height r is held as -r.
 * FillInfeedProfiles sets the infeed, plunge, retract and arc-fit fields of each controller's
 * profile; controllers not listed keep the values the profile already had.
 */
#include "nc/nc_infeed.hpp"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "nc/nc_dialects.hpp"
#include "nc/nc_moves.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"
#include "nc/nc_rapids.hpp"

namespace nc {

namespace {

constexpr int32_t kLastSpindleTool = 1000;  // MultiCam: above it a station of the changer
constexpr uint8_t kSideLeft = 2, kSideRight = 3;
constexpr float kFineArcGrid = 0.0001f;
constexpr float kQuarterSweep = 1.5629814f;  // a little under pi/2: the BOSTOMATIC's largest arc

bool In(std::initializer_list<int> controllers, int n) {
  return std::find(controllers.begin(), controllers.end(), n) != controllers.end();
}

// Side 2 gives G41, side 3 gives G42, and any other side gives no word, so no compensation is
// switched on.
std::string_view CompensationWord(uint8_t side) {
  if (side == kSideLeft) return " G41";
  if (side == kSideRight) return " G42";
  return "";
}

// The retract of the dialect to the height r, as a rapid or a line.
void WriteRetractMove(TPostProcessorContext& c, float r) {
  const TNcDialect& d = *c.Dialect;
  if (d.retract == TRetractForm::None) return;
  if (d.retract == TRetractForm::SpindleOff) {
    WriteNcLine(c, "S0");
    return;
  }
  TNcText words(c.MazakRotary ? std::string_view(" X") : d.retractLetter);
  float height = d.retractNegated ? -r : r;
  if (d.retractAddsDiameter) height += c.Settings.RotaryDiameter;
  AppendNcNumber(c, words, height);
  if (d.retractExtra == TRetractExtra::AngleWords) words += NcRotaryAngleWords(c, c.RotaryValues);
  if (d.retractExtra == TRetractExtra::DRegister) words += DRegisterWord(c.ToolNumber);
  // The flag is true only while this one rapid is written.
  c.LiftUnderWay = true;
  WriteNcRapidMove(c, words);
  c.LiftUnderWay = false;
  // M22 is written only after a plunge has written M12, and the flag is cleared so each M12 gets
  // one M22.
  if (d.retractExtra == TRetractExtra::M22 && c.M12Written) {
    WriteNcLine(c, "M22");
    c.M12Written = false;
  }
}

// `lead` goes in front of the axis words, for example " G41" to switch compensation on with the
// rapid.
void RapidToStart(TPostProcessorContext& c, std::string_view lead) {
  TNcText words(lead);
  words += NcAxisWords(c, c.CurrentPosition);
  WriteNcRapidMove(c, words);
}

// The retract and the rapid to CurrentPosition of a lifted tool.
void MoveToStart(TPostProcessorContext& c) {
  switch (c.Dialect->infeed) {
    case TInfeedForm::Plain:
      WriteNcRetract(c);
      RapidToStart(c, "");
      return;
    case TInfeedForm::CompensationInFront: {
      WriteNcRetract(c);
      const std::string_view side = CompensationWord(c.CompensationSide);
      RapidToStart(c, side);
      // Compensation is marked active only when a side word was actually written.
      if (!side.empty()) c.CompensationActive = true;
      return;
    }
    case TInfeedForm::CompensationForTool:
      WriteNcRetract(c);
      RapidToStart(c, c.CompensationForTool ? " G41" : "");
      if (c.CompensationForTool) c.CompensationActive = true;
      return;
    case TInfeedForm::AngleWords: {
      WriteNcRetract(c);
      TNcText words = NcAxisWords(c, c.CurrentPosition);
      words += NcRotaryAngleWords(c, c.RotaryValues);
      WriteNcRapidMove(c, words);
      return;
    }
    case TInfeedForm::CompensationBlock: {
      WriteNcRetract(c);
      RapidToStart(c, "");
      const std::string_view side = CompensationWord(c.CompensationSide);
      WriteNcLine(c, side);
      if (!side.empty()) c.CompensationActive = true;
      return;
    }
    case TInfeedForm::Lathe: {
      WriteNcRetract(c);
      // The rapid goes to the start with Y on the axis, then a feed move at the Z feed brings the
      // tool to the real start.
      c.LastOutputPosition.y = 0.0f;
      core::TPathRecord onAxis = c.CurrentPosition;
      onAxis.y = 0.0f;
      WriteNcRapidMove(c, NcAxisWords(c, onAxis));
      WriteNcFeedMove(c, NcAxisWords(c, c.CurrentPosition), c.ZFeed);
      return;
    }
    case TInfeedForm::RapidFirst: {
      // With no tool change pending, this is the plain retract and rapid. Otherwise the rapid is
      // written first, at the current height, and the retract follows.
      if (c.ActiveToolNumber == c.ToolNumber) {
        WriteNcRetract(c);
        RapidToStart(c, "");
        return;
      }
      // The turret turns at the height the tool is at: position first.
      core::TPathRecord atHeight = c.CurrentPosition;
      atHeight.z = c.LastOutputPosition.z;
      WriteNcRapidMove(c, NcAxisWords(c, atHeight));
      WriteNcRetract(c);
      return;
    }
  }
}

// Zeroing LastFeedWritten makes the plunge write its feed word even when it has not changed.
void WritePlunge(TPostProcessorContext& c, float targetDepth) {
  const TNcDialect& d = *c.Dialect;
  if (d.plungeResetsFeed) c.LastFeedWritten = 0.0f;
  const bool hold = d.plungeHold == TPlungeHold::Always ||
                    (d.plungeHold == TPlungeHold::UpToTool1000 && c.ToolNumber <= kLastSpindleTool);
  // M12 is written once and stays in force until a retract of the M22 kind clears the flag.
  if (hold && !c.M12Written) {
    WriteNcLine(c, "M12");
    c.M12Written = true;
  }
  c.CurrentPosition.z = targetDepth;
  AddPathLength(c, c.CurrentPosition);
  // A plunge that ends below the surface uses the Z feed; one that stays above it uses the XY
  // feed.
  const bool belowSurface = targetDepth > c.SurfaceZ;
  c.ZFeedActive = belowSurface ? 1 : 0;
  EmitFeedMove(c, c.CurrentPosition, c.RotaryValues, belowSurface ? c.ZFeed : c.XyFeed);
  CheckToolLife(c);
}

void SetInfeed(TNcDialect& d, int n) {
  if (n == 5) d.infeed = TInfeedForm::CompensationInFront;
  if (n == 12) d.infeed = TInfeedForm::CompensationForTool;
  if (In({39, 108}, n)) d.infeed = TInfeedForm::AngleWords;
  if (n == 81) d.infeed = TInfeedForm::CompensationBlock;
  if (n == 100) d.infeed = TInfeedForm::Lathe;
  if (n == 102) d.infeed = TInfeedForm::RapidFirst;
  if (n == 25) d.plungeHold = TPlungeHold::UpToTool1000;
  if (n == 81) d.plungeHold = TPlungeHold::Always;
  if (In({25, 81}, n)) d.plungeResetsFeed = true;
}

void SetRetract(TNcDialect& d, int n) {
  if (n == 11) d.retractLetter = " Y";
  if (In({25, 31, 45, 81}, n)) d.retractNegated = true;
  if (In({25, 81}, n)) d.retractExtra = TRetractExtra::M22;
  if (In({38, 93}, n)) d.retract = TRetractForm::None;
  if (In({39, 108}, n)) d.retractExtra = TRetractExtra::AngleWords;
  if (n == 44) d.retractLetter = "Z ";
  if (In({74, 102}, n)) d.retractLetter = " X";
  if (n == 87) d.retractExtra = TRetractExtra::DRegister;
  if (n == 102) d.retractAddsDiameter = true;
  if (In({107, 111}, n)) d.retract = TRetractForm::SpindleOff;
}

void SetArcFit(TNcDialect& d, int n) {
  if (In({100, 102}, n)) d.arcFitPrepass = false;
  if (In({25, 26, 45, 81}, n)) d.arcFitGrid = kFineArcGrid;
  if (n == 4) d.arcFitLargestSweep = kQuarterSweep;
}

}  // namespace

void WriteNcRetract(TPostProcessorContext& c) {
  const float r = c.RetractHeight;
  // The retract is written only when the last written Z is not already at -r; CurrentPosition
  // takes the height in any case.
  if (c.LastOutputPosition.z != -r) {
    WriteRetractMove(c, r);
    c.LastOutputPosition.z = -r;
  }
  c.CurrentPosition.z = -r;
}

void WriteNcInfeed(TPostProcessorContext& c, float targetDepth) {
  // With the tool down and no depth move pending, nothing is written and no state changes.
  if (!c.ToolLifted && !c.ZMoveDone) return;
  if (c.ToolLifted) MoveToStart(c);
  else c.CurrentPosition = c.LastOutputPosition;  // the plunge starts where the last cut ended
  // A pending depth move forces the plunge even to the same depth.
  if (targetDepth > c.CurrentPosition.z || c.ZMoveDone) WritePlunge(c, targetDepth);
  c.ToolLifted = false;
  c.ZMoveDone = false;
  c.EntryZ = c.SurfaceZ;
}

void ApplyDepthOffset(TPostProcessorContext& c, float& depth) {
  // For example, depth 2 with offset 0.5 gives 1.5, and offset 3 gives 0, because the result is
  // clamped at the surface.
  depth -= c.DepthOffset;
  if (depth < 0.0f) depth = 0.0f;
}

void MultiCamStationOffset(const TPostProcessorContext& c, float& x, float& y) {
  if (c.ToolNumber <= kLastSpindleTool) return;
  struct TOffset {
    float x, y;
  };
  static constexpr TOffset kOffsets[] = {{0, 0},    {0, 32},   {0, 64},   {0, 96},   {0, 128},
                                         {32, 128}, {64, 128}, {96, 128}, {128, 128}};
  // For tool 1006, n is 6 (binary 110): bit 1 is the lowest set bit, so the offset is (0, 32). For
  // tool 1001 it is (0, 0). If none of the first nine bits is set, for example n = 512, nothing is
  // added.
  const uint16_t n = uint16_t(c.ToolNumber - kLastSpindleTool);
  for (unsigned bit = 0; bit < std::size(kOffsets); ++bit) {
    if ((n >> bit & 1u) == 0) continue;
    x += kOffsets[bit].x;
    y += kOffsets[bit].y;
    return;
  }
}

void ApplyRotaryYOrigin(const TPostProcessorContext& c, core::TPathRecord& r) {
  if (c.Settings.NcMindFlag == 1) r.y -= c.RotaryYOrigin;
}

void IncludeDinFile(TPostProcessorContext& c, bool start) {
  if (c.Settings.NcMindFlag != 1) return;
  IncludeTextFile(c, start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN");
}

// Only the reference is rounded; `r` is compared as given, so it must already be at the output
// resolution.
bool SameXyPoint(const TPostProcessorContext& c, const core::TPathRecord& r, const core::TPathRecord& reference) {
  const float x = RoundToControllerResolution(c, reference.x);
  const float y = RoundToControllerResolution(c, reference.y);
  return r.x == x && r.y == y;
}

void FillInfeedProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    SetInfeed(profiles[n], n);
    SetRetract(profiles[n], n);
    SetArcFit(profiles[n], n);
  }
}

}  // namespace nc
