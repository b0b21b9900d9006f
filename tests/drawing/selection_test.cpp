// The selection, the clipboard and the nearest element: what each move
// leaves in the files, a failed merge that loses nothing, and the tie and
// segment rules of the search.
#include "drawing/selection.hpp"

#include <gtest/gtest.h>

#include "drawing/drawing_fixture.hpp"

namespace {

using drawing_test::ReadPath;
using drawing_test::Records;
using drawing_test::TPathRecord;
using drawing_test::WritePath;

class Selection : public drawing_test::DrawingFixture {
 protected:
  const Records selected_ = {{11, 1, 1, 0}, {10, 2, 2, 0}};
  const Records clip_ = {{11, 5, 5, 0}, {10, 6, 5, 0}, {10, 6, 6, 0}};
  void Select() {
    WritePath(Path("VekAR1.TMP"), selected_);
    drawing::HasSelection = 1;
  }
};

TEST_F(Selection, CutCopyAndPasteBetweenSelectionAndClipboard) {
  // Cut without a selection empties the selection file and keeps the clipboard.
  WritePath(Path("VekAR1.TMP"), selected_);
  WritePath(Path("VekArZwC.TMP"), clip_);
  drawing::CutSelectionToClipboard();
  EXPECT_TRUE(ReadPath(Path("VekAR1.TMP")).empty());
  EXPECT_EQ(ReadPath(Path("VekArZwC.TMP")).size(), clip_.size());

  // Paste twice appends the clipboard twice.
  drawing::PasteClipboard();
  drawing::PasteClipboard();
  EXPECT_EQ(drawing::HasSelection, 1);
  const Records twice = ReadPath(Path("VekAR1.TMP"));
  ASSERT_EQ(twice.size(), 2 * clip_.size());
  EXPECT_TRUE(drawing_test::SameRecord(twice[3], clip_[0]));

  // Cut with a selection: the clipboard holds it, the selection is gone.
  drawing::CutSelectionToClipboard();
  EXPECT_EQ(drawing::HasSelection, 0);
  EXPECT_EQ(ReadPath(Path("VekArZwC.TMP")).size(), 2 * clip_.size());
  EXPECT_TRUE(ReadPath(Path("VekAR1.TMP")).empty());

  // Copy leaves the selection; select-all moves the whole layer.
  Select();
  drawing::CopySelectionToClipboard();
  EXPECT_EQ(ReadPath(Path("VekArZwC.TMP")).size(), selected_.size());
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), selected_.size());
  WritePath(drawing::CurrentLayerFileName(), clip_);
  drawing::SelectAllOfLayer();
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), selected_.size() + clip_.size());
  EXPECT_TRUE(ReadPath(drawing::CurrentLayerFileName()).empty());
}

TEST_F(Selection, AFailedMergeKeepsTheSelectionAndTheLayer) {
  const Records layer = {{11, 0, 0, 0}, {10, 9, 9, 0}};
  WritePath(drawing::CurrentLayerFileName(), layer);
  const std::string before = test_support::ReadFile(drawing::CurrentLayerFileName());
  Select();
  Start("answer ok\nanswer ok\nwait 100000\n");
  core::InjectFileFault(core::FaultPoint::Write, ENOSPC);
  drawing::MergeSelectionIntoLayer();
  EXPECT_EQ(drawing::HasSelection, 1);
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), selected_.size());
  EXPECT_EQ(test_support::ReadFile(drawing::CurrentLayerFileName()), before);

  core::IoErrorCode = 0;
  drawing::MergeSelectionIntoLayer();
  EXPECT_EQ(drawing::HasSelection, 0);
  EXPECT_TRUE(ReadPath(Path("VekAR1.TMP")).empty());
  EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), layer.size() + selected_.size());
  EXPECT_EQ(drawing::LayerRecordCounts[drawing::ActiveLayer], int32_t(layer.size() + selected_.size()));
}

TEST_F(Selection, NearestPointAndNearestSegment) {
  // A move and a line end at the same place, the move first.
  WritePath(Path("near.TMP"), {{11, 10, 10, 0}, {10, 10, 10, 0}, {10, 20, 10, 0}, {11, 30, 0, 0}, {10, 40, 0, 0},
                               {11, 24, 13.5f, 0}, {10, 26, 13.5f, 0}});
  struct Case {
    const char* name;
    float qx, qy;
    uint8_t flags;
    uint8_t kind;
    float x, y;
    int32_t index;
  };
  const Case cases[] = {
      {"a move loses a tie by 0.0002", 10, 10, 0, 10, 10, 10, 1},
      {"even terms: the earlier record", 10, 10, drawing::kNearestMovesEven, 11, 10, 10, 0},
      {"a move 0.0001 nearer still loses", 10.0001f, 10, 0, 10, 10, 10, 1},
      {"segment: over the segment", 15, 12, drawing::kNearestSegment, 10, 20, 10, 2},
      // Beyond the end of 10,10 -> 20,10 the distance is 5 to (20, 10), not 0.5 to
      // the prolonged line, so the segment 3 away wins.
      {"segment: beyond an end", 25, 10.5f, drawing::kNearestSegment, 10, 26, 13.5f, 6},
      {"nothing near enough", 20000, 0, 0, 0, 20000, 0, 0},
  };
  for (const Case& c : cases) {
    core::TPathRecord2D p{3, c.qx, c.qy};
    int32_t index = -1;
    drawing::FindNearestElement(Path("near.TMP"), p, index, c.flags);
    EXPECT_EQ(+p.kind, +c.kind) << c.name;
    EXPECT_EQ(+p.x, c.x) << c.name;
    EXPECT_EQ(+p.y, c.y) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

}  // namespace
