#pragma once
// The menus of the relief operations (scale, limits): a choice menu at the
// mouse with its title, two note lines and a picture, one line per
// operation. They need a relief: without one they say so and offer nothing.
#include <cstdint>
#include <span>

namespace relief {

struct TReliefMenuLine {
  uint16_t text;
  const char* picture;
};

struct TReliefMenuLook {
  uint16_t title, note1, note2;
  const char* picture;
  int16_t pictureWidth, pictureHeight;
};

// The line chosen (1-based); 0 when nothing was chosen or there is no relief
// (error text 42 shown).
int16_t RunReliefOperationMenu(const TReliefMenuLook& look, std::span<const TReliefMenuLine> lines);

}  // namespace relief
