#include "machine/job_progress.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "core/system_helpers.hpp"
#include "drawing/record_pages.hpp"
#include "machine/machine_driver.hpp"
#include "platform/surface.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/path_drawing.hpp"
#include "ui/screen_text.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace machine {

namespace {

constexpr uint32_t kValueFieldRgb = 0xC0C0C8;  // RGB (192, 192, 200)
constexpr int32_t kRefreshSlotMs = 2000;

// Row y values relative to the window's top, in the order of ProgressRow.
constexpr std::array<int16_t, kProgressRowCount> kRowOffsets = {56, 104, 152, 168, 184, 232, 248, 264, 312, 328, 376};

struct TProgressGroup {
  int16_t text, length;
  ProgressRow first, last;
};
constexpr TProgressGroup kGroups[] = {
    {828, 15, kRowPiece, kRowPiece},       {830, 39, kRowContours, kRowContours},
    {829, 39, kRowPercent, kRowToolTotal}, {2471, 20, kRowElapsed, kRowTotalTime},
    {2472, 20, kRowFeedXY, kRowFeedZ},     {834, 15, kRowSpindle, kRowSpindle},
};

int32_t Slot(uint32_t tick) { return int32_t(tick / kRefreshSlotMs); }

void ShowValue(const TJobProgress& p, ProgressRow row, std::string_view text) {
  DrawProgressValue(p.fieldLeft, p.fieldRight, p.rowY[row], text);
}

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

void DrawWindowFrame(TJobProgress& p) {
  const int16_t left = p.window.left, top = p.window.top, right = p.window.right;
  ui::DrawStandardPanel(left, top, right, p.window.bottom, core::LanguageText(827, 15));
  for (const TProgressGroup& g : kGroups) {
    const int16_t y1 = int16_t(p.rowY[g.first] - 30), y2 = int16_t(p.rowY[g.last] + 12);
    ui::DrawRaisedFrame(int16_t(left + 6), y1, int16_t(right - 6), y2);
    DrawProgressLabel(int16_t(left + 12), int16_t(y1 + 12), core::LanguageText(g.text, int16_t(-g.length)));
  }
  const int16_t iconX = int16_t(left + 10);
  DrawProgressIcon(iconX, p.rowY[kRowPercent], "Prozent");
  DrawProgressIcon(iconX, p.rowY[kRowMillimetres], "Millimeter");
  DrawProgressIcon(iconX, p.rowY[kRowToolTotal], "Summe");
  DrawProgressIcon(iconX, p.rowY[kRowElapsed], "ZeitVerstrichen");
  DrawProgressIcon(iconX, p.rowY[kRowRemaining], "ZeitBenoetigt");
  DrawProgressIcon(iconX, p.rowY[kRowTotalTime], "Summe");
  DrawProgressLabel(iconX, p.rowY[kRowFeedXY], "xy");
  DrawProgressLabel(iconX, p.rowY[kRowFeedZ], "z");
  DrawProgressIcon(iconX, p.rowY[kRowSpindle], "Werkzeug");
  core::SetDrawColor(12);
  core::DrawLabelText(int16_t(left + 12), int16_t(top + 416), core::LanguageText(371, -17));
}

void DrawTimes(TJobProgress& p, uint32_t now) {
  int32_t totalMs = 0, remainingMs = 0;
  const uint32_t elapsed = now - p.startTick;
  if (!EstimateJobTime(p.toolLengthDone, p.toolLengthTotal, elapsed, totalMs, remainingMs)) return;
  const int32_t seconds[3] = {int32_t(elapsed / 1000), remainingMs / 1000, totalMs / 1000};
  for (int k = 0; k < 3; ++k) {
    ShowValue(p, ProgressRow(kRowElapsed + k), ui::DurationText(seconds[k]));
    p.shownSeconds[size_t(k)] = seconds[k];
  }
}

// The values that changed since they were last drawn.
void DrawChangedValues(TJobProgress& p) {
  if (p.piece != p.shownPiece) ShowValue(p, kRowPiece, std::to_string(p.shownPiece = p.piece));
  if (float(p.contoursDone) != p.shownContours) {
    p.shownContours = float(p.contoursDone);
    ShowValue(p, kRowContours, std::to_string(p.contoursDone));
  }
  if (p.toolLengthDone != p.shownToolDone) {
    const int16_t percent = int16_t(std::lround(std::clamp(100.0 * p.toolLengthDone / p.toolLengthTotal, 0.0, 999.0)));
    if (percent != p.shownPercent) ShowValue(p, kRowPercent, ui::FloatText(3, 0, p.shownPercent = percent));
    ShowValue(p, kRowMillimetres, ui::FloatText(10, 0, p.shownToolDone = p.toolLengthDone));
    if (p.toolLengthTotal != p.shownToolTotal)
      ShowValue(p, kRowToolTotal, ui::FloatText(10, 0, p.shownToolTotal = p.toolLengthTotal));
  }
  if (p.feedXY != p.shownFeedXY) ShowValue(p, kRowFeedXY, ui::FloatText(8, 3, p.shownFeedXY = p.feedXY));
  if (p.feedZ != p.shownFeedZ) ShowValue(p, kRowFeedZ, ui::FloatText(8, 3, p.shownFeedZ = p.feedZ));
  if (p.spindleSpeed != p.shownSpindle)
    ShowValue(p, kRowSpindle, ui::FloatText(8, 0, float(p.shownSpindle = p.spindleSpeed)));
}

bool MouseInWindow(const ui::TScreenWindow& w) {
  return core::MouseX >= w.left && core::MouseX <= w.right && core::MouseY >= w.top && core::MouseY <= w.bottom;
}

}  // namespace

bool EstimateJobTime(float done, float total, uint32_t elapsedMs, int32_t& totalMs, int32_t& remainingMs) {
  if (!(total > 0)) return false;
  // The share is compared in the precision the run keeps it in, so that
  // exactly 1/1000 still shows no time.
  const float share = done / total;
  if (!(share > 0.001f)) return false;
  // More done than the tool's measured path (a job whose length was not
  // measured whole) is all done: no time remains, none below zero.
  double f = std::min(double(share), 1.0);
  if (f < 0.55) f *= 1.0 + std::pow((0.55 - f) / 0.55, 2);
  const double t = std::min(std::round(double(elapsedMs) / f), 2.0e9);
  totalMs = int32_t(t);
  remainingMs = totalMs - int32_t(elapsedMs);
  return true;
}

void DrawProgressLabel(int16_t x, int16_t y, std::string_view text) {
  core::SetDrawColor(0);
  core::DrawLabelText(x, y, text);
}

void DrawProgressValue(int16_t x1, int16_t x2, int16_t y, std::string_view text) {
  core::FillBar(x1, y, x2, int16_t(y + 10), kValueFieldRgb);
  core::SetDrawColor(1);
  core::DrawLabelText(int16_t(x2 - core::LabelTextWidth(text)), y, text);
}

void DrawProgressIcon(int16_t x, int16_t y, std::string_view keyword) {
  core::DrawBitmapResource(x, int16_t(y - 4), 16, 16, keyword, platform::kSrcCopy);
}

void OpenJobProgressWindow(TJobProgress& p) {
  core::HideCrosshair();
  ui::TScreenWindow& w = p.window;
  w.left = int16_t(core::ScreenMaxX - 175), w.right = core::ScreenMaxX;
  w.top = core::ScreenMaxY <= 550 ? 4 : 52;
  w.lines = 28;
  w.bottom = int16_t(w.top + 28 * 16 - 1);
  ui::OpenWindow(w);
  p.textColumn = int16_t(w.left / 8), p.textRow = int16_t(w.top / 16);
  p.fieldLeft = int16_t(w.left + 28), p.fieldRight = int16_t(w.right - 12);
  for (size_t k = 0; k < kProgressRowCount; ++k) p.rowY[k] = int16_t(w.top + kRowOffsets[k]);
  DrawWindowFrame(p);

  ShowValue(p, kRowPiece, std::to_string(p.piece));
  ShowValue(p, kRowContours, std::to_string(p.contoursDone));
  ShowValue(p, kRowPercent, "0");
  ShowValue(p, kRowMillimetres, ui::FloatText(10, 0, p.toolLengthDone));
  ShowValue(p, kRowToolTotal, ui::FloatText(10, 0, p.toolLengthTotal));
  for (int k = 0; k < 3; ++k) ShowValue(p, ProgressRow(kRowElapsed + k), "0");
  ShowValue(p, kRowFeedXY, ui::FloatText(8, 3, p.feedXY));
  ShowValue(p, kRowFeedZ, ui::FloatText(8, 3, p.feedZ));
  ShowValue(p, kRowSpindle, ui::FloatText(8, 0, float(p.spindleSpeed)));

  p.startTick = core::TickCountMs();
  p.refreshSlot = Slot(p.startTick);
  p.pendingRefreshes = 0, p.shownPercent = 0, p.shownToolTotal = 0, p.shownSpindle = 0, p.stopFlag = 0;
  p.shownPiece = p.piece, p.shownContours = float(p.contoursDone), p.shownToolDone = p.toolLengthDone;
  p.shownFeedXY = p.feedXY, p.shownFeedZ = p.feedZ, p.shownLifeLimit = p.toolLifeLimit;
  p.refreshes = 0;
  p.shownSeconds = {-1, -1, -1};
  ui::WaitMouseRelease();
}

void UpdateJobProgress(TJobProgress& p, bool force) {
  if (!(p.toolLengthTotal > 0)) return;
  ui::PollScreenInput();
  const uint8_t buttons = core::MouseButtonState;
  if ((buttons == 2 && MouseInWindow(p.window)) || buttons == 4) {
    p.stopFlag = core::AskYesNoByNumber(29) ? 1 : 0;
    // "No" to the window's close button answers the request: the job goes
    // on, and the question does not come back at the next look.
    if (p.stopFlag == 0) core::CloseRequested = false;
  }
  if (p.stopFlag == 0) core::RepaintFlag = 0;

  const uint32_t now = core::TickCountMs();
  const int32_t slot = Slot(now);
  if (force || slot != p.refreshSlot) ++p.pendingRefreshes, p.refreshSlot = slot;
  if (!force && p.pendingRefreshes == 0) return;
  p.pendingRefreshes = 0;
  core::HideCrosshair();
  ++p.refreshes;
  DrawChangedValues(p);
  DrawTimes(p, now);
}

void ShowJobProgressNow(TJobProgress& p) {
  if (!(p.toolLengthTotal > 0)) return;
  core::HideCrosshair();
  ++p.refreshes;
  DrawChangedValues(p);
  DrawTimes(p, core::TickCountMs());
}

void CloseJobProgressWindow(TJobProgress& p) {
  core::SleepMs(500);
  core::HideCrosshair();
  ui::CloseWindow(p.window);
}

// ---- Job summary -------------------------------------------------------------------

bool JobSummaryLines(const core::TMachineRecord& rec, const TMachineJob& job, std::array<std::string, 7>& labels,
                     std::array<std::string, 7>& values) {
  const uint8_t type = rec.MachineType;
  if (type == kVhf || type == kGravograph || type == kRoland3D) return false;
  labels = {}, values = {};
  auto label = [](int16_t n) { return core::LanguageText(n, -39); };
  labels[0] = label(2468), values[0] = std::to_string(+rec.SpindleTool);
  labels[1] = label(2466), values[1] = std::to_string(job.toolCount);
  labels[2] = label(2469), values[2] = Trimmed(core::LanguageText(rec.AutoToolChanger == 'J' ? 100 : 101, 5)).substr(0, 8);
  labels[3] = label(2470);
  const uint8_t method = rec.ToolLengthMethod;
  if (method >= 1 && method <= 3) values[3] = Trimmed(core::LanguageText(int16_t(1578 + method), 9)).substr(0, 8);
  if (job.probeLineCount > 0) labels[4] = label(2467), values[4] = std::to_string(job.probeLineCount);
  double length = 0;
  float deepest = 0;
  const int tools = std::min<int>(job.toolCount, int(job.tools.size()));
  for (int k = 0; k < tools; ++k) {
    length += double(job.tools[size_t(k)].Value108);
    if (size_t(k) < job.toolStats.size()) deepest = std::max(deepest, job.toolStats[size_t(k)].deepestZ);
  }
  labels[5] = label(2721), values[5] = Trimmed(ui::FloatText(12, 3, float(length)));
  labels[6] = label(2722), values[6] = Trimmed(ui::FloatText(12, 3, deepest));
  return true;
}

void ShowJobSummary(const core::TMachineRecord& rec, const TMachineJob& job) {
  std::array<std::string, 7> labels, values;
  if (!JobSummaryLines(rec, job, labels, values)) return;
  const std::string_view l[7] = {labels[0], labels[1], labels[2], labels[3], labels[4], labels[5], labels[6]};
  const std::string_view v[7] = {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
  ui::ShowLabelValuePanel(l, v);
}

// ---- Travel outline ----------------------------------------------------------------

void FillBoxInView(const core::TBox2D& box, int16_t colour) {
  const float x1 = box.min.x, y1 = box.min.y, x2 = box.max.x, y2 = box.max.y;
  if (x1 < ui::ViewOriginX || y1 < ui::ViewOriginY || x2 > ui::ViewEndX || y2 > ui::ViewEndY) return;
  int16_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  ui::WorldToScreen(x1, y1, sx1, sy1);
  ui::WorldToScreen(x2, y2, sx2, sy2);
  core::SetFillStyle(1, colour);
  core::DrawFilledRect(std::min(sx1, sx2), std::min(sy1, sy2), std::max(sx1, sx2), std::max(sy1, sy2));
}

void DrawJobPathShifted(const TMachineJob& job, float shiftX, float shiftY) {
  drawing::TChannel in;
  if (!in.Open(job.pathFile, core::kChannelPath)) return;
  core::SetPenColor(0);
  core::SetDrawColor(0);
  ui::WorldMoveTo(0, 0);
  std::vector<core::TPathRecord> page(core::kPageRecords);
  for (;;) {
    uint16_t read = 0;
    if (!in.Read(page.data(), core::kPageRecords, read)) return;
    for (uint16_t k = 0; k < read; ++k) {
      core::TPathRecord r = page[k];
      if (r.kind < 10 || r.kind > 12) continue;
      r.x += shiftX, r.y += shiftY;
      ui::DrawVectorRecordPlain(r);
    }
    if (read < core::kPageRecords) return;
  }
}

void ShowTravelLimitOutline(const TMachineJob& job, const core::TMachineRecord& rec) {
  const core::TFixture& f = rec.Fixtures[std::clamp<int>(rec.CurrentFixture, 1, core::kFixtureCount) - 1];
  const float jx1 = job.extents.min.x, jy1 = job.extents.min.y, jx2 = job.extents.max.x, jy2 = job.extents.max.y;
  const float fx = f.X, fy = f.Y;
  const float shiftX = f.CentreX == 'J' ? fx - (jx1 + jx2) / 2 : fx;
  const float shiftY = f.CentreY == 'J' ? fy - (jy1 + jy2) / 2 : fy;
  const float tx = rec.TravelX, ty = rec.TravelY;
  const core::TBox2D table{{1, 0, 0}, {5, tx, ty}};
  const core::TBox2D jobBox{{1, jx1 + shiftX, jy1 + shiftY}, {5, jx2 + shiftX, jy2 + shiftY}};
  const float bx1 = jobBox.min.x, by1 = jobBox.min.y, bx2 = jobBox.max.x, by2 = jobBox.max.y;
  ui::FitViewToRect({{1, std::min(0.0f, bx1), std::min(0.0f, by1)}, {5, std::max(tx, bx2), std::max(ty, by2)}});
  FillBoxInView(table, 12);
  FillBoxInView(jobBox, 10);
  DrawJobPathShifted(job, shiftX, shiftY);
  ui::ClearInfoArea();
  ui::WriteGridText(1, 2, "   OK   ", 10, 0);
  ui::WriteGridText(10, 2, " Error! ", 12, 0);
  const float corners[2][2] = {{bx1, by1}, {bx2, by2}};
  for (const auto& c : corners) {
    ui::DrawWorldMarker(2, c[0], c[1]);
    ui::DrawWorldLabel(Trimmed(ui::FloatText(12, 3, c[0])) + " / " + Trimmed(ui::FloatText(12, 3, c[1])), 274, c[0],
                       c[1]);
  }
}

// ---- Jog helpers ---------------------------------------------------------------------

float JogStepSize(int16_t index) {
  static constexpr float kSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500};
  return index >= 0 && index < int16_t(std::size(kSteps)) ? kSteps[index] : 1000.0f;
}

void DrawValueBar(const core::TScreenRect& rect, float total, float value) {
  core::HideCrosshair();
  const int16_t left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  const int32_t width = right - left - 2;
  const double share = total != 0 ? double(width) / double(total) * double(value) : 0.0;
  const int32_t filled = int32_t(std::clamp(std::round(share), 0.0, double(std::max(width, 0))));
  core::SetFillStyle(1, 15);
  core::DrawFilledRect(int16_t(left + 1), int16_t(top + 2), int16_t(left + 1 + filled), int16_t(bottom - 2));
  if (left + 1 + filled < right - 1) {
    core::SetFillStyle(1, 260);
    core::DrawFilledRect(int16_t(left + 2 + filled), int16_t(top + 2), int16_t(right - 1), int16_t(bottom - 2));
  }
  const std::string text = ui::FloatText(5, 2, value);
  core::SetDrawColor(274);
  core::DrawLabelText(int16_t((left + right - core::LabelTextWidth(text)) / 2), int16_t((top + bottom) / 2 - 4), text);
}

}  // namespace machine
