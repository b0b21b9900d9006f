#pragma once
// The serial port the machine drivers talk through.
namespace machine {

bool ComPortOpen();
// Discards pending input and output and closes the port when it is open.
void CloseComPort();

}  // namespace machine
