#pragma once
// A work folder with numbered texts and the factory settings, a headless
// screen driven by the test's script, and small relief files written
// byte by byte (independently of the code under test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/param_defaults.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/program_hooks.hpp"
#include "core/record_channels.hpp"
#include "core/relief_header.hpp"
#include "core/work_area.hpp"
#include "relief/display_palette.hpp"
#include "relief/relief_grids.hpp"
#include "test_support.hpp"
#include "work_folder.hpp"
#include "ui/bitmap_store.hpp"
#include "ui/headless_screen.hpp"

namespace relief {

// A grid's cells against plain ones, as the tests write them.
inline bool operator==(const TRawCells& a, const std::vector<int16_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace relief

namespace relief_test {

// Head fields a test sets; the rest stay zero.
struct THead {
  uint16_t rows = 0, columns = 0;
  int16_t rawMin = 0, rawMax = 0;
  float stepX = 1, stepY = 1, zScale = 0.01f, originX = 0, originY = 0, zOffset = 0, zMin = 0, zMax = 0;
  uint8_t fileKind = 2, rowType = 0;
};

template <typename T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

inline std::vector<uint8_t> HeadBytes(const THead& h) {
  std::vector<uint8_t> b(128, 0);
  b[0] = h.fileKind, b[1] = h.rowType;
  Put(b, 2, h.rows), Put(b, 4, h.columns), Put(b, 6, h.rawMin), Put(b, 8, h.rawMax);
  Put(b, 10, h.stepX), Put(b, 14, h.stepY), Put(b, 18, h.zScale), Put(b, 22, h.originX), Put(b, 26, h.originY);
  Put(b, 30, h.zOffset), Put(b, 34, h.zMin), Put(b, 38, h.zMax);
  return b;
}

// An int16 relief: the head, then cell(r, k) for every row top first.
inline std::vector<uint8_t> Int16Relief(const THead& h, const std::function<int16_t(int, int)>& cell) {
  std::vector<uint8_t> b = HeadBytes(h);
  for (int r = 0; r < h.rows; ++r)
    for (int k = 0; k < h.columns; ++k) {
      const int16_t v = cell(r, k);
      b.push_back(uint8_t(v)), b.push_back(uint8_t(uint16_t(v) >> 8));
    }
  return b;
}

inline std::vector<uint8_t> FloatRelief(THead h, const std::function<float(int, int)>& cell) {
  h.rowType = h.fileKind = 10;
  std::vector<uint8_t> b = HeadBytes(h);
  for (int r = 0; r < h.rows; ++r)
    for (int k = 0; k < h.columns; ++k) {
      const float v = cell(r, k);
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      b.insert(b.end(), p, p + 4);
    }
  return b;
}

// Standard output of a command run through the shell.
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class ReliefFixture : public test_support::WorkFolderTest {
 protected:
  ReliefFixture() : WorkFolderTest("relief") {}

  void SetUp() override {
    core::WorkFolder = folder;
    test_support::WriteNumberedTexts(folder + "TRUV.TX0", 6600);
    std::ofstream(folder + core::kJournalName, std::ios::binary | std::ios::trunc);
    Start("wait 100000\n");
  }

  void TearDown() override {
    ui_test::ResetMainScreenModules();
    core::ClearBitmapResources();
    core::ResetParamStoreState();
    core::ResetRecordChannelsState();
    core::ResetWorkAreaState();
    core::WorkFolder.clear();
  }

  // A fresh screen whose script answers the message boxes as the test says.
  void Start(const std::string& script, int width = 640, int height = 480) {
    ui_test::StartHeadlessScreen(script, width, height);
    core::ResetCheckedFilesState();
    core::ResetLanguageTextsState();
    ASSERT_TRUE(core::OpenLanguageTextFile(folder + "TRUV.TX0"));
    core::LoadParamDefaults();
    ui::LoadBitmapStore();
    relief::ResetDisplayPalette();
  }

  std::string Path(const std::string& name) const { return folder + name; }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::vector<uint8_t> Read(const std::string& name) const { return test_support::ReadFileBytes(Path(name)); }

  static size_t Boxes() { return test_support::MessageBoxesShown(); }
};

}  // namespace relief_test
