/*
 * Draws previews of relief and picture files into a box on the screen, and a small grey preview of
 * ".rlf" files onto a given canvas. Each box preview checks the extension, reads the header, lets
 * FitPreview choose a scale of at most 1 and a table from drawn to source columns, then reads only
 * the source rows the drawn rows need and draws them row by row from the current viewport's
 * origin, checking Esc as it goes. The framed variants set a viewport inside the box's frame while
 * they draw and shrink the box by the frame. Packed reliefs and TIFF pictures are first turned
 * into a relief file in a scratch folder through the callbacks in ReliefPreviewHooks.
 */
#include "ui/relief_previews.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "core/checked_files.hpp"
#include "core/height_palette.hpp"
#include "core/relief_header.hpp"
#include "core/app_shell.hpp"
#include "core/input_polling.hpp"
#include "core/work_area.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "platform/images.hpp"
#include "platform/pcx_image.hpp"
#include "ui/drawing_previews.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/picture_archive.hpp"
#include "ui/picture_grids.hpp"

namespace ui {

// The conversion callbacks of the packed relief and TIFF previews; with a callback null, its
// preview draws nothing.
TReliefPreviewHooks ReliefPreviewHooks;

namespace {

constexpr int64_t kReliefHeadSize = core::kReliefHeaderBytes;
// The largest padded row width, in cells, that the LANG relief preview accepts.
constexpr int32_t kMaxReliefCells = 65535;   // cells of one 16-bit relief row buffer
constexpr uint8_t kFlatGrey = 128;           // a relief without height range
// The side lengths, in rows and columns, ReadRlfHead accepts.
constexpr int32_t kRlfMinSide = 2, kRlfMaxSide = 32000;
constexpr size_t kPcxFileBlock = 65536;      // bytes of a PCX file read at a time

// ---- Small helpers -----------------------------------------------------------------

uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Little-endian: bytes 0x34, 0x12 give 0x1234.
int16_t I16At(const uint8_t* p) { return int16_t(U16At(p)); }

// The extension test of the previews, without regard to case: names come
// from the disk as they are spelled there.
// Only the file's own name counts: a dot in a folder name is no extension.
bool HasExtension(const std::string& name, std::string_view e1, std::string_view e2, std::string_view e3) {
  // Callers that test for one extension pass it three times.
  return ExtensionIsOneOf(core::UpperFileExtension(name), e1, e2, e3);
}

// An open relief or picture file with its size.
struct TOpenFile {
  platform::FileStream stream;
  // Stays -1 until Open succeeds, so ReadAt on an unopened file fails its bounds test.
  int64_t size = -1;

  bool Open(const std::string& name) {
    if (!platform::FileExists(name) || stream.Open(name, platform::OpenMode::Read) != 0) return false;
    int err = 0;
    size = stream.Size(err);
    return err == 0 && size >= 0;
  }
  // Exactly count bytes at position, or false.
  bool ReadAt(int64_t position, void* buffer, size_t count) {
    // A read reaching past the file's end fails, so a short file ends the row loops instead of
    // drawing unread cells.
    if (position < 0 || position + int64_t(count) > size || stream.Seek(position) != 0) return false;
    int err = 0;
    return stream.Read(buffer, count, err) == count && err == 0;
  }
};

// The fit of every preview here: scale at most 1 and the drawn column ->
// source column table, bounded to the widest drawn row.
struct TPreviewFit {
  double scale = 0;
  std::vector<int32_t> columns;
};

bool FitPreview(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight, int32_t columnLimit,
                TPreviewFit& fit) {
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0 || columnLimit <= 0) return false;
  // The smaller of the two box ratios, never above 1, so small files are not enlarged: 1000 x 500
  // into a 400 x 300 box gives 0.4.
  fit.scale = std::min({double(boxWidth) / width, double(boxHeight) / height, 1.0});
  // One column more than the scaled width, at most kPreviewMaxRowPixels: the example above draws
  // 401 columns.
  const int32_t drawn = std::min<int32_t>(int32_t(double(width) * fit.scale) + 1, kPreviewMaxRowPixels);
  fit.columns.resize(size_t(drawn));
  for (int32_t k = 0; k < drawn; ++k)
    fit.columns[size_t(k)] = int32_t(std::min<long>(std::lrint(k / fit.scale), long(columnLimit) - 1));
  return true;
}

// Source row of drawn row y (halves to even, the default rounding mode).
int64_t SourceRow(int32_t y, double scale) { return std::llrint(y / scale); }

core::TGreyRgbTable GreyRgbTable() {
  core::TGreyRgbTable table;
  core::FillGreyRgbTable(table);
  return table;
}

// The Esc check of the previews. It pumps messages and may move the
// viewport; the plain variants draw with whatever clip and origin their
// caller set, so both are put back exactly.
bool EscPressed() {
  // Clip and origin are read only when a canvas exists, and put back only when DrawDC is still
  // that canvas after the check.
  platform::Canvas* dc = core::DrawDC;
  const core::TViewportRect kept = core::ViewportRect;
  platform::Rect clip{};
  platform::Point origin{};
  if (dc) clip = dc->Clip(), origin = dc->Origin();
  const bool esc = CheckEscCancelInViewport();
  if (dc && core::DrawDC == dc) {
    dc->SetClip(clip);
    dc->SetOrigin(origin.x, origin.y);
  }
  core::ViewportRect = kept;
  return esc;
}

// Clip to the box less its frame, origin inside it; undone by the destructor.
struct TFramedViewport {
  TFramedViewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Pending messages are handled before the viewport is set, so nothing they draw lands in the
    // preview's clip.
    core::PumpMessages();
    core::SetViewport(int16_t(x1 + 1), int16_t(y1 + 1), int16_t(x2 - 1), int16_t(y2 - 1));
  }
  // Every return of a framed preview thus leaves the viewport on the whole screen.
  ~TFramedViewport() { core::SetViewportToScreen(); }
};

// ---- 16-bit reliefs ---------------------------------------------------------------

void DrawIndexedRow(int32_t y, const std::vector<uint8_t>& indices) {
  const size_t width = indices.size();
  // A one-row indexed image: a 4-byte head with the width in two little-endian bytes and a height
  // of 1, then the indices padded to a multiple of 4; 401 indices give a stride of 404 and 408
  // bytes.
  const size_t stride = (width + 3) & ~size_t(3);
  std::vector<uint8_t> image(4 + stride, 0);
  image[0] = uint8_t(width), image[1] = uint8_t(width >> 8), image[2] = 1;
  std::copy(indices.begin(), indices.end(), image.begin() + 4);
  core::DrawIndexedImage(0, int16_t(y), image.data(), image.size());
}

void DrawReliefRows(TOpenFile& file, int32_t rows, int32_t columns, int16_t lowest, const TPreviewFit& fit,
                    const core::THeightTable& table) {
  std::vector<int16_t> cells(static_cast<size_t>(columns));
  std::vector<uint8_t> indices(fit.columns.size());
  const int64_t rowBytes = int64_t(columns) * 2;
  // Ends at the first source row beyond the relief, a failed read or Esc.
  for (int32_t y = 0;; ++y) {
    const int64_t r = SourceRow(y, fit.scale);
    if (r >= rows || !file.ReadAt(kReliefHeadSize + r * rowBytes, cells.data(), size_t(rowBytes))) return;
    for (size_t k = 0; k < indices.size(); ++k) {
      // Cells are taken relative to the lowest height and clamped to the table's range: a cell of
      // -5 with a lowest of 10 gives -15 and index 0.
      const int32_t offset = int32_t(cells[size_t(fit.columns[k])]) - lowest;
      indices[k] = table[size_t(std::clamp(offset, 0, 65535))];
    }
    DrawIndexedRow(y, indices);
    if (EscPressed()) return;
  }
}

// ---- Grey rows --------------------------------------------------------------------

template <typename GreyOf>
void DrawGreyRow(int32_t y, const TPreviewFit& fit, GreyOf greyOf) {
  for (size_t k = 0; k < fit.columns.size(); ++k)
    core::DrawPixelRGB(int16_t(k), int16_t(y), greyOf(fit.columns[k]));
}

void DrawFloatRows(TOpenFile& file, int32_t rows, int32_t columns, float lowest, float highest,
                   const TPreviewFit& fit) {
  const auto grey = GreyRgbTable();
  // The range is taken in double so that float limits near their extremes do not overflow.
  const double range = double(highest) - double(lowest);
  // A range of zero or less, not a number or infinite draws every cell in the middle grey.
  const bool flat = !(range > 0) || !std::isfinite(range);
  // The height range is spread over PaletteColorCount - 32 levels: with 256 colours a cell at the
  // highest height gets level 224.
  const double factor = flat ? 0 : (double(core::PaletteColorCount) - 32) / range;
  std::vector<float> cells(static_cast<size_t>(columns));
  const int64_t rowBytes = int64_t(columns) * 4;
  for (int32_t y = 0;; ++y) {
    const int64_t r = SourceRow(y, fit.scale);
    if (r >= rows || !file.ReadAt(kReliefHeadSize + r * rowBytes, cells.data(), size_t(rowBytes))) return;
    DrawGreyRow(y, fit, [&](int32_t c) {
      if (flat) return grey[kFlatGrey];
      // std::max turns a NaN cell into 0; an infinite one ends at white.
      const double v = std::max(0.0, (double(cells[size_t(c)]) - lowest) * factor);
      return grey[size_t(std::lrint(std::min(v, 255.0)))];
    });
    if (EscPressed()) return;
  }
}

void DrawLangRows(TOpenFile& file, int32_t rows, int32_t padded, int16_t lowest, int16_t highest,
                  const TPreviewFit& fit) {
  // A range of zero or less draws every cell in the middle grey.
  const int32_t range = int32_t(highest) - lowest;
  const double factor = range > 0 ? (double(core::PaletteColorCount) - 32) / range : 0;
  // Rows are read at their padded width; the column table, limited to the padded width, picks from
  // them.
  std::vector<int16_t> cells(static_cast<size_t>(padded));
  const int64_t rowBytes = int64_t(padded) * 2;
  for (int32_t y = 0;; ++y) {
    const int64_t r = SourceRow(y, fit.scale);
    if (r >= rows || !file.ReadAt(kReliefHeadSize + r * rowBytes, cells.data(), size_t(rowBytes))) return;
    DrawGreyRow(y, fit, [&](int32_t c) {
      if (range <= 0) return uint32_t(kFlatGrey) * 0x010101u;
      // Levels start at 32: with 256 colours and a range of 1000, a cell 500 above the lowest
      // gives 112 + 32 = 144.
      const long level = std::lrint((int32_t(cells[size_t(c)]) - lowest) * factor) + 32;
      return uint32_t(uint8_t(level)) * 0x010101u;  // modulo 256, as the LANG ramp wraps
    });
    if (EscPressed()) return;
  }
}

// ---- PCX ---------------------------------------------------------------------------

void DrawPcxRows(platform::FileStream& stream, const platform::PcxHeader& head, const TPreviewFit& fit) {
  const auto grey = GreyRgbTable();
  const bool oneBit = head.bitsPerPixel == 1;
  // The decoder asks for small blocks; the file is read in big ones, as a
  // read call costs far more than handing on the bytes.
  std::vector<uint8_t> buffer(kPcxFileBlock);
  size_t at = 0, end = 0;
  platform::PcxLineDecoder decoder(head, [&](uint8_t* out, size_t capacity) {
    // The buffer is refilled only when used up; a failed read or the file's end hands the decoder
    // 0 bytes.
    if (at == end) {
      int err = 0;
      end = stream.Read(buffer.data(), buffer.size(), err);
      if (err != 0) end = 0;
      at = 0;
    }
    const size_t n = std::min(capacity, end - at);
    std::memcpy(out, buffer.data() + at, n);
    at += n;
    return n;
  });
  std::vector<uint8_t> line;
  int32_t j = 0;
  for (int32_t i = 0; i < head.height; ++i) {
    // Only the lines drawn are stored; the others are run through.
    const bool drawn = j <= i * fit.scale;
    // A line the decoder cannot decode or skip ends the preview.
    if (!(drawn ? decoder.DecodeLine(line) : decoder.SkipLine())) return;
    if (drawn) {
      DrawGreyRow(j, fit, [&](int32_t c) {
        const uint8_t v = line[size_t(c)];
        // In one-bit pictures any non-zero value is drawn white and zero black.
        return grey[oneBit ? (v ? 255 : 0) : v];
      });
      ++j;
    }
    // Esc is checked every 16 source lines.
    if ((i + 1) % 16 == 0 && EscPressed()) return;
  }
}

// ---- Pictures ----------------------------------------------------------------------

void LoadGreyGrid(const std::string& name, int16_t type, int32_t& width, int32_t& height, TPictureGrid& grid) {
  // Zeroed first, so an unknown type leaves both at 0 and PreviewPicture draws nothing.
  width = height = 0;
  switch (type) {
    case 0: LoadBmpGreyGrid(name, false, width, height, grid); break;
    case 1: LoadGifGreyGrid(name, false, width, height, grid); break;
    case 2: LoadJpegGreyGrid(name, false, width, height, grid); break;
    default: break;
  }
}

void DrawPictureRows(const TPictureGrid& grid, const TPreviewFit& fit) {
  const auto grey = GreyRgbTable();
  int32_t j = 1;  // drawn row 0 stays empty
  for (int32_t i = 0; i < grid.height; ++i) {
    // The same row choice as the PCX preview, but drawn rows count from 1.
    if (j <= i * fit.scale) {
      const int16_t* row = grid.Row(i);
      // Grid values are clamped to 0..255 before indexing the grey table.
      DrawGreyRow(j, fit, [&](int32_t c) { return grey[size_t(std::clamp<int32_t>(row[c], 0, 255))]; });
      ++j;
    }
    // Esc is checked after every source row, drawn or not.
    if (EscPressed()) return;
  }
}

}  // namespace

// ---- Reliefs ------------------------------------------------------------------------------

void PreviewRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasExtension(fileName, ".VRL", ".BAK", ".TMR")) return;
  TOpenFile file;
  core::TReliefHeader head;
  // The file must be larger than two header sizes before the header is read.
  if (!file.Open(fileName) || file.size <= 2 * kReliefHeadSize || !file.ReadAt(0, &head, sizeof head)) return;
  const int32_t columns = head.Columns;
  if (columns <= 0 || columns > core::kMaxReliefColumns) return;
  // Rows are limited to what the file holds: a header with 1000 rows of 300 columns and 240000
  // bytes after the header gives 240000 / 600 = 400 rows.
  const int32_t rows = int32_t(std::min<int64_t>(head.Rows, (file.size - kReliefHeadSize) / (2 * columns)));
  TPreviewFit fit;
  // The box is used as given; the framed callers pass it already reduced by the frame.
  if (!FitPreview(columns, rows, x2 - x1, y2 - y1, columns, fit)) return;
  auto table = std::make_unique<core::THeightTable>();
  // The palette table spans the relief's raw heights, and DrawReliefRows indexes it relative to
  // RawMin.
  core::BuildHeightPaletteTable(head.RawMax, head.RawMin, *table);
  DrawReliefRows(file, rows, columns, head.RawMin, fit, *table);
}

void PreviewReliefFramed(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TFramedViewport viewport(x1, y1, x2, y2);
  // The right and bottom edges come in by 2 because the viewport already starts inside the frame.
  PreviewRelief(fileName, x1, y1, int16_t(x2 - 2), int16_t(y2 - 2));
}

void PreviewFloatRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasExtension(fileName, ".VRS", ".BAK", ".TMR")) return;
  TOpenFile file;
  core::TReliefHeader head;
  if (!file.Open(fileName) || file.size <= kReliefHeadSize || !file.ReadAt(0, &head, sizeof head)) return;
  const int32_t columns = head.Columns;
  if (columns <= 0 || columns > core::kMaxReliefColumns) return;
  // Cells here are 4 bytes, so rows are limited by the file's size over 4 * columns.
  const int32_t rows = int32_t(std::min<int64_t>(head.Rows, (file.size - kReliefHeadSize) / (4 * columns)));
  TPreviewFit fit;
  // The fit uses the box less its frame and is found before the viewport is set, so a relief that
  // cannot be fitted leaves the viewport untouched.
  if (!FitPreview(columns, rows, x2 - x1 - 2, y2 - y1 - 2, columns, fit)) return;
  TFramedViewport viewport(x1, y1, x2, y2);
  DrawFloatRows(file, rows, columns, head.ZMin, head.ZMax, fit);
}

void PreviewLangRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasExtension(fileName, ".RLF", ".BAK", "")) return;
  TOpenFile file;
  uint8_t head[kReliefHeadSize];
  if (!file.Open(fileName) || file.size <= 2 * kReliefHeadSize || !file.ReadAt(0, head, sizeof head)) return;
  const std::string title = core::FileBaseName(fileName);
  // The info line is shown before the header checks, so it appears even when nothing is drawn.
  ShowPreviewInfo("LANG Relief " + title);
  const int32_t columns = U16At(head + 11);
  // 13 columns are stored as 16 cells per row.
  const int32_t padded = (columns + 7) / 8 * 8;  // rows are stored in whole groups of 8 cells
  if (columns <= 0 || padded > kMaxReliefCells) return;
  // Row counts and offsets use the padded width, as stored rows include the padding cells.
  const int32_t rows = int32_t(std::min<int64_t>(U16At(head + 9), (file.size - kReliefHeadSize) / (2 * padded)));
  TPreviewFit fit;
  // The scale follows the real columns, while the column table may reach into the padded width.
  if (!FitPreview(columns, rows, x2 - x1 - 2, y2 - y1 - 2, padded, fit)) return;
  TFramedViewport viewport(x1, y1, x2, y2);
  DrawLangRows(file, rows, padded, I16At(head + 29), I16At(head + 31), fit);
}

void PreviewPackedRelief(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Unpacked reliefs go straight to their own previews; only ".VRP" files are unpacked first.
  if (HasExtension(fileName, ".VRL", ".VRL", ".VRL")) return PreviewReliefFramed(fileName, x1, y1, x2, y2);
  if (HasExtension(fileName, ".VRS", ".VRS", ".VRS")) return PreviewFloatRelief(fileName, x1, y1, x2, y2);
  if (HasExtension(fileName, ".RLF", ".RLF", ".RLF")) return PreviewLangRelief(fileName, x1, y1, x2, y2);
  if (!HasExtension(fileName, ".VRP", ".VRP", ".VRP") || !ReliefPreviewHooks.unpackReliefFile) return;
  if (!platform::FileExists(fileName)) return;
  platform::TScratchFolder scratch;
  if (!scratch.Ready()) return;
  // The unpacking shows its progress in the progress bar's place.
  core::TBitmap saved;
  // The area at the progress bar's place is saved so the unpacking's progress display can be
  // removed after the preview.
  SaveScreenArea(int16_t(core::ScreenMaxX - 175), core::ScreenMaxX, core::SideMenuRect.top, 2, saved);
  const std::string relief = scratch.Path() + "RELAR1.BAK";
  // The relief is unpacked into the scratch folder and previewed framed from there.
  ReliefPreviewHooks.unpackReliefFile(fileName, relief);
  PreviewReliefFramed(relief, x1, y1, x2, y2);
  RestoreScreenArea(int16_t(core::ScreenMaxX - 175), core::SideMenuRect.top, saved);
}

void PreviewTiff(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!ReliefPreviewHooks.imageToRelief || !platform::FileExists(fileName)) return;
  platform::TScratchFolder scratch;
  if (!scratch.Ready()) return;
  const std::string relief = scratch.Path() + "RELARh.TMR";
  int16_t status = 0;
  // The picture is converted into a relief in the scratch folder; a non-zero status draws nothing.
  ReliefPreviewHooks.imageToRelief(fileName, relief, 0, status);
  if (status != 0) return;
  TFramedViewport viewport(x1, y1, x2, y2);
  PreviewRelief(relief, x1, y1, int16_t(x2 - 2), int16_t(y2 - 2));
}

// ---- PCX ------------------------------------------------------------------------------------

void PreviewPcx(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::FileStream stream;
  if (!platform::FileExists(fileName) || stream.Open(fileName, platform::OpenMode::Read) != 0) return;
  uint8_t bytes[platform::kPcxHeadSize];
  int err = 0;
  if (stream.Read(bytes, sizeof bytes, err) != sizeof bytes || err != 0) return;
  platform::PcxHeader head;
  // Only pictures with a single colour plane are drawn.
  if (!platform::ParsePcxHeader(bytes, head) || head.planes != 1) return;
  const int32_t lineLength = platform::PcxLineLength(head);
  TPreviewFit fit;
  // The decoded line length is both the width fitted and the limit of the column table.
  if (!FitPreview(lineLength, head.height, x2 - x1 - 2, y2 - y1 - 2, lineLength, fit)) return;
  DrawPcxRows(stream, head, fit);
}

void PreviewPcxFramed(const std::string& fileName, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TFramedViewport viewport(x1, y1, x2, y2);
  PreviewPcx(fileName, x1, y1, int16_t(x2 - 2), int16_t(y2 - 2));
}

// ---- BMP, GIF, JPEG --------------------------------------------------------------------------

void PreviewPicture(const std::string& fileName, int16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!platform::FileExists(fileName)) return;
  int32_t width = 0, height = 0;
  TPictureGrid grid;
  LoadGreyGrid(fileName, type, width, height, grid);
  TPreviewFit fit;
  if (width > 0 && height > 0 && !grid.Empty() && FitPreview(width, height, x2 - x1 - 2, y2 - y1 - 2, width, fit))
    DrawPictureRows(grid, fit);
  // Freed on every path, also when nothing was drawn.
  FreePictureGrid(width, height, grid);
}

void PreviewPictureFramed(const std::string& fileName, int16_t type, int16_t x1, int16_t y1, int16_t x2,
                          int16_t y2) {
  TFramedViewport viewport(x1, y1, x2, y2);
  PreviewPicture(fileName, type, x1, y1, int16_t(x2 - 2), int16_t(y2 - 2));
}

// ---- The file dialog's ".rlf" preview --------------------------------------------------------

namespace {

// The LANG relief's header values the ".rlf" preview uses, with the padded row length in bytes.
struct TRlfHead {
  int32_t rows = 0, columns = 0, lowest = 0, highest = 0;
  int64_t rowBytes = 0;
};

bool ReadRlfHead(TOpenFile& file, TRlfHead& h) {
  uint8_t head[kReliefHeadSize];
  if (!file.ReadAt(0, head, sizeof head)) return false;
  h.rows = U16At(head + 9);
  h.columns = U16At(head + 11);
  h.lowest = I16At(head + 29);
  h.highest = I16At(head + 31);
  // Either side outside 2..32000 rejects the file.
  if (h.rows < kRlfMinSide || h.rows > kRlfMaxSide || h.columns < kRlfMinSide || h.columns > kRlfMaxSide)
    return false;
  // 13 columns take 26 bytes, padded to 32.
  h.rowBytes = (int64_t(h.columns) * 2 + 15) / 16 * 16;  // rows padded to 16 bytes
  // The file must hold every row, else nothing is drawn.
  return file.size >= kReliefHeadSize + h.rowBytes * h.rows;
}

bool DrawRlf(platform::Canvas& dc, int32_t right, int32_t bottom, const std::string& name) {
  TOpenFile file;
  TRlfHead h;
  if (!file.Open(name) || !ReadRlfHead(file, h)) return false;
  int32_t width = right, height = bottom, x0 = 0, y0 = 0;
  double step;
  // The longer side fills the box and the other is scaled and centred: 200 rows of 100 columns
  // into 300 x 150 give a width of 75, x0 of 112 and a step of 200 / 150 = 1.33 cells per pixel.
  if (h.columns < h.rows) {
    width = int32_t(std::lrint(double(h.columns) * bottom / h.rows));
    x0 = (right - width) / 2;
    step = double(h.rows) / bottom;
  } else {
    height = int32_t(std::lrint(double(h.rows) * right / h.columns));
    y0 = (bottom - height) / 2;
    step = double(h.columns) / right;
  }
  // The drawn width is capped at kPreviewMaxRowPixels.
  width = std::min(width, kPreviewMaxRowPixels);
  const int32_t range = h.highest - h.lowest;
  std::vector<int16_t> cells(static_cast<size_t>(h.rowBytes / 2));
  for (int32_t y = 0; y < height; ++y) {
    // The source row is y * step truncated, and never past the last row.
    const int64_t r = std::min<int64_t>(int64_t(y * step), h.rows - 1);
    if (!file.ReadAt(kReliefHeadSize + r * h.rowBytes, cells.data(), size_t(h.rowBytes))) return false;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t value = cells[size_t(std::min<int64_t>(int64_t(x * step), h.columns - 1))];
      // Products are taken in 64 bits: with lowest 0 and highest 1000, a value of 500 gives 500 *
      // 255 / 1000 = 127; a zero range draws the middle grey.
      const int32_t grey =
          range == 0 ? kFlatGrey : std::clamp<int32_t>(int32_t(int64_t(value - h.lowest) * 255 / range), 0, 255);
      dc.SetPixel(x0 + x, y0 + y, uint32_t(grey) * 0x010101u);
    }
  }
  return true;
}

}  // namespace

void PreviewRlfFile(platform::Canvas& dc, int32_t right, int32_t bottom, const std::string& name) {
  // An empty box or a failed preview draws the error picture instead, by pointing DrawDC at dc for
  // that one call.
  if (right > 0 && bottom > 0 && DrawRlf(dc, right, bottom, name)) return;
  platform::Canvas* saved = core::DrawDC;
  core::DrawDC = &dc;
  DrawPreviewError();
  core::DrawDC = saved;
}

// ---- Archive pictures -----------------------------------------------------------------------

void LoadPictureFromArchive(const std::string& archive, const std::string& picture, core::TBitmap& whole,
                            TBannerColumns& columns) {
  const std::string upper = core::UpperFileExtension(picture);
  // The reader is chosen by the picture's extension; BMP pictures are read only while PictureMode
  // is non-zero.
  platform::ImageError (*read)(std::span<const uint8_t>, platform::Image&) = nullptr;
  if (ExtensionIsOneOf(upper, ".BMP", ".BMP", ".BMP")) {
    if (core::PictureMode != 0) read = platform::ReadBmp;  // as the BMP banner loader
  } else if (ExtensionIsOneOf(upper, ".GIF", ".GIF", ".GIF")) {
    read = platform::ReadGif;
  } else if (ExtensionIsOneOf(upper, ".JPG", ".JPEG", ".JPEG")) {
    read = platform::ReadJpeg;
  }
  std::vector<uint8_t> data;
  // An unknown extension or a member that cannot be read returns with whole and columns unchanged.
  if (!read || !ReadArchiveMember(archive, picture, data)) return;
  platform::Image image;
  // A picture that fails to decode or is not valid also leaves both outputs unchanged.
  if (read(data, image) != platform::ImageError::None || !platform::IsValidImage(image)) return;
  ImageToBannerHandles(image, whole, columns);
}

}  // namespace ui
