// The installed face files found for the program's face names, kept between
// runs. Finding them asks fontconfig, which first reads its configuration
// (some forty files) and its caches: tens of milliseconds at every start for
// an answer that changes only when fonts or their configuration do. The
// kept answers hold while the stamp of the font set-up (the times and sizes
// of the configuration and cache folders, the user's font folders and the
// locale) and each answer's own file are unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

struct TFontFileAnswer {
  std::string file;     // "" when the file cannot be read
  int64_t mtimeNs = 0;  // the file's, when it was found
  int64_t size = 0;
};

// Keyed by the face name in lower case and whether bold is asked.
using TFontFileAnswers = std::map<std::pair<std::string, bool>, TFontFileAnswer>;

// The stamp of the font set-up now; "" when answers must not be kept (the
// environment points fontconfig elsewhere, or there is no home).
std::string FontSetupStamp();

// The text of a kept file, and back. Parsing refuses (nullopt) a file of
// another version or stamp and any line it cannot read.
std::string FormatFontFileAnswers(const std::string& stamp, const TFontFileAnswers& answers);
std::optional<TFontFileAnswers> ParseFontFileAnswers(std::string_view text, const std::string& stamp);

// Whether an answer's file is still the one found (a regular file of the
// same time and size); an answer without a file never holds.
bool FontFileAnswerHolds(const TFontFileAnswer& answer);

// The answer for a file as it is now; the file "" when it cannot be read.
TFontFileAnswer AnswerForFile(const std::string& file);

// The kept file's place: the user's cache folder ("$XDG_CACHE_HOME" or
// "~/.cache") + "/holvane/fontfiles-" + the locale; "" without either.
std::string FontFileCachePath();

// Reads the kept answers of path for stamp; empty when there are none that hold.
TFontFileAnswers ReadFontFileAnswers(const std::string& path, const std::string& stamp);
// Replaces the kept file (made with its folder when missing) as a whole;
// false when it could not be written, which only costs the next start time.
bool WriteFontFileAnswers(const std::string& path, const std::string& stamp, const TFontFileAnswers& answers);

}  // namespace platform
