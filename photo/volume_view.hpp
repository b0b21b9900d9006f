#pragma once
// The previews of what a tool path removes: the volume view with its own
// menu, one pass or a series of six from coarse to fine and the relief's
// viewer tools on the result, and the single pass after a raster run. The
// result is a relief of its own, shown in place of the user's relief; the
// user's relief file is never moved or written (relief/preview_relief.hpp),
// so it is the same on every road out of a preview.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/tool_record.hpp"
#include "ui/choice_menu.hpp"

namespace photo {

// Settings block 5: i16 limits option at byte 127 (0 off, 1 on), i16
// resolution at byte 129 (0-5 one pass, 6 the series 5..0).
struct TVolumeSettings {
  int16_t limits = 0;
  int16_t resolution = 2;
};
TVolumeSettings ReadVolumeSettings();
void WriteVolumeSettings(const TVolumeSettings& settings);
inline constexpr int16_t kSeriesResolution = 6;
// The cell size of a resolution in pixels of the view: 0.25, 0.5, 1, 2, 3, 4
// for 0-5, any other 1.
float RemovalCellFactor(int16_t resolution);

// The volume view's menu as it shows the settings.
void FillVolumeViewMenu(ui::TChoiceMenu& menu, const TVolumeSettings& settings);
// The menu of the volume view at the mouse; true when the user started the
// simulation (entry 3), false when the menu was left.
bool RunVolumeViewMenu(TVolumeSettings& settings);
// The resolutions 0-5 and the series; leaving the menu without a choice
// selects the series.
int16_t ChooseRemovalResolution();

// One pass: a new relief over the box whose cells span the resolution's
// pixels, cut by the path. False when cancelled (Esc, no usable tool, a
// relief that cannot be made); on Esc the relief before the pass is back.
bool SimulatePathOnNewRelief(const std::string& pathFile, core::TToolRecord& tool, bool toolUsable,
                             const core::TBox3D& box, int16_t resolution, float zOffset, bool redraw);
// The simulation of the volume view: the box of the path (united with the
// work area unless the limits option is on), the active layer's tool, one
// pass or the series. False when cancelled.
bool RunMaterialRemoval(const std::string& pathFile, const TVolumeSettings& settings);
// The viewer tools on the preview, repeated until the menu is left.
void VolumeViewToolbar();

// The whole volume view of a path file.
void MaterialRemovalPreview(const std::string& pathFile);
// A single pass over the work area down to `depth` after a raster run, shown
// rendered when `show` is set. Nothing happens for a file without tool
// records.
void PreviewPathMaterialRemoval(const std::string& pathFile, bool show, float depth);

// What the last runs did, for the views' own checks.
struct TVolumeRecord {
  int32_t passes = 0;         // passes started since the reset
  int16_t lastResolution = -1;
  float lastZOffset = 0.0f;
  core::TBox3D lastBox{};
};
extern TVolumeRecord LastVolumeRun;
void ResetVolumeViewState();

}  // namespace photo
