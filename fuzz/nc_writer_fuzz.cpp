// Arbitrary bytes as a tool-path file written as an NC program for any
// controller dialect into memory: odd kinds, NaN and huge numbers, arc centres
// without an end, tools out of order. The run must end without a fault; no
// line may pass 255 characters before its CR LF; a path with a number no
// program can carry must fail with its message instead of writing it.
// Trailing bytes beyond whole records choose settings (rotary axis, absolute
// arc centres, block numbering, no comment header, C-axis contours) and the
// controller 0..111, whose header, start block and end are written with it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "nc/nc_dialects.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/nc_settings.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/system_helpers.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_run.hpp"
#include "platform/backend.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string gProgram;
std::vector<uint16_t> gErrors;

class TMemorySink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    gProgram.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
};

std::string SetUp() {
  // No message box may appear: errors are counted through ShowNcError,
  // warnings go to ShowNcWarning, and the script never runs out.
  platform::SetHost(platform::CreateHeadlessBackend(320, 240, "wait 2000000000\n"));
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 20, 10, 310, 230};
  ui::FitViewToRect({{1, 0, 0}, {5, 20, 20}});
  const std::string folder = fuzz_files::PrivateFolder("nc_writer_fuzz");
  core::WorkFolder = core::ProgramFolder = folder;
  // Numbered texts, so that the texts a run reads exist.
  std::string texts;
  for (int n = 0; n < 4800; ++n) {
    std::string line = "Text " + std::to_string(n);
    line.resize(40, ' ');
    texts += line + "\r\n";
  }
  fuzz_files::WriteFile(folder + "TRUV.TX0", reinterpret_cast<const uint8_t*>(texts.data()), texts.size());
  core::OpenLanguageTextFile(folder + "TRUV.TX0");
  core::EditionCode = 18;
  nc::ShowNcError = [](uint16_t n) { gErrors.push_back(n); };
  nc::ShowNcWarning = [](uint16_t) {};  // a speed held to a dialect's limit, say: no failure
  nc::AskNcQuestion = [](const std::string&) { return true; };  // every doubt passed on: the program is written
  nc::NcSinkFactory = [] { return std::unique_ptr<nc::TNcSink>(std::make_unique<TMemorySink>()); };
  nc::NcRunDialectOf = nc::DialectOf;
  return folder;
}

void ApplyOptions(uint8_t options) {
  core::ResetParamsToDefaults();
  uint8_t general[152];
  core::ReadParamBlock(0, general, int(sizeof general));
  const float noArcFitting = 0.0f;
  std::memcpy(general + 27, &noArcFitting, sizeof noArcFitting);
  core::WriteParamBlock(0, general, int(sizeof general));
  core::TNcSettings s;
  core::ReadParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  if (options & 1) s.RotaryDiameter = 50.0f;
  if (options & 2) s.ArcCentreForm = 1;
  s.BlockNumberMode = int16_t((options >> 2) & 7);
  if (options & 0x20) s.ControllerOptions[0].HeaderTitleChoice = 2;
  if (options & 0x40) s.EndX = s.EndY = -1.0f;
  if (options & 0x80) s.SafeZ = 0.0f;
  s.NcMindFlag = (options & 1) != 0 && (options & 0x40) != 0 ? 1 : 0;
  core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
}

// A record whose numbers the body reads carries one that no program can.
bool HoldsUnusableNumber(const uint8_t* data, size_t records) {
  for (size_t i = 0; i < records; ++i) {
    core::TPathRecord r;
    std::memcpy(&r, data + i * sizeof r, sizeof r);
    switch (r.kind) {
      case 10: case 11: case 12: case 19: case 27: case 28: case 128: case 131: case 132: case 134:
      case 155: case 156: case 157:
        for (float v : {r.x, r.y, r.z})
          if (!std::isfinite(v)) return true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  const size_t records = size / sizeof(core::TPathRecord);
  const size_t whole = records * sizeof(core::TPathRecord);
  ApplyOptions(size > whole ? data[whole] : 0);
  core::ResetCheckedFilesState();
  fuzz_files::WriteFile(folder + "in.tmp", data, whole);
  gProgram.clear();
  gErrors.clear();
  const uint8_t controller = size > whole + 1 ? uint8_t(data[whole + 1] % core::kControllerCount) : 0;
  const nc::TNcRunStatus status = nc::WriteNcProgram(folder + "in.tmp", folder + "out.nc", "out", true, controller);

  if (status == nc::TNcRunStatus::Failed && gErrors.empty()) std::abort();  // a failure says so
  // Not finite: the run must stop with its message, unless the controller
  // refused the path before reading its moves (no tool change on 31 and 44,
  // no rotary diameter on 74 and 102).
  const bool refusedFirst = gErrors == std::vector<uint16_t>{6005} || gErrors == std::vector<uint16_t>{6006};
  if (HoldsUnusableNumber(data, records) &&
      (status != nc::TNcRunStatus::Failed || (gErrors != std::vector<uint16_t>{4250} && !refusedFirst)))
    std::abort();
  if (status == nc::TNcRunStatus::Complete) {
    // Some dialects end the file with one end-of-file byte after the last line.
    std::string& text = gProgram;
    if (!text.empty() && (text.back() == 4 || text.back() == 26)) text.pop_back();
    size_t start = 0;
    while (start < gProgram.size()) {
      const size_t end = gProgram.find("\r\n", start);
      if (end == std::string::npos || end - start > 255) std::abort();  // every line ends, none too long
      start = end + 2;
    }
  }
  for (int i = 1; i <= core::kChannelCount; ++i)
    if (core::ChannelKinds[i] != 0) std::abort();  // a channel left open
  return 0;
}
