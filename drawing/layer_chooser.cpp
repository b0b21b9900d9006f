// The layer chooser and the transfer of tool-path layers into a drawing layer.
#include "drawing/layer_chooser.hpp"

#include <algorithm>
#include <memory>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_records.hpp"
#include "core/param_store.hpp"
#include "core/work_backup.hpp"
#include "drawing/layer_passes.hpp"
#include "drawing/selection.hpp"
#include "drawing/text_lines.hpp"
#include "drawing/tool_table.hpp"
#include "ui/buttons.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace drawing {
namespace {

// A language text without its trailing blanks.
std::string Text(uint16_t n) { return core::LanguageText(int16_t(n), -39); }

// Each layer button is 20 high and 280 wide; in mode 1 a 24-wide switch sits 2 pixels to its
// right, which is why that mode's columns are 312 wide instead of 280.
constexpr int16_t kButtonHeight = 20, kButtonWidth = 280, kSwitchWidth = 24;
constexpr int16_t kWhite = 15, kGreyText = 7, kBlack = 274, kFace = 260;
constexpr uint16_t kTextChooseLayer = 189, kTextTargetLayer = 190, kTextNoData = 42;

// What one run of the chooser holds.
struct TLayerChooserState {
  // The repaint window of the run; RunLayerChooser copies its bounds from the layout before
  // opening it.
  ui::TScreenWindow window;
  std::unique_ptr<core::TToolTable> tools;
  // A working copy of the caller's flags, toggled by the switches and written back only after the
  // loop ends.
  TLayerFlags flags{};
  uint8_t mode = 0;
  TLayerChooserLayout layout;
  // Per-layer text line counts, filled by CountTextPerLayer before the first draw and shown only
  // in modes 0 and 1.
  TLayerTextCounts texts{};
};

// Holds the state while a run lasts so the repaint callback, which captures nothing, can reach it;
// LayerChooserRunning tests it and ResetLayerChooserState drops it.
std::unique_ptr<TLayerChooserState> gChooser;  // nil outside a run

core::TScreenRect Rect(int x1, int y1, int x2, int y2) {
  core::TScreenRect r{};
  r.shown = 1, r.left = int16_t(x1), r.top = int16_t(y1), r.right = int16_t(x2), r.bottom = int16_t(y2);
  return r;
}

// Both edges are inclusive, so a click on a button's border counts as inside it.
bool Inside(const core::TScreenRect& r, int16_t x, int16_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The layer's content: its records (with the selection's for the active
// layer), in modes 0 and 1 also its text lines.
std::string ContentText(const TLayerChooserState& s, int16_t n) {
  // For the active layer with a selection, the selection file's records are added, so the count
  // covers what the layer will hold; e.g. 37 records and 5 text lines read "37 / 5", padded on the
  // left to 12 characters (a longer text stays as it is).
  int32_t records = LayerRecordCounts[size_t(n)];
  if (n == ActiveLayer && HasSelection != 0) records += PathFileRecords(kSelectionFileName);
  std::string text = std::to_string(records);
  if (s.mode != kPickTargetLayer) text.append(" / ").append(std::to_string(s.texts[size_t(n)].lines));
  if (text.size() < 12) text.insert(0, 12 - text.size(), ' ');
  return text;
}

// An on layer takes its layer color and label color, an off one white with grey ink; the content
// is right-aligned 6 pixels inside the right edge.
void DrawLayerButtonOf(const TLayerChooserState& s, int16_t n, bool pressed) {
  const core::TScreenRect b = LayerButtonRect(s.layout, n);
  const bool on = s.flags[size_t(n)] != 0;
  const int16_t fill = on ? int16_t(ui::LayerColor(n)) : kWhite;
  const int16_t ink = on ? ui::LayerLabelColor(n) : kGreyText;
  ui::DrawTextButton("", b, fill, ink, pressed);
  const std::string content = ContentText(s, n);
  const int16_t contentX = int16_t(b.right - 6 - core::LabelTextWidth(content));
  // The label is the number, padded to two characters below 10, a blank and the tool name, e.g. "
  // 3 Drill"; the loop below cuts it one character at a time until it ends at least 4 pixels left
  // of the content.
  std::string label = std::to_string(n);
  if (n < 10) label.insert(0, 1, ' ');
  label.append(1, ' ').append((*s.tools)[size_t(n)].Name.Get());
  while (!label.empty() && b.left + 6 + core::LabelTextWidth(label) > contentX - 4) label.pop_back();
  core::SetDrawColor(ink);
  core::DrawLabelText(int16_t(b.left + 6), int16_t(b.top + 4), label);
  core::DrawLabelText(contentX, int16_t(b.top + 4), content);
  // Only mode 1 draws the switch button beside each layer button.
  if (s.mode == kChooseAndSwitchLayers)
    ui::DrawIconButton("Eingabe", LayerSwitchRect(s.layout, n), kFace, kBlack, false);
}

// Also used as the repaint callback: it draws the panel, the mode's title, every button from 0 up
// to LayerCount inclusive, Esc, and a button showing the active layer number in its color.
void DrawChooser(const TLayerChooserState& s) {
  const TLayerChooserLayout& l = s.layout;
  ui::DrawPanel(l.left, l.top, l.right, l.bottom, "", 2);
  core::SetDrawColor(kBlack);
  const uint16_t title = s.mode == kPickTargetLayer ? kTextTargetLayer : kTextChooseLayer;
  core::DrawLabelText(int16_t(l.left + 16), int16_t(l.top + 14 + 16), core::LanguageText(int16_t(title), 29));
  for (int16_t n = 0; n <= LayerCount; ++n) DrawLayerButtonOf(s, n, false);
  ui::DrawButton("Esc", "Abbruch", l.escButton, kFace, kBlack, false);
  const int16_t a = ActiveLayer;
  ui::DrawTextButton(std::to_string(a), l.activeButton, int16_t(ui::LayerColor(a)), ui::LayerLabelColor(a), false);
}

// One click; true when the chooser ends. picked: the run ends with a pick.
bool HandleClick(TLayerChooserState& s, bool& picked, bool& switched) {
  int16_t x = 0, y = 0;
  core::ReadMousePosition(x, y);
  // Esc and the active-layer button both end the run without a pick.
  if (Inside(s.layout.escButton, x, y) || Inside(s.layout.activeButton, x, y)) return true;
  for (int16_t n = 0; n <= LayerCount; ++n) {
    // A switch click toggles the flag (0 becomes 1, any other value 0), redraws that button and
    // keeps the chooser open.
    if (s.mode == kChooseAndSwitchLayers && Inside(LayerSwitchRect(s.layout, n), x, y)) {
      s.flags[size_t(n)] = uint8_t(s.flags[size_t(n)] == 0);
      DrawLayerButtonOf(s, n, false);
      switched = true;
      return false;
    }
    if (!Inside(LayerButtonRect(s.layout, n), x, y)) continue;
    DrawLayerButtonOf(s, n, true);
    ui::WaitMouseRelease();
    DrawLayerButtonOf(s, n, false);
    // In modes 0 and 1 clicking the layer that is already active ends the run without a pick; mode
    // 4 always picks, so clicking PickLayer's preset counts.
    if (s.mode == kPickTargetLayer || n != ActiveLayer) {
      ActiveLayer = uint8_t(n);
      picked = true;
    }
    return true;
  }
  // A click on no button leaves the chooser open.
  return false;
}

// The end key with the extended flag ends the run as a pick even though no layer was clicked;
// button state 4 ends it without one, and only state 2 is handled as a click; the release wait
// after each click keeps one press from counting twice.
bool ChooserLoop(TLayerChooserState& s, bool& switched) {
  bool picked = false;
  for (;;) {
    ui::PollScreenInput();
    if (ui::LastKeyCode == kLayerChooserEndKey && ui::LastKeyExtended != 0) return true;
    if (core::MouseButtonState == 4) return false;
    if (core::MouseButtonState != 2) continue;
    const bool end = HandleClick(s, picked, switched);
    ui::WaitMouseRelease();
    if (end) return picked;
  }
}

}  // namespace

TLayerChooserLayout LayoutLayerChooser(uint8_t mode, int16_t layerCount, int16_t screenMaxX) {
  TLayerChooserLayout l;
  // Layers 0 to layerCount fill two columns; e.g. layerCount 9 gives 10 layers in rows of 5, and a
  // bottom of 5 * 20 + 63 = 163.
  l.rows = int16_t((layerCount + 2) / 2);
  const int16_t width = mode == kChooseAndSwitchLayers ? 648 : 592;
  l.columnWidth = mode == kChooseAndSwitchLayers ? 312 : 280;
  l.left = int16_t(screenMaxX - width), l.right = screenMaxX, l.top = 0;
  l.bottom = int16_t(l.rows * kButtonHeight + 63);
  l.escButton = Rect(l.right - 144, l.top + 8, l.right - 16, l.top + 44);
  l.activeButton = Rect(l.right - 272, l.top + 8, l.right - 160, l.top + 44);
  return l;
}

core::TScreenRect LayerButtonRect(const TLayerChooserLayout& l, int16_t layer) {
  // Layer n sits in column n / rows and row n % rows: with 5 rows, layer 7 is column 1 row 2, at
  // left + 296 and top + 88 in mode 0.
  const int16_t c = int16_t(layer / l.rows), r = int16_t(layer % l.rows);
  const int x1 = l.left + l.columnWidth * c + 16, y1 = l.top + kButtonHeight * r + 48;
  return Rect(x1, y1, x1 + kButtonWidth, y1 + kButtonHeight);
}

core::TScreenRect LayerSwitchRect(const TLayerChooserLayout& l, int16_t layer) {
  const core::TScreenRect b = LayerButtonRect(l, layer);
  return Rect(b.right + 2, b.top, b.right + 2 + kSwitchWidth, b.bottom);
}

bool RunLayerChooser(uint8_t mode, TLayerFlags& flags) {
  // The state exists before the repaint window opens, so the callback never finds it missing
  // during the run.
  gChooser = std::make_unique<TLayerChooserState>();
  TLayerChooserState& s = *gChooser;
  s.flags = flags, s.mode = mode, s.tools = ReadToolTable();
  core::CursorMode = 4;
  s.layout = LayoutLayerChooser(mode, LayerCount, core::ScreenMaxX);
  CountTextPerLayer(s.texts);
  s.window.left = s.layout.left, s.window.right = s.layout.right;
  s.window.top = s.layout.top, s.window.bottom = s.layout.bottom;
  s.window.lines = int16_t(s.layout.bottom / 16 + 2);
  ui::OpenRepaintWindow([] { if (gChooser) DrawChooser(*gChooser); }, s.window);
  DrawChooser(s);
  bool switched = false;
  const bool picked = ChooserLoop(s, switched);
  // Flags go back whatever ended the run, so switches made in mode 1 survive Esc.
  flags = s.flags;
  ui::CloseRepaintWindow(s.window);
  gChooser.reset();
  // Mode 1 reports whether any switch was toggled; other modes whether a layer was picked.
  return mode == kChooseAndSwitchLayers ? switched : picked;
}

bool PickLayerWithMode(uint8_t mode, TLayerFlags& flags) { return RunLayerChooser(mode, flags); }

bool PickLayer(int16_t& layer) {
  const uint8_t remembered = ActiveLayer;
  // The preset is clamped into 0..LayerCount; with no pick ActiveLayer still holds it, so e.g.
  // layer 60 with LayerCount 9 comes back as 9 and false.
  ActiveLayer = uint8_t(std::clamp<int16_t>(layer, 0, LayerCount));
  const bool picked = PickLayerWithMode(kPickTargetLayer, LayerVisible);
  layer = ActiveLayer;
  ActiveLayer = remembered;
  return picked;
}

// Shows error text 42 when the family has no data; the target's undo point is saved only after the
// user has chosen, and the record count is then read back from the file.
void TransferToolPathLayers(uint8_t kind) {
  if (!LayerKindHasData(kind)) return core::ShowErrorText(kTextNoData);
  int16_t layer = ActiveLayer;
  if (!PickLayer(layer)) return;
  // An empty target needs no question: appending and replacing give the same result.
  bool append = LayerRecordCounts[size_t(layer)] < 1;
  if (!append) {
    int16_t choice = 0;
    std::string text = Text(2081);
  text.append("\r\n").append(Text(2082));
    ui::ShowButtonMessageBox(Text(2080), text, Text(2083), "OK",
                             Text(2084), "LOESCHEN", Text(609), "Abbruch", 2, 3,
                             choice);
    // Choice 1 appends, 2 replaces; anything else, such as the cancel button, leaves the layer
    // untouched.
    if (choice != 1 && choice != 2) return;
    append = choice == 1;
  }
  core::SaveUndoOfLayer(layer);
  // Kind 1 collects the tool-path layers, any other kind the layer tool files.
  uint16_t flags = kind == 1 ? kCollectToolPaths : kCollectLayerTools;
  if (append) flags |= kCollectAppend;
  if (kind == 1) {
    core::TCorrectionParams c{};
    core::ReadParamBlock(7, &c, int(sizeof c));
    // For kind 1, when the correction block's AZ is 0, layer 10 is gathered last.
    if (c.AZ == 0) flags |= kCollectLayer10Last;
  }
  CollectToolPathLayers(LayerFileName(layer), flags);
  LayerRecordCounts[size_t(layer)] = PathFileRecords(LayerFileName(layer));
}

void RunLayerPanel(uint8_t mode, bool& redraw) {
  const bool result = RunLayerChooser(mode == 1 ? kChooseAndSwitchLayers : kChooseActiveLayer, LayerVisible);
  // redraw is set only in mode 1 and only when a flag was switched.
  redraw = mode == 1 && result;
}

bool LayerChooserRunning() { return gChooser != nullptr; }

void ResetLayerChooserState() { gChooser.reset(); }

}  // namespace drawing
