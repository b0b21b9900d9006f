/*
 * Reads the paths of an Illustrator-style EPS file into the drawing's path files.
 * CheckEpsInputFile turns away unreadable files and PDFs by their first bytes. ReadEpsPaths runs a
 * TEpsReader twice over the same text: a dry pass that only collects refused points, then, if
 * none, a writing pass. The reader skips the prolog, splits each line into numbers, which go on a
 * per-line stack, and operators. The operators pop points in millimetres, build up path_, and hand
 * it to the open layer file when a painting operator comes. Reading stops at the end of the text,
 * at "%%Trailer", or at the first error status.
 */
#include "exchange/eps_import.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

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
#include "platform/files.hpp"
#include "ui/help_topics.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

// Points each Bezier span is flattened into; 0 or less keeps the curve as control and end records.
int16_t CurveStepsPerSpan = 8;

namespace {

using core::TPathRecord;

// 72 points times this gives 25.4000 mm to within float precision.
constexpr double kMmPerPoint = 0.35277778;  // the f32 nearest to 25.4 / 72
constexpr size_t kLineChars = 255, kTokenChars = 32, kStackEntries = 50;
// Any status but kReading ends Run's loop; kEnd is the normal finish.
constexpr int16_t kReading = 0, kEnd = 1, kOperandError = 3, kBadNumber = 4, kFileError = 5, kRefused = 6;
constexpr int16_t kMsgNothing = 42, kMsgOperands = 764, kMsgNumber = 58, kMsgCannotOpen = 2042;
constexpr int16_t kMsgPdf1 = 3142, kMsgPdf2 = 3143, kMsgPdf3 = 3144;
constexpr int16_t kHelpTopic = 3006;
constexpr uint8_t kEpsFileKinds = 9, kDrawingMode = 2;
constexpr uint8_t kLine = 10, kMove = 11, kControl1 = 14, kControl2 = 15, kCurveEnd = 16;

// No 'e' here: an exponent is picked up afterwards by ExponentEnd.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of a number's exponent ("e300", "E-5") at pos, or pos when none
// stands there.
size_t ExponentEnd(std::string_view line, size_t pos) {
  // "1.5e-3" with pos at the 'e' ends after "-3"; "2ex" returns pos, so the 'e' starts an operator
  // token.
  if (pos >= line.size() || (line[pos] != 'e' && line[pos] != 'E')) return pos;
  size_t end = pos + 1;
  if (end < line.size() && (line[end] == '+' || line[end] == '-')) ++end;
  if (end >= line.size() || !IsDigit(line[end])) return pos;
  while (end < line.size() && IsDigit(line[end])) ++end;
  return end;
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Numbers and signs end an operator, so "0 0m1 1L" splits into "0", "0", "m", "1", "1", "L".
bool EndsOperator(char c) {
  return IsBlank(c) || c == '%' || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' ||
         (c >= '0' && c <= '9') || c == '[' || c == ']' || c == '{' || c == '}';
}

// True when the text at pos begins with the keyword, whatever the case.
bool MatchEpsKeyword(std::string_view line, size_t pos, std::string_view keyword) {
  if (line.size() < pos + keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[pos + i])) != std::toupper(static_cast<unsigned char>(keyword[i])))
      return false;
  return true;
}

// The lines of the file: each ends at CR or LF (a CR LF pair gives an empty
// line between, which reads as nothing); a line of more than 255 characters
// is cut there and the rest read as the next line.
class TEpsLines {
 public:
  explicit TEpsLines(std::string_view text) : text_(text) {}
  // "ab\r\ncd" gives "ab", an empty line, then "cd". A line cut at 255 characters does not consume
  // the character it stopped at.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n' && pos_ - start < kLineChars) ++pos_;
    line = text_.substr(start, pos_ - start);
    if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A reader that does not write (a dry pass) only counts what it would
// paint and the points it would refuse.
class TEpsReader {
 public:
  // With write false, Open never touches out_, and it still returns true.
  TEpsReader(std::string_view text, int16_t curveSteps, bool write) : lines_(text), steps_(curveSteps), write_(write) {}
  bool Open(const std::string& target) {
    layer_ = drawing::ActiveLayer;
    return !write_ || out_.Open(target, drawing::CurrentLayerColor());
  }
  TEpsImportResult Run();
  const drawing::TRefusedValues& refused() const { return refused_; }

 private:
  void SkipProlog();
  void ReadLine(std::string_view line);
  size_t Comment(std::string_view line, size_t pos);
  void Operator(std::string_view token);
  bool Pop(double& v);
  bool PopPoint(double& x, double& y) { return Pop(y) && Pop(x); }
  void Add(uint8_t kind, double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void Paint();
  void NextLayer();

  TEpsLines lines_;
  int16_t steps_;
  bool write_;
  drawing::TRefusedValues refused_;
  int16_t status_ = kReading;
  // Views into the text handed to the constructor, so that text must outlive the reader.
  std::vector<std::string_view> stack_;
  std::vector<TPathRecord> path_;
  // The current point, used as the start of each curve and as the first control point of "v".
  double x_ = 0, y_ = 0;
  // Records of painted paths, counted in the dry pass as well. NextLayer compares this with
  // writtenAtSwitch_.
  int32_t written_ = 0, writtenAtSwitch_ = 0;
  int16_t layer_ = 0;
  drawing::TPathAppend out_;
};

// Without "%%EndProlog" this consumes the whole text, and the import ends having written nothing.
void TEpsReader::SkipProlog() {
  std::string_view line;
  while (lines_.Next(line))
    if (MatchEpsKeyword(line, 0, "%%EndProlog")) return;
}

// Takes the topmost operand, so PopPoint pops y before x. A token must parse whole: "1-2" reads as
// one token, strtod stops after "1", and the result is kBadNumber.
bool TEpsReader::Pop(double& v) {
  if (stack_.empty()) {
    status_ = kOperandError;
    return false;
  }
  const std::string text(stack_.back());
  stack_.pop_back();
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    status_ = kBadNumber;
    return false;
  }
  v *= kMmPerPoint;
  return true;
}

void TEpsReader::Add(uint8_t kind, double x, double y) {
  // Every point is checked in both passes; only the dry pass's findings are acted on.
  refused_.Check(x, y);
  path_.push_back(PathPoint(kind, x, y));
}

void TEpsReader::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (steps_ > 0) {
    const double x0 = x_, y0 = y_;
    for (int i = 1; i <= steps_; ++i) {
      // With 8 steps, t runs 0.125, 0.25 … 1. At t = 1 only d is nonzero, so the last point is
      // exactly (x3, y3). The start point is not repeated because it is already in the path.
      const double t = double(i) / steps_, u = 1 - t;
      const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
      Add(kLine, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
    }
  } else {
    Add(kControl1, x1, y1);
    Add(kControl2, x2, y2);
    Add(kCurveEnd, x3, y3);
  }
  x_ = x3, y_ = y3;
}

// The collected path goes to the drawing as it stands; one of moves alone
// paints nothing.
void TEpsReader::Paint() {
  // A path of moves alone is dropped without counting.
  bool draws = false;
  for (const TPathRecord& r : path_) draws = draws || r.kind != kMove;
  if (draws && write_) {
    for (const TPathRecord& r : path_) out_.Put(r);
    // A failed flush stops reading, because Run loops only while the status is kReading.
    if (!out_.Flush()) status_ = kFileError;
  }
  if (draws) written_ += int32_t(path_.size());
  path_.clear();
}

// Only a layer that received paths since the last switch passes the
// following ones on to the next layer's file.
void TEpsReader::NextLayer() {
  // Two layer ends with nothing painted between advance once. Past LayerCount the layer wraps to
  // 0.
  if (written_ == writtenAtSwitch_) return;
  ++layer_;
  if (layer_ > drawing::LayerCount) layer_ = 0;
  writtenAtSwitch_ = written_;
  if (!write_) return;
  out_.Close();
  if (!out_.Open(drawing::LayerFileName(layer_), ui::LayerColor(layer_))) status_ = kFileError;
}

// A comment at pos; gives the position after what it consumed.
size_t TEpsReader::Comment(std::string_view line, size_t pos) {
  // Lines after "%%BeginSetup" up to and including "%%EndSetup" are skipped. Every comment also
  // consumes the rest of its own line.
  if (MatchEpsKeyword(line, pos, "%%BeginSetup")) {
    std::string_view skipped;
    while (lines_.Next(skipped))
      if (MatchEpsKeyword(skipped, 0, "%%EndSetup")) break;
  } else if (MatchEpsKeyword(line, pos, "%%Trailer")) {
    status_ = kEnd;
  } else if (MatchEpsKeyword(line, pos, "%AI5_EndLayer--")) {
    NextLayer();
  }
  return line.size();
}

void TEpsReader::Operator(std::string_view token) {
  // Never empty: ReadLine steps over a zero-length token before calling here.
  const char c = token[0];
  double x1, y1, x2, y2, x3, y3;
  if (c == 'm') {
    if (!PopPoint(x1, y1)) return;
    x_ = x1, y_ = y1;
    Add(kMove, x1, y1);
  } else if ((c == 'L' || c == 'l') && !(token.size() > 1 && (token[1] == 'B' || token[1] == 'b'))) {
    if (!PopPoint(x1, y1)) return;
    x_ = x1, y_ = y1;
    Add(kLine, x1, y1);
  } else if (c == 'C' || c == 'c') {
    if (PopPoint(x3, y3) && PopPoint(x2, y2) && PopPoint(x1, y1)) CurveTo(x1, y1, x2, y2, x3, y3);
  } else if (c == 'V' || c == 'v') {
    if (PopPoint(x3, y3) && PopPoint(x2, y2)) CurveTo(x_, y_, x2, y2, x3, y3);
  } else if (c == 'Y' || c == 'y') {
    // "y" uses the end point as its second control point.
    if (PopPoint(x3, y3) && PopPoint(x1, y1)) CurveTo(x1, y1, x3, y3, x3, y3);
  } else if (c == 'R') {
    // With fewer than four operands, "R" is ignored without an error status.
    if (stack_.size() < 4) return;
    if (!(PopPoint(x2, y2) && PopPoint(x1, y1))) return;
    Add(kMove, x1, y1);
    Add(kLine, x2, y1);
    Add(kLine, x2, y2);
    Add(kLine, x1, y2);
    Add(kLine, x1, y1);
    x_ = x2, y_ = y2;
  } else if (c == 'S' || c == 'U' || c == 'b' || c == 'f' || c == 's') {
    Paint();
  }
}

void TEpsReader::ReadLine(std::string_view line) {
  // Operands never carry over to the next line: "10 20" followed by a line holding "m" gives
  // kOperandError.
  stack_.clear();
  size_t pos = 0;
  while (pos < line.size() && status_ == kReading) {
    const char c = line[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == '%') {
      pos = Comment(line, pos);
    } else if (c == '(' || c == '/' || c == '[' || c == '@') {
      return;  // strings, names and arrays are not read
    } else if (IsNumberChar(c)) {
      const size_t start = pos;
      while (pos < line.size() && IsNumberChar(line[pos])) ++pos;
      pos = ExponentEnd(line, pos);
      // The 51st operand on one line is an operand error.
      if (stack_.size() >= kStackEntries) status_ = kOperandError;
      else stack_.push_back(line.substr(start, std::min(pos - start, kTokenChars)));
    } else {
      const size_t start = pos;
      while (pos < line.size() && pos - start < kTokenChars && !EndsOperator(line[pos])) ++pos;
      if (pos == start) {
        ++pos;  // ")", "]", "{" or "}"
        continue;
      }
      const char first = line[start];
      const bool known = std::strchr("mLlCcVvYyRSUbfs", first) != nullptr;
      Operator(line.substr(start, pos - start));
      // Text after an unknown operator, or after "LB"/"Lb", is not read.
      if (!known || ((first == 'L' || first == 'l') && pos - start > 1 && (line[start + 1] == 'B' || line[start + 1] == 'b')))
        return;  // an operator the reader does not know: the rest of the line goes with it
    }
  }
}

TEpsImportResult TEpsReader::Run() {
  SkipProlog();
  std::string_view line;
  while (status_ == kReading) {
    if (!lines_.Next(line)) {
      status_ = kEnd;
      break;
    }
    ReadLine(line);
  }
  path_.clear();  // a path collected but never painted is dropped
  // A failed close counts as a file error unless an earlier one was already recorded.
  if (write_ && !out_.Close() && status_ != kFileError) status_ = kFileError;
  return {status_, written_};
}

}  // namespace

bool CheckEpsInputFile(const std::string& epsFile) {
  core::IoErrorCode = 0;
  core::TFile file;
  core::FileAssign(file, epsFile);
  core::FileReset(file, 1, core::kAccessRead);
  // A file shorter than 8 bytes leaves read below 8, and the comparison against "%PDF" then fails,
  // so the file passes.
  char head[8] = {};
  int32_t read = 0;
  if (core::IoErrorCode == 0) {
    core::FileBlockReadLong(file, head, int32_t(sizeof head), read);
    core::FileClose(file);
  }
  if (core::IoErrorCode != 0) {
    core::IoErrorCode = 0;
    core::ShowWarning(core::LanguageText(kMsgCannotOpen, -39));
    return false;
  }
  std::string bytes(head, size_t(read));
  if (bytes.compare(0, 4, "%PDF") != 0) return true;
  // Control bytes become spaces so that the head of the file shows as plain text in the warning.
  for (char& c : bytes)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  core::ShowWarning(bytes + "\r\n" + core::LanguageText(kMsgPdf1, -39) + "\r\n" + core::LanguageText(kMsgPdf2, -39) +
                    "\r\n" + core::LanguageText(kMsgPdf3, -39));
  return false;
}

TEpsImportResult ReadEpsPaths(const std::string& epsFile, const std::string& targetPathFile, int16_t curveSteps) {
  core::HideCrosshair();
  core::IoErrorCode = 0;
  std::string text;
  if (platform::ReadWholeFile(epsFile, text) != 0) {
    core::ShowWarning(core::LanguageText(kMsgCannotOpen, -39));
    core::IoErrorCode = 1;
    return {kFileError, 0};
  }
  // A point that is not finite or lies beyond the drawing's limit refuses
  // the file before anything is written.
  TEpsReader dry(text, curveSteps, false);
  // The dry reader opens no file; Open only takes the active layer.
  dry.Open(targetPathFile);
  dry.Run();
  // Only refused points stop the import here. A parse error shows up again in the writing pass at
  // the same place, after the paths before it have already been written.
  if (dry.refused().Any()) {
    drawing::ShowRefusedValues(dry.refused());
    core::IoErrorCode = 1;
    return {kRefused, 0};
  }
  TEpsReader reader(text, curveSteps, true);
  TEpsImportResult result;
  if (!reader.Open(targetPathFile)) result.status = kFileError;
  else result = reader.Run();
  // A file error with nothing written falls through to the final else: it is returned with no
  // message and with IoErrorCode left unchanged.
  if (result.status == kOperandError) core::ShowErrorText(kMsgOperands);
  else if (result.status == kBadNumber) core::ShowErrorText(kMsgNumber);
  else if (result.status != kFileError && result.written == 0) core::ShowErrorText(kMsgNothing);
  else return result;
  core::IoErrorCode = 1;
  return result;
}

void ImportEps(const std::string& pathFile) {
  const std::string name = ChooseExchangeFile("", kEpsFileKinds, false);
  if (name.empty() || !CheckEpsInputFile(name)) return;
  const TEpsImportResult result = ReadEpsPaths(name, pathFile, CurveStepsPerSpan);
  // The layer counts and the zoom are refreshed even after a failed import.
  if (result.status == kOperandError || result.status == kBadNumber || result.status == kRefused || result.written == 0)
    ui::ShowHelpTopicAndResetMouse(kHelpTopic);
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(pathFile, kDrawingMode);
}

// Puts the flattening back to 8 points per span.
void ResetEpsImportState() { CurveStepsPerSpan = 8; }

}  // namespace exchange
