#pragma once
// What the relief benchmarks share: a work folder in shared memory where
// there is one (so the figures time the code rather than the disk), removed
// at exit; a headless 1920 x 1080 screen; a relief file written row by row.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/main_window.hpp"
#include "core/program_folders.hpp"
#include "core/relief_header.hpp"
#include "platform/backend.hpp"
#include "relief/relief_header.hpp"

namespace bench_support {

// A fresh folder named after tag, the same one for the whole process, and
// removed with everything in it when the process ends. It lies in memory
// (/dev/shm) unless HOLVANE_BENCH_DIR names a folder, on a disk, say, where
// the syncs of written files cost what they cost the user.
inline std::string WorkFolder(const char* tag) {
  static std::string folder;
  if (folder.empty()) {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm/" : "/tmp/";
    if (const char* chosen = std::getenv("HOLVANE_BENCH_DIR"); chosen != nullptr && *chosen != '\0')
      base = std::string(chosen) + "/";
    std::string tmpl = base + "holvane_" + tag + "_XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return "/tmp/";
    folder = tmpl + "/";
    std::atexit([] { std::filesystem::remove_all(folder); });
  }
  return folder;
}

// The headless screen over the whole view, working in that folder.
inline void SetUpHeadlessScreen(const char* tag) {
  platform::SetHost(platform::CreateHeadlessBackend(1920, 1080, "wait 2000000000\n"));
  core::ResetMainWindowState();
  core::ResetBaseDrawingState();
  core::AcquireScreenDC();
  core::ReadClientSize(core::ScreenMaxX, core::ScreenMaxY);
  core::ViewWindow = {1, 0, 0, 1919, 1079};
  core::WorkFolder = WorkFolder(tag);
}

// An int16 relief file in the work folder: raw 0..rawMax, height(r, c) per cell.
template <typename Height>
void WriteRelief(const std::string& name, int32_t rows, int32_t columns, int16_t rawMax, float step, float zScale,
                 Height height) {
  core::TReliefHeader h{};
  relief::InitReliefHeader(h, rows, columns, 0, rawMax, step, step, zScale, 0, 0, 0, "bench");
  std::FILE* f = std::fopen((core::WorkFolder + name).c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  std::vector<int16_t> row(static_cast<size_t>(columns));
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) row[size_t(c)] = height(r, c);
    std::fwrite(row.data(), 2, row.size(), f);
  }
  std::fclose(f);
}

}  // namespace bench_support
