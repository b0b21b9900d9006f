#pragma once
// Mastercam NCI files (the version-8 intermediate tool-path text): every
// entry a code line and a parameter line. The import (from the Mastercam
// import menu, command 3019) turns moves, lines and arcs into path records,
// in 3D with one layer object per tool; the export (command 3125) writes a
// path file as tool changes, rapids, plunges, feeds and arcs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "drawing/import_limits.hpp"

namespace exchange {

// The records of an import appended to the layer file (through the work
// file "VekAR2.TMP"); false when nothing could be appended.
bool AppendImportedRecords(std::vector<core::TPathRecord>& records, const std::string& layerFile);

enum class TNciMode : uint8_t { ThreeD = 1, TwoD = 2 };

struct TNciImportResult {
  bool opened = false;
  int32_t records = 0;
  std::vector<std::string> messages;  // the info-line texts, in order
  drawing::TRefusedValues refused;    // points beyond the drawing's limit: then nothing is written
  bool draws = false;                 // a line or a curve was read (moves alone draw nothing)
};
// Converts the NCI file into the vector file (created anew). Numbers are
// read with their exponent ("1.5e1" is 15). Nothing is written when the NCI
// file cannot be read or holds a point (or an arc's centre) beyond the
// drawing's limit (refused counts them).
TNciImportResult ConvertNciToPath(const std::string& nciFile, const std::string& vectorFile, TNciMode mode);
// ConvertNciToPath into "VekAR2.TMP" of the work folder, then appended to
// the layer file. A file that cannot be read shows text 28 and leaves the
// layer as it was, as does a refused file (with the message of how many
// points), and a file that draws nothing (with a message). true when the
// layer received the conversion.
bool ReadNciIntoLayer(const std::string& nciFile, const std::string& layerFile, TNciMode mode);
// Asks for the file (".NCI") and reads it into the layer.
void ImportNciFile(const std::string& layerFile, TNciMode mode);

// Numbers of the NCI parameter lines: "12.", "12.5", "0.5", "-2.".
std::string FormatNciNumber(float x);
std::string FormatNciInteger(float x);

struct TNciReturnPosition {
  float a = 0, b = 0, c = 0;
};
// The NCI program of the path file with the return position of the end
// entry. The target is replaced only when written whole; a failed write
// shows text 8 and keeps the old file. false also for an unreadable source.
bool WriteNciProgram(const std::string& pathFile, const std::string& nciFile, const TNciReturnPosition& ret);
// Command 3125: the save dialog, the return-position form (kept in the NC
// settings), then WriteNciProgram.
void ExportNciFile(const std::string& pathFile);

}  // namespace exchange
