#include "core/param_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/nc_settings.hpp"
#include "core/param_defaults.hpp"
#include "param_test_support.hpp"

using namespace core;
using namespace param_test;

namespace {

using ParamStore = SettingsTest;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The block layout of the settings file, by hand: offset and size of blocks 0-79.
constexpr int32_t kLayout[80][2] = {
    {151, 152},    {303, 443},    {746, 818},    {1564, 120},   {1684, 193},   {1877, 2859},  {4736, 12},
    {4748, 107},   {4855, 31},    {4886, 256},   {5142, 256},   {5398, 256},   {5654, 256},   {5910, 256},
    {6166, 7463},  {13629, 28000}, {41629, 60},  {41689, 49},   {41738, 217},  {41955, 51},   {42006, 256},
    {42262, 560},  {42822, 4075}, {46897, 28},   {46925, 34},   {46959, 87},   {47046, 256},  {47302, 341},
    {47643, 287},  {47930, 23},   {47953, 22},   {47975, 7},    {47982, 71},   {48053, 206},  {48259, 256},
    {48515, 67},   {48582, 12},   {48594, 4002}, {52596, 160},  {52756, 256},  {53012, 512},  {53524, 512},
    {54036, 117},  {54153, 81},   {54234, 443},  {54677, 420},  {55097, 262},  {55359, 11},   {55370, 21},
    {55391, 256},  {55647, 256},  {55903, 256},  {56159, 517},  {56676, 261},  {56937, 10},   {56947, 8},
    {56955, 204},  {57159, 42},   {57201, 99},   {57300, 25},   {57325, 18},   {57343, 256},  {57599, 15},
    {57614, 17},   {57631, 2560}, {60191, 470},  {60661, 26},   {60687, 256},  {60943, 162},  {61105, 1},
    {61106, 160},  {61266, 6},    {61272, 4},    {61276, 256},  {61532, 200},  {61732, 1659}, {63391, 18},
    {63409, 344},  {63753, 10},   {63763, 150},
};

TEST(ParamBlocks, OffsetsAndSizesFollowTheFileLayout) {
  for (int b = 0; b < 80; ++b) {
    EXPECT_EQ(ParamBlockOffset(b), kLayout[b][0]) << b;
    EXPECT_EQ(ParamBlockSize(b), kLayout[b][1]) << b;
  }
  const std::tuple<int, int32_t, int32_t> ends[] = {
      {-1, 0, 151}, {-7, 0, 151}, {0, 151, 152}, {79, 63763, 150}, {80, 63913, 0}, {999, 63913, 0}};
  for (auto [block, offset, size] : ends) {
    EXPECT_EQ(ParamBlockOffset(block), offset) << block;
    EXPECT_EQ(ParamBlockSize(block), size) << block;
  }
}

TEST_F(ParamStore, CountAboveTheBlockSizeCopiesNothing) {
  ResetParamsToDefaults();
  for (int block : {-1, 0, 3, 68, 69, 79}) {
    const auto before = Image();
    const int count = ParamBlockSize(block) + 1;
    const std::vector<uint8_t> ones(size_t(count), 0xEE);
    EXPECT_DEBUG_DEATH(WriteParamBlock(block, ones.data(), count), "") << block;
    EXPECT_EQ(Image(), before) << block;  // neither this block nor the next changed
    std::vector<uint8_t> out(size_t(count), 0x11);
    EXPECT_DEBUG_DEATH(ReadParamBlock(block, out.data(), count), "") << block;
    EXPECT_EQ(out, std::vector<uint8_t>(size_t(count), 0x11)) << block;
  }
#ifdef NDEBUG
  EXPECT_NE(Journal().find("WriteParamBlock(69,2)"), std::string::npos);
#endif
}

// Each damaged file goes to the next free name: no damaged file of the user
// is lost to a later one.
TEST_F(ParamStore, FileOfWrongSizeIsSetAsideAndDefaultsRun) {
  const std::pair<size_t, const char*> cases[] = {
      {63912, "TRUVBad.PAR"}, {63914, "TRUVBad1.PAR"}, {0, "TRUVBad2.PAR"}};
  for (auto [size, name] : cases) {
    ResetParamStoreState();
    const auto bad = Pattern(size, uint8_t(size));
    PutFile("TRUV.PAR", bad);
    const size_t warnings = Warnings();
    EXPECT_FALSE(CheckParamFile()) << size;
    EXPECT_EQ(FileBytes(name), bad) << size;  // kept byte for byte
    EXPECT_FALSE(Exists("TRUV.PAR")) << size;  // nothing written before a save
    EXPECT_EQ(Field<int16_t>(Block(3), 60), 32) << size;
    EXPECT_EQ(Warnings(), warnings + 1) << size;
    EXPECT_EQ(Count(Journal(), "TRUV.PAR " + std::to_string(size) + " Bytes -> " + name + "\r\n"), 1) << Journal();
  }
  EXPECT_EQ(FileBytes("TRUVBad.PAR"), Pattern(63912, uint8_t(63912)));
  EXPECT_EQ(FileBytes("TRUVBad1.PAR"), Pattern(63914, uint8_t(63914)));
  // A second check in the same run warns no more.
  PutFile("TRUV.PAR", Pattern(10, 1));
  const size_t warnings = Warnings();
  EXPECT_FALSE(CheckParamFile());
  EXPECT_EQ(Warnings(), warnings);
  EXPECT_TRUE(Exists("TRUVBad3.PAR"));
}

// At start-up the check comes before the window and the texts: its warning
// is held until they exist, and only then is its text read.
TEST_F(ParamStore, WarningOfTheStartUpWaitsForTheScreen) {
  PutFile("TRUV.PAR", Pattern(63912, 1));
  HoldWarnings();
  EXPECT_FALSE(CheckParamFile());
  EXPECT_EQ(Warnings(), 0u);
  EXPECT_EQ(Journal().find("IOResult"), std::string::npos) << Journal();
  ShowHeldWarnings();
  EXPECT_EQ(Warnings(), 1u);
  ShowHeldWarnings();
  EXPECT_EQ(Warnings(), 1u);
}

TEST_F(ParamStore, FileOfImageSizeIsTakenWhateverItHolds) {
  const auto bytes = Pattern(size_t(kParamImageSize), 3);
  PutFile("TRUV.PAR", bytes);
  EXPECT_TRUE(CheckParamFile());
  EXPECT_EQ(Image(), bytes);
  EXPECT_EQ(Warnings(), 0u);
  EXPECT_FALSE(Exists("TRUVBad.PAR"));
}

TEST_F(ParamStore, FailedReadFallsBackLikeABadFile) {
  const auto bytes = Pattern(size_t(kParamImageSize), 9);
  PutFile("TRUV.PAR", bytes);
  InjectFileFault(FaultPoint::Read, EIO);
  EXPECT_FALSE(CheckParamFile());
  EXPECT_EQ(FileBytes("TRUVBad.PAR"), bytes);
  EXPECT_EQ(Field<int16_t>(Block(3), 60), 32);  // defaults, not a half-read image
  EXPECT_EQ(Warnings(), 1u);
}

TEST_F(ParamStore, MissingFileRunsOnDefaultsUntilTheFirstSave) {
  EXPECT_FALSE(CheckParamFile());
  EXPECT_FALSE(Exists("TRUV.PAR"));
  EXPECT_EQ(Warnings(), 0u);
  ASSERT_TRUE(SaveParamFile());
  EXPECT_EQ(FileBytes("TRUV.PAR"), Image());
  EXPECT_FALSE(Exists("TRUVAlt.PAR"));
  EXPECT_FALSE(Exists("TRUVBak.PAR"));
}

// Every step of the save can fail; the settings files then stay as they were
// and the warning is shown. A read-back that differs only once is retried.
TEST_F(ParamStore, VerifiedSaveSurvivesEveryFailure) {
  struct Case {
    ParamSaveFault fault;
    int times;
    bool saved;
  };
  const Case cases[] = {
      {ParamSaveFault::None, 0, true},      {ParamSaveFault::Write, 3, false},  {ParamSaveFault::Write, 1, true},
      {ParamSaveFault::Sync, 3, false},     {ParamSaveFault::ReadBack, 1, true}, {ParamSaveFault::ReadBack, 2, true},
      {ParamSaveFault::ReadBack, 3, false}, {ParamSaveFault::Link, 1, false},   {ParamSaveFault::Rename, 1, false},
      {ParamSaveFault::AltRename, 1, false},
  };
  const auto oldFile = Pattern(size_t(kParamImageSize), 1);
  const auto oldAlt = Pattern(size_t(kParamImageSize), 2);
  for (const Case& c : cases) {
    const std::string name = std::to_string(int(c.fault)) + "x" + std::to_string(c.times);
    fs::remove_all(folder);
    fs::create_directories(folder);
    PutFile("TRUV.PAR", oldFile);
    PutFile("TRUVAlt.PAR", oldAlt);
    ResetParamStoreState();
    ResetParamsToDefaults();
    const auto image = Image();
    const size_t warnings = Warnings();
    InjectParamSaveFault(c.fault, c.times);
    EXPECT_EQ(SaveParamFile(), c.saved) << name;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    if (c.saved) {
      EXPECT_EQ(FileBytes("TRUV.PAR"), image) << name;
      EXPECT_EQ(FileBytes("TRUVAlt.PAR"), oldFile) << name;
      EXPECT_EQ(names, (std::set<std::string>{"TRUV.PAR", "TRUVAlt.PAR"})) << name;
      EXPECT_EQ(Warnings(), warnings) << name;
    } else {
      EXPECT_EQ(FileBytes("TRUV.PAR"), oldFile) << name;
      EXPECT_EQ(FileBytes("TRUVAlt.PAR"), oldAlt) << name;
      EXPECT_FALSE(names.count("TRUVAlt.$$$")) << name;
      EXPECT_EQ(Warnings(), warnings + 1) << name;
    }
  }
}

// Where the file system has no hard links (FAT sticks, some shares), the
// old file is kept by a copy instead, with the same guarantees: saved, the
// old settings are "TRUVAlt.PAR"; a later step failing leaves "TRUV.PAR"
// byte for byte as it was.
TEST_F(ParamStore, SaveWithoutHardLinksCopiesTheOldFile) {
  struct Case {
    int linkError;
    ParamSaveFault later;
    bool saved;
  };
  const Case cases[] = {{EPERM, ParamSaveFault::None, true},     {ENOTSUP, ParamSaveFault::None, true},
                        {EXDEV, ParamSaveFault::None, true},     {EPERM, ParamSaveFault::Rename, false},
                        {EXDEV, ParamSaveFault::AltRename, false}};
  const auto oldFile = Pattern(size_t(kParamImageSize), 1);
  const auto oldAlt = Pattern(size_t(kParamImageSize), 2);
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.linkError) + "/" + std::to_string(int(c.later));
    fs::remove_all(folder);
    fs::create_directories(folder);
    PutFile("TRUV.PAR", oldFile);
    PutFile("TRUVAlt.PAR", oldAlt);
    ResetParamStoreState();
    ResetParamsToDefaults();
    const size_t warnings = Warnings();
    InjectFileFault(FaultPoint::Link, c.linkError);
    InjectParamSaveFault(c.later, 1);
    EXPECT_EQ(SaveParamFile(), c.saved) << name;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    names.erase("TRUVBak.PAR");  // a failed save leaves its last attempt there
    EXPECT_EQ(names, (std::set<std::string>{"TRUV.PAR", "TRUVAlt.PAR"})) << name;
    EXPECT_EQ(FileBytes("TRUV.PAR"), c.saved ? Image() : oldFile) << name;
    EXPECT_EQ(FileBytes("TRUVAlt.PAR"), c.saved ? oldFile : oldAlt) << name;
    EXPECT_EQ(Warnings(), warnings + (c.saved ? 0 : 1)) << name;
  }
}

// A path is never cut to fit a settings field: a cut path names another
// file. It is refused, the field keeps its value, and the warning names the
// field; the factory defaults give one warning for all their fields.
// A path field has no setter that could cut: only SetPathField writes it.
template <typename Field>
concept HasPlainSetter = requires(Field& f) { f.Set(""); };
static_assert(HasPlainSetter<ShortString<20>> && !HasPlainSetter<PathString<20>>);
static_assert(sizeof(PathString<20>) == sizeof(ShortString<20>));

TEST_F(ParamStore, PathTooLongForItsFieldIsRefused) {
  PathString<20> field{};
  EXPECT_TRUE(SetPathField(field, "/old/", "Feld A"));
  EXPECT_TRUE(SetPathField(field, std::string(20, 'p'), "Feld A"));
  EXPECT_EQ(field.Get(), std::string(20, 'p'));
  EXPECT_TRUE(SetPathField(field, "/old/", "Feld A"));
  EXPECT_FALSE(SetPathField(field, std::string(21, 'p'), "Feld A"));
  EXPECT_EQ(field.Get(), "/old/");
  EXPECT_EQ(Warnings(), 1u);
  EXPECT_EQ(Count(Journal(), "#0000 : Feld A: 21 > 20\r\n"), 1) << Journal();
  {
    const PathRefusalBatch batch;
    EXPECT_FALSE(PathFitsField(std::string(30, 'p'), 20, "Feld B"));
    EXPECT_FALSE(PathFitsField(std::string(40, 'p'), 20, "Feld C"));
    EXPECT_EQ(Warnings(), 1u);
  }
  EXPECT_EQ(Warnings(), 2u);
  EXPECT_EQ(Count(Journal(), "Feld C: 40 > 20"), 1) << Journal();
  // Defaults in a program folder too deep for a field leave that one empty.
  ProgramFolder = "/" + std::string(300, 'p') + "/";
  ResetParamsToDefaults();
  EXPECT_EQ(Warnings(), 3u);
  TNcSettings nc;
  ReadParamBlock(kNcSettingsBlock, &nc, int(sizeof nc));
  EXPECT_EQ(nc.AutoNcOutputFile.length, 0);
  EXPECT_EQ(nc.HandOverFolder.Get(), WorkFolder);
  EXPECT_EQ(Count(Journal(), "TRUV.PAR, Block 14: AutoNcOutputFile: 313 > 255"), 1) << Journal();
}

TEST_F(ParamStore, ChangesReachTheDiskOnlyThroughTheSave) {
  CheckParamFile();
  ASSERT_TRUE(SaveParamFile());
  const auto saved = FileBytes("TRUV.PAR");
  const auto pattern = Pattern(4075, 5);
  WriteParamBlock(22, pattern.data(), int(pattern.size()));
  EXPECT_EQ(FileBytes("TRUV.PAR"), saved);
  EXPECT_TRUE(LoadParamFile(false));  // saves and releases
  EXPECT_FALSE(ParamImage);
  EXPECT_EQ(FileBytes("TRUVAlt.PAR"), saved);
  EXPECT_TRUE(CheckParamFile());
  EXPECT_EQ(Block(22), pattern);
}

// The save of a changed image that the screen loop asks for after each
// command: nothing while no block changed (a write of the same bytes is no
// change), the verified save once one did; a failed save warns once and is
// not tried again automatically.
TEST_F(ParamStore, ChangedSettingsAreSavedWhenACommandEnds) {
  CheckParamFile();
  EXPECT_FALSE(ParamsChangedSinceSave());
  EXPECT_FALSE(SaveParamFileIfChanged());
  EXPECT_FALSE(Exists("TRUV.PAR"));
  const auto same = Block(22);
  WriteParamBlock(22, same.data(), int(same.size()));
  EXPECT_FALSE(SaveParamFileIfChanged());
  const auto pattern = Pattern(4075, 5);
  WriteParamBlock(22, pattern.data(), int(pattern.size()));
  EXPECT_TRUE(ParamsChangedSinceSave());
  EXPECT_TRUE(SaveParamFileIfChanged());
  EXPECT_FALSE(ParamsChangedSinceSave());
  EXPECT_EQ(FileBytes("TRUV.PAR"), Image());
  EXPECT_FALSE(SaveParamFileIfChanged());

  const size_t warnings = Warnings();
  const auto saved = FileBytes("TRUV.PAR");
  const auto other = Pattern(4075, 6);
  WriteParamBlock(22, other.data(), int(other.size()));
  InjectParamSaveFault(ParamSaveFault::Write, 3);
  EXPECT_FALSE(SaveParamFileIfChanged());
  EXPECT_EQ(Warnings(), warnings + 1);
  EXPECT_EQ(FileBytes("TRUV.PAR"), saved);
  WriteParamBlock(22, pattern.data(), int(pattern.size()));
  EXPECT_FALSE(SaveParamFileIfChanged());
  EXPECT_EQ(Warnings(), warnings + 1);
  EXPECT_TRUE(SaveParamFile());  // the save at the end still tries
}

TEST_F(ParamStore, ResetToDefaultsKeepsTheOldFileForTheNextSave) {
  const auto old = Pattern(size_t(kParamImageSize), 4);
  PutFile("TRUV.PAR", old);
  ASSERT_TRUE(CheckParamFile());
  ResetParamsToDefaults();
  EXPECT_EQ(FileBytes("TRUV.PAR"), old);
  EXPECT_EQ(Field<int16_t>(Block(3), 60), 32);
  ASSERT_TRUE(SaveParamFile());
  EXPECT_EQ(FileBytes("TRUVAlt.PAR"), old);
}

TEST_F(ParamStore, SaveKeepsTheSpellingOfAnExistingFile) {
  PutFile("truv.par", Pattern(size_t(kParamImageSize), 6));
  ASSERT_TRUE(CheckParamFile());
  ASSERT_TRUE(SaveParamFile());
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"MENUREC.TXT", "TRUVAlt.PAR", "truv.par"}));
}

TEST_F(ParamStore, WithoutImageReadsZerosAndSavesNothing) {
  std::vector<uint8_t> buf(120, 7);
  WriteParamBlock(3, buf.data(), 120);
  ReadParamBlock(3, buf.data(), 120);
  EXPECT_EQ(buf, std::vector<uint8_t>(120, 0));
  EXPECT_FALSE(SaveParamFile());
  EXPECT_FALSE(Exists("TRUV.PAR"));
}

}  // namespace
