#include "ui/path_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/system_helpers.hpp"
#include "core/program_folders.hpp"
#include "core/work_area.hpp"
#include "platform/backend.hpp"
#include <unistd.h>
#include "ui/view_transform.hpp"
#include "work_folder.hpp"

namespace {

using core::TPathRecord;
namespace fs = std::filesystem;

constexpr int kW = 820, kH = 440;
constexpr uint32_t kBackground = 0x405060;
constexpr uint32_t kWhite = 0xFFFFFF;  // colour 261, the work area
constexpr uint32_t kBlack = 0x000000;  // colour 274, the lines
constexpr uint8_t kSlow = 0x01;        // a caller's bit: keeps the file off the fast path

uint8_t gLayerCount = 15;

class PathDrawing : public test_support::WorkFolderTest {
 protected:
  PathDrawing() : WorkFolderTest("pathdraw") {}
  void SetUp() override { StartHost("wait 100000\n"); }
  void TearDown() override {
    ui::ResetPathDrawingState();
    core::ResetLanguageTextsState();
    core::ResetMainWindowState();
    core::WorkFolder.clear();
  }

  void StartHost(const std::string& script) {
    platform::SetHost(platform::CreateHeadlessBackend(kW, kH, script));
    core::ResetMainWindowState();
    core::ResetBaseDrawingState();
    core::ResetCheckedFilesState();
    core::ResetInputState();
    core::ResetWorkAreaState();
    core::ResetDisplayOptionsState();
    core::ResetLanguageTextsState();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/TRUV_EN.TX0"));
    ui::ResetViewTransformState();
    ui::ResetPathDrawingState();
    for (int i = 0; i < 256; ++i)  // distinct palette colours, none black or white
      core::PaletteData.entries[i] = {uint8_t(20 + i / 2), uint8_t(200 - i / 2), uint8_t(i), 0};
    core::AcquireScreenDC();
    core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
    // One pixel per mm: world (x, y) lies at pixel (x, 439 - y).
    core::ViewWindow = {0, 0, 0, kW - 1, kH - 1};
    ui::ViewScaleX = ui::ViewScaleY = 1;
    ui::ViewOriginX = ui::ViewOriginY = 0;
    ui::ViewEndX = kW - 1, ui::ViewEndY = kH - 1;
    core::WorkAreaBox = {{1, 0, 0}, {5, 800, 400}};
    ui::WorkAreaColor = 261;
    ui::LayerCountHook = [] { return gLayerCount; };
    dir_ = folder + "work";
    fs::create_directories(dir_);
    core::WorkFolder = dir_.string() + "/";
    core::IoErrorCode = 0;
    Clear();
  }

  std::string Write(const std::string& name, const std::vector<TPathRecord>& records) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TPathRecord)));
    return path;
  }

  static platform::Surface& Screen() { return platform::Host().Screen(); }
  static void Clear() { std::fill(Screen().px.begin(), Screen().px.end(), kBackground); }
  static uint32_t At(int x, int y) { return Screen().At(x, y); }
  static int Count(uint32_t colour) {
    int n = 0;
    for (uint32_t p : Screen().px) n += p == colour;
    return n;
  }
  static int Changed() { return kW * kH - Count(kBackground); }
  // Pixels of the colour on row y of world y, between world x0 and x1.
  static int CountOnRow(float worldY, int x0, int x1, uint32_t colour) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += At(x, kH - 1 - int(worldY)) == colour;
    return n;
  }

  fs::path dir_;
};

// Pixels that differ, and where the first one lies, for a readable failure.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0, first = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && n++ == 0) first = i;
  if (n == 0) return {};
  return std::to_string(n) + " pixels differ, the first at (" + std::to_string(first % kW) + ", " +
         std::to_string(first / kW) + ")";
}

TPathRecord Rec(uint8_t kind, float x, float y, float z = 0) { return {kind, x, y, z}; }

TEST_F(PathDrawing, ContoursStartingBelowZeroAreDashed) {
  struct Case {
    float z;
    uint8_t options;
    bool dashed;
  };
  const Case cases[] = {{-0.5f, 0, true}, {-0.5f, kSlow, true}, {0, 0, false}, {0, kSlow, false}};
  for (const Case& c : cases) {
    Clear();
    const std::string f = Write("contour.TMP", {Rec(11, 10, 100, c.z), Rec(10, 90, 100), Rec(10, 90, 150)});
    ui::DrawVectorFile(f, 13, 274, c.options);
    const int white = CountOnRow(100, 10, 90, kWhite), black = CountOnRow(100, 10, 90, kBlack);
    EXPECT_EQ(white + black, 80) << c.z << " " << int(c.options);
    EXPECT_EQ(white, c.dashed ? 40 : 0) << c.z << " " << int(c.options);
    EXPECT_EQ(core::CurrentColorNumber, 274);
  }
}

TEST_F(PathDrawing, NoDashingInTheWorkAreaColour) {
  // Drawn in the colour of a black work area the dashing would not show; it is left out.
  ui::WorkAreaColor = 274;
  core::SetDrawColor(274);
  core::ViewportRect = {1, 2, 3, 4};
  for (const TPathRecord& r : {Rec(11, 10, 100, -0.5f), Rec(10, 90, 100)}) ui::DrawVectorRecord(r);
  ui::FlushPathPolyline();
  EXPECT_EQ(CountOnRow(100, 10, 90, kBlack), 80);
  EXPECT_EQ(+core::ViewportRect.left, 1);  // no viewport was set for an overdraw

  ui::WorkAreaColor = 261;
  for (const TPathRecord& r : {Rec(11, 10, 100, -0.5f), Rec(10, 90, 100)}) ui::DrawVectorRecord(r);
  ui::FlushPathPolyline();
  EXPECT_EQ(CountOnRow(100, 10, 90, kWhite), 40);
}

TEST_F(PathDrawing, JumpLiftsThePenAndTheDashedContourGoesOn) {
  const std::vector<TPathRecord> records = {Rec(11, 10, 100, -0.5f), Rec(10, 50, 100), Rec(10, 60, 200, -10000),
                                            Rec(10, 100, 200), Rec(10, 140, 200, -10001.2f), Rec(10, 180, 200)};
  const std::string f = Write("jump.TMP", records);
  for (int mode = 0; mode < 3; ++mode) {
    Clear();
    if (mode == 2) {
      core::SetDrawColor(274);
      for (const TPathRecord& r : records) ui::DrawVectorRecord(r);
      ui::FlushPathPolyline();
    } else {
      ui::DrawVectorFile(f, 13, 274, mode == 0 ? 0 : kSlow);
    }
    EXPECT_EQ(CountOnRow(100, 10, 50, kWhite), 20) << mode;
    EXPECT_EQ(CountOnRow(200, 60, 100, kWhite), 20) << mode;
    EXPECT_EQ(CountOnRow(200, 100, 140, kWhite) + CountOnRow(200, 100, 140, kBlack), 0) << mode;
    EXPECT_EQ(CountOnRow(200, 140, 180, kWhite), 20) << mode;
    EXPECT_EQ(Changed(), 120) << mode;  // nothing between the pieces
  }
}

// A serpentine of 20,000 segments of 4 pixels: rows of 200 segments, joined
// by one segment down, so that each segment's own pixels show its dashing.
std::vector<TPathRecord> Serpentine(int segments) {
  std::vector<TPathRecord> r = {Rec(11, 4, 430, -1)};
  float x = 4, y = 430, dir = 4;
  for (int k = 0, inRow = 0; k < segments; ++k) {
    if (inRow == 200) {
      y -= 4, dir = -dir, inRow = 0;
    } else {
      x += dir, ++inRow;
    }
    r.push_back(Rec(10, x, y));
  }
  return r;
}

std::vector<bool> DashedSegments(const std::vector<TPathRecord>& r) {
  std::vector<bool> dashed;
  for (size_t k = 0; k + 1 < r.size(); ++k) {
    const int x0 = int(r[k].x), y0 = kH - 1 - int(r[k].y);
    const int dx = (int(r[k + 1].x) - x0) / 4, dy = (kH - 1 - int(r[k + 1].y) - y0) / 4;
    int white = 0;
    for (int i = 0; i < 4; ++i) white += platform::Host().Screen().At(x0 + dx * i, y0 + dy * i) == kWhite;
    dashed.push_back(white > 0);
  }
  return dashed;
}

TEST_F(PathDrawing, LongContoursAreDashedInPieces) {
  const std::vector<TPathRecord> records = Serpentine(20000);
  core::SetDrawColor(274);
  for (const TPathRecord& r : records) ui::DrawVectorRecord(r);
  ui::FlushPathPolyline();
  std::vector<bool> dashed = DashedSegments(records);
  for (size_t k = 0; k < dashed.size(); ++k)
    ASSERT_EQ(dashed[k], k != 7999 && k != 15999) << "streamed, segment " << k;

  // The file's record-by-record path collects 8000 records and no more.
  Clear();
  ui::DrawVectorFile(Write("long.TMP", records), 13, 274, kSlow);
  dashed = DashedSegments(records);
  for (size_t k = 0; k < dashed.size(); ++k) ASSERT_EQ(dashed[k], k < 7999) << "file, segment " << k;

  // The fast path draws polylines of 8000 points, each dashed.
  Clear();
  ui::DrawVectorFile(Write("long.TMP", records), 13, 274, 0);
  dashed = DashedSegments(records);
  for (size_t k = 0; k < dashed.size(); ++k) ASSERT_TRUE(dashed[k]) << "fast, segment " << k;
}

TEST_F(PathDrawing, PenAndColourRecordsSetTheColour) {
  TPathRecord blue = Rec(151, 0, 0);
  const int32_t rgb = 0xFF0000;  // blue in the high byte of the file order
  std::memcpy(reinterpret_cast<uint8_t*>(&blue) + 9, &rgb, 4);
  struct Case {
    TPathRecord record;
    uint8_t options;
    int16_t colour;
  };
  const Case cases[] = {{Rec(128, 60, 0), 0, 274},  {Rec(128, -1, 0), 0, 274},  {Rec(128, 40, 0), 0, 20},
                        {Rec(128, 3, 0), 0, 3},     {Rec(128, 3, 0), 0x40, 274}, {blue, 0, 9},
                        {blue, 0x08, 274},          {Rec(128, std::nanf(""), 0), 0, 274}};
  for (const Case& c : cases)
    for (uint8_t path : {uint8_t(0), kSlow}) {
      const std::string f = Write("pen.TMP", {Rec(11, 10, 10), Rec(10, 20, 10), c.record, Rec(10, 30, 10)});
      ui::DrawVectorFile(f, 13, 274, uint8_t(c.options | path));
      EXPECT_EQ(core::CurrentColorNumber, c.colour) << int(c.record.kind) << " " << c.record.x << " " << int(path);
    }
}

TEST_F(PathDrawing, NoFileNoDrawing) {
  const std::string folder = core::WorkFolder;
  for (const std::string& name : {std::string(), folder, folder.substr(0, folder.size() - 1)}) {
    ui::DrawVectorFile(name, 13, 274, 0);
    EXPECT_EQ(core::IoErrorCode, 0) << name;  // not even an opening was tried
  }
  EXPECT_EQ(Changed(), 0);
  ui::DrawVectorFile(folder + "missing.TMP", 13, 274, 0);
  EXPECT_EQ(core::IoErrorCode, 1001);
}

// Three pages: the first draws a line at the top, the last two at the bottom.
std::vector<TPathRecord> ThreePages() {
  std::vector<TPathRecord> r;
  for (int i = 0; i < 5000; ++i) r.push_back(i % 2 ? Rec(10, 400, 400) : Rec(11, 10, 400));
  for (int i = 0; i < 10000; ++i) r.push_back(i % 2 ? Rec(10, 400, 50) : Rec(11, 10, 50));
  return r;
}

TEST_F(PathDrawing, EscBetweenPagesAsksWhetherToStop) {
  struct Case {
    const char* script;
    uint8_t options;
    uint8_t repaintFlag;
    bool stopped;
    bool asked;
  };
  const Case cases[] = {{"answer yes\nwait 100000\n", kSlow, 0, true, true},
                        {"answer no\nwait 100000\n", kSlow, 0, false, true},
                        {"answer yes\nwait 100000\n", 0, 1, true, true},
                        {"answer no\nwait 100000\n", 0, 1, false, true},
                        // The fast path asks only while a view change is pending.
                        {"wait 100000\n", 0, 0, false, false}};
  for (const Case& c : cases) {
    StartHost(c.script);
    const std::string f = Write("pages.TMP", ThreePages());
    core::RepaintFlag = c.repaintFlag;
    core::PushKeyCode(27);
    core::LastMessageBoxText.clear();
    ui::DrawVectorFile(f, 13, 274, c.options);
    EXPECT_EQ(core::LastMessageBoxText, c.asked ? "Cancel the running work?" : "");  // in the texts' language
    EXPECT_GT(CountOnRow(400, 10, 400, kBlack), 300);
    EXPECT_EQ(CountOnRow(50, 10, 400, kBlack) > 0, !c.stopped) << c.script;
    EXPECT_EQ(core::IoErrorCode, c.stopped ? 1 : 0);
    EXPECT_EQ(core::KeyBufferCount, c.asked ? 0 : 1);
    core::ClearKeyBuffer();
  }
}

TEST_F(PathDrawing, CancelKeepsAnEarlierError) {
  StartHost("answer yes\nwait 100000\n");
  const std::string f = Write("pages.TMP", ThreePages());
  core::IoErrorCode = 1011;
  core::PushKeyCode(27);
  ui::DrawVectorFile(f, 13, 274, kSlow);
  EXPECT_EQ(core::IoErrorCode, 1011);
  EXPECT_EQ(CountOnRow(50, 10, 400, kBlack), 0);
}

// Contours wholly inside the view, each starting with a move: solid and
// dashed ones, jumps, feed moves, colour and pen records between them.
std::vector<TPathRecord> InsideContours(uint32_t seed) {
  std::mt19937 rng(seed);
  // Halves are kept away from: the two paths round the bottom-up y of a tie differently.
  auto coord = [&](float lo, float hi) {
    const float v = lo + float(rng() % 100000) / 100000.0f * (hi - lo);
    return std::fabs(v - std::floor(v) - 0.5f) < 0.001f ? v + 0.01f : v;
  };
  std::vector<TPathRecord> r;
  for (int c = 0; c < 300; ++c) {
    const uint8_t kind = rng() % 5 ? 11 : 27;
    const float z = rng() % 3 ? 0.5f : -0.5f;
    const bool dashed = kind == 11 && z < 0;
    r.push_back(Rec(kind, coord(5, 795), coord(5, 420), z));
    const int n = 1 + int(rng() % 60);
    for (int i = 0; i < n; ++i) {
      const uint32_t pick = rng() % 40;
      if (pick == 0) r.push_back(Rec(10, coord(5, 795), coord(5, 420), -10000));
      // Feed moves are not collected for the dashing by the record-by-record path.
      else if (pick == 1 && !dashed) r.push_back(Rec(12, coord(5, 795), coord(5, 420), -1));
      else r.push_back(Rec(10, coord(5, 795), coord(5, 420)));
    }
    if (rng() % 4 == 0) r.push_back(Rec(128, float(rng() % 16), 0));
    if (rng() % 7 == 0) r.push_back(Rec(13, coord(5, 795), coord(5, 420)));  // ignored by files
  }
  return r;
}

TEST_F(PathDrawing, FastAndSlowPathsDrawTheSamePixels) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::string f = Write("same.TMP", InsideContours(seed));
    Clear();
    ui::DrawVectorFile(f, 13, 274, 0);
    const std::vector<uint32_t> fast = Screen().px;
    Clear();
    ui::DrawVectorFile(f, 13, 274, kSlow);
    EXPECT_EQ(Differences(fast, Screen().px), "") << "seed " << seed;
    EXPECT_GT(Count(kWhite), 1000);
  }
}

TEST_F(PathDrawing, LeadingLineWithoutMoveDiffers) {
  // The record-by-record path draws it from world (0, 0); the fast path starts at the line's own point.
  const std::string f = Write("lead.TMP", {Rec(10, 100, 100), Rec(10, 200, 100)});
  ui::DrawVectorFile(f, 13, 274, kSlow);
  EXPECT_EQ(At(50, kH - 1 - 50), kBlack);
  Clear();
  ui::DrawVectorFile(f, 13, 274, 0);
  EXPECT_EQ(At(50, kH - 1 - 50), kBackground);
  EXPECT_EQ(CountOnRow(100, 100, 200, kBlack), 100);
}

TEST_F(PathDrawing, DamagedRecordsLiftThePenOrAreIgnored) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const std::vector<TPathRecord> records = {
      Rec(11, 10, 100), Rec(10, nan, 5),  Rec(10, 30, 100), Rec(10, 50, 100),  Rec(0, 1, 1),
      Rec(99, 3e38f, -3e38f), Rec(255, nan, nan), Rec(11, inf, 100), Rec(10, 60, 100), Rec(10, 80, 100),
      Rec(10, 1e30f, 100), Rec(10, 90, 300), Rec(12, -inf, 3)};
  const std::string f = Write("damaged.TMP", records);
  for (uint8_t options : {uint8_t(0), kSlow}) {
    Clear();
    ui::DrawVectorFile(f, 13, 274, options);
    EXPECT_EQ(CountOnRow(100, 10, 30, kBlack), 0) << int(options);
    EXPECT_EQ(CountOnRow(100, 30, 50, kBlack), 20) << int(options);
    EXPECT_EQ(CountOnRow(100, 50, 60, kBlack), 0) << int(options);
    EXPECT_EQ(CountOnRow(100, 60, 80, kBlack), 20) << int(options);
    EXPECT_GT(CountOnRow(100, 80, kW, kBlack), 100) << int(options);  // towards the far point, clipped
  }
}

TEST_F(PathDrawing, FrameFileIsDrawnDashedWhenItExists) {
  ui::DrawFrameFile();
  EXPECT_EQ(Changed(), 0);
  Write(ui::kFrameFileName, {Rec(11, 10, 100), Rec(10, 90, 100), Rec(27, 10, 200), Rec(10, 90, 200)});
  core::SetDrawColor(274);
  ui::DrawFrameFile();
  EXPECT_EQ(CountOnRow(100, 10, 90, kWhite), 40);
  EXPECT_EQ(CountOnRow(200, 10, 90, kWhite), 40);
  EXPECT_EQ(CountOnRow(200, 10, 90, kBlack), 40);
  EXPECT_FALSE(ui::CollectingDashedContour());
}

TEST_F(PathDrawing, PlainRecordsDrawLinesOnly) {
  ui::PointMarkerMode = 2;
  core::SetDrawColor(274);
  for (const TPathRecord& r : {Rec(11, 10, 100, -1), Rec(10, 10, 100), Rec(12, 50, 100), Rec(13, 0, 0), Rec(27, 60, 100),
                               Rec(10, 90, 100)})
    ui::DrawVectorRecordPlain(r);
  ui::FlushPathPolyline();
  EXPECT_EQ(CountOnRow(100, 10, 90, kBlack), 70);  // 10-50 and 60-90, no marker, no dashing
  EXPECT_EQ(Changed(), 70);
}

}  // namespace

namespace {

// Runs of records drawn in one call put the pixels and leave the pen as
// the records drawn one by one do: lines inside the view, across its edge,
// far outside, without a place (NaN), single points and moves between them.
TEST_F(PathDrawing, RecordRunsDrawWhatSingleRecordsDraw) {
  std::mt19937 rng(17);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<TPathRecord> records;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t pick = rng() % 100;
    const float x = float(rng() % 90000) / 100.0f - 30.0f, y = float(rng() % 50000) / 100.0f - 30.0f;
    if (pick < 3) records.push_back(Rec(11, x, y, pick == 0 ? -1.0f : 0.0f));
    else if (pick < 4) records.push_back(Rec(12, nan, y));
    else if (pick < 5) records.push_back(Rec(12, x * 1000.0f, y * 1000.0f));
    else if (pick < 6) records.push_back(records.back().kind == 11 ? Rec(12, records.back().x, records.back().y)
                                                                   : Rec(10, x, y));
    else records.push_back(Rec(12, x, y));
  }
  records.push_back(Rec(12, 100, 100));  // the pen ends at a place, to compare
  core::SetDrawMode(13, 12);
  ui::WorldMoveTo(10, 10);
  for (const TPathRecord& r : records) ui::DrawVectorRecord(r);
  ui::FlushPathPolyline();
  const std::vector<uint32_t> single = Screen().px;
  const float penX = ui::WorldPenX, penY = ui::WorldPenY;
  const uint8_t lifted = ui::WorldPenLifted, kind = ui::LastDrawnKind;
  Clear();
  ui::WorldMoveTo(10, 10);
  for (size_t i = 0; i < records.size(); i += 700)
    ui::DrawVectorRecords(records.data() + i, std::min<size_t>(700, records.size() - i));
  ui::FlushPathPolyline();
  EXPECT_EQ(Differences(single, Screen().px), "");
  EXPECT_GT(Changed(), 10000);
  EXPECT_EQ(ui::WorldPenX, penX);
  EXPECT_EQ(ui::WorldPenY, penY);
  EXPECT_EQ(+ui::WorldPenLifted, +lifted);
  EXPECT_EQ(+ui::LastDrawnKind, +kind);
}

// The polyline pen draws what world lines point by point draw: lines inside
// the view, lines to and from points far outside it (which go through the
// world pen), moves between them. (Lines that merely cross the view's edge
// are clipped by the rasterizer instead and may differ by a pixel.)
TEST_F(PathDrawing, PolylinePenDrawsTheWorldPensPixels) {
  std::mt19937 rng(11);
  auto coord = [&](float lo, float hi) {
    const float v = lo + float(rng() % 100000) / 100000.0f * (hi - lo);
    return std::fabs(v - std::floor(v) - 0.5f) < 0.001f ? v + 0.01f : v;  // no ties the two round apart
  };
  std::vector<TPathRecord> steps;
  for (int i = 0; i < 2000; ++i) {
    const bool far = rng() % 50 == 0;
    steps.push_back(Rec(rng() % 30 == 0 ? 11 : 10, far ? coord(-1e6f, 1e6f) : coord(5, 795),
                        far ? coord(-1e6f, 1e6f) : coord(5, 420)));
  }
  core::SetDrawMode(13, 12);
  ui::WorldMoveTo(10, 10);
  for (const TPathRecord& s : steps) {
    if (s.kind == 11) ui::WorldMoveTo(s.x, s.y);
    else ui::WorldLineTo(s.x, s.y);
  }
  const std::vector<uint32_t> world = Screen().px;
  Clear();
  ui::WorldMoveTo(10, 10);
  ui::TWorldPolylinePen pen;
  for (const TPathRecord& s : steps) {
    if (s.kind == 11) pen.MoveTo(s.x, s.y);
    else pen.LineTo(s.x, s.y);
  }
  pen.Flush();
  EXPECT_EQ(Differences(world, Screen().px), "");
  EXPECT_GT(Changed(), 10000);
  EXPECT_EQ(ui::WorldPenX, steps.back().x);
}

}  // namespace
