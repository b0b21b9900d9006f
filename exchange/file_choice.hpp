#pragma once
// The file dialog of the exchange formats: it starts in the folder the
// import (or, saving, the export) dialogs last used, and that folder keeps
// the chosen file's.
#include <cstdint>
#include <string>

namespace exchange {

// extension: for kind 0 the one extension offered (".MCR"); kind: the data
// kind of the dialog's filter table. Empty: cancelled.
std::string ChooseExchangeFile(const std::string& extension, uint8_t kind, bool save);

}  // namespace exchange
