#include "core/param_defaults.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine_record.hpp"
#include "core/nc_settings.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "core/tool_record.hpp"
#include "core/work_area.hpp"

namespace core {

namespace {

constexpr float kHalfPi = 1.570796f;
constexpr size_t kPathStringMax = 255;

// One block built in a local buffer (zeros where nothing is set) and
// stored with one WriteParamBlock of its full size.
class BlockBytes {
 public:
  explicit BlockBytes(int block) : block_(block), bytes_(size_t(ParamBlockSize(block)), 0) {}

  BlockBytes& U8(size_t at, uint8_t v) { return Put(at, &v, 1); }
  BlockBytes& Ch(size_t at, char v) { return Put(at, &v, 1); }
  BlockBytes& I16(size_t at, int16_t v) { return Put(at, &v, 2); }
  BlockBytes& I32(size_t at, int32_t v) { return Put(at, &v, 4); }
  BlockBytes& F32(size_t at, float v) { return Put(at, &v, 4); }
  // Consecutive values: floats at a step of 4, small numbers at a step of 1 or 2.
  BlockBytes& F32s(size_t at, std::initializer_list<float> vs) {
    for (float v : vs) F32(at, v), at += 4;
    return *this;
  }
  BlockBytes& U8s(size_t at, std::initializer_list<uint8_t> vs) {
    for (uint8_t v : vs) U8(at++, v);
    return *this;
  }
  BlockBytes& I16s(size_t at, std::initializer_list<int16_t> vs) {
    for (int16_t v : vs) I16(at, v), at += 2;
    return *this;
  }
  // A string[max]: its length byte and text; the bytes behind stay 0.
  BlockBytes& Str(size_t at, size_t max, std::string_view s) {
    const auto n = uint8_t(std::min(s.size(), max));
    U8(at, n);
    return Put(at + 1, s.data(), n);
  }
  // A string[max] holding a path: left empty when the path is too long
  // for it (refused with a warning naming the field).
  BlockBytes& Path(size_t at, size_t max, const std::string& path) {
    return PathFitsField(path, max, FieldName(at)) ? Str(at, max, path) : *this;
  }
  BlockBytes& Raw(size_t at, const void* v, size_t n) { return Put(at, v, n); }
  void Store() const { WriteParamBlock(block_, bytes_.data(), int(bytes_.size())); }

 private:
  // "TRUV.PAR, Block 21/299": the block and, past its start, the offset.
  std::string FieldName(size_t at) const {
    char name[48];
    if (at == 0) std::snprintf(name, sizeof name, "TRUV.PAR, Block %d", block_);
    else std::snprintf(name, sizeof name, "TRUV.PAR, Block %d/%zu", block_, at);
    return name;
  }
  BlockBytes& Put(size_t at, const void* v, size_t n) {
    assert(at + n <= bytes_.size());
    if (at + n <= bytes_.size()) std::memcpy(bytes_.data() + at, v, n);
    return *this;
  }
  int block_;
  std::vector<uint8_t> bytes_;
};

void WriteGeneralDefaults() {
  BlockBytes(0)
      .I32(0, 0).F32(4, 1.0f).I16(8, 3).F32(10, 0.5f).F32(14, 1.0f).U8(18, 2).F32(19, 0.1f).F32(23, 0.1f)
      .F32(27, 0.01f).U8(31, 5).U8(32, 0)
      .I32(48, 0).I32(52, 0).U8(56, 2).I32(57, 0).F32(61, 1.0f).I16(65, 2).F32(67, 30.0f).F32(71, 90.0f)
      .F32(75, 2.0f).I16(79, 3).F32(81, 1.0f).F32(85, 0.1f).F32(89, 0.001f).Ch(93, 'N').Ch(94, 'J')
      .I32(95, 16000).U8(99, 8).U8(100, 12).U8(101, 0).U8(102, 2).U8(103, 1).Ch(104, 'J').F32(105, 0.01f)
      .I16(109, 800).F32(111, 0.5f).U8(115, 1).I32(116, 0).I32(120, 0).F32(124, 1.0f).F32(128, 0.2f)
      .U8(132, 0).I16(133, 1).I16(135, 1).U8(137, 2).F32(138, 10.0f).F32(142, 10.0f).U8(146, 2).U8(147, 2)
      .I16(150, 0)
      .Store();
}

// Blocks 1 and 44: 55 X and 55 Y positions, -10000 marking an empty entry,
// then the two show switches and a spare byte.
void WriteGuideLineDefaults(int block) {
  BlockBytes b(block);
  for (size_t i = 0; i < 110; ++i) b.F32(i * 4, -10000.0f);
  b.Store();
}

// The 3D projection view and the volume view; some values follow the work
// area at the moment the defaults are made.
void WriteViewDefaults() {
  const TBox2D& a = WorkAreaBox;
  const float cx = (a.min.x + a.max.x) / 2, cy = (a.min.y + a.max.y) / 2;
  const float w = a.max.x - a.min.x, h = a.max.y - a.min.y;
  BlockBytes b(5);
  b.F32(0, 0.5f).I32(4, 0).F32(8, 2.0f).U8(12, 0).I32(13, 0).F32(17, 0.1f).F32(21, 0.1f).Ch(25, 'W')
      .I32(38, 17096).I16(42, 17096).Ch(44, 'H').F32s(45, {0.5f, 1.0f, 5.0f}).Ch(57, 'N')
      .F32(58, cx).F32(62, cy).I32(66, 0).F32(70, std::max(cx, cy)).F32(74, 1.0f).I32(78, 0).F32(82, 1.0f)
      .Ch(86, 'N').F32s(87, {30.0f, 30.0f, 30.0f, -30.0f, 9999.0f}).I16(115, 1).U8s(117, {1, 1, 2, 1})
      .F32(121, 10000.0f).I16s(125, {1, 1, 6});
  // 51 boxes of 48 bytes from 143 and one more at 2591: the top edge of the
  // work area, the rest of each entry 0.
  const TBox2D top{{0, a.min.x, a.max.y}, {0, a.max.x, a.max.y}};
  for (size_t at = 143; at <= 2591; at += 48)
    b.F32(at + 1, top.min.x).F32(at + 5, top.min.y).F32(at + 10, top.max.x).F32(at + 14, top.max.y);
  // Work-area fractions: halves and quarters, a sixth (at 2693) and thirds.
  b.F32s(2627, {a.max.y / 2, a.max.y / 4, a.max.y / 2}).U8s(2639, {1, 1});
  b.F32s(2641, {h / 2, w / 2, h / 4, w / 4, h / 2, w / 2, h / 4, w / 4, h / 2, w / 2, h / 4, w / 4, h / 2});
  b.F32s(2693, {h / 6, h / 3, w / 3, h / 3, w / 3, w / 3}).U8s(2718, {1, 0, 1, 0});
  // Tool-shape values of the two views.
  const float flank = (5.0f - 1.0f) * std::tan(30.0f * 3.14159265f / 180.0f);
  const float chord = 2.0f * std::sqrt(5.0f * 5.0f - (5.0f - 2.0f) * (5.0f - 2.0f));
  b.F32s(2722, {1.0f, 5.0f, 30.0f, flank, 10.0f, 5.0f, 2.0f, chord, 0.0f, 0.0f, 90.0f, 0.1f, 0.0f, 0.5f});
  b.F32s(2778, {kHalfPi, -kHalfPi, kHalfPi, -kHalfPi, 0.0f, 0.0f, 1.0f}).U8s(2806, {1, 1});
  b.F32s(2808, {0.0f, 100.0f, 1.0f, kHalfPi, -kHalfPi, kHalfPi, -kHalfPi, 0.0f}).U8(2840, 1);
  b.Store();
}

void WriteScanDefaults() {
  BlockBytes(8).I32(0, 1).I32(4, 1).I32(8, 300).U8s(12, {1, 0}).Ch(14, 'N').I32(15, 100).I32(19, 6)
      .I32(23, 6).I32(27, 6).Store();
}

void WritePathString(int block, const std::string& path) { BlockBytes(block).Path(0, kPathStringMax, path).Store(); }

// The file dialogs start in the work folder (the current folder at start);
// the reserved and name blocks start empty.
void WritePathDefaults() {
  for (int block : {9, 10, 11, 12, 13, 20, 26}) WritePathString(block, WorkFolder);
  for (int block : {39, 49, 50, 51, 61, 67}) WritePathString(block, {});
}

void WriteProbingDefaults() {
  BlockBytes(16).F32s(12, {10.0f, 10.0f}).F32s(24, {1.0f, 1.0f, 3.0f, 10.0f}).Store();
}

void WriteExportAidDefaults() {
  BlockBytes(21)
      .Str(0, 3, "TXT").I16(4, -1).Ch(6, 'J').Ch(7, 'L').F32s(8, {300.0f, 300.0f, 10.0f, 10.0f})
      .U8s(24, {1, 0}).U8s(281, {4, 1, 0, 1}).I16s(285, {3006, 3008, 3026, 3107, 3106, 3193, 3006})
      .Path(299, kPathStringMax, FolderJoin(WorkFolder, "PROJECT/")).U8s(555, {1, 1, 1, 1, 1})
      .Store();
}

void WritePointFilterDefaults() {
  BlockBytes(23).F32s(0, {50000.0f, 0.001f, 4.0f, 0.05f}).U8(16, 1).F32s(17, {50.0f, 0.1f}).U8(25, 1)
      .Ch(26, 'J').Ch(27, 'J').Store();
}

void WriteArcFittingDefaults() {
  BlockBytes(42)
      .F32(0, 10.0f)
      .F32s(4, {0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f,
                10000.0f})
      .F32s(60, {5.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 95.0f, 100.0f, 100.0f,
                 100.0f})
      .U8(116, 0)
      .Store();
}

void WriteReliefFilterDefaults() {
  BlockBytes(48).F32s(0, {2.0f, 1.0f}).I16s(8, {1, 2, 1, 1}).F32(16, 0.1f).U8(20, 0).Store();
}

void WriteReliefDisplayDefaults() {
  BlockBytes(58).F32(0, 20.0f).U8s(4, {1, 1, 3, 3}).F32(8, 1.0f).I16s(12, {800, 1}).I16(81, -1).I16(97, 1).Store();
}

// Contour hatching of height levels; its tool (from 20) is a tool record.
void WritePhotoCutDefaults() {
  TToolRecord tool{};
  InitToolRecord(tool, ToolLayerColor(0));
  tool.EngravingDepth = 0.1f, tool.RetractHeight = 0.5f, tool.TipWidth = 0.05f, tool.ConeAngle = 20.0f;
  tool.FeedXY = 1.0f, tool.FeedZ = 0.5f, tool.SpindleSpeed = 30000.0f, tool.ToolNumber = 1;
  BlockBytes(70)
      .I16(0, 16).I32(2, 0).F32(6, 20.0f).I16(10, 45).F32(12, 10.0f).I16(16, 2).Ch(18, 'N').Ch(19, 'N')
      .Raw(20, &tool, sizeof tool)
      .Store();
}

void WriteLg1ConversionDefaults() { BlockBytes(71).U8(0, 0).F32(1, 1.0f).U8(5, 1).Store(); }

void WriteUserPaletteDefaults() {
  const float values[8][6] = {
      {0, 0, 0, 0, 100.0f, 0},       {127.0f, 40.0f, -127.0f, 0, 40.0f, 0}, {0, 0, 127.0f, 0, 0, 0},
      {0, 127.0f, 0, 0, 0, 0},       {127.0f, -127.0f, -127.0f, 0, 0, 0},   {127.0f, 127.0f, -127.0f, 0, 0, 0},
      {-127.0f, 127.0f, 127.0f, 0, 0, 0}, {127.0f, -127.0f, 127.0f, 0, 0, 0},
  };
  BlockBytes b(74);
  for (size_t e = 0; e < 8; ++e)
    for (size_t k = 0; k < 6; ++k) b.F32(e * 25 + k * 4, values[e][k]);
  b.Store();
}

void WritePlotFileDefaults() {
  BlockBytes(75)
      .Path(512, kPathStringMax, FolderJoin(WorkFolder, "PROJECT/PLOT.PLT"))
      .F32s(1280, {90.4f, 72.4f, 20.0f, 0.8f}).I16(1296, 2).F32s(1298, {1.25f, 1.25f, 1.25f}).I16(1310, -1)
      .F32s(1312, {16.0f, 20.0f, 0.0f, 0.0f, 22.6f, 39.0f, 53.5f, 72.5f, 83.0f, 90.4f, 22.6f, 25.0f, 28.5f, 38.5f,
                   54.0f, 72.4f})
      .I16s(1376, {1, 1, 1, 1, 1, 1}).F32s(1388, {0.05f, 0.015f})
      .Store();
}

// Blocks that no operation reads, and blocks whose factory content is
// empty, are all zeros.
void WriteZeroBlock(int block) { BlockBytes(block).Store(); }

}  // namespace

void LoadParamDefaults() {
  if (!ParamImage) ParamImage = std::make_unique<TParamImage>();
  ParamImage->fill(0);
  const PathRefusalBatch oneWarning;  // for every path field the work folder is too deep for
  WorkAreaBox = {{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
  LayoutMargins = {WorkAreaBox.min, WorkAreaBox.min};
  WriteGeneralDefaults();
  WritePortSettingsDefaults();
  WriteWorkAreaDefaults();
  WriteZeroBlock(4);
  WriteViewDefaults();
  WriteZeroBlock(6);
  WriteCorrectionDefaults();
  WriteScanDefaults();
  WritePathDefaults();
  WriteNcSettingsDefaults();
  WriteToolTableDefaults();
  WriteProbingDefaults();
  ClearGuideLines();
  for (int block : {17, 18, 19}) WriteZeroBlock(block);
  ResetTextParamBlock();
  WriteExportAidDefaults();
  SetDefaultMachineParams();
  WritePointFilterDefaults();
  for (int block : {24, 25}) WriteZeroBlock(block);
  WritePhotoEngravingDefaults();
  for (int block : {29, 30, 31, 32, 33, 34, 35, 36}) WriteZeroBlock(block);
  ClearMarkerPointList();
  for (int block : {40, 41}) WriteZeroBlock(block);
  WriteArcFittingDefaults();
  for (int block : {43, 45, 46, 28, 47}) WriteZeroBlock(block);
  WriteReliefFilterDefaults();
  for (int block : {52, 53, 54, 55, 56, 57}) WriteZeroBlock(block);
  WriteReliefDisplayDefaults();
  for (int block : {59, 60, 62, 63, 64, 65, 66, 68}) WriteZeroBlock(block);
  ResetPathOutputRoute();
  WritePhotoCutDefaults();
  WriteLg1ConversionDefaults();
  for (int block : {72, 73}) WriteZeroBlock(block);
  WriteUserPaletteDefaults();
  WritePlotFileDefaults();
  for (int block : {76, 77, 78, 79}) WriteZeroBlock(block);
}

void ClearMarkerPointList() { WriteZeroBlock(37); }

void ClearGuideLines() {
  WriteGuideLineDefaults(1);
  WriteGuideLineDefaults(44);
}

void ResetScanParams() { WriteScanDefaults(); }

void ResetTextParamBlock() {
  BlockBytes(38)
      .I32(0, 0).I32(4, 0).Str(8, 12, "G1500010.VZE").Ch(21, 'K').F32(22, 10.0f).Ch(26, 'V')
      .F32s(27, {1.0f, 1.0f}).I32(35, 0).F32(39, 2.5f).Ch(43, 'Z').I32(44, 0).I32(48, 0).Ch(52, 'P')
      .F32(53, 15.0f).U8(57, 0).I16(158, 0)
      .Store();
}

uint8_t PathOutputRoute() {
  uint8_t route = 0;
  ReadParamBlock(kPathOutputRouteBlock, &route, 1);
  return route;
}

void SetPathOutputRoute(uint8_t route) { WriteParamBlock(kPathOutputRouteBlock, &route, 1); }

void ResetPathOutputRoute() { SetPathOutputRoute(1); }

}  // namespace core
