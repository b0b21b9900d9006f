/*
 * Reads ASCII point lists into path records, appends them to a layer file, and offers the menu
 * that chooses between NCI, DOC and FIA import. Each reader loads the whole file and splits it
 * with Lines. It parses each line with ReadDocPoint or ScanFiaLine, lets the refused-value record
 * check each point, and drops points within the tolerance of the last kept one. Append then writes
 * all the records or shows why none were written. Every thousandth line polls for Esc, and a press
 * stops the reading but keeps the points read so far.
 */
#include "exchange/point_lists.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/nci_files.hpp"
#include "exchange/number_runs.hpp"
#include "platform/files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
// Record kinds written by the readers: a contour opens with a kMove record, and each further kept
// point is a kPoint3D record.
constexpr uint8_t kMove = 11, kPoint3D = 12, kAnyFileKind = 0, kDrawingMode = 2;
constexpr int16_t kTextNoPoints = 42;
// Lines longer than kLineChars characters are cut; Esc is polled once every kEscCheckLines lines.
constexpr size_t kLineChars = 255, kEscCheckLines = 1000;

// Splits on '\n' and drops one '\r' before it, so CRLF files read like LF files. A final newline
// adds no empty line, because the loop ends once pos reaches the size, but an empty line in the
// middle stays as an empty string. Example: "1 2 3\r\n4 5 6\r\n" gives "1 2 3" and "4 5 6".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    // The stop > pos test keeps an empty line from looking at the character before its own start.
    if (stop > pos && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, pos, std::min(stop - pos, kLineChars));
    pos = end + 1;
  }
  return lines;
}

// True when either coordinate differs by more than the tolerance, so a point is dropped only when
// x and y are both near; z is never compared. With 0.005, (1.000, 2.000) after (1.004, 2.003) is
// near, and (1.006, 2.000) is far.
bool FarFrom(float x, float y, float lx, float ly, float tolerance) {
  return std::fabs(x - lx) > tolerance || std::fabs(y - ly) > tolerance;
}

// Index 0 never polls; the && order means CheckEscCancel is called only at indexes 1000, 2000 and
// so on.
bool Cancelled(size_t line) { return line > 0 && line % kEscCheckLines == 0 && ui::CheckEscCancel(); }

// The points go to the layer only when the file holds no refused value and
// gave a point; otherwise the layer stays as it was and the message says why.
int Append(std::vector<TPathRecord>& records, const drawing::TRefusedValues& refused, const std::string& layerFile) {
  // Refused values come before an empty list, so a file with both shows only the refused message;
  // a failed append also returns 0.
  if (refused.Any()) return drawing::ShowRefusedValues(refused), 0;
  if (records.empty()) return drawing::ShowNothingTaken(), 0;
  if (!AppendImportedRecords(records, layerFile)) return 0;
  return int(records.size());
}

// The three numbers of a DOC line; false at a line that does not hold them.
// A number that gives no finite value is counted, and the line passed over.
bool ReadDocPoint(std::string line, float& x, float& y, float& z, drawing::TRefusedValues& refused) {
  // A line holding a not-finite word is counted once and skipped as a whole, before any number is
  // read from it.
  if (HoldsNotFiniteWord(line)) return ++refused.notFinite, false;
  bool unusable = false;
  for (float* v : {&x, &y, &z}) {
    // ReadFrontNumber takes the number from the front of line. A failure with unusable set is a
    // number that gave no finite value and is counted; a failure without it means the line holds
    // no point, which the DOC reader takes as the end of the list.
    if (ReadFrontNumber(line, *v, true, &unusable)) continue;
    if (unusable) ++refused.notFinite;
    return false;
  }
  return true;
}

// The scan of one FIA line: X, Y, Z words set the modal values, an M word
// begins a new contour. A word the scan does not know ends the line (it
// would otherwise be looked at for ever).
bool ScanFiaLine(std::string rest, float modal[3], bool& newContour, drawing::TRefusedValues& refused) {
  // point becomes true only when some axis word gave a value; newContour is carried in and out
  // across lines and is cleared by the reader once it has written a point.
  bool point = false;
  for (;;) {
    const size_t b = rest.find_first_not_of(' ');
    if (b == std::string::npos) break;
    rest.erase(0, b);
    bool consumed = false;
    // A run of X, Y, Z words is read in one pass, with axis 0, 1, 2 indexing modal; an axis whose
    // number is not read keeps its earlier modal value.
    while (!rest.empty() && rest[0] >= 'X' && rest[0] <= 'Z') {
      const int axis = rest[0] - 'X';
      rest.erase(0, 1);
      if (NotFiniteWord(rest)) ++refused.notFinite;
      float v = 0;
      bool unusable = false;
      if (ReadFrontNumber(rest, v, true, &unusable)) modal[axis] = v, point = true;
      if (unusable) ++refused.notFinite;
      consumed = true;
    }
    if (!rest.empty() && rest[0] == 'M') {
      newContour = true;
      // The M and up to two characters after it are removed, three characters in all.
      rest.erase(0, std::min<size_t>(3, rest.size()));
      consumed = true;
    }
    // The scan ends at a word it does not know, at the end of the line, or when nothing so far
    // gave a point or a new contour.
    if (!consumed || rest.empty() || !(point || newContour)) break;
  }
  return point;
}

}  // namespace

// Returns 0 when the file cannot be read, holds fewer than two bytes, or Append writes nothing.
int ReadDocPoints(const std::string& docFile, const std::string& layerFile, float tolerance) {
  std::string text;
  if (platform::ReadWholeFile(docFile, text) != 0) return 0;
  if (text.size() < 2) {
    core::ShowErrorText(kTextNoPoints);
    return 0;
  }
  std::vector<TPathRecord> records;
  drawing::TRefusedValues refused;
  float lx = 0, ly = 0;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size() && !Cancelled(i); ++i) {
    float x = 0, y = 0, z = 0;
    // This snapshot tells a line that was skipped for a refused number (the count rose, so reading
    // goes on) from a line without a point, which ends the list.
    const int32_t unusable = refused.notFinite;
    if (!ReadDocPoint(lines[i], x, y, z, refused)) {
      if (refused.notFinite > unusable) continue;
      break;
    }
    // A point that the check rejects is skipped and does not become the last kept point.
    if (!refused.Check(x, y, z)) continue;
    // The first kept point opens with a move, so lx and ly are always set before FarFrom first
    // compares against them.
    if (records.empty()) records.push_back({kMove, x, y, z});
    else if (FarFrom(x, y, lx, ly, tolerance)) records.push_back({kPoint3D, x, y, z});
    else continue;
    lx = x, ly = y;
  }
  return Append(records, refused, layerFile);
}

// A short file is not an error here by itself; the reader only skips the parsing.
int ReadFiaPoints(const std::string& fiaFile, const std::string& layerFile, float tolerance) {
  std::string text;
  if (platform::ReadWholeFile(fiaFile, text) != 0) return 0;
  std::vector<TPathRecord> records;
  drawing::TRefusedValues refused;
  if (text.size() > 1) {
    float modal[3] = {0, 0, 0}, lx = 0, ly = 0;
    // Starting true makes the first point open a contour even without an M word.
    bool newContour = true;
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size() && !Cancelled(i); ++i) {
      if (!ScanFiaLine(lines[i], modal, newContour, refused)) continue;
      const float x = modal[0], y = modal[1], z = modal[2];
      if (!refused.Check(x, y, z)) continue;
      // The first point of a contour is always kept, even when it lies within the tolerance of the
      // previous contour's end.
      if (newContour) {
        // A new contour writes a move at z 0 and then a 3D point at the real z, both at the same x
        // and y.
        records.push_back({kMove, x, y, 0});
        records.push_back({kPoint3D, x, y, z});
        newContour = false;
      } else if (FarFrom(x, y, lx, ly, tolerance)) {
        records.push_back({kPoint3D, x, y, z});
      } else {
        continue;
      }
      lx = x, ly = y;
    }
  }
  // The "no points" text shows only when nothing was read and nothing refused; otherwise Append
  // gives the message.
  if (records.empty() && !refused.Any()) return core::ShowErrorText(kTextNoPoints), 0;
  return Append(records, refused, layerFile);
}

// True once a file has been chosen, whether or not any point was taken; the menu uses this only to
// decide whether to recount and zoom.
bool ImportDocPoints(const std::string& layerFile, float tolerance) {
  const std::string name = ChooseExchangeFile(".DOC", kAnyFileKind, false);
  if (name.empty()) return false;
  ReadDocPoints(name, layerFile, tolerance);
  return true;
}

bool ImportFiaPoints(const std::string& layerFile, float tolerance) {
  const std::string name = ChooseExchangeFile(".FIA", kAnyFileKind, false);
  if (name.empty()) return false;
  ReadFiaPoints(name, layerFile, tolerance);
  return true;
}

// The menu opens at the mouse, 32 pixels higher, with the first entry preselected. Both NCI
// choices return at once, without the recount and zoom done here for DOC and FIA. Any selection
// outside 1 to 4 does nothing.
void ImportMastercamMenu(const std::string& layerFile) {
  ui::TChoiceMenu menu;
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = "Import Mastercam";
  menu.entries[0] = "*.NCI (3D)", menu.entries[1] = "*.NCI (2D)";
  menu.entries[2] = "ASCII-Pt. *.DOC", menu.entries[3] = "ASCII-Pt. *.FIA";
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  bool read = false;
  switch (menu.selection) {
    case 1: return ImportNciFile(layerFile, TNciMode::ThreeD);
    case 2: return ImportNciFile(layerFile, TNciMode::TwoD);
    case 3: read = ImportDocPoints(layerFile, kPointListTolerance); break;
    case 4: read = ImportFiaPoints(layerFile, kPointListTolerance); break;
    default: return;
  }
  if (!read) return;
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(layerFile, kDrawingMode);
}

}  // namespace exchange
