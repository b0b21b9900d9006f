#pragma once
// Runs of short straight moves that lie on a circle within a tolerance
// become arc records, so that NC programs can use circular moves. The flags
// choose the form of the arcs (an arc record, centre records split by a
// maximum sweep or carrying the sweep, or points again at an even spacing),
// or keep the points and lower the feed on tight curves instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace drawing {

inline constexpr int kArcFitBlock = 42;
inline constexpr int kFeedSteps = 14;

#pragma pack(push, 1)
// Settings block 42.
struct TArcFitParams {
  float FeedLimit;                 // mm/s
  float RadiusSteps[kFeedSteps];   // mm, ascending
  float FeedPercent[kFeedSteps];   // feed at each radius step, percent of FeedLimit
  uint8_t FeedRecords;             // 1: kind-156 feed records are written
};
#pragma pack(pop)
static_assert(sizeof(TArcFitParams) == 117);

// Bits of the flags word; a negative word runs no progress bar.
enum : int32_t {
  kArcModeMask = 7,         // 0 arc records (kind 13), 1 centre records split by the max angle,
                            // 2 centre records with the sweep, 7 arcs as points, 3-6 no arcs
  kArcFeedByRadius = 8,     // keep the points, lower the feed by the radius
  kArcNoSharpTest = 0x40,   // no sharp-turn test; the middle point lies on the chord's bisector
};

// The factor a segment's deviation from the circle is divided by before it
// is compared with the tolerance: larger circles may bulge more.
float ArcToleranceDivisor(float radius);

// The sweep of an arc record that starts at p0 (radius, start angle)
// checked against the end of its run: drawn from p0, the arc must end no
// farther from the point 1 degree short of its end than pk is (plus 0.002).
// Otherwise the sweep is reduced, by 0.5 degree or above 1 degree to 0.9
// times itself, up to 15 times. False when none fits: the fitting then
// keeps the run's points instead of a chord straight to pk.
bool FitArcSweep(const core::TPathRecord& p0, const core::TPathRecord& pk, double radius, double startAngle,
                 double& sweep);

// Reads the source whole, fits and writes the destination (which may be the
// source) through a temporary file. IoErrorCode: 0, 1 when the user
// cancelled with Esc (what was fitted so far is written), or the code of a
// failed read or write. An empty source leaves the destination alone. True
// when the destination was written.
bool FitArcsInVectorFile(const std::string& source, const std::string& destination, int32_t flags, float maxAngle,
                         float tolerance, float maxRadius);
// The fitting of FitArcsInVectorFile on records in memory (its progress bar
// and Esc included): the first count records of `in` fitted into `out`.
struct TVectorArray;
void FitArcsInVectorArray(const TVectorArray& in, std::vector<core::TPathRecord>& out, int32_t flags, float maxAngle,
                          float tolerance, float maxRadius);

// The same fitting taken a slice of records at a time, for a caller that
// uses the first fitted records while later ones are still being fitted
// (in another thread: it touches no global state, so it has no progress
// bar and no Esc, and the caller reads the settings block). Fit appends the
// records that are final to out; Finish appends the rest.
class TArcFitStream {
 public:
  TArcFitStream(int32_t flags, float maxAngle, float tolerance, float maxRadius, const TArcFitParams& params);
  ~TArcFitStream();
  TArcFitStream(const TArcFitStream&) = delete;
  TArcFitStream& operator=(const TArcFitStream&) = delete;
  void Fit(const core::TPathRecord* records, size_t count, std::vector<core::TPathRecord>& out);
  void Finish(std::vector<core::TPathRecord>& out);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace drawing
