// The export menu: the three latest exports, the list behind "All", the
// entries' labels and codes, and block 21 written whole.
#include "exchange/export_menu.hpp"

#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "exchange/dispatcher.hpp"
#include "exchange_fixture.hpp"

namespace {

using namespace exchange_test;
using Latest = std::array<uint16_t, 3>;

class ExportMenu : public ExchangeFixture {
 protected:
  static void SetLatest(const Latest& codes) {
    ChangeBlock(exchange::kExportSettingsBlock, exchange::kExportSettingsBytes,
                [&](uint8_t* b) { std::memcpy(b + exchange::kLatestExportsOffset, codes.data(), sizeof codes); });
  }
  static std::vector<uint8_t> Block21() {
    std::vector<uint8_t> b(exchange::kExportSettingsBytes);
    core::ReadParamBlock(exchange::kExportSettingsBlock, b.data(), int(b.size()));
    return b;
  }
  // The export menu opened at (300, 200) and its layout there; the pointer
  // then rests on "All", where the list opens.
  static ui::TChoiceMenu QuickMenu(const exchange::TExportList& list, const ui::TCommandIconArray& icons,
                                   ui::TChoiceMenuLayout& layout) {
    core::MouseX = 300;
    core::MouseY = 200;
    ui::TChoiceMenu menu = exchange::ExportMenuRecord(list, icons);
    layout = ui::LayoutChoiceMenu(menu, 21, 2, 0);
    const core::TScreenRect all = layout.entryRects[3];
    core::MouseX = int16_t((all.left + all.right) / 2);
    core::MouseY = int16_t((all.top + all.bottom) / 2);
    return menu;
  }
};

TEST_F(ExportMenu, AChosenExportComesFirstAndBlock21IsWrittenWhole) {
  RegisterRecorders();  // every format works, as none falls back to DIN/ISO
  const struct {
    uint16_t chosen;
    Latest after;
  } cases[] = {
      {3193, {3193, 3107, 3106}},  // the third
      {3106, {3106, 3107, 3193}},  // the second
      {3107, {3107, 3106, 3193}},  // the first stays
      {3104, {3104, 3107, 3106}},  // from the list: the third is dropped
  };
  for (const auto& c : cases) {
    // Every other byte of the block must come through unchanged.
    ChangeBlock(21, 560, [](uint8_t* b) {
      for (int i = 0; i < 560; ++i) b[i] = uint8_t(i * 7 + 1);
    });
    SetLatest({3107, 3106, 3193});
    std::vector<uint8_t> want = Block21();
    exchange::RememberLatestExport(c.chosen);
    std::memcpy(want.data() + exchange::kLatestExportsOffset, c.after.data(), sizeof c.after);
    EXPECT_EQ(Block21(), want) << c.chosen;
    EXPECT_EQ(exchange::LatestExportCommand(), c.chosen);
  }
}

TEST_F(ExportMenu, EntriesCarryTheirCodeAndTheHelpersTheirTexts) {
  Start("wait 100000\n", {{1709, "Exporthilfen fuer Profis"}, {2880, "DIN/ISO automatisch"}});
  const struct {
    std::string stored;
    std::string shown;
    uint16_t code;
  } cases[] = {
      {"Exporthilfen       3193", "Exporthilfen fuer P3193", 3193},
      {"Irgendwas          3112", "DIN/ISO automatisch3112", 3112},
      {"DXF *.DXF          3104", "Text 4803          3104", 3104},
      {"abcd", "abcd", 0},
      {"DXF *.DXF          31x4", "DXF *.DXF          31x4", 0},
  };
  for (const auto& c : cases) {
    std::string entry = c.stored;
    exchange::SetExportEntryLabel(entry);
    EXPECT_EQ(entry, c.shown);
    EXPECT_EQ(exchange::ExportEntryCode(entry), c.code) << c.stored;
  }
  const exchange::TExportList list = exchange::ExportList();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[5], "Exporthilfen fuer P3193");
  EXPECT_EQ(exchange::FindExportEntryLabel(list, 3109), "Text 4801          ");
  EXPECT_EQ(exchange::FindExportEntryLabel(list, 3112), "");
}

TEST_F(ExportMenu, ChoicesRunThroughTheDispatcherAndReorderTheLatest) {
  RegisterRecorders();
  SetLatest({3107, 3106, 3104});
  const exchange::TExportList list = exchange::ExportList();
  ui::TCommandIconArray icons;
  ui::BuildCommandIconTable(icons);
  ui::TChoiceMenuLayout layout;
  const ui::TChoiceMenu menu = QuickMenu(list, icons, layout);
  EXPECT_EQ(menu.entries[2], "Text 4803          ");
  EXPECT_EQ(menu.entries[3], "Text 383");
  EXPECT_EQ(menu.pictureKeys[3], "ALLEFUNKT");
  const core::TScreenRect third = layout.entryRects[2], all = layout.entryRects[3];
  ui::TChoiceMenu listMenu = exchange::ExportFormatListRecord(list, icons);
  const core::TScreenRect plotter = ui::LayoutChoiceMenu(listMenu, 21, 2, 0).entryRects[1];
  Start("wait 100\nclick " + Centre(third) + "\nwait 100\nclick " + Centre(all) + "\nwait 100\nclick " +
        Centre(plotter) + "\nwait 100\nclick 5 470 right\nwait 100\nclick 5 470 right\n");
  core::MouseX = 300;
  core::MouseY = 200;
  exchange::ExportMenu("VekAR1.TMP");
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].entry, TFormatEntry::ExportDxf);
  EXPECT_EQ(Calls()[1].entry, TFormatEntry::PlotterExportMenu);
  EXPECT_EQ(Calls()[1].file, "VekAR1.TMP");
  EXPECT_EQ(exchange::LatestExportCommands(), (Latest{3109, 3104, 3107}));
  EXPECT_EQ(core::CommandCode, 0);
  EXPECT_EQ(core::DisplayMode, 20);
}

// A format whose writer is not built yet only says so: it does not become
// a latest export, so four such tries leave DIN/ISO, the one that works,
// first in the quick menu (and in the settings that are saved).
TEST_F(ExportMenu, FormatsNotAvailableYetDoNotPushDinIsoOut) {
  RegisterRecorders();
  for (const TFormatEntry e : {TFormatEntry::ExportLg1File, TFormatEntry::PlotterExportMenu,
                               TFormatEntry::RolandPrinterExport, TFormatEntry::ExportDxf})
    exchange::RegisterFormatEntry(e, nullptr);
  SetLatest({3107, 3106, 3193});
  const exchange::TExportList list = exchange::ExportList();
  ui::TCommandIconArray icons;
  ui::BuildCommandIconTable(icons);
  ui::TChoiceMenuLayout layout;
  QuickMenu(list, icons, layout);
  const core::TScreenRect all = layout.entryRects[3];
  ui::TChoiceMenu listMenu = exchange::ExportFormatListRecord(list, icons);
  const ui::TChoiceMenuLayout listLayout = ui::LayoutChoiceMenu(listMenu, 21, 2, 0);
  std::string script = "wait 100\nclick " + Centre(all) + "\n";
  for (const int entry : {0, 1, 2, 3}) script += "wait 100\nclick " + Centre(listLayout.entryRects[entry]) + "\nanswer ok\n";
  script += "wait 100\nclick 5 470 right\nwait 100\nclick 5 470 right\n";
  Start(script);
  core::MouseX = 300;
  core::MouseY = 200;
  const size_t boxes = test_support::MessageBoxesShown();
  exchange::ExportMenu("VekAR1.TMP");
  EXPECT_EQ(test_support::MessageBoxesShown(), boxes + 4) << "each format said it is not available yet";
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(exchange::LatestExportCommands(), (Latest{3107, 3106, 3193}));
  EXPECT_EQ(exchange::ExportMenuRecord(list, icons).entries[0], "Text 4804          ");
  // A working export from the list is remembered as before.
  exchange::RememberLatestExport(3193);
  EXPECT_EQ(exchange::LatestExportCommand(), 3193);
}

// A stored list of formats none of which can run (written by an older
// version) puts DIN/ISO first; one working entry anywhere keeps the list.
TEST_F(ExportMenu, AStoredListWithoutAWorkingExportFallsBackToDinIso) {
  RegisterRecorders();
  for (const TFormatEntry e : {TFormatEntry::ExportLg1File, TFormatEntry::PlotterExportMenu,
                               TFormatEntry::RolandPrinterExport, TFormatEntry::ExportDxf})
    exchange::RegisterFormatEntry(e, nullptr);
  const struct {
    Latest stored, shown;
  } cases[] = {
      {{3104, 3119, 3109}, {3107, 3104, 3119}},
      {{3104, 3119, 3106}, {3107, 3104, 3119}},
      {{0, 0, 0}, {3107, 0, 0}},
      {{3104, 3119, 3193}, {3104, 3119, 3193}},
      {{3104, 3107, 3119}, {3104, 3107, 3119}},
  };
  for (const auto& c : cases) {
    SetLatest(c.stored);
    EXPECT_EQ(exchange::LatestExportCommands(), c.shown) << c.stored[0] << " " << c.stored[1] << " " << c.stored[2];
    EXPECT_EQ(exchange::LatestExportCommand(), c.shown[0]);
  }
}

// The list's labels come from the text set of the user's language; the
// codes stay.
TEST_F(ExportMenu, TheListIsLabelledInTheUsersLanguage) {
  const struct {
    const char* set;
    std::vector<std::string> labels;
  } sets[] = {
      {"TRUV_DE.TX0", {"LG1Obj *.LG1", "HP-GL 2D/3D", "Roland Drucker", "DXF *.DXF", "DIN/ISO", "Exporthilfen"}},
      {"TRUV_EN.TX0", {"LG1Obj *.LG1", "HP-GL 2D/3D", "Roland printer", "DXF *.DXF", "DIN/ISO", "Export helpers"}},
  };
  const uint16_t codes[] = {3106, 3109, 3119, 3104, 3107, 3193};
  for (const auto& set : sets) {
    core::CloseLanguageTextFile();
    ASSERT_TRUE(core::OpenLanguageTextFile(std::string(HOLVANE_PROGRAM_DIR) + "/" + set.set));
    const exchange::TExportList list = exchange::ExportList();
    ASSERT_EQ(list.size(), std::size(codes));
    for (size_t i = 0; i < list.size(); ++i) {
      std::string label = set.labels[i];
      label.resize(exchange::kExportLabelLength, ' ');
      EXPECT_EQ(list[i].substr(0, exchange::kExportLabelLength), label) << set.set;
      EXPECT_EQ(exchange::ExportEntryCode(list[i]), codes[i]) << set.set;
    }
  }
}

}  // namespace
