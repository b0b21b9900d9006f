// The dispatcher: the NC exports (the controller list answered with OK,
// the output file asked for and remembered, the automatic output into the
// file chosen last or, before any was chosen, into the settings' automatic
// output file, judged by LinuxCNC); every code of its tables against
// recording fakes in the format table; the view commands; the formats not
// built yet; the ".V2R" export.
#include "core/app_shell.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/tool_library.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange/dxf_import.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/format_entries.hpp"
#include "exchange/hooks.hpp"
#include "exchange_fixture.hpp"
#include "nc/controller_dialog.hpp"
#include "nc/nc_fixture.hpp"
#include "nc/nc_run.hpp"
#include "platform/surface.hpp"
#include "ui/file_dialog.hpp"
#include "ui/work_report.hpp"

namespace {

using namespace nc_test;

class NcExport : public NcRun {
 protected:
  void SetUp() override {
    NcRun::SetUp();
    exchange::InstallFormatEntries();
  }
  void TearDown() override {
    exchange::ResetFormatEntries();
    NcRun::TearDown();
  }
  std::string PathFile() {
    std::vector<TPathRecord> r = RasterHead(Tool(1, 0.1f, 18000));
    r.push_back({11, 1, 2, 0});
    r.push_back({10, 8, 2, 0});
    return WritePath(r);
  }
  void Dispatch(uint16_t code, bool quick) {
    core::CommandCode = code;
    exchange::ImportExportDispatch(PathFile(), quick);
  }
  core::TNcSettings Stored() {
    core::TNcSettings s;
    core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
    return s;
  }
};

TEST_F(NcExport, TheOutputFileIsAskedForAndRemembered) {
  // The controller list first: its OK takes the controller chosen last.
  const core::TScreenRect ok = nc::ControllerDialogLayout().areas[nc::kAreaOk];
  Start("click " + std::to_string((ok.left + ok.right) / 2) + " " + std::to_string((ok.top + ok.bottom) / 2) +
        "\nfile-dialog " + dir_ + "engraving.TXT\n");
  Dispatch(exchange::kCmdExportDinIso, false);
  const std::string program = test_support::ReadFile(Path("engraving.TXT"));
  EXPECT_NE(program.find("G1 X8 F1200\r\n"), std::string::npos) << program;
  EXPECT_EQ(Stored().NcOutputFile.Get(), Path("engraving.TXT"));
  core::ShortString<255> folder;
  core::ReadParamBlock(11, &folder, 256);
  EXPECT_EQ(folder.Get(), dir_);
}

// Before any output file was chosen, the factory's automatic file in this
// program's folder is not written: the file is asked for, as the first
// interactive export asks, and kept as the output file; an automatic file
// the user set in a folder of theirs is written without a question; a
// file chosen last wins over both.
TEST_F(NcExport, AutomaticOutputWritesTheFileChosenLastOrTheAutomaticFile) {
  fs::create_directories(Path("user"));
  Settings([this](core::TNcSettings& s) { core::SetPathField(s.AutoNcOutputFile, Path("Default.TAP"), "AutoNcOutputFile"); });
  Start("file-dialog " + Path("user/first.TXT") + "\n");
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_FALSE(fs::exists(Path("Default.TAP")));
  EXPECT_TRUE(fs::exists(Path("user/first.TXT")));
  EXPECT_EQ(Stored().NcOutputFile.Get(), Path("user/first.TXT"));
  Settings([this](core::TNcSettings& s) {
    core::SetPathField(s.NcOutputFile, "", "NcOutputFile");
    core::SetPathField(s.AutoNcOutputFile, Path("user/auto.TAP"), "AutoNcOutputFile");
  });
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_TRUE(fs::exists(Path("user/auto.TAP")));
  Settings([this](core::TNcSettings& s) { core::SetPathField(s.NcOutputFile, Path("chosen.TXT"), "NcOutputFile"); });
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_TRUE(fs::exists(Path("chosen.TXT")));
  EXPECT_TRUE(ShownErrors().empty());
}

TEST_F(NcExport, AutomaticOutputThroughTheDispatcherPassesLinuxCnc) {
  Settings([this](core::TNcSettings& s) {
    s.CurrentController = 0;
    core::SetPathField(s.NcOutputFile, Path("out.TXT"), "NcOutputFile");
  });
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  const TJudgement j = Judge(test_support::ReadFile(Path("out.TXT")), {1});
  EXPECT_EQ(j.exitCode, 0);
  EXPECT_NE(j.canon.find("STRAIGHT_FEED"), std::string::npos) << j.canon;
}

// Without any file the file is asked for; cancelled, nothing is written
// and the message line says so.
TEST_F(NcExport, AutomaticOutputWithoutAnyFileAsksAndCancelledWritesNothing) {
  // The settings and the work report outlive a test: forget a file an
  // earlier test chose or wrote.
  Settings([](core::TNcSettings& s) { core::SetPathField(s.NcOutputFile, "", "NcOutputFile"); });
  ui::ResetWorkReportState();
  Start("file-dialog\n");
  const size_t boxes = test_support::MessageBoxesShown();
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes);
  EXPECT_EQ(ui::WorkEndMessage(60), core::LanguageText(6034, -39));
  ui::ResetWorkReportState();
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "path.tmp" || name == "MENUREC.TXT") << name;
  }
}

// While the automatic output asks for its first file, the message line
// names the export and the controller in one text, in the session's
// language: the menu's label that stood there before is cleared, not
// written over.
TEST_F(NcExport, AutomaticOutputNamesItsExportInOneTextOnTheMessageLine) {
  for (const auto& [texts, export_] : {std::pair{"TRUV_DE.TX0", "Ausgabe"}, std::pair{"TRUV_EN.TX0", "Export"}}) {
    SCOPED_TRACE(texts);
    Start("file-dialog\n");  // the dialog cancelled
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + texts));
    Settings([](core::TNcSettings& s) {
      core::SetPathField(s.NcOutputFile, "", "NcOutputFile");
      s.CurrentController = 29;
    });
    platform::KeepDrawnTexts = true;
    const int16_t limit = core::InfoTextLimitX;
    core::InfoTextLimitX = core::ScreenMaxX;  // the message line as the main screen lays it out
    Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
    core::InfoTextLimitX = limit;
    platform::KeepDrawnTexts = false;
    std::vector<std::string> line;
    for (const platform::DrawnText& t : platform::VisibleTexts(platform::Host().Screen()))
      if (t.cp1252.find("DIN") != std::string::npos || t.cp1252.find(export_) != std::string::npos) line.push_back(t.cp1252);
    EXPECT_EQ(line, std::vector<std::string>{std::string(export_) + " DIN/ISO: K\xD6" "BLER CNC bis 1990"});
  }
}

// A program the user saved with another job, where the automatic output
// writes, stays unless the user agrees; a file the automatic output wrote
// itself in this run is replaced without a question.
TEST_F(NcExport, AutomaticOutputAsksBeforeReplacingAProgramItDidNotWrite) {
  nc::ForgetAutomaticOutputFiles();
  const std::string saved = "(a program saved from another job)\r\nM30\r\n";
  std::ofstream(Path("saved.TXT"), std::ios::binary) << saved;
  Start("answer no\nanswer yes\n");
  Settings([this](core::TNcSettings& s) { core::SetPathField(s.NcOutputFile, Path("saved.TXT"), "NcOutputFile"); });
  size_t boxes = test_support::MessageBoxesShown();
  ui::ResetWorkReportState();
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);
  EXPECT_EQ(test_support::ReadFile(Path("saved.TXT")), saved);
  // The "No" kept the program: the message line says nothing was written.
  EXPECT_EQ(ui::WorkEndMessage(60), core::LanguageText(6170, -39));
  ui::ResetWorkReportState();
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 2);
  EXPECT_NE(test_support::ReadFile(Path("saved.TXT")).find("G1 X8"), std::string::npos);
  boxes = test_support::MessageBoxesShown();
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes);
  nc::ForgetAutomaticOutputFiles();
}

// ---- Every code against recording fakes --------------------------------------------

using exchange_test::Calls;
using exchange_test::ExchangeFixture;
using exchange_test::ReadPath;
using exchange_test::Records;
using exchange_test::WritePath;
using E = exchange::TFormatEntry;

struct TImportCase {
  uint16_t code;
  E reader;
  uint16_t undoFlags;
  int16_t argument;
};
constexpr TImportCase kImportCases[] = {
    {3002, E::ImportZeiGlyph, 1, 0},      {3003, E::ImportZeiProject, 1, 0},  {3006, E::ImportEps, 1, 0},
    {3008, E::ImportHpgl, 4, 0},          {3009, E::ImportDrillNcd, 1, 0},    {3014, E::OpenOrImportDocument, 12, 1},
    {3016, E::ImportAsciiPoints, 1, 0},   {3017, E::ImportMcr, 1, 0},         {3018, E::ImportWmfFile, 1, 0},
    {3019, E::ImportMastercamMenu, 1, 0}, {3021, E::ImportDig, 4, 0},         {3022, E::ImportSorCommand, 4, 0},
    {3023, E::ImportExcellon, 1, 0},      {3024, E::ImportZq3, 4, 0},         {3026, E::ImportDxf, 12, 0},
    {3027, E::ImportDinIsoFile, 4, 0},    {3028, E::ImportApt, 1, 0},         {3029, E::ImportLogFile, 1, 0},
    {3030, E::ImportPlotFile, 1, 0},
};

constexpr int16_t kQuickFlag = -2;  // the argument is the quick flag itself
struct TExportCase {
  uint16_t code;
  const char* label;
  E writer;
  E quickWriter;
  int16_t argument;
};
constexpr TExportCase kExportCases[] = {
    {3101, " ZEI", E::ExportZeiFile, E::ExportZeiFile, 0},
    {3102, " EPS", E::ExportEps, E::ExportEps, 0},
    {3103, " HP-GL", E::ExportHpgl, E::ExportHpgl, 1},
    {3104, " DXF", E::ExportDxf, E::ExportDxf, 0},
    {3105, " ASCII", E::ExportAsciiPoints, E::ExportAsciiPoints, 0},
    {3106, " LG1", E::ExportLg1File, E::ExportLg1File, 0},
    {3107, nullptr, E::ExportDinIsoMenu, E::ExportDinIsoLastController, 0},
    {3108, " isel-ADI", E::ExportIselAdi, E::ExportIselAdi, 0},
    {3109, nullptr, E::PlotterExportMenu, E::PlotterExportQuick, 0},
    {3110, " V2R", E::ExportV2rFile, E::ExportV2rFile, 0},
    {3111, " V2R", E::ExportV2rFile, E::ExportV2rFile, 0},
    {3112, " DIN/ISO auto", E::ExportDinIsoAutomatic, E::ExportDinIsoAutomatic, 0},
    {3115, nullptr, E::LaserOutputMenu, E::LaserOutputDirect, 0},
    {3117, " DATRON", E::ExportDatronMcr, E::ExportDatronMcr, 0},
    {3118, " Kuhlmann SOR", E::ExportSorProgram, E::ExportSorProgram, 0},
    {3119, " Roland Printer", E::RolandPrinterExport, E::RolandPrinterExport, 0},
    {3122, " Baublys DIG", E::ExportDig, E::ExportDig, 0},
    {3124, " Generic CADD MCR", E::ExportMcr, E::ExportMcr, 0},
    {3125, " Mastercam NCI", E::ExportNciFile, E::ExportNciFile, 0},
    {3126, " Baublys Zq3", E::ExportZq3, E::ExportZq3, 2},
    {3127, " ZEI", E::ExportZeiByObject, E::ExportZeiByObject, 0},
    {3128, " Baublys .3", E::ExportBaublys3, E::ExportBaublys3, 0},
    {3129, " Nill & Ritz LOG", E::ExportLogFile, E::ExportLogFile, 0},
    {3130, " LANG LDP", E::ExportLdpMenu, E::ExportLdpMenu, 0},
    {3131, " Quorvel SLD", E::ExportSldDocument, E::ExportSldDocument, 1},
    {3132, " Quorvel SLD", E::ExportSldDocument, E::ExportSldDocument, 2},
    {3133, " Bitmap BMP/GIF/JPG", E::ExportBitmap, E::ExportBitmap, 0},
    {3134, " via printer", E::PrintFileFullScale, E::PrintFileFullScale, kQuickFlag},
    {3200, nullptr, E::MachineOutputScreen, E::MachineOutputScreen, -1},
};

const TImportCase* ImportCaseOf(uint16_t code) {
  for (const TImportCase& c : kImportCases)
    if (c.code == code) return &c;
  return nullptr;
}
const TExportCase* ExportCaseOf(uint16_t code) {
  for (const TExportCase& c : kExportCases)
    if (c.code == code) return &c;
  return nullptr;
}

class Dispatch : public ExchangeFixture {
 protected:
  void Run(uint16_t code, bool quick, const std::string& file = "target.tmp") {
    core::CommandCode = code;
    exchange::ImportExportDispatch(file, quick);
  }
  // The flags of the newest undo point, from its first record.
  static float NewestUndoFlags() {
    core::TPathRecord head{};
    if (core::ReadSlotBytes((*core::UndoSlots)[0], 0, &head, int32_t(sizeof head)) != int32_t(sizeof head)) return -1;
    return head.z;
  }
};

TEST_F(Dispatch, ImportsMergeTheSelectionThenTakeTheirUndoPointThenRead) {
  exchange_test::RegisterRecorders();
  exchange_test::FakeImportRecords = 4;
  const Records layer = {{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 5, 5, 0}}, selected = {{11, 9, 9, 0}, {10, 9, 1, 0}};
  for (uint16_t code = 3000; code <= 3031; ++code) {
    WritePath(drawing::CurrentLayerFileName(), layer);
    WritePath(Path("VekAR1.TMP"), selected);
    drawing::HasSelection = 1;
    core::FreeUndoStore();
    core::AllocUndoStore();
    Calls().clear();
    Run(code, false);
    const TImportCase* c = ImportCaseOf(code);
    if (c == nullptr) {
      EXPECT_TRUE(Calls().empty()) << code;
      EXPECT_EQ(drawing::HasSelection, 1) << code << ": merged though nothing was imported";
      EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), layer.size()) << code;
      EXPECT_EQ((*core::UndoSlots)[0].storedLength, 0) << code << ": an undo point though nothing was imported";
      continue;
    }
    ASSERT_EQ(Calls().size(), 1u) << code;
    EXPECT_EQ(Calls()[0].entry, c->reader) << code;
    EXPECT_EQ(Calls()[0].file, "target.tmp") << code;
    EXPECT_EQ(Calls()[0].argument, c->argument) << code;
    EXPECT_EQ(Calls()[0].layerRecords, 5) << code << ": the selection was not merged before the reader";
    EXPECT_EQ(Calls()[0].selection, 0) << code;
    EXPECT_EQ(NewestUndoFlags(), float(c->undoFlags)) << code;
    // UnDo gives back the layer as it was before the reader: with the merged
    // selection, so the undo point was taken after the merge.
    EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), 9u) << code;
    ASSERT_TRUE(core::RestoreUndoPoint()) << code;
    EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), 5u) << code;
  }
}

TEST_F(Dispatch, ExportsClearTheInfoAreaNameTheFormatAndRunTheirWriter) {
  exchange_test::RegisterRecorders();
  for (uint16_t code = 3095; code <= 3255; ++code) {
    if (code == exchange::kCmdHandOver || code == exchange::kCmdExportHelper ||
        code == exchange::kCmdHandOverSettings)
      continue;  // tests of their own
    const TExportCase* c = ExportCaseOf(code);
    const bool inRange = code >= 3100 && code <= 3249;
    const std::string info = c != nullptr && c->label != nullptr ? std::string("Text 193") + c->label : "";
    EXPECT_EQ(exchange::ExportInfoText(code), info) << code;
    for (const bool quick : {false, true}) {
      Calls().clear();
      ui::InfoAreaState = 0;
      Run(code, quick);
      EXPECT_EQ(ui::InfoAreaState, !inRange ? 0 : info.empty() ? 1 : 3) << code << " quick " << quick;
      if (c == nullptr) {
        EXPECT_TRUE(Calls().empty()) << code;
        continue;
      }
      ASSERT_EQ(Calls().size(), 1u) << code;
      EXPECT_EQ(Calls()[0].entry, quick ? c->quickWriter : c->writer) << code << " quick " << quick;
      EXPECT_EQ(Calls()[0].file, "target.tmp") << code;
      EXPECT_EQ(Calls()[0].argument, c->argument == kQuickFlag ? int16_t(quick) : c->argument) << code;
    }
  }
}

TEST_F(Dispatch, TheInfoLineCutsText193ToEightCharactersAndTrimsIt) {
  const struct {
    std::string text193;
    std::string info;
  } cases[] = {{"Exportierung", "Exportie DXF"}, {"Exp", "Exp DXF"}, {"Ausgabe  mehr", "Ausgabe DXF"}};
  for (const auto& c : cases) {
    Start("wait 100000\n", {{193, c.text193}, {1709, "Exporthilfen"}});
    EXPECT_EQ(exchange::ExportInfoText(3104), c.info) << c.text193;
  }
  EXPECT_EQ(exchange::ExportInfoText(exchange::kCmdExportHelper), "Exporthilfen");
}

TEST_F(Dispatch, ThePathErrorIsReportedLastForEveryCode) {
  exchange_test::RegisterRecorders();
  std::vector<uint16_t> codes = {1, 1000, 3004, 3100, 3114, 3123, 3135, 3192, 3201, 3250, 9999};
  for (const TImportCase& c : kImportCases) codes.push_back(c.code);
  for (const TExportCase& c : kExportCases) codes.push_back(c.code);
  std::string answers;
  for (size_t i = 0; i < codes.size(); ++i) answers += "answer ok\n";
  Start(answers);
  for (const uint16_t code : codes) {
    const bool hasEntry = ImportCaseOf(code) != nullptr || ExportCaseOf(code) != nullptr;
    // A reader or writer leaves the error; for the others it was pending before.
    exchange_test::FakeError = hasEntry ? 1008 : 0;
    core::IoErrorCode = hasEntry ? 0 : 1008;
    const size_t boxes = test_support::MessageBoxesShown();
    Run(code, false);
    EXPECT_EQ(core::IoErrorCode, 0) << code;
    EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1) << code;
  }
}

TEST_F(Dispatch, ViewCodesDrawTheWholeDrawingForTheActiveLayerAndTheFileOtherwise) {
  WritePath(drawing::CurrentLayerFileName(), {{11, 10, 10, 0}, {10, 60, 40, 0}});
  WritePath(Path("other.tmp"), {{11, 20, 20, 0}, {10, 30, 25, 0}});
  drawing::CountLayerRecords();
  for (const uint16_t code : {1102, 1105, 1106, 1111}) {
    for (const bool layerFile : {true, false}) {
      core::DisplayMode = 0;
      Run(code, false, layerFile ? drawing::CurrentLayerFileName() : Path("other.tmp"));
      EXPECT_EQ(core::DisplayMode, layerFile ? 2 : 1) << code;
      EXPECT_EQ(core::CommandCode, layerFile ? 41 : code) << code << ": mark-search mode follows the drawing only";
    }
  }
}

TEST_F(Dispatch, AFormatNotBuiltYetOnlySaysSo) {
  std::vector<std::string> shown;
  static std::vector<std::string>* texts = nullptr;
  texts = &shown;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { texts->push_back(text); };
  Start("answer ok\nanswer ok\nanswer ok\nanswer ok\n");
  WritePath(drawing::CurrentLayerFileName(), {{11, 0, 0, 0}, {10, 5, 0, 0}});
  WritePath(Path("VekAR1.TMP"), {{11, 9, 9, 0}, {10, 9, 1, 0}});
  drawing::HasSelection = 1;
  for (const uint16_t code : {3026, 3102, 3200, 3109}) Run(code, code == 3109);
  core::MessageBoxObserver = nullptr;
  EXPECT_EQ(shown, (std::vector<std::string>{"Text 4650 DXF", "Text 4650 EPS", "Text 4650 CNC", "Text 4650 HP-GL 2D/3D"}));
  EXPECT_EQ(drawing::HasSelection, 1);
  EXPECT_EQ(ReadPath(drawing::CurrentLayerFileName()).size(), 2u);
  EXPECT_EQ((*core::UndoSlots)[0].storedLength, 0);
}

// A path file deeper than a settings field reaches the command whole: a
// cut name is another file ("Unbekannter Dateityp!" and no output).
TEST_F(Dispatch, APathFileOfAnyLengthReachesItsCommandWhole) {
  exchange_test::RegisterRecorders();
  const std::string deep = Path(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(40, 'f') + "/VekAR1.TMP");
  ASSERT_GT(deep.size(), 290u);
  for (const uint16_t code : {uint16_t(3107), uint16_t(3110), uint16_t(3026)}) {
    Calls().clear();
    Run(code, false, deep);
    ASSERT_EQ(Calls().size(), 1u) << code;
    EXPECT_EQ(Calls()[0].file, deep) << code;
  }
  // The only working export knows its writer; a format without one does not.
  EXPECT_TRUE(exchange::ExportCodeWorks(3107));
  exchange::RegisterFormatEntry(E::ExportDxf, nullptr);
  EXPECT_FALSE(exchange::ExportCodeWorks(3104));
  EXPECT_FALSE(exchange::ExportCodeWorks(3123));  // a code without a writer at all
  EXPECT_TRUE(exchange::ExportCodeWorks(exchange::kCmdHandOver));
  EXPECT_TRUE(exchange::ExportCodeWorks(exchange::kCmdExportHelper));
}

// ---- The ".V2R" export ------------------------------------------------------------------

// The dialogs for the user's files start in the user's home folder while
// the settings name none of the user's folders (the factory's names the
// program folder, among its own work files), then in the folder taken last.
TEST_F(Dispatch, FileDialogsStartAtHomeThenInTheFolderTakenLast) {
  const std::string home = Path("home/"), docs = Path("docs/");
  fs::create_directories(home);
  fs::create_directories(docs);
  const test_support::ScopedEnv env("HOME", home);
  const struct {
    const char* what;
    const char* file;  // a name the dialog may return in docs/ (need not exist)
    void (*run)();
  } cases[] = {
      {"DXF import", "a.dxf", [] { exchange::ImportDxf(); }},
      {"HP-GL import", "a.plt", [] { exchange::ChooseExchangeFile("", 19, false); }},
      {"tool library", "a.wzb", [] { drawing::LoadToolLibraryFile(); }},
      {"document", "a.sld", [] { drawing::OpenOrImportDocument(0); }},
  };
  for (const auto& c : cases) {
    core::ResetParamsToDefaults();  // the imports share their folder
    Start("wait 100\nkey Esc\nwait 100000\n");
    c.run();
    ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty()) << c.what;
    EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), home) << c.what;
    // A name taken from docs/ (a missing file may be warned about).
    Start(std::string("file-dialog ") + docs + c.file + "\nanswer ok\nwait 100000\n");
    c.run();
    Start("wait 100\nkey Esc\nwait 100000\n");
    c.run();
    ASSERT_FALSE(ui::LastFileDialogView().foldersShown.empty()) << c.what;
    EXPECT_EQ(ui::LastFileDialogView().foldersShown.front(), docs) << c.what;
  }
}

class V2rExport : public ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    exchange::RegisterFormatEntry(E::ExportV2rFile, [](const std::string& file, int16_t) {
      exchange::ExportV2rFile(file);
    });
  }
  void Export(const std::string& script) {
    Start(script);
    core::CommandCode = 3110;
    exchange::ImportExportDispatch(Path("VekAR1.TMP"), false);
  }
  static std::string DocumentFolder() {
    core::ShortString<255> f{};
    core::ReadParamBlock(9, &f, int(sizeof f));
    return f.Get();
  }
  static uint8_t PenAnswer() {
    uint8_t b[560];
    core::ReadParamBlock(21, b, int(sizeof b));
    return b[283];
  }
};

TEST_F(V2rExport, AToolPathBecomesNineByteRecordsWithoutThePenQuestion) {
  fs::create_directory(Path("docs"));
  fs::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/tool_path.tmp", Path("VekAR1.TMP"));
  // A pen question would take these keys and change the answer of block 21.
  Export("file-dialog " + Path("docs/out.v2r") + "\ntext j\nkey Enter\n");
  EXPECT_EQ(test_support::ReadFile(Path("docs/out.v2r")),
            test_support::ReadFile(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/tool_path.v2r"));
  EXPECT_EQ(DocumentFolder(), Path("docs/"));
  EXPECT_EQ(PenAnswer(), 0);
}

TEST_F(V2rExport, APlain2DPathAsksWhetherItsPensGo) {
  const Records path = {{11, 0, 0, 0}, {10, 5, 0, 0}, {128, 2, 0, 0}, {11, 1, 1, 0}, {10, 6, 6, 0}};
  WritePath(Path("VekAR1.TMP"), path);
  Export("file-dialog " + Path("a.v2r") + "\nwait 100\ntext j\nkey Enter\n");
  const std::string v2r = test_support::ReadFile(Path("a.v2r"));
  ASSERT_EQ(v2r.size(), 4u * 9u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(uint8_t(v2r[9 * i]), 128) << i;
  EXPECT_EQ(PenAnswer(), 1);
  EXPECT_EQ(ReadPath(Path("VekAR1.TMP")).size(), path.size()) << "the path itself keeps its pens";
  EXPECT_FALSE(fs::exists(drawing::WorkFilePath("V2RExport.TMP")));

  WritePath(Path("VekAR1.TMP"), path);
  Export("file-dialog " + Path("b.v2r") + "\nwait 100\ntext n\nkey Enter\n");
  EXPECT_EQ(test_support::ReadFile(Path("b.v2r")).size(), 5u * 9u);
  EXPECT_EQ(PenAnswer(), 0);
}

// A target in a folder too deep for block 9 is written whole; the field
// keeps the folder it held, with a warning naming it.
TEST_F(V2rExport, ATargetTooDeepForTheSettingsIsWrittenAndItsFolderNotKept) {
  const std::string deep = Path(std::string(150, 'd') + "/" + std::string(120, 'e') + "/");
  fs::create_directories(deep);
  fs::copy_file(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/tool_path.tmp", Path("VekAR1.TMP"));
  const std::string folder = DocumentFolder();
  std::vector<std::string> shown;
  static std::vector<std::string>* texts = nullptr;
  texts = &shown;
  core::MessageBoxObserver = [](const std::string&, const std::string& text) { texts->push_back(text); };
  Export("file-dialog " + deep + "out.v2r\nanswer ok\n");
  core::MessageBoxObserver = nullptr;
  EXPECT_EQ(test_support::ReadFile(deep + "out.v2r"),
            test_support::ReadFile(std::string(HOLVANE_TEST_FIXTURES) + "/exchange/tool_path.v2r"));
  EXPECT_EQ(DocumentFolder(), folder);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Text 4100", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find("Block 9"), std::string::npos) << shown[0];
}

TEST_F(V2rExport, ACancelledDialogWritesNothingAndKeepsTheFolder) {
  WritePath(Path("VekAR1.TMP"), {{11, 0, 0, 0}, {10, 5, 0, 0}});
  const std::string folder = DocumentFolder();
  Export("file-dialog\n");
  EXPECT_EQ(DocumentFolder(), folder);
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().extension(), ".v2r") << e.path();
}

}  // namespace
