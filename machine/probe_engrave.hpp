#pragma once
// Probe-then-engrave on a LANG MCG machine: the operator's menu for
// engraving on an uneven surface. The probe is set up as tool 99, the
// surface under the job is probed and the job projected onto it, and the
// projected job is engraved at once or again later. The projection is kept
// from one program run to the next in "MaschPro.TMP" in the work folder:
// 104 bytes of description (Windows-1252, blank-padded, no length byte)
// followed by the projected 13-byte path records.
//
// While the menu is open the job's path file names the projection (when
// there is one) and its plain path file the unprojected job; on leaving,
// the path file is the plain one again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"
#include "core/work_file_names.hpp"
#include "machine/machine_job.hpp"
#include "ui/choice_menu.hpp"

namespace machine {

inline constexpr const char* kProjectionFileName = core::kProbeProjectionWorkFile;
// The projection rebuilt from "MaschPro.TMP" when the menu opens: a work
// file of its own, so no file another command owns is overwritten.
inline constexpr const char* kRestoredProjectionName = core::kRestoredProjectionWorkFile;
inline constexpr size_t kProjectionDescriptionSize = 104;
// The offset dialog's range: the description carries no larger shift either.
inline constexpr float kMaxEngravingOffset = 10.0f;

// The menu's own values while it is open.
struct TProbeEngraveState {
  float offset = 0;    // penetration offset, mm: shifts the engraving depth
  float highest = 0;   // of the last probing, at most 0
  float savedZ = 0;    // the current fixture's Z at opening (or after its set-up)
  std::string loadedFile;  // the file the job's tools were last loaded from here
};
extern TProbeEngraveState ProbeEngraveState;

// Seams for tests (ResetProbeEngraveState puts the real functions back):
// the surface projection and the job run.
using ProjectEngravingFn = void (*)(std::string& jobFile, core::TMachineRecord& rec, float& highest);
extern ProjectEngravingFn ProjectEngraving;
using RunProjectedJobFn = void (*)(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode);
extern RunProjectedJobFn RunProjectedJob;

// Command 3228 of the machine screen.
void RunProbeEngraveMenu(core::TMachineRecord& rec, TMachineJob& job);
// The menu as RunProbeEngraveMenu shows it, at the mouse position.
ui::TChoiceMenu ProbeEngraveMenu();

// The probe's set-up form on settings block 16.
void EditProbeSetup();
// Probe length from block 16 as tool 99's length; tool 99 becomes the
// current tool and the tool in the spindle. false (with a message) when no
// probe length has been entered.
bool UseProbeAsTool(core::TMachineRecord& rec);
// The fixture table with the probe as tool and the table-only tool-length
// method; the fixture's Z it leaves becomes the menu's saved Z.
void ProbeFixtureSetUp(core::TMachineRecord& rec, TMachineJob& job);
// The offset dialog: -10 .. 10 mm in steps of 0.1; a change is written into
// the stored description.
void EditEngravingOffset();

// Probe, project and run (mode 1 on the machine, 3 as graphics only).
// true when the projection was made: the probe was set up, and the probing
// and projection ended without machine error, Esc or refusal.
bool ProbeAndEngrave(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode);
// Runs the projection the job names again.
void RepeatProjectedEngraving(core::TMachineRecord& rec, TMachineJob& job, uint8_t mode);

// "MaschPro.TMP" replaced whole by the description and the job's projected
// path file; false (old file kept) when there is no projection or a write
// failed.
bool SaveProjection(const TMachineJob& job);
// The stored description rewritten with the current offset; the path part stays.
void UpdateProjectionOffset();
// At opening: the stored projection into "VekPrRes.TMP" as the job's path
// file, and its offset into the state.
void RestoreProjection(TMachineJob& job);
// The first 104 bytes of "MaschPro.TMP" (fewer when the file is shorter);
// empty when there is none.
std::string ReadProjectionDescription();
// Yes/no: the description and "Fortfahren?"; without a stored projection
// a warning and false.
bool AskUseProjection();
// The stored projection as a ".SLD" document chosen in the save dialog,
// the description's three lines as its note lines.
void SaveProjectionAsDocument(const std::string& description);

// The description as written, with `offset` after its "*", 104 bytes.
std::string ProjectionDescription(float offset);
// The offset the 8 characters after the first "*" carry: 0 when they are
// no number, and never beyond the offset dialog's range.
float OffsetOfDescription(const std::string& description);
// Trailing blanks removed, LF dropped, CR shown as " / ", "*" as "EintOffs=".
std::string DescriptionDisplayForm(const std::string& description);
// The document's bytes: head, the path records after the description.
// false when the projection file holds no path record.
bool ProjectionDocumentBytes(const std::string& projection, const std::string& description, std::string& out);

void ResetProbeEngraveState();

}  // namespace machine
