#pragma once
// DATRON macro programs (".MCR", command 3117): the tool path as a text
// program of travel and cutting moves, circles, feed, spindle-speed and tool
// commands for DATRON milling machines, in Windows-1252 with CR LF lines.
#include <string>

namespace exchange {

// The date and time of the header line ("dd.mm.yy  hh:mm:ss h "); tests set
// a fixed one. Null: the clock's.
extern std::string (*DatronClockText)();

// The program of the path file. toolNumbers: the tool commands carry the
// tool numbers (else 0). Arcs are fitted first when the arc tolerance asks
// for it. The target is replaced only when written whole: false (the old
// file kept) when the path cannot be read, a write failed or the user
// confirmed an Esc.
bool WriteDatronMcr(const std::string& pathFile, const std::string& target, bool toolNumbers);
// The tool-changer question (settings block 2, byte 50 "J"/"N"); false when
// cancelled. toolNumbers: the stored answer.
bool DatronExportOptionsDialog(bool& toolNumbers);
// The options, then the program; a failed write shows text 8.
void WriteDatronMcrFile(const std::string& pathFile, const std::string& target);
void ExportDatronMcr(const std::string& pathFile);

}  // namespace exchange
