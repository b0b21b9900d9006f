#include "machine/serial_port.hpp"

namespace machine {
namespace {
bool gPortOpen = false;
}  // namespace

bool ComPortOpen() { return gPortOpen; }

void CloseComPort() { gPortOpen = false; }

}  // namespace machine
