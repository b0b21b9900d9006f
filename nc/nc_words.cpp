/*
 * Builds the NC words (tool call, spindle, feed, coolant) and a few whole lines of a
 * post-processor run, each in the form of the active dialect's profile. FillWordProfiles runs once
 * over the controller numbers, and the Set functions write into each profile only the fields that
 * number lists; where two lines assign the same field, the later one wins. At output time each
 * word function reads c.Dialect: a Build function, when set, makes the whole word, else the word
 * is prefix, value and suffix. Several builders also write run state (the limited spindle speed,
 * LastToolCall, CoolantState, the once-per-run warning flags), so what a word writes can depend on
 * the words written before it.
 */
#include "nc/nc_words.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/language_texts.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_run.hpp"

namespace nc {

namespace {

// Language text numbers; SiemensToolCall hands kTextToolWithoutName to the warning slot and
// KuhlmannSpindle hands kTextSpeedTooHigh.
constexpr int16_t kTextToolName = 542;
constexpr int16_t kTextToolWithoutName = 2610;
constexpr int16_t kTextSpeedTooHigh = 2425;
constexpr int16_t kTextSpeedLimited = 2426;
constexpr uint8_t kChoiceYes = 1;
// DeckelToolCall tests n >= 1000 and MultiCamToolCall n > 1000, so tool 1000 gives "TT0" on DECKEL
// but "G00 T1000" on MultiCam.
constexpr int32_t kFirstStation = 1000;  // tool numbers above it select a station

// A linear search of the listed controller numbers.
bool In(std::initializer_list<int> controllers, int n) {
  return std::find(controllers.begin(), controllers.end(), n) != controllers.end();
}

// A warning of the word builders: to the run's warning slot where one is set
// (the fuzz target counts them; it has no one to answer a box), else a box.
void WordWarning(int16_t number, const std::string& text) {
  if (ShowNcWarning != nullptr) ShowNcWarning(uint16_t(number));
  else core::ShowWarning(text);
}

// TwoDigitsTwice writes the padded number twice, e.g. tool 5 gives "0505"; None writes nothing.
void AppendToolDigits(TToolDigits digits, int32_t n, TNcText& out) {
  switch (digits) {
    case TToolDigits::None: return;
    case TToolDigits::Plain: AppendDecimal(out, n); return;
    case TToolDigits::TwoDigits: AppendZeroPadded(out, n, 2); return;
    case TToolDigits::TwoDigitsTwice:
      AppendZeroPadded(out, n, 2);
      AppendZeroPadded(out, n, 2);
      return;
  }
}

// The value of a spindle or feed word after its prefix.
void AppendWordValue(TPostProcessorContext& c, TWordValue value, float v, TNcText& out) {
  // Number rounds to the nearest whole value before the number form; Whole leaves the rounding to
  // AppendRoundedInteger; Fixed and None write no value, so the prefix and suffix are the whole
  // word.
  if (value == TWordValue::Number) AppendNcNumber(c, out, std::nearbyint(v));
  if (value == TWordValue::Whole) AppendRoundedInteger(c, out, v);
}

// A value with three decimals, trailing zeros and a bare point dropped:
// the form of the dwell time and the tool variables.
void AppendTrimmedDecimals(TPostProcessorContext& c, TNcText& out, float x) {
  TNcText t;
  AppendFixedDecimals(c, t, x, 3);
  size_t n = t.Size();
  while (n > 0 && t[n - 1] == '0') --n;
  if (n > 0 && t[n - 1] == '.') --n;
  t.CutTo(n);
  out += t;
}

// ---- Tool calls of their own --------------------------------------------------

// KÖRNER: the options of the first KÖRNER can ask for "T0" in every call.
TNcText KoernerToolCall(TPostProcessorContext& c) {
  constexpr int kKoerner = 2;
  constexpr uint8_t kNoToolNumber = 2;
  // Reads the options of controller 2 even when the profile is 78, which shares this builder.
  if (ControllerOptionsOf(c, kKoerner).ToolChangeWord == kNoToolNumber) return TNcText("T0");
  TNcText t("T");
  AppendDecimal(t, c.ActiveToolNumber);
  return t;
}

// DECKEL Dialog11: tool numbers from 1000 are the second magazine, "TT".
TNcText DeckelToolCall(TPostProcessorContext& c) {
  const int32_t n = c.ActiveToolNumber;
  // Tool 1005 gives "TT5", tool 999 gives "T999".
  TNcText t(n >= kFirstStation ? "TT" : "T");
  AppendDecimal(t, n >= kFirstStation ? n - kFirstStation : n);
  return t;
}

// FAGOR: the tool's offset register has the tool's number.
TNcText FagorToolCall(TPostProcessorContext& c) {
  TNcText t("T");
  AppendDecimal(t, c.ActiveToolNumber);
  // Tool 7 gives "T7 D7".
  t += " D";
  AppendDecimal(t, c.ActiveToolNumber);
  return t;
}

// MultiCam: numbers above 1000 select a station of the changer ("M38"
// when it was not in use, then the station once); the others a tool of the
// spindle ("M48" ends the changer's use first).
TNcText MultiCamToolCall(TPostProcessorContext& c) {
  const int32_t n = c.ActiveToolNumber;
  TNcText t;
  // LastToolCall holds the station last selected and 0 while the spindle tools are in use; a
  // station is always at least 1 here, so 0 cannot be mistaken for one.
  if (n > kFirstStation) {
    const int32_t station = n - kFirstStation;
    // From spindle tools, tool 1003 gives "M38\r\nG98 P300 D3"; a later 1005 gives "\r\nG98 P300
    // D5", and 1003 again right after gives an empty text.
    if (c.LastToolCall == 0) t += "M38";
    if (station != c.LastToolCall) {
      c.LastToolCall = int16_t(station);
      t += "\r\nG98 P300 D";
      AppendDecimal(t, station);
    }
    return t;
  }
  // Leaving the changer for tool 4 gives "M48\r\nG00 T4" and marks the changer unused.
  if (c.LastToolCall != 0) {
    t += "M48\r\n";
    c.LastToolCall = 0;
  }
  t += "G00 T";
  AppendDecimal(t, n);
  return t;
}

// Mazak lathe turret: MazakTurretMode bits 0-1 the digits (1 three, else
// two), bits 2-3 the offset (0: zeros, else the number again), bits 4-5 the
// suffix (1 ".0", 2 ".1"). Tool 5 in the factory mode is T0500.0.
TNcText MazakTurretToolCall(TPostProcessorContext& c) {
  const int32_t n = c.ActiveToolNumber;
  const uint8_t mode = c.MazakTurretMode;
  const bool three = (mode & 3) == 1;
  const int width = three ? 3 : 2;
  TNcText t("T");
  AppendZeroPadded(t, n, width);
  // Mode 5 (three digits, number again) gives "T012012" for tool 12 but "T300000" for tool 300;
  // mode 17 gives "T005000.0" for tool 5.
  if ((mode >> 2 & 3) == 0) t += three ? "000" : "00";
  else if (three && n >= 256) t += "000";  // the offset field holds no larger number
  else AppendZeroPadded(t, n, width);
  const uint8_t suffix = mode >> 4 & 3;
  if (suffix == 1) t += ".0";
  if (suffix == 2) t += ".1";
  return t;
}

// Siemens: the tool is called by its name; a tool without one is called
// "Werkzeug" + number, said once per run.
TNcText SiemensToolCall(TPostProcessorContext& c) {
  std::string name = c.ToolName;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) {
    name = "Werkzeug" + std::to_string(c.ActiveToolNumber);
    // ToolCallWarned keeps the warning to the first unnamed tool; tool 7 is still called
    // T="Werkzeug7" each time.
    if (!c.ToolCallWarned) {
      c.ToolCallWarned = true;
      WordWarning(kTextToolWithoutName, core::LanguageText(kTextToolName, -39) + "= " + name + "\r\n" +
                                            core::LanguageText(kTextToolWithoutName, -39));
    }
  }
  TNcText t("T=\"");
  t += name;
  t += '"';
  return t;
}

// ---- Spindle words of their own -----------------------------------------------

// BOSTOMATIC: percent of its 54000 rpm, the speed limited to them.
void BostomaticSpindle(TPostProcessorContext& c, TNcText& out) {
  // The limited speed is stored back, so later words see it; 27000 rpm gives " S50" and anything
  // from 54000 gives " S100".
  c.ActiveSpindleSpeed = std::min(c.ActiveSpindleSpeed, 54000.0f);
  out += " S";
  AppendRoundedInteger(c, out, float(double(c.ActiveSpindleSpeed) * 100.0 / 54000.0));
}

// Kuhlmann: speeds are steps up to 127; a higher one is limited, said once
// per run, and the tool keeps the limited speed.
void KuhlmannSpindle(TPostProcessorContext& c, TNcText& out) {
  constexpr float kHighestStep = 127.0f;
  if (c.ActiveSpindleSpeed > kHighestStep) {
    if (!c.SpindleLimitAsked) {
      c.SpindleLimitAsked = true;
      WordWarning(kTextSpeedTooHigh,
                  core::LanguageText(kTextSpeedTooHigh, -39) + "\r\n" + core::LanguageText(kTextSpeedLimited, -39));
    }
    // Both the active and the tool's speed become 127, so later words for this tool keep it
    // without a new warning; 200 gives " S127".
    c.ActiveSpindleSpeed = c.ToolSpindleSpeed = kHighestStep;
  }
  out += " S";
  AppendNcNumber(c, out, std::nearbyint(c.ActiveSpindleSpeed));
}

// BES-Grav with its tool list: the speed is the list's variable of the tool.
void BesGravSpindle(TPostProcessorContext& c, TNcText& out) {
  // Without the tool list the speed is written directly; with it ToolIndex (from 0) names a
  // variable from 1, so index 0 gives "S[SpdDrehz__1]".
  if (RunControllerOptions(c).ToolListChoice != kChoiceYes) {
    out += "S";
    AppendRoundedInteger(c, out, c.ActiveSpindleSpeed);
    return;
  }
  out += "S[SpdDrehz__";
  AppendDecimal(out, int32_t(c.ToolIndex) + 1);
  out += ']';
}

// KOSY: "U" and the speed in steps of 2400 rpm (4800..60000).
void KosySpindle(TPostProcessorContext& c, TNcText& out) {
  c.ActiveSpindleSpeed = std::clamp(c.ActiveSpindleSpeed, 4800.0f, 60000.0f);
  out += "U";
  // The speed in units of 2400 rpm to one decimal: 12000 gives "U5", 13000 gives 54.17 tenths,
  // rounded to 54, "U5.4"; the clamp gives U2 to U25.
  AppendNcNumber(c, out, float(std::nearbyint(double(c.ActiveSpindleSpeed) / 240.0) / 10.0));
}

// ---- Feed and coolant words of their own --------------------------------------

// BES-Grav with its tool list: the feeds are the list's variables.
void BesGravFeed(TPostProcessorContext& c, TNcText& out) {
  if (RunControllerOptions(c).ToolListChoice != kChoiceYes) {
    out += " F";
    // The feed in m/min times 1000: 1.5 gives " F1500".
    AppendRoundedInteger(c, out, float(double(c.LastFeedWritten) * 1000.0));
    return;
  }
  // ZFeedActive picks the plunge variable: ToolIndex 2 with a Z feed gives " F[VorschubZ_3]".
  out += c.ZFeedActive != 0 ? " F[VorschubZ_" : " F[VorschubXY";
  AppendDecimal(out, int32_t(c.ToolIndex) + 1);
  out += ']';
}

TNcText AndronicCoolant(TPostProcessorContext& c, bool on) {
  if (!on) return TNcText("M9");
  // Choice 2 switches on with M7, any other with M8; off is always M9.
  return TNcText(c.Settings.CoolantWordChoice == 2 ? "M7" : "M8");
}

TNcText PortatecCoolant(TPostProcessorContext& c, bool on) {
  if (!on) return TNcText("M9");
  switch (c.Settings.CoolantWordChoice) {
    case 2: return TNcText("M7");
    // Choice 3 gives M50, 2 M7, any other M8.
    case 3: return TNcText("M50");
    default: return TNcText("M8");
  }
}

// isel: the coolant is a line of its own, written when the state changes.
TNcText IselCoolant(TPostProcessorContext& c, bool on) {
  const uint8_t state = on ? 1 : 0;
  // CoolantState is shared with WriteCoolantOn and WriteCoolantOff, so the word and the lines
  // agree on the state; an unchanged state gives an empty word.
  const bool same = c.CoolantState == state;
  c.CoolantState = state;
  if (same) return {};
  return TNcText(on ? "COOLANT ON" : "COOLANT OFF");
}

// Goes through CoolantMWords so the option pairs M50/M51 and M52/M53 apply.
TNcText MitsubishiCoolant(TPostProcessorContext& c, bool on) { return CoolantMWords(c, on); }

// ---- The profiles' word forms -------------------------------------------------

void SetToolCall(TToolCallWords& w, int n) {
  // With digits None and no Build, NcToolCallWord writes no tool call for these numbers.
  if (In({23, 29, 30, 31, 35, 38, 44, 82, 104}, n)) w.digits = TToolDigits::None;
  if (In({22, 54, 68, 99, 105}, n)) w.prefix = "TOOL CALL ", w.suffix = " Z";
  if (In({47, 69, 70, 71, 73, 93}, n)) w.prefix = "TOOL CALL ", w.suffix = " W";
  if (In({9, 106}, n)) w.prefix = "GETTOOL ";
  if (In({42, 74, 75, 87}, n)) w.digits = TToolDigits::TwoDigits;
  if (In({102, 103}, n)) w.digits = TToolDigits::TwoDigitsTwice;
  if (n == 40) w.prefix = "TT=";
  if (n == 60) w.prefix = "(Werkzeug: T", w.suffix = ")";
  if (n == 80) w.prefix = "G0 C";
  if (n == 81) w.prefix = "G00 T";
  if (n == 98) w.prefix = "G17 T";
  if (n == 12) w.setsToolCallFlag = true;
  if (n == 61) w.callsNextTool = true;
  // Profiles 2 and 78 share the KÖRNER builder.
  if (In({2, 78}, n)) w.Build = KoernerToolCall;
  if (n == 6) w.Build = DeckelToolCall;
  if (n == 18) w.Build = FagorToolCall;
  if (n == 25) w.Build = MultiCamToolCall;
  if (n == 32) w.Build = MazakTurretToolCall;
  if (In({36, 51}, n)) w.Build = SiemensToolCall;
}

void SetSpindle(TSpindleWords& w, int n) {
  if (In({6, 8, 10, 19}, n)) w.prefix = " S";
  if (In({20, 39, 55, 88}, n)) w.prefix = " P2000=";
  if (In({59, 66, 91, 108, 109}, n)) w.prefix = " E";
  if (n == 76) w.prefix = "M3 S";
  // None makes NcSpindleWord return an empty text for these numbers.
  if (In({23, 29, 30, 35, 38, 44}, n)) w.value = TWordValue::None;
  if (In({25, 26, 27, 28, 32, 33, 34, 36, 40, 41, 42, 43, 45, 46, 49, 50, 51, 52, 60, 61, 72, 80, 81, 84, 89, 90, 104, 110},
         n))
    w.value = TWordValue::Whole;
  if (In({9, 106}, n)) w.prefix = " SPINDLE CW RPM", w.value = TWordValue::Whole, w.suffix = " TIME2000";
  if (In({74, 75}, n)) w.prefix = "S2=", w.value = TWordValue::Whole;
  if (In({87, 98}, n)) w.prefix = "S+", w.value = TWordValue::Whole;
  if (n == 31)
    w.prefix = "SEV VV99 ", w.value = TWordValue::Whole,
    w.suffix = "\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
  // Fixed writes no value, so " E=P713" is the whole word, and WritesSpindleSpeed reports no speed
  // for it.
  if (n == 101) w.prefix = " E=P713", w.value = TWordValue::Fixed;
  if (In({107, 111}, n)) w.prefix = "S0", w.value = TWordValue::Fixed;
  if (n == 4) w.Build = BostomaticSpindle;
  if (n == 5) w.Build = KuhlmannSpindle;
  if (n == 37) w.Build = BesGravSpindle;
  if (n == 48) w.Build = KosySpindle;
}

void SetFeed(TFeedWords& w, int n) {
  // Dividing m/min by 0.06 gives mm/s: 1.2 m/min gives 20.
  constexpr double kMmPerSecond = 0.06;  // m/min per mm/s
  if (In({3, 56}, n)) w.multiplier = 1.0;
  if (n == 4) w.value = TWordValue::Whole;
  // m/min times 1e6 over 60: 1.2 m/min gives " VEL 20000".
  if (In({9, 106}, n)) w.prefix = " VEL ", w.value = TWordValue::Whole, w.multiplier = 1.0e6, w.divisor = 60.0;
  if (n == 13) w.multiplier = 1.0, w.divisor = kMmPerSecond;
  if (In({25, 41, 58, 81, 100, 107}, n)) w.value = TWordValue::Whole, w.multiplier = 1.0, w.divisor = kMmPerSecond;
  if (In({26, 27, 28, 30, 32, 33, 34, 36, 49, 50, 51, 52, 60, 61, 72, 87, 89, 98, 104}, n)) w.value = TWordValue::Whole;
  if (In({29, 35, 38, 44}, n)) w.value = TWordValue::None;
  if (n == 31) w.prefix = " FED ", w.value = TWordValue::Whole;
  // m/min times 10 over 0.06: 1.2 m/min gives 200.
  if (n == 48) w.value = TWordValue::Whole, w.multiplier = 10.0, w.divisor = kMmPerSecond;
  if (n == 101) w.prefix = " F=P711", w.value = TWordValue::Fixed;
  if (n == 37) w.Build = BesGravFeed;
}

void SetCoolant(TCoolantWords& w, int n) {
  // These numbers write nothing when the coolant is off; the lines below override the words for
  // the numbers they list.
  if (StartsFromDinIso(n) || In({2, 3, 4, 5, 13, 24, 78, 108, 109}, n)) w.off = "";
  if (In({1, 22, 47, 54, 69, 73, 93}, n)) w.on = "M13", w.off = "M03";
  if (In({8, 10, 19}, n)) w.on = "M3 M8", w.off = "M3";
  if (n == 105) w.on = "M3 M7", w.off = "M3";
  if (n == 12) w.on = "M36", w.off = "";
  if (In({42, 90}, n)) w.on = "M08", w.off = "M09";
  if (n == 48) w.on = "M10 O4.1", w.off = "M10 O4.0";
  if (In({74, 75}, n)) w.on = "M7", w.off = "M27";
  if (n == 92) w.on = "M12", w.off = "M22";
  if (n == 98) w.on = "M8 G4 F4";
  if (n == 101) w.on = "M70", w.off = "M71";
  if (In({102, 103}, n)) w.on = "M7";
  if (In({21, 23, 25, 27, 29, 30, 31, 35, 38, 44, 45, 46, 79, 81, 82, 84, 94, 95, 104}, n)) w.on = w.off = "";
  // A Build set here wins over the on and off words, since NcCoolantWord tries it first.
  if (In({7, 55, 77}, n)) w.Build = AndronicCoolant;
  if (n == 88) w.Build = PortatecCoolant;
  if (In({9, 106}, n)) w.Build = IselCoolant;
  if (n == 57) w.Build = MitsubishiCoolant;
}

}  // namespace

void FillWordProfiles(TNcDialect* profiles, int count) {
  // The index is the controller number handed to each Set function; profiles must hold count
  // entries.
  for (int n = 0; n < count; ++n) {
    TNcDialect& d = profiles[n];
    SetToolCall(d.toolCall, n);
    SetSpindle(d.spindle, n);
    SetFeed(d.feed, n);
    SetCoolant(d.coolant, n);
  }
}

TNcText NcToolCallWord(TPostProcessorContext& c) {
  // The block flag and the cut-length reset happen even when the dialect writes no tool call.
  c.BlockNumberAtToolCall = true;
  const TToolCallWords& w = c.Dialect->toolCall;
  TNcText t;
  if (w.Build != nullptr) {
    t = w.Build(c);
  } else if (w.digits != TToolDigits::None) {
    t += w.prefix;
    AppendToolDigits(w.digits, c.ActiveToolNumber, t);
    t += w.suffix;
  }
  if (w.setsToolCallFlag) c.ToolCallFlag = true;
  c.ToolPathLength = 0.0;
  return t;
}

TNcText NextToolWord(TPostProcessorContext& c) {
  if (!c.Dialect->toolCall.callsNextTool) return {};
  int next = c.ToolIndex + 1;
  // The tool after the last wraps to the first: ToolIndex 2 with ToolCount 3 names the tool at
  // index 0; an index outside the table also falls back to 0.
  if (next >= c.ToolCount || next < 0 || size_t(next) >= c.ToolTable.size()) next = 0;
  TNcText t("T");
  if (!c.ToolTable.empty()) AppendDecimal(t, +c.ToolTable[size_t(next)].ToolNumber);
  c.BlockNumberAtToolCall = true;
  c.ToolPathLength = 0.0;
  return t;
}

TNcText NcSpindleWord(TPostProcessorContext& c) {
  // The limit is stored back, and the zero test comes after it, so a builder always receives a
  // speed from above 0 up to 100000.
  if (c.ActiveSpindleSpeed > kSpindleSpeedLimit) c.ActiveSpindleSpeed = kSpindleSpeedLimit;
  if (c.ActiveSpindleSpeed == 0.0f) return {};
  const TSpindleWords& w = c.Dialect->spindle;
  TNcText t;
  if (w.Build != nullptr) {
    w.Build(c, t);
    return t;
  }
  if (w.value == TWordValue::None) return t;
  t += w.prefix;
  AppendWordValue(c, w.value, c.ActiveSpindleSpeed, t);
  t += w.suffix;
  return t;
}

namespace {
// Fixed and None count as writing no value.
bool WritesValue(TWordValue v) { return v == TWordValue::Number || v == TWordValue::Whole; }
}  // namespace

bool WritesSpindleSpeed(const TNcDialect& d) { return d.spindle.Build != nullptr || WritesValue(d.spindle.value); }
bool WritesFeed(const TNcDialect& d) { return d.feed.Build != nullptr || WritesValue(d.feed.value); }

TNcText DepthSpindleWord(TPostProcessorContext& c, float z) {
  constexpr float kFullValue = 15000.0f;
  if (std::isnan(z)) c.InvalidNumber = true;
  // A NaN fails z > 0 and gives " S0"; z = 0.4 gives " S6000", z = 2 gives " S15000", a negative z
  // gives " S0".
  const float part = z > 0.0f ? std::min(z, 1.0f) : 0.0f;
  TNcText t(" S");
  AppendRoundedInteger(c, t, kFullValue * part);
  return t;
}

TNcText NcFeedWord(TPostProcessorContext& c) {
  // The negated test also returns empty for a NaN feed.
  if (!(c.LastFeedWritten > kSmallestFeed)) return {};
  const TFeedWords& w = c.Dialect->feed;
  TNcText t;
  if (w.Build != nullptr) {
    w.Build(c, t);
    return t;
  }
  if (w.value == TWordValue::None) return t;
  t += w.prefix;
  // Computed in double before the cast; the value is not rounded first for Number as it is for the
  // spindle word.
  const float v = float(double(c.LastFeedWritten) * w.multiplier / w.divisor);
  if (w.value == TWordValue::Number) AppendNcNumber(c, t, v);
  if (w.value == TWordValue::Whole) AppendRoundedInteger(c, t, v);
  return t;
}

TNcText NcCoolantWord(TPostProcessorContext& c) {
  // The pending coolant is cleared even when the word comes back empty.
  c.CoolantPending = false;
  const bool on = c.Settings.CoolantOn != 0;
  const TCoolantWords& w = c.Dialect->coolant;
  if (w.Build != nullptr) return w.Build(c, on);
  return TNcText(on ? w.on : w.off);
}

TNcText CoolantMWords(const TPostProcessorContext& c, bool on) {
  const core::TNcControllerOptions o = RunControllerOptions(c);
  TNcText t(on ? "M8" : "M9");
  // With both options on, "on" gives "M8 M50 M52" and "off" "M9 M51 M53".
  if (o.CoolantM50M51 == kChoiceYes) t += on ? " M50" : " M51";
  if (o.CoolantM52M53 == kChoiceYes) t += on ? " M52" : " M53";
  return t;
}

void WriteCoolantOn(TPostProcessorContext& c) {
  // Writes only on a change from another state, so repeated calls give one line.
  if (c.CoolantState != 1) WriteNcLine(c, "COOLANT ON");
  c.CoolantState = 1;
}

void WriteCoolantOff(TPostProcessorContext& c) {
  if (c.CoolantState != 0) WriteNcLine(c, "COOLANT OFF");
  c.CoolantState = 0;
}

void WriteG115Line(TPostProcessorContext& c) {
  static constexpr std::string_view kLetters[] = {"  ", " A", " B", " C"};
  if (!c.RotaryAxisUsed) return;
  const uint8_t letter = c.RotaryAxisLetter;
  TNcText t(c.ReplacedAxis == 1 ? "G115 Y0" : "G115 X0");
  // A letter outside 1..3 gives two spaces instead of an axis letter; ReplacedAxis 1 writes Y0,
  // any other value X0.
  t += kLetters[letter >= 1 && letter <= 3 ? letter : 0];
  // The radius of the rotary diameter: 60 gives 30 in the controller's number form.
  AppendNcNumber(c, t, c.Settings.RotaryDiameter / 2.0f);
  WriteNcLine(c, t);
}

void WriteSpindleDwell(TPostProcessorContext& c) {
  // The rounded speed picks the time: 15000 gives X2, 15001 X3, above 30000 X4.
  const double s = std::nearbyint(double(c.ActiveSpindleSpeed));
  WriteNcLine(c, s <= 15000.0 ? "G4 X2" : s <= 30000.0 ? "G4 X3" : "G4 X4");
}

void WriteDwell(TPostProcessorContext& c) {
  const float t = RunControllerOptions(c).DwellTime;
  // The negated test skips zero, negative and NaN times; 1.5 gives "G04 X1.5".
  if (!(t > 0.0f)) return;
  TNcText line("G04 X");
  AppendTrimmedDecimals(c, line, t);
  WriteNcLine(c, line);
}

void WritePanelCondition(TPostProcessorContext& c) {
  // Incremented before writing, so the first call writes "if $nutze1==1".
  ++c.PanelCopyCounter;
  TNcText t("if $nutze");
  AppendDecimal(t, c.PanelCopyCounter);
  t += "==1";
  WriteNcLine(c, t);
}

void WriteToolVariables(TPostProcessorContext& c) {
  const int index = c.ToolIndex;
  // The index must lie in the table and be at most ToolCount; otherwise nothing is written.
  if (index < 0 || index > c.ToolCount || size_t(index) >= c.ToolTable.size()) return;
  const core::TToolRecord& tool = c.ToolTable[size_t(index)];
  // Writes only when the record at ToolIndex is the active tool, so a table out of step with the
  // call writes no variables.
  if (int32_t(tool.ToolNumber) != c.ActiveToolNumber) return;
  const struct {
    std::string_view name;
    float value;
  } lines[] = {
      {"$Tooldia=", 2.0f * tool.TipWidth},       {"$Tooltip=", +tool.CornerRadius},
      {"$Toolangle=", +tool.ConeAngle},           {"$Tooldia2=", 2.0f * tool.CuttingRadius},
      {"$ZTIEFE=", +tool.EngravingDepth},
  };
  WriteNcLine(c, "//");
  for (const auto& l : lines) {
    TNcText t(l.name);
    AppendTrimmedDecimals(c, t, l.value);
    WriteNcLine(c, t);
  }
}

void WriteCycleCall(TPostProcessorContext& c) {
  const float f = c.Settings.AndronicCycleFeed;
  TNcText t;
  // A feed of 0.8 m/min gives "F800 G188 G79"; up to 0.01 the line is "G188 G79".
  if (f > kSmallestFeed) {
    t += 'F';
    AppendNcNumber(c, t, f * 1000.0f);
    t += ' ';
  }
  t += "G188 G79";
  WriteNcLine(c, t);
}

TNcText NcRapidXYWords(TPostProcessorContext& c, core::TPathRecord& point) {
  const float x = RoundToControllerResolution(c, point.x);
  // The point is rounded in place, so later code on this record and the last output position both
  // see the value the words carry.
  point.x = x;
  c.LastOutputPosition.x = x;
  const float y = RoundToControllerResolution(c, point.y);
  point.y = y;
  c.LastOutputPosition.y = y;
  return NcXWord(c, x) + NcYWord(c, y);
}

void WriteRapidXYLine(TPostProcessorContext& c, core::TPathRecord& point) {
  WriteNcLine(c, TNcText("G0") + NcRapidXYWords(c, point));
}

void WriteHeidenhainRapidXYLine(TPostProcessorContext& c, core::TPathRecord& point) {
  // The Heidenhain form: "L", the X and Y words, then " FMAX" for rapid feed.
  WriteNcLine(c, TNcText("L") + NcRapidXYWords(c, point) + " FMAX");
}

}  // namespace nc
