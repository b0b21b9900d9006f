#include "core/title_line.hpp"

#include <cstdio>

#include "core/main_window.hpp"
#include "core/system_helpers.hpp"

namespace core {

void UpdateMainWindowTitle(int16_t version) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %d.%03d", version / 1000, version % 1000);
  SetMainWindowTitle(EditionName() + buf);
}

}  // namespace core
