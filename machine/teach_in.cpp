/*
 * Records taught points by jogging the machine. A form asks for the layer and whether Z is kept.
 * The layer file is opened at its end and the machine is opened, then each jog-panel confirmation
 * at a new position appends two records, until the panel sets IoErrorCode or a machine error
 * occurs. Afterwards the head goes to Z 0, may be parked, and the machine record is saved. The
 * layer's record count is then updated. The form and panel are called through TeachInIo, and
 * ResetTeachInState puts the defaults back.
 */
#include "machine/teach_in.hpp"

#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "drawing/layers.hpp"
#include "machine/fixture_table.hpp"
#include "machine/jog_dialog.hpp"
#include "machine/machine_driver.hpp"
#include "ui/input_forms.hpp"

namespace machine {

namespace {

constexpr int16_t kTextWriteError = 8;
constexpr uint8_t kExitCancelled = 3;
constexpr uint8_t kAllAxes = kJogX | kJogY | kJogZ | kJogA;

std::string Text(int16_t n, int16_t len = -core::kTextColumns) { return core::LanguageText(n, len); }

bool TeachInForm(int16_t& layer, bool& withZ) {
  ui::TFormFields f;
  f[0].label = Text(1423, 29), f[0].type = 'L', f[0].width = 2, f[0].minimum = 0;
  f[0].maximum = drawing::LayerCount, f[0].value = layer;
  f[1].label = Text(2149, 29), f[1].type = 'B', f[1].width = 5, f[1].value = withZ ? 1.0f : 0.0f;
  ui::RunInputForm(Text(2148, 20), f, 2);
  // The form reports how it was left in the decimals of its last record. Value 3 means cancelled,
  // and layer and withZ are then left unchanged.
  if (f[ui::kFormRecords - 1].decimals == kExitCancelled) return false;
  layer = int16_t(f[0].value);
  withZ = f[1].value != 0;
  return true;
}

bool TypeTeaches(uint8_t type) { return type == kLangMcg || type == kKuhlmann || type == kPcNc || type == kIselCpm || type == kRoland2D; }

// The layer file opened for reading and writing at its end; made first when
// it is missing. False (the file closed) when it cannot be opened.
bool OpenLayerAtEnd(core::TFile& f, const std::string& name) {
  core::IoErrorCode = 0;
  core::FileAssign(f, name);
  if (!core::FileExistsPlain(name)) {
    // A missing file is first created empty and closed, so that the reset below always opens an
    // existing file for reading and writing.
    core::FileRewrite(f, sizeof(core::TPathRecord));
    if (core::IoErrorCode != 0) return false;
    core::FileClose(f);
  }
  core::FileReset(f, sizeof(core::TPathRecord), core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return false;
  // Seeking to the record count puts the write position after the last record, so new points
  // append.
  core::FileSeek(f, core::FileRecordCount(f));
  if (core::IoErrorCode == 0) return true;
  core::FileClose(f);
  return false;
}

// A lower-case axis letter reverses that axis. For example, letter 'y' with an offset of 5 gives
// -5.
float Turned(char letter, float d) { return letter >= 'a' && letter <= 'z' ? -d : d; }

// The two records of a taught point; false when writing failed.
bool AppendPoint(core::TFile& f, const core::TMachineRecord& rec, bool withZ, float x, float y, float z) {
  // FixtureInUse counts from 1, hence the -1 to index the fixtures. Coordinates are stored
  // relative to that fixture's zero.
  const core::TFixture& fx = rec.Fixtures[FixtureInUse(rec) - 1];
  const float dx = Turned(rec.AxisLetters[0], x - fx.X), dy = Turned(rec.AxisLetters[1], y - fx.Y);
  const float dz = Turned(rec.AxisLetters[2], z - fx.Z);
  // Without Z, the second record is kind 10 with Z 0. With Z, it is kind 12 carrying the
  // fixture-relative depth.
  const core::TPathRecord records[2] = {{11, dx, dy, 0}, {uint8_t(withZ ? 12 : 10), dx, dy, withZ ? dz : 0.0f}};
  core::IoErrorCode = 0;
  int16_t written = 0;
  core::FileBlockWrite(f, records, 2, written);
  return core::IoErrorCode == 0 && written == 2;
}

TTeachInIo DefaultIo() {
  TTeachInIo io;
  io.form = TeachInForm, io.panel = DrawJogPanel;
  return io;
}

}  // namespace

TTeachInIo TeachInIo = DefaultIo();

void ResetTeachInState() { TeachInIo = DefaultIo(); }

void TeachInPoints(core::TMachineRecord& rec, TMachineJob& job) {
  if (!TypeTeaches(rec.MachineType)) {
    core::ShowWarning("Error MaschTyp!");
    return;
  }
  int16_t layer = 14;
  bool withZ = false;
  if (!TeachInIo.form(layer, withZ)) return;
  const std::string name = drawing::LayerFileName(layer);
  core::TFile file;
  if (!OpenLayerAtEnd(file, name)) {
    core::ShowErrorText(kTextWriteError);
    return;
  }
  const std::string prompt = withZ ? "Input XYZ" : "Input XY";
  float x = rec.LastX, y = rec.LastY, z = 0, a = 0;
  float lastX = x, lastY = y, lastZ = 0;
  MachineErrorCode = 0;
  core::IoErrorCode = 0;
  const char extraction = rec.Extraction, spray = rec.Spray;
  // Extraction and spray are off only while the machine is opened. Their settings are restored
  // right after.
  rec.Extraction = rec.Spray = 'N';
  OpenMachine(rec, job.tools.empty() ? core::TToolRecord{} : job.tools[0]);
  rec.Extraction = extraction, rec.Spray = spray;
  const uint8_t mode = rec.Joystick == 'J' ? (kJogHandButton | kJogNoLift) : kJogNoLift;
  while (MachineErrorCode == 0) {
    core::IoErrorCode = 0;
    TeachInIo.panel(Text(2148), prompt, x, y, z, a, rec, mode, kAllAxes);
    if (core::IoErrorCode != 0) break;
    // An unchanged position writes nothing, so confirming the same spot twice adds no duplicate
    // records.
    if (x == lastX && y == lastY && z == lastZ) continue;
    lastX = x, lastY = y, lastZ = z;
    if (!AppendPoint(file, rec, withZ, x, y, z)) {
      core::ShowErrorText(kTextWriteError);  // the points before stay in the layer
      break;
    }
  }
  if (MachineErrorCode == 0) {
    // The head rises to Z 0 at the last position first. Parking then moves in X and Y at Z 0
    // before lowering to ParkZ.
    MachineMoveTo(rec, true, x, y, 0);
    rec.LastX = x, rec.LastY = y;
    if (core::AskYesNo(Text(1209))) {
      const float px = rec.ParkX, py = rec.ParkY, pz = rec.ParkZ;
      MachineMoveTo(rec, true, px, py, 0);
      MachineMoveTo(rec, true, px, py, pz);
      rec.LastX = px, rec.LastY = py;
    }
    // The machine record is saved only when no machine error occurred, keeping LastX, LastY and
    // any park position.
    core::WriteParamBlock(core::kMachineBlock, &rec, int(sizeof rec));
  }
  // The count covers every record in the file, including those that were there before teach-in.
  const int32_t count = core::FileRecordCount(file);
  core::FileClose(file);
  const int n = layer < 0 ? 0 : layer % (drawing::LayerCount + 1);  // as LayerFileName takes it
  drawing::LayerRecordCounts[size_t(n)] = count;
}

}  // namespace machine
