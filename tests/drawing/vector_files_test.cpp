// Whole path files: curves flattened with repeats merged and unknown kinds
// left out, pens mapped onto the layers, splines through their points, the
// Z shift, and the old file kept when a rewrite fails.
#include "drawing/vector_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "core/tool_record.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/drawing_fixture.hpp"

namespace {

using drawing_test::ReadPath;
using drawing_test::Records;
using drawing_test::TPathRecord;
using drawing_test::WritePath;

class VectorFiles : public drawing_test::DrawingFixture {
 protected:
  void SetToolDepth(int16_t tool, float depth) {
    auto table = std::make_unique<core::TToolTable>();
    core::ReadParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
    (*table)[size_t(tool)].EngravingDepth = depth;
    core::WriteParamBlock(core::kToolTableBlock, table->data(), int(sizeof(core::TToolTable)));
  }
};

TEST_F(VectorFiles, FlatteningMergesRepeatsDropsUnknownKindsAndMapsPens) {
  const Records spline = {{18, 3, 2, 0}, {18, 5, 2, 0}, {18, 7, 0, 0}, {18, 9, 1, 0}};
  Records in = {{11, 0, 0, 0}, {10, 1, 0, 0}, {10, 1.0005f, 0, 0}, {19, 4, 4, 1}, {128, 15.6f, 0, 0},
                {17, 2, 0, 0}};  // the spline starts towards (2, 0)
  in.insert(in.end(), spline.begin(), spline.end());
  in.push_back({17, 10, 1, 0});
  WritePath(Path("in.TMP"), in);
  for (uint8_t layers : {uint8_t(15), uint8_t(0)}) {
    drawing::LayerCount = layers;
    drawing::FlattenVectorFileCurves(Path("in.TMP"), Path("out.TMP"), 1, 0);
    const Records out = ReadPath(Path("out.TMP"));
    ASSERT_GE(out.size(), 4u) << +layers;
    EXPECT_EQ(out[0].kind, 11);
    EXPECT_EQ(out[1].kind, 10);
    EXPECT_EQ(+out[1].x, 1.0f);
    EXPECT_EQ(out[2].kind, 128) << "the repeat 0.0005 mm away is merged, kind 19 left out";
    EXPECT_EQ(+out[2].x, layers == 15 ? 1.0f : 0.0f) << +layers;
    // The spline runs through every kind-18 point, in order.
    size_t next = 0;
    for (size_t i = 3; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, 10);
      if (next < spline.size() && out[i].x == spline[next].x && out[i].y == spline[next].y) ++next;
    }
    EXPECT_EQ(next, spline.size()) << +layers;
    EXPECT_EQ(+out.back().x, 9.0f);
    EXPECT_EQ(+out.back().y, 1.0f);
    EXPECT_EQ(out.size(), 3u + 4u * size_t(core::CurveResolution)) << "one span per spline point";
  }
  EXPECT_EQ(drawing::PenLayer(std::nanf("")), 0);
}

TEST_F(VectorFiles, ZShiftPutsTheDepthUnderTheLines) {
  SetToolDepth(4, 0.5f);
  WritePath(Path("path.TMP"), {{11, 1, 1, 2}, {10, 5, 1, 0}, {12, 6, 1, -1}, {156, 0, 1.2f, 0}, {10, 7, 1, 0}});
  drawing::ShiftVectorFileZ(Path("path.TMP"), 4, -0.3f);
  const Records out = ReadPath(Path("path.TMP"));
  const Records want = {{11, 1, 1, 0},     {12, 1, 1, 0.8f},   {12, 5, 1, 0.8f}, {12, 6, 1, -0.7f},
                        {156, 0, 1.5f, 0}, {12, 7, 1, 1.5f}};
  ASSERT_EQ(out.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(out[i].kind, want[i].kind) << i;
    EXPECT_FLOAT_EQ(+out[i].x, +want[i].x) << i;
    EXPECT_FLOAT_EQ(+out[i].y, +want[i].y) << i;
    EXPECT_FLOAT_EQ(+out[i].z, +want[i].z) << i;
  }
}

TEST_F(VectorFiles, AFailedRewriteKeepsTheFileByteForByte) {
  Records big(12000, TPathRecord{10, 1, 2, 3});
  big[0] = TPathRecord{11, 0, 0, 0};
  WritePath(Path("path.TMP"), big);
  const std::string before = test_support::ReadFile(Path("path.TMP"));
  const core::FaultPoint faults[] = {core::FaultPoint::Open, core::FaultPoint::Write, core::FaultPoint::Read};
  for (core::FaultPoint f : faults) {
    Start("answer ok\nanswer ok\nanswer ok\nwait 100000\n");
    core::IoErrorCode = 0;
    core::InjectFileFault(f, EIO);
    drawing::ShiftVectorFileZ(Path("path.TMP"), 0, 1.0f);
    EXPECT_EQ(test_support::ReadFile(Path("path.TMP")), before) << int(f);
    core::InjectFileFault(f, EIO);
    drawing::FlattenVectorFileCurves(Path("in.TMP"), Path("path.TMP"), 1, 0);  // no such source
    core::InjectFileFault(core::FaultPoint::None, 0);
    EXPECT_EQ(test_support::ReadFile(Path("path.TMP")), before) << int(f);
    EXPECT_FALSE(std::filesystem::exists(Path("path.TMP.~tmp"))) << int(f);
  }
}

TEST_F(VectorFiles, ExtentsFromTheOwnBoxOrTheRecords) {
  WritePath(Path("box.TMP"), {{1, -5, -5, 0}, {5, 50, 50, 0}, {10, 1, 2, 5}, {12, 3, 4, -1.5f}, {12, 0, 0, -0.2f}});
  core::TBox3D b;
  drawing::VectorFileExtents(Path("box.TMP"), false, b);
  EXPECT_EQ(+b.min.x, -5.0f);
  EXPECT_EQ(+b.max.y, 50.0f);
  drawing::VectorFileExtents(Path("box.TMP"), true, b);  // the pair itself no longer counts
  EXPECT_EQ(+b.min.x, 0.0f);
  EXPECT_EQ(+b.max.x, 3.0f);
  EXPECT_EQ(+b.min.z, -1.5f);
  EXPECT_EQ(+b.max.z, 0.0f);
  drawing::VectorFileExtents(Path("missing.TMP"), true, b);
  EXPECT_EQ(+b.min.x, 0.0f);
  EXPECT_EQ(+b.max.kind, 0);
}

}  // namespace
