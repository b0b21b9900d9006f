#pragma once
// Finding a workpiece's zero point with a probe and writing it into a
// fixture of the fixture table: the centre between opposite edges of a
// rectangular part, the centre of a round part or a bore, the height of the
// top face, or a position taught by jogging. A LANG MCG machine probes by
// itself (RunMcgProbeCycle); otherwise, or with automatic probing switched
// off, the user jogs the probe to the contact and the taught position is
// taken.
//
// A failed probe (no contact within the travel, a serial error, Esc)
// stores nothing: the edge stays unprobed and the failure's message shows.
// Three contacts on one line give no circle and are refused.
#include <cstdint>
#include <functional>

#include "core/machine_record.hpp"
#include "machine/machine_job.hpp"

namespace machine {

inline constexpr float kProbeUnset = -9999.999f;  // a result at or below this is never stored

// The probe-cycle fields of the record (index into ProbingCycle).
inline constexpr int kEdgeStart = 0;        // edge k (1..4): 3 (k - 1) + X, Y, Z
inline constexpr int kPointStart = 12;      // point k (1..3): 12 + 4 (k - 1) + X, Y, Z, angle
inline constexpr int kBoreStart = 24;       // X, Y, Z
inline constexpr int kMaxProbeTravel = 27, kProbeTipDiameter = 28, kYEdgeOffset = 29, kZProbeLength = 30;

enum class TEdgeCycle : uint8_t { Rectangle = 1, RectangleSpecial, Circle, InnerCircle };

// One probing dialog's measurements, kept only while it is open.
struct TEdgeProbe {
  TEdgeCycle cycle = TEdgeCycle::Rectangle;
  int selected = 1;          // edge or point, 1-based
  uint8_t probedMask = 0;    // bit k - 1: edge or point k probed
  float edge[4] = {0, 0, 0, 0};                // contact X (edges 1, 3) or Y (2, 4)
  float px[3] = {0, 0, 0}, py[3] = {0, 0, 0};  // contact points of the circle cycles
  float resultX = kProbeUnset, resultY = kProbeUnset;
  float radius = -1.0f;      // below 0: not computed
};

// The states the menu hands back to the fixture table: 3 nothing changed, 8 accepted.
inline constexpr uint8_t kEdgeCancelled = 3, kEdgeAccepted = 8;

// The fixture table redraws the X, Y and Z of fixture n when a cycle has
// stored into it; null: nothing to redraw.
extern std::function<void(uint8_t fixture)> FixtureRowsChanged;

// Entry from the fixture table (F2 / middle button on fixture n).
void RunEdgeProbingMenu(core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture, uint8_t& state, int16_t row,
                        int16_t column);
// The menu's actions on fixture n.
void TeachFixturePosition(core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture, uint8_t& state);
void RunEdgeProbingDialog(TEdgeCycle cycle, core::TMachineRecord& rec, TMachineJob& job, uint8_t fixture,
                          uint8_t& state);
void ProbeFixtureZ(core::TMachineRecord& rec, uint8_t fixture);

// True for a LANG MCG machine with automatic probing on; otherwise the
// warning of texts 3046-3048 and false.
bool IsAutomaticProbing(const core::TMachineRecord& rec);
// The machine angle of a workpiece angle by the X and Y axis letters,
// within -180..180; known false for a letter other than X, Y, x, y.
float MachineProbeAngle(const core::TMachineRecord& rec, float angle, bool& known);
// One automatic probe from the start along the angle; true with the contact
// in outX, outY; false (out = the start) when nothing was measured.
bool ProbeEdgeAlongAngle(uint8_t lift, const core::TMachineRecord& rec, float& outX, float startX, float startY,
                         float startZ, float angle, float travel, float& outY);

// Stores the contact of the selected edge or point and recomputes the
// results. False (nothing stored, a message shown) when the contacts of a
// circle lie on one line.
bool StoreEdgeContact(TEdgeProbe& p, const core::TMachineRecord& rec, int index, float x, float y);
// Command 12: probes the selected edge or point (or all three bore points).
void ProbeSelectedEdge(TEdgeProbe& p, core::TMachineRecord& rec);
// The accept action: the results set go to out x / out y with texts 3037,
// 3038 or 3039; none set: texts 3040/3041. Returns the new state.
uint8_t AcceptEdgeResults(const TEdgeProbe& p, float& outX, float& outY);

// Whether a start point of the cycle is unset (X and Y both 0); then the
// question of texts 3074-3076 offers the fixture's X and Y for all of them.
bool EdgeStartPointsUnset(TEdgeCycle cycle, const core::TMachineRecord& rec);
void OfferFixtureStart(TEdgeCycle cycle, core::TMachineRecord& rec, uint8_t fixture);

// The Z of the top face at (x, y): the contact Z plus zProbeLength, 0 when
// nothing was measured or the form was cancelled.
float ProbeZLevel(core::TMachineRecord& rec, float x, float y);

}  // namespace machine
