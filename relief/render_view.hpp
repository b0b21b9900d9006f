#pragma once
// The render view: the relief shown as a lit surface, optionally tilted and
// turned, reduced and smoothed, each cell given a brightness by a point
// light. The rendered picture is a relief of its own, shown in place of the
// user's relief while the view is open (the user's relief stays untouched,
// see relief/preview_relief.hpp). The angles, the light and the options live
// in settings block 5.
#include <cstdint>
#include <string>

#include "core/app_shell.hpp"
#include "core/path_records.hpp"
#include "relief/relief_grids.hpp"
#include "ui/choice_menu.hpp"

namespace relief {

// The fields of settings block 5 that the render view and the
// material-removal preview use.
struct TRenderSettings {
  float tilt = 0, rotation = 0;         // degrees, bytes 87 and 91
  float lightX = 0, lightY = 0;         // WX, WY: degrees, -90..90, bytes 95 and 99
  float lightDistance = 0;              // A, mm, byte 103
  uint8_t sizeOption = 1;               // byte 117: 1 reduced, 2 full
  uint8_t smoothing = 1;                // byte 118: 1 strong, 2 light, 3 none
  uint8_t heightCode = 2;               // byte 119: 1 = 0.5, 2 = 1, 3 = 2, 4 = 4
};
inline constexpr int kRenderSettingsBlock = 5;
TRenderSettings ReadRenderSettings();
void WriteRenderSettings(const TRenderSettings& settings);

// The light of WX, WY and A: (-sin WX A, -sin WY A, A), with the kind given.
core::TPathRecord RenderLight(float lightX, float lightY, float distance, uint8_t kind);
float RenderHeightFactor(uint8_t code);
// By the larger of rows and columns: below 1500 class 1, up to 2100 class 2,
// up to 2800 class 3, beyond class 4.
int ReliefSizeClass(int32_t largest);

// The relief as seen turned about its centre by `rotation` and tilted
// towards the viewer by `tilt` (radians), its heights times the factor: a
// new grid (file row order, raw 0..32000, "ProjAnsicht") in place of the
// given one. IoErrorCode 1 for a grid without cells or a confirmed Esc (the
// grid then as it was). A picture beyond a relief's columns or rows or the
// cells a render takes is made at the finest step that fits (both steps
// coarsened alike); FileErrorState kGridNoMemory when its cells cannot be had.
void ProjectReliefGrid(TReliefGrid& grid, float tilt, float rotation, float heightFactor, uint8_t sizeOption);

struct TRenderOptions {
  uint8_t heightCode = 2, sizeOption = 1, smoothing = 3;
  float tilt = 0, rotation = 0;  // radians
  core::TPathRecord light{};
};
// One render of the relief `source` into the relief file `target`; a display
// mode of 0 or more then fits the view to the work file. `scratch` names a
// file the reduced copy may use. True when the picture was written
// (IoErrorCode 0).
bool RenderReliefPreview(const std::string& source, const std::string& target, const std::string& scratch,
                         const TRenderOptions& options, int16_t displayMode);

// One render of the work relief shown in the view (display style 1 for the
// time), the work relief left as it was: the picture stays on the screen
// until the view is drawn again. True when it was shown; otherwise the user
// is told why (a cancel on the info line, a failure by a message).
bool ShowReliefRender(const TRenderOptions& options, int16_t displayMode);

// The interactive view of the work relief (error text 42 without one). A
// render that cannot be made says why and leaves the menu open.
void RunReliefRenderView();
// The view's menu as it shows the options; entry 5 (the height factor) is
// greyed while neither angle is set.
void FillRenderMenu(ui::TChoiceMenu& menu, const TRenderSettings& settings, bool angleSet);

// The light dialog: WX, WY by the pad, A by the stepping dialog; OK writes
// them into block 5 and the light (kind 12); Esc leaves light kind 0. True
// when accepted.
bool RunRenderLightDialog(core::TPathRecord& light);

// Where the light dialog's buttons lie: 0..8 the pad (7 8 9 / 4 A 6 / 1 2 3),
// 9 OK, 10 Esc.
struct TRenderLightLayout {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  core::TScreenRect buttons[11]{};
};
TRenderLightLayout RenderLightDialogLayout();

// The 3D line projection of the work relief, offered by the relief's
// viewers; the view that draws it sets it. Empty: the viewers show the
// entry disabled.
inline void (*ReliefLineProjectionHook)() = nullptr;

// What the last render used, for the views' own checks.
struct TRenderRecord {
  int32_t renders = 0;  // since ResetRenderViewState
  float tilt = 0, rotation = 0;
  int32_t rows = 0, columns = 0;  // of the grid that was shaded
};
extern TRenderRecord LastRender;
void ResetRenderViewState();

}  // namespace relief
