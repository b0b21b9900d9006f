// Every operation that replaces the relief work file, cancelled or failing
// half-way: the work file and its backup stay byte for byte as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "core/checked_files.hpp"
#include "relief/new_relief.hpp"
#include "relief/picture_fixture.hpp"
#include "relief/relief_crop.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_limits.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/relief_scale_menu.hpp"

namespace {

using relief_test::Int16Relief;
using relief_test::THead;

// One operation under test: a label for failure messages, the call that replaces the work relief
// and reports success, and whether it checks for Esc while writing, which decides if the Esc test
// runs it.
struct TOperation {
  const char* what;
  std::function<bool()> run;
  bool escapable;  // asks for Esc while it writes
};

// A streaming filter of the work relief through the safe replacement.
std::function<bool()> Filter(const std::function<bool(const std::string&, const std::string&)>& f) {
  // The lambda holds its own copy of f, so the returned callable outlives the temporary lambda
  // passed in.
  return [f] { return relief::ReplaceWorkRelief(f); };
}

std::vector<TOperation> Operations() {
  // Output count for the spike and median filters; both write to it and no test reads it.
  static int32_t count = 0;
  return {
      {"smooth 5", [] { return relief::SmoothReliefWorkFile(5); }, true},
      {"smooth 7", [] { return relief::SmoothReliefWorkFile(7); }, true},
      {"doubling", [] { return relief::DoubleWorkReliefResolution(relief::ReliefWorkFileName()); }, true},
      {"double and smooth",
       Filter([](auto& s, auto& t) { return relief::DoubleAndSmoothRelief(s, t, 7); }), true},
      {"band", Filter([](auto& s, auto& t) { return relief::LimitReliefBand(s, t, 20, 150, 0); }), true},
      {"spikes", Filter([](auto& s, auto& t) { return relief::RemoveReliefSpikes(s, t, count, 0.1f); }), false},
      {"median", Filter([](auto& s, auto& t) { return relief::MedianFilterRelief(s, t, count); }), false},
      {"curvature", Filter([](auto& s, auto& t) { return relief::LimitReliefCurvature(s, t, 0.5f); }), false},
      {"mirror x", [] { return relief::MirrorReliefInPlace(relief::ReliefWorkFileName(), 1); }, false},
      {"mirror y", [] { return relief::MirrorReliefInPlace(relief::ReliefWorkFileName(), 2); }, false},
      {"mirror z", [] { return relief::MirrorReliefInPlace(relief::ReliefWorkFileName(), 3); }, false},
      {"mirror xz", [] { return relief::MirrorReliefInPlace(relief::ReliefWorkFileName(), 4); }, false},
      {"rotate +90", [] { return relief::RotateReliefWorkFile(1); }, false},
      {"rotate -90", [] { return relief::RotateReliefWorkFile(0); }, false},
      {"reduce", [] { return relief::ReduceReliefWorkFile(0.5f); }, false},
      {"levels", [] { return relief::SetReliefHeightLevels(16); }, false},
      {"crop", Filter([](auto& s, auto& t) { return relief::CropReliefToBox(s, t, {1, 1, 8, 9}, 1, 0); }), false},
      {"border", [] { return relief::AddBorderToWorkFile('N', 2, 0); }, false},
  };
}

class ReliefSafety : public relief_test::PictureFixture {
 protected:
  void SetUp() override {
    PictureFixture::SetUp();
    core::Hooks.RedrawCurrentView = [](const std::string&, uint8_t) {};
  }
  void TearDown() override {
    // Clears any injected fault even when a test stops early, so the fault cannot reach later
    // tests.
    core::InjectFileFault(core::FaultPoint::None, 0);
    PictureFixture::TearDown();
  }
  // A work relief with a hole and a spike, and an older relief as its backup.
  void WriteReliefs() {
    // 12 by 10 cells with a hole at row 4, column 6 and a spike of 900 at row 7, column 3, so the
    // filters meet both a missing cell and an outlier.
    Write("RELAR0.TMR", Int16Relief({.rows = 12, .columns = 10, .rawMin = 0, .rawMax = 900, .stepX = 0.5f},
                                    [](int r, int k) {
                                      if (r == 4 && k == 6) return int16_t(-32767);
                                      return int16_t(r == 7 && k == 3 ? 900 : 10 * r + 7 * k);
                                    }));
    // A small flat relief that differs from the work file, so any overwrite of the backup shows
    // up.
    Write("RELAR0.BAK", Int16Relief({.rows = 3, .columns = 4, .rawMin = 5, .rawMax = 5}, [](int, int) {
            return int16_t(5);
          }));
    // Snapshots that ExpectUnchanged compares byte for byte.
    work = Read("RELAR0.TMR"), backup = Read("RELAR0.BAK");
  }
  void ExpectUnchanged(const std::string& what) {
    EXPECT_EQ(Read("RELAR0.TMR"), work) << what;
    EXPECT_EQ(Read("RELAR0.BAK"), backup) << what;
    // After a cancel or a failure, neither the staging file nor SRELAR1.BAK may be left in the
    // folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name != relief::kReliefStagingName && name != "SRELAR1.BAK") << what << ": " << name << " left";
    }
  }
  std::vector<uint8_t> work, backup;
};

TEST_F(ReliefSafety, AConfirmedEscChangesNeitherTheWorkFileNorItsBackup) {
  for (const TOperation& op : Operations()) {
    if (!op.escapable) continue;
    WriteReliefs();
    // Esc is pressed at once, and the question that follows is answered yes.
    Begin("key Esc\nanswer yes\nwait 100000\n");
    EXPECT_FALSE(op.run()) << op.what;
    ExpectUnchanged(op.what);
    // A cancel leaves 1 in either the I/O error code or the file error state.
    EXPECT_EQ(core::IoErrorCode == 1 || core::FileErrorState == 1, true) << op.what;
  }
}

TEST_F(ReliefSafety, AFailedWriteChangesNeitherTheWorkFileNorItsBackup) {
  for (const TOperation& op : Operations()) {
    WriteReliefs();
    std::string answers;
    // Four ok answers dismiss the messages that the failure brings up.
    for (int i = 0; i < 4; ++i) answers += "answer ok\n";
    Begin(answers + "wait 100000\n");
    // From here on, every write fails with EIO.
    core::InjectFileFault(core::FaultPoint::Write, EIO);
    EXPECT_FALSE(op.run()) << op.what;
    // The fault is switched off before the checks and before the retry below.
    core::InjectFileFault(core::FaultPoint::None, 0);
    ExpectUnchanged(op.what);
    EXPECT_FALSE(messages.empty()) << op.what << ": the user is told";
    // The same operation without the fault replaces the work file and
    // keeps the old one as the backup.
    core::IoErrorCode = 0, core::FileErrorState = 0;
    EXPECT_TRUE(op.run()) << op.what;
    // The backup now holds the work file's bytes from before the successful run.
    EXPECT_EQ(Read("RELAR0.BAK"), work) << op.what;
  }
}

}  // namespace
