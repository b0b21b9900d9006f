#pragma once
// The engraving fonts: the catalogue "TRUVVZE.PAR" and the character view.
// The loaded font itself is drawing/engraving_font.hpp.
#include "drawing/engraving_font.hpp"

namespace drawing {

void ResetCharacterView();
// Rebuilds "TRUVVZE.PAR" in the current folder from the "*.VZE" files there.
void BuildFontCatalogue(bool sortByName);

}  // namespace drawing
