#pragma once
// The program's sounds (".wav" files in the "VMedia" folder of the work
// folder), its fixed texts about itself, and the running-time texts of the
// info box.
#include <cstdint>
#include <string>

namespace core {

// The alias of the sound opened last ("Mid10" ..); empty until one plays.
extern std::string LastSoundAlias;

// 10 start, 20 info box, 21 fanfare, 30 end: plays that file; 0 plays the
// last opened sound again from the start; -1 stops it. True when a sound was
// started or stopped; a missing file plays nothing and says nothing.
bool PlaySoundById(int16_t id);
// Plays "VMedia/" + file of the work folder under the alias; false (and
// nothing changes) when the alias is empty or the file is missing.
bool OpenAndPlaySound(const std::string& file, const std::string& alias);
bool ReplaySound();
bool StopSound();

// "Holvane - CAD/CAM für Fräs-/Graviermaschinen", in the DOS code page.
std::string ProgramTitleText();
// The second half of the title: the product's line of the info box.
std::string ProgramSubtitleText();
std::string VersionText();  // "Ver.: 7.036.0 251211"
// "1h : 02min : 05sec": hours without leading zeros, minutes and seconds
// with two digits.
std::string ElapsedTimeText(int32_t seconds);
// The start of this run, taken from the clock when the program starts; the
// seconds since then (0 before it was marked).
void MarkProgramStart();
int32_t ProgramRunSeconds();
// This run's time since its start and the total with the earlier runs
// (settings block 0 +52, s), each after its label (texts 3019, 3020).
void RunningTimeLines(std::string& line1, std::string& line2);

void ResetSoundsState();

}  // namespace core
