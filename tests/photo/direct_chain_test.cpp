#include "photo/direct_chain.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/work_backup.hpp"
#include "drawing/layers.hpp"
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
  // The script answers the chain's file dialogs with these pictures, one a
  // run, then its boxes as given (a fresh screen: the settings at their
  // factory values).
  void Pick(const std::vector<std::string>& steps) {
    std::string script;
    for (const std::string& step : steps) script += step + "\n";
    Start(script + "wait 100000000\n");
  }
  std::string Dialog(const std::string& name) const { return "file-dialog " + Path(name); }
  void Width(float width) {
    core::TPhotoEngravingParams p = Params();
    p.ImageWidth = width;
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
  Pick(std::vector<std::string>(7, Dialog("photo.bmp")));
  Width(100.0f);
  // The finished chain shows its cut as the raster methods do.
  static std::vector<std::string> previews;
  previews.clear();
  photo::ProductServices.PreviewPathMaterialRemoval = [](const std::string& file, bool, float) {
    previews.push_back(file);
  };
  photo::ExecuteProductCommand(1703);
  EXPECT_EQ(previews, std::vector<std::string>{drawing::ToolPathLayerFileName(0)});
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainDone);
  const core::TReliefHeader h = WorkHead();
  EXPECT_EQ(h.Columns, 101);
  EXPECT_FLOAT_EQ(h.StepX, 1.0f);
  EXPECT_FLOAT_EQ(h.StepY, 1.0f);
  EXPECT_FLOAT_EQ(h.ZScale, 1.0f / 254.0f);
  EXPECT_FLOAT_EQ(Params().ImageHeight, 50.0f);  // the picture's height, for the options form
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
  EXPECT_EQ(previews.size(), 1u);  // a failed chain shows no result
}

// The chain reads every picture type of the import, made by ImageMagick
// (a plain 24-bit BMP among them), whatever the extension's case; each
// engraves at the width with the picture's aspect. A name of another type
// is refused by the dialog: a message, nothing changed.
TEST_F(DirectChain, ReadsEveryPictureTypeOfTheImport) {
  const std::pair<const char*, const char*> pictures[] = {
      {"photo.pcx", "-type Grayscale PCX:"}, {"photo.JPG", "JPG:"},         {"photo.gif", "GIF:"},
      {"photo.tif", "TIFF:"},                {"photo.bmp", "-type TrueColor BMP3:"},
  };
  for (const auto& [name, format] : pictures) {
    SCOPED_TRACE(name);
    const std::string make =
        "convert -size 30x20 gradient:black-white -depth 8 " + std::string(format) + "'" + Path(name) + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Pick({Dialog(name)});
    Width(29.0f);
    gExports = 0;
    EXPECT_TRUE(photo::DirectImageToNc());
    EXPECT_EQ(gExports, 1);
    const core::TReliefHeader h = WorkHead();
    EXPECT_EQ(h.Columns, 30);
    EXPECT_FLOAT_EQ(h.StepX, 1.0f);
    EXPECT_NEAR(h.StepY, 1.0f, 1e-5);
  }

  const std::vector<uint8_t> relief = Read("RELAR0.TMR");
  std::filesystem::copy_file(Path("photo.pcx"), Path("photo.png"));
  Pick({Dialog("photo.png"), "answer ok", "answer ok"});
  ObserveBoxes();
  gExports = 0;
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainNoPicture);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[1].rfind("Text 2357", 0), 0u);
  EXPECT_EQ(Read("RELAR0.TMR"), relief);
  EXPECT_EQ(gExports, 0);
  EXPECT_EQ(photo::ImageFileExtension("dir.x/photo.jpeg"), ".JPEG");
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
  Pick({Dialog("photo.bmp"), Dialog("photo.bmp")});
  Width(19.0f);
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
  Write("line.bmp", GreyBmp(20, 1, [](int x, int) { return uint8_t(x * 10); }));
  Pick({"file-dialog", "answer ok", Dialog("line.bmp"), "answer ok"});
  ObserveBoxes();
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainNoPicture);
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainFlatPicture);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 2357", 0), 0u);
  EXPECT_EQ(BoxTexts()[1].rfind("Text 2359", 0), 0u);
  EXPECT_EQ(WorkHead().Rows, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("WLayer0.TMP")));
  EXPECT_EQ(gExports, 0);
}

// The chain asks at every run and keeps the name: a JPEG, then a BMP at
// the next run; a picture moved away since says so and is asked again.
TEST_F(DirectChain, AsksAtEveryRunAndAgainForAMovedPicture) {
  ASSERT_EQ(std::system(("convert -size 40x20 gradient:black-white 'JPG:" + Path("photo.jpg") + "'").c_str()), 0);
  Write("photo.bmp", GreyBmp(101, 51, [](int x, int) { return uint8_t(x * 255 / 100); }));
  Pick({Dialog("photo.jpg"), Dialog("photo.bmp"), Dialog("photo.bmp"), "answer ok", Dialog("photo.jpg")});
  ObserveBoxes();
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(WorkHead().Columns, 40);
  EXPECT_EQ(Params().ImageFileName.Get(), Path("photo.jpg"));
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(WorkHead().Columns, 101);
  EXPECT_EQ(Params().ImageFileName.Get(), Path("photo.bmp"));

  std::filesystem::rename(Path("photo.bmp"), Path("moved.bmp"));
  EXPECT_TRUE(photo::DirectImageToNc());
  EXPECT_EQ(WorkHead().Columns, 40);
  EXPECT_EQ(gExports, 3);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 4741", 0), 0u);
  EXPECT_NE(BoxTexts()[0].find(Path("photo.bmp")), std::string::npos);
}

// A photograph of 2560 x 1600 pixels engraves at the factory settings: 100
// mm wide, its height by its aspect. Shrunk below two cells of the raster,
// the message names the size the user set.
TEST_F(DirectChain, PhotoSizedPictureEngravesAtTheFactorySize) {
  ASSERT_EQ(std::system(
                ("convert -size 2560x1600 gradient:black-white -type TrueColor 'BMP3:" + Path("big.bmp") + "'").c_str()),
            0);
  Pick({Dialog("big.bmp"), Dialog("big.bmp"), "answer ok"});
  ObserveBoxes();
  EXPECT_TRUE(photo::DirectImageToNc());
  const core::TReliefHeader h = WorkHead();
  EXPECT_FLOAT_EQ(h.StepX * 2559.0f, 100.0f);
  EXPECT_NEAR(h.StepY * 1599.0f, 100.0f * 1599.0f / 2559.0f, 1e-3);
  EXPECT_GT(Layer0().size(), 10000u);

  Width(1.0f);
  gExports = 0;
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(gExports, 0);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 4742", 0), 0u);
  EXPECT_NE(BoxTexts()[0].find(" 1.00 x 0.62 mm"), std::string::npos) << BoxTexts()[0];
}

// The options form sets the two options and the size the picture is
// engraved at; a cancelled form changes nothing.
// A changed width or height keeps the aspect of the stored pair (the last
// picture's): the width leads when both were changed.
TEST_F(DirectChain, OptionsFormSetsOptionsAndPictureSize) {
  Start("wait 100\nkey Enter\nkey Enter\ntext 120\nkey Esc\nwait 100000\n");
  photo::DirectChainOptionsDialog();
  EXPECT_FLOAT_EQ(Params().ImageWidth, 100.0f);
  struct Case {
    const char* typed;  // width, then height ("" keeps the value)
    float width, height;
  };
  const Case cases[] = {{"120\nkey Enter\nkey Enter", 120.0f, 75.0f},
                        {"key Enter\ntext 50\nkey Enter", 80.0f, 50.0f},
                        {"120\nkey Enter\ntext 80.5\nkey Enter", 120.0f, 75.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string width = std::string(c.typed).rfind("key", 0) == 0 ? c.typed : std::string("text ") + c.typed;
    Start("wait 100\ntext j\nkey Enter\ntext n\nkey Enter\n" + width + "\nwait 100000\n");
    core::TPhotoEngravingParams p = Params();
    p.ImageWidth = 100.0f, p.ImageHeight = 62.5f;
    core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
    photo::DirectChainOptionsDialog();
    p = Params();
    EXPECT_EQ(p.MirrorZOnImport, 'J');
    EXPECT_EQ(p.SmoothOnImport, 'N');
    EXPECT_FLOAT_EQ(p.ImageWidth, c.width);
    EXPECT_FLOAT_EQ(p.ImageHeight, c.height);
  }
}

// A PCX picture of one colour: its reader gives it a fixed range, so only
// the empty raster shows it; the chain says so and exports nothing.
TEST_F(DirectChain, OneColourPcxExportsNothing) {
  ASSERT_EQ(std::system(("convert -size 30x20 xc:gray50 -type Grayscale 'PCX:" + Path("flat.pcx") + "'").c_str()), 0);
  Pick({Dialog("flat.pcx"), "answer ok"});
  Width(29.0f);
  ObserveBoxes();
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainFlatPicture);
  EXPECT_EQ(gExports, 0);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0].rfind("Text 2359", 0), 0u);
}

// UnDo after the chain brings back the relief the picture replaced, ReDo
// the chain's relief; a chain whose picture cannot be read takes no point.
TEST_F(DirectChain, TheReliefBeforeTheChainCanBeUndone) {
  photo_test::THead before;
  before.columns = 7, before.rows = 5, before.rawMax = 9;
  WriteWorkRelief(photo_test::Int16Relief(before, [](int r, int k) { return int16_t((r + k) % 10); }));
  const std::vector<uint8_t> original = Read("RELAR0.TMR");
  Write("photo.bmp", GreyBmp(20, 10, [](int x, int y) { return uint8_t(x * 10 + y); }));
  Pick({Dialog("photo.bmp")});
  Width(19.0f);
  ASSERT_TRUE(photo::DirectImageToNc());
  const std::vector<uint8_t> chained = Read("RELAR0.TMR");
  ASSERT_NE(chained, original);
  ASSERT_TRUE(core::RestoreUndoPoint());
  EXPECT_EQ(Read("RELAR0.TMR"), original);
  ASSERT_TRUE(core::RestoreRedoPoint());
  EXPECT_EQ(Read("RELAR0.TMR"), chained);

  Write("broken.bmp", {'B', 'M', 0, 0});
  Pick({Dialog("broken.bmp"), "answer ok"});
  Width(19.0f);
  ObserveBoxes();
  EXPECT_FALSE(photo::DirectImageToNc());
  EXPECT_EQ(photo::LastDirectChainCode(), photo::kChainStepFailed);
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(test_support::ReadFileBytes(core::ReliefUndoName(0)), original);  // ReDo made it the newest point
  EXPECT_FALSE(std::filesystem::exists(core::ReliefUndoName(1)));
}

}  // namespace
