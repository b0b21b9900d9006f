/*
 * Tests the two point-list readers: each case writes a text to a file, reads it with the reader
 * for plain three-number lines or for X/Y/Z words into a layer file, and compares the records read
 * back, as text, along with the message boxes shown. SetUp routes the message-box observer into a
 * shared list and TearDown unhooks it, so each case clears that list before it reads.
 */
#include "exchange/point_lists.hpp"

#include <gtest/gtest.h>

#include "exchange_fixture.hpp"

namespace exchange_test {
namespace {

class PointLists : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The lambda has no captures, so it reaches the list through the function-local static in
    // Boxes.
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { Boxes().push_back(text); };
    Boxes().clear();
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ExchangeFixture::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  Records Read(const std::string& text, bool fia) {
    std::ofstream(Path("in.txt"), std::ios::binary | std::ios::trunc) << text;
    // Removing the old layer file means a reader that writes nothing cannot leave an earlier
    // case's result to be read back.
    fs::remove(Path("layer.tmp"));
    // The queued answer dismisses a box a reader may raise, such as the "Text 42" notice for an
    // empty file.
    Start("answer ok\n");
    if (fia) exchange::ReadFiaPoints(Path("in.txt"), Path("layer.tmp"), exchange::kPointListTolerance);
    else exchange::ReadDocPoints(Path("in.txt"), Path("layer.tmp"), exchange::kPointListTolerance);
    return ReadPath(Path("layer.tmp"));
  }
};

std::string Points(const Records& r) {
  std::string s;
  for (const TPathRecord& p : r) {
    char buf[80];
    // %g prints 150.0 as "150" and 1.006 as "1.006", which is the form the cases' strings use.
    std::snprintf(buf, sizeof buf, "%d %g %g %g;", p.kind, double(p.x), double(p.y), double(p.z));
    s += buf;
  }
  return s;
}

TEST_F(PointLists, DocFiles) {
  const struct {
    const char* text;
    const char* points;
    size_t boxes;
  } cases[] = {
      {"X Y Z\n1 2 3\n", "", 1},                                       // a heading ends the list at once: nothing taken
      {"1 1 0\n1.004 1.004 0\n", "11 1 1 0;", 0},                      // closer than 0.005: merged
      {"1 1 0\n1.006 1 0\n", "11 1 1 0;12 1.006 1 0;", 0},             // 0.006 apart: both stay
      {"1.5E2, 2 -1\n", "11 150 2 -1;", 0},                            // an exponent
      {"0 0 0\n5 5 -1\nend\n7 7 7\n", "11 0 0 0;12 5 5 -1;", 0},       // a line without three numbers ends it
      {"0 0 0\n5 5 -1\ninformation\n", "11 0 0 0;12 5 5 -1;", 0},     // a word that only begins like "inf"
  };
  for (const auto& c : cases) {
    Boxes().clear();
    EXPECT_EQ(Points(Read(c.text, false)), c.points) << c.text;
    EXPECT_EQ(Boxes().size(), c.boxes) << c.text;
  }
}

TEST_F(PointLists, FiaFiles) {
  const struct {
    const char* text;
    const char* points;
  } cases[] = {
      {"X1 Y2 Z-1\nY5\n", "11 1 2 0;12 1 2 -1;12 1 5 -1;"},                              // modal x and z
      {"X1 Y1 Z-1\nX2\nM30\nX5 Y5\nX6\n", "11 1 1 0;12 1 1 -1;12 2 1 -1;11 5 5 0;12 5 5 -1;12 6 5 -1;"},
      {"M30\nG1 X5\nX2 Y2\n", "11 2 2 0;12 2 2 0;"},                                      // an unknown word ends its line
      {"X1.5E1 Y0\n", "11 15 0 0;12 15 0 0;"},
  };
  // Each run starts with a move (kind 11) at z 0 and then a plunge (12) at the same x and y, so
  // "X1 Y1 Z-1" gives "11 1 1 0;12 1 1 -1;". M30 starts a new run that keeps the modal z.
  for (const auto& c : cases) EXPECT_EQ(Points(Read(c.text, true)), c.points) << c.text;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PointLists, EmptyFilesShowNoData) {
  // Both readers on an empty file, and FIA on a line holding only an unknown word, give no records
  // and exactly one box.
  for (const auto& [text, fia] : std::vector<std::pair<std::string, bool>>{{"", false}, {"", true}, {"G1\n", true}}) {
    Boxes().clear();
    EXPECT_TRUE(Read(text, fia).empty());
    ASSERT_EQ(Boxes().size(), 1u) << text << fia;
    EXPECT_EQ(Boxes()[0], "Text 42");
  }
}

}  // namespace
}  // namespace exchange_test
