// Arbitrary bytes as a layer file shown filled and as a tool track: the
// closed contours gathered (through the scratch file when long) and filled
// band by band, the same records filled in one go, and drawn as the track
// of a cutter whose tool records the bytes may change. NaN and infinite
// values, huge coordinates and widths, unknown kinds and a trailing partial
// record must all pass without a fault, a hang or a read beyond the records.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.hpp"
#include "fuzz_work_folder.hpp"
#include "fuzz_screen.hpp"
#include "core/checked_files.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/ram_files.hpp"
#include "core/record_channels.hpp"
#include "drawing/contour_fill.hpp"
#include "drawing/tool_tracks.hpp"
#include "ui/view_transform.hpp"

namespace {

std::string SetUp() { return fuzz_files::PrivateFolder("contour_fill_fuzz"); }

// The first byte picks the view: the whole input or zoomed far in.
void PickView(uint8_t choice) {
  const core::TBox2D wide{{1, -500, -500}, {5, 500, 500}}, near{{1, 10, 10}, {5, 10.5f, 10.5f}};
  ui::FitViewToRect(choice % 2 == 0 ? wide : near);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SetUp();
  fuzz_work::EnterWorkFolder(folder);
  drawing::ResetContourFillState();
  drawing::ResetToolTracksState();
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(4));
  PickView(size > 0 ? data[0] : 0);
  const std::string path = folder + "in.TMP";
  fuzz_files::WriteFile(path, data, size);

  core::TRamFile ram;
  core::InitRamFile(ram);
  uint8_t error = 0;
  drawing::CollectClosedContours(error, path, ram, 4);
  if (error == 0 && ram.recordCount > 0) drawing::FillContoursInBands(error, ram, 5, 1.0f / ui::ViewScaleY);
  core::FreeRamFile(ram);

  std::vector<core::TPathRecord> records(size / sizeof(core::TPathRecord));
  if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(core::TPathRecord));
  drawing::DrawScanLineFill(records, 6, 1.0f / ui::ViewScaleY);

  drawing::TrackPointMode = size > 1 ? data[1] & 1 : 0;
  core::TToolRecord tool{};
  tool.TipWidth = 0.1f, tool.ConeAngle = 30, tool.CuttingRadius = 2;
  const uint8_t flags = size > 2 ? data[2] : 0;
  drawing::DrawToolTrack(records, flags, 13, tool, size > 3 ? int16_t(int8_t(data[3])) : 4);
  return 0;
}
