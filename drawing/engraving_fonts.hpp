#pragma once
// The engraving fonts: the loaded font and the catalogue "TRUVVZE.PAR".
namespace drawing {

void ResetCharacterView();
// Rebuilds "TRUVVZE.PAR" in the current folder from the "*.VZE" files there.
void BuildFontCatalogue(bool sortByName);
void FreeEngravingFont();

}  // namespace drawing
