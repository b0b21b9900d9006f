#pragma once
// The program's sounds: ".wav" files in the "VMedia" folder of the work folder.
#include <cstdint>

namespace core {

// 10 start, 30 end; a missing file plays nothing and says nothing.
// True when a sound was started.
bool PlaySoundById(int16_t id);

}  // namespace core
