#pragma once
// Small pictures of drawings and documents in a box: path files (13-byte
// ".LG1" and 9-byte ".V2R"/".PLI"), ".SLD" documents, SOR programs, STL
// meshes and the note of ".PRO" projects. The file dialog draws the plain
// variants into its preview canvas (made DrawDC for the time), the thumbnail
// browser the framed variants into its cells on the screen.
//
// A preview only reads the file it shows. Conversions (SOR programs, STL
// meshes) go to a private scratch folder that is removed afterwards, so a
// preview never opens, renames or writes a work file; records are read
// through buffers of the preview's own, never the shared page buffers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/path_records.hpp"
#include "ui/buttons.hpp"

namespace platform {
class Canvas;
}

namespace ui {

// Preview box: corners in pixels (the button record's layout; its flag is not
// read). A plain preview draws the w = x2 - x1 by h = y2 - y1 picture from
// pixel (0, 0) of DrawDC.
using TPreviewBox = TButtonRect;

// ---- Services that live above ui/ --------------------------------------------
// Filled at start-up (exchange::InstallPreviewHooks, and the text renderer of
// the documents once it exists). An empty slot draws nothing of its kind.
struct DrawingPreviewHooks {
  // Converts a SOR program into a 13-byte path file (created or emptied).
  void (*ImportSorProgram)(const std::string& sorName, const std::string& vectorName, std::string& info,
                           int16_t& errorCode) = nullptr;
  // Draws one 160-byte text-line record of a document in the current view
  // (head = the document's 379-byte head); colour 274 on the screen channel.
  void (*RenderDocumentTextLine)(const uint8_t* head, const uint8_t* record) = nullptr;
};
extern DrawingPreviewHooks PreviewHooks;

// ---- Previews --------------------------------------------------------------------
// 13-byte (".LG1", ".TMP") or 9-byte (".V2R", ".PLI") path files. Nothing at all
// (not even the background) for a missing file or flat extents.
void PreviewPathFile(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText);
void PreviewPathFileFramed(const std::string& name, const TPreviewBox& box);
// ".SLD" documents; every view variable is as before afterwards.
void PreviewDocument(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText);
void PreviewDocumentFramed(const std::string& name, const TPreviewBox& box);
// SOR programs, converted into a scratch path file and drawn as one.
void PreviewSor(const std::string& name, const TPreviewBox& box);
void PreviewSorFramed(const std::string& name, const TPreviewBox& box);
// STL meshes (binary or ASCII) as a height grid in grey shades, highest z per
// pixel; files of kStlTooBigBytes or more show "*too big*".
inline constexpr int64_t kStlTooBigBytes = 50000000;
void PreviewStl(const std::string& name, const TPreviewBox& box, int16_t background, bool sizeText);
void PreviewStlFramed(const std::string& name, const TPreviewBox& box);
// The note lines of a ".PRO" project.
void PreviewProject(const std::string& name, const TPreviewBox& box);

// The file dialog's own preview of ".lg1" path files into a canvas: the client
// rectangle is (0, 0)-(right, bottom); "ERROR !!!" for a file that cannot be
// read or holds no drawing records.
void PreviewLg1File(platform::Canvas& dc, int32_t right, int32_t bottom, const std::string& name);
// The "ERROR !!!" mark of the dialog's previews, drawn on DrawDC.
void DrawPreviewError();

// ---- Helpers ----------------------------------------------------------------------
// The view fit of PreviewDocument: the fit of FitViewToRect without clearing
// the view or rebuilding the crosshair circle.
void FitPreviewView(const core::TBox2D& box);
void ShowPreviewInfo(std::string_view text);
// The extension from the last dot of the name (empty without a dot) equals one
// of the three exactly.
bool ExtensionIsOneOf(const std::string& name, std::string_view e1, std::string_view e2, std::string_view e3);

// ---- Steps, open for tests and fuzzing ------------------------------------------
// The four note lines of a ".PRO" file's 200 note bytes (CR ends a line, LF is
// skipped, at most four lines of 50 characters).
int SplitProjectNote(const uint8_t* note, int32_t length, std::string lines[4]);
// The highest z of the triangles over a grid of columns x rows cells covering
// the extents; cells no triangle covers stay at -infinity. False for a file
// that is not a readable STL mesh.
struct TStlGrid {
  int32_t columns = 0, rows = 0;
  core::TBox3D extents{};
  std::vector<float> heights;  // rows x columns, row 0 at the top (largest y)
};
bool RasteriseStlFile(const std::string& name, int32_t columns, int32_t rows, TStlGrid& grid);

}  // namespace ui
