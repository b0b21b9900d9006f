#include "drawing/work_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "core/work_file_names.hpp"
#include "drawing/aux_lines.hpp"
#include "drawing/layers.hpp"
#include "drawing/record_pages.hpp"
#include "drawing/selection.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/view_background.hpp"
#include "ui/view_transform.hpp"

namespace drawing {

uint8_t SelectionHandlesPending = 0;

namespace {

constexpr int16_t kRopCopy = 13;
constexpr uint8_t kNoWorkArea = 0x80;
constexpr uint8_t kKeepInfoArea = 0x80;
constexpr uint8_t kNoPenRecords = 64;
constexpr uint8_t kToolPathOptions = 72;  // pens and colour records of the file ignored
constexpr int16_t kMarkColor = 13;
constexpr uint8_t kStartPointMode = 0x20;
constexpr uint8_t kReliefShown = 0x02, kScanShown = 0x04, kBackgroundShown = 0x08;
constexpr int64_t kHeaderBytes = 128;
constexpr uint16_t kPictureCursorMode = 132;
constexpr int kBlock0Size = 152, kBlock0Options = 99;
constexpr int kReliefDisplayBlock = 58, kReliefStyleByte = 6;
constexpr uint8_t kShadedRelief = 3;
constexpr int kMarkedPointsBlock = 37, kMarkedPoints = 500;
constexpr float kTitleVersion = 7036.0f;

enum class WorkAreaDraw : uint8_t { None, Full, Filled };

WorkAreaDraw WorkAreaOfMode(uint8_t mode) {
  switch (mode) {
    case 7: case 18: case 23: case 25: return WorkAreaDraw::None;
    case 3: case 4: case 8: case 10: case 11: case 15: case 16: return WorkAreaDraw::Filled;
    default: return WorkAreaDraw::Full;
  }
}

void DrawWorkAreaFor(uint8_t mode) {
  switch (WorkAreaOfMode(mode)) {
    case WorkAreaDraw::Full: ui::DrawWorkArea(true); break;
    case WorkAreaDraw::Filled:
      ui::FillWorkArea();
      ui::DrawWorkArea(false);
      break;
    case WorkAreaDraw::None: break;
  }
}

uint8_t BlockZeroOptions() {
  uint8_t block[kBlock0Size] = {};
  core::ReadParamBlock(0, block, kBlock0Size);
  return block[kBlock0Options];
}

bool PathFileHasRecords(const std::string& name) { return !name.empty() && PathFileRecords(name) > 0; }

// A path file of the mode in a colour; pen records ignored unless asked for.
void DrawFileIn(const std::string& fileName, int16_t colour, uint8_t options) {
  const std::string name = fileName.empty() ? std::string() : WorkFilePath(fileName);
  if (!PathFileHasRecords(name)) return;
  ui::DrawVectorFile(name, kRopCopy, colour, options);
}

bool ReliefPart(uint8_t mode) {
  return ui::DisplayModeHooks.DrawReliefMode == nullptr || ui::DisplayModeHooks.DrawReliefMode(mode);
}

void FillActiveLayer() { core::CallHook(ui::DisplayModeHooks.FillActiveLayerContours); }

// The tool-path layers drawn as the tracks of their tools; false when cancelled.
bool DrawToolPathTracks() {
  core::TCorrectionParams c{};
  core::ReadParamBlock(7, &c, int(sizeof c));
  core::IoErrorCode = 0;
  for (int i = 0; i <= kHighestToolPathLayer; ++i) {
    const int16_t n = int16_t(c.LayersTopDown != 0 ? kHighestToolPathLayer - i : i);
    if (c.LayerShown[n] == 0) continue;
    const std::string name = ToolPathLayerFileName(n);
    if (!core::FileNameExists(name)) continue;
    // Without a drawer of the tool's track the path itself is drawn: a view
    // of the tool paths is never left empty.
    if (ui::DisplayModeHooks.DrawVectorFileWithTool == nullptr)
      ui::DrawVectorFile(name, kRopCopy, ui::LayerColor(n), 0);
    else if (!ui::DisplayModeHooks.DrawVectorFileWithTool(name, c.PathDrawMode, ui::LayerColor(n)))
      return false;
    if (core::IoErrorCode >= 1) return false;
  }
  return true;
}

// Modes 13 and 22: the file as the track of its tool, then the file itself.
void DrawFileWithTool(const std::string& fileName, uint8_t options) {
  const std::string name = fileName.empty() ? std::string() : WorkFilePath(fileName);
  if (!PathFileHasRecords(name)) return;
  bool done = true;
  if (ui::DisplayModeHooks.DrawVectorFileWithTool != nullptr)
    done = ui::DisplayModeHooks.DrawVectorFileWithTool(name, 0, core::SecondaryDrawingColor());
  if (done) DrawFileIn(fileName, CurrentLayerColor(), uint8_t(options | kNoPenRecords));
}

void DrawAuxLinesAndGrid() {
  DrawAuxLines();
  ui::DrawSnapGrid();
}

// Mode 7's part after the relief: the lines and, unless bit 7 of the mode,
// the work-area outline.
void AfterRelief(uint8_t fullMode) {
  DrawAuxLines();
  if ((fullMode & kNoWorkArea) == 0) ui::DrawWorkArea(false);
}

void DrawModeContent(const std::string& file, uint8_t fullMode, uint8_t options) {
  const uint8_t mode = fullMode & 0x7F;
  const uint8_t fileOptions = uint8_t(options | kNoPenRecords);
  const int16_t layerColour = CurrentLayerColor();
  switch (mode) {
    case 0: DrawLayers(options); break;
    case 1: case 11: case 20: DrawFileIn(file, layerColour, fileOptions); break;
    case 2:
      DrawDrawingParts(options);
      FillActiveLayer();
      break;
    case 3:
      DrawToolPathLayers();
      DrawFileIn(file, core::SecondaryDrawingColor(), kToolPathOptions);
      DrawMarkedPoints();
      break;
    case 4:
      if (DrawToolPathTracks()) DrawFileIn(file, core::SecondaryDrawingColor(), kToolPathOptions);
      break;
    case 5: case 14:
      if (!ReliefPart(mode)) break;
      DrawDrawingParts(options);
      FillActiveLayer();
      break;
    case 7: case 15: case 16:
      if (!ReliefPart(mode)) break;
      AfterRelief(fullMode);
      if (mode == 15) {
        DrawToolPathLayers();
        DrawFileIn(file, core::SecondaryDrawingColor(), kToolPathOptions);
      } else if (mode == 16) {
        DrawFileIn(file, layerColour, fileOptions);
      }
      break;
    case 8: case 18: ReliefPart(mode); break;
    case 9:
      if (ReliefPart(mode)) DrawFileIn(file, layerColour, fileOptions);
      break;
    case 10:
      DrawToolPathLayers();
      DrawFileIn(file, core::SecondaryDrawingColor(), kToolPathOptions);
      break;
    case 12:
      core::CallHook(ui::DisplayModeHooks.DrawScanBitmap);
      DrawDrawingParts(options);
      FillActiveLayer();
      break;
    case 13: DrawFileWithTool(file, options); break;
    case 17:
      if (ReliefPart(mode) && (fullMode & kNoWorkArea) == 0) ui::DrawWorkArea(false);
      break;
    case 21: case 23:
      DrawAuxLinesAndGrid();
      DrawFileIn(file, layerColour, fileOptions);
      break;
    case 22:
      DrawAuxLinesAndGrid();
      DrawFileWithTool(file, options);
      break;
    case 24: DrawFileIn(file, layerColour, options); break;
    case 25:
      if (!ReliefPart(mode)) break;
      DrawAuxLines();
      DrawMarkedPoints();
      DrawLayers(options);
      break;
    default: break;  // 6, 19 and the modes without content show the work area alone
  }
}

bool ShowsDirectionMarks(uint8_t mode) {
  if (mode != 2 && mode != 5 && mode != 12 && mode != 14 && mode != 25) return false;
  return (core::DisplayModeFlags & kStartPointMode) != 0 && LayerVisible[ActiveLayer] != 0;
}

std::string ReliefWorkFile() {
  return WorkFilePath(core::UndoHooks.ReliefWorkName != nullptr ? core::UndoHooks.ReliefWorkName() : "RELAR0.TMR");
}

int64_t WorkFileBytes(const std::string& name) {
  return platform::FileSize(platform::ResolveExistingPath(WorkFilePath(name)));
}

uint8_t ReliefDisplayStyle() {
  uint8_t block[kReliefStyleByte + 1] = {};
  core::ReadParamBlock(kReliefDisplayBlock, block, int(sizeof block));
  return block[kReliefStyleByte];
}

// Arrowhead at the end of the segment a -> b, when it is longer than 5 pixels.
void DrawArrowhead(float ax, float ay, float bx, float by, float s) {
  const float dx = bx - ax, dy = by - ay;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len * ui::ViewScaleX > 5.0f)) return;
  const float ux = dx / len, uy = dy / len;
  const float backX = bx - 2.0f * s * ux, backY = by - 2.0f * s * uy;
  ui::WorldMoveTo(bx, by);
  ui::WorldLineTo(backX - s * uy, backY + s * ux);
  ui::WorldMoveTo(bx, by);
  ui::WorldLineTo(backX + s * uy, backY - s * ux);
}

bool StrictlyInView(float x, float y) {
  return x > ui::ViewOriginX && x < ui::ViewEndX && y > ui::ViewOriginY && y < ui::ViewEndY;
}

}  // namespace

// ---- Redraw -------------------------------------------------------------------------

void RedrawByMode(const std::string& fileName, uint8_t mode, uint8_t options) {
  const bool keepInfo = (options & kKeepInfoArea) != 0;
  options = uint8_t(options & ~kKeepInfoArea);
  const uint8_t m = mode & 0x7F;
  core::HideCrosshair();
  if ((mode & kNoWorkArea) == 0) DrawWorkAreaFor(m);
  core::DisplayMode = m;
  DrawModeContent(fileName, mode, options);
  if (HasSelection != 0) {
    DrawFileIn(kSelectionFileName, kSelectionColor, uint8_t(options | kNoPenRecords));
    SelectionHandlesPending = 1;
  }
  if (ShowsDirectionMarks(m)) {
    DrawDirectionMarks(CurrentLayerFileName(), false);
    if (HasSelection != 0) DrawDirectionMarks(WorkFilePath(kSelectionFileName), false);
  }
  core::SetCopyMode();
  if (!keepInfo) ui::ResetInfoArea();
}

void RedrawView(const std::string& fileName, const core::TBox2D& box, uint8_t mode) {
  ui::FitViewToRect(box);
  RedrawByMode(fileName, mode, BlockZeroOptions());
  ui::ViewIsSet = 1;
}

void RedrawCurrentView(const std::string& fileName, uint8_t mode) {
  if (ui::ViewIsSet != 1) {
    RedrawView(fileName, core::WorkAreaBox, mode);
    return;
  }
  const core::TBox2D box = ui::CurrentViewBox;
  ui::FitViewToRect(box);
  RedrawByMode(fileName, mode, BlockZeroOptions());
}

void RedrawDrawing(uint8_t mode) {
  AdjustModeForBackground(mode);
  if (ui::ViewIsSet != 0) {
    RedrawCurrentView(std::string(), mode);
  } else {
    RedrawDrawingOnBox(core::WorkAreaBox, mode);
  }
}

void RedrawDrawingOnBox(const core::TBox2D& box, uint8_t mode) {
  AdjustModeForBackground(mode);
  RedrawView(std::string(), box, mode);
}

void RepaintWorkView() {
  uint8_t mode = core::DisplayMode;
  if (mode == 6 || core::DisplayModeShowsNothing(mode)) return;
  if (mode == 23) mode = 2;
  RedrawByMode(core::DisplayModeFileName(mode), mode, uint8_t(BlockZeroOptions() | kKeepInfoArea));
}

void AdjustModeForBackground(uint8_t& mode) {
  const ui::TDisplayModeHooks& h = ui::DisplayModeHooks;
  const uint8_t flags = core::DisplayModeFlags;
  const bool colours = core::PaletteColorCount > 30;
  if ((flags & kReliefShown) != 0 && WorkFileBytes(ReliefWorkFile()) > kHeaderBytes && colours) {
    if (ReliefDisplayStyle() == kShadedRelief) {
      core::CallHook(h.SetGreyRampPalette, int16_t(1));
    } else {
      core::CallHook(h.SetContrastGreyRamp);
    }
    mode = 5;
  } else if ((flags & kScanShown) != 0 && WorkFileBytes(core::kScanBitmapWorkFile) > 4) {
    mode = 12;
  } else if ((flags & kBackgroundShown) != 0 && WorkFileBytes("Hintergr.TMH") > kHeaderBytes && colours) {
    core::CallHook(h.SetContrastGreyRamp);
    mode = 14;
  } else {
    mode &= 0x1F;
    core::LastCursorMode = 0;
    core::CallHook(h.ApplyScreenColorScheme);
    return;
  }
  core::LastCursorMode = uint8_t(kPictureCursorMode);
}

// ---- The pieces ------------------------------------------------------------------------

void DrawLayers(uint8_t options) {
  core::HideCrosshair();
  ui::DrawSnapGrid();
  core::IoErrorCode = 0;
  if ((options & 1) != 0) {
    DrawToolPathLayers();
    return;
  }
  auto draw = [&](int16_t n) {
    if (LayerRecordCounts[size_t(n)] <= 0 || LayerVisible[size_t(n)] == 0) return;
    ui::DrawVectorFile(LayerFileName(n), kRopCopy, ui::LayerColor(n), options);
  };
  for (int16_t n = 0; n <= LayerCount && core::IoErrorCode < 1; ++n)
    if (n != ActiveLayer) draw(n);
  // The active layer comes last so that no other layer hides it.
  if (core::IoErrorCode < 1) draw(ActiveLayer);
}

void DrawToolPathLayers() {
  core::TCorrectionParams c{};
  core::ReadParamBlock(7, &c, int(sizeof c));
  for (int i = 0; i <= kHighestToolPathLayer; ++i) {
    const int16_t n = int16_t(c.LayersTopDown != 0 ? kHighestToolPathLayer - i : i);
    if (c.LayerShown[n] == 0) continue;
    const std::string name = ToolPathLayerFileName(n);
    if (core::FileNameExists(name)) ui::DrawVectorFile(name, kRopCopy, ui::LayerColor(n), 0);
  }
}

void DrawDrawingParts(uint8_t options) {
  DrawAuxLines();
  DrawMarkedPoints();
  core::CallHook(ui::DisplayModeHooks.DrawTextLines);
  DrawLayers(options);
}

void DrawMarkedPoints() {
  uint8_t raw[2 + 8 * kMarkedPoints] = {};
  core::ReadParamBlock(kMarkedPointsBlock, raw, int(sizeof raw));
  int16_t count = 0;
  std::memcpy(&count, raw, sizeof count);
  count = std::clamp<int16_t>(count, 0, kMarkedPoints);
  core::SetDrawMode(kRopCopy, kMarkColor);
  for (int16_t i = 0; i < count; ++i) {
    float x = 0.0f, y = 0.0f;
    std::memcpy(&x, raw + 2 + 4 * i, sizeof x);
    std::memcpy(&y, raw + 2 + 4 * (kMarkedPoints + i), sizeof y);
    ui::DrawWorldMarker(6, x, y);
  }
}

void DrawDirectionMarks(const std::string& fileName, bool squares) {
  if (!core::FileNameExists(fileName)) return;
  const float s = (ui::ViewEndY - ui::ViewOriginY) / 160.0f;
  core::SetDrawMode(kRopCopy, kMarkColor);
  std::vector<core::TPathRecord> page(core::kPageBufferRecords);
  TChannel in;
  if (!in.Open(fileName, core::kChannelPath)) return;
  core::TPathRecord prev{}, last{};
  bool havePrev = false, inContour = false;
  uint16_t n = 0;
  do {
    if (!in.Read(page.data(), core::kPageRecords, n)) break;
    for (uint16_t i = 0; i < n; ++i) {
      const core::TPathRecord r = page[i];
      if (r.kind == 11) {
        if (inContour) ui::DrawRecordMarker(last);  // the end of the contour before
        ui::DrawRecordMarker(r);
        core::SetDrawMode(kRopCopy, kMarkColor);
        inContour = true;
      } else if ((r.kind == 10 || r.kind == 12) && StrictlyInView(r.x, r.y)) {
        if (squares) {
          ui::DrawWorldSquare(1, r.x, r.y);
        } else if (havePrev) {
          DrawArrowhead(prev.x, prev.y, r.x, r.y, s);
        }
      }
      if (r.kind == 10 || r.kind == 11 || r.kind == 12) prev = last = r, havePrev = true;
    }
  } while (n == core::kPageRecords);
  if (inContour) ui::DrawRecordMarker(last);
  core::SetCopyMode();
}

// ---- Layers ---------------------------------------------------------------------------

void SwitchLayer(bool panelMode) {
  const uint8_t before = ActiveLayer;
  ui::DrawLayerButton(before, true);
  bool redraw = false;
  if (ui::DisplayModeHooks.RunLayerPanel != nullptr) ui::DisplayModeHooks.RunLayerPanel(panelMode ? 1 : 0, redraw);
  if (ActiveLayer > LayerCount) ActiveLayer = 0;
  if (ActiveLayer != before) {
    MergeSelection(LayerFileName(before));
    LayerRecordCounts[before] = PathFileRecords(LayerFileName(before));
  }
  ui::DrawLayerButton(ActiveLayer, false);
  core::UpdateMainWindowTitle(kTitleVersion);
  core::LogFileError(core::CommandCode, "AktLayer# " + std::to_string(ActiveLayer));
  if (panelMode && redraw) RedrawDrawing(2);
}

void SaveWorkAreaSettings() {
  core::TWorkAreaParams w{};
  core::ReadParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  w.WorkAreaBox = core::WorkAreaBox;
  w.LayoutMargins = core::LayoutMargins;
  core::WriteParamBlock(core::kWorkAreaBlock, &w, int(sizeof w));
  core::UpdateMainWindowTitle(kTitleVersion);
}

void ResetWorkViewState() {
  SelectionHandlesPending = 0;
  ui::DisplayModeHooks = ui::TDisplayModeHooks{};
}

}  // namespace drawing
