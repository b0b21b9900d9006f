#include "platform/font_file_cache.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fonts.hpp"

namespace fs = std::filesystem;

namespace platform {
namespace {

// A temporary home whose cache and configuration folders the stamp reads.
struct TempHome {
  std::string path;
  std::string oldConfig, oldCache, oldHome;
  TempHome() {
    std::string tmpl = (fs::temp_directory_path() / "holvane_fontfiles_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) oldConfig = v;
    if (const char* v = std::getenv("XDG_CACHE_HOME")) oldCache = v;
    if (const char* v = std::getenv("HOME")) oldHome = v;
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
    setenv("HOME", path.c_str(), 1);
  }
  ~TempHome() {
    auto restore = [](const char* name, const std::string& v) {
      if (v.empty()) unsetenv(name); else setenv(name, v.c_str(), 1);
    };
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("XDG_CACHE_HOME", oldCache);
    restore("HOME", oldHome);
    ResetFontCache();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(FontFileCache, AnswersGoAndComeBackAndOnlyTheirOwnStampReadsThem) {
  TFontFileAnswers answers;
  answers[{"arial", true}] = {"/usr/share/fonts/a b/Bold.ttf", 1634812302000000001, 414456};
  answers[{"tahoma", false}] = {"/x.ttf", 5, 7};
  answers[{"bad\tface", false}] = {"/y.ttf", 1, 1};  // cannot be written: left out
  const std::string text = FormatFontFileAnswers("S 1|T -|locale de", answers);
  const auto back = ParseFontFileAnswers(text, "S 1|T -|locale de");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), 2u);
  EXPECT_EQ(back->at({"arial", true}).file, "/usr/share/fonts/a b/Bold.ttf");
  EXPECT_EQ(back->at({"arial", true}).mtimeNs, 1634812302000000001);
  EXPECT_EQ(back->at({"tahoma", false}).size, 7);

  const std::string refused[] = {
      "",
      text.substr(0, text.size() - 1),                                      // cut short
      "holvane font files 2\nstamp\tS 1|T -|locale de\n",                   // another version
      "holvane font files 1\nstamp\tS 2|T -|locale de\n",                   // the set-up changed
      "holvane font files 1\nstamp\tS 1|T -|locale de\narial\t2\t/a\t1\t1\n",  // neither 0 nor 1
      "holvane font files 1\nstamp\tS 1|T -|locale de\narial\t1\t/a\t1x\t1\n",  // no number
      "holvane font files 1\nstamp\tS 1|T -|locale de\narial\t1\t/a\t1\n",      // a field short
      "holvane font files 1\nstamp\tS 1|T -|locale de\narial\t1\t/a\r\t1\t1\n",  // a name it would not write
  };
  for (const std::string& r : refused) EXPECT_FALSE(ParseFontFileAnswers(r, "S 1|T -|locale de")) << r;
  EXPECT_FALSE(ParseFontFileAnswers(text, ""));
}

TEST(FontFileCache, StampFollowsTheUserFontSetUpAndGivesWayToFontconfigsEnvironment) {
  TempHome home;
  const std::string before = FontSetupStamp();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(FontSetupStamp(), before);
  fs::create_directories(home.path + "/config/fontconfig");
  EXPECT_NE(FontSetupStamp(), before);
  setenv("FONTCONFIG_FILE", "/nowhere/fonts.conf", 1);
  EXPECT_EQ(FontSetupStamp(), "");
  unsetenv("FONTCONFIG_FILE");
}

// The program keeps what it found; the next run takes it without asking
// fontconfig, but not an answer whose file has changed since.
TEST(FontFileCache, KeptAnswersServeTheNextRunWhileTheirFileHolds) {
  TempHome home;
  const std::string kept = home.path + "/cache/holvane/fontfiles";
  KeepFontFilesIn(kept);
  const std::string found = FindFontFile("Arial", 600);
  ASSERT_FALSE(found.empty());
  ASSERT_TRUE(fs::exists(kept));

  // A stand-in face file of our own, kept as the answer for "Arial" bold.
  const std::string standIn = home.path + "/standin.ttf";
  fs::copy_file(found, standIn);
  TFontFileAnswers answers;
  answers[{"arial", true}] = AnswerForFile(standIn);
  ASSERT_TRUE(WriteFontFileAnswers(kept, FontSetupStamp(), answers));
  ResetFontCache();
  KeepFontFilesIn(kept);
  EXPECT_EQ(FindFontFile("Arial", 600), standIn);

  // The stand-in changes: the answer no longer holds, fontconfig's does.
  std::ofstream(standIn, std::ios::app) << "x";
  ResetFontCache();
  KeepFontFilesIn(kept);
  EXPECT_EQ(FindFontFile("Arial", 600), found);
  EXPECT_EQ(ReadFontFileAnswers(kept, FontSetupStamp()).at({"arial", true}).file, found);
}

}  // namespace
}  // namespace platform
