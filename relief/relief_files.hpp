#pragma once
// The relief work file "RELAR0.TMR" in WorkFolder and its companions: the
// undo backup "RELAR0.BAK" (the relief before the last change), the parking
// place "RELAR00.BAK" (the user's relief while a preview uses the work file)
// and the safety copy "ROSICH.TMR" of a combined grid. A file of 128 bytes
// or less holds no relief.
//
// Two undo mechanisms stay apart: the single backup here, which the undo
// command consumes, and the multi-level store of core::SaveReliefUndoCopy.
#include <cstdint>
#include <string>

#include "core/path_records.hpp"
#include "core/relief_header.hpp"
#include "relief/relief_stream.hpp"

namespace relief {

inline constexpr const char* kDefaultReliefWorkName = "RELAR0.TMR";
inline constexpr const char* kReliefBackupName = "RELAR0.BAK";
inline constexpr const char* kReliefParkName = "RELAR00.BAK";
inline constexpr const char* kReliefSafetyCopyName = "ROSICH.TMR";
extern std::string ReliefWorkName;  // "RELAR0.TMR" for the whole run; in WorkFolder

// ---- Names and presence ----------------------------------------------------------------
std::string ReliefWorkFileName();
std::string ReliefBackupFileName();
bool ReliefFileHasData(const std::string& name);  // larger than 128 bytes
bool WorkReliefHasData();
// The work file holds a relief; else the warning of text 3178 and false.
bool RequireReliefData();

// ---- New reliefs ------------------------------------------------------------------------
// Rows x Columns cells of the value after what the writer holds (the head);
// a progress bar runs above 10000 rows. False when a write failed.
bool WriteConstantReliefRows(const core::TReliefHeader& header, TReliefFileWriter& writer, int16_t value);
// A new work file covering the box with cells of 0, a cell spanning `factor`
// pixels of the current view; "DEFREL". False (work file unchanged) when
// the box is empty or the relief would exceed the program's size.
bool CreateEmptyRelief(const core::TBox3D& box, float factor);

// ---- Backup, undo and parking ---------------------------------------------------------
// "RELAR0.TMR" renamed over "RELAR0.BAK": before an operation writes a new
// work file from the backup.
void BackupReliefWorkFile();
inline void RenameReliefWorkToBackup() { BackupReliefWorkFile(); }
// "RELAR0.BAK" deleted, then the work file (when there is one) renamed to it:
// the undo point of an import.
void MoveReliefToBackup();
// When the backup holds a relief, it replaces the work file.
void RestoreReliefFromBackup();
// The undo command: asks (text 38) and puts the backup back, redraws the
// relief and the title; without a backup error box 42.
void AskRestoreReliefBackup();
void ParkReliefWorkFile();    // "RELAR0.TMR" -> "RELAR00.BAK"
void UnparkReliefWorkFile();  // and back

// ---- Other ----------------------------------------------------------------------------
// Scans every cell of an int16 relief (holes included) and stores the true
// raw range in its head; ZMin/ZMax stay.
void RecomputeReliefMinMax(const std::string& name);
// The relief's cells with data hold more than one value: false for a
// picture of one grey (all white, all black, one flat grey), a relief of
// holes only and one that cannot be read. Reading stops at the second value.
bool ReliefHasTones(const std::string& name);
// Byte copy of a whole file over the target; true when writing failed (error
// box 8), the target then unchanged.
bool CopyFileBlockwise(const std::string& source, const std::string& target);

// Asks for the target and writes the relief work file there; false when
// nothing was saved.
bool SaveReliefAs();

}  // namespace relief
