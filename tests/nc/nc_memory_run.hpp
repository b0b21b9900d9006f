#pragma once
// A run context of one controller that writes into memory: the factory
// settings with a safe height of 5 and coolant on, no block numbers, tool 1
// in use and the path asking for tool 2. Lines come back joined by "|".
#include <memory>
#include <string>

#include "core/nc_settings.hpp"
#include "nc/nc_context.hpp"
#include "nc/nc_dialects.hpp"
#include "nc/nc_output.hpp"
#include "nc/nc_text.hpp"

namespace nc_test {

class TMemorySink final : public nc::TNcSink {
 public:
  bool Begin(const std::string&) override { return true; }
  size_t Write(const char* data, size_t size) override {
    bytes.append(data, size);
    return size;
  }
  bool Finish(bool) override { return true; }
  std::string bytes;
};

struct TMemoryRun {
  explicit TMemoryRun(int controller) {
    c->ControllerType = uint8_t(controller);
    c->Dialect = nc::DialectOf(controller);
    c->Settings = core::DefaultNcSettings();
    c->Settings.BlockNumberMode = 0;
    c->Settings.SafeZ = 5.0f;
    c->Settings.CoolantOn = 1;
    c->Sink = &sink;
    c->ToolTable.resize(size_t(nc::kToolTableSize));
    c->ToolName = "Fraeser";
    c->ActiveToolNumber = 1, c->ActiveSpindleSpeed = 100.0f;
    c->ToolNumber = 2, c->ToolSpindleSpeed = 120.0f;
    c->CoolantPending = false;
  }
  void SameTool() { c->ToolNumber = c->ActiveToolNumber, c->ToolSpindleSpeed = c->ActiveSpindleSpeed; }
  void Options(int controller, void (*change)(core::TNcControllerOptions&)) {
    core::TNcControllerOptions o = c->Settings.ControllerOptions[controller];
    change(o);
    c->Settings.ControllerOptions[controller] = o;
  }
  // The output since the last call, lines joined by "|".
  std::string Lines() {
    nc::FlushNcBuffer(*c);
    std::string out;
    const std::string end(nc::NcLineEnd(*c));
    for (size_t p = 0; p < sink.bytes.size();) {
      size_t e = sink.bytes.find(end, p);
      if (e == std::string::npos) e = sink.bytes.size();
      if (!out.empty() || p > 0) out += '|';
      out += sink.bytes.substr(p, e - p);
      p = e + end.size();
    }
    sink.bytes.clear();
    return out;
  }
  std::unique_ptr<nc::TPostProcessorContext> c = std::make_unique<nc::TPostProcessorContext>();
  TMemorySink sink;
};

}  // namespace nc_test
