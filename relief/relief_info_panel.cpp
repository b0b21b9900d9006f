/*
 * Shows the head of the work relief, or of a named relief file, in a single window held in gPanel.
 * OpenReliefInfoPanel replaces any earlier panel and registers ReliefInfoDialog as its repaint
 * routine. Each repaint re-reads the file head, formats it with ReliefInfoTexts and draws six
 * labelled lines, seven icons and the relief name. WaitReliefInfoPanelClose polls input until the
 * close click, then frees the panel; the dialog and the wait do nothing while no panel is open.
 */
#include "relief/relief_info_panel.hpp"

#include <memory>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/work_area.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_header.hpp"
#include "ui/buttons.hpp"
#include "ui/info_lines.hpp"
#include "ui/own_windows.hpp"
#include "ui/view_input.hpp"

namespace relief {

namespace {

constexpr int16_t kBlack = 274;
constexpr int16_t kNameColor = 1;
constexpr uint16_t kTextCaption = 1803;
constexpr uint16_t kTextWithOffset = 336, kTextWithoutOffset = 337;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kPanelRight = 472, kPanelLines = 10;

struct TInfoRow {
  int16_t text;  // the label of the line
};
// One label for each of the six value lines drawn by ReliefInfoDialog, in the same order as the
// rows of TReliefInfoValues.
constexpr TInfoRow kRows[6] = {{1222}, {1223}, {1224}, {1804}, {1805}, {1226}};
// Seven icons are stacked 16 pixels apart, one more than the text lines, so the last sits beside
// the name line.
const char* const kIcons[7] = {"SPEICHE", "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                               "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};

struct TReliefInfoPanel {
  ui::TScreenWindow window;
  std::string fileName;
  uint8_t closeBox = 0;
};
std::unique_ptr<TReliefInfoPanel> gPanel;

// The close box sits in the window's top right corner, about 23 pixels square.
ui::TButtonRect CloseBox(const ui::TScreenWindow& w) {
  return {1, int16_t(w.right - 26), int16_t(w.top + 4), int16_t(w.right - 3), int16_t(w.top + 26)};
}

// Both give eight characters: lengths with three decimals, counts with none.
std::string Length(double v) { return ui::FloatText(8, 3, float(v)); }
std::string Count(double v) { return ui::FloatText(8, 0, float(v)); }

}  // namespace

TReliefInfoValues ReliefInfoTexts(const core::TReliefHeader& h) {
  // The offset is added only while ReliefZOffsetMode is set, which matches the "[Z=...]" mark in
  // the caption.
  const double zOffset = core::ReliefZOffsetMode != 0 ? h.ZOffset : 0.0;
  // The count of raw steps between the bounds: -100..900 gives 1000.
  const double range = double(h.RawMax) - h.RawMin;
  TReliefInfoValues v;
  // Two bytes per cell plus 128, in units of 1024: 1000 x 500 cells give about 976.7.
  v[0][0] = Count((double(h.Columns) * h.Rows * 2 + 128) / 1024);
  v[1] = {Count(h.Columns), Count(h.Rows), Count(range)};
  v[2] = {Length(double(h.Columns) * h.StepX), Length(double(h.Rows) * h.StepY), Length(range * h.ZScale)};
  v[3] = {Length(h.OriginX), Length(h.OriginY), Length(double(h.RawMin) * h.ZScale + zOffset)};
  v[4] = {Length(h.OriginX + (h.Columns - 1.0) * h.StepX), Length(h.OriginY + (h.Rows - 1.0) * h.StepY),
          Length(double(h.RawMax) * h.ZScale + zOffset)};
  v[5] = {Length(h.StepX), Length(h.StepY), ui::FloatText(8, 4, h.ZScale)};
  return v;
}

void ShowReliefInfoPanel() {
  // Without data only the error text appears and no panel is opened.
  if (!WorkReliefHasData()) {
    core::ShowErrorText(kTextNoData);
    return;
  }
  ShowWorkReliefInfo(true);
  WaitReliefInfoPanelClose();
}

void ShowWorkReliefInfo(bool closeBox) { ShowReliefInfoFor(ReliefWorkFileName(), closeBox); }

void ShowReliefInfoFor(const std::string& name, bool closeBox) {
  core::HideCrosshair();
  OpenReliefInfoPanel(name, closeBox);
  ReliefInfoDialog();
}

void OpenReliefInfoPanel(const std::string& name, bool closeBox) {
  // Closing first keeps at most one panel and one registered window.
  CloseReliefInfoPanel();
  gPanel = std::make_unique<TReliefInfoPanel>();
  ui::TScreenWindow& w = gPanel->window;
  w.left = 0, w.right = kPanelRight, w.top = 0;
  w.bottom = int16_t(16 * kPanelLines - 1);
  w.lines = kPanelLines;
  gPanel->fileName = name;
  gPanel->closeBox = closeBox ? 1 : 0;
  ui::OpenRepaintWindow(ReliefInfoDialog, w);
}

void CloseReliefInfoPanel() {
  if (!gPanel) return;
  ui::CloseRepaintWindow(gPanel->window);
  gPanel.reset();
}

bool ReliefInfoPanelOpen() { return gPanel != nullptr; }

void ReliefInfoDialog() {
  if (!gPanel) return;
  const ui::TScreenWindow& w = gPanel->window;
  core::TReliefHeader h;
  // The head is read anew on every repaint, so the panel follows the file. A missing file draws
  // the zero head.
  ReadReliefFileHeader(gPanel->fileName, h);
  const uint16_t zText = core::ReliefZOffsetMode != 0 ? kTextWithOffset : kTextWithoutOffset;
  ui::DrawStandardPanel(w.left, w.top, w.right, w.bottom,
                        core::LanguageText(kTextCaption, -39) + "  [Z=" + core::LanguageText(zText, -39) + "]");
  if (gPanel->closeBox != 0) ui::DrawIconButton("Abbruch", CloseBox(w), ui::kButtonFace, kBlack, false);
  for (int k = 0; k < 7; ++k)
    core::DrawBitmapResource(int16_t(w.left + 8), int16_t(w.top + 32 + 16 * k), 16, 16, kIcons[k], platform::kSrcCopy);
  const TReliefInfoValues values = ReliefInfoTexts(h);
  core::SetCopyMode();
  core::SetDrawColor(kBlack);
  static const char* const kAxes[3] = {"x=", "y=", "z="};
  for (int line = 0; line < 6; ++line) {
    const int16_t y = int16_t(w.top + 36 + 16 * line);
    const TInfoRow& row = kRows[line];
    core::DrawLabelText(int16_t(w.left + 32), y, core::LanguageText(row.text, -39));
    if (line == 0) {
      core::DrawLabelText(int16_t(w.left + 232), y, values[0][0]);
      continue;
    }
    for (int a = 0; a < 3; ++a)
      core::DrawLabelText(int16_t(w.left + 216 + 88 * a), y, kAxes[a] + values[size_t(line)][size_t(a)]);
  }
  core::SetDrawColor(kNameColor);
  core::DrawLabelText(int16_t(w.left + 32), int16_t(w.top + 135), core::ReliefHeaderName(h));
}

void WaitReliefInfoPanelClose() {
  if (!gPanel) return;
  const ui::TButtonRect box = CloseBox(gPanel->window);
  // Waiting for the release first keeps the press that opened the panel from closing it at once.
  ui::WaitMouseRelease();
  for (;;) {
    ui::PollScreenInput();
    const int16_t buttons = core::MouseButtons();
    // Button value 4 closes anywhere; value 2 closes only inside the close box.
    if (buttons == 4 || (buttons == 2 && ui::MouseInButton(box))) break;
  }
  ui::WaitMouseRelease();
  CloseReliefInfoPanel();
}

// Drops the panel without CloseRepaintWindow, unlike CloseReliefInfoPanel.
void ResetReliefInfoPanelState() { gPanel.reset(); }

}  // namespace relief
