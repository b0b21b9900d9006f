#include "ui/bitmap_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// The keywords the screen toolkit names outside the command icon table:
// button and mark pictures, the turning panel, the program and language
// menus, picture buttons of window headers and of the screen-button row,
// the stepper buttons, the status pictures, the logo of the menu line, the
// pictures of the export menu and the export helper with their entries;
// the relief palette menu's picture and the relief info panel's icons; the
// keys of the product's menus; the pictures of the render and volume
// views' menus.
const char* const kNamedKeywords[] = {
    "MarkAbLi", "MarkAb", "MarkAbRe", "MarkLinks", "MarkRechts", "MarkSuch", "MarkHoch", "MarkHochR",
    "MarkStPkt", "GrafikZoomP", "GrafikZoomM", "GrafikNorm", "GrafikNeu", "FRSpur", "MarkF2", "Abbruch",
    "OK", "GRAFIKZOOMP", "GRAFIKZOOMM", "GRAFIKAlles", "GRAFIKNorm", "DrehenLiOb", "DrehenOben",
    "DrehenReOb", "DrehenLinks", "DrehenRechts", "DrehenLiUn", "DrehenUnten", "DrehenReUn", "_DrehenWiXY",
    "_DrehenWiYZ", "ProgrammHilfe1", "AUSWAHL", "NOTAUSW", "Parameter", "HILFE_W", "MenueRec", "FlaggeDeut",
    "_INTERNET", "NatDeutsch", "NatEnglisch", "NatItalien", "NatFrankr", "NatNetherland", "NatTurkey",
    "_NatRussland", "_NatPoland", "_NATPORTUGAL", "_NATSPANIEN", "NEUGRAF", "_NeuSchild", "SchErzeug",
    "AUTOSATZ", "SCHRAUSS", "Stempel", "Relief", "SpeichUnter", "OEFFNEN", "KHilfe", "GRAFIKNEU",
    "GRAFIKALLES", "HANDVERSCH", "GRAFIKAUSW", "GrafikHintG", "KHilfe1", "UnDo", "ReDo", "SPEICHE", "EXPORTFR",
    "Printer16", "StepMinus", "StepPlus", "_LDAktion", "_LDFrei", "_LDGLayer3D", "_LDGLayer2D", "_LDWLayer",
    "_LDNotWLayer", "_Holvane", "ExportBild", "ReliefFarben", "ReliefRaster", "AbmessungXY", "ABLinksUnten",
    "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG", "Exporthilfe", "ALLEFUNKT", "AbPosition", "WERKZEUGOBJ",
    "Werkzeug", "BAHNGLAE", "ObjektInspektor", "ProjNormZoom", "ProjNZoom", "ProjVolumen", "EXPGRAFI", "HilfeText",
    // The photo-engraving wizard, its method chooser and result preview menu,
    // the raster and dither dialogs.
    "IMPORT", "RelFiltern", "Spiegeln", "RasterCut", "ExportFr", "weiterv", "zurueckv", "EndNavig",
    "_KREUZSCHRAFFUR", "_PHOTOCUTSCHRAFF", "RenderLicht", "_GRAFINVERS", "_SPEZSPITZVERS", "WERKZFWI",
    "WERKZOFF", "_RASTVERFAHREN", "_BOHRMATRIX", "RelRechtIntp", "WerkzFEt", "_DITHERDICHTE", "_DITHERSTREU",
    "_DIHERHELL", "RelDZGraf", "_DITHERVERF",
    // The render and volume views.
    "Zeichnung", "Kontrast", "RenderBild", "VOLUMENANSICHT",
    "ProjNormZoom", "RenderLicht", "RasterCut", "GrafikZoomP", "EXPGRAFI", "GRENZEN", "PaletteAusw", "CursPosZ",
    "RelHoehenLin", "SpeichUnter",
};

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level; string and character literals are skipped whole.
std::vector<std::string> CallArguments(const std::string& text, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c) j += text[j] == '\\' ? 2 : 1;
      args.back() += text.substr(i, j + 1 - i);
      i = j;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') --depth;
    if (depth == 0) break;
    if (c == ',' && depth == 1) {
      args.emplace_back();
      continue;
    }
    if (i > open) args.back() += c;
  }
  return args;
}

// Every string literal handed as a picture keyword to a bitmap or icon call
// in the program's sources (not the store itself).
std::set<std::string> KeywordsNamedInSources() {
  static const std::regex call(R"re(\b(\w*(?:Bitmap|Icon)\w*|DrawButton)\s*\()re");
  static const std::regex literal(R"re(^\s*"([^"\\]+)"\s*$)re");
  std::set<std::string> found;
  for (const char* folder : {"core", "ui", "drawing", "relief", "photo", "nc", "machine", "exchange", "app"}) {
    const fs::path dir = fs::path(HOLVANE_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const std::string ext = e.path().extension().string();
      if ((ext != ".cpp" && ext != ".hpp") || e.path().stem() == "bitmap_store") continue;
      const std::string text = test_support::ReadFile(e.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (name.rfind("Register", 0) == 0) continue;
        const auto args = CallArguments(text, size_t(it->position(0) + it->length(0) - 1));
        for (size_t k = 0; k < args.size(); ++k) {
          if (name == "DrawButton" && k != 1) continue;
          std::smatch m;
          if (std::regex_match(args[k], m, literal)) found.insert(m[1]);
        }
      }
    }
  }
  return found;
}

// The pictures the help topics show ("&name width height" lines), with the
// size the help window draws them at.
std::map<std::string, ui::TPictureSize> PicturesNamedInHelp() {
  std::map<std::string, ui::TPictureSize> found;
  for (const char* file : {"help_de.txt", "help_en.txt"}) {
    std::istringstream in(test_support::ReadFile(fs::path(HOLVANE_SOURCE_DIR) / "data" / "texts" / file));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] != '&') continue;
      std::istringstream parts(line.substr(1));
      std::string name;
      ui::TPictureSize size{256, 80};
      parts >> name >> size.width >> size.height;
      found[name] = size;
    }
  }
  return found;
}

class BitmapStore : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ClearBitmapResources();
    ui::LoadBitmapStore();
  }
  void TearDown() override { core::ClearBitmapResources(); }
};

TEST_F(BitmapStore, EveryKeywordOfTheToolkitTheCodeAndTheIconTableResolves) {
  std::set<std::string> keywords(std::begin(kNamedKeywords), std::end(kNamedKeywords));
  const std::set<std::string> inSources = KeywordsNamedInSources();
  keywords.insert(inSources.begin(), inSources.end());
  keywords.insert(ui::CommandIconKeywords().begin(), ui::CommandIconKeywords().end());
  for (const std::string& k : keywords) {
    const core::TBitmap b = core::LoadBitmapResource(k);
    EXPECT_TRUE(b) << k;
    if (!b) continue;
    const ui::TPictureSize size = ui::BitmapStoreSize(k);
    EXPECT_EQ(b->width, size.width) << k;
    EXPECT_EQ(b->height, size.height) << k;
  }
  const auto help = PicturesNamedInHelp();
  EXPECT_FALSE(help.empty());
  for (const auto& [k, size] : help) {
    const core::TBitmap b = core::LoadBitmapResource(k);
    ASSERT_TRUE(b) << k;
    EXPECT_EQ(b->width, size.width) << k;
    EXPECT_EQ(b->height, size.height) << k;
  }
  // The icon table has 677 commands sharing 404 keywords (counted without regard to case).
  EXPECT_EQ(ui::CommandIconKeywords().size(), 404u);
}

TEST_F(BitmapStore, PicturesHaveTheSizesTheirCallersCopy) {
  const std::pair<const char*, ui::TPictureSize> cases[] = {
      {"MarkF2", {5, 5}},        {"ProgrammHilfe1", {60, 40}}, {"_DrehenWiXY", {32, 16}},
      {"_DrehenWiYZ", {32, 16}}, {"_Holvane", {119, 25}},      {"_LDAktion", {25, 26}},
      {"_LDNotWLayer", {25, 26}}, {"Abbruch", {16, 16}},       {"IMPORT", {16, 16}},
      {"_NEUSERSCHILD", {16, 16}},
  };
  for (const auto& [k, size] : cases) {
    const core::TBitmap b = core::LoadBitmapResource(k);
    ASSERT_TRUE(b) << k;
    EXPECT_EQ(b->width, size.width) << k;
    EXPECT_EQ(b->height, size.height) << k;
  }
}

TEST_F(BitmapStore, TwoNameSpacesLookedUpWithoutRegardToCase) {
  const std::pair<const char*, bool> cases[] = {
      {"_Holvane", true},  {"_HOLVANE", true},  {"Holvane", false},      {"NatDeutsch", true},
      {"natdeutsch", true}, {"_NatDeutsch", false}, {"_NatPoland", true}, {"NatPoland", false},
      {"grafikzoomp", true}, {"_MEHRACHPROJ", true}, {"MEHRACHPROJ", false}, {"NoSuchPicture", false},
      {"", false},
  };
  for (const auto& [k, found] : cases) EXPECT_EQ(bool(core::LoadBitmapResource(k)), found) << k;
}

TEST_F(BitmapStore, DrawnPicturesReplaceTilesAndKeepASilverBackground) {
  // A drawn icon: silver where nothing is drawn, so coloured buttons can recolour it.
  const platform::Surface ok = ui::MakeStorePicture("OK");
  EXPECT_EQ(ok.At(0, 0), ui::kIconSilver);
  EXPECT_EQ(ok.At(15, 15), ui::kIconSilver);
  // A tile: a square in one colour with silver corners and light letters.
  const platform::Surface tile = ui::MakeStorePicture("IMPORT");
  ASSERT_EQ(tile.width, 16);
  EXPECT_EQ(tile.At(0, 0), ui::kIconSilver);
  EXPECT_NE(tile.At(1, 1), ui::kIconSilver);
  EXPECT_NE(std::count(tile.px.begin(), tile.px.end(), 0xFFFFFFu), 0);
  // The hand-drawn "Parameter" is registered over the tile of the icon table.
  const core::TBitmap registered = core::LoadBitmapResource("PARAMETER");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->px, ui::MakeStorePicture("Parameter").px);
  EXPECT_TRUE(ui::MakeStorePicture("NoSuchPicture").px.empty());
  // Different keywords give different pictures.
  EXPECT_NE(ui::MakeStorePicture("MarkAb").px, ui::MakeStorePicture("MarkHoch").px);
  EXPECT_NE(ui::MakeStorePicture("IMPORT").px, ui::MakeStorePicture("EXPGRAFI").px);
}

}  // namespace
