// Raising the number of layers: new layer files, the settings, and no
// change when the number is not above the layers in use.
#include "drawing/layer_count.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/checked_files.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "drawing/layers.hpp"
#include "work_folder.hpp"

namespace {

namespace fs = std::filesystem;

class LayerCount : public test_support::WorkFolderTest {
 protected:
  LayerCount() : WorkFolderTest("layers") {}

  void SetUp() override {
    core::WorkFolder = folder;
    core::ResetCheckedFilesState();
    core::ResetParamStoreState();
    core::ResetParamsToDefaults();
    drawing::ResetLayersState();
  }
  void TearDown() override {
    drawing::ResetLayersState();
    core::ResetParamStoreState();
    core::ResetCheckedFilesState();
    core::WorkFolder.clear();
  }
  static int16_t StoredLayers() {
    core::TWorkAreaParams w{};
    core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
    return w.LayerCount;
  }
};

TEST_F(LayerCount, RaisesOnlyAboveTheLayersInUse) {
  drawing::LayerCount = 15;
  const int16_t before = StoredLayers();
  // Layer 17 already has data: raising keeps it.
  std::ofstream(folder + "Layer17.TMP", std::ios::binary) << std::string(13, 'x');
  drawing::RaiseLayerCount(16);
  EXPECT_EQ(drawing::LayerCount, 15);
  EXPECT_EQ(StoredLayers(), before);
  EXPECT_FALSE(fs::exists(folder + "Layer16.TMP"));

  drawing::RaiseLayerCount(20);
  EXPECT_EQ(drawing::LayerCount, 19);
  EXPECT_EQ(StoredLayers(), 20);
  for (int n = 16; n <= 19; ++n) EXPECT_TRUE(fs::exists(folder + "Layer" + std::to_string(n) + ".TMP")) << n;
  EXPECT_EQ(fs::file_size(folder + "Layer16.TMP"), 0u);
  EXPECT_EQ(fs::file_size(folder + "Layer17.TMP"), 13u);
  EXPECT_FALSE(fs::exists(folder + "Layer15.TMP"));  // below the old count: not touched
}

}  // namespace
