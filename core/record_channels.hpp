#pragma once
// Eight numbered channels, each holding one open record file.
#include <cstdint>

namespace core {

inline constexpr int kChannelCount = 8;

// 0 = free; otherwise the record kind of the open file. Index 0 is unused.
extern uint8_t ChannelKinds[kChannelCount + 1];

void CloseChannel(int16_t channel);

}  // namespace core
