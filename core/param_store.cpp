#include "core/param_store.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/program_folders.hpp"
#include "platform/files.hpp"

namespace core {

std::unique_ptr<TParamImage> ParamImage;

namespace {

// Offsets of blocks 0-79 as the file layout lists them; checked against the
// sizes in the header so that a typing error in either table cannot go unnoticed.
constexpr std::array<int32_t, kParamBlockCount> kParamBlockOffsets = {
    151,   303,   746,   1564,  1684,  1877,  4736,  4748,  4855,  4886,   // 0-9
    5142,  5398,  5654,  5910,  6166,  13629, 41629, 41689, 41738, 41955,  // 10-19
    42006, 42262, 42822, 46897, 46925, 46959, 47046, 47302, 47643, 47930,  // 20-29
    47953, 47975, 47982, 48053, 48259, 48515, 48582, 48594, 52596, 52756,  // 30-39
    53012, 53524, 54036, 54153, 54234, 54677, 55097, 55359, 55370, 55391,  // 40-49
    55647, 55903, 56159, 56676, 56937, 56947, 56955, 57159, 57201, 57300,  // 50-59
    57325, 57343, 57599, 57614, 57631, 60191, 60661, 60687, 60943, 61105,  // 60-69
    61106, 61266, 61272, 61276, 61532, 61732, 63391, 63409, 63753, 63763,  // 70-79
};

constexpr bool OffsetsFollowSizes() {
  int32_t at = kParamHeadSize;
  for (int b = 0; b < kParamBlockCount; ++b) {
    if (kParamBlockOffsets[size_t(b)] != at) return false;
    at += kParamBlockSizes[size_t(b)];
  }
  return at == kParamImageSize;
}
static_assert(OffsetsFollowSizes());

std::string ParamFilePath() { return FolderJoin(WorkFolder, kParamFileName); }

void PutU8(uint8_t* b, int at, uint8_t v) { b[at] = v; }
void PutI16(uint8_t* b, int at, int16_t v) { std::memcpy(b + at, &v, 2); }
void PutI32(uint8_t* b, int at, int32_t v) { std::memcpy(b + at, &v, 4); }
void PutF32(uint8_t* b, int at, float v) { std::memcpy(b + at, &v, 4); }

// Factory values of the work-area record (block 3). The kind bytes of the
// work-area box and of the margins (14, 23, 41) have no factory value; they
// stay 0.
void WriteWorkAreaDefaults() {
  std::array<uint8_t, 120> b{};
  uint8_t* p = b.data();
  PutF32(p, 0, 0.0f), PutF32(p, 4, 0.0f);  // snap grid steps
  PutU8(p, 8, 26), PutU8(p, 9, 10), PutU8(p, 10, 0);
  PutI16(p, 11, 5), PutU8(p, 13, 2);
  PutF32(p, 15, 0.0f), PutF32(p, 19, 0.0f), PutF32(p, 24, 100.0f), PutF32(p, 28, 100.0f);
  PutU8(p, 32, 7);
  PutF32(p, 33, 10.0f), PutF32(p, 37, 11.0f), PutF32(p, 42, 10.0f), PutF32(p, 46, 9.0f);
  PutI16(p, 50, 1006), PutU8(p, 52, 2), PutF32(p, 53, 0.0f), PutU8(p, 57, 0);
  PutI16(p, 58, -1), PutI16(p, 60, 32), PutU8(p, 62, 1), PutU8(p, 63, 1);
  PutU8(p, 64, 'J'), PutU8(p, 65, 'N'), PutU8(p, 66, 'N'), PutU8(p, 67, 'N');
  PutI32(p, 68, 0), PutU8(p, 72, 'J');
  PutI16(p, 73, 1), PutI16(p, 75, 1024), PutI16(p, 77, 768), PutI16(p, 79, 50);
  PutU8(p, 81, 0), PutU8(p, 82, 1), PutU8(p, 83, 1), PutU8(p, 84, 1), PutU8(p, 85, 1);
  PutU8(p, 86, 0), PutU8(p, 87, 1), PutI16(p, 88, 15), PutU8(p, 90, 1), PutU8(p, 91, 'L');
  PutF32(p, 92, 10.0f), PutF32(p, 96, 10.0f), PutI16(p, 100, 10), PutU8(p, 102, 1);
  PutI16(p, 103, 1), PutU8(p, 105, 2), PutI16(p, 106, 1);
  PutI16(p, 108, 0), PutI16(p, 110, 0), PutI16(p, 112, 0), PutI16(p, 114, 0);
  PutI16(p, 116, 2), PutI16(p, 118, 0);
  WriteParamBlock(3, b.data(), int(b.size()));
}

}  // namespace

int32_t ParamBlockOffset(int block) {
  if (block < 0) return 0;
  if (block >= kParamBlockCount) return kParamImageSize;
  return kParamBlockOffsets[size_t(block)];
}

int32_t ParamBlockSize(int block) {
  if (block < 0) return kParamHeadSize;
  if (block >= kParamBlockCount) return 0;
  return kParamBlockSizes[size_t(block)];
}

void ReadParamBlock(int block, void* buf, int count) {
  if (count <= 0) return;
  const int n = std::min(count, int(ParamBlockSize(block)));
  if (!ParamImage) {
    std::memset(buf, 0, size_t(n));
    return;
  }
  std::memcpy(buf, ParamImage->data() + ParamBlockOffset(block), size_t(n));
}

void WriteParamBlock(int block, const void* buf, int count) {
  if (!ParamImage || count <= 0) return;
  const int n = std::min(count, int(ParamBlockSize(block)));
  std::memcpy(ParamImage->data() + ParamBlockOffset(block), buf, size_t(n));
}

void LoadParamDefaults() {
  if (!ParamImage) ParamImage = std::make_unique<TParamImage>();
  ParamImage->fill(0);
  WriteWorkAreaDefaults();
}

void LoadParamFile(bool load) {
  if (!load) {
    if (ParamImage) SaveParamFile();
    ParamImage.reset();
    return;
  }
  ParamImage = std::make_unique<TParamImage>();
  ParamImage->fill(0);
  std::string bytes;
  if (platform::ReadWholeFile(ParamFilePath(), bytes) == 0)
    std::memcpy(ParamImage->data(), bytes.data(), std::min(bytes.size(), ParamImage->size()));
}

bool CheckParamFile() {
  const std::string path = ParamFilePath();
  if (platform::FileSize(path) == kParamImageSize) {
    LoadParamFile(true);
    return true;
  }
  ParamImage = std::make_unique<TParamImage>();
  LoadParamDefaults();
  SaveParamFile();
  return false;
}

bool SaveParamFile() {
  if (!ParamImage) return false;
  return platform::WriteFileReplacing(ParamFilePath(), ParamImage->data(), ParamImage->size()) == 0;
}

void ResetParamStoreState() { ParamImage.reset(); }

}  // namespace core
