// UnDo and ReDo of the relief operations in the real program, run headless
// from the side menu: a picture imported, then operations on the relief,
// then UnDo and ReDo. Each run leaves the relief work file behind; runs that
// stop after fewer steps give the states to compare with.
#include <vector>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;

// At 1024 x 768, once the wizard that opens at the start is closed with the
// right button: the side menu's entries, the size dialog's OK after the
// import, and the entries of the menus each command opens at the mouse.
const std::string kImport = "wait 2500\nclick 500 400 right\nwait 500\nfile-dialog " + std::string(HOLVANE_TEST_FIXTURES) +
                            "/pictures/gif_grey.gif\nclick 900 110\nwait 3000\nclick 650 319\nwait 1500\n";
const std::string kMirrorX = "click 900 144\nwait 800\nclick 900 149\nwait 1500\n";
const std::string kMirrorY = "click 900 144\nwait 800\nclick 900 170\nwait 1500\n";
const std::string kDouble = "click 900 297\nwait 800\nclick 900 407\nwait 1500\n";
const std::string kBorder =
    "click 900 314\nwait 800\nclick 940 340\nwait 1000\ntext 3\nkey Enter\nwait 300\nkey Enter\nwait 300\n"
    "key Enter\nwait 1500\n";
const std::string kUndo = "click 900 399\nwait 1500\n";
const std::string kRedo = "click 900 416\nwait 1500\n";

std::string Repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

class ReliefUndoRun : public ProgramRun {
 protected:
  std::vector<uint8_t> ReliefAfter(const std::string& steps) {
    const RunResult r = Run(kImport + steps);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return test_support::ReadFileBytes((program_ / "RELAR0.TMR").string());
  }
};

TEST_F(ReliefUndoRun, UndoAndRedoWalkTheOperationsBackAndForth) {
  const std::string ops[3] = {kMirrorX, kDouble, kBorder};
  std::vector<std::vector<uint8_t>> state;
  std::string done;
  for (int k = 0; k <= 3; ++k) {
    state.push_back(ReliefAfter(done));
    ASSERT_GT(state.back().size(), 128u) << k;
    if (k > 0) {
      ASSERT_NE(state[size_t(k)], state[size_t(k - 1)]) << "operation " << k << " changed nothing";
    }
    if (k < 3) done += ops[k];
  }
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(ReliefAfter(done + Repeat(kUndo, j)), state[size_t(3 - j)]) << "UnDo " << j;
  for (int j = 1; j <= 3; ++j)
    EXPECT_EQ(ReliefAfter(done + Repeat(kUndo, 3) + Repeat(kRedo, j)), state[size_t(j)]) << "ReDo " << j;
}

TEST_F(ReliefUndoRun, SixOperationsKeepFiveUndoPoints) {
  const std::vector<uint8_t> mirroredOnce = ReliefAfter(kMirrorX);
  const std::string six = Repeat(kMirrorX + kMirrorY, 3);
  EXPECT_EQ(ReliefAfter(six + Repeat(kUndo, 5)), mirroredOnce);
  // The sixth UnDo finds no point left: the relief stays.
  EXPECT_EQ(ReliefAfter(six + Repeat(kUndo, 6)), mirroredOnce);
}

}  // namespace
