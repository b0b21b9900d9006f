#include "exchange/plotter_dialects.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "core/language_texts.hpp"
#include "drawing/plane_geometry.hpp"
#include "machine/serial_port.hpp"
#include "ui/info_lines.hpp"

namespace exchange {

namespace {

constexpr uint8_t kDraw = 10, kMove = 11, kDraw3D = 12;
constexpr float kSpindleLeast = 8000.0f, kSpindleMost = 30000.0f;
constexpr double kPortatecStill = 0.001;  // mm: a PORTATEC move this small is dropped
constexpr const char* kCrLf = "\r\n";
constexpr int16_t kTextSei2D = 2352, kTextSei3D = 2353, kTextChars = 39;

bool IsDraw(uint8_t kind) { return kind == kDraw || kind == kDraw3D; }
bool Yes(char c) { return c == 'J'; }

// The coordinate of a length in plotter units.
std::string U(const TPlotterState& s, double mm) { return PlotIntText(mm / s.unit); }
std::string Sep(const TPlotterState& s) { return std::string(1, s.separator); }
std::string XY(const TPlotterState& s, double x, double y) { return U(s, x) + Sep(s) + U(s, y); }
std::string XYZ(const TPlotterState& s, double x, double y, double z) { return XY(s, x, y) + Sep(s) + U(s, z); }
std::string Whole(float v) { return ui::FloatText(0, 0, v); }
std::string ToolText(int16_t n) { return ui::SmallIntText(n, 0); }

void Lines(TPlotterState& s, std::initializer_list<const char*> lines) {
  for (const char* l : lines) WritePlotLine(s, l);
}

void SetPoint(TPlotterState& s, uint8_t kind, double x, double y) {
  s.lastKind = kind;
  s.x = x, s.y = y;
}
void SetPoint(TPlotterState& s, uint8_t kind, double x, double y, double z) {
  SetPoint(s, kind, x, y);
  s.z = z;
}

// A lift at the current point, for the tool changes that raise the tool
// first (not while PORTATEC's last kind is 0, before its first move).
void Lift(TPlotterState& s) {
  if (s.lastKind != 0) WritePlotMove(s, kMove, -s.lift, s.y, s.x);
}

// ---- Headers and closing lines as data --------------------------------------------------

struct THeader {
  std::initializer_list<const char*> lines;
  int16_t machineTool;  // the machine's tool after the header
  bool lastKindMove;    // the header leaves the pen up (last kind 11)
};

// Dialects 4, 5, 15 and 17 build their headers from settings (see WritePlotHeader).
const std::array<THeader, 19> kHeaders = {{
    {{"IN;PA;"}, 0, false},                                                        // -1
    {{";IN;MC1;"}, 0, false},                                                      // 0
    {{"PA;"}, 0, false},                                                           // 1
    {{"IN;PU;MC1;"}, 0, true},                                                     // 2
    {{"PA;"}, 0, false},                                                           // 3
    {{}, 0, false},                                                                // 4
    {{}, 0, true},                                                                 // 5
    {{"PA;SP1;ZT1;VF16.6;"}, 1, false},                                            // 6
    {{"DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;"}, 0, false},                                // 7
    {{"!MC 1", "!RC 20000"}, 1, false},                                            // 8
    {{";IN;ZZ1;PA;"}, 0, false},                                                   // 9
    {{}, -1, false},                                                               // 10
    {{"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;"}, 0, true},                      // 11
    {{"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}, 0, false},                  // 12
    {{"^DF"}, -1, false},                                                          // 13
    {{"IN;", "ZD0;", "PA;"}, -1, false},                                           // 14
    {{}, 0, false},                                                                // 15
    {{"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;", "!PZ0,4250;"}, 1, false},  // 16
    {{}, -1, false},                                                               // 17
}};

struct TTrailer {
  bool park;  // ParkPlotter first
  std::initializer_list<const char*> lines;
};

// Dialects 4, 5, 8 and 10 close with values of the run (see WritePlotTrailer).
const std::array<TTrailer, 19> kTrailers = {{
    {true, {"SP0;"}},                                                 // -1
    {true, {"MC0"}},                                                  // 0
    {true, {"SP;"}},                                                  // 1
    {true, {"MC0"}},                                                  // 2
    {true, {"SP;"}},                                                  // 3
    {false, {}},                                                      // 4
    {false, {}},                                                      // 5
    {true, {"ZT0;"}},                                                 // 6
    {true, {"!MC0;"}},                                                // 7
    {false, {}},                                                      // 8
    {true, {"SP0;"}},                                                 // 9
    {false, {}},                                                      // 10
    {false, {"!PZ0,1000;", "SP;"}},                                   // 11
    {true, {"SP0;"}},                                                 // 12
    {true, {"! 0", "H"}},                                             // 13
    {true, {"XP;"}},                                                  // 14
    {true, {"ZT0;", "PB2,0;PB4,0;", "SD0;"}},                         // 15
    {true, {"^PU;!MC0;", "!PZ0,4250;^PU;"}},                          // 16
    {false, {"GV,,0;", "RVS0;", "OS2,0;", "T0;", "OS4,0;", "T20;"}},  // 17
}};

// TEETZ 3D's closing block, written without line ends after character 3.
constexpr const char* kTeetzTrailer =
    "\x03"
    "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000,;;;;;;;;;;;;;";

bool Known(int16_t d) { return d >= kFirstPlotDialect && d <= kLastPlotDialect; }
size_t Row(int16_t d) { return size_t(d - kFirstPlotDialect); }

// The PORTATEC "NS" code of the stored choice 1..11.
std::string PortatecNsCode(int16_t choice) {
  if (choice == 1) return "NS-1;";
  if (choice >= 2 && choice <= 10) return "NS" + std::to_string(choice - 2) + ";";
  if (choice == 11) return "NS100;";
  return "";
}

// ---- Moves of the dialects that share a rule ----------------------------------------------

// HP-GL and its 2D relatives: the pen command and the point, dropped when
// neither the kind changes nor the point moves by more than one unit.
void MovePenUpDown(TPlotterState& s, uint8_t kind, double y, double x, const char* down, const char* up) {
  const bool moved = kind != s.lastKind || std::abs(x - s.x) > s.unit || std::abs(y - s.y) > s.unit;
  if (!moved) return;
  if (IsDraw(kind)) WritePlotLine(s, down + XY(s, x, y) + ";");
  if (kind == kMove) WritePlotLine(s, up + XY(s, x, y) + ";");
  SetPoint(s, kind, x, y);
}

// A relative step in whole units: the difference of the rounded positions,
// so that the steps add up to the rounded absolute position (rounding the
// difference itself would drift by a unit at every tie).
double Step(const TPlotterState& s, double to, double from) {
  return std::nearbyint(to / s.unit) - std::nearbyint(from / s.unit);
}

// PERITEC (2.5D): relative steps; the point advances by the rounded steps.
void MovePeritec25(TPlotterState& s, uint8_t kind, double y, double x) {
  const double dx = Step(s, x, s.x), dy = Step(s, y, s.y);
  if (kind == s.lastKind && dx == 0 && dy == 0) return;
  std::string prefix = "PR ";
  if (kind != s.lastKind) prefix = IsDraw(kind) ? "PD;PR " : kind == kMove ? "PU;PR " : "";
  WritePlotLine(s, prefix + PlotIntText(dx) + Sep(s) + PlotIntText(dy) + ";");
  s.lastKind = kind;
  s.x += dx * s.unit, s.y += dy * s.unit;
}

void MovePeritec3D(TPlotterState& s, double z, double y, double x) {
  const double dx = Step(s, x, s.x), dy = Step(s, y, s.y), dz = Step(s, z, s.z);
  WritePlotLine(s, "MR" + PlotIntText(dx) + Sep(s) + PlotIntText(dy) + Sep(s) + PlotIntText(dz) + ";");
  s.x += dx * s.unit, s.y += dy * s.unit, s.z += dz * s.unit;
}

void MovePortatec(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  if (kind == s.lastKind && std::abs(x - s.x) <= kPortatecStill && std::abs(y - s.y) <= kPortatecStill &&
      std::abs(z - s.z) <= kPortatecStill)
    return;
  std::string prefix = "PA";
  if (kind != s.lastKind || s.portatecPen) {
    if (IsDraw(kind)) prefix = "PD;PA";
    else if (kind == kMove) prefix = s.portatecPen ? "PD;PU;PA" : "PU;PA";
    else prefix = "";
  }
  s.portatecPen = false;
  WritePlotLine(s, prefix + XYZ(s, x, y, z) + ";");
  SetPoint(s, kind, x, y, z);
}

void MoveTeetz3D(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  const bool same = kind == s.lastKind;
  const bool stillXY = std::abs(x - s.x) <= s.unit && std::abs(y - s.y) <= s.unit;
  if (IsDraw(kind) && !(same && stillXY && std::abs(z - s.z) <= s.unit))
    WritePlotText(s, "V" + U(s, x - s.x) + "," + U(s, y - s.y) + "," + U(s, z - s.z) + ",");
  if (kind == kMove && !(same && stillXY)) WritePlotText(s, "W0,R" + U(s, x) + "," + U(s, y) + ",");
  SetPoint(s, kind, x, y, z);
}

void MoveMultiCam(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  std::string prefix = IsDraw(kind) ? "PD" : kind == kMove ? "PU" : "";
  if (kind == kMove && s.afterToolChange) {
    WritePlotLine(s, "SF100;");
    prefix = "PD";
    s.afterToolChange = false;
    s.lastSpeed = 6.0f;
  }
  if (kind == s.lastKind && x == s.x && y == s.y && z == s.z) return;
  WritePlotLine(s, prefix + XYZ(s, x, y, z) + ";");
  SetPoint(s, kind, x, y, z);
}

void MoveVhf(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  const std::string prefix = IsDraw(kind) ? "PA" : "GA";
  const std::string xy = U(s, x) + Sep(s) + U(s, -y);
  if (s.afterToolChange) {
    WritePlotLine(s, prefix + xy + ";");
    WritePlotLine(s, "RVS" + PlotIntText(s.spindle) + ";");
    s.lastSpindle = s.spindle;
    WritePlotLine(s, prefix + xy + Sep(s) + U(s, z) + ";");
    if (Yes(s.port.DialectOption2)) WritePlotLine(s, "OS2,1;");
    if (Yes(s.port.DialectOption1)) WritePlotLine(s, "OS3,1;");
    s.afterToolChange = false;
  } else if (x != s.x || y != s.y || z != s.z) {
    WritePlotLine(s, prefix + xy + Sep(s) + U(s, z) + ";");
  }
  SetPoint(s, kind, x, y, z);
}

void MoveTeetzMimaki(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  if (IsDraw(kind)) {
    if (s.lastKind == kMove) WritePlotLine(s, "PD;");
    WritePlotLine(s, "ZM" + XYZ(s, x, y, z) + ";");
  } else if (kind == kMove && !(s.lastKind == kMove && x == s.x && y == s.y)) {
    WritePlotLine(s, (s.lastKind == kMove ? "PA" : "PU;PA") + XY(s, x, y) + ";");
  }
  SetPoint(s, kind, x, y, z);
}

void MoveGravograph3D(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  const bool moved = kind != s.lastKind || std::abs(x - s.x) > s.unit || std::abs(y - s.y) > s.unit ||
                     std::abs(z - s.z) > s.unit;
  if (!moved) return;
  if (IsDraw(kind)) WritePlotLine(s, "Z " + XY(s, x, y) + Sep(s) + U(s, -z));
  if (kind == kMove) {
    WritePlotSpeed(s, 2.3f);
    WritePlotLine(s, "PU " + XY(s, x, y));
  }
  SetPoint(s, kind, x, y, z);
}

void MoveVision(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  const bool changed = kind != s.lastKind;
  const bool movedXY = std::abs(x - s.x) > s.unit || std::abs(y - s.y) > s.unit;
  if (IsDraw(kind) && (changed || movedXY || std::abs(z - s.z) > s.unit)) {
    WritePlotLine(s, "PZ" + XYZ(s, x, y, z));
  } else if (kind == kMove && (changed || movedXY)) {
    WritePlotSpeed(s, 5.0f);
    WritePlotLine(s, "PU" + XY(s, x, y));
  } else {
    return;
  }
  SetPoint(s, kind, x, y, z);
}

void MoveZuend2D(TPlotterState& s, uint8_t kind, double y, double x) {
  const bool moved = kind != s.lastKind || std::abs(x - s.x) > s.unit || std::abs(y - s.y) > s.unit;
  if (moved && IsDraw(kind)) WritePlotLine(s, (s.lastKind == kMove ? "PD" : "PA") + XY(s, x, y) + ";");
  if (moved && kind == kMove) WritePlotLine(s, (s.lastKind == kMove ? "PA" : "PU") + XY(s, x, y) + ";");
  SetPoint(s, kind, x, y);
}

// Dialect 17: modal coordinates, each part only when its value changed.
void MoveModal(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  const std::string prefix = IsDraw(kind) ? "PA" : "GA";
  const bool xChanged = U(s, x) != U(s, s.x), yChanged = U(s, y) != U(s, s.y), zChanged = U(s, z) != U(s, s.z);
  const std::string sep = Sep(s);
  std::string part1, part2, part3;
  if (!zChanged && !yChanged) {
    if (xChanged) part1 = U(s, x) + ";";
  } else if (!zChanged) {
    part1 = xChanged ? U(s, x) + sep : sep;
    part2 = U(s, y) + ";";
  } else {
    part1 = xChanged ? U(s, x) + sep : sep;
    part2 = yChanged ? U(s, y) + sep : sep;
    part3 = U(s, z) + ";";
  }
  const bool nothing = part1.empty();
  if (s.afterToolChange) {
    WritePlotLine(s, prefix + part1 + U(s, y) + ";");
    WritePlotLine(s, "OS2,1;");
    WritePlotLine(s, "RVS" + PlotIntText(s.spindle) + ";");
    s.lastSpindle = s.spindle;
    if (!nothing) WritePlotLine(s, prefix + part1 + part2 + part3);
    s.afterToolChange = false;
  } else if (!nothing) {
    WritePlotLine(s, prefix + part1 + part2 + part3);
  } else {
    return;
  }
  SetPoint(s, kind, x, y, z);
}

// Roland's spindle speed, held to the engraver's range and repeated only
// when it changes.
void RolandSpindle(TPlotterState& s, const char* command) {
  s.spindle = std::clamp(s.spindle, kSpindleLeast, kSpindleMost);
  if (s.spindle == s.lastSpindle) return;
  WritePlotLine(s, command + Whole(s.spindle));
  s.lastSpindle = s.spindle;
}

}  // namespace

// ---- Numbers -----------------------------------------------------------------------------

std::string PlotIntText(double value) {
  if (!std::isfinite(value)) return "0";
  // nearbyint rounds halves to even in the default rounding mode.
  const double r = std::clamp(std::nearbyint(value), -9.0e18, 9.0e18);
  return std::to_string(static_cast<long long>(r));
}

std::string PlotFloatText(float value) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%9.4f", double(value));
  std::string t(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
  // Character k (1-based) at index k - 1; each cut only after the one before.
  const auto zeroAt = [&](size_t k) { return t.size() >= k && t[k - 1] == '0'; };
  if (zeroAt(9)) {
    t.resize(8);
    if (zeroAt(8)) {
      t.resize(7);
      if (zeroAt(7)) {
        t.resize(6);
        if (zeroAt(6)) t.resize(4);
      }
    }
  }
  const size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : t.substr(first);
}

float PlotSpeedValue(float v) { return std::clamp(float(double(v) / 0.06), 1.0f, 1000.0f); }

float PlotSpeedValueVision(float v) {
  const float product = v * 1.524f;  // single precision first
  const double tens = std::nearbyint(double(product) * 10.0);
  return float(std::clamp(std::isfinite(tens) ? tens : 1.0, 1.0, 30.0));
}

float PlotSpeedValueZuend(float v) { return std::clamp(float(double(v) / 0.06 / 10.0), 0.2f, 5.0f); }

// The names in the program's code page (Windows-1252), as every text it shows.
std::string PlotterDialectName(int16_t dialect) {
  static const std::array<const char*, 18> kNames = {
      "HPGL (2D)",     "PERITEC (3D)",   "SEI ",          "PERITEC (2,5D)", "SEI ",        "PORTATEC",
      "TEETZ 3D",      "Z\xFC" "nd M-Line 3D", "Mimaki 3D",     "Roland 3D",      "MultiCam",    "vhf CNC 950",
      "TEETZ Mimaki",  "Gravograph 2D",  "Gravograph 3D", "VISION",         "Z\xFC" "nd 2D",     "Roland 2D"};
  if (dialect < kFirstPlotDialect || dialect > 16) return "unbekannt";
  std::string name = kNames[Row(dialect)];
  if (dialect == 1) name += core::LanguageText(kTextSei2D, -kTextChars);
  if (dialect == 3) name += core::LanguageText(kTextSei3D, -kTextChars);
  return name;
}

bool PlotDialectUsesDepth(int16_t d) {
  switch (d) {
    case 5: case 6: case 8: case 9: case 10: case 11: case 13: case 14: case 16: case 17: return true;
    default: return false;
  }
}

// ---- Output primitives ---------------------------------------------------------------------

void WritePlotText(TPlotterState& s, const std::string& text) {
  if (s.aborted) return;
  if (s.target != TPlotTarget::Serial) {
    s.text += text;
    return;
  }
  // Each text is one command (or line) of the dialect: it goes out whole or
  // not at all, and after a stop the later ones are dropped.
  if (machine::SerialStatus == machine::kSerialOk) machine::SendComCommand(text);
}

void WritePlotLine(TPlotterState& s, const std::string& text) { WritePlotText(s, text + kCrLf); }

// ---- Header, speeds, moves ---------------------------------------------------------------------

namespace {

// Dialect 17's machines count in micrometres with commas between the
// numbers. With any other unit or separator the port's are named in a
// comment line, written like the tool lines, so that the plot-file import
// reads the numbers at their size; the machines' own form stays as it was.
void WriteModalUnitLine(TPlotterState& s) {
  const float unit = float(s.unit);
  if (unit == 0.001f && s.separator == ',') return;
  char text[32];
  const auto done = std::to_chars(text, text + sizeof text, unit);
  WritePlotLine(s, "/Unit=" + std::string(text, done.ptr) + " Sep=" +
                       std::to_string(int(static_cast<unsigned char>(s.separator))) + "\\;");
}

}  // namespace

void WritePlotHeader(TPlotterState& s) {
  const int16_t d = s.dialect;
  if (!Known(d)) return;
  const THeader& h = kHeaders[Row(d)];
  for (const char* line : h.lines) WritePlotLine(s, line);
  s.machineTool = h.machineTool;
  if (h.lastKindMove) s.lastKind = kMove;
  const core::TPortSettings& p = s.port;
  if (d == 4) {
    const int mode = (Yes(p.DialectOption1) ? 1 : 0) + (Yes(p.DialectOption2) ? 2 : 0);
    WritePlotLine(s, "IN5000;KO2;" + PortatecNsCode(p.PortatecNsChoice) + "@E;I3;SM0010;SS" +
                         ui::NibbleBitsText(mode) + ";");
  } else if (d == 5) {
    WritePlotText(s, ":P" + U(s, s.retract) + "," + U(s, s.depth) + "," +
                         PlotIntText(PlotSpeedValue(s.feedZ) * 100.0) + ",0," +
                         PlotIntText(PlotSpeedValue(s.feedXY) * 100.0) + ",");
  } else if (d == 15) {
    const int16_t as = p.ZundAsValue;
    WritePlotLine(s, "DS1;");
    WritePlotLine(s, "PA;PU;");
    WritePlotLine(s, Yes(p.DialectOption3) ? "PB2,1;" : "PB2,0;");
    WritePlotLine(s, Yes(p.DialectOption1) ? "PB4,1;" : "PB4,0;");
    WritePlotLine(s, "AS" + std::to_string(as / 10) + "," + std::to_string(as % 10) + ";");
  } else if (d == 17) {
    WritePlotLine(s, "/" + s.blankNumber + "\\;");
    WritePlotLine(s, "/" + s.blankName + "\\;");
    WriteModalUnitLine(s);
    Lines(s, {"T10;", "OS4,1;"});
  }
}

void WritePlotSpeed(TPlotterState& s, float v) {
  if (v == s.lastSpeed) return;
  s.lastSpeed = v;
  const std::string c1 = Whole(PlotSpeedValue(v));
  const std::string c1Int = PlotIntText(PlotSpeedValue(v));
  switch (s.dialect) {
    case -1: WritePlotLine(s, "VS" + Whole(v) + ";"); break;
    case 1:
    case 3: WritePlotLine(s, "VS" + Whole(std::clamp(v * 100.0f, 1.0f, 1000.0f)) + ";"); break;
    case 4:
      WritePlotLine(s, "VS" + c1 + ";");
      s.portatecPen = true;
      break;
    case 5:
      WritePlotText(s, "P" + U(s, s.retract) + "," + U(s, s.depth) + "," + PlotIntText(PlotSpeedValue(v) * 100.0) +
                           ",0," + PlotIntText(PlotSpeedValue(v) * 100.0) + ",");
      break;
    case 6: WritePlotLine(s, "VW" + ui::FloatText(0, 1, PlotSpeedValueZuend(v)) + ";"); break;
    case 15: WritePlotLine(s, "VS" + ui::FloatText(0, 1, PlotSpeedValueZuend(v)) + ";"); break;
    case 7: {
      const std::string t = ui::FloatText(0, 3, PlotSpeedValue(v));
      WritePlotLine(s, "VS" + t + ";");
      WritePlotLine(s, "!VZ" + t + ";");
      break;
    }
    case 8:
      WritePlotLine(s, "V " + c1Int);
      WritePlotLine(s, "F " + c1Int);
      break;
    case 9: WritePlotLine(s, "SF" + c1Int + ";"); break;
    case 10:
    case 17: WritePlotLine(s, "VS" + PlotIntText(PlotSpeedValue(v) * 1000.0) + ";"); break;
    case 11: WritePlotLine(s, "VS" + c1); break;
    case 12: WritePlotLine(s, "VS" + c1 + ";"); break;
    case 13: WritePlotLine(s, "V " + c1); break;
    case 14: {
      const std::string t = Whole(PlotSpeedValueVision(v));
      WritePlotLine(s, "VS" + t);
      WritePlotLine(s, "VZ" + t);
      break;
    }
    case 16:
      WritePlotLine(s, "^VS" + c1Int);
      WritePlotLine(s, "!VZ" + c1Int);
      break;
    default: break;  // 0, 2: PERITEC has no speed command
  }
}

void WritePlotMove(TPlotterState& s, uint8_t kind, double z, double y, double x) {
  switch (s.dialect) {
    case -1: MovePenUpDown(s, kind, y, x, "PD", "PU"); break;
    case 0: MovePeritec3D(s, z, y, x); break;
    case 1:
    case 3:
      if (kind == kMove) WritePlotLine(s, "PU" + XY(s, x, y) + ";");
      else WritePlotLine(s, "Z" + XY(s, x, y) + Sep(s) + U(s, -z) + ";");
      SetPoint(s, kind, x, y, z);
      break;
    case 2: MovePeritec25(s, kind, y, x); break;
    case 4: MovePortatec(s, kind, z, y, x); break;
    case 5: MoveTeetz3D(s, kind, z, y, x); break;
    case 6:
      WritePlotLine(s, (kind == kMove ? "MF" : "MW") + XYZ(s, x, y, z) + ";");
      SetPoint(s, kind, x, y, z);
      break;
    case 7:
      WritePlotLine(s, "ZM" + XYZ(s, x, y, z) + ";");
      SetPoint(s, kind, x, y, z);
      break;
    case 8:
      if (kind == kMove) WritePlotSpeed(s, 6.0f);
      if (s.firstMove) z = -s.lift;
      WritePlotLine(s, "Z " + XY(s, x, y) + Sep(s) + U(s, -z));
      SetPoint(s, kind, x, y, z);
      break;
    case 9: MoveMultiCam(s, kind, z, y, x); break;
    case 10: MoveVhf(s, kind, z, y, x); break;
    case 11: MoveTeetzMimaki(s, kind, z, y, x); break;
    case 12: MovePenUpDown(s, kind, y, x, "PD", "PU"); break;
    case 13: MoveGravograph3D(s, kind, z, y, x); break;
    case 14: MoveVision(s, kind, z, y, x); break;
    case 15: MoveZuend2D(s, kind, y, x); break;
    case 16:
      if (s.firstMove) WritePlotLine(s, "!PZ-100,200;");
      MovePenUpDown(s, kind, y, x, "^PD", "^PU");
      break;
    case 17: MoveModal(s, kind, z, y, x); break;
    default: break;
  }
}

void WritePlotArc(TPlotterState& s) {
  const core::TPathRecord arc = s.pendingArc;
  s.pendingArc = {};
  if (s.dialect != 4 && s.dialect != 9 && s.dialect != 14) return;
  const std::string command = s.portatecPen ? "PD;AA" : "AA";
  s.portatecPen = false;
  const float sweep = arc.z;
  WritePlotLine(s, command + XY(s, arc.x, arc.y) + Sep(s) + PlotFloatText(float(sweep * 180.0 / std::numbers::pi)) +
                       ";");
  // The machine turns about the centre as it was written, in whole units.
  const float cx = float(std::nearbyint(arc.x / s.unit) * s.unit);
  const float cy = float(std::nearbyint(arc.y / s.unit) * s.unit);
  const float px = float(s.x), py = float(s.y);
  const float r = std::hypot(px - cx, py - cy);
  float start = 0, ex = px, ey = py;
  if (r > 0) {
    drawing::AngleOnCircle(start, px, py, cx, r, cy);
    drawing::ArcEndPoint(ex, ey, px, py, r, start, sweep);
  }
  s.x = ex, s.y = ey;
  s.lastKind = kDraw;
}

// ---- Tool changes -------------------------------------------------------------------------

void WritePlotToolChange(TPlotterState& s, int16_t n) {
  const int16_t former = s.machineTool;
  const bool change = n != former;
  if (change) s.machineTool = n;
  const core::TPortSettings& p = s.port;
  const std::string number = ToolText(n);
  switch (s.dialect) {
    case -1:
      if (change) WritePlotLine(s, "SP" + number + ";");
      break;
    case 1:
      if (!change) break;
      WritePlotMove(s, kMove, 0, s.y, s.x);
      WritePlotLine(s, "N;");
      s.penUp = true, s.lastSpeed = 0;
      break;
    case 2:
      if (!change) break;
      WritePlotLine(s, "PU;SW1;ZS1;" + U(s, s.depthRetract) + ";SP1;");
      s.lastKind = kMove;
      break;
    case 3:
      if (!change) break;
      Lift(s);
      WritePlotLine(s, "SP" + number + ";");
      s.penUp = true, s.lastSpeed = 0;
      break;
    case 4: {
      if (!change && s.spindle == s.lastSpindle) break;
      const uint8_t form = p.PortatecBtForm;
      if (form == 1) WritePlotLine(s, "BT" + number + ",1,0;");
      if (form == 2) WritePlotLine(s, "BT" + number + ",5,0;");
      s.machineTool = n;
      Lift(s);
      WritePlotLine(s, "E3;RS" + number + Sep(s) + Whole(s.spindle) + ";" + "I3;");
      s.lastSpindle = s.spindle;
      s.penUp = true;
      break;
    }
    case 5:
      if (!change) break;
      WritePlotText(s, "W0,S0,D" + s.tool.Name.Get() + ",T,S1,");
      s.penUp = true;
      break;
    case 6:
      if (!change) break;
      if (Yes(p.ZundToolChangeSequence)) WritePlotLine(s, "ZT0;NR;ZT1;VF16.6;");
      s.lastSpeed = 0;
      break;
    case 7:
      if (!change) break;
      Lift(s);
      WritePlotLine(s, "!MC0;SP" + number + ";!MC1;");
      s.penUp = true;
      break;
    case 8:
      if (change) {
        Lines(s, {"!MC 0", "!ZM 0", "!NR", "!MC 1"});
        s.penUp = true;
      }
      RolandSpindle(s, "!RC ");
      break;
    case 9: {
      if (!change) break;
      Lift(s);
      std::string name = s.tool.Name.Get();
      name.erase(name.find_last_not_of(' ') + 1);
      if (Yes(p.MultiCamToolByNumber)) {
        WritePlotLine(s, "SP" + number + ";");
      } else {
        WritePlotLine(s, "SP1;");
        WritePlotLine(s, "TCInsert " + (name.empty() ? std::string("Tool") : name) + ";");
      }
      WritePlotLine(s, "ZO100," + PlotIntText(s.spindle) + ";");
      s.afterToolChange = s.penUp = true;
      break;
    }
    case 10:
      if (!change) break;
      if (former > 0) {
        WritePlotLine(s, "RVS0;");
        if (Yes(p.DialectOption2)) WritePlotLine(s, "OS2,0;");
        WritePlotLine(s, "OS3,0;");
      }
      WritePlotLine(s, "T" + number + ";");
      s.afterToolChange = s.penUp = true;
      WritePlotToolText(s, "/", "\\");
      break;
    case 11:
      if (!change) break;
      WritePlotLine(s, "SP" + number + ";");
      s.penUp = true;
      break;
    case 12:
      if (!change) break;
      WritePlotLine(s, "SP" + number + ";");
      WritePlotLine(s, "VS" + Whole(PlotSpeedValue(s.feedXY)) + ";" + "!VZ" + Whole(PlotSpeedValue(s.feedZ)) + ";" +
                           "!PZ" + PlotFloatText(s.depth * 100.0f) + ";");
      s.lastSpeed = s.feedXY;
      break;
    case 13:
      if (!change) break;
      if (former >= 0) WritePlotLine(s, "! 0");
      WritePlotLine(s, "!NR");
      WritePlotLine(s, "! " + number);
      s.lastSpeed = s.feedXY;
      break;
    case 14:
      if (!change) break;
      if (s.visionToolActive) WritePlotLine(s, "NR;");
      s.visionToolActive = true;
      s.lastSpeed = s.feedXY;
      break;
    case 15:
      if (change) {
        if (former > 0) WritePlotLine(s, "ZT0;");
        WritePlotLine(s, "SP" + number + ";");
        WritePlotLine(s, "ZT1;");
        s.lastSpeed = 0;
        WritePlotLine(s, "SD" + std::to_string(+p.ZundSdValue) + ";");
      }
      WritePlotLine(s, "ZP" + U(s, s.retract) + "," + U(s, s.depth) + ";");
      break;
    case 16:
      if (change) {
        Lines(s, {"!MC 0", "^PU", "!NR", "!MC 1"});
        s.penUp = true;
      }
      RolandSpindle(s, "!RC");
      break;
    case 17:
      if (!change) break;
      if (former > 0) Lines(s, {"RVS0;", "OS2,0;"});
      WritePlotLine(s, "T" + number + ";");
      s.afterToolChange = s.penUp = true;
      WritePlotToolText(s, "/", "\\");
      WritePlotLine(s, "GA0,0;");
      break;
    default: break;  // 0: PERITEC (3D) changes no tools
  }
}

void WritePlotToolText(TPlotterState& s, const std::string& prefix, const std::string& suffix) {
  const core::TToolRecord& t = s.tool;
  const auto mm = [](float v) { return ui::FloatText(0, 3, v); };
  std::string line = prefix + "T" + ToolText(t.ToolNumber);
  line += " FrS=" + mm(t.TipWidth);
  const float corner = t.CornerRadius;
  if (corner > 0) line += " FrK=" + mm(corner);
  line += " FWi=" + mm(t.ConeAngle);
  line += " SnR=" + mm(t.CuttingRadius);
  line += " FEt=" + mm(t.EngravingDepth);
  line += " VXY=" + PlotIntText(double(t.FeedXY) * 1000.0);
  line += " VEZ=" + PlotIntText(double(t.FeedZ) * 1000.0);
  line += " Spd=" + PlotIntText(t.SpindleSpeed);
  std::string name = t.Name.Get();
  name.erase(name.find_last_not_of(' ') + 1);
  WritePlotLine(s, line + "  " + name + suffix + ";");
}

// ---- The end ------------------------------------------------------------------------------

void ParkPlotter(TPlotterState& s) {
  const float parkX = s.port.PlotParkX, parkY = s.port.PlotParkY;
  WritePlotMove(s, kMove, -s.lift, s.y, s.x);
  WritePlotMove(s, kMove, -s.lift, parkY, parkX);
}

void WritePlotTrailer(TPlotterState& s) {
  const int16_t d = s.dialect;
  if (s.aborted || !Known(d)) return;
  const TTrailer& t = kTrailers[Row(d)];
  if (t.park) ParkPlotter(s);
  for (const char* line : t.lines) WritePlotLine(s, line);
  const float parkX = s.port.PlotParkX, parkY = s.port.PlotParkY;
  if (d == 4) {
    WritePlotLine(s, "E3;EJ" + XY(s, parkX, parkY) + ";");
  } else if (d == 5) {
    WritePlotText(s, kTeetzTrailer);
  } else if (d == 8) {
    WritePlotSpeed(s, 6.0f);
    WritePlotLine(s, "Z " + XY(s, s.x, s.y) + Sep(s) + U(s, s.lift));
    WritePlotLine(s, "!MC 0");
    WritePlotLine(s, "Z " + XY(s, parkX, parkY) + Sep(s) + U(s, s.lift));
    Lines(s, {"!ZM 0", "!ZM 0"});
  } else if (d == 10) {
    Lift(s);
    WritePlotLine(s, "RVS0;");
    if (Yes(s.port.DialectOption2)) WritePlotLine(s, "OS2,0;");
    Lines(s, {"OS3,0;", "T0;"});
    WritePlotMove(s, kMove, -s.lift, parkY, parkX);
  }
}

void WritePlotGaValue(TPlotterState& s, float value) {
  if (s.dialect != 17 || value == s.lastGa) return;
  WritePlotLine(s, "GV,,0;");
  WritePlotLine(s, "GA,,," + PlotIntText(double(value) / 0.01) + ";");
  s.lastGa = value;
}

}  // namespace exchange
