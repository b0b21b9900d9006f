/*
 * Runs the relief filter menu and carries out the chosen filter on the relief work file.
 * FillReliefFilterMenu builds the nine entries, and ReliefFilterMenu runs the menu and sends the
 * choice to one command, with a TUndoPointOnChange in scope while it runs. Each command asks for
 * its parameters, writes a filtered copy through ReplaceWorkRelief or ReplaceWorkFileWith, then
 * refreshes the min/max and redraws. The correction filter passes the relief through two scratch
 * files, ping-ponging between them. InjectedFault is the one piece of shared state: a test seam
 * that makes one chosen step of the next correction run fail.
 */
#include "relief/relief_filter_menu.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include "core/checked_files.hpp"
#include "core/crosshair.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/program_hooks.hpp"
#include "core/work_area.hpp"
#include "relief/new_relief.hpp"
#include "relief/relief_crop.hpp"
#include "relief/relief_files.hpp"
#include "relief/relief_filters.hpp"
#include "relief/relief_grids.hpp"
#include "relief/relief_header.hpp"
#include "relief/relief_limits.hpp"
#include "relief/relief_mirror.hpp"
#include "relief/relief_stream.hpp"
#include "relief/tool_offset.hpp"
#include "ui/buttons.hpp"
#include "ui/choice_menu.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"
#include "ui/screen_text.hpp"

namespace relief {

namespace {

constexpr uint16_t kTextNoData = 3178, kTextMenuTitle = 1347, kTextSpikes = 1348, kTextMedian = 1349;
constexpr uint16_t kTextSmooth = 1350, kTextStrong = 1047, kTextDouble = 2435, kTextCurvature = 1971;
constexpr uint16_t kTextCorrection = 1976, kTextHelp = 1154, kTextInfo1 = 2460, kTextInfo2 = 2461, kTextInfo3 = 2462;
constexpr uint16_t kTextSpikeTitle = 470, kTextSpikeHeight = 472, kTextFiltered = 476;
constexpr uint16_t kTextRadius = 2456, kTextKind = 2457, kTextBall = 2458, kTextFlat = 4450, kTextMode = 2340;
constexpr uint16_t kTextNormal = 1741, kTextExtended = 1728;
constexpr int16_t kHelpTopic = 1741;
constexpr uint8_t kFilterEntryFlag = 18, kHelpEntryFlag = 34, kHelpCursor = 4, kModeReliefView = 7;
constexpr uint8_t kExitCancel = 3, kFormCancel = 3, kBallOffsetCode = 2;
constexpr int16_t kInfoBackground = 261, kInfoText = 274;
constexpr int32_t kCountShownMs = 500;
constexpr int32_t kCorrectionFailed = 10;
constexpr float kSpikeLowest = 0.01f, kSpikeHighest = 10.0f;
constexpr float kRadiusLowest = 0.01f, kRadiusHighest = 10.0f;
constexpr const char* kScratchA = "RELAR1.TMR";
constexpr const char* kScratchB = "RELAR1.BAK";
constexpr const char* kStepCaption = "1%..100%";
constexpr int16_t kStepRow = 6;
constexpr uint8_t kInvertHeights = 3;  // the height mirror

// The step that fails on the next correction run. CorrectionStep clears it when it fires, so it
// fails exactly one run. ResetReliefFilterMenuState also clears it.
TCorrectionStep InjectedFault = TCorrectionStep::None;

// Redraws the current view in the relief view mode after a filter has replaced the work file.
void RedrawRelief() { core::CallHook(core::Hooks.RedrawCurrentView, std::string(), kModeReliefView); }

// The X grid spacing of the work relief, read fresh from its header on each call so it matches the
// file as it is now.
float WorkStepX() {
  core::TReliefHeader h{};
  ReadReliefWorkHeader(h);
  return h.StepX;
}

// A percentage from the stepping dialog; false when cancelled.
bool AskPercent(float start, float& v) {
  // The dialog edits v in place, so the starting percentage shows as its first value.
  v = start;
  uint8_t exitCode = 0;
  ui::RunStepValueDialog(kStepCaption, kStepRow, v, 1.0f, 100.0f, 2.0f, exitCode);
  // Only the cancel exit code counts as a refusal; any other exit accepts the value.
  return exitCode != kExitCancel;
}

// `write` from the work file into a staging file, which then replaces the
// work file (the old one becoming "RELAR0.BAK"). The caller tells the user
// why a write failed; nothing is said here.
bool ReplaceWorkFileWith(const std::function<bool(const std::string&, const std::string&)>& write) {
  const std::string staging = ReliefFilePath(kReliefStagingName);
  // A staging file left over from an earlier run is removed, so it can never be installed in place
  // of the new result.
  core::DeleteFileIfPresent(staging);
  // The && short-circuits: InstallReliefFile runs only when `write` reported success, so a failed
  // write leaves the work file untouched.
  const bool done = write(ReliefFilePath(ReliefWorkFileName()), staging) &&
                    InstallReliefFile(staging, ReliefWorkFileName(), false);
  // Removed again on every outcome. After a successful install the file may already be gone, and
  // deleting an absent file does nothing.
  core::DeleteFileIfPresent(staging);
  return done;
}

// One step of the correction filter, or its injected failure.
bool CorrectionStep(TCorrectionStep step, const std::function<bool()>& run) {
  // An injected fault is cleared before it is reported, so the next run of the chain succeeds.
  // `run` is never called for the faulted step.
  if (InjectedFault == step) {
    InjectedFault = TCorrectionStep::None;
    return false;
  }
  return run();
}

// The correction filter's chain from the work file into `target`: a border
// of the cutter's radius at the relief's lowest level, offset, heights
// inverted, offset again, inverted back, the border cropped away.
bool CorrectionChain(uint8_t code, uint8_t kind, float radius, const std::string& target) {
  core::TReliefHeader h{};
  ReadReliefWorkHeader(h);
  core::TBox3D extents;
  // The relief's extents in scaled units. The crop step uses them to cut the border away again.
  ScaledReliefHeaderExtents(h, extents, false);
  const std::string work = ReliefFilePath(ReliefWorkFileName());
  // The steps ping-pong between these two files: each offset reads `a` and writes `b`, and each
  // mirror reads `b` and writes `a`. The final crop therefore always reads `a`.
  const std::string a = ReliefFilePath(kScratchA), b = ReliefFilePath(kScratchB);
  using S = TCorrectionStep;
  // The border lies at the relief's lowest level: the border takes the level
  // held within the relief's raw range, so the lowest of all levels gives it
  // the lowest cell, also for a float relief whose cells are converted first.
  const float lowest = -std::numeric_limits<float>::infinity();
  // The && chain stops at the first failing step. Intermediate files are left in the scratch
  // files, which ApplyReliefCorrectionFilter deletes in every case.
  return CorrectionStep(S::Border, [&] { return AddReliefBorder('N', work, a, radius, lowest); }) &&
         CorrectionStep(S::FirstOffset, [&] { return OffsetReliefWithCutter(code, kind, a, b, radius); }) &&
         CorrectionStep(S::Invert, [&] { return MirrorReliefFile(b, a, kInvertHeights); }) &&
         CorrectionStep(S::SecondOffset, [&] { return OffsetReliefWithCutter(code, kind, a, b, radius); }) &&
         CorrectionStep(S::InvertBack, [&] { return MirrorReliefFile(b, a, kInvertHeights); }) &&
         CorrectionStep(S::Crop, [&] {
           // The relief's own cells: the box's upper ends lie one step past
           // its last cells, as the crop keeps the cells before its ends.
           core::TBox2D box{};
           box.min.x = extents.min.x, box.min.y = extents.min.y;
           box.max.x = extents.max.x + h.StepX, box.max.y = extents.max.y + h.StepY;
           // The origin moves with the box, so the result stands where the relief stood.
           return CropReliefToBox(a, target, FileCellRectOfBox(a, box), kCropFillBelow, 1);
         });
}

}  // namespace

// ---- Strengths ------------------------------------------------------------------------------

bool SpikeHeightAccepted(float value) { return value >= kSpikeLowest && value <= kSpikeHighest; }
// Example: v = 25 % on a relief with stepX = 0.1 gives (250 + 2) × 0.1 / 2 = 12.6.
float CurvatureLimitValue(float v, float stepX) { return (v * 10.0f + 2.0f) * stepX / 2.0f; }
// Example: v = 10 % with stepX = 0.1 gives (10 + 2) × 0.1 / 2 = 0.6 mm.
float BallOffsetRadius(float v, float stepX) { return (v + 2.0f) * stepX / 2.0f; }

// ---- The menu -------------------------------------------------------------------------------

void FillReliefFilterMenu(ui::TChoiceMenu& menu, ui::TChoiceNoteLines& notes) {
  const auto text = [](uint16_t n) { return core::LanguageText(n, -39); };
  menu.title = text(kTextMenuTitle);
  // The entry order fixes the selection numbers 1..9 that ReliefFilterMenu switches on: 1 spikes,
  // 2 median, 3 and 4 smoothing, 5 doubling, 6 curvature, 7 ball offset, 8 correction, 9 help.
  const std::string entries[9] = {text(kTextSpikes),          text(kTextMedian),
                                  text(kTextSmooth),          text(kTextSmooth) + " " + text(kTextStrong),
                                  text(kTextDouble),          text(kTextCurvature),
                                  text(kTextCorrection) + " 1", text(kTextCorrection) + " 2",
                                  text(kTextHelp)};
  const char* pictures[9] = {"BAHNGLAE",   "BAHNGLAE",   "RelFiltern",   "RelFiltern", "RelFiltern",
                             "RelFiltern", "RelFiltern", "STL3DSystems", "HILFE_W"};
  for (size_t i = 0; i < 9; ++i) {
    menu.entries[i] = entries[i];
    menu.pictureKeys[i] = pictures[i];
    // Only the last entry, the help page, gets the help flag; the eight filters share the filter
    // flag.
    menu.attributes[i] = i == 8 ? kHelpEntryFlag : kFilterEntryFlag;
  }
  // The menu keeps only a pointer to `notes`, so the caller must keep `notes` alive while the menu
  // runs.
  notes = {text(kTextInfo1), text(kTextInfo2), text(kTextInfo3)};
  menu.noteLines = &notes;
  // Preselects the first filter.
  menu.selection = 1;
}

void ReliefFilterMenu() {
  if (!WorkReliefHasData()) {
    core::ShowWarning(core::LanguageText(kTextNoData, -39));
    return;
  }
  // Static because the menu holds a pointer to it (see FillReliefFilterMenu).
  static ui::TChoiceNoteLines notes;
  ui::TChoiceMenu menu;
  ui::ClearChoiceMenu(menu);
  // The menu opens at the mouse, 32 pixels above it.
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  FillReliefFilterMenu(menu, notes);
  ui::RunChoiceMenu(menu);
  const int16_t choice = menu.selection;
  if (choice == 9) {
    core::HideCrosshair();
    core::CursorMode = kHelpCursor;
    ui::ShowHelpPage(kHelpTopic);
    return;
  }
  // A cancelled or unknown selection returns here, before any undo point is created.
  if (choice < 1 || choice > 8) return;
  // The point is taken only when a filter puts its result in place.
  TUndoPointOnChange undoPoint;
  // Entries 3 and 4 differ only in kernel size: 5 × 5 and 7 × 7.
  switch (choice) {
    case 1: SpikeRemovalCommand(); break;
    case 2: MedianFilterCommand(); break;
    case 3: SmoothReliefWorkFile(5); break;
    case 4: SmoothReliefWorkFile(7); break;
    case 5: DoubleAndSmoothCommand(); break;
    case 6: CurvatureLimitCommand(); break;
    case 7: BallOffsetCommand(); break;
    default: ReliefCorrectionFilterCommand(); break;
  }
}

// ---- Filters of the height grid ---------------------------------------------------------

void ShowFilterCount(int32_t count) {
  // Writes at character cell (1, 2) in the info colours, then blocks for kCountShownMs so the user
  // can read the count before the redraw.
  ui::GridText(1, 2, std::to_string(count) + " " + core::LanguageText(kTextFiltered, -39), kInfoBackground, kInfoText,
               false);
  core::SleepMs(kCountShownMs);
}

void SpikeRemovalCommand() {
  // The four-value form is used with only its first field. The three blank fields are bound to a
  // dummy.
  float value = 0.1f, unused = 0.0f;
  uint8_t exitCode = 0;
  ui::RunFourValueForm(core::LanguageText(kTextSpikeTitle, -39), core::LanguageText(kTextSpikeHeight, -39), value,
                       "", unused, "", unused, "", unused, 1, exitCode);
  // A value outside 0.01 .. 10 is dropped silently, just like a cancel.
  if (exitCode == kFormCancel || !SpikeHeightAccepted(value)) return;
  int32_t count = 0;
  // `count` is captured by reference and filled by RemoveReliefSpikes.
  if (!ReplaceWorkRelief([&](const std::string& s, const std::string& t) {
        return RemoveReliefSpikes(s, t, count, value);
      }))
    return;
  // Filtering changes heights, so the stored min/max is recomputed before the redraw.
  RefreshReliefMinMax(ReliefWorkFileName());
  ShowFilterCount(count);
  RedrawRelief();
}

void MedianFilterCommand() {
  int32_t count = 0;
  // A failed replacement returns before the count is shown or the view is redrawn.
  if (!ReplaceWorkRelief([&](const std::string& s, const std::string& t) { return MedianFilterRelief(s, t, count); }))
    return;
  RefreshReliefMinMax(ReliefWorkFileName());
  ShowFilterCount(count);
  RedrawRelief();
}

void DoubleAndSmoothCommand() {
  // Runs before the doubling, which grows the relief file fourfold.
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  // Twice the rows and columns: four times the cells.
  const int64_t bytes = 4 * core::FileByteSize(ReliefFilePath(ReliefWorkFileName()));
  // The result is not checked: the view is redrawn whether or not the work file was replaced.
  ReplaceWorkRelief([](const std::string& s, const std::string& t) { return DoubleAndSmoothRelief(s, t, 7); }, false,
                    bytes);
  RedrawRelief();
}

void CurvatureLimitCommand() {
  // The step is read before the dialog opens, so the limit is computed from the relief as it is
  // now.
  const float stepX = WorkStepX();
  float v = 0;
  // Default 25 %. A cancelled dialog leaves the relief alone.
  if (AskPercent(25.0f, v)) CurvatureLimitWorkFile(true, CurvatureLimitValue(v, stepX));
}

bool CurvatureLimitWorkFile(bool redraw, float value) {
  const bool done = ReplaceWorkRelief(
      [&](const std::string& s, const std::string& t) { return LimitReliefCurvature(s, t, value); });
  // Min/max is refreshed only after a replacement, but a requested redraw happens either way.
  if (done) RefreshReliefMinMax(ReliefWorkFileName());
  if (redraw) RedrawRelief();
  return done;
}

// ---- Offsets by the cutter's shape --------------------------------------------------------

void BallOffsetCommand() {
  // Returns at once when there is no relief data.
  if (!RequireReliefData()) return;
  float v = 0;
  if (!AskPercent(10.0f, v)) return;
  // The radius scales with the grid: 10 % is turned into millimetres through BallOffsetRadius and
  // the current X step.
  BallOffsetWorkFile(kBallOffsetCode, BallOffsetRadius(v, WorkStepX()));
  RedrawRelief();
}

bool BallOffsetWorkFile(uint8_t code, float r) {
  uint8_t result = 0;
  // Uses ReplaceWorkFileWith because the offset reports its outcome through
  // ReliefToolOffsetResultCode, not through a return value. The lambda turns that code into
  // success or failure.
  const bool done = ReplaceWorkFileWith([&](const std::string& s, const std::string& t) {
    OffsetReliefByToolShape(s, t, code, 0.0f, 0.0f, r, r);
    result = ReliefToolOffsetResultCode();
    return result == 0;
  });
  // The offset's message is shown only for a nonzero offset code. A failed install with code 0
  // shows nothing here.
  if (result != 0) ShowReliefToolOffsetError(result);
  else if (done) RefreshReliefMinMax(ReliefWorkFileName());
  return done;
}

bool OffsetReliefWithCutter(uint8_t code, uint8_t kind, const std::string& source, const std::string& target,
                            float radius) {
  // Any kind other than kCutterBall is treated as a flat end mill.
  const bool ball = kind == kCutterBall;
  // The radius goes to the flat or the ball argument by cutter kind, and the other one stays zero.
  // The last argument always gets the radius.
  OffsetReliefByToolShape(source, target, code, ball ? 0.0f : radius, 0.0f, ball ? radius : 0.0f, radius);
  const uint8_t result = ReliefToolOffsetResultCode();
  if (result == 0) return true;
  ShowReliefToolOffsetError(result);
  // Sets IoErrorCode to 10 so ApplyReliefCorrectionFilter reports this failure as it stands rather
  // than replacing it.
  core::IoErrorCode = kCorrectionFailed;
  return false;
}

// ---- Correction filter ----------------------------------------------------------------------

bool RunCorrectionFilterDialog(float& radius, int16_t& code, uint8_t& kind) {
  ui::TFormFields fields;
  const auto label = [](uint16_t n) { return core::LanguageText(n, -39); };
  ui::TFormField& r = fields[0];
  r.label = label(kTextRadius), r.type = 'S', r.width = 8, r.decimals = 3;
  // A NaN or infinite stored radius, for example from an uninitialised settings block, is shown as
  // the lowest radius; otherwise the radius is clamped to 0.01 .. 10.
  r.value = std::isfinite(radius) ? std::clamp(radius, kRadiusLowest, kRadiusHighest) : kRadiusLowest;
  r.minimum = kRadiusLowest, r.maximum = kRadiusHighest;
  // Fills one two-entry drop-down; its value 1 or 2 picks the first or second entry.
  const auto choice = [&](ui::TFormField& f, uint16_t text, uint16_t first, uint16_t second, int value) {
    f.label = label(text), f.type = 'A', f.width = 13;
    f.list = ui::NewDropDownList();
    f.list->entries[0].Set(core::LanguageText(first, -13));
    f.list->entries[1].Set(core::LanguageText(second, -13));
    f.minimum = 1.0f, f.maximum = 2.0f, f.value = float(value);
  };
  // The ball cutter is the second entry; every other kind shows as flat.
  choice(fields[1], kTextKind, kTextFlat, kTextBall, kind == kCutterBall ? 2 : 1);
  // The separable code is the second entry; every other code shows as the full window.
  choice(fields[2], kTextMode, kTextNormal, kTextExtended, code == kOffsetSeparable ? 2 : 1);
  ui::RunPicturedInputForm(label(kTextCorrection) + " 2", fields, 3, "RelKorrFilter", 180, 80);
  // The form reports its exit in the decimals of its last record. On cancel, the caller's radius,
  // code and kind stay as they came in.
  if (fields[ui::kFormRecords - 1].decimals == kFormCancel) return false;
  // A non-finite result keeps the previous radius.
  if (std::isfinite(fields[0].value)) radius = std::clamp(fields[0].value, kRadiusLowest, kRadiusHighest);
  // lround tolerates a drop-down value that is not exactly whole, e.g. 1.6 → 2.
  kind = std::lround(fields[1].value) == 2 ? kCutterBall : kCutterFlat;
  code = std::lround(fields[2].value) == 2 ? kOffsetSeparable : kOffsetFullWindow;
  return true;
}

void ReliefCorrectionFilterCommand() {
  if (!RequireReliefData()) return;
  // Cleared so a code left over from earlier work cannot be taken for this run's failure.
  core::IoErrorCode = 0;
  TReliefFilterSettings s{};
  // The packed 21-byte block is read whole. Only the three fields below are used.
  core::ReadParamBlock(kReliefFilterBlock, &s, int(sizeof s));
  float radius = s.correctionRadius;
  int16_t code = s.correctionCode;
  uint8_t kind = s.cutterKind;
  if (!RunCorrectionFilterDialog(radius, code, kind)) return;
  // The confirmed choice is saved before the filter runs, so it is kept even if the filter fails.
  s.correctionRadius = radius, s.correctionCode = code, s.cutterKind = kind;
  core::WriteParamBlock(kReliefFilterBlock, &s, int(sizeof s));
  // The code is narrowed to uint8_t; the dialog only produces the two offset codes.
  ApplyReliefCorrectionFilter(uint8_t(code), kind, true, radius);
}

bool ApplyReliefCorrectionFilter(uint8_t code, uint8_t kind, bool redraw, float radius) {
  core::CallHook(core::Hooks.PaintIdleInfoArea);
  core::CallHook(core::Hooks.DeleteReliefSafetyFiles);
  // An earlier IoErrorCode is kept aside and restored on success. The chain's own failures thus
  // stay visible, and a success does not erase an older error.
  const int32_t ioBefore = core::IoErrorCode;
  core::IoErrorCode = 0;
  // The source path is ignored: CorrectionChain reads the work file itself. The Install step has
  // no work of its own; it lets a test fail the run after the chain but before the install.
  const bool done = WorkReliefHasData() && ReplaceWorkFileWith([&](const std::string&, const std::string& target) {
                      return CorrectionChain(code, kind, radius, target) &&
                             CorrectionStep(TCorrectionStep::Install, [] { return true; });
                    });
  // Both scratch files are removed after every run, successful or not.
  core::DeleteFileIfPresent(ReliefFilePath(kScratchA));
  core::DeleteFileIfPresent(ReliefFilePath(kScratchB));
  if (!done) {
    // Failures that set no code of their own, such as a failed install, get 10. This keeps the
    // rule that a false return leaves IoErrorCode above 0.
    if (core::IoErrorCode == 0) core::IoErrorCode = kCorrectionFailed;
    return false;
  }
  core::IoErrorCode = ioBefore;
  if (redraw) core::CallHook(core::Hooks.RedrawView, std::string(), core::WorkAreaBox, kModeReliefView);
  return true;
}

// ---- State ----------------------------------------------------------------------------------

void InjectCorrectionFault(TCorrectionStep step) { InjectedFault = step; }

// Clears any pending injected fault so a later correction run is not affected.
void ResetReliefFilterMenuState() { InjectedFault = TCorrectionStep::None; }

}  // namespace relief
