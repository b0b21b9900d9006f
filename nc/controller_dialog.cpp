/*
 * Runs the controller selection dialog. It reads the NC settings block into the copy held in one
 * TDialog, draws the static window, the nine-row panel and the controller list, then polls input
 * until OK, Esc or the right button sets the exit code. A left click is matched against the
 * layout's hit areas and goes to list picking, scrolling with a time-based auto-repeat, an option
 * page or the in-place row editor. The wheel and the page keys scroll without that repeat.
 * CloseControllerDialog runs after every exit and writes the copy back, so panel edits and the
 * highlighted controller persist even after a cancel.
 */
#include "nc/controller_dialog.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/system_helpers.hpp"
#include "nc/controller_option_pages.hpp"
#include "ui/buttons.hpp"
#include "ui/form_parts.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"

namespace nc {

// Both hooks stay null until a test sets them; ResetControllerDialogState clears them again.
TControllerDialogObserver ControllerDialogObserver;

namespace {

// Colour numbers of the dialog.
constexpr int16_t kBlack = 274, kFace = 260, kWhite = 261, kFiveAxisColor = 1, kRotaryInUse = 5, kGrey = 7;
// The main loop keeps polling while the exit code is kRunning and stops on kCancelled or
// kAccepted.
constexpr uint8_t kRunning = 0, kCancelled = 3, kAccepted = 8;
// These are the MouseButtonState values that count as the left or the right button alone; any
// other state is neither a click nor a release.
constexpr uint8_t kLeftButton = 2, kRightButton = 4;
constexpr int16_t kWindowWidth = 544, kWindowTop = 65, kWindowBottom = 342, kSavedLines = 20;
constexpr int16_t kListLeft = 4, kListTop = 32, kListRight = 220, kListTextRight = 198, kRowHeight = 16;
constexpr int16_t kScrollBarSize = 18;
constexpr int16_t kButtonWidth = 101, kButtonTop = 16, kButtonBottom = 44;
// On a screen with ScreenMaxX 639, for example, the OK button spans pixels 429 to 530.
constexpr int16_t kParameterX = 315, kOkX = 210, kEscX = 105;  // left edges before ScreenMaxX
constexpr int16_t kLabelWidth = 29, kValueWidth = 8;
constexpr int16_t kRepeatFirst = 40, kRepeatNext = 5;  // hundredths of a second
// Controller index 2 gets special handling on close: its block-number mode is forced to 1 unless
// it is already 1 or 3.
constexpr int kKoerner = 2;
// This is the panel row whose label colour shows whether a rotary axis is in use, and which is
// greyed for five-axis controllers.
constexpr int16_t kRowRotaryDiameter = 3;
// Hit areas exist for panel rows 1 to 10, but only rows 1 to 9 open the editor.
constexpr int16_t kLastRow = 10;

// Panel rows 1..9: label text and the range of the number rows.
struct TPanelRow {
  // The label number is passed to LanguageText and cut to 29 characters.
  int16_t label;
  // These bounds are handed to EditFloatField3 only by the number rows 1, 2, 3, 5, 6 and 7; row 9
  // uses its own 0 to 1000.
  float minimum, maximum;
};
// The entry for panel row k sits at index k - 1.
constexpr TPanelRow kPanelRowsTable[kPanelRows] = {
    {228, -9999.999f, 9999.999f}, {229, -9999.999f, 9999.999f}, {222, -999.999f, 999.999f},
    {573, 0, 1},                  {220, -9999.999f, 9999.999f}, {221, -9999.999f, 9999.999f},
    {227, 0, 9999.999f},          {329, 0, 4},                  {980, 0, 1000},
};

// This holds all of the running dialog's state and is passed by reference to every helper.
// firstRow is the controller index shown on the top line of the list.
struct TDialog {
  TControllerDialogLayout layout;
  ui::TScreenWindow window;
  core::TNcSettings settings{};  // the copy of block 14
  int16_t firstRow = 0;
  uint8_t exitCode = kRunning;
  int lastPressed = -1;          // scroll button held since the last step
  int16_t repeatInterval = 0;    // hundredths before the next step may come
  uint32_t lastClock = 0;        // hundredths at the last step
};

// The repeat runs on the tick count, which the headless backend drives, so
// that a held button steps at exact times there too.
uint32_t ClockHundredthsNow() { return core::TickCountMs() / 10; }

// Unsigned subtraction keeps the elapsed time correct across a clock wrap. With repeatInterval 0,
// set while no button is held, the first step is due at once. Example: a step at 1000 with
// interval 40 allows the next step from 1040 on.
bool RepeatDue(TDialog& d) {
  const uint32_t now = ClockHundredthsNow();
  if (now - d.lastClock < uint32_t(d.repeatInterval)) return false;
  d.lastClock = now;
  return true;
}

// A new area waits 40 hundredths before its second step. Each further step on the same held area
// waits 5 hundredths.
void UpdateRepeatDelay(TDialog& d, int area) {
  d.repeatInterval = d.lastPressed == area ? kRepeatNext : kRepeatFirst;
  d.lastPressed = area;
}

// The highlight is the copy's CurrentController, so picking a row changes the stored choice
// directly.
int16_t Highlighted(const TDialog& d) { return d.settings.CurrentController; }

// The list colour requires FiveAxisPage to equal exactly 1. The page choice and the greying of the
// rotary row accept any non-zero value.
bool FiveAxis(const TDialog& d, int controller) {
  return controller >= 0 && controller < core::kControllerCount &&
         d.settings.ControllerOptions[controller].FiveAxisPage == 1;
}
bool HighlightedHasFiveAxisPage(const TDialog& d) {
  const int c = Highlighted(d);
  return c >= 0 && c < core::kControllerCount && d.settings.ControllerOptions[c].FiveAxisPage != 0;
}

// Edges count as inside, matching the layout's rectangles, which include their corners.
bool Inside(const core::TScreenRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// ---- Drawing --------------------------------------------------------------------

void DrawControllerList(TDialog& d) {
  const core::TScreenRect& a = d.layout.areas[kAreaList];
  core::FillBar(int16_t(a.left + 1), int16_t(a.top + 1), int16_t(a.right - 1), int16_t(a.bottom - 1),
                core::ColorOfNumber(kWhite));
  const int16_t x = int16_t(d.layout.left + 8);
  const auto name = [&](int c) { return ui::WinToDosText(d.settings.ControllerNames[c].Get()); };
  // At most 15 names are drawn, stopping at the end of the list. With firstRow 98, rows 98 to 111
  // are drawn and the last line stays empty.
  for (int i = 0; i < kListRows && d.firstRow + i < core::kControllerCount; ++i) {
    const int c = d.firstRow + i;
    core::SetDrawColor(FiveAxis(d, c) ? kFiveAxisColor : kBlack);
    ui::CellText(x, int16_t(d.layout.top + 37 + kRowHeight * i), name(c));
  }
  const int h = Highlighted(d);
  // The highlight is drawn only when that controller is visible. It is a bar from y - 3 to y + 9
  // covering the text cell, with the name drawn again in white on top.
  if (h >= d.firstRow && h < d.firstRow + kListRows && h < core::kControllerCount) {
    const int16_t y = int16_t(d.layout.top + 37 + kRowHeight * (h - d.firstRow));
    core::FillBar(int16_t(a.left + 1), int16_t(y - 3), int16_t(a.right - 1), int16_t(y + 9),
                  core::ColorOfNumber(FiveAxis(d, h) ? kFiveAxisColor : kBlack));
    core::SetDrawColor(kWhite);
    ui::CellText(x, y, name(h));
  }
  if (ControllerDialogObserver.listDrawn != nullptr) ControllerDialogObserver.listDrawn(d.firstRow);
}

void DrawControllerListFrame(TDialog& d) {
  const TControllerDialogLayout& l = d.layout;
  core::SetDrawColor(kBlack);
  core::SetCopyMode();
  core::DrawRectOutline(int16_t(l.left + kListLeft), int16_t(l.top + kListTop), int16_t(l.left + kListRight),
                        int16_t(l.bottom - 4));
  core::DrawRectOutline(int16_t(l.left + kListLeft), int16_t(l.top + kListTop - kRowHeight),
                        int16_t(l.left + kListRight), int16_t(l.top + kListTop));
  // The rectangles filled in by DrawScrollBarButtons are discarded here; hit testing uses the
  // matching areas from ControllerDialogLayout.
  core::TScreenRect up{}, pageUp{}, pageDown{}, down{};
  ui::DrawScrollBarButtons(int16_t(l.left + kListRight), int16_t(l.top + kListTop), int16_t(l.bottom - 4),
                           kScrollBarSize, up, pageUp, pageDown, down);
}

void DrawControllerDialogButton(const core::TScreenRect& area, std::string_view caption, std::string_view picture) {
  ui::DrawButton(caption, picture, area, kFace, kBlack, false);
}

void DrawRotaryDiameterLabel(TDialog& d) {
  const float diameter = d.settings.RotaryDiameter;
  // A diameter below a thousandth is no rotary axis: it is kept as exactly 0.
  const bool inUse = std::fabs(diameter) >= 0.001f;
  if (!inUse) d.settings.RotaryDiameter = 0.0f;
  // The label shows in the in-use colour only while the diameter is non-zero after that
  // normalisation.
  ui::GridText(d.layout.panelColumn, int16_t(d.layout.panelRow + kRowRotaryDiameter - 1),
               core::LanguageText(kPanelRowsTable[kRowRotaryDiameter - 1].label, kLabelWidth), kFace,
               inUse ? kRotaryInUse : kBlack, false);
}

std::string RowValueText(const TDialog& d, int row) {
  const core::TNcSettings& s = d.settings;
  switch (row) {
    case 1: return ui::FloatText(8, 3, s.StartX);
    case 2: return ui::FloatText(8, 3, s.StartY);
    case 3: return ui::FloatText(8, 3, s.RotaryDiameter);
    // The coolant flag is shown as the yes or no text of 'J' or 'N'.
    case 4: return ui::YesNoText(s.CoolantOn != 0 ? 'J' : 'N');
    case 5: return ui::FloatText(8, 3, s.EndX);
    case 6: return ui::FloatText(8, 3, s.EndY);
    case 7: return ui::FloatText(8, 3, s.SafeZ);
    case 8: {
      // A mode the list does not hold is shown as its number.
      std::string text = ui::SmallIntText(s.BlockNumberMode, kValueWidth);
      BlockNumberModeText(s.BlockNumberMode, text);
      return text;
    }
    case 9: return ui::SmallIntText(s.SpareToolOffset, kValueWidth);
    default: return {};
  }
}

// The rotary diameter of a five-axis controller is shown as a grey 0; the
// stored value stays, so that browsing over such a controller loses nothing.
void DrawNcParameterPanel(TDialog& d) {
  core::HideCrosshair();
  const TControllerDialogLayout& l = d.layout;
  const int16_t c0 = l.panelColumn, r0 = l.panelRow, valueColumn = int16_t(c0 + kLabelWidth);
  // Cells are 8 pixels wide and 16 high, so the frame starts just left of and above the panel's
  // first cell.
  ui::DrawSunkenFrame(int16_t(c0 * 8 - 4), int16_t(r0 * 16 - 1), int16_t(l.right - 4), int16_t(l.bottom - 4));
  const bool fiveAxis = HighlightedHasFiveAxisPage(d);
  for (int k = 1; k <= kPanelRows; ++k) {
    const int16_t row = int16_t(r0 + k - 1);
    const bool greyed = k == kRowRotaryDiameter && fiveAxis;
    // The rotary label goes through DrawRotaryDiameterLabel before RowValueText reads the value,
    // so a diameter below a thousandth is already zeroed when it is shown.
    if (k == kRowRotaryDiameter && !fiveAxis)
      DrawRotaryDiameterLabel(d);
    else
      ui::GridText(c0, row, core::LanguageText(kPanelRowsTable[k - 1].label, kLabelWidth), kFace,
                   greyed ? kGrey : kBlack, false);
    ui::DrawCellFieldBox(valueColumn, row, kValueWidth);
    const std::string value = greyed ? ui::FloatText(8, 3, 0.0f) : RowValueText(d, k);
    ui::GridText(valueColumn, row, value, kWhite, greyed ? kGrey : kBlack, false);
  }
}

// Only the parts that do not depend on the settings are drawn here; the panel and the list follow
// once the block has been read.
void DrawDialog(TDialog& d) {
  const TControllerDialogLayout& l = d.layout;
  ui::DrawStandardPanel(l.left, l.top, l.right, l.bottom, "");
  DrawControllerListFrame(d);
  DrawControllerDialogButton(l.areas[kAreaParameter], core::LanguageText(2832, -10), "Parameter");
  DrawControllerDialogButton(l.areas[kAreaOk], "OK", "OK");
  DrawControllerDialogButton(l.areas[kAreaEsc], "Esc", "ABBRUCH");
  core::SetDrawColor(kBlack);
  // The two halves of the caption are one sentence: on one line above the
  // buttons and the list's header strip, where the whole width is free; the
  // second half in the strip read as the list's title and hung into its frame.
  core::DrawLabelText(int16_t(l.left + 8), int16_t(l.top + 5),
                      core::LanguageText(2833, -39) + " " + core::LanguageText(2834, -20));
}

// ---- Row editor ---------------------------------------------------------------------

void EditYesNoLetterField(uint8_t& flag, int16_t column, int16_t row, uint8_t& exitCode) {
  // The letters J, Y and O all mean yes and N means no. The last two options are left empty.
  const std::string yes = ui::YesNoText('J'), no = ui::YesNoText('N');
  const std::array<ui::TLetterOption, 6> options = {
      ui::TLetterOption{'J', yes}, ui::TLetterOption{'Y', yes}, ui::TLetterOption{'O', yes},
      ui::TLetterOption{'N', no},  ui::TLetterOption{},         ui::TLetterOption{}};
  char choice = flag != 0 ? 'J' : 'N';
  ui::EditLetterChoiceField(choice, options, column, row, exitCode);
  // Any yes letter stores 1, and anything else stores 0.
  flag = choice == 'J' || choice == 'O' || choice == 'Y' ? 1 : 0;
}

// Entries 0 to 4 hold the mode texts and the list's selection counts from 1; mode 3, for example,
// is selected as 4. With open set the list drops down at once, which happens only on the editor's
// first pass, the one entered by a click.
void EditBlockNumberMode(TDialog& d, int16_t column, int16_t row, bool open, uint8_t& exitCode) {
  auto list = ui::NewDropDownList();
  list->column = column;
  list->row = row;
  list->width = kValueWidth;
  for (int16_t mode = 0; mode <= 4; ++mode) {
    std::string text;
    BlockNumberModeText(mode, text);
    list->entries[mode].Set(text);
  }
  list->selected = int16_t(d.settings.BlockNumberMode + 1);
  ui::RunDropDownList(*list, open);
  // The click that picked an entry of the open list is spent.
  if (open && core::MouseButtonState == kLeftButton) core::MouseButtonState = 0;
  d.settings.BlockNumberMode = int16_t(list->selected - 1);
  exitCode = list->result;
}

// One field of the row editor; the exit code names the key or click that left it.
void EditRow(TDialog& d, int16_t n, bool firstPass, bool goingUp, uint8_t& exitCode) {
  core::TNcSettings& s = d.settings;
  const int16_t column = int16_t(d.layout.panelColumn + kLabelWidth), row = int16_t(d.layout.panelRow + n - 1);
  // The clamp keeps the table index within 0 to 8 for any row number.
  const TPanelRow& range = kPanelRowsTable[std::clamp<int>(n, 1, kPanelRows) - 1];
  // The field edits a local copy of the value, and the setter then writes the result into the
  // settings copy.
  const auto number = [&](float value, auto store) {
    ui::EditFloatField3(value, column, row, range.maximum, range.minimum, exitCode);
    store(value);
  };
  switch (n) {
    case 1: number(s.StartX, [&](float v) { s.StartX = v; }); break;
    case 2: number(s.StartY, [&](float v) { s.StartY = v; }); break;
    case 3:
      // Exit code 4 steps the editor up and 6 steps it down. Entering row 3 from row 2 moves on to
      // row 4, and entering it from row 4 moves on to row 2.
      if (HighlightedHasFiveAxisPage(d)) {
        // Not editable: on to the next row in the direction of travel.
        exitCode = goingUp ? 4 : 6;
      } else {
        number(s.RotaryDiameter, [&](float v) { s.RotaryDiameter = v; });
        // The label is redrawn because the new diameter may change its colour or be zeroed.
        DrawRotaryDiameterLabel(d);
      }
      break;
    case 4: {
      uint8_t flag = s.CoolantOn;
      EditYesNoLetterField(flag, column, row, exitCode);
      s.CoolantOn = flag;
      break;
    }
    case 5: number(s.EndX, [&](float v) { s.EndX = v; }); break;
    case 6: number(s.EndY, [&](float v) { s.EndY = v; }); break;
    case 7: number(s.SafeZ, [&](float v) { s.SafeZ = v; }); break;
    case 8: EditBlockNumberMode(d, column, row, firstPass, exitCode); break;
    case 9: {
      int16_t offset = s.SpareToolOffset;
      ui::EditSmallIntField(offset, 1000, 0, kValueWidth, column, row, exitCode);
      s.SpareToolOffset = offset;
      break;
    }
    default: break;
  }
}

// Each pass edits one row and moves by its exit code. Code 2 goes to the next row, 4 and 7 go up
// and stop at row 1, and 5 and 6 go down and stop at row 9. Codes 3, 8 and 9, or a held left
// button, end the editor. The panel is then redrawn in full.
void EditNcParameterRow(TDialog& d, int16_t n) {
  core::HideCrosshair();
  bool firstPass = true, goingUp = false;
  for (;;) {
    if (ControllerDialogObserver.rowEntered != nullptr) ControllerDialogObserver.rowEntered(n);
    uint8_t exitCode = 0;
    EditRow(d, n, firstPass, goingUp, exitCode);
    firstPass = false;
    switch (exitCode) {
      case 2: n = int16_t(n + 1), goingUp = false; break;
      case 4:
      case 7: n = int16_t(std::max(1, n - 1)), goingUp = true; break;
      case 5:
      case 6: n = int16_t(std::min(kPanelRows, n + 1)), goingUp = false; break;
      default: break;
    }
    // Moving past row 9 with code 2 ends the editor. For example, code 2 on row 9 gives row 10,
    // which becomes exit code 9.
    if (n > kPanelRows) exitCode = 9;
    if (exitCode == 3 || exitCode == 8 || exitCode == 9 || core::MouseButtonState == kLeftButton) break;
  }
  DrawNcParameterPanel(d);
}

// ---- Main loop ------------------------------------------------------------------------

void ScrollTo(TDialog& d, int area, int firstRow) {
  // Each step is throttled by the repeat clock, so a held button does not scroll once per poll.
  if (!RepeatDue(d)) return;
  d.firstRow = int16_t(firstRow);
  DrawControllerList(d);
  UpdateRepeatDelay(d, area);
}

void OpenControllerOptionPage(TDialog& d) {
  const int c = Highlighted(d);
  // Out-of-range indices and controllers 74, 75, 102 and 103 open no page and return without
  // waiting for the release. Controller 101 opens no page but still waits.
  if (c < 0 || c >= core::kControllerCount || c == 74 || c == 75 || c == 102 || c == 103) return;
  // A non-zero FiveAxisPage takes precedence, then controller 100 gets the lathe page, and the
  // rest get the general page. The pages' return values are not used here.
  if (d.settings.ControllerOptions[c].FiveAxisPage != 0) EditFiveAxisControllerOptions(d.settings, c);
  else if (c == 100) EditLatheControllerOptions(d.settings, c);
  else if (c != 101) EditControllerOptions(d.settings, c);
  // The click that closed the page must not reach the list behind it.
  ui::WaitMouseRelease();
}

void PickListRow(TDialog& d) {
  // The row is counted from the top of the list. With the window top at 65, the list starts at 97,
  // so MouseY 130 gives (130 - 97) / 16 = 2, plus firstRow.
  const int row = (core::MouseY - (d.layout.top + kListTop)) / kRowHeight + d.firstRow;
  // Clicking the highlighted row again only waits for the release. A new pick redraws the panel
  // too, because the greying of row 3 follows the highlighted controller.
  if (row >= 0 && row < core::kControllerCount && row != Highlighted(d)) {
    d.settings.CurrentController = int16_t(row);
    DrawControllerList(d);
    DrawNcParameterPanel(d);
  }
  ui::WaitMouseRelease();
}

void HandleLeftButton(TDialog& d) {
  int area = 0;
  while (area < kControllerDialogAreas && !Inside(d.layout.areas[area], core::MouseX, core::MouseY)) ++area;
  const int f = d.firstRow;
  switch (area) {
    case kAreaList: PickListRow(d); break;
    case kAreaLineUp: ScrollTo(d, area, f > 0 ? f - 1 : f); break;
    // Line down is allowed while f + 15 <= 112, so the top line stops at kLastFirstRow.
    case kAreaLineDown: ScrollTo(d, area, f + kListRows <= core::kControllerCount ? f + 1 : f); break;
    case kAreaPageUp: ScrollTo(d, area, f > kListRows ? f - kListRows : 0); break;
    case kAreaPageDown:
      // Example: f = 80 gives 110 <= 112 and moves to 95; f = 83 gives 113 and jumps to
      // kLastFirstRow.
      ScrollTo(d, area, f + 2 * kListRows <= core::kControllerCount ? f + kListRows : kLastFirstRow);
      break;
    case kAreaParameter:
      OpenControllerOptionPage(d);
      d.exitCode = kRunning;
      break;
    case kAreaOk: d.exitCode = kAccepted; break;
    case kAreaEsc: d.exitCode = kCancelled; break;
    case kControllerDialogAreas: break;
    default:
      // Rows 1 to 9 open the editor, while row 10 (area 17) only resets the exit code.
      if (area - kAreaFirstRow + 1 < kLastRow) EditNcParameterRow(d, int16_t(area - kAreaFirstRow + 1));
      d.exitCode = kRunning;
      // A click that ended the editor on another row is handled at once.
      if (core::MouseButtonState != kLeftButton) ui::WaitMouseRelease();
      break;
  }
}

// The wheel (three names a notch) and the page keys scroll the list as its
// bar does; the view behind the dialog never takes them.
void ScrollByWheelAndKeys(TDialog& d) {
  // Scan codes 73 and 81 are taken only when the last key was an extended one. A positive wheel
  // delta scrolls up three names.
  constexpr int kWheelRows = 3, kPgUp = 73, kPgDn = 81;
  const int f = d.firstRow;
  int to = f;
  if (core::WheelDelta != 0) {
    to = core::WheelDelta > 0 ? f - kWheelRows : f + kWheelRows;
    core::WheelDelta = 0;
  } else if (ui::LastKeyExtended == 1 && (ui::LastKeyCode == kPgUp || ui::LastKeyCode == kPgDn)) {
    to = ui::LastKeyCode == kPgUp ? f - kListRows : f + kListRows;
  }
  // The upper bound is at least the current firstRow, so a list opened with firstRow above 98 is
  // not pulled back. From 111, for example, scrolling down stays at 111 and scrolling up reaches
  // 108.
  to = std::clamp(to, 0, std::max(f, kLastFirstRow));
  if (to == f) return;
  d.firstRow = int16_t(to);
  DrawControllerList(d);
}

// This runs after OK and after a cancel alike. It writes the copy back, restores cursor mode 0
// (the dialog set 4) and closes the saved window.
void CloseControllerDialog(TDialog& d) {
  core::TNcSettings& s = d.settings;
  // Mode 1 is forced with a warning whenever controller 2 is chosen with a mode other than 1 or 3.
  if (Highlighted(d) == kKoerner && s.BlockNumberMode != 1 && s.BlockNumberMode != 3) {
    s.BlockNumberMode = 1;
    core::ShowWarning(core::LanguageText(3313, -39) + "\r\n" + core::LanguageText(3314, -39));
  }
  // A five-axis controller takes no rotary diameter; only the one chosen in
  // the end clears it.
  if (HighlightedHasFiveAxisPage(d)) s.RotaryDiameter = 0.0f;
  core::WriteParamBlock(core::kNcSettingsBlock, &s, int(sizeof s));
  ui::WaitMouseRelease();
  core::HideCrosshair();
  core::CursorMode = 0;
  ui::CloseWindow(d.window);
}

}  // namespace

// The window hangs from the right screen edge and is 544 pixels wide. With ScreenMaxX 639, left is
// 95, the list's right edge is 315 and panelColumn is 315 / 8 + 3 = 42.
TControllerDialogLayout ControllerDialogLayout() {
  TControllerDialogLayout l;
  l.right = core::ScreenMaxX;
  l.left = int16_t(l.right - kWindowWidth);
  l.top = kWindowTop;
  l.bottom = kWindowBottom;
  const int16_t listRight = int16_t(l.left + kListRight), listTop = int16_t(l.top + kListTop);
  const int16_t listBottom = int16_t(l.bottom - 4), barLeft = int16_t(listRight - kScrollBarSize);
  const auto rect = [](int x1, int y1, int x2, int y2) {
    return core::TScreenRect{1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
  };
  l.areas[kAreaList] = rect(l.left + kListLeft, listTop, l.left + kListTextRight, listBottom);
  // As the scroll bar's buttons are drawn: line up, page up, page down, line down.
  l.areas[kAreaLineUp] = rect(barLeft, listTop, listRight, listTop + kScrollBarSize);
  l.areas[kAreaPageUp] = rect(barLeft, listTop + kScrollBarSize, listRight, listTop + 2 * kScrollBarSize);
  l.areas[kAreaPageDown] = rect(barLeft, listBottom - 2 * kScrollBarSize, listRight, listBottom - kScrollBarSize);
  l.areas[kAreaLineDown] = rect(barLeft, listBottom - kScrollBarSize, listRight, listBottom);
  const int16_t maxX = core::ScreenMaxX;
  const int16_t buttonTop = int16_t(l.top + kButtonTop), buttonBottom = int16_t(l.top + kButtonBottom);
  l.areas[kAreaParameter] = rect(maxX - kParameterX, buttonTop, maxX - kParameterX + kButtonWidth, buttonBottom);
  l.areas[kAreaOk] = rect(maxX - kOkX, buttonTop, maxX - kOkX + kButtonWidth, buttonBottom);
  l.areas[kAreaEsc] = rect(maxX - kEscX, buttonTop, maxX - kEscX + kButtonWidth, buttonBottom);
  // Three cells right of the list (not four), so that the value boxes stay
  // inside the panel's frame and on the screen.
  l.panelColumn = int16_t(listRight / 8 + 3);
  l.panelRow = 7;
  for (int k = 1; k <= kLastRow; ++k) {
    // Each panel row's hit area is 16 pixels high and reaches the screen edge. With panelRow 7,
    // row 1 spans y 112 to 127.
    const int y = (l.panelRow + k - 1) * 16;
    l.areas[kAreaFirstRow + k - 1] = rect(l.panelColumn * 8, y, maxX, y + 15);
  }
  return l;
}

void BlockNumberModeText(int16_t mode, std::string& text) {
  switch (mode) {
    case 0: text = core::LanguageText(269, -8); break;
    case 1: text = "1,2,3,.."; break;
    case 2: text = "G0:1,2,."; break;
    case 3: text = "10,20,.."; break;
    case 4: text = "TOOL:1,2"; break;
    default: break;
  }
}

int ControllerSelectionDialog() {
  core::HideCrosshair();
  // The cursor mode set here is returned to 0 by CloseControllerDialog.
  core::CursorMode = 4;
  TDialog d;
  d.layout = ControllerDialogLayout();
  d.window.left = d.layout.left;
  d.window.right = d.layout.right;
  d.window.top = d.layout.top;
  d.window.bottom = d.layout.bottom;
  d.window.lines = kSavedLines;
  ui::OpenWindow(d.window);
  DrawDialog(d);
  // The window and static parts are drawn before the settings are read. The list and panel, which
  // depend on them, come after.
  core::ReadParamBlock(core::kNcSettingsBlock, &d.settings, int(sizeof d.settings));
  const int16_t current = d.settings.CurrentController;
  // A stored controller outside 0 to 111 is replaced by 0.
  if (current < 0 || current >= core::kControllerCount) d.settings.CurrentController = 0;
  DrawNcParameterPanel(d);
  // A controller at index 15 or above is put on the top line; lower ones leave the list at its
  // start.
  d.firstRow = d.settings.CurrentController < kListRows ? int16_t(0) : int16_t(d.settings.CurrentController);
  DrawControllerList(d);
  // The repeat clock starts now, and the release wait keeps the click that opened the dialog from
  // picking anything.
  d.lastClock = ClockHundredthsNow();
  ui::WaitMouseRelease();
  while (d.exitCode != kCancelled && d.exitCode != kAccepted) {
    ui::PollViewInput();
    ScrollByWheelAndKeys(d);
    const uint8_t buttons = core::MouseButtonState;
    if (buttons == kLeftButton) {
      HandleLeftButton(d);
    } else if (buttons == 0) {
      d.lastPressed = -1;
      d.repeatInterval = 0;
    }
    // The right button cancels from any area.
    if (buttons == kRightButton) d.exitCode = kCancelled;
  }
  // The result is taken before closing, since the close may change the copy; it does not change
  // CurrentController.
  const int result = d.exitCode == kCancelled ? -1 : Highlighted(d);
  CloseControllerDialog(d);
  return result;
}

void ResetControllerDialogState() { ControllerDialogObserver = TControllerDialogObserver{}; }

}  // namespace nc
