// Arbitrary bytes as the work folder's "holvane.ini": the port map must give
// a device name (the mapped one or the default) without a fault, and never
// a name longer than a line of the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.hpp"
#include "platform/config.hpp"
#include "platform/serial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = fuzz_files::PrivateFolder("serial_config_fuzz");
  const std::string ini = folder + platform::kConfigFileName;
  fuzz_files::WriteFile(ini, data, size);
  for (int port = 0; port <= 9; ++port) {
    const std::string device = platform::SerialDevicePath(port, ini);
    if (device.size() > platform::kConfigLineBytes) std::abort();
    if (port > 0 && device.empty()) std::abort();
  }
  return 0;
}
