/*
 * Converts path files to and from three formats: ".Zq3" records, ".DIG" points and a ".3" command
 * stream. Each writer passes once over the path with ForEachPathRecord and builds the whole output
 * in a string. It hands that string to core::WriteWholeFile, so a failed read writes nothing. Each
 * reader loads the whole file, converts its fixed-size records and appends them through a
 * TPathAppend, after which FinishImport recounts layers and zooms. The commands set
 * core::IoErrorCode to 0 before a writer or reader runs; a later value of 1 means the failure was
 * already shown, so only other failures get the generic message.
 */
#include "exchange/baublys_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/path_records.hpp"
#include "core/record_channels.hpp"
#include "drawing/import_limits.hpp"
#include "drawing/layers.hpp"
#include "drawing/plane_geometry.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/view_zoom.hpp"
#include "exchange/arc_output.hpp"
#include "exchange/file_choice.hpp"
#include "exchange/sor_exchange.hpp"
#include "platform/files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/view_transform.hpp"

namespace exchange {

namespace {

using core::TPathRecord;
// Record kinds of the path file; the two enums below are the ".Zq3" kinds these map to and from.
constexpr uint8_t kLine = 10, kMove = 11, kPoint3D = 12, kPen = 128;
constexpr uint8_t kToolShape = 150, kToolDepths = 156, kToolNumber = 157;
enum : uint8_t { kZq3Type = 0, kZq3Min = 1, kZq3Max = 2, kZq3Values = 3, kZq3Tool = 4, kZq3Geometry = 5 };
enum : uint8_t { kZq3Move = 10, kZq3Line = 11, kZq3Point = 20 };
constexpr int16_t kTextWriteError = 8, kTextReadError = 28, kTextNoRoom = 59, kTextFlat = 557, kTextDepth = 558;
constexpr int16_t kTextVariantTitle = 1891, kTextDepthsDropped = 2485;
constexpr uint8_t kAnyFileKind = 0, kDrawingMode = 2;
// Starting value of the bounding box, and in negated form the DIG writer's first "last point".
constexpr float kBoxStart = 9999.999f;

// Each pass reads the path in pages of its own buffer.
template <typename F>
bool ForEachPathRecord(const std::string& pathFile, F&& each) {
  drawing::TChannel in;
  if (!in.Open(pathFile, core::kChannelPath)) return false;
  std::vector<TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t n = 0;
    if (!in.Read(page.data(), uint16_t(page.size()), n)) return false;
    for (uint16_t i = 0; i < n; ++i) each(page[i]);
    // A short page ends the pass, so a path whose record count is an exact multiple of the page
    // size ends on a further read of 0 records. A failed read returns false after earlier pages
    // were already handed to each.
    if (n < page.size()) return true;
  }
}

template <typename T>
void AppendRecord(std::string& bytes, const T& record) {
  // The bytes are the packed in-memory layout of the record, so the file takes the host byte
  // order.
  bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

template <typename T>
T RecordAt(const std::string& bytes, size_t i) {
  T r;
  // memcpy rather than a cast, since record i of a packed 13- or 30-byte record sits at any
  // alignment; callers keep i below size / sizeof(T).
  std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
  return r;
}

// Room for bytesPerRecord for each record of the path on the target's file system.
bool EnoughRoom(const std::string& pathFile, const std::string& target, int64_t bytesPerRecord) {
  const std::string folder = core::PathComponent(target, 'D');
  // An empty folder part means the name has no directory, so the current one is asked.
  const int64_t free = platform::FreeBytes(folder.empty() ? std::string(".") : folder);
  if (free < 0) return true;  // the system cannot tell: the write itself will
  // Example: 1000 path records at 13 bytes each need 13000 free bytes.
  return free >= int64_t(drawing::PathFileRecords(pathFile)) * bytesPerRecord;
}

void ShowWriteResult(bool written) {
  // Code 1 marks a failure whose message was already shown.
  if (!written && core::IoErrorCode != 1) ShowExportWriteError();
}

std::string ReadFileForImport(const std::string& name, bool& ok) {
  std::string bytes;
  ok = platform::ReadWholeFile(name, bytes) == 0;
  return bytes;
}

void FinishImport(const std::string& targetPathFile) {
  drawing::CountLayerRecords();
  drawing::ZoomToExtents(targetPathFile, kDrawingMode);
}

std::string Num(float v) { return ui::FloatText(0, 3, v); }

}  // namespace

bool WriteZq3Records(const std::string& pathFile, const std::string& target) {
  const bool depth = PathHasDepthOrToolData(pathFile);
  std::string bytes;
  AppendRecord(bytes, TZq3Record{kZq3Type, depth ? 1.0f : 0.0f, 0, 0});
  // Kinds 1 and 2 are placeholders so that the data starts at record 3; the real box is copied
  // over them once the pass is done.
  AppendRecord(bytes, TZq3Record{kZq3Min, 0, 0, 0});
  AppendRecord(bytes, TZq3Record{kZq3Max, 0, 0, 0});
  float lo[3] = {kBoxStart, kBoxStart, kBoxStart}, hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
  bool anyTool = false;
  float lastTool = 0;
  const bool read = ForEachPathRecord(pathFile, [&](const TPathRecord& r) {
    TZq3Record out{0, 0, 0, 0};
    switch (r.kind) {
      case kMove: out = {kZq3Move, r.x, r.y, 0}; break;
      case kLine: out = {kZq3Line, r.x, r.y, 0}; break;
      case kPoint3D: out = {kZq3Point, r.x, r.y, r.z}; break;
      // Tool records carry their values in y and z, and the reader puts them back into the same
      // fields.
      case kToolShape: out = {kZq3Geometry, r.y, r.z, 0}; break;
      case kToolDepths: out = {kZq3Values, r.y, r.z, 0}; break;
      case kToolNumber:
        // A tool number equal to the last one written is dropped, so a run of the same tool gives
        // one kind-4 record.
        if (anyTool && r.z == lastTool) return;
        anyTool = true, lastTool = r.z;
        out = {kZq3Tool, r.z, 0, 0};
        break;
      default: return;
    }
    // Only moves, lines and depth points enter the box, and moves and lines add z 0. Example:
    // (1,2) and (3,-1) give min (1,-1,0) and max (3,2,0).
    if (out.kind == kZq3Move || out.kind == kZq3Line || out.kind == kZq3Point) {
      const float v[3] = {out.x, out.y, out.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    AppendRecord(bytes, out);
  });
  if (!read) return false;
  // A coordinate no point changed is written as 0.
  for (int k = 0; k < 3; ++k) {
    if (lo[k] == kBoxStart) lo[k] = 0;
    if (hi[k] == -kBoxStart) hi[k] = 0;
  }
  const TZq3Record box[2] = {{kZq3Min, lo[0], lo[1], lo[2]}, {kZq3Max, hi[0], hi[1], hi[2]}};
  // Records 1 and 2 start at bytes 13 and 26, and the 26-byte box replaces both placeholders.
  std::memcpy(bytes.data() + sizeof(TZq3Record), box, sizeof box);
  return core::WriteWholeFile(target, bytes);
}

bool ReadZq3File(const std::string& zq3File, const std::string& targetPathFile) {
  bool ok = false;
  const std::string bytes = ReadFileForImport(zq3File, ok);
  if (!ok) return false;
  // Every point is checked before the target is touched: a file of other
  // bytes read as records has points far beyond the drawing's limit.
  const size_t count = bytes.size() / sizeof(TZq3Record);
  // Collects every move, line and depth point that fails the limit check; count ignores a last
  // part shorter than 13 bytes.
  drawing::TRefusedValues refused;
  for (size_t i = 0; i < count; ++i) {
    const TZq3Record r = RecordAt<TZq3Record>(bytes, i);
    if (r.kind == kZq3Move || r.kind == kZq3Line) refused.Check(r.x, r.y);
    if (r.kind == kZq3Point) refused.Check(r.x, r.y, r.z);
  }
  if (refused.Any()) {
    drawing::ShowRefusedValues(refused);
    core::IoErrorCode = 1;  // reported
    return false;
  }
  core::HideCrosshair();
  drawing::TPathAppend out;
  // A failed open here leaves the target untouched.
  if (!out.Open(targetPathFile, drawing::CurrentLayerColor())) return false;
  int16_t layer = 0;
  for (size_t i = 0; i < count && !out.failed(); ++i) {
    const TZq3Record r = RecordAt<TZq3Record>(bytes, i);
    // All three fields go through PathCoordinate, so every kind reads its values from converted x,
    // y and z.
    const float x = PathCoordinate(r.x), y = PathCoordinate(r.y), z = PathCoordinate(r.z);
    switch (r.kind) {
      case kZq3Move: out.Put({kMove, x, y, 0}); break;
      case kZq3Line: out.Put({kLine, x, y, 0}); break;
      case kZq3Point: out.Put({kPoint3D, x, y, z}); break;
      // Geometry and tool-number values move from x/y back to the y/z fields the writer took them
      // from.
      case kZq3Geometry: out.Put({kToolShape, 0, x, y}); break;
      case kZq3Tool: out.Put({kToolNumber, 0, 0, x}); break;
      case kZq3Values:
        // Each kind-3 record advances the layer: from 0 the first goes to 1, and once layer has
        // reached LayerCount the next one wraps to 0.
        layer = layer >= int16_t(drawing::LayerCount) ? 0 : int16_t(layer + 1);
        out.Put({kPen, float(layer), 0, 0});
        // What follows is drawn in the new layer's colour.
        if (!out.Close() || !out.Open(targetPathFile, ui::LayerColor(layer))) return false;
        // The depths record takes a fixed 10 in x ahead of the two values.
        out.Put({kToolDepths, 10.0f, x, y});
        break;
      default: break;
    }
  }
  // Records put before a failure stay in the target, and FinishImport runs whatever Close returns.
  const bool written = out.Close();
  FinishImport(targetPathFile);
  return written;
}

bool WriteDigFile(const std::string& pathFile, const std::string& target, bool& depthDropped) {
  depthDropped = false;
  std::string bytes;
  // The first point is compared with this position rather than with an earlier point.
  TPathRecord last{kLine, -kBoxStart, -kBoxStart, 0};
  auto hundredths = [](float v) {
    // Rounded in the current rounding mode: 12.34 mm gives 1234. NaN or infinity gives 0, and
    // values beyond the int32 range are clamped.
    const double h = std::nearbyint(double(v) * 100.0);
    return int32_t(std::isfinite(h) ? std::clamp(h, -2147483647.0, 2147483647.0) : 0);
  };
  const bool read = ForEachPathRecord(pathFile, [&](const TPathRecord& r) {
    if (r.kind != kLine && r.kind != kMove && r.kind != kPoint3D) return;
    // Consecutive coincident points are written once, because last changes only when a point is
    // written.
    if (drawing::PointsCoincide(r, last)) return;
    TDigRecord d{};
    d.tag = 'G';
    d.x = hundredths(r.x);
    d.y = hundredths(r.y);
    // Only moves start a contour; lines and depth points are drawn to.
    d.startsContour = r.kind == kMove ? 1 : 0;
    // Only x and y go into the record; the flag lets ExportDig warn that depth was lost.
    if (r.kind == kPoint3D) depthDropped = true;
    AppendRecord(bytes, d);
    last = r;
  });
  if (!read) return false;
  // The end record is all zero apart from its tag.
  TDigRecord end{};
  end.tag = '#';
  AppendRecord(bytes, end);
  return core::WriteWholeFile(target, bytes);
}

bool ReadDigFile(const std::string& digFile, const std::string& targetPathFile) {
  bool ok = false;
  const std::string bytes = ReadFileForImport(digFile, ok);
  if (!ok) return false;
  core::HideCrosshair();
  drawing::TPathAppend out;
  if (!out.Open(targetPathFile, drawing::CurrentLayerColor())) return false;
  const size_t count = bytes.size() / sizeof(TDigRecord);
  for (size_t i = 0; i < count && !out.failed(); ++i) {
    const TDigRecord r = RecordAt<TDigRecord>(bytes, i);
    // Tags other than G or g, including the end record, are skipped, and reading goes on to the
    // end of the file.
    if (r.tag != 'G' && r.tag != 'g') continue;
    const int32_t x = r.x, y = r.y;
    // Example: x 1234 becomes 12.34, and z stays 0.
    out.Put({r.startsContour != 0 ? kMove : kLine, float(x) / 100.0f, float(y) / 100.0f, 0});
  }
  const bool written = out.Close();
  FinishImport(targetPathFile);
  return written;
}

bool WriteBaublys3File(const std::string& pathFile, const std::string& target, TBaublys3Variant variant) {
  // lead begins each command; its bytes are written exactly as they stand.
  const std::string lead = "\x1C\xC7";
  // The literal is split because, written as one, \xC2 would take the following 3 as another hex
  // digit.
  std::string out = "\xC2" "3 ";
  out += core::PathComponent(target, 'N');
  // A move is held back until a line or depth point follows. Moves with nothing drawn after them
  // are therefore dropped, and of several moves in a row only the last is written.
  TPathRecord pending{};
  bool hasPending = false;
  const bool dc = variant == TBaublys3Variant::DC;
  auto draw = [&](const TPathRecord& at, uint8_t kind) {
    if (dc) {
      // DC lines end in -1 for a depth point and 0 otherwise; SMAT lines carry only x and y.
      out += lead + "DA " + Num(at.x) + ' ' + Num(at.y) + (kind == kPoint3D ? " -1" : " 0");
    } else {
      out += lead + "EA " + Num(at.x) + ' ' + Num(at.y);
    }
  };
  drawing::TChannel probe;
  // Opening once first lets an unreadable path show text 28 and be marked as reported. A read that
  // fails later returns false with code 0, so the caller shows the write error.
  if (!probe.Open(pathFile, core::kChannelPath)) {
    core::ShowErrorText(kTextReadError);
    core::IoErrorCode = 1;  // reported
    return false;
  }
  probe.Close();
  const bool read = ForEachPathRecord(pathFile, [&](const TPathRecord& r) {
    if (r.kind == kMove) {
      pending = r, hasPending = true;
    } else if (r.kind == kLine || r.kind == kPoint3D) {
      if (hasPending) {
        out += lead + "EAO " + Num(pending.x) + ' ' + Num(pending.y);
        // In DC the held move is also written as a drawn point, flagged by the kind of the record
        // that follows it.
        if (dc) draw(pending, r.kind);
        hasPending = false;
      }
      draw(r, r.kind);
    }
  });
  if (!read) return false;
  // The explicit length of 8 keeps every trailer byte, and the split keeps the 0 out of the escape
  // before it.
  out += std::string("\x1C\xA3" "0\x1C\xFF\x1A\r\n", 8);
  return core::WriteWholeFile(target, out);
}

void ExportZq3(const std::string& pathFile) {
  // Paths of fewer than two records are not exported.
  if (drawing::PathFileRecords(pathFile) < 2) return;
  const bool depth = PathHasDepthOrToolData(pathFile);
  // The info line states whether the file will carry depth or be flat.
  ui::StartInfoLineInput(core::LanguageText(depth ? kTextDepth : kTextFlat, 29));
  const std::string name = ChooseExchangeFile(".Zq3", kAnyFileKind, true);
  if (!name.empty()) {
    // Room is reckoned as one 13-byte record per path record.
    if (!EnoughRoom(pathFile, name, int64_t(sizeof(TZq3Record)))) {
      core::ShowErrorText(kTextNoRoom);
    } else {
      core::IoErrorCode = 0;
      ShowWriteResult(WriteZq3Records(pathFile, name));
    }
  }
  // The info area is cleared on every path, cancel included.
  ui::ClearInfoArea();
}

void ImportZq3(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".Zq3", kAnyFileKind, false);
  if (name.empty()) return;
  core::IoErrorCode = 0;
  // The count taken before the import lets the code report a successful read that added nothing.
  const int32_t before = drawing::PathFileRecords(targetPathFile);
  if (!ReadZq3File(name, targetPathFile)) {
    // Code 1 marks a refusal that ReadZq3File has already shown.
    if (core::IoErrorCode != 1) core::ShowErrorText(kTextWriteError);
  } else if (drawing::PathFileRecords(targetPathFile) == before) {
    drawing::ShowNothingTaken();
  }
}

void ExportDig(const std::string& pathFile) {
  if (drawing::PathFileRecords(pathFile) < 2) return;
  const std::string name = ChooseExchangeFile(".DIG", kAnyFileKind, true);
  if (name.empty()) return;
  if (!EnoughRoom(pathFile, name, int64_t(sizeof(TDigRecord)))) return core::ShowErrorText(kTextNoRoom);
  core::IoErrorCode = 0;
  bool depthDropped = false;
  const bool written = WriteDigFile(pathFile, name, depthDropped);
  ShowWriteResult(written);
  // The warning follows only a file that was written.
  if (written && depthDropped) core::ShowWarning(core::LanguageText(kTextDepthsDropped, -39));
}

void ImportDig(const std::string& targetPathFile) {
  const std::string name = ChooseExchangeFile(".DIG", kAnyFileKind, false);
  if (name.empty()) return;
  core::IoErrorCode = 0;
  const int32_t before = drawing::PathFileRecords(targetPathFile);
  if (!ReadDigFile(name, targetPathFile)) {
    if (core::IoErrorCode != 1) core::ShowErrorText(kTextWriteError);
  } else if (drawing::PathFileRecords(targetPathFile) == before) {
    drawing::ShowNothingTaken();
  }
}

bool AskBaublys3Variant(TBaublys3Variant& variant) {
  ui::TChoiceMenu menu;
  menu.title = core::LanguageText(kTextVariantTitle, -39);
  // The menu is 1-based, with entry 1 DC and entry 2 SMAT, and DC is preselected.
  menu.entries[0] = "DC", menu.entries[1] = "SMAT";
  menu.pictureKeys[0] = menu.pictureKeys[1] = "EXPORTFR";
  menu.selection = 1;
  ui::RunChoiceMenu(menu);
  // Any other selection, such as a closed menu, leaves variant unchanged and returns false.
  if (menu.selection != 1 && menu.selection != 2) return false;
  variant = menu.selection == 1 ? TBaublys3Variant::DC : TBaublys3Variant::SMAT;
  return true;
}

void ExportBaublys3(const std::string& pathFile) {
  TBaublys3Variant variant = TBaublys3Variant::DC;
  if (!AskBaublys3Variant(variant)) return;
  const std::string name = ChooseExchangeFile(".3", kAnyFileKind, true);
  if (name.empty()) return;
  core::IoErrorCode = 0;
  ShowWriteResult(WriteBaublys3File(pathFile, name, variant));
}

}  // namespace exchange
