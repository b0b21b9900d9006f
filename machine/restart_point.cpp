#include "machine/restart_point.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/base_drawing.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_dialog.hpp"
#include "machine/job_progress.hpp"
#include "machine/machine_driver.hpp"
#include "machine/machine_screen.hpp"
#include "platform/files.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/input_forms.hpp"
#include "ui/line_edit.hpp"
#include "ui/own_windows.hpp"
#include "ui/path_drawing.hpp"
#include "ui/view_input.hpp"
#include "ui/view_transform.hpp"

namespace machine {

namespace {

constexpr uint8_t kLineTo = 10, kContourStart = 11, kFeedMove = 12, kToolDefinition = 156;
constexpr int32_t kFirstRecordsRead = 12;  // the head of a section lies within them
constexpr float kFarAway = 9999.0f;
constexpr int16_t kTextChoiceTitle = 2437, kTextAtPoint = 854, kTextOneTool = 2438, kTextNote = 2439,
                  kTextOneToolCaption = 2442, kTextNotLoadable = 840, kTextNoData = 42, kTextCancelQuestion = 29;
constexpr int16_t kHelpChangedTools = 7801;
constexpr int16_t kCopyMode = 13, kXorMode = 7;
constexpr int16_t kTextFromLength = 5630, kTextStartLength = 5631, kTextFromStart = 5633;
constexpr int16_t kSkippedColour = 13, kMarkerColour = 12, kFrameColour = 12;

float XYDistance(const core::TPathRecord& a, const core::TPathRecord& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool IsMove(uint8_t kind) { return kind == kLineTo || kind == kFeedMove; }

int32_t LastIndex(std::span<const core::TPathRecord> path) { return int32_t(path.size()) - 1; }

int32_t StepBack(std::span<const core::TPathRecord> path, int32_t s, float step, int32_t toolFirst) {
  const int32_t first = std::max(0, s - (kRestartWindow - 1));
  if (s < 0 || s > LastIndex(path)) return s;
  const core::TPathRecord* ref = IsMove(path[size_t(s)].kind) ? &path[size_t(s)] : nullptr;
  float sum = 0.0f;
  for (int32_t i = s - 1; i >= first; --i) {
    const core::TPathRecord& r = path[size_t(i)];
    if (r.kind == kContourStart) continue;
    if (!IsMove(r.kind)) return i - first < kFirstRecordsRead ? toolFirst : s;
    if (ref != nullptr) sum += XYDistance(*ref, r);
    ref = &r;
    if (sum > step) return i;
  }
  return toolFirst;  // ran past the first record read
}

int32_t StepForward(std::span<const core::TPathRecord> path, int32_t s, float step) {
  if (s < 0 || s > LastIndex(path)) return s;
  const int32_t last = std::min(LastIndex(path), s + kRestartWindow - 1);
  const core::TPathRecord* ref = IsMove(path[size_t(s)].kind) || path[size_t(s)].kind == kContourStart
                                     ? &path[size_t(s)]
                                     : nullptr;
  float sum = 0.0f;
  for (int32_t i = s + 1; i <= last; ++i) {
    const core::TPathRecord& r = path[size_t(i)];
    if (r.kind == kContourStart) continue;
    if (!IsMove(r.kind)) return s;
    if (ref != nullptr) sum += XYDistance(*ref, r);
    ref = &r;
    if (sum >= step) return i;
  }
  return s;
}

int32_t ContourBack(std::span<const core::TPathRecord> path, int32_t s) {
  const int32_t first = std::max(0, s - kRestartWindow);
  for (int32_t i = std::min(s - 1, LastIndex(path)); i >= first; --i) {
    const uint8_t k = path[size_t(i)].kind;
    if (k == kContourStart) return i;
    if (!IsMove(k)) return s;
  }
  return s;
}

int32_t ContourForward(std::span<const core::TPathRecord> path, int32_t s) {
  const int32_t last = std::min(LastIndex(path), s + kRestartWindow);
  if (s + 1 > last) return s;
  for (int32_t i = s + 1; i <= last; ++i) {
    const uint8_t k = path[size_t(i)].kind;
    if (k == kContourStart) return i;
    if (!IsMove(k) && i != last) return s;
  }
  return last;
}

// ---- The dialog -----------------------------------------------------------------------------

struct TButton {
  int16_t x1, x2, y1, y2;  // x relative to the button column
};
constexpr TButton kButtons[18] = {
    {0, 0, 0, 0},           {0, 42, 391, 416},      {42, 121, 391, 416},  {121, 164, 391, 416},
    {0, 82, 418, 443},      {82, 164, 418, 443},    {0, 82, 445, 470},    {82, 164, 445, 470},
    {0, 82, 472, 497},      {82, 164, 472, 497},    {0, 164, 499, 524},   {0, 164, 526, 551},
    {0, 164, 121, 165},     {0, 164, 165, 209},     {0, 164, 209, 253},   {0, 164, 253, 297},
    {0, 164, 297, 341},     {0, 164, 341, 385},
};
constexpr int16_t kRowButtons[5][2] = {{0, 0}, {1, 3}, {4, 5}, {6, 7}, {8, 9}};

struct TDialog {
  TMachineJob& job;
  std::vector<core::TPathRecord> path;
  ui::TScreenWindow window;
  int16_t x0 = 0;
  int16_t row = 2;
  int16_t stepIndex = 9;
  int16_t passes = 1;
  float lastLength = 0.0f;
  uint8_t result = 0;
  core::TMachineRecord rec{};
  bool markerShown = false;
  int16_t markerX = 0, markerY = 0;
};

core::TScreenRect ButtonRect(const TDialog& d, int n) {
  const TButton& b = kButtons[n];
  return core::TScreenRect{1, int16_t(d.x0 + b.x1), int16_t(b.y1), int16_t(d.x0 + b.x2), int16_t(b.y2)};
}

int32_t SectionFirstPath(const TDialog& d) { return ToolFirstPathRecord(d.job, d.job.startTool); }

void ToggleMarker(TDialog& d) {
  core::SetDrawMode(kXorMode, kMarkerColour);
  const int16_t x = d.markerX, y = d.markerY;
  core::DrawLine(int16_t(x - 4), int16_t(y - 4), int16_t(x + 4), int16_t(y - 4));
  core::DrawLine(int16_t(x + 4), int16_t(y - 4), int16_t(x + 4), int16_t(y + 4));
  core::DrawLine(int16_t(x + 4), int16_t(y + 4), int16_t(x - 4), int16_t(y + 4));
  core::DrawLine(int16_t(x - 4), int16_t(y + 4), int16_t(x - 4), int16_t(y - 4));
  d.markerShown = !d.markerShown;
}

void ShowMarkerAt(TDialog& d, int32_t record) {
  if (d.markerShown) ToggleMarker(d);
  if (record < 0 || record >= int32_t(d.path.size())) return;
  ui::WorldToScreen(d.path[size_t(record)].x, d.path[size_t(record)].y, d.markerX, d.markerY);
  ToggleMarker(d);
}

void DrawRestartRange(TDialog& d, int32_t a, int32_t b, int16_t colour) {
  if (d.markerShown) ToggleMarker(d);
  if (a == b) return;
  const int32_t from = std::max(0, std::min(a, b)), to = std::min(std::max(a, b), LastIndex(d.path));
  core::SetDrawMode(kCopyMode, colour);
  for (int32_t i = from; i <= to; ++i) {
    core::TPathRecord r = d.path[size_t(i)];
    if (!IsPathRecord(r.kind)) continue;
    if (i == from || r.kind == kContourStart) r.kind = kContourStart;
    ui::DrawVectorRecordPlain(r);
  }
  ui::FlushPathPolyline();
  ShowMarkerAt(d, colour == kSkippedColour ? std::max(a, b) : std::min(a, b));
}

void ShowMove(TDialog& d, int32_t before) {
  const int32_t after = d.job.startRecord;
  if (after == before) return;
  d.job.startObject = CountRestartObjects(d.path, after, SectionFirstPath(d));
  if (after > before) DrawRestartRange(d, before, after, kSkippedColour);
  else DrawRestartRange(d, after, before, drawing::CurrentLayerColor());
}

std::string Fraction(int32_t a, int32_t b) { return std::to_string(a) + "/" + std::to_string(b); }

void DrawInfoButton(const TDialog& d, int n, int16_t caption, const std::string& picture, const std::string& value,
                    bool choice) {
  const core::TScreenRect r = ButtonRect(d, n);
  ui::DrawButton(core::LanguageText(caption, -15), picture, r, ui::kButtonFace, 274, false);
  core::SetDrawColor(choice ? 274 : 7);
  core::DrawLabelText(int16_t(r.left + 48), int16_t(r.top + 30), value);
}

void DrawValueButtons(const TDialog& d) {
  const TMachineJob& j = d.job;
  const bool copies = d.rec.ArrayRun == 'J';
  const int16_t cx = d.rec.ArrayColumns, cy = d.rec.ArrayRows;
  DrawInfoButton(d, 12, 842, "SchErzeug",
                 Fraction(j.startColumn, cx) + " x " + Fraction(j.startRow, cy), copies && (cx > 1 || cy > 1));
  DrawInfoButton(d, 13, 843, "Werkzeug", Fraction(j.startTool, j.toolCount), j.toolCount > 1);
  DrawInfoButton(d, 14, 844, "SpanTiefen", Fraction(j.startPass, d.passes), d.passes > 1);
  const int32_t objects = j.startTool >= 1 && j.startTool <= j.toolCount ? j.toolStats[size_t(j.startTool - 1)].contourCount : 0;
  DrawInfoButton(d, 15, 845, "PaintObjekt", Fraction(j.startObject, objects), objects > 1);
}

void DrawRows(const TDialog& d) {
  for (int row = 1; row <= 4; ++row) {
    const core::TScreenRect a = ButtonRect(d, kRowButtons[row][0]), b = ButtonRect(d, kRowButtons[row][1]);
    core::SetDrawMode(kCopyMode, row == d.row ? kFrameColour : 260);
    core::DrawRectOutline(int16_t(a.left - 2), int16_t(a.top - 1), int16_t(b.right + 2), int16_t(b.bottom + 1));
  }
  core::TScreenRect bar = ButtonRect(d, 2);
  // The step in mm, as "- mm" and "+ mm" move, and as the jog panel shows it.
  DrawValueBar(bar, JogStepSize(15), JogStepSize(d.stepIndex));
}

void DrawDialog(TDialog& d) {
  ui::DrawIconButton("MarkLinks", ButtonRect(d, 1), ui::kButtonFace, 274, false);
  ui::DrawIconButton("MarkRechts", ButtonRect(d, 3), ui::kButtonFace, 274, false);
  const char* const texts[] = {"- mm", "+ mm", "- Pos", "+ Pos", "- Kont", "+ Kont"};
  for (int n = 4; n <= 9; ++n) ui::DrawTextButton(texts[n - 4], ButtonRect(d, n), ui::kButtonFace, 274, false);
  ui::DrawButton("Esc", "Abbruch", ButtonRect(d, 10), ui::kButtonFace, 274, false);
  ui::DrawButton("OK", "OK", ButtonRect(d, 11), ui::kButtonFace, 274, false);
  ui::DrawButton(core::LanguageText(846, -15), "AbPosition", ButtonRect(d, 16), ui::kButtonFace, 274, false);
  ui::DrawButton(core::LanguageText(kTextFromStart, -15), "AbStartweg", ButtonRect(d, 17), ui::kButtonFace, 274, false);
  DrawValueButtons(d);
  DrawRows(d);
}

void MoveStart(TDialog& d, uint8_t code) {
  const int32_t before = d.job.startRecord;
  d.job.startRecord = MovedRestartRecord(d.path, before, code, JogStepSize(d.stepIndex), SectionFirstPath(d));
  ShowMove(d, before);
}

void AskPathLength(TDialog& d) {
  const float total = d.job.startTool >= 1 && d.job.startTool <= d.job.toolCount
                          ? d.job.tools[size_t(d.job.startTool - 1)].Value108
                          : 0.0f;
  ui::TFormFields fields;
  fields[0].label = core::LanguageText(kTextFromLength, -39);
  fields[0].type = 'S';
  fields[0].decimals = 3;
  fields[0].width = 10;
  fields[0].minimum = 0;
  fields[0].maximum = 100000000.0f;
  fields[0].value = d.lastLength;
  ui::RunInputForm(core::LanguageText(kTextStartLength, -39) + " [" + std::to_string(std::lround(d.lastLength)) + " / " +
                       std::to_string(std::lround(total)) + "]",
                   fields, 1);
  if (fields[ui::kFormRecords - 1].decimals == 3) return;
  const int32_t before = d.job.startRecord;
  int32_t record = before, objects = 0;
  RestartAtPathLength(d.path, fields[0].value, record, objects);
  d.job.startRecord = record;
  d.job.startObject = objects;
  d.lastLength = fields[0].value;
  if (record > before) DrawRestartRange(d, before, record, kSkippedColour);
  else DrawRestartRange(d, record, before, drawing::CurrentLayerColor());
}

void AskNearest(TDialog& d, uint8_t mode) {
  if (mode == 0 && d.job.startTool >= 1 && d.job.startTool <= d.job.toolCount &&
      d.job.toolStats[size_t(d.job.startTool - 1)].contourCount < 2)
    return;
  core::TPathRecord2D point{};
  const uint8_t cursor = core::CursorMode;
  core::CursorMode = 0;
  ui::InputPointInInfoLine(core::LanguageText(mode == 1 ? 32 : 45, 39), point);
  core::CursorMode = cursor;
  if (point.kind != 10) return;
  const int16_t t = d.job.startTool;
  const int32_t from = ToolFirstPathRecord(d.job, t);
  const int32_t to = t < d.job.toolCount ? d.job.toolStats[size_t(t)].firstRecord - 6 : int32_t(d.path.size());
  int32_t record = from, object = 0;
  if (!NearestPathPoint(d.path, from, to, point.x, point.y, mode, record, object)) return;
  const int32_t before = d.job.startRecord;
  d.job.startRecord = record;
  d.job.startObject = object;
  if (record > before) DrawRestartRange(d, before, record, kSkippedColour);
  else DrawRestartRange(d, record, before, drawing::CurrentLayerColor());
}

void AskCopies(TDialog& d) {
  const int16_t cx = d.rec.ArrayColumns, cy = d.rec.ArrayRows;
  if (d.rec.ArrayRun != 'J' || !(cx > 1 || cy >= 2)) return;
  ui::TFormFields fields;
  const int16_t labels[2] = {848, 849};
  const int16_t tops[2] = {cx, cy};
  const int16_t values[2] = {d.job.startColumn, d.job.startRow};
  for (size_t i = 0; i < 2; ++i) {
    fields[i].label = core::LanguageText(labels[i], -39);
    fields[i].type = 'I';
    fields[i].minimum = 1;
    fields[i].maximum = float(std::max<int16_t>(tops[i], 1));
    fields[i].value = float(values[i]);
  }
  ui::RunInputForm(core::LanguageText(847, -39) + " (" + std::to_string(cx) + " x " + std::to_string(cy) + ")",
                   fields, 2);
  if (fields[ui::kFormRecords - 1].decimals == 3) return;
  d.job.startColumn = int16_t(std::lround(fields[0].value));
  d.job.startRow = int16_t(std::lround(fields[1].value));
}

void AskToolAndPass(TDialog& d) {
  if (d.job.toolCount < 2 && d.passes < 2) return;
  ui::TFormFields fields;
  fields[0].label = core::LanguageText(852, -39);
  fields[1].label = core::LanguageText(853, -39);
  fields[0].type = fields[1].type = 'I';
  fields[0].minimum = fields[1].minimum = 1;
  fields[0].maximum = float(std::max<int16_t>(d.job.toolCount, 1));
  fields[1].maximum = float(std::max<int16_t>(d.passes, 1));
  fields[0].value = d.job.startTool;
  fields[1].value = d.job.startPass;
  ui::RunInputForm(core::LanguageText(850, -39) + " (" + std::to_string(d.job.toolCount) + ") " +
                       core::LanguageText(851, -39) + " (" + std::to_string(d.passes) + ")",
                   fields, 2);
  if (fields[ui::kFormRecords - 1].decimals == 3) return;
  const int16_t tool = int16_t(std::lround(fields[0].value)), pass = int16_t(std::lround(fields[1].value));
  if (tool != d.job.startTool || pass == d.job.startPass) {
    d.job.startTool = tool;
    const int32_t before = d.job.startRecord;
    d.job.startRecord = ToolFirstPathRecord(d.job, tool);
    ShowMove(d, before);
  }
  d.job.startPass = pass;
  d.passes = CountDepthPasses(d.job, d.job.startTool);
}

void Act(TDialog& d, int n) {
  if (n >= 1 && n <= 9) {
    for (int row = 1; row <= 4; ++row)
      if (n >= kRowButtons[row][0] && n <= kRowButtons[row][1]) d.row = int16_t(row);
  }
  switch (n) {
    case 1: d.stepIndex = int16_t(std::max(0, d.stepIndex - 1)); break;
    case 3: d.stepIndex = int16_t(std::min(15, d.stepIndex + 1)); break;
    case 4: MoveStart(d, kBackByStep); break;
    case 5: MoveStart(d, kForwardByStep); break;
    case 6: MoveStart(d, kBackOneRecord); break;
    case 7: MoveStart(d, kForwardOneRecord); break;
    case 8: MoveStart(d, kBackToContour); break;
    case 9: MoveStart(d, kForwardToContour); break;
    case 10:
      if (core::AskYesNoByNumber(kTextCancelQuestion)) d.result = 3;
      break;
    case 11: d.result = 2; break;
    case 12: AskCopies(d); break;
    case 13:
    case 14: AskToolAndPass(d); break;
    case 15: AskNearest(d, 0); break;
    case 16: AskNearest(d, 1); break;
    case 17: AskPathLength(d); break;
    default: break;
  }
  DrawValueButtons(d);
  DrawRows(d);
}

int KeyButton(TDialog& d, uint8_t key) {
  switch (key) {
    case 9: d.row = int16_t(d.row % 4 + 1); return 0;
    case '+': return kRowButtons[d.row][1];
    case '-': return kRowButtons[d.row][0];
    case 'S': d.row = 1; return 0;
    case 'M': d.row = 2; return 0;
    case 'P': d.row = 3; return 0;
    case 'B': d.row = 4; return 0;
    case 'E': return 11;
    case 'F': return 12;
    case 'W': return 13;
    case 'K': return 15;
    case 'V': return 16;
    case 'X': return 17;
    default: return -1;
  }
}

int ButtonAtMouse(const TDialog& d) {
  for (int n = 1; n <= 17; ++n) {
    const core::TScreenRect r = ButtonRect(d, n);
    if (core::MouseX >= r.left && core::MouseX <= r.right && core::MouseY >= r.top && core::MouseY <= r.bottom)
      return n;
  }
  return 0;
}

bool LoadPath(TDialog& d) {
  std::string bytes;
  if (platform::ReadWholeFile(d.job.pathFile, bytes) != 0) return false;
  const size_t n = bytes.size() / sizeof(core::TPathRecord);
  d.path.resize(n);
  if (n > 0) std::memcpy(d.path.data(), bytes.data(), n * sizeof(core::TPathRecord));
  return true;
}

void StartPreview(TDialog& d) {
  core::TBox2D box{};
  box.min = {1, d.job.extents.min.x, d.job.extents.min.y};
  box.max = {5, d.job.extents.max.x, d.job.extents.max.y};
  ui::FitViewToRect(box);
  ui::DrawVectorFile(d.job.pathFile, kCopyMode, 0, 8);
  DrawRestartRange(d, 0, d.job.savedStartRecord, kSkippedColour);
  ResetRestartPoint(d.job);
}

}  // namespace

bool IsPathRecord(uint8_t kind) { return kind == kLineTo || kind == kContourStart || kind == kFeedMove; }

int32_t MovedRestartRecord(std::span<const core::TPathRecord> path, int32_t start, uint8_t code, float step,
                           int32_t toolFirstPathRecord) {
  const auto pathAt = [&path](int32_t i) { return i >= 0 && i < int32_t(path.size()) && IsPathRecord(path[size_t(i)].kind); };
  switch (code) {
    case kBackOneRecord: return pathAt(start - 1) ? start - 1 : start;
    case kForwardOneRecord: return pathAt(start + 1) ? start + 1 : start;
    case kBackToContour: return ContourBack(path, start);
    case kForwardToContour: return ContourForward(path, start);
    case kBackByStep: return StepBack(path, start, step, toolFirstPathRecord);
    case kForwardByStep: return StepForward(path, start, step);
    default: return start;
  }
}

int32_t CountRestartObjects(std::span<const core::TPathRecord> path, int32_t start, int32_t toolFirstPathRecord) {
  const int32_t n = start - toolFirstPathRecord + 2;
  if (n <= 0) return 1;
  const int32_t end = std::min<int32_t>(toolFirstPathRecord + n, int32_t(path.size()));
  int32_t count = 0;
  for (int32_t i = std::max(0, toolFirstPathRecord); i < end; ++i) {
    const uint8_t k = path[size_t(i)].kind;
    if (!IsPathRecord(k)) break;
    if (k == kContourStart && i + 1 < end && IsMove(path[size_t(i + 1)].kind)) ++count;
  }
  return std::max(count, 1);
}

void RestartAtPathLength(std::span<const core::TPathRecord> path, float length, int32_t& record, int32_t& objects) {
  double sum = 0.0;
  float plunge = 0.0f;
  bool armed = false;
  const core::TPathRecord* ref = nullptr;
  int32_t lastPath = record;
  objects = 0;
  for (int32_t i = 0; i < int32_t(path.size()); ++i) {
    const core::TPathRecord& r = path[size_t(i)];
    if (r.kind == kToolDefinition) {
      plunge = std::fabs(r.y);
      continue;
    }
    if (r.kind == kContourStart) {
      ++objects;
      armed = true;
    } else if (r.kind == kLineTo) {
      // The plunge into the contour counts once, with its first line.
      if (armed) sum += plunge;
      armed = false;
      if (ref != nullptr) sum += XYDistance(*ref, r);
    } else if (r.kind == kFeedMove) {
      if (ref != nullptr) sum += std::hypot(double(r.x - ref->x), double(r.y - ref->y), double(r.z - ref->z));
      armed = false;
    } else {
      continue;
    }
    ref = &r;
    lastPath = i;
    if (sum >= double(length)) {
      record = i;
      return;
    }
  }
  record = lastPath;
}

bool NearestPathPoint(std::span<const core::TPathRecord> path, int32_t from, int32_t to, float x, float y,
                      uint8_t mode, int32_t& record, int32_t& object) {
  float best = kFarAway;
  bool found = false;
  int32_t objectNo = 0, contourStart = from;
  const core::TPathRecord* prev = nullptr;
  to = std::min<int32_t>(to, int32_t(path.size()));
  for (int32_t i = std::max(0, from); i < to; ++i) {
    const core::TPathRecord& r = path[size_t(i)];
    if (r.kind == kContourStart) {
      ++objectNo;
      contourStart = i;
      prev = &r;
      continue;
    }
    if (!IsMove(r.kind)) continue;
    if (prev != nullptr) {
      const float seg = std::hypot(r.x - prev->x, r.y - prev->y);
      const float d0 = std::hypot(x - prev->x, y - prev->y), d1 = std::hypot(x - r.x, y - r.y);
      float dist = 0.0f;
      if (d0 > seg || d1 > seg) {
        dist = std::min(d0, d1);
      } else {
        const float cross = (r.x - prev->x) * (y - prev->y) - (r.y - prev->y) * (x - prev->x);
        dist = std::fabs(cross) / std::max(seg * d0, 0.0001f) * d0;
      }
      if (dist < best) {
        best = dist;
        found = true;
        record = mode == 1 ? i : contourStart;
        object = objectNo;
      }
    }
    prev = &r;
  }
  return found;
}

int16_t CountDepthPasses(const TMachineJob& job, int16_t tool) {
  if (tool < 1 || tool > job.toolCount || size_t(tool) > job.tools.size()) return 1;
  const core::TToolRecord& t = job.tools[size_t(tool - 1)];
  const float deepest = job.toolStats[size_t(tool - 1)].deepestZ;
  // As the run cuts them: each pass depth deeper than the one before and
  // short of the greatest depth adds a pass; an unused (0) depth none.
  int16_t passes = 1;
  float previous = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float depth = t.StepDepths[i];
    if (depth > previous && depth < deepest) ++passes, previous = depth;
  }
  return passes;
}

int32_t ToolFirstPathRecord(const TMachineJob& job, int16_t tool) {
  if (tool < 1 || tool > job.toolCount || size_t(tool) > job.toolStats.size()) return kJobDefaultStart;
  return job.toolStats[size_t(tool - 1)].firstRecord + kSectionHead;
}

void RestartWithOneTool(TMachineJob& job, int16_t index) {
  job.startTool = int16_t(index + 1);
  job.startRecord = ToolFirstPathRecord(job, job.startTool);
  job.endRecord = index + 1 < job.toolCount ? job.toolStats[size_t(index + 1)].firstRecord - 5 : kJobToEnd;
}

void ResetRestartPoint(TMachineJob& job) {
  job.startRecord = job.savedStartRecord;
  job.startTool = job.savedStartTool;
  job.startPass = job.savedStartPass;
  job.startObject = job.savedStartObject;
  job.startColumn = job.savedStartColumn;
  job.startRow = job.savedStartRow;
  job.endRecord = kJobToEnd;
}

bool RunRestartDialog(TMachineJob& job) {
  TDialog d{job};
  d.window.left = int16_t(core::ScreenMaxX + 1 - 176);
  d.window.right = core::ScreenMaxX;
  d.window.top = 68;
  d.window.bottom = 592;
  d.window.lines = 33;
  d.x0 = int16_t(d.window.left + 6);
  if (!LoadPath(d)) {
    core::ShowErrorText(kTextNotLoadable);
    return false;
  }
  core::HideCrosshair();
  ui::OpenWindow(d.window);
  ui::DrawPanel(d.window.left, d.window.top, d.window.right, d.window.bottom, core::LanguageText(kTextAtPoint, -39), 1);
  StartPreview(d);
  d.passes = CountDepthPasses(job, job.startTool);
  core::ReadParamBlock(core::kMachineBlock, &d.rec, int(sizeof d.rec));
  DrawDialog(d);
  const uint8_t cursor = core::CursorMode;
  core::CursorMode = 4;
  ui::WaitMouseRelease();
  while (d.result == 0) {
    ui::PollViewInput();
    int n = -1;
    if (core::MouseButtonState == 2) n = ButtonAtMouse(d);
    else if (core::MouseButtonState == 4) n = 10;
    else if (ui::LastKeyCode != 255) n = KeyButton(d, ui::LastKeyCode);
    if (n > 0) Act(d, n);
    else if (n == 0) DrawRows(d);
    if (n >= 0) ui::WaitMouseRelease();
  }
  if (d.markerShown) ToggleMarker(d);
  core::CursorMode = cursor;
  ui::CloseWindow(d.window);
  if (d.result == 2) {
    job.startObject = CountRestartObjects(d.path, job.startRecord, ToolFirstPathRecord(job, job.startTool));
    return true;
  }
  ResetRestartPoint(job);
  return false;
}

bool ChooseRestartPoint(core::TMachineRecord& rec, TMachineJob& job) {
  if (rec.MachineType == kRoland2D) {
    const bool ok = RunRestartDialog(job);
    job.endRecord = kJobToEnd;
    return ok;
  }
  ui::TChoiceMenu menu;
  menu.x = core::MouseX;
  menu.y = int16_t(core::MouseY - 32);
  menu.title = core::LanguageText(kTextChoiceTitle, 20);
  menu.entries[0] = core::LanguageText(kTextAtPoint, 17);
  menu.pictureKeys[0] = "AbMarke";
  menu.entries[1] = core::LanguageText(kTextOneTool, 20);
  menu.pictureKeys[1] = "WERKZEUGOBJ";
  ui::TChoiceNoteLines notes;
  for (size_t i = 0; i < 3; ++i) notes[i] = core::LanguageText(int16_t(kTextNote + i), -39);
  menu.noteLines = &notes;
  ui::RunChoiceMenu(menu);
  if (menu.selection == 1) {
    const bool ok = RunRestartDialog(job);
    job.endRecord = kJobToEnd;
    return ok;
  }
  if (menu.selection != 2) return false;
  if (job.status == kJobRestartFailed) {
    core::ShowErrorText(kTextNotLoadable);
    return false;
  }
  if (job.status != kJobLoaded || job.toolCount <= 0) {
    core::ShowErrorText(kTextNoData);
    return false;
  }
  const std::vector<core::TToolRecord> copy = job.tools;
  int16_t index = 0;
  const size_t count = std::min(size_t(job.toolCount), job.tools.size());
  const bool ok = drawing::ChooseTool(core::LanguageText(kTextOneToolCaption, -39),
                                      std::span(job.tools.data(), count), index, 0, int16_t(count - 1));
  UpdateJobToolDepths(job);
  if (JobToolsDiffer(job, copy)) {
    ui::AlertBeep();
    ui::ShowHelpTopicAndResetMouse(kHelpChangedTools);
  }
  RestartWithOneTool(job, std::clamp<int16_t>(index, 0, int16_t(count - 1)));
  return ok;
}

}  // namespace machine
