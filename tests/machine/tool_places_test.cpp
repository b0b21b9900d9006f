// The tool places and tool-length offset dialogs with scripted input: the
// scroll steps and their ends, the changer-present letter, closing by a
// click outside (block 22 stored) and F2 teaching a place or its approach
// point by jog.
#include "machine/tool_places.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "machine/jog_dialog.hpp"
#include "machine_fixture.hpp"

namespace {

namespace m = machine;

// One jog the dialog asked for: its caption and the axis flags.
struct TJogCall {
  std::string caption;
  uint8_t flags;
};
std::vector<TJogCall> jogCalls;

// Always answers 101, 102, and sets z to 103 only when the flags ask for Z, so the stored Z shows
// whether Z was jogged.
void RecordingJog(std::string_view caption, std::string_view, uint8_t flags, uint8_t, float& x, float& y, float& z,
                  float&, core::TMachineRecord&, m::TMachineJob&, bool) {
  jogCalls.push_back({std::string(caption), flags});
  x = 101, y = 102;
  if (flags & m::kJogZ) z = 103;
}

// left and right are the x edges of a 360 pixel wide box, centred and aligned down to 8 pixels.
// With ScreenMaxX 639: (320 - 180) / 8 * 8 = 140, and right = 499.
class ToolPlaces : public machine_test::MachineFixture {
 protected:
  core::TMachineRecord rec{};
  m::TMachineJob job;
  int left = 0, right = 0;

  void SetUp() override {
    MachineFixture::SetUp();
    jogCalls.clear();
    // rec starts as the stored block, so comparing the stored block with rec after a dialog checks
    // only what the dialog changed.
    core::ReadParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
    left = ((core::ScreenMaxX + 1) / 2 - 180) / 8 * 8, right = left + 359;
  }
  void TearDown() override {
    m::ResetToolPlacesState();
    MachineFixture::TearDown();
  }
  // The top edge of a box of half height `half`, aligned down to a 16 pixel text row, less 20.
  // With ScreenMaxY 479 and half 104: 136 / 16 * 16 = 128, less 20 = 108.
  int Top(int half) const { return ((core::ScreenMaxY + 1) / 2 - half) / 16 * 16 - 20; }
  static std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
  }
  // The value cell of text row r of a box whose top edge is y1.
  std::string RowClick(int y1, int r) const { return Click(left + 270, (y1 / 16 + 1 + r) * 16 + 8); }
  // Scroll button k (0 one back .. 3 one on) of a box from y1 to y2.
  std::string Scroll(int y1, int y2, int k) const {
    // Button centres 10 and 27 pixels inside each end of the box's right column.
    const int ys[4] = {y1 + 10, y1 + 27, y2 - 27, y2 - 10};
    return Click(right - 21, ys[k]);
  }
  // Bottom-left corner of the screen, outside every box, which closes the dialog.
  std::string Outside() const { return Click(4, core::ScreenMaxY - 4); }
  // Ten Backspaces clear up to ten characters of the field before the new value is typed.
  static std::string Type(const std::string& v) {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "key Backspace\n";
    return s + "text " + v + "\n";
  }
  core::TMachineRecord Stored() const {
    core::TMachineRecord r{};
    core::ReadParamBlock(core::kMachineBlock, &r, int(sizeof r));
    return r;
  }
  void Places(const std::string& script) {
    Start(script + "wait 100000000\n");
    m::EditToolPlaces(rec, job);
  }
};

// Single steps keep within places 1 to 99; page steps keep first rows between 1 and 92. For
// example 3 - 5 gives 1, 94 + 5 gives 99, and 85 + 8 gives 92.
TEST_F(ToolPlaces, ScrollStepsKeepToThePlacesAndPages) {
  const struct {
    bool page;
    int from, by, expected;
  } cases[] = {{false, 99, 5, 99}, {false, 3, -5, 1}, {false, 94, 5, 99}, {false, 7, -5, 2}, {false, 1, -1, 1},
               {true, 85, 8, 92}, {true, 92, 1, 92}, {true, 9, -8, 1}, {true, 10, -8, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(c.page ? m::StepOffsetPage(c.from, c.by) : m::StepToolPlace(c.from, c.by), c.expected)
        << c.from << " " << c.by;
}

// Row 0 of the box starting at top + 32 is the changer field: Y is stored as 'J', and Enter moves
// on to the height field, which takes 25.
TEST_F(ToolPlaces, YesInTheChangerFieldStoresJAndAClickOutsideStoresTheBlock) {
  rec.AutoToolChanger = 'N';
  const int top = Top(104);
  Places(RowClick(top + 32, 0) + "text Y\nkey Enter\n" + Type("25") + "key Enter\n" + Outside());
  EXPECT_EQ(+rec.AutoToolChanger, 'J');
  const float h = rec.ToolChangeTravelHeight;
  EXPECT_FLOAT_EQ(h, 25.0f);
  const core::TMachineRecord stored = Stored();
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0);
}

TEST_F(ToolPlaces, FiveBackFromThreeAndTheLastPlace) {
  const int top = Top(104), y1 = top + 96, y2 = top + 215 - 12;
  // Place 3 by two steps, five back gives 1: its X is edited.
  Places(Scroll(y1 + 1, y2 - 1, 3) + Scroll(y1 + 1, y2 - 1, 3) + Scroll(y1 + 1, y2 - 1, 1) + RowClick(y1, 1) +
         Type("11") + "key Enter\nkey Esc\n" + Outside());
  // Place 3's X keeps 0, so the edit went to place 1 at index 0 and not to the place the two steps
  // reached.
  const float x1 = rec.ToolPlaces[0].X, x3 = rec.ToolPlaces[2].X;
  EXPECT_FLOAT_EQ(x1, 11.0f);
  EXPECT_FLOAT_EQ(x3, 0.0f);
  // Place 99 typed, five on stays at 99.
  Places(RowClick(y1, 0) + "key Backspace\nkey Backspace\ntext 99\nkey Enter\nkey Esc\n" + Scroll(y1 + 1, y2 - 1, 2) +
         RowClick(y1, 2) + Type("12") + "key Enter\nkey Esc\n" + Outside());
  // Place 99 is at index 98; scroll button 2 (five on) leaves the table at 99.
  const float y99 = rec.ToolPlaces[98].Y;
  EXPECT_FLOAT_EQ(y99, 12.0f);
}

// Rows 1 and 3 teach the place itself with Z (flags 0x17). Rows 4 and 5 teach only the approach X
// and Y (0x13), and X, Y and Z keep 0.
TEST_F(ToolPlaces, F2TeachesThePlaceOrItsApproachPoint) {
  m::PlaceJog = RecordingJog;
  const int top = Top(104), y1 = top + 96;
  const struct {
    int row;
    const char* caption;
    uint8_t flags;
    float x, y, z, ax, ay;
  } cases[] = {{1, "Text 1608", 0x17, 101, 102, 103, 0, 0}, {3, "Text 1608", 0x17, 101, 102, 103, 0, 0},
               {4, "Text 1609", 0x13, 0, 0, 0, 101, 102}, {5, "Text 1609", 0x13, 0, 0, 0, 101, 102}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    jogCalls.clear();
    // Each case starts place 1 at zeros with offset 1.0, so only this case's jog shows in it.
    rec.ToolPlaces[0] = core::TToolPlace{0, 0, 0, 0, 0, 1.0f};
    Places(RowClick(y1, c.row) + "key F2\nwait 20\nkey Esc\n" + Outside());
    ASSERT_EQ(jogCalls.size(), 1u);
    EXPECT_EQ(jogCalls[0].caption.substr(0, 9), c.caption);
    EXPECT_EQ(jogCalls[0].flags, c.flags);
    const core::TToolPlace p = rec.ToolPlaces[0];
    const float got[5] = {p.X, p.Y, p.Z, p.ApproachX, p.ApproachY}, want[5] = {c.x, c.y, c.z, c.ax, c.ay};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(got[k], want[k]) << k;
  }
}

TEST_F(ToolPlaces, TheOffsetTableEndsAtPlace99) {
  // Thirteen page steps reach the last page. Its row 7 is place 99, so the second Enter stays on
  // that row and 6.5 overwrites 5.5.
  const int top = Top(88), y1 = top + 32, y2 = top + 183 - 12;
  std::string script;
  for (int i = 0; i < 13; ++i) script += Scroll(y1 + 1, y2 - 1, 2);
  Start(script + RowClick(y1, 7) + Type("5.5") + "key Enter\n" + Type("6.5") + "key Enter\nkey Esc\n" + Outside() +
        "wait 100000000\n");
  m::EditToolLengths(rec, job);
  const float last = rec.ToolPlaces[98].ToolLengthOffset, before = rec.ToolPlaces[97].ToolLengthOffset;
  EXPECT_FLOAT_EQ(last, 6.5f);  // moving on from the last row of the last page stays there
  EXPECT_FLOAT_EQ(before, 1.0f);
  const core::TMachineRecord stored = Stored();
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0);
}

}  // namespace
