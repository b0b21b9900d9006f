#pragma once
// A path file as a picture (BMP, GIF or JPEG): drawn in one of the print
// styles into an off-screen bitmap of the chosen size, with the work area
// fitted into it, and saved by the file's extension.
#include <string>

namespace exchange {

inline constexpr int16_t kUnknownPictureTypeText = 4961;

// Command 3133. Nothing for a path of fewer than two records; the name is
// kept as chosen, its extension compared without regard to case.
void ExportBitmap(const std::string& pathFile);
// Whether the settings form asks for the JPEG quality: ".JPG" in any case.
bool BitmapFormHasQuality(const std::string& fileName);
// The bitmap settings form; the quality field only for ".JPG" names. false
// on Esc (block 3 kept).
bool BitmapSettingsDialog(const std::string& fileName);

}  // namespace exchange
