// Arbitrary bytes as a relief file, through every operation that streams a
// relief into another file: crop, border (both kinds), band, the slice into
// the scan bitmap with its growth and tracing, the streaming filters and the
// median, and the mirror, streamed and in memory. A head may promise any
// size; nothing may read past the file or allocate what it cannot hold.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_screen.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"
#include "relief/outline_tracer.hpp"
#include "relief/relief_crop.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/relief_slice.hpp"
#include "relief/scan_bitmap.hpp"

namespace {

// A fresh screen for each input: its script answers the warnings of
// damaged heads and failed operations.
void StartScreen() {
  fuzz_screen::StartScreen(160, 120, fuzz_screen::Answers(40));
}

void Streamed(const std::string& in, const std::string& out, uint8_t choice) {
  int32_t count = 0;
  relief::CropReliefToBox(in, out, {choice % 4 - 1, choice % 3, 2 + choice % 7, 3 + choice % 5}, 1, choice & 1);
  relief::AddReliefBorderInt16(in, out, 'J', 0.5f + float(choice % 3), 0);
  relief::AddReliefBorderInt16(in, out, 'N', 0.1f, float(choice) - 100);
  relief::LimitReliefBand(in, out, choice - 128, choice * 200, choice & 1);
  relief::RemoveReliefSpikes(in, out, count, 0.05f);
  relief::LimitReliefCurvature(in, out, 0.3f);
  relief::DoubleReliefResolution(in, out);
  relief::DoubleFloatReliefResolution(in, out);
  relief::MedianFilterRelief(in, out, count);
  relief::SmoothReliefFile(in, out, choice & 1 ? 7 : 5);
  relief::RefreshReliefMinMax(out);
  for (uint8_t mode = 1; mode <= 4; ++mode) {
    relief::MirrorReliefFile(in, out, mode);
    relief::MirrorReliefGridFile(in, out, mode);
  }
  relief::RotateReliefFile(in, out, choice & 1);
}

void SlicedAndTraced(const std::string& in, uint8_t choice) {
  if (relief::SliceReliefToBitmap(in, relief::kScanBitmapName, choice & 2, float(choice) / 64) != 1) return;
  if (!relief::ScanBitmapPresent() || !relief::GrowScanBitmap()) return;
  relief::ScanTraceMode = uint8_t(choice % 7), relief::ScanTraceTolerance = uint8_t(choice % 9);
  relief::TraceBitmapOutlines(1, 0, 0, 0.1f, 0.1f, 0, 0, "trace.TMP");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("relief_ops_fuzz");
  }();
  core::WorkFolder = folder;
  // The last byte picks the operations' numbers; the rest is the relief.
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  const std::string in = "in.TMR", out = "out.TMR";
  fuzz_files::WriteFile(folder + in, data, size > 0 ? size - 1 : 0);
  StartScreen();
  relief::ResetScanBitmapState();
  Streamed(in, out, choice);
  SlicedAndTraced(in, choice);
  return 0;
}
