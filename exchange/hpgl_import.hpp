#pragma once
// HP-GL and HP-GL/2 plot files into the drawing (command 3008): moves and
// lines become path records 11 and 10, arcs and circles are flattened, and
// each pen selection sends what follows into the drawing layer of that pen.
// The file is scanned in windows; commands the reader does not draw with are
// listed on the info line and never stop the import.
#include <cstdint>
#include <string>

#include "drawing/import_limits.hpp"

namespace exchange {

inline constexpr int32_t kHpglWindowBytes = 3000;
// Bytes a token may still need: none is started closer to a window's end
// unless the window is the file's last.
inline constexpr int32_t kHpglTokenReserve = 80;
// The window the reader scans in (tests make it small to cross its edges
// often); at least 2 x kHpglTokenReserve is used.
extern int32_t HpglWindowBytes;

struct THpglResult {
  bool complete = false;  // false: a number did not convert, a write failed or a window ran out
  std::string skipped;    // the commands not drawn with, each followed by ";", at most 255 characters
  drawing::TRefusedValues refused;  // points beyond the limit: then nothing was written
};

// Appends the plot file's drawing to the target path file and the layer
// files, in mm (the plotter unit of the port settings per step). A file
// that cannot be opened writes nothing (FileErrorState tells why), nor does
// one with a point beyond the drawing's limit (refused says how many) or a
// number that does not convert (complete false).
THpglResult ReadHpglFile(const std::string& plotFile, const std::string& targetPathFile);
// The import of a named file with its messages: a file that draws nothing
// says so, a damaged one shows the error; the info line names the skipped
// commands.
void ImportHpglNamed(const std::string& plotFile, const std::string& targetPathFile);

// Command 3008: the file dialog (HP-GL files, from the import folder, which
// keeps the chosen file's folder), then the import into the target file,
// the skipped commands on the info line, error text 58 when it was refused.
void ImportHpgl(const std::string& targetPathFile);

void ResetHpglImportState();

}  // namespace exchange
