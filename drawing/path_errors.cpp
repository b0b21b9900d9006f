#include "drawing/path_errors.hpp"

#include <string>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"

namespace drawing {

void ShowPathError() {
  const uint16_t code = core::IoErrorCode;
  if (code == 0 || code == 1 || code == 23 || code == 53) return;
  if (code >= 1000 && code <= 1100) {
    core::ShowErrorText(uint16_t(code + 10000));
    core::LogFileError(0, "IOFehler " + std::to_string(code));
    core::IoErrorCode = 0;
    return;
  }
  core::ShowErrorBox("wei\xE1-nicht-Fehler");
}

}  // namespace drawing
