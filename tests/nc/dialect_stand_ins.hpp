#pragma once
// Profiles of every controller for runs of the tests: the dialect's own,
// with stand-ins where its header, tool-change or end writers are not there
// yet, so that its moves can be judged. The stand-ins write marked lines.
#include <array>

#include "core/nc_settings.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"

namespace nc_test {

inline void StandInHeader(nc::TPostProcessorContext& c) {
  c.ActiveToolNumber = c.FirstToolNumber;
  c.ActiveSpindleSpeed = c.FirstToolSpindleSpeed;
  nc::WriteNcLine(c, "(header stand-in)");
}

inline void StandInToolChange(nc::TPostProcessorContext& c, const nc::TNcText& axes) {
  c.ActiveToolNumber = c.ToolNumber;
  c.ActiveSpindleSpeed = c.ToolSpindleSpeed;
  c.CoolantPending = true;
  nc::WriteNcLine(c, "(tool change stand-in)");
  if (!axes.Empty()) nc::WriteNcLine(c, nc::TNcText(c.Dialect->rapidWord) + axes);
}

inline void StandInEnd(nc::TPostProcessorContext&) {}

inline const nc::TNcDialect* StandInDialectOf(int n) {
  static const auto profiles = [] {
    std::array<nc::TNcDialect, core::kControllerCount> p{};
    for (int i = 0; i < core::kControllerCount; ++i) {
      p[size_t(i)] = *nc::DialectOf(i);
      nc::TNcDialect& d = p[size_t(i)];
      if (d.WriteHeader == nullptr) d.WriteHeader = StandInHeader;
      if (d.WriteToolChange == nullptr) d.WriteToolChange = StandInToolChange;
      if (d.WriteEndSwitchOff == nullptr) d.WriteEndSwitchOff = StandInEnd;
      if (d.WriteEndClosing == nullptr) d.WriteEndClosing = StandInEnd;
    }
    return p;
  }();
  return n >= 0 && n < core::kControllerCount ? &profiles[size_t(n)] : nullptr;
}

}  // namespace nc_test
