#include "drawing/engraving_fonts.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace drawing {
namespace {

struct CharacterView {
  std::string setName;
  uint8_t afterName = 255;
  uint8_t current = 'A';
  uint8_t last = 0;
};
CharacterView gCharacterView;

constexpr size_t kNameBytes = 13;
constexpr size_t kDescriptionBytes = 33;
constexpr size_t kMaxFonts = 2000;

}  // namespace

void ResetCharacterView() { gCharacterView = CharacterView{}; }

// The catalogue: a u16 count, the 13-byte file names, then the 33-byte
// descriptions. Descriptions are read from the fonts when the font module
// loads them; until then a font is described by its file name.
void BuildFontCatalogue(bool) {
  std::vector<std::string> names;
  platform::FindState state;
  platform::FindEntry e;
  for (int r = platform::FindFirst("*.VZE", 0, state, e); r == 0 && names.size() < kMaxFonts;
       r = platform::FindNext(state, e))
    names.push_back(e.name.substr(0, kNameBytes - 1));
  platform::FindClose(state);
  std::sort(names.begin(), names.end());
  std::string out(2, '\0');
  out[0] = char(names.size() & 0xFF);
  out[1] = char(names.size() >> 8);
  for (const auto& n : names) out += n + std::string(kNameBytes - n.size(), '\0');
  for (const auto& n : names) out += n + std::string(kDescriptionBytes - n.size(), '\0');
  platform::WriteFileReplacing("TRUVVZE.PAR", out);
}

}  // namespace drawing
