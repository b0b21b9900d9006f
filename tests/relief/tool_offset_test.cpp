#include "relief/tool_offset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/system_helpers.hpp"
#include "relief/offset_dilation.hpp"
#include "relief/offset_oracle.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/relief_grids.hpp"
#include "ui/progress_bar.hpp"

namespace {

using relief::TCutterShape;
using relief::TOffsetEngine;
using relief::TReliefGrid;
using relief_test::FloatRelief;
using relief_test::Int16Relief;
using relief_test::THead;

constexpr int16_t kHole = -32767;

// An int16 grid in file order with random heights in lo..hi, and holes.
TReliefGrid RandomGrid(std::mt19937& rng, int rows, int columns, float stepX, float stepY, int lo, int hi,
                       double holes) {
  TReliefGrid g;
  g.header.Rows = uint16_t(rows), g.header.Columns = uint16_t(columns);
  g.header.StepX = stepX, g.header.StepY = stepY, g.header.ZScale = 0.001f;
  g.header.RawMin = int16_t(lo), g.header.RawMax = int16_t(hi);
  EXPECT_TRUE(relief::AllocReliefGrid(g));
  std::uniform_int_distribution<int> height(lo, hi);
  std::bernoulli_distribution hole(holes);
  // Smooth hills with more or less noise, so that bounds both cut and fail.
  const double fx = std::uniform_real_distribution<double>(0.05, 0.6)(rng);
  const double noisy = std::uniform_real_distribution<double>(0.0, 0.3)(rng);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) {
      const double smooth = 0.5 + 0.5 * std::sin(fx * k) * std::cos(0.7 * fx * r);
      const int noise = height(rng) - lo;
      const double v = lo + (hi - lo) * (1 - noisy) * smooth + noisy * noise;
      g.RawRow(r)[k] = hole(rng) ? kHole : int16_t(std::clamp<double>(std::nearbyint(v), lo, hi));
    }
  return g;
}

offset_oracle::TCutter OracleCutter(const TCutterShape& c) { return {c.FrS, c.FWi, c.FrK, c.SnR}; }

// The production cells against the oracle's, and the run's name.
void ExpectMatchesOracle(const TReliefGrid& g, uint8_t code, TOffsetEngine engine, const TCutterShape& cutter) {
  TReliefGrid out;
  ASSERT_TRUE(relief::OffsetReliefGridByToolShape(g, out, code, engine, cutter, false));
  const offset_oracle::TResult want =
      offset_oracle::Offset(g.header, g.raw, code, engine == TOffsetEngine::Converting, OracleCutter(cutter));
  ASSERT_EQ(out.raw.size(), want.cells.size());
  size_t differ = 0;
  for (size_t at = 0; at < want.cells.size(); ++at) differ += out.raw[at] != want.cells[at];
  EXPECT_EQ(differ, 0u) << "kernel " << want.nx << " x " << want.ny << ", passes " << want.passes;
  EXPECT_EQ(relief::PlanToolOffset(g.header, code, engine, cutter).passes, want.passes);
}

class ToolOffset : public relief_test::ReliefFixture {
 protected:
  void TearDown() override {
    core::ProgressEnabled = progress_;
    relief::ResetDilationState();
    ReliefFixture::TearDown();
  }

 private:
  uint8_t progress_ = core::ProgressEnabled;
};

// Flat, ball (one to four passes), corner-radius and V cutters, every code,
// both engines, unequal steps, holes, kernels larger than the relief and
// reliefs of one row or one column.
TEST_F(ToolOffset, ProductionEqualsOracleBitForBit) {
  struct Case {
    const char* what;
    TCutterShape cutter;
    float stepX, stepY;
    int rows, columns;
  };
  const Case cases[] = {
      {"flat", {0.35f, 0, 0, 0.35f}, 0.1f, 0.13f, 23, 71},
      {"flat, wider than a block's reach", {1.7f, 0, 0, 1.7f}, 0.1f, 0.09f, 41, 150},
      {"flat tip with a cone", {0.6f, 40, 0, 1.0f}, 0.05f, 0.05f, 30, 140},
      {"ball, 1 pass", {0, 0, 0.8f, 0.8f}, 0.1f, 0.07f, 30, 67},
      {"ball, 2 passes", {0, 0, 3.0f, 3.0f}, 0.1f, 0.1f, 40, 45},
      {"ball, 3 passes", {0, 0, 4.5f, 4.5f}, 0.1f, 0.12f, 33, 40},
      {"ball, 4 passes", {0, 0, 6.0f, 6.0f}, 0.1f, 0.1f, 38, 36},
      {"corner radius", {0.2f, 0, 0.3f, 0.5f}, 0.05f, 0.06f, 31, 70},
      {"corner radius, cone", {0.1f, 30, 0.25f, 0.9f}, 0.05f, 0.05f, 29, 66},
      {"corner radius cut short", {0.1f, 20, 0.5f, 0.4f}, 0.05f, 0.04f, 27, 50},
      {"V, pointed", {0, 45, 0, 0.6f}, 0.05f, 0.05f, 30, 80},
      {"V, 15 degrees", {0.05f, 15, 0, 0.5f}, 0.04f, 0.05f, 26, 61},
      {"V, 60 degrees", {0.1f, 60, 0, 1.0f}, 0.06f, 0.05f, 28, 90},
      {"kernel larger than the relief", {0, 30, 0, 20.0f}, 0.1f, 0.1f, 9, 13},
      {"one row", {0, 0, 0.5f, 0.5f}, 0.05f, 0.05f, 1, 150},
      {"one column", {0.1f, 40, 0, 0.5f}, 0.05f, 0.05f, 120, 1},
      {"reach below half a step", {0.01f, 0, 0, 0.01f}, 0.1f, 0.1f, 10, 10},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    const TReliefGrid g = RandomGrid(rng, c.rows, c.columns, c.stepX, c.stepY, -3000, 3000, 0.03);
    for (uint8_t code = 0; code <= 3; ++code)
      for (TOffsetEngine engine : {TOffsetEngine::Int16, TOffsetEngine::Converting})
        for (auto isa : {relief::TDilationIsa::Sse2, relief::TDilationIsa::Avx2, relief::TDilationIsa::Avx512}) {
          if (!relief::UseDilationIsa(isa)) continue;
          SCOPED_TRACE(testing::Message() << c.what << ", code " << int(code) << ", engine " << int(engine)
                                          << ", instruction set " << int(isa));
          ExpectMatchesOracle(g, code, engine, c.cutter);
        }
  }
  relief::ResetDilationState();
}

// A single peak under a one-pass ball: the peak minus the kernel entry at
// every cell within reach, the cells on the peak's row and column included;
// mirroring the relief mirrors the result.
TEST_F(ToolOffset, PeakUnderBallAndMirroredRelief) {
  constexpr int kSize = 41, kPeak = 20;
  TReliefGrid g;
  g.header.Rows = g.header.Columns = kSize;
  g.header.StepX = g.header.StepY = 0.1f, g.header.ZScale = 0.001f, g.header.RawMax = 10000;
  ASSERT_TRUE(relief::AllocReliefGrid(g));
  g.RawRow(kPeak)[kPeak] = 10000;
  const TCutterShape ball{0, 0, 0.8f, 0.8f};
  TReliefGrid out;
  ASSERT_TRUE(relief::OffsetReliefGridByToolShape(g, out, 2, TOffsetEngine::Int16, ball, false));
  const double r = 0.8f, step = 0.1f;
  int within = 0;
  for (int row = 0; row < kSize; ++row)
    for (int k = 0; k < kSize; ++k) {
      const double y = (row - kPeak) * step, x = (k - kPeak) * step, d = std::sqrt(y * y + x * x);
      const int expected = d <= r ? 10000 - int(std::nearbyint((r - std::sqrt(r * r - d * d)) / double(0.001f))) : 0;
      within += d <= r;
      ASSERT_EQ(out.RawRow(row)[k], expected) << "row " << row << " column " << k;
    }
  EXPECT_EQ(within, 197);

  std::mt19937 rng(3);
  const TReliefGrid noisy = RandomGrid(rng, 37, 53, 0.1f, 0.07f, -2000, 2000, 0.02);
  TReliefGrid mirrored = noisy, plain, flipped;
  for (int row = 0; row < 37; ++row)
    for (int k = 0; k < 53; ++k) mirrored.RawRow(row)[k] = noisy.RawRow(36 - row)[52 - k];
  const TCutterShape vee{0.05f, 30, 0, 0.7f};
  ASSERT_TRUE(relief::OffsetReliefGridByToolShape(noisy, plain, 2, TOffsetEngine::Int16, vee, false));
  ASSERT_TRUE(relief::OffsetReliefGridByToolShape(mirrored, flipped, 2, TOffsetEngine::Int16, vee, false));
  for (int row = 0; row < 37; ++row)
    for (int k = 0; k < 53; ++k) ASSERT_EQ(flipped.RawRow(row)[k], plain.RawRow(36 - row)[52 - k]);
}

// A flat relief stays flat; a hole within reach of heights gets a height.
TEST_F(ToolOffset, FlatReliefAndHoles) {
  TReliefGrid g;
  g.header.Rows = 9, g.header.Columns = 11;
  g.header.StepX = g.header.StepY = 0.1f, g.header.ZScale = 0.01f, g.header.RawMin = g.header.RawMax = 300;
  ASSERT_TRUE(relief::AllocReliefGrid(g));
  relief::FillInt16ReliefGrid(g, 300);
  for (const TCutterShape& cutter : {TCutterShape{0.3f, 0, 0, 0.3f}, TCutterShape{0, 0, 0.4f, 0.4f},
                                     TCutterShape{0, 45, 0, 0.5f}, TCutterShape{0.1f, 20, 0.2f, 0.5f}}) {
    TReliefGrid out;
    ASSERT_TRUE(relief::OffsetReliefGridByToolShape(g, out, 2, TOffsetEngine::Int16, cutter, false));
    EXPECT_EQ(out.raw, g.raw);
  }
  g.RawRow(4)[5] = kHole, g.RawRow(0)[0] = kHole;
  g.header.RawMin = kHole;
  for (uint8_t code = 0; code <= 3; ++code) {
    TReliefGrid out;
    ASSERT_TRUE(relief::OffsetReliefGridByToolShape(g, out, code, TOffsetEngine::Int16, {0, 0, 0.3f, 0.3f}, false));
    EXPECT_GT(out.RawRow(4)[5], 200) << int(code);
    EXPECT_GT(out.RawRow(0)[0], 200) << int(code);
  }
}

// The file operation: the result's head and name, the split of a large ball
// into four passes, float reliefs through the converting engine, reaches
// below half a step, refused requests and the result codes.
TEST_F(ToolOffset, FileOperation) {
  Start("answer ok\nanswer ok\nanswer ok\nanswer ok\nwait 100000\n");
  THead h;
  h.rows = 30, h.columns = 40, h.stepX = h.stepY = 0.1f, h.zScale = 0.001f, h.rawMin = 0, h.rawMax = 3000;
  h.zOffset = 5, h.zMin = 5, h.zMax = 8;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> any(0, 3000);
  Write("SRC.TMR", Int16Relief(h, [&](int, int) { return int16_t(any(rng)); }));
  relief::OffsetReliefByToolShape("SRC.TMR", "OUT.TMR", 2, 0, 0, 1.5f, 1.5f);
  ASSERT_EQ(relief::ReliefToolOffsetResultCode(), 0);
  TReliefGrid in, out;
  relief::LoadInt16ReliefGrid("SRC.TMR", in);
  relief::LoadInt16ReliefGrid("OUT.TMR", out);
  EXPECT_EQ(core::ReliefHeaderName(out.header), "WZ: FrS=0.00mm FrK=1.50mm FWi=0.00\xB0 Snr=1.50mm");
  const core::TReliefHeader head = out.header;  // the packed fields copied out
  EXPECT_EQ(head.FileKind, 255);
  EXPECT_FLOAT_EQ(float(head.ZMin), 0);
  EXPECT_FLOAT_EQ(float(head.ZMax), 3000 * 0.001f);
  EXPECT_EQ(float(head.ZOffset), 5);
  EXPECT_EQ(int(head.Rows), 30);
  EXPECT_EQ(int(head.Columns), 40);
  EXPECT_EQ(out.raw, offset_oracle::Offset(in.header, in.raw, 2, false, {0, 0, 1.5f, 1.5f}).cells);

  // FrK of 60 steps: four passes of 1.5 mm, the progress bar counting 4 x rows.
  core::ProgressEnabled = 1;
  relief::OffsetReliefByToolShape("SRC.TMR", "OUT.TMR", 3, 0, 0, 6.0f, 6.0f);
  ASSERT_EQ(relief::ReliefToolOffsetResultCode(), 0);
  EXPECT_EQ(ui::ProgressBarTotal(), 4 * 30);
  relief::LoadInt16ReliefGrid("OUT.TMR", out);
  EXPECT_EQ(core::ReliefHeaderName(out.header), "WZ: FrS=0.00mm FrK=6.00mm FWi=0.00\xB0 Snr=1.50mm");
  const offset_oracle::TResult four = offset_oracle::Offset(in.header, in.raw, 3, false, {0, 0, 6.0f, 6.0f});
  EXPECT_EQ(four.passes, 4);
  EXPECT_EQ(out.raw, four.cells);

  // A float relief: saved as int16 rows with ZScale = range / 32766, the
  // offset run on the converted cells (code 3: column pass, then row pass).
  std::uniform_real_distribution<float> mm(-1.0f, 2.0f);
  Write("FLOAT.TMR", FloatRelief(h, [&](int r, int k) { return r == 3 && k == 4 ? -9999.999f : mm(rng); }));
  for (uint8_t code = 0; code <= 3; ++code) {
    relief::OffsetReliefByToolShape("FLOAT.TMR", "OUT.TMR", code, 0.05f, 30, 0.1f, 0.6f);
    ASSERT_EQ(relief::ReliefToolOffsetResultCode(), 0);
    relief::LoadFloatReliefAsInt16Grid("FLOAT.TMR", in);
    relief::LoadInt16ReliefGrid("OUT.TMR", out);
    EXPECT_EQ(int(out.header.RowType), 1);
    EXPECT_FLOAT_EQ(float(out.header.ZScale), (in.header.ZMax - in.header.ZMin) / 32766);
    const offset_oracle::TResult want = offset_oracle::Offset(in.header, in.raw, code, true, {0.05f, 30, 0.1f, 0.6f});
    EXPECT_EQ(out.raw, want.cells) << int(code);
  }

  // A reach below half a step copies the cells.
  relief::OffsetReliefByToolShape("SRC.TMR", "OUT.TMR", 2, 0.04f, 0, 0, 0.04f);
  ASSERT_EQ(relief::ReliefToolOffsetResultCode(), 0);
  relief::LoadInt16ReliefGrid("SRC.TMR", in);
  relief::LoadInt16ReliefGrid("OUT.TMR", out);
  EXPECT_EQ(out.raw, in.raw);

  // Refused: code 5, NaN and negative dimensions, a flank of 90 degrees.
  std::filesystem::remove(Path("OUT.TMR"));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Refused {
    uint8_t code;
    TCutterShape cutter;
  };
  for (const Refused& c : {Refused{5, {0, 0, 1, 1}}, Refused{2, {nan, 0, 1, 1}}, Refused{2, {0, 0, -1, 1}},
                           Refused{2, {0, 90, 0, 1}}}) {
    relief::OffsetReliefByToolShape("SRC.TMR", "OUT.TMR", c.code, c.cutter.FrS, c.cutter.FWi, c.cutter.FrK,
                                    c.cutter.SnR);
    EXPECT_EQ(core::FileErrorState, relief::kToolOffsetRefused);
    EXPECT_EQ(relief::ReliefToolOffsetResultCode(), 3);
    EXPECT_EQ(core::FileErrorState, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("OUT.TMR")));
  }
  relief::ShowReliefToolOffsetError(3);
  EXPECT_NE(core::LastMessageBoxText.find("Text 58"), std::string::npos) << core::LastMessageBoxText;

  // A missing source: code 4, no message; a short file: code 1, text 28.
  relief::OffsetReliefByToolShape("NONE.TMR", "OUT.TMR", 2, 0, 0, 1, 1);
  EXPECT_EQ(core::FileErrorState, 1102);
  const size_t boxes = Boxes();
  relief::ShowReliefToolOffsetError(relief::ReliefToolOffsetResultCode());
  EXPECT_EQ(Boxes(), boxes);
  std::vector<uint8_t> cut = Read("SRC.TMR");
  cut.pop_back(), cut.pop_back();  // GCC 12 under the sanitizers misreads resize(size() - 2)
  Write("SHORT.TMR", cut);
  relief::OffsetReliefByToolShape("SHORT.TMR", "OUT.TMR", 2, 0, 0, 1, 1);
  EXPECT_EQ(relief::ReliefToolOffsetResultCode(), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("OUT.TMR")));
  relief::ShowReliefToolOffsetError(1);
  EXPECT_NE(core::LastMessageBoxText.find("Text 28"), std::string::npos) << core::LastMessageBoxText;

  // No memory for the cells: code 5, said in words (too large for the
  // memory, the relief as it was), not left without a message as code 4.
  core::FileErrorState = relief::kGridNoMemory;
  EXPECT_EQ(relief::ReliefToolOffsetResultCode(), relief::kOffsetNoMemory);
  relief::ShowReliefToolOffsetError(relief::kOffsetNoMemory);
  EXPECT_EQ(core::LastMessageBoxText, "Text 6044\r\nText 6045");
}

// The offset held in memory: the cells and the head the written file gives
// a load (but for the row table, which is not written), for int16 and float
// sources; refusals and a missing source leave the same codes and no cells.
TEST_F(ToolOffset, IntoGridHoldsWhatTheFileHolds) {
  Start("wait 100000\n");
  THead h;
  h.rows = 20, h.columns = 25, h.stepX = h.stepY = 0.1f, h.zScale = 0.001f, h.rawMin = -32767, h.rawMax = 3000;
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> any(0, 3000);
  Write("SRC.TMR", Int16Relief(h, [&](int r, int k) { return r == 2 && k == 3 ? int16_t(-32767) : int16_t(any(rng)); }));
  std::uniform_real_distribution<float> mm(-1.0f, 2.0f);
  Write("FLOAT.TMR", FloatRelief(h, [&](int r, int k) { return r == 3 && k == 4 ? -9999.999f : mm(rng); }));
  for (const char* source : {"SRC.TMR", "FLOAT.TMR"}) {
    relief::OffsetReliefByToolShape(source, "OUT.TMR", 2, 0.05f, 30, 0.1f, 0.6f);
    ASSERT_EQ(relief::ReliefToolOffsetResultCode(), 0) << source;
    TReliefGrid file, held;
    relief::LoadInt16ReliefGrid("OUT.TMR", file);
    ASSERT_TRUE(relief::OffsetReliefFileIntoGrid(source, held, 2, 0.05f, 30, 0.1f, 0.6f)) << source;
    EXPECT_EQ(core::FileErrorState, 0);
    held.header.RowTable = 0;
    EXPECT_EQ(std::memcmp(&held.header, &file.header, sizeof file.header), 0) << source;
    EXPECT_EQ(held.raw, file.raw) << source;
    EXPECT_TRUE(held.mm.empty());
  }
  TReliefGrid held;
  EXPECT_FALSE(relief::OffsetReliefFileIntoGrid("SRC.TMR", held, 5, 0, 0, 1, 1));
  EXPECT_EQ(core::FileErrorState, relief::kToolOffsetRefused);
  EXPECT_TRUE(held.raw.empty());
  EXPECT_FALSE(relief::OffsetReliefFileIntoGrid("NONE.TMR", held, 2, 0, 0, 1, 1));
  EXPECT_EQ(core::FileErrorState, 1102);
  EXPECT_TRUE(held.raw.empty());
  core::FileErrorState = 0;
}

// A confirmed Esc stops the run: no target, result code 4, no message.
TEST_F(ToolOffset, EscCancels) {
  Start("key Esc\nanswer yes\nwait 100000\n");
  THead h;
  h.rows = 200, h.columns = 300, h.stepX = h.stepY = 0.1f, h.zScale = 0.001f, h.rawMax = 3000;
  Write("SRC.TMR", Int16Relief(h, [](int r, int k) { return int16_t((r * 7 + k * 13) % 3000); }));
  relief::OffsetReliefByToolShape("SRC.TMR", "OUT.TMR", 2, 0, 45, 0, 1);
  EXPECT_EQ(core::FileErrorState, 1);
  const size_t boxes = Boxes();
  relief::ShowReliefToolOffsetError(relief::ReliefToolOffsetResultCode());
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_FALSE(std::filesystem::exists(Path("OUT.TMR")));
}

}  // namespace
