/*
 * Makes the scratch copy of the path that a dialect needs before the run reads it, one of two
 * kinds. The quarter turn streams the source record by record in fixed chunks. The contour-marker
 * form reads the whole file, rebuilds the sequence in memory with frames around each contour
 * group, and writes it in one piece. TransformPathForDialect picks between them from the dialect
 * and settings, and points PathFileName at the copy only when it was written.
 */
#include "nc/nc_rotary.hpp"

#include <algorithm>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/program_folders.hpp"
#include "nc/nc_dialects.hpp"

namespace nc {

namespace {

// Records per block read and write; a read shorter than this means the file has ended.
constexpr int32_t kChunkRecords = 5000;
// The empty box starts with min above max so that the first point sets both sides; a group without
// such points keeps them, and its centre is (100000 + -100000) / 2 = 0.
constexpr float kEmptyBoxMin = 100000.0f, kEmptyBoxMax = -100000.0f;

bool IsPointKind(uint8_t kind) {
  switch (kind) {
    case 10: case 11: case 12: case 19: case 27: case 28: case 134: return true;
    default: return false;
  }
}

bool IsContourStart(uint8_t kind) { return kind == 11 || kind == 27; }
// The records that belong to a contour after its start: cuts and arc centres.
bool IsContourMember(uint8_t kind) { return kind == 10 || kind == 12 || kind == 19; }

// The vector is sized by the record count, then trimmed to the count the block read returned;
// false when opening or reading set IoErrorCode.
bool ReadAllRecords(const std::string& name, std::vector<core::TPathRecord>& records) {
  core::IoErrorCode = 0;
  core::TFile file;
  core::FileAssign(file, name);
  core::FileReset(file, sizeof(core::TPathRecord), core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  records.resize(size_t(core::FileRecordCount(file)));
  int32_t read = 0;
  if (!records.empty()) core::FileBlockReadLong(file, records.data(), int32_t(records.size()), read);
  records.resize(size_t(read > 0 ? read : 0));
  const bool ok = core::IoErrorCode == 0;
  core::FileClose(file);
  return ok;
}

bool WriteAllRecords(const std::string& name, const std::vector<core::TPathRecord>& records) {
  std::string bytes(records.size() * sizeof(core::TPathRecord), '\0');
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return core::WriteWholeFile(name, bytes);
}

struct TBox {
  float minX = kEmptyBoxMin, minY = kEmptyBoxMin, maxX = kEmptyBoxMax, maxY = kEmptyBoxMax;
};

// Only kinds 10, 11, 12 and 27 widen the box, so arc centres (19) never move the contour's centre.
void AppendFramed(std::vector<core::TPathRecord>& out, const core::TPathRecord* first, size_t count, float factor) {
  TBox box;
  for (size_t i = 0; i < count; ++i) {
    const core::TPathRecord r = first[i];
    if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
    box.minX = std::min(box.minX, +r.x), box.maxX = std::max(box.maxX, +r.x);
    box.minY = std::min(box.minY, +r.y), box.maxY = std::max(box.maxY, +r.y);
  }
  const float cx = (box.minX + box.maxX) / 2.0f, cy = (box.minY + box.maxY) / 2.0f;
  // The approach marker's x is the rotary word the approach writes, the centre's y times factor:
  // cy 10 with factor 2 gives 20.
  out.push_back({132, cy * factor, cy, 0.0f});
  out.push_back({134, cx, cy, 0.0f});
  out.insert(out.end(), first, first + count);
  out.push_back({130, 0.0f, 0.0f, 0.0f});
}

}  // namespace

// Works chunk by chunk, so the path never has to fit in memory whole: a point (3, 1) becomes (-1,
// 3).
bool RotatePathQuarterTurn(const std::string& source, const std::string& target) {
  core::IoErrorCode = 0;
  core::TFile in, out;
  core::FileAssign(in, source);
  core::FileReset(in, sizeof(core::TPathRecord), core::kAccessRead);
  if (core::IoErrorCode != 0) return false;
  core::FileAssign(out, target);
  core::FileRewrite(out, sizeof(core::TPathRecord));
  // The source is already open here, so it is closed before giving up.
  if (core::IoErrorCode != 0) {
    core::FileClose(in);
    return false;
  }
  std::vector<core::TPathRecord> chunk(kChunkRecords);
  int32_t read = 0, written = 0;
  bool ok = true;
  do {
    core::FileBlockReadLong(in, chunk.data(), kChunkRecords, read);
    ok = core::IoErrorCode == 0;
    for (int32_t i = 0; ok && i < read; ++i) {
      core::TPathRecord& r = chunk[size_t(i)];
      if (!IsPointKind(r.kind)) continue;
      const float x = r.x;
      r.x = -r.y;
      r.y = x;
    }
    if (ok && read > 0) core::FileBlockWriteLong(out, chunk.data(), read, written);
    ok = ok && core::IoErrorCode == 0;
  } while (ok && read == kChunkRecords);
  core::FileClose(in);
  core::FileClose(out);
  return ok;
}

std::vector<core::TPathRecord> WithRotaryContourMarkers(const std::vector<core::TPathRecord>& records,
                                                        float factor) {
  std::vector<core::TPathRecord> out;
  out.reserve(records.size() + records.size() / 4 + 4);
  size_t groupStart = 0, groupEnd = 0;  // the open group is [groupStart, groupEnd)
  const auto close = [&] {
    const size_t count = groupEnd - groupStart;
    // A start with no members passes through unframed. close leaves the range as it was, so each
    // caller sets a new one right after.
    const bool lone = count == 1 && IsContourStart(records[groupStart].kind);
    if (lone) out.push_back(records[groupStart]);
    else if (count > 0) AppendFramed(out, records.data() + groupStart, count, factor);
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const uint8_t kind = records[i].kind;
    if (IsContourStart(kind)) {
      close();
      groupStart = i, groupEnd = i + 1;
    } else if (IsContourMember(kind)) {
      // groupEnd differs from i when the record before was not in the open group; such members
      // form a group without a start and are framed all the same.
      if (groupEnd != i) groupStart = i;  // cuts after another record open a group of their own
      groupEnd = i + 1;
    } else {
      close();
      out.push_back(records[i]);
      groupStart = groupEnd = i + 1;
    }
  }
  close();
  return out;
}

bool AddRotaryContourMarkers(const std::string& source, const std::string& target, float factor) {
  std::vector<core::TPathRecord> records;
  if (!ReadAllRecords(source, records)) return false;
  return WriteAllRecords(target, WithRotaryContourMarkers(records, factor));
}

bool TransformPathForDialect(TPostProcessorContext& c) {
  const TPathTransform transform = c.Dialect->pathTransform;
  if (transform == TPathTransform::None) return true;
  // Markers are added only when NcMindFlag is 1 and the rotary axis is written; otherwise the path
  // stays as it is, and that counts as success.
  if (transform == TPathTransform::ContourMarkers && !(c.Settings.NcMindFlag == 1 && c.RotaryOutput)) return true;
  const bool turn = transform == TPathTransform::QuarterTurn;
  const std::string target = core::FolderJoin(core::WorkFolder, turn ? kTurnedPathName : kMarkedPathName);
  const bool ok = turn ? RotatePathQuarterTurn(c.PathFileName, target)
                       : AddRotaryContourMarkers(c.PathFileName, target, c.RotaryFactor);
  // On failure PathFileName keeps the source file.
  if (ok) c.PathFileName = target;
  return ok;
}

}  // namespace nc
