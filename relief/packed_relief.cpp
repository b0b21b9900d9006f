#include "relief/packed_relief.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_stream.hpp"
#include "ui/info_lines.hpp"
#include "ui/progress_bar.hpp"

namespace relief {

namespace {

enum : uint8_t {
  kTagFileKind = 1, kTagRowType, kTagRows, kTagColumns, kTagRawMin, kTagRawMax, kTagStepX, kTagStepY, kTagZScale,
  kTagOriginX, kTagOriginY, kTagZOffset, kTagShortName, kTagName, kTagEnd = 60
};
enum : uint8_t { kCodeRowStart = 0, kCodeRawRow = 10, kCodeSameRow = 11, kCodeCell = 63 };
constexpr uint8_t kDeltaBase = 64, kRepeatBase = 128, kIgnoredFrom = 192;
constexpr int32_t kRunMax = 64;
constexpr int32_t kDeltaLimit = 128;
constexpr uint16_t kTextFloatNotPacked = 4351;
constexpr size_t kStreamBlock = 65536;
constexpr int32_t kMostRecords = 65534;

void PutU16(std::vector<uint8_t>& out, uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
void PutF32(std::vector<uint8_t>& out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}
void PutText(std::vector<uint8_t>& out, uint8_t tag, const std::string& text) {
  if (text.empty()) return;
  out.push_back(tag);
  out.push_back(uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> HeadItems(const core::TReliefHeader& h) {
  std::vector<uint8_t> out;
  const auto u16 = [&](uint8_t tag, uint16_t v) { out.push_back(tag), PutU16(out, v); };
  const auto f32 = [&](uint8_t tag, float v) { out.push_back(tag), PutF32(out, v); };
  u16(kTagFileKind, h.FileKind);
  if (h.RowType != 0) u16(kTagRowType, h.RowType);
  u16(kTagRows, h.Rows);
  u16(kTagColumns, h.Columns);
  if (h.RawMin != 0) u16(kTagRawMin, uint16_t(h.RawMin));
  u16(kTagRawMax, uint16_t(h.RawMax));
  f32(kTagStepX, h.StepX);
  f32(kTagStepY, h.StepY);
  f32(kTagZScale, h.ZScale);
  if (h.OriginX != 0) f32(kTagOriginX, h.OriginX);
  if (h.OriginY != 0) f32(kTagOriginY, h.OriginY);
  if (h.ZOffset != 0) f32(kTagZOffset, h.ZOffset);
  PutText(out, kTagShortName, core::ReliefHeaderShortName(h));
  PutText(out, kTagName, core::ReliefHeaderName(h));
  out.push_back(kTagEnd);
  return out;
}

// A byte file written under a temporary name and renamed over the target
// when complete.
class TByteFileWriter {
 public:
  explicit TByteFileWriter(const std::string& target) : target_(target), temp_(target + "~") {
    ok_ = stream_.Open(temp_, platform::OpenMode::Create) == 0;
  }
  ~TByteFileWriter() {
    if (stream_.IsOpen()) stream_.Close();
    if (!committed_) platform::DeleteFile(temp_);
  }
  bool Write(const std::vector<uint8_t>& bytes) {
    int err = 0;
    ok_ = ok_ && stream_.Write(bytes.data(), bytes.size(), err) == bytes.size() && err == 0;
    return ok_;
  }
  bool Commit() {
    ok_ = ok_ && stream_.Sync() == 0 && stream_.Close() == 0 && platform::RenameFile(temp_, target_) == 0;
    committed_ = ok_;
    if (ok_) platform::FlushFolder(core::PathComponent(target_, 'D'));
    return ok_;
  }

 private:
  std::string target_, temp_;
  platform::FileStream stream_;
  bool ok_ = false, committed_ = false;
};

// The stream of a packed file, read a block at a time.
class TByteReader {
 public:
  explicit TByteReader(platform::FileStream& stream) : stream_(stream), block_(kStreamBlock) {}
  bool Byte(uint8_t& b) {
    if (at_ == end_) {
      int err = 0;
      end_ = stream_.Read(block_.data(), block_.size(), err);
      at_ = 0;
      if (err != 0) end_ = 0;
      if (end_ == 0) return false;
    }
    b = block_[at_++];
    return true;
  }
  bool U16(uint16_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!Byte(lo) || !Byte(hi)) return false;
    v = uint16_t(lo | hi << 8);
    return true;
  }
  bool F32(float& v) {
    uint8_t b[4];
    for (uint8_t& x : b)
      if (!Byte(x)) return false;
    std::memcpy(&v, b, 4);
    return true;
  }

 private:
  platform::FileStream& stream_;
  std::vector<uint8_t> block_;
  size_t at_ = 0, end_ = 0;
};

// Reads one head item's payload; false when the stream ended inside it.
bool ReadItem(TByteReader& in, uint8_t tag, core::TReliefHeader& h) {
  uint16_t v = 0;
  float f = 0;
  if (tag == kTagShortName || tag == kTagName) {
    uint8_t length = 0;
    if (!in.Byte(length)) return false;
    std::string text(length, '\0');
    for (char& c : text)
      if (!in.Byte(reinterpret_cast<uint8_t&>(c))) return false;
    if (tag == kTagName) {
      core::SetReliefHeaderName(h, text);
    } else {
      text.resize(std::min<size_t>(text.size(), 8));
      h.ShortName[0] = uint8_t(text.size());
      std::memcpy(h.ShortName + 1, text.data(), text.size());
    }
    return true;
  }
  if (tag >= kTagStepX) {
    if (!in.F32(f)) return false;
  } else if (!in.U16(v)) {
    return false;
  }
  switch (tag) {
    case kTagFileKind: h.FileKind = uint8_t(v); break;
    case kTagRowType: h.RowType = uint8_t(v); break;
    case kTagRows: h.Rows = v; break;
    case kTagColumns: h.Columns = v; break;
    case kTagRawMin: h.RawMin = int16_t(v); break;
    case kTagRawMax: h.RawMax = int16_t(v); break;
    case kTagStepX: h.StepX = f; break;
    case kTagStepY: h.StepY = f; break;
    case kTagZScale: h.ZScale = f; break;
    case kTagOriginX: h.OriginX = f; break;
    case kTagOriginY: h.OriginY = f; break;
    default: h.ZOffset = f; break;
  }
  return true;
}

// The rows of an unpacked relief as the codes build them.
class TRowDecoder {
 public:
  TRowDecoder(TNewReliefFile& file, core::TReliefHeader& h, bool gather)
      : file_(file), h_(h), gather_(gather), row_(h.Columns, 0) {}

  // The row under way is complete and written; false after "Fehler!" or a
  // failed write.
  bool FinishRow() {
    if (!active_) return true;
    active_ = false;
    if (filled_ < int32_t(row_.size())) {
      core::ShowWarning("Fehler!");
      return false;
    }
    if (written_ >= h_.Rows) return true;  // rows beyond the head's count are dropped
    for (const int16_t c : row_) low_ = std::min<int32_t>(low_, c), high_ = std::max<int32_t>(high_, c);
    ++written_;
    return file_.Write(row_.data(), int64_t(row_.size()) * 2);
  }
  void Begin(bool keepCells) {
    if (!keepCells) std::fill(row_.begin(), row_.end(), int16_t(0));
    active_ = true;
    filled_ = 0;
  }
  void Cell(int16_t v) {
    value_ = v;
    if (active_ && filled_ < int32_t(row_.size())) row_[size_t(filled_++)] = v;
  }
  void FillAll() { filled_ = int32_t(row_.size()); }
  int16_t Value() const { return value_; }
  uint16_t Columns() const { return uint16_t(row_.size()); }
  int32_t Written() const { return written_; }
  // The head with the rows written and, when gathered, their range.
  void Complete() {
    h_.Rows = uint16_t(std::min<int32_t>(h_.Rows, written_));
    if (gather_ && written_ > 0) h_.RawMin = int16_t(low_), h_.RawMax = int16_t(high_);
  }

 private:
  TNewReliefFile& file_;
  core::TReliefHeader& h_;
  bool gather_;
  std::vector<int16_t> row_;
  int32_t filled_ = 0, written_ = 0;
  bool active_ = false;
  int16_t value_ = 0;
  int32_t low_ = 32767, high_ = -32767;
};

enum class TDecodeEnd : uint8_t { Finished, Failed, Cancelled };

TDecodeEnd DecodeRows(TByteReader& in, uint8_t code, bool haveCode, TRowDecoder& rows) {
  while (haveCode || in.Byte(code)) {
    haveCode = false;
    uint16_t v = 0;
    if (code == kCodeRowStart || code == kCodeRawRow || code == kCodeSameRow) {
      if (!rows.FinishRow()) return TDecodeEnd::Failed;
      rows.Begin(code == kCodeSameRow);
      if (code == kCodeSameRow) {
        rows.FillAll();
      } else if (code == kCodeRowStart) {
        if (!in.U16(v)) break;
        rows.Cell(int16_t(v));
        if (ui::CheckEscCancel()) return TDecodeEnd::Cancelled;
      } else {
        for (uint16_t k = 0; k < rows.Columns() && in.U16(v); ++k) rows.Cell(int16_t(v));
      }
    } else if (code < kDeltaBase) {
      if (!in.U16(v)) break;
      rows.Cell(int16_t(v));
    } else if (code < kRepeatBase) {
      for (int32_t n = code - kDeltaBase + 1; n > 0; --n) {
        uint8_t b = 0;
        if (!in.Byte(b)) break;
        rows.Cell(int16_t(rows.Value() + int8_t(b)));
      }
    } else if (code < kIgnoredFrom) {
      for (int32_t n = code - kRepeatBase + 1; n > 0; --n) rows.Cell(rows.Value());
    }
  }
  return rows.FinishRow() ? TDecodeEnd::Finished : TDecodeEnd::Failed;
}

}  // namespace

// ---- Packing ------------------------------------------------------------------------

void PackReliefRow(std::span<const int16_t> row, std::vector<uint8_t>& out) {
  const int32_t columns = int32_t(row.size());
  if (columns == 0) return;
  out.push_back(kCodeRowStart);
  PutU16(out, uint16_t(row[0]));
  int32_t k = 1;
  while (k < columns) {
    enum { kNone, kDelta, kRepeat } mode = kNone;
    int32_t n = 0;
    bool zeroBefore = false;
    for (int32_t i = k; i < columns && n < kRunMax; ++i, ++n) {
      const int32_t d = int32_t(row[size_t(i)]) - row[size_t(i) - 1];
      if (d >= kDeltaLimit || d <= -kDeltaLimit) break;
      if (d != 0) {
        if (mode == kRepeat) break;
        mode = kDelta;
        zeroBefore = false;
      } else if (mode == kDelta && zeroBefore) {
        --n;  // a delta run never ends in two equal cells: the first goes back
        break;
      } else {
        if (mode == kNone) mode = kRepeat;
        zeroBefore = true;
      }
    }
    if (mode == kDelta) {
      out.push_back(uint8_t(kDeltaBase + n - 1));
      for (int32_t i = k; i < k + n; ++i) out.push_back(uint8_t(int8_t(row[size_t(i)] - row[size_t(i) - 1])));
    } else if (mode == kRepeat) {
      out.push_back(uint8_t(kRepeatBase + n - 1));
    } else {
      out.push_back(kCodeCell);
      PutU16(out, uint16_t(row[size_t(k)]));
      n = 1;
    }
    k += n;
  }
}

bool PackReliefFile(const std::string& reliefName, const std::string& packedName) {
  TReliefChannel source;
  core::TReliefHeader h{};
  if (!source.Open(reliefName, core::kAccessRead) || !source.ReadHeader(h)) return false;
  CheckReliefHeader(h);
  if (core::HasFloatRows(h)) {
    core::ShowWarning(core::LanguageText(kTextFloatNotPacked, -39));
    return false;
  }
  const int32_t columns = h.Columns;
  if (columns < 1 || columns > core::kMaxReliefColumns) return false;
  h.FileKind = 2;
  TByteFileWriter target(packedName);
  if (!target.Write(HeadItems(h))) return false;
  std::vector<int16_t> row(static_cast<size_t>(columns)), previous(static_cast<size_t>(columns));
  std::vector<uint8_t> coded;
  ui::ProgressStart(h.Rows);
  for (int32_t r = 0; r < h.Rows; ++r) {
    // A row read short ends the file after the last whole row.
    bool whole = true;
    for (int32_t first = 0; first < columns && whole; first += kMostRecords)
      whole = source.ReadCells(r, columns, first, std::min(kMostRecords, columns - first), row.data() + first);
    if (!whole) break;
    coded.clear();
    if (r > 0 && row == previous) {
      coded.push_back(kCodeSameRow);
    } else {
      PackReliefRow(row, coded);
      if (coded.size() > size_t(2) * size_t(columns)) {
        coded.assign(1, kCodeRawRow);
        for (const int16_t c : row) PutU16(coded, uint16_t(c));
      }
    }
    if (!target.Write(coded)) return false;
    row.swap(previous);
    ui::ProgressStep(r + 1);
    // A cancelled save leaves whatever file of the name there was.
    if (ui::CheckEscCancel()) return false;
  }
  return target.Commit();
}

// ---- Unpacking ----------------------------------------------------------------------

bool UnpackReliefFile(const std::string& packedName, const std::string& reliefName) {
  platform::FileStream stream;
  int err = 0;
  if (stream.Open(packedName, platform::OpenMode::Read) != 0 || stream.Size(err) <= 1) return false;
  TByteReader in(stream);
  core::TReliefHeader h{};
  uint8_t tag = 0;
  bool haveCode = false;
  while (in.Byte(tag)) {
    if (tag == kTagEnd) break;
    if (tag < kTagFileKind || tag > kTagName) {
      haveCode = true;  // no head item: the first row code
      break;
    }
    if (!ReadItem(in, tag, h)) return false;
  }
  CheckReliefHeader(h);
  const bool gather = h.RowType == core::kRepairedRowType;
  if (gather) h.RowType = 0;
  if (h.Columns < 1 || h.Columns > core::kMaxReliefColumns || h.Rows < 1 || core::HasFloatRows(h)) {
    core::ShowWarning("Fehler!");
    return false;
  }
  TNewReliefFile file(reliefName);
  if (!file.IsOpen() || !file.WriteHeader(h)) return false;
  TRowDecoder rows(file, h, gather);
  const TDecodeEnd end = DecodeRows(in, tag, haveCode, rows);
  if (end == TDecodeEnd::Cancelled) return false;
  rows.Complete();
  return file.RewriteHeader(h) && file.Commit();
}

}  // namespace relief
