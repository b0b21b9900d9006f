/*
 * Reads two kinds of drill text files into path records, one line at a time, with a progress bar
 * stepped by the bytes read. The drill reader writes each hole as soon as its line is read. On
 * each tool line after the header it switches the open appender to that tool's layer file. The
 * Excellon reader first gathers every hole and pen record in memory and checks each hole against
 * the drawing's limit; only then does it open the target and write them in order. Both readers
 * share the opening, line trimming, tool-to-layer mapping and hole output.
 */
#include "exchange/drill_import.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "ui/progress_bar.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

constexpr int kLineChars = 255;
constexpr uint16_t kTextReadError = 28;
constexpr uint8_t kLine = 10, kMove = 11, kPen = 128, kAnyKind = 0, kDrawingMode = 2;
constexpr size_t kWholeDigits = 3, kFractionDigits = 4;
// An Excellon integer is scaled by one of these. 12345 gives 12.345 after METRIC and 31.3563 after
// INCH.
constexpr double kMetricUnit = 0.001, kInchUnit = 0.00254;
// Indexed by how many fraction digits a drill coordinate had, from none to four.
constexpr double kFractionWorth[] = {1, 0.1, 0.01, 0.001, 0.0001};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a whole number; -1 when it holds anything else or is empty.
int64_t WholeNumber(std::string_view run) {
  if (run.empty()) return -1;
  int64_t v = 0;
  for (const char c : run) {
    if (!IsDigit(c)) return -1;
    // Clamping at 2^40 on every step keeps a long run from overflowing; such a run simply reads as
    // 2^40.
    v = std::min<int64_t>(v * 10 + (c - '0'), int64_t(1) << 40);
  }
  return v;
}

// The first run of digits (a following point included) as an integer; the
// run is taken from text. 0 when there is none.
int64_t FirstInteger(std::string& text) {
  size_t p = 0;
  while (p < text.size() && !IsDigit(text[p]) && text[p] != '.') ++p;
  size_t e = p;
  while (e < text.size() && (IsDigit(text[e]) || text[e] == '.')) ++e;
  // Example: "T12C0.8" skips the T, reads "12" and leaves "C0.8". A run holding a point gives 0.
  // So does a line with no run, and the whole text is then dropped.
  const int64_t v = WholeNumber(std::string_view(text).substr(p, e - p));
  text.erase(0, e);
  return std::max<int64_t>(v, 0);
}

// An Excellon number: the run of digits and signs after the letter at 0,
// read as a whole integer (0 when it holds a point); the run is taken.
double ExcellonNumber(std::string_view& text) {
  // Scanning starts at 1 to skip the letter; the callers always keep at least two characters.
  // "X1250Y-300" yields 1250 and leaves "Y-300", whose call yields -300. A sign after the first
  // character, or a point, makes the run read as 0.
  size_t e = 1;
  while (e < text.size() && (IsDigit(text[e]) || text[e] == '+' || text[e] == '-' || text[e] == '.')) ++e;
  std::string_view run = text.substr(1, e - 1);
  text.remove_prefix(e);
  bool negative = false;
  if (!run.empty() && (run[0] == '+' || run[0] == '-')) negative = run[0] == '-', run.remove_prefix(1);
  const int64_t v = WholeNumber(run);
  return v < 0 ? 0 : double(negative ? -v : v);
}

std::string TrimmedLine(core::TTextFile& f) {
  std::string line;
  // Lines are cut at 255 characters. Leading blanks and the CR of CR LF endings are stripped so
  // the readers can test line[0] directly.
  core::TextReadLineLf(f, line, kLineChars);
  const size_t lead = line.find_first_not_of(' ');
  line.erase(0, lead == std::string::npos ? line.size() : lead);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

int16_t ToolLayer(int64_t tool) {
  // Tool n goes to layer n - 1, clamped to 0..LayerCount: T1 and T0 both land on layer 0.
  return int16_t(std::clamp<int64_t>(tool - 1, 0, int64_t(drawing::LayerCount)));
}

void AddHole(drawing::TPathAppend& out, double x, double y, int16_t colour) {
  // A hole is stored as a move and a zero-length line to the same point.
  out.Put(PathPoint(kMove, x, y));
  out.Put(PathPoint(kLine, x, y));
  DrawDrillMarker(PathCoordinate(x), PathCoordinate(y), colour);
}

// Opens the text file with the progress bar over its size; text 28 when it
// cannot be opened.
bool OpenDrillFile(core::TTextFile& f, const std::string& name) {
  core::HideCrosshair();
  core::TextFileAssign(f, name);
  if (!core::TextFileReset(f)) {
    core::ShowErrorText(kTextReadError);
    return false;
  }
  // The bar's range is the file size, at least 1 so an empty file still has a range. The readers
  // step it by line length plus 2 for the stripped line end.
  ui::ProgressStart(int32_t(std::clamp<int64_t>(core::FileByteSize(name), 1, INT32_MAX)));
  return true;
}

void EndDrillFile(core::TTextFile& f) {
  core::TextFileClose(f);
  ui::ProgressEnd();
  // Layer record counts are refreshed after records were appended.
  drawing::CountLayerRecords();
}

}  // namespace

double DrillCoordinate(std::string& text) {
  size_t p = 0;
  while (p < text.size() && !IsDigit(text[p]) && text[p] != '.') ++p;
  size_t e = p;
  while (e < text.size() && (IsDigit(text[e]) || text[e] == '.')) ++e;
  const std::string_view run = std::string_view(text).substr(p, e - p);
  // For "X012345Y0067" the first call reads "012345": whole 12, fraction "345" of three digits, 12
  // + 345 * 0.001 = 12.345, leaving "Y0067". Digits past the seventh are taken from text but
  // ignored.
  const std::string_view whole = run.substr(0, kWholeDigits);
  const std::string_view fraction = run.size() > kWholeDigits ? run.substr(kWholeDigits, kFractionDigits) : "";
  const int64_t w = WholeNumber(whole);
  const int64_t f = fraction.empty() ? 0 : WholeNumber(fraction);
  // The fraction's worth follows its digit count, so "01205" and "012050" both give 12.05.
  const size_t digits = fraction.size();
  text.erase(0, e);
  if (w < 0 || f < 0) return 0;
  return double(w) + double(f) * kFractionWorth[digits];
}

void DrawDrillMarker(float x, float y, int16_t colour) {
  int16_t sx = 0, sy = 0;
  ui::WorldToScreen(x, y, sx, sy);
  core::SetDrawColor(colour);
  core::DrawLine(int16_t(sx - 1), sy, int16_t(sx + 1), sy);
  core::DrawLine(sx, int16_t(sy - 1), sx, int16_t(sy + 1));
}

bool ReadDrillNcdFile(const std::string& drillFile) {
  core::TTextFile f;
  if (!OpenDrillFile(f, drillFile)) return false;
  int16_t layer = 0;
  // The first holes go to layer 0 in the active layer's colour until a tool line changes both.
  int16_t colour = drawing::CurrentLayerColor();
  drawing::TPathAppend out;
  bool ok = out.Open(drawing::LayerFileName(layer), colour);
  bool header = false;
  int64_t done = 0;
  while (ok && !core::TextFileEof(f)) {
    std::string line = TrimmedLine(f);
    done += int64_t(line.size()) + 2;
    ui::ProgressStepPlain(int32_t(std::min<int64_t>(done, INT32_MAX)));
    if (line.empty()) continue;
    // Tool lines before the first '%' are ignored. After it, each one closes the current layer
    // file and appends to the tool's layer instead.
    if (line[0] == '%') {
      header = true;
    } else if (line[0] == 'T' && header) {
      layer = ToolLayer(FirstInteger(line));
      colour = ui::LayerColor(layer);
      // A failed close or open ends the reading loop and makes the result false.
      ok = out.Close() && out.Open(drawing::LayerFileName(layer), colour);
    } else if (line[0] == 'X') {
      const double x = DrillCoordinate(line);
      const double y = DrillCoordinate(line);
      AddHole(out, x, y, colour);
    }
  }
  // The close runs even after a failure, and its result counts too.
  ok = out.Close() && ok;
  EndDrillFile(f);
  return ok;
}

bool ReadExcellonFile(const std::string& drillFile, const std::string& targetPathFile) {
  core::TTextFile f;
  if (!OpenDrillFile(f, drillFile)) return false;
  // The holes are gathered first: a coordinate beyond the drawing's limit
  // refuses the file before the target is touched.
  struct THole {
    double x, y;
    int16_t colour;
  };
  // penAt[i] is the number of holes gathered when pens[i] was read, so each pen record is written
  // just before the next hole.
  std::vector<core::TPathRecord> pens;  // pen records, each before the hole of the same index
  std::vector<size_t> penAt;
  std::vector<THole> holes;
  drawing::TRefusedValues refused;
  int16_t colour = drawing::CurrentLayerColor();
  const int16_t firstColour = colour;
  bool header = false;
  // x and y persist across lines: a line giving only Y keeps the last X.
  double unit = kMetricUnit, x = 0, y = 0;
  int64_t done = 0;
  while (!core::TextFileEof(f)) {
    const std::string line = TrimmedLine(f);
    done += int64_t(line.size()) + 2;
    ui::ProgressStepPlain(int32_t(std::min<int64_t>(done, INT32_MAX)));
    std::string_view text(line);
    bool hole = false;
    // Codes are read until at most one character is left; a lone "%" still ends the header.
    while (text.size() > 1 || text == "%") {
      if (text[0] == '%') {
        header = true;
        break;
      }
      // A unit line scales the coordinates read after it; the rest of that line is ignored.
      if (text.substr(0, 6) == "METRIC" || text.substr(0, 4) == "INCH") {
        unit = text[0] == 'M' ? kMetricUnit : kInchUnit;
        break;
      }
      if (text[0] == 'T' && header) {
        const double n = ExcellonNumber(text);
        // T0, or a tool number that reads as 0, gives no pen record and keeps the colour.
        if (n >= 1) {
          const int16_t layer = ToolLayer(int64_t(n));
          pens.push_back({kPen, float(layer), 0, 0});
          penAt.push_back(holes.size());
          colour = ui::LayerColor(layer);
        }
        break;
      }
      if (text[0] != 'X' && text[0] != 'Y') break;  // M codes, T before the header, the unknown
      const bool isX = text[0] == 'X';
      // Several X and Y codes on one line each overwrite their coordinate; the hole is the final
      // pair.
      const double v = ExcellonNumber(text) * unit;
      (isX ? x : y) = v;
      hole = true;
    }
    // Only holes the limit check accepts are kept; any refusal is reported after reading and stops
    // the import.
    if (hole && refused.Check(x, y)) holes.push_back({x, y, colour});
  }
  EndDrillFile(f);
  if (refused.Any()) {
    drawing::ShowRefusedValues(refused);
    return false;
  }
  drawing::TPathAppend out;
  bool ok = out.Open(targetPathFile, firstColour);
  size_t pen = 0;
  // The loop runs one step past the last hole so that pen records read after it are written too.
  for (size_t i = 0; ok && i <= holes.size(); ++i) {
    for (; pen < pens.size() && penAt[pen] == i; ++pen) out.Put(pens[pen]);
    if (i < holes.size()) AddHole(out, holes[i].x, holes[i].y, holes[i].colour);
    ok = !out.failed();
  }
  return out.Close() && ok;
}

void ImportDrillNcd(const std::string&) {
  const std::string name = ChooseExchangeFile(".NCD", kAnyKind, false);
  if (name.empty()) return;
  ReadDrillNcdFile(name);
  // The whole drawing is zoomed to extents even when reading failed.
  drawing::ZoomToExtentsDrawing(kDrawingMode);
}

void ImportExcellon(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".NCD", kAnyKind, false);
  if (name.empty()) return;
  const int32_t before = drawing::PathFileRecords(targetPathFile);
  // Comparing record counts tells a successful read that took no hole, such as a file without X or
  // Y codes, from one that added records.
  if (ReadExcellonFile(name, targetPathFile) && drawing::PathFileRecords(targetPathFile) == before)
    drawing::ShowNothingTaken();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

}  // namespace exchange
