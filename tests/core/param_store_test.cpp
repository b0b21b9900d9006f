#include "core/param_store.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/program_folders.hpp"

namespace fs = std::filesystem;
using namespace core;

namespace {

// Each test runs in a work folder of its own, with no image at start.
class ParamStore : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "holvane_par_XXXXXX").string();
    folder = mkdtemp(tmpl.data());
    WorkFolder = folder + "/";
    ResetParamStoreState();
  }
  void TearDown() override {
    ResetParamStoreState();
    WorkFolder.clear();
    fs::remove_all(folder);
  }
  std::string Path(const char* name = "TRUV.PAR") const { return folder + "/" + name; }
  std::vector<uint8_t> FileBytes(const char* name = "TRUV.PAR") const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void PutFile(size_t size, uint8_t fill, const char* name = "TRUV.PAR") const {
    std::ofstream(Path(name), std::ios::binary) << std::string(size, char(fill));
  }
};

template <typename T>
T Field(const std::vector<uint8_t>& block, size_t at) {
  T v;
  std::memcpy(&v, block.data() + at, sizeof v);
  return v;
}

std::vector<uint8_t> Block(int b) {
  std::vector<uint8_t> buf(size_t(ParamBlockSize(b)));
  ReadParamBlock(b, buf.data(), int(buf.size()));
  return buf;
}

void ExpectWorkAreaDefaults() {
  const auto b = Block(3);
  EXPECT_EQ(b[8], 26);
  EXPECT_EQ(b[9], 10);
  EXPECT_EQ(Field<int16_t>(b, 11), 5);
  EXPECT_EQ(b[13], 2);
  EXPECT_EQ(Field<float>(b, 24), 100.0f);
  EXPECT_EQ(Field<float>(b, 28), 100.0f);
  EXPECT_EQ(b[32], 7);
  EXPECT_EQ(Field<float>(b, 37), 11.0f);
  EXPECT_EQ(Field<float>(b, 46), 9.0f);
  EXPECT_EQ(Field<int16_t>(b, 50), 1006);
  EXPECT_EQ(Field<int16_t>(b, 58), -1);
  EXPECT_EQ(Field<int16_t>(b, 60), 32);
  EXPECT_EQ(b[64], 'J');
  EXPECT_EQ(Field<int16_t>(b, 77), 768);
  EXPECT_EQ(b[87], 1);
  EXPECT_EQ(Field<int16_t>(b, 88), 15);
  EXPECT_EQ(b[91], 'L');
  EXPECT_EQ(Field<int16_t>(b, 103), 1);
  EXPECT_EQ(Field<int16_t>(b, 116), 2);
  EXPECT_EQ(Field<int16_t>(b, 118), 0);
}

}  // namespace

TEST(ParamBlocks, OffsetsAndSizes) {
  const std::tuple<int, int32_t, int32_t> cases[] = {
      {-1, 0, 151},        {-7, 0, 151},         {0, 151, 152},   {3, 1564, 120},
      {15, 13629, 28000},  {69, 61105, 1},       {79, 63763, 150}, {80, 63913, 0},
      {999, 63913, 0},
  };
  for (auto [block, offset, size] : cases) {
    EXPECT_EQ(ParamBlockOffset(block), offset) << block;
    EXPECT_EQ(ParamBlockSize(block), size) << block;
  }
}

TEST_F(ParamStore, MissingFileGivesDefaultsAndIsWritten) {
  EXPECT_FALSE(CheckParamFile());
  ASSERT_TRUE(ParamImage);
  ExpectWorkAreaDefaults();
  const auto bytes = FileBytes();
  ASSERT_EQ(bytes.size(), size_t(kParamImageSize));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), ParamImage->begin()));
  EXPECT_EQ(Block(0), std::vector<uint8_t>(152, 0));
}

TEST_F(ParamStore, WrongSizedFileIsReplaced) {
  for (size_t size : {size_t(0), size_t(63912), size_t(63914)}) {
    PutFile(size, 0xAB);
    EXPECT_FALSE(CheckParamFile()) << size;
    ExpectWorkAreaDefaults();
    EXPECT_EQ(FileBytes().size(), size_t(kParamImageSize));
  }
}

TEST_F(ParamStore, ExactSizedFileIsTakenAsItStands) {
  PutFile(size_t(kParamImageSize), 0x5A, "truv.par");  // found whatever its case
  EXPECT_TRUE(CheckParamFile());
  EXPECT_EQ(Block(3), std::vector<uint8_t>(120, 0x5A));
  EXPECT_EQ(Block(-1), std::vector<uint8_t>(151, 0x5A));
  ASSERT_TRUE(SaveParamFile());
  // The save goes over the existing name instead of adding a second file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"truv.par"});
}

TEST_F(ParamStore, BlocksRoundTripThroughSaveAndLoad) {
  CheckParamFile();
  const auto before = FileBytes();
  std::vector<uint8_t> pattern(4075);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + 1);
  WriteParamBlock(22, pattern.data(), int(pattern.size()));
  EXPECT_EQ(FileBytes(), before);  // memory only until saved
  LoadParamFile(false);            // saves and releases
  EXPECT_FALSE(ParamImage);
  EXPECT_TRUE(CheckParamFile());
  EXPECT_EQ(Block(22), pattern);
  ExpectWorkAreaDefaults();
  const auto bytes = FileBytes();
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), bytes.begin() + ParamBlockOffset(22)));
}

TEST_F(ParamStore, CountsAreCutToTheBlock) {
  CheckParamFile();
  const std::vector<uint8_t> ones(100, 1);
  WriteParamBlock(69, ones.data(), int(ones.size()));  // a one-byte block
  EXPECT_EQ(Block(69), std::vector<uint8_t>{1});
  EXPECT_EQ(Block(70), std::vector<uint8_t>(160, 0));
  std::vector<uint8_t> out(100, 9);
  ReadParamBlock(69, out.data(), int(out.size()));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 9);
  WriteParamBlock(80, ones.data(), 100);  // past the last block: nothing
  ReadParamBlock(80, out.data(), 100);
  EXPECT_EQ(out[0], 1);
}

TEST_F(ParamStore, WithoutImageReadsZerosAndIgnoresWrites) {
  std::vector<uint8_t> buf(120, 7);
  WriteParamBlock(3, buf.data(), 120);
  ReadParamBlock(3, buf.data(), 120);
  EXPECT_EQ(buf, std::vector<uint8_t>(120, 0));
  EXPECT_FALSE(SaveParamFile());
  EXPECT_FALSE(fs::exists(Path()));
}
