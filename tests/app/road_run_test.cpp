// The main road through the real program, headless at 1280 x 800: a JPEG
// photograph (made by ImageMagick) through the five steps of the photo
// wizard, and a picture through the direct chain, each to a DIN/ISO program
// that rs274 accepts, whose moves are the tool-path records, which passes a
// machinist's check and whose simulated engraving looks like the picture; the
// settings saved, no scratch file left, the run journalled. A relief with
// holes engraves only its cells with data; a picture of one colour is
// refused with a message and loses nothing.
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "app/program_run.hpp"
#include "app/road_judge.hpp"
#include "core/nc_settings.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/relief_header.hpp"
#include "core/tool_record.hpp"
#include "photo/contour_hatch.hpp"

namespace {

using program_run::ProgramRun;
using program_run::RunResult;
using test_support::ReadFile;

// The wizard's entries (x 1200) and the side menu's lines (x 1180) at 1280 x 800.
int WizardY(int entry) { return 230 + 21 * (entry - 1); }
int MenuY(int line) { return 76 + 17 * line; }
std::string Click(int x, int y, const char* button = "") {
  return "click " + std::to_string(x) + " " + std::to_string(y) + button + "\nwait 500\n";
}
const std::string kEndStartWizard = "wait 2500\n" + Click(1200, WizardY(9));
const std::string kExit = "close\nanswer yes\n";
// "Bild direkt zu NC" from the side menu; its file dialog answered with the
// picture (the step must stand right behind the click). Before any NC file
// was chosen the chain asks for one: the NC file's dialog answered with
// ncFile.
std::string PictureToNc(const fs::path& picture) {
  return "click 1180 " + std::to_string(MenuY(11)) + "\nfile-dialog " + picture.string() + "\n";
}
std::string PictureToNc(const fs::path& picture, const fs::path& ncFile) {
  return PictureToNc(picture) + "file-dialog " + ncFile.string() + "\n";
}

// The export menu of the tool path, opened by a click at y (it stands 32
// pixels above the pointer): its first entry, the latest export "DIN/ISO",
// shows the controller list, whose OK (at the right screen edge) takes the
// controller chosen last and asks for the NC file; then the menu is closed.
std::string ExportDinIso(int y, const fs::path& ncFile) {
  return "wait 500\nclick 1190 " + std::to_string(y + 2) + "\nwait 500\nclick 1120 95\nfile-dialog " + ncFile.string() + "\nwait 3000\n" +
         Click(600, 400, " right");
}

struct TPoint {
  double x, y, z;
};

// The plunges of the tool paths: kind 12 records, depth as a negative z.
std::vector<TPoint> Plunges(const fs::path& records) {
  const std::vector<uint8_t> bytes = test_support::ReadFileBytes(records.string());
  std::vector<TPoint> points;
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13) {
    if (bytes[at] != 12) continue;
    float v[3];
    std::memcpy(v, bytes.data() + at + 1, 12);
    points.push_back({v[0], v[1], -double(v[2])});
  }
  return points;
}

// rs274 judges the program; the ends of its feed moves below the surface.
std::vector<TPoint> CanonicalPlunges(const std::string& canon) {
  std::vector<TPoint> points;
  std::istringstream in(canon);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("STRAIGHT_FEED(");
    TPoint p{};
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &p.x, &p.y, &p.z) == 3 &&
        p.z < -1e-9)
      points.push_back(p);
  }
  return points;
}

// Every record's plunge is a feed move of the program, in order, within the
// program's resolution (three decimals).
void ExpectSameMoves(const std::vector<TPoint>& records, const std::vector<TPoint>& canon) {
  ASSERT_EQ(records.size(), canon.size());
  int wrong = 0;
  for (size_t i = 0; i < records.size() && wrong < 5; ++i)
    if (std::fabs(records[i].x - canon[i].x) > 6e-4 || std::fabs(records[i].y - canon[i].y) > 6e-4 ||
        std::fabs(records[i].z - canon[i].z) > 6e-4) {
      ADD_FAILURE() << "plunge " << i << ": record " << records[i].x << " " << records[i].y << " " << records[i].z
                    << ", program " << canon[i].x << " " << canon[i].y << " " << canon[i].z;
      ++wrong;
    }
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

core::TPhotoEngravingParams PhotoSettings(const fs::path& parFile) {
  const std::vector<uint8_t> bytes = test_support::ReadFileBytes(parFile.string());
  core::TPhotoEngravingParams p{};
  if (bytes.size() == size_t(core::kParamImageSize))
    std::memcpy(&p, bytes.data() + core::ParamBlockOffset(core::kPhotoEngravingBlock), sizeof p);
  return p;
}

// A settings block of a saved "TRUV.PAR" changed in place.
template <typename T>
void ChangeBlock(const fs::path& parFile, int block, const std::function<void(T&)>& change) {
  std::vector<uint8_t> bytes = test_support::ReadFileBytes(parFile.string());
  ASSERT_EQ(bytes.size(), size_t(core::kParamImageSize));
  T value;
  uint8_t* at = bytes.data() + core::ParamBlockOffset(block);
  std::memcpy(&value, at, sizeof value);
  change(value);
  std::memcpy(at, &value, sizeof value);
  std::ofstream(parFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The photo-engraving settings: the picture the direct chain takes and its
// size in mm.
void NamePicture(const fs::path& parFile, const fs::path& picture, float width, float height) {
  ChangeBlock<core::TPhotoEngravingParams>(parFile, core::kPhotoEngravingBlock, [&](core::TPhotoEngravingParams& p) {
    core::SetPathField(p.ImageFileName, picture.string(), "ImageFileName");
    p.ImageWidth = width, p.ImageHeight = height;
  });
}

void Shell(const std::string& command) {
  ASSERT_EQ(std::system(("(" + command + ") 2>/dev/null").c_str()), 0) << command;
}

class RoadRun : public ProgramRun {
 protected:
  // A first run that only starts and ends: the work files of every start
  // and the saved settings are there before the road begins.
  void StartOnce() {
    const RunResult r = Run(kEndStartWizard + kExit, "1280x800");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    baseline_ = Names(program_);
    fs::remove(program_ / "MENUREC.TXT");
  }
  // The relief work file the runs start from: 0.1 mm a cell, greys as
  // heights of 0.01 mm each.
  void WriteRelief(const core::TReliefHeader& h, const std::vector<int16_t>& cells) const {
    std::ofstream out(program_ / "RELAR0.TMR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
  }
  static core::TReliefHeader ReliefHead(int rows, int columns) {
    core::TReliefHeader h{};
    h.FileKind = 2, h.Rows = uint16_t(rows), h.Columns = uint16_t(columns), h.RawMin = 0, h.RawMax = 255;
    h.StepX = h.StepY = 0.1f, h.ZScale = 0.01f, h.ZMax = 2.55f;
    return h;
  }
  // A relief of grey ramps (40..129, running on row by row).
  void WriteRampRelief(int rows, int columns) const {
    std::vector<int16_t> cells(size_t(rows) * size_t(columns));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(40 + i % 90);
    WriteRelief(ReliefHead(rows, columns), cells);
  }
  // What the runs added to the baseline is the program, the tool-path
  // layers, the undo store of the relief operations, the tool profile the
  // material-removal preview keeps (as VekAR2.TMP) and the settings kept
  // from before the save: no dialog picture, temporary or settings copy is
  // left behind.
  void ExpectNoScratchFiles() const {
    const std::regex work(
        "JOB\\.TXT|TRUVAlt\\.PAR|WLayer[0-9]+\\.TMP|VekAR[0-9]\\.TMP|RelSichU[0-9]\\.TMP|SPVERL\\.TMP");
    for (const std::string& name : Names(program_))
      EXPECT_TRUE(baseline_.count(name) != 0 || std::regex_match(name, work)) << name;
  }
  // The NC program (the one the file dialog named, or the output file of
  // the NC settings) is accepted by rs274, its plunges are the records' and
  // it passes a machinist's check.
  void ExpectProgramMatchesRecords(const fs::path& records, const std::string& ncFile = "JOB.TXT") {
    std::string canon;
    ASSERT_TRUE(road_judge::CanonOf(program_ / ncFile, root_, canon)) << ReadFile((program_ / ncFile).string());
    const std::vector<TPoint> plunges = Plunges(records);
    EXPECT_GT(plunges.size(), 100u);
    ExpectSameMoves(plunges, CanonicalPlunges(canon));
    road_judge::ExpectMachinistAcceptsRoad(program_ / ncFile, canon, records);
  }
  std::set<std::string> baseline_;
};

// The wizard opened from the side menu, its five steps on the photograph:
// the picture 32 mm wide, the filter menu (closed unused), mirror in X,
// the point raster with a pitch of 0.5 mm, the NC program.
TEST_F(RoadRun, WizardFromAJpegPhotographToDinIso) {
  StartOnce();
  const fs::path picture = root_ / "photo.jpg";
  fs::copy_file(fs::path(HOLVANE_TEST_FIXTURES) / "pictures/jpeg_baseline.jpg", picture);
  const std::string script =
      kEndStartWizard + Click(1180, MenuY(0)) +                                         // "Foto-Assistent"
      "click 1200 " + std::to_string(WizardY(1)) + "\nfile-dialog " + picture.string() +  // "Bild laden"
      "\nwait 5000\ntext 32\nkey Enter\nwait 300\n" + Click(777, 334) + "wait 1000\n" +
      Click(1200, WizardY(2)) + "wait 500\n" + Click(600, 400, " right") +        // the filter menu, closed
      Click(1200, WizardY(3)) + "wait 500\n" + Click(1180, 277) + "wait 1000\n" +  // mirror X
      Click(1200, WizardY(4)) + "wait 500\n" + Click(1180, 251) + "wait 500\n" +  // the point raster
      Click(1180, 346) + "wait 300\ntext 0.5\nkey Enter\nwait 500\n" + Click(1180, 409) +     // pitch 0.5 mm, OK
      "wait 5000\n" + Click(1200, WizardY(5)) + ExportDinIso(WizardY(5), program_ / "JOB.TXT") + kExit;
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "exit question answered yes"), 1) << r.stderrText;

  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP");
  EXPECT_NE(ReadFile((program_ / "JOB.TXT").string()).find("RasterCut2   0.500)"), std::string::npos);
  // The settings saved at the end (the verified copy renamed into place,
  // the file before it kept) hold the dialog's pitch.
  EXPECT_EQ(fs::file_size(program_ / "TRUV.PAR"), size_t(core::kParamImageSize));
  EXPECT_TRUE(fs::exists(program_ / "TRUVAlt.PAR"));
  EXPECT_NEAR(PhotoSettings(program_ / "TRUV.PAR").PointMatrix, 25.0f, 1e-3f);
  ExpectNoScratchFiles();
  const std::string journal = ReadFile((program_ / "MENUREC.TXT").string());
  EXPECT_EQ(Count(journal, "#0000 : Start Holvane"), 1) << journal;
  EXPECT_EQ(Count(journal, "#1753 : "), 1) << journal;
  EXPECT_EQ(Count(journal, "#9800 : EPar"), 1) << journal;  // the NC output's settings
  EXPECT_EQ(Count(journal, "#0000 : Ende:"), 1) << journal;
}

// The direct chain, "Bild direkt zu NC", on the photograph as a grey BMP
// named in the settings, its NC file chosen in the user's folder: the same
// judge; then the picture of one colour refused, with the program of the
// first run kept and its relief taken back by "Relief zurück".
TEST_F(RoadRun, DirectChainToDinIsoAndAFlatPictureRefused) {
  StartOnce();
  const fs::path picture = root_ / "photo.bmp", flat = root_ / "flat.bmp", ncFile = root_ / "nc" / "chain.TAP";
  fs::create_directories(ncFile.parent_path());
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        picture.string() + "'");
  // An 8-bit BMP of one colour (ImageMagick writes such a picture with 1 bit).
  Shell("convert -size 40x30 xc:'gray(120)' ppm:- | ppmtobmp -bpp=8 >'" + flat.string() + "'");
  NamePicture(program_ / "TRUV.PAR", picture, 31.9f, 23.9f);
  const std::string script =
      kEndStartWizard + PictureToNc(picture, ncFile) + "wait 5000\n" + kExit;
  RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP", ncFile.string());
  ExpectNoScratchFiles();
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "#1703 : "), 1);

  const std::string program = ReadFile(ncFile.string());
  const std::string relief = ReadFile((program_ / "RELAR0.TMR").string());
  NamePicture(program_ / "TRUV.PAR", flat, 4.0f, 3.0f);
  r = Run(kEndStartWizard + PictureToNc(flat) + "answer ok\nwait 2000\n" + Click(1180, MenuY(15)) +  // "Relief zurück"
              "answer yes\nwait 1000\n" + kExit,
          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Fehler: Bild zu klein oder ohne Kontrast!"), 1) << r.stderrText;
  EXPECT_EQ(ReadFile(ncFile.string()), program);
  // The relief before the chain comes back from its undo copy.
  EXPECT_EQ(ReadFile((program_ / "RELAR0.TMR").string()), relief);

  // A new start: the program of the first run is one this run did not
  // write. "No" to replacing it keeps it, and the message line says that
  // nothing was written, not "Fertig.".
  NamePicture(program_ / "TRUV.PAR", picture, 31.9f, 23.9f);
  const fs::path words = root_ / "kept.txt";
  r = Run(kEndStartWizard + PictureToNc(picture) + "answer no\nwait 5000\nidle\ntexts " + words.string() + "\n" + kExit,
          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered no"), 1) << r.stderrText;
  EXPECT_EQ(ReadFile(ncFile.string()), program);
  const std::string shown = ReadFile(words.string());
  EXPECT_NE(shown.find("whole Nichts geschrieben, alte Datei bleibt."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Fertig."), std::string::npos) << shown;
}

// "Bild direkt zu NC" asks for its picture at every run: a JPEG, then a
// plain 24-bit BMP at the next start; a picture moved away since is named
// missing and asked again, and a photograph of 2560 x 1600 pixels then
// engraves at the factory size (100 mm wide, its height by its aspect).
// Each program is rs274's and follows the tool paths. The NC file is asked
// for at the first run only: the later ones write to it.
TEST_F(RoadRun, DirectChainAsksAtEveryRun) {
  StartOnce();
  const fs::path jpeg = root_ / "photo.jpg", bmp = root_ / "photo.bmp", big = root_ / "big.bmp";
  const fs::path ncFile = root_ / "chain.TAP";
  fs::copy_file(fs::path(HOLVANE_TEST_FIXTURES) / "pictures/jpeg_baseline.jpg", jpeg);
  Shell("convert -size 300x200 radial-gradient:white-black -depth 8 -type TrueColor BMP3:'" + bmp.string() + "'");
  Shell("convert -size 2560x1600 gradient:black-white -depth 8 -type TrueColor BMP3:'" + big.string() + "'");
  // Each run starts without the program of the run before: a program this
  // run did not write is not replaced without a question.
  for (const fs::path& picture : {jpeg, bmp}) {
    SCOPED_TRACE(picture.string());
    fs::remove(ncFile);
    const std::string chain = picture == jpeg ? PictureToNc(picture, ncFile) : PictureToNc(picture);
    const RunResult r = Run(kEndStartWizard + chain + "wait 5000\n" + kExit, "1280x800");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;  // the exit question alone
    ExpectProgramMatchesRecords(program_ / "WLayer0.TMP", ncFile.string());
    EXPECT_EQ(PhotoSettings(program_ / "TRUV.PAR").ImageFileName.Get(), picture.string());
  }

  fs::rename(bmp, root_ / "moved.bmp");
  fs::remove(ncFile);
  const RunResult r =
      Run(kEndStartWizard + PictureToNc(bmp) + "answer ok\nfile-dialog " + big.string() + "\nwait 5000\n" + kExit,
          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "Bild nicht gefunden: " + bmp.string()), 1) << r.stderrText;
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP", ncFile.string());
  const core::TPhotoEngravingParams p = PhotoSettings(program_ / "TRUV.PAR");
  EXPECT_EQ(p.ImageFileName.Get(), big.string());
  EXPECT_FLOAT_EQ(p.ImageWidth, 100.0f);
  EXPECT_NEAR(p.ImageHeight, 100.0f * 1599.0f / 2559.0f, 1e-3);
  double right = 0.0, top = 0.0;
  for (const TPoint& q : Plunges(program_ / "WLayer0.TMP")) right = std::max(right, q.x), top = std::max(top, q.y);
  EXPECT_GT(right, 98.0);
  EXPECT_LT(right, 100.0);
  EXPECT_GT(top, 60.0);
  EXPECT_LT(top, 62.5);
  ExpectNoScratchFiles();
}

// With the factory settings no NC file was chosen: the chain asks for one
// (the program's own folder may not even be writable). A cancel writes no
// program anywhere, shows no box, and the message line says that nothing
// was written, not "Fertig.". Chosen in the next run, the program lands
// there, and a second chain in the same run writes it again unasked.
TEST_F(RoadRun, DirectChainAsksForItsNcFileOnceAndACancelWritesNothing) {
  StartOnce();
  const fs::path picture = root_ / "photo.bmp", ncFile = root_ / "nc" / "chain.TAP", words = root_ / "words.txt";
  fs::create_directories(ncFile.parent_path());
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        picture.string() + "'");
  NamePicture(program_ / "TRUV.PAR", picture, 31.9f, 23.9f);
  RunResult r = Run(kEndStartWizard + PictureToNc(picture) + "file-dialog\nwait 5000\nidle\ntexts " + words.string() + "\n" + kExit,
                    "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;  // the exit question alone
  const std::string shown = ReadFile(words.string());
  EXPECT_NE(shown.find("whole Nichts geschrieben (keine Datei)."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Fertig."), std::string::npos) << shown;
  ExpectNoScratchFiles();
  EXPECT_TRUE(fs::is_empty(ncFile.parent_path()));
  EXPECT_TRUE(fs::is_empty(elsewhere_));  // the folder the program was started in
  EXPECT_EQ(Names(root_), (std::set<std::string>{"elsewhere", "nc", "photo.bmp", "program", "script.txt", "stderr.txt",
                                                 "words.txt"}));

  r = Run(kEndStartWizard + PictureToNc(picture, ncFile) + "wait 5000\nidle\n" + PictureToNc(picture) + "wait 5000\n" +
              kExit,
          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered"), 1) << r.stderrText;
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "#1703 : "), 3);  // the cancelled run's first
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP", ncFile.string());
  ExpectNoScratchFiles();
}

// A relief work file with a hole of 6 x 4 mm in its middle, left from an
// earlier run: the point raster from the side menu engraves around it.
TEST_F(RoadRun, ReliefWithAHoleEngravesItsCellsWithData) {
  StartOnce();
  const core::TReliefHeader h = ReliefHead(100, 200);
  std::vector<int16_t> cells(size_t(h.Rows) * h.Columns);
  auto inHole = [](double x, double y) { return x > 7.0 && x < 13.0 && y > 3.0 && y < 7.0; };
  for (int r = 0; r < h.Rows; ++r)
    for (int k = 0; k < h.Columns; ++k)
      cells[size_t(r) * h.Columns + size_t(k)] =
          inHole(k * 0.1, (h.Rows - 1 - r) * 0.1) ? core::kReliefHoleRaw : int16_t(40 + (k + r) % 60);
  WriteRelief(h, cells);
  const std::string script = kEndStartWizard + Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, 409) + "wait 3000\n" +
                             Click(1180, MenuY(10)) + ExportDinIso(MenuY(10), program_ / "JOB.TXT") + kExit;
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP");
  // No point in the hole (a cell of 0.566 mm around each point), points around it.
  int inside = 0, around = 0;
  for (const TPoint& p : Plunges(program_ / "WLayer0.TMP")) {
    inside += p.x > 7.6 && p.x < 12.4 && p.y > 3.6 && p.y < 6.4;
    around += inHole(p.x, p.y + 4.0) || inHole(p.x, p.y - 4.0);
  }
  EXPECT_EQ(inside, 0);
  EXPECT_GT(around, 50);
}

// The export from the side menu through the controller list: another
// controller clicked, then "DIN / ISO" again, OK, the file dialog, the
// program. rs274 accepts it, the choice is saved with the settings, and a
// picture of the list stays for review (at the right edge, x 735..1279,
// y 65..342 at 1280 x 800).
TEST_F(RoadRun, ControllerListThenDinIsoProgram) {
  StartOnce();
  WriteRampRelief(60, 80);
  const fs::path shot = root_ / "controller_dialog.png";
  // List rows: 16 pixels from y 97; OK at (1120, 95).
  const std::string script = kEndStartWizard + Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, 409) +
                             "wait 3000\n" + Click(1180, MenuY(10)) + "wait 500\nclick 1190 " +
                             std::to_string(MenuY(10) + 2) + "\nwait 500\n" + Click(800, 97 + 16 + 8) +
                             Click(800, 97 + 8) + "shot " + shot.string() + "\nclick 1120 95\nfile-dialog " +
                             (program_ / "JOB.TXT").string() + "\nwait 3000\n" + Click(600, 400, " right") + kExit;
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP");
  const std::vector<uint8_t> par = test_support::ReadFileBytes((program_ / "TRUV.PAR").string());
  ASSERT_EQ(par.size(), size_t(core::kParamImageSize));
  core::TNcSettings nc{};
  std::memcpy(&nc, par.data() + core::ParamBlockOffset(core::kNcSettingsBlock), sizeof nc);
  EXPECT_EQ(+nc.CurrentController, 0);
  EXPECT_GT(fs::file_size(shot), 1000u);
  if (const char* keep = std::getenv("HOLVANE_SHOTS"))
    fs::copy_file(shot, fs::path(keep) / shot.filename(), fs::copy_options::overwrite_existing);
}

// The controllers that ask in a run, picked in the export's controller
// list, one run each: 12 asks for the cutter compensation, 31 for the
// Cobalm option (both answered yes), 32 for its turret ("Revolver": the
// list reopened, two down, F1). Each answer is in the program; the choice of
// controller and turret is saved. The list opens at row 0 while the saved
// controller is below 15, else at that controller: 12 is row 12 of the
// first page, 31 row 1 after two pages down (at (946, 311)), 32 then row 1.
TEST_F(RoadRun, ControllersThatAskInARunFromTheControllerList) {
  StartOnce();
  WriteRampRelief(20, 20);
  const auto row = [](int i) { return Click(800, 97 + i * 16 + 8); };
  const struct {
    int controller;
    std::string pick, answer;
    const char* file;
    const char* written;  // the answer in the program
    int answeredYes;
  } cases[] = {
      {12, row(12), "answer yes\n", "JOB12", " G41", 1},
      {31, Click(946, 311) + Click(946, 311) + row(1), "answer yes\n", "JOB31.SBL", "SCZ XVV30 YVV31 ZVV32", 1},
      {32, row(1), "wait 1500\nkey Down\nkey Up\nkey Down\nkey Down\nkey F1\n", "4711.EIA", " T0100\r\n", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.controller);
    const fs::path ncFile = program_ / k.file;
    const std::string script = kEndStartWizard + Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, 409) +
                               "wait 3000\n" + Click(1180, MenuY(10)) + "wait 500\nclick 1190 " +
                               std::to_string(MenuY(10) + 2) + "\nwait 500\n" + k.pick + "click 1120 95\nfile-dialog " +
                               ncFile.string() + "\n" + k.answer + "wait 3000\n" + Click(600, 400, " right") + kExit;
    const RunResult r = Run(script, "1280x800");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Count(r.stderrText, "message box answered yes"), k.answeredYes) << r.stderrText;
    const std::string program = ReadFile(ncFile.string());
    EXPECT_NE(program.find(k.written), std::string::npos) << program;
    const std::vector<uint8_t> par = test_support::ReadFileBytes((program_ / "TRUV.PAR").string());
    ASSERT_EQ(par.size(), size_t(core::kParamImageSize));
    core::TNcSettings nc{};
    std::memcpy(&nc, par.data() + core::ParamBlockOffset(core::kNcSettingsBlock), sizeof nc);
    EXPECT_EQ(+nc.CurrentController, k.controller);
    if (k.controller == 32) {
      EXPECT_EQ(program.find("T0100."), std::string::npos) << program;  // no ".0" or ".1" of the integrated turret
      EXPECT_EQ(+nc.MazakTurretSetting, 2);
    }
  }
}

}  // namespace

namespace {

using program_run::RunResult;

// The side menu's picture import at 1280 x 800 ("Bild importieren"), the
// picture's width in mm in the size dialog, and the dialogs of the point
// raster and the dither: entries 241 + 21 n pixels down.
int EntryY(int entry) { return 241 + 21 * entry; }
std::string Value(int entry, const std::string& value) {
  return Click(1180, EntryY(entry)) + "wait 300\ntext " + value + "\nkey Enter\nwait 500\n";
}
std::string ImportPicture(const fs::path& picture, const std::string& widthMm) {
  return kEndStartWizard + "click 1180 " + std::to_string(MenuY(2)) + "\nfile-dialog " + picture.string() +
         "\nwait 5000\ntext " + widthMm + "\nkey Enter\nwait 300\n" + Click(777, 334) + "wait 1000\n";
}
std::string ExportSideMenu(const fs::path& ncFile) { return Click(1180, MenuY(10)) + ExportDinIso(MenuY(10), ncFile); }

// The photograph as a grey BMP (ImageMagick) at 0.1 mm per pixel, engraved
// by the direct chain (its factory settings), the point raster (pitch
// 0.5 mm) and the 4 x 4 dither (0.3 mm deep): the cut a 90-degree V cutter
// makes along rs274's feed moves must look like the picture (r >= 0.8 over
// blocks of 2 mm: the area the separate dots open, the depth where the
// dither's dots overlap) and not like the picture mirrored (|r| < 0.3);
// each program passes the machinist's check.
TEST_F(RoadRun, EveryMethodEngravesALikenessOfItsPicture) {
  StartOnce();
  const fs::path picture = root_ / "photo.bmp";
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        picture.string() + "'");
  const double width = 32.0, height = 24.0;  // 320 x 240 pixels
  const struct {
    const char* method;
    std::string steps;
    const char* ncFile;
    const char* measure;
  } cases[] = {
      // The chain first: no NC file was chosen yet, so it asks for one.
      {"direct chain", "", "CHAIN.TAP", "area"},
      {"point raster",
       Click(1180, MenuY(6)) + "wait 500\n" + Value(5, "0.5") + Click(1180, EntryY(8)) + "wait 5000\n", "RASTER.TXT",
       "area"},
      {"dither",
       Click(1180, MenuY(7)) + "wait 500\n" + Value(4, "0.3") + Value(5, "-0.5") + Click(1180, EntryY(12)) +
           "wait 5000\n",
       "DITHER.TXT", "depth"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.method);
    const fs::path ncFile = program_ / tc.ncFile;
    std::string script;
    if (tc.steps.empty()) {
      NamePicture(program_ / "TRUV.PAR", picture, float(width), float(height));
      script = kEndStartWizard + PictureToNc(picture, ncFile) + "wait 5000\n" + kExit;
    } else {
      script = ImportPicture(picture, "32") + tc.steps + ExportSideMenu(ncFile) + kExit;
    }
    const RunResult r = Run(script, "1280x800");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::string canon;
    ASSERT_TRUE(road_judge::CanonOf(ncFile, root_, canon)) << ReadFile(ncFile.string());
    road_judge::ExpectMachinistAcceptsRoad(ncFile, canon, program_ / "WLayer0.TMP");
    const road_judge::TLikeness l = road_judge::LikenessOf(picture, canon, root_, width, height, tc.measure);
    ASSERT_TRUE(l.judged);
    RecordProperty(std::string(tc.method) + " r", std::to_string(l.r));
    RecordProperty(std::string(tc.method) + " mirrored", std::to_string(l.mirrored));
    EXPECT_GE(l.r, 0.8) << "mirrored " << l.mirrored << ", cut " << l.cut;
    EXPECT_LT(std::fabs(l.mirrored), 0.3) << "r " << l.r;
  }
}

}  // namespace

namespace {

using program_run::RunResult;

// ---- What every method refuses ---------------------------------------------------------

enum class TMethod { PointRaster, Dither, LineHatch, ContourHatch, DotRaster, PictureToNc };

// Tool table entry 0, the tool the dialogs of the line hatch and the dot
// raster offer, made a sound V cutter of the given depth.
void SetToolZero(const fs::path& parFile, float depth) {
  ChangeBlock<core::TToolTable>(parFile, core::kToolTableBlock, [depth](core::TToolTable& table) {
    core::TToolRecord& t = table[0];
    t.Name.Set("V30");
    t.EngravingDepth = depth, t.RetractHeight = 1.0f, t.TipWidth = 0.2f, t.ConeAngle = 30.0f;
    t.CornerRadius = 0.0f, t.CuttingRadius = 1.5f, t.FeedXY = 2.0f, t.FeedZ = 1.0f, t.SpindleSpeed = 20000.0f;
    t.ToolNumber = 1;
  });
}

// A method chosen from the side menu and confirmed with the values its
// dialogs open with; the dither's engraving depth typed when given. The dot
// raster first warns of a picture of more than two greys.
std::string MethodSteps(TMethod m, const std::string& ditherDepth = "", bool greys = false,
                        const fs::path& picture = {}) {
  switch (m) {
    case TMethod::PointRaster: return Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, EntryY(8));
    case TMethod::Dither:
      return Click(1180, MenuY(7)) + "wait 500\n" + (ditherDepth.empty() ? "" : Value(4, ditherDepth)) +
             Click(1180, EntryY(12));
    case TMethod::LineHatch: return Click(1180, MenuY(5)) + "wait 500\n" + Click(1180, EntryY(9));
    case TMethod::ContourHatch:  // the form's eight fields, then the tool dialog's OK
      return Click(1180, MenuY(8)) + "wait 500\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
             "key Enter\nkey Enter\nwait 500\nidle\nclick 600 15\nwait 500\n";
    case TMethod::DotRaster:
      return Click(1180, MenuY(9)) + (greys ? "answer ok\nwait 500\n" + Click(1180, 346) : std::string());
    case TMethod::PictureToNc:
      return picture.empty() ? Click(1180, MenuY(11)) : PictureToNc(picture);
  }
  return {};
}

const char* MethodName(TMethod m) {
  static const char* const kNames[] = {"point raster", "dither", "line hatch", "contour hatch", "dot raster",
                                       "picture to NC"};
  return kNames[int(m)];
}

// The view of the screen (x 19..989, y 69..796 at 1280 x 800) as RGB.
std::vector<uint8_t> ViewPixels(const fs::path& png) {
  const std::string rgb = test_support::RunCommand("convert '" + png.string() + "' -crop 971x728+19+69 -depth 8 rgb:-");
  return {rgb.begin(), rgb.end()};
}

class RefusalRun : public RoadRun {
 protected:
  struct TRefusal {
    TMethod method;
    std::string steps;
    std::vector<std::string> boxes;  // the message boxes, as the run notes them ("Caption: text | text")
  };
  // The boxes answered ok in the run, in their order.
  static std::vector<std::string> BoxesAnswered(const std::string& stderrText) {
    std::vector<std::string> boxes;
    std::istringstream in(stderrText);
    const std::string mark = "message box answered ok: ";
    for (std::string line; std::getline(in, line);)
      if (const size_t at = line.find(mark); at != std::string::npos) boxes.push_back(line.substr(at + mark.size()));
    return boxes;
  }
  // The picture imported (32 mm wide), the view taken, then each method
  // refused with its box: the message line never says "Fertig.", the view
  // is the one before, and at the end no tool path holds a cut and no
  // program was written.
  void ExpectRefused(const std::string& start, const std::vector<TRefusal>& refusals) {
    std::string script = start + "wait 1000\nidle\nshot " + (root_ / "before.png").string() + "\n";
    for (size_t i = 0; i < refusals.size(); ++i)
      script += refusals[i].steps + "answer ok\nwait 1000\nidle\ntexts " + Shown(i).string() + "\nshot " +
                Shot(i).string() + "\n";
    const RunResult r = Run(script + kExit, "1280x800");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> boxes;
    for (const TRefusal& refusal : refusals) boxes.insert(boxes.end(), refusal.boxes.begin(), refusal.boxes.end());
    EXPECT_EQ(BoxesAnswered(r.stderrText), boxes);
    const std::vector<uint8_t> before = ViewPixels(root_ / "before.png");
    ASSERT_FALSE(before.empty());
    for (size_t i = 0; i < refusals.size(); ++i) {
      SCOPED_TRACE(MethodName(refusals[i].method));
      const std::string shown = ReadFile(Shown(i).string());
      EXPECT_EQ(shown.find("Fertig."), std::string::npos) << shown;
      EXPECT_TRUE(PicturesItsOwnRelief(refusals[i]) || ViewPixels(Shot(i)) == before) << "the view changed";
    }
    for (int layer = 0; layer < 16; ++layer) {
      const fs::path file = program_ / ("WLayer" + std::to_string(layer) + ".TMP");
      EXPECT_TRUE(!fs::exists(file) || Plunges(file).empty()) << file;
    }
    EXPECT_EQ(Names(root_).count("CHAIN.TAP"), 0u);
  }
  // "Picture to NC" reads its picture as the relief, fitted to the view,
  // before it can see that it is flat ("Relief zurück" takes it back).
  static bool PicturesItsOwnRelief(const TRefusal& refusal) {
    return refusal.method == TMethod::PictureToNc && refusal.steps.find("file-dialog") != std::string::npos;
  }
  fs::path Shown(size_t i) const { return root_ / ("shown" + std::to_string(i) + ".txt"); }
  fs::path Shot(size_t i) const { return root_ / ("view" + std::to_string(i) + ".png"); }
  // The photograph as a grey BMP, 320 x 240 pixels.
  fs::path Photograph() const {
    const fs::path picture = root_ / "photo.bmp";
    Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
          picture.string() + "'");
    return picture;
  }
};

const std::string kShallow = "Fehler: Zu geringe Tiefe: nichts würde gefräst! | ";
const std::string kLeast = " | Die kleinste Tiefe ist 0,001 mm.";
const std::string kToolWithoutDepth = "Holvane: Werkzeug ohne Eintauchtiefe (FEt)!" + kLeast;
const std::string kFlat = "Fehler: Bild zu klein oder ohne Kontrast!";
const std::string kGreys = "Holvane: Punkte brauchen ein Bild mit 2 Werten; | gesetzt, wo dunkler als die Mitte.";

// Each method with the values its dialogs open with and tool 0, at a depth
// of 0 and at one the program would write as 0: the point raster's and
// "Picture to NC"'s depth from stored settings (a depth correction of -100 %,
// then half a cell of 0.02 mm at 85 degrees and -50 %, 0.000875 mm), the
// dither's engraving depth typed, the tools' depths in their records, the
// line hatch's depth that of the relief (0.0001 mm deep: a depth of 0 is no
// relief, its head is repaired on reading). Each is refused naming its
// field, nothing is written and the view stays. "Picture to NC" refuses
// before it asks for the picture.
TEST_F(RefusalRun, EveryMethodRefusesADepthThatCutsNothing) {
  StartOnce();
  const fs::path picture = Photograph();
  const fs::path par = program_ / "TRUV.PAR";
  const struct {
    const char* depth;  // as typed and as the box shows the dither's
    float toolDepth;
    std::function<void(core::TPhotoEngravingParams&)> raster;
    const char* rasterShown;
  } cases[] = {
      {"0", 0.0f, [](core::TPhotoEngravingParams& p) { p.DepthCorrection = -100.0f; }, "0.0000"},
      {"0.0001", 0.0001f,
       [](core::TPhotoEngravingParams& p) {
         p.TipWidth = 0.01f, p.ToolAngle = 85.0f, p.PointMatrix = 4.0f, p.DepthCorrection = -50.0f;
       },
       "0.0009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("depth ") + c.depth);
    ChangeBlock<core::TPhotoEngravingParams>(par, core::kPhotoEngravingBlock, c.raster);
    ChangeBlock<photo::TPhotoCutParams>(par, photo::kPhotoCutBlock,
                                        [&](photo::TPhotoCutParams& p) { p.PhotoCutTool.EngravingDepth = c.toolDepth; });
    SetToolZero(par, c.toolDepth);
    const std::string raster = kShallow + "Tiefe [mm]: " + c.rasterShown + kLeast;
    ExpectRefused(ImportPicture(picture, "32"),
                  {{TMethod::PointRaster, MethodSteps(TMethod::PointRaster), {raster}},
                   // Before the dither, whose dialog stores its own pattern for the chain.
                   {TMethod::PictureToNc, MethodSteps(TMethod::PictureToNc), {raster}},
                   {TMethod::Dither, MethodSteps(TMethod::Dither, c.depth),
                    {kShallow + "Eintauchtiefe FEt [mm]: " + (c.depth[1] == 0 ? "0.0000" : "0.0001") + kLeast}},
                   {TMethod::ContourHatch, MethodSteps(TMethod::ContourHatch), {kToolWithoutDepth}},
                   {TMethod::DotRaster, MethodSteps(TMethod::DotRaster, "", true), {kGreys, kToolWithoutDepth}}});
  }
  // The line hatch on a relief 0.0001 mm deep, left from an earlier run.
  core::TReliefHeader h = ReliefHead(60, 80);
  h.ZScale = 0.0001f / 89.0f, h.ZMax = 0.0001f;
  std::vector<int16_t> cells(size_t(h.Rows) * h.Columns);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = int16_t(40 + i % 90);
  h.RawMin = 40, h.RawMax = 129;
  WriteRelief(h, cells);
  SetToolZero(par, 0.1f);
  ExpectRefused(kEndStartWizard, {{TMethod::LineHatch, MethodSteps(TMethod::LineHatch),
                                   {kShallow + "Tiefe [mm]: 0.0001" + kLeast}}});
}

// Pictures of one grey, all white, all black (BMP) and a 50 % grey (a PCX,
// whose reader claims a range from 0 up): each method refuses it as the
// point raster always did, with nothing written and the view as it was
// ("Picture to NC" shows the picture it read, fitted to the view).
TEST_F(RefusalRun, EveryMethodRefusesAPictureOfOneGrey) {
  StartOnce();
  SetToolZero(program_ / "TRUV.PAR", 0.1f);
  const fs::path white = root_ / "white.bmp", black = root_ / "black.bmp", grey = root_ / "grey.pcx";
  Shell("convert -size 80x50 xc:white -type TrueColor BMP3:'" + white.string() + "' && convert -size 80x50 xc:black "
        "-type TrueColor BMP3:'" + black.string() + "' && /usr/bin/python3 -c \"from PIL import Image\n"
        "Image.new('L', (80, 50), 128).save('" + grey.string() + "')\"");
  for (const fs::path& picture : {white, black, grey}) {
    SCOPED_TRACE(picture.filename().string());
    std::vector<TRefusal> refusals;
    for (TMethod m : {TMethod::PointRaster, TMethod::Dither, TMethod::LineHatch, TMethod::ContourHatch,
                      TMethod::DotRaster, TMethod::PictureToNc})
      refusals.push_back({m, MethodSteps(m, "", false, picture), {kFlat}});
    ExpectRefused(ImportPicture(picture, "32"), refusals);
  }
}

// With sound depths (the dialogs' own values, tool 0 a V cutter 0.1 mm
// deep) every method still engraves the photograph: each program is rs274's
// and plunges. "Picture to NC" comes first (it asks for its own file while
// none was chosen) and leaves the photograph 32 mm wide as the relief, which
// the others engrave and export from the side menu.
TEST_F(RefusalRun, EveryMethodWithASoundDepthEngravesThePhotograph) {
  StartOnce();
  SetToolZero(program_ / "TRUV.PAR", 0.1f);
  const fs::path picture = Photograph();
  NamePicture(program_ / "TRUV.PAR", picture, 32.0f, 24.0f);
  std::string script = kEndStartWizard + PictureToNc(picture, root_ / "CHAIN.TAP") + "wait 5000\nidle\n";
  const TMethod methods[] = {TMethod::PointRaster, TMethod::Dither, TMethod::LineHatch, TMethod::ContourHatch,
                             TMethod::DotRaster};
  for (TMethod m : methods)
    script += MethodSteps(m, "", true) + "wait 20000\nidle\n" +
              ExportSideMenu(root_ / (std::to_string(int(m)) + ".TAP"));
  const RunResult r = Run(script + kExit, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "answered ok"), 1) << r.stderrText;  // the dot raster's note on greys
  for (int m = 0; m <= int(TMethod::PictureToNc); ++m) {
    SCOPED_TRACE(MethodName(TMethod(m)));
    const fs::path ncFile = root_ / (m == int(TMethod::PictureToNc) ? "CHAIN.TAP" : std::to_string(m) + ".TAP");
    std::string canon;
    ASSERT_TRUE(road_judge::CanonOf(ncFile, root_, canon)) << ReadFile(ncFile.string());
    EXPECT_GT(CanonicalPlunges(canon).size(), 100u);
  }
}

}  // namespace

namespace {

using program_run::RunResult;

// ---- No "Fertig." after an error box ---------------------------------------------------

// The message line as the "texts" step saw it (y 34..48, left of the toolbar).
std::string MessageLine(const fs::path& shown) {
  std::string line;
  for (const test_support::TShownText& t : test_support::ShownTexts(shown.string()))
    if (t.top >= 30 && t.bottom <= 52 && t.right < 1020) line += t.text;
  return line;
}

// Pictures cut short in the middle, of each kind, through "Bild laden" and
// through "Bild direkt zu NC": each says why in its box, and the message
// line then says nothing, not "Fertig.".
TEST_F(RoadRun, AfterAReadErrorTheLineNeverSaysDone) {
  StartOnce();
  NamePicture(program_ / "TRUV.PAR", root_ / "none", 32.0f, 24.0f);
  const char* const kinds[] = {"jpg", "pcx", "gif", "bmp", "tif"};
  std::string script = kEndStartWizard;
  std::vector<fs::path> shown;
  for (const char* kind : kinds) {
    const fs::path whole = root_ / (std::string("whole.") + kind), cut = root_ / (std::string("cut.") + kind);
    Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' " +
          (std::string(kind) == "tif" ? "-compress lzw " : "") + "'" + whole.string() + "' && head -c $(( $(stat -c %s '" +
          whole.string() + "') / 2 )) '" + whole.string() + "' > '" + cut.string() + "'");
    for (const std::string& start : {"click 1180 " + std::to_string(MenuY(2)) + "\nfile-dialog " + cut.string() + "\n",
                                     PictureToNc(cut)}) {
      shown.push_back(root_ / ("shown" + std::to_string(shown.size()) + ".txt"));
      script += start + "answer ok\nwait 2000\nidle\ntexts " + shown.back().string() + "\n";
    }
  }
  const RunResult r = Run(script + kExit, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Fehler: "), int(shown.size())) << r.stderrText;
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(std::string(kinds[i / 2]) + (i % 2 == 0 ? ", Bild laden" : ", Bild direkt zu NC"));
    EXPECT_EQ(MessageLine(shown[i]).find("Fertig"), std::string::npos) << MessageLine(shown[i]);
  }
}

// NC (DIN/ISO), DXF and EPS exports onto a full disk (a file system of
// 64 kB, the program's own, with the old files on it): "Schreibfehler!"
// each, the old file kept, and the message line then says nothing, not
// "Fertig.". The file system goes with the run: the shell copies what it
// holds out afterwards.
TEST_F(RoadRun, AfterAWriteErrorOnAFullDiskTheLineNeverSaysDone) {
  const fs::path full = root_ / "full", after = root_ / "after";
  fs::create_directories(full);
  fs::create_directories(after);
  if (std::system(("unshare --user --map-root-user --mount sh -c \"mount -t tmpfs -o size=64k tmpfs '" + full.string() +
                   "'\" 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no file system of its own for a run here (unshare)";
  StartOnce();
  const fs::path picture = root_ / "photo.bmp";
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        picture.string() + "'");
  launcher_ = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
               "mount -t tmpfs -o size=64k tmpfs '" + full.string() + "' && for f in JOB.TAP a.dxf a.eps; do "
               "echo old > '" + full.string() + "'/$f; done && \"$0\"; rc=$?; cp -a '" + full.string() + "'/. '" +
               after.string() + "'/; exit $rc"};
  const fs::path raster = root_ / "raster.txt", eps = root_ / "eps.txt", nc = root_ / "nc.txt", dxf = root_ / "dxf.txt";
  const std::string confirm = Click(793, 366);  // the OK of the EPS and the DXF options
  const std::string script =
      ImportPicture(picture, "32") + Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, EntryY(8)) + "wait 3000\nidle\n" +
      "texts " + raster.string() + "\n" +
      // "Ansicht/Extras", "EPS exportieren", then back to the side menu.
      Click(260, 8) + "click 1180 " + std::to_string(MenuY(16)) + "\nfile-dialog " + (full / "a.eps").string() +
      "\nwait 1000\nidle\n" + confirm + "answer ok\nwait 1000\nidle\ntexts " + eps.string() + "\n" + Click(38, 8) +
      // "Exportieren", "DIN/ISO", the controller list's OK.
      Click(1180, MenuY(10)) + Click(1190, MenuY(10) + 2) + "click 1120 95\nfile-dialog " + (full / "JOB.TAP").string() +
      "\nanswer ok\nwait 3000\nidle\ntexts " + nc.string() + "\n" + Click(600, 400, " right") +
      // "Exportieren", "Alle", "DXF *.DXF".
      Click(1180, MenuY(10)) + Click(1190, 314) + "click 1190 382\nfile-dialog " + (full / "a.dxf").string() +
      "\nwait 1000\nidle\n" + confirm + "answer ok\nwait 1000\nidle\ntexts " + dxf.string() + "\n" +
      Click(600, 400, " right") + kExit;
  const RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Fehler: Schreibfehler!\n"), 3) << r.stderrText;
  EXPECT_EQ(MessageLine(raster), "Fertig.");  // the raster before them worked
  for (const fs::path& shown : {eps, nc, dxf}) {
    SCOPED_TRACE(shown.filename().string());
    const std::string line = MessageLine(shown);
    EXPECT_EQ(line.find("Fertig"), std::string::npos) << line;
    EXPECT_EQ(line.find("Geschrieben"), std::string::npos) << line;
  }
  for (const char* name : {"JOB.TAP", "a.dxf", "a.eps"}) EXPECT_EQ(ReadFile((after / name).string()), "old\n") << name;
}

}  // namespace

namespace {

using program_run::RunResult;

// ---- Memory running short ---------------------------------------------------------------

// Under an address-space limit of 200 MB (the run started through a shell
// that sets it, with one malloc arena, so that the program's address space
// does not grow with the machine's cores; the program works in less than
// half of it): the photograph rastered, then a 300-Mpixel JPEG stored on its
// side (EXIF 6), which must be held whole to be turned (600 MB), and the
// line hatch of a picture of 10000 x 10000 pixels, whose relief (200 MB) the
// offset holds whole. Each ends with its message, and the program runs on
// with what it had: the NC program written last is the raster's.
TEST_F(RoadRun, WhenMemoryRunsShortThePictureIsRefusedInWordsAndTheResultStays) {
  StartOnce();
  SetToolZero(program_ / "TRUV.PAR", 0.1f);
  const fs::path photo = root_ / "photo.bmp", turned = root_ / "turned.jpg", large = root_ / "large.jpg";
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        photo.string() + "' && pgmramp -lr 20000 15000 | pnmtojpeg > '" + turned.string() +
        "' && pgmramp -tb 10000 10000 | pnmtojpeg > '" + large.string() + "'");
  ASSERT_TRUE(test_support::AddExifOrientation(turned.string(), 6));
  launcher_ = {"/bin/sh", "-c", "ulimit -v 200000 && exec \"$0\""};
  const fs::path afterTurned = root_ / "turned.txt", afterHatch = root_ / "hatch.txt";
  const std::string script =
      ImportPicture(photo, "32") + Click(1180, MenuY(6)) + "wait 500\n" + Click(1180, EntryY(8)) + "wait 3000\nidle\n" +
      "click 1180 " + std::to_string(MenuY(2)) + "\nfile-dialog " + turned.string() + "\nanswer ok\nwait 5000\nidle\ntexts " +
      afterTurned.string() + "\n" +
      "click 1180 " + std::to_string(MenuY(2)) + "\nfile-dialog " + large.string() + "\nwait 5000\nidle\ntext 1000\n"
      "key Enter\nwait 300\n" + Click(777, 334) + "wait 1000\nidle\n" +
      Click(1180, MenuY(5)) + "wait 500\n" + Click(1180, EntryY(9)) + "answer ok\nwait 5000\nidle\ntexts " +
      afterHatch.string() + "\n" + ExportSideMenu(program_ / "JOB.TXT") + kExit;
  const RunResult r = Run(script, "1280x800", "de_DE.UTF-8", {"MALLOC_ARENA_MAX=1"});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText,
                  "message box answered ok: Fehler: Bild zu groß für den Speicher! | Das Relief bleibt, wie es war.\n"),
            2)
      << r.stderrText;
  for (const fs::path& shown : {afterTurned, afterHatch}) EXPECT_EQ(MessageLine(shown).find("Fertig"), std::string::npos);
  // The large picture became the relief; the tool paths are still the raster's.
  core::TReliefHeader h{};
  std::ifstream(program_ / "RELAR0.TMR", std::ios::binary).read(reinterpret_cast<char*>(&h), sizeof h);
  EXPECT_EQ(+h.Columns, 10000);
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP");
  EXPECT_NE(ReadFile((program_ / "JOB.TXT").string()).find("RasterCut2"), std::string::npos);
}

}  // namespace
