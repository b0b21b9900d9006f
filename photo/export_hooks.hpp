#pragma once
// How the product reaches the exports, which live in folders above it: the
// NC output and the export menu with its dispatcher fill these slots from
// their own install functions. An empty slot does nothing.
#include <cstdint>
#include <string>

namespace photo {

// How an export ended; the direct chain starts nothing after a failure or
// a cancel.
enum class TExportResult : uint8_t { Complete, Cancelled, Failed, NotRun };

struct TExportHooks {
  // The NC program for the controller and output file chosen last, without
  // dialogs; as "DIN/ISO automatic" does, the file is asked for once while
  // none was chosen (a cancel writes nothing and says so).
  TExportResult (*ExportDinIsoAutomatic)(const std::string& pathFile) = nullptr;
  // The export menu for a finished tool path.
  void (*ExportMenu)(const std::string& pathFile) = nullptr;
  // The export or import of the command in core::CommandCode.
  void (*ImportExportDispatch)(const std::string& pathFile, bool quick) = nullptr;
};
extern TExportHooks ExportHooks;

// "VekAR1.TMP" in the work folder: the tool-path layers gathered for an export.
std::string ToolPathSelectionFile();

// Gathers the tool-path layers into ToolPathSelectionFile() for an export or
// a hand-over. False after an error box (text 4740): the file is as it was,
// and the caller exports and hands over nothing.
bool GatherToolPathsForExport();

}  // namespace photo
