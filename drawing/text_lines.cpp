#include "drawing/text_lines.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/language_texts.hpp"
#include "core/path_files.hpp"
#include "core/program_folders.hpp"
#include "core/record_channels.hpp"
#include "core/work_area.hpp"
#include "drawing/layer_count.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/text_head_file.hpp"
#include "drawing/text_layout.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/vector_files.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

namespace {

constexpr int16_t kRopCopy = 13;
constexpr int16_t kFrameColour = 3;
constexpr float kSmallestDrawnPixels = 6.0f;  // glyphs smaller than this show as their frame only
constexpr size_t kEscCheckEvery = 7;

// The head and the whole lines its count names, as the file holds them.
struct TTextLinesFile {
  core::TTextLinesHead head{};
  std::vector<core::TTextLine> lines;
};

// Reads "VS01.TMP" without changing it: false when it is missing or holds
// no head. A count beyond the whole lines present (or above 4000) reads the
// lines present; a negative count none.
bool ReadTextLines(TTextLinesFile& file) {
  const std::string name = TextLinesFileName();
  const int64_t size = core::FileByteSize(name);
  if (size < core::kTextLinesHeadSize) return false;
  core::TFile f;
  core::FileAssign(f, name);
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessRead);
  if (core::IoErrorCode != 0) return false;  // already shown and journalled
  int32_t moved = 0;
  core::FileBlockReadLong(f, &file.head, core::kTextLinesHeadSize, moved);
  if (moved != core::kTextLinesHeadSize) {
    core::FileClose(f);
    return false;
  }
  const int64_t present = std::min<int64_t>((size - core::kTextLinesHeadSize) / core::kTextLineSize,
                                            core::kMaxTextLines);
  const int64_t count = std::clamp<int64_t>(file.head.lineCount, 0, present);
  file.lines.resize(size_t(count));
  moved = 0;
  if (count > 0) core::FileBlockReadLong(f, file.lines.data(), int32_t(count) * core::kTextLineSize, moved);
  core::FileClose(f);
  // Only lines read whole are lines.
  file.lines.resize(size_t(std::max(moved, 0)) / core::kTextLineSize);
  return true;
}

// A line no operation may lay out: values out of range (NaN included) or a
// layer the per-layer tables do not have.
bool BadLine(const core::TTextParams& p) {
  return TextParamsInvalid(p) || p.layer < 0 || p.layer > core::kMaxLayerNumber;
}

bool LayerMatches(const core::TTextParams& p, int16_t layer) { return layer < 0 || p.layer == layer; }

// The loops look for a confirmed Esc after every 7th line.
bool CancelledAfter(size_t k) { return (k + 1) % kEscCheckEvery == 0 && ui::CheckEscCancel(); }

// The glyph renderer collects its records in the shared page buffer. The
// caller's buffer is put aside for the run, so that its records are never
// overwritten; a buffer of our own takes its place when records are wanted
// (drawing alone needs none), and the caller's comes back at the end.
class TPageBufferAside {
 public:
  explicit TPageBufferAside(bool records) : saved_(core::PathPageBuffer) {
    if (records) own_.resize(core::kPageBufferRecords);
    core::PathPageBuffer = records ? own_.data() : nullptr;
  }
  TPageBufferAside(const TPageBufferAside&) = delete;
  TPageBufferAside& operator=(const TPageBufferAside&) = delete;
  ~TPageBufferAside() { core::PathPageBuffer = saved_; }

 private:
  core::TPathRecord* saved_;
  std::vector<core::TPathRecord> own_;
};

void LayOut(const core::TTextLinesHead& head, core::TTextLine& line) {
  ClearTextPlacement(line.placement);
  LayoutTextLine(head, line.params, line.placement, 0, 0, false);
}

// ---- Drawing ---------------------------------------------------------------------

void DrawLine(const core::TTextLinesHead& head, core::TTextLine& line) {
  ClearTextPlacement(line.placement);
  LayoutTextLine(head, line.params, line.placement, kRopCopy, kFrameColour, true);
  const bool tooSmall = !(line.params.height * ui::ViewScaleX >= kSmallestDrawnPixels);
  // The frame test takes its corners by reference: it gets a copy whose
  // floats lie on their natural alignment, which a line inside the file's
  // 219-byte records does not give.
  alignas(4) const core::TTextPlacement frame = line.placement;
  if (ShowTextFrames && (tooSmall || TextFrameOutsideView(frame))) return;
  core::SetDrawMode(kRopCopy, ui::LayerColor(line.params.layer));
  RenderTextLine(head, line.params, line.placement, 0);
}

// ---- Into the layers --------------------------------------------------------------

// Appends the line's records to the file of its layer; false when the file
// could not be opened or written (reported by the channel operations).
bool LineIntoLayer(const core::TTextLinesHead& head, core::TTextLine& line) {
  const int16_t layer = line.params.layer;
  // A text on a layer the drawing does not have yet brings that layer in,
  // rather than landing in another layer's file.
  if (layer > LayerCount) RaiseLayerCount(int16_t(layer + 1));
  const std::string name = LayerFileName(layer);
  const bool exists = core::FileNameExists(name);
  TChannel out;
  core::IoErrorCode = 0;
  if (!out.Open(name, exists ? core::kChannelPath : core::kChannelPathNew, core::kAccessReadWrite)) return false;
  if (exists) core::SeekChannelEnd(out.id());
  LayOut(head, line);
  core::SetDrawMode(kRopCopy, ui::LayerColor(layer));
  RenderTextLine(head, line.params, line.placement, uint16_t(out.id()));
  LayerRecordCounts[size_t(layer)] = out.RecordCount();
  out.Close();
  return core::IoErrorCode == 0;
}

// After a clear the list holds only the lines that did not go into the
// drawing, as they were.
void KeepLines(const std::vector<core::TTextLine>& kept) {
  if (kept.empty()) return;
  core::TextLinesHead.lineCount = int16_t(kept.size());
  std::string bytes(reinterpret_cast<const char*>(&core::TextLinesHead), core::kTextLinesHeadSize);
  bytes.append(reinterpret_cast<const char*>(kept.data()), kept.size() * sizeof(core::TTextLine));
  core::WriteWholeFile(TextLinesFileName(), bytes);
}

void WarnBadLinesKept(size_t bad) {
  if (bad == 0) return;
  core::ShowWarning(core::LanguageText(kBadTextLinesKeptMessage, -39) + " " + std::to_string(bad));
}

// ---- Extents ---------------------------------------------------------------------

void AddCorners(const core::TTextPlacement& pl, core::TBox2D& box) {
  float corners[4][2];  // a copy: the packed corners may sit at any address
  std::memcpy(corners, pl.corners, sizeof corners);
  for (const auto& c : corners) {
    box.min.x = std::min(+box.min.x, c[0]), box.max.x = std::max(+box.max.x, c[0]);
    box.min.y = std::min(+box.min.y, c[1]), box.max.y = std::max(+box.max.y, c[1]);
  }
}

// ---- Moving and scaling -----------------------------------------------------------

void Transform(core::TTextParams& p, const core::TPathRecord2D& ref, const core::TPathRecord2D& f, uint8_t kind) {
  if (kind == kTextMove) {
    p.x += f.x;
    p.y += f.y;
  } else if (kind == kTextScale) {
    p.x = ref.x + f.x * (p.x - ref.x);
    p.y = ref.y + f.y * (p.y - ref.y);
    p.height *= f.x;
  }
}

// The first n lines written back over their place in the file.
void WriteLinesBack(const std::vector<core::TTextLine>& lines, size_t n) {
  if (n == 0) return;
  core::TFile f;
  core::FileAssign(f, TextLinesFileName());
  core::IoErrorCode = 0;
  core::FileReset(f, 1, core::kAccessReadWrite);
  if (core::IoErrorCode != 0) return;  // already shown and journalled
  int32_t written = 0;
  core::FileSeek(f, core::kTextLinesHeadSize);
  core::FileBlockWriteLong(f, lines.data(), int32_t(n) * core::kTextLineSize, written);
  core::FileClose(f);
}

}  // namespace

void CountTextPerLayer(TLayerTextCounts& counts) {
  counts.fill(TLayerTextCount{0, 0});
  TTextLinesFile file;
  if (!ReadTextLines(file)) return;
  core::TextLinesHead = file.head;
  for (core::TTextLine& line : file.lines) {
    core::TTextParams& p = line.params;
    if (p.layer < 0 || p.layer > core::kMaxLayerNumber || !ClampTextLength(p.text)) continue;
    TLayerTextCount& c = counts[size_t(p.layer)];
    c.lines = uint16_t(c.lines + 1);
    for (uint8_t i = 0; i < p.text.length; ++i) c.characters += uint8_t(p.text.text[i]) > 32 ? 1 : 0;
  }
}

void DrawTextLines() {
  TTextLinesFile file;
  if (!ReadTextLines(file) || file.lines.empty()) return;
  const TPageBufferAside aside(false);
  for (size_t k = 0; k < file.lines.size(); ++k) {
    core::TTextLine& line = file.lines[k];
    if (!BadLine(line.params) && LayerVisible[size_t(line.params.layer)] != 0) DrawLine(file.head, line);
    if (CancelledAfter(k)) break;
  }
}

void TextLinesToLayers(bool clear) {
  TTextLinesFile file;
  const bool present = ReadTextLines(file);
  std::vector<core::TTextLine> kept;
  size_t bad = 0;
  if (present && !file.lines.empty()) {
    const TPageBufferAside aside(true);
    size_t k = 0;
    while (k < file.lines.size()) {
      core::TTextLine line = file.lines[k];  // the file's bytes stay for keeping
      if (BadLine(line.params)) {
        kept.push_back(file.lines[k]);
        ++bad;
      } else if (!LineIntoLayer(file.head, line)) {
        break;
      }
      if (CancelledAfter(k++)) break;
    }
    // Lines a cancel or a file error left out are still text lines.
    kept.insert(kept.end(), file.lines.begin() + std::ptrdiff_t(k), file.lines.end());
  }
  if (!clear) return;
  ClearTextLines();
  KeepLines(kept);
  WarnBadLinesKept(bad);
}

bool AskTextToDrawing() {
  const auto text = [](int16_t n) { return core::LanguageText(n, -39); };
  int16_t choice = 0;
  ui::ShowButtonMessageBox(text(2885), text(512) + "\r\n(" + text(348) + ")?", text(1493), "TextInGrafik",
                           text(609), "OK", text(2035), "Abbruch", 0, 0, choice);
  if (choice == 1) TextLinesToLayers(true);
  return choice == 1 || choice == 2;
}

void TextLinesToVectors(int16_t layer, core::TBox2D& box) {
  core::InitBoundingBox2D(box);
  TTextLinesFile file;
  if (!ReadTextLines(file) || file.lines.empty()) return;
  core::TBox2D frames = box;
  bool anyFrame = false;
  const std::string scratchName = WorkFilePath(kTextExtentsScratchName);
  {
    const TPageBufferAside aside(true);
    TChannel scratch;
    scratch.Open(scratchName, core::kChannelPathNew, core::kAccessReadWrite);
    for (size_t k = 0; k < file.lines.size(); ++k) {
      core::TTextLine& line = file.lines[k];
      if (!BadLine(line.params) && line.params.text.length > 0 && LayerMatches(line.params, layer)) {
        LayOut(file.head, line);
        if (line.placement.arcFlag == 0) {
          AddCorners(line.placement, frames);
          anyFrame = anyFrame || line.placement.corners[0][0] != line.placement.corners[1][0] ||
                     line.placement.corners[0][1] != line.placement.corners[1][1];
        } else if (scratch.IsOpen()) {
          core::SetDrawMode(kRopCopy, ui::LayerColor(line.params.layer));
          RenderTextLine(file.head, line.params, line.placement, uint16_t(scratch.id()));
        }
      }
      if (CancelledAfter(k)) break;
    }
  }
  if (PathFileRecords(scratchName) > 0) {
    core::TBox2D strokes;
    VectorFileBox2D(scratchName, false, strokes);
    if (strokes.min.kind != 0) box = strokes;
  }
  if (anyFrame) MergeBoxes2D(box, frames, box);
}

void TransformTextLines(int16_t layer, const core::TPathRecord2D& reference, const core::TPathRecord2D& factors,
                        uint8_t kind) {
  TTextLinesFile file;
  if (!ReadTextLines(file) || file.lines.empty()) return;
  size_t done = 0;
  for (core::TTextLine& line : file.lines) {
    core::TTextParams& p = line.params;
    if (p.text.length > 0 && LayerMatches(p, layer) && (kind == kTextMove || kind == kTextScale)) {
      Transform(p, reference, factors, kind);
      if (!BadLine(p)) LayOut(file.head, line);
    }
    if (CancelledAfter(done++)) break;
  }
  WriteLinesBack(file.lines, done);
}

bool TextLinesExtents(core::TBox2D& box) {
  TextLinesToVectors(-1, box);
  return box.min.x <= box.max.x && box.min.y <= box.max.y;
}

void RenderDocumentTextLine(const uint8_t* head, const uint8_t* record) {
  core::TTextLinesHead h;
  core::TTextLine line{};
  std::memcpy(&h, head, sizeof h);
  std::memcpy(&line.params, record, sizeof line.params);
  if (BadLine(line.params)) return;
  // A preview draws only: the page buffer of whatever runs beneath it stays untouched.
  const TPageBufferAside aside(false);
  LayOut(h, line);
  RenderTextLine(h, line.params, line.placement, 0);
}

}  // namespace drawing
