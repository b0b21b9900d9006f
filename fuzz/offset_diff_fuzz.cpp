// The relief offset's fast engine against the plain scan of every kernel
// entry: the bytes give a small relief (size, steps, z scale, height range,
// cells with holes), a cutter, a neighbourhood code and the engine; every
// instruction set the processor runs must give the plain scan's cells, bit
// for bit, and the same passes. Any difference traps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "relief/offset_dilation.hpp"
#include "relief/relief_grids.hpp"
#include "relief/tool_offset.hpp"
#include "tests/relief/offset_oracle.hpp"

namespace {

// The input read byte by byte; past its end every read gives 0.
class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
  // A value in lo..hi in 256 steps.
  float Scaled(float lo, float hi) { return lo + (hi - lo) * float(Byte()) / 255.0f; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

relief::TCutterShape Cutter(TBytes& in) {
  relief::TCutterShape c;
  switch (in.Byte() % 4) {
    case 0: c.FrS = c.SnR = in.Scaled(0, 1.2f); break;                 // flat end mill
    case 1: c.FrK = c.SnR = in.Scaled(0, 6.5f); break;                 // ball, up to four passes
    case 2: c.FrS = in.Scaled(0, 0.4f), c.FrK = in.Scaled(0, 0.6f);    // corner radius
            c.FWi = in.Byte() % 2 ? in.Scaled(0, 70) : 0, c.SnR = in.Scaled(0, 1.5f); break;
    default: c.FrS = in.Scaled(0, 0.3f), c.FWi = in.Scaled(1, 89), c.SnR = in.Scaled(0, 1.5f); break;  // V
  }
  return c;
}

relief::TReliefGrid Grid(TBytes& in) {
  relief::TReliefGrid g;
  g.header.Rows = uint16_t(1 + in.Byte() % 24);
  g.header.Columns = uint16_t(1 + in.Byte() % 90);
  g.header.StepX = in.Scaled(0.02f, 0.3f), g.header.StepY = in.Scaled(0.02f, 0.3f);
  g.header.ZScale = in.Scaled(0.0002f, 0.02f);
  g.header.RawMin = int16_t(in.Word()), g.header.RawMax = int16_t(in.Word());
  relief::AllocReliefGrid(g);
  const uint8_t holes = in.Byte();
  for (int16_t& cell : g.raw) {
    const uint16_t word = in.Word();
    cell = holes != 0 && word % 256 < holes / 16 ? core::kReliefHoleRaw : int16_t(word);
  }
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes in(data, size);
  const uint8_t code = in.Byte() % 4;
  const bool converting = in.Byte() % 2 == 1;
  const relief::TCutterShape cutter = Cutter(in);
  const relief::TReliefGrid grid = Grid(in);
  const relief::TOffsetEngine engine = converting ? relief::TOffsetEngine::Converting : relief::TOffsetEngine::Int16;
  const offset_oracle::TResult want =
      offset_oracle::Offset(grid.header, grid.raw, code, converting, {cutter.FrS, cutter.FWi, cutter.FrK, cutter.SnR});
  if (relief::PlanToolOffset(grid.header, code, engine, cutter).passes != want.passes) __builtin_trap();
  for (auto isa : {relief::TDilationIsa::Sse2, relief::TDilationIsa::Avx2, relief::TDilationIsa::Avx512}) {
    if (!relief::UseDilationIsa(isa)) continue;
    relief::TReliefGrid out;
    if (!relief::OffsetReliefGridByToolShape(grid, out, code, engine, cutter, false)) __builtin_trap();
    if (!std::equal(out.raw.begin(), out.raw.end(), want.cells.begin(), want.cells.end())) __builtin_trap();
  }
  relief::ResetDilationState();
  return 0;
}
