/*
 * Checks that ListingLineText renders each record kind as its text line. Checks that
 * ShowElementListing, driven by headless key scripts, steps with command A, retypes a record's
 * kind under one undo point, leaves records alone on Esc, and answers a one-record active layer
 * with a message box. Message boxes are caught through MessageBoxObserver into gShown, and the
 * undo store is freed after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/system_helpers.hpp"
#include "core/work_backup.hpp"
#include "drawing/element_listing.hpp"
#include "drawing/layers.hpp"
#include "drawing_fixture.hpp"

namespace {

using core::TPathRecord;
using drawing_test::DrawingFixture;
using drawing_test::Records;

// Observe fills this with each message box's text, its second argument, and SetUp clears it.
std::vector<std::string> gShown;
void Observe(const std::string&, const std::string& text) { gShown.push_back(text); }

// Offset 9 lies past the kind byte and the x and y floats, so the integer's bytes go where z's
// bytes are.
TPathRecord WithZBits(uint8_t kind, float x, float y, int32_t bits) {
  TPathRecord r{kind, x, y, 0.0f};
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + 9, &bits, sizeof bits);
  return r;
}

// Byte 0 is the kind and byte 1 the text length, and the text follows from byte 2; the rest of the
// record stays zero.
TPathRecord NamePart(uint8_t kind, const std::string& text) {
  uint8_t bytes[sizeof(TPathRecord)] = {kind, uint8_t(text.size())};
  std::memcpy(bytes + 2, text.data(), text.size());
  TPathRecord r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

// Markers show only on kind-10 lines down to -917; below that, or on a move, z prints as a number.
// Angles are stored in radians and listed in degrees, and numbers too wide for their column are
// cut.
TEST(ElementListingLine, EachKindAsTheListShowsIt) {
  const float kDegree = float(M_PI / 180.0);
  const struct {
    const char* what;
    TPathRecord record;
    const char* line;
  } cases[] = {
      {"object record count", WithZBits(1, 0, 0, 25), "R0   0.000   0.000      25"},
      {"object start without a count", {1, 2, 0, 0}, "R0   2.000   0.000  0"},
      {"layer number", WithZBits(7, 1.5f, 0, 3), "O3   1.500   0.000       3"},
      {"line with a marker", {10, 12.5f, -3.25f, -905.0f}, "PE  12.500  -3.250  KrP"},
      {"last marker", {10, 0, 0, -917.0f}, "PE   0.000   0.000  AkE"},
      {"no marker below -917", {10, 0, 0, -918.0f}, "PE   0.000   0.000 -918.0"},
      {"no marker on a move", {11, 1, 2, -905.0f}, "PA   1.000   2.000 -905.0"},
      {"3D point", {12, 1, 2, 0.25f}, "P3   1.000   2.000  0.250"},
      {"name part quoted whole", NamePart(152, "Stichel 60"), "T3   \"Stichel 60\""},
      {"second name part", NamePart(153, "Grad      "), "T4   \"Grad      \""},
      {"the raster's tool name", NamePart(152, "RasterCut2"), "T3   \"RasterCut2\""},
      {"eleven characters, all a payload holds", NamePart(152, "ABCDEFGHIJK"), "T3   \"ABCDEFGHIJK\""},
      {"angles in degrees", {131, 30 * kDegree, -45 * kDegree, 180 * kDegree}, "W5  30.000 -45.000 180.00"},
      {"angles, z 0", {131, 90 * kDegree, 0, 0}, "W5  90.000   0.000  0"},
      {"tool number", {157, 12345, 1, 4}, "T8   12345   1.000  4.000"},
      {"stop", WithZBits(255, 0, 0, 0x1200 + 200), "PP   0.000   0.000 HaltS"},
      {"other pause", WithZBits(255, 0, 0, 7), "PP   0.000   0.000  7"},
      {"unknown kind", {42, 1, 2, 3}, "42   1.000   2.000  3.000"},
      {"wide numbers cut", {10, 123456.0f, -98765.4f, 1234.5f}, "PE 123456. -98765. 1234.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(drawing::ListingLineText(c.record), +c.line) << c.what;
}

class ElementListing : public DrawingFixture {
 protected:
  // Each test starts with no listing state and catches every message box.
  void SetUp() override {
    DrawingFixture::SetUp();
    gShown.clear();
    core::MessageBoxObserver = Observe;
    drawing::ResetElementListingState();
  }
  // The undo store one test allocates is freed before the base fixture resets the rest.
  void TearDown() override {
    core::FreeUndoStore();
    DrawingFixture::TearDown();
  }

  // Two contours: a move and two lines, then a move and a 3D point.
  const Records contours = {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 10, 0}, {11, 20, 20, 0}, {12, 30, 20, 1}};
};

TEST_F(ElementListing, CommandAStopsOnTheNextMove) {
  drawing_test::WritePath(Path("liste.TMP"), contours);
  // P, P, A and then Esc end on index 3, the second move.
  Start("text P\ntext P\ntext A\nkey Esc\n");
  drawing::ShowElementListing(Path("liste.TMP"));
  EXPECT_EQ(drawing::LastListingIndex(), 3);
  Start("text A\ntext A\nkey Esc\n");
  drawing::ShowElementListing(Path("liste.TMP"));
  EXPECT_EQ(drawing::LastListingIndex(), 3);  // the first A stops on the move at the start
  EXPECT_FALSE(drawing::LastListingEdited());
}

TEST_F(ElementListing, RetypedPointsChangeTheKindAndOneUndoPointTakesBoth) {
  // With an empty name the listing works on the current layer file, which the test reads back.
  const std::string layer = drawing::CurrentLayerFileName();
  drawing_test::WritePath(layer, contours);
  core::AllocUndoStore();
  // Line 1 becomes a move; line 2 a 3D point with the z typed after it.
  Start("text P\ntext P\ntext E\nkey Del\nkey Del\ntext PA\nkey Enter\n"
        "text P\ntext E\nkey Del\nkey Del\ntext P3\nkey End\ntext ;7.5\nkey Enter\nkey Esc\n");
  drawing::ShowElementListing("");
  EXPECT_TRUE(drawing::LastListingEdited());
  const Records after = drawing_test::ReadPath(layer);
  // Only records 1 and 2 change; the record count and the other three records stay byte for byte.
  ASSERT_EQ(after.size(), contours.size());
  EXPECT_TRUE(drawing_test::SameRecord(after[1], TPathRecord{11, 10, 0, 0}));
  EXPECT_TRUE(drawing_test::SameRecord(after[2], TPathRecord{12, 10, 10, 7.5f})) << drawing::ListingLineText(after[2]);
  for (size_t i : {0u, 3u, 4u}) EXPECT_TRUE(drawing_test::SameRecord(after[i], contours[i])) << i;

  ASSERT_TRUE(core::RestoreUndoPoint());  // one point, taken before the first change
  const Records undone = drawing_test::ReadPath(layer);
  ASSERT_EQ(undone.size(), contours.size());
  for (size_t i = 0; i < contours.size(); ++i) EXPECT_TRUE(drawing_test::SameRecord(undone[i], contours[i])) << i;
}

TEST_F(ElementListing, EscLeavesTheRecordAsItWas) {
  drawing_test::WritePath(Path("liste.TMP"), contours);
  Start("text P\ntext P\ntext E\nkey Del\nkey Del\ntext PA\nkey Esc\nkey Esc\n");
  drawing::ShowElementListing(Path("liste.TMP"));
  EXPECT_FALSE(drawing::LastListingEdited());
  // Same size and the same record 1 show that nothing was written.
  EXPECT_EQ(test_support::ReadFile(Path("liste.TMP")).size(), contours.size() * sizeof(TPathRecord));
  EXPECT_TRUE(drawing_test::SameRecord(drawing_test::ReadPath(Path("liste.TMP"))[1], contours[1]));
}

TEST_F(ElementListing, AOneRecordActiveLayerGivesText42) {
  drawing_test::WritePath(drawing::CurrentLayerFileName(), {{11, 0, 0, 0}});
  Start("answer ok\n");
  // No file of this name is written here. With the active layer holding one record, the listing
  // shows the box with text 42, closed by the script's answer, and ends with no index (-1).
  drawing::ShowElementListing(Path("fehlt.TMP"));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Text 42"), std::string::npos);
  EXPECT_EQ(drawing::LastListingIndex(), -1);
}

}  // namespace
