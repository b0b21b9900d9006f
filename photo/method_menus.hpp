#pragma once
// Two small menus of the product: the method chooser of the wizard (line
// hatch, point raster, dither, contour hatching; the chosen method runs at
// once) and the result preview menu (paths, material-removal preview or its
// rendered form, in one of two palettes), whose choice is stored in the
// photo-engraving settings and shown at once.
#include <cstdint>
#include <string>

#include "ui/choice_menu.hpp"

namespace photo {

// Result kinds of the methods: 1 point raster, 2 dither (and dot raster),
// 3 line hatch or contour hatching.
inline constexpr uint16_t kResultPointRaster = 1, kResultDither = 2, kResultHatch = 3;

// Runs until a method entry was chosen or the menu left (help shows its
// page and the menu again). The result kind changes only when the chosen
// method ran to its end; the line hatch sets the preview depth.
void RasterMethodMenu(uint16_t& resultKind, float& previewDepth);
void BuildRasterMethodMenu(ui::TChoiceMenu& menu);

// Entries 1-3 choose the preview kind (0, 1, 2) and store it with the
// palette; entry 4 toggles the palette (1006 <-> 1007, another value
// becomes 1007) and stores nothing until a kind is chosen.
void ResultPreviewMenu(uint16_t& previewKind, uint16_t& previewPalette, float previewDepth);
void BuildResultPreviewMenu(ui::TChoiceMenu& menu, uint16_t previewKind, uint16_t previewPalette);
uint16_t TogglePreviewPalette(uint16_t palette);
// Kind and palette into settings block 27, then the result shown.
void StoreResultPreviewSettings(uint16_t previewKind, uint16_t previewPalette, float previewDepth);
// Text 3936 for 1007, text 1740 for any other palette.
std::string PaletteKindLabel(uint16_t palette);

}  // namespace photo
