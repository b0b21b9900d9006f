// The kept font answers as read back from the user's cache folder: any
// bytes, against a fixed stamp and against the one the bytes begin with.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/font_file_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fixed = "/etc/fonts 1 2 3|locale C";
  if (auto answers = platform::ParseFontFileAnswers(text, fixed)) {
    // What was read writes back to the same answers.
    const auto again = platform::ParseFontFileAnswers(platform::FormatFontFileAnswers(fixed, *answers), fixed);
    if (!again || again->size() != answers->size()) __builtin_trap();
  }
  const size_t tab = text.find('\t'), end = text.find('\n', tab == std::string_view::npos ? 0 : tab);
  if (tab != std::string_view::npos && end != std::string_view::npos)
    platform::ParseFontFileAnswers(text, std::string(text.substr(tab + 1, end - tab - 1)));
  return 0;
}
