// Core cannot include the toolkit, so start-up, the path-file operations,
// the undo store and the settings loader reach it through the hook tables
// filled here.
#include "ui/hooks.hpp"

#include <cmath>

#include "core/app_shell.hpp"
#include "core/crosshair.hpp"
#include "core/param_store.hpp"
#include "core/path_files.hpp"
#include "core/program_hooks.hpp"
#include "core/title_line.hpp"
#include "core/work_backup.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_lines.hpp"
#include "ui/line_edit.hpp"
#include "ui/options_dialog.hpp"
#include "ui/own_windows.hpp"
#include "ui/path_drawing.hpp"
#include "ui/progress_bar.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/screen_loop.hpp"
#include "ui/top_line.hpp"
#include "ui/side_menus.hpp"
#include "ui/view_background.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace ui {
namespace {

// Start-up's calls into the view.
void WireStartUp() {
  core::ProgramHooks& h = core::Hooks;
  h.FitViewToRect = FitViewToRect;
  h.PollViewInput = PollViewInput;
  h.WaitMouseRelease = WaitMouseRelease;
  h.ShowCommandHelp = ShowCommandHelp;
  // Help mode shows the chosen command's topic; a pointer resting on a menu entry its tip.
  ScreenLoopHooks.ShowHelpForCode = ShowHelpForCode;
  ShowHelpTipHook = [](int16_t code, TScreenWindow& window) { ShowHelpTip(code, window); };
  h.RepaintOwnWindows = RepaintRegisteredWindows;
  h.ResetStartState = [] {
    ResetOwnWindowsState();
    InfoInputColumn = 0;
    InfoAreaState = 0;
  };
}

// Settings applied at load that belong to the view.
void WireSettings() {
  core::ParamHooks.LayerColor = LayerColor;
  core::ParamHooks.SetCursorCircleRadius = [](float mm) {
    CursorCircleRadius = mm;
    core::CursorCirclePixels = uint16_t(std::nearbyint(mm * ViewScaleX));
    BuildCircleTemplate();
  };
}

// Path-file operations draw and show their progress through the view.
void WirePathFiles() {
  core::PathHooks.DrawVectorRecord = DrawVectorRecord;
  core::PathHooks.FlushPathPolyline = FlushPathPolyline;
  core::PathHooks.ProgressStart = ProgressStart;
  core::PathHooks.ProgressStep = ProgressStep;
  core::PathHooks.ProgressStepPlain = ProgressStepPlain;
  core::DrawingColorCodeHook = [] { return WorkAreaColor; };
}

// The application shell's and the undo store's calls into the screen.
void WireShell() {
  ClearViewHook = ClearView;
  AlertBeepHook = AlertBeep;
  core::ShellHooks.LayoutScreenButtons = LayoutScreenButtons;
  core::ShellHooks.CheckCurrentLayer3D = CheckCurrentLayer3D;
  core::ShellHooks.ResetInfoArea = ResetInfoArea;
  core::UndoHooks.WriteInfoLine = [](int16_t line, const std::string& text, int16_t background, int16_t color) {
    WriteInfoLine(line, text, background, color);
  };
  core::UndoHooks.AlertBeep = AlertBeep;
}

}  // namespace

void InstallHooks() {
  WireStartUp();
  WireSettings();
  WirePathFiles();
  WireShell();
  InstallScreenButtonHooks();
  InstallMenuHooks();
  InstallOptionsHooks();
}

}  // namespace ui
