#include "core/record_channels.hpp"

namespace core {

uint8_t ChannelKinds[kChannelCount + 1] = {};

void CloseChannel(int16_t channel) {
  if (channel < 1 || channel > kChannelCount) return;
  ChannelKinds[channel] = 0;
}

}  // namespace core
