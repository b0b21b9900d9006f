/*
 * Reads a fixture's zero point into the machine record, either by teaching it with the jog dialog
 * or by probing a workpiece with a touch probe. Rectangle cycles take each axis zero from edge
 * contacts, and circle cycles take the centre of the circle through three contacts. Start points,
 * angles, travel and tip size live in the record's ProbingCycle array. The menu opens the dialog,
 * the dialog sends its commands to ProbeSelectedEdge, and ProbeSelectedEdge hands each contact to
 * StoreEdgeContact, which fills a TEdgeProbe. Results reach the fixture's X/Y/Z only through the
 * public entry points, each of which then calls FixtureRowsChanged.
 */
#include "machine/edge_probing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "drawing/plane_geometry.hpp"
#include "machine/job_run.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "machine/mcg_driver.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/own_windows.hpp"

namespace machine {

// Pins the record's byte layout: the build fails if ProbingCycle or AutoProbing moves from these
// offsets.
static_assert(offsetof(core::TMachineRecord, ProbingCycle) == 3950 && offsetof(core::TMachineRecord, AutoProbing) == 4074);

// An optional listener told the fixture number after a teach or probe entry point has run, whether
// or not a value changed; RowsChanged skips it while it is empty.
std::function<void(uint8_t fixture)> FixtureRowsChanged;

namespace {

constexpr int16_t kTextCollinear = 5681;

std::string Text(int16_t n) { return core::LanguageText(n, -core::kTextColumns); }
// Joins the texts with CR LF between them and none after the last; Lines({3040, 3041}) gives two
// lines.
std::string Lines(std::initializer_list<int16_t> numbers) {
  std::string s;
  for (const int16_t n : numbers) {
    if (!s.empty()) s += "\r\n";
    s += Text(n);
  }
  return s;
}

// Reads and writes ProbingCycle without a range check; callers pass indices built from kEdgeStart,
// kPointStart, kBoreStart and the named slots.
float Cycle(const core::TMachineRecord& rec, int i) { return rec.ProbingCycle[i]; }
void SetCycle(core::TMachineRecord& rec, int i, float v) { rec.ProbingCycle[i] = v; }

// Fixture numbers are 1-based: 0 or anything above kFixtureCount gives nullptr, and every public
// entry point that takes a fixture returns early then.
core::TFixture* FixtureOf(core::TMachineRecord& rec, uint8_t n) {
  return n >= 1 && n <= core::kFixtureCount ? &rec.Fixtures[n - 1] : nullptr;
}

void RowsChanged(uint8_t fixture) {
  if (FixtureRowsChanged) FixtureRowsChanged(fixture);
}

// Circle cycles take three point contacts. A Rectangle has four edges, and every other cycle,
// RectangleSpecial included, has three.
bool ThreePoints(TEdgeCycle c) { return c == TEdgeCycle::Circle || c == TEdgeCycle::InnerCircle; }
int EdgeCount(TEdgeCycle c) { return c == TEdgeCycle::Rectangle ? 4 : 3; }

// The start point and angle of edge or point k (1-based) of a cycle.
struct TStart {
  float x, y, z, angle;
};
// Rectangle cycles keep three values (x, y, z) per edge from kEdgeStart, and the edge fixes the
// angle, so edge 2 reads kEdgeStart+3..+5 with angle 90. Circle cycles keep four values (x, y, z,
// angle) per point from kPointStart. InnerCircle shares one start at kBoreStart but still reads
// each point's own angle. k must lie in 1..EdgeCount.
TStart StartOf(TEdgeCycle c, const core::TMachineRecord& rec, int k) {
  static constexpr float kEdgeAngles[4] = {0, 90, 180, 270};
  if (c == TEdgeCycle::Rectangle || c == TEdgeCycle::RectangleSpecial) {
    const int i = kEdgeStart + 3 * (k - 1);
    return {Cycle(rec, i), Cycle(rec, i + 1), Cycle(rec, i + 2), kEdgeAngles[k - 1]};
  }
  const float angle = Cycle(rec, kPointStart + 4 * (k - 1) + 3);
  if (c == TEdgeCycle::InnerCircle) return {Cycle(rec, kBoreStart), Cycle(rec, kBoreStart + 1), Cycle(rec, kBoreStart + 2), angle};
  const int i = kPointStart + 4 * (k - 1);
  return {Cycle(rec, i), Cycle(rec, i + 1), Cycle(rec, i + 2), angle};
}
// The index of the start X the dialog edits for the selection.
int StartIndex(TEdgeCycle c, int k) {
  // The inner circle has one shared start, so every selection edits the same three values.
  if (c == TEdgeCycle::InnerCircle) return kBoreStart;
  if (ThreePoints(c)) return kPointStart + 4 * (k - 1);
  return kEdgeStart + 3 * (k - 1);
}

// Texts 3060..3062 name the circle points and 3056..3059 the rectangle edges, wrapped in double
// quotes.
std::string NameOf(TEdgeCycle c, int k) {
  std::string name(1, '"');
  name += Text(int16_t(ThreePoints(c) ? 3059 + k : 3055 + k));
  name += '"';
  return name;
}

// Contacts on one line (or two in one place) have no circle through them;
// nearly on one line they give a centre far off, as useless.
bool OnOneLine(const TEdgeProbe& p) {
  // The cross product of u and v, compared with 1e-4 times the product of their lengths, is a sine
  // test. For (0,0), (10,0), (20,0.0005) the cross is 0.005, below 0.02, so the points count as
  // one line. The negated comparison also returns true when a value is NaN.
  const double ux = double(p.px[1]) - p.px[0], uy = double(p.py[1]) - p.py[0];
  const double vx = double(p.px[2]) - p.px[0], vy = double(p.py[2]) - p.py[0];
  const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
  return !(std::abs(ux * vy - uy * vx) > 1e-4 * lengths) || lengths == 0;
}

// The jog dialog gets a throwaway one-tool job. An IoErrorCode of 1 afterwards means the dialog
// was cancelled, and the code is cleared before and after so no stale value leaks. On success x,
// y, z hold what the dialog left.
bool TeachEdgePoint(float& x, float& y, float& z, const std::string& caption, core::TMachineRecord& rec) {
  TMachineJob job;
  job.tools.assign(1, core::TToolRecord{});
  float a = 0;
  core::IoErrorCode = 0;
  RunJogDialog(caption, "", 55, rec.Joystick == 'J' ? 1 : 0, x, y, z, a, rec, job, false);
  const bool taught = core::IoErrorCode != 1;
  core::IoErrorCode = 0;
  return taught;
}

// Brings an angle into -180..180. fmod keeps the sign, so 450 gives 90, -270 gives 90 and 190
// gives -170. A non-finite angle gives 0.
float Normalised(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// ---- Automatic probes -------------------------------------------------------------

bool IsAutomaticProbing(const core::TMachineRecord& rec) {
  // Automatic only for an MCG machine with AutoProbing 'J'. In every other case it warns and the
  // caller falls back to manual teaching, so the warning shows on every manual probe.
  if (rec.MachineType == kLangMcg && rec.AutoProbing == 'J') return true;
  core::ShowWarning(Lines({3046, 3047, 3048}));
  return false;
}

// Turns a drawing angle into the machine's by the first two axis letters, each switch adding its
// own rotation or mirror. With letters "Xy", 30 becomes -30. An unknown letter clears known but
// the other letter is still applied.
float MachineProbeAngle(const core::TMachineRecord& rec, float angle, bool& known) {
  known = true;
  switch (rec.AxisLetters[0]) {
    case 'X': break;
    case 'Y': angle -= 90; break;
    case 'x': angle = -180 - angle; break;
    case 'y': angle += 90; break;
    default: known = false;
  }
  switch (rec.AxisLetters[1]) {
    case 'X': angle += 90; break;
    case 'Y': break;
    case 'x': angle -= 90; break;
    case 'y': angle = -angle; break;
    default: known = false;
  }
  return Normalised(angle);
}

// The outputs start at the start point, so a failed or refused probe leaves them there. Unknown
// axis letters ask before moving. The Z the cycle returns is dropped.
bool ProbeEdgeAlongAngle(uint8_t lift, const core::TMachineRecord& rec, float& outX, float startX, float startY,
                         float startZ, float angle, float travel, float& outY) {
  outX = startX, outY = startY;
  if (rec.MachineType != kLangMcg) return false;
  bool known = true;
  const float machineAngle = MachineProbeAngle(rec, angle, known);
  if (!known && !core::AskYesNo(Text(3049) + "\r\n" + Text(15))) return false;
  float z = startZ;
  return RunMcgProbeCycle(kMcgProbeXY, lift, rec, startX, startY, startZ, machineAngle, travel, outX, outY, z);
}

// ---- Results ------------------------------------------------------------------------

bool StoreEdgeContact(TEdgeProbe& p, const core::TMachineRecord& rec, int index, float x, float y) {
  // index is 0-based and its bit stays set in probedMask; probing the same edge again only
  // overwrites its value. Even rectangle edges store X and odd edges store Y. X is the midpoint
  // once edges 0 and 2 are both in, so edges at 10 and 50 give 30.
  if (index < 0 || index >= EdgeCount(p.cycle)) return false;
  p.probedMask = uint8_t(p.probedMask | 1u << index);
  if (!ThreePoints(p.cycle)) {
    p.edge[index] = index % 2 == 0 ? x : y;
    if ((p.probedMask & 0x5) == 0x5) p.resultX = (p.edge[0] + p.edge[2]) / 2;
    if (p.cycle == TEdgeCycle::Rectangle && (p.probedMask & 0xA) == 0xA) p.resultY = (p.edge[1] + p.edge[3]) / 2;
    // RectangleSpecial takes Y from edge 2 alone. The offset is subtracted when the second axis
    // letter is lowercase and added otherwise, so an edge at 20 with offset 5 gives 25 for 'Y' and
    // 15 for 'y'.
    if (p.cycle == TEdgeCycle::RectangleSpecial && index == 1) {
      const char letter = rec.AxisLetters[1];
      const float offset = Cycle(rec, kYEdgeOffset);
      p.resultY = letter == 'x' || letter == 'y' ? p.edge[1] - offset : p.edge[1] + offset;
    }
    return true;
  }
  p.px[index] = x, p.py[index] = y;
  // Until all three points are in, nothing is computed. A centre record of kind 0 means no circle
  // was found.
  if ((p.probedMask & 0x7) != 0x7) return true;
  core::TPathRecord a{10, p.px[0], p.py[0], 0}, b{10, p.px[1], p.py[1], 0}, c{10, p.px[2], p.py[2], 0}, centre{};
  if (!OnOneLine(p)) drawing::CircleThroughThreePoints(a, b, c, centre);
  if (centre.kind == 0 || !std::isfinite(centre.x) || !std::isfinite(centre.y)) {
    // Three contacts on one line have no centre: a fixture zero at (0, 0)
    // would send the next job anywhere.
    p.resultX = p.resultY = kProbeUnset;
    p.radius = -1.0f;
    core::ShowErrorBox(Text(kTextCollinear));
    return false;
  }
  p.resultX = centre.x, p.resultY = centre.y;
  // The radius is the contact distance from the centre less half the tip diameter, clamped at 0:
  // contacts 25 from the centre with a 4 mm tip give 23.
  const float r = std::hypot(p.px[0] - centre.x, p.py[0] - centre.y) - Cycle(rec, kProbeTipDiameter) / 2;
  p.radius = std::max(0.0f, r);
  return true;
}

// In manual mode each contact is taught with the jog dialog. In automatic mode the MCG probe runs
// along the start angle for at most the maximum travel.
void ProbeSelectedEdge(TEdgeProbe& p, core::TMachineRecord& rec) {
  const bool automatic = IsAutomaticProbing(rec);
  const float travel = Cycle(rec, kMaxProbeTravel);
  if (p.cycle == TEdgeCycle::InnerCircle) {
    // All three from the bore start: lift before the first, stay down, lift after the last.
    static constexpr uint8_t kLifts[3] = {kMcgLiftBefore, kMcgLiftNever, kMcgLiftAfter};
    // The inner circle collects all three contacts first, so a failure on any point stores none
    // and the previous result stays.
    float x[3], y[3];
    std::string info = Text(3065) + " " + NameOf(p.cycle, 1);
    for (int k = 1; k <= 3; ++k) {
      info += k == 1 ? " " : " / ";
      info += ui::FloatText(1, 0, StartOf(p.cycle, rec, k).angle);
      info += '\xB0';
    }
    if (automatic) ui::WriteInfoLine(1, info, 261, 12);
    for (int k = 1; k <= 3; ++k) {
      const TStart s = StartOf(p.cycle, rec, k);
      float z = s.z;
      x[k - 1] = s.x, y[k - 1] = s.y;
      const bool got = automatic ? ProbeEdgeAlongAngle(kLifts[k - 1], rec, x[k - 1], s.x, s.y, s.z, s.angle, travel,
                                                       y[k - 1])
                                 : TeachEdgePoint(x[k - 1], y[k - 1], z, Text(3065) + " " + NameOf(p.cycle, k), rec);
      if (!got) return;  // nothing measured: nothing stored
    }
    // The third store computes the centre, or shows the collinear error.
    for (int k = 0; k < 3; ++k) StoreEdgeContact(p, rec, k, x[k], y[k]);
    return;
  }
  // The other cycles probe only the selected edge or point and store it at the 0-based slot
  // selected-1.
  const TStart s = StartOf(p.cycle, rec, p.selected);
  float x = s.x, y = s.y, z = s.z;
  const bool got = automatic ? ProbeEdgeAlongAngle(kMcgLiftBoth, rec, x, s.x, s.y, s.z, s.angle, travel, y)
                             : TeachEdgePoint(x, y, z, Text(3065) + " " + NameOf(p.cycle, p.selected), rec);
  if (got) StoreEdgeContact(p, rec, p.selected - 1, x, y);
}

// A result counts as set when it lies above kProbeUnset. Only the set axes are written, and the
// warning text tells which of them were taken.
uint8_t AcceptEdgeResults(const TEdgeProbe& p, float& outX, float& outY) {
  const bool setX = p.resultX > kProbeUnset, setY = p.resultY > kProbeUnset;
  if (!setX && !setY) {
    core::ShowWarning(Lines({3040, 3041}));
    return kEdgeCancelled;
  }
  core::ShowWarning(Text(setX && setY ? 3039 : setX ? 3037 : 3038));
  if (setX) outX = p.resultX;
  if (setY) outY = p.resultY;
  return kEdgeAccepted;
}

// A start at exactly (0,0) counts as unset; the inner circle checks only its one shared start.
bool EdgeStartPointsUnset(TEdgeCycle cycle, const core::TMachineRecord& rec) {
  const int count = cycle == TEdgeCycle::InnerCircle ? 1 : EdgeCount(cycle);
  for (int k = 1; k <= count; ++k) {
    const TStart s = StartOf(cycle, rec, k);
    if (s.x == 0 && s.y == 0) return true;
  }
  return false;
}

// If any start is unset and the user agrees, every start X/Y is moved to the fixture's X/Y, or to
// 0 without a fixture; Z and angles stay.
void OfferFixtureStart(TEdgeCycle cycle, core::TMachineRecord& rec, uint8_t fixture) {
  if (!EdgeStartPointsUnset(cycle, rec) || !core::AskYesNo(Lines({3074, 3075, 3076}))) return;
  const core::TFixture* f = FixtureOf(rec, fixture);
  const float fx = f != nullptr ? +f->X : 0.0f, fy = f != nullptr ? +f->Y : 0.0f;
  const int count = cycle == TEdgeCycle::InnerCircle ? 1 : EdgeCount(cycle);
  for (int k = 1; k <= count; ++k) {
    const int i = StartIndex(cycle, k);
    SetCycle(rec, i, fx), SetCycle(rec, i + 1, fy);
  }
}

// ---- Z level ----------------------------------------------------------------------------

float ProbeZLevel(core::TMachineRecord& rec, float x, float y) {
  // Only automatic MCG probing can measure Z; otherwise a warning and 0.
  if (rec.MachineType != kLangMcg || rec.AutoProbing != 'J') {
    core::ShowWarning(Lines({2955, 3071, 3072, 3073}));
    return 0;
  }
  // Four fields: X, Y, start Z and probe length. The length is limited to 0..999 and the others to
  // ±9999.999.
  ui::TFormFields form;
  const float values[4] = {x, y, 0, Cycle(rec, kZProbeLength)};
  const int16_t labels[4] = {3050, 3051, 3052, 3085};
  for (int i = 0; i < 4; ++i) {
    form[size_t(i)].label = Text(labels[i]);
    form[size_t(i)].value = values[i];
    form[size_t(i)].decimals = 3;
    form[size_t(i)].maximum = i == 3 ? 999.0f : 9999.999f;
    form[size_t(i)].minimum = i == 3 ? 0.0f : -9999.999f;
  }
  ui::RunPicturedInputForm(Text(3068), form, 4, "_Taster1_B", 100, 80);
  // The form reports how it was closed in the decimals of its last record: 3 aborts and 9 runs the
  // MCG input test. Both return 0.
  const uint8_t exit = form[ui::kFormRecords - 1].decimals;
  if (exit == 3) return 0;
  if (exit == 9) {
    TestMcgInputs(rec);
    return 0;
  }
  const float length = form[3].value;
  SetCycle(rec, kZProbeLength, length);  // kept in the caller's copy; the fixture table stores it on OK
  float ox, oy, oz;
  if (!RunMcgProbeCycle(kMcgProbeZ, kMcgLiftBoth, rec, form[0].value, form[1].value, form[2].value, 0, 999, ox, oy,
                        oz))
    return 0;
  // Any value that is not positive counts as no contact: oz 12.5 with length 30 gives 42.5, and oz
  // 0 gives 0.
  return oz > 0 ? oz + length : 0;
}

// A result of 0 leaves the fixture's Z unchanged; listeners are told either way.
void ProbeFixtureZ(core::TMachineRecord& rec, uint8_t fixture) {
  core::TFixture* f = FixtureOf(rec, fixture);
  if (f == nullptr) return;
  const float z = ProbeZLevel(rec, f->X, f->Y);
  if (z > 0) f->Z = z;
  RowsChanged(fixture);
}

// ---- Teach --------------------------------------------------------------------------------

void TeachFixturePosition(core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture, uint8_t& state) {
  // Before jogging, the tool length is checked. On a Kuhlmann machine its stop-on-close flag is
  // 'N' during the check and 'J' afterwards, whatever it was before.
  core::TFixture* f = FixtureOf(rec, fixture);
  if (f == nullptr) return;
  const bool kuhlmann = rec.MachineType == kKuhlmann;
  if (kuhlmann) rec.KuhlmannStopOnClose = 'N';
  MachineErrorCode = 0;
  CheckToolLengthBeforeProbing(job, rec, false);
  if (kuhlmann) rec.KuhlmannStopOnClose = 'J';
  if (MachineErrorCode != 0) {
    state = kEdgeCancelled;
    ReportMachineError();
    return;
  }
  // The record's last position is set to the fixture, and the jog starts from the fixture's X/Y
  // with Z and A at 0.
  rec.LastX = f->X, rec.LastY = f->Y;
  float x = f->X, y = f->Y, z = 0, a = 0;
  core::IoErrorCode = 0;
  RunJogDialog(Text(1597), "", 23, rec.Joystick == 'J' ? 1 : 0, x, y, z, a, rec, job, false);
  const bool taught = core::IoErrorCode != 1;
  core::IoErrorCode = 0;
  if (taught) {
    f->X = x, f->Y = y;
    const uint8_t type = rec.MachineType;
    // Types below kGravograph add the spindle tool's length offset (0 for a tool outside the
    // places), so offset 40 and z 5 give 45. Gravograph and Roland3D take z as it is. Other types
    // and a z of 0 keep the old Z. state is only changed on failure.
    if (z > 0 && type < kGravograph) {
      const int16_t tool = rec.SpindleTool;
      const float length = tool >= 1 && tool <= core::kToolPlaceCount ? +rec.ToolPlaces[tool - 1].ToolLengthOffset : 0.0f;
      f->Z = length + z;
    } else if (z > 0 && (type == kGravograph || type == kRoland3D)) {
      f->Z = z;
    }
  }
  RowsChanged(fixture);
}

// ---- The dialog ----------------------------------------------------------------------------

namespace {

struct TCycleLook {
  int16_t title;
  const char* picture;
};
// Each cycle has a title text and a bitmap; a value outside the enum gets the rectangle title and
// no picture.
TCycleLook LookOf(TEdgeCycle c) {
  switch (c) {
    case TEdgeCycle::Rectangle: return {3066, "_RechtEckKante"};
    case TEdgeCycle::RectangleSpecial: return {3078, "_RechtEckKanteS"};
    case TEdgeCycle::Circle: return {3067, "_KreisKante"};
    case TEdgeCycle::InnerCircle: return {3077, "_KrsKanteInn"};
  }
  return {3066, ""};
}

// Command codes: 1 OK, 2 cancel, 3..10 the eight field rows, 11..13 the text buttons, 14..17 the
// selection buttons. Field exit codes steer between them: 2 or 5 next, 4 back, 9 teach.
class TEdgeDialog {
 public:
  TEdgeDialog(TEdgeCycle cycle, core::TMachineRecord& rec) : rec_(rec) { p_.cycle = cycle; }

  // Starts on the start X field. state stays cancelled unless an accept gets through
  // AcceptEdgeResults.
  uint8_t Run(float& outX, float& outY) {
    Open();
    int command = 3;
    uint8_t exit = 0, state = kEdgeCancelled;
    for (;;) {
      const bool edited = Execute(command, exit, state, outX, outY);
      if (exit == kEdgeCancelled || exit == kEdgeAccepted) break;
      if (const int clicked = ClickedButton(); clicked != 0) {
        command = clicked, exit = 0;
        continue;
      }
      // A command without a field passes the last move on; after a
      // button's own action the fields take the input again.
      if (!edited && exit != 2 && exit != 4 && exit != 5) {
        command = 3, exit = 0;
        continue;
      }
      // exit keeps its value across a row without a field, so moving on from row 5 of a rectangle
      // skips row 6 and lands on 7. Exit 9 teaches only while a start coordinate is being edited,
      // then reopens the same field.
      if (exit == 2 || exit == 5) command = std::min(command + 1, LastCommand());
      else if (exit == 4) command = std::max(command - 1, 3);
      else if (exit == 9 && command <= 5) TeachStart();
    }
    ui::CloseWindow(window_);
    return state;
  }

 private:
  // Row 5 is editable only for the circles (tip diameter) or on the special rectangle's edge 2 (Y
  // offset), so the last field command is 8 there and 7 otherwise.
  int LastCommand() const {
    const bool eight = ThreePoints(p_.cycle) || (p_.cycle == TEdgeCycle::RectangleSpecial && p_.selected == 2);
    return eight ? 8 : 7;
  }
  // Positions in text cells of 8 by 16 pixels: values sit 30 columns right of the window's left
  // edge, and field rows begin 8 lines below its top.
  int16_t Column() const { return int16_t(window_.left / 8 + 30); }
  int16_t Row(int r) const { return int16_t(window_.top / 16 + 8 + r); }

  void Open() {
    ui::TScreenWindow& w = window_;
    // A 384×320 window, centred, with its left edge on an 8-pixel column and its top on a 16-pixel
    // line. A 1024×768 screen gives left 320 and top 192.
    w.left = int16_t(((core::ScreenMaxX + 1) / 2 - 192) / 8 * 8), w.right = int16_t(w.left + 383);
    w.top = int16_t(((core::ScreenMaxY + 1) / 2 / 16 - 12) * 16), w.bottom = int16_t(w.top + 319);
    w.lines = 20;
    ui::OpenWindow(w);
    ui::DrawOkCancelFrame(w, Text(LookOf(p_.cycle).title), false, ok_, cancel_);
    core::DrawBitmapResource(int16_t(w.left + 8), int16_t(w.top + 30), 100, 80, LookOf(p_.cycle).picture,
                             platform::kSrcCopy);
    for (int k = 0; k < 3; ++k) {
      ui::TButtonRect& b = text_[size_t(k)];
      b.left = int16_t(w.right - 128), b.right = int16_t(w.right - 8);
      b.top = int16_t(w.top + 30 + 32 * k), b.bottom = int16_t(b.top + 27);
    }
    for (int k = 0; k < EdgeCount(p_.cycle); ++k) {
      ui::TButtonRect& b = select_[size_t(k)];
      b.left = int16_t(w.left + 116), b.right = int16_t(b.left + 110);
      b.top = int16_t(w.top + 30 + 20 * k), b.bottom = int16_t(b.top + 17);
    }
    // One hit area per field row, spanning the window, so clicking a label edits its value.
    for (int r = 0; r < 8; ++r) {
      ui::TButtonRect& b = rows_[size_t(r)];
      b.left = int16_t(w.left + 4), b.right = int16_t(w.right - 4);
      b.top = int16_t(Row(r) * 16), b.bottom = int16_t(b.top + 15);
    }
    Redraw(0);
  }

  // Repaints rows 0..10 from the record and the probe state on every command.
  void Redraw(int command) {
    static constexpr int16_t kLabels[8] = {3050, 3051, 3052, 3053, 3054, 3055, 1126, 1127};
    static constexpr const char* kEdgeNames[4] = {"      +X", "      +Y", "      -X", "      -Y"};
    const int16_t x = int16_t(window_.left + 8);
    core::SetFillStyle(1, 260);
    core::DrawFilledRect(x, int16_t(Row(0) * 16), int16_t(window_.right - 8), int16_t(Row(10) * 16 + 15));
    const int start = StartIndex(p_.cycle, p_.selected);
    for (int r = 0; r < 8; ++r) {
      int16_t label = kLabels[r];
      if (r == 5 && p_.cycle == TEdgeCycle::RectangleSpecial) label = 3079;
      std::string value;
      bool grey = false;
      switch (r) {
        case 0: case 1: case 2: value = ui::FloatText(8, 3, Cycle(rec_, start + r)); break;
        case 3:
          value = ThreePoints(p_.cycle) ? ui::FloatText(8, 3, StartOf(p_.cycle, rec_, p_.selected).angle)
                                        : kEdgeNames[p_.selected - 1];
          break;
        case 4: value = ui::FloatText(8, 3, Cycle(rec_, kMaxProbeTravel)); break;
        case 5:
          value = ui::FloatText(8, 3, Cycle(rec_, p_.cycle == TEdgeCycle::RectangleSpecial ? kYEdgeOffset : kProbeTipDiameter));
          // The plain rectangle has no field in row 5, so it is greyed.
          grey = p_.cycle == TEdgeCycle::Rectangle;
          break;
        // Unset results are greyed and shown as 0.
        case 6: grey = !(p_.resultX > kProbeUnset), value = ui::FloatText(8, 3, grey ? 0.0f : p_.resultX); break;
        case 7: grey = !(p_.resultY > kProbeUnset), value = ui::FloatText(8, 3, grey ? 0.0f : p_.resultY); break;
      }
      core::SetDrawColor(grey ? 8 : 0);
      core::DrawTextXY(x, int16_t(Row(r) * 16), Text(label));
      core::DrawTextXY(int16_t(Column() * 8), int16_t(Row(r) * 16), value);
    }
    core::SetDrawColor(0);
    core::DrawTextXY(x, int16_t(Row(8) * 16), Text(3063) + " " + NameOf(p_.cycle, p_.selected));
    std::string status = " ";
    // While a start coordinate is edited the status line shows a hint; otherwise it shows the
    // radius once a circle has produced one (not negative).
    if (command >= 3 && command <= 5) status = Text(3036);
    else if (p_.radius >= 0) status = Text(35) + " " + ui::FloatText(1, 3, p_.radius);
    core::DrawTextXY(x, int16_t(Row(9) * 16), status);
    ui::DrawTextButton(Text(1706), text_[0], 260, 0, true);
    ui::DrawTextButton(Text(2147), text_[1], 260, 0, false);
    ui::DrawTextButton(Text(787), text_[2], 260, 0, false);
    for (int k = 0; k < EdgeCount(p_.cycle); ++k)
      ui::DrawTextButton(NameOf(p_.cycle, k + 1), select_[size_t(k)], k + 1 == p_.selected ? 12 : 261,
                         k + 1 == p_.selected ? 15 : 0, false);
  }

  // Button 1..17 under a left click, 0 none.
  // The click that ended a field is taken where it was pressed, once the
  // button is up again.
  int ClickedButton() const {
    // Acts only when MouseButtons() reports 2, reads the message position, then waits for release
    // before hit-testing, so a click is never handled twice.
    if (core::MouseButtons() != 2) return 0;
    core::MouseX = core::MouseMessageX, core::MouseY = core::MouseMessageY;
    for (core::RefreshMouseState(); core::MouseButtons() != 0; core::RefreshMouseState()) core::WaitForMessage();
    if (ui::MouseInButton(ok_)) return 1;
    if (ui::MouseInButton(cancel_)) return 2;
    for (int r = 0; r < 8; ++r)
      if (ui::MouseInButton(rows_[size_t(r)])) return 3 + r;
    for (int k = 0; k < 3; ++k)
      if (ui::MouseInButton(text_[size_t(k)])) return 11 + k;
    for (int k = 0; k < EdgeCount(p_.cycle); ++k)
      if (ui::MouseInButton(select_[size_t(k)])) return 14 + k;
    return 0;
  }

  // Whatever value the field leaves is written back, whichever way it was left.
  void EditCycleValue(int index, int row, float maximum, float minimum, uint8_t& exit) {
    float v = Cycle(rec_, index);
    ui::EditFloatField(v, Column(), Row(row), maximum, minimum, 3, exit);
    SetCycle(rec_, index, v);
  }

  // Runs a command; false when it edited no field (its exit code stays).
  bool Execute(int command, uint8_t& exit, uint8_t& state, float& outX, float& outY) {
    // case 13 is the accept text button; 11 falls to default and returns false.
    Redraw(command);
    const int start = StartIndex(p_.cycle, p_.selected);
    switch (command) {
      case 1: case 13:
        state = AcceptEdgeResults(p_, outX, outY);
        exit = state == kEdgeAccepted ? kEdgeAccepted : 0;
        return false;
      case 2:
        if (core::AskYesNo(Text(29))) exit = kEdgeCancelled;
        return false;
      // Start coordinates are limited to ±10000, offset to the selection's start index.
      case 3: case 4: case 5: EditCycleValue(start + command - 3, command - 3, 10000, -10000, exit); break;
      case 6:
        // Only the circle cycles have an editable angle, stored as the fourth value of the
        // selected point.
        if (!ThreePoints(p_.cycle)) return false;
        EditCycleValue(kPointStart + 4 * (p_.selected - 1) + 3, 3, 360, -360, exit);
        break;
      case 7: EditCycleValue(kMaxProbeTravel, 4, 1000, 0, exit); break;
      case 8:
        if (ThreePoints(p_.cycle)) EditCycleValue(kProbeTipDiameter, 5, 100, 0, exit);
        else if (p_.cycle == TEdgeCycle::RectangleSpecial && p_.selected == 2) EditCycleValue(kYEdgeOffset, 5, 9999, -9999, exit);
        else return false;
        break;
      case 12:
        ProbeSelectedEdge(p_, rec_);
        return false;
      case 14: case 15: case 16: case 17:
        // A selection button beyond the cycle's edge count is ignored.
        if (command - 13 <= EdgeCount(p_.cycle)) p_.selected = command - 13;
        return false;
      default: return false;
    }
    if (exit == kEdgeAccepted) {  // F1 in a field accepts
      state = AcceptEdgeResults(p_, outX, outY);
      if (state != kEdgeAccepted) exit = 0;
    } else if (exit == 3 && core::MouseButtons() != 0 && !core::AskYesNo(Text(29))) {
      exit = 0;  // the right button asks first
    }
    return true;
  }

  void TeachStart() {
    // Writes x, y, z back only if the jog was not cancelled.
    const int i = StartIndex(p_.cycle, p_.selected);
    float x = Cycle(rec_, i), y = Cycle(rec_, i + 1), z = Cycle(rec_, i + 2);
    if (!TeachEdgePoint(x, y, z, Text(3064) + " " + NameOf(p_.cycle, p_.selected), rec_)) return;
    SetCycle(rec_, i, x), SetCycle(rec_, i + 1, y), SetCycle(rec_, i + 2, z);
  }

  // The record is shared with the caller, so edits to ProbingCycle outlive the dialog; p_ keeps
  // this run's contacts and results.
  core::TMachineRecord& rec_;
  TEdgeProbe p_;
  ui::TScreenWindow window_;
  ui::TButtonRect ok_{}, cancel_{};
  std::array<ui::TButtonRect, 3> text_{};
  std::array<ui::TButtonRect, 4> select_{};
  std::array<ui::TButtonRect, 8> rows_{};
};

}  // namespace

void RunEdgeProbingDialog(TEdgeCycle cycle, core::TMachineRecord& rec, TMachineJob&, uint8_t fixture,
                          uint8_t& state) {
  core::TFixture* f = FixtureOf(rec, fixture);
  if (f == nullptr) return;
  OfferFixtureStart(cycle, rec, fixture);
  // Both outputs start unset, so a cancel or an unset axis leaves the fixture's value as it was.
  float outX = kProbeUnset, outY = kProbeUnset;
  TEdgeDialog dialog(cycle, rec);
  state = dialog.Run(outX, outY);
  if (outX > kProbeUnset) f->X = outX;
  if (outY > kProbeUnset) f->Y = outY;
  RowsChanged(fixture);
}

void RunEdgeProbingMenu(core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture, uint8_t& state, int16_t,
                        int16_t) {
  const uint8_t type = rec.MachineType;
  // Known types other than MCG skip the menu and teach directly. Types at or past
  // kMachineTypeCount and MCG get the menu, and any type that is not MCG has automatic probing
  // switched off.
  if (type < kMachineTypeCount && type != kLangMcg) {
    TeachFixturePosition(rec, job, fixture, state);
    return;
  }
  if (type != kLangMcg) rec.AutoProbing = 'N';
  // The note lines are built once, on the first call, and kept.
  static const ui::TChoiceNoteLines notes = [] {
    ui::TChoiceNoteLines n;
    for (int i = 0; i < 5; ++i) n[size_t(i)] = core::LanguageText(int16_t(3026 + i), 40);
    return n;
  }();
  static constexpr int16_t kEntries[6] = {3032, 3033, 3078, 3034, 3077, 3035};
  static constexpr const char* kKeys[7] = {"_SpannmPosit", "_REckKantenM", "_RechtSpezMess", "_KrsKantenM",
                                           "_KrsInnKante", "_ZLevelTast", "_TasterAutom"};
  for (;;) {
    ui::TChoiceMenu menu;
    menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
    menu.title = Text(3031);
    for (int i = 0; i < 6; ++i) menu.entries[size_t(i)] = Text(kEntries[i]);
    const bool automatic = rec.AutoProbing == 'J';
    menu.entries[6] = Text(automatic ? 3044 : 3045);
    for (int i = 0; i < 7; ++i) menu.pictureKeys[size_t(i)] = kKeys[i];
    menu.attributes[6] = automatic ? 0x31 : 0x21;
    menu.pictureName = "_Taster1_B";
    menu.pictureWidth = 221, menu.pictureHeight = 60;
    menu.noteLines = &notes;
    ui::RunChoiceMenu(menu);
    switch (menu.selection) {
      case 1: TeachFixturePosition(rec, job, fixture, state); return;
      case 2: RunEdgeProbingDialog(TEdgeCycle::Rectangle, rec, job, fixture, state); return;
      case 3: RunEdgeProbingDialog(TEdgeCycle::RectangleSpecial, rec, job, fixture, state); return;
      case 4: RunEdgeProbingDialog(TEdgeCycle::Circle, rec, job, fixture, state); return;
      case 5: RunEdgeProbingDialog(TEdgeCycle::InnerCircle, rec, job, fixture, state); return;
      case 6: ProbeFixtureZ(rec, fixture); return;
      case 7:
        // Entry 7 toggles automatic probing, which only MCG can turn on, and reopens the menu.
        // Entries 1..6 run and return, and any other selection returns.
        rec.AutoProbing = type == kLangMcg && !automatic ? 'J' : 'N';
        continue;
      default: return;
    }
  }
}

}  // namespace machine
