#pragma once
// The content of the bitmap store behind core::LoadBitmapResource: every
// picture the program names by keyword, drawn here in code so that no
// picture file has to be found at start-up.
//
// Two name spaces, as the keywords have them: a keyword with a leading "_"
// is one of the program's own pictures, any other one of the command-icon
// library. Both are looked up without regard to case.
//
// The pictures the screen toolkit names (buttons, marks, flags, status
// pictures, the logo) are drawn at the sizes their callers copy: 16 x 16
// unless listed otherwise below. Command icons that have no drawing of their
// own yet get a tile: the keyword's first two letters on a coloured square.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.hpp"

namespace ui {

// Silver: the pixels of an icon that a coloured button face replaces.
inline constexpr uint32_t kIconSilver = 0xC0C0C0;

struct TPictureSize {
  int16_t width, height;
};

// Registers every picture of the store with core::RegisterBitmapResource.
// Called once at start-up; calling it again registers the same pictures.
void LoadBitmapStore();

// The keywords of the pictures drawn by hand (with "_" where it belongs),
// and those of the command icons, in the spelling they are named with.
const std::vector<std::string>& HandDrawnPictureKeywords();
const std::vector<std::string>& CommandIconKeywords();

// The size a keyword's picture is drawn at (16 x 16 for icons and tiles).
TPictureSize BitmapStoreSize(std::string_view keyword);

// The picture of one keyword as LoadBitmapStore registers it; an empty
// surface for a keyword the store does not know.
platform::Surface MakeStorePicture(std::string_view keyword);

}  // namespace ui
