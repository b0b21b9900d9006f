#include "photo/dot_raster.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/app_shell.hpp"
#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/language_texts.hpp"
#include "core/program_entry.hpp"
#include "core/record_channels.hpp"
#include "core/string_helpers.hpp"
#include "core/work_area.hpp"
#include "drawing/layers.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/tool_table.hpp"
#include "drawing/work_view.hpp"
#include "photo/cut_checks.hpp"
#include "relief/relief_files.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/screen_text.hpp"

namespace photo {

int32_t DotRasterBatchCapacity = core::kPageRecords;

namespace {

using core::TPathRecord;

constexpr int16_t kLastTableTool = 199;
constexpr float kPlungeDepth = 0.1f;
constexpr float kLeastConeAngle = 5.0f;
// Depth, width, both feeds and the tool number: the program's plunges go
// to the tool's depth, so a depth of 0 would cut nothing at every dot.
constexpr uint8_t kToolChecks = drawing::kToolAllChecks;
constexpr uint8_t kModeReliefView = 7;
constexpr uint8_t kExitAccepted = 2, kExitCancelled = 3;
constexpr int16_t kMenuRowHeight = 21, kMenuFont = 2;
constexpr uint8_t kStyleHelp = 2, kStyleButton = 33;

enum : uint16_t {
  kMsgNoData = 42, kMsgYes = 100, kMsgNo = 101, kMsgTool = 501, kMsgDirection = 687, kMsgHelp = 1154,
  kMsgOk = 2040, kMsgFlatPicture = 2359, kMsgInvert = 3929, kMsgConeBelowFive = 3948, kMsgUnknownTool = 5200,
  kMsgDotsNeedTwoValues = 6501, kMsgDotsThreshold = 6502, kMsgDialogTitle = 6503, kMsgByRows = 6504,
  kMsgByColumns = 6505,
};

// Tool values of the built-in blasting tool.
bool ToolPassesCheck(const core::TToolRecord& tool) {
  if (!drawing::CheckToolValues(tool, kToolChecks)) return false;
  const float cone = tool.ConeAngle;
  if (!(cone >= kLeastConeAngle)) {
    core::ShowWarning(core::LanguageText(kMsgConeBelowFive, -39));
    return false;
  }
  return true;
}

// The walk's records, written in blocks behind the tool's records.
class TDotWriter {
 public:
  explicit TDotWriter(const std::string& name) {
    capacity_ = std::max<int32_t>(DotRasterBatchCapacity, 1);
    batch_.resize(size_t(capacity_));
    core::FileAssign(file_, name);
    core::FileRewrite(file_, int32_t(sizeof(TPathRecord)));
    failed_ = core::IoErrorCode != 0;
    open_ = !failed_;
  }
  bool Failed() const { return failed_; }
  void Add(uint8_t kind, float x, float y, float z) {
    batch_[size_t(count_++)] = TPathRecord{kind, x, y, z};
    if (count_ == capacity_) Flush();
  }
  void Dot(float x, float y) {
    Add(11, x, y, 0.0f);
    Add(10, x, y, kPlungeDepth);
    ++dots_;
  }
  int64_t Dots() const { return dots_; }
  void Flush() {
    if (count_ > 0 && !failed_) {
      int32_t written = 0;
      core::FileBlockWriteLong(file_, batch_.data(), count_, written);
      failed_ = core::IoErrorCode != 0 || written != count_;
    }
    count_ = 0;
  }
  // Writes what is left and closes; false when any write failed.
  bool Close() {
    Flush();
    if (open_) core::FileClose(file_);
    return !failed_ && core::IoErrorCode == 0;
  }

 private:
  core::TFile file_;
  std::vector<TPathRecord> batch_;
  int32_t capacity_ = 0, count_ = 0;
  int64_t dots_ = 0;
  bool failed_ = false, open_ = false;
};

// Cells compared as the walk sees them, holes never a dot. A picture's
// grey is its height (white high), and a dot goes where the picture is
// darker than halfway, as every other raster cuts the dark: the heights
// are compared mirrored (min + max - h; a range too wide for that by sign),
// unless the user inverts, which dots the light cells.
struct TDotTest {
  int32_t threshold, sum;
  bool mirror, negate;
  bool IsDot(int16_t raw) const {
    if (raw == core::kReliefHoleRaw) return false;
    int32_t v = raw;
    if (mirror) v = negate ? -v : sum - v;
    return v > threshold;
  }
};

void WalkByRows(TDotWriter& out, const relief::TReliefGrid& grid, const TDotTest& test, float topY) {
  const core::TReliefHeader& h = grid.header;
  const int32_t rows = h.Rows, columns = h.Columns;
  const float x0 = h.OriginX, stepX = h.StepX, stepY = h.StepY;
  float x = x0, y = topY;
  for (int32_t i = 0; i < rows; ++i) {
    y = topY - float(i) * stepY;
    const int16_t* row = grid.RawRow(i);
    if (i % 2 == 0) {
      for (int32_t k = 0; k < columns; ++k)
        if (test.IsDot(row[k])) out.Dot(x0 + float(k) * stepX, y);
      x = x0 + float(columns - 1) * stepX;
    } else {
      for (int32_t k = columns - 1; k >= 0; --k)
        if (test.IsDot(row[k])) out.Dot(x0 + float(k) * stepX, y);
      x = x0;
    }
  }
  out.Add(28, x, y, 0.0f);
}

void WalkByColumns(TDotWriter& out, const relief::TReliefGrid& grid, const TDotTest& test, float topY) {
  const core::TReliefHeader& h = grid.header;
  const int32_t rows = h.Rows, columns = h.Columns;
  const float x0 = h.OriginX, stepX = h.StepX, stepY = h.StepY;
  const int16_t* cells = grid.raw.data();
  float x = x0, y = topY;
  for (int32_t k = 0; k < columns; ++k) {
    x = x0 + float(k) * stepX;
    if (k % 2 == 0) {
      for (int32_t i = 0; i < rows; ++i)
        if (test.IsDot(cells[size_t(i) * size_t(columns) + size_t(k)])) out.Dot(x, topY - float(i) * stepY);
      y = topY - float(rows - 1) * stepY;
    } else {
      for (int32_t i = rows - 1; i >= 0; --i)
        if (test.IsDot(cells[size_t(i) * size_t(columns) + size_t(k)])) out.Dot(x, topY - float(i) * stepY);
      y = topY;
    }
  }
  out.Add(28, x, y, 0.0f);
}

std::string TwoLabels(uint16_t label, const std::string& value) {
  std::string text = core::LanguageText(int16_t(label), 29);
  ui::TrimTrailingBlanks(text);
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text + ":  " + value;
}

void BuildDialogMenu(ui::TChoiceMenu& menu, const core::TPhotoEngravingParams& p) {
  menu.x = core::ViewWindow.right;
  menu.y = int16_t(core::ViewWindow.top + 160);
  menu.title = core::LanguageText(kMsgDialogTitle, -39);
  menu.entries.fill({});
  menu.pictureKeys.fill({});
  ui::SetChoiceMenuEnabled(menu, 1);
  char number[8];
  std::snprintf(number, sizeof number, "%3d", int(p.ToolIndex));
  const bool byRows = p.PointRasterDirection == 0;
  menu.entries[0] = TwoLabels(kMsgTool, number);
  menu.pictureKeys[0] = "Werkzeug";
  menu.entries[1] = TwoLabels(kMsgDirection, core::LanguageText(byRows ? kMsgByRows : kMsgByColumns, -20));
  menu.pictureKeys[1] = byRows ? "_PunkteHoriz" : "_PunkteVertik";
  menu.entries[2] = TwoLabels(kMsgInvert, core::LanguageText(p.Invert != 0 ? kMsgYes : kMsgNo, 5));
  menu.pictureKeys[2] = "_GRAFINVERS";
  menu.entries[3] = core::LanguageText(kMsgHelp, 29);
  menu.pictureKeys[3] = "HILFE_W";
  menu.entries[4] = core::LanguageText(kMsgOk, 20);
  menu.pictureKeys[4] = "OK";
  menu.attributes[3] = kStyleHelp;
  menu.attributes[4] = kStyleButton;
}

}  // namespace

void SetBlastingTool(core::TToolRecord& tool) {
  tool.Name.Set("");
  tool.EngravingDepth = 0.1f, tool.RetractHeight = 0.1f, tool.TipWidth = 0.001f, tool.ConeAngle = 30.0f;
  tool.CornerRadius = 0.0f, tool.CuttingRadius = 2.0f, tool.FeedXY = 5.0f, tool.FeedZ = 5.0f;
  tool.SpindleSpeed = 20000.0f, tool.ToolLife = 0.0f, tool.ToolNumber = 1, tool.ColorNumber = 7;
  tool.StepDepth = 0.0f, tool.StepValue2 = 0.0f, tool.StepValue3 = 0.0f;
}

bool LoadDotRasterTool(int16_t index, core::TToolRecord& tool) {
  // The factory record first: a refused index must not leave the values
  // of whatever the caller's record held before.
  core::InitToolRecord(tool, core::ToolLayerColor(0));
  if (index >= 0 && index <= kLastTableTool) {
    drawing::CopyToolFromTable(tool, index);
    return true;
  }
  if (index == kBlastingToolIndex) {
    SetBlastingTool(tool);
    return true;
  }
  core::ShowWarning(core::LanguageText(kMsgUnknownTool, -39) + " " + std::to_string(index));
  return false;
}

bool HasMoreThanTwoValues(const relief::TReliefGrid& grid) {
  if (grid.raw.empty()) return false;
  const int16_t first = grid.raw[0];
  bool haveSecond = false;
  int16_t second = 0;
  for (const int16_t v : grid.raw) {
    if (v == first || (haveSecond && v == second)) continue;
    if (haveSecond) return true;
    second = v, haveSecond = true;
  }
  return false;
}

bool DotRasterGenerate(const std::string& outputName, const relief::TReliefGrid& grid,
                       const core::TPhotoEngravingParams& params, int64_t* dots) {
  core::TToolRecord tool{};
  if (!LoadDotRasterTool(params.ToolIndex, tool) || !ToolPassesCheck(tool)) return false;
  const core::TReliefHeader& h = grid.header;
  if (grid.raw.size() != size_t(h.Rows) * size_t(h.Columns)) return false;
  core::FileErrorState = 0;
  core::IoErrorCode = 0;
  const int32_t rawMin = h.RawMin, rawMax = h.RawMax;
  const TDotTest test{(rawMin + rawMax) / 2, rawMin + rawMax, params.Invert == 0, rawMax - rawMin >= 32768};
  const float topY = float(h.OriginY) + float(int32_t(h.Rows) - 1) * float(h.StepY);
  // Written beside the output and renamed over it when complete: a failed
  // write leaves the previous result as it was.
  const std::string part = outputName + ".part";
  bool ok = false;
  {
    TDotWriter out(part);
    if (!out.Failed()) {
      core::TToolRecords head;
      core::BuildToolRecords(0, tool, head, 40.0f);
      for (const TPathRecord& r : head) out.Add(r.kind, r.x, r.y, r.z);
      if (h.Rows > 0 && h.Columns > 0) {
        if (params.PointRasterDirection == 0) WalkByRows(out, grid, test, topY);
        else if (params.PointRasterDirection == 1) WalkByColumns(out, grid, test, topY);
      }
    }
    ok = out.Close();
    if (dots != nullptr) *dots = out.Dots();
  }
  if (ok) core::MoveFileReplacing(part, outputName);
  ok = ok && core::IoErrorCode == 0;
  if (!ok) core::DeleteFileIfExists2(part);
  return ok;
}

uint8_t PointRasterDialog() {
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  // The dialog shows and stores tool 0 unless the user picks another.
  p.ToolIndex = 0;
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  for (;;) {
    BuildDialogMenu(menu, p);
    menu.selection = 1;
    ui::RunChoiceMenuStyled(menu, kMenuRowHeight, -1, kMenuFont, 0);
    switch (menu.selection) {
      case 1: {
        int16_t index = p.ToolIndex;
        if (drawing::EditToolLibrary(index, kLastTableTool, 0)) p.ToolIndex = index;
        const int16_t chosen = p.ToolIndex;
        core::TToolRecord tool{};
        if (chosen >= 0 && chosen <= kLastTableTool && LoadDotRasterTool(chosen, tool)) ToolPassesCheck(tool);
        break;
      }
      case 2: p.PointRasterDirection = int16_t(p.PointRasterDirection == 0 ? 1 : 0); break;
      case 3: p.Invert = uint8_t(p.Invert ^ 1); break;
      case 4:
        core::CommandCode = kCmdDotRaster;
        ui::ShowHelpPage(int16_t(kCmdDotRaster));
        break;
      case 5: core::WriteParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p)); return kExitAccepted;
      case -2: break;  // a repaint: the menu is drawn again
      default: return kExitCancelled;
    }
  }
}

bool PointRasterRun() {
  if (!relief::ReliefFileHasData(relief::ReliefWorkName)) {
    core::ShowErrorText(kMsgNoData);
    return false;
  }
  drawing::RedrawView("", core::WorkAreaBox, kModeReliefView);
  // One grey gives no dot at all, or a dot on every cell.
  if (RefuseFlatRelief()) return false;
  relief::TReliefGrid grid;
  relief::LoadInt16ReliefGrid(relief::ReliefWorkFileName(), grid);
  if (grid.raw.empty()) {
    core::ShowErrorText(kMsgNoData);
    return false;
  }
  // A photograph is no stencil: say what the dots need and what they do
  // with the picture they were given.
  if (HasMoreThanTwoValues(grid)) {
    core::TMessageBuffer warning{};
    int32_t at = 0;
    core::AppendMessageText(warning, at, core::LanguageText(kMsgDotsNeedTwoValues, -39) + "\r\n" +
                                             core::LanguageText(kMsgDotsThreshold, -39));
    core::ShowWarningBuffer(warning);
  }
  if (PointRasterDialog() != kExitAccepted) return false;
  core::TPhotoEngravingParams p;
  core::ReadParamBlock(core::kPhotoEngravingBlock, &p, int(sizeof p));
  int64_t dots = 0;
  if (!DotRasterGenerate(drawing::ToolPathLayerFileName(0), grid, p, &dots)) return false;
  if (dots > 0) return true;
  // Two greys on one side of the middle of the range a reader gave them (a
  // PCX's from 0): no dot, and a program of the head alone would pass for one.
  core::CreateEmptyFile(drawing::ToolPathLayerFileName(0));
  core::ShowErrorText(kMsgFlatPicture);
  return false;
}

void ResetDotRasterState() { DotRasterBatchCapacity = core::kPageRecords; }

}  // namespace photo
