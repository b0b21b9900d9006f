#pragma once
// APT cutter-location files (command 3028): "FROM/", "GOTO/", "RAPID",
// "CIRCLE/", "FEDRAT/", "SPINDL/", "CUTTER/" and "$$" statements become one
// object appended to the target path file: a 12-record header with the box,
// the tool, the feed and the spindle speed, the cutter path as moves, rapids
// and 3D feed moves, and the closing kind-9 record. Depths are taken as
// every import takes them: z up, Z 0 the surface, the record holding the
// depth below it (-z); the FROM point only tells the moves at its height.
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/import_limits.hpp"

namespace exchange {

enum class TAptStatus : uint8_t { Complete, NotOpened, WriteFailed, Cancelled, BadPoint, Refused, Empty };

struct TAptResult {
  TAptStatus status = TAptStatus::NotOpened;
  std::vector<std::string> shown;  // the CUTTER/ and comment texts put on the screen
  // The CIRCLE/ statements whose arc was not read (no axis, its ends on no
  // circle about it), each GOTO taken straight: named in a message.
  std::vector<drawing::TSkippedWord> skipped;
};

// Statements longer than this are cut there.
inline constexpr size_t kAptStatementChars = 255;

// Appends the object to the target. Numbers are read with their exponent
// ("1.5E1" is 15). The target changes only when the whole file was read:
// Esc, a GOTO or FROM without three readable numbers (text 28), a point,
// feed or speed not finite ("NAN", "INF") or beyond the drawing's limit
// (Refused, with the message of how many), a file without a FROM or GOTO
// point (Empty, with a message) and a failed write (text 8) leave it as it
// was. The statement after a FROM is passed over, yet a point it holds is
// checked as any other. A GOTO after RAPID is a rapid; a GOTO after a
// CIRCLE/ (centre, axis, radius) runs along its arc, counter-clockwise about
// the axis, as points no farther than 0.001 mm from it.
TAptResult ReadAptFile(const std::string& aptFile, const std::string& targetPathFile);

// Command 3028: the file dialog (".APT", from the import folder), then the import.
void ImportApt(const std::string& targetPathFile);

}  // namespace exchange
