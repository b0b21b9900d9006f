// The contour fill judged by its pixels at a fixed view of 4 pixels per mm:
// a square fills exactly its inside, a ring keeps its hole, nearly closed
// contours are closed, scan lines through points move up, long contours
// pass through the scratch file whole, bands give the pixels of one fill,
// and scan lines crossing more segments than a fixed list held still fill.
#include "drawing/contour_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/ram_files.hpp"
#include "core/system_helpers.hpp"
#include "drawing/fill_view_fixture.hpp"
#include "drawing/layers.hpp"

namespace {

using core::TPathRecord;
using drawing_test::Records;
using drawing_test::Square;
using drawing_test::WritePath;

constexpr int16_t kColour = 4;
constexpr float kSpacing = 0.25f;  // one pixel at 4 pixels per mm

std::vector<std::string> gBoxes;

class ContourFill : public drawing_test::FillViewFixture {
 protected:
  void SetUp() override {
    FillViewFixture::SetUp();
    gBoxes.clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { gBoxes.push_back(text); };
    core::InitRamFile(ram);
  }
  void TearDown() override {
    core::FreeRamFile(ram);
    drawing::ResetContourFillState();
    FillViewFixture::TearDown();
  }

  // The layer-0 file, counted, with the fill switched on in the settings.
  void ActiveLayerHolds(const Records& records) {
    WritePath(drawing::LayerFileName(0), records);
    drawing::CountLayerRecords();
    drawing::ActiveLayer = 0;
    uint8_t block[152] = {};
    core::ReadParamBlock(0, block, sizeof block);
    block[100] |= 0x10;
    core::WriteParamBlock(0, block, sizeof block);
  }
  void ToRam(const Records& records) {
    int16_t written = 0;
    for (const TPathRecord& r : records) core::WriteRamFile(ram, &r, 1, written);
  }
  Records RamRecords() {
    Records out(size_t(ram.recordCount));
    core::SeekRamFile(ram, 0);
    for (size_t i = 0; i < out.size(); ++i) {
      int16_t read = 0;
      core::ReadRamFile(ram, &out[i], 1, read);
    }
    return out;
  }
  static uint32_t Fill() { return Rgb(drawing::CurrentLayerColor()); }

  core::TRamFile ram;
};

TEST_F(ContourFill, ASquareFillsExactlyItsInside) {
  ActiveLayerHolds(Square(20, 20, 30, 30));
  drawing::FillActiveLayerContours();
  // The square covers columns 80..120 and rows bottom-120 .. bottom-80, its
  // outline included; nothing of the fill lies outside.
  const int bottom = core::ViewWindow.bottom;
  int filled = 0, wrong = 0;
  for (int y = core::ViewWindow.top; y <= bottom; ++y)
    for (int x = core::ViewWindow.left; x <= core::ViewWindow.right; ++x) {
      const bool in = x >= 80 && x <= 120 && y >= bottom - 120 && y <= bottom - 80;
      const bool isFill = Px(x, y) == Fill();
      filled += isFill ? 1 : 0;
      if (in != isFill && wrong++ < 5) ADD_FAILURE() << "pixel " << x << ", " << y << (in ? " empty" : " filled");
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(filled, 41 * 41);
}

TEST_F(ContourFill, ARingKeepsItsHole) {
  Records ring = Square(10, 10, 40, 40);
  const Records hole = Square(20, 20, 30, 30);
  ring.insert(ring.end(), hole.begin(), hole.end());
  ActiveLayerHolds(ring);
  drawing::FillActiveLayerContours();
  EXPECT_EQ(PxAt(15, 25), Fill());
  EXPECT_EQ(PxAt(35, 25), Fill());
  EXPECT_EQ(PxAt(25, 15), Fill());
  EXPECT_EQ(PxAt(25, 25), kWhite);
  EXPECT_EQ(PxAt(22, 28), kWhite);
}

TEST_F(ContourFill, TheFillIsOnlyForPlainDrawingsWithTheOptionOn) {
  struct Case {
    const char* name;
    Records extra;
    bool optionOn;
    bool filled;
  };
  const Case cases[] = {
      {"plain", {}, true, true},
      {"option off", {}, false, false},
      {"a 3D point", {{12, 50, 50, -1}}, true, false},
      {"a tool record", {{156, 100, 1, 2}}, true, false},
  };
  for (const Case& c : cases) {
    ClearView();
    Records records = Square(20, 20, 30, 30);
    records.insert(records.end(), c.extra.begin(), c.extra.end());
    ActiveLayerHolds(records);
    if (!c.optionOn) {
      uint8_t block[152] = {};
      core::ReadParamBlock(0, block, sizeof block);
      block[100] &= uint8_t(~0x10);
      core::WriteParamBlock(0, block, sizeof block);
    }
    drawing::FillActiveLayerContours();
    EXPECT_EQ(PxAt(25, 25) == Fill(), +c.filled) << c.name;
  }
}

TEST_F(ContourFill, AnEndWithinATenthOfAMicronClosesTheContour) {
  struct Case {
    float gap;
    size_t stored;  // records in the RAM file
  };
  for (const Case c : {Case{0.0005f, 6}, Case{0.002f, 0}}) {
    ClearView();
    core::InitRamFile(ram);
    Records contour = Square(20, 20, 30, 30);
    contour.back().x += c.gap;
    WritePath(Path("open.tmp"), contour);
    uint8_t error = 0;
    drawing::CollectClosedContours(error, Path("open.tmp"), ram, kColour);
    EXPECT_EQ(error, 0) << c.gap;
    const Records stored = RamRecords();
    ASSERT_EQ(stored.size(), +c.stored) << c.gap;
    if (c.stored > 0) {
      const TPathRecord closing{10, 20, 20, 0};
      EXPECT_TRUE(drawing_test::SameRecord(stored.back(), closing)) << c.gap;
    }
    EXPECT_EQ(PxAt(25, 30), Rgb(kColour)) << "every contour is drawn: " << c.gap;
    if (c.stored > 0) drawing::FillContoursInBands(error, ram, kColour, kSpacing);
    EXPECT_EQ(PxAt(25, 25) == Rgb(kColour), c.stored > 0) << c.gap;
  }
}

TEST_F(ContourFill, AScanLineThroughAPointMovesUpUntilItsSixthTry) {
  constexpr float kNudge = kSpacing / 20.0f;
  // Points at the heights of the first tries, then a tall peak the line
  // crosses once it has passed them.
  const auto zigzag = [](int points) {
    Records r;
    float v = 20.0f;
    for (int k = 0; k < points; ++k, v += kNudge) r.push_back({uint8_t(k == 0 ? 11 : 10), float(k), v, 0});
    r.push_back({10, float(points), 40, 0});
    r.push_back({10, float(points), 0, 0});
    r.push_back({10, 0, 0, 0});
    r.push_back({10, 0, 20, 0});
    return r;
  };
  struct Case {
    const char* name;
    Records records;
    bool drawn;
    int moves;  // nudges the line took
    size_t crossings;
  };
  const Case cases[] = {
      {"square corner", Square(10, 20, 30, 30), true, 1, 2},
      {"five failures", zigzag(5), true, 5, 2},
      {"six failures", zigzag(6), false, 6, 0},
  };
  for (const Case& c : cases) {
    float y = 20.0f, expected = 20.0f;
    for (int k = 0; k < c.moves; ++k) expected += kNudge;
    std::vector<float> xs;
    EXPECT_EQ(drawing::FindScanLineCrossings(c.records, y, kNudge, xs), +c.drawn) << c.name;
    EXPECT_EQ(y, expected) << c.name;
    EXPECT_EQ(xs.size(), +c.crossings) << c.name;
  }
  // Through the whole fill: the failing line leaves its row empty, the
  // lines above and below it fill.
  const Records square = Square(10, 20, 30, 30);
  std::vector<float> xs;
  float y = 30.0f - kNudge;
  ASSERT_TRUE(drawing::FindScanLineCrossings(square, y, kNudge, xs));
  EXPECT_EQ(xs, (std::vector<float>{10.0f, 30.0f}));
}

TEST_F(ContourFill, ALongContourPassesThroughTheScratchFileWhole) {
  // A closed polygon round a circle; a write fault shows whether its
  // records went through the scratch file.
  const auto circle = [](int points) {
    Records r;
    for (int i = 0; i < points - 1; ++i) {
      const double a = 2.0 * M_PI * i / (points - 1);
      r.push_back({uint8_t(i == 0 ? 11 : 10), float(50 + 30 * std::cos(a)), float(50 + 30 * std::sin(a)), 0});
    }
    r.push_back({10, r[0].x, r[0].y, 0});
    return r;
  };
  struct Case {
    int points;
    bool writeFault;
    uint8_t error;
  };
  for (const Case c : {Case{999, false, 0}, Case{999, true, 0}, Case{1500, false, 0}, Case{1500, true, 1}}) {
    Start("answer ok\nanswer ok\nanswer ok\nwait 100000\n");
    FixView(0, 0);
    core::ResetCheckedFilesState();
    core::InitRamFile(ram);
    gBoxes.clear();
    const Records contour = circle(c.points);
    WritePath(Path("long.tmp"), contour);
    if (c.writeFault) core::InjectFileFault(core::FaultPoint::Write, 28);
    uint8_t error = 0;
    drawing::CollectClosedContours(error, Path("long.tmp"), ram, kColour);
    EXPECT_EQ(error, +c.error) << c.points << " " << c.writeFault;
    const bool textEight = !gBoxes.empty() && gBoxes.back() == core::ErrorTextOf(8);
    EXPECT_EQ(textEight, c.error != 0) << c.points << " " << c.writeFault;
    if (c.error != 0) continue;
    const Records stored = RamRecords();
    ASSERT_EQ(stored.size(), contour.size()) << c.points;
    EXPECT_EQ(std::memcmp(stored.data(), contour.data(), contour.size() * sizeof(TPathRecord)), 0) << c.points;
  }
}

TEST_F(ContourFill, BandsGiveThePixelsOfOneFill) {
  // 600 squares of 5 records: 3000 records are filled band by band; the
  // two halves of 1500 records each are filled whole. Same rows, same pixels.
  Records left, right;
  for (int col = 0; col < 30; ++col)
    for (int row = 0; row < 20; ++row) {
      const float x = 3.0f * float(col) + 1.0f, y = 3.0f * float(row) + 1.25f;
      const Records s = Square(x, y, x + 2.0f, y + 1.5f);
      (col < 15 ? left : right).insert((col < 15 ? left : right).end(), s.begin(), s.end());
    }
  Records all = left;
  all.insert(all.end(), right.begin(), right.end());
  ASSERT_EQ(all.size(), 3000u);
  uint8_t error = 0;
  ToRam(all);
  drawing::FillContoursInBands(error, ram, kColour, kSpacing);
  EXPECT_EQ(error, 0);
  const std::vector<uint32_t> banded = ViewPixels();

  ClearView();
  for (const Records* half : {&left, &right}) {
    core::InitRamFile(ram);
    ToRam(*half);
    drawing::FillContoursInBands(error, ram, kColour, kSpacing);
  }
  EXPECT_EQ(error, 0);
  EXPECT_GT(CountInView(Rgb(kColour)), 600 * 8 * 5);
  EXPECT_TRUE(ViewPixels() == banded);
}

TEST_F(ContourFill, RecordsAllOnOneHeightStillMoveTheBandsOn) {
  // 3000 records on y = 50 (segments without area): the band would have no
  // height; the fill ends, draws nothing and reports nothing.
  Records flat;
  for (int i = 0; i < 1000; ++i) {
    const float x = 0.1f * float(i);
    flat.push_back({11, x, 50, 0});
    flat.push_back({10, x + 0.05f, 50, 0});
    flat.push_back({10, x, 50, 0});
  }
  ToRam(flat);
  uint8_t error = 0;
  drawing::FillContoursInBands(error, ram, kColour, kSpacing);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(drawing::ContourFillErrorCode, drawing::kFillDone);
  EXPECT_EQ(CountInView(Rgb(kColour)), 0);
}

TEST_F(ContourFill, AScanLineCrossingTwelveThousandSegmentsFills) {
  // A comb of 6000 teeth 1 mm wide with 1 mm gaps, on a 1 mm base: each
  // scan line through the teeth crosses 12,000 segments.
  constexpr int kTeeth = 6000;
  const float width = 2.0f * kTeeth - 1.0f;
  Records comb = {{11, 0, 0, 0}, {10, width, 0, 0}};
  for (int i = kTeeth - 1; i >= 0; --i) {
    comb.push_back({10, 2.0f * float(i) + 1.0f, 11, 0});
    comb.push_back({10, 2.0f * float(i), 11, 0});
    if (i > 0) comb.push_back({10, 2.0f * float(i), 1, 0}), comb.push_back({10, 2.0f * float(i) - 1.0f, 1, 0});
  }
  comb.push_back({10, 0, 0, 0});
  for (float x0 : {0.0f, width - 100.0f}) {
    FixView(x0, 0.0f);
    EXPECT_TRUE(drawing::DrawScanLineFill(comb, kColour, kSpacing));
    for (float x = x0 + 0.5f; x < x0 + 99.0f; x += 2.0f) {
      const float tooth = std::floor(x / 2.0f) * 2.0f + 0.5f;
      EXPECT_EQ(PxAt(tooth, 6), Rgb(kColour)) << tooth;
      EXPECT_EQ(PxAt(tooth + 1.0f, 6), kWhite) << tooth + 1.0f;
      EXPECT_EQ(PxAt(tooth + 1.0f, 0.5f), Rgb(kColour)) << tooth + 1.0f;
      if (HasFailure()) return;
    }
  }
}

TEST_F(ContourFill, FillRectByLinesCoversTheRectangleWithItsCorners) {
  core::SetDrawColor(kColour);
  drawing::FillRectByLines(100, 100, 104, 102);
  drawing::FillRectByLines(200, 100, 204, 99);  // y2 < y1: nothing
  EXPECT_EQ(CountInView(Rgb(kColour)), 15);
  EXPECT_EQ(Px(100, 100), Rgb(kColour));
  EXPECT_EQ(Px(104, 102), Rgb(kColour));
  EXPECT_EQ(Px(105, 101), kWhite);
}

}  // namespace
