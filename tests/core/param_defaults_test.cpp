/*
 * Checks the factory settings that ResetParamsToDefaults writes into the parameter blocks against
 * Golden entries transcribed field by field. In the fully listed blocks, every byte that no entry
 * covers must be zero; the sampled blocks are compared only at their listed offsets. Further tests
 * walk the repeated structures (pen entries, palettes, tool table, controller names and options,
 * tool places, fixtures), the folder and all-zero blocks, the LayerColor hook, and the
 * single-block resets against a fully reset image. GoldenDefaults sets a fixed work folder before
 * its reset so that folder strings can be compared with literal text.
 */
#include "core/param_defaults.hpp"

#include <gtest/gtest.h>

#include <map>

#include "param_test_support.hpp"

using namespace core;
using namespace param_test;

namespace {

using ParamDefaults = SettingsTest;

// One field of a factory block, its value transcribed from the block tables.
struct Golden {
  // Block number as passed to Block.
  int block;
  // Byte offset of the field within the block.
  size_t at;
  char type;  // 'b' u8, 'c' char, 'h' i16, 'i' i32, 'f' f32, 's' string (length byte + text)
  // Expected number for the numeric types; unused for 'c' and 's'.
  double value;
  // Expected text: only its first character is used for 'c', the whole string for 's'.
  const char* text = nullptr;
};

// Returns how many bytes a field covers, for the coverage mask. A string's width comes from the
// length byte stored in the block, so PLT at block 2 +23 covers 4 bytes (23 to 26), and an empty
// string covers only its length byte.
size_t Width(const Golden& g, const std::vector<uint8_t>& block) {
  switch (g.type) {
    case 'b': case 'c': return 1;
    case 'h': return 2;
    case 's': return 1 + size_t(block[g.at]);
    default: return 4;
  }
}

// Compares one field by its type, reading multi-byte values with Field at a possibly unaligned
// offset; each failure names its place, such as block 3 +108.
void ExpectGolden(const Golden& g, const std::vector<uint8_t>& b) {
  const std::string where = "block " + std::to_string(g.block) + " +" + std::to_string(g.at);
  switch (g.type) {
    case 'b': EXPECT_EQ(b[g.at], uint8_t(g.value)) << where; break;
    case 'c': EXPECT_EQ(char(b[g.at]), g.text[0]) << where; break;
    case 'h': EXPECT_EQ(Field<int16_t>(b, g.at), int16_t(g.value)) << where; break;
    case 'i': EXPECT_EQ(Field<int32_t>(b, g.at), int32_t(g.value)) << where; break;
    // Floats are compared within a few units in the last place, because values such as 0.1 are
    // transcribed as doubles and narrowed here.
    case 'f': EXPECT_FLOAT_EQ(Field<float>(b, g.at), float(g.value)) << where; break;
    case 's': EXPECT_EQ(StringField(b, g.at), g.text) << where; break;
  }
}

// Built once from kFixedWorkFolder. Expected texts that contain the folder are written out in
// full, so they hold only when WorkFolder is this folder at reset time.
const std::string& Folder() {
  static const std::string f = kFixedWorkFolder;
  return f;
}

// Blocks listed field by field; every byte not listed is 0.
const std::vector<Golden>& FullyListedBlocks() {
  // Grouped by block and ordered by offset. Every byte a listed field covers is exempt from the
  // zero check of the first test, so a wrong width or offset here shows up as a stray zero or
  // nonzero byte.
  static const std::vector<Golden> table = {
      // Block 0: general settings.
      {0, 0, 'i', 0}, {0, 4, 'f', 1.0}, {0, 8, 'h', 3}, {0, 10, 'f', 0.5}, {0, 14, 'f', 1.0}, {0, 18, 'b', 2},
      {0, 19, 'f', 0.1}, {0, 23, 'f', 0.1}, {0, 27, 'f', 0.01}, {0, 31, 'b', 5}, {0, 32, 'b', 0},
      {0, 48, 'i', 0}, {0, 52, 'i', 0}, {0, 56, 'b', 2}, {0, 57, 'i', 0}, {0, 61, 'f', 1.0}, {0, 65, 'h', 2},
      {0, 67, 'f', 30.0}, {0, 71, 'f', 90.0}, {0, 75, 'f', 2.0}, {0, 79, 'h', 3}, {0, 81, 'f', 1.0},
      {0, 85, 'f', 0.1}, {0, 89, 'f', 0.001}, {0, 93, 'c', 0, "N"}, {0, 94, 'c', 0, "J"}, {0, 95, 'i', 16000},
      {0, 99, 'b', 8}, {0, 100, 'b', 12}, {0, 101, 'b', 0}, {0, 102, 'b', 2}, {0, 103, 'b', 1},
      {0, 104, 'c', 0, "J"}, {0, 105, 'f', 0.01}, {0, 109, 'h', 800}, {0, 111, 'f', 0.5}, {0, 115, 'b', 1},
      {0, 116, 'i', 0}, {0, 120, 'i', 0}, {0, 124, 'f', 1.0}, {0, 128, 'f', 0.2}, {0, 132, 'b', 0},
      {0, 133, 'h', 1}, {0, 135, 'h', 1}, {0, 137, 'b', 2}, {0, 138, 'f', 10.0}, {0, 142, 'f', 10.0},
      {0, 146, 'b', 2}, {0, 147, 'b', 2}, {0, 150, 'h', 0},
      // Block 2: port, plotter, printer (the pen entries follow separately).
      {2, 0, 'b', 2}, {2, 1, 'i', 9600}, {2, 5, 'c', 0, "N"}, {2, 6, 'b', 2}, {2, 7, 'b', 8}, {2, 8, 'b', 2},
      {2, 9, 'b', 0}, {2, 10, 'f', 0.025}, {2, 14, 'f', 38.1}, {2, 18, 'h', 0}, {2, 20, 'h', 0},
      {2, 22, 'b', 32}, {2, 23, 's', 0, "PLT"}, {2, 27, 'i', 0}, {2, 31, 'i', 0}, {2, 35, 'i', 0},
      {2, 39, 'c', 0, "J"}, {2, 40, 'c', 0, "J"}, {2, 41, 'c', 0, "J"}, {2, 42, 'c', 0, "N"}, {2, 43, 'h', 0},
      {2, 45, 'h', 11}, {2, 47, 'h', 11}, {2, 49, 'b', 1}, {2, 50, 'c', 0, "J"}, {2, 51, 'c', 0, "N"},
      {2, 52, 'h', -999}, {2, 54, 's', 0, "Roland EGX-350"}, {2, 182, 'h', 1}, {2, 184, 'i', 0},
      {2, 188, 'i', 0}, {2, 192, 'h', 1},
      // Block 3: work area and screen.
      {3, 0, 'f', 0.0}, {3, 4, 'f', 0.0}, {3, 8, 'b', 26}, {3, 9, 'b', 10}, {3, 10, 'b', 0}, {3, 11, 'h', 5},
      {3, 13, 'b', 2}, {3, 15, 'f', 0.0}, {3, 19, 'f', 0.0}, {3, 24, 'f', 100.0}, {3, 28, 'f', 100.0},
      {3, 32, 'b', 7}, {3, 33, 'f', 10.0}, {3, 37, 'f', 11.0}, {3, 42, 'f', 10.0}, {3, 46, 'f', 9.0},
      {3, 50, 'h', 1006}, {3, 52, 'b', 2}, {3, 53, 'f', 0.0}, {3, 57, 'b', 0}, {3, 58, 'h', -1},
      {3, 60, 'h', 32}, {3, 62, 'b', 1}, {3, 63, 'b', 1}, {3, 64, 'c', 0, "J"}, {3, 65, 'c', 0, "N"},
      {3, 66, 'c', 0, "N"}, {3, 67, 'c', 0, "N"}, {3, 68, 'i', 0}, {3, 72, 'c', 0, "J"}, {3, 73, 'h', 1},
      {3, 75, 'h', 1024}, {3, 77, 'h', 768}, {3, 79, 'h', 50}, {3, 81, 'b', 0}, {3, 82, 'b', 1},
      {3, 83, 'b', 1}, {3, 84, 'b', 1}, {3, 85, 'b', 1}, {3, 86, 'b', 0}, {3, 87, 'b', 1}, {3, 88, 'h', 15},
      {3, 90, 'b', 1}, {3, 91, 'c', 0, "L"}, {3, 92, 'f', 10.0}, {3, 96, 'f', 10.0}, {3, 100, 'h', 10},
      {3, 102, 'b', 1}, {3, 103, 'h', 1}, {3, 105, 'b', 2}, {3, 106, 'h', 1}, {3, 108, 'h', 0},
      {3, 110, 'h', 0}, {3, 112, 'h', 0}, {3, 114, 'h', 0}, {3, 116, 'h', 2}, {3, 118, 'h', 0},
      // Block 7: correction parameters.
      {7, 0, 'f', 25.0}, {7, 4, 'f', 25.0}, {7, 8, 'f', 30.0}, {7, 12, 'f', 10.0}, {7, 16, 'f', 1.0},
      {7, 20, 'b', 0}, {7, 21, 'b', 1}, {7, 22, 'b', 1}, {7, 23, 'b', 2}, {7, 24, 'b', 2}, {7, 25, 'b', 1},
      {7, 26, 'b', 1}, {7, 27, 'b', 0}, {7, 28, 'b', 0}, {7, 29, 'b', 1}, {7, 30, 'f', 0.2}, {7, 34, 'i', 0},
      {7, 38, 'i', 3}, {7, 42, 'f', 1.0}, {7, 46, 'b', 1}, {7, 47, 'b', 20}, {7, 48, 'b', 1}, {7, 49, 'b', 30},
      {7, 50, 'b', 1}, {7, 51, 'b', 50}, {7, 52, 'b', 0}, {7, 53, 'b', 0}, {7, 54, 'b', 1}, {7, 55, 'b', 1},
      {7, 56, 'b', 1}, {7, 57, 'b', 1}, {7, 58, 'b', 1}, {7, 59, 'b', 1}, {7, 60, 'b', 1}, {7, 61, 'b', 1},
      {7, 62, 'b', 1}, {7, 63, 'b', 1}, {7, 64, 'b', 1}, {7, 65, 'b', 1}, {7, 66, 'b', 1}, {7, 67, 'b', 1},
      {7, 68, 'b', 1}, {7, 69, 'b', 1}, {7, 70, 'f', 0.5}, {7, 74, 'b', 1}, {7, 75, 'h', 0}, {7, 77, 'f', 10.0},
      {7, 81, 'f', 10.0}, {7, 85, 'f', 2.5}, {7, 89, 'h', 4}, {7, 91, 'f', 1.0}, {7, 95, 'i', 0},
      {7, 99, 'f', 90.0}, {7, 103, 'c', 0, "Z"}, {7, 104, 'b', 2}, {7, 105, 'b', 1}, {7, 106, 'c', 0, "V"},
      // Block 8: scanned picture.
      {8, 0, 'i', 1}, {8, 4, 'i', 1}, {8, 8, 'i', 300}, {8, 12, 'b', 1}, {8, 13, 'b', 0}, {8, 14, 'c', 0, "N"},
      {8, 15, 'i', 100}, {8, 19, 'i', 6}, {8, 23, 'i', 6}, {8, 27, 'i', 6},
      // Block 16: probing.
      {16, 12, 'f', 10.0}, {16, 16, 'f', 10.0}, {16, 24, 'f', 1.0}, {16, 28, 'f', 1.0}, {16, 32, 'f', 3.0},
      {16, 36, 'f', 10.0},
      // Block 21: export aids.
      {21, 0, 's', 0, "TXT"}, {21, 4, 'h', -1}, {21, 6, 'c', 0, "J"}, {21, 7, 'c', 0, "L"}, {21, 8, 'f', 300.0},
      {21, 12, 'f', 300.0}, {21, 16, 'f', 10.0}, {21, 20, 'f', 10.0}, {21, 24, 'b', 1}, {21, 25, 'b', 0},
      {21, 281, 'b', 4}, {21, 282, 'b', 1}, {21, 283, 'b', 0}, {21, 284, 'b', 1}, {21, 285, 'h', 3006},
      {21, 287, 'h', 3008}, {21, 289, 'h', 3026}, {21, 291, 'h', 3107}, {21, 293, 'h', 3106},
      {21, 295, 'h', 3193}, {21, 297, 'h', 3006}, {21, 299, 's', 0, "/tmp/holvane-settings-test/PROJECT/"},
      {21, 555, 'b', 1}, {21, 556, 'b', 1}, {21, 557, 'b', 1}, {21, 558, 'b', 1}, {21, 559, 'b', 1},
      // Block 23: point filter.
      {23, 0, 'f', 50000.0}, {23, 4, 'f', 0.001}, {23, 8, 'f', 4.0}, {23, 12, 'f', 0.05}, {23, 16, 'b', 1},
      {23, 17, 'f', 50.0}, {23, 21, 'f', 0.1}, {23, 25, 'b', 1}, {23, 26, 'c', 0, "J"}, {23, 27, 'c', 0, "J"},
      // Block 27: photo engraving.
      {27, 0, 'f', 0.05}, {27, 4, 'f', 45.0}, {27, 8, 'f', 32.0}, {27, 12, 'h', 1}, {27, 14, 'i', 0},
      {27, 18, 'f', 0.5}, {27, 22, 'f', 0.1}, {27, 26, 'h', 0}, {27, 28, 's', 0, ""}, {27, 284, 'f', 100.0},
      {27, 288, 'f', 100.0}, {27, 292, 'c', 0, "N"}, {27, 293, 'c', 0, "N"}, {27, 294, 'h', 1},
      {27, 296, 'h', 1006}, {27, 298, 'i', 0}, {27, 302, 'f', 0.3}, {27, 306, 'i', 0}, {27, 310, 'i', 0},
      {27, 314, 'b', 0}, {27, 315, 'h', 0}, {27, 317, 'f', 150.0}, {27, 321, 'f', 45.0}, {27, 325, 'h', 0},
      {27, 327, 'f', 1.0}, {27, 331, 'f', 0.01}, {27, 335, 'f', 1.0}, {27, 339, 'h', 0},
      // Block 38: text parameters.
      {38, 0, 'i', 0}, {38, 4, 'i', 0}, {38, 8, 's', 0, "G1500010.VZE"}, {38, 21, 'c', 0, "K"},
      {38, 22, 'f', 10.0}, {38, 26, 'c', 0, "V"}, {38, 27, 'f', 1.0}, {38, 31, 'f', 1.0}, {38, 35, 'i', 0},
      {38, 39, 'f', 2.5}, {38, 43, 'c', 0, "Z"}, {38, 44, 'i', 0}, {38, 48, 'i', 0}, {38, 52, 'c', 0, "P"},
      {38, 53, 'f', 15.0}, {38, 57, 's', 0, ""}, {38, 158, 'h', 0},
      // Block 42: arc fitting.
      {42, 0, 'f', 10.0}, {42, 4, 'f', 0.5}, {42, 8, 'f', 1.0}, {42, 12, 'f', 2.0}, {42, 16, 'f', 5.0},
      {42, 20, 'f', 10.0}, {42, 24, 'f', 20.0}, {42, 28, 'f', 50.0}, {42, 32, 'f', 100.0}, {42, 36, 'f', 200.0},
      {42, 40, 'f', 500.0}, {42, 44, 'f', 1000.0}, {42, 48, 'f', 2000.0}, {42, 52, 'f', 5000.0},
      {42, 56, 'f', 10000.0}, {42, 60, 'f', 5.0}, {42, 64, 'f', 10.0}, {42, 68, 'f', 20.0}, {42, 72, 'f', 30.0},
      {42, 76, 'f', 40.0}, {42, 80, 'f', 50.0}, {42, 84, 'f', 60.0}, {42, 88, 'f', 70.0}, {42, 92, 'f', 80.0},
      {42, 96, 'f', 90.0}, {42, 100, 'f', 95.0}, {42, 104, 'f', 100.0}, {42, 108, 'f', 100.0},
      {42, 112, 'f', 100.0}, {42, 116, 'b', 0},
      // Block 48: relief correction filter.
      {48, 0, 'f', 2.0}, {48, 4, 'f', 1.0}, {48, 8, 'h', 1}, {48, 10, 'h', 2}, {48, 12, 'h', 1}, {48, 14, 'h', 1},
      {48, 16, 'f', 0.1}, {48, 20, 'b', 0},
      // Block 58: relief display.
      {58, 0, 'f', 20.0}, {58, 4, 'b', 1}, {58, 5, 'b', 1}, {58, 6, 'b', 3}, {58, 7, 'b', 3}, {58, 8, 'f', 1.0},
      {58, 12, 'h', 800}, {58, 14, 'h', 1}, {58, 81, 'h', -1}, {58, 97, 'h', 1},
      // Block 69: output route.
      {69, 0, 'b', 1},
      // Block 70: contour hatching of height levels with its tool from 20.
      {70, 0, 'h', 16}, {70, 2, 'i', 0}, {70, 6, 'f', 20.0}, {70, 10, 'h', 45}, {70, 12, 'f', 10.0},
      {70, 16, 'h', 2}, {70, 18, 'c', 0, "N"}, {70, 19, 'c', 0, "N"}, {70, 20, 'b', 53}, {70, 21, 'b', 0},
      {70, 62, 'f', 0.1}, {70, 66, 'f', 0.5}, {70, 70, 'f', 0.05}, {70, 74, 'f', 20.0}, {70, 78, 'i', 0},
      {70, 82, 'f', 2.0}, {70, 86, 'f', 1.0}, {70, 90, 'f', 0.5}, {70, 94, 'f', 30000.0}, {70, 98, 'i', 0},
      {70, 102, 'h', 1}, {70, 104, 'h', 8},
      // Block 71: 3D conversion of the LG1 export.
      {71, 0, 'b', 0}, {71, 1, 'f', 1.0}, {71, 5, 'b', 1},
      // Block 75: plot files.
      {75, 512, 's', 0, "/tmp/holvane-settings-test/PROJECT/PLOT.PLT"}, {75, 1280, 'f', 90.4},
      {75, 1284, 'f', 72.4}, {75, 1288, 'f', 20.0}, {75, 1292, 'f', 0.8}, {75, 1296, 'h', 2},
      {75, 1298, 'f', 1.25}, {75, 1302, 'f', 1.25}, {75, 1306, 'f', 1.25}, {75, 1310, 'h', -1},
      {75, 1312, 'f', 16.0}, {75, 1316, 'f', 20.0}, {75, 1328, 'f', 22.6}, {75, 1332, 'f', 39.0},
      {75, 1336, 'f', 53.5}, {75, 1340, 'f', 72.5}, {75, 1344, 'f', 83.0}, {75, 1348, 'f', 90.4},
      {75, 1352, 'f', 22.6}, {75, 1356, 'f', 25.0}, {75, 1360, 'f', 28.5}, {75, 1364, 'f', 38.5},
      {75, 1368, 'f', 54.0}, {75, 1372, 'f', 72.4}, {75, 1376, 'h', 1}, {75, 1378, 'h', 1}, {75, 1380, 'h', 1},
      {75, 1382, 'h', 1}, {75, 1384, 'h', 1}, {75, 1386, 'h', 1}, {75, 1388, 'f', 0.05}, {75, 1392, 'f', 0.015},
  };
  return table;
}

// Blocks with loops or long tables: some fields of each.
const std::vector<Golden>& SampledBlocks() {
  // Only the listed offsets are compared; the other bytes of these blocks are not checked.
  static const std::vector<Golden> table = {
      // Block 5: the view settings; the centre of the default work area and a sixth of its height.
      {5, 0, 'f', 0.5}, {5, 8, 'f', 2.0}, {5, 25, 'c', 0, "W"}, {5, 38, 'i', 17096}, {5, 42, 'h', 17096},
      {5, 44, 'c', 0, "H"}, {5, 53, 'f', 5.0}, {5, 57, 'c', 0, "N"}, {5, 58, 'f', 50.0}, {5, 62, 'f', 50.0},
      {5, 70, 'f', 50.0}, {5, 82, 'f', 1.0}, {5, 87, 'f', 30.0}, {5, 99, 'f', -30.0}, {5, 103, 'f', 9999.0},
      {5, 115, 'h', 1}, {5, 119, 'b', 2}, {5, 121, 'f', 10000.0}, {5, 129, 'h', 6}, {5, 144, 'f', 0.0},
      {5, 148, 'f', 100.0}, {5, 153, 'f', 100.0}, {5, 157, 'f', 100.0}, {5, 2592, 'f', 0.0},
      {5, 2596, 'f', 100.0}, {5, 2627, 'f', 50.0}, {5, 2631, 'f', 25.0}, {5, 2635, 'f', 50.0},
      {5, 2639, 'b', 1}, {5, 2640, 'b', 1}, {5, 2693, 'f', 16.666667}, {5, 2718, 'b', 1}, {5, 2719, 'b', 0},
      {5, 2720, 'b', 1}, {5, 2722, 'f', 1.0}, {5, 2726, 'f', 5.0}, {5, 2730, 'f', 30.0}, {5, 2734, 'f', 2.309401},
      {5, 2750, 'f', 8.0}, {5, 2762, 'f', 90.0}, {5, 2778, 'f', 1.570796}, {5, 2782, 'f', -1.570796},
      // Block 14: the NC settings (folders of the fixed work folder; programs empty).
      {14, 8, 'f', 0.0}, {14, 20, 'f', 10.0}, {14, 24, 'f', 10.0}, {14, 28, 'f', 1.0}, {14, 36, 'b', 1},
      {14, 37, 'h', 0}, {14, 39, 'h', 10}, {14, 41, 'h', 4}, {14, 43, 'i', 999999}, {14, 47, 'b', 0},
      {14, 48, 's', 0, ""}, {14, 304, 's', 0, "/opt/holvane/Default.TAP"}, {14, 560, 's', 0, ""},
      {14, 816, 's', 0, ""}, {14, 1072, 's', 0, ""}, {14, 1328, 's', 0, ""}, {14, 1584, 's', 0, ""},
      {14, 1840, 'h', 16}, {14, 1842, 'h', 0}, {14, 1844, 'h', 1}, {14, 1846, 'b', 1}, {14, 1847, 'b', 2},
      {14, 1848, 'h', 0}, {14, 1850, 'h', 1}, {14, 1852, 'b', 1}, {14, 1853, 'b', 1},
      {14, 1854, 's', 0, "/tmp/holvane-settings-test/"}, {14, 2110, 's', 0, "TXT"},
      {14, 2114, 's', 0, "G21 G90 G40 G17"}, {14, 2131, 's', 0, "%"}, {14, 7459, 'f', 0.0},
      // Block 22: the machine.
      {22, 0, 'b', 2}, {22, 1, 'c', 0, "J"}, {22, 3, 'h', 500}, {22, 5, 'f', 1.0}, {22, 11, 's', 0, "AUSGABE.TXT"},
      {22, 267, 'h', 1}, {22, 271, 'f', 10.0}, {22, 275, 'f', 6.0}, {22, 279, 'h', 6}, {22, 281, 'h', 6400},
      {22, 283, 'f', 60000.0}, {22, 287, 'f', 5000.0}, {22, 293, 'c', 0, "J"}, {22, 294, 'f', 1.0},
      {22, 299, 'f', 0.005}, {22, 303, 'f', 480.0}, {22, 307, 'f', 300.0}, {22, 311, 'f', 60.0},
      {22, 315, 'f', 360.0}, {22, 319, 'f', 0.01}, {22, 327, 'f', 0.01}, {22, 331, 'f', 0.01},
      {22, 335, 'c', 0, "J"}, {22, 344, 'c', 0, "J"}, {22, 361, 'f', 1.0}, {22, 365, 'c', 0, "X"},
      {22, 366, 'c', 0, "Y"}, {22, 367, 'c', 0, "Z"}, {22, 368, 'c', 0, "A"}, {22, 369, 'b', 1},
      {22, 370, 'i', 9600}, {22, 374, 'c', 0, "E"}, {22, 375, 'b', 1}, {22, 376, 'b', 7}, {22, 377, 'b', 1},
      {22, 378, 'b', 0}, {22, 379, 's', 0, "111111111111111"}, {22, 395, 'b', 3}, {22, 396, 'c', 0, "J"},
      {22, 397, 'f', 50.0}, {22, 401, 'f', 0.1}, {22, 405, 'f', 1.0}, {22, 422, 'f', 2.0}, {22, 426, 'c', 0, "N"},
      {22, 427, 'h', 1}, {22, 429, 'h', 1}, {22, 431, 'h', 1}, {22, 433, 'h', 1}, {22, 435, 'f', 0.0},
      {22, 2815, 'c', 0, "K"}, {22, 2816, 'c', 0, "R"}, {22, 2833, 'f', 1.0}, {22, 2849, 'f', 90.0},
      {22, 2853, 'b', 1}, {22, 3894, 'c', 0, "N"}, {22, 3903, 'h', 1}, {22, 3905, 'h', 1},
      {22, 3913, 'c', 0, "J"}, {22, 3915, 'c', 0, "J"}, {22, 3916, 'f', 20.0}, {22, 3920, 'f', 40.0},
      {22, 3924, 'b', 1}, {22, 3927, 'c', 0, "J"}, {22, 3928, 'f', 1.0}, {22, 3933, 'c', 0, "J"},
      {22, 3936, 'f', 0.5}, {22, 3942, 'f', 1000.0}, {22, 3946, 'f', 0.0}, {22, 4006, 'f', 0.0},
      {22, 4010, 'f', 30.0}, {22, 4026, 'f', 150.0}, {22, 4042, 'f', -90.0}, {22, 4058, 'f', 100.0},
      {22, 4070, 'f', 0.0}, {22, 4074, 'c', 0, "J"},
  };
  return table;
}

// Gives every golden test a freshly reset image built with the fixed work folder.
class GoldenDefaults : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    WorkFolder = Folder();  // the folder strings are compared with a fixed text
    // The reset runs after the folder is set, since several defaults copy folder strings from
    // WorkFolder.
    ResetParamsToDefaults();
  }
};

// First checks each listed field and block 2's pen entries and marks their bytes, then requires
// zero at every unmarked byte of those blocks.
TEST_F(GoldenDefaults, ListedBlocksHoldTheirFieldsAndZerosElsewhere) {
  // One mask per block, true where a listed field lies.
  std::map<int, std::vector<bool>> covered;
  for (const Golden& g : FullyListedBlocks()) {
    const auto b = Block(g.block);
    ExpectGolden(g, b);
    // try_emplace builds a mask of the block's size, all false, only on a block's first entry;
    // later entries of that block reuse it.
    auto& mask = covered.try_emplace(g.block, b.size(), false).first->second;
    // Marks the field's bytes; {0, 4, 'f'}, for example, marks bytes 4 to 7.
    for (size_t i = 0; i < Width(g, b); ++i) mask[g.at + i] = true;
  }
  // Block 2 ends in 16 equal pen entries of 39 bytes.
  const auto ports = Block(2);
  for (size_t e = 0; e < 16; ++e) {
    // Entry 0 starts at 194 and entry 15 at 779, so the run ends at 818. The 15 fields below tile
    // all 39 bytes of an entry.
    const size_t at = 194 + e * 39;
    const Golden pen[] = {{2, at, 'f', 1.0},       {2, at + 4, 'f', 1.0},  {2, at + 8, 'h', 1},
                          {2, at + 10, 'h', 1},     {2, at + 12, 'f', 15.0}, {2, at + 16, 'b', 1},
                          {2, at + 17, 'f', 0.0},   {2, at + 21, 'h', 3000}, {2, at + 23, 'f', 50.0},
                          {2, at + 27, 'h', 100},   {2, at + 29, 'h', 5000}, {2, at + 31, 'f', 0.5},
                          {2, at + 35, 'b', 1},     {2, at + 36, 'h', 1},    {2, at + 38, 'b', 0}};
    for (const Golden& g : pen) {
      ExpectGolden(g, ports);
      // covered[2] already holds block 2's mask from the table, so operator[] finds it rather than
      // making a new one.
      for (size_t i = 0; i < Width(g, ports); ++i) covered[2][g.at + i] = true;
    }
  }
  // Only blocks that appear in the table are checked for zeros; each stray byte is reported with
  // its block and offset.
  for (const auto& [block, mask] : covered) {
    const auto b = Block(block);
    for (size_t i = 0; i < b.size(); ++i) {
      if (!mask[i]) {
        EXPECT_EQ(b[i], 0) << "block " << block << " +" << i;
      }
    }
  }
}

TEST_F(GoldenDefaults, SampledBlocksHoldTheirFields) {
  for (const Golden& g : SampledBlocks()) ExpectGolden(g, Block(g.block));
}

TEST_F(GoldenDefaults, FolderAndEmptyStringBlocks) {
  // These blocks start with the folder as a string field.
  for (int block : {9, 10, 11, 12, 13, 20, 26}) EXPECT_EQ(StringField(Block(block), 0), Folder()) << block;
  // Comparing whole vectors also requires these blocks to be exactly 256 bytes long.
  for (int block : {39, 49, 50, 51, 61, 67}) EXPECT_EQ(Block(block), std::vector<uint8_t>(256, 0)) << block;
  // Here the expected size comes from ParamBlockSize, so only the content can differ.
  for (int block : {37, 56, 64}) EXPECT_EQ(Block(block), std::vector<uint8_t>(size_t(ParamBlockSize(block)), 0));
  // The head and the reserved blocks without a layout are zeros.
  for (int block : {-1, 4, 6, 17, 18, 19, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36, 40, 41, 43, 45, 46, 47, 52,
                    53, 54, 55, 57, 59, 60, 62, 63, 65, 66, 68, 72, 73, 76, 77, 78, 79})
    EXPECT_EQ(Block(block), std::vector<uint8_t>(size_t(ParamBlockSize(block)), 0)) << block;
}

// Blocks 1 and 44 share one empty layout.
TEST_F(GoldenDefaults, GuideLineBlocksAreEmpty) {
  for (int block : {1, 44}) {
    const auto b = Block(block);
    // Floats 0 to 109 hold -10000, which a float holds exactly, so plain equality is used; the 110
    // floats end at byte 440.
    for (size_t i = 0; i < 110; ++i) EXPECT_EQ(Field<float>(b, i * 4), -10000.0f) << block << " " << i;
    EXPECT_EQ(b[440], 0);
    EXPECT_EQ(b[441], 0);
    EXPECT_EQ(b[442], 0);
  }
}

TEST_F(GoldenDefaults, UserPalettes) {
  // Eight palette entries of 25 bytes each: six floats in bytes 0 to 23 and a zero byte at 24.
  // Entry 1, for example, has its floats at 25 to 48 and its zero at 49.
  const float values[8][6] = {{0, 0, 0, 0, 100, 0},       {127, 40, -127, 0, 40, 0}, {0, 0, 127, 0, 0, 0},
                              {0, 127, 0, 0, 0, 0},       {127, -127, -127, 0, 0, 0}, {127, 127, -127, 0, 0, 0},
                              {-127, 127, 127, 0, 0, 0}, {127, -127, 127, 0, 0, 0}};
  const auto b = Block(74);
  for (size_t e = 0; e < 8; ++e) {
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(Field<float>(b, e * 25 + k * 4), values[e][k]) << e << " " << k;
    EXPECT_EQ(b[e * 25 + 24], 0);
  }
}

TEST_F(GoldenDefaults, ToolTableEntries) {
  const auto b = Block(15);
  // 200 entries of 140 bytes; entry n begins at n * 140.
  for (size_t n = 0; n < 200; ++n) {
    const size_t at = n * 140;
    EXPECT_EQ(b[at], 53) << n;
    EXPECT_EQ(b[at + 1], 0) << n;                          // empty name
    EXPECT_EQ(Field<float>(b, at + 42), 0.0f) << n;        // depth
    EXPECT_EQ(Field<float>(b, at + 46), 0.5f) << n;        // retract height
    EXPECT_EQ(Field<float>(b, at + 62), 2.0f) << n;        // SnR
    EXPECT_EQ(Field<float>(b, at + 66), 2.0f) << n;        // XY feed
    EXPECT_EQ(Field<float>(b, at + 70), 1.0f) << n;        // Z feed
    EXPECT_EQ(Field<int16_t>(b, at + 82), 0) << n;         // tool number
  }
  // Colours of the layers: 8 for layer 0 (light work area), then the cycle of 27.
  const std::pair<size_t, int16_t> colours[] = {{0, 8},   {1, 6},   {2, 2},   {10, 13}, {11, 16},
                                                {26, 31}, {27, 8},  {28, 6},  {50, 8},  {199, 27}};
  // The colour is the word at +84 of each entry; for entry 199 that word is at byte 27944.
  for (auto [n, colour] : colours) EXPECT_EQ(Field<int16_t>(b, n * 140 + 84), colour) << n;
}

TEST_F(GoldenDefaults, ToolColoursComeFromTheView) {
  // The hook maps layer n to n % 50 + 100, so layers 0, 7 and 199 get 100, 107 and 149.
  ParamHooks.LayerColor = [](int16_t layer) { return uint8_t(layer % 50 + 100); };
  // The reset must run after the hook is set, since the colours are taken from the hook during the
  // reset.
  ResetParamsToDefaults();
  const auto b = Block(15);
  for (size_t n : {0, 7, 199}) EXPECT_EQ(Field<int16_t>(b, n * 140 + 84), int16_t(n % 50 + 100)) << n;
  // The word at +104 of block 70, 8 by default, also follows the hook: 100 is the hook's value for
  // layer 0.
  EXPECT_EQ(Field<int16_t>(Block(70), 104), 100);  // the tool of the contour hatching too
}

TEST_F(GoldenDefaults, ControllerNamesAndOptions) {
  const auto b = Block(14);
  // Each name slot is 22 bytes, a length byte and 21 characters, starting at byte 2148.
  auto name = [&](size_t n) { return StringField(b, 2148 + n * 22); };
  for (size_t n = 0; n < 112; ++n) EXPECT_EQ(name(n).size(), 21u) << n;  // padded with blanks
  EXPECT_EQ(name(0), "DIN / ISO            ");
  EXPECT_EQ(name(2), "K\xD6RNER               ");
  EXPECT_EQ(name(58), "WinPC-NC / PC-NC     ");
  EXPECT_EQ(name(86), "Mach3                ");
  EXPECT_EQ(name(111), "Mach3 Spec.Snnnn=Z   ");
  // Slot 112 begins at 2148 + 112 * 22 = 4612; its length byte is 0.
  EXPECT_EQ(b[2148 + 112 * 22], 0);  // slot 112 empty
  struct First {
    size_t controller;
    uint8_t b0, b1, b2, b3;
  };
  const First firsts[] = {{0, 3, 1, 2, 0},  {1, 1, 1, 2, 0},  {5, 2, 1, 2, 0},   {8, 3, 3, 2, 0},
                          {39, 1, 4, 3, 1}, {60, 3, 1, 4, 0}, {106, 3, 1, 2, 0}, {108, 1, 4, 3, 1},
                          {109, 1, 4, 3, 0}, {110, 1, 1, 2, 0}, {112, 3, 1, 2, 0}, {58, 1, 1, 2, 0}};
  for (const First& f : firsts) {
    // The option entries of 25 bytes start at 4634, right after slot 112 (4612 + 22), and
    // controller 112 has an option entry as well.
    const size_t at = 4634 + f.controller * 25;
    EXPECT_EQ(b[at], f.b0) << f.controller;
    EXPECT_EQ(b[at + 1], f.b1) << f.controller;
    EXPECT_EQ(b[at + 2], f.b2) << f.controller;
    EXPECT_EQ(b[at + 3], f.b3) << f.controller;
    // Bytes 4 to 24 are the same for every listed controller; only the first four bytes differ.
    EXPECT_EQ(b[at + 4], 1);
    EXPECT_EQ(Field<float>(b, at + 5), 1.0f);
    EXPECT_EQ(Field<float>(b, at + 9), 1.0f);
    EXPECT_EQ(Field<float>(b, at + 13), 1.0f);
    EXPECT_EQ(Field<float>(b, at + 17), 0.0f);
    EXPECT_EQ(b[at + 21], 0);
    EXPECT_EQ(b[at + 22], 0);
    EXPECT_EQ(b[at + 23], 1);
    EXPECT_EQ(b[at + 24], 2);
  }
}

TEST_F(GoldenDefaults, ToolPlacesAndFixtures) {
  const auto b = Block(22);
  for (size_t k = 0; k < 99; ++k) {
    // The 99 tool places of 24 bytes starting at 439 end at 2815, where block 22's sampled K field
    // lies. Each place holds five zero floats and a 1.0 at +20.
    const size_t at = 439 + k * 24;
    for (size_t v = 0; v < 5; ++v) EXPECT_EQ(Field<float>(b, at + v * 4), 0.0f) << k;
    EXPECT_EQ(Field<float>(b, at + 20), 1.0f) << k;
  }
  for (size_t f = 0; f < 20; ++f) {
    // The 20 fixtures of 52 bytes starting at 2854 end at 3894, where block 22's sampled N field
    // lies.
    const size_t at = 2854 + f * 52;
    EXPECT_EQ(Field<float>(b, at), 0.0f) << f;
    EXPECT_EQ(Field<float>(b, at + 4), 0.0f) << f;
    EXPECT_EQ(Field<float>(b, at + 8), 1.5f) << f;
    EXPECT_EQ(b[at + 12], 'N') << f;
    EXPECT_EQ(b[at + 13], 'N') << f;
    EXPECT_EQ(b[at + 14], 0) << f;
  }
}

TEST_F(ParamDefaults, SingleBlockResets) {
  ResetParamsToDefaults();
  // The image after a full reset, against which the single resets are compared.
  const auto image = Image();
  std::vector<uint8_t> junk(4002, 0x5A);
  // Fills six blocks with 0x5A. junk must be at least as long as each of these blocks, since
  // ParamBlockSize(block) bytes are read from it.
  for (int block : {1, 8, 37, 38, 44, 69}) WriteParamBlock(block, junk.data(), ParamBlockSize(block));
  ClearMarkerPointList();
  ClearGuideLines();
  ResetScanParams();
  ResetTextParamBlock();
  ResetPathOutputRoute();
  // Together, the five reset calls must restore all six blocks and change nothing else, so that
  // the whole image matches.
  EXPECT_EQ(Image(), image);
  // Block 69 holds 1 after a reset; setting 2 must read back as 2.
  SetPathOutputRoute(2);
  EXPECT_EQ(PathOutputRoute(), 2);
}

}  // namespace
