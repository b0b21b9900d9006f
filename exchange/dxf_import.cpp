#include "exchange/dxf_import.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/text_lines_head.hpp"
#include "core/title_line.hpp"
#include "core/work_file_names.hpp"
#include "drawing/contour_joining.hpp"
#include "drawing/curve_files.hpp"
#include "drawing/layers.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/vector_arrays.hpp"
#include "drawing/vector_files.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/dxf_curves.hpp"
#include "exchange/dxf_text.hpp"
#include "platform/file_stream.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_text.hpp"

namespace exchange {

int64_t DxfRecordLimit = kDxfDefaultRecordLimit;
bool (*DxfEscCheck)() = nullptr;

namespace {

using core::TPathRecord;
constexpr double kPi = std::numbers::pi, kTwoPi = 2 * std::numbers::pi;
constexpr double kDegToRad = 0.017453292519943295;
constexpr size_t kNameLength = 31;
constexpr size_t kMaxTableEntries = 256;  // indexes are one byte
constexpr int kMaxElements = 12;
constexpr uint8_t kNoLineType = 255;

// ---- Lines of the file ------------------------------------------------------------
// Reads the file in blocks and hands out its lines; CR LF, LF and a lone CR
// each end a line, so files of every line-end kind read alike.
class TLineReader {
 public:
  bool Open(const std::string& name) { return file_.Open(name, platform::OpenMode::Read) == 0; }
  // False at the end of the file or on a read error (error set). The line
  // stays valid until the next call.
  bool Next(std::string_view& line) {
    for (;;) {
      const size_t end = FindEnd();
      if (end != std::string::npos) {
        line = std::string_view(buffer_).substr(pos_, end - pos_);
        pos_ = end + 1;
        if (buffer_[end] == '\r') skipLf_ = true;
        ++lineNo_;
        return true;
      }
      if (eof_) {
        if (pos_ >= buffer_.size()) return false;
        line = std::string_view(buffer_).substr(pos_);
        pos_ = buffer_.size();
        ++lineNo_;
        return true;
      }
      Fill();
    }
  }
  int32_t LineNumber() const { return lineNo_; }
  bool Failed() const { return failed_; }

 private:
  size_t FindEnd() {
    if (skipLf_ && pos_ < buffer_.size()) {
      if (buffer_[pos_] == '\n') ++pos_;
      skipLf_ = false;
    }
    if (skipLf_) return std::string::npos;
    for (size_t i = pos_; i < buffer_.size(); ++i)
      if (buffer_[i] == '\n' || buffer_[i] == '\r') return i;
    return std::string::npos;
  }
  void Fill() {
    buffer_.erase(0, pos_);
    pos_ = 0;
    const size_t kept = buffer_.size();
    buffer_.resize(kept + kBlock);
    int err = 0;
    const size_t n = file_.Read(buffer_.data() + kept, kBlock, err);
    buffer_.resize(kept + n);
    if (err != 0) failed_ = true;
    if (n == 0 || err != 0) {
      eof_ = true;
      skipLf_ = false;
    }
  }
  static constexpr size_t kBlock = 1 << 16;
  platform::FileStream file_;
  std::string buffer_;
  size_t pos_ = 0;
  int32_t lineNo_ = 0;
  bool eof_ = false, skipLf_ = false, failed_ = false;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool ParseInt(std::string_view s, int32_t& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseNumber(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return u;
}

std::string CutName(std::string_view s) { return std::string(s.substr(0, kNameLength)); }

double AngleOf(double x, double y) {
  const double a = std::atan2(y, x);
  return a < 0 ? a + kTwoPi : a;
}

// ---- The parser's records -----------------------------------------------------------
enum : uint8_t { kNone, kPoint, kLine, kCircle, kArc, kInsert, kText, kSegment, kSolid,
                 // Entities of later releases: read whole, then made into the kinds above.
                 kLwPolyline, kEllipse, kSpline, kMText };
bool IsLaterKind(uint8_t kind) { return kind >= kLwPolyline; }
enum : uint8_t {
  kStNone, kStBlock, kStStyle, kStLayer, kStLType, kStCodePage, kStEntity, kStLtScale, kStExtMin, kStExtMax,
  kStPolyline
};

struct TDxfEntity {
  uint8_t kind = kNone;
  uint8_t layer = 0;
  std::string layerName;
  uint8_t lineType = kNoLineType;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0, x3 = 1, y3 = 1, z3 = 1, x4 = 0, y4 = 0;
  int32_t block = -1;  // INSERT: the block
  std::string text;    // TEXT: group 1
  bool hasSecond = false;  // polyline segment: its later vertex was read
  double axis = 0;         // CIRCLE or ARC scaled to an ellipse: the turn of its x axis
  double normalZ = 1;      // group 230: a negative z mirrors the entity's own x axis
  // A polyline's segments: the pen goes on from the segment before
  // (continues), an arc may run clockwise (reversed), and a mirror keeps
  // the way along the polyline (inPolyline).
  bool continues = false, reversed = false, inPolyline = false;
};

void MirrorAngles(TDxfEntity& e, bool mirrorX, bool mirrorY);

// What an entity of a later release holds until it is complete.
struct TLaterEntity {
  std::vector<double> xs, ys, bulges;  // LWPOLYLINE vertices; SPLINE control points
  std::vector<double> fitX, fitY, knots, weights;
  int32_t flags = 0, degree = 3, attachment = 1;
  double elevation = 0, ratio = 1, majorX = 0, majorY = 0, startParam = 0, endParam = kTwoPi;
  double tangent[2][2] = {}, directionX = 0, directionY = 0;
  bool hasTangent[2] = {}, hasDirection = false;
  std::string text;
};

struct TDxfLayer {
  std::string name;
  uint8_t lineType = kNoLineType;
};
struct TDxfLineType {
  std::string name;
  uint8_t count = 0;
  float patternLength = 0;
  uint8_t read = 0;
  float elements[kMaxElements] = {};
};
struct TDxfStyle {
  std::string name, font;
};
struct TDxfBlock {
  std::string name;
  double bx = 0, by = 0, bz = 0;
  std::vector<TDxfEntity> entities;
};
// Block definitions stay in memory: nested inserts may multiply them only so far.
int64_t BlockEntityLimit() { return std::min<int64_t>(DxfRecordLimit, 2000000); }

struct TPlacement {
  double bx = 0, by = 0, ix = 0, iy = 0, sx = 1, sy = 1, a = 0;
};

// The 160-byte text record: the first part of a text line.
#pragma pack(push, 1)
struct TDxfTextRecord {
  float x, y;
  uint8_t fontLength;
  char font[12];
  uint8_t caseMode;
  float height;
  uint8_t lengthMode;
  float widthFactor;
  float length;
  float slant;
  float spacing;
  uint8_t alignment;
  float radius;
  float angle;
  uint8_t side;
  float value53;
  uint8_t textLength;
  char text[100];
  uint16_t layer;
};
#pragma pack(pop)
static_assert(sizeof(TDxfTextRecord) == 160);
static_assert(offsetof(TDxfTextRecord, alignment) == 43);
static_assert(offsetof(TDxfTextRecord, textLength) == 57);

class TDxfParser {
 public:
  TDxfParseResult Run(const std::string& dxfName, const std::string& pathOut, const std::string& textOut,
                      const std::string& lineTypeOut);

 private:
  // Reading
  bool ReadGroup();
  bool Num(double& v);
  void HandlePair();
  void HandleKeyword();
  void HandleName();
  void HandleHeaderVariable();
  void HandleByState();
  void HandleEntityGroup();
  void HandleLaterGroup();
  void SetCodePage();
  void CountSkipped(std::string_view kind);
  // Tables
  // The entry of that name in a table (names cut as the tables hold them);
  // 0 with the warning flag when there is none.
  template <typename Table>
  uint8_t TableIndex(const Table& table, std::string_view name, uint8_t missingFlag) {
    const std::string n = CutName(name);
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].name == n) return uint8_t(i);
    result_.warnings |= missingFlag;
    return 0;
  }
  uint8_t LayerIndex(std::string_view name);
  uint8_t LineTypeIndex(std::string_view name);
  uint8_t StyleIndex(std::string_view name);
  int32_t FindBlock(std::string_view name) const;
  uint8_t LayerLineType(uint8_t layer) const { return layer < layers_.size() ? layers_[layer].lineType : kNoLineType; }
  bool TableFull(size_t size);
  // Entities
  void NewEntity(uint8_t kind);
  void CompleteEntity();
  void Place(const TDxfEntity& e);
  void CompleteLaterEntity();
  void PlaceLwPolyline(const TDxfEntity& base);
  void PlaceEllipse(const TDxfEntity& base);
  void PlaceSpline(const TDxfEntity& base);
  void PlaceMText(const TDxfEntity& base);
  void Transform(TDxfEntity& e, const TPlacement& p) const;
  static void BulgeToArc(TDxfEntity& e);
  void Output(const TDxfEntity& e);
  void InsertBlock(int32_t block, uint8_t lineType, const TPlacement& p);
  void CopyBlockIntoBlock(int32_t block, const TPlacement& p);
  void OutputText(const TDxfEntity& e);
  void OutputEllipse(const TDxfEntity& e, double start, double sweep, bool move);
  void Write(uint8_t kind, double x, double y, double z);
  void WritePayload(uint8_t kind, const uint8_t payload[12]);
  void WriteExtents();
  std::string LineTypeRecords() const;

  TLineReader reader_;
  TDxfParseResult result_;
  // The pair at hand
  int32_t code_ = 0;
  std::string_view value_;
  double number_ = 0;
  bool numberValid_ = false;
  // Parser state
  uint8_t state_ = kStNone;
  bool inEntities_ = false;
  double ext_[2][3] = {};
  double ltScale_ = 1.0;
  TDxfTextCoding coding_;  // of "$DWGCODEPAGE"; Windows 1252 without it
  double baseX_ = 0, baseY_ = 0, baseZ_ = 0;
  bool closed_ = false, secondVertex_ = false;
  double firstX_ = 0, firstY_ = 0, firstZ_ = 0, lastX_ = 0, lastY_ = 0, lastZ_ = 0, pendingBulge_ = 0;
  int32_t vertices_ = 0;
  // The entity being read: in ENTITIES the one record; in a block definition
  // it joins the block when complete.
  TDxfEntity entity_;
  TLaterEntity later_;
  bool entityInBlock_ = false;
  // The section at hand, for the entities this reader skips (kind, count).
  std::string section_;
  bool sectionNamePending_ = false;
  std::vector<std::pair<std::string, int32_t>> skipped_;
  bool utf8_ = false;  // texts of R2007 and later are UTF-8
  int32_t unmapped_ = 0;
  int32_t currentBlock_ = -1;
  std::vector<TDxfLayer> layers_;
  std::vector<TDxfLineType> lineTypes_;
  std::vector<TDxfStyle> styles_;
  std::vector<TDxfBlock> blocks_;
  int64_t blockEntities_ = 0;
  // Output
  std::string path_, texts_;
  int64_t records_ = 0;
  int lastLayer_ = -1, lastLineType_ = -1;
  TPathRecord remembered_{0, -10000, -10000, 0};
};

// ---- Reading the pairs -------------------------------------------------------------------

bool TDxfParser::ReadGroup() {
  if (result_.error != kDxfOk) return false;
  std::string_view codeLine;
  if (!reader_.Next(codeLine)) return false;
  const int32_t lineNo = reader_.LineNumber();
  // Parsed before the value is read: reading on may move the line's bytes.
  int32_t code = 0;
  const bool isNumber = ParseInt(Trim(codeLine), code);
  if (!reader_.Next(value_)) value_ = {};
  if (!isNumber || code < -32768 || code > 32767) {
    result_.error = kDxfNotANumber;
    result_.errorLine = lineNo;
    return false;
  }
  code_ = code;
  value_ = Trim(value_);
  numberValid_ = false;
  if (code >= 10 && code <= 999 && code != 310) numberValid_ = ParseNumber(value_, number_);
  return !reader_.Failed();
}

// The pair's number for a state that uses it; a value that does not parse
// stops the import there (a made-up coordinate would be worse).
bool TDxfParser::Num(double& v) {
  if (!numberValid_) {
    if (result_.error == kDxfOk) {
      result_.error = kDxfNotANumber;
      result_.errorLine = reader_.LineNumber();
    }
    return false;
  }
  v = number_;
  return true;
}

void TDxfParser::HandlePair() {
  if (code_ == 0) {
    CompleteEntity();
    HandleKeyword();
  } else if (code_ == 2) {
    HandleName();
  } else if (code_ == 9) {
    HandleHeaderVariable();
  } else {
    HandleByState();
  }
}

void TDxfParser::HandleKeyword() {
  const std::string_view v = value_;
  sectionNamePending_ = v == "SECTION";
  if (v == "SECTION" || v == "ATTRIB" || v == "ATTDEF" || v == "ENDBLK" || v == "ENDTAB") {
    state_ = kStNone;
    if (v == "ATTRIB") CountSkipped(v);
  } else if (v == "BLOCK") {
    blocks_.push_back({});
    currentBlock_ = int32_t(blocks_.size()) - 1;
    state_ = kStBlock;
  } else if (v == "STYLE") {
    state_ = kStStyle;
  } else if (v == "LAYER") {
    state_ = kStLayer;
  } else if (v == "LTYPE") {
    state_ = kStLType;
  } else if (v == "LINE") {
    NewEntity(kLine);
  } else if (v == "3DLINE") {
    NewEntity(kLine);
    result_.warnings |= kDxfSimplified3D;
  } else if (v == "SOLID" || v == "TRACE") {
    NewEntity(kSolid);
    result_.warnings |= kDxfSimplified3D;
  } else if (v == "CIRCLE") {
    NewEntity(kCircle);
  } else if (v == "ARC") {
    NewEntity(kArc);
  } else if (v == "POINT") {
    NewEntity(kPoint);
  } else if (v == "INSERT") {
    NewEntity(kInsert);
  } else if (v == "TEXT") {
    NewEntity(kText);
  } else if (v == "LWPOLYLINE") {
    NewEntity(kLwPolyline);
  } else if (v == "ELLIPSE") {
    NewEntity(kEllipse);
  } else if (v == "SPLINE") {
    NewEntity(kSpline);
  } else if (v == "MTEXT") {
    NewEntity(kMText);
  } else if (v == "POLYLINE") {
    state_ = kStPolyline;
    secondVertex_ = false;
    vertices_ = 0;
  } else if (v == "VERTEX") {
    if (state_ == kStPolyline) {
      NewEntity(kSegment);
      pendingBulge_ = 0;
      secondVertex_ = false;
    } else if (secondVertex_) {
      const TDxfEntity previous = entity_;
      NewEntity(kSegment);
      entity_.layer = previous.layer;
      entity_.layerName = previous.layerName;
      entity_.lineType = previous.lineType;
      entity_.x1 = lastX_;
      entity_.y1 = lastY_;
      entity_.z1 = lastZ_;
      entity_.x4 = pendingBulge_;
      entity_.continues = entity_.inPolyline = true;
      pendingBulge_ = 0;
    } else if (entity_.kind == kSegment) {
      firstX_ = entity_.x1;
      firstY_ = entity_.y1;
      firstZ_ = entity_.z1;
      secondVertex_ = true;
    }
    ++vertices_;
  } else if (v == "SEQEND") {
    if (closed_ && vertices_ >= 2 && secondVertex_) {
      const TDxfEntity previous = entity_;
      NewEntity(kSegment);
      entity_.layer = previous.layer;
      entity_.layerName = previous.layerName;
      entity_.lineType = previous.lineType;
      entity_.x1 = lastX_, entity_.y1 = lastY_, entity_.z1 = lastZ_;
      entity_.x2 = firstX_, entity_.y2 = firstY_, entity_.z2 = firstZ_;
      entity_.x4 = pendingBulge_;
      entity_.hasSecond = true;
      entity_.continues = entity_.inPolyline = true;
      CompleteEntity();
    }
    closed_ = secondVertex_ = false;
    state_ = kStNone;
    baseX_ = baseY_ = baseZ_ = 0;
    pendingBulge_ = 0;
    vertices_ = 0;
  } else if (v == "ENDSEC") {
    section_.clear();
  } else {
    CountSkipped(v);
  }
  // Anything else (TABLE, HATCH, DIMENSION, ...) leaves the entity empty and
  // the state as it is: its groups are ignored.
}

// Entities of the drawing this reader does not read, by kind, for the
// message after the import. Paper space and viewports are no part of the
// drawing.
void TDxfParser::CountSkipped(std::string_view kind) {
  if (section_ != "ENTITIES" && section_ != "BLOCKS") return;
  if (kind == "VIEWPORT" || kind.empty()) return;
  if (section_ == "BLOCKS" && currentBlock_ >= 0 &&
      Upper(blocks_[size_t(currentBlock_)].name).starts_with("*PAPER_SPACE"))
    return;
  for (auto& [name, count] : skipped_)
    if (name == kind) {
      ++count;
      return;
    }
  if (skipped_.size() < 64) skipped_.emplace_back(std::string(kind.substr(0, 31)), 1);
}

void TDxfParser::HandleName() {
  if (sectionNamePending_) {
    section_ = Upper(value_);
    sectionNamePending_ = false;
  }
  if (state_ == kStBlock) {
    if (currentBlock_ >= 0) blocks_[size_t(currentBlock_)].name = CutName(value_);
  } else if (state_ == kStNone && value_ == "ENTITIES") {
    inEntities_ = true;
    WriteExtents();
  } else if (state_ == kStEntity && entity_.kind == kInsert) {
    entity_.block = FindBlock(value_);
  } else if (state_ == kStStyle) {
    if (!TableFull(styles_.size())) styles_.push_back({CutName(value_), {}});
  } else if (state_ == kStLayer) {
    if (!TableFull(layers_.size())) layers_.push_back({CutName(value_), kNoLineType});
  } else if (state_ == kStLType) {
    if (!TableFull(lineTypes_.size())) lineTypes_.push_back({CutName(value_)});
  }
}

void TDxfParser::HandleHeaderVariable() {
  if (value_ == "$EXTMIN") state_ = kStExtMin;
  else if (value_ == "$EXTMAX") state_ = kStExtMax;
  else if (value_ == "$LTSCALE") state_ = kStLtScale;
  else if (value_ == "$DWGCODEPAGE") state_ = kStCodePage;
  else state_ = kStNone;
}

void TDxfParser::SetCodePage() { coding_ = DxfTextCoding(Trim(value_)); }

void TDxfParser::HandleByState() {
  double v = 0;
  const int axis = code_ == 10 ? 0 : code_ == 20 ? 1 : code_ == 30 ? 2 : -1;
  switch (state_) {
    case kStBlock:
      if (axis >= 0 && currentBlock_ >= 0 && Num(v)) {
        TDxfBlock& b = blocks_[size_t(currentBlock_)];
        (axis == 0 ? b.bx : axis == 1 ? b.by : b.bz) = v;
      }
      break;
    case kStExtMin:
    case kStExtMax:
      if (axis >= 0 && Num(v)) ext_[state_ == kStExtMax][axis] = v;
      break;
    case kStCodePage:
      if (code_ == 3) SetCodePage();
      break;
    case kStLtScale:
      if (code_ == 40 && Num(v)) ltScale_ = v;
      break;
    case kStLType:
      if (lineTypes_.empty() || (code_ != 40 && code_ != 73 && code_ != 49) || !Num(v)) break;
      if (code_ == 40) {
        lineTypes_.back().patternLength = float(v);
      } else if (code_ == 73) {
        const double n = std::round(v);
        if (n > kMaxElements) result_.warnings |= kDxfTableCut;
        lineTypes_.back().count = uint8_t(std::clamp(n, 0.0, double(kMaxElements)));
      } else if (lineTypes_.back().read < kMaxElements) {
        lineTypes_.back().elements[lineTypes_.back().read++] = float(v);
      } else {
        result_.warnings |= kDxfTableCut;  // a 13th element has no slot
      }
      break;
    case kStLayer:
      if (code_ == 6 && !layers_.empty()) layers_.back().lineType = LineTypeIndex(value_);
      break;
    case kStStyle:
      if (code_ == 3 && !styles_.empty()) styles_.back().font = CutName(value_);
      break;
    case kStPolyline:
      if (axis >= 0 && Num(v)) {
        (axis == 0 ? baseX_ : axis == 1 ? baseY_ : baseZ_) = v;
      } else if (code_ == 70 && Num(v)) {
        const int32_t flags = int32_t(std::clamp(std::round(v), -1e9, 1e9));
        closed_ = (flags & 1) != 0;
        if (flags != 0) baseX_ = baseY_ = baseZ_ = 0;
      }
      break;
    case kStEntity: HandleEntityGroup(); break;
    default: break;
  }
}

void TDxfParser::HandleEntityGroup() {
  TDxfEntity& e = entity_;
  const bool text = e.kind == kText, segment = e.kind == kSegment;
  const bool second = segment && secondVertex_;
  double v = 0;
  const bool mtext = e.kind == kMText;
  switch (code_) {
    case 1:
      if (text) e.text.assign(value_.substr(0, 255));
      if (mtext && later_.text.size() < 65536) later_.text.append(value_);
      return;
    case 3:
      if (mtext && later_.text.size() < 65536) later_.text.append(value_);
      return;
    case 6: e.lineType = LineTypeIndex(value_); return;
    case 7:
      if (text || mtext) e.y2 = StyleIndex(value_);
      return;
    case 8:
      e.layer = LayerIndex(value_);
      e.layerName = CutName(value_);
      return;
    default: break;
  }
  if (IsLaterKind(e.kind)) {
    HandleLaterGroup();
    return;
  }
  if (code_ == 230 && (e.kind == kArc || e.kind == kCircle)) {
    if (Num(v)) e.normalZ = v;
    return;
  }
  // The number groups the entity uses.
  switch (code_) {
    case 10:
    case 20:
    case 30:
    case 11:
    case 21:
    case 12:
    case 22:
    case 13:
    case 23:
    case 31:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 50:
    case 51:
    case 67:
    case 72:
    case 73:
      if (!Num(v)) return;
      break;
    default: return;
  }
  switch (code_) {
    case 10:
      if (second) e.x2 = lastX_ = v + baseX_, e.hasSecond = true;
      else e.x1 = v + baseX_;
      break;
    case 20:
      if (second) e.y2 = lastY_ = v + baseY_, e.hasSecond = true;
      else e.y1 = v + baseY_;
      break;
    case 30:
      // A 3D polyline's later vertex keeps its own height for the segment's end.
      if (second) e.z2 = lastZ_ = v + baseZ_;
      else e.z1 = v + baseZ_;
      break;
    case 11: (text ? e.y3 : e.x2) = v; break;
    case 21: (text ? e.z3 : e.y2) = v; break;
    case 12: e.x3 = v; break;
    case 22: e.y3 = v; break;
    case 13: e.x4 = v; break;
    case 23: e.y4 = v; break;
    case 31:
      if (!text) e.z2 = v;
      break;
    case 38:
    case 39:
      if (!text && !segment) e.z1 = e.z2 = v;
      break;
    case 40:
      if (!segment) e.x2 = v;
      break;
    case 41: e.x3 = v; break;
    case 42:
      if (second) pendingBulge_ = v;
      else if (segment) e.x4 = v;
      else e.y3 = v;
      break;
    case 43: e.z3 = v; break;
    case 50: e.x4 = v * kDegToRad; break;
    case 51: e.y4 = v * kDegToRad; break;
    case 67:
      if (inEntities_ && v != 0) e.kind = kNone;  // paper space
      break;
    case 72:
      if (text) {
        const double h = std::round(v);
        if (h >= 0 && h <= 5) e.z1 = h <= 3 ? h : h - 3;
      }
      break;
    case 73:
      if (text) {
        const double t = std::round(v);
        if (t >= 0 && t <= 3) e.z2 = t <= 1 ? 0 : t - 1;
      }
      break;
    default: break;
  }
}

// The number groups each entity of a later release uses.
struct TLaterGroups {
  uint8_t kind;
  std::initializer_list<int16_t> codes;
};
const TLaterGroups kLaterGroups[] = {
    {kLwPolyline, {10, 20, 38, 42, 67, 70, 230}},
    {kEllipse, {10, 20, 11, 21, 40, 41, 42, 67, 230}},
    {kSpline, {10, 20, 11, 21, 12, 22, 13, 23, 40, 41, 67, 70, 71}},
    {kMText, {10, 20, 11, 21, 40, 50, 67, 71}},
};

bool UsesLaterGroup(uint8_t kind, int32_t code) {
  for (const TLaterGroups& g : kLaterGroups)
    if (g.kind == kind) return std::find(g.codes.begin(), g.codes.end(), code) != g.codes.end();
  return false;
}

// More points than any drawing needs are not kept (a damaged count).
constexpr size_t kMaxLaterPoints = 4000000;

void PushPoint(std::vector<double>& xs, std::vector<double>& ys, double x) {
  if (xs.size() >= kMaxLaterPoints) return;
  xs.push_back(x);
  ys.push_back(0);
}

void TDxfParser::HandleLaterGroup() {
  TDxfEntity& e = entity_;
  TLaterEntity& m = later_;
  double v = 0;
  if (!UsesLaterGroup(e.kind, code_) || !Num(v)) return;
  if (code_ == 67) {
    if (inEntities_ && v != 0) e.kind = kNone;  // paper space
    return;
  }
  if (code_ == 230) {
    e.normalZ = v;
    return;
  }
  const int32_t whole = int32_t(std::clamp(std::round(v), -1e9, 1e9));
  switch (e.kind) {
    case kLwPolyline:
      if (code_ == 10) {
        PushPoint(m.xs, m.ys, v);
        m.bulges.resize(m.xs.size());
      }
      if (code_ == 20 && !m.ys.empty()) m.ys.back() = v;
      if (code_ == 42 && !m.bulges.empty()) m.bulges.back() = v;
      if (code_ == 38) m.elevation = v;
      if (code_ == 70) m.flags = whole;
      break;
    case kEllipse:
      if (code_ == 10) e.x1 = v;
      if (code_ == 20) e.y1 = v;
      if (code_ == 11) m.majorX = v;
      if (code_ == 21) m.majorY = v;
      if (code_ == 40) m.ratio = v;
      if (code_ == 41) m.startParam = v;
      if (code_ == 42) m.endParam = v;
      break;
    case kSpline:
      if (code_ == 10) PushPoint(m.xs, m.ys, v);
      if (code_ == 20 && !m.ys.empty()) m.ys.back() = v;
      if (code_ == 11) PushPoint(m.fitX, m.fitY, v);
      if (code_ == 21 && !m.fitY.empty()) m.fitY.back() = v;
      if (code_ == 12 || code_ == 13) m.tangent[code_ - 12][0] = v, m.hasTangent[code_ - 12] = true;
      if (code_ == 22 || code_ == 23) m.tangent[code_ - 22][1] = v;
      if (code_ == 40 && m.knots.size() < kMaxLaterPoints) m.knots.push_back(v);
      if (code_ == 41 && m.weights.size() < kMaxLaterPoints) m.weights.push_back(v);
      if (code_ == 70) m.flags = whole;
      if (code_ == 71) m.degree = whole;
      break;
    case kMText:
      if (code_ == 10) e.x1 = v;
      if (code_ == 20) e.y1 = v;
      if (code_ == 40) e.x2 = v;
      if (code_ == 50) e.x4 = v * kDegToRad;
      if (code_ == 11) m.directionX = v, m.hasDirection = true;
      if (code_ == 21) m.directionY = v, m.hasDirection = true;
      if (code_ == 71) m.attachment = whole;
      break;
    default: break;
  }
}

// ---- Tables ---------------------------------------------------------------------------

// An index is one byte: a 257th entry has none and is not added.
bool TDxfParser::TableFull(size_t size) {
  if (size < kMaxTableEntries) return false;
  result_.warnings |= kDxfTableCut;
  return true;
}

uint8_t TDxfParser::LayerIndex(std::string_view name) {
  return TableIndex(layers_, name, kDxfMissingLayer);
}

uint8_t TDxfParser::LineTypeIndex(std::string_view name) {
  return TableIndex(lineTypes_, name, kDxfMissingLineType);
}

uint8_t TDxfParser::StyleIndex(std::string_view name) {
  return TableIndex(styles_, name, kDxfMissingStyle);
}

int32_t TDxfParser::FindBlock(std::string_view name) const {
  const std::string n = CutName(name);
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].name == n) return int32_t(i);
  return -1;
}

// ---- Entities ---------------------------------------------------------------------------

void TDxfParser::NewEntity(uint8_t kind) {
  const bool inBlock = !inEntities_;
  if (inBlock && currentBlock_ < 0) return;  // no block to hold it: the groups go to the previous state
  const uint8_t layer = entity_.layer;
  entity_ = TDxfEntity{};
  entity_.kind = kind;
  entity_.layer = layer;
  if (IsLaterKind(kind)) later_ = TLaterEntity{};
  if (kind == kText) entity_.x3 = entity_.y3 = entity_.z3 = 0;
  entityInBlock_ = inBlock;
  state_ = kStEntity;
}

void TDxfParser::CompleteEntity() {
  TDxfEntity& e = entity_;
  if (IsLaterKind(e.kind)) {
    CompleteLaterEntity();
  } else {
    if (e.kind == kNone || (e.kind == kSegment && !e.hasSecond)) return;
    if (e.normalZ < 0 && (e.kind == kArc || e.kind == kCircle)) {
      // Drawn seen from below: the entity's own x axis runs along -X.
      e.x1 = -e.x1;
      MirrorAngles(e, true, false);
    }
    Place(e);
  }
  const uint8_t layer = e.layer;
  const std::string name = e.layerName;
  const uint8_t lineType = e.lineType;
  e = TDxfEntity{};
  // A polyline's next segment keeps layer and line type unless its vertex names its own.
  e.layer = layer;
  e.layerName = name;
  e.lineType = lineType;
}

// An entity into the block being defined, or into the records.
void TDxfParser::Place(const TDxfEntity& e) {
  const TPlacement identity;
  if (entityInBlock_) {
    if (currentBlock_ >= 0 && blockEntities_ < BlockEntityLimit()) {
      if (e.kind == kInsert) {
        CopyBlockIntoBlock(e.block, {0, 0, e.x1, e.y1, e.x3, e.y3, e.x4});
      } else {
        TDxfEntity copy = e;
        Transform(copy, identity);
        blocks_[size_t(currentBlock_)].entities.push_back(std::move(copy));
        ++blockEntities_;
      }
    }
  } else if (e.kind == kInsert) {
    if (e.block < 0) result_.warnings |= kDxfMissingBlock;
    InsertBlock(e.block, e.lineType, {0, 0, e.x1, e.y1, e.x3, e.y3, e.x4});
  } else {
    TDxfEntity copy = e;
    Transform(copy, identity);
    Output(copy);
  }
}

void TDxfParser::BulgeToArc(TDxfEntity& e) {
  const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
  const double d = std::hypot(dx, dy);
  if (d == 0) return;
  const double t = 4 * std::atan(e.x4);
  double r = d / (2 * std::sin(t / 2));
  const double u = std::atan2(dy, dx) + (kPi - t) / 2;
  const double cx = e.x1 + r * std::cos(u), cy = e.y1 + r * std::sin(u);
  double a0 = AngleOf(e.x1 - cx, e.y1 - cy), a1 = AngleOf(e.x2 - cx, e.y2 - cy);
  // A negative bulge turns clockwise: the arc held counter-clockwise, run
  // backwards so that a polyline goes on from the segment's end.
  if (r < 0) {
    r = -r;
    std::swap(a0, a1);
    e.reversed = true;
  }
  e.x1 = cx, e.y1 = cy, e.x2 = r, e.y2 = 0, e.x4 = a0, e.y4 = a1;
  e.kind = kArc;
}

// A mirrored circle or ellipse: its parameter angles mirrored, start and
// end trading places (the arc still runs counter-clockwise), the axis turn
// mirrored.
void MirrorAngles(TDxfEntity& e, bool mirrorX, bool mirrorY) {
  if (!mirrorX && !mirrorY) return;
  const double a0 = e.x4, a1 = e.y4;
  auto norm = [](double a) { return a < 0 ? a + kTwoPi : a >= kTwoPi ? a - kTwoPi : a; };
  if (mirrorX && mirrorY) {
    e.x4 = norm(a0 + kPi), e.y4 = norm(a1 + kPi);
    return;
  }
  if (e.kind == kArc) {
    if (mirrorX) e.x4 = norm(kPi - a1), e.y4 = norm(kPi - a0);
    else e.x4 = norm(-a1), e.y4 = norm(-a0);
    // Start and end traded places: a polyline's arc still starts where the segment before ends.
    if (e.inPolyline) e.reversed = !e.reversed;
  }
  e.axis = -e.axis;
}

void TDxfParser::Transform(TDxfEntity& e, const TPlacement& p) const {
  if (std::fabs(e.x4) > kTwoPi) e.x4 = std::fmod(e.x4, kTwoPi);
  if (e.kind == kSegment) {
    e.kind = kLine;
    if (e.x4 != 0) BulgeToArc(e);
  }
  const double c = std::cos(p.a), s = std::sin(p.a);
  auto map = [&](double& x, double& y) {
    const double px = p.sx * (x - p.bx), py = p.sy * (y - p.by);
    if (p.a == 0) x = p.ix + px, y = p.iy + py;
    else x = p.ix + c * px - s * py, y = p.iy + s * px + c * py;
  };
  auto turn = [&](double& angle) {
    angle += p.a;
    if (angle > kTwoPi) angle -= kTwoPi;
  };
  switch (e.kind) {
    case kPoint: map(e.x1, e.y1); break;
    case kLine:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      break;
    case kSolid:
      map(e.x1, e.y1);
      map(e.x2, e.y2);
      map(e.x3, e.y3);
      map(e.x4, e.y4);
      break;
    case kCircle:
    case kArc: {
      map(e.x1, e.y1);
      const double rx = p.sx * e.x2, ry = p.sy * (e.y2 != 0 ? e.y2 : e.x2);
      MirrorAngles(e, rx < 0, ry < 0);
      e.x2 = std::fabs(rx), e.y2 = std::fabs(ry);
      // A circle turns its angles; an ellipse turns its axes and keeps the
      // angles of its parameter.
      if (e.x2 == e.y2) {
        if (e.kind == kArc) turn(e.x4), turn(e.y4);
      } else {
        e.axis += p.a;
      }
      break;
    }
    case kText:
      if (e.y3 == 0) e.y3 = e.x1;
      if (e.z3 == 0) e.z3 = e.y1;
      map(e.x1, e.y1);
      map(e.y3, e.z3);
      turn(e.x4);
      break;
    default: break;
  }
}

void TDxfParser::InsertBlock(int32_t block, uint8_t lineType, const TPlacement& p) {
  if (block < 0 || size_t(block) >= blocks_.size()) return;
  TDxfBlock& b = blocks_[size_t(block)];
  TPlacement q = p;
  q.bx = b.bx, q.by = b.by;
  for (TDxfEntity& e : b.entities) {
    if (result_.error != kDxfOk) return;
    if (e.lineType == kNoLineType) e.lineType = e.layer != 0 ? LayerLineType(e.layer) : lineType;
    TDxfEntity copy = e;
    Transform(copy, q);
    Output(copy);
  }
}

void TDxfParser::CopyBlockIntoBlock(int32_t block, const TPlacement& p) {
  if (block < 0 || size_t(block) >= blocks_.size() || currentBlock_ < 0) {
    result_.warnings |= kDxfMissingBlock;
    return;
  }
  // A copy first: the source may be the block being defined.
  const TDxfBlock source = blocks_[size_t(block)];
  TPlacement q = p;
  q.bx = source.bx, q.by = source.by;
  std::vector<TDxfEntity>& target = blocks_[size_t(currentBlock_)].entities;
  for (TDxfEntity copy : source.entities) {
    if (blockEntities_ >= BlockEntityLimit()) {
      result_.error = kDxfTooLarge;
      return;
    }
    Transform(copy, q);
    target.push_back(std::move(copy));
    ++blockEntities_;
  }
}

// ---- Entities of later releases ----------------------------------------------------

// Curves are made into points no farther than this from the curve.
constexpr double kCurveTolerance = 0.0005;
constexpr size_t kMaxCurvePoints = 1000000;

double NormalAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// A piece of an entity: its layer and line type.
TDxfEntity PieceOf(const TDxfEntity& base, uint8_t kind) {
  TDxfEntity e;
  e.kind = kind;
  e.layer = base.layer;
  e.layerName = base.layerName;
  e.lineType = base.lineType;
  return e;
}

void TDxfParser::CompleteLaterEntity() {
  const TDxfEntity base = entity_;
  if (base.kind == kLwPolyline) PlaceLwPolyline(base);
  else if (base.kind == kEllipse) PlaceEllipse(base);
  else if (base.kind == kSpline) PlaceSpline(base);
  else if (base.kind == kMText) PlaceMText(base);
}

// Each line of an MTEXT as a text line: its column's alignment, on its
// baseline below the one before (line spacing 5/3 of the height), the
// block of lines hung from the attachment point's row.
void TDxfParser::PlaceMText(const TDxfEntity& base) {
  const TLaterEntity& m = later_;
  const std::vector<std::string> lines = MTextLines(m.text);
  const int32_t attachment = std::clamp(m.attachment, 1, 9) - 1;
  const int32_t column = attachment % 3, row = attachment / 3;
  const double h = base.x2, spacing = h * 5 / 3;
  const double height = h + spacing * double(lines.size() - 1);
  const double top = row == 0 ? 0 : row == 1 ? height / 2 : height;
  const double angle = m.hasDirection ? std::atan2(m.directionY, m.directionX) : base.x4;
  const double c = std::cos(angle), s = std::sin(angle);
  for (size_t i = 0; i < lines.size() && result_.error == kDxfOk; ++i) {
    if (lines[i].empty()) continue;
    TDxfEntity t = PieceOf(base, kText);
    const double dy = top - h - spacing * double(i);
    t.x1 = base.x1 - s * dy, t.y1 = base.y1 + c * dy;
    t.y3 = t.x1, t.z3 = t.y1;
    t.x2 = h, t.y2 = base.y2;
    t.x3 = 0, t.x4 = angle, t.y4 = 0;
    t.z1 = column, t.z2 = 0;
    t.text = lines[i].substr(0, 1000);
    Place(t);
  }
}

// Bulged segments as arcs, widths left aside, the elevation as z; seen
// from below (normal -Z) the polyline's x runs along -X.
void TDxfParser::PlaceLwPolyline(const TDxfEntity& base) {
  const TLaterEntity& m = later_;
  const size_t n = m.xs.size();
  if (n < 2) return;
  const double mirror = base.normalZ < 0 ? -1.0 : 1.0;
  const size_t segments = (m.flags & 1) != 0 ? n : n - 1;
  for (size_t i = 0; i < segments && result_.error == kDxfOk; ++i) {
    const size_t j = (i + 1) % n;
    TDxfEntity s = PieceOf(base, kSegment);
    s.x1 = mirror * m.xs[i], s.y1 = m.ys[i];
    s.x2 = mirror * m.xs[j], s.y2 = m.ys[j];
    s.z1 = s.z2 = mirror * m.elevation;
    s.x4 = mirror * m.bulges[i];
    s.hasSecond = true;
    s.continues = i > 0;
    s.inPolyline = true;
    Place(s);
  }
}

// An ellipse is an arc of two radii turned by its major axis; seen from
// below its parameter runs the other way.
void TDxfParser::PlaceEllipse(const TDxfEntity& base) {
  const TLaterEntity& m = later_;
  const double a = std::hypot(m.majorX, m.majorY);
  if (!(a > 0) || !(m.ratio > 0) || !std::isfinite(a * m.ratio)) return;
  double start = m.startParam, end = m.endParam;
  if (base.normalZ < 0) start = -m.endParam, end = -m.startParam;
  TDxfEntity e = PieceOf(base, kArc);
  e.x1 = base.x1, e.y1 = base.y1;
  e.x2 = a, e.y2 = a * m.ratio;
  e.axis = std::atan2(m.majorY, m.majorX);
  const double sweep = NormalAngle(end - start);
  if (std::fabs(end - start) >= kTwoPi - 1e-9 || sweep < 1e-9) e.kind = kCircle;
  if (e.x2 == e.y2) start += e.axis, end += e.axis, e.axis = 0;  // a circle: its angles carry the turn
  e.x4 = NormalAngle(start), e.y4 = NormalAngle(end);
  Place(e);
}

void TDxfParser::PlaceSpline(const TDxfEntity& base) {
  TLaterEntity& m = later_;
  TDxfSplineData d;
  d.degree = m.degree;
  d.controlX = std::move(m.xs), d.controlY = std::move(m.ys);
  d.knots = std::move(m.knots), d.weights = std::move(m.weights);
  d.fitX = std::move(m.fitX), d.fitY = std::move(m.fitY);
  d.hasStartTangent = m.hasTangent[0], d.hasEndTangent = m.hasTangent[1];
  std::copy(m.tangent[0], m.tangent[0] + 2, d.startTangent);
  std::copy(m.tangent[1], m.tangent[1] + 2, d.endTangent);
  const std::vector<TDxfPoint> points = FlattenDxfSpline(d, kCurveTolerance, kMaxCurvePoints);
  for (size_t i = 1; i < points.size() && result_.error == kDxfOk; ++i) {
    TDxfEntity s = PieceOf(base, kLine);
    s.x1 = points[i - 1].x, s.y1 = points[i - 1].y;
    s.x2 = points[i].x, s.y2 = points[i].y;
    s.continues = i > 1;
    s.inPolyline = true;
    Place(s);
  }
}

void TDxfParser::Output(const TDxfEntity& e) {
  if (e.layer != lastLayer_) {
    const std::string name = !e.layerName.empty() || e.layer >= layers_.size() ? e.layerName : layers_[e.layer].name;
    Write(128, e.layer, 0, 0);
    uint8_t payload[12] = {};
    payload[0] = 11;
    for (size_t i = 0; i < 10; ++i) payload[1 + i] = uint8_t(i < name.size() ? name[i] : ' ');
    WritePayload(152, payload);
    std::memset(payload, 0, sizeof payload);
    const std::string rest = name.size() > 10 ? name.substr(10, 10) : std::string();
    payload[0] = uint8_t(rest.size() + 1);
    std::memcpy(payload + 1, rest.data(), rest.size());
    WritePayload(153, payload);
    lastLayer_ = e.layer;
  }
  uint8_t lineType = e.lineType != kNoLineType ? e.lineType : LayerLineType(e.layer);
  if (lineType == kNoLineType) {
    result_.warnings |= kDxfMissingLineType;
    lineType = 0;
    for (size_t i = 0; i < lineTypes_.size(); ++i)
      if (Upper(lineTypes_[i].name) == "CONTINUOUS") lineType = uint8_t(i);
  }
  if (lineType != lastLineType_) {
    Write(22, lineType, 0, 0);
    lastLineType_ = lineType;
  }
  switch (e.kind) {
    case kPoint:
      Write(11, e.x1, e.y1, 0);
      Write(10, e.x1, e.y1, e.z1);
      break;
    case kLine:
      // A polyline's later segment goes on from where the one before ended.
      if (!e.continues) Write(11, e.x1, e.y1, 0);
      if (e.z1 != 0 || e.z2 != 0) {
        if (!e.continues) Write(12, e.x1, e.y1, e.z1);
        Write(12, e.x2, e.y2, e.z2);
      } else {
        Write(10, e.x2, e.y2, 0);
      }
      break;
    case kSolid:
      Write(11, e.x1, e.y1, 0);
      Write(10, e.x2, e.y2, 0);
      Write(10, e.x4, e.y4, 0);
      Write(10, e.x3, e.y3, 0);
      Write(10, e.x1, e.y1, 0);
      break;
    case kCircle: OutputEllipse(e, 0, -kTwoPi, true); break;
    case kArc: {
      double sweep = e.y4 - e.x4;
      if (sweep < 0) sweep += kTwoPi;
      if (e.reversed) OutputEllipse(e, e.y4, -sweep, !e.continues);
      else OutputEllipse(e, e.x4, sweep, !e.continues);
      break;
    }
    case kText: OutputText(e); break;
    default: break;
  }
}

// Circles are written clockwise from angle 0, arcs counter-clockwise. An
// ellipse whose axes are turned by other than a quarter has no record of
// its own: it goes out as points close enough to lie on it.
// Without move the pen already stands at the start.
void TDxfParser::OutputEllipse(const TDxfEntity& e, double start, double sweep, bool move) {
  // The axis turned by half turns to within a quarter of 0; each half turn
  // moves the parameter of every point by pi.
  const double halfTurns = std::round(e.axis / kPi);
  double rx = e.x2, ry = e.y2, axis = e.axis - halfTurns * kPi;
  if (std::fmod(std::fabs(halfTurns), 2.0) == 1.0) start += kPi;
  if (rx == ry) {
    if (move) Write(11, e.x1 + rx * std::cos(start), e.y1 + rx * std::sin(start), 0);
    Write(13, rx, start, sweep);
    return;
  }
  if (std::fabs(std::fabs(axis) - kPi / 2) < 1e-9) {
    std::swap(rx, ry);
    start += axis > 0 ? kPi / 2 : -kPi / 2;
    axis = 0;
  }
  if (std::fabs(axis) < 1e-9) {
    if (move) Write(11, e.x1 + rx * std::cos(start), e.y1 + ry * std::sin(start), 0);
    Write(20, rx, ry, 0);
    Write(21, start, sweep, 0);
    return;
  }
  const double c = std::cos(axis), s = std::sin(axis), r = std::max(rx, ry);
  const double step = r > 0.0005 ? 2 * std::acos(1 - 0.0005 / r) : kTwoPi;
  const int n = int(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, 100000.0));
  for (int i = move ? 0 : 1; i <= n && result_.error == kDxfOk; ++i) {
    const double t = start + sweep * i / n, px = rx * std::cos(t), py = ry * std::sin(t);
    Write(i == 0 ? 11 : 10, e.x1 + c * px - s * py, e.y1 + s * px + c * py, 0);
  }
}

void TDxfParser::OutputText(const TDxfEntity& e) {
  TDxfTextCoding coding = coding_;
  coding.utf8 = utf8_;
  const std::string text = DxfTextToDos(e.text, coding, unmapped_).substr(0, 100);
  if (text.empty()) return;
  TDxfTextRecord r{};
  const int32_t styleIndex = int32_t(std::lround(std::clamp(e.y2, 0.0, 255.0)));
  const std::string font = size_t(styleIndex) < styles_.size() ? styles_[size_t(styleIndex)].name.substr(0, 12) : "";
  r.fontLength = uint8_t(font.size());
  std::memcpy(r.font, font.data(), font.size());
  r.caseMode = 'K';
  r.height = float(e.x2);
  r.lengthMode = 'V';
  r.widthFactor = e.x3 == 0 ? 1.0f : float(e.x3);
  r.slant = float(e.y4 * 180 / kPi);
  r.spacing = 2.5f;
  r.angle = float(e.x4 * 180 / kPi);
  r.side = 'P';
  const long h = std::lround(e.z1), v = std::lround(e.z2);
  double x = e.x1, y = e.y1;
  uint8_t code = 12;
  if (h == 1) code = 26;
  if (h == 2) code = 18;
  if (h >= 0 && h <= 2) x = e.y3;
  if (v >= 0 && v <= 2) {
    code = uint8_t(code + 64 * (v + 1));
    y = e.z3;
  }
  r.alignment = code;
  r.x = float(x);
  r.y = float(y);
  r.textLength = uint8_t(text.size());
  std::memcpy(r.text, text.data(), text.size());
  r.layer = e.layer;
  texts_.append(reinterpret_cast<const char*>(&r), sizeof r);
}

void TDxfParser::Write(uint8_t kind, double x, double y, double z) {
  // Points, arcs and ellipses only within the drawing's limit: the file is refused otherwise.
  const bool geometry = kind == 10 || kind == 11 || kind == 12 || kind == 13 || kind == 20 || kind == 21;
  if (geometry && !result_.refused.Check(x, y, z)) return;
  const TPathRecord r{kind, float(x), float(y), float(z)};
  const uint8_t rk = remembered_.kind;
  if ((kind == 10 || kind == 11) && rk == kind && std::fabs(+remembered_.x - r.x) <= 0.001f &&
      std::fabs(+remembered_.y - r.y) <= 0.001f)
    return;
  if (++records_ > DxfRecordLimit) {
    result_.error = kDxfTooLarge;
    return;
  }
  path_.append(reinterpret_cast<const char*>(&r), sizeof r);
  if (kind == 10 || kind == 11 || kind == 12) remembered_ = r;
  else if (kind == 1 || kind == 5 || kind == 13 || kind == 20 || kind == 21 || kind == 22 || kind >= 128)
    remembered_.kind = 0;
}

void TDxfParser::WritePayload(uint8_t kind, const uint8_t payload[12]) {
  TPathRecord r{kind, 0, 0, 0};
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + 1, payload, 12);
  path_.append(reinterpret_cast<const char*>(&r), sizeof r);
  ++records_;
  remembered_.kind = 0;
}

// The declared extents lead the records, so the imported box is the one
// the drawing names; only a real box counts (writers put +1e20 / -1e20 in
// an empty drawing, which would read as an inverted box).
void TDxfParser::WriteExtents() {
  if (!(ext_[0][0] < ext_[1][0] && ext_[0][1] < ext_[1][1])) return;
  drawing::TRefusedValues declared;
  if (!declared.Check(ext_[0][0], ext_[0][1], ext_[0][2]) || !declared.Check(ext_[1][0], ext_[1][1], ext_[1][2]))
    return;  // a box beyond the limit is no box of the drawing
  Write(1, ext_[0][0], ext_[0][1], ext_[0][2]);
  Write(5, ext_[1][0], ext_[1][1], ext_[1][2]);
}

std::string TDxfParser::LineTypeRecords() const {
  std::string out;
  for (size_t i = 0; i < lineTypes_.size(); ++i) {
    const TDxfLineType& t = lineTypes_[i];
    TDxfLineTypeRecord r{};
    r.index = uint8_t(i);
    r.count = t.count;
    r.patternLength = float(t.patternLength * ltScale_);
    for (int k = 0; k < kMaxElements; ++k) r.elements[k] = float(t.elements[k] * ltScale_);
    out.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return out;
}

TDxfParseResult TDxfParser::Run(const std::string& dxfName, const std::string& pathOut, const std::string& textOut,
                                const std::string& lineTypeOut) {
  CheckDxfVersion(dxfName, result_.version);
  const size_t digit = result_.version.find_first_of("0123456789");
  int32_t release = 0;
  if (digit != std::string::npos) ParseInt(std::string_view(result_.version).substr(digit), release);
  utf8_ = release >= 1021;
  if (!reader_.Open(dxfName)) {
    result_.error = kDxfCannotOpen;
    return result_;
  }
  int32_t pairs = 0;
  bool sectionOpen = false;  // a SECTION without its ENDSEC yet
  while (ReadGroup()) {
    if (value_ == "EOF" && code_ == 0) {
      CompleteEntity();
      break;
    }
    if (code_ == 0 && (value_ == "SECTION" || value_ == "ENDSEC")) sectionOpen = value_ == "SECTION";
    HandlePair();
    if ((++pairs & 4095) == 0 && DxfEscCheck != nullptr && DxfEscCheck()) result_.error = kDxfCancelled;
  }
  if (result_.error == kDxfOk && reader_.Failed()) result_.error = kDxfWriteFailed;
  // The text ends inside a section: the file was cut short, and its last
  // entity (or the rest of a block an INSERT draws) is not known whole.
  if (result_.error == kDxfOk && sectionOpen) result_.error = kDxfCutShort;
  if (result_.error == kDxfOk && result_.refused.Any()) result_.error = kDxfRefused;
  result_.skipped = skipped_;
  result_.unmappedCharacters = unmapped_;
  if (result_.error != kDxfOk && result_.error != kDxfCancelled) return result_;
  if (!core::WriteWholeFile(pathOut, path_) || !core::WriteWholeFile(textOut, texts_) ||
      !core::WriteWholeFile(lineTypeOut, LineTypeRecords()))
    result_.error = kDxfWriteFailed;
  if (result_.error == kDxfCancelled) {
    core::DeleteFileIfPresent(pathOut);
    core::DeleteFileIfPresent(textOut);
  }
  return result_;
}

}  // namespace

TDxfParseResult ParseDxfFile(const std::string& dxfName, const std::string& pathOut, const std::string& textOut,
                             const std::string& lineTypeOut) {
  TDxfParser parser;
  return parser.Run(dxfName, pathOut, textOut, lineTypeOut);
}

std::string SkippedEntitiesText(const TDxfParseResult& result) {
  std::string text;
  for (const auto& [kind, count] : result.skipped)
    text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  return text;
}

void ResetDxfImportState() {
  DxfRecordLimit = kDxfDefaultRecordLimit;
  DxfEscCheck = nullptr;
}

namespace {

// Code page 850 and Windows 1252 (upper halves) into the text lines' code
// page 437; characters 437 has no glyph for become '-'.
constexpr uint8_t kCp850To437[128] = {
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 45, 156, 45, 45, 159,
    160, 161, 162, 163, 164, 165, 166, 167, 168, 45, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 180, 45, 45, 45, 45, 185, 186, 187, 188, 155, 157, 191,
    192, 193, 194, 195, 196, 197, 45, 45, 200, 201, 202, 203, 204, 205, 206, 45,
    45, 45, 45, 45, 45, 45, 45, 45, 45, 217, 218, 219, 220, 45, 45, 223,
    45, 225, 45, 45, 45, 45, 230, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    45, 241, 45, 45, 45, 45, 246, 45, 248, 45, 250, 45, 45, 253, 254, 255,
};
// The pilcrow goes to 227, where the engraving fonts keep it.
constexpr uint8_t kAnsiTo437[128] = {
    45, 45, 45, 159, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45,
    255, 173, 155, 156, 45, 157, 45, 45, 45, 45, 166, 174, 170, 45, 45, 45,
    248, 241, 253, 45, 45, 230, 227, 250, 45, 45, 167, 175, 172, 171, 45, 168,
    45, 45, 45, 45, 142, 143, 146, 128, 45, 144, 45, 45, 45, 45, 45, 45,
    45, 165, 45, 45, 45, 45, 153, 45, 45, 45, 45, 45, 154, 45, 45, 225,
    133, 160, 131, 45, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,
    45, 164, 149, 162, 147, 45, 148, 246, 45, 151, 163, 150, 129, 45, 45, 152,
};

void MapUpperHalf(std::string& text, const uint8_t (&table)[128]) {
  for (char& c : text) {
    const uint8_t b = uint8_t(c);
    if (b >= 128) c = char(table[b - 128]);
  }
}

std::string Work(const char* name) { return drawing::WorkFilePath(name); }

std::string ReadBytes(const std::string& name) {
  platform::FileStream f;
  std::string bytes;
  if (f.Open(name, platform::OpenMode::Read) != 0) return bytes;
  int err = 0;
  const int64_t size = f.Size(err);
  if (err != 0 || size <= 0) return bytes;
  bytes.resize(size_t(size));
  bytes.resize(f.Read(bytes.data(), bytes.size(), err));
  return bytes;
}

constexpr int16_t kMsgCannotRead = 28, kMsgWriteError = 8, kMsgInvalidData = 58;
constexpr int16_t kMsgSimplified3D = 807, kMsgJoinContours = 3721, kMsgNothingTaken = 1451, kMsgLayerKept = 6202;
constexpr int16_t kMsgVersionLines[] = {3154, 3155, 3156, 3157, 2486, 2487};
constexpr int16_t kInfoBackground = 261, kInfoText = 12, kVersionBackground = 274;
constexpr float kTitleVersion = 7036.0f;
constexpr int kImportFolderBlock = 50;
constexpr uint8_t kAnyFileKind = 0, kOpenMode = 0, kDrawingMode = 2;

// ---- Dashing ----------------------------------------------------------------------------

class TDasher {
 public:
  explicit TDasher(std::vector<TDxfLineTypeRecord> types) : types_(std::move(types)) {}
  void Put(const TPathRecord& r, std::vector<TPathRecord>& out);

 private:
  void Select(float x);
  void LoadElement();
  void Line(const TPathRecord& r, std::vector<TPathRecord>& out);
  std::vector<TDxfLineTypeRecord> types_;
  int32_t current_ = -1;
  int count_ = 1, index_ = 0;
  float elements_[12] = {};
  double remaining_ = 0;
  bool penDown_ = true;
  TPathRecord last_{11, 0, 0, 0};
};

void TDasher::Select(float x) {
  const int32_t n = std::isfinite(x) ? int32_t(std::clamp(std::round(x), -1.0f, 1e6f)) : -1;
  if (n == current_) return;
  current_ = n;
  count_ = 1;
  if (n < 0 || size_t(n) >= types_.size()) return;
  const TDxfLineTypeRecord& t = types_[size_t(n)];
  const float pattern = t.patternLength;
  double total = 0;
  const int count = std::min<int>(t.count, 12);
  for (int i = 0; i < count; ++i) {
    elements_[i] = t.elements[i];
    total += std::fabs(double(elements_[i]));
  }
  // A pattern of no length (or of zero elements only) draws solid: it would never advance.
  if (!(pattern > 0.0001f) || !(total > 0.0001)) return;
  count_ = count;
  index_ = 0;
  LoadElement();
}

void TDasher::LoadElement() {
  if (index_ >= count_) index_ = 0;
  const float e = elements_[index_++];
  remaining_ = std::fabs(double(e));
  penDown_ = e >= 0;
}

void TDasher::Line(const TPathRecord& r, std::vector<TPathRecord>& out) {
  const double lx = last_.x, ly = last_.y, dx = double(r.x) - lx, dy = double(r.y) - ly;
  const double length = std::hypot(dx, dy);
  if (length == 0) {
    // A point (a move and a line to where it stands) is drawn whatever the dash.
    out.push_back(r);
    last_ = r;
    return;
  }
  double l = length;
  while (l > 0.001 && l >= remaining_ && std::isfinite(l)) {
    const double t = (length - l + remaining_) / length;
    const TPathRecord q{penDown_ ? r.kind : uint8_t(11), float(lx + dx * t), float(ly + dy * t), r.z};
    out.push_back(q);
    l -= remaining_;
    LoadElement();
    if (int64_t(out.size()) > DxfRecordLimit) {
      count_ = 1;  // no more dashes: the rest runs solid
      break;
    }
  }
  if (l > 0 && penDown_) out.push_back(r);
  remaining_ -= l;
  last_ = r;
}

void TDasher::Put(const TPathRecord& r, std::vector<TPathRecord>& out) {
  switch (r.kind) {
    case 22: Select(r.x); return;
    case 11:
      out.push_back(r);
      last_ = r;
      return;
    case 10:
    case 12:
      if (count_ < 2) {
        out.push_back(r);
        last_ = r;
      } else {
        Line(r, out);
      }
      return;
    default: out.push_back(r); return;
  }
}

// ---- Joining ----------------------------------------------------------------------------

void JoinPieces(std::vector<TPathRecord>& pieces, std::vector<TPathRecord>& out) {
  if (pieces.empty()) return;
  const std::string scratch = Work(core::kPathWorkFile4);
  if (drawing::SavePathRecords(scratch, pieces)) {
    drawing::JoinOpenContours(scratch);
    // Too little to join is no fault: the pieces stay as they were.
    if (core::IoErrorCode == drawing::kJoinNoData) core::IoErrorCode = 0;
    std::vector<TPathRecord> joined;
    if (drawing::LoadPathRecords(scratch, joined)) pieces.swap(joined);
  }
  out.insert(out.end(), pieces.begin(), pieces.end());
  pieces.clear();
}

bool IsPointRecord(const TPathRecord& r) { return r.kind == 10 || r.kind == 11 || r.kind == 12; }

// A layer's records: its pen and name, its other records, then its pieces.
struct TLayerPieces {
  std::vector<TPathRecord> key;  // the pen record and the name records after it
  std::vector<TPathRecord> head, pieces;
};

bool SameRecords(const std::vector<TPathRecord>& a, const std::vector<TPathRecord>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TPathRecord)) == 0;
}

// The pieces of each layer (pen and name) gathered from every run of the
// layer in the file, so that a layer interrupted by others joins once, as
// a whole.
std::vector<TLayerPieces> GatherLayers(const std::vector<TPathRecord>& records) {
  std::vector<TLayerPieces> layers(1);  // [0]: what comes before the first pen
  size_t at = 0;
  std::vector<TPathRecord> pending;     // a pen and its names, until the layer is known
  auto settle = [&] {
    if (pending.empty()) return;
    at = 1;
    while (at < layers.size() && !SameRecords(layers[at].key, pending)) ++at;
    if (at == layers.size()) layers.push_back({pending, pending, {}});
    pending.clear();
  };
  for (const TPathRecord& r : records) {
    if (r.kind == 128) {
      settle();
      pending.push_back(r);
      continue;
    }
    if ((r.kind == 152 || r.kind == 153) && !pending.empty()) {
      pending.push_back(r);
      continue;
    }
    settle();
    (IsPointRecord(r) ? layers[at].pieces : layers[at].head).push_back(r);
  }
  settle();
  return layers;
}

void JoinDxfContours() {
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(Work(core::kSelectionWorkFile), records)) return;
  // Nothing drawn: nothing to ask about.
  if (std::none_of(records.begin(), records.end(), IsPointRecord)) return;
  if (!core::AskYesNo(core::LanguageText(kMsgJoinContours, -39) + "\r\n")) return;
  std::vector<TPathRecord> out;
  out.reserve(records.size());
  for (TLayerPieces& layer : GatherLayers(records)) {
    out.insert(out.end(), layer.head.begin(), layer.head.end());
    JoinPieces(layer.pieces, out);
  }
  drawing::SavePathRecords(Work(core::kSelectionWorkFile), out);
  core::DeleteFileIfPresent(Work(core::kPathWorkFile4));
}

std::string AskDxfImportFile() {
  core::PathString<255> folder{};
  core::ReadParamBlock(kImportFolderBlock, &folder, int(sizeof folder));
  std::string name;
  ui::RunFileDialog(ui::UserFilesStartFolder(folder.Get()), ".DXF", kAnyFileKind, kOpenMode, name);
  if (name.empty()) return name;
  if (core::SetPathField(folder, core::FolderOfPath(name), "TRUV.PAR, Block " + std::to_string(kImportFolderBlock)))
    core::WriteParamBlock(kImportFolderBlock, &folder, int(sizeof folder));
  return name;
}

bool ShowParseError(const TDxfParseResult& r) {
  switch (r.error) {
    case kDxfOk: return false;
    case kDxfCannotOpen: core::ShowErrorText(kMsgCannotRead); break;
    case kDxfCannotCreate:
    case kDxfWriteFailed: core::ShowErrorText(kMsgWriteError); break;
    case kDxfCancelled: core::ShowErrorText(kMsgInvalidData); break;
    case kDxfNotANumber:
      core::ShowWarning(core::LanguageText(kMsgDxfNotANumber, -39) + " " + std::to_string(r.errorLine));
      break;
    case kDxfRefused: drawing::ShowRefusedValues(r.refused); break;
    case kDxfCutShort: drawing::ShowCutShort("", false); break;
    default: core::ShowWarning(core::LanguageText(kMsgDxfTooLarge, -39)); break;
  }
  return true;
}

// A file that yields neither points nor texts leaves the drawing as it
// was, and says so (with what it skipped).
bool HoldsDrawing(const TDxfParseResult& r) {
  std::vector<TPathRecord> records;
  drawing::LoadPathRecords(Work(kDxfPathFile), records);
  const bool drawn = std::any_of(records.begin(), records.end(), [](const TPathRecord& p) {
    return p.kind == 10 || p.kind == 11 || p.kind == 12 || p.kind == 13 || p.kind == 21;
  });
  if (drawn || drawing::PathFileRecords(Work(kDxfTextFile)) > 0) return true;
  std::string text = core::LanguageText(kMsgNothingTaken, -39) + "\r\n" + core::LanguageText(kMsgLayerKept, -39);
  if (!r.skipped.empty()) text += "\r\n" + core::LanguageText(kMsgDxfSkipped, -39) + " " + SkippedEntitiesText(r);
  core::ShowWarning(text);
  return false;
}

}  // namespace

void AnsiToDosText(std::string& text) { MapUpperHalf(text, kAnsiTo437); }
void Cp850ToDosText(std::string& text) { MapUpperHalf(text, kCp850To437); }

bool CheckDxfVersion(const std::string& fileName, std::string& version) {
  version.clear();
  TLineReader reader;
  if (!reader.Open(fileName)) return true;
  std::string_view line;
  for (int n = 0; n < 51 && reader.Next(line); ++n) {
    if (Trim(line) != "$ACADVER") continue;
    int32_t code = 0;
    if (!reader.Next(line) || !ParseInt(Trim(line), code) || code != 1 || !reader.Next(line)) return true;
    version = std::string(Trim(line).substr(0, 40));
    break;
  }
  const size_t digit = version.find_first_of("0123456789");
  int32_t v = 0;
  if (digit == std::string::npos || !ParseInt(std::string_view(version).substr(digit), v)) return true;
  std::string shown = version;
  if (v == 1012) {
    shown += " Ver. 13 (R13 DXF)";
  } else if (v == 1014) {
    shown += " Ver. 14 (R14 DXF)";
  } else {
    ui::ClearInfoArea();
    ui::GridText(1, 1, shown, kVersionBackground, 0, false);
  }
  if (v > 1009) {
    for (int16_t n : kMsgVersionLines) shown += "\r\n" + core::LanguageText(n, -39);
    core::ShowWarning(shown);
  }
  return true;
}

void ApplyDxfLineTypes() {
  const std::string typesFile = Work(kDxfLineTypeFile);
  const std::string bytes = ReadBytes(typesFile);
  core::DeleteFileIfPresent(typesFile);
  const size_t n = bytes.size() / sizeof(TDxfLineTypeRecord);
  if (n < 2) return;  // one line type can only be the solid one
  std::vector<TDxfLineTypeRecord> types(n);
  std::memcpy(types.data(), bytes.data(), n * sizeof(TDxfLineTypeRecord));
  std::vector<TPathRecord> records, out;
  if (!drawing::LoadPathRecords(Work(core::kSelectionWorkFile), records)) return;
  out.reserve(records.size());
  TDasher dasher(std::move(types));
  for (const TPathRecord& r : records) dasher.Put(r, out);
  drawing::SavePathRecords(Work(core::kSelectionWorkFile), out);
}

int32_t AppendDxfTexts() {
  core::TTextLinesHead head{};
  drawing::ReadTextLinesHeader(head);
  const std::string linesFile = drawing::TextLinesFileName();
  std::string lines = ReadBytes(linesFile);
  int32_t count = std::clamp<int32_t>(head.lineCount, 0, core::kMaxTextLines);
  lines.resize(size_t(core::kTextLinesHeadSize + count * core::kTextLineSize), '\0');
  const std::string texts = ReadBytes(Work(kDxfTextFile));
  const size_t n = texts.size() / core::kTextParamsSize;
  core::TTextPlacement placement{};
  drawing::ClearTextPlacement(placement);
  int32_t dropped = 0;
  for (size_t i = 0; i < n; ++i) {
    if (count >= core::kMaxTextLines) {
      ++dropped;
      continue;
    }
    core::TTextLine line{};
    std::memcpy(&line.params, texts.data() + i * core::kTextParamsSize, core::kTextParamsSize);
    line.params.layer = drawing::PenLayer(float(+line.params.layer));
    const float length = line.params.length, width = line.params.widthFactor;
    if (std::fabs(length) < 0.01f && line.params.lengthMode == 'V' && std::fabs(width) >= 0.01f)
      line.params.length = 1.0f;
    line.placement = placement;
    lines.append(reinterpret_cast<const char*>(&line), sizeof line);
    ++count;
  }
  if (count > 0) {
    head.lineCount = int16_t(count);
    std::memcpy(lines.data(), &head, sizeof head);
    if (core::WriteWholeFile(linesFile, lines)) drawing::LoadTextLinesHeader();
  }
  return dropped;
}

void ImportDxfFile(const std::string& fileName, bool askJoin) {
  if (fileName.empty()) return;
  const TDxfParseResult r = ParseDxfFile(fileName, Work(kDxfPathFile), Work(kDxfTextFile), Work(kDxfLineTypeFile));
  if (ShowParseError(r)) return;
  if (!HoldsDrawing(r)) return;
  core::HideCrosshair();
  drawing::FlattenVectorFileCurves(Work(kDxfPathFile), Work(core::kSelectionWorkFile), drawing::CurrentLayerColor(), 0);
  ApplyDxfLineTypes();
  if (askJoin) JoinDxfContours();
  drawing::SplitVectorFileToLayers(Work(core::kSelectionWorkFile));
  core::CreateEmptyFile(Work(core::kSelectionWorkFile));
  core::UpdateMainWindowTitle(kTitleVersion);
  int32_t dropped = 0;
  if (drawing::PathFileRecords(Work(kDxfTextFile)) > 0) dropped = AppendDxfTexts();
  drawing::CountLayerRecords();
  drawing::ZoomToExtentsDrawing(kDrawingMode);
  if ((r.warnings & kDxfSimplified3D) != 0)
    ui::WriteInfoLine(1, core::LanguageText(kMsgSimplified3D, -39), kInfoBackground, kInfoText);
  if ((r.warnings & kDxfTableCut) != 0) core::ShowWarning(core::LanguageText(kMsgDxfTableCut, -39));
  if (dropped > 0) core::ShowWarning(core::LanguageText(kMsgDxfTextsDropped, -39) + " " + std::to_string(dropped));
  if (!r.skipped.empty() || r.unmappedCharacters > 0) {
    std::string what = SkippedEntitiesText(r);
    if (r.unmappedCharacters > 0)
      what += (what.empty() ? "" : ", ") + core::LanguageText(kMsgDxfCharacters, -39) + " " +
              std::to_string(r.unmappedCharacters);
    core::ShowWarning(core::LanguageText(kMsgDxfSkipped, -39) + " " + what);
  }
}

void ImportDxf() { ImportDxfFile(AskDxfImportFile(), true); }

}  // namespace exchange
