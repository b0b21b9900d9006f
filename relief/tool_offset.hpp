#pragma once
// A relief offset by the shape of a cutter: every cell becomes the highest
// place the cutter's tip can take above it without the cutter's body
// cutting into a neighbouring cell (a grey-scale dilation by the cutter's
// profile). The line hatch rides the offset relief; the filter menu offers
// it as a filter and builds its correction filter from two of them.
//
// A run is planned from the cutter and the relief's head: the reach (how
// far a neighbour can still win, given the relief's height range), the
// kernel (the profile height over each neighbour, in raw units, rounded),
// the neighbourhood that is scanned and, for ball and corner-radius cutters,
// a split into up to four passes of a smaller radius. The cells are then
// computed by the dilation engine of relief/offset_dilation.
#include <cstdint>
#include <string>
#include <vector>

#include "core/relief_header.hpp"
#include "relief/relief_grids.hpp"

namespace relief {

// FileErrorState of a refused request: a neighbourhood code above 3, a
// cutter with a NaN, infinite or negative dimension or a flank angle of 90
// degrees or more, or a relief head with a step or z scale that is not a
// positive number.
inline constexpr int16_t kToolOffsetRefused = 1105;
// A kernel entry that marks a neighbour beyond the cutter's reach.
inline constexpr int32_t kKernelUnreachable = 31767;

// The cutter's four dimensions, in the order of the tool record's fields.
struct TCutterShape {
  float FrS = 0;  // radius of the flat tip, mm (0: pointed or ball)
  float FWi = 0;  // angle between the conical flank and the axis, degrees
  float FrK = 0;  // corner radius, mm (the cutting radius of a ball cutter)
  float SnR = 0;  // cutting radius, mm: beyond it the cutter touches nothing
};

// The int16 engine runs on reliefs with int16 rows and splits ball cutters
// into passes; the converting engine runs on float reliefs turned int16, and
// scans code 3 as a column pass followed by a row pass.
enum class TOffsetEngine : uint8_t { Int16, Converting };

// Neighbourhood codes: 0 axis rays, 1 axis and diagonal rays, 2 full
// window, 3 full window (int16 engine) or separable (converting engine).
inline constexpr uint8_t kOffsetAxisRays = 0, kOffsetAllRays = 1, kOffsetFullWindow = 2, kOffsetSeparable = 3;

struct TToolOffsetPlan {
  int32_t passes = 1;  // 1..4
  float passFrK = 0;   // corner radius of one pass
  double reach = 0;    // reach radius: the cutting radius of the run
  int32_t nx = 1, ny = 1;  // kernel columns and rows, both odd
  int32_t HalfX() const { return nx / 2; }
  int32_t HalfY() const { return ny / 2; }
};

// The dimensions can describe a cutter (finite, not negative, FWi below 90).
bool CutterShapeValid(const TCutterShape& cutter);
// (RawMax - RawMin) x ZScale of the head; 0 for an empty or inverted range.
double ReliefHeightRange(const core::TReliefHeader& header);
// The radius beyond which no neighbour can win over a relief H high.
double ToolReachRadius(const TCutterShape& cutter, double heightRange);
// The height of the cutter's surface above its tip at radial distance d
// (mm), the cutting radius being the reach; -1 where it cannot touch.
double ToolProfileHeight(const TCutterShape& cutter, double reach, double d);
// The kernel entry at row offset a and column offset b: the profile height
// in raw units, rounded (halves to even); kKernelUnreachable beyond the
// reach; 65535 for heights so large that no neighbour can win with them.
int32_t ToolKernelEntry(const TCutterShape& cutter, double reach, const core::TReliefHeader& header, int32_t a,
                        int32_t b);
// Passes, reach and kernel size of a run on a relief with this head.
TToolOffsetPlan PlanToolOffset(const core::TReliefHeader& header, uint8_t code, TOffsetEngine engine,
                               const TCutterShape& cutter);
// The head of the result: the source head with FileKind 255, ZMin and ZMax
// from the raw range (without ZOffset) and the name that describes the cutter.
core::TReliefHeader ToolOffsetResultHeader(const core::TReliefHeader& source, const TCutterShape& cutter,
                                           double reach);

// The whole offset of an int16 grid in memory (rows in file order), in
// place, head included. With `interactive` the progress bar runs and Esc is
// asked once per row. False, and FileErrorState set, when the request is
// refused (1105), memory runs out (1012) or the user cancels (1); the cells
// are then undefined.
bool OffsetReliefGridInPlace(TReliefGrid& grid, uint8_t code, TOffsetEngine engine, const TCutterShape& cutter,
                             bool interactive);
// The same into a copy of the source; target is left without cells on failure.
bool OffsetReliefGridByToolShape(const TReliefGrid& source, TReliefGrid& target, uint8_t code, TOffsetEngine engine,
                                 const TCutterShape& cutter, bool interactive);

// Reads the source relief, writes its offset under the target name
// (replacing a file of that name) and leaves FileErrorState: 0 on success,
// the loader's code for a source that cannot be read, 1105 for a refused
// request, 1 after a cancel, 1011 for a failed write. No target is written
// unless the run succeeded. A float relief goes through the converting
// engine and comes out as int16 rows.
void OffsetReliefByToolShape(const std::string& source, const std::string& target, uint8_t code, float FrS,
                             float FWi, float FrK, float SnR);
// The same without the target file: the offset cells stay in `grid` (int16
// rows, the head as OffsetReliefByToolShape writes it but for its row
// table) for a caller that needs them only for a moment. The same
// FileErrorState but for the write; false, and `grid` without cells, on
// failure.
bool OffsetReliefFileIntoGrid(const std::string& source, TReliefGrid& grid, uint8_t code, float FrS, float FWi,
                              float FrK, float SnR);
// FileErrorState as a small code, which it then clears: 0 success, 1 a
// failed read or write (1011), 3 a refused request (1105), 5 no memory for
// the cells (1012), 4 anything else (a cancel among them).
inline constexpr uint8_t kOffsetNoMemory = 5;
uint8_t ReliefToolOffsetResultCode();
// Code 1: error text 28; codes 2 and 3: error text 58; code 5: the relief
// is too large for the memory, and stays as it was; else nothing.
void ShowReliefToolOffsetError(uint8_t code);

}  // namespace relief
