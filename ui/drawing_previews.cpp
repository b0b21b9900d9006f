/*
 * Draws small previews of files into a box: path files, documents, SOR programs, project notes,
 * ".lg1" files onto a given canvas, and STL meshes. Most previews fit the file's XY extents to the
 * box, fill the background, draw dotted axes through the world origin and then stream the records
 * page by page. Framed variants draw inside a one-pixel frame by narrowing the viewport first.
 * PreviewDocument changes global view state, and SavedDocumentView puts it back when the preview
 * ends. SOR import and document text rendering come through PreviewHooks; while a hook is empty,
 * that part is not drawn.
 */
#include "ui/drawing_previews.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/path_files.hpp"
#include "core/stl_mesh.hpp"
#include "core/text_lines_head.hpp"
#include "core/work_area.hpp"
#include "core/work_file_names.hpp"
#include "platform/canvas.hpp"
#include "platform/file_stream.hpp"
#include "platform/files.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace ui {

// Filled by other parts of the program. Without ImportSorProgram no SOR preview is drawn, and
// without RenderDocumentTextLine documents show only their paths.
DrawingPreviewHooks PreviewHooks;

namespace {

using core::TPathRecord;
using core::TPathRecord2D;

// kFramedBackground is the background fill of every framed variant.
constexpr int16_t kWhite = 261, kBlack = 274, kFramedBackground = 15;
constexpr int16_t kAxisColour = 14, kSizeTextColour = 13;
// A read that returns fewer than kPage records is taken as the end of the file.
constexpr size_t kPage = 5000;  // records read at a time

// Keeps pixel coordinates in the int16 range of the screen calls. For example, 40000 becomes
// 32000.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32000, 32000)); }

// 13-byte or 9-byte records by extension; 0 for other names. Quiet, unlike the
// channel kind lookup, which reports unknown names in a box.
int PathRecordSize(const std::string& name) {
  // The extension is compared in upper case, so ".lg1" counts as well.
  const std::string e = core::UpperFileExtension(name);
  if (e == ".LG1" || e == ".TMP") return 13;
  if (e == ".V2R" || e == ".PLI") return 9;
  return 0;
}

// Maps world points of a preview to pixels: x = round((x - ox) s), y = h - round((y - oy) s).
struct PixelMap {
  float ox, oy, s;
  int32_t h;
  int16_t X(float x) const { return Clamp16(RoundPixel((x - ox) * s)); }
  // The subtraction runs in 64 bits before the clamp.
  int16_t Y(float y) const { return Clamp16(int32_t(int64_t(h) - RoundPixel((y - oy) * s))); }
};

// Draws a page of 13-byte records: kinds 10, 12, 14 and 18 draw a line to the
// point unless z rounds to -10000 or -10001 (a pen-up marker), kind 11 moves.
void DrawPage13(const TPathRecord* records, size_t n, const PixelMap& map) {
  for (size_t i = 0; i < n; ++i) {
    // The record is copied by value because the record type is packed.
    const TPathRecord r = records[i];
    const int16_t x = map.X(r.x), y = map.Y(r.y);
    switch (r.kind) {
      case 10: case 12: case 14: case 18: {
        // For example, z = -9999.6 rounds to -10000, so the pen moves there instead of drawing.
        const int32_t z = RoundPixel(r.z);
        if (z == -10000 || z == -10001) core::ScreenMoveTo(x, y);
        else core::ScreenLineTo(x, y);
        break;
      }
      case 11: core::ScreenMoveTo(x, y); break;
      default: break;
    }
  }
}

// Two-dimensional records carry no z, so kinds 10, 12 and 18 always draw. Kind 14, which draws in
// 13-byte pages, is ignored here along with every other kind.
void DrawPage9(const TPathRecord2D* records, size_t n, const PixelMap& map) {
  for (size_t i = 0; i < n; ++i) {
    const TPathRecord2D r = records[i];
    if (r.kind == 10 || r.kind == 12 || r.kind == 18) core::ScreenLineTo(map.X(r.x), map.Y(r.y));
    else if (r.kind == 11) core::ScreenMoveTo(map.X(r.x), map.Y(r.y));
  }
}

// Dotted axes through the world origin, where they fall inside the box.
void DrawAxes(int32_t x, int32_t y, int32_t w, int32_t h) {
  core::SetDrawColor(kAxisColour);
  core::SetCopyMode();
  // Style 4 with the pattern 0x3333 gives the dotted stroke. The solid style is set again at the
  // end so that later lines are solid.
  core::SetLineStyle(4, 0x3333, 1);
  // Each axis is drawn only when its pixel lies from 0 to w - 2 (or h - 2).
  if (x >= 0 && x < w - 1) core::DrawLine(int16_t(x), 0, int16_t(x), Clamp16(h - 1));
  if (y >= 0 && y < h - 1) core::DrawLine(0, int16_t(y), Clamp16(w - 1), int16_t(y));
  core::SetLineStyle(0, 0xFFFF, 1);
}

void FillBackground(int32_t w, int32_t h, int16_t background) {
  core::SetFillStyle(1, background);
  core::DrawFilledRect(0, 0, Clamp16(w), Clamp16(h));
}

void DrawSizeText(float dx, float dy, int32_t w) {
  // The text is cut to 25 characters and right-aligned at 8 pixels a character, 2 pixels from the
  // edge. For example, 20 characters in w = 200 start at x = 38.
  std::string text = FloatText(0, 3, dx) + "mm x " + FloatText(0, 3, dy) + "mm";
  if (text.size() > 25) text.resize(25);
  core::SetDrawColor(kSizeTextColour);
  core::DrawLabelText(Clamp16(w - 8 * int32_t(text.size()) - 2), 1, text);
}

// Framed variants draw into the cell inside its one-pixel frame.
template <typename Draw>
void Framed(const TPreviewBox& box, Draw draw) {
  // Messages are pumped before the preview is drawn. The viewport excludes the frame, and the
  // inner box is 2 pixels smaller. The preview code takes right - left as its width from viewport
  // origin 0, so that width is the inner width.
  core::PumpMessages();
  core::SetViewport(int16_t(box.left + 1), int16_t(box.top + 1), int16_t(box.right - 1), int16_t(box.bottom - 1));
  TPreviewBox inner = box;
  inner.right = int16_t(box.right - 2);
  inner.bottom = int16_t(box.bottom - 2);
  draw(inner);
  core::SetViewportToScreen();
}

// Converts a SOR program into a path file of the scratch folder; empty when
// nothing came of it.
std::string ConvertSor(const std::string& name, const platform::TScratchFolder& scratch) {
  // Nothing can be converted without a scratch folder or an import hook.
  if (scratch.Path().empty() || !PreviewHooks.ImportSorProgram) return {};
  const std::string vector = scratch.Path() + core::kPathWorkFile2;
  std::string info;
  int16_t error = 0;
  // The import's info and error are not looked at: success is judged only by whether the output
  // file exists.
  PreviewHooks.ImportSorProgram(name, vector, info, error);
  return platform::FileExists(vector) ? vector : std::string();
}

}  // namespace

// ---- Path files ---------------------------------------------------------------------

void PreviewPathFile(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText) {
  // An unknown extension gives size 0 and nothing is drawn.
  const int size = PathRecordSize(name);
  if (size == 0 || !platform::FileExists(name)) return;
  core::TBox3D extents{};
  core::RecordFileExtents(name, extents);
  const float minX = extents.min.x, minY = extents.min.y, maxX = extents.max.x, maxY = extents.max.y;
  const float dx = maxX - minX, dy = maxY - minY;
  // Both spans must be positive and finite. A file whose points all share one x or one y draws
  // nothing, not even the background.
  if (!(dx > 0 && dy > 0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  platform::FileStream file;
  if (file.Open(name, platform::OpenMode::Read) != 0) return;
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  FillBackground(w, h, background);
  // The scale is the smaller of the two fits, and w - 3 leaves a margin at the right. For example,
  // w = 203, h = 100, dx = 50, dy = 20 gives min(4, 5) = 4 pixels per unit.
  const float s = std::min(float(w - 3) / dx, float(h) / dy);
  // These are the pixels of world x = 0 and y = 0 under the same map as the records.
  DrawAxes(RoundPixel(-minX * s), h - RoundPixel(-minY * s), w, h);
  core::SetDrawColor(kBlack);
  core::SetCopyMode();
  core::ScreenMoveTo(0, 0);
  const PixelMap map{minX, minY, s, h};
  std::vector<uint8_t> page(kPage * size_t(size));
  for (;;) {
    int err = 0;
    // Only whole records are counted; bytes after the last whole record are dropped.
    const size_t n = file.Read(page.data(), page.size(), err) / size_t(size);
    std::vector<TPathRecord> r13;
    // The raw bytes are copied into typed record arrays before drawing, 13 or 9 bytes each.
    if (size == 13) {
      r13.resize(n);
      std::memcpy(r13.data(), page.data(), n * 13);
      DrawPage13(r13.data(), n, map);
    } else {
      std::vector<TPathRecord2D> r9(n);
      std::memcpy(r9.data(), page.data(), n * 9);
      DrawPage9(r9.data(), n, map);
    }
    // Esc is checked only between pages. A cancel leaves what was drawn so far and skips the size
    // text.
    if (n < kPage || CheckEscCancelInViewport()) break;
  }
  // The size text shows the world extents in millimetres, not the drawn size.
  if (sizeText) DrawSizeText(dx, dy, w);
}

void PreviewPathFileFramed(const std::string& name, const TPreviewBox& box) {
  Framed(box, [&](const TPreviewBox& inner) { PreviewPathFile(name, inner, kFramedBackground, true); });
}

// ---- Documents ---------------------------------------------------------------------

void FitPreviewView(const core::TBox2D& box) {
  // Fits the box into ViewWindow, keeping the same scale on both axes. Example: a 400x200 window
  // and a 100x30 box give a = 100·200/400 = 50 and b = 30, so m = 50. The scale is then (200 -
  // margin) / 50, and half the margin in world units goes left of and below the box.
  const core::TScreenRect& v = core::ViewWindow;
  const int w = v.right - v.left, h = v.bottom - v.top;
  const float x1 = box.min.x, y1 = box.min.y;
  const float a = (box.max.x - x1) * float(h) / float(std::max(w, 1));
  const float b = box.max.y - y1;
  const float m = std::max(a, b);
  const bool usable = std::isfinite(m) && std::isfinite(x1) && std::isfinite(y1);
  // Tiny windows, NaN or infinite boxes, near-empty boxes, and windows no taller than the margin
  // all fall back to scale 1 at origin 0. CurrentViewBox is then left unchanged.
  if (w < 10 || h < 10 || !usable || m <= 0.001f || float(h) <= float(ViewMarginPx)) {
    // Degenerate boxes and windows get a unit view, as the work view does.
    ViewScaleX = ViewScaleY = 1;
    ViewOriginX = ViewOriginY = 0;
  } else {
    ViewScaleY = (float(h) - float(ViewMarginPx)) / m;
    ViewScaleX = ViewScaleY;
    ViewOriginX = x1 - float(ViewMarginPx / 2) / ViewScaleX;
    ViewOriginY = y1 - float(ViewMarginPx / 2) / ViewScaleY;
    CurrentViewBox = box;
  }
  // The view ends are computed in both branches from the final scale and origin.
  ViewEndX = ViewOriginX + float(w) / ViewScaleX;
  ViewEndY = ViewOriginY + float(h) / ViewScaleY;
  // The world pen starts lifted at the origin, so the first stroke does not join a point left from
  // earlier drawing.
  WorldPenX = WorldPenY = 0;
  WorldPenLifted = 1;
}

namespace {

// Everything PreviewDocument changes, put back when it ends.
struct SavedDocumentView {
  TViewState view{};
  core::TScreenRect window = core::ViewWindow;
  core::TBox2D viewBox = CurrentViewBox;
  uint8_t penLifted = WorldPenLifted;
  int16_t arc = core::ArcResolution;
  uint8_t curve = core::CurveResolution;
  uint8_t contentKind = core::DisplayMode;
  int32_t ioError = core::IoErrorCode;
  SavedDocumentView() { SaveViewState(view); }
  ~SavedDocumentView() {
    RestoreViewState(view);
    core::ViewWindow = window;
    CurrentViewBox = viewBox;
    WorldPenLifted = penLifted;
    core::ArcResolution = arc;
    core::CurveResolution = curve;
    core::DisplayMode = contentKind;
  }
};

// The head fields sit at unaligned offsets, so the value is read through memcpy in native byte
// order.
int32_t ReadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The text lines after the head: each drawn by the text renderer when it is
// readable, not empty and at least 6 pixels high at the fitted scale.
void DrawDocumentTexts(platform::FileStream& file, const uint8_t* head, int64_t fileSize) {
  int16_t count;
  // The line count is at head offset 35. It is clamped to 0 through the smaller of kMaxTextLines
  // and the number of records the file can hold. For example, count 50 in a file with room for 3
  // gives 3.
  std::memcpy(&count, head + 35, 2);
  const int64_t fits = (fileSize - core::kTextLinesHeadSize) / core::kTextParamsSize;
  const int64_t lines = std::clamp<int64_t>(count, 0, std::min<int64_t>(core::kMaxTextLines, fits));
  for (int64_t i = 0; i < lines; ++i) {
    uint8_t record[core::kTextParamsSize];
    int err = 0;
    // Reading continues right after the head. A short read stops all text lines, and code 1011 is
    // set only when the stream reported an error.
    if (file.Read(record, sizeof record, err) != sizeof record) {
      if (err != 0) core::IoErrorCode = 1011;
      return;
    }
    float height;
    // The text height is at record offset 22, and a text length above 0 at offset 57 means there
    // is text. For example, height 2 at scale 2.5 is 5 pixels, so the line is skipped.
    std::memcpy(&height, record + 22, 4);
    const bool hasText = record[57] > 0;
    if (hasText && height * ViewScaleX >= 6.0f && PreviewHooks.RenderDocumentTextLine) {
      core::SetDrawColor(kBlack);
      PreviewHooks.RenderDocumentTextLine(head, record);
    }
  }
}

// Draws whole 13-byte records from start up to end. For example, start 1000 and end 1030 give 30 /
// 13 = 2 records. A partial record before end is not read.
void DrawDocumentPaths(platform::FileStream& file, int64_t start, int64_t end, int32_t h) {
  if (file.Seek(start) != 0) return;
  core::SetDrawColor(kBlack);
  core::SetCopyMode();
  // ViewScaleX serves both axes, which works because FitPreviewView makes the two scales equal.
  const PixelMap map{ViewOriginX, ViewOriginY, ViewScaleX, h};
  std::vector<TPathRecord> page(kPage);
  for (int64_t at = start; at < end;) {
    const size_t want = size_t(std::min<int64_t>(int64_t(kPage), (end - at) / 13));
    if (want == 0) break;
    int err = 0;
    const size_t n = file.Read(page.data(), want * 13, err) / 13;
    DrawPage13(page.data(), n, map);
    at += int64_t(n) * 13;
    if (n < kPage) break;
  }
}

}  // namespace

// The order of steps matters: the head is read, the view is fitted to its extents, the background
// and axes are drawn, then the text lines follow the head, and the paths come last from their own
// offset.
void PreviewDocument(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText) {
  core::IoErrorCode = 0;
  const int64_t fileSize = platform::FileSize(name);
  // A file shorter than the head draws nothing, not even the background.
  if (fileSize < core::kTextLinesHeadSize) return;
  platform::FileStream file;
  if (file.Open(name, platform::OpenMode::Read) != 0) return;
  uint8_t head[core::kTextLinesHeadSize];
  int err = 0;
  if (file.Read(head, sizeof head, err) != sizeof head) return;
  // The view state is saved only after the head has been read, because the early returns change
  // nothing except IoErrorCode.
  const SavedDocumentView saved;
  core::DisplayMode = 0;
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  // The view window is made equal to the box, so FitPreviewView fits the extents to the preview
  // and not to the work view.
  core::ViewWindow.left = 0, core::ViewWindow.top = 0;
  core::ViewWindow.right = Clamp16(w), core::ViewWindow.bottom = Clamp16(h);
  core::ScreenMaxX = Clamp16(w), core::ScreenMaxY = Clamp16(h);
  core::DrawingAreaTop = 0;
  core::TBox2D extents;
  // The head begins with the XY extents box.
  std::memcpy(&extents, head, sizeof extents);
  FitPreviewView(extents);
  FillBackground(w, h, background);
  // Arcs and curves use resolution 3 during the preview; both values are restored at the end.
  core::ArcResolution = 3;
  core::CurveResolution = 3;
  DrawAxes(RoundPixel(-ViewOriginX * ViewScaleX), h - RoundPixel(-ViewOriginY * ViewScaleY), w, h);
  // The version is at head offset 174 and the paths end offset at 81. For versions outside 4 to
  // 10, the paths run to the end of the file.
  const uint8_t version = head[174];
  int64_t end = ReadInt32(head + 81);
  if (version < 4 || version > 10) end = fileSize;
  end = std::min(end, fileSize);
  DrawDocumentTexts(file, head, fileSize);
  // The paths start offset is at head offset 77, clamped to the file.
  const int64_t start = std::clamp<int64_t>(ReadInt32(head + 77), 0, fileSize);
  if (core::IoErrorCode == 0) DrawDocumentPaths(file, start, end, h);
  if (sizeText) {
    const float dx = extents.max.x - extents.min.x, dy = extents.max.y - extents.min.y;
    DrawSizeText(dx, dy, w);
  }
  // A nonzero code held before the preview wins over this preview's code.
  core::IoErrorCode = saved.ioError == 0 ? core::IoErrorCode : saved.ioError;
}

void PreviewDocumentFramed(const std::string& name, const TPreviewBox& box) {
  // A file shorter than the head is checked here as well, so no viewport or message pumping
  // happens for it.
  if (platform::FileSize(name) < core::kTextLinesHeadSize) return;
  Framed(box, [&](const TPreviewBox& inner) { PreviewDocument(name, inner, kFramedBackground, true); });
}

// ---- SOR programs -------------------------------------------------------------------

void PreviewSor(const std::string& name, const TPreviewBox& box) {
  // The scratch folder stays alive for the whole function, so the converted file exists while it
  // is drawn. This variant uses a white background and no size text.
  if (!platform::FileExists(name)) return;
  const platform::TScratchFolder scratch;
  const std::string vector = ConvertSor(name, scratch);
  if (vector.empty()) return;
  Framed(box, [&](const TPreviewBox& inner) { PreviewPathFile(vector, inner, kWhite, false); });
}

void PreviewSorFramed(const std::string& name, const TPreviewBox& box) {
  const platform::TScratchFolder scratch;
  const std::string vector = ConvertSor(name, scratch);
  if (!vector.empty()) PreviewPathFileFramed(vector, box);
}

// ---- Project notes --------------------------------------------------------------------

int SplitProjectNote(const uint8_t* note, int32_t length, std::string lines[4]) {
  int count = 0;
  for (int i = 0; i < 4; ++i) lines[i].clear();
  for (int32_t i = 0; i < length && count < 4; ++i) {
    const uint8_t c = note[i];
    if (c == 13) {
      ++count;
    } else if (c != 10 && lines[count].size() < 50) {
      lines[count] += char(c);
    }
  }
  return std::min(count + 1, 4);
}

// Reads up to 280 bytes. Only a first byte of 2 marks a note, and the note text starts at byte 80.
// No background is filled. Up to four lines are drawn 14 pixels apart, 4 pixels inside the box.
void PreviewProject(const std::string& name, const TPreviewBox& box) {
  platform::FileStream file;
  if (!platform::FileExists(name) || file.Open(name, platform::OpenMode::Read) != 0) return;
  const uint8_t contentKind = core::DisplayMode;
  core::DisplayMode = 0;
  uint8_t data[2 + 78 + 200];
  int err = 0;
  const size_t got = file.Read(data, sizeof data, err);
  if (got >= 2 && data[0] == 2) {
    const int32_t noteLength = int32_t(got > 80 ? got - 80 : 0);
    std::string lines[4];
    SplitProjectNote(data + 80, noteLength, lines);
    core::SetDrawColor(kBlack);
    core::SetCopyMode();
    const int32_t w = box.right - box.left;
    for (int i = 0; i < 4; ++i) {
      std::string& line = lines[i];
      // Lines are first cut to w / 6 - 1 characters, then trimmed one character at a time until
      // the font width fits within w - 8.
      line.resize(std::min<size_t>(line.size(), size_t(std::max(w / 6 - 1, 0))));
      while (!line.empty() && core::CurrentFontTextWidth(line) > w - 8) line.pop_back();
      if (!line.empty()) core::DrawTextXYRaw(int16_t(box.left + 4), int16_t(box.top + 4 + 14 * i), line);
    }
  }
  // DisplayMode was zeroed for the text drawing and is put back here.
  core::DisplayMode = contentKind;
}

// ---- The dialog's own ".lg1" preview ---------------------------------------------------

void DrawPreviewError() {
  // White copies one pixel up-left and one pixel down-right, with black on top, give the mark an
  // outline.
  core::SetDrawColor(kWhite);
  core::DrawTextXYRaw(19, 39 + 3, "ERROR !!!");
  core::DrawTextXYRaw(21, 41 + 3, "ERROR !!!");
  core::SetDrawColor(kBlack);
  core::DrawTextXYRaw(20, 40 + 3, "ERROR !!!");
}

namespace {

// Reads the whole file page by page; false on a short read (a size that is no
// whole number of records).
template <typename Visit>
bool ReadLg1Pages(platform::FileStream& file, int64_t size, Visit visit) {
  if (file.Seek(0) != 0 || size % 13 != 0) return false;
  std::vector<TPathRecord> page(5040);
  for (int64_t left = size / 13; left > 0;) {
    const size_t want = size_t(std::min<int64_t>(5040, left));
    int err = 0;
    if (file.Read(page.data(), want * 13, err) != want * 13) return false;
    for (size_t i = 0; i < want; ++i) visit(page[i]);
    left -= int64_t(want);
  }
  return true;
}

// The first pass takes the extents of kinds 10 to 14. A file with none of those keeps its ±1e20
// start values, and so fails the check below just as NaN values do.
bool DrawLg1(const std::string& name, int32_t w, int32_t h) {
  platform::FileStream file;
  if (file.Open(name, platform::OpenMode::Read) != 0) return false;
  int err = 0;
  const int64_t size = file.Size(err);
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  const bool read = ReadLg1Pages(file, size, [&](const TPathRecord& r) {
    if (r.kind < 10 || r.kind > 14) return;
    minX = std::min(minX, double(r.x)), maxX = std::max(maxX, double(r.x));
    minY = std::min(minY, double(r.y)), maxY = std::max(maxY, double(r.y));
  });
  const auto wild = [](double v) { return !(std::fabs(v) <= 1e9); };
  if (!read || wild(minX) || wild(minY) || wild(maxX) || wild(maxY)) return false;
  // A floor of 0.00001 on each span keeps a single point from dividing by zero.
  const double dx = std::max(maxX - minX, 0.00001), dy = std::max(maxY - minY, 0.00001);
  const double sx = dx / double(w - 4), sy = dy / double(h - 4);
  // s is world units per pixel, the larger of the two fits, with 4 pixels of slack. The limiting
  // direction gets a one-pixel margin, and the other is centred. Example: w = 104, h = 54, dx =
  // 100, dy = 20 give s = 1, ox = minX - 1 and oy = maxY + 17.
  const double s = std::max(sx, sy);
  double ox, oy;
  if (sx >= sy) {
    ox = minX - s, oy = maxY + (double(h) * s - dy) / 2;
  } else {
    ox = minX - (double(w) * s - dx) / 2, oy = maxY + s;
  }
  core::SetLineStyle(0, 0xFFFF, 1);
  core::SetPenRGB(0);
  int64_t colour = 0;
  const auto px = [&](float v) { return Clamp16(RoundPixel(float((double(v) - ox) / s))); };
  const auto py = [&](float v) { return Clamp16(RoundPixel(float((oy - double(v)) / s))); };
  return ReadLg1Pages(file, size, [&](const TPathRecord& r) {
    if (r.kind == 10 || r.kind == 12 || r.kind == 14) {
      core::ScreenLineTo(px(r.x), py(r.y));
    } else if (r.kind == 11 || r.kind == 13) {
      core::ScreenMoveTo(px(r.x), py(r.y));
    } else if (r.kind == 151) {
      const float z = r.z;  // a copy: the record is packed
      // Kind 151 carries a file colour in z. NaN gives 0; otherwise the value is clamped to ±2e9
      // and the low 24 bits are kept. The pen changes only when the colour differs from the last
      // one.
      const int64_t c = z == z ? int64_t(std::clamp(z, -2.0e9f, 2.0e9f)) & 0xFFFFFF : 0;
      if (c != colour) core::SetPenRGB(core::FileRgbToRgb(int32_t(c)));
      colour = c;
    }
  });
}

}  // namespace

void PreviewLg1File(platform::Canvas& dc, int32_t right, int32_t bottom, const std::string& name) {
  // DrawLg1 and the error mark draw through the global DrawDC, so the canvas is swapped in and the
  // previous one put back afterwards. right and bottom serve as the width and height.
  platform::Canvas* const kept = core::DrawDC;
  core::DrawDC = &dc;
  // A canvas fresh from its surface has no font yet for the error mark.
  if (!dc.CurrentFont()) core::InitDrawContext(dc);
  if (!DrawLg1(name, right, bottom)) DrawPreviewError();
  core::DrawDC = kept;
}


// ---- STL meshes ---------------------------------------------------------------------------

namespace {

using core::TStlTriangle;

// The box records are packed: their fields are read and written by value.
void Extend(core::TBox3D& b, const float* p) {
  const float x0 = b.min.x, y0 = b.min.y, z0 = b.min.z, x1 = b.max.x, y1 = b.max.y, z1 = b.max.z;
  b.min.x = std::min(x0, p[0]), b.min.y = std::min(y0, p[1]), b.min.z = std::min(z0, p[2]);
  b.max.x = std::max(x1, p[0]), b.max.y = std::max(y1, p[1]), b.max.z = std::max(z1, p[2]);
}

// Keeps the highest z of the triangle over each cell centre it covers, and
// over the cells of its corners, so thin walls do not vanish.
void RasteriseTriangle(const TStlTriangle& t, TStlGrid& g, double cell) {
  const double ox = g.extents.min.x, top = g.extents.max.y;
  double px[3], py[3];
  for (int i = 0; i < 3; ++i) px[i] = (t.corner[i][0] - ox) / cell, py[i] = (top - t.corner[i][1]) / cell;
  const auto put = [&](int32_t c, int32_t r, float z) {
    if (c < 0 || r < 0 || c >= g.columns || r >= g.rows) return;
    float& h = g.heights[size_t(r) * size_t(g.columns) + size_t(c)];
    h = std::max(h, z);
  };
  for (int i = 0; i < 3; ++i) put(int32_t(px[i]), int32_t(py[i]), t.corner[i][2]);
  // area is twice the signed area. Dividing by it makes the barycentric weights positive inside
  // for either winding.
  const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
  if (std::fabs(area) < 1e-12) return;
  const int32_t c0 = std::max(0, int32_t(std::floor(std::min({px[0], px[1], px[2]}))));
  const int32_t c1 = std::min(g.columns - 1, int32_t(std::floor(std::max({px[0], px[1], px[2]}))));
  const int32_t r0 = std::max(0, int32_t(std::floor(std::min({py[0], py[1], py[2]}))));
  const int32_t r1 = std::min(g.rows - 1, int32_t(std::floor(std::max({py[0], py[1], py[2]}))));
  for (int32_t r = r0; r <= r1; ++r) {
    const double y = r + 0.5;
    for (int32_t c = c0; c <= c1; ++c) {
      const double x = c + 0.5;
      const double l1 = ((px[1] - x) * (py[2] - y) - (px[2] - x) * (py[1] - y)) / area;
      const double l2 = ((px[2] - x) * (py[0] - y) - (px[0] - x) * (py[2] - y)) / area;
      const double l3 = 1.0 - l1 - l2;
      // A cell centre counts only when all three weights are non-negative. Its height is then
      // interpolated; for example, weights of 1/3 each with corner z 0, 3 and 6 give 3.
      if (l1 < 0 || l2 < 0 || l3 < 0) continue;
      put(c, r, float(l1 * t.corner[0][2] + l2 * t.corner[1][2] + l3 * t.corner[2][2]));
    }
  }
}

}  // namespace

bool RasteriseStlFile(const std::string& name, int32_t columns, int32_t rows, TStlGrid& grid) {
  // The grid limits are 1 to 4096 cells each way. An empty or too-large file fails before any
  // reading.
  if (columns < 1 || rows < 1 || columns > 4096 || rows > 4096) return false;
  const int64_t size = platform::FileSize(name);
  if (size <= 0 || size >= kStlTooBigBytes) return false;
  // A preview reports nothing: the reader's file state is put back.
  const int16_t keptState = core::FileErrorState;
  const bool ascii = core::IsAsciiStlFile(name);
  std::string description;
  // First pass: the extents of the finite triangles; the mesh is streamed
  // twice rather than held, so a big mesh never sits in memory.
  TStlGrid g;
  core::InitBoundingBox(g.extents);
  int64_t count = 0;
  core::ReadStlMesh(
      name, ascii,
      [&](const TStlTriangle* t, size_t n) {
        for (size_t i = 0; i < n; ++i)
          for (const auto& p : t[i].corner) Extend(g.extents, p);
        count += int64_t(n);
      },
      description);
  if (count > 0) {
    const double dx = double(g.extents.max.x) - g.extents.min.x;
    const double dy = double(g.extents.max.y) - g.extents.min.y;
    // One cell size for both directions, so the picture keeps its proportions.
    const double cell = std::max({dx / columns, dy / rows, 1e-9});
    g.columns = std::clamp(int32_t(std::ceil(dx / cell)), 1, columns);
    g.rows = std::clamp(int32_t(std::ceil(dy / cell)), 1, rows);
    // -FLT_MAX marks cells that no triangle covers.
    g.heights.assign(size_t(g.columns) * size_t(g.rows), -FLT_MAX);
    // Second pass: the heights.
    core::ReadStlMesh(
        name, ascii,
        [&](const TStlTriangle* t, size_t n) {
          for (size_t i = 0; i < n; ++i) RasteriseTriangle(t[i], g, cell);
        },
        description);
    // grid is replaced only when triangles were found; otherwise it stays as the caller passed it
    // and the result is false.
    grid = std::move(g);
  }
  core::FileErrorState = keptState;
  return count > 0;
}

namespace {

// Grey by height, highest white; a flat mesh is mid grey. Cells the mesh does
// not cover keep the background.
void DrawStlGrid(const TStlGrid& g, int32_t w, int32_t h) {
  // The grid sits centred in the box and is set pixel by pixel on DrawDC. Example: heights 0 to 10
  // and z = 5 give shade 127.5, so grey 127. A NaN shade becomes 128.
  if (!core::DrawDC) return;
  const float low = g.extents.min.z, high = g.extents.max.z;
  const float range = high - low;
  const int32_t left = (w - g.columns) / 2, top = (h - g.rows) / 2;
  for (int32_t r = 0; r < g.rows; ++r) {
    for (int32_t c = 0; c < g.columns; ++c) {
      const float z = g.heights[size_t(r) * size_t(g.columns) + size_t(c)];
      if (z == -FLT_MAX) continue;
      const float shade = range > 0 ? std::clamp((z - low) * 255.0f / range, 0.0f, 255.0f) : 128.0f;
      const int32_t grey = shade == shade ? int32_t(shade) : 128;
      // The grey byte is copied into all three colour bytes.
      core::DrawDC->SetPixel(left + c, top + r, uint32_t(grey) * 0x010101u);
    }
  }
}

}  // namespace

void PreviewStl(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText) {
  const int64_t size = platform::FileSize(name);
  // A missing file draws nothing. A file of kStlTooBigBytes or more shows only the background and
  // the "*too big*" mark.
  if (size < 0) return;
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (size >= kStlTooBigBytes) {
    FillBackground(w, h, background);
    core::SetDrawColor(kSizeTextColour);
    core::DrawTextXYRaw(8, 1, "*too big*");
    return;
  }
  TStlGrid grid;
  // The grid is 2 pixels smaller than the box. When rasterising fails, not even the background is
  // drawn.
  if (!RasteriseStlFile(name, std::clamp(w - 2, 1, 4096), std::clamp(h - 2, 1, 4096), grid)) return;
  FillBackground(w, h, background);
  DrawStlGrid(grid, w, h);
  if (sizeText) {
    const std::string text = FloatText(0, 3, grid.extents.max.x - grid.extents.min.x) + "mm x " +
                             FloatText(0, 3, grid.extents.max.y - grid.extents.min.y) + "mm";
    core::SetDrawColor(1);
    // The size text sits at the bottom left, unlike the top-right text of the path previews.
    core::DrawLabelTextSized(6, Clamp16(h - 12), text, 4, 12);
  }
}

void PreviewStlFramed(const std::string& name, const TPreviewBox& box) {
  Framed(box, [&](const TPreviewBox& inner) { PreviewStl(name, inner, kFramedBackground, true); });
}

// ---- Helpers --------------------------------------------------------------------------

void ShowPreviewInfo(std::string_view text) {
  // The info area is cleared first, so only this line shows.
  ClearInfoArea();
  WriteInfoLine(1, text, kWhite, 1);
}

// The comparison is case-sensitive and includes the dot, taken from the last dot in the name; for
// example, "a.b.LG1" gives ".LG1". A name without a dot matches only an empty argument.
bool ExtensionIsOneOf(const std::string& name, std::string_view e1, std::string_view e2, std::string_view e3) {
  const size_t dot = name.rfind('.');
  const std::string_view e = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
  return e == e1 || e == e2 || e == e3;
}

}  // namespace ui
