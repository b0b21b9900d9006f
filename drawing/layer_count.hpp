#pragma once
// Raising the number of drawing layers: the layers above the highest one in
// use get empty files and the settings keep the new number.
#include <cstdint>

namespace drawing {

// When n - 1 is above LayerCount: LayerCount := n - 1, empty files for the
// new layers, and the number of layers n into the work-area settings.
void RaiseLayerCount(int16_t n);

}  // namespace drawing
