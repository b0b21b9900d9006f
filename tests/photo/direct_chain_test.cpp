#include "photo/direct_chain.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "photo/photo_fixture.hpp"
#include "relief/relief_header.hpp"

namespace {

using photo::TExportResult;

// An 8-bit BMP whose pixel bytes are the grey values (the palette a grey
// ramp), written by hand: the bytes are the relief's raw values.
std::vector<uint8_t> GreyBmp(int width, int height, const std::function<uint8_t(int, int)>& grey) {
  const int stride = (width + 3) / 4 * 4;
  const uint32_t offset = 14 + 40 + 1024, size = offset + uint32_t(stride * height);
  std::vector<uint8_t> b(size, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, size), put32(10, offset), put32(14, 40), put32(18, uint32_t(width)), put32(22, uint32_t(height));
  put16(26, 1), put16(28, 8), put32(34, uint32_t(stride * height)), put32(38, 2835), put32(42, 2835);
  put32(46, 256);
  for (int i = 0; i < 256; ++i) b[54 + 4 * size_t(i)] = b[55 + 4 * size_t(i)] = b[56 + 4 * size_t(i)] = uint8_t(i);
  for (int y = 0; y < height; ++y)  // bottom row first
    for (int x = 0; x < width; ++x) b[offset + size_t(stride * (height - 1 - y) + x)] = grey(x, y);
  return b;
}

int gExports = 0;
TExportResult gExportResult = TExportResult::Complete;

class DirectChain : public photo_test::PhotoFixture {
 protected:
  void SetUp() override {
    PhotoFixture::SetUp();
    gExports = 0;
    gExportResult = TExportResult::Complete;
    photo::ExportHooks.ExportDinIsoAutomatic = [](const std::string& file) {
      ++gExports;
      EXPECT_EQ(file, photo::ToolPathSelectionFile());
      return gExportResult;
    };
  }
  void Picture(const std::string& name, float width, float height) {
    core::TPhotoEngravingParams p = Params();
    core::SetPathField(p.ImageFileName, Path(name), "ImageFileName");
    p.ImageWidth = width, p.ImageHeight = height;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  void Options(char mirror, char smooth) {
    core::TPhotoEngravingParams p = Params();
    p.MirrorZOnImport = mirror, p.SmoothOnImport = smooth;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  }
  core::TReliefHeader WorkHead() {
    core::TReliefHeader h;
    relief::ReadReliefWorkHeader(h);
    return h;
  }
};

// 101 x 51 pixels at 100 x 50 mm: steps of exactly 1 mm; grey 0..255: z
// scale 1 / 254. The chain rasters and hands the tool paths to the NC
// output; it succeeds only when the output reports a complete program.
TEST_F(DirectChain, SizesTheReliefAndSucceedsOnlyWithACompleteProgram) {
  Write("photo.bmp", GreyBmp(101, 51, [](int x, int) { return uint8_t(x * 255 / 100); }));
  Picture("photo.bmp", 100.0f, 50.0f);
  photo::ExecuteProductCommand(1703);
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainDone);
  const core::TReliefHeader h = WorkHead();
  EXPECT_EQ(h.Columns, 101);
  EXPECT_FLOAT_EQ(h.StepX, 1.0f);
  EXPECT_FLOAT_EQ(h.StepY, 1.0f);
  EXPECT_FLOAT_EQ(h.ZScale, 1.0f / 254.0f);
  EXPECT_EQ(gExports, 1);
  EXPECT_GT(Layer0().size(), 12u);
  EXPECT_GT(Read("VekAR1.TMP").size(), Read("WLayer0.TMP").size());  // gathered, with object heads
  EXPECT_EQ(photo::CommandLoopState.LastResultKind, 1);

  photo::CommandLoopState.LastResultKind = 3;
  for (TExportResult failing : {TExportResult::Failed, TExportResult::Cancelled, TExportResult::NotRun}) {
    gExportResult = failing;
    EXPECT_FALSE(photo::DirectImageToNc());
    photo::ExecuteProductCommand(1703);
    EXPECT_EQ(photo::CommandLoopState.LastResultKind, 3);
  }
}

// The extension decides, whatever its case: "photo.pcx" is read as PCX;
// "photo.jpg" is no picture of the chain: a message, nothing changed.
TEST_F(DirectChain, PcxByItsExtensionAndJpegRefused) {
  ASSERT_EQ(std::system(("convert -size 30x20 gradient:black-white -type Grayscale PCX:" + Path("photo.pcx")).c_str()),
            0);
  Picture("photo.pcx", 29.0f, 19.0f);
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(WorkHead().Columns, 30);

  const std::vector<uint8_t> relief = Read("RELAR0.TMR");
  std::filesystem::copy_file(Path("photo.pcx"), Path("photo.jpg"));
  Start("answer ok\nwait 100000000\n");
  Picture("photo.jpg", 29.0f, 19.0f);
  ObserveBoxes();
  gExports = 0;
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainUnsupported);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 4605", 0), 0u);
  EXPECT_EQ(Read("RELAR0.TMR"), relief);
  EXPECT_EQ(gExports, 0);
}

int gOperations = 0;

// As the relief operations work: the file becomes its backup, the result
// takes its name (here the same heights).
bool OperateLikeAReliefOperation(const std::string& name) {
  ++gOperations;
  std::filesystem::copy_file(core::FolderJoin(core::WorkFolder, name), core::FolderJoin(core::WorkFolder, "RELAR0.BAK"),
                             std::filesystem::copy_options::overwrite_existing);
  return true;
}

// Mirror and smoothing each make their input the backup; after the chain
// "RELAR0.BAK" still holds the relief from before it, so that one undo
// takes the whole chain back.
TEST_F(DirectChain, BackupHoldsTheReliefFromBeforeTheChain) {
  photo_test::THead before;
  before.columns = 7, before.rows = 5, before.rawMax = 9;
  WriteWorkRelief(photo_test::Int16Relief(before, [](int r, int k) { return int16_t((r + k) % 10); }));
  const std::vector<uint8_t> original = Read("RELAR0.TMR");
  gOperations = 0;
  photo::ProductServices.MirrorReliefInPlace = [](const std::string& name, int16_t mode) {
    EXPECT_EQ(mode, 3);
    return OperateLikeAReliefOperation(name);
  };
  photo::ProductServices.SmoothReliefWorkFile = [](int16_t kernel) {
    EXPECT_EQ(kernel, 7);
    return OperateLikeAReliefOperation("RELAR0.TMR");
  };
  Write("photo.bmp", GreyBmp(20, 10, [](int x, int y) { return uint8_t(x * 10 + y); }));
  Picture("photo.bmp", 19.0f, 9.0f);
  Options('J', 'J');
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(gOperations, 2);
  EXPECT_EQ(Read("RELAR0.BAK"), original);
  EXPECT_EQ(WorkHead().Columns, 20);
  EXPECT_FALSE(std::filesystem::exists(Path("RELAR0.CHN")));

  // A failing step stops the chain; the backup is the relief from before this run.
  const std::vector<uint8_t> beforeSecond = Read("RELAR0.TMR");
  photo::ProductServices.SmoothReliefWorkFile = [](int16_t) { return false; };
  gExports = 0;
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(gExports, 0);
  EXPECT_EQ(Read("RELAR0.BAK"), beforeSecond);
}

// No picture named and none chosen: text 2357; a picture of one row: text
// 2359, the relief loaded with its head, no raster.
TEST_F(DirectChain, NoPictureAndFlatPictureSayWhy) {
  Start("file-dialog\nanswer ok\nanswer ok\nwait 100000000\n");
  ObserveBoxes();
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainNoPicture);
  Write("line.bmp", GreyBmp(20, 1, [](int x, int) { return uint8_t(x * 10); }));
  Picture("line.bmp", 19.0f, 1.0f);
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainFlatPicture);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 2357", 0), 0u);
  EXPECT_EQ(BoxTexts()[1].rfind("Text 2359", 0), 0u);
  EXPECT_EQ(WorkHead().Rows, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_EQ(gExports, 0);
}

// With no picture named yet the chain asks for one, keeps its name for
// the next runs and goes on with it.
TEST_F(DirectChain, AsksForThePictureWhenNoneIsNamed) {
  Write("photo.bmp", GreyBmp(101, 51, [](int x, int) { return uint8_t(x * 255 / 100); }));
  Start("file-dialog " + Path("photo.bmp") + "\nwait 100000000\n");
  core::TPhotoEngravingParams p = Params();
  p.ImageWidth = 100.0f, p.ImageHeight = 50.0f;
  core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(gExports, 1);
  EXPECT_EQ(Params().ImageFileName.Get(), Path("photo.bmp"));
}

// The options form sets the two options and the size the picture is
// engraved at; a cancelled form changes nothing.
TEST_F(DirectChain, OptionsFormSetsOptionsAndPictureSize) {
  Start("wait 100\nkey Enter\nkey Enter\ntext 120\nkey Esc\nwait 100000\n");
  photo::DirectChainOptionsDialog();
  EXPECT_FLOAT_EQ(Params().ImageWidth, 1.0f);
  Start("wait 100\ntext j\nkey Enter\ntext n\nkey Enter\ntext 120\nkey Enter\ntext 80.5\nkey Enter\nwait 100000\n");
  photo::DirectChainOptionsDialog();
  const core::TPhotoEngravingParams p = Params();
  EXPECT_EQ(p.MirrorZOnImport, 'J');
  EXPECT_EQ(p.SmoothOnImport, 'N');
  EXPECT_FLOAT_EQ(p.ImageWidth, 120.0f);
  EXPECT_FLOAT_EQ(p.ImageHeight, 80.5f);
}

// A PCX picture of one colour: its reader gives it a fixed range, so only
// the empty raster shows it; the chain says so and exports nothing.
TEST_F(DirectChain, OneColourPcxExportsNothing) {
  ASSERT_EQ(std::system(("convert -size 30x20 xc:gray50 -type Grayscale PCX:" + Path("flat.pcx")).c_str()), 0);
  Start("answer ok\nwait 100000000\n");
  Picture("flat.pcx", 29.0f, 19.0f);
  ObserveBoxes();
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainFlatPicture);
  EXPECT_EQ(gExports, 0);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 2359", 0), 0u);
}

}  // namespace
