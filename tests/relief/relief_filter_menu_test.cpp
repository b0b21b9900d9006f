#include "relief/relief_filter_menu.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/work_backup.hpp"
#include "relief/relief_fixture.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_grids.hpp"
#include "relief/tool_offset.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;

constexpr float kStep = 0.1f, kZScale = 0.01f;

class ReliefFilterMenu : public relief_test::ReliefFixture {
 protected:
  void TearDown() override {
    relief::ResetReliefFilterMenuState();
    ReliefFixture::TearDown();
  }

  // The script's click on entry n (1-based) of the menu opened with the pointer at (300, 300).
  static std::string ClickEntry(int n) {
    ui::TChoiceMenu m;
    ui::ClearChoiceMenu(m);
    m.x = 300, m.y = 268;
    ui::TChoiceNoteLines notes;
    relief::FillReliefFilterMenu(m, notes);
    const core::TScreenRect r = ui::LayoutChoiceMenu(m, 21, 2, 0).entryRects[size_t(n - 1)];
    return "click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\nwait 100\n";
  }

  void RunMenu(const std::string& steps) {
    Start("wait 100\n" + steps + "wait 100000\n");
    core::MouseX = core::MouseMessageX = 300;
    core::MouseY = core::MouseMessageY = 300;
    relief::ReliefFilterMenu();
  }

  relief::TReliefGrid Load(const std::string& name) const {
    relief::TReliefGrid g;
    relief::LoadInt16ReliefGrid(Path(name), g);
    return g;
  }

  static float Height(const relief::TReliefGrid& g, int r, int k) {
    return float(g.RawRow(r)[k]) * g.header.ZScale + g.header.ZOffset;
  }
};

// A relief 1 mm high at 0.1 mm with hills and dips.
std::vector<uint8_t> Hills() {
  return Int16Relief({24, 30, 0, 100, kStep, kStep, kZScale, 5.0f, 7.0f},
                     [](int r, int k) { return int16_t(50 + 50 * std::sin(r * 0.7) * std::cos(k * 0.4)); });
}

TEST_F(ReliefFilterMenu, BallOffsetEntryOffsetsWithTheRadiusOfItsPercentage) {
  Write("RELAR0.TMR", Hills());
  Write("source.TMR", Hills());
  // Entry 7, then the stepping dialog accepted at its start value 10: (10 + 2) x 0.1 / 2 = 0.6 mm.
  RunMenu(ClickEntry(7) + "key F1\nwait 100\n");
  relief::OffsetReliefByToolShape(Path("source.TMR"), Path("expected.TMR"), 2, 0.0f, 0.0f, 0.6f, 0.6f);
  ASSERT_EQ(core::FileErrorState, 0);
  relief::RecomputeReliefMinMax(Path("expected.TMR"));
  EXPECT_EQ(Read("RELAR0.TMR"), Read("expected.TMR"));
  EXPECT_EQ(Read("RELAR0.BAK"), Hills());
  EXPECT_EQ(test_support::ReadFileBytes(core::ReliefUndoName(0)), Hills());  // the undo point came first
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(ReliefFilterMenu, HelpEntryAndClosedMenuTakeNoUndoPoint) {
  Write("RELAR0.TMR", Hills());
  RunMenu("click 5 470 right\nwait 100\n");
  RunMenu(ClickEntry(9) + "key Esc\nwait 100\nclick 5 470 right\nwait 100\n");
  EXPECT_FALSE(std::filesystem::exists(core::ReliefUndoName(0)));
  EXPECT_EQ(Read("RELAR0.TMR"), Hills());
}

// The UnDo point comes only with a change: Esc in a filter's dialog or a
// failed filter leaves the points and the ReDo copies as they were; a filter
// that changes the relief takes its point and drops the ReDo copies.
TEST_F(ReliefFilterMenu, OnlyAChangeTakesAnUndoPointAndDropsTheRedoCopies) {
  const std::vector<uint8_t> undo = {'u', 'n', 'd', 'o'}, redo = {'r', 'e', 'd', 'o'};
  const struct {
    const char* what;
    int entry;
    const char* steps;
    bool fails;    // the correction chain fails at its first step
    bool changes;  // the relief is changed
  } cases[] = {{"Esc in the spike dialog", 1, "key Esc\nwait 100\n", false, false},
               {"Esc in the curvature dialog", 6, "key Esc\nwait 100\n", false, false},
               {"Esc in the ball-offset dialog", 7, "key Esc\nwait 100\n", false, false},
               {"Esc in the correction dialog", 8, "key Esc\nwait 100\n", false, false},
               {"a failed correction", 8, "key F1\nwait 100\n", true, false},
               {"smoothing", 3, "", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("RELAR0.TMR", Hills());
    core::DeleteReliefBackups();
    Write("RelSichU0.TMP", undo);
    Write("RelSichR0.TMP", redo);
    if (c.fails) relief::InjectCorrectionFault(relief::TCorrectionStep::Border);
    RunMenu(ClickEntry(c.entry) + c.steps);
    relief::ResetReliefFilterMenuState();
    EXPECT_EQ(Read("RELAR0.TMR") != Hills(), c.changes);
    EXPECT_EQ(test_support::ReadFileBytes(core::ReliefUndoName(0)), c.changes ? Hills() : undo);
    EXPECT_EQ(std::filesystem::exists(core::ReliefUndoName(1)), c.changes);
    EXPECT_EQ(std::filesystem::exists(core::ReliefRedoName(0)), !c.changes);
  }
}

TEST_F(ReliefFilterMenu, WithoutReliefDataOnlyWarns) {
  RunMenu("answer ok\n");
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_FALSE(std::filesystem::exists(core::ReliefUndoName(0)));
}

TEST_F(ReliefFilterMenu, StrengthsOfTheDialogs) {
  // The spike form's limits as the form hands the typed values over (f32).
  const struct {
    float value;
    bool taken;
  } spikes[] = {{0.01f, true}, {10.0f, true}, {0.1f, true}, {0.009f, false}, {10.01f, false}, {NAN, false}};
  for (const auto& c : spikes) EXPECT_EQ(relief::SpikeHeightAccepted(c.value), c.taken) << c.value;
  EXPECT_FLOAT_EQ(relief::CurvatureLimitValue(1, kStep), 0.6f);  // circle radius 0.36 mm
  EXPECT_FLOAT_EQ(relief::CurvatureLimitValue(25, kStep), 12.6f);
  EXPECT_FLOAT_EQ(relief::BallOffsetRadius(10, kStep), 0.6f);
}

TEST_F(ReliefFilterMenu, FailedBallOffsetSaysWhyAndKeepsTheRelief) {
  Write("RELAR0.TMR", Hills());
  Start("answer ok\nwait 100000\n");
  EXPECT_FALSE(relief::BallOffsetWorkFile(5, 0.6f));  // a refused neighbourhood: message 58
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(Read("RELAR0.TMR"), Hills());
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.BAK")));
  EXPECT_FALSE(std::filesystem::exists(Path(relief::kReliefStagingName)));
}

// 60 x 40 cells at 0.1 mm, 2 mm high: a groove 0.2 mm wide and 1 mm deep
// at columns 10-11, a trough 2.4 mm wide and 1 mm deep at columns 30-53.
int16_t Grooves(int, int k) { return int16_t((k >= 10 && k <= 11) || (k >= 30 && k <= 53) ? 100 : 200); }

TEST_F(ReliefFilterMenu, CorrectionFillsHollowsNarrowerThanTheCutter) {
  const THead head{40, 60, 100, 200, kStep, kStep, kZScale, 12.5f, -3.0f, 1.0f};
  for (const uint8_t kind : {relief::kCutterFlat, relief::kCutterBall}) {
    SCOPED_TRACE(int(kind));
    Write("RELAR0.TMR", Int16Relief(head, Grooves));
    ASSERT_TRUE(relief::ApplyReliefCorrectionFilter(2, kind, false, 0.5f));
    const relief::TReliefGrid before = [&] {
      Write("before.TMR", Int16Relief(head, Grooves));
      return Load("before.TMR");
    }();
    const relief::TReliefGrid g = Load("RELAR0.TMR");
    ASSERT_TRUE(g.HasCells());
    EXPECT_EQ(g.header.Rows, 40);
    EXPECT_EQ(g.header.Columns, 60);
    EXPECT_FLOAT_EQ(g.header.OriginX, 12.5f);
    EXPECT_FLOAT_EQ(g.header.OriginY, -3.0f);
    EXPECT_FLOAT_EQ(g.header.StepX, kStep);
    for (int r = 0; r < 40; ++r) {
      // The groove is filled to the surface (the ball sinks in by 0.01 mm),
      // except within the cutter's radius of the relief's edge, where it
      // opens into the border at the lowest level.
      if (r >= 5 && r < 35) {
        for (int k = 10; k <= 11; ++k) EXPECT_NEAR(Height(g, r, k), 3.0f, 0.011f) << r << "," << k;
      }
      // The trough's floor farther than the cutter's radius from its walls, and the surface, stay.
      for (int k : {0, 5, 20, 36, 42, 47, 59}) EXPECT_NEAR(Height(g, r, k), Height(before, r, k), 1e-4f) << r << "," << k;
      // Nothing is cut away.
      for (int k = 0; k < 60; ++k) EXPECT_GE(Height(g, r, k), Height(before, r, k) - 1e-4f) << r << "," << k;
    }
    EXPECT_EQ(Read("RELAR0.BAK"), Int16Relief(head, Grooves));
    for (const char* scratch : {"RELAR1.TMR", "RELAR1.BAK", relief::kReliefStagingName})
      EXPECT_FALSE(std::filesystem::exists(Path(scratch))) << scratch;
  }
}

TEST_F(ReliefFilterMenu, CorrectionOfAFloatRelief) {
  THead head{40, 60, 0, 0, kStep, kStep, 1.0f, 12.5f, -3.0f, 0.0f, 1.0f, 2.0f};
  Write("RELAR0.TMR", relief_test::FloatRelief(head, [](int r, int k) { return float(Grooves(r, k)) * 0.01f; }));
  ASSERT_TRUE(relief::ApplyReliefCorrectionFilter(3, relief::kCutterBall, false, 0.5f));
  const relief::TReliefGrid g = Load("RELAR0.TMR");  // int16 cells now
  ASSERT_TRUE(g.HasCells());
  EXPECT_EQ(g.header.Rows, 40);
  EXPECT_EQ(g.header.Columns, 60);
  EXPECT_FLOAT_EQ(g.header.OriginX, 12.5f);
  EXPECT_FLOAT_EQ(g.header.OriginY, -3.0f);
  for (int r = 5; r < 35; ++r) {
    EXPECT_NEAR(Height(g, r, 10), 2.0f, 0.011f) << r;  // the groove filled
    EXPECT_NEAR(Height(g, r, 42), 1.0f, 1e-3f) << r;   // the trough's floor kept
    EXPECT_NEAR(Height(g, r, 0), 2.0f, 1e-3f) << r;    // the surface kept
  }
}

TEST_F(ReliefFilterMenu, CorrectionFailureAtAnyStepLeavesTheRelief) {
  const THead head{40, 60, 100, 200, kStep, kStep, kZScale, 12.5f, -3.0f, 1.0f};
  using S = relief::TCorrectionStep;
  for (const S step : {S::Border, S::FirstOffset, S::Invert, S::SecondOffset, S::InvertBack, S::Crop, S::Install}) {
    SCOPED_TRACE(int(step));
    Write("RELAR0.TMR", Int16Relief(head, Grooves));
    Write("RELAR0.BAK", Hills());
    core::IoErrorCode = 0;
    relief::InjectCorrectionFault(step);
    EXPECT_FALSE(relief::ApplyReliefCorrectionFilter(2, relief::kCutterBall, false, 0.5f));
    EXPECT_GT(core::IoErrorCode, 0);
    EXPECT_EQ(Read("RELAR0.TMR"), Int16Relief(head, Grooves));
    EXPECT_EQ(Read("RELAR0.BAK"), Hills());
    for (const char* scratch : {"RELAR1.TMR", "RELAR1.BAK", relief::kReliefStagingName})
      EXPECT_FALSE(std::filesystem::exists(Path(scratch))) << scratch;
  }
  // A refused offset says so (message 58) and stops the chain the same way.
  Start("answer ok\nwait 100000\n");
  core::IoErrorCode = 0;
  EXPECT_FALSE(relief::ApplyReliefCorrectionFilter(5, relief::kCutterBall, false, 0.5f));
  EXPECT_EQ(core::IoErrorCode, 10);
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(Read("RELAR0.TMR"), Int16Relief(head, Grooves));
}

TEST_F(ReliefFilterMenu, CorrectionSettingsComeFromAndGoBackToTheirBlock) {
  Write("RELAR0.TMR", Int16Relief({40, 60, 100, 200, kStep, kStep, kZScale}, Grooves));
  // The form opens on the factory values (0.1 mm, flat end mill, full window); F1 accepts.
  RunMenu(ClickEntry(8) + "key F1\nwait 100\n");
  relief::TReliefFilterSettings s{};
  core::ReadParamBlock(relief::kReliefFilterBlock, &s, int(sizeof s));
  EXPECT_FLOAT_EQ(s.correctionRadius, 0.1f);
  EXPECT_EQ(s.correctionCode, 2);
  EXPECT_EQ(s.cutterKind, relief::kCutterFlat);
  EXPECT_TRUE(std::filesystem::exists(Path("RELAR0.BAK")));
  // A flat end mill of 0.1 mm spans three cells: it fills the groove of two and reaches the trough's floor.
  const relief::TReliefGrid g = Load("RELAR0.TMR");
  ASSERT_TRUE(g.HasCells());
  EXPECT_NEAR(Height(g, 20, 10), 2.0f, 1e-4f);
  EXPECT_NEAR(Height(g, 20, 40), 1.0f, 1e-4f);
}

}  // namespace
