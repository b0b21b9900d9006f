#pragma once
// The engraving fonts of the program folder as the user picks them: the
// catalogue "TRUVVZE.PAR" of their file names and descriptions, and the font
// picker with a preview of each font. The loaded font itself is
// drawing/engraving_font.hpp.
//
// "TRUVVZE.PAR" (little-endian): u16 number of fonts + 1, then the file
// names as string[12] (13 bytes) and the descriptions as string[32]
// (33 bytes), both in the order of the names.
#include <cstdint>
#include <string>
#include <vector>

#include "core/param_store.hpp"
#include "drawing/engraving_font.hpp"

namespace drawing {

inline constexpr const char* kFontCatalogueName = "TRUVVZE.PAR";
inline constexpr const char* kEmptyFontFileName = "LEER.VZE";
inline constexpr int kMaxCatalogueFonts = 2000;
inline constexpr size_t kCatalogueNameChars = 12;
inline constexpr int32_t kCatalogueEntryBytes = 13 + 33;

struct TFontCatalogue {
  std::vector<core::ShortString<12>> names;
  std::vector<core::ShortString<32>> descriptions;
  int Count() const { return int(names.size()); }
};

// Rebuilds the catalogue from the ".VZE" files of the program folder (any
// case of the extension; a name longer than 12 characters is left out with
// a journal line), sorted by name in byte order. With no font there,
// "LEER.VZE" is made from the current header and a warning says so. The
// file is replaced whole. Names always come sorted; the flag is kept for
// the callers that pass it.
void BuildFontCatalogue(bool sortByName);
// Error text 289 when the program folder holds no ".VZE" file.
void CheckFontFilesExist();
// The catalogue as the file holds it: at most 2000 fonts, and no more than
// its bytes hold whole. False (an empty catalogue) when there is no file.
bool ReadFontCatalogue(TFontCatalogue& catalogue);
// The 33 description bytes at offset 15 of a font file in the program
// folder; an empty text when the file is missing or too short.
core::ShortString<32> ReadFontDescription(const std::string& fileName);

// The picker's row for a font: the name without its extension in 9
// columns, ": " and the description (none when its length is not a
// description's).
std::string FontPickerRowText(const core::ShortString<12>& name, const core::ShortString<32>& description);
// The picker window at the right edge of the screen: on entry the name
// selects the current font, on exit it holds the chosen file name, or is
// empty when the user cancelled. The sample text (at most 30 characters;
// empty: letters, umlauts and digits) previews the selected font. The font
// loaded before stays loaded.
void PickFont(std::string& fileName, const std::string& sampleText);

void ResetEngravingFontsState();

}  // namespace drawing
