// The program's factory settings file written into a program folder, with
// some 32-bit float settings changed: for a benchmark that runs the program
// with a value no dialog edits (the line hatch's path tolerance, byte 89 of
// settings block 0).
//
//     road_settings FOLDER BLOCK BYTE VALUE [BLOCK BYTE VALUE ...]
//
// FOLDER receives "TRUV.PAR" as the program writes it; every block holds its
// factory values except the floats named. The exit status is 0 when the
// file was written, 2 for wrong arguments and another one when the file
// could not be written (the program's own warning may end the tool first).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "core/program_folders.hpp"
#include "platform/files.hpp"

namespace {

bool WholeNumber(const char* text, long& n) {
  char* end = nullptr;
  errno = 0;
  n = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

bool Number(const char* text, float& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtof(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

// One float into its block; false when the block or the byte is out of range.
bool PutFloat(long block, long at, float value) {
  if (block < 0 || block >= core::kParamBlockCount) return false;
  const int size = core::ParamBlockSize(int(block));
  if (at < 0 || at + long(sizeof value) > size) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  core::ReadParamBlock(int(block), bytes.data(), size);
  std::memcpy(bytes.data() + at, &value, sizeof value);
  core::WriteParamBlock(int(block), bytes.data(), size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: road_settings FOLDER BLOCK BYTE VALUE [BLOCK BYTE VALUE ...]\n");
    return 2;
  }
  if (!platform::FolderExists(argv[1])) {
    std::fprintf(stderr, "road_settings: no folder %s\n", argv[1]);
    return 2;
  }
  core::WorkFolder = argv[1];
  core::ResetParamsToDefaults();
  for (int i = 2; i < argc; i += 3) {
    long block = 0, at = 0;
    float value = 0;
    if (!WholeNumber(argv[i], block) || !WholeNumber(argv[i + 1], at) || !Number(argv[i + 2], value) ||
        !PutFloat(block, at, value)) {
      std::fprintf(stderr, "road_settings: no float setting at block %s byte %s: %s\n", argv[i], argv[i + 1],
                   argv[i + 2]);
      return 2;
    }
  }
  if (core::SaveParamFile()) return 0;
  std::fprintf(stderr, "road_settings: the settings file was not written into %s\n", argv[1]);
  return 1;
}
