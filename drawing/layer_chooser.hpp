#pragma once
// The layer chooser: one button per drawing layer with its number, the name
// of its tool and its content, to pick the active layer (modes 0 and 1),
// to switch layers on and off (mode 1) or to pick a target layer (mode 4).
// Also the command that takes the generated tool-path layers into a
// drawing layer picked there.
#include <array>
#include <cstdint>

#include "core/app_shell.hpp"
#include "drawing/layers.hpp"

namespace drawing {

enum : uint8_t { kChooseActiveLayer = 0, kChooseAndSwitchLayers = 1, kPickTargetLayer = 4 };
inline constexpr uint8_t kLayerChooserEndKey = 59;  // ends the chooser as a pick

using TLayerFlags = std::array<uint8_t, kLayerSlots>;

// Where the chooser stands on a screen whose right edge is screenMaxX.
struct TLayerChooserLayout {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t rows = 1;         // buttons per column (two columns)
  int16_t columnWidth = 280;
  core::TScreenRect escButton{}, activeButton{};
};
TLayerChooserLayout LayoutLayerChooser(uint8_t mode, int16_t layerCount, int16_t screenMaxX);
core::TScreenRect LayerButtonRect(const TLayerChooserLayout& layout, int16_t layer);
// Mode 1: the small button right of a layer's button that switches it.
core::TScreenRect LayerSwitchRect(const TLayerChooserLayout& layout, int16_t layer);

// The chooser on the caller's flags (LayerVisible in every use). True when
// a layer was picked (or the end key came); in mode 1 whether a flag was
// switched instead.
bool RunLayerChooser(uint8_t mode, TLayerFlags& flags);
bool PickLayerWithMode(uint8_t mode, TLayerFlags& flags);
// The chooser in mode 4 preset to layer; layer gets the pick, or keeps the
// preset. ActiveLayer is the same afterwards. True when a layer was picked.
bool PickLayer(int16_t& layer);
// The tool-path layers of family kind (1 or 2) into a drawing layer picked
// in the chooser: appended, or replacing its content after a question, with
// the layer's undo point taken first.
void TransferToolPathLayers(uint8_t kind);
// SwitchLayer's panel: mode 1 lets layers be switched; redraw when one was.
void RunLayerPanel(uint8_t mode, bool& redraw);

// True while a chooser runs.
bool LayerChooserRunning();
void ResetLayerChooserState();

}  // namespace drawing
