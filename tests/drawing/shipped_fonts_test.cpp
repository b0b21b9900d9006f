// The fonts that ship in the program folder, as the build made them: each
// loads with the characters a German engraver needs, capitals are 10 units
// high, the Roman simplex face matches Hershey's own "rowmans" (parsed by a
// script of the system python3), and the tool makes the same bytes twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "font_fixture.hpp"

namespace {

using drawing_test::FontFixture;
using drawing_test::Records;

const char* const kShippedFonts[] = {"G1500010.VZE", "G1500020.VZE", "G1500030.VZE", "G1500040.VZE"};
constexpr const char* kHersheyFolder = "/usr/share/hershey-fonts/";

class ShippedFonts : public FontFixture {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    core::ProgramFolder = HOLVANE_PROGRAM_DIR;  // read only: loading writes nothing
  }
  static std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      if (pclose(p) != 0) out.clear();
    }
    return out;
  }
};

// The Greek face leaves out the umlauts: Latin accents on its letters would
// show other letters (u is its upsilon).
TEST_F(ShippedFonts, EachLoadsWithAsciiUmlautsSharpSAndDegree) {
  const std::vector<uint8_t> umlauts = {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A};
  for (const char* name : kShippedFonts) {
    const bool greek = std::string(name) == "G1500040.VZE";
    std::vector<uint8_t> codes;
    for (int c = 32; c <= 126; ++c) codes.push_back(uint8_t(c));
    if (!greek) codes.insert(codes.end(), umlauts.begin(), umlauts.end());
    for (uint8_t c : {0xE1, 0xF8}) codes.push_back(c);
    drawing::LoadEngravingFont(name);
    EXPECT_EQ(drawing::LoadedFontName, name);
    EXPECT_NE(drawing::FontHeader.description.Get(), "KeinName") << name;
    if (greek) {
      for (int c = 0x80; c <= 0xA5; ++c) EXPECT_FALSE(drawing::GlyphDefined(uint8_t(c))) << name << " " << c;
    }
    for (uint8_t c : codes) {
      EXPECT_TRUE(drawing::GlyphDefined(c)) << name << " " << int(c);
      EXPECT_GT(drawing::GlyphAdvance(c), 0.0f) << name << " " << int(c);
      if (c == 'A') {
        EXPECT_GE(Render(Params(c)).size(), 2u) << name;
      }
      // The Greek face has no letters at Y, Z, y and z: those draw nothing.
      if (c < 0x80) continue;
      EXPECT_GE(Render(Params(c)).size(), 2u) << name << " " << int(c);
    }
  }
  drawing::LoadEngravingFont("G1500010.VZE");
  EXPECT_LT(drawing::KerningAmount('A', 'V'), 0);
  EXPECT_LT(drawing::KerningAmount('T', 'o'), 0);
}

// The script face composes its accents on its own letters: just above the
// small letters' height (4.29 units), not three units higher, leaning with
// the letters (a third of a unit across per unit up); the dotless i under
// an accent has no dot; the sharp s leans as the letters do.
TEST_F(ShippedFonts, ScriptAccentsSitOnTheirLettersAndLean) {
  drawing::LoadEngravingFont("G1500030.VZE");
  const auto lowestAbove = [](const Records& r, float y0) {
    float low = 1e9f;
    for (const auto& p : r) {
      const float y = p.y;
      if (y > y0) low = std::min(low, y);
    }
    return low;
  };
  for (uint8_t c : {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x88, 0x8B, 0x8C, 0x8D, 0x93, 0x94, 0xA0, 0xA1, 0xA2, 0xA3}) {
    const Records r = Render(Params(c));
    ASSERT_GE(r.size(), 2u) << int(c);
    const float accent = lowestAbove(r, 4.5f);
    EXPECT_GT(accent, 4.6f) << int(c);
    EXPECT_LT(accent, 5.9f) << int(c);
  }
  // i with diaeresis: nothing where the i's dot stands (x 1.43..1.90,
  // y 6.19..6.67), between the two dots of the diaeresis.
  {
    const auto inDot = [](const Records& r) {
      int n = 0;
      for (const auto& p : r) {
        const float x = p.x, y = p.y;
        n += x >= 1.40f && x <= 1.95f && y >= 6.15f && y <= 6.70f;
      }
      return n;
    };
    EXPECT_GT(inDot(Render(Params('i'))), 0);
    EXPECT_EQ(inDot(Render(Params(0x8B))), 0);
  }
  // The acute leans right with the letters: its top right of its foot by
  // more than a third of its height.
  {
    const Records r = Render(Params(0x82));  // e acute
    float topX = 0, topY = -1e9f, footX = 0, footY = 1e9f;
    for (const auto& p : r) {
      const float x = p.x, y = p.y;
      if (y > 4.5f && y > topY) topX = x, topY = y;
      if (y > 4.5f && y < footY) footX = x, footY = y;
    }
    EXPECT_GT(topX - footX, (topY - footY) * 0.6f);
  }
  // Sharp s: its top stands right of its stem's foot.
  {
    const Records r = Render(Params(0xE1));
    float topX = 0, topY = -1e9f;
    for (const auto& p : r) {
      const float x = p.x, y = p.y;
      if (y > topY) topX = x, topY = y;
    }
    EXPECT_GT(topX - 1.4f, topY / 3.0f - 0.5f);
  }
}

TEST_F(ShippedFonts, CapitalHIsTenMillimetresTallAtTenMillimetres) {
  for (const char* name : kShippedFonts) {
    drawing::LoadEngravingFont(name);
    const Records h = Render(Params('H', 10.0f / 10.0f));
    ASSERT_FALSE(h.empty()) << name;
    float low = h[0].y, high = h[0].y;
    for (const auto& r : h) {
      const float y = r.y;  // a copy: the record is packed
      low = std::min(low, y), high = std::max(high, y);
    }
    EXPECT_NEAR(high - low, 10.0f, 0.005f) << name;
    EXPECT_NEAR(low, 0.0f, 0.005f) << name;  // on the baseline
  }
}

// Every ASCII glyph of G1500010.VZE against rowmans.jhf scaled 10/21: the
// same strokes, point for point, within 0.006 font units.
TEST_F(ShippedFonts, RomanSimplexMatchesTheHersheyFace) {
  const std::string jhf = std::string(kHersheyFolder) + "rowmans.jhf";
  if (!std::filesystem::exists(jhf)) GTEST_SKIP() << "hershey-fonts-data is not installed";
  const std::string table =
      Run("/usr/bin/python3 " HOLVANE_SOURCE_DIR "/tests/drawing/jhf_points.py " + jhf);
  ASSERT_FALSE(table.empty());
  drawing::LoadEngravingFont("G1500010.VZE");
  std::istringstream lines(table);
  int glyphs = 0;
  for (std::string line; std::getline(lines, line); ++glyphs) {
    std::istringstream in(line);
    int code = 0, strokes = 0;
    in >> code >> strokes;
    const Records r = Render(Params(uint16_t(code)));
    size_t at = 0;
    for (int s = 0; s < strokes; ++s) {
      int points = 0;
      in >> points;
      for (int i = 0; i < points; ++i, ++at) {
        float x = 0, y = 0;
        in >> x >> y;
        ASSERT_LT(at, r.size()) << code;
        EXPECT_EQ(+r[at].kind, i == 0 ? 11 : 10) << code;
        EXPECT_NEAR(+r[at].x, x, 0.006f) << code << " stroke " << s;
        EXPECT_NEAR(+r[at].y, y, 0.006f) << code << " stroke " << s;
      }
    }
    EXPECT_EQ(at, r.size()) << code;
  }
  EXPECT_EQ(glyphs, 95);
}

TEST_F(ShippedFonts, TwoBuildsGiveIdenticalBytes) {
  std::string sources;
  for (const char* name : kShippedFonts)
    sources += std::string(" " HOLVANE_SOURCE_DIR "/data/fonts/") + std::filesystem::path(name).stem().string() +
               ".txt";
  for (const char* out : {"one", "two"}) {
    std::filesystem::create_directory(Path(out));
    ASSERT_EQ(std::system((HOLVANE_MAKE_FONTS " '" + Path(out) + "'" + sources).c_str()), 0);
  }
  for (const char* name : kShippedFonts) {
    const std::string one = test_support::ReadFile(Path("one/") + name);
    ASSERT_GT(one.size(), 1661u) << name;
    EXPECT_EQ(one, test_support::ReadFile(Path("two/") + name)) << name;
    EXPECT_EQ(one, test_support::ReadFile(std::string(HOLVANE_PROGRAM_DIR "/") + name)) << name;
  }
}

}  // namespace
