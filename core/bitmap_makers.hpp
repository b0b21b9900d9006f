#pragma once
// Bitmap resources drawn on demand: a keyword of the store of
// base_drawing.hpp (`RegisterBitmapResource`, `LoadBitmapResource`) whose
// picture is drawn by `make` when it is first asked for, then kept. Most of
// the program's own pictures are never shown in a run, and drawing them
// all at the start would cost every run, a headless one included, the time.
#include <functional>
#include <string_view>

#include "platform/surface.hpp"

namespace core {

void RegisterBitmapMaker(std::string_view name, std::function<platform::Surface()> make);

}  // namespace core
