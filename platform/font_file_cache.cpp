/*
 * Keeps the face files that fontconfig found between runs, in a small tab-separated text file.
 * FontSetupStamp builds a stamp from stat results of the font configuration, cache and font
 * folders plus the locale. The kept text starts with a version line and that stamp, so
 * ParseFontFileAnswers refuses the whole file once either differs. ReadFontFileAnswers reads and
 * parses the file. WriteFontFileAnswers makes the folders, writes a per-process temporary file and
 * renames it over the path. Each answer also keeps its file's time and size, which
 * FontFileAnswerHolds checks again before the answer is used.
 */
#include "platform/font_file_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// A file whose first line differs is refused whole by parsing.
constexpr std::string_view kFirstLine = "holvane font files 1";
// Reading asks for one byte more than this, so a longer file shows up as too long and is refused.
constexpr size_t kLargestFile = 64 * 1024;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// "$name" or "$HOME/fallback"; "" when neither is set.
std::string UserFolder(const char* name, const char* fallback) {
  std::string v = Env(name);
  // Only an absolute value is taken; a relative or empty one falls back to HOME.
  if (!v.empty() && v[0] == '/') return v;
  const std::string home = Env("HOME");
  return home.empty() ? std::string() : home + "/" + fallback;
}

// The locale fontconfig's matching follows.
std::string Locale() {
  // The first non-empty one wins: with LC_ALL unset and LC_CTYPE "de_DE.UTF-8", that is the
  // locale.
  std::string locale = Env("LC_ALL");
  if (locale.empty()) locale = Env("LC_CTYPE");
  if (locale.empty()) locale = Env("LANG");
  return locale;
}

// Tabs split a line's fields and line breaks split its lines, so a string holding either cannot be
// written and read back.
bool Clean(std::string_view s) { return s.find_first_of("\t\n\r") == std::string_view::npos; }

// For example, 12 s and 5 ns gives 12000000005.
int64_t MtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// Each path adds "path mtime size inode|", or "path -|" when stat fails, so a path that appears or
// vanishes also changes the stamp.
void AppendStat(std::string& stamp, const std::string& path) {
  struct stat st {};
  stamp += path;
  if (::stat(path.c_str(), &st) == 0)
    stamp += ' ' + std::to_string(MtimeNs(st)) + ' ' + std::to_string(int64_t(st.st_size)) + ' ' +
             std::to_string(uint64_t(st.st_ino));
  else
    stamp += " -";
  stamp += '|';
}

template <typename T>
bool Number(std::string_view s, T& out) {
  // The whole field must be a number: "12x" stops before the end and is refused, as is "".
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

std::vector<std::string_view> Split(std::string_view line, char by) {
  std::vector<std::string_view> out;
  size_t at = 0;
  // "a\tb\t" splits into "a", "b" and ""; a line without the separator gives one field.
  for (size_t next; (next = line.find(by, at)) != std::string_view::npos; at = next + 1)
    out.push_back(line.substr(at, next - at));
  out.push_back(line.substr(at));
  return out;
}

}  // namespace

std::string FontSetupStamp() {
  // fontconfig told to look elsewhere: what it finds is not ours to keep.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    if (!Env(name).empty()) return {};
  const std::string config = UserFolder("XDG_CONFIG_HOME", ".config");
  const std::string cache = UserFolder("XDG_CACHE_HOME", ".cache");
  const std::string data = UserFolder("XDG_DATA_HOME", ".local/share");
  const std::string home = Env("HOME");
  // Without these folders or a home, "" is returned and nothing is kept.
  if (config.empty() || cache.empty() || home.empty()) return {};
  // fc-cache rewrites a folder's cache file (by renaming a new one in) when
  // fonts come or go, which changes the cache folder's time; edits of the
  // configuration change its files' or folders' times.
  const std::string paths[] = {"/etc/fonts",
                               "/etc/fonts/fonts.conf",
                               "/etc/fonts/local.conf",
                               "/etc/fonts/conf.d",
                               "/var/cache/fontconfig",
                               "/usr/share/fonts",
                               "/usr/local/share/fonts",
                               config + "/fontconfig",
                               config + "/fontconfig/fonts.conf",
                               config + "/fontconfig/conf.d",
                               cache + "/fontconfig",
                               data + "/fonts",
                               home + "/.fonts",
                               home + "/.fonts.conf"};
  std::string stamp;
  for (const std::string& p : paths) AppendStat(stamp, p);
  stamp += "locale " + Locale();
  // A path or locale holding a tab or line break would break the stamp line, so then nothing is
  // kept.
  return Clean(stamp) ? stamp : std::string();
}

std::string FormatFontFileAnswers(const std::string& stamp, const TFontFileAnswers& answers) {
  std::string out(kFirstLine);
  out += "\nstamp\t" + stamp + '\n';
  for (const auto& [key, a] : answers) {
    // A skipped entry is just absent from the file and is looked up afresh at the next run.
    if (!Clean(key.first) || !Clean(a.file)) continue;
    out += key.first + '\t' + (key.second ? '1' : '0') + '\t' + a.file + '\t' + std::to_string(a.mtimeNs) + '\t' +
           std::to_string(a.size) + '\n';
  }
  return out;
}

std::optional<TFontFileAnswers> ParseFontFileAnswers(std::string_view text, const std::string& stamp) {
  // The last line break is taken off so that splitting gives no empty last line; an empty stamp
  // never matches.
  if (stamp.empty() || text.empty() || text.back() != '\n') return std::nullopt;
  text.remove_suffix(1);
  const std::vector<std::string_view> lines = Split(text, '\n');
  if (lines.size() < 2 || lines[0] != kFirstLine || lines[1] != "stamp\t" + stamp) return std::nullopt;
  TFontFileAnswers answers;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string_view> f = Split(lines[i], '\t');
    TFontFileAnswer a;
    if (f.size() != 5 || !Clean(f[0]) || !Clean(f[2]) || (f[1] != "0" && f[1] != "1") || !Number(f[3], a.mtimeNs) ||
        !Number(f[4], a.size))
      return std::nullopt;
    a.file = std::string(f[2]);
    // A key that is repeated takes the later line's answer.
    answers[{std::string(f[0]), f[1] == "1"}] = std::move(a);
  }
  return answers;
}

bool FontFileAnswerHolds(const TFontFileAnswer& answer) {
  struct stat st {};
  // A different time or size counts as another file under the same name.
  return ::stat(answer.file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && MtimeNs(st) == answer.mtimeNs &&
         int64_t(st.st_size) == answer.size;
}

TFontFileAnswer AnswerForFile(const std::string& file) {
  TFontFileAnswer a;
  struct stat st {};
  // The default answer has file "", for which stat fails, so it never holds.
  if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return a;
  a.file = file;
  a.mtimeNs = MtimeNs(st);
  a.size = int64_t(st.st_size);
  return a;
}

std::string FontFileCachePath() {
  const std::string cache = UserFolder("XDG_CACHE_HOME", ".cache");
  if (cache.empty()) return {};
  // One file per locale: runs in different locales keep their answers apart
  // instead of taking turns to replace them.
  std::string locale = Locale();
  if (locale.empty()) locale.push_back('C');
  // "en_US.UTF-8" stays as it is, while "C/x" becomes "C_x", keeping a slash out of the file name.
  for (char& c : locale)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '@' && c != '-') c = '_';
  std::string path = cache;
  path += "/holvane/fontfiles-";
  path += locale;
  return path;
}

TFontFileAnswers ReadFontFileAnswers(const std::string& path, const std::string& stamp) {
  if (path.empty() || stamp.empty()) return {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(kLargestFile + 1, '\0');
  size_t got = 0;
  // The loop stops at the end of the file (a read of 0), at a read error, or once kLargestFile + 1
  // bytes are in.
  for (ssize_t n; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got > kLargestFile) return {};  // not a file this program wrote
  text.resize(got);
  std::optional<TFontFileAnswers> answers = ParseFontFileAnswers(text, stamp);
  return answers ? std::move(*answers) : TFontFileAnswers{};
}

bool WriteFontFileAnswers(const std::string& path, const std::string& stamp, const TFontFileAnswers& answers) {
  if (path.empty() || stamp.empty()) return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string folder = path.substr(0, slash);
  // The folder and the cache folder above it, as the user's own.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  const std::string text = FormatFontFileAnswers(stamp, answers);
  // The process id keeps two runs from writing the same temporary file; the rename then puts the
  // new text in place as a whole.
  const std::string temp = path + "." + std::to_string(::getpid()) + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t put = 0;
  while (put < text.size()) {
    const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 ends the loop short, so the put == text.size() check below fails.
    if (n <= 0) break;
    put += size_t(n);
  }
  // A failed close, a short write or a failed rename leaves the old file in place, and the
  // temporary file is removed.
  const bool ok = ::close(fd) == 0 && put == text.size() && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace platform
