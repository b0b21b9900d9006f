// The font catalogue at a first start of the real program.
#include <algorithm>
#include <cstring>

#include "app/program_run.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;

std::vector<std::string> FontFilesOf(const fs::path& folder) {
  std::vector<std::string> names;
  // Only the exact upper-case extension ".VZE" counts, and the sort puts names in plain byte
  // order, the order the catalogue must list them in.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".VZE") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Names and descriptions as the catalogue lists them: a count + 1, string[12]s, string[32]s.
void ExpectCatalogueOf(const fs::path& folder, const std::vector<std::string>& fonts) {
  const std::string par = ReadFile((folder / "TRUVVZE.PAR").string());
  // The layout is a two-byte little-endian count, then 13 bytes per name (length byte plus 12),
  // then 33 per description (length byte plus 32); two fonts give 2 + 2 * 46 = 94 bytes and a
  // count of 3.
  ASSERT_EQ(par.size(), 2 + fonts.size() * 46);
  EXPECT_EQ(uint8_t(par[0]) + 256 * uint8_t(par[1]), int(fonts.size() + 1));
  for (size_t i = 0; i < fonts.size(); ++i) {
    const std::string name = par.substr(2 + 13 * i, 13);
    EXPECT_EQ(name.substr(1, size_t(uint8_t(name[0]))), fonts[i]) << i;
    const std::string font = ReadFile((folder / fonts[i]).string());
    // Each description is the font file's bytes 15 to 47, its length byte included.
    EXPECT_EQ(par.substr(2 + 13 * fonts.size() + 33 * i, 33), font.substr(15, 33)) << fonts[i];
  }
}

TEST_F(ProgramRun, FirstStartCataloguesTheShippedFontsInByteOrder) {
  const std::vector<std::string> fonts = FontFilesOf(program_);
  ASSERT_GE(fonts.size(), 2u);
  ASSERT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  const RunResult r = Run("wait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  // With fonts present, the run answers no message box, so no warning appears.
  EXPECT_EQ(Count(r.stderrText, "message box answered"), 0) << r.stderrText;
  ExpectCatalogueOf(program_, fonts);
  EXPECT_FALSE(fs::exists(program_ / "LEER.VZE"));
}

TEST_F(ProgramRun, FirstStartWithoutFontsMakesAnEmptyFontAndWarns) {
  for (const std::string& name : FontFilesOf(program_)) fs::remove(program_ / name);
  // The leading "answer ok" takes the missing-font warning raised at start.
  const RunResult r = Run("answer ok\nwait 2500\nclose\nanswer yes\n");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Holvane: Datei | Keine Gravierschrift (*.VZE) gefunden!"), 1)
      << r.stderrText;
  ASSERT_TRUE(fs::exists(program_ / "LEER.VZE"));
  EXPECT_EQ(fs::file_size(program_ / "LEER.VZE"), 1661u);
  // The made empty font is then catalogued alone, with a count of 2.
  ExpectCatalogueOf(program_, {"LEER.VZE"});
}

}  // namespace
