// The line writer, block numbering, the output buffer and the number syntax
// of controller 0, on a run context that writes into memory.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/nc_settings.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"
#include "test_support.hpp"

namespace {

class TMemorySink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    writes.push_back(size);
    bytes.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
  std::string bytes;
  std::vector<size_t> writes;
};

struct TMemoryRun {
  explicit TMemoryRun(int16_t blockNumberMode = 4) {
    c->Dialect = nc::DialectOf(0);
    c->Settings = core::DefaultNcSettings();
    c->Settings.BlockNumberMode = blockNumberMode;
    c->Sink = &sink;
  }
  std::string Output() {
    nc::FlushNcBuffer(*c);
    return sink.bytes;
  }
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
  TMemorySink sink;
};

TEST(NcBlockNumbers, ModesAsTheSettingsChoose) {
  // Steps: 'L' a line, 'R' a rapid move went before, 'T' a tool call went before.
  const struct {
    int16_t mode;
    const char* steps;
    std::string want;
  } cases[] = {
      {0, "LL", "a\r\nb\r\n"},
      {1, "LLL", "N1 a\r\nN2 b\r\nN3 c\r\n"},
      {2, "LLRL", "N1 a\r\nb\r\nN2 c\r\n"},  // the first block counts as after a rapid move
      {3, "LL", "N10 a\r\nN20 b\r\n"},
      {4, "LTLL", "a\r\nN1 b\r\nc\r\n"},
      {7, "LL", "a\r\nb\r\n"},  // an unknown mode numbers nothing
  };
  for (const auto& tc : cases) {
    TMemoryRun run(tc.mode);
    char text = 'a';
    for (const char* s = tc.steps; *s != '\0'; ++s) {
      if (*s == 'R') run.c->BlockNumberAtRapid = true;
      if (*s == 'T') run.c->BlockNumberAtToolCall = true;
      if (*s == 'L') nc::WriteNcLine(*run.c, std::string(1, text++));
    }
    EXPECT_EQ(run.Output(), tc.want) << "mode " << tc.mode;
  }
}

TEST(NcBlockNumbers, NumberingStartsAgainAfterTheLimit) {
  TMemoryRun run(1);
  run.c->NextBlockNumber = 99999;
  nc::WriteNcLine(*run.c, "G1 X1");
  nc::WriteNcLine(*run.c, "G1 X2");
  EXPECT_EQ(run.Output(), "N99999 G1 X1\r\nN1 G1 X2\r\n");
}

TEST(NcLineWriter, BlanksEmptyTextsAndLongLines) {
  const std::string longText(300, 'X');
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {" G0 X1", "N1 G0 X1\r\n"},  // one leading blank dropped
      {"  G0", "N1  G0\r\n"},      // only one
      {" ", ""},                   // nothing, and no number used
      {"", ""},
      {longText, "N1 " + std::string(252, 'X') + "\r\n"},  // cut to 255, the line end kept
  };
  for (const auto& tc : cases) {
    TMemoryRun run(1);
    nc::WriteNcLine(*run.c, tc.text);
    EXPECT_EQ(run.Output(), tc.want) << tc.text.substr(0, 10);
  }
  TMemoryRun run(1);
  nc::WriteNcLine(*run.c, " ");
  nc::WriteNcLine(*run.c, "M30");
  EXPECT_EQ(run.Output(), "N1 M30\r\n");
}

// A move's line in three parts is the line of the three put together:
// the blank in front dropped from whichever part has it, long lines cut.
TEST(NcLineWriter, ThreePartsWriteTheLineTheirTextWould) {
  const std::string longWords(200, 'Y');
  const struct {
    std::string lead, words, close;
  } cases[] = {
      {"G1", " X1 Y2", ""}, {"", " X1 Y2", ""},   {"", " X1", "}"}, {" ", " X1", ""}, {"", "", " M3"},
      {"", "", ""},         {"", " ", ""},        {"G1", "", ""},   {"G1", longWords, ";"}, {"", "X1", " ;"},
  };
  for (const auto& tc : cases) {
    nc::TNcText words(tc.words);
    TMemoryRun parts(1), whole(1);
    nc::WriteNcLine(*parts.c, tc.lead, words, tc.close);
    nc::WriteNcLine(*parts.c, "M30");
    nc::TNcText line(tc.lead);
    line += words;
    line += tc.close;
    nc::WriteNcLine(*whole.c, line);
    nc::WriteNcLine(*whole.c, "M30");
    EXPECT_EQ(parts.Output(), whole.Output()) << "[" << tc.lead << "|" << tc.words.substr(0, 10) << "|" << tc.close << "]";
  }
}

// The file sink writes its blocks on a thread of its own: a block the file
// system refuses (here past a file size limit) still fails the program,
// which then never takes the old one's place, and leaves no file behind.
TEST(NcFileSink, ABlockTheFileSystemRefusesKeepsTheOldProgram) {
  const std::string folder = test_support::MakeTempFolder("holvane_nc_sink");
  const std::string program = folder + "/prog.ngc";
  std::ofstream(program, std::ios::binary) << "old";
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 600 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string chunk(4096, 'G');
  for (const bool keep : {true, false}) {
    const std::unique_ptr<nc::TNcSink> sink = nc::MakeNcFileSink();
    ASSERT_TRUE(sink->Begin(program));
    size_t taken = 0;
    for (int i = 0; i < 400 && sink->Write(chunk.data(), chunk.size()) == chunk.size(); ++i) taken += chunk.size();
    EXPECT_LT(taken, 400 * chunk.size());  // the writes stopped once a block failed
    EXPECT_EQ(sink->Finish(keep), !keep);
    EXPECT_EQ(test_support::ReadFile(program), "old") << keep;
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.path().filename() != "prog.ngc";
  EXPECT_EQ(files, 0u);
  std::filesystem::remove_all(folder);
}

// A text that would fill the buffer is never split: the buffer goes first.
TEST(NcOutputBuffer, FlushesBeforeATextThatWouldFillIt) {
  for (const auto& [filled, wantWrites] :
       std::vector<std::pair<int, std::vector<size_t>>>{{4990, {4990, 10}}, {4989, {4999}}}) {
    TMemoryRun run;
    nc::WriteNcText(*run.c, std::string(size_t(filled), 'a'));
    nc::WriteNcText(*run.c, std::string(10, 'b'));
    EXPECT_EQ(run.Output(), std::string(size_t(filled), 'a') + std::string(10, 'b'));
    EXPECT_EQ(run.sink.writes, wantWrites) << filled;
  }
}

TEST(NcNumbers, DefaultSyntax) {
  const struct {
    float x;
    const char* want;
  } cases[] = {
      {12.0f, "12"},        {12.5f, "12.5"},     {12.345f, "12.345"},         {0.0f, "0"},
      {-0.05f, "-0.05"},    {18000.0f, "18000"}, {-0.0f, "0"},                {-0.0004f, "0"},
      {12.305f, "12.305"},  {100.0f, "100"},     {-12345.678f, "-12345.67"},  // nine characters at most
      {123456.007f, "123456"}, {-12345.007f, "-12345"}, {1000000.0f, "1000000"},
      {12345.678f, "12345.678"},
  };
  for (const auto& tc : cases) {
    TMemoryRun run;
    EXPECT_EQ(nc::NcNumberText(*run.c, tc.x).Str(), tc.want) << tc.x;
    EXPECT_FALSE(run.c->InvalidNumber);
  }
}

TEST(NcNumbers, FourFixedDecimalsAndNumbersNoProgramCarries) {
  TMemoryRun run;
  const auto fixed = [&](float x) {
    nc::TNcText t;
    nc::AppendFixedDecimals(*run.c, t, x, 4);
    return t.Str();
  };
  EXPECT_EQ(fixed(5.0f), "5.0000");
  EXPECT_EQ(fixed(-3.0f), "-3.0000");
  EXPECT_EQ(fixed(12.5f), "12.5000");
  EXPECT_EQ(fixed(-0.00001f), "0.0000");
  EXPECT_FALSE(run.c->InvalidNumber);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
    TMemoryRun r;
    EXPECT_EQ(nc::NcNumberText(*r.c, bad).Str(), "0");
    EXPECT_TRUE(r.c->InvalidNumber) << bad;
  }
}

}  // namespace
