#pragma once
// Machine types 8 (Gravograph), 9 (Roland 3D) and 10 (Roland 2D): engraving
// machines driven with short text commands in motor steps. Alike in how
// they work (a move only when the position changes by the smallest move, a
// feed command only when the feed changes, an optional pause "!NR" at the
// start and at tool changes, an export file when the record names no port),
// they differ in their command words.
namespace machine {

inline constexpr const char* kGravographExportFile = "MKontr_Gravo.DAT";
inline constexpr const char* kRolandExportFile = "MKontr_Roland.DAT";

// Fills the slots of types 8, 9 and 10.
void InstallEngraverDrivers();

}  // namespace machine
