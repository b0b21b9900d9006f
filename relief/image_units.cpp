/*
 * Keeps the picture module's two buffers in one heap object, so one reset frees both.
 */
#include "relief/image_units.hpp"

#include <memory>
#include <vector>

namespace relief {
namespace {

struct ImageUnitBuffers {
  std::vector<uint8_t> first, second;
};
std::unique_ptr<ImageUnitBuffers> gBuffers;

}  // namespace

void FreeImageUnitBuffers() { gBuffers.reset(); }

}  // namespace relief
