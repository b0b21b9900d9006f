#include "nc/nc_words.hpp"

#include <algorithm>
#include <cmath>

#include "nc/nc_dialects.hpp"
#include "nc/nc_numbers.hpp"
#include "nc/nc_output.hpp"

namespace nc {

TNcText NcToolCallWord(TPostProcessorContext& c) {
  c.BlockNumberAtToolCall = true;
  TNcText t(c.Dialect->toolCallLetter);
  AppendDecimal(t, c.ActiveToolNumber);
  c.ToolPathLength = 0.0;
  return t;
}

TNcText NcSpindleWord(TPostProcessorContext& c) {
  if (c.ActiveSpindleSpeed > kSpindleSpeedLimit) c.ActiveSpindleSpeed = kSpindleSpeedLimit;
  if (c.ActiveSpindleSpeed == 0.0f) return {};
  TNcText t(c.Dialect->spindleLetter);
  AppendNcNumber(c, t, std::nearbyint(c.ActiveSpindleSpeed));
  return t;
}

TNcText NcFeedWord(TPostProcessorContext& c) {
  if (!(c.LastFeedWritten > kSmallestFeed)) return {};
  TNcText t(" F");
  AppendNcNumber(c, t, float(c.LastFeedWritten * 1000.0f));
  return t;
}

TNcText DepthSpindleWord(TPostProcessorContext& c, float z) {
  constexpr float kFullPower = 15000.0f;
  const float depth = std::isnan(z) ? 0.0f : std::clamp(z, 0.0f, 1.0f);
  if (std::isnan(z)) c.InvalidNumber = true;
  TNcText t(" S");
  AppendDecimal(t, int64_t(std::nearbyint(kFullPower * depth)));
  return t;
}

TNcText NcCoolantWord(TPostProcessorContext& c) {
  c.CoolantPending = false;
  return TNcText(c.Settings.CoolantOn != 0 ? c.Dialect->coolantOnWord : c.Dialect->coolantOffWord);
}

}  // namespace nc
