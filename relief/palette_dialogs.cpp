#include "relief/palette_dialogs.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base_drawing.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/side_menus.hpp"
#include "ui/stepper_panel.hpp"
#include "ui/top_line.hpp"
#include "ui/view_input.hpp"

namespace relief {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kNumberColor = 12;
constexpr uint32_t kBarBackground = 0xDCDCFF;  // RGB (220, 220, 255)
constexpr int16_t kLabelWidth = 4, kLabelHeight = 10;
constexpr uint16_t kTextMenuTitle = 1087;
constexpr uint16_t kTextEditorTitle = 3367;
constexpr uint16_t kTextEditTitle = 2195;
constexpr int16_t kRowHeight = 24;
constexpr int kRampFirst = 32;

struct TPaletteChoice {
  int16_t text;
  int16_t code;  // 0: the user-palette editor
};
constexpr TPaletteChoice kChoices[9] = {{767, 1006}, {768, 1007}, {769, 1001},  {770, 1003}, {771, 1002},
                                        {772, 1004}, {2522, 1009}, {2284, 1008}, {3361, 0}};

struct THintLine {
  int16_t text;
};
constexpr THintLine kHints[3] = {{2195}, {2196}, {2197}};

struct TControlRow {
  int16_t text;
};
constexpr TControlRow kControls[5] = {{3362}, {3363}, {3364}, {3365}, {3366}};

int Nearest(double v) { return int(std::nearbyint(v)); }

void Redraw(const TPaletteRedraw& redraw) {
  if (redraw) redraw();
}

ui::TButtonRect Rect(int x1, int y1, int x2, int y2) {
  return {1, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

// The palette loaded into the ramp, then drawn into the bar from the top of
// the ramp at the left down to entry 32 at the right; its number on it.
void DrawPaletteRow(const ui::TButtonRect& bar, const TUserPalette& palette, int row) {
  SetUserPaletteRamp(palette);
  const int n = core::PaletteColorCount, width = bar.right - bar.left;
  if (width <= 0 || n <= kRampFirst) return;
  for (int p = 0; p <= width; ++p) {
    core::SetDrawColor(int16_t(n - Nearest(double(p) * (n - kRampFirst) / width)));
    core::DrawLine(int16_t(bar.left + p), bar.top, int16_t(bar.left + p), int16_t(bar.bottom + 1));
  }
  core::SetDrawColor(kNumberColor);
  core::DrawLabelText(int16_t(bar.left + 4), int16_t(bar.top + 6), std::to_string(row + 1));
}

void DrawEditorRows(const TUserPaletteEditorLayout& l, const TUserPalettes& palettes) {
  for (int i = 0; i < kUserPaletteCount; ++i) {
    DrawPaletteRow(l.bar[i], palettes[size_t(i)], i);
    ui::DrawIconButton("_GRAFINVERS", l.invert[i], ui::kButtonFace, kBlack, palettes[size_t(i)].invert != 0);
    ui::DrawIconButton("Eingabe", l.edit[i], ui::kButtonFace, kBlack, false);
  }
}

// The ramp a running dialog left: the chosen palette, or back to the stored one.
void ApplyStoredRamp() { ApplyPaletteFromSettings(); }

}  // namespace

// ---- Palette bar ---------------------------------------------------------------------------

void DrawPaletteBar() {
  const int16_t x = ui::PaletteBarX;
  if (x <= 0 || core::PaletteColorCount <= 16) return;
  core::FillBar(int16_t(x - 10), 0, int16_t(x + 16), 25, kBarBackground);
  DrawPaletteBarAt(x, 0, 25, 16);
}

void DrawPaletteBarAt(int16_t x, int16_t y, int16_t h, int16_t w) {
  if (h <= 0) return;
  const int n = core::PaletteColorCount;
  core::SetCopyMode();
  for (int r = 0; r <= h; ++r) {
    core::SetDrawColor(int16_t(Nearest(double(n - kRampFirst) / h * (h - r)) + kRampFirst));
    core::DrawLine(x, int16_t(y + r), int16_t(x + w), int16_t(y + r));
  }
  core::SetDrawColor(kBlack);
  const int q = (h + 1) / 4;
  const struct {
    int row, length;
  } ticks[] = {{y, 4}, {y + q - 1, 2}, {y + 2 * q - 1, 3}, {y + 3 * q - 1, 2}, {y + 4 * q - 1, 4}};
  for (const auto& t : ticks) core::DrawLine(int16_t(x - t.length), int16_t(t.row), x, int16_t(t.row));
  const auto label = [&](const char* s, int row) {
    const int16_t width = core::LabelTextWidthSized(s, kLabelWidth, kLabelHeight);
    core::DrawLabelTextSized(int16_t(x - 5 - width), int16_t(row), s, kLabelWidth, kLabelHeight);
  };
  label("0", y + 2);
  label("1", y + h - 8);
  ui::TabMenuOverdrawn = 1;
}

// ---- Palette menu --------------------------------------------------------------------------

ui::TChoiceMenu PaletteChoiceMenu() {
  static ui::TChoiceNoteLines notes;  // the menu points at them while it runs
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextMenuTitle, -39);
  menu.pictureName = "ReliefFarben";
  menu.pictureWidth = 48, menu.pictureHeight = 64;
  for (size_t i = 0; i < 3; ++i) {
    const THintLine& hint = kHints[i];
    notes[i] = core::LanguageText(hint.text, -39);
  }
  menu.noteLines = &notes;
  for (size_t i = 0; i < 9; ++i) {
    const TPaletteChoice& c = kChoices[i];
    menu.entries[i] = core::LanguageText(c.text, -39);
    menu.pictureKeys[i] = "PaletteAusw";
  }
  return menu;
}

void RunPaletteMenu(const TPaletteRedraw& redraw) {
  ui::TChoiceMenu menu = PaletteChoiceMenu();
  ui::RunChoiceMenu(menu);
  if (menu.selection < 1 || menu.selection > 9) return;
  const int16_t code = kChoices[size_t(menu.selection - 1)].code;
  if (code == 0) {
    RunUserPaletteEditor(redraw);
  } else {
    SetPaletteKind(code);
    DrawPaletteBar();
    StorePaletteCode(code);
  }
  Redraw(redraw);
}

// ---- User-palette editor --------------------------------------------------------------------

TUserPaletteEditorLayout LayoutUserPaletteEditor(int16_t mouseX, int16_t mouseY) {
  (void)mouseX;  // the editor stands at the right screen edge
  TUserPaletteEditorLayout l;
  const int right = core::ScreenMaxX, left = right - 200;
  int top = mouseY - 64, bottom = mouseY + 160;
  const int lowest = core::ViewWindow.bottom;
  if (bottom > lowest) top -= bottom - lowest, bottom = lowest;
  if (top < 0) bottom -= top, top = 0;
  l.window = Rect(left, top, right, bottom);
  l.cancel = Rect(right - 28, top + 4, right - 6, top + 26);
  l.ok = Rect(right - 52, top + 4, right - 30, top + 26);
  for (int i = 0; i < kUserPaletteCount; ++i) {
    const int y = top + kRowHeight * (i + 1) + 4;
    l.bar[i] = Rect(left + 4, y, right - 53, y + kRowHeight - 2);
    l.invert[i] = Rect(right - 52, y, right - 29, y + kRowHeight - 2);
    l.edit[i] = Rect(right - 28, y, right - 5, y + kRowHeight - 2);
  }
  return l;
}

bool RunUserPaletteEditor(const TPaletteRedraw& redraw) {
  TUserPalettes palettes = ReadUserPalettes();
  const TUserPaletteEditorLayout l = LayoutUserPaletteEditor(core::MouseX, core::MouseY);
  ui::TScreenWindow window;
  window.left = l.window.left, window.right = l.window.right;
  window.top = l.window.top, window.bottom = l.window.bottom;
  window.lines = int16_t((window.bottom - window.top) / 16 + 2);
  ui::EnterArrowCursorMode();
  ui::WaitMouseRelease();
  ui::OpenWindow(window);
  ui::DrawGradientPanel(window.left, window.top, window.right, window.bottom,
                        core::LanguageText(kTextEditorTitle, -39));
  ui::TButtonRect ok{}, cancel{};
  ui::PlaceCancelPictureButton(l.cancel.left, l.cancel.top, cancel);
  ui::PlaceOkPictureButton(l.ok.left, l.ok.top, ok);
  DrawEditorRows(l, palettes);
  ApplyStoredRamp();  // drawing the rows loaded each palette in turn
  int chosen = -1;
  bool accepted = false;
  for (;;) {
    ui::PollScreenInput();
    const int16_t buttons = core::MouseButtons();
    if (buttons == 4 || (buttons == 2 && ui::MouseInButton(cancel))) break;
    if (buttons == 2 && ui::MouseInButton(ok)) {
      accepted = true;
      break;
    }
    if (buttons != 2) continue;
    for (int i = 0; i < kUserPaletteCount; ++i) {
      TUserPalette& p = palettes[size_t(i)];
      if (ui::MouseInButton(l.invert[i])) {
        p.invert = p.invert != 0 ? 0 : 1;
        DrawEditorRows(l, palettes);
      } else if (ui::MouseInButton(l.edit[i])) {
        EditUserPalette(p, window.left, window.top, redraw);
        DrawEditorRows(l, palettes);
      } else if (!ui::MouseInButton(l.bar[i])) {
        continue;
      }
      chosen = i;
      SetUserPaletteRamp(p);
      Redraw(redraw);
      break;
    }
    ui::WaitMouseRelease();
  }
  ui::WaitMouseRelease();
  ui::CloseWindow(window);
  if (accepted) {
    WriteUserPalettes(palettes);
    if (chosen >= 0) StorePaletteCode(int16_t(kFirstUserPaletteCode + chosen));
  }
  ApplyStoredRamp();
  return accepted;
}

bool EditUserPalette(TUserPalette& palette, int16_t besideLeft, int16_t top, const TPaletteRedraw& redraw) {
  const TUserPalette kept = palette;
  TUserPalette edited = palette;
  // The five controls in record order, copied: the record's fields are packed.
  float values[5] = {edited.red, edited.green, edited.blue, edited.start, edited.master};
  const auto store = [&] {
    edited.red = values[0], edited.green = values[1], edited.blue = values[2];
    edited.start = values[3], edited.master = values[4];
  };
  ui::TStepperEntry entries[5];
  for (size_t i = 0; i < 5; ++i) {
    ui::TStepperEntry& e = entries[i];
    e.value = std::clamp(std::isfinite(values[i]) ? values[i] : 0.0f, -127.0f, 127.0f);
    values[i] = e.value;
    e.minimum = -127, e.maximum = 127, e.step = 1.0f, e.decimals = 0;
    const TControlRow& control = kControls[i];
    e.caption = core::LanguageText(control.text, -39) + ":";
  }
  store();
  // The panel stands left of the caller's window: a column of the bar, then the steppers.
  const int16_t stepperColumn = int16_t(std::max(9, (besideLeft - 176) / 8 - 1));
  const int16_t leftColumn = int16_t(stepperColumn - 8);
  const int16_t topRow = int16_t(std::clamp(top / 16, 1, std::max(1, (core::ScreenMaxY - 272) / 16)));
  const std::string caption = core::LanguageText(kTextEditTitle, -39);
  ui::TScreenWindow window;
  ui::LayoutStepperPanel(leftColumn, stepperColumn, topRow, 5, entries, window, caption);
  ui::OpenStepperPanel(5, entries, window, caption);
  const auto show = [&] {
    SetUserPaletteRamp(edited);
    DrawPaletteBarAt(int16_t(window.left + 18), int16_t(window.top + 28), 240, 32);
  };
  show();
  uint8_t exitCode = 0;
  for (;;) {
    ui::PollStepperPanel(5, entries, caption, exitCode);
    if (exitCode != 0) break;
    for (size_t i = 0; i < 5; ++i) values[i] = entries[i].value;
    store();
    show();
    Redraw(redraw);
  }
  ui::CloseWindow(window);
  if (exitCode != 2) {
    palette = kept;
    SetUserPaletteRamp(palette);
    return false;
  }
  palette = edited;
  palette.spare = 0;
  palette.invert = 0;
  return true;
}

}  // namespace relief
