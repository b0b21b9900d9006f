/*
 * Exercises the preview painters for path files, STL meshes, project notes and documents, each
 * read from a file written into the test's own folder. Tests flood the screen with a marker colour
 * first, so a preview that draws nothing leaves the marker everywhere, while a drawn one replaces
 * it with white and black. The document preview is also checked to put all the view state it
 * shares back as it was.
 */
#include "ui/drawing_previews.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_area.hpp"
#include "platform/canvas.hpp"
#include "platform/surface.hpp"
#include "ui/headless_screen.hpp"
#include "ui/view_transform.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;
using core::TPathRecord;
using core::TPathRecord2D;

// No preview paints kMarker, so any pixel still holding it was left untouched.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kMarker = 0x123456;
// A box 174 wide and 130 high at the screen's top left; the pixel positions below are traced
// through it.
const ui::TPreviewBox kBox{0, 0, 0, 174, 130};

class DrawingPreviews : public test_support::WorkFolderTest {
 protected:
  DrawingPreviews() : WorkFolderTest("dprev") {}

  void SetUp() override {
    ui_test::StartHeadlessScreen("wait 100000\n");
    core::ResetWorkAreaState();
    dir_ = folder;
    Screen().px.assign(Screen().px.size(), kMarker);
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static uint32_t Px(int x, int y) { return Screen().px[size_t(y) * size_t(Screen().width) + size_t(x)] & 0xFFFFFF; }
  static int Count(uint32_t rgb, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += Px(x, y) == rgb;
    return n;
  }
  // Pixels drawn in a colour other than the two given (text is blended at its edges).
  static int Inked(uint32_t a, uint32_t b, int x1, int y1, int x2, int y2) {
    // The box's area less the pixels in either colour, a colour given twice counted once: a 16 x
    // 16 box with 200 marker pixels gives 56.
    return (x2 - x1) * (y2 - y1) - Count(a, x1, y1, x2, y2) - (a == b ? 0 : Count(b, x1, y1, x2, y2));
  }

  std::string Write(const std::string& name, const void* data, size_t size) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
    return path;
  }
  template <typename T>
  std::string WriteRecords(const std::string& name, const std::vector<T>& rs) {
    return Write(name, rs.data(), rs.size() * sizeof(T));
  }

  fs::path dir_;
};

TEST_F(DrawingPreviews, FlatPathFilesDrawNothingAtAll) {
  // Each file has no extent along one axis (every 2D point at y 5, every column point at x 3), and
  // the third name does not exist.
  const std::vector<TPathRecord2D> line{{11, 0, 5}, {10, 10, 5}, {10, 20, 5}};
  const std::vector<TPathRecord> column{{11, 3, 0, 0}, {10, 3, 9, 0}};
  const std::string names[] = {WriteRecords("flat.v2r", line), WriteRecords("flat.lg1", column),
                               (dir_ / "missing.pli").string()};
  for (const std::string& name : names) {
    ui::PreviewPathFile(name, kBox, 261, true);
    ui::PreviewPathFileFramed(name, kBox);
    // The marker left in all 200 x 150 pixels shows that neither call drew even a background or
    // frame.
    EXPECT_EQ(Count(kMarker, 0, 0, 200, 150), 200 * 150) << name;
  }
}

TEST_F(DrawingPreviews, PenUpDepthStartsANewPolyline) {
  // A square's bottom, right and top; with z -10000 on the right edge's end
  // the pen is lifted there, so the right edge is not drawn.
  const float zs[] = {0.0f, -10000.0f, -10001.2f};
  // 0 keeps the pen down; -10000 and a value below it both lift it.
  for (float z : zs) {
    Screen().px.assign(Screen().px.size(), kMarker);
    const std::vector<TPathRecord> rs{{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, z}, {10, 0, 10, 0}};
    ui::PreviewPathFile(WriteRecords("pen.lg1", rs), kBox, 261, false);
    // Scale min(171 / 10, 130 / 10) = 13 px/mm: x = 13 x, y = 130 - 13 y.
    EXPECT_EQ(Px(65, 0), kBlack) << z;     // top edge
    EXPECT_EQ(Px(65, 130), kBlack) << z;   // bottom edge
    EXPECT_EQ(Px(100, 60), kWhite) << z;   // background inside
    // Px(130, 65) is x 10, y 5 in mm: 13 * 10 = 130 and 130 - 13 * 5 = 65, the middle of the right
    // edge. The top edge is black in every case, so the lifted point still starts the next stroke.
    EXPECT_EQ(Px(130, 65), z == 0.0f ? kBlack : kWhite) << z;  // right edge
  }
}

TEST_F(DrawingPreviews, Lg1PreviewMarksUnreadableFiles) {
  const std::vector<TPathRecord> drawing{{11, 0, 0, 0}, {10, 50, 20, 0}};
  // Only non-drawing records, so this file is expected to show the error text.
  const std::vector<TPathRecord> noDrawing{{128, 3, 0, 0}, {1, 0, 0, 0}};
  const std::vector<uint8_t> torn(20, 10);  // not a whole number of records
  const struct {
    std::string name;
    bool error;
  } cases[] = {{WriteRecords("ok.lg1", drawing), false},
               {WriteRecords("pens.lg1", noDrawing), true},
               {Write("torn.lg1", torn.data(), torn.size()), true},
               {(dir_ / "none.lg1").string(), true}};
  for (const auto& c : cases) {
    platform::Surface box(174, 130);
    box.px.assign(box.px.size(), kWhite);
    platform::Canvas dc(box);
    ui::PreviewLg1File(dc, 174, 130, c.name);
    int black = 0, textBlack = 0;
    for (int y = 0; y < 130; ++y)
      for (int x = 0; x < 174; ++x) {
        const bool b = (box.px[size_t(y) * 174 + size_t(x)] & 0xFFFFFF) == kBlack;
        black += b;
        // The error text falls in x 20 to 91, y 30 to 55; more than 20 black pixels there mark a
        // refused file, while some black is needed in every case.
        textBlack += b && x >= 20 && x < 92 && y >= 30 && y < 56;
      }
    EXPECT_EQ(textBlack > 20, c.error) << c.name;
    EXPECT_GT(black, 0) << c.name;
  }
  // A pen record's z holds the colour with red in the low byte.
  const std::vector<TPathRecord> red{{151, 0, 0, 255.0f}, {11, 0, 0, 0}, {10, 10, 10, 0}};
  platform::Surface box(174, 130, kWhite);
  platform::Canvas dc(box);
  ui::PreviewLg1File(dc, 174, 130, WriteRecords("red.lg1", red));
  int reds = 0, blacks = 0;
  for (uint32_t p : box.px) reds += (p & 0xFFFFFF) == 0xFF0000, blacks += (p & 0xFFFFFF) == kBlack;
  // 255 in z gives pure red 0xFF0000, and no black pixel is left at all.
  EXPECT_GT(reds, 100);
  EXPECT_EQ(blacks, 0);
}

TEST_F(DrawingPreviews, StlTooBigAndRasterised) {
  const std::string big = (dir_ / "big.stl").string();
  std::ofstream(big, std::ios::binary).close();
  // resize_file gives the file the kStlTooBigBytes size without writing its bytes.
  fs::resize_file(big, uint64_t(ui::kStlTooBigBytes));  // sparse
  ui::PreviewStl(big, kBox, 261, false);
  EXPECT_EQ(Px(170, 120), kWhite);
  // The refused file gets a white box with a message at its top left; text blends, so pixels
  // neither white nor marker are counted.
  EXPECT_GT(Inked(kWhite, kMarker, 8, 0, 90, 16), 10);

  // A ramp z = x over 10 x 10 mm, binary and ASCII; a binary head that
  // claims more triangles than the file holds is read as far as it goes.
  const float tris[2][9] = {{0, 0, 0, 10, 0, 10, 10, 10, 10}, {0, 0, 0, 10, 10, 10, 0, 10, 0}};
  // A binary STL: 80-byte header, a 32-bit triangle count at byte 80, then 50 bytes per triangle,
  // here two, vertices 12 bytes in past a zero normal.
  std::vector<uint8_t> bin(84 + 100, 0);
  const uint32_t count = 2, lying = 1000;
  for (int t = 0; t < 2; ++t) std::memcpy(bin.data() + 84 + 50 * t + 12, tris[t], 36);
  std::string ascii = "solid ramp\n";
  for (const auto& t : tris) {
    ascii += " facet normal 0 0 1\n  outer loop\n";
    for (int v = 0; v < 3; ++v)
      ascii += "   vertex " + std::to_string(t[3 * v]) + " " + std::to_string(t[3 * v + 1]) + " " +
               std::to_string(t[3 * v + 2]) + "\n";
    ascii += "  endloop\n endfacet\n";
  }
  ascii += "endsolid ramp\n";
  std::memcpy(bin.data() + 80, &count, 4);
  const std::string binName = Write("ramp.stl", bin.data(), bin.size());
  // The count is overwritten only after the first file is written, so the second differs only in
  // claiming 1000 triangles.
  std::memcpy(bin.data() + 80, &lying, 4);
  const std::string names[] = {binName, Write("lying.stl", bin.data(), bin.size()),
                               Write("ascii.stl", ascii.data(), ascii.size())};
  for (const std::string& name : names) {
    ui::TStlGrid grid;
    ASSERT_TRUE(ui::RasteriseStlFile(name, 20, 10, grid)) << name;
    ASSERT_EQ(grid.columns, 10) << name;
    ASSERT_EQ(grid.rows, 10) << name;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) EXPECT_NEAR(grid.heights[size_t(r * 10 + c)], c + 0.5f, 1e-3) << name;
  }
  EXPECT_FALSE(ui::RasteriseStlFile(Write("junk.stl", "xyz", 3), 20, 10, *std::make_unique<ui::TStlGrid>()));

  // Drawn: grey rising from left (dark) to right (light).
  Screen().px.assign(Screen().px.size(), kMarker);
  ui::PreviewStl(binName, kBox, 261, false);
  const uint32_t left = Px(30, 65) & 0xFF, right = Px(140, 65) & 0xFF;
  EXPECT_LT(left, 60u);
  EXPECT_GT(right, 190u);
}

TEST_F(DrawingPreviews, ProjectNoteLines) {
  const struct {
    std::string note;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB", {"A", "B", "", ""}},
      {"1\r2\r3\r4\r5", {"1", "2", "3", "4"}},
      {std::string(60, 'x') + "\n", {std::string(50, 'x'), "", "", ""}},
  };
  for (const auto& c : cases) {
    std::string lines[4];
    // Lines break at CR LF or a lone CR, at most four of at most 50 characters; a fifth is
    // dropped.
    ui::SplitProjectNote(reinterpret_cast<const uint8_t*>(c.note.data()), int32_t(c.note.size()), lines);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], c.lines[size_t(i)]) << c.note << " line " << i;
  }
  // A project file: byte 0 is the version, the note starts at offset 80, the rest stays zero.
  std::vector<uint8_t> pro(2 + 78 + 200, 0);
  pro[0] = 2;
  std::memcpy(pro.data() + 80, "A\r\nB", 4);
  const ui::TPreviewBox box{0, 20, 30, 194, 160};
  ui::PreviewProject(Write("plan.pro", pro.data(), pro.size()), box);
  EXPECT_GT(Inked(kMarker, kMarker, 24, 28, 40, 44), 0);   // line 1 at y1 + 4
  EXPECT_GT(Inked(kMarker, kMarker, 24, 44, 40, 58), 0);   // line 2 at y1 + 18
  EXPECT_EQ(Inked(kMarker, kMarker, 24, 58, 194, 90), 0);  // nothing more
  pro[0] = 3;
  Screen().px.assign(Screen().px.size(), kMarker);
  ui::PreviewProject(Write("old.pro", pro.data(), pro.size()), box);
  EXPECT_EQ(Count(kMarker, 0, 0, 200, 170), 200 * 170);
}

TEST_F(DrawingPreviews, DocumentPreviewPutsTheViewBack) {
  core::TTextLinesHead head{};
  head.workArea = {{1, 0, 0}, {5, 100, 50}};
  head.lineCount = 1;
  head.version = 5;
  const std::vector<TPathRecord> rs{{11, 0, 0, 0}, {10, 100, 50, 0}};
  // The first section starts after the head and the parameter block, the second 26 bytes later,
  // past the two path records.
  head.sectionOffsets[0] = core::kTextLinesHeadSize + core::kTextParamsSize;
  head.sectionOffsets[1] = head.sectionOffsets[0] + 26;
  std::vector<uint8_t> file(sizeof head + core::kTextParamsSize);
  std::memcpy(file.data(), &head, sizeof head);
  file.insert(file.end(), reinterpret_cast<const uint8_t*>(rs.data()),
              reinterpret_cast<const uint8_t*>(rs.data()) + 26);
  const std::string name = Write("doc.sld", file.data(), file.size());

  // Every view value is set to something distinct, so one the preview changes and fails to restore
  // shows in the byte compare below.
  ui::ViewScaleX = ui::ViewScaleY = 3.5f;
  ui::ViewOriginX = -7, ui::ViewOriginY = 11, ui::ViewEndX = 150, ui::ViewEndY = 99;
  ui::WorldPenX = 4, ui::WorldPenY = 5, ui::WorldPenLifted = 0;
  core::ViewWindow = {1, 10, 60, 600, 470};
  core::DrawingAreaTop = 51;
  core::ArcResolution = 26;
  core::CurveResolution = 10;
  core::DisplayMode = 7;
  ui::TViewState before{};
  ui::SaveViewState(before);
  ui::PreviewDocument(name, kBox, 261, true);
  ui::TViewState after{};
  ui::SaveViewState(after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(+ui::WorldPenLifted, 0);
  EXPECT_EQ(core::ArcResolution, 26);
  EXPECT_EQ(+core::CurveResolution, 10);
  EXPECT_EQ(+core::DisplayMode, 7);
  EXPECT_EQ(+core::ViewWindow.right, 600);
  // The diagonal was drawn inside the box, and the box filled.
  EXPECT_GT(Count(kBlack, 0, 0, 174, 130), 100);
  EXPECT_EQ(Count(kMarker, 0, 0, 174, 130), 0);

  // Shorter than its head: nothing.
  Screen().px.assign(Screen().px.size(), kMarker);
  ui::PreviewDocumentFramed(Write("short.sld", file.data(), 378), kBox);
  EXPECT_EQ(Count(kMarker, 0, 0, 200, 150), 200 * 150);
}

TEST_F(DrawingPreviews, ExtensionTest) {
  // Only the last extension counts, matched with its case; a name with no dot matches the empty
  // extension.
  EXPECT_TRUE(ui::ExtensionIsOneOf("a.b/c.VRL", ".VRL", ".BAK", ".TMR"));
  EXPECT_TRUE(ui::ExtensionIsOneOf("c.x.TMR", ".VRL", ".BAK", ".TMR"));
  EXPECT_FALSE(ui::ExtensionIsOneOf("c.vrl", ".VRL", ".BAK", ".TMR"));
  EXPECT_TRUE(ui::ExtensionIsOneOf("noext", "", ".BAK", ".TMR"));
}

}  // namespace
