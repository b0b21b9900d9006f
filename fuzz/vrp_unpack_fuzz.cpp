// Arbitrary bytes as a packed relief (".VRP"): the head items and the row
// codes. Whatever is written holds exactly the rows its head promises.
// Heads promising more than a million cells are left out: a handful of
// bytes may rightly stand for a relief of gigabytes.
#include <cstring>
#include <filesystem>

#include "conversion_fuzz_setup.hpp"
#include "core/relief_header.hpp"
#include "relief/packed_relief.hpp"

namespace {

// Rows x columns of the head items; 0 when they cannot be found.
uint64_t PromisedCells(const uint8_t* d, size_t size) {
  uint64_t rows = 0, columns = 0;
  size_t i = 0;
  while (i < size && d[i] >= 1 && d[i] <= 14) {
    const uint8_t tag = d[i++];
    const size_t payload = tag >= 13 ? (i < size ? 1 + d[i] : 1) : tag >= 7 ? 4 : 2;
    if (i + payload > size) break;
    if (tag == 3) rows = d[i] | d[i + 1] << 8;
    if (tag == 4) columns = d[i] | d[i + 1] << 8;
    i += payload;
  }
  return rows * columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (PromisedCells(data, size) > (uint64_t(1) << 20)) return 0;
  const std::string path = conversion_fuzz::Start("in.VRP", data, size);
  const std::string out = conversion_fuzz::Folder() + "out.TMR";
  std::filesystem::remove(out);
  if (!relief::UnpackReliefFile(path, out)) return 0;
  core::TReliefHeader h;
  FILE* f = std::fopen(out.c_str(), "rb");
  if (f == nullptr || std::fread(&h, 1, sizeof h, f) != sizeof h) __builtin_trap();
  std::fclose(f);
  if (std::filesystem::file_size(out) != uint64_t(core::ReliefFileBytes(h))) __builtin_trap();
  return 0;
}
