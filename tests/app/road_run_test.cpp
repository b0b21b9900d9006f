// The main road through the real program, headless at 1280 x 800: a JPEG
// photograph (made by ImageMagick) through the five steps of the photo
// wizard, and a picture through the direct chain, each to a DIN/ISO program
// that rs274 accepts and whose moves are the tool-path records; the
// settings saved, no scratch file left, the run journalled. A relief with
// holes engraves only its cells with data; a picture of one colour is
// refused with a message and loses nothing.
#include <stdio.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "app/program_run.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/relief_header.hpp"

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

// The export menu of the tool path, opened by a click at y (it stands 32
// pixels above the pointer): its first entry, the latest export "DIN/ISO",
// asks for the NC file; then the menu is closed.
std::string ExportDinIso(int y, const fs::path& ncFile) {
  return "wait 500\nclick 1190 " + std::to_string(y + 2) + "\nfile-dialog " + ncFile.string() + "\nwait 3000\n" +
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

// rs274 judges the program (with a home of its own: it keeps state there,
// and runs go side by side); the ends of its feed moves below the surface.
bool CanonicalPlunges(const fs::path& program, const fs::path& folder, std::vector<TPoint>& points) {
  std::ofstream(folder / "tool.tbl") << "T1 P1 Z0 D0.1 ;V-bit\n";
  const fs::path canon = folder / "canon.txt";
  const std::string cmd = "HOME='" + folder.string() + "' rs274 -g -t '" + (folder / "tool.tbl").string() + "' '" +
                          program.string() + "' '" + canon.string() + "' </dev/null >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  std::ifstream in(canon);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("STRAIGHT_FEED(");
    TPoint p{};
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &p.x, &p.y, &p.z) == 3 &&
        p.z < -1e-9)
      points.push_back(p);
  }
  return true;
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

// The photo-engraving settings of a saved "TRUV.PAR" changed in place: the
// picture the direct chain takes and its size in mm.
void NamePicture(const fs::path& parFile, const fs::path& picture, float width, float height) {
  std::vector<uint8_t> bytes = test_support::ReadFileBytes(parFile.string());
  ASSERT_EQ(bytes.size(), size_t(core::kParamImageSize));
  core::TPhotoEngravingParams p;
  uint8_t* block = bytes.data() + core::ParamBlockOffset(core::kPhotoEngravingBlock);
  std::memcpy(&p, block, sizeof p);
  core::SetPathField(p.ImageFileName, picture.string(), "ImageFileName");
  p.ImageWidth = width, p.ImageHeight = height;
  std::memcpy(block, &p, sizeof p);
  std::ofstream(parFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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
  // What the runs added to the baseline is the program, the tool-path
  // layers, the undo store of the relief operations, the tool profile the
  // material-removal preview keeps (as VekAR2.TMP) and the settings kept
  // from before the save: no dialog picture, temporary or settings copy is
  // left behind.
  void ExpectNoScratchFiles() const {
    const std::regex work(
        "Default\\.TAP|JOB\\.TXT|TRUVAlt\\.PAR|WLayer[0-9]+\\.TMP|VekAR[0-9]\\.TMP|RelSichU[0-9]\\.TMP|SPVERL\\.TMP");
    for (const std::string& name : Names(program_))
      EXPECT_TRUE(baseline_.count(name) != 0 || std::regex_match(name, work)) << name;
  }
  // The NC program: the one the file dialog named, or the output file of
  // the NC settings.
  void ExpectProgramMatchesRecords(const fs::path& records, const std::string& ncFile = "JOB.TXT") {
    std::vector<TPoint> canon;
    ASSERT_TRUE(CanonicalPlunges(program_ / ncFile, root_, canon)) << ReadFile((program_ / ncFile).string());
    const std::vector<TPoint> plunges = Plunges(records);
    EXPECT_GT(plunges.size(), 100u);
    ExpectSameMoves(plunges, canon);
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
// named in the settings: the same judge; then the picture of one colour
// refused, with the program of the first run kept and its relief taken
// back by "Relief zurück".
TEST_F(RoadRun, DirectChainToDinIsoAndAFlatPictureRefused) {
  StartOnce();
  const fs::path picture = root_ / "photo.bmp", flat = root_ / "flat.bmp";
  Shell("convert '" + std::string(HOLVANE_TEST_FIXTURES) + "/pictures/jpeg_baseline.jpg' -colorspace gray -type palette BMP3:'" +
        picture.string() + "'");
  // An 8-bit BMP of one colour (ImageMagick writes such a picture with 1 bit).
  Shell("convert -size 40x30 xc:'gray(120)' ppm:- | ppmtobmp -bpp=8 >'" + flat.string() + "'");
  NamePicture(program_ / "TRUV.PAR", picture, 31.9f, 23.9f);
  const std::string script = kEndStartWizard + Click(1180, MenuY(11)) + "wait 5000\n" + kExit;
  RunResult r = Run(script, "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ExpectProgramMatchesRecords(program_ / "WLayer0.TMP", "Default.TAP");
  ExpectNoScratchFiles();
  EXPECT_EQ(Count(ReadFile((program_ / "MENUREC.TXT").string()), "#1703 : "), 1);

  const std::string program = ReadFile((program_ / "Default.TAP").string());
  const std::string relief = ReadFile((program_ / "RELAR0.TMR").string());
  NamePicture(program_ / "TRUV.PAR", flat, 4.0f, 3.0f);
  r = Run(kEndStartWizard + Click(1180, MenuY(11)) + "answer ok\nwait 2000\n" + Click(1180, MenuY(15)) +  // "Relief zurück"
              "answer yes\nwait 1000\n" + kExit,
          "1280x800");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(Count(r.stderrText, "message box answered ok: Error: Bild zu klein oder ohne Kontrast!"), 1) << r.stderrText;
  EXPECT_EQ(ReadFile((program_ / "Default.TAP").string()), program);
  // The relief before the chain comes back from its undo copy.
  EXPECT_EQ(ReadFile((program_ / "RELAR0.TMR").string()), relief);
}

// A relief work file with a hole of 6 x 4 mm in its middle, left from an
// earlier run: the point raster from the side menu engraves around it.
TEST_F(RoadRun, ReliefWithAHoleEngravesItsCellsWithData) {
  StartOnce();
  core::TReliefHeader h{};
  h.FileKind = 2, h.Rows = 100, h.Columns = 200, h.RawMin = 0, h.RawMax = 255;
  h.StepX = h.StepY = 0.1f, h.ZScale = 0.01f, h.ZMax = 2.55f;
  std::vector<int16_t> cells(size_t(h.Rows) * h.Columns);
  auto inHole = [](double x, double y) { return x > 7.0 && x < 13.0 && y > 3.0 && y < 7.0; };
  for (int r = 0; r < h.Rows; ++r)
    for (int k = 0; k < h.Columns; ++k)
      cells[size_t(r) * h.Columns + size_t(k)] =
          inHole(k * 0.1, (h.Rows - 1 - r) * 0.1) ? core::kReliefHoleRaw : int16_t(40 + (k + r) % 60);
  {
    std::ofstream out(program_ / "RELAR0.TMR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(cells.data()), std::streamsize(cells.size() * 2));
  }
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

}  // namespace
