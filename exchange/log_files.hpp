#pragma once
// Nill & Ritz LOG files, the text engraving programs of that maker's
// machines: a header block (scale, size, offset) and objects of tool lines
// and geometry lines (points, relative and polar points, 3D points, curves,
// tangent arcs, arcs by centre, circles). The import (command 3029) draws
// them into the layer, one layer object per tool change; the export
// (command 3129) writes a path file in the same keywords. Text is
// Windows-1252, values are separated by a tab.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace exchange {

struct TLogImportResult {
  bool opened = false;
  int32_t records = 0;
  std::vector<std::string> reported;  // the lines of unknown or refused keywords
};
// Reads the LOG file and appends its drawing to the layer file.
TLogImportResult ConvertLogToLayer(const std::string& logFile, const std::string& layerFile);
void ImportLogFile(const std::string& layerFile);

// Writes the path file (or the arc-fitted copy handed as source) as a LOG
// file; size: the extents for the "SIZE=" line. The target is replaced only
// when written whole: a failed write shows text 8 and keeps the old file.
bool WriteLogFile(const std::string& sourceFile, const std::string& logFile, const core::TBox3D& size);
// Command 3129: the save dialog, the extents of the path, the arc fitting
// and WriteLogFile.
void ExportLogFile(const std::string& pathFile);

}  // namespace exchange
