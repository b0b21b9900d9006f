#pragma once
// The picture imports' tests: relief files read back byte by byte, the
// pictures as ImageMagick decodes them, and the messages a conversion shows.
#include <cstring>
#include <string>
#include <vector>

#include "core/relief_header.hpp"
#include "core/system_helpers.hpp"
#include "relief/relief_fixture.hpp"

namespace relief_test {

const std::string kPictures = std::string(HOLVANE_TEST_FIXTURES) + "/pictures/";

struct TReliefFile {
  core::TReliefHeader head{};
  std::vector<int16_t> cells;
  bool Valid() const { return cells.size() == size_t(head.Rows) * head.Columns && !cells.empty(); }
  int16_t At(int r, int k) const { return cells[size_t(r) * head.Columns + size_t(k)]; }
};

inline TReliefFile ReadRelief(const std::string& path) {
  const std::vector<uint8_t> b = test_support::ReadFileBytes(path);
  TReliefFile f;
  if (b.size() < 128) return f;
  std::memcpy(&f.head, b.data(), 128);
  f.cells.resize((b.size() - 128) / 2);
  std::memcpy(f.cells.data(), b.data() + 128, f.cells.size() * 2);
  return f;
}

// ImageMagick's decode: "rgb" 3 bytes a pixel, "gray" 1 (or 2 with depth 16).
inline std::string ImageMagick(const std::string& path, const std::string& form, int depth = 8) {
  return Run("convert '" + path + "' -depth " + std::to_string(depth) + " -endian LSB " + form + ":-");
}

inline uint32_t RgbAt(const std::string& rgb, size_t i) {
  const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + 3 * i;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

class PictureFixture : public ReliefFixture {
 protected:
  static inline std::vector<std::string> messages;
  static inline std::vector<int32_t> pathErrors;

  void SetUp() override {
    ReliefFixture::SetUp();
    // What an earlier test noted is not this test's.
    messages.clear(), pathErrors.clear();
    // Texts up to the program's own numbers: "Text n".
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 6600);
    Start("wait 100000\n");
  }
  void TearDown() override {
    core::MessageBoxObserver = nullptr;
    ReliefFixture::TearDown();
  }
  // A fresh screen (see ReliefFixture::Start) that notes every message box
  // and every code handed to the path-error messages.
  void Begin(const std::string& script) {
    Start(script);
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    messages.clear(), pathErrors.clear();
    core::MessageBoxObserver = [](const std::string&, const std::string& text) { messages.push_back(text); };
    core::Hooks.ShowPathError = [] { pathErrors.push_back(core::IoErrorCode); };
  }
  std::string Work() const { return Path("RELAR0.TMR"); }
  TReliefFile WorkRelief() const { return ReadRelief(Work()); }
};

}  // namespace relief_test
