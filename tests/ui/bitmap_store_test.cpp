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
#include "platform/images.hpp"
#include "ui/icon_kit.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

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
    // The dot raster's dialog.
    "_PunkteHoriz", "_PunkteVertik",
    // The render and volume views.
    "Zeichnung", "Kontrast", "RenderBild", "VOLUMENANSICHT",
    "ProjNormZoom", "RenderLicht", "RasterCut", "GrafikZoomP", "EXPGRAFI", "GRENZEN", "PaletteAusw", "CursPosZ",
    "RelHoehenLin", "SpeichUnter",
    // The kinds of the projection view pad.
    "ProjGitter", "ProjVektor", "ProjPunkt", "ProjFlaech",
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
  // The icon table has 688 commands sharing 409 keywords (counted without regard to case).
  EXPECT_EQ(ui::CommandIconKeywords().size(), 409u);
}

TEST_F(BitmapStore, PicturesHaveTheSizesTheirCallersCopy) {
  const std::pair<const char*, ui::TPictureSize> cases[] = {
      {"MarkF2", {5, 5}},        {"ProgrammHilfe1", {60, 40}}, {"_DrehenWiXY", {32, 16}},
      {"_DrehenWiYZ", {32, 16}}, {"_Holvane", {119, 25}},      {"_LDAktion", {25, 26}},
      {"_LDNotWLayer", {25, 26}}, {"Abbruch", {16, 16}},       {"IMPORT", {16, 16}},
      {"_NEUSERSCHILD", {16, 16}},
      // The probe-then-engrave menu and its set-up form.
      {"_TASTENFRAES", {140, 100}}, {"_Taster2_B", {189, 80}},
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

TEST_F(BitmapStore, EveryCommandIconIsDrawnOnASilverBackground) {
  // No keyword of the icon table is left without a recipe of its own.
  std::set<std::string> drawn;
  for (const std::string& k : ui::HandDrawnPictureKeywords()) drawn.insert(Upper(k));
  for (const std::string& k : ui::CommandIconKeywords()) {
    EXPECT_TRUE(drawn.count(Upper(k))) << k << " has no drawn picture";
    const ui::TPictureSize size = ui::BitmapStoreSize(k);
    EXPECT_EQ(+size.width, 16) << k;
    EXPECT_EQ(+size.height, 16) << k;
  }
  // A drawn icon: silver where nothing is drawn, so coloured buttons can
  // recolour it, and a drawing that is more than a few dots.
  for (const char* k : {"OK", "IMPORT", "RelFiltern", "MaschFraes", "ScanVektor", "TextZeile"}) {
    const platform::Surface icon = ui::MakeStorePicture(k);
    ASSERT_EQ(+icon.width, 16) << k;
    const auto silver = std::count(icon.px.begin(), icon.px.end(), ui::kIconSilver);
    EXPECT_GT(silver, 0) << k;
    EXPECT_GT(256 - silver, 20) << k;
  }
  // The hand-drawn "Parameter" is what the store registers for the icon table's "PARAMETER".
  const core::TBitmap registered = core::LoadBitmapResource("PARAMETER");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->px, ui::MakeStorePicture("Parameter").px);
  EXPECT_TRUE(ui::MakeStorePicture("NoSuchPicture").px.empty());
  EXPECT_EQ(ui::BitmapStoreSize("NoSuchPicture").width, 0);
}

TEST_F(BitmapStore, DifferentKeywordsGiveDifferentPictures) {
  std::map<std::vector<uint32_t>, std::string> seen;
  std::set<std::string> keys;
  for (const std::string& k : ui::HandDrawnPictureKeywords()) {
    EXPECT_TRUE(keys.insert(Upper(k)).second) << k << " has two recipes";
    const platform::Surface s = ui::MakeStorePicture(k);
    std::vector<uint32_t> key(s.px.begin(), s.px.end());
    key.push_back(uint32_t(s.width));
    const auto [at, fresh] = seen.emplace(key, k);
    // The German flag serves two keywords of the toolkit that name one thing.
    if (!fresh && !(Upper(at->second) == "FLAGGEDEUT" && Upper(k) == "NATDEUTSCH"))
      ADD_FAILURE() << k << " looks like " << at->second;
  }
}

TEST_F(BitmapStore, MembersOfAFamilyShareItsPartPixelForPixel) {
  const auto families = ui::IconFamilies();
  EXPECT_GE(families.size(), 6u);
  for (const ui::TIconFamilyMembers& f : families) {
    EXPECT_GE(f.members.size(), 2u) << f.name;
    // The mask: the pixels the part draws on silver.
    std::vector<size_t> mask;
    for (size_t i = 0; i < f.part.px.size(); ++i)
      if (f.part.px[i] != ui::kIconSilver) mask.push_back(i);
    EXPECT_GE(mask.size(), 8u) << f.name;
    for (const std::string& m : f.members) {
      const platform::Surface s = ui::MakeStorePicture(m);
      ASSERT_EQ(s.px.size(), f.part.px.size()) << m;
      size_t changed = 0;
      for (size_t i : mask) changed += s.px[i] != f.part.px[i];
      EXPECT_EQ(changed, 0u) << m << " draws over the part of family " << f.name;
      EXPECT_NE(s.px, f.part.px) << m << " is its family's part alone";
    }
  }
}

// Every picture at three times its size (big ones as they are), grouped,
// with its keyword beneath, for the developers to look over.
TEST_F(BitmapStore, ContactSheetOfEveryPicture) {
  constexpr int kWidth = 1200, kCellW = 76, kLabelH = 9;
  struct Placed {
    std::string text;
    int x, y;
    const platform::Surface* pic;
    int scale;
  };
  std::vector<platform::Surface> pictures;
  const auto groups = ui::StorePictureGroups();
  for (const auto& g : groups)
    for (const std::string& k : g.keywords) pictures.push_back(ui::MakeStorePicture(k));
  std::vector<Placed> placed;
  int y = 4, at = 0;
  for (const auto& g : groups) {
    placed.push_back({Upper(g.name), 4, y, nullptr, 2});
    y += 14;
    int x = 4, rowH = 0;
    for (const std::string& k : g.keywords) {
      const platform::Surface& p = pictures[size_t(at++)];
      const int scale = std::max(p.width, p.height) <= 32 ? 3 : 1;
      const int w = std::max(kCellW, p.width * scale + 6);
      if (x + w > kWidth) x = 4, y += rowH, rowH = 0;
      placed.push_back({"", x, y, &p, scale});
      placed.push_back({Upper(k), x, y + p.height * scale + 2, nullptr, 1});
      x += w;
      rowH = std::max(rowH, p.height * scale + kLabelH + 6);
    }
    y += rowH + 6;
  }
  ui::icons::TSketch sheet(kWidth, y, 0xFFFFFF);
  for (const Placed& p : placed) {
    if (!p.pic) {
      sheet.Text(p.x, p.y, p.text, 0x000000, p.scale, p.scale);
      continue;
    }
    for (int py = 0; py < p.pic->height * p.scale; ++py)
      for (int px = 0; px < p.pic->width * p.scale; ++px)
        sheet.Dot(p.x + px, p.y + py, p.pic->At(px / p.scale, py / p.scale));
  }
  std::vector<uint8_t> png;
  ASSERT_EQ(platform::EncodeSurfacePng(sheet.Take(), png), platform::ImageError::None);
  const std::string out = test_support::OutputFile("icon_contact_sheet.png");
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
