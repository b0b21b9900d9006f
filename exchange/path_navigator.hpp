#pragma once
// Two tools of the export helper that shorten the tool path before it goes
// out, so that an interrupted job can be continued or one tool run alone:
// the start-position navigator (the user moves a marker through the path by
// tool object, contour, record or path length, or picks it in the view, and
// the path is rewritten to start there) and the cut down to one tool's
// object. The path is a file of path records in which each tool's part is an
// object: a 12-record header (kinds 1, 5, 6, 7, 150-157), contours (11, 13
// or 27, then 10 and 12) and a closing kind 9; the header's first record
// holds the object's record count in bytes 5-8.
//
// Every rewrite goes through a temporary file beside the path that replaces
// it only when written whole: a failure keeps the old path byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "core/path_records.hpp"

namespace exchange {

struct TPathContour {
  int32_t first = 0;  // the contour start (kind 11, 13 or 27)
  int32_t last = 0;   // the last drawing record
  float length = 0;   // XY length of its drawing records, mm
};
struct TPathObject {
  int32_t start = 0;  // the kind-1 record
  int32_t end = 0;    // the kind-9 record
  float length = 0;
};
// Grows with the path: no limit on contours or objects.
struct TPathIndex {
  int32_t toolCount = 0, recordCount = 0, objectCount = 0;
  float totalLength = 0;
  std::vector<TPathContour> contours;  // at least one
  std::vector<TPathObject> objects;    // objectCount + 1: the last one is still open
};

enum class TNavigatorMode : uint8_t { Object, Contour, Record, Length };

struct TNavigatorPosition {
  int32_t object = 0, contour = 0, record = 0;
  float length = 0;  // mm from the path start
};

TPathIndex BuildPathIndex(const std::vector<core::TPathRecord>& records);
// Derives the other three values from the one the mode names.
void SyncNavigatorPosition(const TPathIndex& index, const std::vector<core::TPathRecord>& records,
                           TNavigatorMode mode, TNavigatorPosition& position);
// The record nearest to the point (contour mode: that contour's first
// record) and its contour; nothing changes for a path without segments.
void PickPathPosition(const std::vector<core::TPathRecord>& records, TNavigatorMode mode, double x, double y,
                      TNavigatorPosition& position);
// The path rewritten to start at the record: the object's header, a move to
// the record's point (a 3D point keeps its own record after the move), then
// everything after it; objects before the chosen one are dropped. False,
// the file unchanged, when it could not be read or written.
bool RewritePathFromPosition(const std::string& pathFile, int32_t objectStart, int32_t record);
// The object of the tool at position n (0-based) alone; false, the file
// unchanged, when it holds no such tool or could not be rewritten.
bool CutPathToToolObject(const std::string& pathFile, int32_t tool);

void StartPositionNavigator(const std::string& pathFile);
void KeepSingleToolObject(const std::string& pathFile);

}  // namespace exchange
