/*
 * Reads a small INI-style settings file and looks up values in it. The file is read up to a size
 * cap and split into lines, and each key=value line becomes an entry tagged with the last section
 * header seen. Lookups compare section and key without regard to ASCII case and return the last
 * matching entry, so a later line overrides an earlier one.
 */
#include "platform/config.hpp"

#include <cstdio>

#include "platform/files.hpp"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A..Z are folded; all other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first kConfigFileBytes of a regular file; empty for anything else
// (a folder, a device or a pipe is never read from).
std::string ReadConfigFile(const std::string& path) {
  std::string bytes;
  if (!FileExists(path)) return bytes;
  std::FILE* f = std::fopen(OsPath(path).c_str(), "rb");
  if (f == nullptr) return bytes;
  bytes.resize(kConfigFileBytes);
  // The buffer shrinks to what fread returned, so a longer file is cut at kConfigFileBytes,
  // possibly in the middle of a line.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

}  // namespace

std::vector<ConfigEntry> ParseConfigText(std::string_view text) {
  std::vector<ConfigEntry> entries;
  std::string section;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The line is cut to kConfigLineBytes before trimming, and Trim also drops the '\r' of CRLF
    // lines.
    line = Trim(line.substr(0, kConfigLineBytes));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A header without ']' gives an empty section name, so the keys that follow fall under it.
      section = close == std::string_view::npos ? std::string() : std::string(Trim(line.substr(1, close - 1)));
      continue;
    }
    const size_t eq = line.find('=');
    // Lines without '=', or with nothing before it, are skipped; the value keeps any later '=',
    // e.g. "a=b=c" gives key "a" and value "b=c".
    if (eq == std::string_view::npos || eq == 0) continue;
    entries.push_back({section, std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))});
  }
  return entries;
}

std::optional<std::string> FindConfigValue(const std::vector<ConfigEntry>& entries, std::string_view section,
                                           std::string_view key) {
  std::optional<std::string> found;
  for (const ConfigEntry& e : entries) {
    // There is no early exit, so the last match wins.
    if (SameName(e.section, section) && SameName(e.key, key)) found = e.value;
  }
  return found;
}

std::optional<std::string> ConfigValue(const std::string& path, std::string_view section, std::string_view key) {
  return FindConfigValue(ParseConfigText(ReadConfigFile(path)), section, key);
}

}  // namespace platform
