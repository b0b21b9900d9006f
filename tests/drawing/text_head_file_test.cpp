// The text-line head: its sign number check and writing it back in place.
#include "drawing/text_head_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"

namespace {

namespace fs = std::filesystem;

TEST(TextHeadFile, SignNumberOutsideItsRangeBecomesOne) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 1}, {100000, 100000}, {-100000, -100000}, {100001, 1}, {-500000, 1}, {42, 42}, {INT32_MIN, 1}};
  for (auto [in, out] : cases) {
    core::TTextLinesHead h{};
    h.runningNumber = in;
    drawing::ValidateTextHeaderNumber(h);
    EXPECT_EQ(+h.runningNumber, out) << in;
  }
}

TEST(TextHeadFile, HeadIsWrittenOverTheStartOfTheFile) {
  std::string tmpl = (fs::temp_directory_path() / "holvane_texthead_XXXXXX").string();
  const std::string folder = std::string(mkdtemp(tmpl.data())) + "/";
  core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  const std::string lines(core::kTextLinesHeadSize + 2 * core::kTextLineSize, '\x55');
  std::ofstream(folder + "VS01.TMP", std::ios::binary) << lines;

  core::TTextLinesHead h{};
  h.lineCount = 1;
  h.runningNumber = 77;
  drawing::SaveTextLinesHeader(h, 2);
  EXPECT_EQ(+h.lineCount, 2);
  drawing::SaveTextLinesHeader(h, 0);  // a smaller number leaves the count
  EXPECT_EQ(+h.lineCount, 2);

  std::ifstream in(folder + "VS01.TMP", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.size(), lines.size());
  core::TTextLinesHead back{};
  std::memcpy(&back, bytes.data(), sizeof back);
  EXPECT_EQ(+back.lineCount, 2);
  EXPECT_EQ(+back.runningNumber, 77);
  EXPECT_EQ(bytes[core::kTextLinesHeadSize], '\x55');  // the lines stay

  fs::remove_all(folder);
  core::WorkFolder.clear();
}

}  // namespace
