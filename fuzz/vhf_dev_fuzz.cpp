// Arbitrary bytes as the controller initialisation file "VHF.DEV" through
// the filter that drops comments, blanks and line ends. The first byte
// chooses the block size, so that comments and line ends fall across block
// borders: the result must not depend on how the file is cut.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/vhf_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t block = size_t(data[0] % 32) + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;

  machine::TVhfDevFilter whole;
  const std::string once = whole.Feed(bytes, n);
  machine::TVhfDevFilter cut;
  std::string pieces;
  for (size_t at = 0; at < n; at += block) pieces += cut.Feed(bytes + at, n - at < block ? n - at : block);

  if (once != pieces || once.size() > n) std::abort();
  if (once.find_first_of(" {}\r\n") != std::string::npos) std::abort();
  return 0;
}
