// The product reaches the NC output through its export hooks.
#include "nc/hooks.hpp"

#include "nc/nc_header_lines.hpp"
#include "nc/nc_run.hpp"
#include "photo/export_hooks.hpp"

namespace nc {

namespace {

// Maps the run's status one to one onto the export result. NotRun, and any value outside the four
// named ones, falls out of the switch to NotRun.
photo::TExportResult ExportResultOf(TNcRunStatus status) {
  switch (status) {
    case TNcRunStatus::Complete: return photo::TExportResult::Complete;
    case TNcRunStatus::Cancelled: return photo::TExportResult::Cancelled;
    case TNcRunStatus::Failed: return photo::TExportResult::Failed;
    case TNcRunStatus::NotRun: break;
  }
  return photo::TExportResult::NotRun;
}

}  // namespace

// Wires the header-line dialog to the NC editor. The automatic DIN/ISO export hook then runs the
// command on the given file and hands back its translated status.
void InstallHooks() {
  NcHeaderLinesDialog = EditNcHeaderLines;
  photo::ExportHooks.ExportDinIsoAutomatic = [](const std::string& pathFile) {
    return ExportResultOf(ExportDinIsoAutomaticCommand(pathFile));
  };
}

}  // namespace nc
