// The text lines as part of the drawing, on the headless screen: small text
// shows its frame only, a bad line is skipped by drawing and conversion and
// stays in the file as it was, a hidden layer's line is left out quietly,
// the extents are the frames of straight text and the strokes of arc text,
// and moving and scaling change the reference point and the height.
#include "drawing/text_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/path_files.hpp"
#include "core/system_helpers.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "drawing/view_zoom.hpp"
#include "ui/info_dialogs.hpp"
#include "drawing/work_view.hpp"
#include "ui/display_mode_hooks.hpp"
#include "font_fixture.hpp"
#include "platform/images.hpp"

namespace {

using drawing_test::Records;

// Colour number the frames are expected in; the first test asserts it differs from layer 1's
// colour, so frame pixels and glyph pixels can be counted apart.
constexpr int16_t kFrameColour = 3;
// Texts of the message boxes, filled by the observer set in SetUp and cleared there, so each test
// sees only its own messages.
std::vector<std::string> gShown;

class TextLines : public drawing_test::FontFixture {
 protected:
  // The font goes in before the texts and the script are started; each colour number gets its own
  // palette entry so Count can tell them apart, and the layout state is reset so nothing carries
  // over from the previous test.
  void SetUp() override {
    FontFixture::SetUp();
    PutFont("TESTMTX.VZE", "TESTMTX.VZE");
    // Texts up to our own warnings.
    test_support::WriteNumberedTexts(Path("TRUV.TX0"), 5000);
    // The script answers the first message box with ok; the long wait keeps it from running out
    // while the test runs.
    Start("answer ok\nwait 100000\n");
    ui_test::SetDistinctPaletteColors();
    gShown.clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { gShown.push_back(text); };
    drawing::ResetTextLayoutState();
  }
  void TearDown() override {
    // On failure the screen is saved as a PNG named after the test, to be looked at.
    if (HasFailure())
      platform::SaveSurfacePng(platform::Host().Screen(),
                               std::string("text_lines_failed_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    FontFixture::TearDown();
  }

  // A left-aligned line on the baseline at its natural length.
  static core::TTextParams Line(const std::string& text, float x, float y, float height, int16_t layer,
                                float radius = 0.0f) {
    // Zero-initialised, so every field not set below is zero; a radius of 0 gives straight text,
    // and the arc test passes 30.
    core::TTextParams p{};
    p.x = x, p.y = y, p.height = height, p.layer = layer, p.radius = radius;
    p.font.Set("TESTMTX.VZE");
    p.caseMode = 'K', p.lengthMode = 'V', p.side = 'P', p.alignment = 76;
    p.widthFactor = 1.0f, p.length = 1.0f, p.value53 = 15.0f;
    p.text.Set(text);
    return p;
  }

  // "VS01.TMP" with the default head and these lines (placements cleared).
  std::string WriteLines(const std::vector<core::TTextParams>& lines) {
    // The head comes from InitTextLinesHeader with lineCount set to the number of lines; each line
    // is a zero-filled record holding only the params, so the placements start cleared. The
    // returned bytes let tests check that the file is left byte for byte as written.
    core::TTextLinesHead h{};
    drawing::InitTextLinesHeader(h);
    h.lineCount = int16_t(lines.size());
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (const core::TTextParams& p : lines) {
      core::TTextLine line{};
      line.params = p;
      bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    std::ofstream(Path("VS01.TMP"), std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
  }
  // Reads record k at offset kTextLinesHeadSize + k * kTextLineSize, so k = 1 is the second line;
  // the file must hold at least k + 1 lines.
  core::TTextLine StoredLine(int k) const {
    core::TTextLine line{};
    const std::string bytes = test_support::ReadFile(Path("VS01.TMP"));
    std::memcpy(&line, bytes.data() + core::kTextLinesHeadSize + k * core::kTextLineSize, sizeof line);
    return line;
  }

  // Masked to the low 24 bits so the comparison with screen pixels ignores the top byte.
  static uint32_t Rgb(int16_t colour) { return core::DrawDC->Resolve(core::ColorOfNumber(colour)) & 0xFFFFFF; }
  // Pixels of the colour inside a screen rectangle (the whole screen by default).
  static int Count(int16_t colour, int x1 = 0, int x2 = 639) {
    const uint32_t rgb = Rgb(colour);
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = x1; x <= x2; ++x) n += (platform::Host().Screen().At(x, y) & 0xFFFFFF) == rgb ? 1 : 0;
    return n;
  }
  // World x to screen column; the y passed is 0 and its screen value is dropped.
  static int ScreenX(float x) {
    int16_t sx = 0, sy = 0;
    ui::WorldToScreen(x, 0.0f, sx, sy);
    return sx;
  }
  // White background, so pixels left from the previous case are not counted again.
  static void ClearScreen() { core::FillBar(0, 0, 639, 479, 0xFFFFFF); }
  static float Middle(float a, float b) { return (a + b) / 2.0f; }
};

TEST_F(TextLines, SmallTextShowsItsFrameOnly) {
  ASSERT_NE(Rgb(kFrameColour), Rgb(ui::LayerColor(1)));
  const core::TBox2D v = ui::CurrentViewBox;
  // Five world units right of the view's left edge, halfway up, so the text lies inside the view.
  const float x = v.min.x + 5.0f, y = Middle(v.min.y, v.max.y);
  struct Case {
    float pixels;  // character height on the screen
    bool glyphs;
  } const cases[] = {{5.0f, false}, {5.9f, false}, {6.5f, true}, {30.0f, true}};
  for (const Case& c : cases) {
    ClearScreen();
    WriteLines({Line("AVA", x, y, c.pixels / ui::ViewScaleX, 1)});
    drawing::DrawTextLines();
    EXPECT_GT(Count(kFrameColour), 0) << c.pixels;
    EXPECT_EQ(Count(ui::LayerColor(1)) > 0, c.glyphs) << c.pixels;
  }
  // Without frames the glyphs show at any size.
  drawing::ShowTextFrames = false;
  ClearScreen();
  WriteLines({Line("AVA", x, y, 5.0f / ui::ViewScaleX, 1)});
  drawing::DrawTextLines();
  EXPECT_EQ(Count(kFrameColour), 0);
  EXPECT_GT(Count(ui::LayerColor(1)), 0);
}

// Each case spoils only the middle line, which lies two heights below the good line on layer 1;
// the good lines must still be drawn and converted around it.
TEST_F(TextLines, BadLineIsSkippedAndStaysInTheFile) {
  const core::TBox2D v = ui::CurrentViewBox;
  const float height = 40.0f / ui::ViewScaleX, y = Middle(v.min.y, v.max.y);
  const float left = v.min.x + 2.0f, right = Middle(v.min.x, v.max.x);
  struct Case {
    const char* fault;
    void (*spoil)(core::TTextParams&);
  } const cases[] = {
      {"height NaN", [](core::TTextParams& p) { p.height = std::numeric_limits<float>::quiet_NaN(); }},
      {"layer 51", [](core::TTextParams& p) { p.layer = 51; }},
      {"layer -1", [](core::TTextParams& p) { p.layer = -1; }},
      {"length mode X", [](core::TTextParams& p) { p.lengthMode = 'X'; }},
      {"text of 120", [](core::TTextParams& p) { p.text.length = 120; }},
  };
  for (const Case& c : cases) {
    // Layer state is reset and layer files 1 and 3 are created empty, so the record counts come
    // from this case alone.
    drawing::ResetLayersState();
    for (int16_t n : {1, 3}) core::CreateEmptyFile(drawing::LayerFileName(n));
    core::TTextParams bad = Line("VV", left, y - height * 2, height, 1);
    c.spoil(bad);
    const std::string before = WriteLines({Line("AV", left, y, height, 1), bad, Line("VA", right, y, height, 3)});

    ClearScreen();
    drawing::DrawTextLines();
    // Layer 1 is counted left of the right line's first column and layer 3 from that column on, so
    // each good line is checked in its own half.
    EXPECT_GT(Count(ui::LayerColor(1), 0, ScreenX(right) - 1), 0) << c.fault;
    EXPECT_GT(Count(ui::LayerColor(3), ScreenX(right), 639), 0) << c.fault;
    EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")), before) << c.fault;

    // Without clearing, conversion writes the good lines to their layers, shows no message and
    // leaves the list file unchanged.
    drawing::TextLinesToLayers(false);
    EXPECT_GT(drawing::PathFileRecords(drawing::LayerFileName(1)), 0) << c.fault;
    EXPECT_GT(drawing::PathFileRecords(drawing::LayerFileName(3)), 0) << c.fault;
    // The kept count for layer 3 must agree with the records actually in its file.
    EXPECT_EQ(drawing::LayerRecordCounts[3], drawing::PathFileRecords(drawing::LayerFileName(3))) << c.fault;
    EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")), before) << c.fault;
    EXPECT_TRUE(gShown.empty()) << c.fault;

    // Cleared, the list keeps the bad line alone, byte for byte, and says so.
    Start("answer ok\nwait 100000\n");
    drawing::TextLinesToLayers(true);
    const std::string after = test_support::ReadFile(Path("VS01.TMP"));
    // Only the head and one record remain: the second record of the file as written, that is, the
    // spoiled line.
    ASSERT_EQ(after.size(), size_t(core::kTextLinesHeadSize + core::kTextLineSize)) << c.fault;
    EXPECT_EQ(after.substr(core::kTextLinesHeadSize), before.substr(core::kTextLinesHeadSize + core::kTextLineSize,
                                                                       core::kTextLineSize))
        << c.fault;
    core::TTextLinesHead h{};
    std::memcpy(&h, after.data(), sizeof h);
    EXPECT_EQ(+h.lineCount, 1) << c.fault;
    ASSERT_EQ(gShown.size(), 1u) << c.fault;
    EXPECT_EQ(gShown[0], "Text 4950 1") << c.fault;
    gShown.clear();
  }
}

// With a good line only, converting with clearing leaves just the head and shows no message.
TEST_F(TextLines, ConvertedAndClearedLeavesNoLine) {
  const core::TBox2D v = ui::CurrentViewBox;
  WriteLines({Line("AV", v.min.x + 5, Middle(v.min.y, v.max.y), 10.0f, 1)});
  drawing::TextLinesToLayers(true);
  EXPECT_GT(drawing::PathFileRecords(drawing::LayerFileName(1)), 0);
  EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")).size(), size_t(core::kTextLinesHeadSize));
  EXPECT_TRUE(gShown.empty());
}

TEST_F(TextLines, HiddenLayerIsNeitherDrawnNorAnError) {
  const core::TBox2D v = ui::CurrentViewBox;
  const std::string before =
      WriteLines({Line("AV", v.min.x + 5, Middle(v.min.y, v.max.y), 30.0f / ui::ViewScaleX, 1)});
  // Layer 1 is switched off before drawing; neither frame nor glyphs may appear, and no message is
  // shown.
  drawing::LayerVisible[1] = 0;
  ClearScreen();
  drawing::DrawTextLines();
  EXPECT_EQ(Count(kFrameColour), 0);
  EXPECT_EQ(Count(ui::LayerColor(1)), 0);
  EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")), before);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(TextLines, ExtentsAreFramesOfStraightTextAndStrokesOfArcText) {
  core::TTextLinesHead head{};
  drawing::InitTextLinesHeader(head);
  // The straight line is on layer 1 and the arc line, with radius 30, on layer 3, so each can be
  // asked for by layer below.
  const core::TTextParams straight = Line("AVA", 10, 20, 8, 1), arc = Line("AVAV", 50, 60, 5, 3, 30.0f);
  // The frame of the straight line, as the layout gives it.
  core::TTextParams p = straight;
  core::TTextPlacement frame{};
  // Laid out on copies, so straight and arc are written to the file later as built.
  ASSERT_TRUE(drawing::LayoutTextLine(head, p, frame, 0, 0, false));
  // The strokes of the arc line, rendered on their own.
  core::TTextParams q = arc;
  core::TTextPlacement arcFrame{};
  ASSERT_TRUE(drawing::LayoutTextLine(head, q, arcFrame, 0, 0, false));
  int16_t channel = 0;
  // Between the two RecordBuffers calls the arc's strokes go as path records into arc.TMP, which
  // is then read back.
  core::OpenChannel(Path("arc.TMP"), core::kChannelPathNew, channel, core::kAccessReadWrite);
  core::RecordBuffers(core::kChannelPath, true);
  drawing::RenderTextLine(head, q, arcFrame, uint16_t(channel));
  core::RecordBuffers(core::kChannelPath, false);
  core::CloseChannel(channel);
  const Records strokes = drawing_test::ReadPath(Path("arc.TMP"));
  ASSERT_FALSE(strokes.empty());
  // Min starts at 1e9 and max at -1e9, so the first record sets both sides.
  core::TBox2D want{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
  for (const core::TPathRecord& r : strokes) {
    // The unary plus passes each field as a temporary value to std::min and std::max, which take
    // their arguments by reference.
    want.min.x = std::min(+want.min.x, +r.x), want.min.y = std::min(+want.min.y, +r.y);
    want.max.x = std::max(+want.max.x, +r.x), want.max.y = std::max(+want.max.y, +r.y);
  }
  const float eps = 1e-4f;

  WriteLines({straight, arc});
  core::TBox2D box{};
  drawing::TextLinesToVectors(1, box);
  EXPECT_NEAR(+box.min.x, +frame.corners[0][0], eps);
  EXPECT_NEAR(+box.min.y, +frame.corners[0][1], eps);
  EXPECT_NEAR(+box.max.x, +frame.corners[2][0], eps);
  EXPECT_NEAR(+box.max.y, +frame.corners[2][1], eps);

  drawing::TextLinesToVectors(3, box);
  EXPECT_NEAR(+box.min.x, +want.min.x, eps);
  EXPECT_NEAR(+box.min.y, +want.min.y, eps);
  EXPECT_NEAR(+box.max.x, +want.max.x, eps);
  EXPECT_NEAR(+box.max.y, +want.max.y, eps);
  // Strokes, not the corners of the frame.
  core::TBox2D corners{{1, 1e9f, 1e9f}, {5, -1e9f, -1e9f}};
  for (const auto& c : arcFrame.corners) {
    corners.min.x = std::min(+corners.min.x, +c[0]), corners.min.y = std::min(+corners.min.y, +c[1]);
    corners.max.x = std::max(+corners.max.x, +c[0]), corners.max.y = std::max(+corners.max.y, +c[1]);
  }
  // The largest gap between the box and the frame's corner box must exceed 0.1, so an arc extent
  // taken from the corners would fail.
  const float apart = std::max({std::fabs(box.min.x - corners.min.x), std::fabs(box.min.y - corners.min.y),
                                std::fabs(box.max.x - corners.max.x), std::fabs(box.max.y - corners.max.y)});
  EXPECT_GT(apart, 0.1f);

  // All layers: both merged; no lines: the empty box and no extents.
  drawing::TextLinesToVectors(-1, box);
  EXPECT_NEAR(+box.min.x, std::min(+frame.corners[0][0], +want.min.x), eps);
  EXPECT_NEAR(+box.max.y, std::max(+frame.corners[2][1], +want.max.y), eps);
  WriteLines({});
  // With no lines the extents are reported as absent and the box is reset, with min.x at 100000.
  EXPECT_FALSE(drawing::TextLinesExtents(box));
  EXPECT_EQ(+box.min.x, 100000.0f);
}

// The reference point is (10, 20); scaling by (2, 3) maps (30, 40) to (50, 80) and the height 5 to
// 10 (times the x factor); moving by (5, -7) gives (35, 33) with the height kept.
TEST_F(TextLines, MovingAndScalingChangeReferencePointAndHeight) {
  const core::TPathRecord2D reference{0, 10.0f, 20.0f};
  struct Case {
    uint8_t kind;
    core::TPathRecord2D factors;
    float x, y, height;
  } const cases[] = {
      {drawing::kTextScale, {0, 2.0f, 3.0f}, 50.0f, 80.0f, 10.0f},  // (30, 40) -> 10 + 2 x 20, 20 + 3 x 20
      {drawing::kTextMove, {0, 5.0f, -7.0f}, 35.0f, 33.0f, 5.0f},
      {2, {0, 5.0f, -7.0f}, 30.0f, 40.0f, 5.0f},  // other kinds change nothing
  };
  for (const Case& c : cases) {
    WriteLines({Line("AV", 30, 40, 5, 1), Line("VA", 30, 40, 5, 3)});
    // Only layer 1 is named, so the line on layer 3 must come through untouched.
    drawing::TransformTextLines(1, reference, c.factors, c.kind);
    const core::TTextLine moved = StoredLine(0), other = StoredLine(1);
    EXPECT_FLOAT_EQ(+moved.params.x, +c.x) << int(c.kind);
    EXPECT_FLOAT_EQ(+moved.params.y, +c.y) << int(c.kind);
    EXPECT_FLOAT_EQ(+moved.params.height, +c.height) << int(c.kind);
    EXPECT_EQ(+other.params.x, 30.0f) << int(c.kind);  // another layer stays
    EXPECT_EQ(+other.params.height, 5.0f) << int(c.kind);
    // The case that changes nothing has its placement left unchecked.
    if (c.kind == 2) continue;
    // Laid out again: the frame starts at the new reference point and is as
    // high as the new height.
    EXPECT_FLOAT_EQ(+moved.placement.corners[0][0], +c.x) << int(c.kind);
    EXPECT_FLOAT_EQ(+moved.placement.corners[0][1], +c.y) << int(c.kind);
    // The frame's height is the y of corner 3 minus the y of corner 0.
    EXPECT_NEAR(moved.placement.corners[3][1] - moved.placement.corners[0][1], +c.height, 1e-4) << int(c.kind);
  }
  // Every layer when the layer is negative.
  WriteLines({Line("AV", 30, 40, 5, 1), Line("VA", 30, 40, 5, 3)});
  // Layer -1 scales the layer 3 line too: height 5 × 2 = 10.
  drawing::TransformTextLines(-1, reference, {0, 2.0f, 3.0f}, drawing::kTextScale);
  EXPECT_FLOAT_EQ(StoredLine(1).params.height, 10.0f);
}

// The sample sign of the fixtures in our Roman face, through the view's
// slots: the drawing's modes show the lines and take them into the extents
// (one lies above the work area); the layers-only mode leaves them out. The
// picture stays in test_output/ to be looked at.
TEST_F(TextLines, SampleSignInTheView) {
  // A font and a prepared list file are copied into the test directory; the display hooks are
  // saved so they can be put back at the end.
  std::filesystem::copy_file(std::string(HOLVANE_PROGRAM_DIR) + "/G1500010.VZE", Path("G1500010.VZE"));
  std::filesystem::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/text_lines/VS01.TMP", Path("VS01.TMP"));
  const std::string before = test_support::ReadFile(Path("VS01.TMP"));
  const ui::TDisplayModeHooks saved = ui::DisplayModeHooks;
  // Through these hooks ZoomToExtents reaches the text lines.
  ui::DisplayModeHooks.DrawTextLines = drawing::DrawTextLines;
  ui::DisplayModeHooks.TextLinesExtents = drawing::TextLinesExtents;

  // Mode 0 must draw no layer 1 pixels; mode 2 must draw the lines and widen the view to hold the
  // top line.
  drawing::ZoomToExtents("", 0);
  EXPECT_EQ(Count(ui::LayerColor(1)), 0);
  drawing::ZoomToExtents("", 2);
  EXPECT_GE(+ui::CurrentViewBox.max.y, 131.99f);  // the top line, 12 mm high at y 120
  for (int16_t layer : {1, 3, 5}) EXPECT_GT(Count(ui::LayerColor(layer)), 20) << layer;
  EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")), before);
  platform::SaveSurfacePng(platform::Host().Screen(), test_support::OutputFile("text_lines_sign.png"));
  // Restores the hooks so later tests see them as they were.
  ui::DisplayModeHooks = saved;
}

// "Into the drawing" engraves and clears, "back" keeps the lines; both go
// on. Esc and the right button stop.
TEST_F(TextLines, AskTextToDrawing) {
  // The box is laid out as the dialog lays it out, so the clicks land at the centres of its
  // buttons, which are indexed from 1 here.
  const auto text = [](int16_t n) { return core::LanguageText(n, -39); };
  const ui::TMessageBoxLayout box = ui::LayoutButtonMessageBox(
      text(2885), text(512) + "\r\n(" + text(348) + ")?", {text(1493), text(609), text(2035)},
      {"TextInGrafik", "OK", "Abbruch"});
  const auto click = [](const ui::TButtonRect& b) {
    return "click " + std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2) + "\n";
  };
  struct Case {
    std::string script;
    bool goesOn, engraved;
  } const cases[] = {
      {click(box.buttons[1]), true, true},
      {click(box.buttons[2]), true, false},
      {click(box.buttons[3]), false, false},
      {"key Esc\n", false, false},
      {"click 300 300 right\n", false, false},
  };
  for (const Case& c : cases) {
    // Layer 1's file is deleted so any records in it come from this case's engraving alone.
    drawing::ResetLayersState();
    core::DeleteFileIfPresent(drawing::LayerFileName(1));
    const std::string before = WriteLines({Line("AV", 20, 20, 10, 1)});
    // The short wait lets the box appear before the click or key.
    Start("wait 100\n" + c.script + "wait 100000\n");
    EXPECT_EQ(drawing::AskTextToDrawing(), +c.goesOn) << c.script;
    EXPECT_EQ(drawing::PathFileRecords(drawing::LayerFileName(1)) > 0, c.engraved) << c.script;
    // The list file stays as written exactly when nothing was engraved.
    EXPECT_EQ(test_support::ReadFile(Path("VS01.TMP")) == before, !c.engraved) << c.script;
  }
}

TEST_F(TextLines, CountsPerLayer) {
  // Layer 1 holds "A V" and "AVA": 2 lines and 5 characters, so the space is not counted; the
  // empty line on layer 3 counts as no line, and layer 50 is accepted.
  WriteLines({Line("A V", 1, 1, 5, 1), Line("AVA", 1, 1, 5, 1), Line("", 1, 1, 5, 3), Line("V", 1, 1, 5, 50)});
  drawing::TLayerTextCounts counts{};
  // Set to 9 beforehand and expected to be 0 afterwards, so the counts are cleared before
  // counting.
  counts[7].lines = 9;
  drawing::CountTextPerLayer(counts);
  EXPECT_EQ(+counts[1].lines, 2);
  EXPECT_EQ(+counts[1].characters, 5);
  EXPECT_EQ(+counts[3].lines, 0);
  EXPECT_EQ(+counts[50].characters, 1);
  EXPECT_EQ(+counts[7].lines, 0);
  // Counting also loads the head into TextLinesHead, which holds all 4 lines.
  EXPECT_EQ(+core::TextLinesHead.lineCount, 4);
}

}  // namespace
