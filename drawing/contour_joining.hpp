#pragma once
// Imported drawings often come as many separate pieces whose ends meet only
// approximately. Joining chains them into as few contours as possible: the
// end of each chain is joined to the nearest free end of another piece
// within a tolerance that grows from pass to pass, both ends of every chain
// get their turn, and the closed contours are finally separated from the
// open ones and oriented (outer counter-clockwise, holes clockwise).
//
// A piece is a kind-11 record with the records after it up to the next
// kind 11; records of other kinds travel with their piece.
#include <cstdint>
#include <string>

#include "core/work_file_names.hpp"

namespace drawing {

// Codes the passes leave in IoErrorCode (ShowPathError shows "KONTBILD").
enum : int32_t {
  kJoinNoData = 100,       // the source holds fewer than 4 records, or a pass wrote fewer than 2
  kJoinTooManyPieces = 101,
  kJoinShortWrite = 102,
};

// The passes' own work files: a caller may hold its data (or the file to
// join) in any of the shared path files.
inline constexpr const char* kJoinInputFile = core::kJoinInputWorkFile;    // input of later passes, then the closed contours
inline constexpr const char* kJoinOutputFile = core::kJoinOutputWorkFile;  // output of every pass
inline constexpr const char* kJoinOpenFile = core::kJoinResultWorkFile;    // the result gathered before it replaces the file

// Joins the pieces of the file in passes at 0.01, 0.04, 0.16 and 0.64 mm;
// the file then holds the contours that stayed open followed by the
// oriented closed ones. The file is replaced only by a complete result; a
// failure leaves it as it was with its code in IoErrorCode.
void JoinOpenContours(const std::string& fileName);
// One pass: closed pieces first, then chains grown from the end of each
// free piece. keep = 1 writes a line across gaps of 0.001 and more.
// openCount: the chains that stayed open. show = 1 runs a progress bar and
// draws each chain (colour 13 closed, 14 open).
void JoinContoursPass(const std::string& source, const std::string& destination, uint8_t keep, float tolerance,
                      int32_t& openCount, uint8_t show);
// Contours whose last point equals their first go to the closed
// destination, the others to the open one (drawn in colour 14); only kinds
// 10, 11 and 12 are copied. Both destinations are rewritten.
void SplitClosedAndOpenContours(const std::string& source, const std::string& closedDestination,
                                const std::string& openDestination, uint8_t show);

}  // namespace drawing
