// The product's road run in the real program, headless at 1280 x 800: the
// photo wizard from a picture to a DIN/ISO program, the tool paths kept
// over a no to the exit question, and every line of the main side menu.
#include <stdio.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/program_run.hpp"
#include "platform/process.hpp"
#include "test_support.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;

// The wizard's entries at 1280 x 800 (x 1200), the side menu's lines (x 1180).
constexpr int kWizardX = 1200, kMenuX = 1180;
int WizardY(int entry) { return 230 + 21 * (entry - 1); }
int MenuY(int line) { return 76 + 17 * line; }
std::string Click(int x, int y, const char* button = "") {
  return "click " + std::to_string(x) + " " + std::to_string(y) + button + "\nwait 500\n";
}

// A "file-dialog" step serves the dialog only when it is the step right
// after the click that opens it.
// A picture of three grey stripes with exact values, made by ImageMagick.
void MakePicture(const fs::path& name) {
  const std::string cmd = "convert -size 30x20 xc:white -fill 'gray(0)' -draw 'rectangle 0,0 9,19' "
                          "-fill 'gray(128)' -draw 'rectangle 10,0 19,19' -type TrueColor BMP3:'" +
                          name.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Import (the picture 15 mm wide in the size dialog), the filter and mirror
// menus opened and closed with the right button, the method chooser's point
// raster with the factory values.
// `choose`: the steps that choose the picture in the file dialog.
std::string WizardToTheRasterChoosing(const std::string& choose) {
  return "wait 2500\nclick " + std::to_string(kWizardX) + " " + std::to_string(WizardY(1)) + "\n" + choose +
         "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) + "wait 1000\n" +
         Click(kWizardX, WizardY(2)) + "wait 500\n" + Click(600, 400, " right") + Click(kWizardX, WizardY(3)) +
         "wait 500\n" + Click(600, 400, " right") +
         Click(kWizardX, WizardY(4)) + "wait 500\n" + Click(kMenuX, 251) + "wait 500\n" + Click(kMenuX, 409) +
         "wait 2000\n";
}

std::string WizardToTheRaster(const fs::path& picture) { return WizardToTheRasterChoosing("file-dialog " + picture.string()); }

// The export menu of the tool path, opened by a click at y (it stands 32
// pixels above the pointer): its first entry, the latest export "DIN/ISO",
// shows the controller list, whose OK (at the right screen edge) takes the
// controller chosen last and asks for the NC file; then the menu is closed.
std::string ExportDinIso(int y, const fs::path& ncFile) {
  return "wait 500\nclick 1190 " + std::to_string(y + 2) + "\nwait 500\nclick 1120 95\nfile-dialog " + ncFile.string() + "\nwait 1500\n" +
         Click(600, 400, " right");
}

bool ReadRgb(const fs::path& png, std::vector<uint8_t>& rgb) {
  FILE* p = ::popen(("convert '" + png.string() + "' -depth 8 rgb:-").c_str(), "r");
  if (p == nullptr) return false;
  rgb.assign(size_t(1280) * 800 * 3, 0);
  const size_t got = ::fread(rgb.data(), 1, rgb.size(), p);
  return ::pclose(p) == 0 && got == rgb.size();
}

// Dark pixels (text of colour 274) in a row of the wizard's entries.
int DarkPixelsOfEntry(const std::vector<uint8_t>& rgb, int entry) {
  int n = 0;
  for (int y = WizardY(entry) - 6; y <= WizardY(entry) + 6; ++y)
    for (int x = 1158; x < 1250; ++x) {
      const uint8_t* p = rgb.data() + (size_t(y) * 1280 + size_t(x)) * 3;
      n += p[0] + p[1] + p[2] < 90;
    }
  return n;
}

// The records as text; the payloads of colour and name records as bytes.
std::string Lines(const std::vector<uint8_t>& bytes) {
  std::string s;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
    char line[80];
    const uint8_t kind = bytes[at];
    if (kind >= 151 && kind <= 153) {
      s += std::to_string(kind);
      for (size_t i = 1; i < 13; ++i) {
        std::snprintf(line, sizeof line, " %02x", bytes[at + i]);
        s += line;
      }
      s += "\n";
      continue;
    }
    float v[3];
    std::memcpy(v, bytes.data() + at + 1, 12);
    std::snprintf(line, sizeof line, "%u %.4f %.4f %.4f\n", kind, double(v[0]), double(v[1]), double(v[2]));
    s += line;
  }
  return s;
}

// rs274 judges the program; the moves it reports. Its parameter file and
// tool memory are private, as runs go side by side.
std::string Canon(const fs::path& program, const fs::path& folder) {
  std::ofstream(folder / "tool.tbl") << "T1 P1 Z0 D0.1 ;V-bit\n";
  std::string canon;
  if (test_support::Rs274((folder / "").string(), program.string(), canon) != 0) return {};
  return canon;
}

TEST_F(ProgramRun, PhotoWizardFromAPictureToDinIso) {
  const fs::path picture = root_ / "stripes.bmp";
  MakePicture(picture);
  const fs::path shot = root_ / "step4.png";
  const RunResult r = Run(WizardToTheRaster(picture) + "shot " + shot.string() + "\n" + Click(kWizardX, WizardY(5)) +
                              ExportDinIso(WizardY(5), program_ / "JOB.TXT") + "wait 500\nclose\nanswer yes\n",
                          "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Holvane: Noch nicht verf"), 0) << r.stderrText;

  // The point raster of the stripes: its records as the golden list.
  const std::string got = Lines(test_support::ReadFileBytes((program_ / "WLayer0.TMP").string()));
  const std::string golden = std::string(HOLVANE_TEST_FIXTURES) + "/raster/wizard_stripes.txt";
  if (test_support::WriteGoldens()) std::ofstream(golden, std::ios::binary) << got;
  EXPECT_EQ(got, ReadFile(golden));

  // The wizard stood at the export step: its entry in black, the raster method's in grey.
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgb(shot, rgb));
  EXPECT_GT(DarkPixelsOfEntry(rgb, 5), 20);
  EXPECT_EQ(DarkPixelsOfEntry(rgb, 4), 0);

  // The NC program for DIN/ISO: a plunge per point of the raster.
  const std::string canon = Canon(program_ / "JOB.TXT", root_);
  ASSERT_FALSE(canon.empty()) << ReadFile((program_ / "JOB.TXT").string());
  EXPECT_EQ(Count(canon, "STRAIGHT_FEED"), 2 * Count(got, "\n12 "));
}

// A no to the exit question keeps the tool paths: the export still finds them.
TEST_F(ProgramRun, NoToTheExitQuestionKeepsTheToolPaths) {
  const fs::path picture = root_ / "stripes.bmp";
  MakePicture(picture);
  const RunResult r = Run(WizardToTheRaster(picture) + Click(kWizardX, WizardY(9)) + "close\nanswer no\nwait 1000\n" +
                              Click(600, 400, " right") + Click(kMenuX, MenuY(10)) +
                              ExportDinIso(MenuY(10), program_ / "JOB.TXT") + "close\nanswer yes\n",
                          "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered no"), 1);
  EXPECT_GT(fs::file_size(program_ / "JOB.TXT"), 1000u);
}

// Every line of the main side menu (block 2), each answered, "Beenden"
// last: each command is journalled once, each works or says that it is not
// available yet, and no box is blank.
TEST_F(ProgramRun, EverySideMenuLineAnswers) {
  const fs::path picture = root_ / "stripes.bmp";
  MakePicture(picture);
  const fs::path infoShot = root_ / "info.png";
  auto line = [](int n, const std::string& then = "") { return Click(kMenuX, MenuY(n)) + then; };
  const std::string right = Click(600, 400, " right");
  const std::string script =
      "wait 2500\n" + Click(kWizardX, WizardY(9)) +        // end the wizard
      line(0, right) + line(1, right) +                     // both wizards, closed again
      "click " + std::to_string(kMenuX) + " " + std::to_string(MenuY(2)) + "\nfile-dialog " + picture.string() +
      "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) +
      line(3, "wait 500\n" + right) + line(4, "wait 500\n" + right) +  // filter, mirror menus
      line(5, "wait 500\n" + right) +                                           // line hatch page, cancelled
      line(6, "wait 500\n" + Click(kMenuX, 409) + "wait 1500\n") +  // point raster: OK
      line(7, "wait 500\n" + Click(kMenuX, 493) + "wait 1500\n") +  // dither: OK
      // Contour hatching: the form and the tool dialog confirmed, the run.
      line(8, "wait 500\n" + std::string("key Enter\n") + "key Enter\nkey Enter\nkey Enter\nkey Enter\n" +
                  "key Enter\nkey Enter\nkey Enter\nwait 500\nidle\nclick 600 15\nwait 30000\n") +
      // Dot raster: three grey values warned, OK, the factory tool 0 refused.
      line(9, "answer ok\nwait 500\n" + Click(kMenuX, 346) + "answer ok\n") + line(10, right) +
      // Direct to NC with no picture named: the file dialog, cancelled, then
      // the box; the options form.
      "click " + std::to_string(kMenuX) + " " + std::to_string(MenuY(11)) + "\nfile-dialog\nanswer ok\n" +
      line(12, "key Esc\nwait 500\n") +
      line(13, "wait 500\n" + right) + line(14, "wait 500\n" + right) + line(15, "answer ok\n") +  // scale, limits
      line(16, right) + line(17, right) + line(18, right) + line(19) + line(20) +
      line(21, "idle\nshot " + infoShot.string() + "\nkey Esc\nwait 500\n") +  // the tool table, cancelled
      line(22, "key Esc\nwait 500\n" + right) + line(23, right) +
      line(24) + line(25, "answer yes\n");
  const RunResult r = Run(script, "1280x800", "de_DE.UTF-8", {"HOLVANE_OPEN_COMMAND=/bin/true"});
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  for (int code : {1753, 1754, 1755, 1741, 1738, 1790, 1763, 1764, 1765, 1793, 9927, 1703, 1704,
                   1740, 1762, 1702, 1750, 1705, 1104, 632, 636, 944, 1092, 7901, 7940, 9999}) {
    char head[16];
    std::snprintf(head, sizeof head, "#%04d : ", code);
    EXPECT_EQ(Count(journal, head), 1) << code << "\n" << journal;
  }
  // Every raster method is there now: no not-yet message; 2357 and 42;
  // the dot raster's warnings.
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Noch nicht verf"), 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Punkte brauchen ein Bild mit 2 Werten;"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Werkzeug ohne Eintauchtiefe (FEt)!"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Fehler: Kein Bild gew"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Fehler: Keine Daten vorhanden!"), 1) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: \n") + Count(r.stderrText, "answered ok: Fehler: \n"), 0);
  EXPECT_EQ(Count(r.stderrText, ": Error: "), 0) << r.stderrText;  // the caption speaks the session's language
  // The tool table's line opens the tool table at the top left: its blue caption bar.
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgb(infoShot, rgb));
  int blue = 0;
  for (int y = 4; y < 24; ++y)
    for (int x = 4; x < 200; ++x) {
      const uint8_t* p = rgb.data() + (size_t(y) * 1280 + size_t(x)) * 3;
      blue += p[2] > 100 && p[0] < 100 && p[1] < 130;
    }
  EXPECT_GT(blue, 1000);
}

// The blast dot raster on a grey picture (320 x 240 pixels, 100 mm wide):
// a dot on each pixel darker than halfway, so the result preview and the
// inspected tool paths look like the picture at a glance (dark where it is
// dark, the white and light grey parts left white): over blocks of 20 x 20
// pixels the screen's darkness follows the share of the picture's pixels
// darker than halfway (r >= 0.95; dots on the light side give -0.9, a view
// drawn black no likeness at all).
TEST_F(ProgramRun, DotRasterResultLooksLikeItsPicture) {
  const fs::path picture = root_ / "shapes.bmp";
  ASSERT_EQ(std::system(("convert -size 320x240 xc:white -fill black -draw 'circle 80,120 80,60' -fill 'gray(90)' "
                         "-draw 'rectangle 170,20 300,100' -fill 'gray(170)' -draw 'rectangle 170,140 300,220' "
                         "-type TrueColor BMP3:'" +
                         picture.string() + "'")
                            .c_str()),
            0);
  auto field = [](int y, const char* value) { return Click(360, y) + "text " + value + "\nkey Enter\nwait 300\n"; };
  const fs::path preview = root_ / "preview.png", inspected = root_ / "inspected.png";
  const fs::path refusedShot = root_ / "refused.png", refusedWords = root_ / "refused.txt";
  const std::string script =
      "wait 2500\n" + Click(kWizardX, WizardY(9)) + "click " + std::to_string(kMenuX) + " " +
      std::to_string(MenuY(2)) + "\nfile-dialog " + picture.string() + "\nwait 1500\ntext 100\nkey Enter\nwait 300\n" +
      Click(777, 334) + "wait 1000\n" +
      // The dot raster with the tool the dialog offers (tool 0 as the
      // factory leaves it, depth 0): refused, naming the depth.
      Click(kMenuX, MenuY(9)) + "answer ok\nwait 500\n" + Click(kMenuX, 346) + "answer ok\nwait 1000\nidle\nshot " +
      refusedShot.string() + "\ntexts " + refusedWords.string() + "\n" +
      // The dot raster: its warning on the grey picture; tool 0 of the table
      // made a cutter (tip 0.2 mm, 30 degrees, 0.1 mm deep, spindle, station 1).
      Click(kMenuX, MenuY(9)) + "answer ok\nwait 500\n" + Click(kMenuX, 262) + "wait 500\n" + field(201, "0.2") +
      field(217, "30") + field(265, "0.1") + field(329, "20000") + field(361, "1") + Click(100, 57) +
      Click(602, 14) + "wait 500\n" + Click(kMenuX, 346) + "wait 20000\nshot " + preview.string() + "\n" +
      Click(kMenuX, MenuY(18)) + "wait 5000\nshot " + inspected.string() + "\n" + Click(600, 400, " right") +
      "close\nanswer yes\n";
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  // The grey picture's warning twice, and the refusal of the offered tool.
  EXPECT_EQ(Count(r.stderrText, "message box answered ok"), 3) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok: Holvane: Werkzeug ohne Eintauchtiefe (FEt)!"), 1) << r.stderrText;
  // The refusal says nothing was done: no "Fertig.", and the view still
  // shows the picture, not a black result.
  const std::string refused = ReadFile(refusedWords.string());
  EXPECT_EQ(refused.find("Fertig."), std::string::npos) << refused;
  {
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgb(refusedShot, rgb));
    double darkness = 0.0;
    for (int y = 69; y < 796; ++y)
      for (int x = 19; x < 989; ++x) {
        const uint8_t* px = rgb.data() + (size_t(y) * 1280 + size_t(x)) * 3;
        darkness += 255.0 - (px[0] + px[1] + px[2]) / 3.0;
      }
    EXPECT_LT(darkness / (727.0 * 970.0), 160.0) << "the view after the refusal is dark";
  }

  // The picture's dark pixels in blocks, and where it stands on the screen:
  // the view fits its 75 mm height between y 69 and 796, x from 19.
  FILE* p = ::popen(("convert '" + picture.string() + "' -depth 8 gray:-").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> grey(320 * 240);
  const size_t got = ::fread(grey.data(), 1, grey.size(), p);
  ASSERT_EQ(::pclose(p), 0);
  ASSERT_EQ(got, grey.size());
  constexpr int kBlock = 20, kColumns = 320 / kBlock, kRows = 240 / kBlock;
  constexpr double kLeft = 19.0, kTop = 69.0, kPixelsPerCell = (796.0 - 69.0) / 240.0;
  std::vector<double> dark;
  for (int by = 0; by < kRows; ++by)
    for (int bx = 0; bx < kColumns; ++bx) {
      double sum = 0.0;
      for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
        for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) sum += grey[size_t(y) * 320 + size_t(x)] < 128;
      dark.push_back(sum / (kBlock * kBlock));
    }
  for (const fs::path& shot : {preview, inspected}) {
    SCOPED_TRACE(shot.filename().string());
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgb(shot, rgb));
    // The inner part of each block on the screen (its edges may hold a
    // neighbour's pixels).
    std::vector<double> seen;
    for (int by = 0; by < kRows; ++by)
      for (int bx = 0; bx < kColumns; ++bx) {
        const int x0 = int(kLeft + (bx * kBlock + 2) * kPixelsPerCell);
        const int x1 = int(kLeft + ((bx + 1) * kBlock - 2) * kPixelsPerCell);
        const int y0 = int(kTop + (by * kBlock + 2) * kPixelsPerCell);
        const int y1 = int(kTop + ((by + 1) * kBlock - 2) * kPixelsPerCell);
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            const uint8_t* px = rgb.data() + (size_t(y) * 1280 + size_t(x)) * 3;
            sum += 255.0 - (px[0] + px[1] + px[2]) / 3.0;
          }
        seen.push_back(sum / double((x1 - x0) * (y1 - y0)));
      }
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < dark.size(); ++i) ma += dark[i], mb += seen[i];
    ma /= double(dark.size()), mb /= double(seen.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < dark.size(); ++i) {
      ab += (dark[i] - ma) * (seen[i] - mb);
      aa += (dark[i] - ma) * (dark[i] - ma), bb += (seen[i] - mb) * (seen[i] - mb);
    }
    ASSERT_GT(bb, 0.0) << "the view is one shade";
    EXPECT_GE(ab / std::sqrt(aa * bb), 0.95);
  }
}

// The element listing (export helpers, "Element listing") of a point
// raster: the tool's name line shows the whole name, its last letter too.
TEST_F(ProgramRun, TheElementListingShowsTheWholeToolName) {
  const fs::path picture = root_ / "stripes.bmp";
  MakePicture(picture);
  const fs::path words = root_ / "listing.txt";
  // The point raster with the factory values from the side menu; the
  // export menu (opened 32 pixels above the pointer), its third entry the
  // export helpers, their twelfth the listing.
  const std::string script = "wait 2500\n" + Click(kWizardX, WizardY(9)) + "click " + std::to_string(kMenuX) + " " +
                             std::to_string(MenuY(2)) + "\nfile-dialog " + picture.string() +
                             "\nwait 1500\ntext 15\nkey Enter\nwait 300\n" + Click(777, 334) + "wait 1000\n" +
                             Click(kMenuX, MenuY(6)) + Click(kMenuX, 409) + "wait 2000\n" + Click(kMenuX, MenuY(10)) +
                             Click(1200, 294) + "wait 500\n" + Click(kMenuX, 500) + "wait 1500\ntexts " +
                             words.string() + "\nkey Esc\nwait 300\nclose\nanswer yes\n";
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
  const std::string listed = ReadFile(words.string());
  EXPECT_NE(listed.find(" whole T3   \"RasterCut2\"\n"), std::string::npos) << listed;
}

// Pictures in folders whose names Windows-1252 cannot spell ("Zdjęcia") or
// can ("Über"), chosen in the file dialog by double clicks (each name the
// list gives leads to its file) and named by the script's "file-dialog"
// step in UTF-8: each is imported and engraved by the point raster.
TEST_F(ProgramRun, PicturesInFoldersOfAnyNameAreImportedAndEngraved) {
  const fs::path home = root_ / "home";
  const std::string polish = "Zdj\xC4\x99" "cia", german = "\xC3\x9C" "ber";
  fs::create_directories(home / polish);
  fs::create_directories(home / german);
  MakePicture(home / polish / ("zdj\xC4\x99" "cie.bmp"));
  MakePicture(home / german / ("Bl\xC3\xBC" "mchen.bmp"));
  // The dialog opens in the home folder: [..], [Zdjęcia], [Über]; in a
  // folder: [..] and the picture. Rows 16 pixels apart, the first at y 246.
  const std::string byDialog = "wait 1500\nclick 420 270 double\nwait 800\nclick 420 270 double";
  const std::string byScript = "file-dialog " + (home / german / ("Bl\xC3\xBC" "mchen.bmp")).string();
  for (const std::string& choose : {byDialog, byScript}) {
    SCOPED_TRACE(choose);
    fs::remove(program_ / "WLayer0.TMP");
    const RunResult r = Run(WizardToTheRasterChoosing(choose) + "close\nanswer yes\n", "1280x800", "de_DE.UTF-8",
                            {"HOME=" + home.string()});
    ASSERT_EQ(+r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "IOResult"), 0) << r.stderrText;
    const std::string got = Lines(test_support::ReadFileBytes((program_ / "WLayer0.TMP").string()));
    EXPECT_GT(Count(got, "\n12 "), 100) << r.stderrText;
  }
}

}  // namespace
