/*
 * Slices a relief at one height into the scan bitmap and grows that bitmap by a pixel. Both write
 * whole files through ReplaceWholeFile, which writes a "~" temporary file and renames it over the
 * target. SliceReliefToBitmap streams the relief rows and sets one bit per cell at or above the
 * cut, most significant bit first. It then stores the bitmap's size in ScanBitmapWidth and
 * ScanBitmapHeight. GrowScanBitmap reads the bitmap back using those sizes, grows it row by row
 * with GrowRow, and renames it into place through the scratch file.
 */
#include "relief/relief_slice.hpp"

#include <cmath>
#include <vector>

#include "core/checked_files.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "relief/relief_rows.hpp"
#include "relief/relief_stream.hpp"
#include "relief/scan_bitmap.hpp"
#include "ui/info_lines.hpp"

namespace relief {

namespace {

// The bytes written to a temporary file beside the target and renamed over
// it; false (target unchanged) when anything failed.
bool ReplaceWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + "~";
  // An earlier error state is restored on success; on failure this call's error is left for the
  // caller.
  const int16_t before = core::FileErrorState;
  core::FileErrorState = 0;
  core::TFile f;
  core::FileAssign(f, temp);
  core::RewriteChecked(f, 1);
  bool ok = f.stream.IsOpen();
  if (ok) {
    int32_t written = 0;
    core::BlockWriteChecked(f, bytes.data(), int32_t(bytes.size()), written);
    // The data is synced before the rename, so the target is never replaced by bytes still
    // unwritten.
    ok = written == int32_t(bytes.size()) && f.stream.Sync() == 0;
    core::CloseChecked(f);
  }
  ok = ok && core::FileErrorState == 0;
  if (ok) {
    // IoErrorCode is zeroed so that only the rename's error is seen, and its old value is restored
    // once the rename succeeds.
    const int32_t io = core::IoErrorCode;
    core::IoErrorCode = 0;
    core::RenameFileReplacing(temp, path);
    ok = core::IoErrorCode == 0;
    if (ok) core::IoErrorCode = io;
  }
  if (!ok) core::DeleteFileIfPresent(temp);
  core::FileErrorState = ok ? before : core::FileErrorState;
  return ok;
}

// Rows of `rowBytes` bytes grown by one pixel: a pixel is set when any of
// its nine neighbours is; the first and last pixel of the row stay clear.
void GrowRow(const uint8_t* up, const uint8_t* row, const uint8_t* down, int32_t rowBytes, uint8_t* out) {
  uint8_t before = 0;  // the column-wise OR of the byte to the left
  uint8_t v = uint8_t(up[0] | row[0] | down[0]);
  for (int32_t i = 0; i < rowBytes; ++i) {
    const uint8_t next = i + 1 < rowBytes ? uint8_t(up[i + 1] | row[i + 1] | down[i + 1]) : 0;
    // With pixel 0 in bit 7, v >> 1 and v << 1 spread each pixel to its right and left neighbours.
    // next >> 7 and before << 7 carry pixels across byte edges. For example, 0b00010000 becomes
    // 0b00111000.
    out[i] = uint8_t(v | v << 1 | next >> 7 | v >> 1 | before << 7);
    before = v, v = next;
  }
  // Bit 7 of the first byte and bit 0 of the last are the row's frame pixels.
  out[0] &= 0x7F;
  out[rowBytes - 1] &= 0xFE;
}

}  // namespace

int16_t SliceReliefToBitmap(const std::string& reliefName, const std::string& bitmapName, bool depthFlag, float z) {
  TReliefRowReader in;
  if (!in.Open(reliefName, THeadRule::Check, true)) return -1;
  const core::TReliefHeader& h = in.Header();
  const double raw = depthFlag ? (-double(h.ZOffset) - z) / h.ZScale : double(h.RawMax) - std::nearbyint(z / h.ZScale);
  double level = std::nearbyint(raw);
  // The cut never goes below RawMin + 2.
  if (!(level > h.RawMin + 1)) level = h.RawMin + 2;  // NaN included
  if (level > h.RawMax) level = h.RawMax;
  const int32_t cut = int32_t(level);
  const int32_t columns = h.Columns, rows = h.Rows;
  // One frame pixel on each side, rounded up to bytes: 100 columns give (102 + 7) / 8 = 13 bytes.
  const int32_t rowBytes = (columns + 2 + 7) / 8;
  std::vector<uint8_t> bits(size_t(rowBytes) * size_t(rows + 2), 0);
  std::vector<int16_t> row(static_cast<size_t>(columns));
  for (int32_t r = 0; r < rows; ++r) {
    if (!in.Row(r, row.data())) return 0;
    uint8_t* out = bits.data() + size_t(r + 1) * size_t(rowBytes);
    for (int32_t k = 0; k < columns; ++k)
      if (row[size_t(k)] >= cut && row[size_t(k)] > core::kReliefHoleRaw) out[(k + 1) >> 3] |= uint8_t(0x80 >> ((k + 1) & 7));
    // Esc is polled once per row; a cancel writes nothing, so the old bitmap stays.
    if (ui::CheckEscCancel()) {
      core::IoErrorCode = 1;
      return 0;
    }
  }
  if (!ReplaceWholeFile(ReliefFilePath(bitmapName), bits)) return 0;
  EnsureScanBitmapInfo();
  // The width is counted in whole bytes, so it can exceed columns + 2 by up to 7.
  ScanBitmapWidth = 8 * rowBytes, ScanBitmapHeight = rows + 2;
  StoreScanBitmapInfo();
  return 1;
}

bool GrowScanBitmap() {
  std::vector<uint8_t> bits;
  if (!ReadScanBitmap(bits)) return false;
  const int32_t rowBytes = ScanBitmapWidth / 8, rows = ScanBitmapHeight;
  std::vector<uint8_t> grown(bits.size(), 0);
  // The first and last rows are never computed and stay clear.
  for (int32_t r = 1; r + 1 < rows; ++r) {
    const uint8_t* row = bits.data() + size_t(r) * size_t(rowBytes);
    GrowRow(row - rowBytes, row, row + rowBytes, rowBytes, grown.data() + size_t(r) * size_t(rowBytes));
  }
  // Through "Scan1.TMP", as the tracer's scratch name, renamed over the bitmap.
  const std::string scratch = core::FolderJoin(core::WorkFolder, kScanScratchName);
  // The grown bytes reach the scratch file through its own "~" temporary, and only then is the
  // scratch file renamed over the bitmap.
  if (!ReplaceWholeFile(scratch, grown)) return false;
  const int32_t io = core::IoErrorCode;
  core::IoErrorCode = 0;
  core::RenameFileReplacing(scratch, ScanBitmapPath());
  const bool done = core::IoErrorCode == 0;
  // On a failed rename the scratch file is removed, and the old bitmap stays.
  if (done) core::IoErrorCode = io;
  else core::DeleteFileIfPresent(scratch);
  return done;
}

}  // namespace relief
