#include "core/work_area.hpp"

#include <cstring>

#include "core/param_store.hpp"

namespace core {

namespace {
constexpr int kWorkAreaBlock = 3;
constexpr int kBoxOffset = 14;
}  // namespace

TBox2D WorkAreaBox{{1, 0.0f, 0.0f}, {5, 100.0f, 100.0f}};

void ApplyWorkAreaFromSettings() {
  uint8_t block[kBoxOffset + sizeof(TBox2D)];
  ReadParamBlock(kWorkAreaBlock, block, int(sizeof block));
  std::memcpy(&WorkAreaBox, block + kBoxOffset, sizeof(TBox2D));
}

void StoreWorkAreaInSettings() {
  uint8_t block[kBoxOffset + sizeof(TBox2D)];
  ReadParamBlock(kWorkAreaBlock, block, int(sizeof block));
  std::memcpy(block + kBoxOffset, &WorkAreaBox, sizeof(TBox2D));
  WriteParamBlock(kWorkAreaBlock, block, int(sizeof block));
}

}  // namespace core
