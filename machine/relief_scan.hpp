#pragma once
// Relief scanning: a LANG MCG machine probes a rectangle of the table point
// by point on a regular grid, row after row in alternating directions; the
// depths go to the scan file "VekAR2.TMP" in the work folder (the probe
// settings as they stood at the end of the scan, then one f32 depth per
// point in probing order), and the scan file then becomes the relief work
// file "RelTast".
//
// A grid larger than one relief (32768 columns, 65535 rows) is refused
// before the machine moves. Esc or a machine error stops the scan with a
// correct head in the scan file and converts nothing. The relief work file
// is only ever replaced whole, with its undo point first; a scan file that
// cannot become a relief leaves it byte-identical.
#include <cstdint>
#include <string>

#include "core/machine_record.hpp"
#include "core/work_file_names.hpp"
#include "machine/machine_job.hpp"
#include "machine/probing.hpp"
#include "ui/choice_menu.hpp"
#include "ui/input_forms.hpp"

namespace machine {

inline constexpr const char* kScanFileName = core::kPathWorkFile2;
inline constexpr int kScanHeadRecords = 15;  // 4-byte records of the settings at the head
static_assert(sizeof(TProbeSettings) == 4 * kScanHeadRecords);

// The scan file in the work folder.
std::string ScanFilePath();

// Points of one scan axis between two limits given in either order at
// spacing r: the span over r rounded up to a whole number, so the last
// point a + (n - 1) r lies below the larger limit. 0 for a span or spacing
// that is no usable number; counts above kScanAxisCountCap come back as it.
inline constexpr int64_t kScanAxisCountCap = int64_t(1) << 31;
int64_t ScanAxisPointCount(float a, float b, float r);

struct TScanGrid {
  int64_t columns = 0, rows = 0;
  float left = 0, bottom = 0, right = 0, top = 0;  // the limits sorted
};
TScanGrid ScanGridOf(const TProbeSettings& settings);
// At least one point, and no more columns and rows than one relief holds.
bool ScanGridFitsRelief(const TScanGrid& grid);

// What the dialog asks of the user, replaceable by a test: the choice menu,
// the input form, the jog panel that teaches a corner (TeachProbePosition)
// and the Esc check after each probe (true: the user confirmed a cancel).
struct TReliefScanIo {
  void (*menu)(ui::TChoiceMenu& menu) = nullptr;
  void (*form)(const std::string& title, ui::TFormFields& fields, uint8_t count) = nullptr;
  void (*teach)(core::TMachineRecord& rec, float& x, float& y, float& z) = nullptr;
  bool (*escape)() = nullptr;
};
extern TReliefScanIo ReliefScanIo;
void ResetReliefScanState();

// Entry of the machine screen: the dialog on a private copy of the machine
// record that talks LANG MCG; the copy is not stored.
void ScanReliefByProbe(core::TMachineRecord& rec, TMachineJob& job);
// The menu "Punkte im Rechteck": limits, the two corners taught, the scan
// and its conversion. The probe settings (block 16) are stored at the end.
void RunReliefScanMenu(core::TMachineRecord& machine);
// The form "Tast-Grenzen"; true when the edited values were taken (not
// cancelled and something changed).
bool EditScanLimits(TProbeSettings& settings);
// The scan into the scan file; true when it ran to its end without Esc,
// machine error or refusal.
bool ScanProbeGrid(core::TMachineRecord& machine, TProbeSettings& settings);
// The scan file as the relief work file; true when it replaced it.
bool ConvertScanToRelief();

}  // namespace machine
