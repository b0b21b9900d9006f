#pragma once
// Screen fonts through FreeType and fontconfig. A font is asked for as a
// Windows logical font (face name, cell height, average character width,
// weight, pitch, escapement) and resolves to an installed face: "Courier New"
// to Liberation Mono, "Arial" to Liberation Sans, "Tahoma" to DejaVu Sans,
// with fallbacks. Faces are loaded once and fonts cached per description.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FontSpec {
  std::string face;         // Windows face name, e.g. "Courier New"
  int height = 16;          // cell height in pixels (ascent + descent)
  int width = 0;            // average character width in pixels; 0 = the face's own proportions
  int weight = 400;         // 100..900; 600 and above selects the bold face
  bool fixedPitch = false;  // every character advances exactly `width` pixels
  int escapement = 0;       // text direction in tenths of a degree, counter-clockwise
  bool operator==(const FontSpec&) const = default;
};

// One rendered glyph: coverage 0..255, rows top first. (left, top) is the
// bitmap's top-left pixel relative to the pen point on the baseline, y down.
struct GlyphBitmap {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Valid() const;                // false when no face could be loaded: draws nothing, widths 0
  const FontSpec& Spec() const { return spec_; }
  const std::string& FilePath() const { return path_; }
  int CellHeight() const { return spec_.height; }
  int Ascent() const { return ascent_; }  // cell top to baseline
  // Characters by code point. A file name's character beyond the code page
  // (an escape in the program's text, see codepage.hpp) is drawn as the face
  // has it; one the face lacks shows the face's sign for a missing glyph.
  int Advance(uint32_t codePoint) const;  // whole pixels, along the text direction
  int TextWidth(std::string_view cp1252) const;  // an escape counts as its one character
  const GlyphBitmap& Glyph(uint32_t codePoint) const;  // rotated by the escapement
  double DirectionCos() const { return cos_; }
  double DirectionSin() const { return sin_; }

  // A font from a given file (tests, and the resolution of GetFont).
  static std::shared_ptr<const Font> FromFile(const std::string& path, const FontSpec& fontSpec);

 private:
  struct Impl;
  Font(const std::string& path, const FontSpec& fontSpec);
  FontSpec spec_;
  std::string path_;
  int ascent_ = 0;
  double cos_ = 1, sin_ = 0;
  std::unique_ptr<Impl> impl_;
};

// The font for fontSpec, cached: the same description gives the same font.
std::shared_ptr<const Font> GetFont(const FontSpec& fontSpec);

// The file of the installed face that stands in for a Windows face name at a
// weight; "" when there is none.
std::string FindFontFile(std::string_view face, int weight);

// Forgets the fonts and the files found, and stops keeping answers.
void ResetFontCache();

// Keeps the files found for face names in the file at path between runs
// (see font_file_cache.hpp), and takes those kept there while the font
// set-up is unchanged. Call it before the first font and before
// LoadFontConfigurationAhead, which then loads nothing while kept answers
// hold. A path of "" keeps nothing.
void KeepFontFilesIn(const std::string& path);

// Starts loading the installed fonts' configuration (tens of configuration
// files and the font folders' caches) on a thread of its own, so that the
// start-up does its other work meanwhile; the first font looked up waits for
// it. Without a call, the first lookup loads it.
void LoadFontConfigurationAhead();

}  // namespace platform
