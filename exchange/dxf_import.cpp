#include "exchange/dxf_import.hpp"

#include <algorithm>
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
#include "exchange/dxf_entities.hpp"
#include "exchange/dxf_groups.hpp"
#include "exchange/dxf_placement.hpp"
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

std::string CutName(std::string_view s) { return std::string(s.substr(0, kNameLength)); }

// A drawing's z is the height above the work's surface; the records hold
// the depth below it, as the DXF export and the G-code import do.
double DepthOf(double z) { return z == 0 ? 0 : -z; }

// ---- The parser's state ------------------------------------------------------------
enum : uint8_t {
  kStNone, kStBlock, kStStyle, kStLayer, kStLType, kStCodePage, kStEntity, kStLtScale, kStExtMin, kStExtMax,
  kStPolyline
};

struct TDxfLayer {
  std::string name;
  uint8_t lineType = kDxfNoLineType;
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
  uint8_t LayerLineType(uint8_t layer) const { return layer < layers_.size() ? layers_[layer].lineType : kDxfNoLineType; }
  bool TableFull(size_t size);
  // Entities
  void NewEntity(uint8_t kind);
  void CompleteEntity();
  void Place(const TDxfEntity& e);
  void CompleteLaterEntity();
  TDxfMatrix InsertMatrix(const TDxfEntity& insert, int32_t column, int32_t row) const;
  template <typename F>
  void ForEachCopy(const TDxfEntity& insert, F place);
  void Output(const TDxfEntity& e);
  void InsertBlock(int32_t block, uint8_t lineType, const TDxfMatrix& m);
  void CopyBlockIntoBlock(int32_t block, const TDxfMatrix& m);
  void OutputText(const TDxfEntity& e);
  void OutputEllipse(const TDxfEllipseForm& e, double start, double sweep, bool move);
  void Write(uint8_t kind, double x, double y, double z);
  void WritePayload(uint8_t kind, const uint8_t payload[12]);
  void WriteExtents();
  std::string LineTypeRecords() const;

  TDxfGroupReader reader_;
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
  TDxfLaterEntity later_;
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
  const bool more = reader_.Next();
  if (reader_.BadCodeLine() != 0) {
    result_.error = kDxfNotANumber;
    result_.errorLine = reader_.BadCodeLine();
    return false;
  }
  code_ = reader_.Code();
  value_ = reader_.Value();
  numberValid_ = reader_.HasNumber();
  number_ = reader_.Number();
  return more;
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
    NewEntity(kDxfLine);
  } else if (v == "3DLINE") {
    NewEntity(kDxfLine);
    result_.warnings |= kDxfSimplified3D;
  } else if (v == "SOLID" || v == "TRACE") {
    NewEntity(kDxfSolid);
    result_.warnings |= kDxfSimplified3D;
  } else if (v == "CIRCLE") {
    NewEntity(kDxfCircle);
  } else if (v == "ARC") {
    NewEntity(kDxfArc);
  } else if (v == "POINT") {
    NewEntity(kDxfPoint);
  } else if (v == "INSERT") {
    NewEntity(kDxfInsert);
  } else if (v == "TEXT") {
    NewEntity(kDxfText);
  } else if (v == "LWPOLYLINE") {
    NewEntity(kDxfLwPolyline);
  } else if (v == "ELLIPSE") {
    NewEntity(kDxfEllipse);
  } else if (v == "SPLINE") {
    NewEntity(kDxfSpline);
  } else if (v == "MTEXT") {
    NewEntity(kDxfMText);
  } else if (v == "POLYLINE") {
    state_ = kStPolyline;
    secondVertex_ = false;
    vertices_ = 0;
  } else if (v == "VERTEX") {
    if (state_ == kStPolyline) {
      NewEntity(kDxfSegment);
      pendingBulge_ = 0;
      secondVertex_ = false;
    } else if (secondVertex_) {
      const TDxfEntity previous = entity_;
      NewEntity(kDxfSegment);
      entity_.layer = previous.layer;
      entity_.layerName = previous.layerName;
      entity_.lineType = previous.lineType;
      entity_.x1 = lastX_;
      entity_.y1 = lastY_;
      entity_.z1 = lastZ_;
      entity_.x4 = pendingBulge_;
      entity_.continues = entity_.inPolyline = true;
      pendingBulge_ = 0;
    } else if (entity_.kind == kDxfSegment) {
      firstX_ = entity_.x1;
      firstY_ = entity_.y1;
      firstZ_ = entity_.z1;
      secondVertex_ = true;
    }
    ++vertices_;
  } else if (v == "SEQEND") {
    if (closed_ && vertices_ >= 2 && secondVertex_) {
      const TDxfEntity previous = entity_;
      NewEntity(kDxfSegment);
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
      DxfUpper(blocks_[size_t(currentBlock_)].name).starts_with("*PAPER_SPACE"))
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
    section_ = DxfUpper(value_);
    sectionNamePending_ = false;
  }
  if (state_ == kStBlock) {
    if (currentBlock_ >= 0) blocks_[size_t(currentBlock_)].name = CutName(value_);
  } else if (state_ == kStNone && value_ == "ENTITIES") {
    inEntities_ = true;
    WriteExtents();
  } else if (state_ == kStEntity && entity_.kind == kDxfInsert) {
    entity_.block = FindBlock(value_);
  } else if (state_ == kStStyle) {
    if (!TableFull(styles_.size())) styles_.push_back({CutName(value_), {}});
  } else if (state_ == kStLayer) {
    if (!TableFull(layers_.size())) layers_.push_back({CutName(value_), kDxfNoLineType});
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

void TDxfParser::SetCodePage() { coding_ = DxfTextCoding(DxfTrim(value_)); }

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
  const bool text = e.kind == kDxfText, segment = e.kind == kDxfSegment;
  const bool second = segment && secondVertex_;
  double v = 0;
  const bool mtext = e.kind == kDxfMText;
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
  if (IsLaterDxfKind(e.kind)) {
    HandleLaterGroup();
    return;
  }
  if (code_ == 230 && (e.kind == kDxfArc || e.kind == kDxfCircle || e.kind == kDxfInsert)) {
    if (Num(v)) e.normalZ = v;
    return;
  }
  if (e.kind == kDxfInsert && (code_ == 70 || code_ == 71 || code_ == 44 || code_ == 45)) {
    if (!Num(v)) return;
    const int32_t count = int32_t(std::clamp(std::round(v), 1.0, 32767.0));
    if (code_ == 70) e.columns = count;
    else if (code_ == 71) e.rows = count;
    else (code_ == 44 ? e.columnSpacing : e.rowSpacing) = v;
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
      if (inEntities_ && v != 0) e.kind = kDxfNone;  // paper space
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
void TDxfParser::HandleLaterGroup() {
  double v = 0;
  if (!UsesLaterDxfGroup(entity_.kind, code_) || !Num(v)) return;
  if (code_ == 67) {
    if (inEntities_ && v != 0) entity_.kind = kDxfNone;  // paper space
    return;
  }
  TakeLaterDxfGroup(entity_, later_, code_, v);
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
  if (IsLaterDxfKind(kind)) later_ = TDxfLaterEntity{};
  if (kind == kDxfText) entity_.x3 = entity_.y3 = entity_.z3 = 0;
  entityInBlock_ = inBlock;
  state_ = kStEntity;
}

void TDxfParser::CompleteEntity() {
  TDxfEntity& e = entity_;
  if (IsLaterDxfKind(e.kind)) {
    CompleteLaterEntity();
  } else {
    if (e.kind == kDxfNone || (e.kind == kDxfSegment && !e.hasSecond)) return;
    // Drawn seen from below: the entity's own x axis runs along -X.
    if (e.normalZ < 0 && (e.kind == kDxfArc || e.kind == kDxfCircle)) TransformDxfEntity(e, DxfMirrorX());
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
  const TDxfMatrix identity;
  if (entityInBlock_) {
    if (currentBlock_ >= 0 && blockEntities_ < BlockEntityLimit()) {
      if (e.kind == kDxfInsert) {
        ForEachCopy(e, [&](const TDxfMatrix& m) { CopyBlockIntoBlock(e.block, m); });
      } else {
        TDxfEntity copy = e;
        TransformDxfEntity(copy, identity);
        blocks_[size_t(currentBlock_)].entities.push_back(std::move(copy));
        ++blockEntities_;
      }
    }
  } else if (e.kind == kDxfInsert) {
    if (e.block < 0) result_.warnings |= kDxfMissingBlock;
    ForEachCopy(e, [&](const TDxfMatrix& m) { InsertBlock(e.block, e.lineType, m); });
  } else {
    TDxfEntity copy = e;
    TransformDxfEntity(copy, identity);
    Output(copy);
  }
}

// An INSERT's map: from its block's base point to the insertion point,
// scaled, turned, and seen from below where its normal says so. A
// MINSERT's copy in a column and row stands the grid's steps further on,
// turned with the insert but not scaled (as ezdxf and AutoCAD place them).
TDxfMatrix TDxfParser::InsertMatrix(const TDxfEntity& insert, int32_t column, int32_t row) const {
  TDxfInsertPlacement p;
  if (insert.block >= 0 && size_t(insert.block) < blocks_.size()) {
    const TDxfBlock& b = blocks_[size_t(insert.block)];
    p.baseX = b.bx, p.baseY = b.by, p.baseZ = b.bz;
  }
  const double gx = column * insert.columnSpacing, gy = row * insert.rowSpacing;
  const double c = std::cos(insert.x4), s = std::sin(insert.x4);
  p.x = insert.x1 + gx * c - gy * s, p.y = insert.y1 + gx * s + gy * c, p.z = insert.z1;
  p.scaleX = insert.x3, p.scaleY = insert.y3, p.scaleZ = insert.z3;
  p.turn = insert.x4;
  p.normalZ = insert.normalZ;
  return DxfInsertMatrix(p);
}

// Every copy of an INSERT: one, or a MINSERT's columns times rows (a count
// counts where its spacing is not 0, as ezdxf's mcount). An array that
// would write more records than the limit is refused before it starts.
template <typename F>
void TDxfParser::ForEachCopy(const TDxfEntity& insert, F place) {
  const int64_t columns = insert.columnSpacing != 0 ? insert.columns : 1;
  const int64_t rows = insert.rowSpacing != 0 ? insert.rows : 1;
  const bool known = insert.block >= 0 && size_t(insert.block) < blocks_.size();
  const int64_t entities = known ? int64_t(blocks_[size_t(insert.block)].entities.size()) : 0;
  if (columns * rows > 1 && columns * rows * std::max<int64_t>(entities, 1) > DxfRecordLimit) {
    result_.error = kDxfTooLarge;
    return;
  }
  for (int32_t row = 0; row < rows && result_.error == kDxfOk; ++row)
    for (int32_t column = 0; column < columns && result_.error == kDxfOk; ++column) place(InsertMatrix(insert, column, row));
}

void TDxfParser::InsertBlock(int32_t block, uint8_t lineType, const TDxfMatrix& m) {
  if (block < 0 || size_t(block) >= blocks_.size()) return;
  TDxfBlock& b = blocks_[size_t(block)];
  for (TDxfEntity& e : b.entities) {
    if (result_.error != kDxfOk) return;
    if (e.lineType == kDxfNoLineType) e.lineType = e.layer != 0 ? LayerLineType(e.layer) : lineType;
    TDxfEntity copy = e;
    TransformDxfEntity(copy, m);
    Output(copy);
  }
}

// A block inserted into the block being defined: its entities go in
// through the insert's map, so that nested inserts compose their maps.
void TDxfParser::CopyBlockIntoBlock(int32_t block, const TDxfMatrix& m) {
  if (block < 0 || size_t(block) >= blocks_.size() || currentBlock_ < 0) {
    result_.warnings |= kDxfMissingBlock;
    return;
  }
  // A copy first: the source may be the block being defined.
  const TDxfBlock source = blocks_[size_t(block)];
  std::vector<TDxfEntity>& target = blocks_[size_t(currentBlock_)].entities;
  for (TDxfEntity copy : source.entities) {
    if (blockEntities_ >= BlockEntityLimit()) {
      result_.error = kDxfTooLarge;
      return;
    }
    TransformDxfEntity(copy, m);
    target.push_back(std::move(copy));
    ++blockEntities_;
  }
}

void TDxfParser::CompleteLaterEntity() {
  MakeLaterDxfPieces(entity_, later_, [this](const TDxfEntity& piece) {
    Place(piece);
    return result_.error == kDxfOk;
  });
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
  uint8_t lineType = e.lineType != kDxfNoLineType ? e.lineType : LayerLineType(e.layer);
  if (lineType == kDxfNoLineType) {
    result_.warnings |= kDxfMissingLineType;
    lineType = 0;
    for (size_t i = 0; i < lineTypes_.size(); ++i)
      if (DxfUpper(lineTypes_[i].name) == "CONTINUOUS") lineType = uint8_t(i);
  }
  if (lineType != lastLineType_) {
    Write(22, lineType, 0, 0);
    lastLineType_ = lineType;
  }
  switch (e.kind) {
    case kDxfPoint:
      Write(11, e.x1, e.y1, 0);
      if (e.z1 != 0) Write(12, e.x1, e.y1, DepthOf(e.z1));
      else Write(10, e.x1, e.y1, 0);
      break;
    case kDxfLine:
      // A polyline's later segment goes on from where the one before ended.
      if (!e.continues) Write(11, e.x1, e.y1, 0);
      if (e.z1 != 0 || e.z2 != 0) {
        if (!e.continues) Write(12, e.x1, e.y1, DepthOf(e.z1));
        Write(12, e.x2, e.y2, DepthOf(e.z2));
      } else {
        Write(10, e.x2, e.y2, 0);
      }
      break;
    case kDxfSolid:
      Write(11, e.x1, e.y1, 0);
      Write(10, e.x2, e.y2, 0);
      Write(10, e.x4, e.y4, 0);
      Write(10, e.x3, e.y3, 0);
      Write(10, e.x1, e.y1, 0);
      break;
    case kDxfCircle: OutputEllipse(DxfEllipseFormOf(e), 0, -kTwoPi, true); break;
    case kDxfArc: {
      const TDxfEllipseForm f = DxfEllipseFormOf(e);
      double sweep = f.end - f.start;
      if (sweep < 0) sweep += kTwoPi;
      // Mirrored, a polyline's arc still starts where the segment before ends.
      const bool reversed = e.reversed != (f.flipped && e.inPolyline);
      if (reversed) OutputEllipse(f, f.end, -sweep, !e.continues);
      else OutputEllipse(f, f.start, sweep, !e.continues);
      break;
    }
    case kDxfText: OutputText(e); break;
    default: break;
  }
}

// Circles are written clockwise from angle 0, arcs counter-clockwise. An
// ellipse whose axes are turned by other than a quarter has no record of
// its own: it goes out as points close enough to lie on it.
// Without move the pen already stands at the start.
void TDxfParser::OutputEllipse(const TDxfEllipseForm& e, double start, double sweep, bool move) {
  // The axis turned by half turns to within a quarter of 0; each half turn
  // moves the parameter of every point by pi.
  const double halfTurns = std::round(e.axis / kPi);
  double rx = e.rx, ry = e.ry, axis = e.axis - halfTurns * kPi;
  if (std::fmod(std::fabs(halfTurns), 2.0) == 1.0) start += kPi;
  if (rx == ry) {
    if (move) Write(11, e.cx + rx * std::cos(start), e.cy + rx * std::sin(start), 0);
    Write(13, rx, start, sweep);
    return;
  }
  if (std::fabs(std::fabs(axis) - kPi / 2) < 1e-9) {
    std::swap(rx, ry);
    start += axis > 0 ? kPi / 2 : -kPi / 2;
    axis = 0;
  }
  if (std::fabs(axis) < 1e-9) {
    if (move) Write(11, e.cx + rx * std::cos(start), e.cy + ry * std::sin(start), 0);
    Write(20, rx, ry, 0);
    Write(21, start, sweep, 0);
    return;
  }
  const double c = std::cos(axis), s = std::sin(axis), r = std::max(rx, ry);
  const double step = r > 0.0005 ? 2 * std::acos(1 - 0.0005 / r) : kTwoPi;
  const int n = int(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, 100000.0));
  for (int i = move ? 0 : 1; i <= n && result_.error == kDxfOk; ++i) {
    const double t = start + sweep * i / n, px = rx * std::cos(t), py = ry * std::sin(t);
    Write(i == 0 ? 11 : 10, e.cx + c * px - s * py, e.cy + s * px + c * py, 0);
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
  if (digit != std::string::npos) ParseDxfInt(std::string_view(result_.version).substr(digit), release);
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
constexpr int16_t kInfoBackground = 261, kInfoText = 12, kVersionBackground = 274;
constexpr float kTitleVersion = 7036.0f;
constexpr int kImportFolderBlock = 50;
constexpr uint8_t kAnyFileKind = 0, kOpenMode = 0, kDrawingMode = 2;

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


bool CheckDxfVersion(const std::string& fileName, std::string& version) {
  version.clear();
  TDxfLineReader reader;
  if (!reader.Open(fileName)) return true;
  std::string_view line;
  for (int n = 0; n < 51 && reader.Next(line); ++n) {
    if (DxfTrim(line) != "$ACADVER") continue;
    int32_t code = 0;
    if (!reader.Next(line) || !ParseDxfInt(DxfTrim(line), code) || code != 1 || !reader.Next(line)) return true;
    version = std::string(DxfTrim(line).substr(0, 40));
    break;
  }
  const size_t digit = version.find_first_of("0123456789");
  int32_t v = 0;
  if (digit == std::string::npos || !ParseDxfInt(std::string_view(version).substr(digit), v)) return true;
  // Entities of every release are read; what is not is named after the
  // import, so the release is only shown, not warned about.
  std::string shown = version;
  if (v == 1012) shown += " Ver. 13 (R13 DXF)";
  if (v == 1014) shown += " Ver. 14 (R14 DXF)";
  ui::ClearInfoArea();
  ui::GridText(1, 1, shown, kVersionBackground, 0, false);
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
  std::vector<TPathRecord> records;
  if (!drawing::LoadPathRecords(Work(core::kSelectionWorkFile), records)) return;
  std::vector<TPathRecord> dashed = DashDxfContours(std::move(types), records);
  drawing::SavePathRecords(Work(core::kSelectionWorkFile), dashed);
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