// The dispatcher's NC exports: the output file asked for and remembered,
// and the automatic output into the file chosen last or, before any was
// chosen, into the settings' automatic output file.
#include "exchange/export_menu.hpp"

#include "core/program_entry.hpp"
#include "nc/nc_fixture.hpp"

namespace {

using namespace nc_test;

class NcExport : public NcRun {
 protected:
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
  Start("file-dialog " + dir_ + "engraving.TXT\n");
  Dispatch(exchange::kCmdExportDinIso, false);
  const std::string program = test_support::ReadFile(Path("engraving.TXT"));
  EXPECT_NE(program.find("G1 X8 F1200\r\n"), std::string::npos) << program;
  EXPECT_EQ(Stored().NcOutputFile.Get(), Path("engraving.TXT"));
  core::ShortString<255> folder;
  core::ReadParamBlock(11, &folder, 256);
  EXPECT_EQ(folder.Get(), dir_);
}

TEST_F(NcExport, AutomaticOutputWritesTheFileChosenLastOrTheAutomaticFile) {
  Settings([this](core::TNcSettings& s) { s.AutoNcOutputFile.Set(Path("Default.TAP")); });
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_TRUE(fs::exists(Path("Default.TAP")));
  Settings([this](core::TNcSettings& s) { s.NcOutputFile.Set(Path("chosen.TXT")); });
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_TRUE(fs::exists(Path("chosen.TXT")));
  EXPECT_TRUE(ShownErrors().empty());
}

TEST_F(NcExport, AutomaticOutputWithoutAnyFileWarnsAndWritesNothing) {
  Start("answer ok\n");
  const size_t boxes = test_support::MessageBoxesShown();
  Dispatch(exchange::kCmdExportDinIsoAutomatic, false);
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 1);
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "path.tmp" || name == "MENUREC.TXT") << name;
  }
}

}  // namespace
