// Layer files: their names, the gathering of the tool-path layers into
// objects, the repair of damaged files, whole files in memory, and the
// relief safety copy.
#include "drawing/layers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>

#include "core/checked_files.hpp"
#include "drawing/drawing_fixture.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/vector_arrays.hpp"

namespace {

using drawing_test::ReadPath;
using drawing_test::Records;
using drawing_test::TPathRecord;
using drawing_test::WritePath;

class Layers : public drawing_test::DrawingFixture {};

TEST_F(Layers, NamesOfTheThreeFamilies) {
  drawing::LayerCount = 15;
  const std::pair<std::string, std::string> cases[] = {
      {drawing::LayerFileName(-3), "Layer0.TMP"},
      {drawing::LayerFileName(16), "Layer0.TMP"},
      {drawing::LayerFileName(17), "Layer1.TMP"},
      {drawing::LayerFileName(15), "Layer15.TMP"},
      {drawing::ToolPathLayerFileName(20), "WLayer20.TMP"},
      {drawing::LayerToolFileName(3), "PLayer3.TMP"},
  };
  for (const auto& [got, name] : cases) EXPECT_EQ(got, folder + name);
}

// A tool-path layer: the 12-record tool block, then lines at x = layer.
Records ToolPathLayer(int layer, int lines, bool ownEnd) {
  Records r = {{1, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  for (uint8_t k = 150; k <= 157; ++k) r.push_back({k, 1, 2, 3});
  if (lines > 0) r.push_back({11, float(layer), 0, 0});
  for (int i = 1; i <= lines; ++i) r.push_back({10, float(layer), float(i), -0.5f});
  if (ownEnd) r.push_back({9, 0, 0, 0});
  return r;
}

TEST_F(Layers, ToolPathLayersBecomeObjectsInWalkOrder) {
  const int layers[] = {0, 3, 9, 10, 11, 12, 15};
  for (int n : layers) WritePath(drawing::ToolPathLayerFileName(int16_t(n)), ToolPathLayer(n, 2 + n % 3, n == 9));
  WritePath(drawing::ToolPathLayerFileName(14), ToolPathLayer(14, 0, false));  // the tool block alone
  WritePath(Path("VekAR1.TMP"), Records(3, TPathRecord{10, 7, 7, 7}));        // rewritten
  drawing::CollectToolPathLayers(Path("VekAR1.TMP"), drawing::kCollectToolPaths | drawing::kCollectLayer10Last);

  const Records out = ReadPath(Path("VekAR1.TMP"));
  const int order[] = {15, 12, 11, 9, 3, 0, 10};
  size_t at = 0;
  for (int n : order) {
    const int lines = 2 + n % 3;
    const int32_t objectRecords = 12 + 1 + lines + 1;  // head, move, lines, one end record
    ASSERT_LT(at + size_t(objectRecords) - 1, out.size()) << n;
    int32_t count = 0;
    std::memcpy(&count, &out[at].z, sizeof count);
    EXPECT_EQ(count, objectRecords) << n;
    EXPECT_EQ(out[at].kind, 1);
    EXPECT_EQ(+out[at].x, float(n));        // minimum x of the lines
    EXPECT_EQ(+out[at].y, 0.0f);            // minimum y
    EXPECT_EQ(+out[at + 1].x, float(n));    // maximum x
    EXPECT_EQ(+out[at + 1].y, float(lines));
    EXPECT_EQ(+out[at + 1].z, float(n));    // minimum x again
    EXPECT_EQ(+out[at + 3].y, 0.0f);
    EXPECT_EQ(+out[at + 12].x, float(n));   // the layer's own records follow
    const TPathRecord& end = out[at + size_t(objectRecords) - 1];
    EXPECT_TRUE(drawing_test::SameRecord(end, TPathRecord{9, 0, 0, 0})) << n;
    at += size_t(objectRecords);
  }
  EXPECT_EQ(at, out.size());
  EXPECT_FALSE(std::filesystem::exists(Path("VekAR1.TMP.~tmp")));
}

// A failed read or write of the gathering (each fault point, rewriting and
// appending alike) reports false and leaves the target byte for byte; a
// later layer failing keeps the earlier ones out too.
TEST_F(Layers, AFailedGatherLeavesTheTargetAsItWas) {
  for (int n : {3, 9}) WritePath(drawing::ToolPathLayerFileName(int16_t(n)), ToolPathLayer(n, 4, false));
  const Records old(5, TPathRecord{10, 7, 7, 7});
  struct Case {
    core::FaultPoint fault;
    uint16_t flags;
  };
  const Case cases[] = {
      {core::FaultPoint::Write, drawing::kCollectToolPaths},
      {core::FaultPoint::Read, drawing::kCollectToolPaths},
      {core::FaultPoint::Rename, drawing::kCollectToolPaths},
      {core::FaultPoint::Write, drawing::kCollectToolPaths | drawing::kCollectAppend},
      {core::FaultPoint::Read, drawing::kCollectToolPaths | drawing::kCollectAppend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fault " + std::to_string(int(c.fault)) + ", flags " + std::to_string(c.flags));
    WritePath(Path("VekAR1.TMP"), old);
    const std::string before = test_support::ReadFile(Path("VekAR1.TMP"));
    core::InjectFileFault(c.fault, ENOSPC);
    EXPECT_FALSE(drawing::CollectToolPathLayers(Path("VekAR1.TMP"), c.flags));
    core::InjectFileFault(core::FaultPoint::None, 0);
    EXPECT_EQ(test_support::ReadFile(Path("VekAR1.TMP")), before);
    EXPECT_FALSE(std::filesystem::exists(Path("VekAR1.TMP.~tmp")));
  }
  EXPECT_TRUE(drawing::CollectToolPathLayers(Path("VekAR1.TMP"), drawing::kCollectToolPaths));
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), size_t(2 * (12 + 1 + 4 + 1)));
}

TEST_F(Layers, RepairTableWithNaNInfinityAndAngles) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float twoPi = 2 * std::numbers::pi_v<float>;
  float negativeInt;
  const int32_t minusFive = -5;
  std::memcpy(&negativeInt, &minusFive, sizeof negativeInt);
  struct Case {
    TPathRecord in, out;
    int repaired;
  };
  const Case cases[] = {
      {{10, 1, 2, 3}, {10, 1, 2, 3}, 0},
      {{10, nan, -inf, 100001}, {10, 0, 0, 0}, 3},
      {{12, 3e38f, -99999, 1e5f}, {12, 0, -99999, 1e5f}, 1},
      {{13, 5, 7, -20}, {13, 5, float(std::fmod(7.0, 2 * std::numbers::pi)), float(std::fmod(-20.0, 2 * std::numbers::pi))}, 2},
      {{13, 5, nan, twoPi}, {13, 5, 0, twoPi}, 1},
      {{1, 2, 3, negativeInt}, {1, 2, 3, 0}, 1},
      {{6, inf, 1, 1}, {6, 1, 1, 1}, 1},
      {{128, 51, nan, 1}, {128, 0, nan, 1}, 1},
      {{128, nan, 5, 5}, {128, 0, 5, 5}, 1},
      {{132, 400, 1, 1}, {132, 40, 1, 1}, 1},
      {{133, 4, 101, 1}, {133, 0, 0, 1}, 2},
      {{157, 200000, 1e7f, 12000}, {157, 0, 0, 0}, 3},
      {{151, 1, 1, inf}, {151, 1, 1, inf}, 0},
      {{99, nan, nan, nan}, {99, nan, nan, nan}, 0},
  };
  // 5000 records exactly: the last one is bad, and a second (empty) block ends the pass.
  Records file(5000, TPathRecord{10, 1, 1, 1});
  int expected = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    file[i] = cases[i].in;
    expected += cases[i].repaired;
  }
  file[4999] = TPathRecord{11, -inf, 0, 0};
  ++expected;
  WritePath(Path("Layer0.TMP"), file);
  int32_t count = 0;
  drawing::RepairVectorFile(Path("Layer0.TMP"), count);
  EXPECT_EQ(count, expected);
  const Records out = ReadPath(Path("Layer0.TMP"));
  ASSERT_EQ(out.size(), 5000u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TPathRecord& want = cases[i].out;
    EXPECT_EQ(out[i].kind, want.kind) << i;
    const float got[3] = {out[i].x, out[i].y, out[i].z}, exp[3] = {want.x, want.y, want.z};
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(exp[k])) EXPECT_TRUE(std::isnan(got[k])) << i << " field " << k;
      else EXPECT_FLOAT_EQ(got[k], exp[k]) << i << " field " << k;
    }
  }
  EXPECT_EQ(+out[4999].x, 0.0f);
  // A sound file is left as it is.
  drawing::RepairVectorFile(Path("Layer0.TMP"), count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("Layer0.TMP.~tmp")));
}

// A repair whose file cannot be read, or whose repaired copy cannot be
// written or put in place, says it failed: "0 repaired" would call the
// file sound. The file keeps its bytes and no temporary file stays.
TEST_F(Layers, ARepairThatCannotBeWrittenIsReportedAsFailed) {
  Records file(6000, TPathRecord{10, 1, 1, 1});
  file[5] = TPathRecord{10, 1e30f, 0, 0};  // one value to repair
  const struct {
    core::FaultPoint fault;
    int error;
  } cases[] = {{core::FaultPoint::Open, EACCES}, {core::FaultPoint::Read, EIO},
               {core::FaultPoint::Write, ENOSPC}, {core::FaultPoint::Rename, EIO}};
  Start("answer ok\n");  // the failed open is told at once; the others wait for the caller's ShowPathError
  for (const auto& c : cases) {
    WritePath(Path("Layer0.TMP"), file);
    const std::string before = test_support::ReadFile(Path("Layer0.TMP"));
    core::IoErrorCode = 0;
    core::InjectFileFault(c.fault, c.error);
    int32_t count = 0;
    drawing::RepairVectorFile(Path("Layer0.TMP"), count);
    core::InjectFileFault(core::FaultPoint::None, 0);
    const int point = int(c.fault);
    EXPECT_EQ(count, drawing::kRepairFailed) << point;
    EXPECT_NE(core::IoErrorCode, 0) << point;
    EXPECT_EQ(test_support::ReadFile(Path("Layer0.TMP")), before) << point;
    EXPECT_FALSE(std::filesystem::exists(Path("Layer0.TMP.~tmp"))) << point;
  }
  // The walk over the layers stops at the failure and says so.
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  int32_t total = 0;
  drawing::RepairLayerFiles(total);
  core::InjectFileFault(core::FaultPoint::None, 0);
  EXPECT_EQ(total, drawing::kRepairFailed);
}

TEST_F(Layers, WholeFilesInMemoryRefuseShortReadsAndKeepTheOldFile) {
  const Records original = {{11, 0, 0, 0}, {10, 5, 5, 0}, {10, 9, 1, 0}};
  WritePath(Path("VekAR2.TMP"), original);
  drawing::TVectorArray arr;
  ASSERT_TRUE(drawing::LoadVectorArray(Path("VekAR2.TMP"), arr));
  EXPECT_EQ(arr.count, 3);

  core::InjectFileFault(core::FaultPoint::Read, EIO);
  EXPECT_FALSE(drawing::LoadVectorArray(Path("VekAR2.TMP"), arr));
  EXPECT_EQ(arr.count, 0);
  EXPECT_TRUE(arr.items.empty());
  EXPECT_NE(core::IoErrorCode, 0);

  arr.count = 2;
  drawing::AllocVectorArray(arr);
  arr.items[0] = {11, 1, 1, 0};
  arr.items[1] = {10, 2, 2, 0};
  int32_t written = -1;
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(drawing::SaveVectorArray(Path("VekAR2.TMP"), arr, written));
  EXPECT_EQ(test_support::ReadFile(Path("VekAR2.TMP")).size(), 3 * sizeof(TPathRecord));
  EXPECT_TRUE(drawing_test::SameRecord(ReadPath(Path("VekAR2.TMP"))[2], original[2]));

  core::IoErrorCode = 0;
  EXPECT_TRUE(drawing::SaveVectorArray(Path("VekAR2.TMP"), arr, written));
  EXPECT_EQ(written, 2);
  EXPECT_EQ(ReadPath(Path("VekAR2.TMP")).size(), 2u);
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().string().find("~tmp"), std::string::npos) << e.path();
}

TEST_F(Layers, OnlyTheReliefSafetyCopyIsErased) {
  for (const char* name : {"ROSICH.TMR", "PROBE.TMR", "RELAR0.TMR", "MYROBOT.TMR"}) WritePath(Path(name), {});
  drawing::DeleteReliefSafetyFiles();
  EXPECT_FALSE(std::filesystem::exists(Path("ROSICH.TMR")));
  for (const char* name : {"PROBE.TMR", "RELAR0.TMR", "MYROBOT.TMR"})
    EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
}

}  // namespace
