#pragma once
// The dilation engine of the relief offset: every cell of an int16 grid
// becomes the largest of its own value and (neighbour - entry) over a set of
// candidate neighbours, each candidate given by its row offset, column
// offset and kernel entry. Candidates outside the grid are skipped.
//
// The engine computes blocks of 64 cells of a target row at once in vector
// registers (saturating int16 arithmetic gives exactly the 32-bit result),
// reads the source rows in reach from a small ring of padded rows (so the
// target may be the source), and passes over the candidates of a row offset
// in the order of their entries. Before a row offset is scanned for a block,
// the highest source cell it can reach bounds what it can bring: when that
// bound minus an entry cannot exceed the block's lowest value, neither that
// entry nor any larger one can change a cell, so the scan stops there; and
// the block stops when no later row offset can bring anything. On the
// smooth reliefs of photographs most of a large cutter's kernel is never
// read; the result is the same as that of the plain scan of every candidate.
//
// A flat stretch of a row offset (the columns 0..w sharing one entry, as
// the flat tip of a cutter gives) is one candidate of its own: the largest
// cell of a window 2w + 1 wide, taken from a table of the maxima of runs of
// 2, 4, 8, ... cells of each source row in two reads. A flat end mill then
// costs its kernel's rows instead of its area.
#include <cstdint>
#include <functional>
#include <vector>

namespace relief {

// One candidate column offset of a row offset, taken at +dx and -dx.
struct TDilationEntry {
  int32_t dx = 0;
  int32_t k = 0;  // 0..65534
};

// The candidates of one row offset, taken at +dy and -dy; entries by rising k.
struct TDilationRow {
  int32_t dy = 0;
  int32_t widest = 0;  // the largest dx
  std::vector<TDilationEntry> entries;
  // The flat stretch: the columns -flatWidth..flatWidth share the entry
  // flatK (0: none; the centre of row 0 stands in it harmlessly, o - k <= o).
  int32_t flatWidth = 0;
  int32_t flatK = 0;
  std::vector<TDilationEntry> beyondFlat;  // the entries outside it, by rising k
};

// A symmetric set of candidates: (±dy, ±dx) share one entry.
class TDilationSet {
 public:
  // A candidate; the centre, unreachable entries (31767) and entries too
  // large to ever win (65535 and more) are left out, repeats kept once.
  void Add(int32_t dy, int32_t dx, int32_t k);
  // Sorts the entries and the row offsets; called once after the last Add.
  void Finish();
  const std::vector<TDilationRow>& Rows() const { return rows_; }
  int32_t Widest() const { return widest_; }
  int32_t Tallest() const { return rows_.empty() ? 0 : rows_.back().dy; }
  bool Empty() const { return rows_.empty(); }

 private:
  struct TAdded {
    int32_t dy, dx, k;
  };
  std::vector<TAdded> added_;  // until Finish
  std::vector<TDilationRow> rows_;
  int32_t widest_ = 0;
};

// Called after each target row with the number of rows done; false stops the run.
using TDilationRowDone = std::function<bool(int32_t rowsDone)>;

enum class TDilationResult : uint8_t { Done, Stopped, NoMemory };

// target := the dilation of source (rows x columns, row stride columns);
// target may be the source itself. Stopped: rowDone said so (the target then
// holds a part of the rows).
TDilationResult DilateInt16Grid(const int16_t* source, int16_t* target, int32_t rows, int32_t columns,
                                const TDilationSet& set, const TDilationRowDone& rowDone);

// The instruction sets of the engine's inner step; the widest one the
// processor runs is used. Tests run each of them against the plain scan.
enum class TDilationIsa : uint8_t { Sse2, Avx2, Avx512 };
// Uses that set when the processor runs it (true); else nothing changes.
bool UseDilationIsa(TDilationIsa isa);
// Back to the widest set the processor runs.
void ResetDilationState();

}  // namespace relief
