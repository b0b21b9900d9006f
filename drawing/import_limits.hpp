#pragma once
// The coordinates an import takes into the drawing: finite and within the
// drawing's limit of a kilometre either way. A file with others is refused
// whole (the rulers and the view would be lost beyond it).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace drawing {

inline constexpr double kImportCoordinateLimit = 1.0e6;  // mm

// The points an import refused, by why.
struct TRefusedValues {
  int32_t notFinite = 0, beyond = 0;
  bool Any() const { return notFinite > 0 || beyond > 0; }
  // Counts a point (or an arc's radius and angles); false when it is refused.
  bool Check(double x, double y = 0, double z = 0) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return ++notFinite, false;
    const double limit = kImportCoordinateLimit;
    if (std::fabs(x) > limit || std::fabs(y) > limit || std::fabs(z) > limit) return ++beyond, false;
    return true;
  }
};

// The message of a refused file: how many points were not finite and how
// many lay beyond the limit; the layer is left as it was.
void ShowRefusedValues(const TRefusedValues& refused);

// The message of an import that found nothing to take: the layer is left
// as it was.
void ShowNothingTaken();

// The message of a file that ends before it is whole: what was cut short
// (a line, a subprogram's name), and whether what came before was kept.
void ShowCutShort(const std::string& where, bool keptWhatCameBefore);

// A word or statement of a program that moves the tool where the drawing
// cannot follow (an offset, a cycle, an arc of a form not read), and the
// first line it stands in.
struct TSkippedWord {
  std::string word;
  int32_t line = 0;
};
// Adds the word unless it is named already.
void NameSkippedWord(std::vector<TSkippedWord>& skipped, const std::string& word, int32_t line);
// The message naming them, each with its line (the first eight), and that
// the result wants checking; none when there are none.
void ShowSkippedWords(const std::vector<TSkippedWord>& skipped);

}  // namespace drawing
