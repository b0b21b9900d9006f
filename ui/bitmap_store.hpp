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
// unless listed otherwise below; every command icon is a drawn 16 x 16
// picture. A keyword without a recipe has no picture.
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

// The size a keyword's picture is drawn at (16 x 16 for command icons);
// 0 x 0 for a keyword the store does not know.
TPictureSize BitmapStoreSize(std::string_view keyword);

// The picture of one keyword as LoadBitmapStore registers it; an empty
// surface for a keyword the store does not know.
platform::Surface MakeStorePicture(std::string_view keyword);

// The families of pictures that share a part: the part drawn alone on
// silver, and the keywords of its members.
struct TIconFamilyMembers {
  std::string name;
  platform::Surface part;
  std::vector<std::string> members;
};
std::vector<TIconFamilyMembers> IconFamilies();

// Every keyword of the store once, grouped by the part of the program its
// command belongs to and, within it, by family ("relief: hill").
struct TPictureGroup {
  std::string name;
  std::vector<std::string> keywords;
};
std::vector<TPictureGroup> StorePictureGroups();

}  // namespace ui
