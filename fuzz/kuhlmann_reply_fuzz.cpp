// Arbitrary reply lines of a Kuhlmann machine through the number reading of
// its "OX " and "OT" answers. Every read stays inside the line, each number
// moves the reading on, and what comes out is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/controller_link.hpp"
#include "machine/kuhlmann_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A reply line is at most 255 characters; longer input is read as it is.
  const std::string reply(reinterpret_cast<const char*>(data), size);

  const std::string line = machine::KuhlmannOxLine(reply);
  if (line.empty() || line.size() > 20) std::abort();
  float x = 0, y = 0, z = 0;
  machine::KuhlmannPositionOf(reply, x, y, z);
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) std::abort();

  size_t pos = 0;
  for (int k = 0; k < 300 && pos < reply.size(); ++k) {
    const size_t before = pos;
    const double v = machine::NextReplyNumber(reply, pos);
    if (!std::isfinite(v) || pos > reply.size() || (pos == before && pos < reply.size())) std::abort();
  }
  return 0;
}
