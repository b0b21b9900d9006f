/*
 * Runs the machine output screen. MachineOutputScreen loads the machine record and the job for a
 * tool-path file, shows the job summary, then repeats the graphic screen loop and hands each
 * pending command to RunMachineScreenCommand until CommandCode reaches kEndCodes. ExecuteCommand
 * maps each command code to a view action, a set-up panel built on RunTabPanel, the tool check or
 * a job run. All of these share one TMachineScreen passed by reference, and its type follows the
 * record whenever a page changes rec.MachineType. Optional pages are reached through the function
 * pointers in MachineScreenEntries. After the loop the job is freed, the caller's menu block comes
 * back and a close-button code becomes CloseRequested.
 */
#include "machine/machine_screen.hpp"

#include <cstring>
#include <span>

#include "core/crosshair.hpp"
#include "core/display_options.hpp"
#include "core/language_texts.hpp"
#include "core/main_window.hpp"
#include "core/program_entry.hpp"
#include "core/work_area.hpp"
#include "drawing/tool_dialog.hpp"
#include "drawing/view_zoom.hpp"
#include "drawing/work_view.hpp"
#include "machine/job_progress.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/machine_setup.hpp"
#include "ui/help_topics.hpp"
#include "ui/info_lines.hpp"
#include "ui/screen_loop.hpp"
#include "ui/side_menus.hpp"
#include "ui/tab_panel.hpp"
#include "ui/view_input.hpp"

namespace machine {

// Global table that RunEntry reads each time a command needs an optional page. A slot left null
// makes that command show a not-available warning with the slot's name instead of running.
TMachineScreenEntries MachineScreenEntries;

namespace {

// Side-menu block shown while this screen is open; UpdateTypeMenu in machine_setup shows the same
// block by its literal 27.
constexpr int16_t kMachineMenuBlock = 27;
// The do-while in MachineOutputScreen keeps running while CommandCode is below this value, so any
// code from 9900 up ends the screen.
constexpr uint16_t kEndCodes = 9900;
constexpr uint16_t kWindowClosed = 9998;  // the screen loop's code for the window's close button
// kPathView is the display mode while the path is shown and kRunView only while
// RunMachineJobCommand runs; kArrowCursor is forced for the length of each command.
constexpr uint8_t kPathView = 20, kRunView = 97, kArrowCursor = 4;
constexpr int16_t kTextNotAvailable = 4650, kTextCheckTools = 1509, kHelpChangedTools = 7801;
constexpr int16_t kTextParamsTitle = 1256, kTextChangerTitle = 1257, kTextExtrasTitle = 1258;
constexpr int16_t kTextNoChanger1 = 2443, kTextNoChanger2 = 1605, kTextNoToolSystem = 1995;
constexpr int16_t kTextDriveTab = 5637, kTextParamTabs = 959, kTextFilesTab = 692, kTextChangerTabs = 964, kTextExtrasTabs = 968,
                  kTextTeachInTab = 2147;
// Side-menu entries that UpdateMachineMenuEntries enables or greys together.
constexpr int kGreyedEntries[] = {2, 4, 10};

using TEntry = void (*)(core::TMachineRecord&, TMachineJob&);

// Calls an optional page with the screen's record and job. When the slot is null it shows the
// not-available text followed by the slot's name, so a missing page ends the command quietly.
void RunEntry(TEntry entry, const char* name, TMachineScreen& s) {
  if (entry != nullptr) entry(s.rec, s.job);
  else core::ShowWarning(core::LanguageText(kTextNotAvailable, -39) + " " + name);
}

// Redraws the path file inside the work-area box in the path view; it is used after a run and by
// two view commands.
void RedrawPath(const TMachineScreen& s) { drawing::RedrawView(s.pathFile, core::WorkAreaBox, kPathView); }

// DisplayMode is set back to kPathView after the run, not to whatever mode was active before it.
void RunMachineJobCommand(TMachineScreen& s, uint8_t mode) {
  core::DisplayMode = kRunView;
  RunMachineJob(s.rec, s.job, mode);
  core::DisplayMode = kPathView;
}

// Returns true only after it has shown the two-line warning, so callers can return at once; false
// means nothing was shown.
bool WarnTypeWithoutChanger(uint8_t type) {
  if (!TypeWithoutChanger(type)) return false;
  core::ShowWarning(core::LanguageText(kTextNoChanger1, -39) + "\r\n" + core::LanguageText(kTextNoChanger2, -39));
  return true;
}

// The three lines are three consecutive text numbers starting at kTextNoToolSystem.
void WarnNoToolSystem() {
  core::ShowWarning(core::LanguageText(kTextNoToolSystem, -39) + "\r\n" +
                    core::LanguageText(kTextNoToolSystem + 1, -39) + "\r\n" +
                    core::LanguageText(kTextNoToolSystem + 2, -39));
}

// A tab panel whose first page opens at once; each chosen tab runs its
// page until the panel is cancelled.
template <typename Page>
void RunTabPanel(const std::string& title, const std::array<std::string, ui::kTabPanelTabs>& labels, Page page) {
  ui::TTabPanelState state;
  state.title = title;
  state.labels = labels;
  ui::OpenTabPanel(state);
  // state.selected carries the chosen page index into page; the loop ends only when
  // SelectTabPanelPage sets kTabPanelCancelled.
  while (state.selected != ui::kTabPanelCancelled) {
    page(state.selected);
    ui::SelectTabPanelPage(state);
  }
  // Closed only after the loop, so every page runs while the panel is still open.
  ui::CloseTabPanel();
}

std::string TabLabel(int16_t n) { return core::LanguageText(n, -10); }

// A parameter file or the factory values may bring another machine type:
// the screen then works for that type.
void FollowRecordType(TMachineScreen& s) {
  // Nothing happens while the record's type still matches. Otherwise the side-menu name and the
  // greyed entries are refreshed for the new type.
  if (s.rec.MachineType == s.type) return;
  s.type = s.rec.MachineType;
  ui::SetSideMenuEntryValue(0, MachineTypeName(s.type));
  UpdateMachineMenuEntries(s.type);
}

void MachineParametersMenu(TMachineScreen& s) {
  // serial is false for kUndefinedMachine and kDinIso; those types get no serial tab.
  const bool serial = s.type != kUndefinedMachine && s.type != kDinIso;
  std::array<std::string, ui::kTabPanelTabs> labels;
  // The first tab is the drive data; 959 names the limits elsewhere.
  labels[0] = TabLabel(kTextDriveTab);
  // Tabs 1 to 4 take the four texts that follow kTextParamTabs.
  for (int i = 1; i < 5; ++i) labels[size_t(i)] = TabLabel(int16_t(kTextParamTabs + i));
  labels[5] = TabLabel(kTextFilesTab);
  // Without a serial tab the files label moves up into slot 4 and slot 5 is emptied. Case 4 below
  // then opens the parameter files instead of the serial page.
  if (!serial) labels[4] = labels[5], labels[5].clear();
  RunTabPanel(core::LanguageText(kTextParamsTitle, 29), labels, [&s, serial](uint8_t tab) {
    switch (tab) {
      case 0: EditDriveData(s.rec, s.type); break;
      case 1: EditTravelAndResolution(s.rec, s.type); break;
      case 2: EditParkPosition(s.rec, s.type, s.job); break;
      case 3: EditAxisAssignment(s.rec, s.type); break;
      case 4:
        if (serial) EditSerialConnection(s.rec, s.type);
        else MachineParameterFiles(s.rec, s.type);
        break;
      case 5: MachineParameterFiles(s.rec, s.type); break;
      default: break;
    }
    // Runs after every tab, because loading a parameter file or resetting to defaults can bring a
    // different MachineType.
    FollowRecordType(s);
  });
}

void ToolChangerMenu(TMachineScreen& s) {
  if (WarnTypeWithoutChanger(s.type)) return;
  // A ToolChanger of 0 means no tool system, and the panel is never opened.
  if (s.rec.ToolChanger == 0) {
    WarnNoToolSystem();
    return;
  }
  std::array<std::string, ui::kTabPanelTabs> labels;
  for (int i = 0; i < 3; ++i) labels[size_t(i)] = TabLabel(int16_t(kTextChangerTabs + i));
  RunTabPanel(core::LanguageText(kTextChangerTitle, 29), labels, [&s](uint8_t tab) {
    // For kUndefinedMachine and kDinIso only tab 0 does anything; tabs 1 and 2 are silently
    // ignored.
    const bool placesUsed = s.type != kUndefinedMachine && s.type != kDinIso;
    if (tab == 0) {
      EditToolLengthSettings(s.rec, s.type, s.job);
      // The connection is dropped after the tool-length page and after the tool-places page, but
      // not after the lengths list.
      DisconnectMachine(s.rec);
    } else if (tab == 1 && placesUsed) {
      RunEntry(MachineScreenEntries.EditToolLengths, "EditToolLengths", s);
    } else if (tab == 2 && placesUsed) {
      RunEntry(MachineScreenEntries.EditToolPlaces, "EditToolPlaces", s);
      DisconnectMachine(s.rec);
    }
  });
}

void MachineExtrasMenu(TMachineScreen& s) {
  std::array<std::string, ui::kTabPanelTabs> labels;
  for (int i = 0; i < 4; ++i) labels[size_t(i)] = TabLabel(int16_t(kTextExtrasTabs + i));
  // A fifth tab exists for one type only; for the others labels[4] stays empty.
  if (s.type == kLangMcg) labels[4] = TabLabel(kTextTeachInTab);
  RunTabPanel(core::LanguageText(kTextExtrasTitle, 29), labels, [&s](uint8_t tab) {
    switch (tab) {
      case 0:
        RunEntry(MachineScreenEntries.EditFixtures, "EditFixtures", s);
        DisconnectMachine(s.rec);
        break;
      case 1: EditArrayAndRepetition(s.rec, s.type); break;
      case 2: EditRunView(s.rec); break;
      case 3: EditMachineOptions(s.rec, s.type); break;
      case 4:
        // The type is tested again, so tab 4 does nothing for types that have no fifth label.
        if (s.type == kLangMcg) RunEntry(MachineScreenEntries.TeachInPoints, "TeachInPoints", s);
        break;
      default: break;
    }
  });
}

// The changer-less type check comes first; the tool-system test follows, and its warning shows
// only when ToolChanger is 0.
void ToolLengthWizardCommand(TMachineScreen& s) {
  if (WarnTypeWithoutChanger(s.type)) return;
  if (s.rec.ToolChanger != 0) RunEntry(MachineScreenEntries.RunToolLengthWizard, "RunToolLengthWizard", s);
  else WarnNoToolSystem();
}

// Unknown codes fall through to default and do nothing, but the common tail in
// RunMachineScreenCommand still runs after them.
void ExecuteCommand(TMachineScreen& s, uint16_t code) {
  switch (code) {
    case 1101:
    case 1105: RedrawPath(s); break;
    case 1106: drawing::ZoomOutThreeTimes(s.pathFile, kPathView); break;
    case 1107: drawing::ZoomToWindow(s.pathFile, kPathView); break;
    case 3208: MachineTypeDialog(s.rec, s.type); break;
    case 3209: MachineParametersMenu(s); break;
    case 3210: ToolChangerMenu(s); break;
    case 3211: MachineExtrasMenu(s); break;
    case 3214: ToolLengthWizardCommand(s); break;
    case 3218: CheckJobTools(s.job); break;
    // Tool set-up calls RunMachineJob directly, so DisplayMode is left unchanged, unlike the four
    // run and preview modes.
    case 3223: RunMachineJob(s.rec, s.job, kRunToolSetUp); break;
    // Run and restart redraw the path afterwards; the two preview codes do not.
    case 3224:
      RunMachineJobCommand(s, kRunJob);
      RedrawPath(s);
      break;
    case 3225:
      RunMachineJobCommand(s, kRunRestart);
      RedrawPath(s);
      break;
    case 3226: RunMachineJobCommand(s, kRunPreview); break;
    case 3227: RunMachineJobCommand(s, kRunRestartPreview); break;
    case 3228: RunEntry(MachineScreenEntries.RunProbeEngraveMenu, "RunProbeEngraveMenu", s); break;
    case 3229: RunEntry(MachineScreenEntries.ScanReliefByProbe, "ScanReliefByProbe", s); break;
    default: break;
  }
}

}  // namespace

// The index is the type number. Type 1 and any number past the end of the table both give "undef".
std::string MachineTypeName(uint8_t type) {
  static const char* const kNames[] = {"MIMAKI",     "undef",      "LANG MCG",  "DIN/ISO",   "vhf cnc750", "Kuhlmann",
                                       "PC - NC",    "isel CPM",   "Gravograph", "Roland 3D", "Roland 2D"};
  return type < std::size(kNames) ? kNames[type] : "undef";
}

bool TypeWithoutChanger(uint8_t type) {
  // The four types listed here lose the changer menu entries and are refused by the changer
  // commands.
  return type == kVhf || type == kGravograph || type == kRoland3D || type == kRoland2D;
}

void UpdateMachineMenuEntries(uint8_t type) {
  // Each entry is set to the opposite of TypeWithoutChanger, so switching back to a type with a
  // changer enables the entries again.
  for (const int entry : kGreyedEntries) ui::SetSideMenuEntryEnabled(entry, !TypeWithoutChanger(type));
}

void UpdateJobToolDepths(TMachineJob& job) {
  // The status is set even when no tool is counted.
  job.status = kJobLoaded;
  // n is the smallest of toolCount (a negative count is taken as 0), tools.size() and
  // toolStats.size(). For example, toolCount 12 with 10 tools and 8 stats walks 8 entries.
  const size_t n = std::min(size_t(std::max<int16_t>(job.toolCount, 0)), std::min(job.tools.size(), job.toolStats.size()));
  for (size_t i = 0; i < n; ++i) {
    const float depth = job.tools[i].EngravingDepth;
    // deepestZ is only ever raised here, never lowered.
    if (depth > job.toolStats[i].deepestZ) job.toolStats[i].deepestZ = depth;
  }
}

bool JobToolsDiffer(const TMachineJob& job, const std::vector<core::TToolRecord>& copy) {
  // The compared byte range starts at EngravingDepth and ends just after the two-byte ToolNumber,
  // so it depends on the field order of TToolRecord.
  constexpr size_t kValuesFrom = offsetof(core::TToolRecord, EngravingDepth);
  constexpr size_t kValuesTo = offsetof(core::TToolRecord, ToolNumber) + sizeof(int16_t);
  const size_t n = std::min(job.tools.size(), copy.size());
  // Walks no further than the shorter list and toolCount, so a count above either size cannot
  // index past the end.
  for (size_t i = 0; i < n && i < size_t(std::max<int16_t>(job.toolCount, 0)); ++i) {
    const core::TToolRecord& a = job.tools[i];
    const core::TToolRecord& b = copy[i];
    // Names are compared by value first; the raw byte compare then covers the numeric fields.
    if (a.Name.Get() != b.Name.Get()) return true;
    // The ten values and the tool number lie back to back.
    if (std::memcmp(reinterpret_cast<const char*>(&a) + kValuesFrom, reinterpret_cast<const char*>(&b) + kValuesFrom,
                    kValuesTo - kValuesFrom) != 0)
      return true;
  }
  return false;
}

void CheckJobTools(TMachineJob& job) {
  // Returns with nothing to check when the count is not positive or the list is empty.
  if (job.toolCount <= 0 || job.tools.empty()) return;
  // Snapshot taken before ChooseTool edits the tools in place; JobToolsDiffer compares against it.
  const std::vector<core::TToolRecord> copy = job.tools;
  int16_t index = 0;
  // count is at least 1 here, so count - 1 is a valid top index. For example, toolCount 5 with 3
  // tools limits the chooser to indices 0 to 2.
  const size_t count = std::min(size_t(job.toolCount), job.tools.size());
  drawing::ChooseTool(core::LanguageText(kTextCheckTools, -39), std::span(job.tools.data(), count), index, 0,
                      int16_t(count - 1));
  // Depths are folded into toolStats before the compare, whether or not anything changed.
  UpdateJobToolDepths(job);
  if (JobToolsDiffer(job, copy)) {
    ui::AlertBeep();
    ui::ShowHelpTopicAndResetMouse(kHelpChangedTools);
  }
}

void RunMachineScreenCommand(TMachineScreen& s, uint16_t code) {
  // The cursor mode is saved, forced to the arrow for the command and restored afterwards.
  // DisconnectMachine runs after every command, whatever it did, before any machine error is
  // reported.
  const uint8_t cursor = core::CursorMode;
  core::CursorMode = kArrowCursor;
  ExecuteCommand(s, code);
  DisconnectMachine(s.rec);
  core::CursorMode = cursor;
  ReportMachineError();
  ui::WaitMouseRelease();
}

void MachineOutputScreen(const std::string& pathFile, int16_t machineType) {
  // Remembered so it can be restored on exit; a value of 0 or less means no menu block is shown
  // again.
  const int16_t callerMenu = ui::CurrentMenuBlock;
  ui::ResetInfoArea();
  ui::ShowMenuBlock(kMachineMenuBlock);
  TMachineScreen s;
  LoadMachineRecord(s.rec);
  // -1 keeps the stored type; any non-negative value is cut to 8 bits.
  if (machineType >= 0) s.rec.MachineType = uint8_t(machineType);
  s.type = s.rec.MachineType;
  ui::SetSideMenuEntryValue(0, MachineTypeName(s.type));
  s.pathFile = pathFile;
  s.job.pathFile = s.job.plainPathFile = pathFile;
  // Must come after LoadMachineRecord and the type override, because the clearance is read from
  // the record.
  LoadMachineJob(s.job, false, SurfaceClearance(s.rec));
  // Gives the undefined and DIN/ISO types their preset values before the summary is shown.
  PresetTypeWithoutLengths(s.rec);
  // A negative status after loading skips the loop entirely, but the cleanup below still runs.
  if (s.job.status >= 0) {
    ShowJobSummary(s.rec, s.job);
    UpdateMachineMenuEntries(s.type);
    do {
      ui::RunGraphicScreenLoop();
      core::HideCrosshair();
      // A command runs only when one is pending; the loop condition reads CommandCode either way.
      if (ui::CommandPending) RunMachineScreenCommand(s, core::CommandCode);
    } while (core::CommandCode < kEndCodes);
  }
  // The window's close button ended this screen: the request goes on to
  // the caller's loop, which asks whether to end the program (and draws its
  // own screen again), instead of being spent on leaving this one.
  const bool closing = core::CommandCode == kWindowClosed;
  FreeMachineJob(s.job);
  ui::ClearSideMenuColumn();
  // Back in the screen the user came from: its menu again, and the code
  // that closed this screen does not reach the caller's loop.
  if (callerMenu > 0) ui::ShowMenuBlock(callerMenu);
  core::CommandCode = 0;
  if (closing) core::CloseRequested = true;
}

}  // namespace machine
