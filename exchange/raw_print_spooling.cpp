/*
 * Sends the plotter file to a printer queue as a raw job, and lets the printer dialog store a
 * queue in the output-port settings. Both functions go through the port settings that core reads
 * and writes, so the name ChooseRolandPrinter stores is the one SpoolFileToPrinter later looks up
 * with platform::FindPrinter.
 */
#include "exchange/raw_print_spooling.hpp"

#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "exchange/printing.hpp"
#include "platform/printer.hpp"

namespace exchange {
namespace {

// The name a user knows the printer by: its description, else the queue.
std::string StoredNameOf(const std::string& queue) {
  // A listed queue with an empty description gives its queue name. A queue that is not listed at
  // all is returned unchanged.
  for (const platform::TPrinterDestination& d : platform::ListPrinters())
    if (d.name == queue) return d.info.empty() ? d.name : d.info;
  return queue;
}

}  // namespace

bool SpoolFileToPrinter(const std::string& plotFile) {
  const core::TPortSettings settings = core::ReadPortSettings();
  const std::string wanted = settings.PrinterName.Get();
  std::string error;
  // An empty stored name skips the lookup. A missing queue and a failed send both end in the same
  // warning; when no queue matched, error stays empty and the warning has no detail.
  const std::string queue = wanted.empty() ? std::string() : platform::FindPrinter(wanted);
  if (queue.empty() || !platform::SendRawFile(queue, plotFile, error)) {
    ShowPrinterError(error);
    return false;
  }
  return true;
}

void ChooseRolandPrinter() {
  if (!PrinterSetupDialog()) return;
  const std::string name = StoredNameOf(PrinterDeviceName());
  // Only a name whose first six characters equal kRolandPrefix is kept. A name shorter than the
  // prefix compares unequal and changes nothing.
  if (name.compare(0, 6, kRolandPrefix) != 0) return;
  core::TPortSettings settings = core::ReadPortSettings();
  settings.PrinterName.Set(name.substr(0, 127));
  core::WritePortSettings(settings);
}

}  // namespace exchange
