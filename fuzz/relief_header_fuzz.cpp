// Any bytes as the head of a relief file, through the relief engine's head
// reader with both repair rules and everything that shows a head: the
// extents, the name, the info panel's values and the panel itself. A head
// may hold any counts, steps and ranges (NaN and infinities included); the
// values must stay short texts and the repaired heads within their rules.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_screen.hpp"
#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/main_window.hpp"
#include "core/param_defaults.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "fuzz_files.hpp"
#include "platform/backend.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_info_panel.hpp"

namespace {

// A fresh screen for each input: its script answers the warnings of
// damaged heads.
void StartScreen() {
  fuzz_screen::StartScreen(640, 200, fuzz_screen::Answers(8));
}

void CheckShown(const core::TReliefHeader& h) {
  for (const auto& line : relief::ReliefInfoTexts(h))
    for (const std::string& value : line)
      if (value.size() > 64) std::abort();
  if (core::ReliefHeaderName(h).size() > 255) std::abort();
  core::TBox3D box;
  relief::ReliefHeaderExtents(h, box);
  relief::ScaledReliefHeaderExtents(h, box, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    core::LoadParamDefaults();
    return fuzz_files::PrivateFolder("relief_header_fuzz");
  }();
  core::ProgramFolder = core::WorkFolder = folder;
  core::ResetCheckedFilesState();
  fuzz_files::WriteFile(folder + "MENUREC.TXT", nullptr, 0);
  const std::string name = folder + "HEAD.VRL";
  fuzz_files::WriteFile(name, data, size);
  StartScreen();

  core::TReliefHeader h;
  relief::ReadReliefFileHeader(name, h);
  CheckShown(h);
  // The repaired head keeps its rules: a usable origin and non-zero steps.
  relief::ReadRepairedReliefHeader(name, h);
  if (size >= sizeof h && core::FileErrorState == 0) {
    if (!(std::fabs(h.OriginX) <= 10000.0f && std::fabs(h.OriginY) <= 10000.0f)) std::abort();
    if (h.StepX == 0.0f || h.StepY == 0.0f || h.ZScale == 0.0f) std::abort();
  }
  CheckShown(h);
  relief::ShowReliefInfoFor(name, true);
  relief::CloseReliefInfoPanel();
  return 0;
}
