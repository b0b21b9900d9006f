#include "nc/nc_rapids.hpp"

#include <algorithm>
#include <initializer_list>

#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_words.hpp"

namespace nc {

namespace {

constexpr size_t kRotaryWordLimit = 40;

bool In(std::initializer_list<int> controllers, int n) {
  return std::find(controllers.begin(), controllers.end(), n) != controllers.end();
}

// Röders and Eckelmann NCMind: up to the safe height, then both X and Y of
// the current position, whatever the modal memory says.
void WriteSafeAndPosition(TPostProcessorContext& c) {
  TNcText safe("G0 Z");
  AppendNcNumber(c, safe, c.Settings.SafeZ);
  WriteNcLine(c, safe);
  WriteRapidXYLine(c, c.CurrentPosition);
}

// The lines in front of the rapid block, and the words its rapid word gets.
void WriteLead(TPostProcessorContext& c, TRapidLead lead, TNcText& word) {
  switch (lead) {
    case TRapidLead::None: return;
    case TRapidLead::CompensationOff:
      if (c.CompensationActive) WriteNcLine(c, "G40");
      c.CompensationActive = false;
      return;
    case TRapidLead::CoolantAndCompensation:
      if (c.CoolantPending) WriteNcLine(c, NcCoolantWord(c));
      if (c.CompensationActive) word += " G40";
      c.CompensationActive = false;
      return;
    case TRapidLead::CuttingOff:
      if (c.HciPending) WriteNcLine(c, "HCI");
      c.HciPending = false;
      return;
    case TRapidLead::SafeAndPosition: WriteSafeAndPosition(c); return;
    case TRapidLead::NcMindPosition:
      if (c.Settings.NcMindOption == 1) WriteSafeAndPosition(c);
      return;
    case TRapidLead::M15:
      if (c.M15State == 1) WriteNcLine(c, "M15");
      c.M15State = 0;
      return;
    case TRapidLead::IselCoolantOff: WriteCoolantOff(c); return;
  }
}

// The approach settles only the switches a positioning move must clear
// before the part turns: compensation, coolant, the isel coolant line.
TRapidLead ApproachLead(TRapidLead lead) {
  switch (lead) {
    case TRapidLead::CompensationOff:
    case TRapidLead::CoolantAndCompensation:
    case TRapidLead::IselCoolantOff: return lead;
    default: return TRapidLead::None;
  }
}

void SetRapid(TNcDialect& d, int n) {
  if (n == 1) d.rapidWord = "G00";
  if (n == 4) d.rapidWord = "R";
  if (In({9, 106}, n)) d.rapidWord = "FASTABS";
  if (In({25, 30, 33, 36, 42, 45, 51, 52, 72, 81, 87, 98}, n)) d.rapidWord = "G00";
  if (In({22, 47, 54}, n)) d.rapidWord = "L", d.rapidSuffix = " R FMAX M";
  if (n == 31) d.rapidWord = "MOV";
  if (n == 44) d.rapidWord = "PTP {", d.rapidSuffix = "}";
  if (In({68, 99}, n)) d.rapidWord = "L", d.rapidSuffix = " FMAX";
  if (In({69, 73, 93, 105}, n)) d.rapidWord = "L", d.rapidSuffix = " F MAX";
  if (In({70, 71}, n)) d.rapidWord = "L", d.rapidSuffix = " F5000";
  if (In({102, 103}, n)) d.rapidWord = "G01", d.rapidSuffix = " F12000";
  if (In({5, 81}, n)) d.rapidLead = TRapidLead::CompensationOff;
  if (n == 12) d.rapidLead = TRapidLead::CoolantAndCompensation;
  if (n == 31) d.rapidLead = TRapidLead::CuttingOff;
  if (n == 40) d.rapidLead = TRapidLead::SafeAndPosition;
  if (n == 55) d.rapidLead = TRapidLead::NcMindPosition;
  if (n == 101) d.rapidLead = TRapidLead::M15;
  if (n == 106) d.rapidLead = TRapidLead::IselCoolantOff;
  if (In({20, 39, 55, 56, 108, 109}, n)) d.rapidResetsFeed = true;
  // The TNC 150/155 position at a feed of 5000: the next cut must say its own.
  if (In({70, 71}, n)) d.rapidResetsFeed = true;
}

void SetApproach(TNcDialect& d, int n) {
  if (In({1, 42}, n)) d.approachWord = "G00";
  if (n == 4) d.approachWord = "R";
  if (In({9, 106}, n)) d.approachWord = "FASTABS";
  if (In({22, 47, 54}, n)) d.approachWord = "L", d.approachSuffix = " R FMAX M";
  if (In({69, 93, 105}, n)) d.approachWord = "L", d.approachSuffix = " F MAX";
  if (In({70, 71}, n)) d.approachWord = "L", d.approachSuffix = " F5000";
  // The Spinner lathes turn the part in the control's cylinder or face
  // form, where the path's own words carry the turn: an index turn of an
  // axis the machine does not have (their options name A) would be wrong.
  if (In({74, 102, 103}, n)) d.approachWord = {};
}

}  // namespace

void WriteNcRapidMove(TPostProcessorContext& c, const TNcText& axes) {
  c.BlockNumberAtRapid = true;
  const TNcDialect& d = *c.Dialect;
  if (c.ActiveToolNumber != c.ToolNumber) {
    d.WriteToolChange(c, axes);
    return;
  }
  if (axes.Empty()) return;
  TNcText line(d.rapidWord);
  // isel's coolant goes off for every positioning, but after a lift, not
  // in the cut before it.
  const bool leadAfter = c.LiftUnderWay && d.rapidLead == TRapidLead::IselCoolantOff;
  if (d.rapidLead != TRapidLead::None && !leadAfter) WriteLead(c, d.rapidLead, line);
  if (d.rapidResetsFeed) c.LastFeedWritten = 0.0f;
  line += axes;
  line += d.rapidSuffix;
  WriteNcLine(c, line);
  if (leadAfter) WriteCoolantOff(c);
}

void WriteNcApproach(TPostProcessorContext& c, const core::TPathRecord& marker) {
  const TNcDialect& d = *c.Dialect;
  if (!c.RotaryOutput && !d.approachWord.empty()) {
    static constexpr std::string_view kLetters[] = {"", " A", " B", " C"};
    TNcText rotary;
    if (c.RotaryAxisLetter >= 1 && c.RotaryAxisLetter <= 3) {
      rotary += kLetters[c.RotaryAxisLetter];
      AppendNcNumber(c, rotary, marker.x);
    }
    rotary.CutTo(kRotaryWordLimit);
    TNcText line(d.approachWord);
    WriteLead(c, ApproachLead(d.rapidLead), line);
    if (d.approachSuffix.find(" F") != std::string_view::npos) c.LastFeedWritten = 0.0f;  // a feed of its own
    line += rotary;
    line += d.approachSuffix;
    WriteNcLine(c, line);
  }
  // C-axis contours count Y from their approach.
  if (d.rotaryContours && c.Settings.NcMindFlag == 1) c.RotaryYOrigin = marker.y;
}

void FillRapidProfiles(TNcDialect* profiles, int count) {
  for (int n = 0; n < count; ++n) {
    SetRapid(profiles[n], n);
    SetApproach(profiles[n], n);
  }
}

}  // namespace nc
