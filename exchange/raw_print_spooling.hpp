#pragma once
// Engravers installed as printers (Roland's, for one) take the plotter
// command file "PlthDat.prn" as a raw print job: the queue passes its bytes
// to the device unchanged. The queue is the one named in the output-port
// settings (block 2), matched by its name or its description.
#include <string>

namespace exchange {

inline constexpr const char* kRolandPrefix = "Roland";

// Sends the file to the printer named in block 2. false, with the warning
// "Printer error!", when the name is empty, no queue has it, or the job
// failed; the file stays where it is in every case.
bool SpoolFileToPrinter(const std::string& plotFile);
// The printer dialog; a printer whose stored name (its description when it
// has one, else its queue name) begins with "Roland" is kept in block 2
// (at most 127 characters). Any other choice changes nothing.
void ChooseRolandPrinter();

}  // namespace exchange
