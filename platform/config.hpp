#pragma once
// Read-only settings that are no part of the parameter file: a small INI
// file in the work folder ("holvane.ini"), looked up by section and key.
// The program never writes it; a user edits it by hand, for instance to give
// a serial port another device:
//
//   [ports]
//   COM1=/dev/ttyUSB0
//
// Sections and keys are compared without regard to ASCII case; blanks around
// names and values are dropped; lines starting with ';' or '#' are comments.
// A damaged file only ever gives fewer entries: no line is taken further
// than its first kConfigLineBytes bytes, no file further than kConfigFileBytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* kConfigFileName = "holvane.ini";
inline constexpr size_t kConfigFileBytes = 64 * 1024;
inline constexpr size_t kConfigLineBytes = 1024;

struct ConfigEntry {
  std::string section;  // as written, without the brackets
  std::string key;
  std::string value;
};

// Every "key=value" line of the text, in order, with the section it stands in.
std::vector<ConfigEntry> ParseConfigText(std::string_view text);
// The value of the last entry of that section and key; none when absent.
std::optional<std::string> FindConfigValue(const std::vector<ConfigEntry>& entries, std::string_view section,
                                           std::string_view key);
// The same, read from the file at `path` (a missing or unreadable file holds
// no entries).
std::optional<std::string> ConfigValue(const std::string& path, std::string_view section, std::string_view key);

}  // namespace platform
