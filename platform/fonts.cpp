// FreeType faces sized the way Windows sizes a logical font: the cell height
// (win ascent + win descent) fills the requested height, and a requested
// average width scales the glyphs horizontally. Fixed-pitch fonts advance by
// exactly their width, so the program's 8 x 16 character grid holds.
#include "platform/fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>

#include "platform/codepage.hpp"
#include "platform/font_file_cache.hpp"

namespace platform {

namespace {

FT_Library Library() {
  // Lives for the whole run: fonts handed out may outlive any cache reset.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FcConfig* gFontConfig = nullptr;
std::mutex gFontConfigLock;  // the configuration is loaded by whichever thread asks first
bool gFontConfigReleaseSet = false;
std::future<void> gFontConfigLoader;

// fontconfig keeps allocations of its own until the configuration goes.
void ReleaseFontConfigAtExit() {
  if (gFontConfigReleaseSet) return;
  gFontConfigReleaseSet = true;
  std::atexit([] {
    if (gFontConfigLoader.valid()) gFontConfigLoader.wait();
    std::lock_guard<std::mutex> lock(gFontConfigLock);
    if (gFontConfig) FcConfigDestroy(gFontConfig);
    gFontConfig = nullptr;
  });
}

FcConfig* FontConfig() {
  std::lock_guard<std::mutex> lock(gFontConfigLock);
  if (!gFontConfig) {
    ReleaseFontConfigAtExit();
    gFontConfig = FcInitLoadConfigAndFonts();
  }
  return gFontConfig;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The installed faces that stand in for the program's Windows faces, best first.
std::vector<std::string> Substitutes(std::string_view face) {
  const std::string f = Lower(face);
  if (f == "courier new" || f == "courier") return {"Liberation Mono", "DejaVu Sans Mono", "monospace"};
  if (f == "arial" || f == "helvetica") return {"Liberation Sans", "DejaVu Sans", "Arimo", "sans-serif"};
  if (f == "tahoma" || f == "ms sans serif") return {"DejaVu Sans", "Liberation Sans", "sans-serif"};
  if (f == "times new roman") return {"Liberation Serif", "DejaVu Serif", "serif"};
  return {std::string(face), "sans-serif"};
}

bool IsGeneric(const std::string& family) {
  return family == "monospace" || family == "sans-serif" || family == "serif";
}

// fontconfig's best file for family; when `exact`, only if the match really
// is that family (fontconfig otherwise answers with its nearest face).
std::string MatchFamily(const std::string& family, int weight, bool exact) {
  FcConfig* cfg = FontConfig();
  if (!cfg) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(cfg, pat, &result);
  FcPatternDestroy(pat);
  std::string file;
  if (match) {
    bool familyOk = !exact;
    FcChar8* name = nullptr;
    for (int i = 0; !familyOk && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      familyOk = Lower(reinterpret_cast<const char*>(name)) == Lower(family);
    FcChar8* path = nullptr;
    if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  return file;
}

// The answers kept between runs, when the program asked for them.
struct TKeptAnswers {
  std::string path, stamp;  // path "" when answers are not kept
  TFontFileAnswers answers;
};

TKeptAnswers& Kept() {
  static TKeptAnswers kept;
  return kept;
}

std::map<std::pair<std::string, bool>, std::string>& FileCache() {
  static std::map<std::pair<std::string, bool>, std::string> cache;
  return cache;
}

std::vector<std::shared_ptr<const Font>>& FontCache() {
  // Never destroyed: the faces it holds stay until the process ends, which
  // frees them at once; closing each face at the exit only made it slower.
  static auto* cache = new std::vector<std::shared_ptr<const Font>>;
  return *cache;
}

// Weighted average width of the lower-case letters and the space, in font
// units: the average character width a logical font's width refers to
// (weights per thousand as the OpenType OS/2 table defines them).
double AverageCharWidth(FT_Face face) {
  static constexpr std::array<int, 27> kWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                                   56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
  double sum = 0;
  int weightSum = 0;
  for (size_t i = 0; i < kWeights.size(); ++i) {
    const FT_ULong ch = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
    const FT_UInt gi = FT_Get_Char_Index(face, ch);
    if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) != 0) continue;
    sum += double(face->glyph->advance.x) * kWeights[i];
    weightSum += kWeights[i];
  }
  if (weightSum >= 500) return sum / weightSum;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
  return face->units_per_EM / 2.0;
}

}  // namespace

struct Font::Impl {
  FT_Face face = nullptr;
  bool embolden = false;  // weight asks for bold but the face is not
  bool blankMissing = false;  // the face's sign for a missing glyph draws nothing: "?" stands in
  int fixedAdvance = 0;   // > 0 for fixed pitch
  FT_Matrix rotation{0x10000, 0, 0, 0x10000};
  bool rotated = false;
  mutable std::array<int16_t, 256> advances;  // by code page byte
  mutable std::array<std::optional<GlyphBitmap>, 256> glyphs;
  // Characters beyond the code page (file names'): few, kept as they come.
  mutable std::map<uint32_t, int16_t> otherAdvances;
  mutable std::map<uint32_t, GlyphBitmap> otherGlyphs;
  Impl() { advances.fill(-1); }
  ~Impl() {
    if (face) FT_Done_Face(face);
  }
  FT_UInt GlyphIndex(uint32_t codePoint) const {
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    return index == 0 && blankMissing ? FT_Get_Char_Index(face, '?') : index;
  }
  int LoadAdvance(uint32_t codePoint) const;
  GlyphBitmap Render(uint32_t codePoint) const;
};

Font::Font(const std::string& path, const FontSpec& fontSpec) : spec_(fontSpec), path_(path), impl_(std::make_unique<Impl>()) {
  spec_.height = std::max(spec_.height, 1);
  ascent_ = (spec_.height * 4 + 2) / 5;
  const double angle = spec_.escapement / 10.0 * std::numbers::pi / 180.0;
  cos_ = std::cos(angle);
  sin_ = std::sin(angle);
  FT_Library lib = Library();
  if (!lib || path.empty() || FT_New_Face(lib, path.c_str(), 0, &impl_->face) != 0) {
    impl_->face = nullptr;
    return;
  }
  FT_Face face = impl_->face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    impl_->face = nullptr;
    return;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  const double upem = face->units_per_EM;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double asc = face->ascender, desc = -face->descender;
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  if (asc + desc <= 0) asc = upem * 0.8, desc = upem * 0.2;
  const double emY = spec_.height * upem / (asc + desc);
  const double avg = AverageCharWidth(face);
  const double emX = spec_.width > 0 ? spec_.width * upem / avg : emY;
  ascent_ = std::clamp(int(std::lround(asc * emY / upem)), 0, spec_.height);
  FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(emY * 64)), 72, 72);
  impl_->embolden = spec_.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
  impl_->blankMissing = FT_Load_Glyph(face, 0, FT_LOAD_NO_SCALE) != 0 ||
                        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours <= 0;
  if (spec_.fixedPitch)
    impl_->fixedAdvance = spec_.width > 0 ? spec_.width : std::max(1, int(std::lround(avg * emX / upem)));
  if (spec_.escapement % 3600 != 0) {
    impl_->rotated = true;
    impl_->rotation = {FT_Fixed(std::lround(cos_ * 65536)), FT_Fixed(std::lround(-sin_ * 65536)),
                       FT_Fixed(std::lround(sin_ * 65536)), FT_Fixed(std::lround(cos_ * 65536))};
  }
}

Font::~Font() = default;

bool Font::Valid() const { return impl_->face != nullptr; }

std::shared_ptr<const Font> Font::FromFile(const std::string& path, const FontSpec& fontSpec) {
  return std::shared_ptr<const Font>(new Font(path, fontSpec));
}

int Font::Impl::LoadAdvance(uint32_t codePoint) const {
  FT_Set_Transform(face, nullptr, nullptr);
  int px = 0;
  if (FT_Load_Glyph(face, GlyphIndex(codePoint), FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0)
    px = int((face->glyph->advance.x + 32) >> 6) + (embolden ? 1 : 0);
  return std::clamp(px, 0, 32767);
}

int Font::Advance(uint32_t codePoint) const {
  if (!impl_->face) return 0;
  if (impl_->fixedAdvance > 0) return impl_->fixedAdvance;
  const int byte = UnicodeToCp1252(codePoint);
  int16_t& a = byte >= 0 ? impl_->advances[size_t(byte)] : impl_->otherAdvances.try_emplace(codePoint, -1).first->second;
  if (a < 0) a = int16_t(impl_->LoadAdvance(codePoint));
  return a;
}

int Font::TextWidth(std::string_view s) const {
  if (!impl_->face) return 0;
  int w = 0;
  for (size_t i = 0; i < s.size();) w += Advance(NextTextCodePoint(s, i));
  return w;
}

GlyphBitmap Font::Impl::Render(uint32_t codePoint) const {
  GlyphBitmap g;
  if (!face) return g;
  FT_Matrix turn = rotation;  // FreeType takes it as its own
  FT_Set_Transform(face, rotated ? &turn : nullptr, nullptr);
  FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, GlyphIndex(codePoint), flags) != 0) return g;
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = face->glyph->bitmap;
  g.left = face->glyph->bitmap_left;
  g.top = -face->glyph->bitmap_top;
  g.width = int32_t(bm.width);
  g.height = int32_t(bm.rows);
  g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
  for (int32_t y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int32_t x = 0; x < g.width; ++x) {
      uint8_t v = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
        v = uint8_t(bm.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, int(bm.num_grays) - 1));
      else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = v;
    }
  }
  return g;
}

const GlyphBitmap& Font::Glyph(uint32_t codePoint) const {
  const int byte = UnicodeToCp1252(codePoint);
  if (byte < 0) {
    auto it = impl_->otherGlyphs.find(codePoint);
    if (it == impl_->otherGlyphs.end()) it = impl_->otherGlyphs.emplace(codePoint, impl_->Render(codePoint)).first;
    return it->second;
  }
  std::optional<GlyphBitmap>& slot = impl_->glyphs[size_t(byte)];
  if (!slot) slot = impl_->Render(codePoint);
  return *slot;
}

std::string FindFontFile(std::string_view face, int weight) {
  const bool bold = weight >= 600;
  auto& cache = FileCache();
  const auto key = std::make_pair(Lower(face), bold);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  TKeptAnswers& kept = Kept();
  if (auto it = kept.answers.find(key); it != kept.answers.end() && FontFileAnswerHolds(it->second))
    return cache[key] = it->second.file;
  std::string file;
  for (const std::string& family : Substitutes(face)) {
    file = MatchFamily(family, weight, !IsGeneric(family));
    if (!file.empty()) break;
  }
  cache[key] = file;
  if (!kept.path.empty() && !file.empty()) {  // no face found may be for a passing reason: not kept
    kept.answers[key] = AnswerForFile(file);
    WriteFontFileAnswers(kept.path, kept.stamp, kept.answers);
  }
  return file;
}

void KeepFontFilesIn(const std::string& path) {
  TKeptAnswers& kept = Kept();
  kept.stamp = path.empty() ? std::string() : FontSetupStamp();
  kept.path = kept.stamp.empty() ? std::string() : path;
  kept.answers = ReadFontFileAnswers(kept.path, kept.stamp);
}

std::shared_ptr<const Font> GetFont(const FontSpec& asked) {
  FontSpec fontSpec = asked;
  fontSpec.height = std::max(fontSpec.height, 1);
  auto& cache = FontCache();
  for (const auto& f : cache)
    if (f->Spec() == fontSpec) return f;
  // Sized and rotated variants are made per call; keep the cache bounded by
  // dropping the fonts nobody holds any more.
  if (cache.size() >= 64)
    std::erase_if(cache, [](const std::shared_ptr<const Font>& f) { return f.use_count() == 1; });
  auto font = Font::FromFile(FindFontFile(fontSpec.face, fontSpec.weight), fontSpec);
  cache.push_back(font);
  return font;
}

void LoadFontConfigurationAhead() {
  if (gFontConfigLoader.valid()) return;
  // Kept answers are likely all the start-up needs; a face they miss loads
  // the configuration when it is asked for.
  if (!Kept().answers.empty()) return;
  {
    // Set up here, on the calling thread: the release at the exit waits for
    // the loader first, so nothing it loads is left behind.
    std::lock_guard<std::mutex> lock(gFontConfigLock);
    ReleaseFontConfigAtExit();
  }
  try {
    gFontConfigLoader = std::async(std::launch::async, [] { FontConfig(); });
  } catch (const std::system_error&) {
    // No thread to spare: the first font looked up loads it.
  }
}

void ResetFontCache() {
  FontCache().clear();
  FileCache().clear();
  Kept() = TKeptAnswers{};
}

}  // namespace platform
