#pragma once
// The file dialog of the exchange formats: it starts in the folder the
// import (or, saving, the export) dialogs last used, and that folder keeps
// the chosen file's. And the one message of a failed export write.
#include <cstdint>
#include <string>

namespace exchange {

// extension: for kind 0 the one extension offered (".MCR"); kind: the data
// kind of the dialog's filter table. Empty: cancelled.
std::string ChooseExchangeFile(const std::string& extension, uint8_t kind, bool save);

// The message of an export whose file could not be written (text 8). The
// failure counts as reported: its code is cleared, so that the dispatcher
// does not show the same failure a second time.
void ShowExportWriteError();

}  // namespace exchange
