#pragma once
// The text lines of "VS01.TMP" as part of the drawing: drawn from their
// parameters at every redraw, counted per layer, taken into the drawing's
// extents, moved and scaled with the work area, and turned into path
// records of their layers when the user engraves them.
//
// A line that fails the range check (or names a layer outside 0..50) is a
// bad line: it is skipped by every operation here and stays in the file as
// it is, so that a repair can still bring it back.
#include <array>
#include <cstdint>

#include "core/path_records.hpp"
#include "core/text_lines_head.hpp"
#include "core/tool_record.hpp"
#include "core/work_file_names.hpp"
#include "drawing/layers.hpp"

namespace drawing {

#pragma pack(push, 1)
struct TLayerTextCount {
  int32_t characters;  // characters above code 32
  uint16_t lines;      // lines with a text
};
#pragma pack(pop)
static_assert(sizeof(TLayerTextCount) == 6);
using TLayerTextCounts = std::array<TLayerTextCount, kLayerSlots>;

// "VekAR2.TMP": the rendered arc text whose box the extents take.
inline constexpr const char* kTextExtentsScratchName = core::kPathWorkFile2;
// Warning of TextLinesToLayers(true) when bad lines stayed in the list.
inline constexpr int16_t kBadTextLinesKeptMessage = 4950;

// The table zeroed, then per layer the lines with a text and their
// characters above code 32; the head goes into TextLinesHead.
void CountTextPerLayer(TLayerTextCounts& counts);
// Every line of a visible layer in the view: its frame, and its glyphs
// unless they would be smaller than 6 pixels or lie outside the view (the
// glyphs always when frames are not shown). Esc may stop it.
void DrawTextLines();
// Every line rendered into the file of its layer (appended; a layer above
// LayerCount is added to the drawing first). With clear set, the text lines
// are cleared afterwards; bad lines stay in the list and a warning counts
// them. Esc may stop it before clearing anything.
void TextLinesToLayers(bool clear);
// Asks whether the text lines go into the drawing: "into the drawing"
// converts them and clears the list, "back" keeps them; true for both.
bool AskTextToDrawing();
// The box of the text lines of a layer (all for layer < 0): the frames of
// straight lines, the rendered strokes of arc lines (through "VekAR2.TMP").
// Without lines the box is the empty box of InitBoundingBox2D.
void TextLinesToVectors(int16_t layer, core::TBox2D& box);
// Transform kinds of TransformTextLines.
enum : uint8_t { kTextMove = 1, kTextScale = 4 };
// Moves (kind 1: by factors) or scales (kind 4: about reference, the
// height by factors.x) the lines of a layer (all for layer < 0) and lays
// each out again. The file is rewritten whole; other kinds change nothing.
void TransformTextLines(int16_t layer, const core::TPathRecord2D& reference, const core::TPathRecord2D& factors,
                        uint8_t kind);

// The view's slots: the extents of all text lines (false when there are
// none), and one 160-byte line of a document drawn in a preview.
bool TextLinesExtents(core::TBox2D& box);
void RenderDocumentTextLine(const uint8_t* head, const uint8_t* record);

}  // namespace drawing
