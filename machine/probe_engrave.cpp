/*
 * Runs the probe-and-engrave menu: the surface is probed with the probe used as a tool, the
 * engraving is projected onto it, and the projected path file is run with the current fixture's Z
 * shifted. A projection is kept in a work-folder file as a fixed-size text description (a date,
 * then the engraving offset after '*') followed by whole path records. From that file it can be
 * restored, repeated, given a new offset or exported as a drawing document. ProbeEngraveState
 * carries the saved fixture Z, the highest probed point, the offset and the last loaded file
 * across menu entries. RunProbeEngraveMenu resets this state at the start and hands back the
 * unprojected job at the end.
 */
#include "machine/probe_engrave.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/checked_files.hpp"
#include "core/display_options.hpp"
#include "core/input_polling.hpp"
#include "core/language_texts.hpp"
#include "core/param_store.hpp"
#include "core/path_records.hpp"
#include "core/program_folders.hpp"
#include "core/string_helpers.hpp"
#include "core/text_lines_head.hpp"
#include "drawing/layers.hpp"
#include "drawing/sld_documents.hpp"
#include "drawing/text_head_file.hpp"
#include "machine/fixture_table.hpp"
#include "machine/job_run.hpp"
#include "machine/machine_driver.hpp"
#include "machine/machine_setup.hpp"
#include "machine/probing.hpp"
#include "machine/surface_projection.hpp"
#include "platform/files.hpp"
#include "ui/file_dialog.hpp"
#include "ui/info_dialogs.hpp"
#include "ui/info_lines.hpp"
#include "ui/input_forms.hpp"

namespace machine {

TProbeEngraveState ProbeEngraveState;
// Both function pointers start on the real projection and job run; ResetProbeEngraveState sets
// them back to these defaults.
ProjectEngravingFn ProjectEngraving = ProjectEngravingOntoSurface;
RunProjectedJobFn RunProjectedJob = RunMachineJob;

namespace {

// The tool place used for the probe; UseProbeAsTool sets its length offset from block 16 before
// each probing.
constexpr uint8_t kProbeTool = 99;
// The value ProbeFixtureSetUp puts into ToolLengthMethod while the fixture table runs; the old
// method is restored afterwards.
constexpr uint8_t kTableOnlyMethod = 3;
constexpr uint8_t kRunViewMode = 97;
constexpr int16_t kTextContinue = 15;
constexpr int16_t kTextAsDocument = 606;
constexpr int16_t kTextProbeSetUpTitle = 3086;
constexpr int16_t kTextFirstProbeLabel = 3080;
constexpr size_t kRecordSize = sizeof(core::TPathRecord);
// A note line holds a length byte followed by up to 50 characters; only the first three note lines
// of a document head are filled.
constexpr size_t kNoteLineLength = 50;
constexpr size_t kNoteLinesUsed = 3;

std::string Text(int16_t n) { return core::LanguageText(n, -core::kTextColumns); }

std::string ProjectionFile() { return core::FolderJoin(core::WorkFolder, kProjectionFileName); }
std::string RestoredFile() { return core::FolderJoin(core::WorkFolder, kRestoredProjectionName); }

// By value: the record is packed, so no reference to its fields is formed.
float CurrentFixtureZ(const core::TMachineRecord& rec) { return rec.Fixtures[FixtureInUse(rec) - 1].Z; }
// FixtureInUse counts from 1, hence the - 1.
void SetCurrentFixtureZ(core::TMachineRecord& rec, float z) { rec.Fixtures[FixtureInUse(rec) - 1].Z = z; }

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Trims spaces only; tabs and other blank characters stay.
std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The whole file, or false when it is missing or cannot be read (nothing
// shown: a missing projection is an ordinary state).
bool ReadBytes(const std::string& name, std::string& bytes) {
  bytes.clear();
  return platform::FileExists(name) && platform::ReadWholeFile(name, bytes) == 0;
}

// The path records of a projection file: whole 13-byte records from byte
// 104 on; a damaged tail is left out.
std::string_view PathPart(const std::string& projection) {
  // Example: a 148-byte file has 44 bytes after the 104-byte description, which make 3 whole
  // records (39 bytes); the last 5 bytes are dropped.
  if (projection.size() <= kProjectionDescriptionSize) return {};
  const size_t n = (projection.size() - kProjectionDescriptionSize) / kRecordSize;
  return std::string_view(projection).substr(kProjectionDescriptionSize, n * kRecordSize);
}

// Writes the length byte first, then the text, and zeroes the rest, so 60 characters of text give
// a length of 50.
void SetNote(uint8_t (&note)[51], const std::string& text) {
  const size_t n = std::min(text.size(), kNoteLineLength);
  std::memset(note, 0, sizeof note);
  note[0] = uint8_t(n);
  std::memcpy(note + 1, text.data(), n);
}

// The description's lines (at CR LF) in display form, each cut to a note line.
std::array<std::string, kNoteLinesUsed> DescriptionLines(const std::string& description) {
  std::array<std::string, kNoteLinesUsed> lines;
  size_t from = 0;
  // The test `from <= size` lets an empty last line follow a trailing CR LF; once `from` passes
  // the end, the remaining lines stay empty.
  for (size_t i = 0; i < kNoteLinesUsed && from <= description.size(); ++i) {
    const size_t end = std::min(description.find("\r\n", from), description.size());
    lines[i] = DescriptionDisplayForm(description.substr(from, end - from)).substr(0, kNoteLineLength);
    from = end + 2;
  }
  return lines;
}

std::string FolderBlockPath(int block) {
  core::PathString<255> s{};
  core::ReadParamBlock(block, &s, int(sizeof s));
  return s.Get();
}
// The block is read first so that only its path changes, and nothing is written when SetPathField
// refuses the path.
void SetFolderBlockPath(int block, const std::string& path) {
  core::PathString<255> s{};
  core::ReadParamBlock(block, &s, int(sizeof s));
  if (core::SetPathField(s, path, "export folder")) core::WriteParamBlock(block, &s, int(sizeof s));
}

// The job's tools and records are those of the file it is to run: a
// projection has more records than the job it was made from.
void LoadJobFrom(core::TMachineRecord& rec, TMachineJob& job) {
  LoadMachineJob(job, false, SurfaceClearance(rec));
  // Remembered so that later entries reload the job only when its file has changed.
  ProbeEngraveState.loadedFile = job.pathFile;
}

// One run with the fixture's Z shifted by the probed height and the offset;
// the shift lasts only for the run, in the record and in block 22.
void RunShifted(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode) {
  TProbeEngraveState& st = ProbeEngraveState;
  // Example: a saved Z of 50, a highest point of -0.4 and an offset of 0.2 give 49.8 for the run.
  SetCurrentFixtureZ(rec, st.savedZ + st.highest + st.offset);
  // The run draws in the run view, as the machine screen's own runs do.
  const uint8_t display = core::DisplayMode;
  core::DisplayMode = kRunViewMode;
  RunProjectedJob(rec, job, mode);
  core::DisplayMode = display;
  // The saved Z is put back before the store, so the stored record keeps the unshifted Z; preview
  // runs store nothing.
  SetCurrentFixtureZ(rec, st.savedZ);
  if (mode != kRunPreview && mode != kRunRestartPreview) StoreMachineRecord(rec);
}

// Entries 1 to 7 follow the order of ProbeEngraveMenu's list, and any other selection does
// nothing. Entries 4 and 6 differ only in run mode, and both start from an offset of 0.
void ChooseEntry(core::TMachineRecord& rec, TMachineJob& job, int16_t entry) {
  TProbeEngraveState& st = ProbeEngraveState;
  switch (entry) {
    case 1: EditProbeSetup(); break;
    case 2: ProbeFixtureSetUp(rec, job); break;
    case 3: EditEngravingOffset(); break;
    case 4:
    case 6:
      st.offset = 0;
      // Only a projection that was actually made is saved.
      if (ProbeAndEngrave(rec, job, entry == 4 ? kRunJob : kRunPreview)) SaveProjection(job);
      break;
    case 5:
      if (AskUseProjection()) RepeatProjectedEngraving(rec, job, kRunJob);
      break;
    case 7:
      if (AskUseProjection()) SaveProjectionAsDocument(ReadProjectionDescription());
      break;
    default: break;
  }
}

}  // namespace

// ---- The description ------------------------------------------------------------------

std::string ProjectionDescription(float offset) {
  // The offset follows '*' as 8 characters with 3 decimals, and the whole text is padded with
  // spaces, or cut, to kProjectionDescriptionSize.
  std::string d = "LANG MCG tasten & fr\xE4sen\r\nProjektion erstellt " + ui::CurrentDateTimeText() + "\r\n*" +
                  ui::FloatText(8, 3, offset);
  d.resize(kProjectionDescriptionSize, ' ');
  return d;
}

float OffsetOfDescription(const std::string& description) {
  // Reads the 8 characters after the first '*', the width that ProjectionDescription writes. A
  // missing star, a parse error or a non-finite value gives 0; any other value is clamped to the
  // offset range.
  const size_t star = description.find('*');
  if (star == std::string::npos) return 0;
  int16_t error = 0;
  const float v = core::ParseFloat(Trim(description.substr(star + 1, 8)), error);
  if (error != 0 || !std::isfinite(v)) return 0;
  return std::clamp(v, -kMaxEngravingOffset, kMaxEngravingOffset);
}

std::string DescriptionDisplayForm(const std::string& description) {
  std::string out;
  // LF is dropped, CR becomes " / " and '*' becomes a label, so "A\r\n*  1.000" is shown as "A /
  // EintOffs=  1.000".
  for (const char c : TrimRight(description)) {
    if (c == '\n') continue;
    if (c == '\r') out += " / ";
    else if (c == '*') out += "EintOffs=";
    else out += c;
  }
  return out;
}

// ---- "MaschPro.TMP" ----------------------------------------------------------------------

std::string ReadProjectionDescription() {
  std::string bytes;
  if (!ReadBytes(ProjectionFile(), bytes)) return {};
  // Returns only the description part; a shorter file returns all of its bytes.
  bytes.resize(std::min(bytes.size(), kProjectionDescriptionSize));
  return bytes;
}

bool SaveProjection(const TMachineJob& job) {
  // There is no projection while the job still runs its unprojected file.
  if (job.pathFile == job.plainPathFile) return false;
  std::string path;
  core::IoErrorCode = 0;
  if (!ReadBytes(drawing::WorkFilePath(job.pathFile), path)) return false;
  // The description comes first, followed by the projected path file's bytes as they are.
  return core::WriteWholeFile(ProjectionFile(), ProjectionDescription(ProbeEngraveState.offset) + path);
}

void UpdateProjectionOffset() {
  std::string bytes;
  if (!ReadBytes(ProjectionFile(), bytes)) return;
  const std::string d = ProjectionDescription(ProbeEngraveState.offset);
  // A file shorter than the description is padded with blanks, so the new description can replace
  // its first bytes while the path records behind it stay.
  if (bytes.size() < d.size()) bytes.resize(d.size(), ' ');
  bytes.replace(0, d.size(), d);
  core::WriteWholeFile(ProjectionFile(), bytes);
}

void RestoreProjection(TMachineJob& job) {
  // plainPathFile keeps the unprojected file before pathFile may switch to the restored copy.
  job.plainPathFile = job.pathFile;
  std::string bytes;
  if (!ReadBytes(ProjectionFile(), bytes)) return;
  const std::string description = bytes.substr(0, std::min(bytes.size(), kProjectionDescriptionSize));
  ui::WriteInfoLine(1, DescriptionDisplayForm(description), 261, 12);
  ProbeEngraveState.offset = OffsetOfDescription(description);
  // Only the path records go into the restored file, and it becomes the job's path file only when
  // the write succeeds.
  if (core::WriteWholeFile(RestoredFile(), PathPart(bytes))) job.pathFile = RestoredFile();
}

bool AskUseProjection() {
  const std::string description = ReadProjectionDescription();
  // The existence test follows the read, so a file that exists but cannot be read still leads to
  // the question, with an empty description.
  if (!platform::FileExists(ProjectionFile())) {
    core::ShowWarning("Keine Projektionsdaten vorhanden!");
    return false;
  }
  std::string shown;
  for (const char c : TrimRight(description)) {
    if (c == '*') shown += "EintOffs=";
    else shown += c;
  }
  return core::AskYesNo(shown + "\r\n" + Text(kTextContinue));
}

// Builds a drawing document: a default text-lines head set to version 8, the description's three
// lines as notes, and the path records as section 0. Sections 1 to 3 and all 18 document values
// point at the end of the file. For example, with 39 bytes of records, section 0 starts at the
// head size and everything else starts 39 bytes later.
bool ProjectionDocumentBytes(const std::string& projection, const std::string& description, std::string& out) {
  const std::string_view path = PathPart(projection);
  if (path.empty()) return false;
  core::TTextLinesHead head{};
  drawing::FillTextLinesHeaderDefaults(head);
  head.version = 8;
  const auto lines = DescriptionLines(description);
  for (size_t i = 0; i < kNoteLinesUsed; ++i) SetNote(head.noteLines[i], lines[i]);
  const int32_t end = int32_t(core::kTextLinesHeadSize + path.size());
  head.sectionOffsets[0] = core::kTextLinesHeadSize;
  for (int i = 1; i < 4; ++i) head.sectionOffsets[i] = end;
  for (int i = 0; i < 18; ++i) head.documentValues[i] = end;
  out.assign(reinterpret_cast<const char*>(&head), sizeof head);
  out += path;
  return true;
}

void SaveProjectionAsDocument(const std::string& description) {
  ui::ClearInfoArea();
  ui::WriteInfoLine(1, "Projektion " + Text(kTextAsDocument), 261, 12);
  std::string target;
  ui::RunFileDialog(ui::UserFilesStartFolder(FolderBlockPath(drawing::kExportFolderBlock)), ".SLD", 0, 1, target);
  if (target.empty()) return;
  // The chosen folder is remembered in the export block before the document is built.
  SetFolderBlockPath(drawing::kExportFolderBlock, core::FolderOfPath(target));
  std::string projection, out;
  // Documents address their sections with 32-bit offsets.
  if (!ReadBytes(ProjectionFile(), projection) || !ProjectionDocumentBytes(projection, description, out) ||
      out.size() > size_t(INT32_MAX)) {
    core::ShowWarning("Keine Projektionsdaten vorhanden!");
    return;
  }
  if (!core::WriteWholeFile(target, out)) core::ShowErrorText(8);
}

// ---- The set-up ------------------------------------------------------------------------

void EditProbeSetup() {
  // Block 16 as its fifteen floats: the form's fields by their index.
  std::array<float, sizeof(TProbeSettings) / sizeof(float)> v{};
  static_assert(sizeof v == sizeof(TProbeSettings));
  core::ReadParamBlock(kProbeBlock, v.data(), int(sizeof v));
  struct Field {
    size_t index;
    float minimum, maximum;
  };
  // These asserts tie the indices in kFields to the struct layout, so a change to TProbeSettings
  // stops the build instead of editing the wrong float.
  static_assert(offsetof(TProbeSettings, resolutionX) == 6 * 4 && offsetof(TProbeSettings, minTravel) == 8 * 4);
  static_assert(offsetof(TProbeSettings, projectionOffsetA) == 12 * 4 && offsetof(TProbeSettings, probeLength) == 14 * 4);
  constexpr size_t kMinTravel = 8, kMaxTravel = 9;
  // Form field i edits float kFields[i].index within that entry's limits; the labels are
  // consecutive texts starting at kTextFirstProbeLabel.
  static constexpr Field kFields[6] = {
      {12, -9999, 9999},         {13, -9999, 9999},         {6, 0.01f, 99.999f},
      {kMinTravel, 0.1f, 99.999f}, {kMaxTravel, 0.1f, 99.999f}, {14, 0.1f, 99.999f},
  };
  ui::TFormFields form;
  for (size_t i = 0; i < 6; ++i)
    ui::SetNumberField(form[i], Text(int16_t(kTextFirstProbeLabel + i)), v[kFields[i].index], 3, kFields[i].minimum,
                       kFields[i].maximum);
  ui::RunPicturedInputForm(Text(kTextProbeSetUpTitle), form, 6, "_Taster2_B", 189, 80);
  const ui::TFormField& result = form[ui::kFormRecords - 1];
  // Leaves the block as it was on exit value 3 or a width other than 1, the same test the port
  // forms use for a cancel or no change.
  if (result.decimals == 3 || result.width != 1) return;
  for (size_t i = 0; i < 6; ++i) v[kFields[i].index] = form[i].value;
  // Keeps the maximum travel above the minimum: a minimum of 5 and a maximum of 3 give a maximum
  // of 5.01.
  if (!(v[kMaxTravel] > v[kMinTravel])) v[kMaxTravel] = v[kMinTravel] + 0.01f;
  core::WriteParamBlock(kProbeBlock, v.data(), int(sizeof v));
}

bool UseProbeAsTool(core::TMachineRecord& rec) {
  TProbeSettings s{};
  core::ReadParamBlock(kProbeBlock, &s, int(sizeof s));
  const float length = s.probeLength;
  // A damaged block may hold a negative or undefined length: not entered either.
  if (!(length > 0) || !std::isfinite(length)) {
    core::ShowErrorBox("Bitte zuerst Tasterl\xE4nge eingeben!");
    return false;
  }
  // The probe becomes both the current tool and the spindle tool, with its length stored in place
  // kProbeTool.
  rec.ToolPlaces[kProbeTool - 1].ToolLengthOffset = length;
  rec.CurrentToolNumber = kProbeTool;
  rec.SpindleTool = kProbeTool;
  return true;
}

void ProbeFixtureSetUp(core::TMachineRecord& rec, TMachineJob& job) {
  if (!UseProbeAsTool(rec)) return;
  const uint8_t method = rec.ToolLengthMethod;
  // The fixture table runs with the table-only method, and the caller's method is put back as soon
  // as it returns.
  rec.ToolLengthMethod = kTableOnlyMethod;
  EditFixtures(rec, job);
  rec.ToolLengthMethod = method;
  // The table stores block 22 on OK: the method goes back there too.
  core::TMachineRecord stored{};
  LoadMachineRecord(stored);
  if (stored.ToolLengthMethod != method) {
    stored.ToolLengthMethod = method;
    StoreMachineRecord(stored);
  }
  // The fixture Z as edited becomes the base that RunShifted adds to and then restores.
  ProbeEngraveState.savedZ = CurrentFixtureZ(rec);
  DisconnectMachine(rec);
}

void EditEngravingOffset() {
  TProbeEngraveState& st = ProbeEngraveState;
  float value = st.offset;
  uint8_t exit = 0;
  ui::RunStepValueDialog("Eint.-Offs", 12, value, -kMaxEngravingOffset, kMaxEngravingOffset, 0.1f, exit);
  // A non-finite answer keeps the old offset, and any other answer is clamped; an unchanged value
  // leaves the projection file alone.
  value = std::isfinite(value) ? std::clamp(value, -kMaxEngravingOffset, kMaxEngravingOffset) : st.offset;
  if (value == st.offset) return;
  st.offset = value;
  UpdateProjectionOffset();
}

// ---- Probing and running ---------------------------------------------------------------

bool ProbeAndEngrave(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode) {
  if (!UseProbeAsTool(rec)) return false;
  TProbeEngraveState& st = ProbeEngraveState;
  // Projection always starts from the unprojected file; a successful ProjectEngraving replaces
  // pathFile with the projection.
  job.pathFile = job.plainPathFile;
  MachineErrorCode = 0;
  core::IoErrorCode = 0;
  float highest = 0;
  ProjectEngraving(job.pathFile, rec, highest);
  // Failure means either a machine error or an unchanged path file, and the job then keeps its
  // plain file.
  if (MachineErrorCode != 0 || job.pathFile == job.plainPathFile) {
    job.pathFile = job.plainPathFile;
    return false;
  }
  // Only a highest point at or below 0 counts: 0.3 is taken as 0, and -0.4 is kept as -0.4.
  st.highest = std::isfinite(highest) ? std::min(highest, 0.0f) : 0.0f;
  LoadJobFrom(rec, job);
  if (job.status >= 0) RunShifted(rec, job, mode);
  // Returns true once a projection exists, even when the load stopped the run, so the caller still
  // saves it.
  return true;
}

void RepeatProjectedEngraving(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode) {
  // A job still on its plain file has no projection to repeat.
  if (job.pathFile == job.plainPathFile) {
    core::ShowErrorBox("Bitte zuerst Oberfl\xE4" "che digitalisieren!");
    return;
  }
  if (core::AskYesNo("Werkzeug einwechseln und vermessen?")) SetUpToolAndMeasure(job, rec, false, false);
  // The job is reloaded only when its file differs from the one loaded last.
  if (ProbeEngraveState.loadedFile != job.pathFile) LoadJobFrom(rec, job);
  if (job.status >= 0) RunShifted(rec, job, mode);
}

// ---- The menu ----------------------------------------------------------------------------

ui::TChoiceMenu ProbeEngraveMenu() {
  static const ui::TChoiceNoteLines kNotes = {"Oberfl\xE4" "che aufnehmen", "und projizierte Gravur", "fr\xE4sen."};
  static constexpr const char* kEntries[7] = {"einrichten",       "Spannmittel",     "Eint.-Offset",
                                              "tasten + fr\xE4sen", "Fr\xE4swiederholung", "tasten + Grafik",
                                              "Fr\xE4sProj. speich."};
  static constexpr const char* kKeys[7] = {"Parameter",       "Spannmittel",  "WerkzFEt", "EXPORTFR",
                                           "AnwendungsDaten", "ProjNormZoom", "SPEICHE"};
  ui::TChoiceMenu menu;
  // The menu opens at the mouse position, 32 units higher.
  menu.x = core::MouseX, menu.y = int16_t(core::MouseY - 32);
  menu.title = "tasten & fr\xE4sen";
  // Entry i and picture key i belong together; ChooseEntry numbers the entries from 1.
  for (size_t i = 0; i < 7; ++i) menu.entries[i] = kEntries[i], menu.pictureKeys[i] = kKeys[i];
  menu.pictureName = "_TASTENFRAES";
  menu.pictureWidth = 140, menu.pictureHeight = 100;
  menu.noteLines = &kNotes;
  return menu;
}

void RunProbeEngraveMenu(core::TMachineRecord& rec, TMachineJob& job) {
  TProbeEngraveState& st = ProbeEngraveState;
  // The state is reset and the fixture Z saved before the type check, so even a refused start
  // leaves a fresh state.
  st = {};
  st.savedZ = CurrentFixtureZ(rec);
  st.loadedFile = job.pathFile;
  if (rec.MachineType != kLangMcg) {
    core::ShowErrorBox("Ausgabe nur mit LANG-MCG m\xF6glich!");
    return;
  }
  // The last projection, if one exists, becomes the job's path file and brings its offset back.
  RestoreProjection(job);
  ui::TChoiceMenu menu = ProbeEngraveMenu();
  for (;;) {
    ui::RunChoiceMenu(menu);
    // A selection of 0 or below closes the menu.
    if (menu.selection <= 0) break;
    ChooseEntry(rec, job, menu.selection);
  }
  job.pathFile = job.plainPathFile;
  // The machine screen goes on with the unprojected job.
  if (st.loadedFile != job.pathFile) LoadJobFrom(rec, job);
  // MachineErrorCode is cleared on leaving, whatever the menu entries left in it.
  MachineErrorCode = 0;
  ui::ClearInfoArea();
}

void ResetProbeEngraveState() {
  // Restores both the state and the two function pointers to their defaults.
  ProbeEngraveState = {};
  ProjectEngraving = ProjectEngravingOntoSurface;
  RunProjectedJob = RunMachineJob;
}

}  // namespace machine
