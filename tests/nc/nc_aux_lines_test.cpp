// The auxiliary header lines: the Siemens program and workpiece lines, the
// user's NC header lines, the first tool call and the tool list's forms.
#include <memory>

#include "nc_fixture.hpp"
#include "nc_memory_run.hpp"

#include "nc/nc_aux_lines.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_program_lines.hpp"

namespace {

using nc_test::NcRun;

// A post-processor context for one controller, with block numbers off, writing into an in-memory
// sink; the tool table is sized up front so a test can fill slots by index.
struct TLineRun {
  explicit TLineRun(int controller) {
    c->ControllerType = uint8_t(controller);
    c->Dialect = nc::DialectOf(controller);
    c->Settings = core::DefaultNcSettings();
    c->Settings.BlockNumberMode = 0;
    // The sink is a member of the same object, so this pointer stays valid as long as the TLineRun
    // does.
    c->Sink = &sink;
    c->ToolTable.resize(size_t(nc::kToolTableSize));
  }
  std::string Lines() {
    // Flushing first is needed: lines still held in the context's buffer would otherwise be
    // missing from the sink's bytes.
    nc::FlushNcBuffer(*c);
    std::string text = sink.bytes;
    // Each CR LF becomes "\n" so that expectations can be written with plain line ends; a lone CR
    // is left as it is.
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\n");
    return text;
  }
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
  nc_test::TMemorySink sink;
};

using NcAuxLines = NcRun;

TEST_F(NcAuxLines, SiemensWorkpieceIsAnIdentifierOfTheFolder) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"/home/anna/Auftraege/Schild 7/", "Schild7"},
      {"/home/anna/jobs/Tür-Schilder", "TrSchilder"},  // letters outside A-Z are left out
      {"/srv/nc/Teil_12/", "Teil_12"},
      {"C:\\NC\\Werk\\", "Werk"},
      {"/", "NC"},
      {"", "NC"},
  };
  // The cases cover a space, letters outside A-Z, an underscore, backslash separators, a bare root
  // and an empty folder; the last two fall back to "NC".
  for (const auto& k : cases) EXPECT_EQ(nc::SiemensWorkpieceName(k.folder), k.name) << k.folder;
  TLineRun r(51);
  r.c->NcFileName = "/home/anna/Auftraege/Schild 7/teil.mpf";
  nc::WriteSiemensProgramHeader(*r.c);
  // The program line takes the file's name with its dot as "_", and the workpiece line takes the
  // folder's identifier as checked above.
  EXPECT_EQ(r.Lines(), "%_N_teil_mpf\n;$PATH=/_N_WKS_DIR/_N_Schild7_WPD\n");
}

TEST_F(NcAuxLines, HeaderLinesAsStoredWithoutBlockNumbers) {
  nc::TNcHeaderLines lines{};
  lines.Lines[0].Set("; Kunde Meier");
  lines.Lines[2].Set("G54");
  core::WriteParamBlock(nc::kNcHeaderLinesBlock, &lines, int(sizeof lines));
  TLineRun r(35);
  // Block numbering is switched on here, yet the stored lines come out unnumbered; the empty slot
  // 1 writes no line at all.
  r.c->Settings.BlockNumberMode = 1;
  nc::WriteNcHeaderLines(*r.c);
  EXPECT_EQ(r.Lines(), "; Kunde Meier\nG54\n");
}

TEST_F(NcAuxLines, FirstToolCallTakesTheFirstToolAndLeavesTheCoolantPending) {
  TLineRun r(0);
  r.c->FirstToolNumber = 3;
  r.c->FirstToolSpindleSpeed = 9000.0f;
  r.c->CoolantPending = false;
  // The call joins the T number, the change word, S with the first tool's speed and the spindle
  // word, and sets CoolantPending even though it started false.
  nc::WriteFirstToolCall(*r.c, " M6 ", " M3");
  EXPECT_EQ(r.Lines(), "T3 M6 S9000 M3\n");
  EXPECT_EQ(r.c->ActiveToolNumber, 3);
  EXPECT_TRUE(r.c->CoolantPending);
}

TEST_F(NcAuxLines, ToolListFormsOfTheDialects) {
  // The options are copied out, changed and written back as a whole, then one tool is written
  // through the chosen dialect's list form.
  const auto list = [](int controller, uint8_t choice) {
    TLineRun r(controller);
    core::TNcControllerOptions o = r.c->Settings.ControllerOptions[controller];
    o.ToolListChoice = choice;
    r.c->Settings.ControllerOptions[controller] = o;
    r.c->ToolTable[0] = nc_test::Tool(4, 0.2f, 18000.0f, "Fr\xE4ser");  // the tool table's code page
    r.c->ToolCount = 1;
    nc::WriteNcToolList(*r.c, "(", ")", false);
    return r.Lines();
  };
  const std::string plain = list(0, 1);
  EXPECT_NE(plain.find("Fraeser)"), std::string::npos) << plain;
  const std::string upper = list(102, 1);
  EXPECT_NE(upper.find("FRAESER)"), std::string::npos) << upper;
  EXPECT_EQ(upper.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << upper;
  // Controller 37 with choice 1 adds feed and speed variables numbered 1 (the list's first entry,
  // not tool 4); choice 2 leaves them out.
  EXPECT_NE(list(37, 1).find("\n.VorschubXY1 = 1200\n.VorschubZ_1 = 400\n.SpdDrehz__1 = 18000\n"), std::string::npos);
  EXPECT_EQ(list(37, 2).find(".Vorschub"), std::string::npos);
}

}  // namespace
