// UnDo and ReDo of the relief operations in the real program, run headless
// from the side menu: a picture imported, then operations on the relief
// (mirror, filters, scale, border, another picture),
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
std::string ImportOf(const std::string& picture) {
  return "file-dialog " + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/" + picture +
         "\nclick 900 110\nwait 3000\nclick 650 319\nwait 1500\n";
}
const std::string kImport = "wait 2500\nclick 500 400 right\nwait 500\n" + ImportOf("gif_grey.gif");
const std::string kMirrorX = "click 900 144\nwait 800\nclick 900 149\nwait 1500\n";
const std::string kMirrorY = "click 900 144\nwait 800\nclick 900 170\nwait 1500\n";
const std::string kDouble = "click 900 297\nwait 800\nclick 900 407\nwait 1500\n";
const std::string kBorder =
    "click 900 314\nwait 800\nclick 940 340\nwait 1000\ntext 3\nkey Enter\nwait 300\nkey Enter\nwait 300\n"
    "key Enter\nwait 1500\n";
// The filter menu's entries: smoothing, strong smoothing; and the four
// filters that ask first, each left with Esc.
const std::string kFilterMenu = "click 900 127\nwait 800\n";
const std::string kSmooth = kFilterMenu + "click 930 174\nwait 1500\n";
const std::string kSmoothStrong = kFilterMenu + "click 930 195\nwait 1500\n";
const std::string kEscapedDialogs[] = {kFilterMenu + "click 930 132\nwait 800\nkey Esc\nwait 800\n",
                                       kFilterMenu + "click 930 237\nwait 800\nkey Esc\nwait 800\n",
                                       kFilterMenu + "click 930 258\nwait 800\nkey Esc\nwait 800\n",
                                       kFilterMenu + "click 930 279\nwait 800\nkey Esc\nwait 800\n"};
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

// Five operations that do not undo one another: five UnDo walk back
// through every state and five ReDo forward again, byte for byte.
TEST_F(ReliefUndoRun, UndoAndRedoWalkTheOperationsBackAndForth) {
  constexpr int kOps = 5;
  const std::string ops[kOps] = {kMirrorX, kSmooth, kDouble, kBorder, kSmoothStrong};
  std::vector<std::vector<uint8_t>> state;
  std::string done;
  for (int k = 0; k <= kOps; ++k) {
    state.push_back(ReliefAfter(done));
    ASSERT_GT(state.back().size(), 128u) << k;
    for (int i = 0; i < k; ++i)
      ASSERT_NE(state[size_t(k)], state[size_t(i)]) << "operation " << k << " came back to state " << i;
    if (k < kOps) done += ops[k];
  }
  for (int j = 1; j <= kOps; ++j)
    EXPECT_EQ(ReliefAfter(done + Repeat(kUndo, j)), state[size_t(kOps - j)]) << "UnDo " << j;
  for (int j = 1; j <= kOps; ++j)
    EXPECT_EQ(ReliefAfter(done + Repeat(kUndo, kOps) + Repeat(kRedo, j)), state[size_t(j)]) << "ReDo " << j;
}

// Esc in a filter's dialog changes nothing, so it takes no UnDo point: the
// ReDo copy of the smoothing undone before is still there.
TEST_F(ReliefUndoRun, EscInAFilterDialogKeepsTheRedoCopy) {
  const std::vector<uint8_t> imported = ReliefAfter(""), smoothed = ReliefAfter(kSmooth);
  ASSERT_NE(smoothed, imported);
  for (size_t d = 0; d < std::size(kEscapedDialogs); ++d) {
    EXPECT_EQ(ReliefAfter(kSmooth + kUndo + kEscapedDialogs[d]), imported) << "dialog " << d;
    EXPECT_EQ(ReliefAfter(kSmooth + kUndo + kEscapedDialogs[d] + kRedo), smoothed) << "dialog " << d;
  }
}

// A picture imported over a relief: UnDo brings the relief back, ReDo the picture.
TEST_F(ReliefUndoRun, AnImportCanBeUndone) {
  const std::vector<uint8_t> first = ReliefAfter(""), second = ReliefAfter(ImportOf("bmp8.bmp"));
  ASSERT_NE(first, second);
  EXPECT_EQ(ReliefAfter(ImportOf("bmp8.bmp") + kUndo), first);
  EXPECT_EQ(ReliefAfter(ImportOf("bmp8.bmp") + kUndo + kRedo), second);
}

TEST_F(ReliefUndoRun, SixOperationsKeepFiveUndoPoints) {
  const std::vector<uint8_t> mirroredOnce = ReliefAfter(kMirrorX);
  const std::string six = Repeat(kMirrorX + kMirrorY, 3);
  EXPECT_EQ(ReliefAfter(six + Repeat(kUndo, 5)), mirroredOnce);
  // The sixth UnDo finds no point left: the relief stays.
  EXPECT_EQ(ReliefAfter(six + Repeat(kUndo, 6)), mirroredOnce);
}

}  // namespace
