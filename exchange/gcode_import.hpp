#pragma once
// DIN/ISO G-code programs into the drawing (command 3027): rapids become
// moves, G1 lines, G2/G3 arcs (by centre or by radius), tool words pens (2D)
// or objects with a tool (3D). The program is read line by line into the
// work file "VekAR2.TMP"; a clean-up pass, an optional Z shift and the
// flattening of the arcs follow before the result is appended to the target.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/path_records.hpp"
#include "drawing/import_limits.hpp"

namespace exchange {

// The options byte (settings block 0, byte 31).
enum : uint8_t {
  kGcodeConventionMask = 3,  // 1 automatic, 2 incremental, 3 (and 0) absolute arc centres
  kGcode3D = 4,              // moves and lines keep Z; tool words open objects
  kGcodeKeepObjects = 8,     // with kGcode3D: headers and tools stay in the drawing
  kGcodeInch = 16,           // coordinates in inches
};
inline constexpr uint8_t kGcodeAutomatic = 1, kGcodeIncremental = 2, kGcodeAbsolute = 3;

struct TGcodeResult {
  // 0 none, 1 a number that does not convert, 2 a short write, 3 stopped by the user,
  // 4 coordinates not finite or beyond the drawing's limit (counted in refusedPoints),
  // 5 an arc whose start and end lie on no circle about its centre (refusedLine),
  // 6 a parameter, an expression or an O-word, which the reader does not evaluate (refusedLine)
  int error = 0;
  bool opened = false;
  bool refused = false;  // the K question answered no: nothing is taken over
  bool written = false;  // a line or an arc was written
  int32_t absoluteVotes = 0, incrementalVotes = 0;
  float highestZ = 0;
  drawing::TRefusedValues refusedPoints;
  int32_t records = 0;  // written to the work file
  // The file ends inside its last line (no program end in it): the line is
  // read, but the import keeps only the wholeRecords before it.
  bool cutShort = false, wholeWritten = false;
  int32_t wholeRecords = 0;
  std::string cutLine;  // its first 39 characters
  int32_t refusedLineNumber = 0;
  std::string refusedLine;  // the refused line, its first 39 characters
  bool ended = false;       // M2 or M30 ended the program: what follows is not read
  // G words that move the tool where the drawing cannot follow (an offset,
  // a cycle, cutter compensation), and LinuxCNC's polar words.
  std::vector<drawing::TSkippedWord> skippedWords;
};

// Sees every record written, with the position it leaves the reader at
// (for an arc, its end point).
using TGcodeRecordFn = std::function<void(const core::TPathRecord& record, double x, double y)>;

// Reads the program into workFile (created anew): the records as read,
// before any clean-up. The K question is asked the first time a K word
// comes; no stops the reading (error 3). A block moves the tool only when
// it names an axis (or, in an arc mode, a centre in the arc's plane), and
// the program ends at M2 or M30, as LinuxCNC's interpreter reads it.
TGcodeResult ReadGcodeFile(const std::string& program, const std::string& workFile, uint8_t options,
                           const TGcodeRecordFn& observe = {});

// The import with the given options: reading, messages, post-processing and
// the append to the target. True when the target received the result.
bool ImportDinIso(const std::string& program, const std::string& targetPathFile, uint8_t options);

// The options form; false on Esc. The byte is stored either way.
bool AskGcodeOptions(uint8_t& options);

// Command 3027: the file dialog (NC programs, from the import folder), the
// options form and the import into the target file.
void ImportDinIsoFile(const std::string& targetPathFile);

}  // namespace exchange
