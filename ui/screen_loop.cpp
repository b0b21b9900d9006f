#include "ui/screen_loop.hpp"

#include "core/app_shell.hpp"
#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/main_window.hpp"
#include "core/param_store.hpp"
#include "core/program_entry.hpp"
#include "core/program_hooks.hpp"
#include "core/system_helpers.hpp"
#include "core/work_area.hpp"
#include "core/work_backup.hpp"
#include "ui/info_lines.hpp"
#include "ui/menu_table.hpp"
#include "ui/pictures.hpp"
#include "ui/screen_buttons.hpp"
#include "ui/side_menus.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"
#include "ui/work_report.hpp"

namespace ui {

uint8_t ViewCommandFlags = 0;
uint8_t CommandCursorMode = 0;
TScreenLoopHooks ScreenLoopHooks;

namespace {

constexpr uint16_t kCmdEndCommandLoop = 9998;
constexpr uint16_t kCmdSelectionMenu = 45;
constexpr uint16_t kCmdMarkSearch = 41;
constexpr uint16_t kCmdStartPoint = 40;
constexpr uint16_t kCmdNewView = 1102;
constexpr uint16_t kCmdHandMove = 1112;
constexpr uint8_t kKeyNone = 255, kKeyEsc = 27;
constexpr uint8_t kMarkSearchBit = 0x10, kStartPointBit = 0x20;
constexpr uint8_t kHelpCursor = 254, kArrowCursor = 4;
constexpr int16_t kMarkColor = 274;
// MouseButtonState bits: 2 left, 4 right, 1 middle (also Shift + right or F2).
constexpr uint8_t kLeft = 2, kRight = 4, kMiddle = 1;

// What one call of the loop keeps between its passes.
struct TLoopLocals {
  bool helpMode = false;
  bool viewClick = false;
  int16_t popupLayer = -1;
  uint32_t bannerTick = 0;
  int16_t hoveredTab = -1;  // the tab entry under the pointer; the menus keep the side-menu area
};

bool Left() { return (core::MouseButtonState & kLeft) != 0; }
bool Middle() { return (core::MouseButtonState & kMiddle) != 0; }
bool Right() { return (core::MouseButtonState & kRight) != 0; }

bool HasSelection() {
  if (ScreenLoopHooks.HasSelection) return ScreenLoopHooks.HasSelection();
  return core::UndoHooks.HasSelection && core::UndoHooks.HasSelection();
}
int32_t TotalRecords() { return ScreenLoopHooks.TotalLayerRecords ? ScreenLoopHooks.TotalLayerRecords() : 0; }
void ShowHandles() { core::CallHook(ScreenLoopHooks.ShowSelectionHandles); }
void HideHandles() { core::CallHook(ScreenLoopHooks.HideSelectionHandles); }
bool MarkersUsable() { return (core::ScreenControlFlags & 2) != 0; }
// Several keys act only while the screen's own controls are on beyond the tab menu.
bool ControlsBeyondTabMenu() { return (core::ScreenControlFlags & ~4) != 0; }

void Pend(uint16_t code) {
  core::CommandCode = code;
  CommandPending = 1;
}

void SetCursor(uint8_t mode) {
  core::HideCrosshair();
  core::CursorMode = mode;
}

void EnterHelpMode(TLoopLocals& loop) {
  loop.helpMode = true;
  SetCursor(kHelpCursor);
}

void ShowHelpForCode(uint16_t code, bool helpMode) {
  if (ScreenLoopHooks.ShowHelpForCode) {
    ScreenLoopHooks.ShowHelpForCode(code, helpMode);
    return;
  }
  if (helpMode) core::CallHook(core::Hooks.ShowCommandHelp);
}

// The selected side-menu entry loses its highlight while a command runs
// from elsewhere; the tab menu keeps its own highlight.
void PlainSelectedSideEntry() {
  if (!TabMenuActive && SideMenuSelected >= 0) DrawSideMenuEntry(SideMenuSelected, false);
}

void ReturnToMarkSearch() {
  WaitButtonsUp();
  EnterMarkSearchMode();
  PlainSelectedSideEntry();
}

void PressNamedButton(NamedButton b) {
  const TButtonRect& r = NamedButtonRect(b);
  core::HideCrosshair();
  DrawButton(" ", NamedButtonKeyword(b), r, kButtonFace, kButtonFace, true);
  // The row marks the buttons F2 reaches: help always, the parameters in the full row.
  if (b == NamedButton::KHilfe1 || (b == NamedButton::Parameter && core::ToolBarLayout == 1)) DrawF2Mark(r.left);
}

void MarkScreenButtonPressed(int16_t button) { ScreenButtons[size_t(button)].shown = 1; }

// ---- Keys --------------------------------------------------------------------------

bool OpenHoveredHelpTopic() {
  const int16_t topic = HelpTipTimer.code;
  if (HelpTipTimer.context == 0 || topic <= 0) return false;
  CancelHoverHint();
  ShowHelpForCode(uint16_t(topic), true);
  core::CommandCode = 0;
  return true;
}

void DeleteKey() {
  if (core::WorkMode == 261) {
    Pend(1356);
  } else if (ControlsBeyondTabMenu() && (HasSelection() || (core::ScreenControlFlags & 1) == 0)) {
    HideHandles();
    core::CallHook(ScreenLoopHooks.DeleteSelection);
    ShowHandles();
  }
}

void TransformKey() {
  DrawActivityPicture(true);
  HideHandles();
  Pend(643);
  core::CallHook(ScreenLoopHooks.TransformSelection);
  core::CommandCode = 0;
  CommandPending = 0;
  ShowHandles();
  EnterMarkSearchMode();
  DrawActivityPicture(false);
}

void ZoomKey(bool zoomIn) {
  if (core::WorkMode == 2 || core::WorkMode == 4) return;
  ZoomAtMouse(zoomIn);
  if (core::ScreenControlFlags == 0) core::RepaintFlag = 1;
}

void HandleKey(TLoopLocals& loop) {
  const uint8_t key = LastKeyCode;
  const bool extended = LastKeyExtended != 0;
  switch (key) {
    case kKeyNone: return;
    case 1:
      if (core::WorkMode != 0) return;
      core::CallHook(ScreenLoopHooks.SelectAllOfLayer);
      HideHandles();
      ShowHandles();
      return;
    case 3: core::CallHook(ScreenLoopHooks.CopySelectionToClipboard); return;
    case 8:
    case 83:
      if (extended) DeleteKey(); else HotkeyToClick();
      return;
    case 9:
    case 32:
      if (ControlsBeyondTabMenu()) TransformKey();
      return;
    case 19:
      if (core::ScreenControlFlags != 0) core::CallHook(ScreenLoopHooks.SaveDocument, int16_t(0));
      return;
    case 22: core::CallHook(ScreenLoopHooks.PasteClipboard); return;
    case 24:
      core::CallHook(ScreenLoopHooks.CutSelectionToClipboard);
      HideHandles();
      return;
    case kKeyEsc:
      if (core::WorkMode != 0) return;
      HideHandles();
      core::CallHook(ScreenLoopHooks.MergeSelectionIntoLayer);
      return;
    case 43: ZoomKey(true); return;
    case 45: ZoomKey(false); return;
    case 59:
      // F1 over a menu entry opens the entry's help topic, as its tip says;
      // elsewhere it starts the mark search.
      if (extended && OpenHoveredHelpTopic()) return;
      WaitButtonsUp();
      EnterMarkSearchMode();
      core::SetDrawMode(13, kMarkColor);
      PlainSelectedSideEntry();
      return;
    case 67:
      if (extended) EnterHelpMode(loop); else HotkeyToClick();
      return;
    case 68:
      // F10 opens the top line's first menu, as in any menu bar.
      if (!extended || !ClickTopTitle(1)) HotkeyToClick();
      return;
    default: HotkeyToClick(); return;
  }
}

// ---- Pointer -------------------------------------------------------------------------

void ViewPointer(TLoopLocals& loop) {
  UnhoverTabEntry(loop.hoveredTab);
  CloseButtonHint();
  loop.viewClick = Left();
  if (!loop.helpMode) RestoreCommandCursor();
  const bool handleTook = ScreenLoopHooks.DragSelectionHandle && ScreenLoopHooks.DragSelectionHandle();
  // A left click in the view asks for the current command again.
  if (!handleTook) CommandPending = Left() ? 1 : 0;
  if (core::CommandCode == 0 || core::CommandCode >= 9900) ReturnToMarkSearch();
  if (Left() || (ViewCommandFlags & 2)) {
    if (IsViewCommand()) {
      if (ViewCommandFlags & 2) core::MouseButtonState = 0;
      ViewCommandFlags |= 1;
      CommandPending = 1;
      loop.viewClick = true;
    } else {
      ViewCommandFlags &= uint8_t(~3);
    }
  }
  if ((core::WorkMode == 0 || core::WorkMode == 5) && Middle()) {
    const bool near = ScreenLoopHooks.CursorNearAuxLine && ScreenLoopHooks.CursorNearAuxLine();
    Pend(near ? 1695 : 1698);
  }
}

void ArrowOutsideView(const TLoopLocals& loop) {
  ArrowCursorOnScreen();
  if (!loop.helpMode) {
    if ((core::CursorMode & 0x7F) != kArrowCursor) SetCursor(kArrowCursor);
  } else if (core::CursorMode != kHelpCursor) {
    SetCursor(kHelpCursor);
  }
}

void MarkSearchButton(TLoopLocals& loop) {
  core::CommandCode = kCmdMarkSearch;
  DrawScreenButtonState(6, true, true);
  MarkScreenButtonPressed(6);
  WaitButtonsUp();
  core::DisplayModeFlags |= kMarkSearchBit;
  core::SetDrawMode(13, kMarkColor);
  PlainSelectedSideEntry();
  ShowHelpForCode(core::CommandCode, loop.helpMode);
  loop.helpMode = false;
}

struct TNamedAction {
  NamedButton button;
  uint16_t left, middle;
};
constexpr TNamedAction kNamedActions[] = {
    {NamedButton::UnDo, 632, 632},      {NamedButton::ReDo, 636, 636},           {NamedButton::Speiche, 3113, 3114},
    {NamedButton::Printer16, 3232, 3232}, {NamedButton::ExportFr, 3189, 3190},
};
// These are drawn pressed when clicked.
constexpr TNamedAction kPictureActions[] = {
    {NamedButton::GrafikHintG, 1113, 1113}, {NamedButton::GrafikAusw, 1110, 1110},
    {NamedButton::HandVersch, kCmdHandMove, kCmdHandMove}, {NamedButton::GrafikAlles, 1111, 1111},
    {NamedButton::GrafikNeu, kCmdNewView, kCmdNewView},
};

bool OnNamed(NamedButton b) {
  const TButtonRect& r = NamedButtonRect(b);
  return r.shown && PointerInRect(r);
}

bool OnScreenButton(int16_t n) {
  const TButtonRect& r = ScreenButtons[size_t(n)];
  if (r.right - r.left < 16) return false;  // parked at the screen edge: not in this layout
  return PointerInRect(r);
}

// The screen buttons in their order; true when one took the click.
bool ScreenButtonClick(TLoopLocals& loop) {
  const bool left = Left();
  const uint16_t middleView = core::WorkMode == 1 ? 1115 : 1105;
  const struct { int16_t button; uint16_t left, middle; } screenActions[] = {
      {0, 7926, 8916}, {2, 1105, middleView}, {3, 1106, 1114}, {4, 1107, 1114}, {5, kCmdStartPoint, kCmdStartPoint}};
  for (const auto& a : screenActions) {
    if (!OnScreenButton(a.button)) continue;
    Pend(left ? a.left : a.middle);
    return true;
  }
  if (OnScreenButton(6)) {
    if (left) MarkSearchButton(loop); else Pend(kCmdSelectionMenu);
    return true;
  }
  if (OnScreenButton(7)) {
    Pend(left ? 1306 : 1094);
    return true;
  }
  for (const auto& a : kNamedActions) {
    if (!OnNamed(a.button)) continue;
    Pend(left ? a.left : a.middle);
    return true;
  }
  if (PointerOnLayerKindPicture()) {
    Pend(left ? 945 : 946);
    return true;
  }
  for (const auto& a : kPictureActions) {
    if (!OnNamed(a.button)) continue;
    PressNamedButton(a.button);
    Pend(left ? a.left : a.middle);
    if (a.left == kCmdHandMove) ViewCommandFlags |= 2;
    return true;
  }
  if (OnNamed(NamedButton::KHilfe1)) {
    PressNamedButton(NamedButton::KHilfe1);
    if (left) EnterHelpMode(loop); else Pend(7901);
    return true;
  }
  if (OnNamed(NamedButton::Parameter)) {
    PressNamedButton(NamedButton::Parameter);
    Pend(1093);
    return true;
  }
  return false;
}

bool OnRuler(const core::TScreenRect& r) { return r.shown && PointerInRect(r); }

void OutsideViewPointer(TLoopLocals& loop) {
  ArrowOutsideView(loop);
  if (PointerInRect(core::TopLineRect)) {
    CloseButtonHint();
    TrackTopMenuLine();
  } else if (core::LegendRect.shown && PointerInRect(core::LegendRect)) {
    if (Left()) Pend(7927); else ShowLayerInfoPopup(loop.popupLayer);
  } else if ((core::WorkMode == 0 || core::WorkMode == 5) && Left() && OnRuler(core::TopRulerRect)) {
    Pend(1696);
  } else if ((core::WorkMode == 0 || core::WorkMode == 5) && Left() && OnRuler(core::LeftRulerRect)) {
    Pend(1697);
  } else if (MenuAreaMouse(loop.hoveredTab)) {
    UpdateButtonHints(loop.helpMode);
  } else if (!Left() && !Middle()) {
    UpdateButtonHints(loop.helpMode);
  } else {
    ScreenButtonClick(loop);
  }
}

void DispatchPointer(TLoopLocals& loop) {
  if (PointerInRect(core::ViewWindow)) ViewPointer(loop); else OutsideViewPointer(loop);
}

// Mouse buttons no menu or button takes: the middle one searches marks, the
// right one in the view opens the selection's second menu when there is
// something to select.
void UntargetedButtons() {
  if (core::WorkMode != 0) return;
  if (Middle()) EnterMarkSearchMode();
  if (Right() && PointerInRect(core::ViewWindow) && LastKeyCode != kKeyEsc && (HasSelection() || TotalRecords() > 0))
    Pend(kCmdSelectionMenu);
}

// ---- Taking a command -------------------------------------------------------------------

void StartPointToggle() {
  if (core::DisplayModeFlags & kStartPointBit) {
    DrawScreenButtonState(5, true, false);
    core::CommandCode = kCmdNewView;
    WaitMouseRelease();
  } else {
    DrawScreenButtonState(5, true, true);
    MarkScreenButtonPressed(5);
  }
  core::DisplayModeFlags ^= kStartPointBit;
}

void ButtonFeedback() {
  switch (core::CommandCode) {
    case kCmdStartPoint: StartPointToggle(); break;
    case 1105: case 1106: case 1107: {
      const int16_t button = int16_t(core::CommandCode - 1103);
      DrawScreenButtonState(button, true, true);
      MarkScreenButtonPressed(button);
      break;
    }
    case 1306:
      DrawScreenButtonState(7, true, true);
      MarkScreenButtonPressed(7);
      break;
    default: break;
  }
}

void TakeCommand(TLoopLocals& loop) {
  if (!loop.viewClick && !TabMenuActive) {
    CloseButtonHint();
    PlainSelectedSideEntry();
  }
  ButtonFeedback();
  ShowHelpForCode(core::CommandCode, loop.helpMode);
  if (loop.helpMode) {
    // The chosen command has shown its help topic instead of running.
    CancelHoverHint();
    ReleaseScreenButtons();
    WaitMouseRelease();
    CommandPending = 0;
    loop.helpMode = false;
  }
  if ((core::DisplayModeFlags & kMarkSearchBit) && core::CommandCode != kCmdMarkSearch) {
    DrawScreenButtonState(6, MarkersUsable(), false);
    core::DisplayModeFlags &= uint8_t(~kMarkSearchBit);
  }
}

// ---- Start, pass and end ------------------------------------------------------------------

void StartLoop(TLoopLocals& loop) {
  HoverHintItem = -1;
  EnsureMenuTables();
  ReleaseScreenButtons();
  if (core::DisplayModeFlags & kMarkSearchBit) DrawScreenButtonState(6, MarkersUsable(), true);
  if (core::DisplayModeFlags & kStartPointBit) DrawScreenButtonState(5, MarkersUsable(), true);
  if (core::CommandCode == kCmdHandMove) PressNamedButton(NamedButton::HandVersch);
  core::ReleaseMouseCapture();
  // What the command's dialogs changed in the settings is on the disk before
  // the next command: a crash or a power cut loses no setting.
  core::SaveParamFileIfChanged();
  core::WheelDelta = 0;  // a rotation a dialog left unused is no zoom here
  if (MenuDrawnNoSelection != (HasSelection() ? 0 : 1)) RedrawSelectionEntries();
  DrawActivityPicture(false);
  if (MenuLogoX > 0) {
    DrawMenuLogo();
    loop.bannerTick = core::TickCountMs();
  }
  RedrawMenusIfFlagged();
  if (Right()) WaitMouseRelease();
}

// One pass; false when the window asked to close.
bool RunPass(TLoopLocals& loop) {
  if (core::CloseRequested) return false;
  if (MenuLogoX > 0) ScrollPictureBanner(MenuLogoX, 119, 0, 40, BannerPhase, loop.bannerTick, LogoColumns);
  ShowHandles();
  CommandPending = 0;
  if (core::DisplayMode != 254) core::RepaintFlag = 0;
  // The banner does not move in these modes: sleep until input arrives, or
  // until a help tip of the entry under the resting pointer is due. A due
  // time already past wakes nothing: the pass after it has shown the tip or
  // found nothing to show, and waking again would spin.
  if (core::PictureMode == 0 || core::PictureMode == 2) {
    uint32_t tipDue = 0;
    if (HelpTipDueTick(tipDue) && int32_t(tipDue - core::TickCountMs()) > 0)
      core::WaitForMessageUntil(tipDue);
    else
      core::WaitForMessage();
  }
  PollViewInputWithWheelZoom();
  // The poll reads a close request as the right button: it is no click here.
  if (PollReadClose != 0) return false;
  if (core::RepaintFlag == 2) core::RepaintFlag = 0;
  HandleKey(loop);
  UntargetedButtons();
  if (!CommandPending) DispatchPointer(loop);
  if (!(core::LegendRect.shown && PointerInRect(core::LegendRect))) CloseLayerInfoPopup(loop.popupLayer);
  if (CommandPending) TakeCommand(loop);
  CancelHelpTipOutsideMenus();
  return true;
}

void EndLoop(const TLoopLocals& loop) {
  if (MenuLogoX > 0) EndPictureBanner(MenuLogoX, 119, 0, LogoColumns);
  int16_t popup = loop.popupLayer;
  CloseLayerInfoPopup(popup);
  CloseButtonHint();
  if (core::RepaintFlag == 1) {
    core::CommandCode = 0;
  } else {
    HideHandles();
    JournalCommand();
  }
  DrawActivityPicture(true);
  RestoreCommandCursor();
  core::CaptureMouse();
  ViewCommandFlags = uint8_t((ViewCommandFlags & ~1) | (IsViewCommand() ? 1 : 0));
  UpdateHelpTip(0, 0);
}

}  // namespace

void RunGraphicScreenLoop() {
  TLoopLocals loop;
  StartLoop(loop);
  ReportWorkEnd();  // the command chosen last has ended
  for (;;) {
    if (!RunPass(loop)) {
      // A close request is answered by the outer loop at a safe point.
      core::CloseRequested = false;
      Pend(kCmdEndCommandLoop);
      return;
    }
    if (CommandPending || core::RepaintFlag != 0) break;
  }
  EndLoop(loop);
}

bool IsViewCommand() {
  const uint16_t c = core::CommandCode;
  auto in = [c](uint16_t a, uint16_t b) { return c >= a && c <= b; };
  return c == 69 || c == 84 || in(93, 101) || in(105, 107) || c == 114 || in(116, 121) || c == 611 ||
         in(613, 618) || in(633, 635) || in(651, 653) || c == 1112 || c == 1115;
}

void RestoreCommandCursor() {
  const uint8_t m = CommandCursorMode & 0x7F;
  bool change = false;
  if (m <= 4 || m == 7) {
    change = core::CursorMode != CommandCursorMode;
  } else if (m == 5 || m == 8 || m == 10 || m == 12 || m == 14) {
    change = core::CursorMode != CommandCursorMode && core::CursorMode != uint8_t(CommandCursorMode + 1);
  }
  if (change) SetCursor(CommandCursorMode);
}

void WaitButtonsUp() {
  do {
    PollScreenInput();
  } while (core::MouseButtons() != 0 && PollReadClose == 0);  // a close request is no button held
}

void ReleaseStartPointButton() {
  DrawScreenButtonState(5, MarkersUsable(), false);
  core::DisplayModeFlags &= uint8_t(~kStartPointBit);
}

void ArrowCursorOnScreen() {
  if (core::MouseX >= 1 && core::MouseX <= core::ScreenMaxX - 1 && core::MouseY >= 1 &&
      core::MouseY <= core::ScreenMaxY - 1)
    core::ShowSystemArrowCursor();
}

void ResetScreenLoopState() {
  ViewCommandFlags = 0;
  CommandCursorMode = 0;
  ScreenLoopHooks = TScreenLoopHooks{};
}

}  // namespace ui
