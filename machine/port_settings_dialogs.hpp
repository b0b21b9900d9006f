#pragma once
// The two forms over the output-port settings (block 2, core::TPortSettings)
// that the plotter and laser outputs send with: the serial form (port, baud,
// parity, stop and data bits, handshake, delay) and the plotter form (output
// target, file extension, coordinate separator, park position, lift height,
// plotter unit).
namespace machine {

// The handshake entries of the serial form, values 1..4.
inline constexpr const char* kHandshakeEntries[4] = {" RTS/CTS", " DTR/DSR", "XON/XOFF", "      NO"};

// Stored when the form was not cancelled and a value changed; a parity
// answer other than E, N or O (either case) keeps the stored letter.
void SerialPortSettingsDialog();
// A printer-queue target 'D' becomes the file target 'J'; block 2 is
// written back in any case.
void NormalisePortSettingsFlag();
// NormalisePortSettingsFlag, then the plotter form; stored when not
// cancelled and a value changed (the extension upper-cased).
void PlotterPortSettingsDialog();

}  // namespace machine
