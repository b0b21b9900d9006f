/*
 * Opens a relief for reading row by row: the file must exist, its head is read through the
 * channel, made sound by the chosen rule, and the file's byte size must fit that head. When a
 * float relief is wanted as int16 rows, the channel is closed and the whole relief is converted
 * into an in-memory grid, whose head then replaces the file's. Row copies from that grid when
 * there is one and otherwise reads through the channel. FloatRow reads float cells as pairs of
 * 2-byte records. Every failed Open ends in Close, which drops the channel, the grid and the head.
 */
#include "relief/relief_rows.hpp"

#include <algorithm>
#include <cstring>

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"

namespace relief {

namespace {

constexpr int16_t kMissingFile = 1102;
constexpr int32_t kMostRecords = 65534;  // records one channel call moves

}  // namespace

bool TReliefRowReader::Open(const std::string& name, THeadRule rule, bool int16Rows) {
  // Closing first lets the same reader be opened again, dropping any earlier grid and head.
  Close();
  if (!core::FileNameExists(ReliefFilePath(name))) {
    core::FileErrorState = kMissingFile;
    return false;
  }
  core::TReliefHeader h{};
  if (!channel_.Open(name, core::kAccessRead) || !channel_.ReadHeader(h)) {
    Close();
    core::FileErrorState = kReliefFileRefused;
    return false;
  }
  if (rule == THeadRule::Check) CheckReliefHeader(h);
  else RepairReliefHeader(h);
  // The size is judged against the head as checked or repaired, not as read.
  if (!core::ReliefSizeFits(h, channel_.ByteSize())) {
    Close();
    core::FileErrorState = kReliefFileRefused;
    return false;
  }
  header_ = h;
  // Int16 reliefs, and float reliefs read as floats, stay on the open channel.
  if (!FloatRows() || !int16Rows) return true;
  channel_.Close();
  // The conversion's own error state is dropped once it succeeds; on failure it stays for the
  // caller.
  const int16_t before = core::FileErrorState;
  LoadFloatReliefAsInt16Grid(name, converted_);
  // An empty grid means the conversion failed.
  if (converted_.raw.empty()) {
    Close();
    return false;
  }
  core::FileErrorState = before;
  header_ = converted_.header;
  return true;
}

void TReliefRowReader::Close() {
  channel_.Close();
  FreeReliefGrid(converted_);
  header_ = core::TReliefHeader{};
}

bool TReliefRowReader::Row(int32_t r, int16_t* cells) {
  // After a conversion header_ is the int16 head, so FloatRows() is false and the converted rows
  // are served.
  if (r < 0 || r >= Rows() || FloatRows()) return false;
  if (!converted_.raw.empty()) {
    std::copy_n(converted_.RawRow(r), Columns(), cells);
    return true;
  }
  return channel_.ReadCells(r, Columns(), 0, Columns(), cells);
}

bool TReliefRowReader::FloatRow(int32_t r, float* cells) {
  if (r < 0 || r >= Rows() || !FloatRows()) return false;
  // Float cells as pairs of 2-byte records, in calls of at most kMostRecords.
  auto* records = reinterpret_cast<int16_t*>(cells);
  // Each float cell is two 2-byte records: 40000 columns give 80000 records, moved in calls of
  // 65534 and then 14466.
  const int32_t total = 2 * Columns();
  for (int32_t first = 0; first < total; first += kMostRecords)
    if (!channel_.ReadCells(r, total, first, std::min(kMostRecords, total - first), records + first)) return false;
  return true;
}

bool ReliefFileIsWhole(const std::string& name) {
  core::TReliefHeader h{};
  TReliefChannel file;
  if (!file.Open(name, core::kAccessRead) || !file.ReadHeader(h)) return false;
  // Whole means a sane head and a byte size exactly equal to what that head needs.
  return h.Rows >= 1 && h.Columns >= 1 && h.Columns <= core::kMaxReliefColumns &&
         file.ByteSize() == core::ReliefFileBytes(h);
}

}  // namespace relief
