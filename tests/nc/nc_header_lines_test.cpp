// The NC header lines window, run headless with scripted keys and clicks,
// and how the program header of an interactive run takes its lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "nc/nc_aux_lines.hpp"
#include "nc/nc_header_lines.hpp"
#include "nc/nc_memory_run.hpp"
#include "ui/program_folder.hpp"

namespace {

class NcHeaderLines : public ui_test::ProgramFolderTest {
 protected:
  static nc::TNcHeaderLines Stored() {
    nc::TNcHeaderLines l{};
    core::ReadParamBlock(nc::kNcHeaderLinesBlock, &l, int(sizeof l));
    return l;
  }
  static void Store(const nc::TNcHeaderLines& l) { core::WriteParamBlock(nc::kNcHeaderLinesBlock, &l, int(sizeof l)); }
  // A fresh screen for the script with block 56 as given (a start loads the saved settings).
  void StartWith(const std::string& script, const nc::TNcHeaderLines& l) {
    Start(script);
    Store(l);
  }
  static nc::TNcHeaderLines Lines(const char* a, const char* b, const char* c, const char* d) {
    nc::TNcHeaderLines l;
    std::memset(&l, 0x5A, sizeof l);  // bytes behind the texts are kept as they are
    const char* texts[] = {a, b, c, d};
    for (int i = 0; i < nc::kNcHeaderLineCount; ++i) l.Lines[i].Set(texts[i]);
    return l;
  }
  static std::string Joined(const nc::TNcHeaderLines& l) {
    std::string s;
    for (const auto& line : l.Lines) s += line.Get() + "|";
    return s;
  }
  // The OK and cancel pictures of the window (text row 0, 52 columns wide).
  static std::string Ok() { return "click 379 15\nwait 50\n"; }
  static std::string Cancel() { return "click 401 15\nwait 50\n"; }
  static std::string ClickLine(int n) { return "click 100 " + std::to_string(16 * (n + 1) + 8) + "\nwait 50\n"; }
};

TEST_F(NcHeaderLines, CancelLeavesTheBlockAndReturnsTheLinesShown) {
  const nc::TNcHeaderLines stored = Lines("(Kunde Meier)", "", "G54", "");
  std::vector<uint8_t> before(sizeof stored);
  std::memcpy(before.data(), &stored, sizeof stored);
  const struct {
    std::string script, shown;
  } cases[] = {
      {"key Esc\n", "(Kunde Meier)||G54||"},
      {Cancel(), "(Kunde Meier)||G54||"},
      {"text X\nkey Enter\ntext Y\n" + Cancel(), "(Kunde Meier)X|Y|G54||"},
  };
  for (const auto& c : cases) {
    StartWith(c.script, stored);
    nc::TNcHeaderLines lines{};
    nc::EditNcHeaderLines("DIN / ISO            ", lines);
    EXPECT_EQ(Joined(lines), c.shown) << c.script;
    std::vector<uint8_t> after(sizeof(nc::TNcHeaderLines));
    core::ReadParamBlock(nc::kNcHeaderLinesBlock, after.data(), int(after.size()));
    EXPECT_EQ(after, before) << c.script;
  }
}

// Enter, Down and PgDn go to the next line (not beyond the fourth), Up and
// PgUp back (not before the first), a click picks a line; OK writes them.
TEST_F(NcHeaderLines, KeysAndClicksMoveBetweenTheLinesAndOkWritesThem) {
  const struct {
    std::string script, lines;
  } cases[] = {
      {"text a\nkey Enter\ntext b\nkey Down\ntext c\nkey PgDn\ntext d\nkey Enter\ntext e\n", "a|b|c|de|"},
      {"key Up\ntext a\nkey PgUp\ntext b\nkey Down\nkey Down\ntext c\nkey Up\ntext d\n", "ab|d|c||"},
      {ClickLine(3) + "text z\n" + ClickLine(1) + "text y\n", "y||z||"},
      {[] {  // typed in pieces the key buffer holds
         std::string typed;
         for (int i = 0; i < 6; ++i) typed += "text xxxxxxxxxx\nwait 50\n";
         return typed;
       }(),
       std::string(50, 'x') + "||||"},
  };
  for (const auto& c : cases) {
    StartWith(c.script + Ok(), Lines("", "", "", ""));
    nc::TNcHeaderLines lines{};
    nc::EditNcHeaderLines("HEIDENHAIN Dialog", lines);
    EXPECT_EQ(Joined(lines), c.lines) << c.script;
    EXPECT_EQ(Joined(Stored()), c.lines) << c.script;
  }
}

// An interactive run shows the lines in the window and writes what it
// returns; an automatic run asks nothing.
TEST_F(NcHeaderLines, InteractiveRunsAskAutomaticRunsDoNot) {
  Store(Lines("; stored", "", "", ""));
  static int asked = 0;
  static std::string name;
  nc::NcHeaderLinesDialog = [](const std::string& controller, nc::TNcHeaderLines& lines) {
    ++asked;
    name = controller;
    lines.Lines[1].Set("; typed");
  };
  for (bool automatic : {false, true}) {
    nc_test::TMemoryRun r(35);
    r.c->AutomaticRun = automatic;
    nc::WriteNcHeaderLines(*r.c);
    EXPECT_EQ(r.Lines(), automatic ? "; stored" : "; stored|; typed") << automatic;
  }
  nc::NcHeaderLinesDialog = nullptr;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(name.substr(0, 9), "Siemens 8");
}

}  // namespace
